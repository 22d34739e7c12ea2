// The workbook's embedded objects: finding a sheet's items, deleting one, charts taking their
// type again after loading, the objects-as-icons switch; the end of in-place editing.
#include "apps/qvcalc/model/workbook/Workbook.h"

#include "apps/qvcalc/drawing/ChartTypes.h"
#include "apps/qvcalc/model/objects/CntrItem.h"
#include "apps/qvcalc/views/SView.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/mfc/Exceptions.h"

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

void CSWorkbook::DestroyInPlaceFrame(COleIPFrameWnd* pFrameWnd)
{
    UpdateAllItems(nullptr, 0, nullptr, DVASPECT_CONTENT);
    CQVDoc::DestroyInPlaceFrame(pFrameWnd);
}
