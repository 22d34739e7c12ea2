// The workbook's "Objects" stream: 6-byte stream records (u16 type, u32 length) at the top
// level, with runs of 8-byte nested records (u16 version and instance, u16 type, u32 length)
// between them; record 276 is followed by the chart data-source run: a 275 record per sheet
// holding a 579 record that starts with the sheet's index.
#pragma once

#include "platform/win/WinDef.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

struct CSObjectsScan {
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
// container) raises CArchiveException; nothing is half applied by the caller.
void ScanObjectsStream(std::span<const BYTE> bytes, int sheetCount, CSObjectsScan& out);

// What the workbook writes: record 256, record 276 and one data-source run per existing sheet,
// each run holding the sheet's index record and then what records() gives for the sheet.
std::vector<BYTE> BuildObjectsStream(const std::vector<int>& existingSheets,
                                     const std::function<std::vector<BYTE>(int)>& records = {});
