// The per-sheet objects of the "Objects" stream's workbook section: cell-anchored conditional
// formats (272), conditional formats of whole columns, rows and the sheet (590), data
// validations (273) and the auto-filter (552), as nested records.
#pragma once

#include "platform/win/WinDef.h"

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CSDoc;
class CSConditionalFormat;
using CSNamedConditionalFormats = std::map<std::u16string, std::unique_ptr<CSConditionalFormat>>;

// The workbook's named conditional formats as record 265 (none when there are none); names
// travel in the ANSI code page.
std::vector<BYTE> BuildNamedConditionalRecord(const CSNamedConditionalFormats& formats);
// A 265 body into the map (an entry of the same name is replaced). A record cut short raises
// CArchiveException.
void ApplyNamedConditionalRecord(std::span<const BYTE> body, CSNamedConditionalFormats& formats);

// The sheet's records, each a complete nested record (8-byte header and body); none for a sheet
// without such objects.
std::vector<BYTE> BuildSheetObjectRecords(CSDoc& sheet, int sheetIndex);

// Applies one nested record of the section (type, body) to the sheet the record names among
// sheets; records of other types are ignored. Damage (a sheet index outside the workbook, a
// record cut short) raises CArchiveException; what was applied before stays.
void ApplySheetObjectRecord(WORD type, std::span<const BYTE> body, const std::vector<CSDoc*>& sheets);

// The type of the line conditional formats' record: instance = count, 561 with the sheet index,
// then count 591 records {u32 kind (0 the sheet, 1 a column, 2 a row), u32 index, 550}. Readers
// that do not know it skip it by its length, so older builds read such files without the lines'
// formats.
constexpr WORD kObjectsLineConditions = 590;
