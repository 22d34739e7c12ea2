// A sheet's pivot tables in creation order: removing one and adding one through the wizard.
#pragma once

#include "apps/qvcalc/model/pivot/PivotTable.h"

#include <functional>
#include <memory>

// 1 when the table was in the list (the first one included) and is gone; 0 for a table the
// list does not hold.
int RemovePivotTable(CSPivotList& list, const CSPivotTable* table);
// The wizard's table appended in the design style of string 10721; null when it made none.
using CSPivotWizardRun = std::function<std::unique_ptr<CSPivotTable>()>;
CSPivotTable* AddPivotTable(CSPivotList& list, const CSPivotWizardRun& wizard);
