// The two colour pages a host builds a colour chooser from: the standard page (palette,
// RGB and hexadecimal texts, eyedropper) and the custom page (hue and saturation field,
// luminance bar, six values). Both may carry a transparency from 0 to 100 percent.
#pragma once

#include "libs/qvctrls/palette/DropPaletteWnd.h"
#include "libs/qvctrls/statics/FOCustomStatic.h"
#include "libs/qvdialogs/colour/ColorBase.h"
#include "platform/mfcui/Dialog.h"

#include <memory>

class CStandardColorPage;

namespace qvdialogs {
// The eyedropper button: a press starts picking.
class EyedropperStatic : public CFOImageStatic {
public:
    CStandardColorPage* page = nullptr;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
} // namespace qvdialogs

class CStandardColorPage : public CDialog {
    DECLARE_DYNAMIC(CStandardColorPage)
public:
    enum { IDD = 16223 };
    explicit CStandardColorPage(CWnd* pParent = nullptr);
    ~CStandardColorPage() override;

    COLORREF GetColor() const { return m_color; }
    // The colour only; the controls keep showing the old one.
    void SetColor(COLORREF color) { m_color = color; }
    void SetNewOldColor(COLORREF newColor, COLORREF oldColor);
    int IsColorInCell(COLORREF color) const;
    int Transparency() const { return m_transparency; }
    void Transparency(int percent);
    // Takes effect when the page initialises: true (the default) hides the transparency.
    void DisableTransparency(bool disable) { m_bTransparencyDisabled = disable; }
    // Preview, palette selection and the two texts.
    void Update(COLORREF color);

    virtual void StopCapture();
    virtual void CreatePalette(bool realize);
    // The 3-3-2 palette's entry i (red and green in 8 steps, blue in 4).
    static PALETTEENTRY PaletteEntry(int i);

    void StartPicking();
    bool IsPicking() const { return m_bPicking != FALSE; }
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg LRESULT OnPaletteChoice(WPARAM wParam, LPARAM lParam);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnSysColorChange();
    afx_msg BOOL OnQueryNewPalette();
    afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
    afx_msg void OnDestroy();

private:
    // The screen shows too few colours for the palette: the colour dialog answers instead.
    void RunColorDialog();
    void WriteTexts(COLORREF color);
    void ShowTransparency();

    COLORREF m_color = 0xFFFFFF;
    BOOL m_bPicking = FALSE;
    HCURSOR m_hEyedropper = nullptr;
    bool m_bActive = true;
    int m_transparency = 0;
    bool m_bTransparencyDisabled = true;
    CPalette m_palette;
    qvdialogs::EyedropperStatic m_eyedropper;
    CFODropPaletteWnd m_paletteWnd;
    CFOColorButton m_preview;
    bool m_bWriting = false; // our own writes into the edits are no user changes
    DECLARE_MESSAGE_MAP()
};

class CCustomColorPage : public CDialog {
    DECLARE_DYNAMIC(CCustomColorPage)
public:
    enum { IDD = 16222 };
    explicit CCustomColorPage(CWnd* pParent = nullptr);
    ~CCustomColorPage() override;

    COLORREF GetColor() const { return RGB(m_red, m_green, m_blue); }
    void SetNewOldColor(COLORREF newColor, COLORREF oldColor);
    int Transparency() const { return m_transparency; }
    void Transparency(int percent);
    void DisableTransparency(bool disable) { m_bTransparencyDisabled = disable; }
    // The HSL form with each part scaled to 0..255 (note the order).
    static void RGBtoHSL(COLORREF color, int* luminance, int* saturation, int* hue);

    CColorWnd& Field() { return m_field; }
    CColorLum& Bar() { return m_bar; }
    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg LRESULT OnUpdateColor(WPARAM wParam, LPARAM lParam);

private:
    void OnRgbChanged();
    void OnHueOrSaturationChanged(bool hue);
    void OnLuminanceChanged();
    void OnPicked(COLORREF color);
    // Controls to values; false (with the framework's message) for a value out of range.
    bool Read();
    void Write();

    CColorWnd m_field;
    CColorLum m_bar;
    CFOColorButton m_preview;
    int m_red = 0, m_blue = 0, m_green = 0, m_hue = 0, m_luminance = 0, m_saturation = 0;
    int m_transparency = 0;
    bool m_bTransparencyDisabled = true;
    bool m_bWriting = false;
    DECLARE_MESSAGE_MAP()
};
