// The honeycomb colour palette: 127 hexagonal cells in six rings around a centre cell, a row
// of 16 greys and an optional custom bar, laid out in a host window's rectangle. Not a window:
// its host forwards painting and input, and it posts its results to the host.
#pragma once

#include "libs/qvctrls/palette/ColorCellObj.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/GdiObject.h"

class CWnd;
class CFile;
class CFileException;

// Posted to the owner window: wParam the colour.
#define FOM_SELECTOK (WM_USER + 220)
#define FOM_SELECTCANCEL (WM_USER + 221)
#define FOM_SELECTCUSTOM (WM_USER + 222)

class CFODropPaletteControl : public CObject {
    DECLARE_SERIAL(CFODropPaletteControl)
public:
    static constexpr int kCellCount = 144;
    // The colours of the cells, in cell order.
    static const COLORREF kColours[kCellCount];

    CFODropPaletteControl();
    ~CFODropPaletteControl() override;

    virtual void Create(CWnd* pOwner, COLORREF crColor, const CRect& rcPos, BOOL bPopup);
    virtual void InitColorPalette();
    virtual void AdjustCells(const CRect& rc);
    virtual void ComputeColors();
    virtual void OnDraw(CDC* pDC);
    virtual void UpdateAll();
    // The cell under the point, which becomes the current colour; null for none.
    virtual CFOColorCellObj* HitTest(CPoint point);
    virtual void OnSelectOK(WPARAM wParam, LPARAM lParam);
    virtual void OnSelectCancel(WPARAM wParam, LPARAM lParam);
    // The file stays as it was (and the answer is FALSE) when it cannot be written.
    virtual BOOL SaveDocument(LPCTSTR lpszPathName);
    virtual BOOL OpenDocument(LPCTSTR lpszPathName);
    virtual void ReleaseFile(CFile* pFile, BOOL bAbort);
    virtual void OnCancelMode();
    // Frames the rectangle in the border style and moves it as the style says.
    virtual void DrawOtherBorder(CDC* pDC, CRect& rect, UINT nType);
    virtual void OnCustomDraw(CDC* pDC, BOOL bCustomColour);
    virtual void OnCustomDrawSelect(CDC* pDC);
    void Serialize(CArchive& ar) override;

    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);

    void SetRGB(COLORREF cr);
    COLORREF GetRGB() const { return m_crCurrent; }
    // Each component -1 keeps the stored one; hue in turns (0 to 1).
    void SetHLS(double hue, double lightness, double saturation);
    void GetHLS(double* hue, double* lightness, double* saturation) const;
    BOOL IsColorInCell(COLORREF cr) const;
    CRect GetOldColorRect() const;

    void SetCustomBar(BOOL b) { m_bCustomBar = b; }
    BOOL IsCustomBar() const { return m_bCustomBar; }
    void SetMainBorderSize(int n) { m_nMainBorderSize = n; }
    int GetMainBorderSize() const { return m_nMainBorderSize; }
    void SetCellBorderSize(int n);
    int GetCellBorderSize() const { return m_nCellBorderSize; }
    void SetBorderType(UINT n) { m_nBorderType = n; }
    UINT GetBorderType() const { return m_nBorderType; }
    void SetCustomText(LPCTSTR text) { m_strCustom = text; }
    CString GetCustomText() const { return m_strCustom; }
    void SetPopupStyle(BOOL b) { m_bPopup = b; }
    BOOL IsPopupStyle() const { return m_bPopup; }
    void SetWnd(CWnd* pWnd) { m_pOwner = pWnd; }
    CRect GetRect() const { return m_rcPosition; }
    void SetRect(const CRect& rc) { m_rcPosition = rc; }
    BOOL IsCustomHot() const { return m_bCustomHot; }

    void UpdateCustom();
    void InvalRect(const CRect& rc);
    void Invalidate(BOOL bErase = TRUE);
    void CaptureMouse(BOOL bCapture);

    CFOColorCellObj& GetCell(int i) { return m_cells[i]; }
    const CRect& GetCellsRect() const { return m_rcCells; }
    const CRect& GetCustomButtonRect() const { return m_rcCustomButton; }
    const CRect& GetCustomBarRect() const { return m_rcCustomBar; }
    const CRect& GetBarLineRect() const { return m_rcBarLine; }

    static void ConvertRGBToHSL(COLORREF cr, double* hue, double* saturation, double* lightness);
    static BYTE GetRGBFromHue(float m1, float m2, float hue);
    static COLORREF GetRGBFromHLSExtend(double hue, double lightness, double saturation);
    // Hue in turns; the same colour as GetRGBFromHLSExtend with the hue in degrees.
    static COLORREF GetRGBFromHLS(double hue, double lightness, double saturation);
    static int GetAngleFromPoint(int dx, int dy);

    static void DrawRect(CDC* pDC, const CRect& rc);
    static void DrawRect(CDC* pDC, const CRect& rc, COLORREF cr);
    static void DrawRect(CDC* pDC, int x, int y, int cx, int cy);
    static void DrawRect(CDC* pDC, int x, int y, int cx, int cy, COLORREF cr);
    static void DrawLine(CDC* pDC, CPoint a, CPoint b);
    static void DrawLine(CDC* pDC, CPoint a, CPoint b, COLORREF cr);
    static void DrawLine(CDC* pDC, int x1, int y1, int x2, int y2);
    static void DrawLine(CDC* pDC, int x1, int y1, int x2, int y2, COLORREF cr);
    static void DrawCircle(CDC* pDC, int x, int y, int radius);
    static void DrawCircle(CDC* pDC, int x, int y, int radius, COLORREF cr);

protected:
    // The mirror file of the path (written data replaces the target on Close); null on failure.
    CFile* GetFile(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError);
    int FindCell(COLORREF cr) const;

    CFOColorCellObj m_cells[kCellCount];
    CRect m_rcCells;
    CRect m_rcPosition;
    CRect m_rcCustomButton;
    CRect m_rcCustomBar;
    CRect m_rcBarLine;
    COLORREF m_crCurrent = 0;
    CWnd* m_pOwner = nullptr;
    BOOL m_bPopup = FALSE;
    BOOL m_bCustomHot = FALSE;
    CString m_strCustom;
    int m_nGridColumns = 16;
    int m_nGridRows = 9;
    BOOL m_bCustomBar = TRUE;
    int m_nMainBorderSize = 5;
    int m_nCellBorderSize = 1;
    UINT m_nBorderType = 2;
    double m_dLightness = 0;
    double m_dSaturation = 0;
    double m_dHue = 0;
    CFont m_font;
};
