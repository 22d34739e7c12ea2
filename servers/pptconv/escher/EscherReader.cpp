/*
 * Walks a span of drawing records front to back, bounding each body by the bytes that remain. A
 * caller looks at the next header, then enters, skips or takes the record, and the position moves
 * only when that succeeds. Readers made by Enter share their parent's damage state, so damage in a
 * child also ends the parent; TakeRecord lets the caller supply another state.
 */
#include "servers/pptconv/escher/EscherReader.h"

namespace pptconv::escher {

std::optional<RecordHeader> EscherReader::Peek() const
{
    if (m_state.Stopped())
        return std::nullopt;
    return ParseRecordHeader(m_bytes.subspan(m_pos));
}

bool EscherReader::Enter(WORD type, RecordHeader& header, std::optional<EscherReader>& body)
{
    auto h = Peek();
    if (!h || h->type != type)
        return false;
    // Peek has already found a whole header, so this cannot wrap below zero. With 100 bytes
    // remaining, 92 follow the header: a length of 92 fits, 93 is damage.
    size_t left = m_bytes.size() - m_pos - kRecordHeaderSize;
    if (h->length > left) {
        m_state.Fail("record length runs past its container", Offset());
        return false;
    }
    if (m_state.depth >= kMaxRecordDepth) {
        m_state.Fail("records nested too deep", Offset());
        return false;
    }
    header = *h;
    body.emplace(m_bytes.subspan(m_pos + kRecordHeaderSize, h->length), Offset() + kRecordHeaderSize, m_state);
    m_pos += kRecordHeaderSize + h->length;
    return true;
}

bool EscherReader::SkipRecord()
{
    auto h = Peek();
    if (!h)
        return false;
    if (h->length > m_bytes.size() - m_pos - kRecordHeaderSize) {
        m_state.Fail("record length runs past its container", Offset());
        return false;
    }
    m_pos += kRecordHeaderSize + h->length;
    return true;
}

std::optional<EscherReader> EscherReader::TakeRecord(ReadState& state)
{
    auto h = Peek();
    if (!h)
        return std::nullopt;
    if (h->length > m_bytes.size() - m_pos - kRecordHeaderSize) {
        m_state.Fail("record length runs past its container", Offset());
        return std::nullopt;
    }
    EscherReader one(m_bytes.subspan(m_pos, kRecordHeaderSize + h->length), Offset(), state);
    m_pos += kRecordHeaderSize + h->length;
    return one;
}

} // namespace pptconv::escher
