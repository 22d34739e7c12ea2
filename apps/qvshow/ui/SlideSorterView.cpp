/*
 * Wraps a single list control as a document view: the view itself paints only a background and
 * passes sizing, zooming and mode changes on to the list and its renderer. A zoom command finds
 * the neighbouring step in a table, sets it on the renderer and then lets the list recompute its
 * spacing. Pane mode turns the zoom commands off and leaves the slide position to another view.
 * The list object exists from construction but its window only from OnCreate, so code that needs
 * the window tests its handle.
 */
#include "apps/qvshow/ui/SlideSorterView.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/ui/AnimManager.h"
#include "apps/qvshow/ui/SlideListCtrl.h"
#include "apps/qvshow/ui/SlideView.h"
#include "apps/qvshow/ui/TabbedView.h"
#include "apps/qvshow/ui/ThumbnailRenderer.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <string>

namespace {

// Must stay in ascending order, since both step functions search the gaps between neighbouring
// entries.
constexpr float kZoomSteps[6] = {0.25f, 0.33f, 0.5f, 0.66f, 0.75f, 1.0f};
constexpr UINT kZoomListString = 17413;
constexpr UINT kStatusString = 17478;
constexpr UINT kEditCopy = 57634, kEditCut = 57635, kEditPaste = 57637, kEditPasteSpecial = 57639;
constexpr UINT kListId = 1;

} // namespace

IMPLEMENT_DYNCREATE(CPSlideSorterView, CPView)

BEGIN_MESSAGE_MAP(CPSlideSorterView, CPView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_COMMAND(CPSlideSorterView::kZoomIn, &CPSlideSorterView::OnZoomIn)
    ON_COMMAND(CPSlideSorterView::kZoomOut, &CPSlideSorterView::OnZoomOut)
    ON_UPDATE_COMMAND_UI(CPSlideSorterView::kZoomIn, &CPSlideSorterView::OnUpdateZoom)
    ON_UPDATE_COMMAND_UI(CPSlideSorterView::kZoomOut, &CPSlideSorterView::OnUpdateZoom)
    ON_COMMAND(kEditCopy, &CPSlideSorterView::OnEditNothing)
    ON_COMMAND(kEditCut, &CPSlideSorterView::OnEditNothing)
    ON_COMMAND(kEditPaste, &CPSlideSorterView::OnEditNothing)
    ON_COMMAND(kEditPasteSpecial, &CPSlideSorterView::OnEditNothing)
    ON_UPDATE_COMMAND_UI(kEditCopy, &CPSlideSorterView::OnUpdateEditDisabled)
    ON_UPDATE_COMMAND_UI(kEditCut, &CPSlideSorterView::OnUpdateEditDisabled)
    ON_UPDATE_COMMAND_UI(kEditPaste, &CPSlideSorterView::OnUpdateEditDisabled)
    ON_UPDATE_COMMAND_UI(kEditPasteSpecial, &CPSlideSorterView::OnUpdateEditDisabled)
    ON_COMMAND(CPSlideSorterView::kOpenSlide, &CPSlideSorterView::OnOpenSlide)
    ON_MESSAGE(CPSlideSorterView::kOpenMessage, &CPSlideSorterView::OnOpenMessage)
END_MESSAGE_MAP()

CPSlideSorterView::CPSlideSorterView() : m_list(std::make_unique<CPListCtrl>()) {}

CPThumbnailRenderer* CPSlideSorterView::Renderer() const { return &m_list->Renderer(); }

// Defined here because the header only forward-declares CPListCtrl, and unique_ptr needs the
// complete type to delete it.
CPSlideSorterView::~CPSlideSorterView() = default;

float CPSlideSorterView::ZoomInStep(float z)
{
    // Each interval includes its lower end, so a zoom exactly on a step moves on: 0.5 gives 0.66,
    // and an in-between 0.4 gives 0.5.
    for (int i = 1; i < 6; ++i)
        if (kZoomSteps[i - 1] <= z && z < kZoomSteps[i])
            return kZoomSteps[i];
    return 1.0f;
}

float CPSlideSorterView::ZoomOutStep(float z)
{
    // Here the upper end is included instead, so 0.5 gives 0.33 rather than itself, and 0.6 gives
    // 0.5.
    for (int i = 1; i < 6; ++i)
        if (kZoomSteps[i - 1] < z && z <= kZoomSteps[i])
            return kZoomSteps[i - 1];
    return 0.25f;
}

int CPSlideSorterView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CPView::OnCreate(lpCreateStruct) == -1)
        return -1;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // The list fills the view; its first full render happens on its first paint, on this thread.
    if (!m_list->CreateList(WS_CHILD | WS_VISIBLE, client, this, kListId, GetPDoc()))
        return -1;
    // Comes after CreateList has succeeded; a failure above returns -1, which makes Windows
    // abandon the view's creation.
    m_list->InitThumbnails();
    return 0;
}

void CPSlideSorterView::OnSize(UINT nType, int cx, int cy)
{
    CPView::OnSize(nType, cx, cy);
    // A size message can arrive before OnCreate has made the list window.
    if (m_list->m_hWnd)
        m_list->MoveWindow(0, 0, cx, cy);
}

BOOL CPSlideSorterView::OnEraseBkgnd(CDC* pDC)
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    FillRect(pDC->m_hDC, &client, GetSysColorBrush(COLOR_BTNFACE));
    return TRUE;
}

void CPSlideSorterView::SetPaneMode()
{
    // Nothing in this class clears the flag again. From here on GetZoom answers -1 and the zoom
    // commands do nothing.
    m_pane = true;
    m_list->SetPaneMode();
    Renderer()->StartRender(true);
    m_list->UpdateSpacing();
}

CString CPSlideSorterView::GetZoomList()
{
    CString list;
    // A missing or empty string resource falls back to the base view's list.
    if (list.LoadString(kZoomListString) && !list.IsEmpty())
        return list;
    return CPView::GetZoomList();
}

void CPSlideSorterView::SetZoom(float zoom, bool)
{
    Renderer()->SetZoom(zoom);
    m_list->UpdateSpacing();
}

// The -1 is a marker, not a scale, so the zoom handlers read the renderer's value directly.
float CPSlideSorterView::GetZoom() { return m_pane ? -1.0f : Renderer()->GetZoom(); }

void CPSlideSorterView::OnZoomIn()
{
    if (!m_pane)
        SetZoom(ZoomInStep(Renderer()->GetZoom()), false);
}

void CPSlideSorterView::OnZoomOut()
{
    if (!m_pane)
        SetZoom(ZoomOutStep(Renderer()->GetZoom()), false);
}

void CPSlideSorterView::OnUpdateZoom(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_pane); }

// The matching commands map to an empty handler, so one that still arrives ends here instead of
// being routed further.
void CPSlideSorterView::OnUpdateEditDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

void CPSlideSorterView::OnOpenSlide()
{
    // Expects the tabbed view exactly two levels up; with any other nesting the cast gives null
    // and nothing happens.
    CWnd* tabs = GetParent();
    CWnd* owner = tabs ? tabs->GetParent() : nullptr;
    if (auto* tabbed = dynamic_cast<CPTabbedView*>(owner))
        tabbed->SelectNormalTab();
}

LRESULT CPSlideSorterView::OnOpenMessage(WPARAM, LPARAM)
{
    OnOpenSlide();
    return -1;
}

BOOL CPSlideSorterView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // In the pane the slide position is the main view's.
    if (nID == kStatusPosition && m_pane)
        return FALSE;
    if (nID == kStatusPosition && nCode == int(CN_UPDATE_COMMAND_UI) && pExtra) {
        auto* ui = static_cast<CCmdUI*>(pExtra);
        CString text;
        text.LoadString(kStatusString);
        ui->Enable(TRUE);
        ui->SetText(text);
        return TRUE;
    }
    // The slides print one to a page from the slide view; the sorter's own window has no pages.
    if (nID == ID_FILE_PRINT || nID == ID_FILE_PRINT_DIRECT || nID == ID_FILE_PRINT_PREVIEW)
        if (CDocument* doc = GetDocument())
            for (POSITION pos = doc->GetFirstViewPosition(); pos;)
                if (auto* slides = dynamic_cast<CPSlideView*>(doc->GetNextView(pos)))
                    return slides->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    // Print commands also end up here when the document has no slide view to take them.
    return CView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Hints other than these two leave the waiting renders alone.
void CPSlideSorterView::OnDocumentNotify(UINT hint, LPARAM)
{
    // The list follows the document itself; renders asked before the document was ready start
    // once it is.
    if (hint == 512 || hint == 516)
        Renderer()->ReleaseDeferredRenders();
}

// Gives an empty rectangle until the list window exists.
RECT CPSlideSorterView::ItemRect(int i) const { return m_list->m_hWnd ? m_list->ItemBox(i) : RECT{}; }

void CPSlideSorterView::OnDraw(CDC*) {}
