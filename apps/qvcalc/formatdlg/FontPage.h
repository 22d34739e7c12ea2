// CSFontPage: the shared font page with the spreadsheet's colour picker and script list; only
// the font attributes the user touched are written.
#pragma once

#include "apps/qvcalc/frame/ColorComboBox.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "support/qvshare/dialogs/FontColorPages.h"

enum : int {
    CSIDC_FONT_NAMES = 55105,
    CSIDC_FONT_SIZES = 55103,
    CSIDC_FONT_STYLES = 55106,
    CSIDC_FONT_UNDERLINE = 55108,
    CSIDC_FONT_STRIKEOUT = 55107,
    CSIDC_FONT_CHARSET = 55116,
    CSIDC_FONT_COLOUR = 1000,
};

class CSFontPage : public CXFontPage {
public:
    CSFontPage();

    void LoadFromFormat(const CSFormat& format);
    void LoadFromStyle(const CSFormat& style);
    void WriteToFormat(CSFormat& result);

    // A touched attribute (its flag in the change mask); the colour and character set carry
    // their chosen values.
    void Touch(DWORD flag) { m_changes.Record().flags |= flag; }
    void ChooseColour(int pickerIndex);
    void ChooseCharSet(BYTE charSet);
    int PickerIndex() const { return m_picker; }
    // The colour picker over the palette's entries 16 to 55 (none before initialisation).
    CSColorComboBox& ColourBox() { return m_colourBox; }

    // The size the page shows and writes, in twentieths of a point (8.5 points stay 8.5).
    int SizeTwips() const { return m_sizeTwips; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // A size the user changed (or text other than the size shown) is a number of points from
    // 1 up to 255, as the ribbon's size box takes it; any other text is refused with a message
    // and the box keeps the focus.
    void DoDataExchange(CDataExchange* pDX) override;
    // The swatch chosen in the colour picker.
    COLORREF SampleColor() const override;

private:
    CSFormat m_loaded;
    CSFormat m_changes;
    int m_picker = 0;
    CSColorComboBox m_colourBox;
    bool m_initialised = false;
    int m_sizeTwips = 0;

    void ShowSize();
};
