// CSCommentData: a cell's comment: its text and the note that shows it on the sheet's drawing
// layer (none until the drawing layer places one).
#pragma once

#include "platform/win/WinDef.h"

#include <string>

class CSCell;

class CSCommentData {
public:
    explicit CSCommentData(CSCell* cell) : m_cell(cell) {}
    ~CSCommentData();
    CSCommentData(const CSCommentData&) = delete;
    CSCommentData& operator=(const CSCommentData&) = delete;

    CSCell* GetCell() const { return m_cell; }
    const std::u16string& GetText() const { return m_text; }
    void SetText(std::u16string text) { m_text = std::move(text); }
    bool IsPlaced() const { return m_placed; }
    // The note's 32-bit object identity; 0 without a note.
    DWORD GetNoteId() const { return m_noteId; }
    void SetNote(DWORD noteId)
    {
        m_noteId = noteId;
        m_placed = noteId != 0;
    }
    // The note's identity as a file stored it (0 once bound or when none was stored).
    DWORD GetStoredNoteId() const { return m_storedNoteId; }
    void SetStoredNoteId(DWORD id) { m_storedNoteId = id; }
    // Set by the model when the note must move with its cell; the view places it again.
    bool NeedsReposition() const { return m_reposition; }
    void SetReposition(bool on) { m_reposition = on; }

private:
    CSCell* m_cell;
    std::u16string m_text;
    bool m_placed = false;
    bool m_reposition = false;
    DWORD m_noteId = 0;
    DWORD m_storedNoteId = 0;
};
