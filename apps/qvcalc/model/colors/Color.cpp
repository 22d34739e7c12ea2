#include "apps/qvcalc/model/colors/Color.h"

#include "apps/qvcalc/xlsx/HlsColor.h"
#include "platform/gdi/Gdi.h"

#include <cmath>

CSColor::~CSColor() = default;
ColorOperation::~ColorOperation() = default;
CSCompositeColor::~CSCompositeColor() = default;

COLORREF CSSystemColor::GetColor()
{
    return m_cached = GetSysColor(m_index);
}

COLORREF TintOperation::Apply(COLORREF rgb) const
{
    if (m_tint == 0 || std::isnan(m_tint))
        return rgb;
    WORD h = 0, l = 0, s = 0;
    RgbToHls(rgb, h, l, s);
    double lum = m_tint < 0 ? l * (1 + m_tint) : l * (1 - m_tint) + (255 - 255 * (1 - m_tint));
    return HlsToRgb(s, WORD(int(lum)), h);
}

COLORREF CSCompositeColor::GetColor()
{
    COLORREF rgb = m_base ? m_base->GetColor() : 0;
    for (const auto& op : m_ops)
        rgb = op->Apply(rgb);
    return m_cached = rgb;
}

CSColorScheme& CSColorScheme::Get()
{
    static CSColorScheme scheme;
    return scheme;
}

void CSColorScheme::Init()
{
    m_slots.clear();
    m_slots.resize(12);
}

void CSColorScheme::SetColor(int slot, COLORREF rgb)
{
    if (slot < 0 || size_t(slot) >= m_slots.size())
        return;
    m_slots[size_t(slot)] = std::make_unique<CSSchemeColor>(rgb);
}

CSSchemeColor* CSColorScheme::GetColor(int slot) const
{
    return slot >= 0 && size_t(slot) < m_slots.size() ? m_slots[size_t(slot)].get() : nullptr;
}

void CSColorScheme::Destroy()
{
    m_slots.clear();
    m_name.clear();
}

void CSColorSet::InitSystemColors(std::vector<std::unique_ptr<CSColor>>& colours)
{
    if (colours.empty())
        for (int i = 0; i < 30; ++i)
            colours.push_back(std::make_unique<CSSystemColor>(i));
    for (auto& c : colours)
        c->GetColor();
}
