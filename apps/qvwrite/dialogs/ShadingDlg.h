// The shading page of the text properties sheet: the two colours, a pattern chosen from the
// presets' gallery and a preview. It edits a paragraph's shading record in place or, for text
// in a table cell, gives the result to the selected cells of the cell's table.
#pragma once

#include "apps/qvwrite/frames/Shading.h"
#include "libs/qvctrls/colour/ColourPicker.h"
#include "platform/mfcui/StdControls.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

class CTableItemCell;
class CXTPPopupBar;
struct ShadeGroup;

// The page's shading button: shows its own copy of the shading inside a raised edge.
class CWButtonShadingControl : public CButton {
public:
    ~CWButtonShadingControl() override;
    WShading m_shading;
    void Paint(HDC dc, const RECT& client) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// A framed page with its shadow, the shading in its middle and four grey text bars on it.
class CWShadingPreview : public CStatic {
public:
    ~CWShadingPreview() override;
    const WShading* m_pShading = nullptr;
    void Paint(HDC dc, const RECT& client) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CWShadingDlg : public CXHelpPropertyPage {
public:
    enum : UINT { IDD = 14129 };
    static constexpr int ShadingButton = 55274, ForegroundPicker = 55168, BackgroundPicker = 55272, Preview = 55269;
    // The gallery control of the popup bar and the main frame's shading gallery items.
    static constexpr UINT GalleryControl = 39019, GalleryItems = 38945;

    // Edits the record's four shading words in place; the working value starts from them.
    explicit CWShadingDlg(ShadeGroup* shading);
    // For text in a table cell: starts from preset row 0; OK gives the shading to the selected
    // cells of the cell's table (the cell itself when none is selected).
    explicit CWShadingDlg(CTableItemCell* cell);
    ~CWShadingDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The percentage and kind of a preset row (0..18); the colours stay. A bad row changes
    // nothing.
    void TakePreset(int row);
    // A colour from one of the pickers.
    void SetColour(bool foreground, COLORREF colour);
    // Shows the presets under the shading button and takes the one chosen.
    void PopUpGallery();

    WShading m_work;
    // Set by OK in the cell case: the cells took the shading.
    bool m_bAppliedToCells = false;
    CWButtonShadingControl m_button;
    QVComCtrl::CColourPicker m_foreground, m_background;
    CWShadingPreview m_preview;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ShadingChanged();
    void MakeGalleryBar();

    ShadeGroup* m_pShading = nullptr;
    CTableItemCell* m_pCell = nullptr;
    CXTPPopupBar* m_pGalleryBar = nullptr; // one reference
};
