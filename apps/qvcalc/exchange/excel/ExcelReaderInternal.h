// The reading state of CSExcelExchange and what its records share: the ids, the entries of the
// globals, the messages of a damaged stream. The reading steps are in the files named after
// what they read.
#pragma once

#include "apps/qvcalc/exchange/excel/ExcelExchange.h"
#include "apps/qvcalc/exchange/NamesLeftOut.h"


#include "apps/qvcalc/exchange/excel/BiffRecords.h"
#include "apps/qvcalc/exchange/excel/CellsLeftOut.h"
#include "apps/qvcalc/exchange/excel/ChartImport.h"
#include "apps/qvcalc/exchange/excel/ExcelConditions.h"
#include "apps/qvcalc/exchange/excel/ExcelDecryption.h"
#include "apps/qvcalc/exchange/excel/ExcelDrawingImport.h"
#include "apps/qvcalc/exchange/excel/ExcelHeaderFooter.h"
#include "apps/qvcalc/exchange/excel/ExcelFormula.h"
#include "apps/qvcalc/exchange/excel/ExcelHyperlinks.h"
#include "apps/qvcalc/exchange/excel/ExcelOutsideLinks.h"
#include "apps/qvcalc/exchange/excel/ExcelObjects.h"
#include "apps/qvcalc/exchange/excel/ExchangeSupport.h"
#include "apps/qvcalc/exchange/excel/NumberFormatParser.h"
#include "apps/qvcalc/exchange/excel/ExcelPalette.h"
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/cells/ConditionalFormat.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/com/ObjIdl.h"
#include "platform/com/StgApi.h"
#include "platform/com/StreamBytes.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/WString.h"
#include "platform/win/WinBase.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/LeftOut.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "support/qvcells/CTX.h"
#include "support/qvcells/CellManager.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/NumberFormat.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Sheet.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>

namespace excelread {

enum : WORD {
    kFormula = 0x0006,
    kFormula2 = 0x0206,
    kProtect = 0x0012,
    kExternSheet = 0x0017,
    kName = 0x0018,
    kDateMode = 0x0022,
    kExternName = 0x0023,
    kFilePass = 0x002F,
    kFont = 0x0031,
    kWindow1 = 0x003D,
    kPane = 0x0041,
    kColInfo = 0x007D,
    kCondFmt = 0x01B0,
    kCf = 0x01B1,
    kBoundSheet = 0x0085,
    kPalette = 0x0092,
    kMulRk = 0x00BD,
    kMulBlank = 0x00BE,
    kRString = 0x00D6,
    kXf = 0x00E0,
    kMergeCells = 0x00E5,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kSupBook = 0x01AE,
    kHlink = 0x01B8,
    kXct = 0x0059,
    kCrn = 0x005A,
    kHlinkTooltip = 0x0800,
    kBlank = 0x0201,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kRow = 0x0208,
    kArray = 0x0221,
    kTable = 0x0236,
    kWindow2 = 0x023E,
    kRk = 0x027E,
    kFormat = 0x041E,
    kShrFmla = 0x04BC,
    kBlank2 = 0x0001,
    kNumber2 = 0x0003,
    kLabel2 = 0x0004,
    kBoolErr2 = 0x0005,
    kRk2 = 0x007E,
    kDrawingGroup = 0x00EB,
    kDrawing = 0x00EC,
    kDrawingSelection = 0x00ED,
};

using FontEntry = CSExcelFont;

struct SheetEntry {
    DWORD offset = 0;
    BYTE state = 0;
    BYTE type = 0;
    std::u16string name;
    std::u16string fileName; // the name as the file gives it (name becomes the workbook's)
    int program = -1; // the program sheet, -1 for a sheet of another kind
    bool begun = true; // false when no BOF begins its records
};

struct NameEntry {
    WORD options = 0;
    WORD sheet = 0; // 1-based BOUNDSHEET entry of a sheet's own name, 0 for the workbook's
    std::u16string name;
    std::span<const BYTE> tokens;
    std::span<const BYTE> trailing;
};

// A shared or array formula of the current sheet.
struct RangeFormula {
    int r1, r2, c1, c2;
    std::span<const BYTE> tokens;
    std::span<const BYTE> trailing;
};

// The record's name in a message: "record FONT (0x0031)", or its number alone.
std::u16string RecordName(WORD id);

std::u16string Decimal(size_t n);

// Why a walk over the stream stopped at `at` before the EOF record that ends `part`.
std::u16string WalkStopped(std::span<const BYTE> stream, size_t at, const char16_t* part);

} // namespace excelread

struct CSExcelExchange::ReadContext {
    std::vector<BYTE> image;
    bool biff8 = true;
    // What is wrong with the stream where a read stopped, with the record and its byte offset.
    std::u16string fault;
    void Fault(const biff::Record& rec, const std::u16string& what);
    // What was passed over of a damaged stream, each with its place; the open goes on with the
    // rest, as other programs' do, and says so once at the end. A few are kept word for word.
    static constexpr size_t kPassedKept = 8;
    std::vector<std::u16string> passed;
    size_t passedCount = 0;
    void Pass(const std::u16string& what)
    {
        if (passed.size() < kPassedKept)
            passed.push_back(what);
        ++passedCount;
    }
    void Pass(const biff::Record& rec, const std::u16string& what);
    void PassCell(const biff::Record& rec);
    // Headers whose length ran past the stream's end, which the walks passed over.
    std::vector<biff::WalkGap> gaps;
    // The gaps from `from` on, each named after `where` ("a chart on sheet One: "), or all.
    void PassGaps(size_t from = 0, const std::u16string& where = {});
    void TakeUpAfterCellRecord(biff::Record& rec, biff::RecordWalker& w, const std::u16string& sheetName);
    // Where the globals' records end, and the substreams after them in order (found once, for
    // a sheet whose BOUNDSHEET offset does not reach its BOF).
    size_t globalsEnd = 0;
    std::vector<size_t> substreams;
    bool substreamsFound = false;
    size_t SubstreamAt(size_t index);
    bool date1904 = false;
    // The first WINDOW1's tab: the workbook's own window; later ones are further windows.
    WORD activeTab = 0;
    bool window1Read = false;
    std::vector<excelread::FontEntry> fonts;
    // The widest digit of the first font in pixels with its fraction, which column widths count.
    double digitWidth = 7;
    // The same digit in whole screen pixels, and the screen's pixels per inch: DEFCOLWIDTH counts
    // characters of that digit and a pixel beside each.
    int wholeDigitWidth = 7;
    int screenDpi = 96;
    std::map<int, std::u16string> formats;
    std::vector<std::span<const BYTE>> xfRecords;
    std::vector<CSFormat> xfs;
    // The same formats with the cell lock cleared, for the cells of unprotected sheets (made once,
    // not copied for every cell).
    std::vector<CSFormat> unlockedXfs;
    std::vector<excelread::SheetEntry> sheets;
    std::vector<excelread::NameEntry> names;
    // The names the workbook did not define or apply, named once the open ends.
    CSNamesLeftOut namesLeftOut;
    struct SupBook {
        bool self = false;
        std::vector<std::u16string> sheetNames;
        std::vector<std::u16string> externNames;
    };
    std::vector<SupBook> supbooks;
    struct Xti {
        int book, first, last;
    };
    std::vector<Xti> xtis;
    // Links to outside workbooks, kept for a save: each outside SUPBOOK with the EXTERNNAME, XCT
    // and CRN records after it; per SUPBOOK its place among them (-1 none), per EXTERNSHEET
    // reference its place among the references into them (-1 none).
    std::vector<std::vector<CSFileLinks::Record>> outsideBooks;
    std::vector<CSFileLinks::XlsReference> outsideReferences;
    std::vector<int> bookKept, xtiKept;
    bool collectingBook = false;
    // The FORMULA being read holds its own tokens (not a shared or array range's).
    bool formulaOwnTokens = true;
    // A formula the workbook cannot hold because it reads another workbook: its tokens are kept,
    // for a save to write it again while the cell keeps the value it was given.
    void KeepOutsideFormula(int row, int col, std::span<const BYTE> tokens, std::span<const BYTE> trailing,
                            const CCCellValue& cached);
    std::vector<std::u16string> biff5ExternSheets;
    biff::SharedStrings sst;
    ExcelFormulaTables tables;
    std::vector<COLORREF> palette = ExcelDefaultPalette();
    // The drawing data of the globals and the sheets, loaded once every sheet is read.
    CSExcelDrawingImport drawings;

    // Per sheet.
    CSDoc* sheet = nullptr;
    std::vector<excelread::RangeFormula> shared;
    std::vector<excelread::RangeFormula> arrays;
    // The anchor of each multiple-blank cell that lies in a merged region, gathered before the
    // cells (MERGEDCELLS follows them); keys are row << 8 | column.
    std::unordered_map<DWORD, DWORD> mergeAnchors;
    bool protect = false;
    int lastObject = -1;
    // The sheet's OBJ ids, and the TXO text of each object that has one, for its NOTE.
    std::set<int> objectIds;
    std::map<int, std::u16string> notes;
    CSCell* lastNote = nullptr;
    WORD window2 = 0;
    int paneCols = 0, paneRows = 0;
    // The sheet's STANDARDWIDTH, which holds over DEFCOLWIDTH in whichever order they come.
    bool standardWidth = false;
    int chartsPlaced = 0;
    // The charts read, placed once every sheet's cells are.
    std::vector<CSReadChart> charts;
    // The conditional format being read: its CONDFMT's ranges and the first cell of their bounds
    // (where the rules' formulas stand), and the rules of the CF records after it so far.
    struct ConditionGroup {
        int baseRow = 0, baseCol = 0;
        std::vector<CSRange> ranges;
        std::vector<calcxls::ExcelConditionRule> rules;
    };
    ConditionGroup conditions;
    int conditionCells = 0;
    // The group's rules over the cells of its ranges, after the conditions those cells have.
    void ApplyConditions();

    COLORREF ColourOf(int index) const
    {
        if (index >= 8 && size_t(index - 8) < palette.size())
            return palette[size_t(index - 8)];
        static constexpr COLORREF fixed[8] = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00,
                                              0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00};
        if (index >= 0 && index < 8)
            return fixed[index];
        return index == 65 || index == 78 ? 0xFFFFFF : 0;
    }
    bool IsPaletteIndex(int index) const { return index >= 8 && size_t(index - 8) < palette.size(); }
    // What the chart import needs of the workbook; each call counts one more chart of the sheet.
    CSChartImportInput ChartInput()
    {
        CSChartImportInput in;
        in.biff8 = biff8;
        in.tables = &tables;
        // The chart import numbers the fonts itself: the placeholder for the missing number 4
        // stays out of its table.
        for (size_t i = 0; i < fonts.size(); ++i)
            if (i != 4)
                in.fonts.push_back({fonts[i].height, fonts[i].options, fonts[i].weight, fonts[i].name, fonts[i].underline});
        in.palette = palette;
        in.numberFormats = &formats;
        in.workbook = sheet ? sheet->GetWorkbookDocument() : nullptr;
        in.sheet = in.workbook ? in.workbook->GetSheetIndexOf(sheet) : 0;
        in.placed = chartsPlaced++;
        return in;
    }

    bool ReadGlobals();
    void BuildFormats();
    CSFormat XfToFormat(std::span<const BYTE> xf);
    void ApplyFont(CSCellFormat& r, const excelread::FontEntry& font) const;
    void BuildFormulaTables();
    void DefineNames(CSWorkbook& wb);
    void ApplyPrintNames(CSWorkbook& wb);
    // False when the sheet's substream is cut short (the stream is damaged).
    bool ReadSheet(excelread::SheetEntry& entry);
    void ChartSheetPage(biff::RecordWalker walker);
    // The cells of a chart kept with its own datasheet; its chart, which no model here reads, is
    // named in objectsLeftOut.
    bool ReadDatasheet(biff::RecordWalker& walker, const std::u16string& sheetName);
    void FormatDefaultMargins();
    void TurnLandscapeMargins();
    bool SheetRecord(const biff::Record& rec, biff::RecordWalker& walker);
    bool ReadValidation(biff::Cursor& in);
    void ReadHyperlink(const biff::Record& rec);
    // The last record was a hyperlink kept for the save: a tooltip after it is its own.
    bool lastHyperlinkKept = false;
    void LineFormat(CSRCFormat& record, size_t xf)
    {
        CSFormat format = *Xf(xf);
        if (!protect)
            format.Engine().ClearLock();
        // A line's record keeps whether it is hidden in the same flag as a cell's hidden
        // formula: the XF's protection would hide a row shown, or keep a hidden one's height.
        format.Engine().ClearHide();
        record.Merge(format);
    }
    const CSFormat* Xf(size_t index) const { return index < xfs.size() ? &xfs[index] : nullptr; }
    // A cell's XF is whole: a side its row or column format gives a line to and the XF leaves
    // bare stays bare, a cell without a fill stays without under their fill, and a General cell
    // stays General under their number format, as other programs show and print it.
    void KeepOwnFormat(CSFormat& format, int row, int col) const
    {
        CSCellFormat& r = format.Record();
        static constexpr DWORD kSides[4] = {CSCF_LEFTSTYLE, CSCF_TOPSTYLE, CSCF_RIGHTSTYLE, CSCF_BOTTOMSTYLE};
        for (const CSRCFormat* line : {sheet->GetRowRecord(row), sheet->GetColumnRecord(col)}) {
            if (line && line->Engine().IsNumberFormat() && !format.Engine().IsNumberFormat())
                format.Engine().SetNumberFormat(getBuiltInNumberFormat(0));
            if (line && line->Record().IsSet(CSCF_BACKGROUND) && !r.IsSet(CSCF_BACKGROUND))
                r.flags |= CSCF_NOFILL;
            for (int side = 0; line && side < 4; ++side)
                if (line->Record().IsSet(kSides[side]) && !r.IsSet(kSides[side])) {
                    switch (side) {
                    case 0: r.SetLeftBorder(0); break;
                    case 1: r.SetTopBorder(0); break;
                    case 2: r.SetRightBorder(0); break;
                    default: r.SetBottomBorder(0); break;
                    }
                }
        }
    }
    // A text of formatting runs shows in the FONT most of it has (biff::DominantRunFont).
    void Place(int row, int col, size_t xf, const CCCellValue* value, std::span<const biff::FormatRun> runs = {});
    // What the cell's XF and runs give that the cell model has no place for, noted as left out.
    void NoteLeftOut(int row, int col, size_t xf, const CCCellValue& value, std::span<const biff::FormatRun> runs);
    CSCellsLeftOut leftOut;
    // Objects of the file that nothing here draws, one sentence each (no full stop).
    std::vector<std::u16string> objectsLeftOut;
    // The bounds of the last CONDFMT12, whose CF12 rules follow it (columns, rows: left, top,
    // right, bottom); none before the first.
    std::optional<std::array<int, 4>> laterRuleBounds;
    void PlaceMultipleBlank(int row, int col, size_t xf);
    void GatherMerges(size_t offset);
    void PlaceNumber(int row, int col, size_t xf, double v);
    // `array`: the tokens are an array formula's; one that takes an operand element by element
    // keeps the cached result alone.
    void PlaceFormula(int row, int col, size_t xf, std::span<const BYTE> tokens, std::span<const BYTE> trailing,
                      const CCCellValue& cached, bool array = false);
};
