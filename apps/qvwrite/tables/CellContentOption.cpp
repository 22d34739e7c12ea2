/*
 * Stores a cell's four text margins as unlabelled consecutive values, so Load and Save must keep
 * the same order.
 */
#include "apps/qvwrite/tables/CellContentOption.h"

#include "platform/mfc/Archive.h"

CWTableCellContentOption::~CWTableCellContentOption() = default;

void CWTableCellContentOption::Load(CArchive& ar) { ar >> left >> top >> right >> bottom; }
void CWTableCellContentOption::Save(CArchive& ar) const { ar << left << top << right << bottom; }
