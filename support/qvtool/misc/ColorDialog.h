// CXTPColorDialog: the modal colour choice. It shows the new colour (red, green and blue
// fields) beside the current one; OK gives the colour the fields hold.
#pragma once

#include "platform/mfcui/Dialog.h"

// Template and control ids of the dialog (in the toolkit's resource script).
#define XTP_IDD_COLORDIALOG 32100
#define XTP_IDC_COLOR_RED 32101
#define XTP_IDC_COLOR_GREEN 32102
#define XTP_IDC_COLOR_BLUE 32103
#define XTP_IDC_COLOR_NEW 32104
#define XTP_IDC_COLOR_CURRENT 32105

class CXTPColorDialog : public CDialog {
    DECLARE_DYNAMIC(CXTPColorDialog)
public:
    // The flags are accepted and change nothing.
    CXTPColorDialog(COLORREF clrNew, COLORREF clrCurrent, DWORD dwFlags = 0, CWnd* pWndParent = nullptr);
    ~CXTPColorDialog() override;

    COLORREF GetColor() const { return m_clrNew; }
    void SetNewColor(COLORREF clr) { m_clrNew = clr; }
    void SetCurrentColor(COLORREF clr) { m_clrCurrent = clr; }
    COLORREF GetCurrentColor() const { return m_clrCurrent; }

    BOOL OnInitDialog() override;

protected:
    // Each field holds 0 to 255; anything else is reported and keeps the dialog open.
    void DoDataExchange(CDataExchange* pDX) override;

private:
    COLORREF m_clrNew;
    COLORREF m_clrCurrent;
};
