// The shadow page: X and Y offset in points, colour and transparency of a drawing object's
// shadow in a drawing-server attribute set.
#pragma once

#include "libs/qvctrls/colour/ColourPicker.h"
#include "libs/qvctrls/edit/MetricEdit.h"
#include "libs/qvdialogs/format/FormatPage.h"

namespace QVComDlg {

class CShadowDlg : public CFormatPage {
public:
    enum { IDD = 16231 };
    CShadowDlg(IAttributeSet* set, CWnd* parent);
    ~CShadowDlg() override;

    // Reads the set into the controls, then removes what it read from the set; 1.
    int ReinitDialog();
    BOOL OnInitDialog() override;
    int Transparency() const { return m_transparency; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnOffsetChange(bool x);
    void OnTransparencyChange();
    void ShowTransparency(int percent);

    int m_transparency = 0;
    float m_x = 0;
    float m_y = 0;
    float m_spinScale = 4.0f;
    QVComCtrl::CColourPicker m_colour;
    QVComCtrl::CMetricEdit m_xEdit, m_yEdit, m_transEdit;
    bool m_loading = false;
};

} // namespace QVComDlg
