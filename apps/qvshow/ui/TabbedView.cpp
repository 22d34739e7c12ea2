/*
 * Fills a child frame with a tab strip, makes the slide and sorter views as its pages, and keeps
 * the document, the frame's active view and the side panes in step with the chosen tab. OnCreate
 * adds the tabs in a fixed order, because the master tab reuses the window made for the normal
 * tab. A click on the show tab is caught in OnItemClick and starts the show; a change to another
 * tab arrives in OnTabChanged. Commands are offered to the selected page before this view. The
 * number stored in each tab tells these methods which one they deal with.
 */
#include "apps/qvshow/ui/TabbedView.h"

#include "support/qvtool/images/ImageManager.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/ui/MainFrame.h"
#include "apps/qvshow/ui/SlideShowWnd.h"
#include "apps/qvshow/ui/SlideSorterView.h"
#include "apps/qvshow/ui/SlideView.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"

#include <algorithm>

namespace {

constexpr int kStripHeight = 24;

struct TabRow {
    int data;
    UINT text;
    UINT icon;
    CRuntimeClass* (*page)(); // null: no page of its own
};

CRuntimeClass* SlideViewClass() { return RUNTIME_CLASS(CPSlideView); }
CRuntimeClass* SorterViewClass() { return RUNTIME_CLASS(CPSlideSorterView); }

} // namespace

IMPLEMENT_DYNCREATE(CPTabbedView, CView)

BEGIN_MESSAGE_MAP(CPTabbedView, CView)
    ON_WM_CREATE()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_NOTIFY(TCN_SELCHANGE, CPTabbedView::kTabControlId, &CPTabbedView::OnTabChanged)
END_MESSAGE_MAP()

CPTabbedView::CPTabbedView() = default;

CPTabbedView::~CPTabbedView()
{
    // Destroyed while this view is still whole; the pages are child windows of the tab control and
    // go with it.
    if (m_tabs.m_hWnd)
        m_tabs.DestroyWindow();
}

CPTabbedView::CPTabControl::~CPTabControl() = default;

void CPTabbedView::CPTabControl::OnItemClick(CXTPTabManagerItem* pItem)
{
    if (pItem && pItem->GetData() == DWORD_PTR(kShow)) {
        // The point lies outside the control, so the tab does not stay highlighted under the
        // mouse. The base is not called, which leaves the selected tab as it was.
        PerformMouseMove(m_hWnd, CPoint(-1, -1));
        m_owner->StartShowFromTab();
        return;
    }
    CXTPTabControl::OnItemClick(pItem);
}

BOOL CPTabbedView::PreCreateWindow(CREATESTRUCT& cs)
{
    const BOOL ok = CView::PreCreateWindow(cs);
    // Comes after the base call, because CView adds the sunken edge there.
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    return ok;
}

int CPTabbedView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The size is empty for now; OnSize gives the control and its pages their real one.
    if (!m_tabs.Create(0x56000000, CRect(0, 0, 0, 0), this, kTabControlId))
        return -1;
    if (CXTPTabPaintManager* paint = m_tabs.GetPaintManager()) {
        paint->SetAppearance(3);
        paint->SetColor(32);
    }
    // The tabs show the icons of their commands (normal, show, master, sorter).
    if (CXTPImageManager* images = m_tabs.GetImageManager())
        for (UINT id : {40201u, 40202u, 40203u, 40253u})
            images->SetIcon(id, id, CSize(16, 16));
    // Handed on to the pages, so that they are created for the same document as this view.
    auto* context = static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams);
    static const TabRow kRows[4] = {{kNormal, 17476, 40201, &SlideViewClass},
                                    {kMaster, 17325, 40203, nullptr},
                                    {kSorter, 17478, 40253, &SorterViewClass},
                                    {kShow, 17477, 40202, nullptr}};
    HWND slideWindow = nullptr;
    for (const TabRow& row : kRows) {
        HWND page = nullptr;
        if (row.page) {
            CObject* made = row.page()->CreateObject();
            auto* view = dynamic_cast<CView*>(made);
            // A page that cannot be made is left out.
            if (!view) {
                delete made;
                continue;
            }
            // The tab count makes the ids differ: with all tabs made, the slide view gets the
            // first pane id and the sorter the first plus 2.
            const UINT id = UINT(AFX_IDW_PANE_FIRST + m_tabs.GetItemCount());
            // Pages delete themselves with their windows, as a frame's views do.
            qvmfc::SetViewAutoDelete(view);
            if (!view->Create(nullptr, u"", 0x50000000, CRect(0, 0, 0, 0), &m_tabs, id, context))
                continue;
            view->SetOwner(this);
            page = view->m_hWnd;
            if (row.data == kNormal)
                slideWindow = page;
        } else if (row.data == kMaster) {
            // Without a slide view there is no window to share, and the master tab is left out.
            if (!slideWindow)
                continue;
            page = slideWindow;
        }
        CString text;
        text.LoadString(row.text);
        CXTPTabManagerItem* item = m_tabs.InsertItem(m_tabs.GetItemCount(), text, page, int(row.icon));
        if (!item)
            continue;
        item->SetData(DWORD_PTR(row.data));
        // The show tab has no page, so it is inserted but not selected.
        if (row.data != kShow)
            m_tabs.SetSelectedItem(item);
    }
    // The loop leaves the last page tab selected; the view is to open on the first.
    if (m_tabs.GetItemCount() > 0)
        m_tabs.SetSelectedItem(m_tabs.GetItem(0));
    // The slide view is the frame's active view from the start, so that commands reach it.
    if (auto* slides = dynamic_cast<CView*>(CWnd::FromHandlePermanent(slideWindow)))
        if (CFrameWnd* frame = GetParentFrame(); frame && !frame->GetActiveView())
            frame->SetActiveView(slides, FALSE);
    return 0;
}

void CPTabbedView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    if (m_tabs.m_hWnd) {
        // In a client area 10 high the pages get height 0, not 10 - 24 = -14.
        m_tabs.MoveWindow(0, 0, cx, cy);
        // The pages fill the tab control below its strip.
        for (int i = 0; i < m_tabs.GetItemCount(); ++i)
            if (HWND page = m_tabs.GetItem(i)->GetHandle())
                ::MoveWindow(page, 0, kStripHeight, cx, std::max(cy - kStripHeight, 0), FALSE);
        // The pages were moved without repainting, so one invalidation covers the whole control.
        m_tabs.Invalidate();
    }
}

CXTPTabManagerItem* CPTabbedView::FindTab(int data) const
{
    for (int i = 0; i < m_tabs.GetItemCount(); ++i)
        if (CXTPTabManagerItem* item = m_tabs.GetItem(i); item && item->GetData() == DWORD_PTR(data))
            return item;
    return nullptr;
}

CView* CPTabbedView::SelectedPage() const
{
    CXTPTabManagerItem* item = m_tabs.GetSelectedItem();
    // Finds only windows that already have a C++ object. The show tab, having no window, gives
    // null.
    return dynamic_cast<CView*>(CWnd::FromHandlePermanent(item ? item->GetHandle() : nullptr));
}

BOOL CPTabbedView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // Comparing with this keeps the routing from calling itself without end.
    if (CView* page = SelectedPage(); page && page != this)
        if (page->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    return CView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

int CPTabbedView::GetSelectedTab() const
{
    CXTPTabManagerItem* item = m_tabs.GetSelectedItem();
    return item ? int(item->GetData()) : 0;
}

void CPTabbedView::ShowCollectionFor(int data)
{
    auto* doc = dynamic_cast<CPDoc*>(GetDocument());
    if (!doc)
        return;
    if (data == kMaster)
        doc->ShowMasters();
    else if (data == kNormal || data == kSorter)
        doc->ShowSlides();
}

void CPTabbedView::SelectTab(int data)
{
    if (CXTPTabManagerItem* item = FindTab(data))
        m_tabs.SetSelectedItem(item);
    // Runs even if no such tab exists. Normal and master share one window, so what it shows
    // depends on the document's collection.
    ShowCollectionFor(data);
}

void CPTabbedView::StartShowFromTab()
{
    if (auto* doc = dynamic_cast<CPDoc*>(GetDocument()))
        CPSlideShowWnd::StartSlideShow(doc, true, AfxGetMainWnd());
}

void CPTabbedView::OnTabChanged(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    CFrameWnd* frame = GetParentFrame();
    // The cast to CChildFrame at the end relies on this test; in another kind of frame nothing is
    // switched.
    if (!dynamic_cast<CChildFrame*>(frame))
        return;
    const int data = GetSelectedTab();
    // Lets 2, 3 and 4 through; 0, for no selected tab, and the show tab's 5 stop here.
    if (data < kNormal || data > kSorter)
        return;
    ShowCollectionFor(data);
    CXTPTabManagerItem* item = m_tabs.GetSelectedItem();
    if (auto* view = dynamic_cast<CView*>(CWnd::FromHandlePermanent(item ? item->GetHandle() : nullptr)))
        frame->SetActiveView(view, TRUE);
    // Each way of working keeps its own arrangement of the side panes.
    static_cast<CChildFrame*>(frame)->SetViewMode(data);
}
