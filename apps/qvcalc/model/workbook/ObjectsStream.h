// The workbook's "Objects" stream: 6-byte stream records (u16 type, u32 length) at the top
// level, with runs of 8-byte nested records (u16 version and instance, u16 type, u32 length)
// between them; record 276 is followed by the chart data-source run: a 275 record per sheet
// holding a 579 record that starts with the sheet's index.
#pragma once

#include "apps/qvcalc/model/formats/CellFormat.h"
#include "platform/win/WinDef.h"
#include "support/qvcells/CellFormat.h"

#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

// A merged region of a sheet (record 528 of container 258).
struct CSObjectsMerge {
    int sheet = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const CSObjectsMerge&) const = default;
};

// A named style (record 547): indexes into the number-format, cell-format and attribute tables
// (-1: no attribute entry); the block's extension byte rides after the name.
struct CSObjectsStyle {
    int numberFormat = 0;
    int cellFormat = 0;
    int attributes = -1;
    BYTE extra = 0;
    std::u16string name;
    bool operator==(const CSObjectsStyle&) const = default;
};

// What the workbook keeps in the stream beside the chart runs: the number-format, cell-format
// and attribute tables (entries from 1 on; the attribute entries keep no double-line or high
// text-colour bits), the named styles, merged regions, the active sheet and each sheet's print
// scaling. Read back, every style and cell-format index lies inside the tables as stored.
struct CSObjectsContent {
    std::vector<CCNumberFormat> numberFormats;
    std::vector<CCCellFormat> cellFormats;
    std::vector<CSCellFormat> attributes;
    std::vector<CSObjectsStyle> styles;
    std::vector<CSObjectsMerge> merged;
    int activeSheet = -1;
    std::vector<std::pair<int, std::array<int, 5>>> scaling;
    // The chart sheets' indexes (record 570 each, a record of our own).
    std::vector<int> chartSheets;
    // Serials count from 1 January 1904 (record 571, a record of our own, only then written).
    bool date1904 = false;
    // Writing: complete nested records put first in the section (the sheets' conditional
    // formats, validations and filters). Reading: those records met, type and body.
    std::vector<BYTE> sheetRecords;
    std::vector<std::pair<WORD, std::vector<BYTE>>> sheetRecordsRead;
};

struct CSObjectsScan {
    // Read back from the stream (sheet indexes checked against the sheet count).
    CSObjectsContent content;
    // Sheet indexes of the chart data-source runs, in stream order, and the bytes that follow
    // each run's index record (the sheet's chart data-source records).
    std::vector<DWORD> chartSheets;
    std::vector<std::vector<BYTE>> chartRecords;
    // Stream records met (containers included) and records skipped.
    int records = 0;
    int skipped = 0;
};

// Reads the stream's framing. An "Objects" stream whose first record is not 256 reads as
// empty. Damage (a length past the end, a 579 index outside the sheets, nesting past its
// container, a table entry of the wrong size or an index outside its table) raises
// CArchiveException; nothing is half applied by the caller.
void ScanObjectsStream(std::span<const BYTE> bytes, int sheetCount, CSObjectsScan& out);

// What the workbook writes: record 256, record 276 and one data-source run per existing sheet,
// each run holding the sheet's index record and then what records() gives for the sheet.
std::vector<BYTE> BuildObjectsStream(const std::vector<int>& existingSheets,
                                     const std::function<std::vector<BYTE>(int)>& records = {},
                                     const CSObjectsContent* content = nullptr);
