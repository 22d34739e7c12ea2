// The hue and saturation field and the luminance bar of the custom colour page, and their
// shared base: the colour with its HSL form, the cursor and an off-screen image that colours
// are read from. Both tell their parent a picked colour with WM_UPDATECOLOR.
#pragma once

#include "platform/mfcui/Dc.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/mfcui/StdControls.h"

#define WM_UPDATECOLOR (WM_USER + 1000)

class CColorBase : public CStatic {
    DECLARE_DYNAMIC(CColorBase)
public:
    // Which colour control reacts to the arrow keys: one for the whole process.
    enum FocusedControl { None = 0, HueSaturation = 1, Luminance = 2 };
    static FocusedControl m_eHasFocus;

    CColorBase();
    ~CColorBase() override;

    static void RGBtoHSL(COLORREF rgb, double* hue, double* saturation, double* luminance);
    // Note the order: hue, luminance, saturation. Channels are truncated, not rounded.
    static COLORREF HLStoRGB(double hue, double luminance, double saturation);
    static double HuetoRGB(double p, double q, double t);

    // Ignored while the colour is CLR_INVALID; the base ignores `move`.
    virtual void SetColor(COLORREF color, bool move);
    virtual COLORREF GetColor() const { return m_color; }
    // Takes the colour under the point when the image has one (telling the parent when
    // `notify`); the point becomes the cursor either way.
    virtual void UpdateCursorPos(CPoint point, bool notify);
    // Lets the static receive the mouse; false without a window.
    virtual bool Init();

    CPoint GetCursorPos() const { return CPoint(m_x, m_y); }
    double GetHue() const { return m_hue; }
    double GetSaturation() const { return m_saturation; }
    double GetLuminance() const { return m_luminance; }

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PreSubclassWindow() override;

protected:
    // Makes the image the colours are read from when it is missing or out of date.
    virtual void EnsureImage() {}
    void Notify(COLORREF color);
    // Moves the cursor by one step for an arrow key; false for other keys.
    virtual bool OnArrow(UINT vk) = 0;
    // Selects a bitmap of the size into the memory DC; its 32-bit top-down pixels.
    DWORD* MakeImage(int width, int height);

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg UINT OnGetDlgCode();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);

    CDC m_dcMem;
    bool m_bSubclassed = true;
    COLORREF m_color = 0;
    double m_luminance = 0;
    double m_saturation = 0;
    double m_hue = 0;
    int m_x = 0;
    int m_y = 0;

private:
    CBitmap m_bmpMem;
    HGDIOBJ m_oldBitmap = nullptr;
    DECLARE_MESSAGE_MAP()
};

// The field: hue across, saturation up, luminance 0.5; a cross-hair marks the cursor.
class CColorWnd : public CColorBase {
    DECLARE_DYNAMIC(CColorWnd)
public:
    CColorWnd();
    ~CColorWnd() override;

    void SetColor(COLORREF color, bool move) override;
    void UpdateCursorPos(CPoint point, bool notify) override;
    void SetHue(double hue);
    void SetSaturation(double saturation);
    void DrawCrossHair(CDC* pDC);

protected:
    void EnsureImage() override;
    bool OnArrow(UINT vk) override;
    afx_msg void OnPaint();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);

private:
    bool m_imageMade = false;
    DECLARE_MESSAGE_MAP()
};

// The bar: luminance from white at the top to nearly black, in the current hue and
// saturation, with a marker at the cursor's row.
class CColorLum : public CColorBase {
    DECLARE_DYNAMIC(CColorLum)
public:
    CColorLum();
    ~CColorLum() override;

    void SetColor(COLORREF color, bool move) override;
    void UpdateCursorPos(CPoint point, bool notify) override;
    void SetLuminance(double luminance);
    // The client rectangle less 4 pixels at top and bottom, 14 pixels wide.
    void GetLumBarRect(CRect& rect) const;
    void DrawLuminanceBar(CDC* pDC);
    void DrawSliderArrow(CDC* pDC);
    int GetMarkerY() const { return m_markerY; }

protected:
    void EnsureImage() override;
    bool OnArrow(UINT vk) override;
    afx_msg void OnPaint();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);

private:
    int BarHeight() const;
    int m_markerY = 0;
    // The hue and saturation the bar image shows; -1 before the first image.
    double m_imageHue = -1, m_imageSaturation = -1;
    int m_imageHeight = -1;
    DECLARE_MESSAGE_MAP()
};
