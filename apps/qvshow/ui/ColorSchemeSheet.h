// CPColorSchemeSheet: pick one of the standard schemes from a grid of thumbnails (page 17184),
// delete one, or make a scheme colour by colour and add it to the list (page 17185). The sheet
// ends with IDOK (all slides) or 12321 (the selected slides) and leaves the chosen scheme in
// `m_result`. Without windows (no templates) the state and handlers still work.
#pragma once

#include "apps/qvshow/doc/Settings.h"
#include "apps/qvshow/ui/SmallControls.h"
#include "libs/qvctrls/grid/StaticGrid.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

class CPColorSchemes;
class CPColorSchemeSheet;

// The standard schemes' thumbnails, the selected one framed.
class CPSchemeGrid : public CStaticGrid {
public:
    CPSchemeGrid();
    ~CPSchemeGrid() override;
    CPColorSchemes* m_schemes = nullptr;

protected:
    // Cells past the last scheme draw nothing; a missing picture leaves the cell white.
    void DrawCell(CDC* pDC, int index, const CRect& rect) override;
};

class CPColorSchemeStandardPage : public CXHelpPropertyPage {
public:
    enum : UINT { IDD = 17184 };
    explicit CPColorSchemeStandardPage(CPColorSchemeSheet* sheet);
    ~CPColorSchemeStandardPage() override;
    CPSchemeGrid& Grid() { return m_grid; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Rows for the schemes, the selected cell, a repaint.
    void Refresh();
    CPColorSchemeSheet* m_sheet;
    CPSchemeGrid m_grid;
};

class CPColorSchemeCustomPage : public CXHelpPropertyPage {
public:
    enum : UINT { IDD = 17185 };
    enum : int { kFirstSwatch = 55100 };
    explicit CPColorSchemeCustomPage(CPColorSchemeSheet* sheet);
    ~CPColorSchemeCustomPage() override;
    CPColorButton& Swatch(int i) { return m_swatches[i]; }
    // The swatch whose colour the change button edits.
    int m_current = 0;

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The swatches, the preview and the add button follow the working scheme.
    void ShowWorking();
    void TakeColor(int swatch, COLORREF color);
    CPColorSchemeSheet* m_sheet;
    CPColorButton m_swatches[8];
    CPColorSchemePreview m_preview;
    HBITMAP m_previewBitmap = nullptr;
};

class CPColorSchemeSheet : public CXHelpPropertySheet {
public:
    enum : int { kStandardPage = 0, kCustomPage = 1 };
    enum : INT_PTR { kApplyToSelection = 12321 };
    enum : UINT { kCaption = 17336 };

    // A scheme not in the list starts the custom page with its colours.
    CPColorSchemeSheet(CPColorSchemes& standard, const CPColorScheme& current, int startPage = kStandardPage,
                       CWnd* parent = nullptr);
    ~CPColorSchemeSheet() override;

    // The standard grid: a cell chosen (clamped to the last scheme); arrow keys move within it.
    void OnSelectCell(int cell);
    // Deletes the selected scheme; false (message 17316, the selection back to 0) when it is the
    // only one or the selection lies outside the list.
    bool OnDelete();
    // The custom page shown: the working scheme follows the standard selection unless custom.
    void OnActivateCustom();
    // A swatch's colour changed: the working scheme takes it; adding becomes possible.
    void OnSwatchColor(int index, COLORREF color);
    // Adds the working scheme to the list when no equal one is there; adding is then off.
    void OnAdd();
    // OK or 12321 on the active page: the result scheme.
    INT_PTR OnFinish(INT_PTR button);

    CPColorSchemes& m_standard;
    CPColorScheme m_working;
    CPColorScheme m_result;
    bool m_custom = false;
    bool m_canAdd = false;
    int m_selected = 0;
    int m_page = kStandardPage;
    CPColorSchemeStandardPage m_standardPage{this};
    CPColorSchemeCustomPage m_customPage{this};

protected:
    static CString Caption();
    // OK and 12321 get their texts, 12321 and Cancel change places, 12321 is enabled.
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
