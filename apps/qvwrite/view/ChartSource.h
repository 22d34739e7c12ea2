// The data of a chart made from a table (or the built-in sample without one), pushed into the
// chart object's own data source; the table keeps the source, so that typing in it refills the
// chart.
#pragma once

#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/CString.h"

#include <vector>

class CTable;
class CWView;
class COleClientItem;
class COleDocument;
struct IQVDataSource;

class CWChartSrcBase : public CCmdTarget {
public:
    ~CWChartSrcBase() override;
};

class CWChartSrc : public CWChartSrcBase {
public:
    explicit CWChartSrc(CTable* source);
    ~CWChartSrc() override;

    // The table's labels and values, or the sample (three rows of three with labels); 0.
    int CollectData();
    // The grid into the data source: labels in row 0 and column 0 when there are any, then the
    // values row by row. COleException when a label cannot be made.
    int FillDataSource(IQVDataSource* ds);
    // A chart object in line after the table (without one at the caret), filled from the data
    // as a column chart; -1 when the chart or its data source cannot be reached (the object
    // stays in the document).
    int CreateChart(CWView& view);
    // The chart filled again from the table; -1 when the chart is gone or cannot be reached.
    int UpdateChart();

    CTable* table;
    COleClientItem* chartItem = nullptr;
    UINT rowCount = 0;
    UINT columnCount = 0;
    std::vector<CString> columnLabels;
    std::vector<CString> rowLabels;
    std::vector<int> values;

private:
    int Fill(bool reset);
    // The document that held the chart when it was made.
    COleDocument* m_pDocument = nullptr;
};
