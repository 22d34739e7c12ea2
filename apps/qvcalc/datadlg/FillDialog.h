// CSFillDialog: the direction a selection is filled in from its edge cells and, with a series,
// its start and step values; the spin buttons step each value in units of its number format.
#pragma once

#include "apps/qvcalc/model/sheet/CellContainer.h"
#include "support/qvcells/CellValue.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

namespace cells {
class CTX;
}

enum : UINT {
    CSIDD_FILL = 11300,
    CSIDC_FILL_LEFT = 1079,
    CSIDC_FILL_RIGHT = 1081,
    CSIDC_FILL_UP = 1084,
    CSIDC_FILL_DOWN = 1085,
    CSIDC_FILL_SERIES = 1002,
    CSIDC_FILL_START = 1005,
    CSIDC_FILL_START_SPIN = 1010,
    CSIDC_FILL_STEP = 1013,
    CSIDC_FILL_STEP_SPIN = 1018,
    CSMSG_FILL_NO_START = 10058,
    CSMSG_FILL_NO_STEP = 10059,
};

class CSFillDialog : public CXHelpDialog {
public:
    CSFillDialog(cells::CTX& ctx, CWnd* parent);
    ~CSFillDialog() override;

    // Set before showing.
    CSRange range;
    int activeColumn = 0;
    int activeRow = 0;
    // Results: direction 0 none, 1 left, 2 right, 4 up, 8 down.
    int direction = 0;
    BOOL series = FALSE;
    CCCellValue start;
    CCCellValue step;
    // Warning beeps of unusable spin steps (each also sounds).
    int beeps = 0;

    // A spin's new position (below 3 steps up, else down) for its edit, as its scroll
    // notification does.
    void OnSpin(int spinId, int position);
    // The amount one spin step moves a value by (direction +1 or -1).
    static double StepAmount(const CCCellValue& value, int direction);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CCCellValue ReadEdit(int id) const;
    void EnableSeries();

    cells::CTX& m_ctx;
};
