// The borders page: the outline of a drawing object (line on or off, colour, weight,
// transparency, compound and dash type, cap, join and arrowheads).
#pragma once

#include "libs/qvctrls/colour/ColourPicker.h"
#include "libs/qvctrls/combo/BitmapPickerCombo.h"
#include "libs/qvctrls/combo/FontPreviewCombo.h"
#include "libs/qvctrls/edit/MetricEdit.h"
#include "libs/qvdialogs/format/FormatPage.h"

namespace QVComDlg {

class CBordersDlg : public CFormatPage {
public:
    enum { IDD = 16208 };
    CBordersDlg(IAttributeSet* set, CWnd* parent);
    ~CBordersDlg() override;

    // Loads the controls from the set, then empties it; 1.
    int ReinitDialog();
    BOOL OnInitDialog() override;

    int Transparency() const { return m_transparency; }
    float Weight() const { return m_weight; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void EnableLine(bool on);
    void ShowWeight();
    void ShowTransparency();
    void OnWeightEdited();
    void OnTransparencyEdited();
    void OnColourChosen(COLORREF colour);
    void OnSelection(int id);
    void WriteAndTell(LONG id, LONG_PTR value);

    QVComCtrl::CColourPicker m_colour;
    QVComCtrl::CBitmapPickerCombo m_dash, m_begin, m_end, m_beginSize, m_endSize;
    int m_transparency = 0;
    float m_weight = 0.75f;
    float m_weightSteps = 4.0f;
    CLSComboBox m_compound;
    QVComCtrl::CMetricEdit m_weightEdit;
    bool m_bLoading = false; // the page's own writes into its controls are no user changes
};

} // namespace QVComDlg
