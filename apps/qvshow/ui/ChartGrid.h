// CPChartGrid: the one-page sheet that shows the first page an object names on it and a second
// object: the chart data command shows the data source's data sheet with the chart beside.
#pragma once

#include "support/qvshare/ole/OlePropSheet.h"

class CPChartGrid : public COlePropSheet {
public:
    // Both objects are held while the sheet lives; a chart naming no pages gives no page.
    CPChartGrid(UINT captionId, IUnknown* chart, IUnknown* second, CWnd* parent, UINT firstPage);
    ~CPChartGrid() override;
    CPChartGrid(const CPChartGrid&) = delete;
    CPChartGrid& operator=(const CPChartGrid&) = delete;

    // Cancel goes; OK takes its place and reads "Close" (string 10186).
    BOOL OnInitDialog() override;
    bool HasPage() const { return m_page != nullptr; }

private:
    IUnknown* m_chart = nullptr;
    IUnknown* m_second = nullptr;
    COlePropPage* m_page = nullptr; // owned
};
