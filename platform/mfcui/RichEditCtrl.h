// MFC's rich edit control over the "RichEdit20W" window class of the riched20 library, which
// AfxInitRichEdit2 loads by name. Members send the control's messages; the format members set
// the record's cbSize from its type before they send it.
#pragma once

#include "platform/mfcui/Wnd.h"
#include "platform/richedit/public/RichOle.h"

// Loads riched20 once (its loading registers "RichEdit20W"); FALSE when it cannot be loaded.
BOOL AFXAPI AfxInitRichEdit2();
// The version 1 control is not offered: the same as AfxInitRichEdit2.
BOOL AFXAPI AfxInitRichEdit();

class CRichEditCtrl : public CWnd {
    DECLARE_DYNAMIC(CRichEditCtrl)
public:
    CRichEditCtrl();
    ~CRichEditCtrl() override;
    // FALSE when the window cannot be made (riched20 missing).
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    virtual BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    BOOL CanPaste(UINT nFormat = 0) const;
    BOOL CanUndo() const;
    BOOL CanRedo() const;
    BOOL Undo();
    BOOL Redo();
    void EmptyUndoBuffer();
    void StopGroupTyping();
    UINT SetUndoLimit(UINT nLimit);
    void Clear();
    void Copy();
    void Cut();
    void Paste();

    LONG GetTextLength() const;
    LONG GetLimitText() const;
    void LimitText(LONG nChars = 0);
    BOOL GetModify() const;
    void SetModify(BOOL bModified = TRUE);
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);
    void SetOptions(WORD wOp, DWORD dwFlags);
    LONG GetEventMask() const;
    DWORD SetEventMask(DWORD dwEventMask);
    COLORREF SetBackgroundColor(BOOL bSysColor, COLORREF cr);
    IRichEditOle* GetIRichEditOle() const; // with a reference the caller releases

    void GetSel(CHARRANGE& cr) const;
    void GetSel(LONG& nStartChar, LONG& nEndChar) const;
    void SetSel(CHARRANGE& cr);
    void SetSel(LONG nStartChar, LONG nEndChar); // (0, -1): everything; start -1: no selection
    WORD GetSelectionType() const;
    CString GetSelText() const;
    LONG GetSelText(LPTSTR lpBuf) const;
    void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE);
    void HideSelection(BOOL bHide, BOOL bPerm);
    // The text of [nFirst, nLast) (paragraph marks as carriage returns); its length.
    int GetTextRange(int nFirst, int nLast, CString& refString) const;

    DWORD GetDefaultCharFormat(CHARFORMAT& cf) const;
    DWORD GetDefaultCharFormat(CHARFORMAT2& cf) const;
    BOOL SetDefaultCharFormat(CHARFORMAT& cf);
    BOOL SetDefaultCharFormat(CHARFORMAT2& cf);
    DWORD GetSelectionCharFormat(CHARFORMAT& cf) const;
    DWORD GetSelectionCharFormat(CHARFORMAT2& cf) const;
    BOOL SetSelectionCharFormat(CHARFORMAT& cf);
    BOOL SetSelectionCharFormat(CHARFORMAT2& cf);
    BOOL SetWordCharFormat(CHARFORMAT& cf);
    BOOL SetWordCharFormat(CHARFORMAT2& cf);
    DWORD GetParaFormat(PARAFORMAT& pf) const;
    DWORD GetParaFormat(PARAFORMAT2& pf) const;
    BOOL SetParaFormat(PARAFORMAT& pf);
    BOOL SetParaFormat(PARAFORMAT2& pf);

    LONG FindText(DWORD dwFlags, FINDTEXTEX* pFindText) const;
    DWORD FindWordBreak(UINT nCode, DWORD nStart) const;
    LONG StreamIn(int nFormat, EDITSTREAM& es);
    LONG StreamOut(int nFormat, EDITSTREAM& es);

    int GetLineCount() const;
    int GetFirstVisibleLine() const;
    int LineIndex(int nLine = -1) const;
    int LineLength(int nLine = -1) const;
    LONG LineFromChar(LONG nIndex) const;
    void LineScroll(int nLines, int nChars = 0);
    // The line's text, without a terminating zero; lpszBuffer holds at least nMaxLength units.
    int GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const;
    CPoint GetCharPos(LONG lChar) const;
    void GetRect(LPRECT lpRect) const;
    void SetRect(LPCRECT lpRect);
    void RequestResize();

protected:
    using CWnd::Create;
    using CWnd::CreateEx;
};
