// The axis style page of a chart's format sheet: the axis line (drawn or not, colour, weight)
// in the axis' own attribute set; tick marks, gridlines and title through the axis.
#pragma once

#include "libs/qvctrls/colour/ColourPicker.h"
#include "libs/qvctrls/combo/FontPreviewCombo.h"
#include "libs/qvdialogs/chart/ChartServer.h"
#include "platform/mfcui/Dialog.h"
#include "servers/qvdraw/public/Drawings.h"

namespace QVComDlg {

class CAxisStyleDlg : public CDialog {
public:
    enum { IDD = 16220 };
    explicit CAxisStyleDlg(CWnd* parent = nullptr);
    ~CAxisStyleDlg() override;

    // Keeps the axis; the controls follow at the next ReinitDialog.
    void SetAxis(IQVChartAxis* axis);
    // Fills the controls from the axis and obtains the line's attribute set; 1.
    int ReinitDialog();
    // The line's set with a reference the caller releases; null when none.
    IAttributeSet* GetAttributeSet() const;
    BOOL OnInitDialog() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void EnableAxControls(bool enable);
    void Changed();
    void ShowWeight(double points);
    void OnLineWidthChange();
    void OnTitleMayBeChanged();

    IQVChartAxis* m_axis = nullptr;
    IAttributeSet* m_lineSet = nullptr;
    QVComCtrl::CColourPicker m_colour;
    CLSComboBox m_style;
};

} // namespace QVComDlg
