// Controls that report what the mouse is over so that the program can preview a choice before
// the click: each report is a notification routed through the main frame's command routing
// (the value is passed where MFC passes the notification header).
#pragma once

#include "support/qvtool/commandbars/ControlColor.h"
#include "support/qvtool/commandbars/ControlGallery.h"
#include "support/qvtool/commandbars/PopupBar.h"

// The notification codes of the reports.
enum : int { QVN_POPUPBAR_HOVER = 106, QVN_GALLERY_HOVER = 1224, QVN_COLOR_HOVER = 1225 };

namespace qvcore {
// Routes one report to the main frame; false when the main window is not the framework's
// frame or no command target handled it.
bool SendHoverReport(UINT id, int code, INT32 value);
} // namespace qvcore

class CQVColorSelector : public CXTPControlColorSelector {
    DECLARE_DYNCREATE(CQVColorSelector)
public:
    bool SendColor(COLORREF color);
    void OnMouseMove(CPoint point) override;
    void OnSetSelected(int bSelected) override;
    CXTPControl* Clone(BOOL bRecursive = FALSE) override;

private:
    bool IsCursorOver() const;
    COLORREF m_lastColor = COLORREF(-1);
};

class CQVControlGallery : public CXTPControlGallery {
    DECLARE_DYNCREATE(CQVControlGallery)
public:
    bool SendId(UINT id);
    void OnMouseMove(CPoint point) override;
    void OnSetSelected(int bSelected) override;
    CXTPControl* Clone(BOOL bRecursive = FALSE) override;

private:
    bool IsCursorOver() const;
    int m_nLastIndex = 0;
};

class CQVPopupToolBar : public CXTPPopupBar {
    DECLARE_DYNCREATE(CQVPopupToolBar)
public:
    // A bar of the command bars; null when it cannot be made.
    static CQVPopupToolBar* PASCAL CreatePopupToolBar(CXTPCommandBars* pCommandBars);

    void SetID(UINT id) { m_nNotifyId = id; }
    UINT GetID() const { return m_nNotifyId; }
    void SetWidth(int nWidth) override { m_nWidth = nWidth; }
    int GetWidth() const { return m_nWidth; }
    bool SendId(UINT id);

    // Laid out as a popup bar is for length 0 and mode 0, whatever is asked.
    CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
    // Reports 1 when tracking starts and 2 when it ends.
    BOOL SetTrackingMode(int bMode, BOOL bSelectFirst = TRUE, BOOL bKeyboard = FALSE) override;
    // A second "nothing selected" in a row reports 0 once.
    BOOL SetSelected(int nSelected, BOOL bKeyboard = FALSE) override;

protected:
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    UINT m_nNotifyId = 0;
    int m_nLastIndex = 0;
    bool m_bZeroSent = false;
};
