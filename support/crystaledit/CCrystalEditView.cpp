#include "support/crystaledit/CCrystalTextView.h"

#include "support/crystaledit/CCrystalTextBuffer.h"
#include "support/crystaledit/internal/FindDialogs.h"

#include "platform/mfcui/WinApp.h"
#include "platform/user/Clipboard.h"
#include "platform/win/GlobalMemory.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CCrystalEditView, CCrystalTextView)

namespace {
constexpr const char16_t* kReplaceSection = u"SyntaxEdit\\Replace";
}

BEGIN_MESSAGE_MAP(CCrystalEditView, CCrystalTextView)
    ON_WM_CHAR()
    ON_WM_KEYDOWN()
    ON_COMMAND(57635, &CCrystalEditView::OnEditCut)
    ON_UPDATE_COMMAND_UI(57635, &CCrystalEditView::OnUpdateEditCut)
    ON_COMMAND(57637, &CCrystalEditView::OnEditPaste)
    ON_UPDATE_COMMAND_UI(57637, &CCrystalEditView::OnUpdateEditPaste)
    ON_COMMAND(57643, &CCrystalEditView::OnEditUndo)
    ON_UPDATE_COMMAND_UI(57643, &CCrystalEditView::OnUpdateEditUndo)
    ON_COMMAND(57644, &CCrystalEditView::OnEditRedo)
    ON_UPDATE_COMMAND_UI(57644, &CCrystalEditView::OnUpdateEditRedo)
    ON_COMMAND(57632, &CCrystalEditView::OnEditDelete)
    ON_COMMAND(57641, &CCrystalEditView::OnEditReplace)
    ON_COMMAND(ID_CE_REPLACE, &CCrystalEditView::OnEditReplace)
END_MESSAGE_MAP()

CCrystalEditView::CCrystalEditView() = default;
CCrystalEditView::~CCrystalEditView() = default;

BOOL CCrystalEditView::DeleteSelection(int nAction)
{
    CCrystalTextBuffer* buf = LocateTextBuffer();
    if (!buf || !IsSelection())
        return FALSE;
    CPoint s = m_ptSelStart, e = m_ptSelEnd;
    if (!buf->DeleteText(this, s.y, s.x, e.y, e.x, nAction))
        return FALSE;
    m_ptAnchor = s;
    SetCursorPos(s);
    SetSelection(s, s);
    return TRUE;
}

BOOL CCrystalEditView::ReplaceSelection(LPCTSTR pszNewText, int nAction)
{
    CCrystalTextBuffer* buf = LocateTextBuffer();
    if (!buf || buf->GetReadOnly())
        return FALSE;
    if (IsSelection())
        DeleteSelection(nAction);
    CPoint p = m_ptCursorPos;
    int el = 0, ec = 0;
    if (!buf->InsertText(this, p.y, p.x, pszNewText ? pszNewText : u"", el, ec, nAction))
        return FALSE;
    MoveCaret(CPoint(ec, el), FALSE);
    return TRUE;
}

void CCrystalEditView::OnChar(UINT nChar, UINT, UINT)
{
    CCrystalTextBuffer* buf = LocateTextBuffer();
    if (!buf || buf->GetReadOnly() || GetKeyState(VK_CONTROL) < 0)
        return;
    if (nChar == u'\b') {
        if (IsSelection()) {
            DeleteSelection(CE_ACTION_BACKSPACE);
            return;
        }
        CPoint p = m_ptCursorPos;
        CPoint from = p.x > 0 ? CPoint(p.x - 1, p.y) : p.y > 0 ? CPoint(buf->GetLineLength(p.y - 1), p.y - 1) : p;
        if (from != p && buf->DeleteText(this, from.y, from.x, p.y, p.x, CE_ACTION_BACKSPACE))
            MoveCaret(from, FALSE);
        return;
    }
    if (nChar == u'\r' || nChar == u'\n') {
        ReplaceSelection(buf->GetDefaultEOL(), CE_ACTION_TYPING);
        return;
    }
    if (nChar < 0x20 && nChar != u'\t')
        return;
    char16_t text[2] = {char16_t(nChar), 0};
    ReplaceSelection(text, CE_ACTION_TYPING);
}

void CCrystalEditView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    if (nChar == VK_DELETE) {
        OnEditDelete();
        return;
    }
    if (ctrl) {
        switch (nChar) {
        case 'X': OnEditCut(); return;
        case 'V': OnEditPaste(); return;
        case 'Z': OnEditUndo(); return;
        case 'Y': OnEditRedo(); return;
        default: break;
        }
    }
    CCrystalTextView::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CCrystalEditView::OnEditDelete()
{
    CCrystalTextBuffer* buf = LocateTextBuffer();
    if (!buf || buf->GetReadOnly())
        return;
    if (IsSelection()) {
        DeleteSelection(CE_ACTION_DELETE);
        return;
    }
    CPoint p = m_ptCursorPos;
    CPoint to = p.x < buf->GetLineLength(p.y) ? CPoint(p.x + 1, p.y)
              : p.y + 1 < buf->GetLineCount() ? CPoint(0, p.y + 1) : p;
    if (to != p)
        buf->DeleteText(this, p.y, p.x, to.y, to.x, CE_ACTION_DELETE);
}

void CCrystalEditView::OnEditCut()
{
    if (!IsSelection())
        return;
    OnEditCopy();
    DeleteSelection(CE_ACTION_CUT);
}

void CCrystalEditView::OnUpdateEditCut(CCmdUI* pCmdUI)
{
    CCrystalTextBuffer* buf = LocateTextBuffer();
    pCmdUI->Enable(IsSelection() && buf && !buf->GetReadOnly());
}

void CCrystalEditView::OnEditPaste()
{
    if (!OpenClipboard(GetSafeHwnd()))
        return;
    CString text;
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* p = static_cast<const char16_t*>(GlobalLock(h))) {
            size_t max = GlobalSize(h) / sizeof(char16_t);
            size_t n = 0;
            while (n < max && p[n])
                ++n;
            text = CString(p, int(n));
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    if (!text.IsEmpty())
        ReplaceSelection(text, CE_ACTION_PASTE);
}

void CCrystalEditView::OnUpdateEditPaste(CCmdUI* pCmdUI)
{
    CCrystalTextBuffer* buf = LocateTextBuffer();
    pCmdUI->Enable(buf && !buf->GetReadOnly() && IsClipboardFormatAvailable(CF_UNICODETEXT));
}

void CCrystalEditView::OnEditUndo()
{
    CCrystalTextBuffer* buf = LocateTextBuffer();
    CPoint p;
    if (buf && buf->Undo(p))
        MoveCaret(p, FALSE);
}

void CCrystalEditView::OnEditRedo()
{
    CCrystalTextBuffer* buf = LocateTextBuffer();
    CPoint p;
    if (buf && buf->Redo(p))
        MoveCaret(p, FALSE);
}

void CCrystalEditView::OnUpdateEditUndo(CCmdUI* pCmdUI)
{
    CCrystalTextBuffer* buf = LocateTextBuffer();
    pCmdUI->Enable(buf && buf->CanUndo());
}

void CCrystalEditView::OnUpdateEditRedo(CCmdUI* pCmdUI)
{
    CCrystalTextBuffer* buf = LocateTextBuffer();
    pCmdUI->Enable(buf && buf->CanRedo());
}

int CCrystalEditView::ReplaceAll(LPCTSTR pszFind, LPCTSTR pszReplace, DWORD dwFlags)
{
    CCrystalTextBuffer* buf = LocateTextBuffer();
    if (!buf || buf->GetReadOnly() || !pszFind || !*pszFind)
        return 0;
    CString with = pszReplace ? pszReplace : u"";
    int findLength = CString(pszFind).GetLength();
    int count = 0;
    CPoint from(0, 0), found;
    while (FindText(pszFind, from, dwFlags & ~FIND_DIRECTION_UP, FALSE, &found)) {
        int el = 0, ec = 0;
        buf->DeleteText(this, found.y, found.x, found.y, found.x + findLength, CE_ACTION_REPLACE);
        buf->InsertText(this, found.y, found.x, with, el, ec, CE_ACTION_REPLACE);
        from = CPoint(ec, el);
        if (++count > 1000000)
            break;
    }
    MoveCaret(from, FALSE);
    return count;
}

void CCrystalEditView::OnEditReplace()
{
    CWinApp* app = AfxGetApp();
    qvcrystal::CEditReplaceDlg dlg(this);
    dlg.m_strText = m_strLastFindWhat;
    dlg.m_strReplaceWith = app ? app->GetProfileString(kReplaceSection, u"ReplaceWith", u"") : CString();
    dlg.m_bMatchCase = (m_dwLastSearchFlags & FIND_MATCH_CASE) != 0;
    dlg.m_bWholeWord = (m_dwLastSearchFlags & FIND_WHOLE_WORD) != 0;
    INT_PTR r = dlg.DoModal();
    if ((r != IDOK && r != qvcrystal::IDC_EDIT_REPLACE_ALL) || dlg.m_strText.IsEmpty())
        return;
    m_strLastFindWhat = dlg.m_strText;
    m_strLastReplaceWith = dlg.m_strReplaceWith;
    m_dwLastSearchFlags = (dlg.m_bMatchCase ? FIND_MATCH_CASE : 0) | (dlg.m_bWholeWord ? FIND_WHOLE_WORD : 0);
    if (app) {
        app->WriteProfileString(u"SyntaxEdit\\Find", u"FindWhat", m_strLastFindWhat);
        app->WriteProfileInt(u"SyntaxEdit\\Find", u"Flags", int(m_dwLastSearchFlags));
        app->WriteProfileString(kReplaceSection, u"ReplaceWith", m_strLastReplaceWith);
    }
    if (r == qvcrystal::IDC_EDIT_REPLACE_ALL) {
        ReplaceAll(m_strLastFindWhat, m_strLastReplaceWith, m_dwLastSearchFlags);
        return;
    }
    CPoint found;
    CPoint from = IsSelection() ? m_ptSelStart : m_ptCursorPos;
    if (FindText(m_strLastFindWhat, from, m_dwLastSearchFlags, TRUE, &found)) {
        HighlightText(found, m_strLastFindWhat.GetLength());
        ReplaceSelection(m_strLastReplaceWith, CE_ACTION_REPLACE);
    }
}
