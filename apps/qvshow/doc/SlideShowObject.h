// What a running slide show lends the slides and slide objects it shows: its mapping from slide
// points to show-window pixels, through which they answer their extent in the show.
#pragma once

#include "apps/qvshow/doc/Settings.h"

struct IPSlideShowObject {
    // Maps a rectangle in slide points into show-window units, in place.
    virtual void MapPageRect(CPRectF& rect) = 0;

protected:
    ~IPSlideShowObject() = default;
};

namespace qvshow {

// The width and height a rectangle of slide points takes in the show: 0 without a show.
int ShowExtent(IPSlideShowObject* show, CPRectF rect, bool height);

} // namespace qvshow
