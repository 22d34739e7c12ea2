/*
 * Splits a custom format at the point where its date and time parts meet and tags each part, so
 * that a field can store both in one string.
 */
#include "apps/qvwrite/dialogs/DateTimeCode.h"

namespace {
std::u16string Decimal(long long v)
{
    const std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}
} // namespace

std::u16string DateTimeCodeFromCustom(LCID locale, INT calendar, std::u16string_view text)
{
    std::u16string code = u"#lcid" + Decimal(locale) + u"#calid" + Decimal(calendar);
    const size_t date = text.find_first_of(u"dMyg");
    const size_t time = text.find_first_of(u"hHmst");
    // Text with neither kind of character lands here too.
    if (date == std::u16string_view::npos) {
        code += u"#tf";
        code += text;
    } else if (time == std::u16string_view::npos) {
        code += u"#df";
        code += text;
    } else if (date < time) {
        // For example "dd/MM/yy HH:mm" becomes "#dfdd/MM/yy #tfHH:mm"; the space before the first
        // time character stays with the date.
        code += u"#df";
        code += text.substr(0, time);
        code += u"#tf";
        code += text.substr(time);
    } else {
        code += u"#tf";
        code += text.substr(0, date);
        code += u"#df";
        code += text.substr(date);
    }
    return code;
}

bool IsStorableDateTimeFormat(std::u16string_view text) { return text.find(u'#') == std::u16string_view::npos; }
