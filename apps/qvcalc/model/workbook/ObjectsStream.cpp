#include "apps/qvcalc/model/workbook/ObjectsStream.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "platform/mfc/Exceptions.h"

#include <set>

namespace {

constexpr WORD kStart = 256;
constexpr WORD kDataSources = 276;
constexpr WORD kSheetRun = 275;
constexpr WORD kSheetIndex = 579;
constexpr WORD kNestedRun = 4;
constexpr WORD kTables = 259;
constexpr WORD kAttributeTable = 262;
constexpr WORD kAttributeEntry = 546;
constexpr WORD kMergedRegions = 258;
constexpr WORD kMergedRegion = 528;
constexpr WORD kSection = 264;
constexpr WORD kActiveSheet = 568;
constexpr WORD kPrintScaling = 569;

// A cursor over the stream: reads past the end raise the archive's end-of-file error.
class Cursor {
public:
    explicit Cursor(std::span<const BYTE> bytes) : m_bytes(bytes) {}
    size_t Left() const { return m_bytes.size() - m_pos; }
    bool AtEnd() const { return m_pos >= m_bytes.size(); }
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
    std::vector<BYTE> Take(DWORD n)
    {
        Need(n);
        std::vector<BYTE> out(m_bytes.begin() + std::ptrdiff_t(m_pos), m_bytes.begin() + std::ptrdiff_t(m_pos + n));
        m_pos += n;
        return out;
    }
    void Need(size_t n) const
    {
        if (Left() < n)
            AfxThrowArchiveException(CArchiveException::endOfFile);
    }

private:
    std::span<const BYTE> m_bytes;
    size_t m_pos = 0;
};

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

} // namespace

void ScanObjectsStream(std::span<const BYTE> bytes, int sheetCount, CSObjectsScan& out)
{
    Cursor c(bytes);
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
            if (runType != kSection) {
                c.Skip(runLength);
                ++out.skipped;
                continue;
            }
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
                    if (active < sheetCount)
                        out.content.activeSheet = active;
                } else if (type == kPrintScaling && body.size() >= 24) {
                    const DWORD sheet = r.U32();
                    if (sheet >= DWORD(sheetCount))
                        AfxThrowArchiveException(CArchiveException::badIndex);
                    std::array<int, 5> values{};
                    for (int& v : values)
                        v = int(r.U32());
                    out.content.scaling.emplace_back(int(sheet), values);
                } else if (type == 265 || type == 272 || type == 273 || type == 552) {
                    out.content.sheetRecordsRead.emplace_back(type, body);
                }
            }
            continue;
        }
        const WORD type = c.U16();
        const DWORD length = c.U32();
        ++out.records;
        if (type == 257 || type == 258 || type == 259 || (type >= 260 && type <= 263)) {
            c.Need(length); // a container: its children are read as they come
            continue;
        }
        if (type == kAttributeEntry && length >= 17) {
            const std::vector<BYTE> b = c.Take(length);
            CSCellFormat a;
            a.flags = DWORD(b[0] | b[1] << 8 | b[2] << 16) | DWORD(b[3]) << 24;
            a.fontIndex = short(WORD(b[4] | b[5] << 8));
            a.size = b[6];
            a.charSet = b[7];
            a.style = b[8];
            a.background = NearestAppPaletteIndex(RGB(b[9], b[10], b[11]));
            a.borders = DWORD(b[12] | b[13] << 8 | b[14] << 16) | DWORD(b[15]) << 24;
            a.alignment = b[16];
            out.content.attributes.push_back(a);
            continue;
        }
        if (type == kMergedRegion && length >= 17) {
            const std::vector<BYTE> b = c.Take(length);
            Cursor r{std::span<const BYTE>(b)};
            CSObjectsMerge m;
            m.left = int(r.U32()), m.top = int(r.U32()), m.right = int(r.U32()), m.bottom = int(r.U32());
            m.sheet = b[16];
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
                if (indexLength < 4 || indexLength > runLength - 8 || runLength < 12)
                    AfxThrowArchiveException(CArchiveException::badIndex);
                const DWORD sheet = c.U32();
                if (sheet >= DWORD(sheetCount))
                    AfxThrowArchiveException(CArchiveException::badIndex);
                out.chartSheets.push_back(sheet);
                // The sheet's chart data-source records are read by the chart layer.
                c.Skip(indexLength - 4);
                out.chartRecords.push_back(c.Take(runLength - 8 - indexLength));
            } else {
                c.Skip(runLength);
            }
        }
    }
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

std::vector<BYTE> BuildObjectsStream(const std::vector<int>& existingSheets,
                                     const std::function<std::vector<BYTE>(int)>& records,
                                     const CSObjectsContent* content)
{
    std::vector<BYTE> out;
    Put16(out, kStart);
    Put32(out, 0);
    if (content) {
        std::vector<BYTE> table;
        std::set<std::vector<BYTE>> written;
        for (const CSCellFormat& a : content->attributes) {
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
            if (!written.insert(entry).second)
                continue;
            Put16(table, kAttributeEntry);
            Put32(table, 17);
            table.insert(table.end(), entry.begin(), entry.end());
        }
        std::vector<BYTE> tables;
        PutContainer(tables, kAttributeTable, table);
        PutContainer(out, kTables, tables);
    }
    Put16(out, kDataSources);
    Put32(out, 0);
    for (int sheet : existingSheets) {
        const std::vector<BYTE> more = records ? records(sheet) : std::vector<BYTE>();
        Put16(out, 0); // version 0, instance 0
        Put16(out, kSheetRun);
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
            merged.push_back(BYTE(m.sheet));
        }
        PutContainer(out, kMergedRegions, merged);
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
        PutNested(out, kSection, section);
    }
    return out;
}
