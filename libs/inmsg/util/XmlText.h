// Text placed into XML documents and XPath expressions, escaped in one place.
#pragma once

#include <string>
#include <string_view>

namespace MRVMCX {

// Ampersand, less-than, greater-than and the double quote as entities (attribute values).
std::u16string EscapeXml(std::u16string_view text);
// An XPath string literal of the text: quoted with ' or ", or a concat() of pieces when it
// holds both, so that no text changes the expression around it.
std::u16string XPathLiteral(std::u16string_view text);

} // namespace MRVMCX
