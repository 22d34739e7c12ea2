#include "StrictNames.h"

namespace xmlbind {
namespace {

constexpr std::u16string_view kStrictRoot = u"http://purl.oclc.org/ooxml/";
constexpr std::u16string_view kTransitionalRoot = u"http://schemas.openxmlformats.org/";

struct renamed {
    std::u16string_view strict;       // after the Strict root
    std::u16string_view transitional; // after the transitional root
};

// The vocabularies whose names are not the general rule's (a folder with 2006 after its first
// segment); checked first, longest names being exact.
constexpr renamed kRenamed[] = {
    {u"officeDocument/extendedProperties", u"officeDocument/2006/extended-properties"},
    {u"officeDocument/customProperties", u"officeDocument/2006/custom-properties"},
};

} // namespace

bool is_strict_uri(std::u16string_view uri)
{
    return uri.starts_with(kStrictRoot);
}

std::u16string transitional_uri(std::u16string_view uri)
{
    if (!is_strict_uri(uri))
        return std::u16string(uri);
    std::u16string_view rest = uri.substr(kStrictRoot.size());
    for (const renamed& r : kRenamed)
        if (rest == r.strict)
            return std::u16string(kTransitionalRoot) + std::u16string(r.transitional);
    // "spreadsheetml/main" is "spreadsheetml/2006/main"; "officeDocument/relationships/worksheet"
    // is "officeDocument/2006/relationships/worksheet".
    const std::size_t slash = rest.find(u'/');
    if (slash == std::u16string_view::npos || slash == 0)
        return std::u16string(uri);
    return std::u16string(kTransitionalRoot) + std::u16string(rest.substr(0, slash)) + u"/2006" +
           std::u16string(rest.substr(slash));
}

} // namespace xmlbind
