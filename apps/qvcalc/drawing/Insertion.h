// Objects put on the shown sheet from the sheet window, each as one undoable step named by a
// string resource: a chart over the selection, drawing objects through the clipboard as Escher
// records ("Office Drawing Shape Format").
#pragma once

#include "apps/qvcalc/drawing/SheetStub.h"

#include <string>
#include <vector>

class COleInsertDialog;
class CSGridView;

namespace calcdraw {

inline constexpr UINT kUndoOleObject = 19105; // OLE objects, paintings and charts
inline constexpr UINT kUndoPaste = 19133;
inline constexpr UINT kUndoDelete = 19109; // a cut's removal
inline constexpr const char16_t* kShapeClipboardFormat = u"Office Drawing Shape Format";

// A chart of the type over the range (inclusive cells of the shown sheet), placed below it at
// its first column. False, with nothing made, when the data source or the chart cannot be.
bool InsertChartFromSelection(CSGridView& view, int left, int top, int right, int bottom, LONG type, LONG subType);
// A column chart over the range on a new chart sheet in front of the others, named by the chart
// class's short name; false, with nothing made, when the chart or its sheet cannot be.
bool InsertChartSheet(CSGridView& view, int left, int top, int right, int bottom);
// {AD976822-23DA-11D3-8929-0000E85E2FFF}: the outside painting application.
inline constexpr CLSID kPaintingClass = {0xAD976822, 0x23DA, 0x11D3, {0x89, 0x29, 0x00, 0x00, 0xE8, 0x5E, 0x2F, 0xFF}};
// A new embedded object of the class with its top-left corner at the cell, as one step named
// 19105. False, leaving no object, no client item and no step, when the class cannot make one.
bool InsertOleObject(CSGridView& view, REFCLSID clsid, int col, int row);
// The same with the object the dialog was closed on: a new one of its class or one made from
// its file.
bool InsertOleObject(CSGridView& view, COleInsertDialog& dialog, int col, int row);
// A new painting placed below the selection, at its first column.
bool InsertPainting(CSGridView& view, int left, int top, int right, int bottom);
inline constexpr UINT kUndoPicture = 19107;
// A picture file placed with its top-left corner at the cell as one step; false (nothing made)
// when the file is no picture.
bool InsertPictureFile(CSGridView& view, const std::u16string& path, int col, int row);
// The clipboard's picture (a metafile, bitmap, PNG, JPEG or GIF) placed the same way; false when
// it holds none that reads.
bool PastePicture(CSGridView& view, int col, int row);
// The objects, in the order given, as Escher records on the clipboard; false when the records
// could not be written. A cut then removes them from the sheet as one undoable step.
bool CopyDrawingObjects(CSGridView& view, const std::vector<qvo::TPtr<qvo::I_base_object>>& objects, bool cut);
// Whether the clipboard offers drawing objects.
bool CanPasteDrawingObjects();
// The clipboard's drawing objects pasted on the shown sheet as one step; false (the sheet
// unchanged) when the clipboard has none or their records are damaged.
bool PasteDrawingObjects(CSGridView& view);

} // namespace calcdraw
