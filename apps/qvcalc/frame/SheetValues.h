// A sheet's used extent by its cells' contents and formats, the paste of the spreadsheet's own
// range format, and automation values as numbers or text (chart data).
#pragma once

#include "platform/com/OleAuto.h"

#include <string>

class CDocument;
class CSClipboardFormats;
class CSTable;

// The largest column and the largest row of cells with an entry or a format of their own, each taken on
// its own (0 and 0 for none); true. When the sheet's last allocated cell lies outside its column
// or row bookkeeping, that last cell is given instead and the answer is false.
bool GetLastUsedCell(CSTable& sheet, int& col, int& row);

// Reads the request's first format (the native range block) from the clipboard into the request's
// target on the workbook's active sheet. False when the document is no workbook, its active sheet
// does not exist or the clipboard has no such data; a damaged block goes to the sheet's exception
// report, and the answer is still true.
bool PasteRangeFromClipboard(CSClipboardFormats& request, CDocument* doc);

// 1 with the value as a double; 0 (and 0.0) for a text or a value that cannot be copied. A value
// without a number (an error, an object without a default value) gives 1 and 0.0.
int VariantToDouble(double& out, const VARIANT& value);
// 1 with the value as text up to its first null character; 0 on any failure (out unchanged).
int VariantToString(const VARIANT& value, std::u16string& out);
