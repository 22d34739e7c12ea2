// CCrystalTextView: a view over a CCrystalTextBuffer with a caret, an anchor and a selection,
// syntax colouring through a per-line parse hook, text search, clipboard copy, bookmarks and
// printing. CCrystalEditView adds editing.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/mfcui/View.h"

#include <vector>

class CCrystalTextBuffer;

// Colour slots of the parse hook.
enum {
    COLORINDEX_WHITESPACE = 0,
    COLORINDEX_BKGND = 1,
    COLORINDEX_NORMALTEXT = 2,
    COLORINDEX_SELMARGIN = 3,
    COLORINDEX_SELBKGND = 4,
    COLORINDEX_SELTEXT = 5,
    COLORINDEX_KEYWORD = 6,
    COLORINDEX_COMMENT = 7,
    COLORINDEX_NUMBER = 8,
    COLORINDEX_OPERATOR = 9,
    COLORINDEX_STRING = 10,
    COLORINDEX_PREPROCESSOR = 11,
};

// Search flags.
enum { FIND_MATCH_CASE = 0x0001, FIND_WHOLE_WORD = 0x0002, FIND_DIRECTION_UP = 0x0010, REPLACE_SELECTION = 0x0100 };

// The kit's commands beside MFC's editing commands.
enum {
    ID_CE_FIND = 1484,
    ID_CE_FIND_NEXT = 1485,
    ID_CE_REPLACE = 1486,
    ID_CE_TOGGLE_BOOKMARK = 1487,
    ID_CE_NEXT_BOOKMARK = 1488,
    ID_CE_CLEAR_BOOKMARKS = 1489,
};

class CCrystalTextView : public CView {
    DECLARE_DYNCREATE(CCrystalTextView)
public:
    struct TEXTBLOCK {
        int m_nCharPos;
        int m_nColorIndex;
    };

    CCrystalTextView();
    ~CCrystalTextView() override;

    // The buffer the view shows; the default has none.
    virtual CCrystalTextBuffer* LocateTextBuffer();
    // Colours of a line from the state the previous line ended in; the result is the state
    // for the next line. With pBuf null only the state is computed. The default: plain text.
    virtual DWORD ParseLine(DWORD dwCookie, int nLineIndex, TEXTBLOCK* pBuf, int& nActualItems);
    virtual COLORREF GetColor(int nColorIndex);

    // ---- caret and selection (points are (char, line)) ----
    CPoint GetCursorPos() const { return m_ptCursorPos; }
    void SetCursorPos(const CPoint& ptCursorPos);
    void SetAnchor(const CPoint& ptNewAnchor) { m_ptAnchor = ptNewAnchor; }
    CPoint GetAnchor() const { return m_ptAnchor; }
    void SetSelection(const CPoint& ptStart, const CPoint& ptEnd);
    void GetSelection(CPoint& ptStart, CPoint& ptEnd) const;
    BOOL IsSelection() const { return m_ptSelStart != m_ptSelEnd; }
    void EnsureVisible(CPoint pt);
    // Selects nLength characters from ptStart and puts the caret at their end.
    void HighlightText(const CPoint& ptStartPos, int nLength);
    int GetTopLine() const { return m_nTopLine; }

    // ---- search ----
    // From ptStartPos onward (or backward with FIND_DIRECTION_UP); with bWrapSearch the search
    // goes round the text. FALSE when not found.
    BOOL FindText(LPCTSTR pszText, const CPoint& ptStartPos, DWORD dwFlags, BOOL bWrapSearch, CPoint* pptFoundPos);
    BOOL FindTextInBlock(LPCTSTR pszText, const CPoint& ptStartPos, const CPoint& ptBlockBegin,
                         const CPoint& ptBlockEnd, DWORD dwFlags, BOOL bWrapSearch, CPoint* pptFoundPos);

    // ---- font ----
    void SetFont(const LOGFONTW& lf);
    void GetFont(LOGFONTW& lf) const { lf = m_lfBaseFont; }
    int GetLineHeight();
    int GetCharWidth();

    void RecalcVertScrollBar(BOOL bPositionOnly = FALSE);
    void RecalcHorzScrollBar(BOOL bPositionOnly = FALSE);

    // The buffer changed (from nLineIndex on, or everywhere for -1).
    virtual void OnBufferChanged(CCrystalTextView* pSource, int nLineIndex);
    void DetachBuffer(CCrystalTextBuffer* pBuffer);
    // The state the line starts in.
    DWORD GetParseCookie(int nLineIndex);
    void InvalidateLines(int nLine1, int nLine2 = -1);

    // ---- commands ----
    afx_msg void OnEditCopy();
    afx_msg void OnEditSelectAll();
    afx_msg void OnEditFind();
    afx_msg void OnEditRepeat();
    afx_msg void OnToggleBookmark();
    afx_msg void OnNextBookmark();
    afx_msg void OnClearBookmarks();
    // The last search, kept under the "SyntaxEdit\Find" section.
    CString m_strLastFindWhat;
    DWORD m_dwLastSearchFlags = 0;

protected:
    void OnDraw(CDC* pDC) override;
    void OnInitialUpdate() override;
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Lines in the screen font, or on a printer in the printing font and its metrics.
    void DrawLines(CDC* pDC, int firstLine, int lastLine, int top, int left, bool screen);
    CPoint ClientToText(const CPoint& point);
    void AttachTo(CCrystalTextBuffer* pBuffer);
    void MoveCaret(const CPoint& pt, BOOL bSelect);

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnUpdateEditCopy(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditRepeat(CCmdUI* pCmdUI);
    afx_msg void OnFilePageSetup();
    DECLARE_MESSAGE_MAP()

protected:
    CPoint m_ptCursorPos;
    CPoint m_ptAnchor;
    CPoint m_ptSelStart;
    CPoint m_ptSelEnd;
    int m_nTopLine = 0;
    int m_nOffsetChar = 0;
    LOGFONTW m_lfBaseFont{};
    CFont* m_pFont = nullptr;
    int m_nLineHeight = 0;
    int m_nCharWidth = 0;
    std::vector<DWORD> m_parseCookies;
    CCrystalTextBuffer* m_pAttached = nullptr;
    BOOL m_bDragging = FALSE;
    // A print job's font (the screen font at the printer's resolution), its metrics on the
    // printer and the page's margins in printer pixels.
    CFont* m_pPrintFont = nullptr;
    int m_nPrintLineHeight = 0;
    int m_nPrintCharWidth = 0;
    int m_nPrintLinesPerPage = 0;
    CRect m_rcPrintMargins;
};

class CCrystalEditView : public CCrystalTextView {
    DECLARE_DYNCREATE(CCrystalEditView)
public:
    CCrystalEditView();
    ~CCrystalEditView() override;

    // Replaces the selection (if any) with the text; FALSE on a read-only buffer.
    BOOL ReplaceSelection(LPCTSTR pszNewText, int nAction = 4);
    BOOL DeleteSelection(int nAction = 2);
    // Replaces every occurrence (or within the selection); the count replaced.
    int ReplaceAll(LPCTSTR pszFind, LPCTSTR pszReplace, DWORD dwFlags);

    afx_msg void OnEditCut();
    afx_msg void OnEditPaste();
    afx_msg void OnEditUndo();
    afx_msg void OnEditRedo();
    afx_msg void OnEditDelete();
    afx_msg void OnEditReplace();
    // The last replacement, kept under the "SyntaxEdit\Replace" section.
    CString m_strLastReplaceWith;

protected:
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnUpdateEditUndo(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditRedo(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditPaste(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditCut(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};
