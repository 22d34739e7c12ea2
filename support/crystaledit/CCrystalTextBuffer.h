// CCrystalTextBuffer: the text of an editor as lines, with insertion and deletion recorded in
// an undo history, modified and read-only states and a line-end style.
#pragma once

#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/Geometry.h"

#include <string>
#include <vector>

class CCrystalTextView;

// Line-end styles of InitNew and SetCRLFMode.
enum CRLFSTYLE { CRLF_STYLE_AUTOMATIC = -1, CRLF_STYLE_DOS = 0, CRLF_STYLE_UNIX = 1, CRLF_STYLE_MAC = 2 };

// Action codes recorded with each change (what the change was for).
enum {
    CE_ACTION_UNKNOWN = 0,
    CE_ACTION_PASTE = 1,
    CE_ACTION_DELSEL = 2,
    CE_ACTION_CUT = 3,
    CE_ACTION_TYPING = 4,
    CE_ACTION_BACKSPACE = 5,
    CE_ACTION_INDENT = 6,
    CE_ACTION_DRAGDROP = 7,
    CE_ACTION_REPLACE = 8,
    CE_ACTION_DELETE = 9,
    CE_ACTION_AUTOINDENT = 10,
};

class CCrystalTextBuffer : public CCmdTarget {
    DECLARE_DYNCREATE(CCrystalTextBuffer)
public:
    CCrystalTextBuffer();
    ~CCrystalTextBuffer() override;

    // One empty line, not modified, no history.
    BOOL InitNew(int nCrlfStyle = CRLF_STYLE_DOS);
    void FreeAll();
    BOOL IsInitialized() const { return m_bInit; }

    int GetLineCount() const { return int(m_lines.size()); }
    // 0 for a line that does not exist.
    int GetLineLength(int nLine) const;
    // The line's characters (not terminated by the line end); null for a bad line.
    LPCTSTR GetLineChars(int nLine) const;
    // The text between two points, lines joined with the buffer's line end (or lpszCRLF).
    void GetText(int nStartLine, int nStartChar, int nEndLine, int nEndChar, CString& text,
                 LPCTSTR lpszCRLF = nullptr) const;

    // Inserts text (any line ends) at a point; FALSE for a read-only buffer or a bad point.
    BOOL InsertText(CCrystalTextView* pSource, int nLine, int nPos, LPCTSTR pszText, int& nEndLine, int& nEndChar,
                    int nAction = CE_ACTION_UNKNOWN);
    BOOL DeleteText(CCrystalTextView* pSource, int nStartLine, int nStartPos, int nEndLine, int nEndPos,
                    int nAction = CE_ACTION_UNKNOWN);
    // Overwrites nCount characters of a line in place, recording nothing and leaving the
    // modified state alone (for respelling by the colouring); FALSE past the line.
    BOOL SetLineCharsQuiet(int nLine, int nPos, LPCTSTR pszChars, int nCount);

    virtual BOOL IsModified() const { return m_bModified; }
    virtual void SetModified(BOOL bModified = TRUE);
    BOOL GetReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(BOOL bReadOnly = TRUE) { m_bReadOnly = bReadOnly; }
    int GetCRLFMode() const { return m_nCRLFMode; }
    void SetCRLFMode(int nCRLFMode) { m_nCRLFMode = nCRLFMode == CRLF_STYLE_AUTOMATIC ? CRLF_STYLE_DOS : nCRLFMode; }
    LPCTSTR GetDefaultEOL() const;

    // ---- undo ----
    BOOL CanUndo() const { return m_nUndoPos > 0; }
    BOOL CanRedo() const { return m_nUndoPos < int(m_undo.size()); }
    // The point where the undone change was; FALSE when nothing could be undone.
    BOOL Undo(CPoint& ptCursorPos);
    BOOL Redo(CPoint& ptCursorPos);
    // Discards the whole history.
    void EmptyUndoBuffer();
    int GetUndoDescription(CString& desc) const;

    // ---- views ----
    void AddView(CCrystalTextView* pView);
    void RemoveView(CCrystalTextView* pView);
    void UpdateViews(CCrystalTextView* pSource, int nLineIndex = -1);

    // Bookmarks: a flag per line.
    BOOL GetBookmark(int nLine) const;
    void SetBookmark(int nLine, BOOL bSet);
    int GetNextBookmark(int nLine) const;
    int GetPrevBookmark(int nLine) const;
    void ClearAllBookmarks();

private:
    struct UndoRecord {
        bool insert;
        CPoint start;
        CPoint end;
        std::u16string text;
        int action;
    };
    void InsertRaw(int nLine, int nPos, const std::u16string& text, int& endLine, int& endChar);
    std::u16string TextBetween(int sl, int sc, int el, int ec) const;
    std::u16string TextBetweenEol(int sl, int sc, int el, int ec, LPCTSTR eol) const;
    void DeleteRaw(int sl, int sc, int el, int ec);

    std::vector<std::u16string> m_lines;
    std::vector<bool> m_bookmarks;
    std::vector<UndoRecord> m_undo;
    int m_nUndoPos = 0;
    std::vector<CCrystalTextView*> m_views;
    BOOL m_bInit = FALSE;
    BOOL m_bModified = FALSE;
    BOOL m_bReadOnly = FALSE;
    int m_nCRLFMode = CRLF_STYLE_DOS;
};
