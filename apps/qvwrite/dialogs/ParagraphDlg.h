// The paragraph page of the text properties sheet: indents, spacing, line spacing and alignment
// of one paragraph format, with a miniature preview; mixed values show as empty edits.
#pragma once

#include "apps/qvwrite/dialogs/MsrEdit.h"
#include "platform/mfcui/StdControls.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <vector>

class GParaStyle;
class CTextBody;
class CWFormatParagraph;

// The line-spacing value: a length like its base, or a plain number of lines while the page
// shows a free multiple (then the text is neither formatted as a length nor read as one).
class CLineSpacingEdit : public CMsrEdit {
public:
    ~CLineSpacingEdit() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Switches to plain numbers and shows the multiple (two decimals at most).
    void ShowMultiple(float lines);
    // The typed multiple, within 0.06 and 132 lines; false when the text is no number.
    bool ReadMultiple(float* lines) const;
    bool m_bMultiple = false;
};

// The preview control over 55319: paints its page's preview on each of its paint messages.
class CWParaPreview : public CStatic {
public:
    ~CWParaPreview() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    CWFormatParagraph* m_pPage = nullptr;
};

class CWFormatParagraph : public CXHelpPropertyPage {
public:
    enum : UINT { IDD = 14127 };
    static constexpr INT Unset = INT(0x80000000);

    // W and H from the body's caret (column width less 20 mm, the section's text height);
    // without a body the caller sets them.
    CWFormatParagraph(GParaStyle* format, CTextBody* body = nullptr);
    ~CWFormatParagraph() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // One bar of the preview in the text area's coordinates.
    struct Bar {
        int x, y, width;
        COLORREF colour;
    };
    // The preview's bars for the page's current values; scale is 115 / the line width.
    std::vector<Bar> PreviewBars(double scale) const;
    // The preview drawn into a rectangle: the face, the framed page and the bars.
    void PaintPreview(HDC dc, const RECT& r) const;

    GParaStyle* m_pFormat;
    // W and H; without a body nothing bounds the values but their 16 bits.
    int m_nWidth = 32767;  // W
    int m_nHeight = 32767; // H
    int m_nLineWidth = 1150;
    // Upper bounds: right, left (and first line), before, after, exact height.
    int m_nRightMax = 1, m_nLeftMax = 1, m_nBeforeMax = 1, m_nAfterMax = 1, m_nExactMax = 1;
    int m_nAlign = -1;   // 0 left, 1 right, 2 centred, 3 justified
    // Combo entries past the multiples 0-3: an exact height, a least height, a free multiple.
    enum : int { ExactEntry = 4, AtLeastEntry = 5, MultipleEntry = 6 };
    int m_nSpacing = 4;  // combo entry
    float m_fMultiple = 1.0f; // the free multiple of entry 6
    CBlankMsrEdit m_left, m_right, m_first, m_before, m_after;
    CLineSpacingEdit m_exact;
    CComboBox m_spacingCombo;
    CWParaPreview m_preview;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void MoveBounds(UINT editId);
    // The page and its preview repainted after a change of the controls.
    void RefreshPreview();

private:
    // The value edit and its spin follow the combo entry (a length, or lines without the spin).
    void ShowSpacingValue();
    bool m_bReading = false;
    bool m_bTyping = false; // the controls are read for the preview while an edit is typed in
    // What the page opened with: OK leaves the line spacing alone unless the user changed it.
    int m_nOpenedSpacing = 4;
    std::u16string m_openedValueText;
};
