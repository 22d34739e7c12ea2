// Creators of ready-to-insert drawing objects: a shell with its shape stub, its decorators
// and its anchor. The caller inserts the object where it belongs.
#pragma once

#include "libs/qvo/objects/ObjectInterfaces.h"

struct IUnknown;

namespace qvo::zoo {

// A picture of the image pool (kept by the stub as its picture id) in the picture style.
// Empty when the stub or a decorator cannot be made.
TPtr<I_the_object> create_image(ctx::c_ctx ctx, const TDRect<double>& rect, ULONG image);
// A picture frame in the given style (0: the shape style). Empty on failure.
TPtr<I_the_object> create_pic_frame(ctx::c_ctx ctx, const TDRect<double>& rect, LONG style);

// A curve through the points; kinds: 0 starts a subpath, 1 a straight segment, 2 a cubic
// segment over this and the next two points. The rectangle holds the origin and every point
// but the first. Segments before a start, and a cubic segment short of points, are skipped.
TPtr<I_the_object> create_curve(ctx::c_ctx ctx, UINT count, const TDPoint<double>* points, const LONG* kinds,
                                TComPtr<IUnknown> attributes);
// An auto shape of the preset kind with the attributes over the shape style, and an empty text.
TPtr<I_the_object> create_autoshape(ctx::c_ctx ctx, const TDRect<double>& rect, LONG kind,
                                    TComPtr<IUnknown> attributes);
// An existing drawing in the style; empty when the holder gives no drawing.
TPtr<I_the_object> create_autoshape(ctx::c_ctx ctx, const TDRect<double>& rect, TComPtr<IUnknown> drawing,
                                    LONG style);
// Empty for a null text.
TPtr<I_the_object> create_text_art(ctx::c_ctx ctx, const TDRect<double>& rect, LONG kind, const WCHAR* text);
// A null text is empty.
TPtr<I_the_object> create_text_box(ctx::c_ctx ctx, const TDRect<double>& rect, const WCHAR* text);
// A text box with a light yellow fill and a shadow at (6, 6).
TPtr<I_the_object> create_text_note(ctx::c_ctx ctx, const TDRect<double>& rect, const WCHAR* text);

} // namespace qvo::zoo
