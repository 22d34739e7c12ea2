// A sheet's pivot tables in creation order: removing one and adding one through the wizard.
#pragma once

#include "apps/qvcalc/model/pivot/PivotTable.h"

#include <functional>
#include <memory>

class CWnd;
class CSGridView;

// 1 when the table was in the list (the first one included) and is gone; 0 for a table the
// list does not hold.
int RemovePivotTable(CSPivotList& list, const CSPivotTable* table);
// The wizard's table appended in the design style of string 10721; null when it made none.
using CSPivotWizardRun = std::function<std::unique_ptr<CSPivotTable>()>;
CSPivotTable* AddPivotTable(CSPivotList& list, const CSPivotWizardRun& wizard);
// Runs the pivot-table wizard over host for the sheet the view shows (its selection proposed as
// the range) and appends the table it made, on that sheet; null when it was cancelled or the
// view shows no sheet.
CSPivotTable* AddPivotTable(CWnd* host, CSPivotList& list, CSGridView& sheet);
