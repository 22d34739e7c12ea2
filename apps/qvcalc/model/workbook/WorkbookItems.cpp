// The workbook's embedded objects: making, placing, finding and deleting them, charts taking
// their type again after loading, the objects-as-icons switch; closing and the end of in-place
// editing.
#include "apps/qvcalc/model/workbook/Workbook.h"

#include "apps/qvcalc/drawing/ChartTypes.h"
#include "apps/qvcalc/frame/FrameData.h"
#include "apps/qvcalc/frame/SChildFrame.h"
#include "apps/qvcalc/model/objects/CntrItem.h"
#include "apps/qvcalc/model/objects/SpecialOleClientItem.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/views/OleObjectView.h"
#include "apps/qvcalc/views/SView.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvom/item/ClientItem.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/OleServer.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/WinBase.h"

#include <algorithm>
#include <vector>

namespace {

// View hints of the workbook's objects.
constexpr LPARAM kHintItemChanged = 11;
constexpr LPARAM kHintObjectLook = 23;
constexpr LPARAM kHintClosing = 24;
constexpr UINT kCmdObjectsAsIcons = 37013, kCmdObjectFrames = 37050;
constexpr UINT kCmdFileSave = 57603;
constexpr UINT kCmdDocumentProperties = 42068, kCmdFormatDiagnostics = 37212, kCmdPageSetup = 57605;
constexpr UINT kStrObjectFrames = 10158, kStrChartFrame = 10159;

} // namespace

BEGIN_MESSAGE_MAP(CSWorkbook, CQVDoc)
    ON_COMMAND(kCmdFileSave, &CSWorkbook::OnSaveCommand)
    ON_COMMAND(kCmdObjectsAsIcons, &CSWorkbook::OnObjectsAsIcons)
    ON_UPDATE_COMMAND_UI(kCmdObjectsAsIcons, &CSWorkbook::OnUpdateObjectsAsIcons)
    ON_UPDATE_COMMAND_UI(kCmdObjectFrames, &CSWorkbook::OnUpdateObjectFrames)
    ON_COMMAND(kCmdPageSetup, &CSWorkbook::OnFilePageSetup)
    ON_UPDATE_COMMAND_UI(kCmdPageSetup, &CSWorkbook::OnUpdateFilePageSetup)
    ON_COMMAND(kCmdDocumentProperties, &CSWorkbook::OnFileProperties)
    ON_COMMAND(kCmdFormatDiagnostics, &CSWorkbook::OnFillFormatDiagnostics)
END_MESSAGE_MAP()

BOOL CSWorkbook::CommitCellEntry()
{
    for (POSITION pos = GetFirstViewPosition(); pos;)
        if (auto* view = dynamic_cast<CSView*>(GetNextView(pos)))
            if (CSSpreadView* grid = view->GetSpreadView())
                if (CSFrameData* data = grid->GetFrameData()) {
                    const int mode = data->GetEditMode();
                    return mode != CSEDIT_ENTER && mode != CSEDIT_EDIT ? TRUE : data->EndEdit();
                }
    return TRUE;
}

// An entry that cannot be ended returns FALSE, which in the framework's protocol stops the close,
// so the base class asks nothing about a workbook whose last cell is still open.
BOOL CSWorkbook::SaveModified()
{
    if (!CommitCellEntry())
        return FALSE;
    return CQVDoc::SaveModified();
}

// The new item carries the index of the sheet active at this moment, so the active sheet must be
// right before the call.
CQVOleItem* CSWorkbook::CreateOleItem()
{
    return new CSCntrItem(m_active);
}

CSSpecialOleClientItem* CSWorkbook::NewSpecialItem()
{
    return new CSSpecialOleClientItem(this, new CSCntrItem(m_active));
}

// Places a newly made object at the active cell of the sheet view and shows it. Everything needed
// is checked first, so a refusal leaves the item and the modified flag untouched.
int CSWorkbook::OnCreateItem(CQVOleRectItem* item)
{
    CSCntrItem* container = item ? dynamic_cast<CSCntrItem*>(item->GetOleItem()) : nullptr;
    CSView* view = nullptr;
    for (POSITION pos = GetFirstViewPosition(); pos && !view;)
        view = dynamic_cast<CSView*>(GetNextView(pos));
    auto* grid = view ? dynamic_cast<CSObjectView*>(view->GetInnerView()) : nullptr;
    CSDoc* sheet = GetActiveSheet();
    if (!container || !grid || grid->GetViewKind() != 1 || !sheet)
        return FALSE;
    // The object updates first and the extent is refreshed next, since the size below is taken
    // from the cached extent.
    if (IOleObject* object = item->GetOleObject())
        object->Update();
    item->UpdateExtent();
    const POINT a = grid->GetActiveCell();
    const RECT cell = grid->CellRangeToRect(RECT{a.x, a.y, a.x, a.y});
    CSize size;
    // Extents count 2540 units to the inch and pixels 96: an extent of 5080 by 2540 becomes 192 by
    // 96 pixels. An extent that is absent, zero or negative falls back to the default size for the
    // cell.
    if (item->GetCachedExtent(&size) && size.cx > 0 && size.cy > 0)
        size = CSize(MulDiv(size.cx, 96, 2540), MulDiv(size.cy, 96, 2540));
    else
        size = CSCntrItem::DefaultRect(sheet, a.x, a.y).Size();
    container->m_sheetIndex = m_active;
    // The rectangle starts one pixel inside the cell's left and top edges.
    container->PlaceAtRect(sheet, CRect(CPoint(cell.left + 1, cell.top + 1), size));
    item->DoVerb(OLEIVERB_SHOW, view);
    grid->InvalidateItem(item);
    grid->SelectItem(item, true);
    SetModifiedFlag(TRUE);
    return TRUE;
}

// Steps through the objects lying on one sheet; a negative index means the active sheet. On return
// pos stands after the match. It is null when the match was the document's last item, and another
// call would then start over, so a caller's loop must stop on a null pos as well as on a null
// result.
CQVOleRectItem* CSWorkbook::FindSheetItem(POSITION& pos, int sheet) const
{
    if (sheet < 0)
        sheet = m_active;
    if (!pos)
        pos = GetStartPosition();
    while (pos)
        if (auto* rect = dynamic_cast<CQVOleRectItem*>(GetNextItem(pos)))
            if (auto* item = dynamic_cast<CSCntrItem*>(rect->GetOleItem());
                item && item->m_onSheet && item->m_sheetIndex == sheet)
                return rect;
    return nullptr;
}

void CSWorkbook::DeleteItem(CQVOleRectItem* item)
{
    if (!item)
        return;
    // A framework exception while the views are told or the item is deleted ends here, and the
    // caller is not informed. The workbook stays marked as modified either way.
    try {
        SetModifiedFlag(TRUE);
        // Every view lets the item go before it is deleted.
        if (m_updateViews) {
            // Set before the views are told and cleared only after the deletion, on the failing
            // path too, so code running in between can recognise the item that is going.
            m_leavingItem = item;
            UpdateAllViews(nullptr, kHintItemChanged, item);
        }
        item->Delete(TRUE);
    } catch (CException* e) {
        e->Delete();
    }
    m_leavingItem = nullptr;
}

// Only items holding a CSCntrItem are handled; other document items are passed over.
void CSWorkbook::ReapplyChartTypes()
{
    POSITION pos = GetStartPosition();
    while (pos)
        if (auto* rect = dynamic_cast<CQVOleRectItem*>(GetNextItem(pos)); rect && dynamic_cast<CSCntrItem*>(rect->GetOleItem()))
            calcdraw::ReapplyChartType(rect->GetObjectUnknown());
}

void CSWorkbook::OnObjectsAsIcons()
{
    // The views are told after the switch has turned, so they redraw with the new value.
    m_objectsAsIcons = !m_objectsAsIcons;
    UpdateAllViews(nullptr, kHintObjectLook, nullptr);
}

void CSWorkbook::OnUpdateObjectsAsIcons(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_objectsAsIcons ? 1 : 0);
}

// Kind stays 0 unless the workbook is embedded and has a view with an inner view, and the command
// is then disabled.
void CSWorkbook::OnUpdateObjectFrames(CCmdUI* pCmdUI)
{
    CSView* view = nullptr;
    for (POSITION pos = GetFirstViewPosition(); pos && !view;)
        view = dynamic_cast<CSView*>(GetNextView(pos));
    const int kind = m_bEmbedded && view && view->GetInnerView() ? view->GetInnerView()->GetViewKind() : 0;
    CString text;
    if (kind == 1) {
        // Counts the active sheet's objects that do not lie on the sheet. None disables the
        // command, one gives the plain text, and two or more add the dots.
        int offSheet = 0;
        POSITION pos = GetStartPosition();
        while (pos)
            if (auto* rect = dynamic_cast<CQVOleRectItem*>(GetNextItem(pos)))
                if (auto* item = dynamic_cast<CSCntrItem*>(rect->GetOleItem());
                    item && !item->m_onSheet && item->m_sheetIndex == m_active)
                    ++offSheet;
        text.LoadString(kStrObjectFrames);
        if (offSheet > 1)
            text += u"...";
        pCmdUI->SetText(text);
        pCmdUI->Enable(offSheet > 0);
    } else if (kind == 2) {
        text.LoadString(kStrChartFrame);
        pCmdUI->SetText(text);
        pCmdUI->Enable(TRUE);
    } else {
        pCmdUI->Enable(FALSE);
    }
}

// An embedded workbook gets no new frame: its existing views are initialised again and the last
// one is returned. Otherwise the template makes a frame, and the result is null if that fails or
// the frame is not a CSChildFrame.
CView* CSWorkbook::OpenItemFrame()
{
    if (m_bEmbedded) {
        CView* last = nullptr;
        for (POSITION pos = GetFirstViewPosition(); pos;)
            if (CView* view = GetNextView(pos)) {
                if (view->GetSafeHwnd())
                    view->SendMessage(WM_INITIALUPDATE);
                last = view;
            }
        return last;
    }
    CDocTemplate* t = GetDocTemplate();
    if (!t)
        return nullptr;
    // Raised for the whole creation and first update of the frame, so code called from there can
    // tell this case apart.
    m_framing = TRUE;
    CFrameWnd* frame = t->CreateNewFrame(this, nullptr);
    if (frame)
        t->InitialUpdateFrame(frame, this, TRUE);
    m_framing = FALSE;
    auto* child = dynamic_cast<CSChildFrame*>(frame);
    return child ? child->GetActiveView() : nullptr;
}

// Opens a frame for each object that does not lie on a sheet. It is all or nothing: if one frame
// fails, those made here are destroyed and FALSE is returned.
BOOL CSWorkbook::OpenImportFrames()
{
    CDocTemplate* t = GetDocTemplate();
    if (!t || m_bEmbedded)
        return TRUE;
    // The frames present beforehand are remembered, so that a failure destroys only the new ones.
    std::vector<CFrameWnd*> before;
    for (POSITION pos = GetFirstViewPosition(); pos;)
        if (CView* view = GetNextView(pos))
            before.push_back(view->GetParentFrame());
    // The frames' views must not close the workbook while they come and go here.
    const BOOL autoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE;
    CFrameWnd* own = nullptr;
    bool ok = true;
    if (before.empty() && t->m_pFrameClass) {
        own = t->CreateNewFrame(this, nullptr);
        ok = own != nullptr;
    }
    try {
        POSITION pos = GetStartPosition();
        while (ok && pos)
            if (auto* rect = dynamic_cast<CQVOleRectItem*>(GetNextItem(pos)))
                if (auto* item = dynamic_cast<CSCntrItem*>(rect->GetOleItem()); item && !item->m_onSheet) {
                    // OpenItemFrame takes no argument, so the item is handed over through the
                    // framing item, which is cleared again on success and on failure.
                    SetFramingItem(rect);
                    CView* shown = OpenItemFrame();
                    SetFramingItem(nullptr);
                    if (!shown)
                        AfxThrowUserException();
                }
    } catch (CUserException* e) {
        e->Delete();
        SetFramingItem(nullptr);
        ok = false;
    }
    if (!ok) {
        // The frames are gathered before any is destroyed, because destroying one changes the view
        // list being walked. Each is listed once, since a frame with two views would otherwise be
        // destroyed twice.
        std::vector<CFrameWnd*> made;
        if (own)
            made.push_back(own);
        for (POSITION pos = GetFirstViewPosition(); pos;)
            if (CView* view = GetNextView(pos))
                if (CFrameWnd* f = view->GetParentFrame();
                    f && std::find(before.begin(), before.end(), f) == before.end() &&
                    std::find(made.begin(), made.end(), f) == made.end())
                    made.push_back(f);
        for (CFrameWnd* f : made)
            f->DestroyWindow();
        // Restored only after the frames are gone; a framework document that may delete itself
        // does so when its last view leaves.
        m_bAutoDelete = autoDelete;
        return FALSE;
    }
    m_bAutoDelete = autoDelete;
    // The workbook's own frame gets its first update last, when every object has its frame.
    if (own)
        t->InitialUpdateFrame(own, this, TRUE);
    return TRUE;
}

void CSWorkbook::OnDeactivate()
{
    UpdateAllViewsIfAllowed(kHintClosing);
    CQVDoc::OnDeactivate();
}

void CSWorkbook::OnDeactivateUI(BOOL bUndoable)
{
    UpdateAllViewsIfAllowed(kHintClosing);
    CQVDoc::OnDeactivateUI(bUndoable);
}

void CSWorkbook::OnClose(OLECLOSE dwCloseOption)
{
    // Bounded by both counts, and a sheet for which PeekSheet gives null is skipped.
    for (int i = 0; i < m_initialCount && i < m_sheetCount; ++i)
        if (CSDoc* sheet = PeekSheet(i))
            sheet->OnServerClose(DWORD(dwCloseOption));
    CQVDoc::OnClose(dwCloseOption);
}

void CSWorkbook::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU)
{
    // The base class goes first because it sets the title that the objects are given below.
    CQVDoc::SetPathName(lpszPathName, bAddToMRU);
    CWinApp* app = AfxGetApp();
    const CString appName = app && app->m_pszAppName ? CString(app->m_pszAppName) : CString();
    POSITION pos = GetStartPosition();
    while (pos)
        if (auto* item = dynamic_cast<COleClientItem*>(GetNextItem(pos)); item && item->GetOleObject()) {
            item->GetOleObject()->SetHostNames(appName, GetTitle());
            // A linked drawing-layer object brings its source's content up to date.
            if (auto* drawn = dynamic_cast<qvo::zoo::ole::IMP_client_item*>(item); drawn && drawn->is_link())
                drawn->GetOleObject()->Update();
        }
}

// Moves the user's existing pane view into the in-place frame when there is one, so editing
// continues in the same window.
COleIPFrameWnd* CSWorkbook::CreateInPlaceFrame(CWnd* pParentWnd)
{
    CDocTemplate* t = GetDocTemplate();
    if (!t || !t->m_pOleFrameClass)
        return nullptr;
    // The pane view of the first frame: the sheet window the user already works in.
    CView* pane = nullptr;
    if (POSITION pos = GetFirstViewPosition())
        if (CView* first = GetNextView(pos))
            if (CFrameWnd* own = first->GetParentFrame())
                pane = dynamic_cast<CView*>(own->GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE));
    if (pane && !pane->m_hWnd)
        pane = nullptr;
    if (!pane) {
        // No window of its own: the framework's frame with a new view, not yet shown.
        COleIPFrameWnd* frame = CQVDoc::CreateInPlaceFrame(pParentWnd);
        if (frame)
            if (CView* made = frame->GetActiveView())
                made->ModifyStyle(0, WS_VSCROLL | WS_HSCROLL);
        return frame;
    }
    CObject* object = t->m_pOleFrameClass->CreateObject();
    auto* frame = dynamic_cast<COleIPFrameWnd*>(object);
    if (!frame) {
        delete object;
        return nullptr;
    }
    CCreateContext context; // no view class: the frame is given the pane view
    context.m_pCurrentDoc = this;
    context.m_pNewDocTemplate = t;
    if (!frame->LoadFrame(t->m_nIDServerResource, WS_CHILD | WS_BORDER | WS_CLIPSIBLINGS, pParentWnd, &context))
        return nullptr; // a frame that fails its creation is gone
    // Parent and styles are noted before anything is changed: the framework's DestroyInPlaceFrame
    // uses them to put the view back.
    m_pOrigParent = pane->GetParent();
    m_dwOrigStyle = pane->GetStyle();
    m_dwOrigStyleEx = pane->GetExStyle();
    ::SetParent(pane->m_hWnd, frame->m_hWnd);
    pane->ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
    pane->ModifyStyle(0, WS_VSCROLL | WS_HSCROLL);
    frame->SetActiveView(pane, FALSE);
    // The layout is computed once the pane has its new parent and styles, so that it fills the
    // frame.
    frame->RecalcLayout();
    return frame;
}

void CSWorkbook::DestroyInPlaceFrame(COleIPFrameWnd* pFrameWnd)
{
    // The server items are notified while the in-place frame still exists.
    UpdateAllItems(nullptr, 0, nullptr, DVASPECT_CONTENT);
    CQVDoc::DestroyInPlaceFrame(pFrameWnd);
}
