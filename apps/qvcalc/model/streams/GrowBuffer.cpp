/*
 * Writes go through Append, which reserves room, copies at the cursor and moves it; the capacity
 * is the cursor plus the bytes left, so both change together.
 */
#include "apps/qvcalc/model/streams/GrowBuffer.h"

#include "platform/mfc/Exceptions.h"

#include <cstring>
#include <new>

bool CSGrowBuffer::Reserve(size_t n)
{
    if (n <= m_left)
        return true;
    const size_t need = n - m_left;
    // Rounds up to whole steps: with step 4096 and 6 bytes left, asking for 10 needs 4 more and
    // adds 4096.
    const size_t steps = need / m_step + (need % m_step ? 1 : 0);
    // Dividing keeps the check itself from overflowing.
    if (steps > (SIZE_MAX - Capacity()) / m_step)
        return false;
    const size_t capacity = Capacity() + steps * m_step;
    std::unique_ptr<BYTE[]> grown(new (std::nothrow) BYTE[capacity]);
    if (!grown)
        return false;
    // Copies up to the furthest write, since the cursor may have moved back.
    if (m_size)
        std::memcpy(grown.get(), m_start.get(), m_size);
    std::memset(grown.get() + m_size, 0, capacity - m_size);
    m_start = std::move(grown);
    m_left = capacity - m_cursor;
    return true;
}

void CSGrowBuffer::Append(const void* bytes, size_t n)
{
    if (n == 0)
        return;
    if (m_left < n && !Reserve(n))
        AfxThrowMemoryException();
    std::memcpy(m_start.get() + m_cursor, bytes, n);
    m_cursor += n;
    m_left -= n;
    if (m_cursor > m_size)
        m_size = m_cursor;
}

void CSGrowBuffer::AppendU16(WORD v)
{
    const BYTE b[2] = {BYTE(v), BYTE(v >> 8)};
    Append(b, 2);
}

void CSGrowBuffer::AppendU32(DWORD v)
{
    const BYTE b[4] = {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
    Append(b, 4);
}

bool CSGrowBuffer::SetCursor(size_t at)
{
    if (at > m_size)
        return false;
    m_left += m_cursor;
    m_cursor = at;
    m_left -= at;
    return true;
}
