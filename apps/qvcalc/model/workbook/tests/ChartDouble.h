// A chart object double for the workbook's tests: it answers the chart interface with a type
// and subtype and records the type changes it is asked for. Its own file keeps the chart
// server's declarations apart from the item headers.
#pragma once

#include "platform/win/WinDef.h"

#include <memory>
#include <utility>
#include <vector>

struct IUnknown;

namespace booktest {

class ChartDouble {
public:
    ChartDouble();
    ~ChartDouble();
    void Set(LONG type, LONG subType);
    IUnknown* Object() const;
    const std::vector<std::pair<LONG, LONG>>& Changes() const;
    ULONG References() const;

private:
    class Chart;
    std::unique_ptr<Chart> m_chart;
};

} // namespace booktest
