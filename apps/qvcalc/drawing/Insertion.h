// Objects put on the shown sheet from the sheet window, each as one undoable step named by a
// string resource: a chart over the selection, drawing objects through the clipboard as Escher
// records ("Office Drawing Shape Format").
#pragma once

#include "apps/qvcalc/drawing/SheetStub.h"

#include <string>
#include <vector>

class CSGridView;

namespace calcdraw {

inline constexpr UINT kUndoOleObject = 19105; // OLE objects, paintings and charts
inline constexpr UINT kUndoPaste = 19133;
inline constexpr const char16_t* kShapeClipboardFormat = u"Office Drawing Shape Format";

// A chart of the type over the range (inclusive cells of the shown sheet), placed below it at
// its first column. False, with nothing made, when the data source or the chart cannot be.
bool InsertChartFromSelection(CSGridView& view, int left, int top, int right, int bottom, LONG type, LONG subType);
inline constexpr UINT kUndoPicture = 19107;
// A picture file placed with its top-left corner at the cell as one step; false (nothing made)
// when the file is no picture.
bool InsertPictureFile(CSGridView& view, const std::u16string& path, int col, int row);
// The objects, in the order given, as Escher records on the clipboard; false when the records
// could not be written. A cut then removes them from the sheet as one undoable step.
bool CopyDrawingObjects(CSGridView& view, const std::vector<qvo::TPtr<qvo::I_base_object>>& objects, bool cut);
// Whether the clipboard offers drawing objects.
bool CanPasteDrawingObjects();
// The clipboard's drawing objects pasted on the shown sheet as one step; false (the sheet
// unchanged) when the clipboard has none or their records are damaged.
bool PasteDrawingObjects(CSGridView& view);

} // namespace calcdraw
