// Cell comments shown in a sheet window: the note of a cell is taken off its comment mark to
// be drawn while the mouse rests on the cell's marker (the hover note) or after the comment is
// opened by command (the edit note), and marked again when hidden. Placing a rectangle at a
// cell for notes and insertions.
#pragma once

#include "apps/qvcalc/drawing/SheetStub.h"
#include "libs/qvo/layout/LayoutInterfaces.h"

class CSGridView;

namespace calcdraw {

// Where a rectangle of the size lands at the cell: its top-left corner at the cell's, mapped
// from the window through the layout area found there, that area and its root group (both
// empty when the view has none; the rectangle then comes from the sheet's own geometry).
struct Placement {
    qvo::DRect rect{};
    qvo::TPtr<qvo::I_layout_area> area;
    qvo::TPtr<qvo::I_root_group> root;
};
Placement CellToDrawingRect(CSGridView& view, double width, double height, int col, int row);

// The 100 x 100 note of the cell at (col + 1, row), moved 20 right and 20 up.
qvo::DRect NoteRect(CSGridView& view, int col, int row);

// Opens the cell's comment (making its record and note when it has none); the hover note goes.
void ShowComment(CSGridView& view, int col, int row);
// Shows the note of a cell that has a comment record; nothing otherwise.
void ShowHoverComment(CSGridView& view, int col, int row);
void HideHoverComment(CSGridView& view);
// Hides the opened comment (a click in the view); a hover note stays.
void HideComment(CSGridView& view);
// Deletes the comment of the sheet's cell: its note leaves the sheet (without an undo step), the
// view forgets it and the cell keeps no comment record. False when the cell has no comment.
bool DeleteCellComment(CSGridView& view, int col, int row);
// The notes the view remembers (empty when none).
qvo::TPtr<qvo::I_entity> HoverNote(CSGridView& view);
qvo::TPtr<qvo::I_entity> EditNote(CSGridView& view);

} // namespace calcdraw
