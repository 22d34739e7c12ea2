// The sheet-side services over a sheet's drawing layer: cell comments as text notes found again
// by their key, OLE client items as OLE objects on their sheet, imported shapes.
#pragma once

#include "apps/qvcalc/drawing/SheetStub.h"

#include <vector>

namespace qvo::zoo::ole {
class I_client_item;
}
struct IDrawing;

namespace calcdraw {

// A text note for a cell's comment, attached to the sheet; empty when no note can be made.
qvo::TPtr<qvo::I_the_object> CreateCommentNote(STUB_sheet& sheet, const qvo::ctx::c_ctx& ctx, const qvo::DRect& rect,
                                               const WCHAR* text);
// Marks the note as a comment (0x43006 = 1, 0x43005 = its 32-bit identity) and puts it on top
// of the sheet, without an undo step (the sheet's recording is off meanwhile).
void AttachCommentNote(STUB_sheet& sheet, const qvo::ctx::c_ctx& ctx, qvo::TPtr<qvo::I_base_object> note);
// The key comment_find finds the note by.
ULONG CommentKeyOf(qvo::TPtr<qvo::I_base_object> note);
// The OLE object of an item (a picture frame without one) placed at the rectangle.
qvo::TPtr<qvo::I_the_object> CreateItemObject(STUB_sheet& sheet, const qvo::DRect& rect,
                                              qvo::zoo::ole::I_client_item* item);
// An auto shape of type 1 placed at the rectangle.
qvo::TPtr<qvo::I_the_object> CreateImportedAutoShape(STUB_sheet& sheet, const qvo::DRect& rect);

// A client item of the workbook with the sheet it belongs to (not owned).
struct SheetItem {
    int sheet = 0;
    qvo::zoo::ole::I_client_item* item = nullptr;
};
// After an Excel import: on a chart sheet the sheet's first item becomes one object of its
// extent at the origin; otherwise each placeholder (0x43003) takes the next item of the sheet
// in order. Surplus items or placeholders stay as they are. Answers the items bound.
int BindImportedOleItems(STUB_sheet& sheet, const qvo::ctx::c_ctx& ctx, int sheetNumber,
                         const std::vector<SheetItem>& items);
// Takes the object off the sheet and hands its OLE item over for binding elsewhere: the object
// no longer reaches the item, and a chart's data stays connected. Null, and nothing done, for an
// object without an item.
qvo::zoo::ole::I_client_item* ReleaseObjectItem(STUB_sheet& sheet, const qvo::ctx::c_ctx& ctx,
                                                qvo::TPtr<qvo::I_base_object> object);
// The drawing-server drawing of an auto shape (with a reference), null for other objects.
IDrawing* GetShapeDrawing(qvo::TPtr<qvo::I_base_object> object, const qvo::ctx::c_ctx& ctx);
// The value of 0x4D001 (the cell's comment record), null when absent.
void* GetNotePointer(qvo::TPtr<qvo::I_base_object> object, const qvo::ctx::c_ctx& ctx);

} // namespace calcdraw
