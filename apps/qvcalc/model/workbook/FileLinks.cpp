/*
 * Answers which sheet a name was read from and whether a later function's name is already kept,
 * both without regard to case.
 */
#include "apps/qvcalc/model/workbook/FileLinks.h"

#include <algorithm>

namespace {

// Only a to z change, so spellings that differ in the case of another letter, such as an accented
// one, stay different keys.
std::u16string Upper(std::u16string_view s)
{
    std::u16string out(s);
    for (char16_t& c : out)
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
    return out;
}

} // namespace

void CSFileLinks::ScopeName(std::u16string_view name, std::u16string_view sheet)
{
    // A name given twice keeps the sheet of the last call; an empty name or sheet records nothing,
    // which SheetOfName reports as null.
    if (!name.empty() && !sheet.empty())
        nameSheets[Upper(name)] = std::u16string(sheet);
}

const std::u16string* CSFileLinks::SheetOfName(std::u16string_view name) const
{
    const auto it = nameSheets.find(Upper(name));
    return it == nameSheets.end() ? nullptr : &it->second;
}

void CSFileLinks::LaterFunction(std::u16string_view stored)
{
    // The first spelling wins: "_XLFN.IFERROR" after "_xlfn.IFERROR" adds nothing.
    if (!stored.empty() && !IsLaterFunction(stored))
        laterFunctions.emplace_back(stored);
}

bool CSFileLinks::IsLaterFunction(std::u16string_view stored) const
{
    const std::u16string key = Upper(stored);
    return std::any_of(laterFunctions.begin(), laterFunctions.end(),
                       [&](const std::u16string& f) { return Upper(f) == key; });
}

// Assigning a fresh object resets every field, so a field added to the struct needs no line here.
void CSFileLinks::Clear()
{
    *this = CSFileLinks();
}
