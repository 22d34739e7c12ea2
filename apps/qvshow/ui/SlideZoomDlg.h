// CPSlideZoomDlg's and CPImagePropertiesDlg's state and handlers: the zoom in percent with its
// preset radios, and the picture size with its size radios. Their windows come with their
// templates (17183, 17196).
#pragma once

#include <string_view>

class CPSlideZoomDlg {
public:
    enum : int { kRadioFit = 55023, kNoRadio = 0 };
    CPSlideZoomDlg(int zoom, int fitZoom, bool fit);
    // The radio the edit's text checks (kNoRadio for none); a preset turns fitting off.
    int OnEditChanged(std::u16string_view text);
    // A radio: its zoom goes into the edit (the fit zoom for 55023).
    void OnRadio(int radio);
    // A spin position within 10 to 400.
    void OnSpin(int position);
    // The edit's value must lie within 10 to 400.
    bool Validate() const { return m_zoom >= 10 && m_zoom <= 400; }

    int m_zoom, m_fitZoom;
    bool m_fit;
    int m_radio = kNoRadio;
};

class CPImagePropertiesDlg {
public:
    enum : int { kRadioOwn = 55085, kRadio640 = 55079, kRadio800 = 55080, kRadio1024 = 55081, kRadioOther = 55082 };
    // From the remembered picture size (0 x 0: the slide's own size).
    CPImagePropertiesDlg(int slideWidth, int slideHeight);
    void OnRadio(int radio);
    // Focus in a size edit: the other size radio.
    void OnEditFocus() { m_radio = kRadioOther; }
    // OK: the size is remembered for the next use (and the picture export's wizard).
    void OnOK();

    int m_slideWidth, m_slideHeight;
    int m_width = 0, m_height = 0;
    int m_radio = kRadioOwn;
};
