// The reader of CSOOXMLContext's import: its state and the steps that read each part,
// defined in the files named after what they read.
#pragma once

#include "apps/qvcalc/xlsx/OOXMLContext.h"

#include "apps/qvcalc/datadlg/ValidationRule.h"
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/cells/ConditionalFormat.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/sheet/CellName.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/drawing/Comments.h"
#include "apps/qvcalc/drawing/DrawingContext.h"
#include "apps/qvcalc/drawing/SheetStub.h"
#include "apps/qvcalc/exchange/excel/ExcelHeaderFooter.h"
#include "apps/qvcalc/exchange/excel/ExchangeSupport.h"
#include "apps/qvcalc/xlsx/CommentRuns.h"
#include "apps/qvcalc/xlsx/FormulaText.h"
#include "apps/qvcalc/xlsx/HlsColor.h"
#include "apps/qvcalc/xlsx/SharedStrings.h"
#include "apps/qvcalc/xlsx/SheetDrawings.h"
#include "apps/qvcalc/xlsx/XlsxRun.h"

#include "apps/qvcalc/model/objects/CntrItem.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/core/Anchor.h"
#include "libs/qvo/objects/OleItem.h"
#include "libs/qvow/zoo/TextItem.h"
#include "platform/com/ObjBase.h"
#include "platform/com/ObjIdl.h"
#include "platform/com/StgApi.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Utf.h"
#include "platform/win/WinBase.h"
#include "shared/dgxio/color/Color.h"
#include "shared/dgxio/geometry/Parts.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/items/Factory.h"
#include "shared/dgxio/items/Items.h"
#include "shared/dgxio/legacy/Legacy.h"
#include "shared/dgxio/props/Outline.h"
#include "shared/dgxio/props/Pictures.h"
#include "support/qvcells/DateTime.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/NumberFormat.h"
#include "support/qvcells/Parse.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Sax.h"
#include "ooxml/oxscopes/Scopes.h"

#include "ooxml_type_ids.h"
#include "oxcomplex/dml_ct.h"
#include "oxcomplex/sml_ct.h"
#include "oxcomplex/vmlx/CT_ClientData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <unordered_map>

namespace sml = msox::ooxml::sml::_2006::main;
namespace dml = msox::ooxml::dml::_2006::main;

namespace xlsximport {

constexpr std::u16string_view kRelPath = u"/officeDocument/2006/relationships/";
constexpr std::uint32_t kCellBool = 1, kCellDate = 2, kCellError = 4, kCellShared = 5, kCellStr = 6, kCellInline = 7;
constexpr std::uint32_t kFormulaArray = 2, kFormulaShared = 4;
constexpr std::uint32_t kCfExpression = 1, kCfCellIs = 2;
constexpr std::uint32_t kPaneFrozen = 2, kPortrait = 2, kLandscape = 3, kOverThenDown = 2;
constexpr std::uint32_t kPatternNone = 1, kPatternSolid = 2, kUnderlineNone = 5, kBorderNone = 1, kBorderDouble = 7;
constexpr std::uint32_t kSchemeMajor = 2, kSchemeMinor = 3;
// ST_VerticalAlignRun: baseline 1, superscript 2, subscript 3.
constexpr std::uint32_t kVertAlignSuperscript = 2;

// Internal line styles of the SpreadsheetML border styles (1-based order of the schema). A hair
// line is the workbook programs' thinnest solid line, so it takes the thinnest the sheet draws,
// thin; dotted would break it into dots, which neither program prints.
constexpr int kLineStyles[15] = {0, 0, 1, 2, 6, 4, 3, 1, 1, 2, 7, 2, 7, 2, 2};


pkgzip::Relationship* FirstOfSuffix(pkgzip::Relationships& rels, std::u16string_view suffix);

std::u16string Trim(std::u16string_view s);

// "A1:B2" as its corner cells; "A1" alone is a range of that one cell.
bool ParseRangeName(std::u16string_view text, int& c1, int& r1, int& c2, int& r2);

// A built-in number format by id: the engine's, else SpreadsheetML's code for the ids the
// engine's table leaves out (currency, accounting, minutes, text); general for unknown ids.
CCNumberFormat BuiltInFormat(std::uint32_t id);

// What the reading of a cell takes from its element: a typed cell's fields, or those of a cell
// of a plain row read from its parsed nodes (which has neither formula nor inline text).
struct CellFields {
    bool hasR = false;
    std::u16string_view r = {};
    xmlbind::opt_u32 s = {};
    xmlbind::opt_u32 t = {}; // ST_CellType's place (1-based); absent: a number
    bool hasV = false;
    std::u16string_view v = {};
    const sml::C_CT_CellFormula* f = nullptr;
    const sml::C_CT_Rst* is = nullptr;
    // Read ahead where a plain batch is judged (ReadNamesAndNumbers): 1, r read as col and row (-1: r
    // does not read as a cell's name); and a number's value (-1: v does not read as one).
    std::int8_t nameRead = 0, numberRead = 0;
    int col = 0, row = 0;
    double number = 0;

    static CellFields Of(const sml::C_CT_Cell* c);
};

// What the reading of a row takes from its element.
struct RowFields {
    xmlbind::opt_u32 r = {};
    xmlbind::opt_u32 s = {};
    xmlbind::opt_double ht = {};
    bool customFormat = false;
    bool hidden = false;
    bool customHeight = false;
    std::uint32_t cells = 0;
};

// A batch of rows read from its parsed nodes, without data objects: rows of plain cells (a
// value, a style, a type) whose every attribute the typed reading would take as it stands.
// The names found so far in one batch (its nodes share their interned names).
struct PlainNames {
    const xmlbind::impl::qname* row = nullptr;
    const xmlbind::impl::qname* c = nullptr;
    const xmlbind::impl::qname* v = nullptr;
};
// The fields of such a row and of such a cell; false for any other (any thread).
bool PlainRow(const xmlbind::impl::A_node& row, PlainNames& names, RowFields& out);
bool PlainCell(const xmlbind::impl::A_node& c, PlainNames& names, CellFields& out);
// A plain batch's fields, read where the batch is judged (so that the thread that makes the
// cells does not read its nodes again): each row's, and its cells' from cells[firstCell].
struct PlainBatch {
    struct Row {
        RowFields fields;
        std::size_t firstCell = 0;
    };
    std::vector<Row> rows;
    std::vector<CellFields> cells;
};
// Whether every child of the batch's element is a plain row of plain cells; their fields.
bool PlainRows(const xmlbind::impl::A_node& batch, PlainBatch& out);
// The same of a batch kept as flat records.
bool PlainRows(const xmlbind::sax::flat_batch& batch, PlainBatch& out);
bool PlainRows(const xmlbind::impl::A_node& batch);
// The cells' names and numbers of a plain batch read ahead, off the thread that makes the cells.
void ReadNamesAndNumbers(PlainBatch& batch);
// Plain batches are read through the typed objects all the same (the tests compare the two).
void SetPlainRowsForTesting(bool enabled);
bool PlainRowsEnabled();

struct Reader {
    CSOOXMLRun& r;
    sml::C_CT_Stylesheet* styles = nullptr;
    dml::C_CT_OfficeStyleSheet* theme = nullptr;
    // The shared strings, read into plain texts as the part streams by.
    // Each item once: the cells that show it share it.
    std::vector<cells::CCText> sharedTexts = {};
    // The items of runs whose text is mostly in a font a run states (CSSharedStrings::runFonts).
    std::vector<std::pair<std::uint32_t, CSRunFont>> sharedRunFonts = {};
    // Short inline and formula-result texts, each kept once while the workbook is read (a
    // generated sheet repeats its labels down a million cells): equal texts share one copy.
    // Keyed by the kept text's own characters.
    std::unordered_map<std::u16string_view, cells::CCText> keptTexts = {};
    // Texts found in the table, and texts it did not hold; past many more misses than finds
    // the table is no longer consulted.
    std::size_t keptTextHits = 0;
    std::size_t keptTextMisses = 0;
    bool keptTextsGiveUp = false;
    // Sheets whose protection is switched on once the whole workbook is read.
    std::vector<int> protectedSheets = {};
    // The lock of each cellXfs entry.
    std::vector<bool> xfLocked = {};
    // What each cellXfs entry gives that the cell formats do not keep (kXfTurned, kXfIndent,
    // kXfRaised), and the shared strings with superscript or subscript runs (ascending).
    static constexpr BYTE kXfTurned = 1, kXfIndent = 2, kXfRaised = 4;
    std::vector<BYTE> xfLeftOut = {};
    std::vector<std::uint32_t> sharedRaised = {};
    // Serials count from 1 January 1904 (workbookPr date1904).
    bool date1904 = false;
    // The workbook's names whose definitions have no engine form (a structured reference, an
    // outside book), in upper case: a formula that uses one keeps its cached value.
    std::vector<std::u16string> untakenNames = {};

    static std::u16string Upper(std::u16string_view text);
    bool UsesUntakenName(std::u16string_view formula) const;
    xmlbind::impl::A_CT_base* Load(pkgzip::Part* part, std::uint32_t typeId);
    bool ReadSharedTexts();
    xmlbind::impl::A_CT_base* LoadByType(std::u16string_view suffix, std::uint32_t typeId);

    // ---- colours ----

    COLORREF IndexedColor(std::uint32_t index);
    COLORREF ThemeColor(std::uint32_t index);
    COLORREF ResolveColor(const sml::C_CT_Color* c);
    COLORREF ResolveColor(const CSRunFont& f);

    // ---- rich text ----

    static CSRunFont RunFontOf(const sml::C_CT_RPrElt& p);
    static std::optional<CSRunFont> DominantRunFont(const sml::C_CT_Rst& rst);
    const CSRunFont* SharedRunFont(std::size_t index) const;
    void ApplyRunFont(CSFormat& format, const CSRunFont& f);

    // ---- styles ----

    std::u16string SchemeFace(std::uint32_t scheme, const std::u16string& name) const;
    void ReadFonts();
    void ReadBorder(const sml::C_CT_Border* border, CSCellFormat& rec);
    const sml::C_CT_Xf* StyleXf(const sml::C_CT_Xf* xf) const;
    const sml::C_CT_CellAlignment* StyleAlignment(const sml::C_CT_Xf* xf) const;
    void ReadCellFormats();
    void ReadProtection(const sml::C_CT_Xf* xf, CSFormat& format);
    bool LockedAt(xmlbind::opt_u32 s) const;
    static void SetLockWhereInherited(CCCellFormat& format, bool locked, bool inherited);
    static bool SheetLock(CSDoc& sheet);
    static CSFormat LineFormat(const CSFormat& style);
    void ReadSheetDefaults(CSDoc& sheet) const;
    static bool IsProtected(const sml::C_CT_Worksheet* ws);
    void KeepGeneralOverLine(CSDoc& sheet, CSFormat& format, int col, int row);
    void KeepGeneralOverResult(CSFormat& format);
    // The default format's General number format.
    const CCNumberFormat& GeneralFormat();
    std::optional<CCNumberFormat> generalFormat = {};
    static void KeepOwnAlignmentOverLine(const CSDoc& sheet, CSFormat& format, int col, int row, const CCCellValue& value);
    const CSFormat* FormatAt(xmlbind::opt_u32 s) const;
    const CSFormat* CellFormatAt(const CellFields& c) const;

    // ---- a sheet ----

    void ReadView(sml::C_CT_Worksheet* ws, CSDoc& sheet, int n);

    // Characters to pixels as a column prints: each character the font's digit advance with its
    // fraction, in whole twips. The screen's whole-pixel digit (7 for Calibri 11) made every
    // column narrower on paper than the programs that write the format print it, so a page held
    // more columns and cut texts and numbers shorter.
    double DigitWidth() const { return r.digitWidth > 0 ? r.digitWidth : MeasureExactDigitWidth(r.dpi); }
    int Pixels(double characters) const;
    void ReadColumns(sml::C_CT_Worksheet* ws, CSDoc& sheet);

    // The sheet being read: its rows come a batch at a time while its part is parsed, after the
    // elements before them (views, columns) are read into the sheet.
    struct SheetRead {
        CSDoc* sheet = nullptr;
        bool begun = false;
        bool inSession = false;
        BOOL autoCalc = FALSE;
        // A row or cell without its r follows the one before it (the first one starts at 1 or
        // A), as the format allows.
        std::int64_t previousRow = -1;
        // Rows past the sheet's last one at the end of what was read so far (rows come in
        // ascending order: those past the last row are at the end).
        long long past = 0;
    };

    void BeginSheet(sml::C_CT_Worksheet* head, SheetRead& read, int n);
    static void EndSheetSession(SheetRead& read);
    void ReadRows(const sml::C_CT_SheetData* data, SheetRead& read);
    // A plain batch's rows (PlainRows), as ReadRows reads the same rows typed.
    void ReadPlainRows(const PlainBatch& batch, SheetRead& read);
    // The row's place and format; false when its cells are not read (past the sheet's rows).
    bool BeginRow(const RowFields& row, SheetRead& read, std::int64_t& rowIndex);
    bool ReadValue(const CellFields& c, CCCellValue& value, std::optional<CSRunFont>* runFont = nullptr);
    static std::u16string RichText(const sml::C_CT_Rst* rst);
    // Notes what the cell's style and runs give that the cell model has no place for.
    void NoteLeftOut(const CellFields& c, const CSDoc& sheet, int col, int row, const CCCellValue& value);
    // The kept copy of a short text (made at its first meeting); a long one, or one past the
    // table's size, is a copy of its own.
    cells::CCText KeptText(std::u16string_view text);
    int ReadCell(const CellFields& c, CSDoc& sheet, cells::CTX& ctx, int rowIndex, int previousCol);
    // The format the last plain cell (no formula, no runs' font) of each value kind took, and
    // what decided it: a cell of the same style index, in the same state before, under the same
    // row and column records and with a value of the same kind takes the same, not worked out
    // again (a row of numbers and texts keeps one for each). Forgotten where a batch of rows
    // starts and where a row's record is set (a record freed and another made may share an
    // address).
    struct LastApplied {
        const CSDoc* sheet = nullptr; // none while null
        xmlbind::opt_u32 s = {};
        const CSRCFormat* rowRecord = nullptr;
        const CSRCFormat* columnRecord = nullptr;
        int kind = 0;
        int recordBefore = 0;
        int engineBefore = 0;
        CSCell::Applied applied = {};
    };
    LastApplied lastApplied[4] = {};
    void ForgetLastApplied();
    // Every cell's format worked out on its own (the tests compare the two readings).
    static void SetFormatReuseForTesting(bool enabled);
    // What of a value decides its cell's format: 0 empty, 1 number, 2 error, 3 other.
    static int FormatKind(const CCCellValue& value);
    void ReadCellAt(const CellFields& c, CSDoc& sheet, cells::CTX& ctx, int col, int row);
    std::u16string relativeKey = {};
    static bool IsArrayOverCells(const sml::C_CT_CellFormula* f);
    void ReadHyperlinks(sml::C_CT_Worksheet* ws, CSDoc& sheet, pkgzip::Part* sheetPart);
    static void ReadAutoFilter(sml::C_CT_Worksheet* ws, CSDoc& sheet);
    void ReadMerges(sml::C_CT_Worksheet* ws, CSDoc& sheet);

    // ---- conditional formats ----

    CSFormat DifferenceFormat(const sml::C_CT_Dxf* dxf);
    static std::unique_ptr<CSRangeNode> ReadSqref(std::u16string_view text, CSDoc& sheet);
    void ReadConditionalFormats(sml::C_CT_Worksheet* ws, CSDoc& sheet);

    // ---- data validation ----

    static std::u16string RuleText(std::u16string_view text, bool list, cells::CTX& ctx);
    void ReadDataValidations(sml::C_CT_Worksheet* ws, CSDoc& sheet);
    void ReadPageBreaks(sml::C_CT_Worksheet* ws, CSDoc& sheet);
    static void ReadPrintOptions(sml::C_CT_Worksheet* ws, CSDoc& sheet);
    void ReadPage(sml::C_CT_Worksheet* ws, CSDoc& sheet);
    void ReadComments(pkgzip::Part* sheetPart, CSDoc& sheet);
    static bool StartEmbeddedObject(CSDoc& sheet, const std::u16string& progId, IStorage* storage, const CRect& rect);
    void ReadEmbeddedObjects(sml::C_CT_Worksheet* ws, CSDoc& sheet, int n, pkgzip::Part* sheetPart);
    void ReadFormControls(sml::C_CT_Worksheet* ws, CSDoc& sheet, pkgzip::Part* sheetPart);
    void ReadPrintArea(std::u16string_view text, int n);
    sml::C_CT_Worksheet* LoadSheet(pkgzip::Part* part, SheetRead& read, int n);
    void ImportSheet(sml::C_CT_Worksheet* ws, int n, pkgzip::Part* sheetPart, SheetRead& read);

    // A sheet's drawings, comments and embedded objects, read once every sheet's cells are and
    // their formulas calculated: a chart binds its series to cells, often of a later (hidden)
    // sheet, and read before them it showed those cells empty.
    struct SheetObjects {
        sml::C_CT_Worksheet* ws;
        CSDoc* sheet;
        int n;
        pkgzip::Part* part;
    };
    std::vector<SheetObjects> objectsLater = {};
    void ReadSheetObjects();

    // A chart sheet's part is no worksheet: its drawing (the chart) is read with the sheets'
    // objects, through a worksheet that names only that drawing.
    std::vector<CSDoc*> chartSheets = {};
    void ReadChartSheet(pkgzip::Part* part, int n);
    void ReadPrintTitles(std::u16string_view text, int n);
    // Defines a name of the workbook's; one it cannot take is counted as left out.
    // False when the workbook did not define it.
    bool DefineName(const sml::C_CT_DefinedName& name);
    void ReadExternalLinks(const sml::C_CT_Workbook* book);
    void KeepOutsideFormula(const std::u16string& text, const CSDoc& sheet, int col, int row, const CCCellValue& value);
    HRESULT Run(std::u16string_view path);
};

} // namespace xlsximport
