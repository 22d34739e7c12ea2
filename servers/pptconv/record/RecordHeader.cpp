/*
 * Decodes the fixed 8-byte prefix field by field; the length comes back unchecked against the
 * bytes that follow it.
 */
#include "servers/pptconv/record/RecordHeader.h"

#include "servers/pptconv/record/ByteCursor.h"

namespace pptconv {

std::optional<RecordHeader> ParseRecordHeader(std::span<const BYTE> bytes)
{
    if (bytes.size() < kRecordHeaderSize)
        return std::nullopt;
    ByteCursor c(bytes);
    RecordHeader h;
    h.verInst = c.U16();
    h.type = c.U16();
    h.length = c.U32();
    return h;
}

} // namespace pptconv
