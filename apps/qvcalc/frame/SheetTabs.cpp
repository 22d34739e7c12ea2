#include "apps/qvcalc/frame/SheetTabs.h"

#include <algorithm>

void CSSheetTabs::InsertTab(int position, std::u16string_view label)
{
    position = std::clamp(position, 0, GetCount());
    m_tabs.insert(m_tabs.begin() + position, Tab{std::u16string(label), 0xFFFFFF});
}

void CSSheetTabs::DeleteTab(int position)
{
    if (position < 0 || position >= GetCount())
        return;
    m_tabs.erase(m_tabs.begin() + position);
    if (m_active >= GetCount())
        m_active = std::max(0, GetCount() - 1);
}

void CSSheetTabs::SetLabel(int position, std::u16string_view label)
{
    if (position >= 0 && position < GetCount())
        m_tabs[size_t(position)].label = std::u16string(label);
}

void CSSheetTabs::SetColor(int position, COLORREF color)
{
    if (position >= 0 && position < GetCount())
        m_tabs[size_t(position)].color = color;
}

const CSSheetTabs::Tab* CSSheetTabs::GetTab(int position) const
{
    return position >= 0 && position < GetCount() ? &m_tabs[size_t(position)] : nullptr;
}

void CSSheetTabs::ActivateTab(int position)
{
    if (position >= 0 && position < GetCount())
        m_active = position;
}

std::u16string CSSheetTabs::Labels() const
{
    std::u16string out;
    for (const Tab& t : m_tabs)
        out += (out.empty() ? u"" : u",") + t.label;
    return out;
}
