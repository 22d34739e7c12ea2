// The anchor record of a drawing object in the native document: after the field's kind byte
// and position, a record header (0, type 0x8000, length 16), a 0 word, the placement mode, the
// out-of-text flag and the node identity of the anchored object.
#pragma once

#include "platform/win/WinDef.h"

#include <deque>
#include <span>
#include <vector>

namespace wdraw {

inline constexpr size_t AnchorRecordSize = 24;
inline constexpr DWORD AnchorRecordLength = 16;

// A growing little-endian output of nested records; a record's length word is patched when
// it ends.
class RecordOutput {
public:
    static constexpr size_t GrowthStep = 64;
    RecordOutput();
    // A word that cannot be stored (no memory) is skipped and counted in Failed.
    void WriteDword(DWORD value);
    // Writes the header word 0x80000000 and a length placeholder.
    void BeginRecord();
    // Patches the innermost open record's length and answers it; 0 with no record open.
    DWORD EndRecord();
    std::span<const BYTE> Bytes() const { return {m_block.data(), m_used}; }
    bool Failed() const { return m_failed; }
    // Makes the next growth fail (tests).
    void FailNextGrowthForTesting() { m_failNextGrowth = true; }

private:
    bool Grow(size_t need);
    std::vector<BYTE> m_block;
    size_t m_used = 0;
    std::deque<DWORD> m_open;
    bool m_failed = false;
    bool m_failNextGrowth = false;
};

struct AnchorRecord {
    INT mode = 0;
    // 1 when the anchor was out of the text.
    INT outOfText = 0;
    DWORD nodeId = 0;
};

// The record's 24 bytes.
std::vector<BYTE> WriteAnchorRecord(const AnchorRecord& record);
// false for fewer than 24 bytes or a header that is not (0, 0x8000, 16).
[[nodiscard]] bool ReadAnchorRecord(std::span<const BYTE> bytes, AnchorRecord& out);

} // namespace wdraw
