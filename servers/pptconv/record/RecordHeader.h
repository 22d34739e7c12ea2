// The 8-byte header shared by presentation and drawing records: version/instance word, type,
// body length.
#pragma once

#include "platform/win/WinDef.h"

#include <optional>
#include <span>

namespace pptconv {

inline constexpr size_t kRecordHeaderSize = 8;
// Deeper nesting than any real file uses is taken as damage.
inline constexpr int kMaxRecordDepth = 64;

struct RecordHeader {
    WORD verInst = 0;
    WORD type = 0;
    DWORD length = 0;

    WORD Version() const { return verInst & 0xF; }
    WORD Instance() const { return verInst >> 4; }
    bool IsContainer() const { return Version() == 0xF; }
    static WORD MakeVerInst(WORD instance, WORD version) { return static_cast<WORD>(instance << 4 | (version & 0xF)); }
};

// The header at the start of bytes; none when fewer than 8 bytes are there.
std::optional<RecordHeader> ParseRecordHeader(std::span<const BYTE> bytes);

} // namespace pptconv
