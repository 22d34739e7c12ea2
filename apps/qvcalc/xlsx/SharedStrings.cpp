#include "apps/qvcalc/xlsx/SharedStrings.h"

#include "ooxml/oxsimple/helpers/Helpers.h"
#include "platform/win/Utf.h"
#include "support/xmlsafe/XmlSafe.h"

#include <cstdlib>

void CSRunTally::Add(const CSRunFont* font, std::u16string_view text)
{
    std::size_t shown = 0;
    for (char16_t ch : text)
        if (ch != u' ' && ch != u'\t' && ch != u'\n' && ch != u'\r' && ch != u'\u00A0')
            ++shown;
    const std::optional<CSRunFont> key = font ? std::optional<CSRunFont>(*font) : std::nullopt;
    for (auto& [f, n] : counts)
        if (f == key) {
            n += shown;
            return;
        }
    counts.emplace_back(key, shown);
}

std::optional<CSRunFont> CSRunTally::Dominant() const
{
    const std::pair<std::optional<CSRunFont>, std::size_t>* most = nullptr;
    for (const auto& entry : counts)
        if (!most || entry.second > most->second)
            most = &entry;
    return most && most->second ? most->first : std::nullopt;
}

namespace {

// An xsd boolean of a run property: on unless it says 0 or false.
bool On(std::string_view v) { return v != "0" && v != "false"; }

std::uint32_t Unsigned(std::string_view v, int base)
{
    const std::string text(v);
    return std::uint32_t(std::strtoul(text.c_str(), nullptr, base));
}

double Real(std::string_view v)
{
    const std::string text(v);
    return std::strtod(text.c_str(), nullptr);
}

// The elements open below the document element, by local name; text counts inside an item's own
// t or a run's t (si/t, si/r/t), not a phonetic run's.
struct SharedStringsContext final : qv::xmlsafe::EventHandler {
    std::size_t maxItems = 0;
    std::size_t maxUnits = 0;
    std::vector<std::string> open;
    std::string item; // UTF-8 of the item being read
    std::size_t units = 0;
    // The item's runs: the one being read (its text, whether it has properties, their font) and
    // the fonts of those before it.
    std::string runText;
    bool runHasProperties = false;
    CSRunFont runFont;
    std::optional<std::uint32_t> colourIndexed, colourTheme, colourRgb;
    double colourTint = 0;
    bool itemHasRuns = false;
    bool runRaised = false, itemRaised = false;
    CSRunTally tally;
    bool tooLarge = false;
    CSSharedStrings* out = nullptr;

    bool InItemText() const
    {
        const size_t n = open.size();
        return (n == 3 && open[1] == "si" && open[2] == "t") ||
               (n == 4 && open[1] == "si" && open[2] == "r" && open[3] == "t");
    }
    bool Refuse(std::string why)
    {
        tooLarge = true;
        reason = std::move(why);
        return false;
    }
    bool Start(std::string_view, std::string_view local) override
    {
        if (open.empty() && local != "sst") {
            reason = "the document element is not a shared-strings table";
            return false;
        }
        open.emplace_back(local);
        if (open.size() == 2 && local == "si") {
            if (out->texts.size() >= maxItems)
                return Refuse("the shared-strings table holds more than " + std::to_string(maxItems) + " strings");
            item.clear();
            itemHasRuns = false;
            itemRaised = false;
            tally.Clear();
        } else if (open.size() == 3 && local == "r" && open[1] == "si") {
            itemHasRuns = true;
            runText.clear();
            runHasProperties = false;
            runRaised = false;
            runFont = CSRunFont();
        } else if (open.size() == 4 && local == "rPr" && open[2] == "r") {
            runHasProperties = true;
        } else if (InRunProperty()) {
            // Each property element states its value with val; one without val is on.
            if (local == "b")
                runFont.bold = true;
            else if (local == "i")
                runFont.italic = true;
            else if (local == "strike")
                runFont.strike = true;
            else if (local == "u")
                runFont.underline = true;
            else if (local == "color") {
                colourIndexed.reset();
                colourTheme.reset();
                colourRgb.reset();
                colourTint = 0;
                runFont.colour = CSRunFont::Colour::Automatic;
            }
        }
        return true;
    }
    bool InRunProperty() const { return open.size() == 5 && open[3] == "rPr" && open[2] == "r" && open[1] == "si"; }
    bool Attribute(std::string_view local, std::string_view value) override
    {
        if (!InRunProperty())
            return true;
        const std::string& element = open.back();
        if (local == "val") {
            if (element == "rFont")
                runFont.face = qvwin::FromUtf8(std::string(value));
            else if (element == "sz")
                runFont.points = Real(value);
            else if (element == "b")
                runFont.bold = On(value);
            else if (element == "i")
                runFont.italic = On(value);
            else if (element == "strike")
                runFont.strike = On(value);
            else if (element == "u")
                runFont.underline = value != "none";
            else if (element == "vertAlign")
                runRaised = value == "superscript" || value == "subscript";
        } else if (element == "color") {
            if (local == "indexed")
                colourIndexed = Unsigned(value, 10);
            else if (local == "theme")
                colourTheme = Unsigned(value, 10);
            else if (local == "rgb")
                colourRgb = Unsigned(value, 16);
            else if (local == "tint")
                colourTint = Real(value);
        }
        return true;
    }
    bool End() override
    {
        if (open.size() == 2 && open[1] == "si") {
            // Characters XML cannot carry come as _xHHHH_ escapes, as everywhere in a workbook.
            std::u16string text = msox::helpers::unescape_xstring(qvwin::FromUtf8(item));
            units += text.size();
            if (units > maxUnits)
                return Refuse("the shared-strings table holds more than " + std::to_string(maxUnits) +
                              " characters");
            if (itemHasRuns)
                if (std::optional<CSRunFont> font = tally.Dominant())
                    out->runFonts.emplace_back(std::uint32_t(out->texts.size()), std::move(*font));
            if (itemRaised)
                out->raised.push_back(std::uint32_t(out->texts.size()));
            out->texts.push_back(std::move(text));
        } else if (open.size() == 3 && open[2] == "r" && open[1] == "si") {
            tally.Add(runHasProperties ? &runFont : nullptr, msox::helpers::unescape_xstring(qvwin::FromUtf8(runText)));
            if (runRaised && runText.find_first_not_of(" \t\r\n") != std::string::npos)
                itemRaised = true;
        } else if (InRunProperty() && open.back() == "color") {
            // A palette index counts before a theme slot, and that before an RGB value.
            runFont.tint = colourTint;
            if (colourIndexed) {
                runFont.colour = CSRunFont::Colour::Indexed;
                runFont.colourValue = *colourIndexed;
            } else if (colourTheme) {
                runFont.colour = CSRunFont::Colour::Theme;
                runFont.colourValue = *colourTheme;
            } else if (colourRgb) {
                runFont.colour = CSRunFont::Colour::Rgb;
                runFont.colourValue = *colourRgb;
            }
        }
        open.pop_back();
        return true;
    }
    bool Text(std::string_view utf8) override
    {
        if (!InItemText())
            return true;
        // UTF-8 takes at most three bytes a UTF-16 unit: past this the item cannot fit.
        if (units + (item.size() + utf8.size()) / 3 > maxUnits)
            return Refuse("the shared-strings table holds more than " + std::to_string(maxUnits) + " characters");
        item.append(utf8);
        if (open.size() == 4)
            runText.append(utf8);
        return true;
    }
};

} // namespace

CSSharedStrings ReadSharedStrings(std::span<const std::uint8_t> bytes, std::string_view partName, std::size_t maxItems,
                                  std::size_t maxUnits)
{
    CSSharedStrings out;
    SharedStringsContext context;
    context.maxItems = maxItems;
    context.maxUnits = maxUnits;
    context.out = &out;
    const qv::xmlsafe::XmlResult read = qv::xmlsafe::ParseEvents(bytes, partName, context);
    if (read)
        return out;
    out.ok = false;
    out.tooLarge = context.tooLarge;
    if (out.tooLarge) {
        out.texts.clear();
        out.texts.shrink_to_fit();
        out.error = std::string(partName) + ": " + context.reason;
    } else {
        out.error = std::string(partName) + ": " + read.error.reason + " at byte " + std::to_string(read.error.offset);
    }
    return out;
}
