#include "apps/qvcalc/exchange/excel/BiffRecords.h"

#include <algorithm>
#include <cstring>

namespace biff {

BYTE Cursor::U8()
{
    if (m_failed || Remaining() < 1) {
        m_failed = true;
        return 0;
    }
    return m_data[m_pos++];
}

WORD Cursor::U16()
{
    if (m_failed || Remaining() < 2) {
        m_failed = true;
        return 0;
    }
    const WORD v = WORD(m_data[m_pos] | (m_data[m_pos + 1] << 8));
    m_pos += 2;
    return v;
}

DWORD Cursor::U32()
{
    const DWORD lo = U16();
    const DWORD hi = U16();
    return m_failed ? 0 : (lo | (hi << 16));
}

double Cursor::F64()
{
    const std::span<const BYTE> bytes = Take(8);
    if (bytes.size() != 8)
        return 0.0;
    unsigned long long bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | bytes[size_t(i)];
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void Cursor::Skip(size_t n)
{
    if (m_failed || Remaining() < n) {
        m_failed = true;
        return;
    }
    m_pos += n;
}

std::span<const BYTE> Cursor::Take(size_t n)
{
    if (m_failed || Remaining() < n) {
        m_failed = true;
        return {};
    }
    const std::span<const BYTE> out = m_data.subspan(m_pos, n);
    m_pos += n;
    return out;
}

void Cursor::Seek(size_t pos)
{
    if (pos > m_data.size())
        m_failed = true;
    else
        m_pos = pos;
}

std::u16string Cursor::Chars(size_t count, size_t width, bool cp1252)
{
    std::u16string out;
    if (m_failed || count > Remaining() / width) {
        m_failed = true;
        return out;
    }
    out.reserve(count);
    for (size_t i = 0; i < count; ++i)
        out += width == 2 ? char16_t(U16()) : cp1252 ? FromCp1252(U8()) : char16_t(U8());
    return out;
}

std::u16string Cursor::UnicodeBody(size_t count)
{
    const BYTE options = U8();
    const size_t runs = (options & 0x08) ? U16() : 0;
    const size_t ext = (options & 0x04) ? U32() : 0;
    std::u16string out = Chars(count, (options & 0x01) ? 2 : 1, false);
    if (m_failed)
        return out;
    if (runs > Remaining() / 4) {
        m_failed = true;
        return out;
    }
    Skip(runs * 4);
    Skip(ext);
    return out;
}

std::u16string Cursor::String16(bool biff8)
{
    const size_t count = U16();
    if (biff8)
        return UnicodeBody(count);
    std::u16string out;
    for (BYTE b : Take(count))
        out += FromCp1252(b);
    return out;
}

std::u16string Cursor::String8(bool biff8)
{
    const size_t count = U8();
    if (biff8)
        return UnicodeBody(count);
    std::u16string out;
    for (BYTE b : Take(count))
        out += FromCp1252(b);
    return out;
}

std::u16string Cursor::RichString(bool biff8, std::vector<FormatRun>& runs)
{
    runs.clear();
    const size_t count = U16();
    const size_t width = biff8 && (U8() & 0x01) ? 2 : 1;
    std::u16string out = Chars(count, width, !biff8);
    if (m_failed)
        return out;
    // Runs are a look only: a count that reaches past the end leaves the text without them.
    const size_t countSize = biff8 ? 2 : 1;
    if (Remaining() < countSize)
        return out;
    const size_t n = biff8 ? U16() : U8();
    if (n > Remaining() / (2 * countSize))
        return out;
    runs.resize(n);
    for (FormatRun& run : runs) {
        run.first = biff8 ? U16() : U8();
        run.font = biff8 ? U16() : U8();
    }
    return out;
}

bool RecordWalker::Next(Record& out)
{
    if (m_pos + 4 > m_stream.size())
        return false;
    const WORD id = WORD(m_stream[m_pos] | (m_stream[m_pos + 1] << 8));
    const size_t length = size_t(m_stream[m_pos + 2] | (m_stream[m_pos + 3] << 8));
    if (length > m_stream.size() - m_pos - 4) {
        if (!m_gaps)
            return false;
        // The header's length is damaged (the record's own bytes are usually intact): the
        // records resume somewhere after its header.
        size_t at = m_pos + 4;
        while (at + 4 <= m_stream.size() && !InOrderFrom(at))
            ++at;
        if (at + 4 > m_stream.size())
            return false;
        m_gaps->push_back({m_pos, at, id, length});
        m_pos = at;
        return Next(out);
    }
    out.id = id;
    out.offset = m_pos;
    out.data = m_stream.subspan(m_pos + 4, length);
    m_pos += 4 + length;
    return true;
}

bool RecordWalker::TakeUpAfter(Record& rec, size_t size)
{
    if (rec.data.size() <= size || rec.offset + 4 + rec.data.size() != m_pos)
        return false;
    const size_t at = rec.offset + 4 + size;
    if (!InOrderFrom(at))
        return false;
    rec.data = rec.data.first(size);
    m_pos = at;
    return true;
}

bool RecordWalker::InOrderFrom(size_t at) const
{
    // Record ids of the format lie in these ranges; a body is at most 8224 bytes.
    static constexpr size_t kRecords = 4, kMaxBody = 8224;
    for (size_t n = 0; n < kRecords; ++n) {
        if (at == m_stream.size())
            return n > 0;
        if (at + 4 > m_stream.size())
            return false;
        const WORD id = WORD(m_stream[at] | (m_stream[at + 1] << 8));
        const size_t length = size_t(m_stream[at + 2] | (m_stream[at + 3] << 8));
        if (id == 0 || (id > 0x08FF && (id < 0x1000 || id > 0x10FF)) || length > kMaxBody ||
            length > m_stream.size() - at - 4)
            return false;
        at += 4 + length;
    }
    return true;
}

WORD RecordWalker::PeekId() const
{
    if (m_pos + 4 > m_stream.size())
        return 0xFFFF;
    return WORD(m_stream[m_pos] | (m_stream[m_pos + 1] << 8));
}

char16_t FromCp1252(BYTE b)
{
    static constexpr char16_t k80[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                         0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    return (b >= 0x80 && b < 0xA0) ? k80[b - 0x80] : char16_t(b);
}

double DecodeRk(DWORD rk)
{
    double v;
    if (rk & 2) {
        v = double(int(rk) >> 2);
    } else {
        const unsigned long long bits = (unsigned long long)(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 1) ? v / 100.0 : v;
}

namespace {

// A reader over the SST body and its CONTINUE bodies in turn.
class Segments {
public:
    explicit Segments(std::span<const std::span<const BYTE>> segs) : m_segs(segs) {}
    bool AtSegmentEnd() const { return m_seg >= m_segs.size() || m_pos >= m_segs[m_seg].size(); }
    // Moves to the next segment; false when none is left.
    bool NextSegment()
    {
        if (m_seg + 1 >= m_segs.size())
            return false;
        ++m_seg;
        m_pos = 0;
        return true;
    }
    // One byte, crossing into the next segment when this one is used up.
    bool Byte(BYTE& out)
    {
        while (AtSegmentEnd())
            if (!NextSegment())
                return false;
        out = m_segs[m_seg][m_pos++];
        return true;
    }
    bool U16(WORD& out)
    {
        BYTE a, b;
        if (!Byte(a) || !Byte(b))
            return false;
        out = WORD(a | (b << 8));
        return true;
    }
    bool U32(DWORD& out)
    {
        WORD a, b;
        if (!U16(a) || !U16(b))
            return false;
        out = DWORD(a) | (DWORD(b) << 16);
        return true;
    }
    bool Skip(size_t n)
    {
        while (n > 0) {
            while (AtSegmentEnd())
                if (!NextSegment())
                    return false;
            const size_t take = std::min(n, m_segs[m_seg].size() - m_pos);
            m_pos += take;
            n -= take;
        }
        return true;
    }
    // Characters of a string: when a segment ends inside them, the next begins with a new
    // option byte whose bit 0 sets the width of the rest.
    bool Chars(size_t count, bool wide, std::u16string& out)
    {
        while (out.size() < count) {
            if (AtSegmentEnd()) {
                if (!NextSegment())
                    return false;
                BYTE option;
                if (!Byte(option))
                    return false;
                wide = (option & 1) != 0;
                continue;
            }
            if (wide) {
                if (m_segs[m_seg].size() - m_pos < 2)
                    return false;
                out += char16_t(m_segs[m_seg][m_pos] | (m_segs[m_seg][m_pos + 1] << 8));
                m_pos += 2;
            } else {
                out += FromCp1252(m_segs[m_seg][m_pos++]);
            }
        }
        return true;
    }
    size_t BytesLeft() const
    {
        size_t n = 0;
        for (size_t i = m_seg; i < m_segs.size(); ++i)
            n += m_segs[i].size() - (i == m_seg ? m_pos : 0);
        return n;
    }

private:
    std::span<const std::span<const BYTE>> m_segs;
    size_t m_seg = 0;
    size_t m_pos = 0;
};

} // namespace

void SharedStrings::Read(std::span<const std::span<const BYTE>> segments)
{
    m_strings.clear();
    m_runs.clear();
    m_read = 0;
    m_cut = 0;
    if (segments.empty() || segments[0].size() < 8)
        return;
    Segments in(segments);
    DWORD total = 0, unique = 0;
    in.U32(total);
    in.U32(unique);
    // Slots only for as many strings as the data can hold (3 bytes at least each).
    const size_t room = in.BytesLeft() / 3;
    m_strings.resize(std::min<size_t>(unique, room));
    // A string the data end inside is damage (a length that runs on into other strings, a table
    // cut short): the strings from there on are lost, and the table says how many it counted.
    struct Cut {
        SharedStrings& t;
        DWORD unique;
        bool whole = false;
        ~Cut()
        {
            if (!whole)
                t.m_cut = std::max<size_t>(unique, t.m_read + 1);
        }
    } cut{*this, unique};
    for (size_t i = 0; i < m_strings.size(); ++i) {
        // Data that end after a whole string are a count written too high, not damage.
        if (in.BytesLeft() == 0)
            break;
        WORD count;
        BYTE option;
        if (!in.U16(count) || !in.Byte(option))
            return;
        WORD runs = 0;
        DWORD ext = 0;
        if ((option & 0x08) && !in.U16(runs))
            return;
        if ((option & 0x04) && !in.U32(ext))
            return;
        std::u16string text;
        if (!in.Chars(count, (option & 1) != 0, text))
            return;
        std::vector<FormatRun> formats(runs);
        for (FormatRun& run : formats)
            if (!in.U16(run.first) || !in.U16(run.font))
                return;
        if (!in.Skip(ext))
            return;
        if (!formats.empty())
            m_runs.emplace_back(i, std::move(formats));
        m_strings[i] = std::move(text);
        m_read = i + 1;
    }
    cut.whole = true;
}

bool ContinuedString(std::span<const std::span<const BYTE>> segments, std::u16string& out)
{
    out.clear();
    Segments in(segments);
    WORD count, runs = 0;
    DWORD ext = 0;
    BYTE option;
    if (!in.U16(count) || !in.Byte(option))
        return false;
    if ((option & 0x08) && !in.U16(runs))
        return false;
    if ((option & 0x04) && !in.U32(ext))
        return false;
    return in.Chars(count, (option & 1) != 0, out);
}

size_t SstBucketSize(size_t uniqueStrings)
{
    // EXTSST: a u16 then 8 bytes a bucket, within one record's data.
    constexpr size_t kMaxBuckets = (StreamWriter::kMaxData - 2) / 8;
    if (uniqueStrings < 8)
        return 8;
    size_t dsst = uniqueStrings;
    while (dsst > 256)
        dsst /= 2;
    while ((uniqueStrings + dsst - 1) / dsst > kMaxBuckets && dsst < 0xFFFF)
        dsst = std::min<size_t>(dsst * 2, 0xFFFF);
    return dsst;
}

const std::u16string* SharedStrings::At(size_t index) const
{
    return index < m_read ? &m_strings[index] : nullptr;
}

const std::vector<FormatRun>* SharedStrings::RunsAt(size_t index) const
{
    auto at = std::lower_bound(m_runs.begin(), m_runs.end(), index,
                               [](const auto& entry, size_t i) { return entry.first < i; });
    return at != m_runs.end() && at->first == index && index < m_read ? &at->second : nullptr;
}

int DominantRunFont(std::u16string_view text, std::span<const FormatRun> runs, int cellFont)
{
    std::vector<std::pair<int, size_t>> counts;
    auto count = [&](int font, size_t from, size_t to) {
        if (from >= to)
            return;
        size_t shown = 0;
        for (size_t k = from; k < to; ++k)
            if (text[k] != u' ' && text[k] != u'\t' && text[k] != u'\n' && text[k] != u'\r' && text[k] != u'\u00A0')
                ++shown;
        for (auto& [f, n] : counts)
            if (f == font) {
                n += shown;
                return;
            }
        counts.emplace_back(font, shown);
    };
    // Runs stand in ascending order; one that does not is passed over.
    size_t from = 0;
    int font = cellFont;
    for (const FormatRun& run : runs) {
        const size_t first = std::min<size_t>(run.first, text.size());
        if (first < from)
            continue;
        count(font, from, first);
        from = first;
        font = run.font;
    }
    count(font, from, text.size());
    const std::pair<int, size_t>* most = nullptr;
    for (const auto& entry : counts)
        if (!most || entry.second > most->second)
            most = &entry;
    return !most || most->first == cellFont || !most->second ? -1 : most->first;
}

void StreamWriter::Record(WORD id, std::span<const BYTE> data)
{
    size_t pos = 0;
    WORD type = id;
    do {
        const size_t n = std::min(kMaxData, data.size() - pos);
        m_bytes.push_back(BYTE(type));
        m_bytes.push_back(BYTE(type >> 8));
        m_bytes.push_back(BYTE(n));
        m_bytes.push_back(BYTE(n >> 8));
        m_bytes.insert(m_bytes.end(), data.begin() + std::ptrdiff_t(pos), data.begin() + std::ptrdiff_t(pos + n));
        pos += n;
        type = kContinue;
    } while (pos < data.size());
}

void StreamWriter::StringRecord(WORD id, std::u16string_view s)
{
    Body body;
    body.U16(unsigned(s.size())).U8(1);
    size_t next = 0;
    WORD type = id;
    for (;;) {
        const size_t take = std::min((kMaxData - body.b.size()) / 2, s.size() - next);
        for (char16_t c : s.substr(next, take))
            body.U16(c);
        next += take;
        Record(type, body.b);
        if (next >= s.size())
            return;
        body.b.assign(1, 1); // the rest is 16-bit
        type = kContinue;
    }
}

void StreamWriter::PatchU32(size_t at, DWORD value)
{
    for (int i = 0; i < 4; ++i)
        m_bytes[at + size_t(i)] = BYTE(value >> (8 * i));
}

Body& Body::F64(double v)
{
    unsigned long long bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i)
        U8(unsigned(bits >> (8 * i)) & 0xFF);
    return *this;
}

Body& Body::Str16(std::u16string_view s)
{
    U16(unsigned(s.size())).U8(1);
    for (char16_t c : s)
        U16(c);
    return *this;
}

Body& Body::Str8(std::u16string_view s)
{
    s = s.substr(0, 255);
    U8(unsigned(s.size())).U8(1);
    for (char16_t c : s)
        U16(c);
    return *this;
}

} // namespace biff
