/*
 * Writes and reads nested, length-prefixed records in little-endian byte order, whatever the
 * host's own order. The writer reserves a length in open and fills it in at close, so each close
 * needs its matching open, innermost first. The reader splits one level into bodies that point
 * into the caller's bytes, which must outlive them; a nested level takes another reader, and plain
 * fields take a cursor.
 */
#include "support/qvpivot/PivotRecords.h"

#include <cstring>

namespace orvanta::pivot {

void PivotRecordWriter::open(WORD type, int instance, int version)
{
    // An offset rather than a pointer, since the vector may reallocate as the body grows.
    m_open.push_back(m_out.size());
    // Instance 2 with version 1 gives 0x21; the version keeps just its low 4 bits.
    const WORD head = WORD(instance << 4 | (version & 15));
    m_out.push_back(BYTE(head));
    m_out.push_back(BYTE(head >> 8));
    m_out.push_back(BYTE(type));
    m_out.push_back(BYTE(type >> 8));
    u32(0);
}

void PivotRecordWriter::close()
{
    const size_t at = m_open.back();
    m_open.pop_back();
    // The 8 header bytes are not counted: a body of one u32 has length 4.
    const DWORD length = DWORD(m_out.size() - at - 8);
    for (int i = 0; i < 4; ++i)
        m_out[at + 4 + size_t(i)] = BYTE(length >> (8 * i));
}

void PivotRecordWriter::u32(DWORD v)
{
    for (int i = 0; i < 4; ++i)
        m_out.push_back(BYTE(v >> (8 * i)));
}

void PivotRecordWriter::f64(double v)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i)
        m_out.push_back(BYTE(bits >> (8 * i)));
}

void PivotRecordWriter::text(const types::CString& s)
{
    for (char16_t c : s.str()) {
        m_out.push_back(BYTE(c));
        m_out.push_back(BYTE(c >> 8));
    }
}

void PivotRecordWriter::stringRecord(WORD type, const types::CString& s, int instance)
{
    open(type, instance);
    text(s);
    close();
}

std::optional<PivotRecord> PivotRecordReader::next()
{
    if (m_failed || atEnd())
        return std::nullopt;
    if (m_bytes.size() - m_at < 8) {
        m_failed = true;
        return std::nullopt;
    }
    const BYTE* h = m_bytes.data() + m_at;
    const WORD head = WORD(h[0] | h[1] << 8);
    PivotRecord r;
    r.type = WORD(h[2] | h[3] << 8);
    r.instance = head >> 4;
    r.version = head & 15;
    r.offset = m_base + m_at;
    const DWORD length = DWORD(h[4]) | DWORD(h[5]) << 8 | DWORD(h[6]) << 16 | DWORD(h[7]) << 24;
    // Compared by subtraction, which cannot wrap because 8 bytes are known to remain. On failure
    // m_at stays at the bad header, so offset() reports it.
    if (length > m_bytes.size() - m_at - 8) {
        m_failed = true;
        return std::nullopt;
    }
    r.body = m_bytes.subspan(m_at + 8, length);
    m_at += 8 + size_t(length);
    return r;
}

DWORD PivotCursor::u32()
{
    if (remaining() < 4) {
        m_failed = true;
        // Jumping to the end makes later number reads fail too, instead of picking up misaligned
        // bytes.
        m_at = m_bytes.size();
        return 0;
    }
    const BYTE* p = m_bytes.data() + m_at;
    m_at += 4;
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}

double PivotCursor::f64()
{
    if (remaining() < 8) {
        m_failed = true;
        m_at = m_bytes.size();
        return 0;
    }
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= uint64_t(m_bytes[m_at + size_t(i)]) << (8 * i);
    m_at += 8;
    double v = 0;
    std::memcpy(&v, &bits, 8);
    return v;
}

types::CString PivotCursor::text(size_t units)
{
    // Dividing the bytes left avoids the overflow that 2 * units could cause.
    if (units > remaining() / 2) {
        m_failed = true;
        m_at = m_bytes.size();
        return {};
    }
    std::u16string s(units, u'\0');
    for (size_t i = 0; i < units; ++i)
        s[i] = char16_t(m_bytes[m_at + 2 * i] | m_bytes[m_at + 2 * i + 1] << 8);
    m_at += 2 * units;
    return types::CString(std::move(s));
}

types::CString PivotCursor::rest()
{
    // An odd last byte is left unread: 7 bytes give 3 units.
    return text(remaining() / 2);
}

} // namespace orvanta::pivot
