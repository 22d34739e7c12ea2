#include "apps/qvwrite/drawing/AnchorRecord.h"

#include <new>

namespace wdraw {

namespace {

DWORD Dword(std::span<const BYTE> b, size_t at)
{
    return DWORD(b[at]) | DWORD(b[at + 1]) << 8 | DWORD(b[at + 2]) << 16 | DWORD(b[at + 3]) << 24;
}

} // namespace

RecordOutput::RecordOutput() : m_block(GrowthStep) {}

bool RecordOutput::Grow(size_t need)
{
    if (m_failNextGrowth) {
        m_failNextGrowth = false;
        return false;
    }
    size_t step = GrowthStep;
    if (need > step)
        step = (need + GrowthStep - 1) / GrowthStep * GrowthStep;
    try {
        m_block.resize(m_block.size() + step);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void RecordOutput::WriteDword(DWORD value)
{
    if (m_block.size() - m_used < 4 && !Grow(4 - (m_block.size() - m_used))) {
        m_failed = true;
        return;
    }
    for (int i = 0; i < 4; ++i)
        m_block[m_used + size_t(i)] = BYTE(value >> (8 * i));
    m_used += 4;
}

void RecordOutput::BeginRecord()
{
    WriteDword(0x80000000u);
    m_open.push_back(DWORD(m_used));
    WriteDword(0);
}

DWORD RecordOutput::EndRecord()
{
    if (m_open.empty())
        return 0;
    const DWORD offset = m_open.back();
    m_open.pop_back();
    if (offset == 0 || offset + 4 > m_used)
        return 0;
    const DWORD length = DWORD(m_used - offset - 4);
    for (int i = 0; i < 4; ++i)
        m_block[offset + size_t(i)] = BYTE(length >> (8 * i));
    return length;
}

std::vector<BYTE> WriteAnchorRecord(const AnchorRecord& record)
{
    RecordOutput out;
    out.BeginRecord();
    out.WriteDword(0);
    out.WriteDword(DWORD(record.mode));
    out.WriteDword(record.outOfText ? 1u : 0u);
    out.WriteDword(record.nodeId);
    out.EndRecord();
    const auto bytes = out.Bytes();
    return {bytes.begin(), bytes.end()};
}

bool ReadAnchorRecord(std::span<const BYTE> bytes, AnchorRecord& out)
{
    if (bytes.size() < AnchorRecordSize)
        return false;
    if (Dword(bytes, 0) != 0x80000000u || Dword(bytes, 4) != AnchorRecordLength)
        return false;
    out.mode = INT(Dword(bytes, 12));
    out.outOfText = Dword(bytes, 16) != 0 ? 1 : 0;
    out.nodeId = Dword(bytes, 20);
    return true;
}

} // namespace wdraw
