#include "apps/qvwrite/dialogs/PageRangeList.h"

#include <optional>

namespace {

// The number of a part that is digits once spaces are removed; none for an empty part, other
// characters or a number too large for a page.
std::optional<INT> Number(std::u16string_view part)
{
    long long v = 0;
    bool digits = false;
    for (char16_t c : part) {
        if (c == u' ')
            continue;
        if (c < u'0' || c > u'9')
            return std::nullopt;
        digits = true;
        v = v * 10 + (c - u'0');
        if (v > 0x7FFFFFFF)
            return std::nullopt;
    }
    return digits ? std::optional<INT>(INT(v)) : std::nullopt;
}

// Ranges longer than this are refused rather than filling memory.
constexpr long long kMaxRange = 100000;

void ParseItem(std::u16string_view item, std::vector<INT>& pages)
{
    if (auto n = Number(item)) {
        pages.push_back(*n);
        return;
    }
    const size_t minus = item.find(u'-');
    if (minus == std::u16string_view::npos || item.find(u'-', minus + 1) != std::u16string_view::npos)
        return;
    const auto from = Number(item.substr(0, minus));
    const auto to = Number(item.substr(minus + 1));
    if (!from || !to || *from > *to || (long long)*to - *from >= kMaxRange)
        return;
    for (INT p = *from;; ++p) {
        pages.push_back(p);
        if (p == *to)
            break;
    }
}

} // namespace

void ParsePageRangeList(std::u16string_view text, std::vector<INT>& pages)
{
    if (text.empty())
        return;
    size_t at = 0;
    for (;;) {
        const size_t comma = text.find(u',', at);
        ParseItem(text.substr(at, comma == std::u16string_view::npos ? std::u16string_view::npos : comma - at), pages);
        if (comma == std::u16string_view::npos)
            break;
        at = comma + 1;
    }
}
