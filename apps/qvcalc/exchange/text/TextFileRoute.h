// The workbook's text file types: csv (11) is comma-separated text, txt (12) tab-separated
// Unicode text, prn (13) tab-separated text. Each reads into and writes the active sheet; a
// file's byte-order mark, else its bytes, say its encoding (UTF-8, UTF-16 or ANSI), and a save
// writes it in the encoding it was read in. Rows and fields past the sheet are named as left out.
#pragma once

#include "platform/win/TextEncoding.h"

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
// The encoding a save writes: the one the text was read in (`read`, a qvwin::TextEncoding, -1
// for none), else UTF-16 for Unicode text and the system's text encoding for the rest.
qvwin::TextEncoding TextEncodingToWrite(int read, bool unicode);
// False when the file cannot be written; the file that was there is then untouched.
bool SaveTextFile(CSWorkbook& workbook, std::u16string_view path);
