/*
 * Appends bytes to one heap buffer, enlarging it in whole steps when the free space runs out.
 * Sixteen and 32-bit values are written low byte first, whatever the machine's own byte order.
 */
#include "apps/qvcalc/datadlg/MemoryOutputStream.h"

#include "platform/mfc/Exceptions.h"

#include <cstdlib>
#include <cstring>

namespace {

int g_failGrowth = 0;

} // namespace

qvmemostream::qvmemostream(size_t step) : m_step(step ? step : 1) {}

qvmemostream::~qvmemostream()
{
    std::free(m_buffer);
}

qvmemeshostream::~qvmemeshostream() = default;

// Rounds up to whole steps: 5000 missing bytes with a step of 4096 give 8192.
size_t qvmemostream::GrowthFor(size_t missing, size_t step)
{
    return missing <= step ? step : step * ((missing + step - 1) / step);
}

void qvmemostream::FailGrowthForTesting(int count)
{
    g_failGrowth = count;
}

void qvmemostream::Allocate(size_t size)
{
    // Allocated before the old buffer is freed, so a failure leaves the stream intact; size 0
    // still yields a real block.
    BYTE* fresh = static_cast<BYTE*>(std::malloc(size ? size : 1));
    if (!fresh)
        AfxThrowMemoryException();
    std::free(m_buffer);
    m_buffer = m_write = fresh;
    m_free = size;
}

bool qvmemostream::Grow(size_t missing)
{
    if (g_failGrowth > 0) {
        --g_failGrowth;
        return false;
    }
    const size_t growth = GrowthFor(missing, m_step);
    // Taken before realloc, which may move the block and leave m_write dangling.
    const size_t used = Size();
    BYTE* moved = static_cast<BYTE*>(std::realloc(m_buffer, used + m_free + growth));
    if (!moved)
        return false;
    m_buffer = moved;
    m_write = moved + used;
    m_free += growth;
    return true;
}

void qvmemostream::Write(const void* bytes, size_t length)
{
    if (m_free < length && !Grow(length - m_free))
        AfxThrowMemoryException();
    if (length)
        std::memcpy(m_write, bytes, length);
    m_write += length;
    m_free -= length;
}

void qvmemostream::WriteU16(WORD v)
{
    const BYTE b[2] = {BYTE(v), BYTE(v >> 8)};
    Write(b, 2);
}

void qvmemostream::WriteU32(DWORD v)
{
    const BYTE b[4] = {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
    Write(b, 4);
}
