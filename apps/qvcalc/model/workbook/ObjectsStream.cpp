#include "apps/qvcalc/model/workbook/ObjectsStream.h"

#include "platform/mfc/Exceptions.h"

namespace {

constexpr WORD kStart = 256;
constexpr WORD kDataSources = 276;
constexpr WORD kSheetRun = 275;
constexpr WORD kSheetIndex = 579;
constexpr WORD kNestedRun = 4;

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
            c.U16();
            c.Skip(c.U32());
            ++out.skipped;
            continue;
        }
        const WORD type = c.U16();
        const DWORD length = c.U32();
        ++out.records;
        if (type == 257 || type == 258 || type == 259 || (type >= 260 && type <= 263)) {
            c.Need(length); // a container: its children are read as they come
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

std::vector<BYTE> BuildObjectsStream(const std::vector<int>& existingSheets,
                                     const std::function<std::vector<BYTE>(int)>& records)
{
    std::vector<BYTE> out;
    Put16(out, kStart);
    Put32(out, 0);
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
    return out;
}
