#include "libs/qvcore/items/QVOleRectItem.h"

#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/doc/QVRWExchange.h"
#include "platform/mfc/Archive.h"
#include "platform/win/WString.h"
#include "support/qvcells/Cell.h"

IMPLEMENT_SERIAL(CQVOleRectItem, CDocItem, 1)

CQVOleRectItem::CQVOleRectItem() = default;
CQVOleRectItem::~CQVOleRectItem() = default;

CQVDoc* CQVOleRectItem::GetQVDocument() const { return dynamic_cast<CQVDoc*>(m_pDocument); }

int CQVOleRectItem::UpdateExtent() { return 0; }

void CQVOleRectItem::Invalidate(CView* pNotThis)
{
    if (CQVDoc* doc = GetQVDocument())
        doc->UpdateAllViews(pNotThis, 0, this);
}

BOOL CQVOleRectItem::OnWindowMessage(const MSG*, LRESULT*) { return FALSE; }

int CQVOleRectItem::HitTest(CPoint point) { return CRect(m_ptPos, GetSize()).PtInRect(point) ? 3 : 0; }

void CQVOleRectItem::OnAmbientPropertyChange(DISPID) {}

BOOL CQVOleRectItem::DoVerb(LONG nVerb, CView* pView)
{
    // A plain record has no server: it becomes active in the view and counts as UI-active.
    m_pActiveView = pView;
    m_nState = nVerb == -3 /* OLEIVERB_HIDE */ ? UINT(loadedState) : UINT(activeUIState);
    return TRUE;
}

void CQVOleRectItem::Deactivate()
{
    m_nState = loadedState;
    m_pActiveView = nullptr;
}

void CQVOleRectItem::Close(BOOL) { Deactivate(); }

BOOL CQVOleRectItem::QueryQVInterface(REFIID, void** ppv)
{
    if (ppv)
        *ppv = nullptr;
    return FALSE;
}

namespace {

template <class Write>
void ExchangeItem(CQVOleRectItem* item, CArchive& ar, Write write)
{
    auto* doc = dynamic_cast<CQVDoc*>(ar.m_pDocument);
    CQVRWExchange ex(doc ? doc->GetRWVersion() : 0);
    ex.SetQVDoc(doc);
    ex.Begin(ar);
    if (ar.IsLoading()) {
        ex.SetCurOleRectItem(item);
        auto* cell = dynamic_cast<CQVCell*>(item);
        if (cell)
            ex.SetCurQVCell(cell);
        ex.Read(); // the rectangle's block
        if (cell)
            ex.Read(); // then the cell's

    } else {
        write(ex);
    }
    ex.End();
}

} // namespace

void CQVOleRectItem::Serialize(CArchive& ar)
{
    ExchangeItem(this, ar, [this](CQVRWExchange& ex) { ex.WriteOleRectItem(this); });
}

IMPLEMENT_SERIAL(CQVCell, CQVOleRectItem, 1)

CQVCell::CQVCell() = default;

CQVCell::~CQVCell() { delete m_pCell; }

void CQVCell::Serialize(CArchive& ar)
{
    ExchangeItem(this, ar, [this](CQVRWExchange& ex) {
        ex.WriteOleRectItem(this);
        ex.WriteQVCell(this);
    });
}

BOOL CQVCell::IsIt(LPCTSTR name) const { return name && lstrcmpiW(m_strName, name) == 0; }

BOOL CQVCell::OnPSNotify(UINT, CXPropSheetDialog*, CWnd*) { return 1; }

void CQVCell::SetCCCell(CCCell* cell)
{
    if (cell != m_pCell)
        delete m_pCell;
    m_pCell = cell;
}
