// The grid's data commands: change case over the selection (limited to the used area) with the
// text case conversions it uses, the advanced filter, opening the active cell's comment, and
// saving the selection as a workbook of its own.
#pragma once

#include "platform/win/WinDef.h"

#include <string>

class CSGridView;
class CSSpreadView;

enum : UINT {
    ID_S_CASE_SENTENCE = 42101, // to ID_S_CASE_TOGGLE: modes 0 to 4
    ID_S_CASE_TOGGLE = 42105,
    ID_S_RBNS_FILTER = 37411,
    ID_S_DATA_FILTER = 37224,
    ID_S_RBNS_ADVFILTER = 37413,
    ID_S_DATA_ADVFILTER = 37226,
    ID_S_RBNS_TEXT_TO_COLUMNS = 37414,
    ID_S_DATA_TEXT_TO_COLUMNS = 37230,
    ID_S_RBNS_VALIDATION = 37415,
    ID_S_DATA_VALIDATION = 37229,
    ID_S_SAVE_SELECTION = 37210,
    ID_S_RESERVED_COMMAND = 37227, // kept for the sheet windows; does nothing
};

// Case modes: 0 sentence case, 1 lower, 2 upper, 3 capitalised words, 4 toggled. Another mode
// leaves the text as it is.
void ConvertTextCase(std::u16string& text, int mode);

class CSGridDataCommands {
public:
    // Whether the id is one of this group's commands (Run takes it).
    static bool Handles(UINT id);
    // TRUE when the id is one of these commands (it ran, or did nothing while editing).
    static BOOL Run(CSSpreadView& view, UINT id);
    // The text cells of every selected range, each range limited to the used area, as one undo
    // step; nothing on a locked range (the sheet warns).
    static void ChangeCase(CSGridView& view, int mode);
    // The advanced-filter dialog over the sheet; on OK the sheet filters the list by the
    // criteria, in place or into the destination. Cancel changes nothing.
    static void AdvancedFilter(CSSpreadView& view);
    // The data-validation sheet over the active cell's rule (none: a new one); on OK every cell
    // of the selection gets its own copy of the rule, whole rows and columns limited to the used
    // area, cells made where missing. Cancel changes nothing.
    static void Validation(CSSpreadView& view);
    // The comment of the active cell (of its merged area's far column) is deleted; nothing when
    // it has none.
    static void DeleteComment(CSGridView& view);
    // The comment command's text: 10426 when the active cell (the far column of a merged one)
    // holds a comment, else 10427.
    static std::u16string InsertCommentText(const CSGridView& view);
    // The save dialog over the native workbook type; on OK the selected ranges' cells become a
    // new workbook file at the chosen path. A file that cannot be written is reported and
    // leaves what was at the path as it was.
    static void SaveSelectionAsWorkbook(CSSpreadView& view);
};
