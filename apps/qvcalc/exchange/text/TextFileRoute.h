// The workbook's text file types: csv (11) is comma-separated 8-bit text, txt (12) tab-separated
// UTF-16 text (read as 8-bit text when it has no byte-order mark), prn (13) tab-separated 8-bit
// text. Each reads into and writes the active sheet.
#pragma once

#include <string_view>

class CSWorkbook;
struct CSTextImportResult;

// False when the file cannot be read or is a compound file (another reader's); an import stopped
// by a control character keeps what was read and says where it stopped. Given `stop`, the stop
// is handed back instead of reported: the open chain first asks the other readers whether the
// bytes are theirs.
bool OpenTextFile(CSWorkbook& workbook, std::u16string_view path, CSTextImportResult* stop = nullptr);
// The message of an import stopped at a character that is not text.
void ReportTextStop(std::u16string_view path, const CSTextImportResult& stop);
// False when the file cannot be written; the file that was there is then untouched.
bool SaveTextFile(CSWorkbook& workbook, std::u16string_view path);
