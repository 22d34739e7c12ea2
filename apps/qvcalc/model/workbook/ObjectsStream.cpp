/*
 * Converts between the bytes of the workbook's "Objects" stream and CSObjectsContent plus the
 * chart bytes kept per sheet. ScanObjectsStream walks the stream with a bounds-checked Cursor,
 * hands the format tables to ReadTable, keeps chart and sheet-object records as raw bytes, and
 * checks the cross-table indexes last. BuildObjectsStream produces the same layout, building
 * container bodies before their headers because the length comes first. Reader and writer share
 * type numbers and byte offsets, so a layout change has to be made in both. The scan fills its
 * output as it goes, so after an exception that output is incomplete.
 */
#include "apps/qvcalc/model/workbook/ObjectsStream.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/workbook/ObjectsSection.h"
#include "platform/mfc/Exceptions.h"

#include <map>

namespace {

// These numbers are stored in files, so a changed value makes existing streams unreadable or gets
// their records skipped. A type has meaning at its own level: 260 is a table inside the tables
// container, but a format's text inside that table.
constexpr WORD kStart = 256;
constexpr WORD kDataSources = 276;
constexpr WORD kSheetRun = 275;
constexpr WORD kSheetIndex = 579;
// First word of a nested header with version 4 and instance 0. The flat record types here start at
// 256, so a 4 at a record boundary marks a nested run.
constexpr WORD kNestedRun = 4;
constexpr WORD kTables = 259;
constexpr WORD kNumberFormatTable = 260;
constexpr WORD kCellFormatTable = 261;
constexpr WORD kAttributeTable = 262;
constexpr WORD kStyleTable = 263;
constexpr WORD kNumberFormatText = 260; // inside the number-format table
constexpr WORD kNumberFormatEntry = 544;
constexpr WORD kCellFormatEntry = 545;
constexpr WORD kAttributeEntry = 546;
constexpr WORD kStyleEntry = 547;
// The set mask of the number format just read; other readers skip it.
constexpr WORD kNumberFormatMask = 549;
constexpr WORD kMergedRegions = 258;
constexpr WORD kMergedRegion = 528;
constexpr WORD kSection = 264;
constexpr WORD kActiveSheet = 568;
constexpr WORD kPrintScaling = 569;
constexpr WORD kChartSheet = 570;
constexpr WORD kDateSystem = 571;

// A cursor over the stream: reads past the end raise the archive's end-of-file error.
class Cursor {
public:
    // Holds a view, not a copy: the bytes must outlive the cursor, which is why the scanner keeps
    // taken bodies in named vectors.
    explicit Cursor(std::span<const BYTE> bytes) : m_bytes(bytes) {}
    size_t Left() const { return m_bytes.size() - m_pos; }
    bool AtEnd() const { return m_pos >= m_bytes.size(); }
    // Looks ahead without moving or raising. Too few bytes give 0xFFFF, which matches no type used
    // here, so a caller's comparison fails and the next real read reports the end of file.
    WORD PeekU16(size_t at = 0) const
    {
        if (Left() < at + 2)
            return 0xFFFF;
        return WORD(m_bytes[m_pos + at] | (m_bytes[m_pos + at + 1] << 8));
    }
    WORD U16()
    {
        Need(2);
        const WORD v = PeekU16();
        m_pos += 2;
        return v;
    }
    DWORD U32()
    {
        Need(4);
        const DWORD v = DWORD(m_bytes[m_pos]) | DWORD(m_bytes[m_pos + 1]) << 8 | DWORD(m_bytes[m_pos + 2]) << 16 |
                        DWORD(m_bytes[m_pos + 3]) << 24;
        m_pos += 4;
        return v;
    }
    void Skip(DWORD n)
    {
        Need(n);
        m_pos += n;
    }
    // The length is checked before the copy is made, so a damaged length raises instead of causing
    // a huge allocation.
    std::vector<BYTE> Take(DWORD n)
    {
        Need(n);
        std::vector<BYTE> out(m_bytes.begin() + std::ptrdiff_t(m_pos), m_bytes.begin() + std::ptrdiff_t(m_pos + n));
        m_pos += n;
        return out;
    }
    // Compares against the bytes left rather than adding n to the position, so a very large n
    // cannot wrap around and pass.
    void Need(size_t n) const
    {
        if (Left() < n)
            AfxThrowArchiveException(CArchiveException::endOfFile);
    }

private:
    std::span<const BYTE> m_bytes;
    size_t m_pos = 0;
};

// Low byte first, matching Cursor::U16: 272 (0x0110) is stored as 10 01.
void Put16(std::vector<BYTE>& out, WORD v)
{
    out.push_back(BYTE(v));
    out.push_back(BYTE(v >> 8));
}

void Put32(std::vector<BYTE>& out, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(BYTE(v >> (8 * i)));
}

// Does not return. Callers index into the entry right after their size check and rely on the
// exception to stop them.
void Damaged(int cause = CArchiveException::badSchema)
{
    AfxThrowArchiveException(cause);
}

// Unpacks an attribute entry by fixed offsets; the caller has checked that it holds 17 bytes.
// BuildObjectsStream packs the same order.
CSCellFormat AttributeEntry(std::span<const BYTE> b)
{
    CSCellFormat a;
    a.flags = DWORD(b[0] | b[1] << 8 | b[2] << 16) | DWORD(b[3]) << 24;
    a.fontIndex = short(WORD(b[4] | b[5] << 8));
    a.size = b[6];
    a.charSet = b[7];
    a.style = b[8];
    // The file holds the colour as red, green and blue while memory holds a palette index, so a
    // colour not in the palette becomes its nearest match.
    a.background = NearestAppPaletteIndex(RGB(b[9], b[10], b[11]));
    a.borders = DWORD(b[12] | b[13] << 8 | b[14] << 16) | DWORD(b[15]) << 24;
    a.alignment = b[16];
    return a;
}

// One of the table containers 260 to 263: every entry has its exact size; records of other
// types are skipped.
void ReadTable(std::span<const BYTE> body, CSObjectsContent& out)
{
    Cursor c(body);
    while (!c.AtEnd()) {
        const WORD type = c.U16();
        const std::vector<BYTE> b = c.Take(c.U32());
        if (type == kNumberFormatEntry) {
            // The size is tested first, so b[0] is not touched in an empty entry.
            if (b.size() != 5 || b[0] > NFT_BOOLEAN)
                Damaged();
            CCNumberFormat f;
            f.ReadBuff(b.data());
            // The text and the mask are optional records that belong to the format just read. They
            // are looked for in the order the writer puts them, text and then mask; six bytes is
            // the size of a record header.
            if (c.Left() >= 6 && c.PeekU16() == kNumberFormatText) {
                c.U16();
                const std::vector<BYTE> t = c.Take(c.U32());
                if (t.size() % 2 != 0)
                    Damaged();
                std::u16string text(t.size() / 2, u'\0');
                for (size_t i = 0; i < text.size(); ++i)
                    text[i] = char16_t(t[2 * i] | t[2 * i + 1] << 8);
                // The string sets a type of its own; the stored one stands.
                f.setCustomFormat(text);
                f.ReadBuff(b.data());
            }
            // Applied after the last ReadBuff so that the stored mask is the final word on the
            // format.
            if (c.Left() >= 6 && c.PeekU16() == kNumberFormatMask) {
                c.U16();
                const std::vector<BYTE> m = c.Take(c.U32());
                if (m.size() != 2)
                    Damaged();
                f.setSetMask(WORD(m[0] | m[1] << 8));
            }
            out.numberFormats.push_back(f);
        } else if (type == kCellFormatEntry) {
            // Flag bits outside CF_ALL count as damage, not as something to ignore.
            if (b.size() != 7 || (WORD(b[0] | b[1] << 8) & ~CF_ALL) != 0)
                Damaged();
            CCCellFormat f;
            f.ReadBuff(b.data());
            out.cellFormats.push_back(f);
        } else if (type == kAttributeEntry) {
            if (b.size() != 17)
                Damaged();
            out.attributes.push_back(AttributeEntry(b));
        } else if (type == kStyleEntry) {
            if (b.size() < 16)
                Damaged();
            Cursor r{std::span<const BYTE>(b)};
            CSObjectsStyle style;
            style.numberFormat = int(r.U32());
            style.cellFormat = int(r.U32());
            style.attributes = int(r.U32());
            const DWORD n = r.U32();
            // Dividing avoids overflow for a huge n, and once that test passes the second one
            // allows at most one byte after the name. A three-letter name with its extra byte
            // makes 23 bytes: 3 is within (23 - 16) / 2 = 3, and 23 - 16 - 6 leaves 1.
            if (n > (b.size() - 16) / 2 || b.size() - 16 - 2 * size_t(n) > 1)
                Damaged();
            for (DWORD i = 0; i < n; ++i)
                style.name.push_back(char16_t(r.U16()));
            // The extra byte may be absent; the style then keeps 0.
            if (r.Left() == 1)
                style.extra = b.back();
            out.styles.push_back(std::move(style));
        }
    }
}

// Indexes are checked once the tables are whole: each names an entry as the reader numbers
// them (its own entry 0, then the stored entries in order).
void CheckTableIndexes(const CSObjectsContent& content)
{
    // The added one stands for entry 0, which is not stored: with three stored formats, indexes 0
    // to 3 are valid.
    const size_t numberFormats = content.numberFormats.size() + 1;
    const size_t cellFormats = content.cellFormats.size() + 1;
    const size_t attributes = content.attributes.size() + 1;
    auto inside = [](int index, size_t size) { return index >= 0 && size_t(index) < size; };
    for (const CCCellFormat& f : content.cellFormats)
        if (!inside(f.GetNumberFormatIndex(), numberFormats))
            Damaged(CArchiveException::badIndex);
    for (const CSObjectsStyle& s : content.styles) {
        // Only the attribute index may be -1, meaning no attribute entry. This test must precede
        // the lookup below, which uses the cell-format index unchecked.
        if (!inside(s.numberFormat, numberFormats) || !inside(s.cellFormat, cellFormats) ||
            (s.attributes != -1 && !inside(s.attributes, attributes)))
            Damaged(CArchiveException::badIndex);
        // A style names its number format twice, directly and through its cell format, and the two
        // must agree. Cell format 0 is the reader's own entry and goes with number format 0;
        // stored entry k sits at position k - 1.
        const int own = s.cellFormat == 0 ? 0 : content.cellFormats[size_t(s.cellFormat) - 1].GetNumberFormatIndex();
        if (s.numberFormat != own)
            Damaged(CArchiveException::badIndex);
    }
}

} // namespace

// Fills out from the stream. Flat containers are entered by reading just their header, so their
// children pass through the same loop, while tables and nested runs are taken whole and parsed by
// their own cursor.
void ScanObjectsStream(std::span<const BYTE> bytes, int sheetCount, CSObjectsScan& out)
{
    Cursor c(bytes);
    // Leaves out untouched for a stream that is too short or starts with another record; this is
    // not an error.
    if (c.Left() < 6 || c.PeekU16() != kStart)
        return;
    c.U16();
    c.Skip(0);
    const DWORD startLength = c.U32();
    (void)startLength; // the start record is a container: its children follow
    ++out.records;
    while (!c.AtEnd()) {
        if (c.PeekU16() == kNestedRun) {
            // A run of nested records: its header's length covers the run.
            c.U16();
            const WORD runType = c.U16();
            const DWORD runLength = c.U32();
            // Other nested runs are passed over as a unit by their length and count as one skipped
            // record.
            if (runType != kSection) {
                c.Skip(runLength);
                ++out.skipped;
                continue;
            }
            // Parsing a separate copy keeps a nested record with a bad length from reading on into
            // what follows the section.
            const std::vector<BYTE> run = c.Take(runLength);
            Cursor section{std::span<const BYTE>(run)};
            std::vector<BYTE> body;
            while (!section.AtEnd()) {
                section.U16();
                const WORD type = section.U16();
                body = section.Take(section.U32());
                Cursor r{std::span<const BYTE>(body)};
                if (type == kActiveSheet && body.size() >= 1) {
                    const int active = body[0];
                    // An active sheet outside the workbook is ignored and the default of -1 stays,
                    // unlike the bad sheet indexes below, which raise.
                    if (active < sheetCount)
                        out.content.activeSheet = active;
                } else if (type == kPrintScaling && body.size() >= 24) {
                    const DWORD sheet = r.U32();
                    // The unsigned comparison also rejects values that would turn negative as an
                    // int.
                    if (sheet >= DWORD(sheetCount))
                        AfxThrowArchiveException(CArchiveException::badIndex);
                    std::array<int, 5> values{};
                    for (int& v : values)
                        v = int(r.U32());
                    out.content.scaling.emplace_back(int(sheet), values);
                } else if (type == kDateSystem && body.size() >= 4) {
                    out.content.date1904 = r.U32() == 1;
                } else if (type == kChartSheet) {
                    const DWORD sheet = r.U32();
                    if (sheet >= DWORD(sheetCount))
                        AfxThrowArchiveException(CArchiveException::badIndex);
                    out.content.chartSheets.push_back(int(sheet));
                } else if (type == 265 || type == 272 || type == 273 || type == 552 ||
                           type == kObjectsLineConditions) {
                    // Kept as raw type and body in stream order. Nothing inside is checked here,
                    // not even the sheet index.
                    out.content.sheetRecordsRead.emplace_back(type, body);
                }
            }
            continue;
        }
        const WORD type = c.U16();
        const DWORD length = c.U32();
        ++out.records;
        // The length is checked against the rest of the stream but not skipped, so the children
        // come next and are counted in records too.
        if (type == 257 || type == 258 || type == kTables) {
            c.Need(length); // a container: its children are read as they come
            continue;
        }
        if (type >= kNumberFormatTable && type <= kStyleTable) {
            const std::vector<BYTE> table = c.Take(length);
            ReadTable(table, out.content);
            continue;
        }
        // Longer bodies are accepted and their tail ignored; a shorter one falls through to the
        // general skip below.
        if (type == kMergedRegion && length >= 17) {
            const std::vector<BYTE> b = c.Take(length);
            Cursor r{std::span<const BYTE>(b)};
            CSObjectsMerge m;
            m.left = int(r.U32()), m.top = int(r.U32()), m.right = int(r.U32()), m.bottom = int(r.U32());
            m.sheet = b[16];
            // Tested before the region itself, so a bad sheet raises even when the region would
            // have been left out.
            if (m.sheet >= sheetCount)
                AfxThrowArchiveException(CArchiveException::badIndex);
            // A region outside the sheet or turned inside out is no region: left out alone.
            if (m.left >= 0 && m.left <= m.right && m.right <= 255 && m.top >= 0 && m.top <= m.bottom &&
                m.bottom <= 65535 && (m.left != m.right || m.top != m.bottom))
                out.content.merged.push_back(m);
            continue;
        }
        if (type != kDataSources) {
            c.Skip(length);
            ++out.skipped;
            continue;
        }
        // Passes over the record's own body; the runs are not inside it but follow it.
        c.Skip(length);
        // The data-source run: a 275 per sheet, each holding a 579 with the sheet's index.
        while (c.Left() >= 8 && c.PeekU16(2) == kSheetRun) {
            c.U16();
            c.U16();
            const DWORD runLength = c.U32();
            c.Need(runLength);
            if (c.Left() >= 8 && c.PeekU16(2) == kSheetIndex) {
                c.U16();
                c.U16();
                const DWORD indexLength = c.U32();
                // The run must hold the index record's 8-byte header and its body. The lower bound
                // of 12 also covers run lengths under 8, where runLength - 8 would wrap. With 20
                // bytes of chart data the run is 32 long and the index record 4, leaving 32 - 8 -
                // 4 = 20 for the Take below.
                if (indexLength < 4 || indexLength > runLength - 8 || runLength < 12)
                    AfxThrowArchiveException(CArchiveException::badIndex);
                const DWORD sheet = c.U32();
                if (sheet >= DWORD(sheetCount))
                    AfxThrowArchiveException(CArchiveException::badIndex);
                // Pushed together with chartRecords below, so that the same position in both
                // vectors belongs to the same run.
                out.chartSheets.push_back(sheet);
                // The sheet's chart data-source records are read by the chart layer.
                c.Skip(indexLength - 4);
                out.chartRecords.push_back(c.Take(runLength - 8 - indexLength));
            } else {
                c.Skip(runLength);
            }
        }
    }
    // Has to wait until here because formats and styles refer to tables by index, and the tables
    // are complete only at the end of the stream.
    CheckTableIndexes(out.content);
}

namespace {

// A flat container: its header, then the body, the length covering the body.
void PutContainer(std::vector<BYTE>& out, WORD type, const std::vector<BYTE>& body)
{
    Put16(out, type);
    Put32(out, DWORD(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

// A nested record of version 4.
void PutNested(std::vector<BYTE>& out, WORD type, const std::vector<BYTE>& body)
{
    Put16(out, 4);
    Put16(out, type);
    Put32(out, DWORD(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

} // namespace

// Writes the stream in the order the scanner expects. Without content, only the start record, the
// data-source record and the sheets' runs are written.
std::vector<BYTE> BuildObjectsStream(const std::vector<int>& existingSheets,
                                     const std::function<std::vector<BYTE>(int)>& records,
                                     const CSObjectsContent* content)
{
    std::vector<BYTE> out;
    Put16(out, kStart);
    // The length stays 0 although records follow; the scanner reads this field and does not use
    // it.
    Put32(out, 0);
    if (content) {
        std::vector<BYTE> tables;
        std::vector<BYTE> table;
        for (const CCNumberFormat& f : content->numberFormats) {
            BYTE packed[5];
            f.FillBuff(packed);
            Put16(table, kNumberFormatEntry);
            Put32(table, 5);
            table.insert(table.end(), packed, packed + 5);
            // The length counts bytes, two per UTF-16 unit: "0.00" is written with length 8.
            if (f.isCustomFormat()) {
                const std::u16string_view text = f.getFormatString().view();
                Put16(table, kNumberFormatText);
                Put32(table, DWORD(text.size() * 2));
                for (char16_t ch : text)
                    Put16(table, WORD(ch));
            }
            Put16(table, kNumberFormatMask);
            Put32(table, 2);
            Put16(table, f.getSetMask());
        }
        PutContainer(tables, kNumberFormatTable, table);
        table.clear();
        for (const CCCellFormat& f : content->cellFormats) {
            BYTE packed[7];
            f.FillBuff(packed);
            Put16(table, kCellFormatEntry);
            Put32(table, 7);
            table.insert(table.end(), packed, packed + 7);
        }
        PutContainer(tables, kCellFormatTable, table);
        table.clear();
        // Where each table entry lands as written (entry 0 is never written).
        std::vector<int> slot{0};
        std::map<std::vector<BYTE>, int> written;
        for (const CSCellFormat& entryFormat : content->attributes) {
            const CSCellFormat a = entryFormat.StoredForm();
            // Blocks that differ only in what the stored form leaves out (double lines, high
            // text-colour bits) are stored once: a reader interns them as one.
            std::vector<BYTE> entry;
            Put32(entry, a.flags);
            Put16(entry, WORD(a.fontIndex));
            entry.push_back(a.size);
            entry.push_back(a.charSet);
            entry.push_back(a.style);
            const COLORREF rgb = PaletteIndexToRGB(a.background);
            entry.push_back(GetRValue(rgb));
            entry.push_back(GetGValue(rgb));
            entry.push_back(GetBValue(rgb));
            Put32(entry, a.borders);
            entry.push_back(a.alignment);
            // The number is offered before insertion and ignored if the bytes are already known.
            // For blocks A, B, A, C the slots become 0, 1, 2, 1, 3 and three entries are written;
            // numbers stay gapless because the map grows only with new entries.
            const auto [at, added] = written.emplace(entry, int(written.size()) + 1);
            slot.push_back(at->second);
            if (!added)
                continue;
            Put16(table, kAttributeEntry);
            Put32(table, 17);
            table.insert(table.end(), entry.begin(), entry.end());
        }
        PutContainer(tables, kAttributeTable, table);
        table.clear();
        for (const CSObjectsStyle& style : content->styles) {
            // An index outside the attribute list is written as -1, which the scanner accepts as
            // no attributes.
            const bool inside = style.attributes >= 0 && size_t(style.attributes) < slot.size();
            Put16(table, kStyleEntry);
            // Four 32-bit fields, the name at two bytes per unit, and the extra byte.
            Put32(table, DWORD(16 + 2 * style.name.size() + 1));
            Put32(table, DWORD(style.numberFormat));
            Put32(table, DWORD(style.cellFormat));
            Put32(table, DWORD(inside ? slot[size_t(style.attributes)] : -1));
            Put32(table, DWORD(style.name.size()));
            for (char16_t ch : style.name)
                Put16(table, WORD(ch));
            table.push_back(style.extra);
        }
        PutContainer(tables, kStyleTable, table);
        PutContainer(out, kTables, tables);
    }
    Put16(out, kDataSources);
    Put32(out, 0);
    for (int sheet : existingSheets) {
        // An empty callback means no chart data, and the run then holds just its index record.
        const std::vector<BYTE> more = records ? records(sheet) : std::vector<BYTE>();
        Put16(out, 0); // version 0, instance 0
        Put16(out, kSheetRun);
        // 12 is the nested index record: an 8-byte header and the 4-byte sheet index. The scanner
        // subtracts the same amounts to find the chart data.
        Put32(out, DWORD(12 + more.size()));
        Put16(out, 0);
        Put16(out, kSheetIndex);
        Put32(out, 4);
        Put32(out, DWORD(sheet));
        out.insert(out.end(), more.begin(), more.end());
    }
    if (content) {
        std::vector<BYTE> merged;
        for (const CSObjectsMerge& m : content->merged) {
            Put16(merged, kMergedRegion);
            Put32(merged, 17);
            for (int v : {m.left, m.top, m.right, m.bottom})
                Put32(merged, DWORD(v));
            // The sheet comes last, at offset 16, and has a single byte.
            merged.push_back(BYTE(m.sheet));
        }
        PutContainer(out, kMergedRegions, merged);
        // Starts from the ready-made nested records, which therefore precede the ones added here.
        // sheetRecordsRead is filled by the scanner and not written back.
        std::vector<BYTE> section = content->sheetRecords;
        if (content->activeSheet >= 0)
            PutNested(section, kActiveSheet, {BYTE(content->activeSheet)});
        for (const auto& [sheet, values] : content->scaling) {
            std::vector<BYTE> b;
            Put32(b, DWORD(sheet));
            for (int v : values)
                Put32(b, DWORD(v));
            PutNested(section, kPrintScaling, b);
        }
        for (int sheet : content->chartSheets) {
            std::vector<BYTE> b;
            Put32(b, DWORD(sheet));
            PutNested(section, kChartSheet, b);
        }
        // Absence of the record means false, the default the scanner starts from.
        if (content->date1904) {
            std::vector<BYTE> b;
            Put32(b, 1);
            PutNested(section, kDateSystem, b);
        }
        PutNested(out, kSection, section);
    }
    return out;
}
