#include "libs/inmsg/util/XmlText.h"

namespace MRVMCX {

std::u16string EscapeXml(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::u16string XPathLiteral(std::u16string_view text)
{
    if (text.find(u'\'') == std::u16string_view::npos)
        return u"'" + std::u16string(text) + u"'";
    if (text.find(u'"') == std::u16string_view::npos)
        return u"\"" + std::u16string(text) + u"\"";
    std::u16string out = u"concat(";
    size_t start = 0;
    bool first = true;
    while (start <= text.size()) {
        const size_t quote = text.find(u'\'', start);
        const std::u16string_view piece = text.substr(start, quote == std::u16string_view::npos ? std::u16string_view::npos : quote - start);
        if (!piece.empty()) {
            out += first ? u"" : u",";
            out += u"'" + std::u16string(piece) + u"'";
            first = false;
        }
        if (quote == std::u16string_view::npos)
            break;
        out += first ? u"" : u",";
        out += u"\"'\"";
        first = false;
        start = quote + 1;
    }
    return out + u")";
}

} // namespace MRVMCX
