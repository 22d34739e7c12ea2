// The view's commands that open Format Cells on the selection (the menu entry, the end of the
// number-format gallery, the plain command, and the font group's launcher on the font page),
// and the application of the dialog's result to every selected range.
#pragma once

#include "platform/win/WinDef.h"

class CSFormatAndStyleDialog;
class CSFormat;
class CSSpreadView;

enum : UINT {
    ID_S_FORMAT_CELLS = 37207,
    ID_S_FORMAT_CELLS_MENU = 37292,
    ID_S_GROUP_FONT_OPTION = 37294,
    ID_S_NF_GALLERY_MORE = 37435,
};

class CSFormatDialogCommands {
public:
    // Whether the id is one of this group's commands (Run takes it).
    static bool Handles(UINT id);
    // TRUE when the id is one of these commands (it ran; 37207 does nothing while editing).
    static BOOL Run(CSSpreadView& view, UINT id);
    // The attributes all selected cells share (the active cell's display format where the
    // selection holds no other cell); the mask of those that differ.
    static DWORD CommonFormat(CSSpreadView& view, CSFormat& common);
    // The dialog's pages over every selected range, one step each; the border page's lines go
    // along only when they draw something. The controls and the window refresh in any case.
    static void ApplyDialogResult(CSSpreadView& view, CSFormatAndStyleDialog& dialog);
};
