#include "apps/qvshow/ui/SlideSorterView.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/ui/AnimManager.h"
#include "apps/qvshow/ui/TabbedView.h"
#include "apps/qvshow/ui/ThumbnailRenderer.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <string>

namespace {

constexpr float kZoomSteps[6] = {0.25f, 0.33f, 0.5f, 0.66f, 0.75f, 1.0f};
constexpr UINT kZoomListString = 17413;
constexpr UINT kStatusString = 17478;
constexpr UINT kEditCopy = 57634, kEditCut = 57635, kEditPaste = 57637, kEditPasteSpecial = 57639;
constexpr int kMargin = 5;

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

CPSlideSorterView::CPSlideSorterView() : m_list(std::make_unique<CPThumbnailRenderer>()) {}

CPSlideSorterView::~CPSlideSorterView() = default;

float CPSlideSorterView::ZoomInStep(float z)
{
    for (int i = 1; i < 6; ++i)
        if (kZoomSteps[i - 1] <= z && z < kZoomSteps[i])
            return kZoomSteps[i];
    return 1.0f;
}

float CPSlideSorterView::ZoomOutStep(float z)
{
    for (int i = 1; i < 6; ++i)
        if (kZoomSteps[i - 1] < z && z <= kZoomSteps[i])
            return kZoomSteps[i - 1];
    return 0.25f;
}

int CPSlideSorterView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CPView::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_list->Create(m_hWnd);
    m_list->SetDocument(GetPDoc());
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    m_list->SetClientWidth(client.right);
    // The first full render happens here, on the calling thread.
    m_list->StartRender(false);
    return 0;
}

void CPSlideSorterView::OnSize(UINT nType, int cx, int cy)
{
    CPView::OnSize(nType, cx, cy);
    m_list->SetClientWidth(cx);
    if (m_pane)
        m_list->StartRender(true);
    else
        m_list->Layout();
    Invalidate();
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
    m_pane = true;
    m_list->SetPaneMode();
}

CString CPSlideSorterView::GetZoomList()
{
    CString list;
    if (list.LoadString(kZoomListString) && !list.IsEmpty())
        return list;
    return CPView::GetZoomList();
}

void CPSlideSorterView::SetZoom(float zoom, bool)
{
    m_list->SetZoom(zoom);
    Invalidate();
}

float CPSlideSorterView::GetZoom() { return m_pane ? -1.0f : m_list->GetZoom(); }

void CPSlideSorterView::OnZoomIn()
{
    if (!m_pane)
        SetZoom(ZoomInStep(m_list->GetZoom()), false);
}

void CPSlideSorterView::OnZoomOut()
{
    if (!m_pane)
        SetZoom(ZoomOutStep(m_list->GetZoom()), false);
}

void CPSlideSorterView::OnUpdateZoom(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_pane); }

void CPSlideSorterView::OnUpdateEditDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

void CPSlideSorterView::OnOpenSlide()
{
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
    return CView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CPSlideSorterView::OnDocumentNotify(UINT hint, LPARAM)
{
    switch (hint) {
    case CPDoc::kHintClosing: m_list->OnDocumentClosing(); break;
    case 512:
    case 516: m_list->ReleaseDeferredRenders(); break;
    case 258:
    case 513:
        m_list->StartRender(false);
        if (m_hWnd)
            Invalidate();
        break;
    default: break;
    }
}

RECT CPSlideSorterView::ItemRect(int i) const
{
    RECT client{};
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &client);
    const SIZE item = m_list->ItemSize();
    const int gap = m_list->HorizontalGap(), vgap = 30;
    const int columns = m_pane ? 1 : std::max(1, int(client.right / std::max(1, int(item.cx + gap))));
    const int col = i % columns, row = i / columns;
    const int left = col * (item.cx + gap) + gap / 2, top = row * (item.cy + vgap) + kMargin;
    return RECT{left, top, left + item.cx, top + item.cy};
}

void CPSlideSorterView::OnDraw(CDC* pDC)
{
    CPDoc* doc = GetPDoc();
    if (!pDC || !doc || !doc->Slides())
        return;
    HDC dc = pDC->m_hDC;
    CPSelection* selection = doc->GetSelection();
    const SIZE inner = m_list->InnerSize();
    for (int i = 0; i < doc->Slides()->GetCount(); ++i) {
        CPSmartPtr<CPSlide> slide = doc->Slides()->GetAt(i);
        const RECT item = ItemRect(i);
        const RECT in{item.left + kMargin, item.top + kMargin, item.left + kMargin + inner.cx, item.top + kMargin + inner.cy};
        if (selection && selection->GetSlides()->IndexOfId(slide->GetId()) >= 0) {
            HPEN pen = CreatePen(PS_SOLID, 3, GetSysColor(COLOR_HIGHLIGHT));
            HGDIOBJ oldPen = SelectObject(dc, pen);
            HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
            Rectangle(dc, item.left, item.top, item.right, item.bottom);
            SelectObject(dc, oldBrush);
            SelectObject(dc, oldPen);
            DeleteObject(pen);
        }
        // A black one-pixel frame two pixels outside the thumbnail.
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, in.left - 2, in.top - 2, in.right + 2, in.bottom + 2);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        m_list->DrawThumbnail(dc, slide->GetId(), in);
        // The number below, ending at the thumbnail's right edge.
        const std::string digits = std::to_string(i + 1);
        const std::u16string number(digits.begin(), digits.end());
        RECT label{in.right - 8 * int(number.size()) - 6, in.bottom + 4, in.right, in.bottom + 20};
        FillRect(dc, &label, GetSysColorBrush(COLOR_WINDOW));
        if (qvshow::anim::IsHidden(slide->Animation())) {
            HPEN grey = CreatePen(PS_SOLID, 2, GetSysColor(COLOR_GRAYTEXT));
            HGDIOBJ old = SelectObject(dc, grey);
            HGDIOBJ hollow = SelectObject(dc, GetStockObject(NULL_BRUSH));
            Rectangle(dc, label.left, label.top, label.right, label.bottom);
            MoveToEx(dc, label.left, label.top, nullptr);
            LineTo(dc, label.right, label.bottom);
            SelectObject(dc, hollow);
            SelectObject(dc, old);
            DeleteObject(grey);
        }
        SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, number.c_str(), int(number.size()), &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}
