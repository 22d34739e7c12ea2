/*
 * Keeps bytes in memory and passes them through an Open, Read or Write, Close sequence. Written
 * bytes gather in m_file and become the content when Close swaps them in. The two stream callbacks
 * forward Rich Edit's requests to Read and Write.
 */
#include "apps/qvshow/text/TextBuffer.h"

#include "platform/com/OleAuto.h"

#include <algorithm>
#include <cstring>

IPTextBuffer::~IPTextBuffer() = default;
CPTextBufferImpl::~CPTextBufferImpl() = default;

int CPTextBufferImpl::Open(int mode)
{
    if (m_state != kIdle)
        return 0;
    // The read bit is tested first, so mode 3 opens for reading and keeps the content.
    if (mode & 1) {
        m_readPos = 0;
        m_state = kReading;
        return kReading;
    }
    if (mode & 2) {
        // The old content goes here, not at Close.
        FreeBytes();
        m_file.clear();
        m_file.reserve(1024);
        m_state = kWriting;
        return kWriting;
    }
    return 0;
}

bool CPTextBufferImpl::Close(int token)
{
    // Token 4 equals the idle state, hence the second test.
    if (token != m_state || m_state == kIdle)
        return false;
    if (m_state == kWriting)
        m_bytes.swap(m_file);
    m_file.clear();
    m_state = kIdle;
    return true;
}

LONG CPTextBufferImpl::Read(void* buffer, LONG count)
{
    if (m_state != kReading || count <= 0 || !buffer)
        return 0;
    // With 10 bytes held and 8 read, a request for 5 copies 2, the next 0.
    size_t n = std::min(size_t(count), m_bytes.size() - m_readPos);
    std::memcpy(buffer, m_bytes.data() + m_readPos, n);
    m_readPos += n;
    return LONG(n);
}

LONG CPTextBufferImpl::Write(const void* buffer, LONG count)
{
    if (m_state != kWriting || count <= 0 || !buffer)
        return 0;
    const auto* p = static_cast<const BYTE*>(buffer);
    m_file.insert(m_file.end(), p, p + count);
    return count;
}

void CPTextBufferImpl::GetBytesAsString(BSTR* out)
{
    if (!out)
        return;
    *out = nullptr;
    // The bytes are copied unconverted; the caller frees the BSTR.
    if (!m_bytes.empty())
        *out = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(m_bytes.data()), UINT(m_bytes.size()));
}

bool CPTextBufferImpl::SetBytes(const void* source, LONG length)
{
    if (length < 0 || (length > 0 && !source))
        return false;
    const auto* p = static_cast<const BYTE*>(source);
    m_bytes.assign(p, p + length);
    return true;
}

DWORD StreamFromBuffer(DWORD_PTR cookie, BYTE* data, LONG count, LONG* done)
{
    // The cookie must come from an IPTextBuffer pointer, as this cast adjusts no base-class
    // offset.
    LONG n = cookie ? reinterpret_cast<IPTextBuffer*>(cookie)->Read(data, count) : 0;
    if (done)
        *done = n;
    return 0;
}

DWORD StreamToBuffer(DWORD_PTR cookie, BYTE* data, LONG count, LONG* done)
{
    LONG n = cookie ? reinterpret_cast<IPTextBuffer*>(cookie)->Write(data, count) : 0;
    if (done)
        *done = n;
    return 0;
}
