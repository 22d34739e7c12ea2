// Vantrel notebooks (wb1, wb2 plain record files; wb3 and later the same records in the
// "Tarvelquiston_MAIN" stream of a compound file): global tables of formats, fonts and
// colours, then each sheet's cells, column widths and row heights, in the 1-2-3 framing.
#pragma once

#include "platform/win/WinDef.h"

#include <memory>
#include <span>
#include <string_view>
#include <vector>

class CSWorkbook;

class CSVantroImpEx {
public:
    // The status bit of a notebook refused for its password.
    static constexpr DWORD kPasswordProtected = DWORD(1) << 29;
    static constexpr WORD kUnknownVersion = 0xFFFF;

    CSVantroImpEx(std::u16string_view path, CSWorkbook& workbook);
    ~CSVantroImpEx();

    // 1 when the notebook was read into the workbook, 0 otherwise (Status() then says whether
    // a password was the reason).
    int ImportNotebook();
    // The same on the records; expected is the version the name implies.
    bool ReadRecords(std::span<const BYTE> file, WORD expected);
    DWORD Status() const;

    // Every sheet as a wb1 or wb2 notebook (named so, case ignored), written beside the path and
    // renamed over it when complete: 1 when written, 0 (the file that was there kept) otherwise.
    int ExportNotebook();
    // The notebook's bytes with this BOF version.
    std::vector<BYTE> WriteNotebook(WORD version);
    // The nearest entry of the fixed 16-colour table (sum of the channel differences, the first
    // of equal ones).
    static int NearestTableColour(COLORREF colour);

    // The version word of a file name's extension (case ignored, trailing blanks dropped):
    // 0x1001 wb1, 0x1002 wb2, 0x1007 wb3, kUnknownVersion for any other.
    static WORD VersionOfName(std::u16string_view path);

private:
    struct Context;
    std::unique_ptr<Context> m;
};

// The workbook's route: true when the file was a notebook and was read; protected is set for
// a notebook refused for its password (the caller reports it and tries no other reader).
bool OpenVantrelNotebook(CSWorkbook& workbook, std::u16string_view path, bool* passwordProtected = nullptr);
bool SaveVantrelNotebook(CSWorkbook& workbook, std::u16string_view path);
