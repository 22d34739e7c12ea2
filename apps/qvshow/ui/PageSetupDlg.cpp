#include "apps/qvshow/ui/PageSetupDlg.h"

#include "apps/qvshow/doc/Settings.h"

#include <algorithm>
#include <cmath>
#include <utility>

CPPagaSetupDlg::CPPagaSetupDlg(const CPPageSetupSettings& setup, bool metric)
    : m_width(setup.width), m_height(setup.height), m_kind(setup.sizeKind), m_orientation(setup.orientation),
      m_metric(metric)
{
    for (int i = 0; i < 11; ++i)
        if (kKinds[i] == m_kind)
            m_listIndex = i;
}

double CPPagaSetupDlg::Shown(int points) const
{
    const double v = m_metric ? points * 2.54 / 72.0 : points / 72.0;
    if (static_cast<long long>(std::trunc(v * 100)) % 10 < 5)
        return std::trunc(v * 10) / 10;
    return std::trunc(v * 10 + 1) / 10;
}

int CPPagaSetupDlg::ToPoints(double shown) const
{
    return int(m_metric ? shown * 72.0 / 2.54 : shown * 72.0);
}

void CPPagaSetupDlg::OnSelectKind(int entry)
{
    if (entry < 0 || entry > 10)
        return;
    m_listIndex = entry;
    m_kind = kKinds[entry];
    if (m_kind == 8)
        return;
    CPPageSetupSettings standard;
    standard.orientation = 0;
    standard.SetSizeKind(m_kind);
    m_width = standard.width;
    m_height = standard.height;
    if (m_orientation != 0)
        std::swap(m_width, m_height);
}

void CPPagaSetupDlg::OnToggleOrientation()
{
    m_orientation = m_orientation == 0 ? 2 : 0;
    std::swap(m_width, m_height);
}

void CPPagaSetupDlg::FollowOrientation()
{
    if ((m_orientation == 0 && m_width < m_height) || (m_orientation == 2 && m_height < m_width))
        m_orientation = m_orientation == 0 ? 2 : 0;
}

void CPPagaSetupDlg::OnEdited(double shownWidth, double shownHeight)
{
    const int width = ToPoints(shownWidth), height = ToPoints(shownHeight);
    // A size below a point would make slides of no size: refused, nothing changes.
    if (width < 1 || height < 1)
        return;
    m_width = width;
    m_height = height;
    m_kind = 8;
    m_listIndex = 10;
    FollowOrientation();
}

void CPPagaSetupDlg::OnSpin(bool height, int change)
{
    int& value = height ? m_height : m_width;
    const double shown = std::trunc(Shown(value) * 10) / 10;
    value = std::max(72, ToPoints(change / 10.0 + shown));
    m_kind = 8;
    m_listIndex = 10;
    FollowOrientation();
}
