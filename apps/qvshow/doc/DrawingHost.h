// What a drawing target offers the slides drawn into it (the graphics object's user data): the
// text renderer of the target and the kind of target.
#pragma once

class CPSlideObject;
class CPTextDraw;

struct IPDrawingOperationHost {
    // Null when the target draws no text.
    virtual CPTextDraw* CreateTextDraw() = 0;
    // 2: rendering into an image.
    virtual int GetTargetKind() = 0;
    // The object's text is drawn by an editor over the target, not by the slide.
    virtual bool HidesTextOf(const CPSlideObject*) { return false; }

protected:
    ~IPDrawingOperationHost() = default;
};
