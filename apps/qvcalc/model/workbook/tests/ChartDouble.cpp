/*
 * Tests set the fake chart's type, hand out its interface, then read back the requested changes
 * and the reference count.
 */
#include "apps/qvcalc/model/workbook/tests/ChartDouble.h"

#include "libs/qvdialogs/tests/ChartTestSupport.h"

namespace booktest {

class ChartDouble::Chart final : public dlgtest::FakeChart {
public:
    STDMETHOD(InternalChangeType)(qvChartType type, qvChartSubType sub) override
    {
        // Only recorded: the chart's own type and subtype stay unchanged.
        changes.push_back({LONG(type), LONG(sub)});
        return S_OK;
    }
    std::vector<std::pair<LONG, LONG>> changes;
};

ChartDouble::ChartDouble() : m_chart(std::make_unique<Chart>()) {}

// Defined here because unique_ptr can delete Chart only where it is complete.
ChartDouble::~ChartDouble() = default;

void ChartDouble::Set(LONG type, LONG subType)
{
    m_chart->type = type;
    m_chart->subType = subType;
}

IUnknown* ChartDouble::Object() const
{
    // No reference is added; the double still owns the chart.
    return static_cast<IQVChart*>(m_chart.get());
}

const std::vector<std::pair<LONG, LONG>>& ChartDouble::Changes() const
{
    return m_chart->changes;
}

ULONG ChartDouble::References() const
{
    return m_chart->refs;
}

} // namespace booktest
