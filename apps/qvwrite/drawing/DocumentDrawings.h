// The drawing objects of a word-processor document in its native file (the "DGS" stream of
// Escher records beside the text) and on its printed pages.
#pragma once

#include "libs/qvo/core/TPtr.h"
#include "platform/win/WinDef.h"

#include <optional>

class CTextBody;
class CWDocument;
class GFieldAnchor;
struct IStorage;
namespace qvo::ctx {
class c_ctx;
}

namespace wdraw {

inline constexpr const char16_t* DrawingStreamName = u"DGS";

// Places a new drawing object at pos of the body with a placeholder of that mode and registers
// it with its page's group; null when the object has no properties.
GFieldAnchor* InsertDrawingObject(CTextBody& body, int pos, qvo::TPtr<qvo::I_entity> object, INT mode);

// The top on its page (0.1 mm) of the paragraph of body holding pos, where it is drawn: its
// offset below the first line of its chain frame, from where that frame's lines are drawn. None
// while the paragraph has no laid-out line in a frame.
std::optional<INT> ParagraphTopOnPage(CTextBody& body, int pos);

// Writes every page and frame group in page order, each bottom first; no stream when the
// document has no drawing objects. FALSE when the records cannot be written.
[[nodiscard]] BOOL SaveDrawings(CWDocument& document, IStorage* storage);
// Loads the stream (none: nothing to do), binds every pending anchor by its node identity and
// restores each page's stacking order. FALSE when the stream is damaged or unreadable.
// unbound counts anchors whose object the stream did not hold (they take state 4); any
// tells whether the document has anchors.
[[nodiscard]] BOOL LoadDrawings(CWDocument& document, IStorage* storage, int& unbound, bool& any);
// Re-registers every anchor of the main text with the page group of its page (after layout).
void AttachAnchorsToPages(CWDocument& document);
// An anchor in the text joins the group of the page its text is on when it is new or its text
// moved it (onto another page, or to pages made anew); the others stay where they are. Every
// page drawing does this first: otherwise an object stays drawn on the page it was placed on
// before the text was laid out.
void AttachMovedAnchors(CWDocument& document, const qvo::ctx::c_ctx& ctx);
// The same for what one page shows, without walking the main text's other pages: its anchors
// whose text is on the page or whose object its group holds, and the anchors of the other
// bodies. A page out of range finds no main-text anchors.
void AttachMovedAnchors(CWDocument& document, const qvo::ctx::c_ctx& ctx, int page);
// Before the page's text is drawn (after the page's moved anchors are attached): the paint rectangles of the page's frames (main text, and the
// header and footer when shown), so that in-line objects find their place. After it: the
// objects of those frames over the text. dc is in MM_LOMETRIC with the page's top-left corner
// at the origin.
void BeginPageDrawing(CWDocument& document, HDC dc, int page, INT width, INT height, BOOL header, BOOL footer);
void DrawPageObjects(CWDocument& document, HDC dc, int page, INT width, INT height, BOOL header, BOOL footer);

} // namespace wdraw
