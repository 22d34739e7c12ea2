/*
 * Runs a workbook's child window, whose client area is a splitter of up to two by two panes, and
 * saves and restores how it is split. A layout is captured from the live splitter into a
 * CSWindowLayout, which reads and writes the archive itself; applying one first collapses the
 * splitter to its top left pane and then rebuilds columns, rows and view kinds in that order.
 * Whoever applies a layout must collapse the splitter again if that fails. The remaining code
 * activates the frame, its view and its workbook's format tables.
 */
#include "apps/qvcalc/frame/SChildFrame.h"

#include <algorithm>

#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/FrameData.h"
#include "apps/qvcalc/frame/WindowLayout.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/SView.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/MemFile.h"
#include "platform/mfcui/View.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/UserResource.h"
#include "platform/user/WinUser.h"

IMPLEMENT_DYNCREATE(CSChildFrame, CQVChildWnd)

CSChildFrame::CSChildFrame() = default;
CSChildFrame::~CSChildFrame() = default;

// Adds the maximize bit to whatever style the caller gives, so the window starts maximized.
BOOL CSChildFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    return CQVChildWnd::LoadFrame(nIDResource, dwDefaultStyle | WS_MAXIMIZE, pParentWnd, pContext);
}

BOOL CSChildFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    const CSAppSettings& settings = CSAppSettings::Get();
    // The smallest pane grows with the configured sizes: a columnSize of 64 and a rowSize of 16
    // give 112 by 32.
    const SIZE smallest{settings.columnSize + 48, settings.rowSize + 16};
    if (!m_splitter.Create(this, 2, 2, smallest, pContext, 0x50300001, AFX_IDW_PANE_FIRST))
        return FALSE;
    // The first pane carries the splitter's id too: it is the frame's view from the start.
    if (auto* first = dynamic_cast<CView*>(m_splitter.GetPane(0, 0)))
        SetActiveView(first, FALSE);
    // The icon is optional: if it does not load, the window is still created.
    if (HICON icon = ::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(11453)))
        SendMessage(WM_SETICON, 1 /* ICON_BIG */, LPARAM(icon));
    return TRUE;
}

// Deletes index 1 until one row and one column are left, so the pane at (0, 0) survives. Does
// nothing while the splitter has no window.
void CSChildFrame::Unsplit()
{
    while (m_splitter.m_hWnd && m_splitter.GetRowCount() > 1)
        m_splitter.DeleteRow(1);
    while (m_splitter.m_hWnd && m_splitter.GetColumnCount() > 1)
        m_splitter.DeleteColumn(1);
}

CSWindowLayout CSChildFrame::CaptureLayout(bool withPlacement)
{
    CSWindowLayout layout;
    layout.hasPlacement = withPlacement;
    if (withPlacement) {
        // GetWindowPlacement requires the length to be set beforehand.
        layout.placement.length = sizeof layout.placement;
        ::GetWindowPlacement(m_hWnd, &layout.placement);
    }
    // Without a splitter window the layout is recorded as one column and one row of size 0, with
    // pane kind 0.
    const int columns = m_splitter.m_hWnd ? m_splitter.GetColumnCount() : 1;
    const int rows = m_splitter.m_hWnd ? m_splitter.GetRowCount() : 1;
    for (int c = 0; c < columns; ++c) {
        int current = 0, minimum = 0;
        if (m_splitter.m_hWnd)
            m_splitter.GetColumnInfo(c, current, minimum);
        layout.columns.emplace_back(current, minimum);
    }
    for (int r = 0; r < rows; ++r) {
        int current = 0, minimum = 0;
        if (m_splitter.m_hWnd)
            m_splitter.GetRowInfo(r, current, minimum);
        layout.rows.emplace_back(current, minimum);
    }
    // Kinds are stored column by column: for two by two, the (row, column) order is (0,0), (1,0),
    // (0,1), (1,1).
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            auto* view = dynamic_cast<CSView*>(m_splitter.m_hWnd ? m_splitter.GetPane(r, c) : nullptr);
            // Kind 0 is reserved for a pane without a sheet view, which ApplyLayout skips, so a
            // real view is stored as at least 1.
            layout.paneKinds.push_back(view ? std::max(1, view->GetInnerView()->GetViewKind()) : 0);
        }
    return layout;
}

// Returning false after the first check can leave the window partly split, which is why both
// callers then call Unsplit.
bool CSChildFrame::ApplyLayout(const CSWindowLayout& layout, bool initialUpdate)
{
    if (!m_splitter.m_hWnd || layout.columns.empty() || layout.rows.empty())
        return false;
    if (layout.hasPlacement)
        ::SetWindowPlacement(m_hWnd, &layout.placement);
    Unsplit();
    // Each further column (row) starts where the ones before it end.
    int before = 0;
    for (size_t c = 0; c < layout.columns.size(); ++c) {
        // With widths 300 and 200, the second column is split off at 300. Its sizes can be set
        // only afterwards, since the column does not exist before the split.
        if (c > 0 && !m_splitter.SplitColumn(before))
            return false;
        before += layout.columns[c].first;
        m_splitter.SetColumnInfo(int(c), layout.columns[c].first, layout.columns[c].second);
    }
    before = 0;
    for (size_t r = 0; r < layout.rows.size(); ++r) {
        if (r > 0 && !m_splitter.SplitRow(before))
            return false;
        before += layout.rows[r].first;
        m_splitter.SetRowInfo(int(r), layout.rows[r].first, layout.rows[r].second);
    }
    for (int c = 0; c < int(layout.columns.size()); ++c)
        for (int r = 0; r < int(layout.rows.size()); ++r) {
            auto* view = dynamic_cast<CSView*>(m_splitter.GetPane(r, c));
            if (!view || layout.PaneKind(r, c) == 0)
                continue;
            // The pane's own record: its view kind.
            CMemFile file;
            {
                // The inner block destroys this archive, which flushes it into the memory file
                // before the file is rewound and read.
                CArchive out(&file, CArchive::store);
                out << layout.PaneKind(r, c);
            }
            file.SeekToBegin();
            CArchive in(&file, CArchive::load);
            view->Serialize(in);
            // Set only by SerializeSplitLayout; a plain Serialize leaves the first update of the
            // panes to others.
            if (initialUpdate) {
                view->OnInitialUpdate();
                view->Invalidate(TRUE);
            }
        }
    // The row and column sizes set above take effect in the window only with this call.
    m_splitter.RecalcLayout();
    return true;
}

void CSChildFrame::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CaptureLayout(true).Write(ar);
        return;
    }
    CSWindowLayout layout;
    // A layout that cannot be read or rebuilt leaves a single pane instead of an error.
    if (!layout.Read(ar) || !ApplyLayout(layout, false))
        Unsplit();
}

// Storing also collapses the window, so the capture has to come first. The window's placement is
// left out on this path. For a frame of another class the archive is not touched.
void CSChildFrame::SerializeSplitLayout(CArchive& ar, CFrameWnd* frame)
{
    auto* child = dynamic_cast<CSChildFrame*>(frame);
    if (!child)
        return;
    if (ar.IsStoring()) {
        child->CaptureLayout(false).Write(ar);
        child->Unsplit();
        return;
    }
    child->Unsplit();
    // The surviving pane is brought up to date first, so it is usable even if the layout then
    // fails to load.
    if (auto* first = dynamic_cast<CSView*>(GetFirstPaneView(child)))
        first->OnInitialUpdate();
    CSWindowLayout layout;
    layout.hasPlacement = false;
    if (!layout.Read(ar) || !child->ApplyLayout(layout, true))
        child->Unsplit();
    if (child->m_splitter.m_hWnd)
        child->m_splitter.SetActivePane(0, 0);
}

void CSChildFrame::ActivateFrame(int nCmdShow)
{
    // -1 means that the caller has no preference, and this window then opens maximized.
    CQVChildWnd::ActivateFrame(nCmdShow == -1 ? SW_SHOWMAXIMIZED : nCmdShow);
}

void CSChildFrame::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd)
{
    CQVChildWnd::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
    if (CSFrameData* data = CSFrameData::FromWindow(m_hWnd))
        data->OnViewActivate(bActivate);
    if (!bActivate)
        return;
    // Only activation reaches this point, so a window losing activation leaves the current format
    // tables alone.
    if (auto* view = dynamic_cast<CSView*>(GetActiveView()))
        if (CSWorkbook* book = view->GetWorkbook())
            book->MakeFormatTablesCurrent();
}

void CSChildFrame::ActivatePaneView(CView* view, CFrameWnd* frame)
{
    // The view must lie inside the frame; otherwise nothing is activated.
    if (!view || !frame || !view->m_hWnd || !frame->m_hWnd || !::IsChild(frame->m_hWnd, view->m_hWnd))
        return;
    frame->SetActiveView(view, FALSE);
    CWinApp* app = AfxGetApp();
    if (app && frame == app->m_pMainWnd) {
        frame->ActivateFrame(app->m_nCmdShow);
        // The start-up show command is used once; later activations of the main window pass -1.
        app->m_nCmdShow = -1;
    } else {
        frame->ActivateFrame(-1);
    }
    // Sent directly, so the view's focus handling runs even if the system focus did not move.
    view->SendMessage(WM_SETFOCUS, 0, 0);
}

// Asks the splitter when there is one, and otherwise looks for the child window with the first
// pane's id. Gives null if that window is not a view.
CView* CSChildFrame::GetFirstPaneView(CFrameWnd* frame)
{
    if (!frame || !frame->m_hWnd)
        return nullptr;
    if (auto* child = dynamic_cast<CSChildFrame*>(frame); child && child->m_splitter.m_hWnd)
        return dynamic_cast<CView*>(child->m_splitter.GetPane(0, 0));
    HWND first = ::GetDlgItem(frame->m_hWnd, AFX_IDW_PANE_FIRST);
    // FromHandlePermanent makes no temporary wrapper, so a window without a C++ object of its own
    // gives null.
    return first ? dynamic_cast<CView*>(CWnd::FromHandlePermanent(first)) : nullptr;
}
