// The properties of a chart in a document: the OLE property pages of the chart and of its
// parts (area, plot area, title, legend, value and category axes, data) in one modal sheet
// shown as a tree.
#pragma once

#include "platform/mfc/CString.h"

#include <memory>
#include <vector>

struct IQVChart;
struct IUnknown;
class COlePropPage;
class COlePropSheet;
class CWnd;

// The pages one sheet shows and the titles they were given; both live as long as the sheet.
struct ChartSheetPages {
    ChartSheetPages();
    ~ChartSheetPages();
    std::vector<std::unique_ptr<COlePropPage>> pages;
    std::vector<std::unique_ptr<CString>> titles;
};

// Adds the pages the object names, from first (negative: 0) to last (negative or past the end:
// all), titled by the object's category names when it has them. An object that names no pages
// raises COleException; pages added before stay in the list.
void AddObjectPages(IUnknown* pObject, COlePropSheet& sheet, ChartSheetPages& pages, int nFirst = -1, int nLast = -1);
// Builds the sheet (caption 17340, the view as parent) and shows it modally.
void ShowChartPropertiesSheet(IQVChart* pChart, CWnd* pParent);
