/*
 * Walks a block with one position, which moves only when a read or skip succeeds in full, so a
 * caller can try something else after a failure.
 */
#include "servers/pptconv/record/RecordInStream.h"

#include <cstring>

namespace pptconv {

bool RecordInStream::Read(void* out, size_t n)
{
    if (n > Remaining())
        return false;
    if (n)
        std::memcpy(out, m_bytes.data() + m_pos, n);
    m_pos += n;
    return true;
}

std::optional<RecordHeader> RecordInStream::PeekHeader() const { return ParseRecordHeader(m_bytes.subspan(m_pos)); }

std::optional<RecordHeader> RecordInStream::ReadHeader()
{
    auto h = PeekHeader();
    if (h)
        m_pos += kRecordHeaderSize;
    return h;
}

bool RecordInStream::SkipIfType(WORD type)
{
    auto h = PeekHeader();
    // A header was found, so at least 8 bytes remain and the subtraction cannot wrap.
    if (!h || h->type != type || h->length > Remaining() - kRecordHeaderSize)
        return false;
    m_pos += kRecordHeaderSize + h->length;
    return true;
}

} // namespace pptconv
