// The gradient fill page: one or two colours, six gradient styles with their variants shown as
// rendered previews, and the transparency at both ends, in a drawing-server attribute set.
#pragma once

#include "libs/qvctrls/colour/ColourPicker.h"
#include "libs/qvctrls/grid/PictureGrid.h"
#include "libs/qvdialogs/format/FillPage.h"

#include <array>

struct IPicture;

namespace QVComDlg {

class CGradientDlg : public CFillPage {
public:
    enum { IDD = 16213 };
    // The eight shade attributes of a variant, in this order: fillType, fillFocus,
    // fillShadeType, fillAngle, fillToLeft, fillToRight, fillToTop, fillToBottom.
    using Variant = std::array<INT, 8>;
    struct Style {
        int radio;
        Variant variants[4];
        int count;
    };
    static const Style kStyles[6];

    explicit CGradientDlg(CWnd* parent);
    ~CGradientDlg() override;

    // Loads the page from the set and writes the matched (or first) variant back; 1.
    int ReinitDialog();
    BOOL OnInitDialog() override;
    // 412 by the mode: one colour 0x4000008B, two 0x4000000B.
    void SetShadeType(IAttributeSet* set);
    void GeneratePreview();
    // The preview set's fill drawn into a new bitmap picture the caller owns; null when none.
    IPicture* DrawGradientInHBMP(int width, int height);
    void CopyNeededAttributesForPreview_(IAttributeSet* preview, IAttributeSet* page);

    const Style& CurrentStyle() const { return *m_style; }
    bool OneColour() const { return m_oneColour; }
    CPictureGrid& Grid() { return m_grid; }
    // The darker or lighter shade of a colour (d from -255, black, to 245, nearly white).
    static COLORREF Shade(COLORREF colour, int d);

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnGradientTypeChange(int radio);
    void OnPicGridSelChange(int cell);
    void OnOneColorGradient();
    void OnTwoColorGradient();
    void OnColorChange(COLORREF colour, int control);
    void OnShadeScroll(int position);
    void OnBalanceScroll(int position);
    void WriteVariant(IAttributeSet* set, int variant);
    void ShowColourControls(bool one);

    QVComCtrl::CColourPicker m_colour1, m_colour2;
    CPictureGrid m_grid;
    const Style* m_style = &kStyles[0];
    bool m_styleChosen = false;
    bool m_oneColour = false;
    IAttributeSet* m_preview = nullptr;
};

} // namespace QVComDlg
