#include "apps/qvcalc/model/objects/SrvrItem.h"

#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/drawing/ObjectView.h"
#include "apps/qvcalc/views/ChartView.h"
#include "apps/qvcalc/views/SView.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "platform/mfc/Archive.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/OleDataSource.h"
#include "platform/user/Clipboard.h"

IMPLEMENT_DYNAMIC(CSSrvrItem, COleServerItem)

namespace {

// The grid's heading strips until a view measures its heading font.
constexpr int kRowHeadingWidth = 48;
constexpr int kColumnHeadingHeight = 16;

long long MulDivRound(long long a, long long b, long long c)
{
    return c == 0 ? 0 : (a * b + c / 2) / c;
}

// The workbook's first sheet window; null without one.
CSView* SheetWindowOf(CSWorkbook* workbook)
{
    if (!workbook)
        return nullptr;
    for (POSITION pos = workbook->GetFirstViewPosition(); pos;)
        if (auto* view = dynamic_cast<CSView*>(workbook->GetNextView(pos)))
            return view;
    return nullptr;
}

} // namespace

CSSrvrItem::CSSrvrItem(CSWorkbook* workbook) : COleServerItem(workbook, TRUE), m_workbook(workbook)
{
    if (m_workbook)
        m_sizeExtent = ComputeExtent(*m_workbook, 96, 96);
    // The picture is rendered when asked for.
    if (COleDataSource* source = GetDataSource()) {
        source->Empty();
        FORMATETC picture{CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF};
        source->DelayRenderData(CF_ENHMETAFILE, &picture);
    }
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

BOOL CSSrvrItem::OnDraw(CDC* pDC, CSize&)
{
    CSView* window = SheetWindowOf(m_workbook);
    if (!window || !pDC || !pDC->GetSafeHdc())
        return FALSE;
    if (CSSpreadView* sheet = window->GetSpreadView()) {
        HDC dc = pDC->GetSafeHdc();
        const std::vector<BYTE> state = sheet->SaveRenderState(dc);
        sheet->OnDraw(dc);
        sheet->RestoreRenderState(dc, state);
        return TRUE;
    }
    return window->GetChartView() ? TRUE : FALSE;
}

BOOL CSSrvrItem::OnRenderData(LPFORMATETC lpFormatEtc, LPSTGMEDIUM lpStgMedium)
{
    if (lpFormatEtc && lpStgMedium && lpFormatEtc->cfFormat == CF_ENHMETAFILE && lpFormatEtc->lindex == -1)
        if (CSView* window = SheetWindowOf(m_workbook)) {
            // A sheet is drawn at the item's extent, a chart sheet gives its chart's picture.
            auto* sheet = dynamic_cast<CSQVObjectView*>(window->GetSpreadView());
            const SIZE extent{m_sizeExtent.cx, m_sizeExtent.cy};
            if (sheet && sheet->RenderData(&extent, lpFormatEtc, lpStgMedium))
                return TRUE;
            if (CSChartView* chart = window->GetChartView(); chart && chart->RenderData(lpFormatEtc, lpStgMedium))
                return TRUE;
        }
    return COleServerItem::OnRenderData(lpFormatEtc, lpStgMedium);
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
    // The embedded item carries the workbook itself; an item for a part of it does not.
    if (m_workbook && m_workbook->GetExistingEmbeddedItem() == this)
        m_workbook->Serialize(ar);
}
