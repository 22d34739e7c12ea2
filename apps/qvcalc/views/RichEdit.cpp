/*
 * Shows a validation rule's input message in a small rich edit box beside the cell, and its error
 * alert in a message box. ShowValidationInputMessage fills the view's box while it is hidden and
 * then shows it; CSRichEdit makes it draggable, lets frame shortcuts through and tells the host
 * window when it loses the focus. The alert runs apart from that: InstallValidationAlert hooks
 * ShowValidationAlert into CSDoc, and its result decides whether an entry is kept, edited again or
 * dropped.
 */
#include "apps/qvcalc/views/RichEdit.h"

#include "apps/qvcalc/datadlg/ValidationRule.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/views/GridView.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/WinApp.h"
#include "platform/richedit/public/RichEdit.h"
#include "platform/user/UserResource.h"
#include "platform/user/WinUser.h"
#include "platform/win/WinBase.h"

#include <string>

namespace {

// The frame window holding the window (the window itself when it is one); null when none does.
CFrameWnd* FrameAbove(HWND hwnd)
{
    // FromHandlePermanent finds only windows that already have a lasting object, so no temporary
    // wrappers arise during the climb.
    for (HWND h = hwnd; h; h = ::GetParent(h))
        if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(h)))
            return frame;
    return nullptr;
}

// Face, height and colour of the message box's text, bold or regular, over the selection.
void FormatSelection(CRichEditCtrl& box, bool bold, WORD alignment)
{
    CHARFORMAT2 cf{};
    cf.cbSize = sizeof cf;
    // CFM_BOLD is in the mask in both cases, so that regular text after the bold title has bold
    // switched off.
    cf.dwMask = CFM_FACE | CFM_SIZE | CFM_COLOR | CFM_BOLD;
    cf.dwEffects = bold ? CFE_BOLD : 0;
    // In twips, 20 to a point, so 7.5 points.
    cf.yHeight = 150;
    cf.crTextColor = RGB(0, 0, 0);
    const std::u16string face = u"Calibri";
    // copy adds no terminator; the zeroed structure supplies it.
    face.copy(cf.szFaceName, face.size());
    box.SetSelectionCharFormat(cf);
    PARAFORMAT2 pf{};
    pf.cbSize = sizeof pf;
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = alignment;
    box.SetParaFormat(pf);
}

// Appends the text at the end and formats it.
void AppendText(CRichEditCtrl& box, const std::u16string& text, bool bold, WORD alignment)
{
    const LONG start = box.GetTextLength();
    box.SetSel(start, start);
    box.ReplaceSel(text.c_str());
    box.SetSel(start, box.GetTextLength());
    FormatSelection(box, bold, alignment);
}

} // namespace

BEGIN_MESSAGE_MAP(CSRichEdit, CRichEditCtrl)
    ON_WM_NCHITTEST()
    ON_WM_SETCURSOR()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CSRichEdit::CSRichEdit() = default;
CSRichEdit::~CSRichEdit() = default;

// Every point counts as title bar, so a left drag moves the box and clicks do not place a caret.
LRESULT CSRichEdit::OnNcHitTest(CPoint) { return HTCAPTION; }

BOOL CSRichEdit::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (nHitTest == HTCAPTION) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        return TRUE;
    }
    return CRichEditCtrl::OnSetCursor(pWnd, nHitTest, message);
}

void CSRichEdit::OnKillFocus(CWnd* pNewWnd)
{
    CRichEditCtrl::OnKillFocus(pNewWnd);
    // Posted, not sent, so the host acts on it after this focus handler has returned.
    if (m_view)
        if (HWND host = m_view->GetHostWindow())
            ::PostMessageW(host, WM_S_MESSAGEBOX_LEFT, 1, 0);
}

bool TranslateFrameAccelerators(CSGridView* view, MSG* msg)
{
    HWND host = view ? view->GetHostWindow() : nullptr;
    CWnd* main = AfxGetMainWnd();
    CFrameWnd* frame = host ? FrameAbove(::GetParent(host)) : FrameAbove(main ? main->m_hWnd : nullptr);
    CFrameWnd* parent = frame ? FrameAbove(::GetParent(frame->m_hWnd)) : nullptr;
    // The inner frame is asked first, so its table wins when both define the key.
    for (CFrameWnd* f : {frame, parent})
        if (f && f->m_hWnd)
            if (HACCEL table = f->GetDefaultAccelerator(); table && ::TranslateAcceleratorW(f->m_hWnd, table, msg))
                return true;
    return false;
}

BOOL CSRichEdit::PreTranslateMessage(MSG* pMsg)
{
    if (!pMsg || pMsg->hwnd != m_hWnd)
        return CRichEditCtrl::PreTranslateMessage(pMsg);
    const bool key = pMsg->message >= WM_KEYDOWN && pMsg->message <= WM_UNICHAR;
    // Escape and Delete skip the frames' tables and reach the box as plain keys.
    const bool passed = pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_DELETE);
    if (m_view && key && !passed && TranslateFrameAccelerators(m_view, pMsg))
        return TRUE;
    ::TranslateMessage(pMsg);
    ::DispatchMessageW(pMsg);
    // The message has been dispatched here, so TRUE keeps the message loop from delivering it a
    // second time.
    return TRUE;
}

void ShowValidationInputMessage(CSGridView& view, POINT cell, const CSValidationRule* rule)
{
    if (!rule || !rule->showInput)
        return;
    HWND host = view.GetHostWindow();
    CSDoc* sheet = view.GetActiveSheet();
    if (!host || !::IsWindow(host) || !sheet)
        return;
    view.DestroyValidationMessageBox();
    if (!AfxInitRichEdit2())
        return;
    const int z = sheet->GetZoom() > 0 ? sheet->GetZoom() : 100;
    // A list rule leaves room for its drop-down button.
    const int b = rule->type == CSVT_LIST ? ::GetSystemMetrics(SM_CXHSCROLL) + 2 - z / 10 : 0;
    // Starts from the cell to the right. At zoom 100 the box begins 10 pixels into it and is 90
    // wider and 100 taller than that cell. For a list rule the z / 10 inside b cancels out on the
    // left, leaving the scroll arrow width plus 2 at any zoom.
    RECT r = view.RangeToClientRect(RECT{cell.x + 1, cell.y, cell.x + 1, cell.y}, 0);
    r.left += b + z / 10;
    r.right += b + z;
    r.bottom += z;
    CSRichEdit& box = view.ValidationMessageBox();
    if (!box.Create(WS_CHILD | ES_READONLY | ES_AUTOVSCROLL | ES_MULTILINE, r, CWnd::FromHandle(host),
                    CSIDC_VALIDATION_MESSAGE))
        return;
    box.ModifyStyleEx(0, WS_EX_STATICEDGE, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE);
    box.SetBackgroundColor(FALSE, RGB(255, 255, 225));
    AppendText(box, rule->inputTitle, true, PFA_CENTER);
    const LONG end = box.GetTextLength();
    box.SetSel(end, end);
    box.ReplaceSel(u"\n");
    AppendText(box, rule->inputMessage, false, PFA_LEFT);
    // Four pixels at zoom 100, six at 150.
    const int margin = ::MulDiv(4, z, 100);
    box.SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(margin, margin));
    // Drops the selection left by formatting the message.
    box.SetSel(0, 0);
    box.ShowWindow(SW_SHOW);
}

int ShowValidationAlert(const CSValidationRule* rule, CSGridView* view)
{
    HWND owner = view ? view->GetHostWindow() : nullptr;
    if (!owner)
        owner = ::GetFocus();
    if (!rule || !rule->showError) {
        AfxMessageBox(10467, MB_OK | MB_ICONERROR);
        return 2;
    }
    // A stop rule offers Retry and Cancel, so its alert cannot give 2. A warning maps Yes, No and
    // Cancel to 2, 1 and 0, and an information alert gives 2 or 0.
    const UINT style = rule->errorStyle == CSVS_STOP      ? MB_ICONERROR | MB_RETRYCANCEL
                       : rule->errorStyle == CSVS_WARNING ? MB_ICONWARNING | MB_YESNOCANCEL
                                                          : MB_ICONINFORMATION | MB_OKCANCEL;
    const int answer = ::MessageBoxW(owner, rule->errorMessage.c_str(), rule->errorTitle.c_str(), style);
    if (answer == IDOK || answer == IDYES)
        return 2;
    if (answer == IDRETRY || answer == IDNO)
        return 1;
    return 0;
}

void InstallValidationAlert()
{
    // The sheet restores the old contents unless the entry is kept, and the editor reopens on a
    // retry through its refused commit, so no reopening hook is needed.
    CSDoc::SetValidationHooks(
        [](const CSValidationRule& rule) {
            // No view is passed, so the alert is owned by the window with the focus.
            const int result = ShowValidationAlert(&rule, nullptr);
            return result == 2 ? IDOK : result == 1 ? IDRETRY : IDCANCEL;
        },
        nullptr);
}
