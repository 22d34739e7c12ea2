/*
 * Turns each call into a message to the rich edit window, which holds the text, selection, formats
 * and undo history; the class keeps no copy. Create loads the module that registers the window
 * class first, since window creation fails without it. Calls that read text size a buffer before
 * asking, and calls that pass a format record stamp its size first.
 */
#include "platform/mfcui/RichEditCtrl.h"

#include "platform/win/Module.h"

#include <string>

IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)

namespace {

LPARAM lp(const void* p) { return reinterpret_cast<LPARAM>(p); }

// The control tells the older format records from the longer "2" ones by cbSize, so it must be set
// before every send. The size follows the type of the overload's parameter. Returning the
// reference lets callers stamp the record and take its address in one expression; the other
// fields, such as the mask, stay as the caller set them.
template <class F>
F& Sized(F& f)
{
    f.cbSize = sizeof(F);
    return f;
}

} // namespace

BOOL AFXAPI AfxInitRichEdit2()
{
    // Loaded once, on the first call. The handle is never freed here, so the window class stays
    // registered; a failed load is remembered too and not tried again.
    static HMODULE module = LoadLibraryW(u"RICHED20.DLL");
    return module != nullptr;
}

BOOL AFXAPI AfxInitRichEdit() { return AfxInitRichEdit2(); }

CRichEditCtrl::CRichEditCtrl() = default;
CRichEditCtrl::~CRichEditCtrl() = default;

BOOL CRichEditCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateEx(0, dwStyle, rect, pParentWnd, nID);
}

BOOL CRichEditCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!AfxInitRichEdit2())
        return FALSE;
    return CWnd::CreateEx(dwExStyle, RICHEDIT_CLASSW, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CRichEditCtrl::CanPaste(UINT nFormat) const { return BOOL(SendMessage(EM_CANPASTE, nFormat)); }
BOOL CRichEditCtrl::CanUndo() const { return BOOL(SendMessage(EM_CANUNDO)); }
BOOL CRichEditCtrl::CanRedo() const { return BOOL(SendMessage(EM_CANREDO)); }
BOOL CRichEditCtrl::Undo() { return BOOL(SendMessage(EM_UNDO)); }
BOOL CRichEditCtrl::Redo() { return BOOL(SendMessage(EM_REDO)); }
void CRichEditCtrl::EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
// Ends the current typing group, so that characters typed next become a separate undo step.
void CRichEditCtrl::StopGroupTyping() { SendMessage(EM_STOPGROUPTYPING); }
UINT CRichEditCtrl::SetUndoLimit(UINT nLimit) { return UINT(SendMessage(EM_SETUNDOLIMIT, nLimit)); }
void CRichEditCtrl::Clear() { SendMessage(WM_CLEAR); }
void CRichEditCtrl::Copy() { SendMessage(WM_COPY); }
void CRichEditCtrl::Cut() { SendMessage(WM_CUT); }
void CRichEditCtrl::Paste() { SendMessage(WM_PASTE); }

LONG CRichEditCtrl::GetTextLength() const { return LONG(SendMessage(WM_GETTEXTLENGTH)); }
LONG CRichEditCtrl::GetLimitText() const { return LONG(SendMessage(EM_GETLIMITTEXT)); }
void CRichEditCtrl::LimitText(LONG nChars) { SendMessage(EM_EXLIMITTEXT, 0, nChars); }
BOOL CRichEditCtrl::GetModify() const { return BOOL(SendMessage(EM_GETMODIFY)); }
void CRichEditCtrl::SetModify(BOOL bModified) { SendMessage(EM_SETMODIFY, WPARAM(bModified)); }
BOOL CRichEditCtrl::SetReadOnly(BOOL bReadOnly) { return BOOL(SendMessage(EM_SETREADONLY, WPARAM(bReadOnly))); }
void CRichEditCtrl::SetOptions(WORD wOp, DWORD dwFlags) { SendMessage(EM_SETOPTIONS, wOp, LPARAM(dwFlags)); }
LONG CRichEditCtrl::GetEventMask() const { return LONG(SendMessage(EM_GETEVENTMASK)); }
// Replaces the whole mask and returns the old one. To add a notification, combine it with
// GetEventMask first.
DWORD CRichEditCtrl::SetEventMask(DWORD dwEventMask) { return DWORD(SendMessage(EM_SETEVENTMASK, 0, LPARAM(dwEventMask))); }

// With bSysColor nonzero the control uses the system window colour and ignores cr. The previous
// colour is returned.
COLORREF CRichEditCtrl::SetBackgroundColor(BOOL bSysColor, COLORREF cr)
{
    return COLORREF(SendMessage(EM_SETBKGNDCOLOR, WPARAM(bSysColor), LPARAM(cr)));
}

// The control adds a reference to the interface it hands out, so the caller must release it. Null
// when the control fills in nothing.
IRichEditOle* CRichEditCtrl::GetIRichEditOle() const
{
    IRichEditOle* ole = nullptr;
    SendMessage(EM_GETOLEINTERFACE, 0, lp(&ole));
    return ole;
}

void CRichEditCtrl::GetSel(CHARRANGE& cr) const { SendMessage(EM_EXGETSEL, 0, lp(&cr)); }

void CRichEditCtrl::GetSel(LONG& nStartChar, LONG& nEndChar) const
{
    CHARRANGE cr{};
    GetSel(cr);
    nStartChar = cr.cpMin;
    nEndChar = cr.cpMax;
}

void CRichEditCtrl::SetSel(CHARRANGE& cr) { SendMessage(EM_EXSETSEL, 0, lp(&cr)); }

// Positions count characters from 0, with the end exclusive; 0 and -1 select everything.
void CRichEditCtrl::SetSel(LONG nStartChar, LONG nEndChar)
{
    CHARRANGE cr{nStartChar, nEndChar};
    SetSel(cr);
}

WORD CRichEditCtrl::GetSelectionType() const { return WORD(SendMessage(EM_SELECTIONTYPE)); }

CString CRichEditCtrl::GetSelText() const
{
    CHARRANGE cr{};
    GetSel(cr);
    // One extra unit holds the terminating null: a selection from 5 to 12 needs 8. A negative
    // difference is clamped to 0 before the cast, which would otherwise wrap to a huge size.
    std::u16string buf(size_t(std::max<LONG>(cr.cpMax - cr.cpMin, 0)) + 1, u'\0');
    LONG n = GetSelText(buf.data());
    buf.resize(size_t(std::max<LONG>(n, 0)));
    return CString(buf.c_str());
}

// No length is passed to the control, so lpBuf must have room for the whole selection and a
// terminating null.
LONG CRichEditCtrl::GetSelText(LPTSTR lpBuf) const { return LONG(SendMessage(EM_GETSELTEXT, 0, lp(lpBuf))); }

void CRichEditCtrl::ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo)
{
    SendMessage(EM_REPLACESEL, WPARAM(bCanUndo), lp(lpszNewText));
}

void CRichEditCtrl::HideSelection(BOOL bHide, BOOL bPerm)
{
    // ECO_NOHIDESEL has the opposite sense to bHide, so hiding clears it and showing sets it.
    // ECOOP_SET replaces all the options, which is why the current ones are read first and only
    // this bit is changed.
    if (bPerm) {
        DWORD options = DWORD(SendMessage(EM_GETOPTIONS));
        SetOptions(ECOOP_SET, bHide ? (options & ~DWORD(ECO_NOHIDESEL)) : (options | ECO_NOHIDESEL));
    }
    SendMessage(EM_HIDESELECTION, WPARAM(bHide), LPARAM(bPerm));
}

int CRichEditCtrl::GetTextRange(int nFirst, int nLast, CString& refString) const
{
    // A reversed range gives an empty string, and so does an nLast of -1; it does not mean the end
    // of the text here.
    if (nLast < nFirst) {
        refString = CString();
        return 0;
    }
    // Characters 3 to 8 need 6 units, the last for the null. If the text ends sooner, the returned
    // count is smaller and the buffer is cut to it.
    std::u16string buf(size_t(nLast - nFirst) + 1, u'\0');
    TEXTRANGEW tr{{nFirst, nLast}, buf.data()};
    int n = int(SendMessage(EM_GETTEXTRANGE, 0, lp(&tr)));
    buf.resize(size_t(std::max(n, 0)));
    refString = CString(buf.c_str());
    return n;
}

DWORD CRichEditCtrl::GetDefaultCharFormat(CHARFORMAT& cf) const
{
    return DWORD(SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, lp(&Sized(cf))));
}
DWORD CRichEditCtrl::GetDefaultCharFormat(CHARFORMAT2& cf) const
{
    return DWORD(SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, lp(&Sized(cf))));
}
BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT& cf)
{
    return BOOL(SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, lp(&Sized(cf))));
}
BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT2& cf)
{
    return BOOL(SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, lp(&Sized(cf))));
}
DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT& cf) const
{
    return DWORD(SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, lp(&Sized(cf))));
}
DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT2& cf) const
{
    return DWORD(SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, lp(&Sized(cf))));
}
BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT& cf)
{
    return BOOL(SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, lp(&Sized(cf))));
}
BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT2& cf)
{
    return BOOL(SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, lp(&Sized(cf))));
}
// With an empty selection, SCF_WORD applies the format to the word at the caret; otherwise the
// selection is formatted.
BOOL CRichEditCtrl::SetWordCharFormat(CHARFORMAT& cf)
{
    return BOOL(SendMessage(EM_SETCHARFORMAT, SCF_SELECTION | SCF_WORD, lp(&Sized(cf))));
}
BOOL CRichEditCtrl::SetWordCharFormat(CHARFORMAT2& cf)
{
    return BOOL(SendMessage(EM_SETCHARFORMAT, SCF_SELECTION | SCF_WORD, lp(&Sized(cf))));
}
DWORD CRichEditCtrl::GetParaFormat(PARAFORMAT& pf) const
{
    return DWORD(SendMessage(EM_GETPARAFORMAT, 0, lp(&Sized(pf))));
}
DWORD CRichEditCtrl::GetParaFormat(PARAFORMAT2& pf) const
{
    return DWORD(SendMessage(EM_GETPARAFORMAT, 0, lp(&Sized(pf))));
}
BOOL CRichEditCtrl::SetParaFormat(PARAFORMAT& pf) { return BOOL(SendMessage(EM_SETPARAFORMAT, 0, lp(&Sized(pf)))); }
BOOL CRichEditCtrl::SetParaFormat(PARAFORMAT2& pf) { return BOOL(SendMessage(EM_SETPARAFORMAT, 0, lp(&Sized(pf)))); }

// The range to search is read from pFindText, and the range of the match is written back into it.
// Returns the start of the match, or -1 when there is none.
LONG CRichEditCtrl::FindText(DWORD dwFlags, FINDTEXTEX* pFindText) const
{
    return LONG(SendMessage(EM_FINDTEXTEX, dwFlags, lp(pFindText)));
}

DWORD CRichEditCtrl::FindWordBreak(UINT nCode, DWORD nStart) const
{
    return DWORD(SendMessage(EM_FINDWORDBREAK, nCode, LPARAM(nStart)));
}

// The control calls the callback in es repeatedly before this returns, so the callback's data need
// only live through the call. Errors are left in es.dwError.
LONG CRichEditCtrl::StreamIn(int nFormat, EDITSTREAM& es) { return LONG(SendMessage(EM_STREAMIN, WPARAM(nFormat), lp(&es))); }
LONG CRichEditCtrl::StreamOut(int nFormat, EDITSTREAM& es)
{
    return LONG(SendMessage(EM_STREAMOUT, WPARAM(nFormat), lp(&es)));
}

int CRichEditCtrl::GetLineCount() const { return int(SendMessage(EM_GETLINECOUNT)); }
int CRichEditCtrl::GetFirstVisibleLine() const { return int(SendMessage(EM_GETFIRSTVISIBLELINE)); }
// Gives the position of the line's first character: -1 as nLine means the line with the caret, and
// a result of -1 means there is no such line.
int CRichEditCtrl::LineIndex(int nLine) const { return int(SendMessage(EM_LINEINDEX, WPARAM(nLine))); }

// EM_LINELENGTH takes a character position, not a line number, hence the lookup first. A missing
// line must stop here, because the message gives -1 a meaning of its own connected with the
// selection.
int CRichEditCtrl::LineLength(int nLine) const
{
    int index = LineIndex(nLine);
    return index < 0 ? 0 : int(SendMessage(EM_LINELENGTH, WPARAM(index)));
}

LONG CRichEditCtrl::LineFromChar(LONG nIndex) const { return LONG(SendMessage(EM_EXLINEFROMCHAR, 0, nIndex)); }
// The message takes the horizontal amount first, so the arguments change places.
void CRichEditCtrl::LineScroll(int nLines, int nChars) { SendMessage(EM_LINESCROLL, WPARAM(nChars), nLines); }

// EM_GETLINE reads the buffer's capacity from its first WORD, which is why it is written before
// the send and why a buffer without room is turned away. The capacity is capped at what a WORD
// holds: 70000 becomes 65535. Use the returned count as the length, since the copied line is not
// null-terminated.
int CRichEditCtrl::GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const
{
    if (!lpszBuffer || nMaxLength <= 0)
        return 0;
    *reinterpret_cast<WORD*>(lpszBuffer) = WORD(std::min(nMaxLength, 0xFFFF));
    return int(SendMessage(EM_GETLINE, WPARAM(nIndex), lp(lpszBuffer)));
}

// This form of the message takes the address of the point in wParam and the character position in
// lParam. The point starts at 0,0, which is the answer if the control writes nothing.
CPoint CRichEditCtrl::GetCharPos(LONG lChar) const
{
    POINTL pt{0, 0};
    SendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&pt), lChar);
    return CPoint(pt.x, pt.y);
}

void CRichEditCtrl::GetRect(LPRECT lpRect) const { SendMessage(EM_GETRECT, 0, lp(lpRect)); }
void CRichEditCtrl::SetRect(LPCRECT lpRect) { SendMessage(EM_SETRECT, 0, lp(lpRect)); }
// Makes the control send its parent an EN_REQUESTRESIZE notification, provided the event mask
// includes ENM_REQUESTRESIZE.
void CRichEditCtrl::RequestResize() { SendMessage(EM_REQUESTRESIZE); }
