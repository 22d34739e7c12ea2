// Forward declarations of the chart server's classes.
#pragma once

struct IQVDataSource;

namespace qvchart {


class CChartAxis;
class CChartBaseObject;
class CChartBuild;
class CChartCategoryAxis;
class CChartCore;
class CChartGridlines;
class CChartGroup;
class CChartLegend;
class CChartPlotArea;
class CChartTextObject;
class CChartTitle;
class CChartValueAxis;
class CConnectionPoint;
class CDataSource;
class CLayoutManager;
class CLayoutObject;
class IChartHost;
class SeriesSourcePair;
class SeriesSourceTable;
struct CAxisScale;
struct MarkerFormat;
struct SeriesLayout;
struct StackState;

} // namespace qvchart
