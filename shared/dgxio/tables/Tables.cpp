/*
 * Searches the constant tables: by bisection in the maps sorted by key, and by a plain scan in the
 * preset names, which stand in number order. A miss comes back as an empty optional, except where
 * a function has its own fallback value.
 */
#include "shared/dgxio/tables/Tables.h"

#include <algorithm>

namespace dgxio {

std::optional<std::int32_t> IntMap::find(std::int32_t key) const
{
    auto it = std::lower_bound(rows_.begin(), rows_.end(), key,
                               [](const CodePair& p, std::int32_t k) { return p.key < k; });
    // lower_bound gives the first row not below the key, so for a key in a gap it stops at the
    // next larger row; the comparison turns that into a miss.
    if (it == rows_.end() || it->key != key)
        return std::nullopt;
    return it->value;
}

std::optional<std::int32_t> StringMap::find(std::u16string_view key) const
{
    auto it = std::lower_bound(rows_.begin(), rows_.end(), key,
                               [](const StringPair& p, std::u16string_view k) { return p.key < k; });
    if (it == rows_.end() || it->key != key)
        return std::nullopt;
    return it->value;
}

std::int32_t shapetype_from_ref(std::u16string_view ref)
{
    return shapetype_refs.find(ref).value_or(1);
}

std::u16string_view HELPER::preset_name(std::int32_t preset)
{
    auto names = preset_name_table();
    // Numbers start at 1, so 1 reads names[0] and the table's size is itself still valid.
    if (preset < 1 || static_cast<std::size_t>(preset) > names.size())
        return {};
    return names[static_cast<std::size_t>(preset) - 1];
}

std::int32_t HELPER::preset_number(std::u16string_view name)
{
    auto names = preset_name_table();
    auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? 0 : static_cast<std::int32_t>(it - names.begin()) + 1;
}

} // namespace dgxio
