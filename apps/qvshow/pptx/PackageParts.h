// What the package reader and writer share: relationship and content types, the parsing of one
// part into its element tree.
#pragma once

#include "support/pkgzip/Package.h"
#include "support/xmlbind/Forward.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace msoxie {

inline constexpr std::u16string_view kRelBase = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
inline constexpr std::u16string_view kTypeBase = u"application/vnd.openxmlformats-officedocument.presentationml.";
inline constexpr std::u16string_view kPmlNs = u"http://schemas.openxmlformats.org/presentationml/2006/main";

inline std::u16string RelType(std::u16string_view tail) { return std::u16string(kRelBase) + std::u16string(tail); }
inline std::u16string PmlType(std::u16string_view tail) { return std::u16string(kTypeBase) + std::u16string(tail); }

// The target of the source's first internal relationship of the type; null when none.
pkgzip::Part* FirstTarget(pkgzip::Relationships& rels, std::u16string_view tail);
// The internal target of relationship id; null when missing, external or broken.
pkgzip::Part* TargetById(pkgzip::Part* source, std::u16string_view id);
// The part parsed as a new object of typeId in io; null when the part is missing or does not parse.
xmlbind::impl::A_CT_base* ParsePart(xmlbind::impl::IOSCOPE* io, pkgzip::Part* part, std::uint32_t typeId);
// The same, with why a part that is there gave nothing in `why`: the package's reason when its
// bytes could not be read, the parser's when its XML does not parse.
xmlbind::impl::A_CT_base* ParsePart(xmlbind::impl::IOSCOPE* io, pkgzip::Part* part, std::uint32_t typeId,
                                    std::string& why);

} // namespace msoxie
