// The shared-strings part of a workbook read as a table of plain texts: each item's text, or
// its runs' texts joined (phonetic runs left out, _xHHHH_ escapes read), kept as the part
// streams by, so that a table costs what its texts do and no more; of an item of runs, the
// font most of its text has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Items and UTF-16 units of a shared-strings table past which it is refused: as many items as
// a sheet of 65,536 rows by 256 columns has cells, and 256 Mi units (512 MB) of text in all.
inline constexpr std::size_t kMaxSharedStrings = std::size_t(1) << 24;
inline constexpr std::size_t kMaxSharedStringUnits = std::size_t(1) << 28;

// The font a run of rich text states in its run properties. Properties state the run's whole
// font: what they leave out is off, automatic or 11 points; only a missing face stays the cell's.
struct CSRunFont {
    enum class Colour : std::uint8_t { Automatic, Rgb, Theme, Indexed };
    std::u16string face; // empty: the cell's
    double points = 11;
    bool bold = false, italic = false, underline = false, strike = false;
    Colour colour = Colour::Automatic;
    std::uint32_t colourValue = 0; // ARGB, theme slot or palette index
    double tint = 0;
    bool operator==(const CSRunFont&) const = default;
};

// The cell model keeps one font a cell, so a text of runs shows in the font that most of its
// characters other than blanks have. Runs are added in order; a run without properties has the
// cell's font (null). A tie goes to the font met first.
class CSRunTally {
public:
    void Add(const CSRunFont* font, std::u16string_view text);
    // The font most of the text has when runs state it; none when that is the cell's own.
    std::optional<CSRunFont> Dominant() const;
    void Clear() { counts.clear(); }

private:
    std::vector<std::pair<std::optional<CSRunFont>, std::size_t>> counts;
};

struct [[nodiscard]] CSSharedStrings {
    std::vector<std::u16string> texts; // what was read, also when reading failed
    // Items whose text is mostly in runs of a stated font, with that font, by ascending index.
    std::vector<std::pair<std::uint32_t, CSRunFont>> runFonts;
    // Items with a superscript or subscript run over characters that show, by ascending index.
    std::vector<std::uint32_t> raised;
    bool ok = true;
    bool tooLarge = false; // refused at a limit (texts then holds nothing)
    std::string error;     // why reading failed: a limit, or the XML's fault and where
};

// Malformed XML keeps the items read before the fault; a table past either limit keeps none.
CSSharedStrings ReadSharedStrings(std::span<const std::uint8_t> bytes, std::string_view partName,
                                  std::size_t maxItems = kMaxSharedStrings,
                                  std::size_t maxUnits = kMaxSharedStringUnits);
