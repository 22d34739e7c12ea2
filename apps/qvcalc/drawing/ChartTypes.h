// The chart type of an embedded chart applied again (after its workbook was read).
#pragma once

struct IUnknown;

namespace calcdraw {

// An object that answers the chart interface takes its own type and subtype again; false for
// null, for another object or when the chart does not answer.
bool ReapplyChartType(IUnknown* object);

} // namespace calcdraw
