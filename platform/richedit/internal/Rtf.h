// Our RTF reader and writer. The reader takes RTF that other programs wrote (clipboard,
// stored documents) and is bounded throughout: group depth, \bin lengths, font and colour
// indexes, \uN and \ucN are checked; unknown words are skipped; pictures, objects and other
// destinations are left out. The writer writes what the text store holds.
#pragma once

#include "platform/richedit/internal/TextStore.h"

#include <span>
#include <string>

namespace qvre {

// What is wrong with RTF that is refused, and where.
struct RtfResult {
    bool ok = true;
    std::string reason;        // what is wrong, a phrase that follows "could not be read: "
    size_t offset = 0;         // byte offset of the fault
    bool hasOffset = false;    // false where no place is at fault (no data at all)

    explicit operator bool() const { return ok; }
    // The reason with its place: "its groups nest deeper than 512 (at byte 4102)".
    std::string Describe() const;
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
