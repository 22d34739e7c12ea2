// Reference helpers shared by named ranges, the pivot wizard, validation and conditional
// formats: sheet-qualified reference lists, the references a formula uses, and moving a list.
#pragma once

#include "platform/win/WinDef.h"

#include <string>
#include <string_view>

class CCFormula;
class CCRef3D;
class CSDoc;
struct CCRefList;
namespace cells {
class CTX;
}

// The length of a sheet name at the start of the text (a letter or "_", then letters, digits
// or "_", ended by ".", "!", ":", a blank or the end); 0 when there is none or no such sheet.
size_t ScanSheetName(const CSDoc& sheet, std::u16string_view text, std::u16string* name);
// One reference, optionally sheet-qualified ("Sheet2!A1"; a range of sheets only when both
// names are one sheet); the cursor advances past it. Null on failure.
CCRef3D* ParseRef3D(CSDoc& sheet, LPCWSTR& cursor);
// References separated by the list separators; a leading "=" is skipped. Null on failure.
CCRefList* ParseSheetRefList(CSDoc& sheet, std::u16string_view text);
// Every cell and region reference of the formula, the last found first; null for none.
CCRefList* CollectFormulaRefs(const CCFormula* formula, cells::CTX& ctx);
// Moves every reference; false for an empty list.
bool OffsetRefList(CCRefList* list, int columns, int rows);
