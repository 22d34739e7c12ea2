/*
 * Reads and writes a spreadsheet notebook stored as a run of records, each with a 16-bit type, a
 * 16-bit length and that many bytes of data. Reading takes two passes: ReadRecords collects fonts,
 * formats, colours and sheet positions, then ReadSheet walks each sheet again and hands its cells
 * to StoreCell. The workbook is touched only after the first pass has succeeded. Writing goes the
 * other way: WriteSheet fills a separate buffer while Interned gathers the fonts and formats in
 * use, and WriteNotebook then puts those tables ahead of the sheets. Entry numbers count from 1 in
 * both directions.
 */
#include "apps/qvcalc/exchange/lotus/VantrelNotebook.h"

#include "apps/qvcalc/exchange/ReplaceFile.h"
#include "apps/qvcalc/exchange/lotus/LotusExchange.h"
#include "apps/qvcalc/exchange/lotus/LotusFormula.h"
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/com/ObjIdl.h"
#include "platform/mfc/CString.h"
#include "platform/com/StgApi.h"
#include "platform/com/StreamBytes.h"
#include "platform/win/CodePage.h"
#include "platform/win/File.h"
#include "platform/win/Handle.h"
#include "platform/win/WinBase.h"
#include "support/qvcells/CTX.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/NumberFormat.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Sheet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <list>
#include <string>
#include <vector>

namespace {

enum : WORD {
    kBof = 0,
    kEof = 1,
    kBlank = 12,
    kInteger = 13,
    kNumber = 14,
    kLabel = 15,
    kFormula = 16,
    kTextResult = 51,
    kPassword = 76,
    kSheetBegin = 202,
    kSheetEnd = 203,
    kSheetName = 204,
    kFormatEntry = 206,
    kFontEntry = 207,
    kNamedStyle = 208,
    kRowHeight = 214,
    kRowHeight2 = 215,
    kColumnWidth = 216,
    kColumnWidth2 = 217,
    kColourTable = 232,
    kRowRange = 261,
    kRowRange2 = 262,
};

// Versions above this are read from a stream inside a compound storage file, the others from the
// bare file.
constexpr WORD kLastPlainVersion = 0x1006;
constexpr int kDpi = 96; // the headless screen's
// Sheets numbered 16 and up are scanned with the rest but not put into the workbook.
constexpr int kReadSheets = 16;
// What a notebook can refer to: format numbers are attribute words / 8, fonts a byte, sheets a
// byte; entries past these are never used and are not kept.
constexpr size_t kMaxFormats = 0xFFFF >> 3;
// The lists also hold the empty entry 0, so a test of size() > 255 lets 255 real fonts in.
constexpr size_t kMaxFonts = 255;
constexpr size_t kMaxSheetBlocks = 256;

// The table the writer stores; a notebook without a table of its own is shown with it.
constexpr std::array<COLORREF, 16> kFixedColours = {
    RGB(0xFF, 0xFF, 0xFF), RGB(0xC0, 0xC0, 0xC0), RGB(0x80, 0x80, 0x80), RGB(0x00, 0x00, 0x00),
    RGB(0xFF, 0x00, 0x00), RGB(0x00, 0xFF, 0x00), RGB(0x00, 0x00, 0xFF), RGB(0x00, 0xFF, 0xFF),
    RGB(0xFF, 0x00, 0xFF), RGB(0xFF, 0xFF, 0x00), RGB(0x80, 0x00, 0x80), RGB(0x00, 0x80, 0x00),
    RGB(0x80, 0x80, 0x00), RGB(0x00, 0x00, 0x80), RGB(0x80, 0x00, 0x00), RGB(0x00, 0x80, 0x80),
};

// Little-endian word. There is no range check here, so the caller must have made sure that at + 1
// lies inside the data.
WORD U16(std::span<const BYTE> d, size_t at)
{
    return WORD(d[at] | (d[at + 1] << 8));
}

// ANSI bytes up to the first NUL (or the end).
std::u16string Ansi(std::span<const BYTE> bytes)
{
    const auto nul = std::find(bytes.begin(), bytes.end(), BYTE(0));
    const int count = int(nul - bytes.begin());
    if (count == 0)
        return {};
    // The byte count is enough room, since an ANSI byte never yields more than one UTF-16 unit.
    // Double-byte characters give fewer, so the result is trimmed to what the conversion returned;
    // a failure returns 0 and ends as an empty text.
    std::u16string out(size_t(count), u'\0');
    const int got = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCSTR>(bytes.data()), count,
                                        reinterpret_cast<LPWSTR>(out.data()), count);
    out.resize(size_t(std::max(got, 0)));
    return out;
}

// A record's data is a view into the file's bytes and is valid only as long as they are.
struct Record {
    WORD type;
    std::span<const BYTE> data;
    size_t next; // the offset of the following header
};

// The record at `at`; false at the end of the file or for a record cut off by it.
bool RecordAt(std::span<const BYTE> file, size_t at, Record& out)
{
    // The size is tested first because file.size() - 4 is unsigned and would wrap for a shorter
    // file. The length is compared by subtraction for the same reason: in a 10-byte file a record
    // at 0 may hold at most 6 bytes.
    if (file.size() < 4 || at > file.size() - 4)
        return false;
    const size_t length = U16(file, at + 2);
    if (length > file.size() - at - 4)
        return false;
    out = {U16(file, at), file.subspan(at + 4, length), at + 4 + length};
    return true;
}

bool IsCellRecord(WORD type)
{
    return (type >= kBlank && type <= kFormula) || type == kTextResult;
}

// One format entry as stored. ResolveFormat uses byte 0 for the number format, 1 for alignment and
// wrapping, 2 and 3 for colours, 4 for the font number and 5 for the border styles;
// Interned::Format also puts border colours into 8 to 11.
struct CSVantroFormat {
    BYTE bytes[12] = {};
};

struct CSVantroFont {
    WORD size = 10;
    WORD flags = 0;
    std::u16string face;
};

// What the first pass remembers of a sheet, so that ReadSheet can go back to its records once the
// formats are known.
struct CSVantroSheet {
    BYTE number = 0;
    size_t position = 0; // just after the begin record
    std::u16string name;
};

// Turns a format code into a number format. From 0x10 up, the high four bits pick the kind and the
// low four give the decimals: 0x12 is fixed with 2 decimals, 0x52 the same with commas. `set`
// comes back false for a code without a counterpart, and the caller then leaves the number format
// alone.
CCNumberFormat NumberFormatOf(BYTE code, bool& set)
{
    CCNumberFormat nf;
    set = true;
    auto date = [&](BYTE month, BYTE year) {
        nf.setType(NFT_DATE);
        nf.setMonthType(month);
        nf.setYearType(year);
        nf.setMDOrder(TRUE);
    };
    const BYTE n = BYTE(code & 0x0F);
    if (code < 0x10) {
        switch (code) {
        case 5:
        case 14:
        case 15: date(2, 2); break;
        case 6: date(1, 1); break;
        case 7: date(1, 0); break;
        case 8: date(0, 0); break;
        case 9: date(1, 2); break;
        case 10:
            nf.setType(NFT_TIME);
            nf.setTimeSeconds(TRUE);
            break;
        case 11:
        case 12:
        case 13:
            nf.setType(NFT_TIME);
            nf.setTimeSeconds(FALSE);
            break;
        default: set = false; break;
        }
        return nf;
    }
    switch (code >> 4) {
    case 1: nf.setType(NFT_FIXED), nf.setPrecision(n); break;
    case 2: nf.setType(NFT_SCIENTIFIC), nf.setPrecision(n); break;
    case 3: nf.setType(NFT_CURRENCY), nf.setPrecision(n); break;
    case 4: nf.setType(NFT_PERCENT), nf.setPrecision(n); break;
    case 5:
        nf.setType(NFT_FIXED), nf.setPrecision(n);
        nf.setCommas(TRUE);
        break;
    case 6:
        nf.setType(NFT_DATE);
        nf.setTime(TRUE);
        break;
    default: set = false; break;
    }
    return nf;
}

} // namespace

// The state of one import or export. The first pass fills the tables, and the second only looks
// things up in them.
struct CSVantroImpEx::Context {
    std::u16string path;
    // Not owned; the workbook must outlive this object.
    CSWorkbook* workbook = nullptr;
    DWORD status = 0;
    std::array<COLORREF, 16> colours = kFixedColours;
    // 1-based: entry 0 is empty.
    std::vector<CSVantroFormat> formats{1};
    std::vector<CSVantroFont> fonts{1};
    size_t styles = 0; // named styles are read past
    // Runs parallel to `formats`: display[n] is the resolved form of formats[n], so a cell's
    // format number indexes both.
    std::vector<CSFormat> display{1};
    std::list<CSVantroSheet> sheets; // the reverse of the file's order
    // A view of the caller's buffer, set by ReadRecords; ScanSheet and ReadSheet work on it.
    std::span<const BYTE> file;

    size_t ScanSheet(size_t at);
    CSFormat ResolveFormat(const CSVantroFormat& entry) const;
    void ReadSheet(const CSVantroSheet& sheet);
    void StoreCell(CSDoc& sheet, WORD type, std::span<const BYTE> data);
};

CSVantroImpEx::CSVantroImpEx(std::u16string_view path, CSWorkbook& workbook) : m(std::make_unique<Context>())
{
    m->path = path;
    m->workbook = &workbook;
}

// Defined here, where Context is a complete type, because the unique_ptr has to delete it.
CSVantroImpEx::~CSVantroImpEx() = default;

DWORD CSVantroImpEx::Status() const
{
    return m->status;
}

// Trailing spaces are dropped and only the last three characters count, with ASCII capitals
// folded: "BOOK.WB2 " gives 0x1002.
WORD CSVantroImpEx::VersionOfName(std::u16string_view path)
{
    while (!path.empty() && path.back() == u' ')
        path.remove_suffix(1);
    if (path.size() < 3)
        return kUnknownVersion;
    std::u16string ext(path.substr(path.size() - 3));
    for (char16_t& c : ext)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    if (ext == u"wb1")
        return 0x1001;
    if (ext == u"wb2")
        return 0x1002;
    if (ext == u"wb3")
        return 0x1007;
    return kUnknownVersion;
}

// Walks one sheet from just after its begin record to its end record (or the file's end);
// returns where the global records go on. A sheet without cells is not kept.
size_t CSVantroImpEx::Context::ScanSheet(size_t at)
{
    // `at` is the offset of the begin record itself; its first byte is the sheet number, taken as
    // 0 when the record is empty.
    Record begin;
    if (!RecordAt(file, at, begin))
        return file.size();
    // Returning the file's size makes the caller's next RecordAt fail, which ends its loop.
    CSVantroSheet sheet;
    sheet.number = begin.data.empty() ? 0 : begin.data[0];
    sheet.position = begin.next;
    size_t cells = 0;
    size_t next = begin.next;
    Record r;
    while (RecordAt(file, next, r)) {
        next = r.next;
        if (r.type == kSheetEnd)
            break;
        if (IsCellRecord(r.type))
            ++cells;
        else if (r.type == kSheetName)
            sheet.name = Ansi(r.data);
    }
    // A sheet that is not kept is still stepped over, since `next` already lies past it. If the
    // end record is missing, `next` is where RecordAt failed, and the caller stops there too.
    if (cells > 0 && sheets.size() < kMaxSheetBlocks)
        sheets.push_front(std::move(sheet));
    return next;
}

// Builds the display format of one entry. It needs the complete font list and colour table, so
// ReadRecords calls it only after the first pass.
CSFormat CSVantroImpEx::Context::ResolveFormat(const CSVantroFormat& entry) const
{
    const BYTE* b = entry.bytes;
    CSFormat f;
    bool set = false;
    const CCNumberFormat nf = NumberFormatOf(b[0], set);
    if (set)
        f.Engine().SetNumberFormat(nf);

    CSCellFormat& r = f.Record();
    // Font number 0 or one past the list falls back to the first real font. Without any fonts the
    // list holds only the empty entry 0, which is picked here but not applied because of the test
    // below.
    const CSVantroFont& font = fonts[b[4] == 0 || b[4] >= fonts.size() ? std::min<size_t>(1, fonts.size() - 1) : b[4]];
    if (fonts.size() > 1) {
        if (!font.face.empty()) {
            r.flags |= CSCF_FONT;
            r.fontIndex = FindOrAddFontIndex(font.face);
        }
        r.flags |= CSCF_SIZE;
        // The stored size is a word but the cell format keeps a byte, so 300 becomes 255 and 0
        // becomes 1.
        r.size = BYTE(std::clamp<int>(font.size, 1, 255));
        r.SetBold(font.flags & 1);
        r.SetItalic(font.flags & 2);
        r.SetUnderline(font.flags & 4);
    }

    // The low two bits are 1, 2 or 3 for the cell alignments 0, 1 and 2; a stored 0 is also taken
    // as alignment 0. Interned::Format writes the same numbers, one above the cell's own.
    const int h = b[1] & 3;
    r.SetHAlign(h == 2 ? 1 : h == 3 ? 2 : 0);
    r.SetVAlign((b[1] & 0x08) ? 1 : 2);
    r.SetWrap(b[1] & 0x80);

    // The top four bits are the text colour, bits 8 to 10 the shading and the low four the fill.
    // With the fixed table, 0x3104 is text in entry 3 (black) on entry 4 (red). With shading 0 the
    // fill colour is ignored and no background is set.
    const WORD colours = WORD(b[2] | (b[3] << 8));
    r.SetTextColor(NearestAppPaletteIndex(this->colours[(colours >> 12) & 15]));
    if ((colours >> 8) & 7)
        r.SetBackground(NearestAppPaletteIndex(this->colours[colours & 15]));

    // Two bits for each side, from the lowest: left, top, right, bottom. 0x09 gives left style 1
    // and top style 2. A zero leaves that side unset.
    const int styles = b[5];
    if (styles & 3)
        r.SetLeftBorder(styles & 3);
    if ((styles >> 2) & 3)
        r.SetTopBorder((styles >> 2) & 3);
    if ((styles >> 4) & 3)
        r.SetRightBorder((styles >> 4) & 3);
    if ((styles >> 6) & 3)
        r.SetBottomBorder((styles >> 6) & 3);
    return f;
}

// Stores one cell record. All kinds share a six-byte head: column, a byte not used here, row word
// and attribute word; the value follows. The cell is created and formatted before the value is
// looked at, so a blank record, or one with too short a value, still leaves a formatted cell.
void CSVantroImpEx::Context::StoreCell(CSDoc& sheet, WORD type, std::span<const BYTE> data)
{
    if (data.size() < 6)
        return;
    const BYTE col = data[0];
    // Keeps the row within 0 to 8191.
    const WORD row = WORD(U16(data, 2) & 0x1FFF);
    // The format number sits above the low three bits: an attribute word of 24 means format 3.
    // Number 0 or one past the list leaves the cell's format as it is.
    const size_t number = U16(data, 4) >> 3;
    const std::span<const BYTE> value = data.subspan(6);
    const bool formatted = number >= 1 && number < display.size();
    // A copy, because a label may change the alignment below and display[number] is shared by
    // other cells.
    CSFormat format = formatted ? display[number] : CSFormat();
    cells::CTX& ctx = *sheet.ctx();
    CSCell* cell = sheet.GetOrCreateCell(row, col);
    if (formatted)
        cell->ApplyFormat(ctx, format);
    switch (type) {
    case kInteger:
        // Stored as a signed 16-bit number: 0xFFFE is -2.
        if (value.size() >= 2)
            cell->SetValue(ctx, CCCellValue(double(int16_t(U16(value, 0)))));
        break;
    case kNumber:
        if (value.size() >= 8) {
            double v;
            std::memcpy(&v, value.data(), 8); // a little-endian IEEE double, as the machine's
            cell->SetValue(ctx, CCCellValue(std::isfinite(v) ? v : 0.0));
        }
        break;
    case kLabel: {
        if (value.empty())
            break;
        // The prefix wins over the format's alignment, as it does in the program that wrote it.
        const BYTE prefix = value[0];
        // Any other first byte leaves the alignment to the format, but it is skipped as a prefix
        // all the same.
        if (prefix == '"' || prefix == '\'' || prefix == '^') {
            format.Record().SetHAlign(prefix == '"' ? 2 : prefix == '^' ? 1 : 0);
            cell->ApplyFormat(ctx, format);
        }
        CCCellValue text;
        text.SetText(Ansi(value.subspan(1)));
        cell->SetValue(ctx, text);
        break;
    }
    case kFormula: {
        // The value starts with an 8-byte cached result, a word not used here, the total length at
        // 10 and the code length at 12. From 14 come the code bytes and then the rest of the
        // total: a total of 20 with code 12 means 12 code bytes followed by 8 others.
        if (value.size() < 14)
            break;
        double cached;
        std::memcpy(&cached, value.data(), 8);
        if (!std::isfinite(cached))
            cached = 0;
        // The cached result goes in first, so the cell still shows a number when any later step
        // gives up.
        cell->SetValue(ctx, CCCellValue(cached));
        const size_t total = U16(value, 10);
        const size_t code = U16(value, 12);
        // Sizes that do not fit the record leave the cached result.
        if (code > total || total > value.size() - 14)
            break;
        CSVantroUnparse unparser(col, row, value.subspan(14, code), value.subspan(14 + code, total - code));
        std::u16string text;
        if (!unparser.Translate(text))
            break;
        // The translated text is parsed under the invariant context rather than the one the sheet
        // has in force.
        cells::CLCTXSwitch sw(ctx, cells::invariant_LCTX);
        if (CCFormula* formula = ParseFormula(ctx, text.c_str()))
            cell->SetFormula(ctx, formula);
        break;
    }
    case kTextResult:
        // A formula's text result; the formula gives it again, so only a cell without one takes it.
        if (!value.empty() && !cell->GetFormula()) {
            CCCellValue text;
            // The first byte is a prefix here as well and is not part of the text.
            text.SetText(Ansi(value.subspan(1)));
            cell->SetValue(ctx, text);
        }
        break;
    default: break;
    }
}

// The second pass over a sheet. It expects the workbook to have the sheet already and `display` to
// be filled.
void CSVantroImpEx::Context::ReadSheet(const CSVantroSheet& descriptor)
{
    CSDoc& sheet = *workbook->GetSheet(descriptor.number);
    if (!descriptor.name.empty() && CCSheet::IsValidSheetName(descriptor.name)) {
        // A name held by another sheet is not taken over; this sheet then keeps the name it has.
        const int taken = workbook->FindSheetByName(descriptor.name);
        if (taken < 0 || taken == descriptor.number)
            workbook->RenameSheet(descriptor.number, descriptor.name);
    }
    Record r;
    for (size_t at = descriptor.position; RecordAt(file, at, r) && r.type != kSheetEnd; at = r.next) {
        const auto& d = r.data;
        if (IsCellRecord(r.type)) {
            StoreCell(sheet, r.type, d);
        } else if ((r.type == kRowHeight || r.type == kRowHeight2) && d.size() >= 4) {
            // Sizes are in 1/1440 inch with the top bit as a flag, which is masked off: 300
            // becomes 20 pixels at 96 dpi. The clamp turns a size of 0 into 1 pixel. The qualified
            // call goes straight to CSViewTable's own version, whatever CSDoc may override.
            if (U16(d, 0) <= 0x1FFF)
                sheet.CSViewTable::SetRowHeight(U16(d, 0), std::clamp(MulDiv(U16(d, 2) & 0x7FFF, kDpi, 1440), 1, 2000));
        } else if ((r.type == kColumnWidth || r.type == kColumnWidth2) && d.size() >= 4) {
            if (U16(d, 0) <= 255)
                sheet.CSViewTable::SetColumnWidth(U16(d, 0),
                                                  std::clamp(MulDiv(U16(d, 2) & 0x7FFF, kDpi, 1440), 1, 2000));
        } else if ((r.type == kRowRange || r.type == kRowRange2) && d.size() >= 6) {
            const int first = U16(d, 0), last = U16(d, 2);
            // Both ends belong to the range. A reversed range, or one that ends past row 8191, is
            // ignored as a whole.
            if (first <= last && last <= 0x1FFF)
                sheet.CSViewTable::SetRowHeights(CSRange{0, first, 255, last},
                                                 std::clamp(MulDiv(U16(d, 4) & 0x7FFF, kDpi, 1440), 1, 2000));
        }
    }
}

// Runs both passes over the file's bytes. It returns false for a wrong first record or a password,
// in either case before the workbook is changed. A file that breaks off without an end record is
// accepted with whatever came before the break.
bool CSVantroImpEx::ReadRecords(std::span<const BYTE> file, WORD expected)
{
    m->file = file;
    Record bof;
    // The low two version bits are ignored: 0x1001 and 0x1002 both compare as 0x1000, so either
    // file may carry either ending, while 0x1007 compares as 0x1004 and must match separately.
    if (!RecordAt(file, 0, bof) || bof.type != kBof || bof.data.size() != 2 ||
        (U16(bof.data, 0) & ~3) != (expected & ~3))
        return false;

    Record r;
    size_t at = bof.next;
    while (RecordAt(file, at, r) && r.type != kEof) {
        switch (r.type) {
        case kPassword:
            // A zero word means no password; WriteNotebook writes such a record itself.
            if (r.data.size() >= 2 && U16(r.data, 0) != 0) {
                m->status |= kPasswordProtected;
                return false;
            }
            at = r.next;
            break;
        // ScanSheet consumes the whole sheet, so its records never reach this switch.
        case kSheetBegin: at = m->ScanSheet(at); break;
        case kFormatEntry:
        case kFontEntry:
        case kNamedStyle: {
            // The run of records of this type; a short entry keeps its number with zero bytes.
            const WORD type = r.type;
            for (; RecordAt(file, at, r) && r.type == type; at = r.next) {
                if (type == kFormatEntry) {
                    // Entries past the limit are dropped, but `continue` still runs the loop's
                    // step to the next record.
                    if (m->formats.size() > kMaxFormats)
                        continue;
                    CSVantroFormat e;
                    std::memcpy(e.bytes, r.data.data(), std::min<size_t>(12, r.data.size()));
                    m->formats.push_back(e);
                } else if (type == kFontEntry) {
                    if (m->fonts.size() > kMaxFonts)
                        continue;
                    CSVantroFont e;
                    // Size word, flags word and 32 bytes of face name. The zero fill covers a
                    // short record; a name that uses all 32 bytes has no NUL, and Ansi stops at
                    // the end of the span.
                    BYTE raw[36] = {};
                    std::memcpy(raw, r.data.data(), std::min<size_t>(36, r.data.size()));
                    e.size = WORD(raw[0] | (raw[1] << 8));
                    e.flags = WORD(raw[2] | (raw[3] << 8));
                    e.face = Ansi(std::span<const BYTE>(raw + 4, 32));
                    m->fonts.push_back(std::move(e));
                } else {
                    ++m->styles;
                }
            }
            break;
        }
        case kColourTable:
            // A table is taken only if complete: 16 entries of four bytes, the fourth not used. A
            // shorter one leaves the colours as they were.
            if (r.data.size() >= 64)
                for (size_t i = 0; i < 16; ++i)
                    m->colours[i] = RGB(r.data[4 * i], r.data[4 * i + 1], r.data[4 * i + 2]);
            at = r.next;
            break;
        default: at = r.next; break;
        }
    }

    // Resolved only now, so that fonts and the colour table may come after the formats in the
    // file. `display` starts with its empty entry 0, which keeps the numbers aligned.
    for (size_t i = 1; i < m->formats.size(); ++i)
        m->display.push_back(m->ResolveFormat(m->formats[i]));

    // The workbook must reach the highest sheet number, not just the number of sheets: sheets 0
    // and 3 need a count of 4. It is never made smaller.
    int count = m->workbook->GetSheetCount();
    for (const CSVantroSheet& s : m->sheets)
        if (s.number < kReadSheets)
            count = std::max(count, s.number + 1);
    if (count > m->workbook->GetSheetCount())
        m->workbook->InitSheets(count);
    // Goes through the list from the front, so the last sheet in the file is read first. If two
    // share a number, the one earlier in the file is stored last and its values win.
    for (const CSVantroSheet& s : m->sheets)
        if (s.number < kReadSheets)
            m->ReadSheet(s);
    m->workbook->SetActiveSheet(0);
    // The bytes belong to the caller, so the view is dropped before returning.
    m->file = {};
    return true;
}

namespace {

// Releases a COM pointer at the end of its scope. &p is passed to the calls that fill it in; if
// such a call fails, p stays null and nothing is released.
template <class T>
struct Held {
    T* p = nullptr;
    ~Held()
    {
        if (p)
            p->Release();
    }
};

bool ReadPlain(const std::u16string& path, std::vector<BYTE>& out)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    BYTE buffer[65536];
    DWORD got = 0;
    bool ok = true;
    // A successful read of 0 bytes is the end of the file. A read error or a file above the limit
    // gives false, and `out` may then hold part of the file.
    while ((ok = ::ReadFile(h, buffer, sizeof buffer, &got, nullptr)) && got > 0) {
        if (out.size() + got > CSLotusImp::kMaxFileBytes) {
            ok = false;
            break;
        }
        out.insert(out.end(), buffer, buffer + got);
    }
    CloseHandle(h);
    return ok;
}

bool ReadMainStream(const std::u16string& path, std::vector<BYTE>& out)
{
    // Compared with S_OK rather than tested with SUCCEEDED, because S_FALSE, the answer for a file
    // that is not a storage, also counts as success.
    if (StgIsStorageFile(reinterpret_cast<const WCHAR*>(path.c_str())) != S_OK)
        return false;
    Held<IStorage> root;
    // Declared after `root`, so the stream is released before the storage it came from.
    Held<IStream> stream;
    if (FAILED(StgOpenStorage(reinterpret_cast<const WCHAR*>(path.c_str()), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE,
                              nullptr, 0, &root.p)) ||
        FAILED(root.p->OpenStream(u"Tarvelquiston_MAIN", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream.p)))
        return false;
    STATSTG stat{};
    // The limit is checked on the stated size before any bytes are read.
    if (FAILED(stream.p->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart > CSLotusImp::kMaxFileBytes)
        return false;
    // The size is the directory entry's word: the bytes are taken as they arrive.
    return SUCCEEDED(qvcom::ReadStreamBytes(stream.p, stat.cbSize.QuadPart, out)) && out.size() == stat.cbSize.QuadPart;
}

} // namespace

// The file name's ending decides both how the bytes are fetched and which version the first record
// must carry. Returns 1 on success and 0 otherwise; after a password failure Status() has its flag
// set.
int CSVantroImpEx::ImportNotebook()
{
    const WORD version = VersionOfName(m->path);
    std::vector<BYTE> bytes;
    const bool read = version > kLastPlainVersion ? ReadMainStream(m->path, bytes) : ReadPlain(m->path, bytes);
    return read && ReadRecords(bytes, version) ? 1 : 0;
}

// ---- writing ----

namespace {

// Collects the output, low byte first. Header only announces a length: the caller must append
// exactly that many bytes, since a reader finds the next record by it, and the length must fit 16
// bits.
struct Out {
    std::vector<BYTE> b;
    void U8(unsigned v) { b.push_back(BYTE(v)); }
    void U16(unsigned v)
    {
        U8(v & 0xFF);
        U8((v >> 8) & 0xFF);
    }
    void Raw(std::span<const BYTE> bytes) { b.insert(b.end(), bytes.begin(), bytes.end()); }
    void Header(unsigned type, size_t length)
    {
        U16(type);
        U16(unsigned(length));
    }
    void Rec(unsigned type, std::initializer_list<BYTE> data)
    {
        Header(type, data.size());
        b.insert(b.end(), data.begin(), data.end());
    }
};

std::string ToAnsi(std::u16string_view text)
{
    std::string out = qvwin::ToAnsi(text);
    // A NUL would end the text early.
    std::replace(out.begin(), out.end(), '\0', '?');
    return out;
}

// What makes two fonts the same entry: face in ANSI bytes, size and flags.
struct FontKey {
    std::string face;
    WORD size;
    WORD flags;
    bool operator==(const FontKey&) const = default;
};

// The fonts and formats met so far, shared by all sheets of one notebook. An entry is found by
// comparison or appended, and its place plus 1 is its number, matching the reader's lists with
// their empty entry 0.
struct Interned {
    std::vector<std::array<BYTE, 12>> formats;
    std::vector<FontKey> fonts;

    int Font(const CSCellFormat& r)
    {
        FontKey key;
        if (r.IsSet(CSCF_FONT)) {
            const std::u16string face = GetFontNameByIndex(r.fontIndex);
            // A longer name does not fit the record's 32 bytes and is left empty; ResolveFormat
            // sets no font for an empty face. The cut after conversion is still needed, since
            // characters can take two ANSI bytes each.
            if (face.size() <= 32)
                key.face = ToAnsi(face).substr(0, 32);
        } else {
            key.face = "Arial";
        }
        key.size = r.size;
        // Bold, italic and underline as bits 1, 2 and 4, the way ResolveFormat tests them.
        key.flags = WORD((r.style & 1) | (r.style & 2) | (r.style & 4));
        const auto it = std::find(fonts.begin(), fonts.end(), key);
        if (it != fonts.end())
            return int(it - fonts.begin()) + 1;
        fonts.push_back(std::move(key));
        return int(fonts.size());
    }

    // The number of the format entry of a display format, from 1.
    int Format(const CSFormat& f)
    {
        std::array<BYTE, 12> e{};
        const CSCellFormat& r = f.Record();
        // Held to four bits so that the decimals cannot spill into the kind: currency with 2
        // decimals is 0x32.
        const BYTE p = BYTE(f.Engine().GetNFPrecision() & 0x0F);
        switch (f.Engine().IsNumberFormat() ? f.Engine().GetNFType() : BYTE(NFT_GENERAL)) {
        case NFT_FIXED: e[0] = BYTE(0x10 + p); break;
        case NFT_CURRENCY: e[0] = BYTE(0x30 + p); break;
        case NFT_PERCENT: e[0] = BYTE(0x40 + p); break;
        case NFT_SCIENTIFIC: e[0] = BYTE(0x20 + p); break;
        case NFT_TIME: e[0] = 10; break;
        case NFT_DATE: e[0] = 5; break;
        // NumberFormatOf has no case for 2, so a general format comes back with no number format
        // set.
        default: e[0] = 2; break;
        }
        e[1] = BYTE(std::min(r.GetHAlign(), 2) + 1);
        if (r.GetVAlign() == 0)
            e[1] |= 0x10;
        else if (r.GetVAlign() == 1)
            e[1] |= 0x08;
        if (r.IsSet(CSCF_WRAP) && (r.alignment & 0x10))
            e[1] |= 0x80;
        DWORD borderColours = 0;
        for (int side = 0; side < 4; ++side) {
            const int style = r.GetBorderStyle(side);
            if (!r.IsSet(CSCF_LEFTSTYLE << side) || style == 0)
                continue;
            // The sides run left, top, right, bottom, two style bits each: top with style 2 adds
            // 0x08. The colours take four bits for each side in the same order.
            e[5] |= BYTE((style & 3) << (2 * side));
            if (r.IsSet(CSCF_LEFTCOLOR << side))
                borderColours |=
                    DWORD(CSVantroImpEx::NearestTableColour(ColourPaletteIndexToRGB(r.GetBorderColor(side)))) << (4 * side);
        }
        for (int i = 0; i < 4; ++i)
            e[size_t(8 + i)] = BYTE(borderColours >> (8 * i));
        WORD colours = 0;
        if (r.IsSet(CSCF_TEXTCOLOR))
            colours |= WORD(CSVantroImpEx::NearestTableColour(ColourPaletteIndexToRGB(r.GetTextColor())) << 12);
        // The fill goes into the low four bits, the entry nearest its complement into the next
        // four, and 0x100 is the shading that makes ResolveFormat use the fill at all. Red is
        // entry 4 and its complement entry 7, which gives 0x174.
        if (r.IsSet(CSCF_BACKGROUND)) {
            const COLORREF fill = ColourPaletteIndexToRGB(r.background);
            colours |= WORD(CSVantroImpEx::NearestTableColour(fill));
            colours |= WORD(CSVantroImpEx::NearestTableColour(~fill & 0xFFFFFF) << 4);
            colours |= 0x100;
        }
        e[2] = BYTE(colours);
        e[3] = BYTE(colours >> 8);
        // The font number has to be in place before the search, because whole 12-byte entries are
        // compared.
        e[4] = BYTE(Font(r));
        const auto it = std::find(formats.begin(), formats.end(), e);
        if (it != formats.end())
            return int(it - formats.begin()) + 1;
        formats.push_back(e);
        return int(formats.size());
    }
};

// Written unchanged for each sheet as record 209, which ReadSheet passes over.
constexpr BYTE kSheetSettings[30] = {0x01, 0x01, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0,
                                     0,    0x9C, 0x75, 0x00, 0x88, 0x3C, 0xE4, 0x37, 0x7E, 0x04, 0x03, 0x05, 0x04, 0x00, 0x00};

// Appends one sheet, from begin to end record, and adds its fonts and formats to `interned`. The
// cells refer to those by number, so all sheets must share one Interned, and its tables can be
// written only once the sheets are done.
void WriteSheet(Out& w, CSDoc& sheet, int number, std::u16string_view sheetName, Interned& interned)
{
    w.Header(kSheetBegin, 1), w.U8(unsigned(number));
    w.Rec(36, {0});
    std::string name = ToAnsi(sheetName);
    // 15 bytes and the closing NUL make at most 16.
    name.resize(std::min<size_t>(name.size(), 15));
    w.Header(kSheetName, name.size() + 1);
    w.Raw(std::span(reinterpret_cast<const BYTE*>(name.data()), name.size()));
    w.U8(0);
    w.Header(209, sizeof kSheetSettings);
    w.Raw(kSheetSettings);

    int lastCol = 0, lastRow = 0;
    sheet.GetLastCell(lastCol, lastRow);
    // Cells past column 255 or row 8191 have no place in the file and are not written.
    lastCol = std::clamp(lastCol, 0, 255);
    lastRow = std::clamp(lastRow, 0, 0x1FFF);
    // Sizes also past the last cell: a sized empty column or row would be lost otherwise.
    for (int col = 255; col >= 0; --col) {
        const int width = sheet.GetColumnWidth(col);
        if (width != sheet.GetDefaultColumnWidth()) {
            w.Header(kColumnWidth, 4), w.U16(unsigned(col));
            // Pixels to 1/1440 inch, capped to 15 bits with the top flag set: 64 pixels are 960,
            // stored as 0x83C0. The reader masks the flag off.
            w.U16(unsigned(std::min(MulDiv(width, 1440, kDpi), 0x7FFF)) | 0x8000);
        }
    }
    for (int row = 0x1FFF; row >= 0; --row) {
        const int height = sheet.GetRowHeight(row);
        if (height != sheet.GetDefaultRowHeight()) {
            w.Header(kRowHeight, 4), w.U16(unsigned(row));
            w.U16(unsigned(std::min(MulDiv(height, 1440, kDpi), 0x7FFF)) | 0x8000);
        }
    }

    cells::CTX& ctx = *sheet.ctx();
    cells::CLCTXSwitch sw(ctx, cells::invariant_LCTX);
    for (int col = lastCol; col >= 0; --col) {
        for (int row = lastRow; row >= 0; --row) {
            CSCell* cell = sheet.FindCell(WORD(row), BYTE(col));
            if (!cell)
                continue;
            CSFormat format;
            cell->GetDisplayFormat(format, false);
            const CCCellValue& value = cell->GetValue();
            // A value may carry a number format of its own. It is used when the cell's format has
            // none or has type 0, so that the number keeps its look; logical values are left out.
            if (value.IsNumber() && (!format.Engine().IsNumberFormat() || format.Engine().GetNFType() == 0) &&
                value.GetNumberFormat().getType() != 0 && !value.IsLogical())
                format.Engine().SetNumberFormat(value.GetNumberFormat());
            const int f = interned.Format(format);
            // The six-byte head that StoreCell takes apart. The format number is stored times 8,
            // so entry 3 becomes 24.
            auto header = [&](unsigned type, size_t valueBytes) {
                w.Header(type, 6 + valueBytes);
                w.U8(unsigned(col)), w.U8(unsigned(number)), w.U16(unsigned(row)), w.U16(unsigned(f * 8));
            };
            // Also serves as a formula's cached result, which is therefore 0 when the result is
            // not a finite number.
            const double number8 = value.IsNumber() && std::isfinite(value.GetDouble()) ? value.GetDouble() : 0.0;
            if (cell->GetFormula()) {
                std::vector<BYTE> data;
                CSVantroReparse reparse(WORD(col), WORD(row), number8);
                // If the formula cannot be translated, control falls through and the cell's
                // current value is written instead.
                if (reparse.Translate(cell->GetFormula(), data)) {
                    header(kFormula, data.size());
                    w.Raw(data);
                    continue;
                }
            }
            if (value.IsText()) {
                // Taken from the stored entry, so the prefix agrees with the format: 1 gives ', 2
                // gives ^ and 3 gives ".
                const int align = interned.formats[size_t(f - 1)][1] & 3;
                std::u16string_view text = value.GetText().view();
                std::string bytes = ToAnsi(text.substr(0, std::min<size_t>(text.size(), 4096)));
                // The six-byte head, the prefix and the NUL add 8 bytes, and the record's length
                // must stay within 0xFFFF.
                bytes.resize(std::min<size_t>(bytes.size(), 0xFFFF - 8));
                header(kLabel, bytes.size() + 2);
                w.U8(align == 2 ? '^' : align == 3 ? '"' : '\'');
                w.Raw(std::span(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()));
                w.U8(0);
            } else if (value.IsNumber()) {
                header(kNumber, 8);
                BYTE raw[8];
                std::memcpy(raw, &number8, 8);
                w.Raw(raw);
            } else if (value.IsEmpty()) {
                // Keeps the format of a cell that has no value.
                header(kBlank, 0);
            }
        }
    }
    w.Header(kSheetEnd, 1), w.U8(unsigned(number));
}

} // namespace

// The distance is the sum of the three channel differences: RGB(0xF0, 0x10, 0x00) is 31 away from
// entry 4, red, and is given that. On a tie the lower entry wins. The result always refers to
// kFixedColours, the table WriteNotebook stores.
int CSVantroImpEx::NearestTableColour(COLORREF colour)
{
    int best = 0, bestSum = INT32_MAX;
    for (int i = 0; i < 16; ++i) {
        const COLORREF t = kFixedColours[size_t(i)];
        const int sum = std::abs(int(GetRValue(t)) - int(GetRValue(colour))) +
                        std::abs(int(GetGValue(t)) - int(GetGValue(colour))) +
                        std::abs(int(GetBValue(t)) - int(GetBValue(colour)));
        if (sum == 0)
            return i;
        if (sum < bestSum)
            best = i, bestSum = sum;
    }
    return best;
}

std::vector<BYTE> CSVantroImpEx::WriteNotebook(WORD version)
{
    CSWorkbook& book = *m->workbook;
    Interned interned;
    // The sheets go to their own buffer because the font and format records come before them in
    // the file, yet are known only after every sheet has been written.
    Out sheets;
    std::vector<int> written;
    int lastCol = 0, lastRow = 0;
    for (int n = 0; n < book.GetSheetCount(); ++n) {
        CSDoc* sheet = book.PeekSheet(n);
        if (!sheet)
            continue;
        int c = 0, r = 0;
        sheet->GetLastCell(c, r);
        lastCol = std::max(lastCol, std::clamp(c, 0, 255));
        lastRow = std::max(lastRow, std::clamp(r, 0, 0x1FFF));
        // Held in a variable because WriteSheet gets only a view of its characters.
        const CString name = book.GetSheetName(n);
        WriteSheet(sheets, *sheet, n, std::u16string_view(name.GetString(), size_t(name.GetLength())), interned);
        written.push_back(n);
    }

    Out w;
    w.Header(kBof, 2), w.U16(version);
    w.Rec(201, {0x00, 0x06});
    w.Rec(kPassword, {0, 0});
    w.Header(6, 8), w.U8(0), w.U8(0), w.U16(0), w.U8(unsigned(lastCol)), w.U8(unsigned(book.GetSheetCount())),
        w.U16(unsigned(lastRow));
    w.Rec(153, {0});
    w.Rec(2, {1});
    w.Rec(3, {0});
    w.Rec(47, {1});
    for (const FontKey& f : interned.fonts) {
        w.Header(kFontEntry, 36), w.U16(f.size), w.U16(f.flags);
        BYTE face[32] = {};
        // The unused bytes stay zero; a 32-byte name fills the field and has no NUL.
        std::memcpy(face, f.face.data(), std::min<size_t>(f.face.size(), 32));
        w.Raw(face);
    }
    w.Header(kColourTable, 64);
    for (COLORREF c : kFixedColours)
        w.U8(GetRValue(c)), w.U8(GetGValue(c)), w.U8(GetBValue(c)), w.U8(0);
    for (const auto& e : interned.formats) {
        w.Header(kFormatEntry, 12);
        w.Raw(e);
    }
    w.Raw(sheets.b);

    // Window settings; the headless program has no grid view window to measure.
    w.Header(401, 0);
    w.Rec(404, {0, 0, 0, 0});
    w.Header(403, 6), w.U16(0), w.U16(0), w.U16(1);
    w.Rec(412, {0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00});
    CSDoc* active = book.GetActiveSheet();
    w.Header(414, 2), w.U16(unsigned(active ? active->GetZoom() : 100));
    w.Header(405, 6), w.U16(0), w.U16(100), w.U16(0);
    w.Header(406, 2), w.U16(0);
    w.Header(409, 1), w.U8(unsigned(book.GetActiveSheetIndex()));
    // One record for each sheet written, last sheet first: the sheet number and 20 fixed bytes
    // make up the 21.
    for (auto it = written.rbegin(); it != written.rend(); ++it) {
        w.Header(407, 21), w.U8(unsigned(*it));
        for (BYTE b : {0x0F, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xFE, 0xFF, 0xFE, 0xFF, 0x00, 0x00, 0x00, 0x00})
            w.U8(b);
    }
    w.Header(402, 0);
    w.Header(kEof, 0);
    // A member of a local is not moved by a plain return, so the move is spelled out to avoid
    // copying the buffer.
    return std::move(w.b);
}

int CSVantroImpEx::ExportNotebook()
{
    const WORD version = VersionOfName(m->path);
    // Only the two plain versions are written. For any other name this returns 0 before the file
    // is touched, and otherwise the whole notebook is built in memory first.
    if (version != 0x1001 && version != 0x1002)
        return 0;
    const std::vector<BYTE> bytes = WriteNotebook(version);
    return WriteFileReplacing(m->path, bytes) ? 1 : 0;
}

bool SaveVantrelNotebook(CSWorkbook& workbook, std::u16string_view path)
{
    CSVantroImpEx exchange(path, workbook);
    return exchange.ExportNotebook() != 0;
}

bool OpenVantrelNotebook(CSWorkbook& workbook, std::u16string_view path, bool* passwordProtected)
{
    CSVantroImpEx exchange(path, workbook);
    const bool ok = exchange.ImportNotebook() != 0;
    // Set on success and on failure alike, so the caller can tell a password from other reasons
    // for false. The pointer may be null.
    if (passwordProtected)
        *passwordProtected = (exchange.Status() & CSVantroImpEx::kPasswordProtected) != 0;
    return ok;
}
