// Inserting and deleting rows, columns and cell blocks through the selection, and merging and
// unmerging cells.
#pragma once

#include "platform/win/WinDef.h"

#include <functional>
#include <string>

class CSSpreadView;

enum : UINT {
    ID_S_EDIT_INSERT_ROWS = 37118,
    ID_S_EDIT_INSERT_COLS = 37119,
    ID_S_EDIT_DELETE_ROWS = 37116,
    ID_S_EDIT_DELETE_COLS = 37120,
    ID_S_DELETE_CELLS_MENU = 37296,
    ID_S_INSERT_DIALOG = 37017,
    ID_S_EDIT_INSERT_CELLS = 37117,
    ID_S_DELETE_DIALOG = 37005,
    ID_S_EDIT_DELETE_CELLS = 37115,
    ID_S_MERGE_CELLS = 37205,
    ID_S_MERGE_CENTER = 37252,
    ID_S_UNMERGE_CELLS = 37206,
};

class CSInsertDeleteCommands {
public:
    // Whether the id is one of this group's commands (Run takes it).
    static bool Handles(UINT id);
    // The insert (deleting FALSE) or delete cells dialog: FALSE when cancelled, else the
    // direction (0 vertical, 1 horizontal), preselected 0.
    using DirectionDialog = std::function<BOOL(BOOL deleting, int& direction)>;
    static void SetDirectionDialog(DirectionDialog dialog);

    // TRUE when the id is one of these commands (it ran, or was refused).
    static BOOL Run(CSSpreadView& view, UINT id);
    static BOOL IsEnabled(const CSSpreadView& view, UINT id);
    // The menu text of Insert... (10091) and Delete... (10090), with "..." exactly when the
    // command will ask for the direction; empty for the other commands.
    static std::u16string MenuText(const CSSpreadView& view, UINT id);
};
