// The shading drop-down of the command bars: CWShadingControlSelector, the grid of the 19
// shading presets inside it (shown in the selector's present colours), and the split-button
// popups CWControlPopupShading and CWControlPopupBorderStyle around the two selectors; also the
// colour popup CWControlPopupColor and CXTPControlPopupIcon, a popup that carries a GDI handle.
#pragma once

#include "apps/qvwrite/frames/Shading.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/ControlButton.h"
#include "support/qvtool/commandbars/ControlColor.h"

class CWShadingControlSelector : public CXTPControl {
    DECLARE_DYNCREATE(CWShadingControlSelector)
public:
    static constexpr int Columns = 4, CellSize = 23, Margin = 4;

    CWShadingControlSelector();
    ~CWShadingControlSelector() override;

    // The cell under a point in bar coordinates; -1 outside the cells.
    int HitTest(CPoint point) const;
    CRect GetCellRect(int i) const;
    int GetHotCell() const { return m_nHotCell; }
    int GetClickedCell() const { return m_nClickedCell; }
    const WShading& GetPresentShading() const { return m_shading; }
    // Stores the shading and repaints the parent bar.
    void SetPresentShading(const WShading& shading);
    // Preset row i as this selector shows it: the row's percentage and kind in the present colours.
    WShading GetShownRow(int i) const;

    // The clicked cell's preset becomes the present shading; then the command.
    void OnExecute() override;
    CSize GetSize(CDC* pDC) override;
    void Draw(CDC* pDC) override;
    void OnClick(BOOL bKeyboard = FALSE, CPoint pt = CPoint(0, 0)) override;
    void OnMouseMove(CPoint point) override;
    void OnSetSelected(int bSelected) override;
    void Copy(CXTPControl* pControl, BOOL bRecursive = FALSE) override;

private:
    int m_nHotCell = -1;
    int m_nClickedCell = -1;
    WShading m_shading;
};

class CWControlPopupShading : public CXTPControlPopup {
    DECLARE_DYNCREATE(CWControlPopupShading)
public:
    CWControlPopupShading();
    ~CWControlPopupShading() override;
    void Copy(CXTPControl* pControl, BOOL bRecursive = FALSE) override;
    WShading m_shading;
};

class CWControlPopupBorderStyle : public CXTPControlPopup {
    DECLARE_DYNCREATE(CWControlPopupBorderStyle)
public:
    CWControlPopupBorderStyle();
    ~CWControlPopupBorderStyle() override;
    // The toolkit's copy; with an active view the parent bar is repainted.
    void Copy(CXTPControl* pControl, BOOL bRecursive = FALSE) override;
};

class CWControlPopupColor : public CXTPControlPopupColor {
    DECLARE_DYNCREATE(CWControlPopupColor)
public:
    CWControlPopupColor();
    ~CWControlPopupColor() override;
};

class CXTPControlPopupIcon : public CXTPControlPopup {
    DECLARE_DYNCREATE(CXTPControlPopupIcon)
public:
    CXTPControlPopupIcon();
    // Deletes the handle when it owns one.
    ~CXTPControlPopupIcon() override;
    // The toolkit's copy and the handle; a copy shows the handle without owning it, so that the
    // handle is deleted once.
    void Copy(CXTPControl* pControl, BOOL bRecursive = FALSE) override;
    // Takes the handle over; the old one, when owned, is deleted.
    void SetHandle(HGDIOBJ hObject);
    HGDIOBJ GetHandle() const { return m_hObject; }

private:
    HGDIOBJ m_hObject = nullptr;
    BOOL m_bOwnsObject = FALSE;
};
