// The state of one xlsx run, shared by the writer and the reader of CSOOXMLContext.
#pragma once

#include "apps/qvcalc/exchange/excel/CellsLeftOut.h"
#include "apps/qvcalc/exchange/NamesLeftOut.h"
#include "apps/qvcalc/exchange/excel/ExchangeSupport.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "support/pkgzip/Package.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CSWorkbook;
class CCFormula;
class CSConditionalFormat;
namespace xmlbind::impl {
class IOSCOPE;
class A_CT_base;
} // namespace xmlbind::impl


// The conditions' relative references moved by the offset, absolute ones kept (a conditional
// format over a range is written once for its top left cell). A reference moved off the sheet
// leaves its formula without it.
void MoveConditions(CSConditionalFormat& format, int columns, int rows);

// A colour lightened (tint > 0) or darkened (tint < 0) through its HLS lightness; a tint outside
// -1..1 or 0 changes nothing.
COLORREF TintColor(COLORREF rgb, double tint);

// The eight numbers of a legacy shape's anchor ("col, dx, row, dy, col, dx, row, dy"); false when
// the text is anything else or names a place outside the sheet.
bool ParseLegacyAnchor(std::string_view text, int (&out)[8]);

struct CSOOXMLRun {
    CSWorkbook* workbook = nullptr;
    xmlbind::impl::IOSCOPE* io = nullptr;
    pkgzip::PackagePtr package;
    pkgzip::Part* workbookPart = nullptr;
    std::string error;
    // Rows of the sheets past the sheet's last row (65,536), which are not read.
    // Defined names the workbook did not define (no cell area, a macro's, one spelling twice).
    CSNamesLeftOut namesLeftOut;
    long long rowsLeftOut = 0;
    // Cells with a value or a formula past the sheet's last column (IV), which are not read.
    long long cellsPastLastColumn = 0;
    bool tooLarge = false; // refused at a limit of the package or of a table (error says which)
    bool notAWorkbook = false; // its workbook part is of another format (error says so)
    int dpi = 96;
    // The widest digit of the styles' first font in pixels, with its fraction (0: not measured).
    double digitWidth = 0;
    bool sheetsLeftOut = false;
    // Parts that could not be read whole ("name: why"): what comes after the damage is left out.
    std::vector<std::string> partsNotRead;
    // Objects left out because their parts could not be read, each one line that says which,
    // where and why.
    std::vector<std::string> objectsLeftOut;
    // Parts read whole although their stored checksum is wrong, each as the reason naming it.
    std::vector<std::string> damaged;
    // What the cells could not take of the file (turned text, indents, icon sets...), named
    // with the objects left out once the workbook is read.
    CSCellsLeftOut cellsLeftOut;

    // ---- writing ----
    xmlbind::impl::A_CT_base* workbookData = nullptr;
    xmlbind::impl::A_CT_base* styles = nullptr;
    xmlbind::impl::A_CT_base* sst = nullptr;
    // Hash indexes of the tables that only grow: text → shared-string index, a format's key →
    // its cellXfs index, an entry's key → its index.
    std::unordered_map<std::u16string, std::uint32_t> strings;
    std::unordered_map<std::string, std::uint32_t> xfs, fonts, fills, borders;
    std::unordered_map<std::u16string, std::uint32_t> numFmts;
    int embeddings = 0;
    int media = 0; // pictures written, for unique media part names

    // ---- reading ----
    xmlbind::impl::A_CT_base* theme = nullptr;
    std::vector<CSFormat> cellFormats;
    struct Font {
        std::u16string face;
        int points = 0; // whole points
        int twips = 0;  // the size in twentieths of a point (8.5 pt: 170)
        int charset = 0;
        bool bold = false, italic = false, underline = false, strike = false, hasColor = false;
        bool raised = false; // superscript or subscript (vertAlign), which the cell formats do not keep
        COLORREF color = 0;
    };
    std::vector<Font> fontList;
    std::vector<COLORREF> palette;
    // Shared formulas of the sheet being read: group index → the master's formula and place.
    struct SharedFormula {
        std::shared_ptr<CCFormula> formula;
        int row = 0, col = 0;
    };
    std::map<std::uint32_t, SharedFormula> shared;
    // Shared formulas of the sheet the engine cannot take (they read another workbook): group
    // index → the master's text and place, for each cell of the group to keep its own.
    struct SharedText {
        std::u16string text;
        int row = 0, col = 0;
    };
    std::map<std::uint32_t, SharedText> sharedUntaken;
    // Formulas of the sheet being read by their relative text (RelativeFormulaKey): a formula
    // written again a row or column further is copied and moved, not translated and parsed.
    // Bounded: a sheet of formulas that each differ keeps only the first ones.
    static constexpr size_t kRelativeFormulas = 4096;
    std::unordered_map<std::u16string, SharedFormula> relative;

    ~CSOOXMLRun();
    void ResetSheetState()
    {
        shared.clear();
        sharedUntaken.clear();
        relative.clear();
    }
};
