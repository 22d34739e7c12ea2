// CSOOXMLContext: one xlsx read or write run of a workbook: the package, the parsing scope, the
// root data objects of the workbook-level parts, the style and shared-string tables of the run and
// the per-sheet state. The workbook's open and save create one for a single call.
#pragma once

#include "platform/win/WinDef.h"

#include <memory>
#include <string>
#include <vector>
#include <string_view>

class CSNamesLeftOut;
class COOXMLDrawingContext;
class CSDoc;
class CSWorkbook;
struct CSOOXMLRun;
namespace msox::ooxml::sml::_2006::main {
class C_CT_Worksheet;
}
namespace pkgzip {
class Part;
}

class CSOOXMLContext {
public:
    // A sheet's rows are read this many at a time, their parsed XML freed after each batch. A few
    // batches are in memory at once (parsed ahead, being read, being made into cells): at 512 rows
    // those were a fifth of a large sheet's memory; smaller ones cost no time.
    static constexpr unsigned kRowsABatch = 128;

    // Throws std::bad_alloc when the parsing scope cannot be made.
    explicit CSOOXMLContext(CSWorkbook& workbook);
    ~CSOOXMLContext();
    CSOOXMLContext(const CSOOXMLContext&) = delete;
    CSOOXMLContext& operator=(const CSOOXMLContext&) = delete;

    // Writes the whole workbook as a package at the path, beside it first and renamed over it
    // last, so a failure leaves an existing file as it was. False on success, true on failure
    // (Error() says why).
    bool SaveWorkbook(std::u16string_view path);
    // S_OK when the package opened and its workbook part was read (whatever it holds); E_FAIL
    // for a missing file, a damaged package or one without a workbook relationship.
    HRESULT ImportWorkbook(std::u16string_view path);

    // The drawing part the worksheet names, read into the sheet's drawing layer during the
    // sheet's import; no drawing element, a missing part or unreadable content is passed over.
    static void ImportDrawing(const msox::ooxml::sml::_2006::main::C_CT_Worksheet& ws, pkgzip::Part& worksheetPart,
                              CSOOXMLRun& run, CSDoc& sheet);

    // The sheet's drawing part, linked from the worksheet, with every object written into the
    // returned context's data object (saved by the caller); null for a sheet without objects,
    // or, with run.error set, when the part could not be made.
    static std::unique_ptr<COOXMLDrawingContext> SaveSheetDrawing(msox::ooxml::sml::_2006::main::C_CT_Worksheet& ws,
                                                                  pkgzip::Part& worksheetPart, CSOOXMLRun& run,
                                                                  CSDoc& sheet, int index);

    // Rows the import left out because they lie past the sheet's last row.
    long long RowsLeftOut() const;
    // Cells holding something that the import left out because they lie past the last column.
    long long CellsPastLastColumn() const;
    // Defined names the import did not define; empty for a file whose names all took.
    const CSNamesLeftOut& NamesLeftOut() const;
    const std::string& Error() const;
    // Set when the import was refused because a part or table passes a limit no real workbook
    // reaches (Error() names it).
    bool TooLarge() const;
    // Set when the package's workbook part is of a format this program does not read (Error()
    // says which, in the user's words).
    bool NotAWorkbook() const;
    // Set when the package held more sheets than a workbook can (the first ones were read).
    bool SheetsLeftOut() const;
    // Parts that could not be read whole ("name: why"); the workbook opened without what comes
    // after their damage.
    const std::vector<std::string>& PartsNotRead() const;
    // Objects (charts, drawings) left out because their parts could not be read, one line each.
    const std::vector<std::string>& ObjectsLeftOut() const;
    // Parts read whole although their stored checksum is wrong, each as the reason naming it.
    const std::vector<std::string>& DamagedParts() const;

private:
    std::unique_ptr<CSOOXMLRun> m;
};
