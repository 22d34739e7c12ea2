#include "libs/inmsg/ui/McxCommand.h"

#include "platform/win/WString.h"

#include <iterator>

namespace {

const char16_t* const kCommands[] = {u"Browse", u"Next", u"Cancel", u"Continue", u"StoreParam", u"SetCookie",
                                     u"Connect", u"FullBrowse", u"ShowMsgDetail", u"DIM",
                                     u"LaunchMsgPrivacyDialog", u"opendoc", u"CheckForUpdates",
                                     u"StartRCMoveWindow"};

int Hex(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

bool StartsWithNoCase(const std::u16string& s, size_t at, const char16_t* prefix)
{
    const size_t n = std::char_traits<char16_t>::length(prefix);
    return s.size() >= at + n && _wcsnicmp(s.c_str() + at, prefix, n) == 0;
}

} // namespace

std::u16string CommandName(int id)
{
    return id >= 0 && id < int(std::size(kCommands)) ? std::u16string(kCommands[id]) : std::u16string();
}

std::u16string UrlUnescape(const std::u16string& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 2 < text.size() && Hex(text[i + 1]) >= 0 &&
            Hex(text[i + 2]) >= 0) {
            out += char16_t(Hex(text[i + 1]) * 16 + Hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

MCXCommand ParseCommandURL(const std::u16string& targetURL, const std::u16string& currentLocation)
{
    MCXCommand command;
    if (!StartsWithNoCase(targetURL, 0, u"mcxcmd"))
        return command;
    command.sourceURL = currentLocation;
    const std::u16string url = UrlUnescape(targetURL);
    if (!StartsWithNoCase(url, 0, u"mcxcmd://"))
        return command;
    command.id = MCXCommand::Unknown;
    size_t pos = 9;
    for (int i = 0; i < int(std::size(kCommands)); ++i) {
        const size_t length = std::char_traits<char16_t>::length(kCommands[i]);
        if (!StartsWithNoCase(url, pos, kCommands[i]))
            continue;
        const size_t after = pos + length;
        if (after == url.size() || url[after] == u'?' || url[after] == u'/') {
            command.id = i;
            pos = after;
            break;
        }
    }
    if (command.id == MCXCommand::Unknown)
        return command;
    if (pos < url.size() && url[pos] == u'/')
        ++pos;
    if (pos >= url.size() || url[pos] != u'?')
        return command;
    command.query = url.substr(pos + 1);
    const std::u16string& text = command.query;
    size_t at = 0;
    while (at < text.size()) {
        const size_t eq = text.find(u'=', at);
        if (eq == std::u16string::npos)
            break;
        std::u16string name = UrlUnescape(text.substr(at, eq - at));
        for (char16_t& c : name)
            c = qvwin::ToLower(c);
        size_t valueStart = eq + 1;
        size_t valueEnd;
        size_t next;
        if (valueStart < text.size() && (text[valueStart] == u'\'' || text[valueStart] == u'"')) {
            const char16_t quote = text[valueStart];
            ++valueStart;
            valueEnd = text.find(quote, valueStart);
            if (valueEnd == std::u16string::npos) {
                valueEnd = text.size();
                next = text.size();
            } else {
                next = valueEnd + 2; // the closing quote and the "&" behind it
            }
        } else {
            valueEnd = text.find(u'&', valueStart);
            if (valueEnd == std::u16string::npos)
                valueEnd = text.size();
            next = valueEnd + 1;
        }
        command.params[name] = UrlUnescape(text.substr(valueStart, valueEnd - valueStart));
        at = next;
    }
    return command;
}
