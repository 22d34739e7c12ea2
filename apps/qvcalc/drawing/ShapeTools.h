// The sheet window's drawing tools: a text box, text art, a line or an auto shape dragged out
// on the shown sheet, each placed as one undoable step named by its string resource.
#pragma once

#include "platform/win/WinDef.h"

class CSGridView;
struct IAttributeSet;

namespace calcdraw {

inline constexpr LONG kShapeTextBox = 202;
inline constexpr LONG kShapeLine = 20;
inline constexpr UINT kUndoTextArt = 19108;
inline constexpr UINT kUndoAutoShape = 19139;
inline constexpr UINT kUndoTextBox = 19140;

// Starts the tool of a shape picked in the gallery (202 the text box tool, 136 and the other
// text-art types the text-art tool): line sub-kinds 1 and 2 add the end and both arrowheads,
// 3 starts the curve tool and 4 and above free-hand drawing. Types 32, 33 and 37 start
// nothing; false then, and when the view shows no sheet.
bool StartShapeTool(CSGridView& view, LONG shapeType, LONG subKind, IAttributeSet* attributes);
// Whether the type is one of text art (24 to 31, 136 to 175).
bool IsTextArtType(LONG shapeType);

} // namespace calcdraw
