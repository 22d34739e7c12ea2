// The borders page of the text properties sheet: which sides of the paragraphs carry a line,
// each side's line style and colour, and the distance to the text, with a miniature preview.
#pragma once

#include "apps/qvwrite/dialogs/MsrEdit.h"
#include "apps/qvwrite/dialogs/PictureButtons.h"
#include "apps/qvwrite/text/BodyRecords.h"
#include "libs/qvctrls/colour/ColourPicker.h"
#include "libs/qvctrls/combo/BitmapPickerCombo.h"
#include "platform/mfcui/StdControls.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <array>
#include <vector>

class CWBorderDlg;

class CWBorderPreview : public CStatic {
public:
    ~CWBorderPreview() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    CWBorderDlg* m_pPage = nullptr;
};

class CWBorderDlg : public CXHelpPropertyPage {
public:
    enum : UINT { IDD = 14104 };
    // The border buttons in the order of their "last button" numbers.
    enum Button { Box, LeftRight, Left, Right, None, TopBottom, Top, Bottom };
    static constexpr int ButtonIds[8] = {55282, 55300, 55288, 55297, 55295, 55303, 55285, 55292};
    // Their pictures in the language resources, in the same order.
    static constexpr UINT ButtonImages[8] = {14258, 14265, 14261, 14263, 14259, 14264, 14260, 14262};

    // Works on a copy of the border record; OK writes it back.
    explicit CWBorderDlg(BorderGroup* borders);
    ~CWBorderDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void PressButton(Button button);
    void SetLineStyle(int style);
    void SetColour(COLORREF colour);

    // Pen style and width in points of a line style (0..9; width 0 for none).
    static int PenStyleOf(int style);
    static int WidthOf(int style);

    // One drawn side of the preview: a filled bar (styles 0-5) or a one-pixel line.
    struct Bar {
        int side; // 1 left, 2 right, 4 top, 8 bottom
        RECT rect;
        int style;
        COLORREF colour;
    };
    struct PreviewLayout {
        RECT page{}, text{};
        int gap = 0;
        std::vector<Bar> bars;
        std::vector<RECT> lines; // the grey text lines
    };
    PreviewLayout Layout(const RECT& client) const;
    void PaintPreview(HDC dc, const RECT& client) const;

    BorderGroup m_work{};
    BorderGroup* m_pBorders;
    int m_nStyle = 0;
    COLORREF m_colour = RGB(0, 0, 0);
    Button m_last = Box;
    COffsetMsrEdit m_distance;
    QVComCtrl::CBitmapPickerCombo m_styles;
    QVComCtrl::CColourPicker m_picker;
    CWBorderPreview m_preview;
    // The border buttons' pictures (a button whose picture the resources lack shows its caption).
    CWPictureButtons m_pictures;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    INT* SideEntry(int side);
    void GiveSides(Button button);
    void Redraw();
    bool m_bReady = false;
};
