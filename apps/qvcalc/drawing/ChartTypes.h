// The chart type of an embedded chart applied again (after its workbook was read); a client
// item's chart found and its data stored with the item.
#pragma once

struct IUnknown;
class CArchive;
class COleDataSource;
class CSWorkbook;

namespace calcdraw {

// An object that answers the chart interface takes its own type and subtype again; false for
// null, for another object or when the chart does not answer.
bool ReapplyChartType(IUnknown* object);
// True when the object answers the chart interface (null: false).
bool IsChartObject(IUnknown* object);
// A chart object's data in a client item's archive: a marker string (storing "asdasd"; loading
// reads and drops one), then the chart's data. Any other object stores nothing more.
void SerializeItemChart(IUnknown* object, CSWorkbook* workbook, CArchive& ar);
// A chart object's chart image (its series with their data ranges) added to data offered for
// the clipboard or a drag; false for another object or when the image cannot be made.
bool CacheItemChartImage(IUnknown* object, COleDataSource& source);

} // namespace calcdraw
