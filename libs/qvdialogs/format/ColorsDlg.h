// The colours page: a solid colour of a drawing object's fill or line, and its transparency.
#pragma once

#include "libs/qvctrls/colour/SColorCtrl.h"
#include "libs/qvctrls/edit/MetricEdit.h"
#include "libs/qvdialogs/format/FormatPage.h"

namespace QVComDlg {

class CColorsDlg : public CFormatPage {
public:
    enum { IDD = 16209 };
    CColorsDlg(IAttributeSet* set, CWnd* parent);
    ~CColorsDlg() override;

    // Loads the fill's colour (line false) or the line's, then empties the set; 1.
    int ReinitDialog(bool line = false);
    // Hides the transparency from the next ReinitDialog on.
    void DisableTransparency(bool disable) { m_bTransparencyDisabled = disable; }
    int Transparency() const { return m_transparency; }
    BOOL OnInitDialog() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnGridChoice();
    void OnTransparencyEdited();
    void ShowTransparencyText(int percent);

    LONG m_colorId = 385;
    LONG m_opacityId = 386;
    bool m_bLine = false;
    CSColorCtrl m_grid;
    int m_transparency = 0;
    bool m_bTransparencyDisabled = false;
    QVComCtrl::CMetricEdit m_edit;
    bool m_bLoading = false;
};

} // namespace QVComDlg
