// The workbook's embedded objects: making, placing, finding and deleting them, charts taking
// their type again after loading, the objects-as-icons switch; closing and the end of in-place
// editing.
#include "apps/qvcalc/model/workbook/Workbook.h"

#include "apps/qvcalc/drawing/ChartTypes.h"
#include "apps/qvcalc/frame/SChildFrame.h"
#include "apps/qvcalc/model/objects/CntrItem.h"
#include "apps/qvcalc/model/objects/SpecialOleClientItem.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/views/OleObjectView.h"
#include "apps/qvcalc/views/SView.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/WinBase.h"

#include <vector>

namespace {

// View hints of the workbook's objects.
constexpr LPARAM kHintItemChanged = 11;
constexpr LPARAM kHintObjectLook = 23;
constexpr LPARAM kHintClosing = 24;
constexpr UINT kCmdObjectsAsIcons = 37013, kCmdObjectFrames = 37050;
constexpr UINT kStrObjectFrames = 10158, kStrChartFrame = 10159;

} // namespace

BEGIN_MESSAGE_MAP(CSWorkbook, CQVDoc)
    ON_COMMAND(kCmdObjectsAsIcons, &CSWorkbook::OnObjectsAsIcons)
    ON_UPDATE_COMMAND_UI(kCmdObjectsAsIcons, &CSWorkbook::OnUpdateObjectsAsIcons)
    ON_UPDATE_COMMAND_UI(kCmdObjectFrames, &CSWorkbook::OnUpdateObjectFrames)
END_MESSAGE_MAP()

CQVOleItem* CSWorkbook::CreateOleItem()
{
    return new CSCntrItem(m_active);
}

CSSpecialOleClientItem* CSWorkbook::NewSpecialItem()
{
    return new CSSpecialOleClientItem(this, new CSCntrItem(m_active));
}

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
    if (IOleObject* object = item->GetOleObject())
        object->Update();
    item->UpdateExtent();
    const POINT a = grid->GetActiveCell();
    const RECT cell = grid->CellRangeToRect(RECT{a.x, a.y, a.x, a.y});
    CSize size;
    if (item->GetCachedExtent(&size) && size.cx > 0 && size.cy > 0)
        size = CSize(MulDiv(size.cx, 96, 2540), MulDiv(size.cy, 96, 2540));
    else
        size = CSCntrItem::DefaultRect(sheet, a.x, a.y).Size();
    container->m_sheetIndex = m_active;
    container->PlaceAtRect(sheet, CRect(CPoint(cell.left + 1, cell.top + 1), size));
    item->DoVerb(OLEIVERB_SHOW, view);
    grid->InvalidateItem(item);
    grid->SelectItem(item, true);
    SetModifiedFlag(TRUE);
    return TRUE;
}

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
    try {
        SetModifiedFlag(TRUE);
        // Every view lets the item go before it is deleted.
        if (m_updateViews)
            UpdateAllViews(nullptr, kHintItemChanged, item);
        item->Delete(TRUE);
    } catch (CException* e) {
        e->Delete();
    }
}

void CSWorkbook::ReapplyChartTypes()
{
    POSITION pos = GetStartPosition();
    while (pos)
        if (auto* rect = dynamic_cast<CQVOleRectItem*>(GetNextItem(pos)); rect && dynamic_cast<CSCntrItem*>(rect->GetOleItem()))
            calcdraw::ReapplyChartType(rect->GetObjectUnknown());
}

void CSWorkbook::OnObjectsAsIcons()
{
    m_objectsAsIcons = !m_objectsAsIcons;
    UpdateAllViews(nullptr, kHintObjectLook, nullptr);
}

void CSWorkbook::OnUpdateObjectsAsIcons(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_objectsAsIcons ? 1 : 0);
}

void CSWorkbook::OnUpdateObjectFrames(CCmdUI* pCmdUI)
{
    CSView* view = nullptr;
    for (POSITION pos = GetFirstViewPosition(); pos && !view;)
        view = dynamic_cast<CSView*>(GetNextView(pos));
    const int kind = m_bEmbedded && view && view->GetInnerView() ? view->GetInnerView()->GetViewKind() : 0;
    CString text;
    if (kind == 1) {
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
    m_framing = TRUE;
    CFrameWnd* frame = t->CreateNewFrame(this, nullptr);
    if (frame)
        t->InitialUpdateFrame(frame, this, TRUE);
    m_framing = FALSE;
    auto* child = dynamic_cast<CSChildFrame*>(frame);
    return child ? child->GetActiveView() : nullptr;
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
    for (int i = 0; i < m_initialCount && i < m_sheetCount; ++i)
        if (CSDoc* sheet = PeekSheet(i))
            sheet->OnServerClose(DWORD(dwCloseOption));
    CQVDoc::OnClose(dwCloseOption);
}

void CSWorkbook::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU)
{
    CQVDoc::SetPathName(lpszPathName, bAddToMRU);
    CWinApp* app = AfxGetApp();
    const CString appName = app && app->m_pszAppName ? CString(app->m_pszAppName) : CString();
    POSITION pos = GetStartPosition();
    while (pos)
        if (auto* item = dynamic_cast<COleClientItem*>(GetNextItem(pos)); item && item->GetOleObject())
            item->GetOleObject()->SetHostNames(appName, GetTitle());
}

void CSWorkbook::DestroyInPlaceFrame(COleIPFrameWnd* pFrameWnd)
{
    UpdateAllItems(nullptr, 0, nullptr, DVASPECT_CONTENT);
    CQVDoc::DestroyInPlaceFrame(pFrameWnd);
}
