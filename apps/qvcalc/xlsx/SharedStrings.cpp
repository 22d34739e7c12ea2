#include "apps/qvcalc/xlsx/SharedStrings.h"

#include "ooxml/oxsimple/helpers/Helpers.h"
#include "platform/win/Utf.h"
#include "support/xmlsafe/XmlSafe.h"

namespace {

// The elements open below the document element, by local name; text counts inside an item's own
// t or a run's t (si/t, si/r/t), not a phonetic run's.
struct SharedStringsContext final : qv::xmlsafe::EventHandler {
    std::size_t maxItems = 0;
    std::size_t maxUnits = 0;
    std::vector<std::string> open;
    std::string item; // UTF-8 of the item being read
    std::size_t units = 0;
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
            out->texts.push_back(std::move(text));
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
