// The shared-strings part of a workbook read as a table of plain texts: each item's text, or
// its runs' texts joined (phonetic runs left out, _xHHHH_ escapes read), kept as the part
// streams by, so that a table costs what its texts do and no more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Items and UTF-16 units of a shared-strings table past which it is refused: as many items as
// a sheet of 65,536 rows by 256 columns has cells, and 256 Mi units (512 MB) of text in all.
inline constexpr std::size_t kMaxSharedStrings = std::size_t(1) << 24;
inline constexpr std::size_t kMaxSharedStringUnits = std::size_t(1) << 28;

struct [[nodiscard]] CSSharedStrings {
    std::vector<std::u16string> texts; // what was read, also when reading failed
    bool ok = true;
    bool tooLarge = false; // refused at a limit (texts then holds nothing)
    std::string error;     // why reading failed: a limit, or the XML's fault and where
};

// Malformed XML keeps the items read before the fault; a table past either limit keeps none.
CSSharedStrings ReadSharedStrings(std::span<const std::uint8_t> bytes, std::string_view partName,
                                  std::size_t maxItems = kMaxSharedStrings,
                                  std::size_t maxUnits = kMaxSharedStringUnits);
