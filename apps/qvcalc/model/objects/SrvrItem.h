// CSSrvrItem: the server item through which another program embeds a workbook: its extent is
// the first five columns and ten rows with their headings at the active sheet's zoom.
#pragma once

#include "platform/mfcui/OleServer.h"

class CSWorkbook;

class CSSrvrItem : public COleServerItem {
    DECLARE_DYNAMIC(CSSrvrItem)
public:
    explicit CSSrvrItem(CSWorkbook* workbook);
    ~CSSrvrItem() override;

    // Columns A..E plus the row-heading width, rows 1..10 plus the column-heading height, at
    // the zoom and the device resolution, in HIMETRIC.
    static CSize ComputeExtent(CSWorkbook& workbook, int dpiX, int dpiY);
    BOOL OnGetExtent(DVASPECT nDrawAspect, CSize& rSize) override;
    // The workbook's first sheet window draws it: its sheet view into the DC (TRUE); a chart
    // sheet's view draws nothing here (TRUE, its picture comes from the rendering); FALSE
    // without a sheet window.
    BOOL OnDraw(CDC* pDC, CSize& rSize) override;
    // Format 0 and the extent (HIMETRIC), then for the workbook's embedded item the workbook;
    // a short read raises the end-of-file exception.
    void Serialize(CArchive& ar) override;

protected:
    // The whole picture (CF_ENHMETAFILE, lindex -1): a sheet drawn at the item's extent, a chart
    // sheet's chart; everything else from the framework's rendering.
    BOOL OnRenderData(LPFORMATETC lpFormatEtc, LPSTGMEDIUM lpStgMedium) override;

private:
    CSWorkbook* m_workbook;
};
