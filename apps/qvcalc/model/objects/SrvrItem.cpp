#include "apps/qvcalc/model/objects/SrvrItem.h"

#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/mfc/Archive.h"

IMPLEMENT_DYNAMIC(CSSrvrItem, COleServerItem)

namespace {

// The grid's heading strips until a view measures its heading font.
constexpr int kRowHeadingWidth = 48;
constexpr int kColumnHeadingHeight = 16;

long long MulDivRound(long long a, long long b, long long c)
{
    return c == 0 ? 0 : (a * b + c / 2) / c;
}

} // namespace

CSSrvrItem::CSSrvrItem(CSWorkbook* workbook) : COleServerItem(workbook, TRUE), m_workbook(workbook)
{
    if (m_workbook)
        m_sizeExtent = ComputeExtent(*m_workbook, 96, 96);
}

CSSrvrItem::~CSSrvrItem() = default;

CSize CSSrvrItem::ComputeExtent(CSWorkbook& workbook, int dpiX, int dpiY)
{
    CSDoc* sheet = workbook.GetSheet(workbook.GetActiveSheetIndex());
    const int zoom = sheet->GetZoom();
    const long long width = MulDivRound(sheet->ColumnSpanWidth(4, 0, true) + kRowHeadingWidth, dpiX * zoom, 9600);
    const long long height = MulDivRound(sheet->RowSpanHeight(9, 0, true) + kColumnHeadingHeight, dpiY * zoom, 9600);
    // Device units to HIMETRIC (hundredths of a millimetre).
    return CSize(LONG(MulDivRound(width, 2540, dpiX)), LONG(MulDivRound(height, 2540, dpiY)));
}

BOOL CSSrvrItem::OnGetExtent(DVASPECT nDrawAspect, CSize& rSize)
{
    if (nDrawAspect != DVASPECT_CONTENT || !m_workbook)
        return COleServerItem::OnGetExtent(nDrawAspect, rSize);
    m_sizeExtent = ComputeExtent(*m_workbook, 96, 96);
    rSize = m_sizeExtent;
    return TRUE;
}

BOOL CSSrvrItem::OnDraw(CDC*, CSize&)
{
    return FALSE;
}

void CSSrvrItem::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int(0) << int(m_sizeExtent.cx) << int(m_sizeExtent.cy);
    } else {
        int format = 0, cx = 0, cy = 0;
        ar >> format >> cx >> cy;
        m_sizeExtent = CSize(cx, cy);
    }
}
