// Text styles (a character and a paragraph format per outline level, beneath a text's own
// runs) and the document's font table (formats name fonts by index).
#pragma once

#include "apps/qvshow/doc/UndoCommand.h"
#include "apps/qvshow/text/TextFormats.h"
#include "platform/mfc/CmdTarget.h"

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct CHARFORMAT2W;
class CPDoc;
class CPFontTable;

// One font of the table, as the filter exchanges it: a 64-byte face name field, character
// set, pitch and family and optional extra data (74 bytes, or 73 + n with extra data).
struct CPFontEntry {
    std::u16string face; // at most 31 units
    BYTE charset = 0;
    BYTE pitchAndFamily = 0;
    std::vector<BYTE> bytes; // the entry as exchanged

    // Reads one entry at the front of `block`; false when its stated length runs past it.
    static bool Read(std::span<const BYTE> block, CPFontEntry& out, size_t& used);
    static CPFontEntry Make(std::u16string_view face, BYTE charset, BYTE pitchAndFamily);
};

class CPFontTable : public CCmdTarget {
public:
    ~CPFontTable() override;
    // The index of the face (at most 31 units), added on first sight.
    int FindOrAddFont(const CHARFORMAT2W& cf);
    int FindOrAddFont(std::u16string_view face, BYTE charset = 0, BYTE pitchAndFamily = 0);
    // Face, charset and pitch of the index; "Arial" with charset 0 (false) for an unknown one.
    bool GetFontFace(int index, CHARFORMAT2W& cf);
    bool GetFontFormat(int index, CHARFORMAT2W& cf);
    int GetCount() const { return int(m_slots.size()); }
    int UseCount(int index) const;
    // The filter's add: a name already present is not added again.
    void AddEntry(const CPFontEntry& entry);
    // Forgets every entry, so that a file read next keeps its own font indices.
    void Clear();
    // Every entry back to back in index order; empty for an empty table.
    std::vector<BYTE> PackEntries() const;
    // Reads `count` entries from a block (each by its stated length, within the block); false
    // (nothing added) on any entry past the block.
    bool AddEntries(std::span<const BYTE> block, int count);

private:
    struct Slot {
        CPFontEntry entry;
        int uses = 0;
    };
    // Font names ordered by their code units as unsigned numbers.
    struct NameLess {
        bool operator()(const std::u16string& a, const std::u16string& b) const;
    };
    std::map<std::u16string, int, NameLess> m_index;
    std::vector<Slot> m_slots;
};

class CPTextStyle : public CCmdTarget, public IPUndoCommandProvider {
public:
    enum : int { kUndoLevel = 1537 };
    // Null when Init fails.
    static CPTextStyle* Create(CPDoc* doc, CCmdTarget* owner, int textType, CPFontTable* fonts);
    ~CPTextStyle() override;
    bool Init(int textType);
    int TextType() const { return m_textType; }

    bool SetLevelCharFormat(int level, const CPCharFormat& f);
    bool SetLevelParaFormat(int level, const CPParaFormat& f);
    // Recorded (1537).
    bool MergeLevelCharFormat(int level, const CPCharFormat& f);
    bool MergeLevelParaFormat(int level, const CPParaFormat& f);
    // False with the out mask 0 for an absent level.
    bool GetLevelCharFormat(int level, CPCharFormat& out) const;
    bool GetLevelParaFormat(int level, CPParaFormat& out) const;
    // Levels 0..level merged; false (mask 0) when one is absent.
    bool GetMergedCharFormat(int level, CPCharFormat& out) const;
    bool GetMergedParaFormat(int level, CPParaFormat& out) const;
    int FindLevelByIndent(int indent) const;
    // At most 5; the filter's level count.
    int LevelCount() const { return std::min<int>(int(m_levels.size()), 5); }

    ULONG AddRef() override { return ExternalAddRef(); }
    ULONG Release() override { return ExternalRelease(); }
    bool Undo(CPUndoRedoContext* context, CPUndoCommandData* record) override;
    bool Redo(CPUndoRedoContext* context, CPUndoCommandData* record) override;
    bool Discard(CPUndoCommandData*) override { return true; }

private:
    struct Level {
        CPCharFormat cf;
        CPParaFormat pf;
    };
    std::map<int, Level> m_levels;
    CCmdTarget* m_owner = nullptr;
    CPDoc* m_doc = nullptr;
    CPFontTable* m_fonts = nullptr;
    int m_textType = -1;
};
