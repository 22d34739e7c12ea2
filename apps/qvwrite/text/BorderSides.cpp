/*
 * Turns the border group of one paragraph into the strokes to draw. The stored words of each side
 * become a Side, and sides without a visible line drop out. Top and bottom lie outside the
 * paragraph by the group's distance plus the line width; left and right do too, unless a capped
 * margin pulls them in. The paragraph's place in its group decides whether top and bottom appear
 * and how far up and down the side lines run.
 */
#include "apps/qvwrite/text/BorderSides.h"

#include "apps/qvwrite/text/LayoutState.h"

#include <algorithm>

namespace wlayout {

namespace {

constexpr int Left = 1, Right = 2, Top = 4, Bottom = 8;
// Side lines of consecutive paragraphs reach this far up (1 mm), so that they join.
constexpr int JoinOverlap = 10;

struct Side {
    bool drawn = false;
    int width = 0;
    int type = 9;
    int pen = 0;
    COLORREF colour = 0;
};

// values: colour, pen style, line type.
Side SideOf(const BorderGroup& g, int bit, const INT* values)
{
    Side s;
    const FrameLineStyle line = StandardFrameLine(values[2]);
    s.type = values[2];
    // A type outside the table gets width 0 from StandardFrameLine, so the width test drops it
    // just as type 9 is dropped.
    s.drawn = (g.sides & bit) && s.type != 9 && line.width > 0;
    s.width = line.width;
    s.pen = line.pen;
    s.colour = COLORREF(values[0]);
    return s;
}

bool Thick(const Side& s) { return s.type >= 1 && s.type <= 5; }

// Only a thick line uses thick0 and thick1, its two edges in either order; a thin one runs along
// lineY, the outer edge.
void Horizontal(std::vector<BorderStroke>& out, const Side& s, int x0, int x1, int lineY, int thick0, int thick1)
{
    if (Thick(s))
        out.push_back({true, RECT{x0, std::min(thick0, thick1), x1, std::max(thick0, thick1)}, 0, s.colour});
    else
        out.push_back({false, RECT{x0, lineY, x1, lineY}, s.pen, s.colour});
}

void Vertical(std::vector<BorderStroke>& out, const Side& s, int lineX, int inner, int y0, int y1)
{
    if (Thick(s))
        out.push_back({true, RECT{std::min(lineX, inner), y0, std::max(lineX, inner), y1}, 0, s.colour});
    else
        out.push_back({false, RECT{lineX, y1, lineX, y0}, s.pen, s.colour});
}

} // namespace

std::vector<BorderStroke> BorderSideStrokes(const BorderGroup& g, const BorderBox& box)
{
    std::vector<BorderStroke> out;
    const Side top = SideOf(g, Top, g.top), bottom = SideOf(g, Bottom, g.bottom);
    const Side left = SideOf(g, Left, g.left), right = SideOf(g, Right, g.right);
    const int s = g.distance;
    const RECT& p = box.para;
    auto reach = [&](const Side& side) { return side.width + s; };
    // How far a top or bottom line runs past the paragraph: over the side lines, held inside the
    // page's margins where the paragraph meets them.
    auto extensions = [&](int& toLeft, int& toRight) {
        toLeft = (g.sides & Left) ? reach(left) : 0;
        toRight = (g.sides & Right) ? reach(right) : 0;
        if (box.capped && box.leftMargin >= 0)
            toLeft = std::min(toLeft, box.leftMargin);
        if (box.capped && box.rightMargin >= 0)
            toRight = std::min(toRight, box.rightMargin);
    };
    if (top.drawn && box.first) {
        int l = 0, r = 0;
        extensions(l, r);
        const int e = reach(top);
        Horizontal(out, top, p.left - l, p.right + r, p.top - e, p.top - s - top.width, p.top - s);
    }
    if (bottom.drawn && box.last) {
        int l = 0, r = 0;
        extensions(l, r);
        const int e = reach(bottom);
        Horizontal(out, bottom, p.left - l, p.right + r, p.bottom + e, p.bottom + s, p.bottom + s + bottom.width);
    }
    // The side lines climb to the outer edge of the top line only in the group's first paragraph,
    // and drop to the bottom line only in its last, which closes the corners.
    const int up = box.first && (g.sides & Top) ? reach(top) : 0;
    const int down = box.last && (g.sides & Bottom) ? reach(bottom) : 0;
    const int y0 = p.top - up - (box.first ? 0 : JoinOverlap), y1 = p.bottom + down;
    auto sideX = [&](const Side& side, int margin, int& x) {
        const int e = reach(side);
        const bool known = box.capped && margin >= 0;
        // A spacing that fills the margin leaves no room for the line.
        if (known && s >= margin)
            return false;
        // With distance 10 and width 5, e is 15. A margin of 12 sets the line at 12, and a thick
        // one shrinks to the 2 units between 10 and 12.
        x = known && margin < e ? margin : e;
        return true;
    };
    int x = 0;
    if (left.drawn && sideX(left, box.leftMargin, x))
        Vertical(out, left, p.left - x, p.left - s, y0, y1);
    if (right.drawn && sideX(right, box.rightMargin, x))
        Vertical(out, right, p.right + x, p.right + s, y0, y1);
    return out;
}

} // namespace wlayout
