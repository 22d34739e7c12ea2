// The chart items and chart data sources of old workbooks: read, never written.
#pragma once

#include "libs/qvcore/items/QVOleItem.h"
#include "platform/mfc/CString.h"

#include <memory>

class CQVChart {
public:
    virtual ~CQVChart();
};

class CCHDataSource : public CObject {
    DECLARE_SERIAL(CCHDataSource)
public:
    void Serialize(CArchive& ar) override;
};

// Its range text, read from an old archive; storing raises the archive's write-only error.
class CSChartDataSource : public CCHDataSource {
    DECLARE_SERIAL(CSChartDataSource)
public:
    void Serialize(CArchive& ar) override;
    CString m_range;
    DWORD m_first = 0;
    DWORD m_second = 0;
};

// An old chart item: its title and legacy data source are read after the item itself; storing
// raises the archive's write-only error.
class CQVChartItem : public CQVChart, public CQVOleItem {
    DECLARE_SERIAL(CQVChartItem)
public:
    CQVChartItem();
    ~CQVChartItem() override;
    void Serialize(CArchive& ar) override;
    // The item's own blocks (tag, length): the title (4625) and the data source (4610, last).
    void ReadChartBlocks(CArchive& ar);
    CString m_title;
    std::unique_ptr<CObject> m_source;
};
