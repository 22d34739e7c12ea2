// Records read from a memory block. A read that asks for more than remains copies nothing,
// does not move and reports failure.
#pragma once

#include "servers/pptconv/record/RecordHeader.h"

#include <optional>
#include <span>
#include <vector>

namespace pptconv {

class RecordInStream {
public:
    // Borrows the bytes; they must outlive the stream.
    explicit RecordInStream(std::span<const BYTE> bytes) : m_bytes(bytes) {}
    // Owns the bytes.
    explicit RecordInStream(std::vector<BYTE> owned) : m_owned(std::move(owned)), m_bytes(m_owned) {}

    bool Read(void* out, size_t n);
    std::optional<RecordHeader> ReadHeader();
    // The next header without consuming it.
    std::optional<RecordHeader> PeekHeader() const;
    // Skips the next record (header and body) when it has this type and lies whole in the block.
    bool SkipIfType(WORD type);

    size_t Position() const { return m_pos; }
    size_t Remaining() const { return m_bytes.size() - m_pos; }

private:
    std::vector<BYTE> m_owned;
    std::span<const BYTE> m_bytes;
    size_t m_pos = 0;
};

} // namespace pptconv
