/*
 * Builds a task panel with three target buttons, a number field with a spin, and the links Go,
 * Next and Previous, and turns clicks on them into moves of the active view. A button click passes
 * through SetTarget and then Refresh, which stores the matching GotoOps function in m_goTo. A link
 * click arrives at OnTaskPanelNotify, goes on to OnItemClick and ends in a call of m_goTo,
 * absolute or as a signed step. Refresh also runs at idle time, so that the object counts, the
 * spin's range and the enabled buttons follow the document.
 */
#include "apps/qvwrite/view/GotoPane.h"

// The document's OLE classes come before the window headers, whose macros rename members.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/GotoOps.h"
#include "apps/qvwrite/view/WView.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/user/WinUser.h"
#include "support/qvtool/XTPDefines.h"

#include <algorithm>

namespace {

CString Res(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// A stock object belongs to the system, so callers use the font without ever deleting it.
HFONT GuiFont() { return HFONT(::GetStockObject(DEFAULT_GUI_FONT)); }

// The edit's formatting rectangle (EM_SETRECT).
constexpr UINT kEditSetRect = 0x00B3;

} // namespace

// ---- the number field ----

BEGIN_MESSAGE_MAP(CWSpinEditView, CView)
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CWSpinEditView::CWSpinEditView() = default;
CWSpinEditView::~CWSpinEditView() = default;

// The edit and the spin take the two ids after the view's own, nID + 1 and nID + 2.
BOOL CWSpinEditView::Create(LPCTSTR lpszName, DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID)
{
    if (!CWnd::Create(nullptr, lpszName, dwStyle, rect, pParent, nID))
        return FALSE;
    m_edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(0, 0, 100, 23), this, nID + 1);
    m_edit.SendMessage(WM_SETFONT, WPARAM(GuiFont()), 0);
    // The edit has to exist already: UDS_AUTOBUDDY pairs the spin with the window before it in the
    // z-order. UDS_NOTHOUSANDS matters to ParseGotoNumber, which accepts only digits after the
    // sign and would reject 1000 shown with a separator.
    m_spin.Create(UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS | WS_CHILD | WS_VISIBLE,
                  CRect(0, 0, 10, 10), this, nID + 2);
    m_spin.SendMessage(WM_SETFONT, WPARAM(GuiFont()), 0);
    // Set by hand when the automatic pairing found no window.
    if (m_spin.GetBuddy() == nullptr)
        m_spin.SetBuddy(&m_edit);
    return TRUE;
}

// Nothing to draw: the child controls paint themselves and OnEraseBkgnd fills the rest.
void CWSpinEditView::OnDraw(CDC*) {}

void CWSpinEditView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    // WM_SIZE can arrive while the view is still being created, before the edit has a window.
    if (m_edit.m_hWnd) {
        RECT format{0, 0, cx, cy};
        m_edit.SendMessage(kEditSetRect, 0, reinterpret_cast<LPARAM>(&format));
    }
    ShowScrollBar(SB_BOTH, FALSE);
}

BOOL CWSpinEditView::OnEraseBkgnd(CDC* pDC)
{
    CRect box;
    pDC->GetClipBox(&box);
    CBrush brush(m_background);
    pDC->FillRect(&box, &brush);
    return TRUE;
}

// ---- the target buttons ----

CWGotoPane::CWGotoButton::CWGotoButton() { m_brush.CreateSolidBrush(m_colour); }
CWGotoPane::CWGotoButton::~CWGotoButton() = default;

// The old brush is deleted first because m_brush can hold only one GDI handle at a time.
void CWGotoPane::CWGotoButton::SetColour(COLORREF colour)
{
    m_colour = colour;
    m_brush.DeleteObject();
    m_brush.CreateSolidBrush(colour);
}

// Sees the button release before it is dispatched. SetTarget alone leaves m_goTo on the previous
// operation, hence the Refresh after it. The message still goes on to the button, which needs it
// to end its own click handling.
BOOL CWGotoPane::CWGotoButton::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_LBUTTONUP && pMsg->hwnd == m_hWnd && m_pPane) {
        m_pPane->SetTarget(m_nIndex);
        m_pPane->Refresh();
    }
    return CButton::PreTranslateMessage(pMsg);
}

LRESULT CWGotoPane::CWGotoButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND) {
        HDC dc = HDC(wParam);
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        // The pen has the fill's colour, so the rectangle shows no border. Both old objects are
        // selected back before the pen is deleted, as GDI does not delete an object still selected
        // into a device context.
        HPEN pen = ::CreatePen(PS_SOLID, 1, m_colour);
        HGDIOBJ oldPen = ::SelectObject(dc, pen);
        HGDIOBJ oldBrush = ::SelectObject(dc, m_brush.GetSafeHandle());
        ::Rectangle(dc, client.left, client.top, client.right, client.bottom);
        ::SelectObject(dc, oldBrush);
        ::SelectObject(dc, oldPen);
        ::DeleteObject(pen);
        return 1;
    }
    if (message == WM_REFLECT_BASE + WM_CTLCOLORBTN || message == WM_REFLECT_BASE + WM_CTLCOLORSTATIC) {
        ::SetBkColor(HDC(wParam), m_colour);
        // The system paints with this brush after the return, so it must be a member and not a
        // local; m_brush keeps ownership.
        return LRESULT(m_brush.GetSafeHandle());
    }
    return CButton::WindowProc(message, wParam, lParam);
}

// ---- the pane ----

BEGIN_MESSAGE_MAP(CWGotoPane, COrvantaPaneBase)
    ON_WM_SIZE()
    ON_MESSAGE(XTPWM_TASKPANEL_NOTIFY, &CWGotoPane::OnTaskPanelNotify)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, &CWGotoPane::OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

CWGotoPane::CWGotoPane() : m_goTo(&GoToPage)
{
    for (int i = 0; i < 3; ++i) {
        m_buttons[i].m_pPane = this;
        m_buttons[i].m_nIndex = i;
    }
}

// The panel goes before the pane's own window, while the members its child controls refer to still
// exist.
CWGotoPane::~CWGotoPane()
{
    if (m_panel.GetSafeHwnd() != nullptr)
        m_panel.DestroyWindow();
    if (m_hWnd != nullptr)
        DestroyWindow();
}

// The window is made without WS_VISIBLE and so starts hidden. A panel that cannot be created does
// not fail the call, which is why other methods test the panel's handle before using it.
BOOL CWGotoPane::Create(CWnd* pParent)
{
    const CString cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
    if (!CWnd::CreateEx(0, cls, Res(15060), WS_CHILD, CRect(0, 0, 200, 400), pParent, 0))
        return FALSE;
    CRect client;
    GetClientRect(&client);
    if (m_panel.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, client, this, 0)) {
        CreateContent();
        InitCaption();
        m_panel.Reposition();
    }
    return TRUE;
}

CString CWGotoPane::getName() { return Res(15060); }

void CWGotoPane::notify(CXTPMDIFrameWnd*, int code, void* param)
{
    if (code == PaneNotifyTheme && m_panel.GetSafeHwnd())
        m_panel.SetTheme(XTPPaintTheme(INT_PTR(param)));
}

// Can run again: the groups are rebuilt, while buttons and number field that already have windows
// are kept and only added to the new group.
void CWGotoPane::CreateContent()
{
    m_panel.GetGroups()->RemoveAll();
    CXTPTaskPanelGroup* group = m_panel.AddGroup(0);
    // Group 0 has no string of its own: it is named as the pane is (its header stood empty).
    group->SetCaption(Res(15060));
    // In target order, since the index is also the button's m_nIndex and its offset from IdPage.
    const UINT captions[3] = {15061, 14721, 14804};
    for (int i = 0; i < 3; ++i) {
        CWGotoButton& b = m_buttons[i];
        if (!b.m_hWnd) {
            b.Create(Res(captions[i]), WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(0, 0, 30, 15), &m_panel,
                     IdPage + UINT(i));
            b.SendMessage(WM_SETFONT, WPARAM(GuiFont()), 0);
        }
        group->AddControlItem(b.m_hWnd);
    }
    group->AddTextItem(u"");
    m_pCaption = group->AddTextItem(u"");
    if (!m_pNumber) {
        m_pNumber = new CWSpinEditView;
        if (!m_pNumber->Create(u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 130, 30), &m_panel, IdNumber)) {
            // Only a field whose window could not be made is deleted here. m_pNumber is then null,
            // and the methods that use it test for that.
            delete m_pNumber;
            m_pNumber = nullptr;
        } else {
            qvmfc::SetViewAutoDelete(m_pNumber);
        }
    }
    if (m_pNumber) {
        m_pNumber->SendMessage(WM_SETFONT, WPARAM(GuiFont()), 0);
        group->AddControlItem(m_pNumber->m_hWnd);
    }
    group->AddTextItem(u"");
    group->AddTextItem(u"");
    // Five strings joined into one hint, with a blank before each but the first.
    CString hint;
    for (UINT id = 15064; id <= 15068; ++id)
        hint += (id > 15064 ? CString(u" ") : CString()) + Res(id);
    group->AddTextItem(hint);
    group->AddTextItem(u"");
    const UINT links[3][2] = {{IdGo, 15069}, {IdNext, 15070}, {IdPrevious, 15071}};
    for (const auto& l : links)
        group->AddLinkItem(l[0])->SetCaption(Res(l[1]));
    // The number field and the buttons take the links' background.
    const COLORREF back = m_panel.GetPaintManager()->GetGroupColors(FALSE)->clrClient;
    if (m_pNumber)
        m_pNumber->m_background = back;
    for (CWGotoButton& b : m_buttons)
        b.SetColour(back);
}

void CWGotoPane::InitCaption()
{
    if (m_buttons[0].m_hWnd)
        m_buttons[0].SetCheck(BST_CHECKED);
    if (m_pCaption)
        m_pCaption->SetCaption(Res(15072) + u":");
}

// Targets out of range are ignored, because Refresh uses m_nTarget as an index into its table of
// operations. A caller follows up with Refresh to bring m_goTo and the range into line.
void CWGotoPane::SetTarget(int target)
{
    if (target < TargetPage || target > TargetOle)
        return;
    m_nTarget = target;
    for (int i = 0; i < 3; ++i)
        if (m_buttons[i].m_hWnd)
            m_buttons[i].SetCheck(i == target ? BST_CHECKED : BST_UNCHECKED);
}

// A target of 0 or more sets both bounds; a negative one moves only the lower bound and keeps the
// upper. At position 5, target -1 gives a lower bound of -4, and a real target gives 1.
void CWGotoPane::UpdateRange(int target)
{
    if (!m_pNumber)
        return;
    CSpinButtonCtrl& spin = m_pNumber->m_spin;
    const int p = spin.GetPos32();
    int lower = 0, upper = 0;
    spin.GetRange32(lower, upper);
    if (target < 0) {
        lower = 1 - p;
    } else {
        lower = std::max(1 - p, 1);
        CWView* view = GetActiveWView();
        upper = target == TargetPage ? (view ? view->GetPageCount() : 0)
                : target == TargetInline ? m_nOtherObjects
                                         : m_nObjects;
    }
    // The range comes before the position, as the spin keeps its position within the range. A
    // position below 1 becomes 1 - p, which is the new lower bound: 0 turns into 1, and -3 into 4.
    spin.SetRange32(lower, upper);
    if (p < 1)
        spin.SetPos32(1 - p);
}

// Without an active view or a caret body the last counts stay in use. The counts must be taken
// before UpdateRange, which reads them as upper bounds. A target without objects has its button
// disabled, but m_nTarget is not changed.
void CWGotoPane::Refresh()
{
    if (CWView* view = GetActiveWView())
        if (CTextBody* body = view->GetCaretBody()) {
            m_nObjects = body->CountEmbeddedObjects();
            m_nOtherObjects = body->CountOtherObjects();
        }
    UpdateRange(m_nTarget);
    static constexpr GoTo operations[3] = {&GoToPage, &GoToInlineObject, &GoToOleObject};
    m_goTo = operations[m_nTarget];
    if (m_buttons[1].m_hWnd)
        m_buttons[1].EnableWindow(m_nOtherObjects > 0);
    if (m_buttons[2].m_hWnd)
        m_buttons[2].EnableWindow(m_nObjects > 0);
}

// Moves by n from the caret, backwards when n is negative. The operation reports nothing back, so
// the spin is told to move by n even when there is no view or the walk ran off an end.
void CWGotoPane::Step(int n)
{
    CWView* view = GetActiveWView();
    if (view)
        m_goTo(false, n, view->GetCaretBody(), view);
    if (!m_pNumber)
        return;
    CSpinButtonCtrl& spin = m_pNumber->m_spin;
    spin.SetPos32(spin.GetPos32() + n);
}

void CWGotoPane::OnItemClick(UINT id)
{
    switch (id) {
    case IdGo: {
        if (!m_pNumber)
            return;
        CString text;
        m_pNumber->m_edit.GetWindowText(text);
        bool relative = false;
        int n = 0;
        // Blanks, "0", "+0" and anything that is no number go nowhere.
        if (!ParseGotoNumber(std::u16string_view(text.GetString(), size_t(text.GetLength())), relative, n)) {
            m_pNumber->m_edit.SetWindowText(u"");
            return;
        }
        CString shown;
        // Writes the number back in plain form: "007" becomes "7" and "+03" becomes "+3". The plus
        // has to be added by hand, while %d writes the minus itself.
        shown.Format(relative && n > 0 ? u"+%d" : u"%d", n);
        m_pNumber->m_edit.SetWindowText(shown);
        if (relative) {
            Step(n);
        } else if (CWView* view = GetActiveWView()) {
            // An absolute number leaves the spin's position to the text just set; only Step adds
            // to it.
            m_goTo(true, n, view->GetCaretBody(), view);
        }
        // Refresh sets the range once more for the current target, so the bounds from this call
        // last only until then; a position raised from below 1 remains.
        UpdateRange(-1);
        Refresh();
        return;
    }
    case IdNext:
    case IdPrevious:
        Step(id == IdNext ? 1 : -1);
        UpdateRange(-1);
        Refresh();
        return;
    default:
        return;
    }
}

void CWGotoPane::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // The panel may not exist yet when the first WM_SIZE comes. SWP_NOMOVE makes the two zeros
    // meaningless; only the size changes.
    if (m_panel.GetSafeHwnd() != nullptr)
        ::SetWindowPos(m_panel.GetSafeHwnd(), nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER);
}

LRESULT CWGotoPane::OnTaskPanelNotify(WPARAM wParam, LPARAM lParam)
{
    auto* item = reinterpret_cast<CXTPTaskPanelItem*>(lParam);
    // For a click, lParam carries the item, whose id is the one given to AddLinkItem; ids other
    // than the three links fall through OnItemClick without effect.
    if (wParam == XTP_TPN_CLICK && item != nullptr)
        OnItemClick(item->GetID());
    return 1;
}

// Runs whenever the application goes idle, so whatever is added to Refresh is repeated often and
// should stay cheap.
LRESULT CWGotoPane::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    Refresh();
    return 0;
}
