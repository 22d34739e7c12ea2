// Bounded reading of drawing records: every record's body must lie whole inside its parent
// (or the stream); the first damage found is kept and stops the reading above it.
#pragma once

#include "servers/pptconv/record/ReadResult.h"
#include "servers/pptconv/record/RecordHeader.h"

#include <optional>
#include <span>

namespace pptconv::escher {

struct ReadState {
    ReadResult result;
    int depth = 0;
    bool Failed() const { return !result.ok(); }
    void Fail(const char* why, size_t at)
    {
        if (result.ok())
            result = ReadResult::Damaged(why, "drawing records", at);
    }
};

class EscherReader {
public:
    // base: the absolute offset of bytes[0], for error reports.
    EscherReader(std::span<const BYTE> bytes, size_t base, ReadState& state)
        : m_bytes(bytes), m_base(base), m_state(state) {}

    // The next header; none at the end (fewer than 8 bytes left) or after damage.
    std::optional<RecordHeader> Peek() const;
    // When the next record has this type: consumes it, gives its header and a reader over its
    // body. A body running past what remains is damage (and gives false).
    bool Enter(WORD type, RecordHeader& header, std::optional<EscherReader>& body);
    // Consumes the next record whole, whatever its type; false at the end or on damage.
    bool SkipRecord();
    bool AtEnd() const { return m_bytes.size() - m_pos < kRecordHeaderSize || m_state.Failed(); }
    size_t Offset() const { return m_base + m_pos; }
    std::span<const BYTE> Rest() const { return m_bytes.subspan(m_pos); }
    ReadState& State() const { return m_state; }

private:
    std::span<const BYTE> m_bytes;
    size_t m_base;
    size_t m_pos = 0;
    ReadState& m_state;
};

} // namespace pptconv::escher
