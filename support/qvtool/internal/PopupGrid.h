// A popup bar that holds colour swatches or a gallery of pictures, shown on the display as the
// grid it is: its buttons as rows, its galleries and colour selectors drawn by themselves, a tip
// naming the swatch under the pointer, the arrows moving over the swatches, Enter choosing.
#pragma once

class CWnd;
class CXTPControl;
class CXTPPopupBar;

namespace qvtool {

struct GridChoice {
    CXTPControl* control = nullptr;
    int item = -1; // the gallery item or colour swatch chosen; -1 for a button
};

// True when the bar holds a colour selector or a gallery whose items are pictures (no captions).
bool ShowsAsGrid(CXTPPopupBar* bar);
// Shows the bar at the screen point until the user chooses or leaves it; false when nothing was
// chosen (or no window could be made).
bool TrackGrid(CXTPPopupBar* bar, int x, int y, CWnd* owner, GridChoice& choice);

} // namespace qvtool
