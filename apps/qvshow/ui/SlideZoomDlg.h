// CPSlideZoomDlg (template 17183): the zoom in percent with its preset radios; and
// CPImagePropertiesDlg (template 17196): the picture size with its size radios. Without a window
// (no template) the state and handlers still work.
#pragma once

#include "support/qvshare/dialogs/HelpDialogs.h"

#include <string_view>

class CPSlideZoomDlg : public CXHelpDialog {
public:
    enum : UINT { IDD = 17183 };
    enum : int { kRadioFit = 55023, kNoRadio = 0 };
    CPSlideZoomDlg(int zoom, int fitZoom, bool fit, CWnd* parent = nullptr);
    ~CPSlideZoomDlg() override;
    // The radio the edit's text checks (kNoRadio for none); a preset turns fitting off.
    int OnEditChanged(std::u16string_view text);
    // A radio: its zoom goes into the edit (the fit zoom for 55023).
    void OnRadio(int radio);
    // A spin position within 10 to 400: it goes into the edit and fitting is off.
    void OnSpin(int position);
    // The edit's value must lie within 10 to 400.
    bool Validate() const { return m_zoom >= 10 && m_zoom <= 400; }

    int m_zoom, m_fitZoom;
    bool m_fit;
    int m_radio = kNoRadio;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The edit as an integer within 10 to 400; other values keep the dialog open.
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void ShowRadio();
    void ShowZoom();
};

class CPImagePropertiesDlg : public CXHelpDialog {
public:
    enum : UINT { IDD = 17196 };
    enum : int { kRadioOwn = 55085, kRadio640 = 55079, kRadio800 = 55080, kRadio1024 = 55081, kRadioOther = 55082 };
    // From the remembered picture size (0 x 0: the slide's own size).
    CPImagePropertiesDlg(int slideWidth, int slideHeight, CWnd* parent = nullptr);
    ~CPImagePropertiesDlg() override;
    void OnRadio(int radio);
    // Focus in a size edit: the other size radio.
    void OnEditFocus();
    // OK: the edits' sizes (0 to 10000) are remembered for the next use (and the picture
    // export's wizard); a size outside keeps the dialog open.
    void OnOK() override;

    int m_slideWidth, m_slideHeight;
    int m_width = 0, m_height = 0;
    int m_radio = kRadioOwn;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void ShowRadio();
};
