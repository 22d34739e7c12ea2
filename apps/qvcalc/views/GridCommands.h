// The grid's sheet commands through the selection: gridlines, best fit, the row height and
// column width dialogs, hiding and showing rows and columns, subtotals and conditional formats.
#pragma once

#include "platform/win/WinDef.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

class CSSpreadView;

enum : UINT {
    ID_S_VIEW_GRIDLINES = 37011,
    ID_S_COLUMN_WIDTH_DLG = 37053,
    ID_S_ROW_HEIGHT_DLG = 37054,
    ID_S_FIT_COLUMNS = 37215,
    ID_S_FIT_COLUMNS2 = 37062,
    ID_S_FIT_ROWS = 37218,
    ID_S_FIT_ROWS2 = 37065,
    ID_S_HIDE_COLUMNS = 37216,
    ID_S_UNHIDE_COLUMNS = 37217,
    ID_S_HIDE_ROWS = 37219,
    ID_S_UNHIDE_ROWS = 37220,
    ID_S_SUBTOTALS = 37228,
    ID_S_FORMAT_CONDITIONAL = 37221,
    ID_S_COND_FORMAT_BTN = 37281,
};

// What the subtotals dialog chose: the column (index in the selection) whose changes start
// groups, the summary function's name, the columns that get summaries, and where summaries go.
struct CSSubtotalsChoice {
    int groupColumn = 0;
    std::u16string function = u"SUM";
    std::set<int> summaryColumns;
    bool below = true;
};

class CSGridCommands {
public:
    // Whether the id is one of this group's commands (Run takes it).
    static bool Handles(UINT id);
    // The dialog asking for the choice over the column titles; FALSE when cancelled.
    using SubtotalsDialog = std::function<BOOL(const std::vector<std::u16string>& titles, CSSubtotalsChoice& choice)>;
    static void SetSubtotalsDialog(SubtotalsDialog dialog);

    // TRUE when the id is one of these commands (it ran, or did nothing while editing).
    static BOOL Run(CSSpreadView& view, UINT id);
    // FALSE while a cell is edited, for subtotals without a usable selection and for the size
    // dialogs on a protected sheet.
    static BOOL IsEnabled(const CSSpreadView& view, UINT id);

    // One range whose second corner lies right of and below its first, as stored.
    static BOOL CanSubtotal(const CSSpreadView& view);
    // The rows and formulas of the choice over the selection; FALSE (nothing entered) when the
    // sheet is protected or the selection cannot take subtotals.
    static BOOL ApplySubtotals(CSSpreadView& view, const CSSubtotalsChoice& choice);
};
