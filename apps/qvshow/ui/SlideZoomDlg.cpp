#include "apps/qvshow/ui/SlideZoomDlg.h"

#include "apps/qvshow/doc/Settings.h"

#include <algorithm>

namespace {
constexpr struct {
    int radio, zoom;
} kPresets[] = {{55024, 400}, {55025, 200}, {55026, 100}, {55027, 66}, {55028, 50}, {55029, 33}};

int Number(std::u16string_view text)
{
    if (text.empty() || text.size() > 6)
        return -1;
    int n = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}
} // namespace

CPSlideZoomDlg::CPSlideZoomDlg(int zoom, int fitZoom, bool fit) : m_zoom(zoom), m_fitZoom(fitZoom), m_fit(fit)
{
    if (m_zoom == m_fitZoom && m_fit) {
        m_radio = kRadioFit;
        return;
    }
    for (const auto& p : kPresets)
        if (p.zoom == m_zoom)
            m_radio = p.radio;
}

int CPSlideZoomDlg::OnEditChanged(std::u16string_view text)
{
    const int value = Number(text);
    m_zoom = value;
    m_radio = kNoRadio;
    if (value == m_fitZoom && m_fit) {
        m_radio = kRadioFit;
        return m_radio;
    }
    for (const auto& p : kPresets)
        if (p.zoom == value) {
            m_radio = p.radio;
            m_fit = false;
        }
    return m_radio;
}

void CPSlideZoomDlg::OnRadio(int radio)
{
    if (radio == kRadioFit) {
        m_zoom = m_fitZoom;
        m_fit = true;
        m_radio = radio;
        return;
    }
    for (const auto& p : kPresets)
        if (p.radio == radio) {
            m_zoom = p.zoom;
            m_fit = false;
            m_radio = radio;
        }
}

void CPSlideZoomDlg::OnSpin(int position)
{
    m_zoom = std::clamp(position, 10, 400);
    m_fit = false;
}

CPImagePropertiesDlg::CPImagePropertiesDlg(int slideWidth, int slideHeight)
    : m_slideWidth(slideWidth), m_slideHeight(slideHeight)
{
    const CPGlobalSettings& settings = CPGlobalSettings::Instance();
    const int w = settings.pictureWidth, h = settings.pictureHeight;
    if (w == 0 && h == 0) {
        OnRadio(kRadioOwn);
        return;
    }
    m_width = w;
    m_height = h;
    m_radio = w == 640 && h == 480 ? kRadio640 : w == 800 && h == 600 ? kRadio800 : w == 1024 && h == 768 ? kRadio1024 : kRadioOther;
}

void CPImagePropertiesDlg::OnRadio(int radio)
{
    const struct {
        int radio, width, height;
    } sizes[] = {{kRadioOwn, m_slideWidth, m_slideHeight}, {kRadio640, 640, 480}, {kRadio800, 800, 600}, {kRadio1024, 1024, 768}};
    for (const auto& s : sizes)
        if (s.radio == radio) {
            m_width = s.width;
            m_height = s.height;
            m_radio = radio;
        }
}

void CPImagePropertiesDlg::OnOK()
{
    CPGlobalSettings::Instance().pictureWidth = m_width;
    CPGlobalSettings::Instance().pictureHeight = m_height;
}
