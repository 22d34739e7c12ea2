/*
 * Converts between the bytes of an OLE property set stream and a list of PropSection. Reading goes
 * through Cursor, which keeps to its span, and takes the header, the section heads, then per
 * section the code page, the dictionary and the values. One malformed part discards all sections
 * and reports the reason with its position. Writing fills an Out buffer, reserving offsets and
 * sizes as zeros and patching them once known. The writer stores text as UTF-8 whatever code page
 * the section was read with.
 */
#include "support/qvshare/summary/PropertySet.h"

#include "platform/win/CodePage.h"
#include "platform/win/Utf.h"

#include <algorithm>
#include <cstring>

namespace qvshare {

const GUID FMTID_SummaryInformation = {0xF29F85E0, 0x4FF9, 0x1068, {0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9}};
const GUID FMTID_DocSummaryInformation = {0xD5CDD502, 0x2E9C, 0x101B, {0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE}};
const GUID FMTID_UserDefinedProperties = {0xD5CDD505, 0x2E9C, 0x101B, {0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE}};

namespace {

constexpr DWORD kMaxProperties = 4096;
constexpr DWORD kDictionaryId = 0;
constexpr DWORD kCodepageId = 1;
constexpr int kUtf8 = 65001;
constexpr int kUtf16 = 1200;

// Reads over one span; a read past its end yields 0 and sets the sticky error.
class Cursor {
public:
    // A start position past the end is allowed: remaining() then gives 0 and the first read sets
    // the error.
    Cursor(std::span<const BYTE> data, size_t pos) : m_data(data), m_pos(pos) {}
    BYTE u8()
    {
        if (m_pos >= m_data.size()) {
            m_bad = true;
            return 0;
        }
        return m_data[m_pos++];
    }
    WORD u16()
    {
        // The low byte is read in its own statement because C++ does not fix the order in which
        // the operands of | are evaluated. The wider reads do the same.
        WORD lo = u8();
        return WORD(lo | (WORD(u8()) << 8));
    }
    DWORD u32()
    {
        DWORD lo = u16();
        return lo | (DWORD(u16()) << 16);
    }
    ULONGLONG u64()
    {
        ULONGLONG lo = u32();
        return lo | (ULONGLONG(u32()) << 32);
    }
    GUID guid()
    {
        GUID g{};
        g.Data1 = u32();
        g.Data2 = u16();
        g.Data3 = u16();
        for (BYTE& b : g.Data4)
            b = u8();
        return g;
    }
    // count bytes, if they are there.
    std::span<const BYTE> bytes(size_t count)
    {
        // A refused request leaves the position where it was and returns an empty span, so callers
        // can go on and test bad() once at the end.
        if (count > remaining()) {
            m_bad = true;
            return {};
        }
        auto s = m_data.subspan(m_pos, count);
        m_pos += count;
        return s;
    }
    size_t remaining() const { return m_pos <= m_data.size() ? m_data.size() - m_pos : 0; }
    bool bad() const { return m_bad; }

private:
    std::span<const BYTE> m_data;
    size_t m_pos;
    bool m_bad = false;
};

std::u16string DecodeNarrow(std::span<const BYTE> bytes, int codepage)
{
    // Up to the first terminator (the count includes it).
    size_t n = 0;
    if (codepage == kUtf16) {
        std::u16string s;
        // Stopping at n + 1 leaves out an odd last byte, which cannot form a character.
        for (; n + 1 < bytes.size(); n += 2) {
            char16_t c = char16_t(bytes[n] | (bytes[n + 1] << 8));
            if (c == 0)
                break;
            s += c;
        }
        return s;
    }
    while (n < bytes.size() && bytes[n] != 0)
        ++n;
    if (n == 0)
        return {};
    // Code page 0 is read as Windows-1252.
    UINT cp = codepage == 0 ? 1252 : UINT(codepage);
    if (cp == kUtf8)
        return qvwin::FromUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), n));
    // The first call asks only for the length; the second fills a string of that size.
    int len = ::MultiByteToWideChar(cp, 0, reinterpret_cast<LPCSTR>(bytes.data()), int(n), nullptr, 0);
    if (len <= 0) // an unknown code page: the bytes as Latin-1
        return std::u16string(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
    std::u16string s(size_t(len), u'\0');
    ::MultiByteToWideChar(cp, 0, reinterpret_cast<LPCSTR>(bytes.data()), int(n), s.data(), len);
    return s;
}

bool ReadValue(Cursor& c, int codepage, PropValue& v, std::string& why)
{
    DWORD type = c.u32();
    // The field keeps the low 16 bits, but the switch tests all 32: a type with high bits set
    // falls to the default, which resets it to 0.
    v.type = WORD(type);
    switch (type) {
    // The signed cast keeps negative numbers: 0xFFFF is read as -1.
    case QV_VT_I2: v.number = int16_t(c.u16()); break;
    case QV_VT_I4: v.number = int32_t(c.u32()); break;
    case QV_VT_R8: {
        ULONGLONG bits = c.u64();
        std::memcpy(&v.real, &bits, sizeof v.real);
        break;
    }
    // Any nonzero value becomes 1, so the stored 0xFFFF does not show up as a number.
    case QV_VT_BOOL: v.number = c.u16() != 0; break;
    case QV_VT_FILETIME: v.filetime = c.u64(); break;
    case QV_VT_LPSTR: {
        DWORD count = c.u32();
        // A count that is too large yields an empty span here and is reported by the bad() test
        // after the switch.
        v.text = DecodeNarrow(c.bytes(count), codepage);
        break;
    }
    case QV_VT_LPWSTR: {
        DWORD count = c.u32();
        // Dividing the remaining bytes avoids doubling an unchecked count: with 12 bytes left, at
        // most 6 characters are accepted.
        if (count > c.remaining() / 2) {
            why = "string longer than its section";
            return false;
        }
        v.text = DecodeNarrow(c.bytes(size_t(count) * 2), kUtf16);
        // Both string types leave here as QV_VT_LPSTR, so users of the section meet one text type.
        v.type = QV_VT_LPSTR;
        break;
    }
    case QV_VT_CF: {
        DWORD size = c.u32();
        // The size counts the 4 bytes of the tag, so less than 4 is impossible and size - 4 below
        // cannot wrap.
        if (size < 4 || size > c.remaining()) {
            why = "clipboard data longer than its section";
            return false;
        }
        v.clipFormatTag = int32_t(c.u32());
        size_t rest = size - 4;
        // These two tags are followed by a 4-byte format: size 20 with tag -1 leaves 16, of which
        // 12 are data.
        if (v.clipFormatTag == -1 || v.clipFormatTag == -2) {
            if (rest < 4) {
                why = "clipboard format missing";
                return false;
            }
            v.clipFormat = c.u32();
            rest -= 4;
        }
        auto bytes = c.bytes(rest);
        v.data.assign(bytes.begin(), bytes.end());
        break;
    }
    default: v.type = 0; break; // kept out of the section
    }
    if (c.bad()) {
        why = "value runs past its section";
        return false;
    }
    return true;
}

// The dictionary (property 0): a count, then per entry an id, a length in characters with the
// terminator, and the name in the section's code page (UTF-16 entries padded to 4 bytes).
bool ReadDictionary(Cursor& c, int codepage, std::map<DWORD, std::u16string>& names, std::string& why)
{
    DWORD count = c.u32();
    // An entry takes at least 8 bytes for its id and length, so an absurd count is refused before
    // the loop starts.
    if (count > c.remaining() / 8) {
        why = "dictionary of " + std::to_string(count) + " entries longer than its section";
        return false;
    }
    for (DWORD i = 0; i < count; ++i) {
        DWORD id = c.u32();
        DWORD length = c.u32();
        // The length is in characters, and UTF-16 takes two bytes for each. Widening to size_t
        // first keeps the product from wrapping in 32 bits.
        size_t bytes = codepage == kUtf16 ? size_t(length) * 2 : size_t(length);
        if (length > c.remaining() || bytes > c.remaining()) {
            why = "dictionary name longer than its section";
            return false;
        }
        // A repeated id keeps the name read last.
        names[id] = DecodeNarrow(c.bytes(bytes), codepage);
        // A UTF-16 name of 5 characters takes 10 bytes and is followed by 2 of padding. Padding
        // that is not there sets the error too.
        if (codepage == kUtf16 && bytes % 4 != 0)
            c.bytes(4 - bytes % 4);
    }
    if (c.bad()) {
        why = "dictionary runs past its section";
        return false;
    }
    return true;
}

std::string Hex(size_t v)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    // The loop body runs once even for zero, which gives "0x0".
    do {
        s.insert(s.begin(), digits[v & 15]);
        v >>= 4;
    } while (v != 0);
    return "0x" + s;
}

// ---- writing ----

class Out {
public:
    void u16(WORD v)
    {
        m_b.push_back(BYTE(v));
        m_b.push_back(BYTE(v >> 8));
    }
    void u32(DWORD v)
    {
        u16(WORD(v));
        u16(WORD(v >> 16));
    }
    void u64(ULONGLONG v)
    {
        u32(DWORD(v));
        u32(DWORD(v >> 32));
    }
    void guid(const GUID& g)
    {
        u32(g.Data1);
        u16(g.Data2);
        u16(g.Data3);
        for (BYTE b : g.Data4)
            m_b.push_back(b);
    }
    void bytes(const void* p, size_t n)
    {
        const auto* b = static_cast<const BYTE*>(p);
        m_b.insert(m_b.end(), b, b + n);
    }
    void pad4()
    {
        // Alignment counts from the start of the buffer. It holds for section offsets too, because
        // the 28-byte header, the 20-byte heads and the padded sections are all multiples of 4.
        while (m_b.size() % 4)
            m_b.push_back(0);
    }
    size_t size() const { return m_b.size(); }
    // The four bytes must already have been written; this overwrites them and does not grow the
    // buffer.
    void patch32(size_t at, DWORD v)
    {
        for (int i = 0; i < 4; ++i)
            m_b[at + size_t(i)] = BYTE(v >> (8 * i));
    }
    std::vector<BYTE>& data() { return m_b; }

private:
    std::vector<BYTE> m_b;
};

// Every branch ends on a multiple of 4 when it starts on one, so the next value's offset is
// aligned without further care.
void WriteValue(Out& o, const PropValue& v)
{
    switch (v.type) {
    case QV_VT_I2:
        o.u32(QV_VT_I2);
        o.u16(WORD(int16_t(v.number)));
        o.u16(0);
        break;
    case QV_VT_BOOL:
        o.u32(QV_VT_BOOL);
        // True is stored as 0xFFFF, the OLE form, whatever nonzero number the value holds.
        o.u16(v.number ? 0xFFFF : 0);
        o.u16(0);
        break;
    case QV_VT_FILETIME:
        o.u32(QV_VT_FILETIME);
        o.u64(v.filetime);
        break;
    case QV_VT_R8: {
        ULONGLONG bits = 0;
        std::memcpy(&bits, &v.real, sizeof bits);
        o.u32(QV_VT_R8);
        o.u64(bits);
        break;
    }
    case QV_VT_LPSTR:
    case QV_VT_LPWSTR: {
        std::string utf8 = qvwin::ToUtf8(v.text);
        o.u32(QV_VT_LPSTR);
        // The count includes the terminator but not the padding: "abcd" is stored with count 5,
        // followed by the zero and 3 padding bytes.
        o.u32(DWORD(utf8.size() + 1));
        o.bytes(utf8.data(), utf8.size());
        BYTE zero = 0;
        o.bytes(&zero, 1);
        o.pad4();
        break;
    }
    case QV_VT_CF: {
        bool windows = v.clipFormatTag == -1 || v.clipFormatTag == -2;
        o.u32(QV_VT_CF);
        // The size must match what ReadValue expects: tag 4, format 4 when present, then the data,
        // so 12 data bytes under tag -1 give 20.
        o.u32(DWORD(4 + (windows ? 4 : 0) + v.data.size()));
        o.u32(DWORD(v.clipFormatTag));
        if (windows)
            o.u32(v.clipFormat);
        o.bytes(v.data.data(), v.data.size());
        o.pad4();
        break;
    }
    default:
        // Any type without its own case is written as a 32-bit integer from number.
        o.u32(QV_VT_I4);
        o.u32(DWORD(v.number));
        break;
    }
}

} // namespace

PropSetResult ReadPropertySetStream(std::span<const BYTE> stream)
{
    PropSetResult result;
    // Sections already read are dropped, so a result with an error carries no partial data.
    auto fail = [&](std::string why) {
        result.sections.clear();
        result.error = std::move(why);
        return result;
    };
    Cursor c(stream, 0);
    WORD order = c.u16();
    c.u16(); // version
    c.u32(); // system
    c.guid(); // class
    DWORD count = c.u32();
    // Reads past the end gave zeros, so this test has to come before the values are judged.
    if (c.bad())
        return fail("header cut short");
    if (order != 0xFFFE)
        return fail("byte order mark " + Hex(order));
    // A section head is 20 bytes: a 16-byte GUID and a 4-byte offset.
    if (count == 0 || count > 16 || count > c.remaining() / 20)
        return fail("section count " + std::to_string(count));
    std::vector<std::pair<GUID, DWORD>> heads;
    for (DWORD i = 0; i < count; ++i) {
        GUID fmtid = c.guid();
        DWORD offset = c.u32();
        heads.emplace_back(fmtid, offset);
    }
    for (const auto& [fmtid, offset] : heads) {
        // The offset is compared first so that the subtraction cannot wrap. The 8 bytes are the
        // section's size and property count.
        if (offset > stream.size() || stream.size() - offset < 8)
            return fail("section at " + Hex(offset) + " outside the stream");
        Cursor s(stream, offset);
        DWORD size = s.u32();
        DWORD props = s.u32();
        if (size < 8 || size > stream.size() - offset)
            return fail("section at " + Hex(offset) + " claims " + std::to_string(size) + " bytes");
        // The size includes those 8 bytes and each table entry takes 8 more: a section of 48 bytes
        // can hold at most 5 entries.
        if (props > kMaxProperties || props > (size - 8) / 8)
            return fail("section at " + Hex(offset) + " claims " + std::to_string(props) + " properties");
        // Property offsets count from the section's start, and this span keeps every value read
        // inside the section.
        std::span<const BYTE> body = stream.subspan(offset, size);
        PropSection section;
        section.fmtid = fmtid;
        std::vector<std::pair<DWORD, DWORD>> entries;
        for (DWORD i = 0; i < props; ++i) {
            DWORD id = s.u32();
            DWORD at = s.u32();
            entries.emplace_back(id, at);
        }
        // The code page first: it decides how strings read.
        for (const auto& [id, at] : entries)
            if (id == kCodepageId && at < size) {
                Cursor v(body, at);
                if (v.u32() == QV_VT_I2)
                    section.codepage = WORD(v.u16());
            }
        // Names are decoded in a second pass because the table may list the dictionary ahead of
        // the code page.
        for (const auto& [id, at] : entries)
            if (id == kDictionaryId) {
                // A value must lie behind the table: with 3 entries the first allowed offset is 8
                // + 24 = 32.
                if (at < 8 + 8 * props || at >= size)
                    return fail("dictionary at " + Hex(offset + at) + " outside its section");
                Cursor d(body, at);
                std::string why;
                if (!ReadDictionary(d, section.codepage, section.names, why))
                    return fail("dictionary at " + Hex(offset + at) + ": " + why);
            }
        for (const auto& [id, at] : entries) {
            if (id == kDictionaryId || id == kCodepageId || id == 0x80000000 || id == 0x80000003)
                continue; // dictionary, code page, locale, behaviour
            if (at < 8 + 8 * props || at >= size)
                return fail("property " + std::to_string(id) + " at " + Hex(offset + at) + " outside its section");
            Cursor v(body, at);
            PropValue value;
            std::string why;
            if (!ReadValue(v, section.codepage, value, why))
                return fail("property " + std::to_string(id) + " at " + Hex(offset + at) + ": " + why);
            if (value.type != 0)
                section.props[id] = std::move(value);
        }
        result.sections.push_back(std::move(section));
    }
    return result;
}

std::vector<BYTE> WritePropertySetStream(const std::vector<PropSection>& sections)
{
    Out o;
    o.u16(0xFFFE);
    o.u16(0);
    o.u32(0x00020006); // written on Windows NT 6.2 (what the format's readers expect to see)
    o.guid(GUID{});
    o.u32(DWORD(sections.size()));
    std::vector<size_t> offsetSlots;
    for (const PropSection& s : sections) {
        o.guid(s.fmtid);
        // The heads come before all sections, so the place of each offset is remembered until its
        // section's start is known.
        offsetSlots.push_back(o.size());
        o.u32(0);
    }
    for (size_t k = 0; k < sections.size(); ++k) {
        const PropSection& s = sections[k];
        size_t start = o.size();
        o.patch32(offsetSlots[k], DWORD(start));
        // The code page is set in a copy, which leaves the caller's section untouched and replaces
        // any property it had under id 1.
        std::map<DWORD, PropValue> props = s.props;
        PropValue cp;
        cp.type = QV_VT_I2;
        // 65001 does not fit a signed 16-bit number and is stored as -535, the same bits.
        cp.number = int16_t(kUtf8);
        props[kCodepageId] = cp;
        const bool dictionary = !s.names.empty();
        // The dictionary is kept apart from props but needs a table entry of its own.
        const size_t entries = props.size() + (dictionary ? 1 : 0);
        o.u32(0); // size, patched below
        o.u32(DWORD(entries));
        size_t table = o.size();
        // The whole table is reserved first, since an offset is known only once the values before
        // it are written.
        for (size_t i = 0; i < entries; ++i) {
            o.u32(0);
            o.u32(0);
        }
        size_t i = 0;
        if (dictionary) {
            o.patch32(table, kDictionaryId);
            o.patch32(table + 4, DWORD(o.size() - start));
            o.u32(DWORD(s.names.size()));
            for (const auto& [id, name] : s.names) {
                std::string utf8 = qvwin::ToUtf8(name);
                o.u32(id);
                // The length counts UTF-8 bytes with the terminator. Names follow each other
                // unpadded, as ReadDictionary expects for any code page but UTF-16; only the
                // dictionary's end is padded.
                o.u32(DWORD(utf8.size() + 1));
                o.bytes(utf8.c_str(), utf8.size() + 1);
            }
            o.pad4();
            ++i;
        }
        for (const auto& [id, value] : props) {
            o.patch32(table + i * 8, id);
            // The offset is relative to the section: with the code page as the single entry, its
            // value sits at 16.
            o.patch32(table + i * 8 + 4, DWORD(o.size() - start));
            WriteValue(o, value);
            ++i;
        }
        o.pad4();
        // The size covers the section from its own size field to the padding, so a section with
        // just the code page has 8 + 8 + 8 = 24 bytes.
        o.patch32(start, DWORD(o.size() - start));
    }
    // data() returns a reference, so without the move the whole buffer would be copied.
    return std::move(o.data());
}

} // namespace qvshare
