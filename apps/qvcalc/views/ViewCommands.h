// View and sheet layout commands of the sheet view: formulas and page breaks shown, automatic
// calculation, standard column widths and row heights, manual page breaks, frozen panes, select
// all, page-break preview against normal view, and the print areas.
#pragma once

#include "platform/win/WinDef.h"

#include <string>

class CSSpreadView;

enum : UINT {
    ID_S_VIEW_FORMULAS = 37012,
    ID_S_INSERT_RANGENAME = 37019,
    ID_S_VIEW_PAGEBREAKS = 37002,
    ID_S_TOOLS_AUTOCALC = 37031,
    ID_S_TOOLS_CALCULATENOW = 37032,
    ID_S_STANDARD_WIDTH = 37063,
    ID_S_STANDARD_HEIGHT = 37064,
    ID_S_ROW_BREAK = 37405,
    ID_S_COLUMN_BREAK = 37406,
    ID_S_REMOVE_BREAKS = 37407,
    ID_S_WINDOW_FREEZE = 37047,
    ID_S_WINDOW_FREEZE2 = 37420,
    ID_S_FREEZE_TOP_ROW = 37421,
    ID_S_FREEZE_FIRST_COLUMN = 37422,
    ID_EDIT_SELECT_ALL = 57642,
    ID_S_SCROLL_TO_ACTIVE = 37014,
    ID_S_VIEW_PAGEBREAKVIEW = 37248,
    ID_S_VIEW_NORMAL = 37417,
    ID_S_SET_PRINT_AREA = 37249,
    ID_S_CLEAR_PRINT_AREA = 37250,
    ID_S_PRINT_AREA_OVERRIDE = 37251,
    ID_S_VIEW_FORMULAMARKS = 37208,
    ID_S_TOOLS_PROTECT = 37033,
    ID_S_INSERT_PAGEBREAK = 37016,
    ID_S_EDIT_GOTO = 37007,
    ID_S_FORMAT_HEADERFOOTER = 37048,
    ID_S_TOOLS_THESAURUS = 37029,
    ID_THESAURUS = 42081,
    ID_S_SELECTION_MENU = 37094,
};

class CSViewCommands {
public:
    // Whether the id is one of this group's commands (Run takes it).
    static bool Handles(UINT id);
    static BOOL Run(CSSpreadView& view, UINT id);
    static BOOL IsEnabled(const CSSpreadView& view, UINT id);
    // Setting and clearing print areas are off while the areas are overridden (37251), which
    // pagination then ignores; every command here is off while a cell is edited.
    // The check mark of page-break preview (37248), normal view (37417), the print areas'
    // override (37251), formulas shown, page breaks shown and automatic calculation; FALSE for
    // others.
    static BOOL IsChecked(const CSSpreadView& view, UINT id);
    // The same as 0 or 1; -1 for the commands that have no check mark.
    static int CheckState(const CSSpreadView& view, UINT id);
    // The freeze command's text: 10139 with frozen columns or rows, else 10138.
    static std::u16string FreezeText(const CSSpreadView& view);
    // The protection command's text: 10087 (protect) or 10088 (unprotect), then "...".
    static std::u16string ProtectText(const CSSpreadView& view);
};
