/*
 * Shows the current slide's notes in a rich-edit control that fills the view, and carries the text
 * between that control and the slide's notes page. m_shown is the slide that Load last picked and
 * the one WriteBack stores to, so a slide change has to write back before it loads. Edits set
 * m_modified, without which WriteBack stores no text. Edit commands are forwarded to the control
 * as window messages, except that paste first tries the control's text services.
 */
#include "apps/qvshow/ui/NotesView.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "platform/mfc/AfxResource.h"
#include "apps/qvshow/text/RichCtrlHelper.h"
#include "platform/richedit/public/RichEdit.h"
#include "platform/richedit/public/RichOle.h"
#include "platform/richedit/public/TextServ.h"
#include "platform/user/Clipboard.h"
#include "platform/user/UserResource.h"
#include "platform/user/WinUser.h"

#include <iterator>

namespace {

constexpr UINT kEditCopy = 57634, kEditCut = 57635, kEditPaste = 57637, kEditUndo = 57643, kEditRedo = 57644;
// The message map gives these two only update handlers, which keep them disabled while this view
// handles them.
constexpr UINT kZoomIn = 42005, kZoomOut = 42006;

} // namespace

IMPLEMENT_DYNCREATE(CPNotesView, CPView)

BEGIN_MESSAGE_MAP(CPNotesView, CPView)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SHOWWINDOW()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_ERASEBKGND()
    ON_CONTROL(EN_CHANGE, CPNotesView::kControlId, &CPNotesView::OnEditChange)
    ON_CONTROL(EN_SETFOCUS, CPNotesView::kControlId, &CPNotesView::OnEditSetFocus)
    ON_CONTROL(EN_KILLFOCUS, CPNotesView::kControlId, &CPNotesView::OnEditKillFocus)
    ON_COMMAND(kEditCopy, &CPNotesView::OnCopy)
    ON_COMMAND(kEditCut, &CPNotesView::OnCut)
    ON_COMMAND(kEditPaste, &CPNotesView::OnPaste)
    ON_COMMAND(kEditUndo, &CPNotesView::OnUndo)
    ON_COMMAND(kEditRedo, &CPNotesView::OnRedo)
    ON_UPDATE_COMMAND_UI(kEditCopy, &CPNotesView::OnUpdateAlways)
    ON_UPDATE_COMMAND_UI(kEditCut, &CPNotesView::OnUpdateAlways)
    ON_UPDATE_COMMAND_UI(kEditPaste, &CPNotesView::OnUpdatePaste)
    ON_UPDATE_COMMAND_UI(kEditUndo, &CPNotesView::OnUpdateUndo)
    ON_UPDATE_COMMAND_UI(kEditRedo, &CPNotesView::OnUpdateRedo)
    ON_UPDATE_COMMAND_UI(kZoomIn, &CPNotesView::OnUpdateDisabled)
    ON_UPDATE_COMMAND_UI(kZoomOut, &CPNotesView::OnUpdateDisabled)
END_MESSAGE_MAP()

CPNotesView::CPNotesView() = default;
CPNotesView::~CPNotesView() = default;

int CPNotesView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CPView::OnCreate(lpCreateStruct) == -1)
        return -1;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // Returning -1 from OnCreate makes the creation of the view's window fail.
    if (!m_edit.Create(0x50208004, client, this, kControlId))
        return -1;
    // A rich-edit control sends its parent no EN_CHANGE until the event mask asks for it, and
    // m_modified depends on that notification. The bits already set are kept.
    m_edit.SetEventMask(m_edit.GetEventMask() | 0x449);
    m_accel = LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kAccelerators));
    return 0;
}

void CPNotesView::OnDestroy()
{
    if (m_accel) {
        DestroyAcceleratorTable(m_accel);
        m_accel = nullptr;
    }
    CPView::OnDestroy();
}

void CPNotesView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    CHARFORMAT cf{};
    cf.cbSize = sizeof(cf);
    cf.dwMask = CFM_BOLD | CFM_FACE | CFM_SIZE;
    // The height is in twips, twentieths of a point, so 200 is 10 points.
    cf.yHeight = 200;
    const char16_t face[] = u"Courier New";
    // std::end takes in the terminating null, so the copied face name is terminated.
    std::copy(std::begin(face), std::end(face), cf.szFaceName);
    if (m_edit.m_hWnd)
        m_edit.SetDefaultCharFormat(cf);
    // Setting up the control must not count as an edit by the user.
    m_modified = false;
}

void CPNotesView::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CPView::OnShowWindow(bShow, nStatus);
    if (!bShow)
        WriteBack();
}

void CPNotesView::OnSize(UINT nType, int cx, int cy)
{
    CPView::OnSize(nType, cx, cy);
    if (m_edit.m_hWnd)
        m_edit.MoveWindow(0, 0, cx, cy, FALSE);
}

void CPNotesView::OnSetFocus(CWnd* pOldWnd)
{
    // The view passes the focus on to the control, whose EN_SETFOCUS then runs OnEditSetFocus.
    CView::OnSetFocus(pOldWnd);
    if (m_edit.m_hWnd)
        m_edit.SetFocus();
}

// ReadControl recognises the prompt by comparing with this string, so it must come out the same
// each time.
CString CPNotesView::Prompt() const
{
    CString prompt;
    if (!prompt.LoadString(kPrompt) || prompt.IsEmpty())
        prompt = u"Click to add notes";
    return prompt;
}

std::u16string CPNotesView::ReadControl() const
{
    CString text;
    if (m_edit.m_hWnd)
        m_edit.GetWindowText(text);
    // Notes that match the prompt exactly are also read as empty.
    if (text == Prompt())
        return {};
    return std::u16string(text.GetString(), size_t(text.GetLength()));
}

void CPNotesView::Load()
{
    CPDoc* doc = GetPDoc();
    CPSelection* selection = doc ? doc->GetSelection() : nullptr;
    // Set before the early return, so with no current slide m_shown is null and WriteBack does
    // nothing.
    m_shown = selection ? selection->GetCurrentSlide() : nullptr;
    if (!m_shown || !m_edit.m_hWnd)
        return;
    CPNotesSlide* notes = m_shown->GetNotesSlide();
    const std::u16string text = notes ? notes->GetNotesText() : std::u16string();
    // Filling the control can raise EN_CHANGE and set m_modified, so the flag is cleared after
    // this call, not before.
    m_edit.SetWindowText(text.empty() ? Prompt().GetString() : text.c_str());
    m_modified = false;
}

void CPNotesView::OnEditSetFocus()
{
    CPDoc* doc = GetPDoc();
    CPSlide* current = doc && doc->GetSelection() ? doc->GetSelection()->GetCurrentSlide() : nullptr;
    if (!current)
        return;
    CPNotesSlide* notes = current->GetNotesSlide();
    const std::u16string text = notes ? notes->GetNotesText() : std::u16string();
    // Unlike Load, this puts in an empty text when there are no notes, so the prompt vanishes and
    // typing starts in a blank control.
    m_edit.SetWindowText(text.c_str());
}

void CPNotesView::WriteBack()
{
    if (!m_shown)
        return;
    const std::u16string text = ReadControl();
    CPNotesSlide* notes = m_shown->GetNotesSlide();
    if (!notes) {
        // A blank control or one showing the prompt leaves the slide without a notes page.
        if (text.empty())
            return;
        notes = m_shown->GetOrCreateNotesSlide(7, false);
        if (!notes)
            return;
    }
    // The flag alone does not prove an edit, since filling the control on focus can set it too;
    // the comparison avoids storing the same text again.
    if (m_modified && text != notes->GetNotesText()) {
        notes->SetNotesText(text);
        m_modified = false;
    }
}

void CPNotesView::OnDocumentNotify(UINT hint, LPARAM)
{
    switch (hint) {
    case 256:
    case 258:
        // Must precede Load, which replaces both m_shown and the control's text.
        WriteBack();
        Load();
        break;
    // Loads without writing back, so text not yet stored is replaced by the slide's notes.
    case 512: Load(); break;
    case CPDoc::kHintClosing: WriteBack(); break;
    default: break;
    }
}

void CPNotesView::OnCopy() { m_edit.SendMessage(WM_COPY, 0, 0); }
void CPNotesView::OnCut() { m_edit.SendMessage(WM_CUT, 0, 0); }
// The formats in order of preference through the rich-text helper; the control's own paste when
// its text services cannot be reached or take none of them.
void CPNotesView::OnPaste()
{
    if (!m_edit.m_hWnd)
        return;
    IRichEditOle* ole = nullptr;
    ITextServices* services = nullptr;
    if (m_edit.SendMessage(EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(&ole)) && ole) {
        if (FAILED(ole->QueryInterface(IID_ITextServices, reinterpret_cast<void**>(&services))))
            services = nullptr;
        // The services pointer holds its own reference, so the OLE interface can be released at
        // once.
        ole->Release();
    }
    bool pasted = false;
    if (services) {
        const UINT formats[] = {CF_UNICODETEXT,
                                ::RegisterClipboardFormatW(u"Rich Text Format"),
                                ::RegisterClipboardFormatW(u"Rich Text Format Without Objects"),
                                ::RegisterClipboardFormatW(u"RTF with NCRs for nonASCII"),
                                ::RegisterClipboardFormatW(u"HTML Format"),
                                ::RegisterClipboardFormatW(u"RTF in UTF8"),
                                CF_TEXT};
        // The helper is a temporary that ends with this statement, before the services are
        // released.
        pasted = CPRichCtrlHelper(services).PasteFormats(formats, int(std::size(formats)));
        services->Release();
    }
    if (pasted)
        m_modified = true; // the text services' paste tells the control's parent nothing
    else
        m_edit.SendMessage(WM_PASTE, 0, 0);
}
void CPNotesView::OnUndo() { m_edit.SendMessage(EM_UNDO, 0, 0); }
void CPNotesView::OnRedo() { m_edit.SendMessage(EM_REDO, 0, 0); }
// A format of 0 asks whether the control can paste anything now on the clipboard.
void CPNotesView::OnUpdatePaste(CCmdUI* pCmdUI) { pCmdUI->Enable(m_edit.m_hWnd && m_edit.CanPaste(0)); }
void CPNotesView::OnUpdateUndo(CCmdUI* pCmdUI) { pCmdUI->Enable(m_edit.m_hWnd && m_edit.CanUndo()); }
void CPNotesView::OnUpdateRedo(CCmdUI* pCmdUI) { pCmdUI->Enable(m_edit.m_hWnd && m_edit.CanRedo()); }
