// The VML shapetype definitions of the legacy shape types: one writer per type (declared in the
// generated dgxio/ShapetypeWriters.h) and the one entry that picks the writer by type number.
#pragma once

#include <cstdint>

namespace xmlbind::impl {
class IOSCOPE;
}
namespace msox::vml {
class C_CT_Shapetype;
}

namespace dgxio {

// The shapetype element of `spt`, built in the io scope's complex-type scope, in `out`; `out`
// stays empty for a type without a writer (and when the scope creates nothing). The element
// belongs to the scope.
msox::vml::C_CT_Shapetype*& make_shapetype(std::int32_t spt, xmlbind::impl::IOSCOPE* io,
                                           msox::vml::C_CT_Shapetype*& out);

// Whether `spt` has a writer.
bool has_shapetype(std::int32_t spt);

} // namespace dgxio
