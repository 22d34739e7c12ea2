// Our RTF reader and writer. The reader takes RTF that other programs wrote (clipboard,
// stored documents) and is bounded throughout: group depth, \bin lengths, font and colour
// indexes, \uN and \ucN are checked; unknown words are skipped; pictures, objects and other
// destinations are left out. The writer writes what the text store holds.
#pragma once

#include "platform/richedit/internal/TextStore.h"

#include <span>
#include <string>

namespace qvre {

struct RtfResult {
    bool ok = true;
    const char* reason = "";
    size_t offset = 0; // byte offset of the fault

    explicit operator bool() const { return ok; }
};

// Deepest group nesting the reader follows.
constexpr int kRtfMaxDepth = 512;

// Reads RTF into `out`; text without its own formats takes `baseChar` and `basePara` (the
// defaults of the services). A fault leaves `out` unspecified.
[[nodiscard]] RtfResult ReadRtf(std::span<const BYTE> rtf, const CharProps& baseChar, const ParaProps& basePara,
                                Fragment& out);

// Writes [from, to) of the store as RTF.
std::string WriteRtf(const TextStore& store, LONG from, LONG to);

} // namespace qvre
