#include "apps/qvshow/ui/SlideSetupDlg.h"

#include "apps/qvshow/doc/ShowSettings.h"

#include <algorithm>

void CPSlideSetupDlg::Load(const CPSlideShowSettings& settings)
{
    m_penColor = settings.penColor;
    m_showOption = (settings.options & 0x80) != 0;
    m_checkBox = (settings.options & 0x01) == 0;
    m_allSlides = settings.IsAllSlides();
    if (!m_allSlides) {
        m_first = settings.firstSlide;
        m_last = settings.lastSlide;
    } else {
        m_last = std::max(m_slideCount, 1);
    }
    m_firstSpin = m_first;
    m_lastSpin = m_last;
}

void CPSlideSetupDlg::Store(CPSlideShowSettings& settings) const
{
    settings.penColor = m_penColor;
    settings.SetOption(0x80, m_showOption);
    settings.SetOption(0x01, !m_checkBox);
    if (m_allSlides)
        settings.ShowAllSlides();
    else
        settings.SetSlideRange(WORD(m_first), WORD(m_last));
}

bool CPSlideSetupDlg::OnOK(int typedFirst, int typedLast)
{
    if (m_allSlides)
        return true;
    if (typedFirst == 0 || typedLast == 0) {
        m_firstSpin = m_first;
        m_lastSpin = m_last;
        return false;
    }
    // The range stays within 1 ... the slide count (a first slide typed below 1 starts at 1).
    m_first = std::max(typedFirst, 1);
    m_last = typedLast;
    if (m_last < m_first) {
        m_firstSpin = m_first; // as typed
        m_lastSpin = m_slideCount;
        return false;
    }
    if (m_last > m_slideCount || m_first > m_slideCount) {
        m_firstSpin = std::min(m_first, m_slideCount);
        m_lastSpin = m_slideCount;
        return false;
    }
    m_firstSpin = m_first;
    m_lastSpin = m_last;
    return true;
}
