// The line page (the line colour of a drawing-server attribute set; its style chooser, weight
// box and mode buttons carry no behaviour) and the number-format placeholder page.
#pragma once

#include "libs/qvctrls/colour/ColourPicker.h"
#include "libs/qvctrls/combo/FontPreviewCombo.h"
#include "libs/qvdialogs/format/FormatPage.h"

namespace QVComDlg {

class CLineStyleDlg : public CFormatPage {
public:
    enum { IDD = 16219 };
    CLineStyleDlg(IAttributeSet* set, CWnd* parent);
    ~CLineStyleDlg() override;

    // Shows the line colour of the held set again; 1.
    int ReinitDialog();
    BOOL OnInitDialog() override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    QVComCtrl::CColourPicker m_colour;
    CLSComboBox m_style;
};

// Number formats are the spreadsheet's: this page only says so.
class CNumberFormatDlg : public CDialog {
public:
    enum { IDD = 16215 };
    explicit CNumberFormatDlg(CWnd* parent);
    ~CNumberFormatDlg() override;
};

} // namespace QVComDlg
