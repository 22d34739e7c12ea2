// The font page: face, style, size, colour, strikeout and underline of a drawing-server
// attribute set. The set is the only state: each change is written at once.
#pragma once

#include "libs/qvctrls/colour/ColourPicker.h"
#include "libs/qvdialogs/format/FormatPage.h"

#include <string>
#include <vector>

namespace QVComDlg {

class CFontDlg : public CFormatPage {
public:
    enum { IDD = 16207 };
    CFontDlg(IAttributeSet* set, CWnd* parent);
    ~CFontDlg() override;

    // Loads every control from the held set; 1, also without a set (nothing changes then).
    int ReinitDialog();
    BOOL OnInitDialog() override;

    // The installed faces, once each, in ordinal order (refreshed at each page opening).
    static const std::vector<std::u16string>& FaceList();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnFontChanged();
    void OnFontStyleChanged();
    void OnFontSizeChanged();
    void OnCheck(int id, LONG attribute);
    void OnColorChange(COLORREF colour);

    QVComCtrl::CColourPicker m_colour;
};

} // namespace QVComDlg
