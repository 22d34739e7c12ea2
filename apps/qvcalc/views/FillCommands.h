// Fill commands of the sheet view: Fill Down and Fill Right, the commands that complete a right
// drag of the fill handle or of a block (37134 to 37141), and the format painter.
#pragma once

#include "platform/win/WinDef.h"

class CSSpreadView;

enum : UINT {
    ID_S_EDIT_FILL_DOWN = 37085,
    ID_S_EDIT_FILL_RIGHT = 37084,
    ID_S_FILL_HANDLE_FILL = 37152,
    ID_S_FILL_HANDLE_DELETE = 37158,
    ID_S_FORMAT_PAINTER = 37052,
};

class CSFillCommands {
public:
    // Whether the id is one of this group's commands (Run takes it).
    static bool Handles(UINT id);
    static BOOL Run(CSSpreadView& view, UINT id);
    static BOOL IsEnabled(const CSSpreadView& view, UINT id);
    // The fill handle's outward drag copied (insert 0) or inserted (1) with the parts of kind.
    static void ApplyFillHandleDrag(CSSpreadView& view, int kind, int insert);
};
