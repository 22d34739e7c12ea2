// What the fill pages (gradient, pattern, picture) share: the two transparency rows, "from"
// (fillOpacity) and "to" (fillBackOpacity), each a scroll bar, an edit and a spin, and the
// automatic colours they store as scheme colours.
#pragma once

#include "libs/qvctrls/colour/ColourPicker.h"
#include "libs/qvctrls/edit/MetricEdit.h"
#include "libs/qvdialogs/format/FormatPage.h"

#include <initializer_list>
#include <vector>

namespace QVComDlg {

class CFillPage : public CFormatPage {
public:
    // True disables the rows (and, with hideDisabled, hides them too).
    void DisableTransparency(bool disable);
    bool DisableTransparency() const { return m_transparencyDisabled; }
    int TransparencyFrom() const { return m_transparency[0]; }
    int TransparencyTo() const { return m_transparency[1]; }

protected:
    // The controls the disabling reaches, and whether it also hides them.
    CFillPage(UINT templateId, IAttributeSet* set, CWnd* parent, std::initializer_list<int> rowControls,
              bool hideDisabled);

    // The rows' edits, ranges and texts from the stored percentages.
    void InitTransparencyRows();
    // Both opacities (when present) and the background-shape flag of 831, from the set.
    void LoadTransparencyRows();
    // The colour of a picker's choice: the automatic one stores the scheme value and shows what
    // the host resolves for it; the value stored and the colour to show.
    void ChosenColour(LONG id, COLORREF chosen, LONG_PTR scheme, LONG_PTR& stored, COLORREF& shown);

    // The rows' handlers; true when the message was theirs.
    bool TransparencyCommand(int id, int code);
    bool TransparencyNotify(const NMHDR* hdr, LRESULT* result);
    bool TransparencyScroll(HWND bar, UINT code, UINT thumb);

private:
    void ShowRow(int row, int percent);

    int m_transparency[2] = {0, 0};
    bool m_transparencyDisabled = false;
    std::vector<int> m_rowControls;
    bool m_hideDisabled;
    QVComCtrl::CMetricEdit m_rowEdits[2];
};

} // namespace QVComDlg
