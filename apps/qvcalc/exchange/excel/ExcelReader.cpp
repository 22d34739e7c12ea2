// The reading half of CSExcelExchange: the stream image, the workbook globals, the sheets.
#include "apps/qvcalc/exchange/excel/ExcelExchange.h"

#include "apps/qvcalc/exchange/excel/BiffRecords.h"
#include "apps/qvcalc/exchange/excel/ChartImport.h"
#include "apps/qvcalc/exchange/excel/ExcelConditions.h"
#include "apps/qvcalc/exchange/excel/ExcelDecryption.h"
#include "apps/qvcalc/exchange/excel/ExcelDrawingImport.h"
#include "apps/qvcalc/exchange/excel/ExcelHeaderFooter.h"
#include "apps/qvcalc/exchange/excel/ExcelFormula.h"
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

namespace {

std::atomic<int> g_renamed{0};

// The cells one merged area or one validation record may create (the sheet keeps a cell for
// each position they cover).
constexpr long long kMaxMergeCells = 1 << 17;
constexpr int kMaxValidationCells = 1 << 14;
// Cells a sheet's conditional formats reach in all (each keeps its own copy of the rules).
constexpr int kMaxConditionCells = 1 << 17;

// A row's height in the sheet's whole pixels (96 dpi), to the nearest: cutting the fraction made
// rows of odd heights (254, 329 twips) short, and a page of them held rows it cannot.
int TwipsToRowPixels(int twips)
{
    return (twips * 96 + 720) / 1440;
}

// The largest stream image the reader takes (Excel's own limit is far below).
constexpr ULONGLONG kMaxStream = 512ull * 1024 * 1024;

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

// Every character but a letter, a digit or "_" becomes "_"; a changed name gets "__" and the
// running number.
// A name already taken (force) gets the suffix too; the suffix always fits in 31 characters.
std::u16string MakeValidSheetName(std::u16string_view name, bool force)
{
    std::u16string out(name);
    bool changed = out.empty() || force;
    for (char16_t& c : out)
        if (!IsCharAlphaNumericW(c) && c != u'_') {
            c = u'_';
            changed = true;
        }
    if (changed) {
        const std::string n = std::to_string(g_renamed++);
        const std::u16string suffix = u"__" + std::u16string(n.begin(), n.end());
        out = out.substr(0, 31 - suffix.size()) + suffix;
    }
    return out.substr(0, 31);
}

// A list box's items from its list data (after the subrecord's header): the cells of the area
// its formula names on the sheet (a reference or an area), or else the items it holds itself.
// Null where it gives neither.
std::unique_ptr<CSExcelObjectList> ReadListBoxData(std::span<const BYTE> data)
{
    biff::Cursor in(data);
    const size_t formulaBytes = in.U16();
    std::span<const BYTE> formula = in.Take(formulaBytes);
    const WORD lines = in.U16();
    in.U16(); // the selected item
    const WORD flags = in.U16();
    in.U16(); // the edit box's id
    if (in.Failed())
        return nullptr;
    biff::Cursor f(formula);
    const size_t cce = f.U16();
    f.Skip(4);
    const std::span<const BYTE> tokens = f.Take(cce);
    if (!f.Failed() && !tokens.empty()) {
        biff::Cursor t(tokens);
        const BYTE ptg = t.U8();
        if ((ptg & 0x9F) == 0x05 /* area */) {
            const int r1 = t.U16(), r2 = t.U16(), c1 = t.U16() & 0xFF, c2 = t.U16() & 0xFF;
            if (!t.Failed() && r1 <= r2 && c1 <= c2)
                return std::make_unique<CSExcelObjectList>(r1, c1, r2, c2);
        } else if ((ptg & 0x9F) == 0x04 /* reference */) {
            const int r = t.U16(), c = t.U16() & 0xFF;
            if (!t.Failed())
                return std::make_unique<CSExcelObjectList>(r, c, r, c);
        }
        return nullptr;
    }
    if (!(flags & 0x0002) || lines == 0)
        return nullptr;
    std::vector<std::u16string> items;
    for (WORD i = 0; i < lines && !in.Failed(); ++i) {
        std::u16string item = in.String16(true);
        if (!in.Failed())
            items.push_back(std::move(item));
    }
    return items.empty() ? nullptr : std::make_unique<CSExcelObjectList>(std::move(items));
}

// The regions of a MERGEDCELLS record, appended to out; false when its count overruns the
// record. The sheet keeps a cell for every merged position: areas beyond any real use (a whole
// sheet) are left out.
bool ReadMergedCells(std::span<const BYTE> data, std::vector<CSRange>& out)
{
    biff::Cursor in(data);
    const size_t n = in.U16();
    if (n > in.Remaining() / 8)
        return false;
    for (size_t i = 0; i < n; ++i) {
        const int r1 = in.U16(), r2 = in.U16(), c1 = in.U16(), c2 = in.U16();
        const long long area = (long long)(r2 - r1 + 1) * (c2 - c1 + 1);
        if (r1 <= r2 && c1 <= c2 && c2 <= 255 && area > 1 && area <= kMaxMergeCells)
            out.push_back(CSRange{c1, r1, c2, r2});
    }
    return true;
}

} // namespace

namespace {

// The record's name in a message: "record FONT (0x0031)", or its number alone.
std::u16string RecordName(WORD id)
{
    static const std::pair<WORD, const char16_t*> kNames[] = {
        {biff::kBof, u"BOF"},       {biff::kEof, u"EOF"},         {biff::kContinue, u"CONTINUE"},
        {kFormula, u"FORMULA"},     {kProtect, u"PROTECT"},       {kExternSheet, u"EXTERNSHEET"},
        {kName, u"NAME"},           {kDateMode, u"DATEMODE"},     {kExternName, u"EXTERNNAME"},
        {kFilePass, u"FILEPASS"},   {kFont, u"FONT"},             {kWindow1, u"WINDOW1"},
        {kBoundSheet, u"BOUNDSHEET"}, {kPalette, u"PALETTE"},     {kXf, u"XF"},
        {kSst, u"SST"},             {kSupBook, u"SUPBOOK"},       {kFormat, u"FORMAT"},
        {kDrawingGroup, u"MSODRAWINGGROUP"}, {kDrawing, u"MSODRAWING"}, {kNumber, u"NUMBER"},
        {kLabelSst, u"LABELSST"},   {kLabel, u"LABEL"},           {kRk, u"RK"},
        {kRString, u"RSTRING"},
        {kMulRk, u"MULRK"},         {kMulBlank, u"MULBLANK"},     {kBlank, u"BLANK"},
        {kBoolErr, u"BOOLERR"},     {kString, u"STRING"},         {kRow, u"ROW"},
        {kWindow2, u"WINDOW2"},     {kColInfo, u"COLINFO"},       {kMergeCells, u"MERGECELLS"},
        {kCondFmt, u"CONDFMT"},     {kCf, u"CF"},
    };
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%04X", unsigned(id));
    const std::u16string number(hex, hex + std::strlen(hex));
    for (const auto& [known, name] : kNames)
        if (known == id)
            return std::u16string(u"record ") + name + u" (" + number + u")";
    return u"record " + number;
}

std::u16string Decimal(size_t n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// Why a walk over the stream stopped at `at` before the EOF record that ends `part`.
std::u16string WalkStopped(std::span<const BYTE> stream, size_t at, const char16_t* part)
{
    if (at >= stream.size())
        return u"the stream ends at byte " + Decimal(stream.size()) + u" before " + part + u"'s EOF record";
    if (stream.size() - at < 4)
        return u"the stream ends at byte " + Decimal(stream.size()) + u" inside a record header at byte " + Decimal(at);
    const WORD id = WORD(stream[at] | (stream[at + 1] << 8));
    const size_t length = size_t(stream[at + 2] | (stream[at + 3] << 8));
    return RecordName(id) + u" at byte " + Decimal(at) + u" is cut short: it gives a length of " + Decimal(length) +
           u" where " + Decimal(stream.size() - at - 4) + u" bytes remain";
}

} // namespace

struct CSExcelExchange::ReadContext {
    std::vector<BYTE> image;
    bool biff8 = true;
    // What is wrong with the stream where a read stopped, with the record and its byte offset.
    std::u16string fault;
    void Fault(const biff::Record& rec, const std::u16string& what)
    {
        fault = RecordName(rec.id) + u" at byte " + Decimal(rec.offset) + u" " + what;
    }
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
    void Pass(const biff::Record& rec, const std::u16string& what)
    {
        Pass(RecordName(rec.id) + u" at byte " + Decimal(rec.offset) + u" " + what);
    }
    void PassCell(const biff::Record& rec)
    {
        Pass(rec, u"is cut short: its fields run past its " + Decimal(rec.data.size()) + u" bytes; its cell was passed over");
    }
    // Headers whose length ran past the stream's end, which the walks passed over.
    std::vector<biff::WalkGap> gaps;
    // The gaps from `from` on, each named after `where` ("a chart on sheet One: "), or all.
    void PassGaps(size_t from = 0, const std::u16string& where = {})
    {
        for (size_t i = from; i < gaps.size(); ++i) {
            const biff::WalkGap& g = gaps[i];
            Pass(where + RecordName(g.id) + u" at byte " + Decimal(g.from) + u" gives a length of " + Decimal(g.length) +
                 u" where " + Decimal(image.size() - g.from - 4) + u" bytes remain: bytes " + Decimal(g.from) +
                 u" to " + Decimal(g.to - 1) + u" were passed over");
        }
        gaps.resize(std::min(from, gaps.size()));
    }
    // Where the globals' records end, and the substreams after them in order (found once, for
    // a sheet whose BOUNDSHEET offset does not reach its BOF).
    size_t globalsEnd = 0;
    std::vector<size_t> substreams;
    bool substreamsFound = false;
    size_t SubstreamAt(size_t index);
    bool date1904 = false;
    WORD activeTab = 0;
    std::vector<FontEntry> fonts;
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
    std::vector<SheetEntry> sheets;
    std::vector<NameEntry> names;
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
    std::vector<std::u16string> biff5ExternSheets;
    biff::SharedStrings sst;
    ExcelFormulaTables tables;
    std::vector<COLORREF> palette = ExcelDefaultPalette();
    // The drawing data of the globals and the sheets, loaded once every sheet is read.
    CSExcelDrawingImport drawings;

    // Per sheet.
    CSDoc* sheet = nullptr;
    std::vector<RangeFormula> shared;
    std::vector<RangeFormula> arrays;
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
    void ApplyFont(CSCellFormat& r, const FontEntry& font) const;
    void BuildFormulaTables();
    void DefineNames(CSWorkbook& wb);
    void ApplyPrintNames(CSWorkbook& wb);
    // False when the sheet's substream is cut short (the stream is damaged).
    bool ReadSheet(SheetEntry& entry);
    void ChartSheetPage(biff::RecordWalker walker);
    bool ReadDatasheet(biff::RecordWalker& walker);
    void FormatDefaultMargins();
    void TurnLandscapeMargins();
    bool SheetRecord(const biff::Record& rec, biff::RecordWalker& walker);
    bool ReadValidation(biff::Cursor& in);
    void LineFormat(CSRCFormat& record, size_t xf)
    {
        CSFormat format = *Xf(xf);
        if (!protect)
            format.Engine().ClearLock();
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
    void PlaceMultipleBlank(int row, int col, size_t xf);
    void GatherMerges(size_t offset);
    void PlaceNumber(int row, int col, size_t xf, double v);
    // `array`: the tokens are an array formula's; one that takes an operand element by element
    // keeps the cached result alone.
    void PlaceFormula(int row, int col, size_t xf, std::span<const BYTE> tokens, std::span<const BYTE> trailing,
                      const CCCellValue& cached, bool array = false);
};

CSExcelExchange::CSExcelExchange(std::u16string_view path, CSWorkbook& workbook) : m_path(path), m_workbook(workbook)
{
}

CSExcelExchange::~CSExcelExchange() = default;

void CSExcelExchange::ResetForTesting()
{
    g_renamed = 0;
}

int CSExcelExchange::Read()
{
    std::vector<BYTE> image;
    bool biff8 = true;
    {
        IStorage* stg = nullptr;
        const HRESULT opened = StgOpenStorage(m_path.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &stg);
        if (FAILED(opened) || !stg) {
            // A compound file's header whose structure does not read is a damaged file, not one
            // of another kind.
            if (opened != STG_E_FILEALREADYEXISTS && StgIsStorageFile(m_path.c_str()) == S_OK)
                m_workbook.SetOpenFailureReason(u"its compound file is damaged");
            return 0;
        }
        IStream* stream = nullptr;
        HRESULT found = stg->OpenStream(u"Workbook", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
        if (SUCCEEDED(found) && stream) {
            biff8 = true;
        } else if (const HRESULT book = stg->OpenStream(u"Book", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
                   SUCCEEDED(book) && stream) {
            biff8 = false;
        } else {
            // A stream that is there but does not read (its sectors run off the file).
            if ((found != STG_E_FILENOTFOUND && found != STG_E_PATHNOTFOUND) ||
                (book != STG_E_FILENOTFOUND && book != STG_E_PATHNOTFOUND))
                m_workbook.SetOpenFailureReason(found != STG_E_FILENOTFOUND && found != STG_E_PATHNOTFOUND
                                                    ? u"its Workbook stream is damaged: its sectors do not read"
                                                    : u"its Book stream is damaged: its sectors do not read");
            stg->Release();
            return 0;
        }
        STATSTG st{};
        const bool stated = SUCCEEDED(stream->Stat(&st, STATFLAG_NONAME));
        const bool sized = stated && st.cbSize.QuadPart <= kMaxStream;
        if (sized) {
            // The size is the directory entry's word: the bytes are taken as they arrive.
            const HRESULT read = qvcom::ReadStreamBytes(stream, st.cbSize.QuadPart, image);
            // A stream whose sectors break off is read up to the break, as other programs do.
            if (read == STG_E_DOCFILECORRUPT && !image.empty())
                m_cutShort = true;
            else if (FAILED(read) || image.size() != st.cbSize.QuadPart)
                image.clear();
        }
        stream->Release();
        stg->Release();
        if (!sized || (image.empty() && st.cbSize.QuadPart != 0)) {
            const std::u16string name = biff8 ? u"its Workbook stream" : u"its Book stream";
            const std::u16string size = Decimal(size_t(st.cbSize.QuadPart));
            m_workbook.SetOpenFailureReason(!stated  ? name + u" is damaged: its size does not read"
                                            : !sized ? name + u" is too large to read (" + size + u" bytes)"
                                                     : name + u" is damaged: its " + size + u" bytes do not read");
            return 0;
        }
    }
    const int read = ReadImage(std::move(image), biff8);
    // Of a stream cut short, too little came before the break to be a workbook.
    if (read == 0 && m_cutShort)
        m_workbook.SetOpenFailureReason(u"its workbook stream is cut short");
    return read;
}

int CSExcelExchange::ReadImage(std::vector<BYTE> image, bool biff8)
{
    m_workbook.MakeFormatTablesCurrent();
    BuildAppPalettes();
    ReadContext c;
    c.image = std::move(image);
    c.biff8 = biff8;
    // Messages name the stream as the file does (BIFF8 records may come in a "Book" stream).
    const std::u16string stream = biff8 ? u"its Workbook stream" : u"its Book stream";
    // The first record is a BOF, or at least a BOF's 16 bytes under another id.
    if (c.image.size() < 4) {
        m_workbook.SetOpenFailureReason(stream + u" is cut short: " + Decimal(c.image.size()) +
                                        u" bytes, fewer than a record header");
        return 0;
    }
    const bool bof = c.image[0] == 0x09 && c.image[1] == 0x08;
    // A first record that is not a BOF (nor a BOF's 16 bytes under another id) is passed over
    // when the globals after it read; when they do not, it is what the message names.
    std::u16string noBof;
    if (!bof && (c.image[2] | (c.image[3] << 8)) != 16)
        noBof = u"it starts with " + RecordName(WORD(c.image[0] | (c.image[1] << 8))) + u", not a BOF";
    // The BOF's version decides the layouts; some writers put BIFF8 records in a "Book" stream.
    if (bof && c.image.size() >= 6)
        c.biff8 = (c.image[4] | (c.image[5] << 8)) == 0x0600;
    c.tables.biff8 = c.biff8;

    // FILEPASS is found before anything reaches the model; a stream encrypted under the default
    // password is decrypted in place and reads as any other.
    {
        biff::RecordWalker w(c.image, 0);
        biff::Record rec;
        w.Next(rec);
        while (w.Next(rec) && rec.id != biff::kEof)
            if (rec.id == kFilePass) {
                if (c.biff8 && biff::DecryptWithDefaultPassword(c.image, rec.offset))
                    break;
                if (biff::DeobfuscateWithDefaultPassword(c.image, rec.offset, c.biff8))
                    break;
                CString text;
                if (!text.LoadString(CSMSG_EXCEL_ENCRYPTED) || text.IsEmpty())
                    text = u"This workbook is protected by a password and cannot be opened.";
                AfxMessageBox(text, MB_OK);
                return -1;
            }
    }
    // Globals whose records stop before their EOF (a stream cut short, a record past its end)
    // still open the sheets they name that the stream reaches.
    const bool globals = c.ReadGlobals();
    if (!noBof.empty())
        c.Pass(noBof + u"; the records after it were read");
    c.PassGaps();
    if (!globals) {
        const bool reached = std::any_of(c.sheets.begin(), c.sheets.end(), [&c](const SheetEntry& e) {
            return (e.type == 0 || e.type == 2) && e.offset < c.image.size();
        });
        if (!reached) {
            m_workbook.SetOpenFailureReason(stream + u" is damaged: " + (noBof.empty() ? c.fault : noBof));
            return 0;
        }
        if (!m_cutShort)
            c.Pass(u"the workbook's records stop: " + c.fault + u"; the sheets they name were read");
        c.globalsEnd = c.image.size();
    }
    // Column widths count the first font's digits with their fraction, as a column prints (Arial
    // 10: 7.41 px at 96 dpi; the screen's whole 7 made every column narrower on paper), at the
    // font's own size (a 9.5 pt font measured at 10 made every column 5 % wide).
    if (!c.fonts.empty() && !c.fonts[0].name.empty() && c.fonts[0].height >= 20) {
        HDC dc = GetDC(nullptr);
        const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
        if (dc)
            ReleaseDC(nullptr, dc);
        c.digitWidth = MeasureExactDigitWidth(dpi, c.fonts[0].name, c.fonts[0].height / 20.0);
        // The screen's advance is the digit rounded to whole pixels (Arial 12's 8.87 px is 9).
        c.wholeDigitWidth = std::max(1, int(std::lround(c.digitWidth)));
        c.screenDpi = dpi > 0 ? dpi : 96;
    }

    // Serials stay as stored: the workbook counts them in the file's date system.
    m_workbook.SetDate1904(c.date1904);

    // The worksheets and chart sheets become the program's sheets; names the workbook cannot
    // take are made valid, and a name taken twice gets the renaming too.
    std::vector<SheetEntry*> worksheets, unreached;
    for (SheetEntry& e : c.sheets)
        if ((e.type == 0 || e.type == 2) && e.offset < c.image.size())
            worksheets.push_back(&e);
        else if ((e.type == 0 || e.type == 2) && !m_cutShort)
            unreached.push_back(&e);
    if (worksheets.empty()) {
        m_workbook.SetOpenFailureReason(u"it holds no worksheet or chart sheet that " + stream + u" reaches");
        return 0;
    }
    if (worksheets.size() > size_t(CSWorkbook::kMaxSheets)) {
        m_workbook.SetOpenFailureReason(u"it holds " + Decimal(worksheets.size()) + u" sheets, more than the " +
                                        Decimal(size_t(CSWorkbook::kMaxSheets)) + u" a workbook takes");
        return 0;
    }
    m_workbook.InitSheets(int(worksheets.size()));
    std::vector<std::u16string> used;
    for (size_t k = 0; k < worksheets.size(); ++k) {
        SheetEntry& e = *worksheets[k];
        e.program = int(k);
        std::u16string name = e.name;
        auto taken = [&](const std::u16string& n) {
            for (const auto& u : used)
                if (lstrcmpiW(u.c_str(), n.c_str()) == 0)
                    return true;
            return false;
        };
        // The workbook takes no blank in a sheet name; a leading digit gets "_" in front.
        if (!CCSheet::IsValidSheetName(name) || name.find(u' ') != std::u16string::npos)
            name = MakeValidSheetName(name, false);
        if (!name.empty() && name[0] >= u'0' && name[0] <= u'9')
            name = (u"_" + name).substr(0, 31);
        // Each round adds a new number, so a free name comes.
        while (taken(name))
            name = MakeValidSheetName(name, true);
        used.push_back(name);
        e.name = name;
    }
    for (size_t k = 0; k < worksheets.size(); ++k) {
        const int n = int(k);
        m_workbook.GetSheet(n);
        m_workbook.RenameSheet(n, u"\x01tmp" + std::u16string(1, char16_t(u'A' + k % 26)) +
                                      std::u16string(size_t(k / 26), u'z'));
    }
    for (size_t k = 0; k < worksheets.size(); ++k) {
        m_workbook.RenameSheet(int(k), worksheets[k]->name);
        m_workbook.GetSheet(int(k))->SetShown(worksheets[k]->state == 0);
    }
    // The sheets that calculate automatically queue nothing while they fill: their formulas are
    // calculated once when every sheet is read, those using later cells and other sheets too.
    CCLoad loading;
    for (size_t k = 0; k < worksheets.size(); ++k)
        if (CSDoc* s = m_workbook.GetSheet(int(k)); s && s->IsAutoCalc())
            loading.Add(*s);
    c.BuildFormulaTables();
    c.BuildFormats();
    c.DefineNames(m_workbook);
    for (SheetEntry* e : worksheets) {
        c.sheet = m_workbook.GetSheet(e->program);
        // A sheet whose records stop (at the break of a stream cut short, or damaged) keeps what
        // comes before.
        const bool read = c.ReadSheet(*e);
        c.PassGaps();
        if (!read && !m_cutShort)
            c.Pass(u"the records of sheet " + e->name + u" are damaged: " + c.fault +
                   u"; what comes before was read");
    }
    c.ApplyPrintNames(m_workbook);
    for (const SheetEntry* e : unreached)
        c.Pass(u"sheet " + e->name + u": its BOUNDSHEET record points at byte " + Decimal(e->offset) +
               u", past the stream's end");
    loading.Finish();
    // So do the charts, before the drawings whose frames they fill.
    chartimport::PlaceCharts(c.charts);
    // The drawings go into their sheets once every cell (and comment) is there.
    c.drawings.Load(m_workbook, c.fonts, [&c](int index) { return c.ColourOf(index); });
    if (c.drawings.Damaged())
        c.Pass(u"the drawing records are damaged: the shapes from the damage on were passed over");
    // The active tab counts every sheet of the file; map it onto the worksheets.
    int active = 0;
    // A file's active sheet beyond the break of a stream cut short, or one whose records do not
    // begin where they should, gives way to the first sheet.
    if (c.activeTab < c.sheets.size() && c.sheets[c.activeTab].offset < c.image.size() &&
        c.sheets[c.activeTab].begun) {
        for (size_t i = c.activeTab + 1; i-- > 0;)
            if (c.sheets[i].program >= 0) {
                active = c.sheets[i].program;
                break;
            }
    }
    if (!m_workbook.GetSheet(active)->IsShown())
        for (int i = 0; i < m_workbook.GetSheetCount(); ++i)
            if (m_workbook.GetSheet(i)->IsShown()) {
                active = i;
                break;
            }
    m_workbook.SetActiveSheet(active);
    c.PassGaps();
    if (m_cutShort || c.passedCount > 0) {
        std::u16string text = m_cutShort ? u"The workbook stream of the file is cut short (its sectors break off); "
                                           u"what comes before the break was opened."
                                         : u"The workbook stream of the file is damaged; what is intact was opened.";
        if (c.passedCount > 0) {
            text += u" Passed over: ";
            for (size_t i = 0; i < c.passed.size(); ++i)
                text += (i ? u"; " : u"") + c.passed[i];
            if (c.passedCount > c.passed.size())
                text += u"; and " + Decimal(c.passedCount - c.passed.size()) + u" more";
            text += u".";
        }
        // What was passed over is not in what is shown or printed.
        qvmfc::ReportContentLeftOut(text);
    }
    return 1;
}

bool CSExcelExchange::ReadContext::ReadGlobals()
{
    biff::RecordWalker w(image, 0);
    biff::Record rec;
    if (!w.Next(rec)) {
        fault = WalkStopped(image, 0, u"the workbook");
        return false;
    }
    w.PassDamageInto(&gaps);
    bool ended = false;
    while (w.Next(rec)) {
        biff::Cursor in(rec.data);
        switch (rec.id) {
        case biff::kEof:
            ended = true;
            break;
        case kDateMode:
            date1904 = in.U16() == 1;
            break;
        case kDrawingGroup:
            if (biff8)
                drawings.Gather(rec.data, w);
            break;
        case kDrawingSelection:
            if (biff8)
                drawings.GatherSelection(rec.data, w);
            break;
        case kWindow1:
            in.Skip(10);
            activeTab = in.U16();
            break;
        case kFont: {
            FontEntry f;
            f.height = in.U16();
            f.options = in.U16();
            f.colour = in.U16();
            f.weight = in.U16();
            f.escapement = in.U16();
            f.underline = in.U8();
            f.family = in.U8();
            f.charset = in.U8();
            in.U8();
            f.name = in.String8(biff8);
            // Font index 4 does not exist.
            if (fonts.size() == 4)
                fonts.emplace_back();
            fonts.push_back(std::move(f));
            break;
        }
        case kFormat: {
            const int index = in.U16();
            std::u16string code = biff8 ? in.String16(true) : in.String8(false);
            if (!in.Failed())
                formats[index] = std::move(code);
            break;
        }
        case kXf:
            // A short XF keeps its place (cells count the XFs) with the default format.
            if (rec.data.size() < (biff8 ? 20u : 16u)) {
                static constexpr BYTE kDefaultXf[20] = {};
                Pass(rec, u"holds " + Decimal(rec.data.size()) + u" bytes, fewer than an XF's " +
                              Decimal(biff8 ? 20u : 16u) + u"; its cells have the default format");
                xfRecords.push_back(std::span<const BYTE>(kDefaultXf, biff8 ? 20u : 16u));
                break;
            }
            xfRecords.push_back(rec.data);
            break;
        case kPalette: {
            size_t n = in.U16();
            if (n > in.Remaining() / 4) {
                Pass(rec, u"counts " + Decimal(n) + u" colours and holds " + Decimal(in.Remaining() / 4) +
                              u"; those it holds were read");
                n = in.Remaining() / 4;
            }
            palette.clear();
            for (size_t i = 0; i < n; ++i) {
                const BYTE r = in.U8(), g = in.U8(), b = in.U8();
                in.U8();
                palette.push_back(RGB(r, g, b));
            }
            break;
        }
        case kBoundSheet: {
            SheetEntry e;
            e.offset = in.U32();
            e.state = in.U8();
            e.type = in.U8();
            e.name = in.String8(biff8);
            // A sheet whose name is cut short keeps what was read of it.
            if (rec.data.size() >= 6)
                sheets.push_back(std::move(e));
            break;
        }
        case kSst: {
            std::vector<std::span<const BYTE>> segs{rec.data};
            while (w.PeekId() == biff::kContinue && w.Next(rec))
                segs.push_back(rec.data);
            sst.Read(segs);
            break;
        }
        case kName: {
            NameEntry n;
            n.options = in.U16();
            in.U8();
            const size_t length = in.U8();
            const size_t cce = in.U16();
            in.U16();
            n.sheet = in.U16();
            in.Skip(4);
            if (biff8) {
                n.name = in.UnicodeBody(length);
            } else {
                for (BYTE b : in.Take(length))
                    n.name += biff::FromCp1252(b);
            }
            n.tokens = in.Take(cce);
            n.trailing = in.Take(in.Remaining());
            names.push_back(std::move(n));
            break;
        }
        case kSupBook: {
            SupBook s;
            const size_t count = in.U16();
            if (rec.data.size() == 4) {
                // The workbook's own (0x0401) or the add-ins' (0x3A01), which holds no sheets.
                s.self = rec.data[2] == 0x01 && rec.data[3] == 0x04;
            } else {
                in.String16(true);
                for (size_t i = 0; i < count && !in.Failed(); ++i)
                    s.sheetNames.push_back(in.String16(true));
            }
            supbooks.push_back(std::move(s));
            break;
        }
        case kExternSheet:
            if (biff8) {
                size_t count = in.U16();
                if (count > in.Remaining() / 6) {
                    Pass(rec, u"counts " + Decimal(count) + u" references and holds " + Decimal(in.Remaining() / 6) +
                                  u"; those it holds were read");
                    count = in.Remaining() / 6;
                }
                for (size_t i = 0; i < count; ++i) {
                    Xti x;
                    x.book = in.U16();
                    x.first = short(in.U16());
                    x.last = short(in.U16());
                    xtis.push_back(x);
                }
            } else {
                const size_t n = in.U8();
                std::u16string text;
                for (BYTE b : in.Take(std::min(n, in.Remaining())))
                    text += biff::FromCp1252(b);
                biff5ExternSheets.push_back(text);
            }
            break;
        case kExternName: {
            const WORD options = in.U16();
            in.Skip(4);
            std::u16string name;
            if (!(options & 0x18))
                name = biff8 ? in.String8(true) : in.String8(false);
            if (biff8) {
                if (!supbooks.empty())
                    supbooks.back().externNames.push_back(name);
            } else {
                tables.externNames.push_back(name);
            }
            break;
        }
        default:
            break;
        }
        // A record that does not hold its own fields keeps what was read of it (a FORMAT none:
        // its cells show General).
        if (in.Failed())
            Pass(rec, u"is cut short: its fields run past its " + Decimal(rec.data.size()) + u" bytes" +
                          (rec.id == kFormat                                 ? u"; its cells show General"
                           : rec.id == kBoundSheet && rec.data.size() < 6 ? u"; it was passed over"
                                                                           : u"; what it holds was read"));
        if (ended) {
            globalsEnd = w.Position();
            return true;
        }
    }
    fault = WalkStopped(image, w.Position(), u"the workbook");
    return false;
}

size_t CSExcelExchange::ReadContext::SubstreamAt(size_t index)
{
    if (!substreamsFound) {
        substreamsFound = true;
        std::vector<biff::WalkGap> passedAgain;
        biff::RecordWalker w(image, globalsEnd);
        w.PassDamageInto(&passedAgain);
        biff::Record rec;
        size_t depth = 0;
        while (w.Next(rec)) {
            if (rec.id == biff::kBof) {
                if (depth++ == 0)
                    substreams.push_back(rec.offset);
            } else if (rec.id == biff::kEof && depth > 0) {
                --depth;
            }
        }
    }
    return index < substreams.size() ? substreams[index] : image.size();
}

void CSExcelExchange::ReadContext::BuildFormulaTables()
{
    std::vector<std::u16string> byIndex;
    for (const SheetEntry& e : sheets)
        byIndex.push_back(e.program >= 0 ? e.name : std::u16string());
    tables.biff5Sheets = byIndex;
    for (const SupBook& b : supbooks) {
        if (b.self && tables.selfBook < 0)
            tables.selfBook = int(tables.bookNames.size());
        tables.bookNames.push_back(b.externNames);
    }
    for (const Xti& x : xtis) {
        tables.xtiBook.push_back(size_t(x.book) < supbooks.size() ? x.book : -1);
        std::u16string name;
        if (size_t(x.book) < supbooks.size() && supbooks[size_t(x.book)].self && x.first == x.last && x.first >= 0 &&
            size_t(x.first) < byIndex.size())
            name = byIndex[size_t(x.first)];
        tables.sheetNames.push_back(name);
    }
    for (const NameEntry& n : names)
        tables.definedNames.push_back((n.options & 0x20) ? std::u16string() : n.name);
    // A name the workbook will not define (a macro's, a hidden one, one whose formula does not
    // translate, one naming such a name) is no operand: the engine would show #NAME? for a formula
    // naming it, which keeps its cached value instead.
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < names.size(); ++i) {
            if (tables.definedNames[i].empty())
                continue;
            CSExcelFormulaDecoder decoder(0, 0, tables);
            std::u16string text;
            if (names[i].options == 0 && decoder.Decode(names[i].tokens, names[i].trailing, text) == 0)
                continue;
            tables.definedNames[i].clear();
            changed = true;
        }
    }
}

void CSExcelExchange::ReadContext::DefineNames(CSWorkbook& wb)
{
    for (size_t i = 0; i < names.size(); ++i) {
        const NameEntry& n = names[i];
        if (n.options != 0 || n.name.empty())
            continue;
        CSExcelFormulaDecoder decoder(0, 0, tables);
        std::u16string text;
        bool defined = decoder.Decode(n.tokens, n.trailing, text) == 0;
        if (defined) {
            CSDoc* first = wb.GetSheet(0);
            cells::CLCTXSwitch sw(*first->ctx(), cells::invariant_LCTX);
            defined = wb.AddNameForReference(n.name, text);
        }
        // A name the workbook drops (its formula is no area, as OFFSET(...) or one naming a name
        // dropped before) is no operand either: a formula naming it keeps its cached value.
        if (!defined && i < tables.definedNames.size())
            tables.definedNames[i].clear();
    }
}

namespace {

// The areas a built-in name's tokens list (references and areas, alone or joined by unions);
// empty when the tokens hold anything else. A 3-D one whose sheet is not of this workbook
// (`ownSheet` says, from its EXTERNSHEET index) is left out: another workbook's area is no page
// of this one.
std::vector<CSRange> NamedAreas(std::span<const BYTE> tokens, bool biff8, const std::function<bool(int)>& ownSheet)
{
    std::vector<CSRange> areas;
    biff::Cursor in(tokens);
    auto row = [&] { return int(biff8 ? in.U16() : in.U16() & 0x3FFF); };
    auto col = [&] { return int(biff8 ? in.U16() & 0x00FF : in.U8()); };
    auto area = [&] {
        const int r1 = row(), r2 = row(), c1 = col(), c2 = col();
        areas.push_back(CSRange{std::min(c1, c2), std::min(r1, r2), std::max(c1, c2), std::max(r1, r2)});
    };
    auto ref = [&] {
        const int r = row(), c = col();
        areas.push_back(CSRange{c, r, c, r});
    };
    while (in.Remaining() > 0 && !in.Failed()) {
        const BYTE ptg = in.U8();
        const BYTE base = (ptg & 0x60) ? BYTE((ptg & 0x1F) | 0x20) : ptg;
        switch (base) {
        case 0x10: // union
        case 0x15: // parentheses
            break;
        case 0x29: // a reference expression: its tokens follow
            in.U16();
            break;
        case 0x26: // the same, with its areas cached after the formula
            in.Skip(4);
            in.U16();
            break;
        case 0x24:
            ref();
            break;
        case 0x25:
            area();
            break;
        case 0x3A:
        case 0x3B: {
            int xti = -1;
            if (biff8)
                xti = in.U16();
            else
                in.Skip(14);
            const size_t before = areas.size();
            if (base == 0x3A)
                ref();
            else
                area();
            if (biff8 && !ownSheet(xti))
                areas.resize(before);
            break;
        }
        default:
            return {};
        }
    }
    if (in.Failed())
        return {};
    return areas;
}

} // namespace

// A sheet's built-in Print_Area and Print_Titles names: what its pages print and the rows and
// columns each page repeats.
void CSExcelExchange::ReadContext::ApplyPrintNames(CSWorkbook& wb)
{
    for (const NameEntry& n : names) {
        if (!(n.options & 0x20) || n.name.size() != 1 || (n.name[0] != 0x06 && n.name[0] != 0x07) || n.sheet == 0 ||
            n.sheet > sheets.size() || sheets[n.sheet - 1].program < 0)
            continue;
        CSDoc* target = wb.PeekSheet(sheets[n.sheet - 1].program);
        // An index without its EXTERNSHEET entry, or one naming no SUPBOOK, is taken for this
        // workbook's: a writer that leaves those tables out means its own sheets.
        const std::vector<CSRange> areas = NamedAreas(n.tokens, biff8, [this](int xti) {
            if (xti < 0 || size_t(xti) >= xtis.size())
                return true;
            const size_t book = size_t(xtis[size_t(xti)].book);
            return book >= supbooks.size() || supbooks[book].self;
        });
        if (!target || areas.empty())
            continue;
        if (n.name[0] == 0x06) {
            CSRangeNode list(target, areas[0]);
            for (size_t i = 1; i < areas.size(); ++i)
                list.Append(target, areas[i]);
            target->SetPrintRangesFromList(list);
            continue;
        }
        // Whole rows and whole columns, wherever they start: a window's frozen panes beside
        // them stay the screen's.
        std::optional<std::pair<int, int>> columns, rows;
        for (const CSRange& a : areas) {
            if (a.left == 0 && a.right >= 255)
                rows = std::pair(a.top, a.bottom);
            else if (a.top == 0 && a.bottom >= 65535)
                columns = std::pair(a.left, a.right);
        }
        if (columns || rows)
            target->SetPrintTitles(columns, rows);
    }
}

void CSExcelExchange::ReadContext::BuildFormats()
{
    xfs.clear();
    for (auto xf : xfRecords)
        xfs.push_back(XfToFormat(xf));
    unlockedXfs = xfs;
    for (CSFormat& f : unlockedXfs)
        f.Engine().ClearLock();
}

CSFormat CSExcelExchange::ReadContext::XfToFormat(std::span<const BYTE> xf)
{
    biff::Cursor in(xf);
    CSFormat f;
    CSCellFormat& r = f.Record();
    const WORD fontIndex = in.U16();
    const WORD formatIndex = in.U16();
    const WORD type = in.U16();
    const BYTE align = in.U8();

    // Number format: the FORMAT text read into the engine's structured form (a colour it names
    // becomes the text colour); the text itself stays with it where the structured form would
    // print differently, so no literal or section is lost. Else the engine's built-in ones.
    CCNumberFormat nf;
    const auto found = formats.find(formatIndex);
    const std::u16string text = found != formats.end() ? found->second : std::u16string(calcxls::BuiltInFormatCode(formatIndex));
    if (!text.empty()) {
        CSNumberFormatParser parser(text);
        parser.SetTarget(&f);
        parser.ParseNumberFormat();
        nf = parser.GetResult();
        if (nf.convertToFormatString(&cells::invariant_LCTX) != text)
            nf.setCustomFormat(text);
    } else {
        nf = getBuiltInNumberFormat(formatIndex);
    }
    if (formatIndex != 0)
        f.Engine().SetNumberFormat(nf);

    // A style XF gives its font as a cell XF does: cells that point at one directly (some
    // writers give every cell XF 0) show in it, not in the program's default font.
    if (fontIndex < fonts.size() && fontIndex != 4)
        ApplyFont(r, fonts[fontIndex]);
    if (type & 0x1)
        f.Engine().SetLock(TRUE);
    if (type & 0x2)
        f.Engine().SetHide(TRUE);

    const int h = align & 7;
    if (h != 0)
        r.SetHAlign((h - 1) % 4);
    const int v = (align >> 4) & 7;
    if (v <= 3)
        r.SetVAlign(v);
    r.SetWrap(align & 0x8);

    int styles[4], colours[4], pattern, patternColour, backColour;
    if (biff8) {
        in.Seek(10);
        const WORD b = in.U16();
        const WORD lr = in.U16();
        const DWORD tb = in.U32();
        const WORD fill = in.U16();
        styles[0] = b & 0xF, styles[2] = (b >> 4) & 0xF, styles[1] = (b >> 8) & 0xF, styles[3] = (b >> 12) & 0xF;
        colours[0] = lr & 0x7F, colours[2] = (lr >> 7) & 0x7F, colours[1] = tb & 0x7F, colours[3] = (tb >> 7) & 0x7F;
        pattern = int(tb >> 26);
        patternColour = fill & 0x7F;
        backColour = (fill >> 7) & 0x7F;
    } else {
        in.Seek(8);
        const WORD fill = in.U16();
        const WORD bottom = in.U16();
        const WORD tlr = in.U16();
        const WORD lrc = in.U16();
        patternColour = fill & 0x7F;
        backColour = (fill >> 7) & 0x3F;
        pattern = bottom & 0x3F;
        styles[3] = (bottom >> 6) & 7, colours[3] = (bottom >> 9) & 0x7F;
        styles[1] = tlr & 7, styles[0] = (tlr >> 3) & 7, styles[2] = (tlr >> 6) & 7, colours[1] = (tlr >> 9) & 0x7F;
        colours[0] = lrc & 0x7F, colours[2] = (lrc >> 7) & 0x7F;
    }
    const int fillColour = pattern == 1 ? patternColour : backColour;
    if (pattern != 0 && IsPaletteIndex(fillColour))
        r.SetBackground(ExactAppPaletteIndex(ColourOf(fillColour)));
    for (int side = 0; side < 4; ++side) {
        if (styles[side] == 0 || styles[side] > 13)
            continue;
        const int s = calcxls::ProgramLineStyle(styles[side]);
        switch (side) {
        case 0: r.SetLeftBorder(s); break;
        case 1: r.SetTopBorder(s); break;
        case 2: r.SetRightBorder(s); break;
        default: r.SetBottomBorder(s); break;
        }
        if (IsPaletteIndex(colours[side])) {
            r.SetBorderColor(side, ExactAppBorderColourIndex(ColourOf(colours[side])));
        }
    }
    return f;
}

void CSExcelExchange::ReadContext::ApplyFont(CSCellFormat& r, const FontEntry& font) const
{
    if (!font.name.empty()) {
        r.fontIndex = FindOrAddFontIndex(font.name);
        r.flags |= CSCF_FONT;
    }
    r.size = BYTE(std::clamp(font.height / 20, 1, 255));
    r.flags |= CSCF_SIZE;
    r.charSet = font.charset;
    r.flags |= CSCF_CHARSET;
    r.SetBold(font.weight >= 700);
    r.SetItalic(font.options & 0x2);
    r.SetUnderline(font.underline != 0);
    r.SetStrikeout(font.options & 0x8);
    if (IsPaletteIndex(font.colour))
        r.SetTextColor(ExactAppPaletteIndex(ColourOf(font.colour)));
}

void CSExcelExchange::ReadContext::Place(int row, int col, size_t xfIndex, const CCCellValue* value,
                                         std::span<const biff::FormatRun> runs)
{
    const CSFormat* xf = Xf(xfIndex);
    if (!xf || row > 65535 || col > 255)
        return;
    // Cells of an unprotected sheet arrive unlocked.
    CSFormat format = protect ? *xf : unlockedXfs[xfIndex];
    KeepOwnFormat(format, row, col);
    // The XF's general alignment is its own too: the value's kind aligns it, not a centred
    // column or row (a left text of a centred column printed centred, its start cut off).
    if (value && !value->IsEmpty() && !format.Record().IsSet(CSCF_HALIGN)) {
        const CSRCFormat* rowRec = sheet->GetRowRecord(row);
        const CSRCFormat* colRec = sheet->GetColumnRecord(col);
        if ((rowRec && rowRec->Record().IsSet(CSCF_HALIGN)) || (colRec && colRec->Record().IsSet(CSCF_HALIGN)) ||
            sheet->GetDefaultRecord().Record().IsSet(CSCF_HALIGN))
            format.Record().SetHAlign(value->IsNumber() ? 2 : value->IsError() ? 1 : 0);
    }
    if (!runs.empty() && value && value->IsText() && xfIndex < xfRecords.size() && xfRecords[xfIndex].size() >= 2) {
        const int cellFont = xfRecords[xfIndex][0] | (xfRecords[xfIndex][1] << 8);
        const int font = biff::DominantRunFont(value->GetText().view(), runs, cellFont);
        if (font >= 0 && size_t(font) < fonts.size() && font != 4) {
            const FontEntry& run = fonts[size_t(font)];
            ApplyFont(format.Record(), run);
            // A run in the automatic colour drops the colour the cell's own font gave.
            if (!IsPaletteIndex(run.colour) && size_t(cellFont) < fonts.size() && IsPaletteIndex(fonts[size_t(cellFont)].colour))
                format.Record().flags &= ~CSCF_TEXTCOLOR;
        }
    }
    CSCell* cell = sheet->GetOrCreateCell(WORD(row), BYTE(col));
    cells::CTX& ctx = *sheet->ctx();
    if (value)
        cell->SetValueAndApplyFormat(ctx, *value, format);
    else
        cell->ApplyFormat(ctx, format);
}

void CSExcelExchange::ReadContext::PlaceMultipleBlank(int row, int col, size_t xfIndex)
{
    const CSFormat* xf = Xf(xfIndex);
    if (!xf || row > 65535 || col > 255)
        return;
    // A blank inside a merged region formats the region's anchor, which the region shows.
    if (const auto anchor = mergeAnchors.find(DWORD(row) << 8 | DWORD(col)); anchor != mergeAnchors.end()) {
        row = int(anchor->second >> 8);
        col = int(anchor->second & 0xFF);
    }
    const bool existed = sheet->FindCell(WORD(row), BYTE(col)) != nullptr;
    CSCell* cell = sheet->GetOrCreateCell(WORD(row), BYTE(col));
    cells::CTX& ctx = *sheet->ctx();
    // The cell's own attributes win over the blank's: the covered blanks of a region add only
    // what its anchor leaves open. The shared entry stays as it was for the cells after.
    CSFormat format = protect ? *xf : unlockedXfs[xfIndex];
    KeepOwnFormat(format, row, col);
    CSFormat own;
    cell->GetFormat(own);
    if (!own.Engine().IsEmpty() || own.Record().flags != 0)
        format.Merge(own);
    if (existed) {
        // A cell's XF always names its font, but the cell keeps no copy of what its column or
        // row gives alike: the font it shows stays, whatever the blank's XF names.
        constexpr DWORD kFont = CSCF_FONT | CSCF_SIZE | CSCF_CHARSET | CSCF_BOLD | CSCF_ITALIC | CSCF_UNDERLINE |
                                CSCF_STRIKEOUT | CSCF_TEXTCOLOR;
        CSFormat shown;
        cell->GetDisplayFormat(shown, false);
        CSCellFormat font = shown.Record();
        font.flags &= kFont;
        format.Record().Merge(font);
    }
    cell->ApplyFormat(ctx, format);
}

void CSExcelExchange::ReadContext::GatherMerges(size_t offset)
{
    mergeAnchors.clear();
    std::vector<CSRange> merges;
    // Only cells that multiple-blank records name need an anchor, so a region over the whole
    // sheet costs no more than its blanks.
    std::vector<DWORD> blanks;
    biff::RecordWalker w(image, offset);
    biff::Record rec;
    // Depth 1 is the sheet's own substream; embedded chart substreams lie deeper.
    int depth = 0;
    while (w.Next(rec)) {
        if (rec.id == biff::kBof) {
            ++depth;
        } else if (rec.id == biff::kEof && --depth <= 0) {
            break;
        } else if (depth == 1 && rec.id == kMergeCells) {
            (void)ReadMergedCells(rec.data, merges);
        } else if (depth == 1 && rec.id == kMulBlank && rec.data.size() >= 6) {
            biff::Cursor in(rec.data);
            const DWORD row = in.U16();
            const DWORD first = in.U16();
            const size_t count = (rec.data.size() - 6) / 2;
            for (DWORD col = first; col < first + count && col <= 255 && row <= 65535; ++col)
                blanks.push_back(row << 8 | col);
        }
    }
    if (merges.empty() || blanks.empty())
        return;
    std::sort(blanks.begin(), blanks.end());
    blanks.erase(std::unique(blanks.begin(), blanks.end()), blanks.end());
    for (const CSRange& m : merges) {
        if (m.top < 0 || m.left < 0 || m.bottom > 65535 || m.right > 255 || m.top > m.bottom || m.left > m.right)
            continue;
        const DWORD anchor = DWORD(m.top) << 8 | DWORD(m.left);
        // Steps from blank to blank inside the region, jumping over the rows' parts outside it.
        DWORD key = anchor;
        for (auto it = std::lower_bound(blanks.begin(), blanks.end(), key);
             it != blanks.end() && int(*it >> 8) <= m.bottom; it = std::lower_bound(it, blanks.end(), key)) {
            const int row = int(*it >> 8), col = int(*it & 0xFF);
            if (col < m.left) {
                key = DWORD(row) << 8 | DWORD(m.left);
            } else if (col > m.right) {
                key = DWORD(row + 1) << 8 | DWORD(m.left);
            } else {
                mergeAnchors.emplace(*it, anchor);
                key = *it + 1;
            }
        }
    }
}

void CSExcelExchange::ReadContext::PlaceNumber(int row, int col, size_t xfIndex, double v)
{
    const CSFormat* xf = Xf(xfIndex);
    if (!xf)
        return;
    if (!std::isfinite(v))
        v = 0;
    CCCellValue value(v);
    Place(row, col, xfIndex, &value);
}

void CSExcelExchange::ReadContext::PlaceFormula(int row, int col, size_t xfIndex, std::span<const BYTE> tokens,
                                                std::span<const BYTE> trailing, const CCCellValue& cached, bool array)
{
    if (!Xf(xfIndex) || row > 65535 || col > 255)
        return;
    CSExcelFormulaDecoder decoder(BYTE(col), WORD(row), tables);
    decoder.SetArrayFormula(array);
    std::u16string text;
    CCFormula* formula = nullptr;
    cells::CTX& ctx = *sheet->ctx();
    // The engine gives a formula one value, taking an area by implicit intersection where an
    // array formula takes its elements one by one (IF over a range inside SUM or MIN): such a
    // formula would calculate wrongly, so its cell keeps what the file's program calculated.
    if (decoder.Decode(tokens, trailing, text) == 0 && !(array && decoder.HadArrayOperand())) {
        cells::CLCTXSwitch sw(ctx, cells::invariant_LCTX);
        formula = ParseFormula(ctx, text.c_str());
    }
    Place(row, col, xfIndex, &cached);
    if (formula) {
        CSCell* cell = sheet->GetOrCreateCell(WORD(row), BYTE(col));
        cell->SetFormula(ctx, formula);
    }
}

bool CSExcelExchange::ReadContext::ReadSheet(SheetEntry& entry)
{
    shared.clear();
    arrays.clear();
    notes.clear();
    objectIds.clear();
    lastObject = -1;
    lastNote = nullptr;
    protect = false;
    window2 = 0;
    paneCols = paneRows = 0;
    standardWidth = false;
    chartsPlaced = 0;
    conditions = ConditionGroup{};
    conditionCells = 0;
    biff::RecordWalker w(image, entry.offset);
    biff::Record rec;
    const bool walked = w.Next(rec);
    if (!walked || rec.id != biff::kBof || rec.data.size() < 4) {
        fault = !walked ? WalkStopped(image, entry.offset, u"the sheet")
                        : u"its BOUNDSHEET record points at byte " + Decimal(entry.offset) + u", where " +
                              RecordName(rec.id) + u" stands, not the sheet's BOF";
        // The sheet's substream in its place in the stream's order, as other programs read it.
        const size_t at = SubstreamAt(size_t(&entry - sheets.data()));
        w = biff::RecordWalker(image, at);
        if (at == entry.offset || !w.Next(rec) || rec.id != biff::kBof || rec.data.size() < 4) {
            entry.begun = false;
            return false;
        }
        Pass(u"sheet " + entry.name + u": " + fault + u"; its records were read from byte " + Decimal(at) +
             u", where its place in the stream's order is");
    }
    w.PassDamageInto(&gaps);
    // A chart sheet's chart is placed on its sheet, which becomes a chart sheet; a dialog sheet
    // shares the worksheet type and arrives empty.
    const WORD kind = WORD(rec.data[2] | (rec.data[3] << 8));
    if (kind == 0x0020) {
        ChartSheetPage(w);
        CSChartImportInput in = ChartInput();
        in.chartSheet = true;
        const size_t gapsBefore = gaps.size();
        const bool read = chartimport::ImportChart(w, in, &charts);
        PassGaps(gapsBefore, u"the chart of sheet " + entry.name + u": ");
        if (read)
            return true;
        fault = u"the chart's records after byte " + Decimal(entry.offset) + u" are damaged or cut short";
        return false;
    }
    if (kind == 0x8000) {
        if (ReadDatasheet(w))
            return true;
        fault = WalkStopped(image, w.Position(), u"the sheet");
        return false;
    }
    if (kind != 0x0010)
        return true;
    GatherMerges(entry.offset);
    // The printed page shows gridlines and headings only where PRINTGRIDLINES and
    // PRINTHEADERS ask for them, and error values unless SETUP says blank. The format has no
    // way to ask for pages that print nothing: they are left out, as its sheets were made to print.
    SSPrintViewOptions& printed = sheet->OwnPrintOptions();
    printed.Set(SSOPT_GRID, 0);
    printed.Set(SSOPT_COLUMN_HEADINGS, 0);
    printed.Set(SSOPT_ROW_HEADINGS, 0);
    printed.Set(SSOPT_ERRORS, 1);
    printed.Set(SSOPT_SKIP_BLANK_PAGES, 1);
    FormatDefaultMargins();
    // A sheet without DEFAULTROWHEIGHT has the format's standard rows (255 twips, the height
    // of its 10-point Arial), not a new sheet's.
    constexpr int kStandardRowTwips = 255;
    sheet->GetDefaultRecord().rowHeight = short(kStandardRowTwips * 96 / 1440);
    // Without SETUP the format's pages run down, then across.
    sheet->SetPagesDownFirst(true);
    sheet->BeginSession();
    drawings.BeginSheet(sheet);
    bool ended = false, customView = false;
    while (w.Next(rec)) {
        if (rec.id == biff::kEof) {
            ended = true;
            break;
        }
        if (rec.id == biff::kBof) {
            // An embedded chart: read up to its EOF (older versions drop it). Damage within its
            // records is named as the chart's: what it shows from there on is missing.
            const size_t gapsBefore = gaps.size();
            chartimport::ImportChart(w, ChartInput(), &charts);
            PassGaps(gapsBefore, u"a chart on sheet " + entry.name + u": ");
            // The next shape's drawing data may follow the chart in CONTINUE records.
            if (biff8)
                drawings.GatherContinues(w);
            continue;
        }
        // A custom view's page setup, breaks, panes, zoom and filter (USERSVIEWBEGIN to
        // USERSVIEWEND) are the view's, not the sheet's: its SETUP replaced the sheet's scale and
        // fit. Any other record there (a damaged file without the end) is read as usual.
        if (rec.id == 0x01AA || rec.id == 0x01AB) {
            customView = rec.id == 0x01AA;
            continue;
        }
        static constexpr WORD kViewRecords[] = {0x0014, 0x0015, 0x001A, 0x001B, 0x001D, 0x0026, 0x0027,
                                                0x0028, 0x0029, 0x002A, 0x002B, 0x0041, 0x004D, 0x0083,
                                                0x0084, 0x009B, 0x009D, 0x009E, 0x00A0, 0x00A1};
        if (customView && std::find(std::begin(kViewRecords), std::end(kViewRecords), rec.id) != std::end(kViewRecords))
            continue;
        SheetRecord(rec, w);
    }
    drawings.EndSheet();
    TurnLandscapeMargins();
    // The window's frozen panes are the screen's: only Print_Titles repeat on paper.
    if (window2 & 0x8) {
        sheet->SetFrozenPanes(paneCols, paneRows);
        sheet->SetPanesArePrintTitles(false);
    }
    sheet->SetShowGrid((window2 & 0x2) || window2 == 0);
    sheet->EndSession();
    if (protect)
        sheet->Protect(u"");
    if (!ended)
        fault = WalkStopped(image, w.Position(), u"the sheet");
    return ended;
}

// A sheet without margin records has the format's margins (3/4 inch at the sides, 1 inch above
// and below), not a new sheet's.
void CSExcelExchange::ReadContext::FormatDefaultMargins()
{
    static constexpr double kDefaultMargins[4] = {0.75, 1.0, 0.75, 1.0};
    std::array<int, 4> margins{};
    for (size_t i = 0; i < margins.size(); ++i) {
        margins[i] = int(std::lround(kDefaultMargins[i] * 96));
        sheet->SetFileMarginInches(int(i), kDefaultMargins[i]);
    }
    sheet->SetMargins(margins);
}

void CSExcelExchange::ReadContext::TurnLandscapeMargins()
{
    // The file's margins are the printed page's; the sheet keeps its margins as for a portrait
    // page and turns them when it prints on a landscape one, so a landscape sheet's are turned
    // back here (its left margin is the portrait page's top one, its top the left, its right the
    // bottom, its bottom the right).
    if (sheet->GetOrientation() != 2)
        return;
    const std::array<int, 4> printed = sheet->GetMargins();
    double inches[4];
    for (int i = 0; i < 4; ++i)
        inches[i] = sheet->GetMarginInches(i);
    static constexpr int kTurned[4] = {1, 0, 3, 2};
    std::array<int, 4> portrait{};
    for (size_t i = 0; i < 4; ++i)
        portrait[i] = printed[size_t(kTurned[i])];
    sheet->SetMargins(portrait);
    for (int i = 0; i < 4; ++i)
        sheet->SetFileMarginInches(i, inches[kTurned[i]]);
}

// A chart that holds its own datasheet (a substream of kind 0x8000, as Microsoft Graph saves it):
// the chart reader reads no chart of this version, so the datasheet's cells are the sheet, as
// other programs print it; a stream without XF records gives them the default format.
bool CSExcelExchange::ReadContext::ReadDatasheet(biff::RecordWalker& walker)
{
    if (xfRecords.empty()) {
        static constexpr BYTE kDefaultXf[20] = {};
        xfRecords.push_back(std::span<const BYTE>(kDefaultXf, biff8 ? 20u : 16u));
        BuildFormats();
    }
    FormatDefaultMargins();
    sheet->SetPagesDownFirst(true);
    SSPrintViewOptions& printed = sheet->OwnPrintOptions();
    printed.Set(SSOPT_GRID, 0);
    printed.Set(SSOPT_COLUMN_HEADINGS, 0);
    printed.Set(SSOPT_ROW_HEADINGS, 0);
    sheet->BeginSession();
    biff::Record rec;
    int depth = 1;
    bool ended = false;
    while (walker.Next(rec)) {
        if (rec.id == biff::kBof) {
            ++depth;
        } else if (rec.id == biff::kEof && --depth == 0) {
            ended = true;
            break;
        } else if (depth == 1 && (rec.id == kNumber || rec.id == kNumber2 || rec.id == kLabel || rec.id == kLabel2)) {
            SheetRecord(rec, walker);
        }
    }
    sheet->SetShowGrid(false);
    sheet->EndSession();
    return ended;
}

// A chart sheet's page: the page setup records of its substream (its chart's own records are the
// chart import's), on the format's margins where it has none.
void CSExcelExchange::ReadContext::ChartSheetPage(biff::RecordWalker walker)
{
    FormatDefaultMargins();
    // A chart sheet prints across the page unless its SETUP gives valid printer settings that
    // say otherwise (those without them, fNoPls, leave the orientation to the program).
    sheet->SetOrientation(2);
    static constexpr WORD kPageRecords[] = {0x0014, 0x0015, 0x0026, 0x0027, 0x0028, 0x0029, 0x0083, 0x0084, 0x00A1};
    biff::Record rec;
    int depth = 1;
    while (walker.Next(rec)) {
        if (rec.id == biff::kBof)
            ++depth;
        else if (rec.id == biff::kEof && --depth == 0)
            break;
        else if (depth == 1 && std::find(std::begin(kPageRecords), std::end(kPageRecords), rec.id) != std::end(kPageRecords))
            SheetRecord(rec, walker);
    }
    TurnLandscapeMargins();
}

bool CSExcelExchange::ReadContext::SheetRecord(const biff::Record& rec, biff::RecordWalker& walker)
{
    biff::Cursor in(rec.data);
    switch (rec.id) {
    case kProtect:
        protect = in.U16() != 0;
        break;
    case kNumber:
    case kNumber2: {
        const int row = in.U16(), col = in.U16();
        const WORD xf = biff8 || rec.id == kNumber ? in.U16() : (in.Skip(3), 0);
        const double v = in.F64();
        if (!in.Failed())
            PlaceNumber(row, col, xf, v);
        else
            PassCell(rec);
        break;
    }
    case kRk:
    case kRk2: {
        const int row = in.U16(), col = in.U16();
        const WORD xf = in.U16();
        const DWORD rk = in.U32();
        if (!in.Failed())
            PlaceNumber(row, col, xf, biff::DecodeRk(rk));
        else
            PassCell(rec);
        break;
    }
    case kMulRk: {
        const int row = in.U16();
        int col = in.U16();
        while (in.Remaining() >= 8) {
            const WORD xf = in.U16();
            const DWORD rk = in.U32();
            PlaceNumber(row, col++, xf, biff::DecodeRk(rk));
        }
        break;
    }
    case kBlank: {
        const int row = in.U16(), col = in.U16();
        const WORD xf = in.U16();
        if (!in.Failed())
            Place(row, col, xf, nullptr);
        else
            PassCell(rec);
        break;
    }
    case kMulBlank: {
        const int row = in.U16();
        int col = in.U16();
        while (in.Remaining() >= 4)
            PlaceMultipleBlank(row, col++, in.U16());
        break;
    }
    case kLabel2: {
        // The oldest layout: three attribute bytes for an XF index, an 8-bit length.
        const int row = in.U16(), col = in.U16();
        in.Skip(3);
        const std::u16string text = in.String8(false);
        if (in.Failed()) {
            PassCell(rec);
            break;
        }
        CCCellValue value;
        value.SetText(text);
        Place(row, col, 0, &value);
        break;
    }
    case kLabel:
    case kRString: {
        const int row = in.U16(), col = in.U16();
        const WORD xf = in.U16();
        std::vector<biff::FormatRun> runs;
        std::u16string text = rec.id == kRString ? in.RichString(biff8, runs) : in.String16(biff8);
        if (in.Failed() && text.empty()) {
            PassCell(rec);
            break;
        }
        for (char16_t& ch : text)
            if (ch == u'\n')
                ch = u' ';
        CCCellValue value;
        value.SetText(text);
        Place(row, col, xf, &value, runs);
        break;
    }
    case kLabelSst: {
        const int row = in.U16(), col = in.U16();
        const WORD xf = in.U16();
        const DWORD index = in.U32();
        if (in.Failed()) {
            PassCell(rec);
            break;
        }
        const std::u16string* s = sst.At(index);
        CCCellValue value;
        if (s)
            value.SetText(*s);
        const std::vector<biff::FormatRun>* runs = sst.RunsAt(index);
        Place(row, col, xf, s ? &value : nullptr,
              runs ? std::span<const biff::FormatRun>(*runs) : std::span<const biff::FormatRun>());
        break;
    }
    case kBoolErr:
    case kBoolErr2: {
        const int row = in.U16(), col = in.U16();
        const WORD xf = in.U16();
        const BYTE v = in.U8();
        const BYTE isError = in.U8();
        if (in.Failed()) {
            PassCell(rec);
            break;
        }
        CCCellValue value;
        if (!isError)
            value.SetLogical(v != 0);
        else if (const BYTE kind = EngineErrorKind(v))
            value.SetError(kind);
        Place(row, col, xf, &value);
        break;
    }
    case kFormula:
    case kFormula2: {
        const int row = in.U16(), col = in.U16();
        const WORD xf = in.U16();
        const std::span<const BYTE> result = in.Take(8);
        const WORD options = in.U16();
        in.Skip(4);
        const size_t cce = in.U16();
        std::span<const BYTE> tokens = in.Take(cce);
        std::span<const BYTE> trailing = in.Take(in.Remaining());
        if (in.Failed()) {
            PassCell(rec);
            return false;
        }
        (void)options;
        // A shared or array formula: its tokens are those of the range holding the cell. The
        // range's record (or a data table's TABLE) follows the FORMULA of its first cell, before
        // the STRING of a text result.
        bool arrayOverCells = false, arrayFormula = false;
        if (tokens.size() == 5 && tokens[0] == 0x02 && walker.PeekId() == kTable) {
            biff::Record table;
            walker.Next(table);
        }
        if (tokens.size() == 5 && tokens[0] == 0x01) {
            auto holds = [&](const RangeFormula& f) {
                return row >= f.r1 && row <= f.r2 && col >= f.c1 && col <= f.c2;
            };
            auto readRange = [&](WORD id, std::vector<RangeFormula>& list) {
                if (walker.PeekId() != id)
                    return;
                biff::Record r;
                walker.Next(r);
                biff::Cursor rc(r.data);
                RangeFormula f;
                f.r1 = rc.U16(), f.r2 = rc.U16(), f.c1 = rc.U8(), f.c2 = rc.U8();
                rc.Skip(id == kShrFmla ? 2 : 6);
                const size_t n = rc.U16();
                f.tokens = rc.Take(n);
                f.trailing = rc.Take(rc.Remaining());
                if (!rc.Failed())
                    list.push_back(f);
            };
            readRange(kShrFmla, shared);
            readRange(kArray, arrays);
            const RangeFormula* found = nullptr;
            for (const auto& f : shared)
                if (holds(f))
                    found = &f;
            bool array = false;
            for (const auto& f : arrays)
                if (holds(f)) {
                    found = &f;
                    array = true;
                }
            // An array formula over several cells gives each of them its part of one array,
            // which the engine does not calculate (a formula gives its cell one value): its
            // cells keep their cached results.
            arrayOverCells = array && (found->r1 != found->r2 || found->c1 != found->c2);
            arrayFormula = array;
            if (found) {
                tokens = found->tokens;
                trailing = found->trailing;
            }
        }
        CCCellValue cached;
        if (result[6] == 0xFF && result[7] == 0xFF) {
            switch (result[0]) {
            case 0: { // a text: the STRING record that follows holds it
                if (walker.PeekId() == kString) {
                    biff::Record s;
                    walker.Next(s);
                    std::u16string text;
                    if (biff8) {
                        // A long text runs on into CONTINUE records.
                        std::vector<std::span<const BYTE>> segs{s.data};
                        while (walker.PeekId() == biff::kContinue && walker.Next(s))
                            segs.push_back(s.data);
                        if (!biff::ContinuedString(segs, text))
                            text.clear();
                    } else {
                        biff::Cursor sc(s.data);
                        text = sc.String16(biff8);
                    }
                    cached.SetText(text);
                }
                break;
            }
            case 1: cached.SetLogical(result[2] != 0); break;
            case 2:
                if (const BYTE kind = EngineErrorKind(result[2]))
                    cached.SetError(kind);
                break;
            case 3: cached.SetText(u""); break;
            default: break;
            }
        } else {
            biff::Cursor rc(result);
            double v = rc.F64();
            if (!std::isfinite(v))
                v = 0;
            // The result stands until the formula is calculated (in a cycle, or where the
            // engine cannot calculate it, for good).
            cached.Set(v);
        }
        if (arrayOverCells)
            Place(row, col, xf, &cached);
        else
            PlaceFormula(row, col, xf, tokens, trailing, cached, arrayFormula);
        break;
    }
    case kShrFmla:
    case kArray: {
        RangeFormula f;
        f.r1 = in.U16(), f.r2 = in.U16(), f.c1 = in.U8(), f.c2 = in.U8();
        in.Skip(rec.id == kShrFmla ? 2 : 6);
        const size_t n = in.U16();
        f.tokens = in.Take(n);
        f.trailing = in.Take(in.Remaining());
        if (!in.Failed())
            (rec.id == kShrFmla ? shared : arrays).push_back(f);
        break;
    }
    case kColInfo: {
        const int first = in.U16(), last = in.U16();
        const int width = in.U16();
        in.U16();
        const WORD options = in.U16();
        if (in.Failed() || first > 255)
            break;
        const int end = std::min(last, 255);
        // A column's own format (not the default cell XF) goes to its record.
        const int xfIndex = WORD(rec.data.size() >= 8 ? rec.data[6] | (rec.data[7] << 8) : 15);
        if (xfIndex != 15 && xfIndex != 0 && Xf(size_t(xfIndex)))
            for (int col = first; col <= end; ++col)
                LineFormat(*sheet->GetOrCreateColumnRecord(col), size_t(xfIndex));
        const int px = std::clamp(int(width * digitWidth / 256 + 0.5), 0, 2000);
        if (px > 0)
            for (int col = first; col <= end; ++col)
                sheet->CSViewTable::SetColumnWidth(col, px);
        if ((options & 1) || px == 0)
            sheet->CSViewTable::HideColumnRange(first, end);
        break;
    }
    case kRow: {
        const int row = in.U16();
        in.Skip(4);
        const WORD height = in.U16();
        in.Skip(4);
        const WORD options = in.U16();
        const WORD xfIndex = in.U16() & 0x0FFF;
        if (in.Failed())
            break;
        if ((options & 0x80) && Xf(xfIndex))
            LineFormat(*sheet->GetOrCreateRowRecord(row), xfIndex);
        // The stored height is the row's, set by hand or fitted by the program that wrote it
        // (wrapped text), unless it is marked as the default one: the rows print as tall as
        // they were written.
        if (!(height & 0x8000))
            sheet->CSViewTable::SetRowHeight(row, std::clamp(TwipsToRowPixels(height & 0x7FFF), 1, 2000));
        if (options & 0x20) {
            CSRangeNode node(sheet, CSRange{0, row, 255, row});
            sheet->CSViewTable::HideRows(node);
        }
        break;
    }
    case kMergeCells: {
        std::vector<CSRange> ranges;
        if (!ReadMergedCells(rec.data, ranges))
            return false;
        for (const CSRange& range : ranges)
            sheet->CSDataTable::MergeCells(range, nullptr);
        break;
    }
    case 0x01BE: // DV
        return ReadValidation(in);
    case kCondFmt: {
        ApplyConditions();
        in.Skip(4);
        conditions.baseRow = in.U16();
        in.U16();
        conditions.baseCol = in.U16() & 0xFF;
        in.U16();
        const size_t count = in.U16();
        if (in.Failed() || count > in.Remaining() / 8) {
            Pass(rec, u"is cut short: its ranges run past its " + Decimal(rec.data.size()) +
                          u" bytes; its conditional format was passed over");
            conditions = ConditionGroup{};
            return true;
        }
        for (size_t i = 0; i < count; ++i) {
            CSRange r;
            r.top = in.U16(), r.bottom = in.U16(), r.left = in.U16() & 0xFF, r.right = in.U16() & 0xFF;
            if (r.top <= r.bottom && r.left <= r.right)
                conditions.ranges.push_back(r);
        }
        return true;
    }
    case kCf: {
        calcxls::ExcelConditionRule rule;
        const auto colour = [this](int index, bool border) {
            if (!IsPaletteIndex(index))
                return -1;
            return int(border ? ExactAppBorderColourIndex(ColourOf(index)) : ExactAppPaletteIndex(ColourOf(index)));
        };
        if (calcxls::ReadConditionRule(rec.data, colour, rule))
            conditions.rules.push_back(std::move(rule));
        if (walker.PeekId() != kCf)
            ApplyConditions();
        return true;
    }
    case kDrawing:
        if (biff8)
            drawings.Gather(rec.data, walker);
        return true;
    case kDrawingSelection:
        if (biff8)
            drawings.GatherSelection(rec.data, walker);
        return true;
    case 0x005D: // OBJ: the object's type and id, for the TXO and NOTE that follow
        if (biff8) {
            WORD type = 0xFFFF;
            while (in.Remaining() >= 4) {
                const size_t at = rec.data.size() - in.Remaining();
                const WORD kind = in.U16();
                const WORD length = in.U16();
                if (kind == 0x0015 && type == 0xFFFF) {
                    type = in.U16();
                    const WORD id = in.U16();
                    const WORD flags = length >= 6 ? in.U16() : WORD(0x10); // short: printed
                    if (in.Failed())
                        break;
                    lastObject = int(id);
                    objectIds.insert(int(id));
                    drawings.AddObject(type, id, flags);
                    const size_t read = length >= 6 ? 6 : 4;
                    in.Skip(length > read ? length - read : 0);
                    continue;
                }
                // A list box's data runs to the record's end whatever its length field says.
                if (kind == 0x0013 && type == 0x0012) {
                    if (auto list = ReadListBoxData(rec.data.subspan(at + 4)))
                        drawings.AttachList(std::move(list));
                    break;
                }
                if (kind == 0)
                    break;
                in.Skip(length);
            }
            // The next shape's drawing data may follow in CONTINUE records.
            drawings.GatherContinues(walker);
        }
        return true;
    case 0x01B6: { // TXO: the text, then its runs, in the CONTINUE records that follow
        const WORD options = WORD(in.U16());
        in.Skip(8);
        const size_t count = in.U16();
        const size_t runBytes = in.U16();
        std::u16string text;
        std::vector<BYTE> runs;
        biff::Record more;
        bool read = count == 0;
        // Each record of the text starts with its own option byte (bit 0: 16-bit characters).
        while (text.size() < count && walker.PeekId() == biff::kContinue && walker.Next(more)) {
            read = true;
            biff::Cursor t(more.data);
            const size_t width = (t.U8() & 1) ? 2 : 1;
            const size_t n = std::min(count - text.size(), t.Remaining() / width);
            for (size_t i = 0; i < n; ++i)
                text += width == 2 ? char16_t(t.U16()) : biff::FromCp1252(t.U8());
            if (n == 0)
                break;
        }
        while (count != 0 && runs.size() < runBytes && walker.PeekId() == biff::kContinue && walker.Next(more))
            runs.insert(runs.end(), more.data.begin(),
                        more.data.begin() + std::ptrdiff_t(std::min(more.data.size(), runBytes - runs.size())));
        if (biff8)
            drawings.GatherContinues(walker);
        else
            while (walker.PeekId() == biff::kContinue && walker.Next(more)) {
            }
        if (lastObject >= 0)
            notes[lastObject] = text;
        lastObject = -1;
        // A text without its CONTINUE is dropped: the shape keeps none.
        if (read && !text.empty())
            drawings.AttachText(std::move(text), std::move(runs), options);
        return true;
    }
    case 0x001C: { // NOTE
        const int row = in.U16(), col = in.U16();
        std::u16string text;
        int objectId = -1;
        if (biff8) {
            in.U16();
            objectId = in.U16();
            // The note's object is the OBJ of that id on this sheet, of whatever type; its text
            // is that object's TXO (none: an empty comment). No such OBJ: the NOTE is ignored.
            if (in.Failed() || !objectIds.count(objectId))
                return !in.Failed();
            if (const auto it = notes.find(objectId); it != notes.end())
                text = it->second;
        } else {
            const size_t count = in.U16();
            for (BYTE b : in.Take(std::min(count, in.Remaining())))
                text += biff::FromCp1252(b);
            // A longer BIFF5 note goes on in NOTE records of row 0xFFFF.
            if (row == 0xFFFF) {
                if (lastNote)
                    if (CSCommentData* c = lastNote->GetComment())
                        c->SetText(c->GetText() + text);
                return true;
            }
        }
        if (row > 65535 || col > 255)
            return true;
        for (char16_t& ch : text)
            if (ch == u'\r')
                ch = u'\n';
        CSCell* cell = sheet->GetOrCreateCell(WORD(row), BYTE(col));
        auto comment = std::make_unique<CSCommentData>(cell);
        comment->SetText(text);
        cell->SetComment(std::move(comment));
        lastNote = cell;
        if (objectId >= 0)
            drawings.AttachComment(WORD(objectId), cell);
        return true;
    }
    case kWindow2: {
        window2 = in.U16();
        if (in.Failed())
            break;
        sheet->SetShowFormulasFlag(window2 & 0x1);
        // The sheet states its own grid lines, headings (both) and formulas.
        SSPrintViewOptions& options = sheet->ViewOptions();
        options.Set(SSOPT_GRID, (window2 >> 1) & 1);
        options.Set(SSOPT_COLUMN_HEADINGS, (window2 >> 2) & 1);
        options.Set(SSOPT_ROW_HEADINGS, (window2 >> 2) & 1);
        options.Set(SSOPT_FORMULAS, window2 & 1);
        break;
    }
    case 0x0014: // HEADER
    case 0x0015: // FOOTER
        if (!rec.data.empty()) {
            const std::u16string text = biff8 ? in.String16(true) : in.String8(false);
            if (in.Failed())
                return false;
            CSHeaderFooterData data = rec.id == 0x0014 ? sheet->GetHeader() : sheet->GetFooter();
            // Excel prints a band without font codes in the workbook's default font (the first
            // FONT's face and size).
            const bool sized = !fonts.empty() && fonts[0].height >= 20;
            const LOGFONTW base = calcxls::HeaderFooterBaseFont(sized ? std::u16string_view(fonts[0].name) : u"",
                                                                sized ? (fonts[0].height + 10) / 20 : 0);
            calcxls::ParseHeaderFooter(text, data, base);
            if (rec.id == 0x0014)
                sheet->SetHeader(data);
            else
                sheet->SetFooter(data);
        }
        break;
    case 0x0026:
    case 0x0027:
    case 0x0028:
    case 0x0029: { // LEFT, RIGHT, TOP, BOTTOMMARGIN
        const double inches = in.F64();
        if (in.Failed() || !std::isfinite(inches) || inches < 0 || inches > 100)
            return false;
        auto margins = sheet->GetMargins();
        static constexpr int kSlot[4] = {0, 2, 1, 3};
        // Rounded, not cut: 2 cm is 75.6 px. The file's inches stay beside it for the writer.
        const int slot = kSlot[rec.id - 0x0026];
        margins[size_t(slot)] = int(std::lround(inches * 96));
        sheet->SetMargins(margins);
        sheet->SetFileMarginInches(slot, inches);
        break;
    }
    case 0x002A:   // PRINTHEADERS
    case 0x002B: { // PRINTGRIDLINES
        const DWORD on = in.U16() != 0 ? 1 : 0;
        if (in.Failed())
            return false;
        if (rec.id == 0x002B) {
            sheet->OwnPrintOptions().Set(SSOPT_GRID, on);
        } else {
            sheet->OwnPrintOptions().Set(SSOPT_COLUMN_HEADINGS, on);
            sheet->OwnPrintOptions().Set(SSOPT_ROW_HEADINGS, on);
        }
        break;
    }
    case 0x0083:   // HCENTER
    case 0x0084: { // VCENTER
        const bool on = in.U16() != 0;
        if (in.Failed())
            return false;
        if (rec.id == 0x0083)
            sheet->SetPageCentred(on, sheet->GetPageCentredDown());
        else
            sheet->SetPageCentred(sheet->GetPageCentredAcross(), on);
        break;
    }
    case 0x00A1: { // SETUP
        const WORD paper = in.U16();
        const WORD scale = in.U16();
        in.U16();
        const WORD wide = in.U16();
        const WORD tall = in.U16();
        const WORD options = in.U16();
        if (in.Failed())
            return false;
        // Bits 10 and 11: error values as shown (0), blank (1), dashes or #N/A (shown here).
        if (biff8)
            sheet->OwnPrintOptions().Set(SSOPT_ERRORS, ((options >> 10) & 3) == 1 ? 0 : 1);
        // Bit 0: pages numbered across, then down; clear (the format's default) down, then across.
        sheet->SetPagesDownFirst(!(options & 0x1));
        // The header and footer distances from the page edge follow the printer resolutions;
        // a record too short for them keeps the sheet's.
        if (in.Remaining() >= 20) {
            in.U16();
            in.U16();
            const double headerInches = in.F64();
            const double footerInches = in.F64();
            auto keep = [](CSHeaderFooterData data, double inches, auto set) {
                if (std::isfinite(inches) && inches >= 0 && inches <= 100) {
                    data.offset = int(std::lround(inches * 96));
                    set(data);
                }
            };
            keep(sheet->GetHeader(), headerInches, [&](const CSHeaderFooterData& d) { sheet->SetHeader(d); });
            keep(sheet->GetFooter(), footerInches, [&](const CSHeaderFooterData& d) { sheet->SetFooter(d); });
        }
        auto scaling = sheet->GetScaling();
        scaling[2] = 100;
        if (!(options & 0x4)) {
            sheet->SetOrientation((options & 0x2) ? 1 : 2);
            scaling[2] = std::clamp<int>(scale, 10, 400);
            if (paper)
                sheet->SetPaperSize(paper);
        }
        scaling[3] = wide;
        scaling[4] = tall;
        // A scale prints unless WSBOOL fits the sheet to its page counts.
        if (scaling[1] != 2 && scaling[2] != 100)
            scaling[1] = 1;
        sheet->SetScaling(scaling);
        break;
    }
    case 0x0081: { // WSBOOL
        const WORD options = in.U16();
        auto scaling = sheet->GetScaling();
        scaling[1] = (options & 0x100) ? 2 : scaling[1];
        sheet->SetScaling(scaling);
        break;
    }
    case 0x00A0: { // SCL
        const int num = in.U16(), den = in.U16();
        if (in.Failed() || den == 0)
            return false;
        sheet->SetZoom(std::clamp(num * 100 / den, 10, 400));
        break;
    }
    case 0x0055: { // DEFCOLWIDTH: characters of the whole screen digit and a pixel each, at 96 dpi
        // (Arial 10: 8 characters 64 px, 10 characters 80 px, as Excel makes them).
        const int count = in.U16();
        if (!in.Failed() && count > 0 && count < 256 && !standardWidth)
            sheet->GetDefaultRecord().columnWidth = short(MulDiv(count * (wholeDigitWidth + 1), 96, screenDpi));
        break;
    }
    case 0x0099: { // STANDARDWIDTH: the default width in 1/256 of the digit width, as COLINFO's
        const int width = in.U16();
        const int px = int(width * digitWidth / 256 + 0.5);
        if (!in.Failed() && px > 0 && px <= 2000) {
            sheet->GetDefaultRecord().columnWidth = short(px);
            standardWidth = true;
        }
        break;
    }
    case 0x0225: { // DEFAULTROWHEIGHT
        in.U16();
        const int twips = in.U16();
        if (!in.Failed() && twips > 0 && twips < 0x8000)
            sheet->GetDefaultRecord().rowHeight = short(TwipsToRowPixels(twips));
        break;
    }
    case 0x001A:   // VPAGEBREAK
    case 0x001B: { // HPAGEBREAK: each break's first row (column) below (right of) it
        const bool rows = rec.id == 0x001B;
        const size_t count = in.U16();
        const int last = rows ? sheet->GetLastRow() : sheet->GetLastColumn();
        for (size_t i = 0; i < count && !in.Failed(); ++i) {
            const int line = in.U16();
            if (biff8)
                in.Skip(4);
            if (in.Failed() || line < 1 || line > last)
                continue;
            if (rows)
                sheet->SetRowPageBreak(line - 1, true);
            else
                sheet->SetColumnPageBreak(line - 1, true);
        }
        break;
    }
    case kPane:
        paneCols = in.U16();
        paneRows = in.U16();
        break;
    default:
        break;
    }
    return !in.Failed();
}

void CSExcelExchange::ReadContext::ApplyConditions()
{
    ConditionGroup group = std::move(conditions);
    conditions = ConditionGroup{};
    if (group.ranges.empty() || group.rules.empty())
        return;
    cells::CTX& ctx = *sheet->ctx();
    // The rules as they stand at the bounds' first cell; a rule whose formula the engine cannot
    // state is left out alone.
    CSConditionalFormat base;
    std::vector<const calcxls::ExcelConditionRule*> kept;
    for (const calcxls::ExcelConditionRule& rule : group.rules) {
        std::unique_ptr<CSCondition> condition = CSConditionalFormat::NewCondition();
        condition->op = rule.op;
        bool stated = true;
        for (int i = 0; i < 2 && stated; ++i) {
            const std::span<const BYTE> tokens = i == 0 ? rule.first : rule.second;
            if (tokens.empty() || (i == 1 && rule.op != CSCOND_BETWEEN && rule.op != CSCOND_NOTBETWEEN))
                continue;
            CSExcelFormulaDecoder decoder(BYTE(group.baseCol), WORD(group.baseRow), tables);
            std::u16string text;
            CCFormula* formula = nullptr;
            if (decoder.Decode(tokens, {}, text) == 0) {
                cells::CLCTXSwitch sw(ctx, cells::invariant_LCTX);
                formula = ParseFormula(ctx, text.c_str());
            }
            stated = formula != nullptr;
            (i == 0 ? condition->first : condition->second).reset(formula);
        }
        if (!stated || !condition->first)
            continue;
        condition->format = std::make_unique<CSFormat>(rule.format);
        base.AddCondition(std::move(condition));
        kept.push_back(&rule);
    }
    if (kept.empty())
        return;
    // Each cell gets the rules moved to it, their formats laid over the cell's own (the rule
    // names only what it changes). Ranges reach no further than the sheet's used cells.
    int lastCol = 0, lastRow = 0;
    sheet->GetLastCell(lastCol, lastRow);
    const int allowed = std::min(kMaxValidationCells, kMaxConditionCells - conditionCells);
    int budget = allowed;
    for (const CSRange& r : group.ranges)
        for (int row = r.top; row <= std::min(r.bottom, lastRow); ++row)
            for (int col = r.left; col <= std::min(r.right, lastCol) && budget > 0; ++col, --budget) {
                CSCell* cell = sheet->GetOrCreateCell(WORD(row), BYTE(col));
                CSFormat own;
                cell->GetFormat(own);
                CSConditionalFormat moved(base);
                moved.UpdateReferences(col - group.baseCol, row - group.baseRow);
                for (int i = 0; i < moved.GetConditionCount(); ++i) {
                    CSFormat laid = own;
                    laid.Merge(kept[size_t(i)]->format);
                    *moved.GetCondition(i)->format = laid;
                }
                // A cell in two groups tries the earlier group's rules first.
                if (const CSConditionalFormat* earlier = cell->GetConditionalFormat()) {
                    CSConditionalFormat both(*earlier);
                    for (int i = 0; i < moved.GetConditionCount(); ++i)
                        both.AddCondition(moved.GetCondition(i)->Copy());
                    both.SetWord(DWORD(row) * 256 + DWORD(col));
                    cell->SetConditionalFormat(ctx, &both);
                    continue;
                }
                moved.SetWord(DWORD(row) * 256 + DWORD(col));
                cell->SetConditionalFormat(ctx, &moved);
            }
    conditionCells += allowed - budget;
}

// A validation rule becomes the sheet's test formula over each cell of its ranges: true when
// the entry is valid.
bool CSExcelExchange::ReadContext::ReadValidation(biff::Cursor& in)
{
    const DWORD options = in.U32();
    in.String16(biff8); // prompt title
    const std::u16string errorTitle = in.String16(biff8);
    in.String16(biff8); // prompt text
    const std::u16string errorText = in.String16(biff8);
    std::span<const BYTE> formulas[2];
    for (auto& f : formulas) {
        const size_t n = in.U16();
        in.U16();
        f = in.Take(n);
    }
    const size_t ranges = in.U16();
    if (in.Failed() || ranges > in.Remaining() / 8)
        return false;
    const int type = options & 0xF;
    const int op = (options >> 20) & 0xF;
    if (type == 0)
        return true;
    struct Range {
        int r1, r2, c1, c2;
    };
    std::vector<Range> list;
    for (size_t i = 0; i < ranges; ++i) {
        Range r;
        r.r1 = in.U16(), r.r2 = in.U16(), r.c1 = in.U16() & 0xFF, r.c2 = in.U16() & 0xFF;
        if (r.r1 <= r.r2 && r.c1 <= r.c2)
            list.push_back(r);
    }
    if (list.empty())
        return !in.Failed();
    const int baseRow = list[0].r1, baseCol = list[0].c1;
    // The texts of the formulas at the range's first cell.
    std::u16string f[2];
    for (int i = 0; i < 2; ++i) {
        if (formulas[i].empty())
            continue;
        CSExcelFormulaDecoder decoder(BYTE(baseCol), WORD(baseRow), tables);
        if (i == 0 && type == 3) {
            std::u16string items;
            if (decoder.DecodeListConstant(formulas[i], items) >= 0) {
                // An explicit list: one comparison per item.
                std::u16string test;
                size_t start = 0;
                while (start <= items.size()) {
                    const size_t end = std::min(items.find(u',', start), items.size());
                    std::u16string item = items.substr(start, end - start);
                    std::u16string quoted;
                    for (char16_t c : item)
                        quoted += c == u'"' ? std::u16string(u"\"\"") : std::u16string(1, c);
                    test += (test.empty() ? u"" : u",") + std::u16string(u"@=\"") + quoted + u"\"";
                    start = end + 1;
                }
                f[0] = u"OR(" + test + u")";
                continue;
            }
        }
        if (decoder.Decode(formulas[i], {}, f[i]) != 0)
            return true; // a rule the engine cannot state is left out
    }
    const std::u16string x = u"@";
    std::u16string test;
    if (type == 3) {
        test = f[0].rfind(u"OR(", 0) == 0 ? f[0] : u"COUNTIF(" + f[0] + u",@)>0";
    } else if (type == 7) {
        test = f[0];
    } else {
        const std::u16string v = type == 6 ? u"LEN(@)" : x;
        const std::u16string a = u"(" + f[0] + u")", b = u"(" + f[1] + u")";
        static const char16_t* const kOps[8] = {u"", u"", u"=", u"<>", u">", u"<", u">=", u"<="};
        if (op == 0)
            test = u"AND(" + v + u">=" + a + u"," + v + u"<=" + b + u")";
        else if (op == 1)
            test = u"OR(" + v + u"<" + a + u"," + v + u">" + b + u")";
        else if (op < 8)
            test = v + kOps[op] + a;
        else
            return true;
        if (type == 1)
            test = u"AND(ISNUMBER(@),@=INT(@)," + test + u")";
        else if (type != 6)
            test = u"AND(ISNUMBER(@)," + test + u")";
    }
    if (options & 0x100)
        test = u"OR(ISBLANK(@)," + test + u")";
    // "@" stands for the range's first cell; each cell gets the test moved to it.
    std::u16string cellName;
    if (baseCol >= 26)
        cellName += char16_t(u'A' + baseCol / 26 - 1);
    cellName += char16_t(u'A' + baseCol % 26);
    const std::string rowText = std::to_string(baseRow + 1);
    cellName += std::u16string(rowText.begin(), rowText.end());
    std::u16string text;
    for (char16_t c : test)
        text += c == u'@' ? cellName : std::u16string(1, c);
    cells::CTX& ctx = *sheet->ctx();
    std::unique_ptr<CCFormula> formula;
    {
        cells::CLCTXSwitch sw(ctx, cells::invariant_LCTX);
        formula.reset(ParseFormula(ctx, text.c_str()));
    }
    if (!formula)
        return true;
    CSValidationRule rule;
    rule.errorStyle = int((options >> 4) & 7);
    rule.errorTitle = errorTitle;
    rule.errorMessage = errorText;
    rule.showError = (options & 0x80000) != 0;
    rule.type = CSVT_CUSTOM;
    // Whole columns reach only a little past the sheet's last used row.
    int lastCol = 0, lastRow = 0;
    sheet->GetLastCell(lastCol, lastRow);
    const int rowLimit = std::min(65535, lastRow + 1000);
    int budget = kMaxValidationCells;
    for (const Range& r : list)
        for (int row = r.r1; row <= std::min(r.r2, rowLimit); ++row)
            for (int col = r.c1; col <= r.c2 && budget > 0; ++col, --budget) {
                std::unique_ptr<CCFormula> moved(formula->Copy());
                moved->UpdateInPaste(col - baseCol, row - baseRow);
                rule.formula1 = u"=" + moved->PrintText(ctx);
                sheet->SetValidationRule(col, row, rule);
            }
    return !in.Failed();
}
