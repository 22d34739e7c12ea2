// The major or minor gridlines of an axis across the plot area: a group holding one curve of
// two-point lines.
#pragma once

#include "servers/qvchart/model/ChartBaseObject.h"

namespace qvchart {

class CChartGridlines : public CChartBaseObject {
public:
    explicit CChartGridlines(CChartCore* chart) : CChartBaseObject(chart) {}
    ~CChartGridlines() override;

    // Lines every major unit (kind 1) or between them (kind 2); nothing for another kind. At
    // most one line per point of the box, and none for a step that cannot move.
    void Rebuild() override;

    float minorTickCount = -1.0f;
    float majorUnit = -1.0f;
    int kind = -1;
    bool verticalLines = false;
    float scale = 1.0f;
};

} // namespace qvchart
