// A chart drawn over A1:A3 of the sheet and its image alone in a data source, and the data range
// of an object's chart, for tests that cannot include the chart server's header.
#pragma once

#include <string>

class COleDataSource;
class CSDoc;
class CSGridView;
struct IUnknown;

namespace viewtest {

// Null when the chart or its image cannot be made; range is the chart's data range.
COleDataSource* DrawChartImage(CSGridView& view, CSDoc& sheet, std::u16string& range);
// "(no chart)" for an object that is none.
std::u16string ObjectChartRange(IUnknown* object);

} // namespace viewtest
