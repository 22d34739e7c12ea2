// Draws slide text without a window: the text with the formats it shows is laid out by Rich
// Edit's text services in the object's box and anchored at its top, middle or bottom.
#pragma once

#include "apps/qvshow/text/RichCtrlHelper.h"
#include "apps/qvshow/text/TextHost.h"

#include <memory>
#include <string>
#include <string_view>

class CPDoc;
class CPSlide;
class CPSlideObject;
class CPText;

// What a drawing shows in place of the stored text: the field's value (none: the stored
// placeholder), or a whole text of its own in the format of the text's start (a footer's).
struct CPShownText {
    std::u16string_view field;
    const std::u16string* whole = nullptr;
};

class CPTextDraw {
public:
    CPTextDraw();
    ~CPTextDraw();
    CPTextDraw(const CPTextDraw&) = delete;
    CPTextDraw& operator=(const CPTextDraw&) = delete;

    // False when the text services cannot be made.
    bool IsReady() const { return m_ready; }
    // A screen's text (the slide view's, the thumbnails', the show's) takes the slide's scale
    // where the DC lays text out at another: a window's pixels stay at their resolution whatever
    // the zoom. Off by default: prints and pictures lay text out at their DC's resolution.
    void SetScaledToSlide(bool on) { m_scaledToSlide = on; }
    // The top of the laid-out text: anchor 0 top, 1 middle, 2 bottom of the box.
    static LONG AnchoredTop(LONG top, LONG bottom, LONG textHeight, int anchor);
    // How far down text laid out with `share` as its first line's spacing moves, in `dc`'s units
    // at the services' `zoom`, so that a first line spaced by a share of its size keeps a fifth
    // of that size under its baseline whatever its face; 0 for a text spaced otherwise.
    static LONG FirstLineSettle(HDC dc, const CPRichCtrlHelper::LineShare& share, double zoom);
    // The zoom the text services apply to a box `width` units wide on `dc` of `extent` HIMETRIC.
    static double SlideZoom(HDC dc, LONG width, LONG extent);
    // Draws the object's text into `dc` within `box` (device units); `scale` is device units
    // per point; empty paragraphs show no bullet. Answers the laid-out height in device units
    // (0 when nothing was drawn).
    LONG DrawObjectText(CPSlideObject* object, HDC dc, const RECT& box, float scale, const CPShownText& shown = {});
    // An empty placeholder's prompt in the style of the placeholder's text, centred vertically
    // for titles, else from the top, at `scale` as above; nothing for an empty prompt.
    LONG DrawPrompt(CPSlideObject* object, std::u16string_view prompt, HDC dc, const RECT& box, bool title,
                    float scale = 0);

private:
    LONG Draw(CPText& text, CPSlideObject* object, HDC dc, const RECT& box, int anchor, float scale,
              const CPShownText& shown = {});
    // How far a text's shadow lies down and right of it, in the DC's pixels (a 24th of the
    // largest size it shadows); 0 when it shows no shadowed character. `partial`: some of the
    // characters it shows are not shadowed.
    static LONG ShadowOffset(const CPText& text, CPSlide* slide, CPDoc* doc, HDC dc, bool& partial);
    // Clips `dc` to the lines' parts that the laid-out shadowed characters take (laid out in
    // `drawBox` on `dc`, `height` tall), moved by (dx, dy); false when none is.
    bool ClipToShadowedCharacters(HDC dc, const RECTL& drawBox, LONG height, LONG dx, LONG dy);
    // The shadow of a shape drawn without fill, which falls from its text: its colour (its
    // opacity mixed into the slide's background) and its offset in the DC's pixels; -1 and no
    // offset for a filled shape or one without a shadow.
    static LONG UnfilledShapesShadow(CPSlideObject* object, const CPSlide& slide, HDC dc, LONG& dx, LONG& dy);
    // The extent of a box `width` units wide on `dc` at `scale` units a point, which zooms the
    // text to the slide's scale where the DC lays text out at another; none where the two agree.
    static SIZEL SlideExtent(HDC dc, LONG width, float scale);

    CPTextHost m_host;
    bool m_scaledToSlide = false;
    std::unique_ptr<CPRichCtrlHelper> m_helper;
    bool m_ready = false;
};
