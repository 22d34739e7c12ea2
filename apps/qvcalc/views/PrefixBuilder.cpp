/*
 * Files strings into sorted groups keyed by their leading characters; a group is created when its
 * first string arrives.
 */
#include "apps/qvcalc/views/PrefixBuilder.h"

#include <algorithm>

// A negative length would turn into a huge size_t in AddString, so it is raised to 0.
CSStaticPrefixBuilder::CSStaticPrefixBuilder(int prefixLength, int) : m_prefixLength(std::max(prefixLength, 0)) {}

CSStaticPrefixBuilder::~CSStaticPrefixBuilder() = default;

void CSStaticPrefixBuilder::AddString(const char16_t* text)
{
    if (!text)
        return;
    const std::u16string_view s(text);
    // With a length of 3, Berlin and Bern share the key Ber, while Be is a key of its own.
    const std::u16string key(s.substr(0, std::min(s.size(), size_t(m_prefixLength))));
    auto& group = m_groups[key];
    if (!group)
        group = std::make_unique<CSUniqueSortedArray>(10, 10);
    group->Insert(text);
}

const CSUniqueSortedArray* CSStaticPrefixBuilder::GetGroup(const std::u16string& prefix) const
{
    auto it = m_groups.find(prefix);
    return it == m_groups.end() ? nullptr : it->second.get();
}
