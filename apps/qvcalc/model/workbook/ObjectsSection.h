// The per-sheet objects of the "Objects" stream's workbook section: cell-anchored conditional
// formats (272), data validations (273) and the auto-filter (552), as nested records.
#pragma once

#include "platform/win/WinDef.h"

#include <span>
#include <vector>

class CSDoc;

// The sheet's records, each a complete nested record (8-byte header and body); none for a sheet
// without such objects.
std::vector<BYTE> BuildSheetObjectRecords(CSDoc& sheet, int sheetIndex);

// Applies one nested record of the section (type, body) to the sheet the record names among
// sheets; records of other types are ignored. Damage (a sheet index outside the workbook, a
// record cut short) raises CArchiveException; what was applied before stays.
void ApplySheetObjectRecord(WORD type, std::span<const BYTE> body, const std::vector<CSDoc*>& sheets);
