// Bounded reading of drawing records: every record's body must lie whole inside its parent
// (or the stream); the first damage found is kept and stops the reading above it, up to the
// nearest shape or group read as a record of its own (see TakeRecord).
#pragma once

#include "servers/pptconv/record/ReadResult.h"
#include "servers/pptconv/record/RecordHeader.h"

#include <optional>
#include <span>

namespace pptconv::escher {

struct ReadState {
    ReadResult result; // the first damage found, stopping or contained
    int depth = 0;
    bool stopped = false;
    bool Failed() const { return !result.ok(); }
    bool Stopped() const { return stopped; }
    void Fail(const char* why, size_t at)
    {
        if (result.ok())
            result = ReadResult::Damaged(why, "drawing records", at);
        stopped = true;
    }
    // Damage inside a record of sound length, read with a state of its own: kept for the report,
    // while the reading around it goes on.
    void Contain(const ReadState& inner)
    {
        if (result.ok() && !inner.result.ok())
            result = inner.result;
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
    // Consumes the next record whole and gives a reader over it, header included, that keeps its
    // damage in state; none at the end or when the record runs past what remains (damage here).
    std::optional<EscherReader> TakeRecord(ReadState& state);
    bool AtEnd() const { return m_bytes.size() - m_pos < kRecordHeaderSize || m_state.Stopped(); }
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
