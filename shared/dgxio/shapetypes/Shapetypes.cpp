/*
 * Finds the writer of a legacy shape type by its number and runs it. Creating and asking share one
 * binary search, so they agree on which numbers exist; the generated table must stay sorted by
 * spt.
 */
#include "shared/dgxio/shapetypes/Shapetypes.h"

#include "dgxio/ShapetypeWriters.h"

#include <algorithm>
#include <iterator>

namespace dgxio {
namespace {

// The unsigned subtraction checks both ends at once: 3 - 4 wraps to a huge number and 203 - 4 is
// 199, both above 198.
const ShapetypeEntry* find_writer(std::int32_t spt)
{
    // Every handled number lies in 4 to 202.
    if (static_cast<std::uint32_t>(spt) - 4u > 198u)
        return nullptr;
    auto it = std::lower_bound(std::begin(shapetype_writers), std::end(shapetype_writers), spt,
                               [](const ShapetypeEntry& e, std::int32_t n) { return e.spt < n; });
    return it != std::end(shapetype_writers) && it->spt == spt ? it : nullptr;
}

} // namespace

msox::vml::C_CT_Shapetype*& make_shapetype(std::int32_t spt, xmlbind::impl::IOSCOPE* io,
                                           msox::vml::C_CT_Shapetype*& out)
{
    // Cleared first, so an unknown number does not leave the caller's old pointer in place.
    out = nullptr;
    const ShapetypeEntry* entry = find_writer(spt);
    if (!entry)
        return out;
    msox::vml::C_CT_Shapetype* element = nullptr;
    out = entry->writer(io, element);
    return out;
}

bool has_shapetype(std::int32_t spt)
{
    return find_writer(spt) != nullptr;
}

} // namespace dgxio
