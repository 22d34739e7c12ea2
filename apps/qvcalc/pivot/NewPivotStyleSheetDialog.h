// The new pivot style sheet dialog: its name and a cell format for any of its 24 elements,
// each edited in the Format Cells sheet (font, border and fill pages). And the command that makes
// a new style sheet through it, adds it to the collection and saves the collection.
#pragma once

#include "support/qvshare/dialogs/HelpDialogs.h"

#include <functional>

class CSFormat;
class CSPivotStyleSheet;
namespace cells {
class CTX;
}

enum : int {
    CSIDD_NEW_PIVOT_SS = 11359,
    CSIDC_NEW_PIVOT_SS_FORMAT = 1440,
    CSIDC_NEW_PIVOT_SS_ELEMENTS = 1441,
    CSIDC_NEW_PIVOT_SS_OTHER = 1442,
    CSIDC_NEW_PIVOT_SS_NAME = 1443,
    CSSTR_PIVOT_SS_FORMAT_CAPTION = 10098,
};

class CSNewPivotSS : public CXHelpDialog {
public:
    // The style sheet is the caller's; ctx goes to the Format Cells sheet (may be null).
    CSNewPivotSS(cells::CTX* ctx, CSPivotStyleSheet& sheet);
    ~CSNewPivotSS() override;

    // What edits an element's format: TRUE with the format changed, FALSE when cancelled. The
    // Format Cells sheet unless a test puts another here.
    using FormatEditor = std::function<BOOL(CSFormat& format)>;
    FormatEditor editFormat;

    // The selected element's format through the editor; nothing without a selection.
    void EditSelectedElement();

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // An empty name keeps the dialog open with the focus in the name box.
    void OnOK() override;

private:
    cells::CTX* m_ctx;
    CSPivotStyleSheet& m_sheet;
};

// The new-style-sheet command: a new sheet ("Pivot Style Sheet", no element formats, stripes
// of 1) edited in the dialog, added on OK (a name already taken keeps the old sheet), and the
// collection saved to its file after OK and Cancel alike. TRUE when one was added.
BOOL RunNewPivotStyleSheet(cells::CTX* ctx, const CSNewPivotSS::FormatEditor& editor = nullptr);
