// The sheet view's sort commands (ascending, descending, the sort dialog) and Fill... with its
// series: each works on a selection of exactly one range and does nothing with any other.
#pragma once

#include "platform/win/WinDef.h"

class CSSpreadView;

enum : UINT {
    ID_S_EDIT_FILL = 37008,
    ID_S_TOOLS_SORT_ROWS_ASCENDING = 37130,
    ID_S_TOOLS_SORT_ROWS_DECENDING = 37131,
    ID_S_RBNS_SORT_AZ = 37408,
    ID_S_RBNS_SORT_ZA = 37409,
    ID_S_RBNS_SORT = 37410,
    ID_S_TOOLS_SORT = 37030,
};

class CSSortCommands {
public:
    // Whether the id is one of this group's commands (Run takes it).
    static bool Handles(UINT id);
    // TRUE when the id is one of these commands (it ran, or a disabled one did nothing).
    static BOOL Run(CSSpreadView& view, UINT id);
    // The classic ascending and descending ids need more than one row; the ribbon's ids, the
    // dialog and Fill... more than one cell; all need one range and no cell being edited.
    static BOOL IsEnabled(const CSSpreadView& view, UINT id);
};
