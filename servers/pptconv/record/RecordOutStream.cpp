/*
 * Appends little-endian data to a buffer whose size is its capacity, while m_used marks the end of
 * what is written. Records nest through a stack of length-field offsets: beginning a record pushes
 * one entry and ending it pops one, so the calls must pair up, innermost first.
 */
#include "servers/pptconv/record/RecordOutStream.h"

#include <cstring>
#include <new>

namespace pptconv {

bool RecordOutStream::Reserve(size_t n)
{
    size_t free = m_buf.size() - m_used;
    if (n <= free)
        return true;
    size_t d = n - free;
    // Rounds the shortfall up to whole steps: with a step of 1024, 1 to 1024 missing bytes add
    // 1024, and 1025 add 2048.
    size_t growth = d <= m_step ? m_step : (d + m_step - 1) / m_step * m_step;
    if (m_failGrowthIn > 0 && --m_failGrowthIn == 0) {
        m_failed = true;
        return false;
    }
    try {
        m_buf.resize(m_buf.size() + growth);
    } catch (const std::bad_alloc&) {
        m_failed = true;
        return false;
    }
    return true;
}

void RecordOutStream::Write(std::span<const BYTE> bytes)
{
    if (bytes.empty() || !Reserve(bytes.size()))
        return;
    std::memcpy(m_buf.data() + m_used, bytes.data(), bytes.size());
    m_used += bytes.size();
}

void RecordOutStream::WriteU16(WORD v)
{
    const BYTE b[2] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8)};
    Write(b);
}

void RecordOutStream::WriteU32(DWORD v)
{
    const BYTE b[4] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                       static_cast<BYTE>(v >> 24)};
    Write(b);
}

void RecordOutStream::BeginRecord(WORD type, WORD instance, WORD version, DWORD length)
{
    BeginRecord(static_cast<DWORD>(type) << 16 | static_cast<WORD>(instance << 4 | (version & 0xF)), length);
}

void RecordOutStream::BeginRecord(DWORD headerWord, DWORD length)
{
    WriteU16(static_cast<WORD>(headerWord));
    WriteU16(static_cast<WORD>(headerWord >> 16));
    if (length != 0) {
        WriteU32(length);
        m_open.push_back(0);
    } else {
        // Offset 0 cannot be a length field (it lies at least 4 bytes in), so 0 marks "known".
        m_open.push_back(static_cast<DWORD>(m_used));
        WriteU32(0);
    }
}

DWORD RecordOutStream::EndRecord()
{
    if (m_open.empty())
        return 0;
    DWORD at = m_open.back();
    m_open.pop_back();
    // The second test catches a length field that could not be written because growth failed, with
    // nothing after it to patch.
    if (at == 0 || at + 4 > m_used)
        return 0;
    // The body starts behind the 4-byte field: a field at offset 4 with 20 bytes used gives 12.
    DWORD length = static_cast<DWORD>(m_used - at - 4);
    for (int i = 0; i < 4; ++i)
        m_buf[at + i] = static_cast<BYTE>(length >> (8 * i));
    return length;
}

std::vector<BYTE> RecordOutStream::TakeBuffer()
{
    // Cuts off the unused capacity, so the returned vector's size is the number of bytes written.
    m_buf.resize(m_used);
    std::vector<BYTE> out = std::move(m_buf);
    m_buf.clear();
    m_used = 0;
    m_open.clear();
    return out;
}

} // namespace pptconv
