// The hyperlink record of an .xls sheet: the cells it covers and where it leads (an address or
// a file, and a place within it), read from the link's serialized form. Damaged or unknown
// forms give no link.
#pragma once

#include "platform/win/WinDef.h"

#include <optional>
#include <span>
#include <string>

struct ExcelHyperlink {
    int firstRow = 0, lastRow = 0, firstCol = 0, lastCol = 0;
    // The address or file as the link holds it ("http://host/a", "..\\b.xls"); empty for a
    // place within the workbook alone.
    std::u16string target;
    // The place after "#" ("Sheet1!A1"); empty for none.
    std::u16string location;
};

// The link of an HLINK record's body; nothing when it does not read whole.
std::optional<ExcelHyperlink> ReadExcelHyperlink(std::span<const BYTE> body);
