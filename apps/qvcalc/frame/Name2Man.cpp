/*
 * Keeps two maps in step: folded name to id, and id to sheet. Lookups by name go through Key, so
 * "Sheet1" and "SHEET1" share one entry. Sheets hang on the id, which lets Rename move a name
 * without touching them.
 */
#include "apps/qvcalc/frame/Name2Man.h"

#include "platform/win/WString.h"

std::u16string CSName2Man::Key(std::u16string_view name)
{
    std::u16string key(name);
    for (char16_t& c : key)
        c = char16_t(qvwin::ToUpper(c));
    return key;
}

WORD CSName2Man::Register(std::u16string_view name)
{
    const std::u16string key = Key(name);
    if (auto it = m_ids.find(key); it != m_ids.end())
        return it->second;
    // Ids are never reused while the registry lives, so a stale id finds nothing.
    const WORD id = m_next == kUnknown ? kUnknown : m_next++;
    // The last id given out is 65534; after that new names get kUnknown and are not stored.
    if (id != kUnknown)
        m_ids.emplace(key, id);
    return id;
}

WORD CSName2Man::SetSheet(std::u16string_view name, CSDoc* sheet)
{
    const WORD id = Register(name);
    if (id != kUnknown)
        m_sheets[id] = sheet;
    return id;
}

void CSName2Man::Remove(std::u16string_view name)
{
    auto it = m_ids.find(Key(name));
    if (it == m_ids.end())
        return;
    m_sheets.erase(it->second);
    m_ids.erase(it);
}

BOOL CSName2Man::Rename(std::u16string_view oldName, std::u16string_view newName)
{
    auto it = m_ids.find(Key(oldName));
    if (it == m_ids.end())
        return FALSE;
    const std::u16string key = Key(newName);
    // A change of case only, "Data" to "DATA", gives the same key and succeeds; the taken-name
    // test below would refuse it.
    if (key == it->first)
        return TRUE;
    if (m_ids.count(key))
        return FALSE;
    const WORD id = it->second;
    m_ids.erase(it);
    m_ids.emplace(key, id);
    return TRUE;
}

WORD CSName2Man::IdOf(std::u16string_view name) const
{
    auto it = m_ids.find(Key(name));
    return it == m_ids.end() ? kUnknown : it->second;
}

CSDoc* CSName2Man::SheetOf(WORD id) const
{
    auto it = m_sheets.find(id);
    return it == m_sheets.end() ? nullptr : it->second;
}
