// CSStaticPrefixBuilder: strings filed by their first characters, each group sorted and free of
// duplicates (a column's distinct texts become a menu whose long groups are submenus).
#pragma once

#include "apps/qvcalc/model/cells/UniqueSortedArray.h"

#include <map>
#include <memory>
#include <string>

class CSStaticPrefixBuilder {
public:
    CSStaticPrefixBuilder(int prefixLength, int tableSize);
    virtual ~CSStaticPrefixBuilder();

    // Files the string (the caller keeps owning it) under its prefix; a string shorter than
    // the prefix length is its own key; an equal string is filed once.
    void AddString(const char16_t* text);
    // Null for a prefix no string has.
    const CSUniqueSortedArray* GetGroup(const std::u16string& prefix) const;
    const std::map<std::u16string, std::unique_ptr<CSUniqueSortedArray>>& Groups() const { return m_groups; }

private:
    int m_prefixLength;
    std::map<std::u16string, std::unique_ptr<CSUniqueSortedArray>> m_groups;
};
