/*
 * Decodes little-endian integers on top of Bytes, the one place here that checks bounds and moves
 * the position, and words a ReadResult as text.
 */
#include "servers/pptconv/record/ByteCursor.h"

#include "servers/pptconv/record/ReadResult.h"

namespace pptconv {

std::string ReadResult::Describe() const
{
    if (ok())
        return "ok";
    return reason + " in " + stream + " at offset " + std::to_string(offset);
}

BYTE ByteCursor::U8()
{
    auto b = Bytes(1);
    return b.empty() ? 0 : b[0];
}

WORD ByteCursor::U16()
{
    auto b = Bytes(2);
    return b.empty() ? 0 : static_cast<WORD>(b[0] | b[1] << 8);
}

DWORD ByteCursor::U32()
{
    auto b = Bytes(4);
    return b.empty() ? 0
                     : static_cast<DWORD>(b[0]) | static_cast<DWORD>(b[1]) << 8 | static_cast<DWORD>(b[2]) << 16 |
                           static_cast<DWORD>(b[3]) << 24;
}

std::span<const BYTE> ByteCursor::Bytes(size_t n)
{
    // A failed read leaves m_pos alone, yet later reads fail even if they would fit: with 3 bytes
    // left, U32 then U8 both give 0.
    if (m_failed || n > Remaining()) {
        m_failed = true;
        return {};
    }
    auto out = m_bytes.subspan(m_pos, n);
    m_pos += n;
    return out;
}

} // namespace pptconv
