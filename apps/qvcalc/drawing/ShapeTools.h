// The sheet window's drawing tools: a text box, text art, a line or an auto shape dragged out
// on the shown sheet, each placed as one undoable step named by its string resource.
#pragma once

#include "platform/win/WinDef.h"

class CSGridView;
struct IAttributeSet;
namespace qvo::ctx {
class c_ctx;
}
namespace qvo::tools {
struct CREATE_RESULT;
}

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
// A shape tool's drag made into an object of the type (text art, the text box, else an auto
// shape with the attributes) on the area's root group, as one step; the rectangle comes out of
// the area's view upright, its centre turned and its size scaled. False, and nothing placed, when
// the object cannot be made or the area has no root group.
bool CreateFromShapeCallback(CSGridView& view, const qvo::ctx::c_ctx& ctx, LONG shapeType, IAttributeSet* attributes,
                             const qvo::tools::CREATE_RESULT& result);
// Whether the type is one of text art (24 to 31, 136 to 175).
bool IsTextArtType(LONG shapeType);

} // namespace calcdraw
