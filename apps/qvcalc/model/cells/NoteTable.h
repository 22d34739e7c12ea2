// CSNoteTable: the note identities that cells' archive forms (undo snapshots, range transfers)
// handed out in this process. A cell read from such a form binds its note only through this
// table: an identity it never handed out, or one read from a block another process wrote,
// gives a comment without a note, so no stranger's note is taken for the cell's.
#pragma once

#include "platform/win/WinDef.h"

#include <unordered_set>

class CSNoteTable {
public:
    static CSNoteTable& Get();

    // Records an identity a cell's archive form wrote; 0 (no note) records nothing. The entry
    // keeps the identity bindable for as long as a snapshot holding it may be read.
    void HandOut(DWORD id);
    // The note is gone for good: its identity binds no more.
    void Forget(DWORD id);
    // An identity handed out here and not forgotten, while no foreign read is open.
    bool Binds(DWORD id) const;
    // Whether reads now come from an in-process form (a bind scope is open).
    bool IsBinding() const { return m_binding > 0; }

    // Reads of in-process forms: cells bind their notes through the table. Outside one (a
    // file's archive form) a stored identity waits for the drawing layer's own map.
    class BindScope {
    public:
        explicit BindScope(bool foreign = false);
        ~BindScope();
        BindScope(const BindScope&) = delete;
        BindScope& operator=(const BindScope&) = delete;

    private:
        bool m_foreign;
    };

private:
    std::unordered_set<DWORD> m_ids;
    int m_binding = 0;
    int m_foreign = 0;
};
