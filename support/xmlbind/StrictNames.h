// The Strict form of the office formats names its vocabularies anew (under purl.oclc.org) with the
// same elements and attributes; readers take those names as the transitional ones.
#pragma once

#include <string>
#include <string_view>

namespace xmlbind {

// The transitional name of a Strict namespace or relationship type; any other text unchanged.
std::u16string transitional_uri(std::u16string_view uri);

// Whether the name is one of the Strict form's.
bool is_strict_uri(std::u16string_view uri);

} // namespace xmlbind
