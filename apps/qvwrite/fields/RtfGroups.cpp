#include "apps/qvwrite/fields/RtfGroups.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace wrtf {

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::u16string Wide(std::string_view s) { return std::u16string(s.begin(), s.end()); }
std::u16string Number(size_t n) { return Wide(std::to_string(n)); }

// Control words no font table holds: where one stands at the table's own level, the table has
// ended and its closing brace is missing.
bool EndsFontTable(std::string_view word)
{
    static constexpr std::array<std::string_view, 12> kWords = {"pard",     "par",  "plain", "sectd", "colortbl", "stylesheet",
                                                                "info",     "page", "line",  "ltrpar", "rtlpar", "listtable"};
    return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

// Whether anything other than blanks and zeros follows at.
bool MoreFollows(std::string_view rtf, size_t at)
{
    for (; at < rtf.size(); ++at)
        if (rtf[at] != ' ' && rtf[at] != '\r' && rtf[at] != '\n' && rtf[at] != '\t' && rtf[at] != '\0')
            return true;
    return false;
}

} // namespace

RtfGroupRepair BalanceRtfGroups(std::string_view rtf)
{
    RtfGroupRepair out;
    out.rtf.reserve(rtf.size() + 16);
    size_t depth = 0;
    size_t fontTable = 0, fontTableAt = 0; // the table's group depth (0: none open)
    // A table whose entries are groups of their own holds nothing else at its own level.
    bool bracedEntries = false;
    auto closeTable = [&](size_t at) {
        out.rtf += '}';
        --depth;
        fontTable = 0;
        out.said.push_back(u"The font table's group (opened at byte " + Number(fontTableAt) +
                           u") is not closed: it was taken to end at byte " + Number(at) + u", where the text begins.");
    };
    size_t i = 0;
    while (i < rtf.size()) {
        const char c = rtf[i];
        if (c == '\\' && i + 1 < rtf.size() && IsLetter(rtf[i + 1])) {
            size_t end = i + 1;
            while (end < rtf.size() && IsLetter(rtf[end]))
                ++end;
            const std::string_view word = rtf.substr(i + 1, end - i - 1);
            const size_t numberAt = end;
            if (end < rtf.size() && rtf[end] == '-')
                ++end;
            unsigned long long parameter = 0;
            bool capped = false;
            while (end < rtf.size() && IsDigit(rtf[end])) {
                if (parameter < (1ull << 40))
                    parameter = parameter * 10 + unsigned(rtf[end] - '0');
                else
                    capped = true;
                ++end;
            }
            if (end < rtf.size() && rtf[end] == ' ')
                ++end;
            if (fontTable && depth == fontTable && (bracedEntries || EndsFontTable(word)))
                closeTable(i);
            if (word == "fonttbl" && !fontTable && depth > 0) {
                fontTable = depth;
                fontTableAt = i;
                bracedEntries = false;
            }
            out.rtf.append(rtf.substr(i, end - i));
            // Binary data is copied as it stands: its bytes are no braces.
            if (word == "bin" && numberAt < end && rtf[numberAt] != '-') {
                const size_t n = capped ? rtf.size() : size_t(std::min<unsigned long long>(parameter, rtf.size() - end));
                const size_t take = std::min(n, rtf.size() - end);
                out.rtf.append(rtf.substr(end, take));
                end += take;
            }
            i = end;
            continue;
        }
        if (c == '\\') {
            // An escaped brace, backslash or other symbol, or a hex character: no group.
            const size_t n = i + 1 < rtf.size() && rtf[i + 1] == '\'' ? 4 : 2;
            out.rtf.append(rtf.substr(i, std::min(n, rtf.size() - i)));
            i += n;
            continue;
        }
        if (fontTable && depth == fontTable && bracedEntries && c != '}' && c != ' ' && c != '\r' && c != '\n' &&
            c != '\t' && c != '\0') {
            const bool entry = c == '{' && rtf.substr(i + 1, 2) == "\\f" && i + 3 < rtf.size() && IsDigit(rtf[i + 3]);
            if (!entry)
                closeTable(i);
        }
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (depth == 0 || (depth == 1 && MoreFollows(rtf, i + 1))) {
                // A brace that closes the document before its end (or closes nothing): what
                // follows is the document's too.
                out.said.push_back(u"An extra closing brace at byte " + Number(i) +
                                   u" would end the document early; the text after it was read.");
                ++i;
                continue;
            }
            --depth;
            if (fontTable && depth == fontTable)
                bracedEntries = true;
            if (fontTable && depth < fontTable)
                fontTable = 0;
        }
        out.rtf += c;
        ++i;
    }
    if (depth > 0) {
        out.said.push_back(u"The file ends inside " + Number(depth) + (depth == 1 ? u" open group" : u" open groups") +
                           u" (it may be cut short); what it holds was read.");
        out.rtf.append(depth, '}');
    }
    return out;
}

} // namespace wrtf
