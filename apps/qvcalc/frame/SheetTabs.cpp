#include "apps/qvcalc/frame/SheetTabs.h"

#include <algorithm>

namespace {

constexpr UINT kButtonOrder[] = {CSSheetTabs::kFirst, CSSheetTabs::kPrevious, CSSheetTabs::kNext, CSSheetTabs::kLast};

int Luminance(COLORREF c)
{
    return int(c & 0xFF) + 2 * int((c >> 8) & 0xFF) + int((c >> 16) & 0xFF);
}

} // namespace

void CSSheetTabs::Measure(Tab& tab) const
{
    tab.width = (m_measure ? m_measure(tab.label) : 0) + kTabPadding;
}

void CSSheetTabs::Notify(UINT message, WPARAM wParam) const
{
    if (m_notify)
        m_notify(message, wParam);
}

void CSSheetTabs::Changed() const
{
    if (m_changed)
        m_changed();
}

void CSSheetTabs::InsertTab(int position, std::u16string_view label)
{
    position = std::clamp(position, 0, GetCount());
    Tab tab{std::u16string(label), 0xFFFFFF};
    Measure(tab);
    m_tabs.insert(m_tabs.begin() + position, std::move(tab));
    if (m_activeValid && position <= m_active && GetCount() > 1)
        ++m_active;
    UpdateButtonStates();
}

void CSSheetTabs::DeleteTab(int position)
{
    if (position < 0 || position >= GetCount())
        return;
    m_tabs.erase(m_tabs.begin() + position);
    if (position < m_active)
        --m_active;
    if (m_active >= GetCount())
        m_active = std::max(0, GetCount() - 1);
    if (GetCount() == 0)
        m_activeValid = false;
    else if (m_activeValid)
        m_tabs[size_t(m_active)].selected = true;
    UpdateButtonStates();
}

void CSSheetTabs::SetLabel(int position, std::u16string_view label)
{
    if (position < 0 || position >= GetCount())
        return;
    m_tabs[size_t(position)].label = std::u16string(label);
    Measure(m_tabs[size_t(position)]);
    UpdateButtonStates();
}

void CSSheetTabs::SetColor(int position, COLORREF color)
{
    if (position < 0 || position >= GetCount())
        return;
    m_tabs[size_t(position)].color = color;
    Changed();
}

const CSSheetTabs::Tab* CSSheetTabs::GetTab(int position) const
{
    return position >= 0 && position < GetCount() ? &m_tabs[size_t(position)] : nullptr;
}

void CSSheetTabs::ActivateTab(int position)
{
    if (position < 0 || position >= GetCount())
        return;
    for (Tab& t : m_tabs)
        t.selected = false;
    m_active = position;
    m_activeValid = true;
    m_tabs[size_t(position)].selected = true;
    BringTabIntoView(position);
    Changed();
}

void CSSheetTabs::ActivateTabKeepingSelection(int position)
{
    if (position < 0 || position >= GetCount())
        return;
    if (!m_tabs[size_t(position)].selected) {
        ActivateTab(position);
        return;
    }
    m_active = position;
    m_activeValid = true;
    BringTabIntoView(position);
    Changed();
}

void CSSheetTabs::RecalcLayout()
{
    ++m_layouts;
    for (Tab& t : m_tabs)
        Measure(t);
    UpdateButtonStates();
}

std::u16string CSSheetTabs::Labels() const
{
    std::u16string out;
    for (const Tab& t : m_tabs)
        out += (out.empty() ? u"" : u",") + t.label;
    return out;
}

void CSSheetTabs::SetButtons(UINT buttons, int buttonSize)
{
    m_buttons = buttons & kAllButtons;
    m_buttonSize = std::max(1, buttonSize);
    m_height = m_buttonSize;
    UpdateButtonStates();
}

void CSSheetTabs::Resize(int width, int height)
{
    m_width = std::max(0, width);
    m_height = std::max(0, height);
    UpdateButtonStates();
}

int CSSheetTabs::ButtonsWidth() const
{
    int n = 0;
    for (UINT b : kButtonOrder)
        n += (m_buttons & b) ? 1 : 0;
    return n * m_buttonSize;
}

RECT CSSheetTabs::ButtonRect(UINT button) const
{
    int x = 0;
    for (UINT b : kButtonOrder) {
        if (!(m_buttons & b))
            continue;
        if (b == button)
            return RECT{x, 0, x + m_buttonSize, m_buttonSize};
        x += m_buttonSize;
    }
    return RECT{0, 0, 0, 0};
}

RECT CSSheetTabs::TabArea() const
{
    return RECT{ButtonsWidth(), 0, std::max(ButtonsWidth(), m_width), m_height};
}

RECT CSSheetTabs::TabBox(int position) const
{
    const RECT area = TabArea();
    if (position < 0 || position >= GetCount())
        return RECT{0, 0, 0, 0};
    int x = area.left + m_offset;
    for (int j = 0; j < position; ++j)
        x += m_tabs[size_t(j)].width - kOverlap;
    return RECT{x, area.top, x + m_tabs[size_t(position)].width, area.bottom};
}

void CSSheetTabs::TabPolygon(int position, POINT corners[4]) const
{
    const RECT box = TabBox(position);
    corners[0] = POINT{box.left, box.top};
    corners[1] = POINT{box.left + kSlant, box.bottom};
    corners[2] = POINT{box.right - kSlant, box.bottom};
    corners[3] = POINT{box.right, box.top};
}

int CSSheetTabs::HitTest(POINT pt) const
{
    const RECT area = TabArea();
    if (pt.x < area.left || pt.x >= area.right || pt.y < area.top || pt.y >= area.bottom)
        return -1;
    const int h = std::max(1, int(area.bottom - area.top));
    // The slanted sides move kSlant pixels inwards from top to bottom.
    const int inset = kSlant * (pt.y - area.top) / h;
    for (int i = 0; i < GetCount(); ++i) {
        const RECT box = TabBox(i);
        if (pt.x >= box.left + inset && pt.x < box.right - inset)
            return i;
    }
    return -1;
}

UINT CSSheetTabs::ButtonAt(POINT pt) const
{
    for (UINT b : kButtonOrder) {
        if (!(m_buttons & b))
            continue;
        const RECT r = ButtonRect(b);
        if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom)
            return b;
    }
    return 0;
}

void CSSheetTabs::UpdateButtonStates()
{
    // Every change of the strip's content, selection or geometry ends here.
    Changed();
    if (m_tabs.empty()) {
        m_offset = 0;
        m_disabled = kAllButtons;
        return;
    }
    const int limit = m_offset + (int(TabArea().right) - int(TabBox(GetCount() - 1).right));
    if (m_offset >= 0) {
        m_offset = 0;
        m_disabled |= kFirst | kPrevious;
    } else {
        m_disabled &= ~(kFirst | kPrevious);
    }
    if (m_offset <= limit) {
        m_offset = std::min(limit, 0);
        m_disabled |= kNext | kLast;
        // An offset raised to its limit may have reached the start as well.
        if (m_offset >= 0)
            m_disabled |= kFirst | kPrevious;
    } else {
        m_disabled &= ~(kNext | kLast);
    }
}

int CSSheetTabs::PressButton(UINT button)
{
    if (!(m_buttons & button) || (m_disabled & button) || m_tabs.empty())
        return 0;
    const int before = m_offset;
    switch (button) {
    case kFirst:
        m_offset = 0;
        break;
    case kPrevious:
        m_offset += kScrollStep;
        break;
    case kNext:
        m_offset -= kScrollStep;
        break;
    case kLast:
        m_offset += int(TabArea().right) - int(TabBox(GetCount() - 1).right);
        break;
    default:
        return 0;
    }
    UpdateButtonStates();
    return m_offset - before;
}

int CSSheetTabs::BringTabIntoView(int position)
{
    const RECT area = TabArea();
    if (position < 0 || position >= GetCount() || area.right <= area.left || m_height <= 0)
        return 0;
    const int before = m_offset;
    RECT box = TabBox(position);
    const int margin = (box.right - box.left) + kTabPadding < area.right - area.left ? kTabPadding : 0;
    if (box.right > area.right)
        m_offset += int(area.right - box.right) - margin;
    box = TabBox(position);
    if (box.left < area.left)
        m_offset += int(area.left) + margin - int(box.left);
    UpdateButtonStates();
    return m_offset - before;
}

void CSSheetTabs::MakeTabActive(int position)
{
    if (position < 0 || position >= GetCount())
        return;
    if (m_activeValid && m_active < GetCount())
        m_tabs[size_t(m_active)].selected = false;
    m_active = position;
    m_activeValid = true;
    m_tabs[size_t(position)].selected = true;
    BringTabIntoView(position);
    Changed();
    Notify(kActivated, WPARAM(m_active));
}

void CSSheetTabs::ClearTabSelection()
{
    for (Tab& t : m_tabs)
        t.selected = false;
    m_activeValid = false;
    Changed();
    Notify(kSelectionCleared, 0);
}

void CSSheetTabs::Click(int position, bool ctrl, bool shift)
{
    if (position < 0 || position >= GetCount())
        return;
    Tab& hit = m_tabs[size_t(position)];
    if (ctrl) {
        hit.selected = !hit.selected;
        if (position == m_active)
            m_activeValid = false;
        Changed();
        return;
    }
    if (shift) {
        m_activeValid = false;
        const int lo = std::min(m_active, position), hi = std::max(m_active, position);
        for (int i = 0; i < GetCount(); ++i)
            m_tabs[size_t(i)].selected = i >= lo && i <= hi;
        MakeTabActive(position);
        return;
    }
    if (m_activeValid && position == m_active)
        return;
    for (Tab& t : m_tabs)
        t.selected = false;
    MakeTabActive(position);
}

void CSSheetTabs::DoubleClick(POINT pt)
{
    const int hit = HitTest(pt);
    Notify(kDoubleClicked, WPARAM(hit < 0 ? 0 : hit));
}

COLORREF CSSheetTabs::TextColor(COLORREF color)
{
    return Luminance(color) <= 380 ? 0xFFFFFF : 0x000000;
}

COLORREF CSSheetTabs::ContrastShade(COLORREF color)
{
    const bool light = Luminance(color) > 380;
    COLORREF out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        int c = int((color >> shift) & 0xFF);
        if (light)
            c = c >= 70 ? c - 70 : c;
        else
            c = c + 70 > 255 ? c - 1 : c + 70;
        out |= COLORREF(std::max(0, c)) << shift;
    }
    return out;
}
