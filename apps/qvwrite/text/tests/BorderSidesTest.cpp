// Where the sides of a paragraph border group go: closed corners, the page margins that cut
// them in the page's own texts, side lines that join from paragraph to paragraph; and a page
// painted with them.
#include "apps/qvwrite/text/BorderSides.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/document/Section.h"
#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using wlayout::BorderBox;
using wlayout::BorderSideStrokes;
using wlayout::BorderStroke;

namespace {

// Sides of one line type (colour by side) and the spacing.
BorderGroup Group(int sides, int type, int spacing)
{
    BorderGroup g{};
    g.start = 0;
    g.end = 10;
    g.distance = spacing;
    g.sides = sides;
    // Each triple is colour, zero, line type. The colours differ so that a dumped stroke tells its
    // side: 0x11 prints as 17 for the top, 0x22 as 34 for the bottom, 0x33 as 51 for the left,
    // 0x44 as 68 for the right.
    const INT values[4][3] = {{0x11, 0, type}, {0x22, 0, type}, {0x33, 0, type}, {0x44, 0, type}};
    for (int i = 0; i < 3; ++i) {
        g.top[i] = values[0][i];
        g.bottom[i] = values[1][i];
        g.left[i] = values[2][i];
        g.right[i] = values[3][i];
    }
    return g;
}

// Keeps the strokes in the order they come, so the expected strings fix that order (top, bottom,
// left, right) too. For a line the numbers are two end points, which is why a left side may run
// upward, from 988,700 to 988,500.
std::string Dump(const std::vector<BorderStroke>& strokes)
{
    std::string out;
    for (const BorderStroke& s : strokes)
        out += std::string(s.fill ? "fill " : "line ") + std::to_string(s.rect.left) + "," +
               std::to_string(s.rect.top) + "," + std::to_string(s.rect.right) + "," + std::to_string(s.rect.bottom) +
               " #" + std::to_string(s.colour) + ";";
    return out;
}

} // namespace

// Checks the geometry without a document or a device. The side bits are 1 left, 2 right, 4 top and
// 8 bottom, so a group of 5 has its left and top.
TEST(BorderSides, StrokesByTypeSpacingPlaceAndMargins)
{
    const RECT para{1000, 500, 3000, 700};
    auto box = [&](bool first, bool last, int leftMargin, int rightMargin, bool capped) {
        BorderBox b;
        b.para = para;
        b.first = first;
        b.last = last;
        // A margin of -1 sets no limit: the type 5 side then starts at 1000 - 25 = 975, where a
        // margin of 20 cuts it at 980.
        b.leftMargin = leftMargin;
        b.rightMargin = rightMargin;
        // With this off the margins don't count: a spacing of 100 against a margin of 100 still
        // gives a side from 885 to 900 instead of none.
        b.capped = capped;
        return b;
    };
    // A paragraph that is neither first nor last gets just its left and right lines, drawn up to
    // 500 - 10 = 490 to bridge the gap above. Type 0 counts as 2 wide, so at a spacing of 10 those
    // lines stand at 1000 - 12 = 988.
    const struct Case {
        const char* name;
        BorderGroup group;
        BorderBox box;
        std::string strokes;
    } cases[] = {
        // Type 5 is 15 wide: with a spacing of 10 the lines stand 25 out and meet at the corners.
        {"four thick sides close their corners", Group(15, 5, 10), box(true, true, 500, 500, true),
         "fill 975,475,3025,490 #17;fill 975,710,3025,725 #34;fill 975,475,990,725 #51;fill 3010,475,3025,725 #68;"},
        {"a thin line stands its width and spacing out", Group(4, 0, 10), box(true, true, 500, 500, true),
         "line 1000,488,3000,488 #17;"},
        {"dashed sides are one-pixel lines", Group(1, 6, 10), box(true, true, 500, 500, true),
         "line 988,700,988,500 #51;"},
        {"type 9 draws nothing", Group(15, 9, 10), box(true, true, 500, 500, true), ""},
        {"a spacing as wide as the margin leaves out the side", Group(1, 5, 100), box(true, true, 100, 100, true), ""},
        {"a cell has no margins to keep", Group(1, 5, 100), box(true, true, 100, 100, false),
         "fill 885,500,900,700 #51;"},
        {"a narrow margin holds the side and the top's run", Group(5, 5, 10), box(true, true, 20, 500, true),
         "fill 980,475,3000,490 #17;fill 980,475,990,700 #51;"},
        {"an inner column is not held", Group(5, 5, 10), box(true, true, -1, 500, true),
         "fill 975,475,3000,490 #17;fill 975,475,990,700 #51;"},
        {"a middle paragraph's side reaches 1 mm up to the one above", Group(15, 0, 10), box(false, false, 500, 500, true),
         "line 988,700,988,490 #51;line 3012,700,3012,490 #68;"},
        {"the last paragraph takes the bottom", Group(15, 0, 10), box(false, true, 500, 500, true),
         "line 988,712,3012,712 #34;line 988,712,988,490 #51;line 3012,712,3012,490 #68;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Dump(BorderSideStrokes(c.group, c.box)), c.strokes) << c.name;
}

namespace {

class BorderPainting : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        doc = new CWDocument;
        doc->recordUndo = 0;
        body = doc->GetMainBody();
        body->InsertText(0, u"aa\rbb\rcc", nullptr, FALSE);
    }
    void TearDown() override
    {
        doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

} // namespace

TEST_F(BorderPainting, ThickSidesMeetAtTheCornersOnThePage)
{
    // Red sides of type 5 (1.5 mm) at 1 mm from the first two paragraphs.
    std::array<INT, 12> sides{};
    for (int i = 0; i < 4; ++i) {
        sides[size_t(i * 3)] = INT(RGB(255, 0, 0));
        sides[size_t(i * 3 + 2)] = 5;
    }
    // Bit 32 sets the sides as given instead of toggling them. The range ends at 5, inside the
    // second paragraph, so the third stays without a border.
    body->SetParaBorder(0, 32 + 15, sides.data(), 10, 5, FALSE);
    body->ReformatAll();
    const PageFormat& f = doc->GetSection(0).Effective();
    const int left = f.w[4], top = f.w[5];
    // Two document units a pixel, y upward as the page draws itself.
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    // At two units a pixel this covers 2100 by 2970 units, an A4 page in tenths of a millimetre.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 1050, 1485);
    // Kept to be selected back at the end, since a bitmap can't be deleted while a device context
    // holds it.
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    // Filled before the mapping mode changes, so the rectangle is in pixels and covers the whole
    // bitmap.
    RECT all{0, 0, 1050, 1485};
    ::FillRect(dc, &all, HBRUSH(::GetStockObject(WHITE_BRUSH)));
    ::SetMapMode(dc, MM_ANISOTROPIC);
    ::SetWindowExtEx(dc, 2, 2, nullptr);
    ::SetViewportExtEx(dc, 1, -1, nullptr);
    doc->DrawPage(dc, 0);
    ::SetMapMode(dc, MM_TEXT);
    auto at = [&](int x, int y) { return ::GetPixel(dc, x / 2, y / 2); };
    // The side stands 25 out (width and spacing), the top over it: a closed corner.
    EXPECT_EQ(at(left - 22, top + 40), RGB(255, 0, 0)) << "left side";
    EXPECT_EQ(at(left - 22, top - 22), RGB(255, 0, 0)) << "corner";
    EXPECT_EQ(at(left + 200, top - 18), RGB(255, 0, 0)) << "top side";
    // The red band runs from 10 to 25 units out. An offset of 5 falls in the gap before it, while
    // 18 and 22 fall inside it with room for the rounding to pixels.
    EXPECT_EQ(at(left - 5, top + 40), RGB(255, 255, 255)) << "the spacing";
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
}
