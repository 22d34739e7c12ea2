/*
 * Drives the border page without a window: build a format, load it with a mask of mixed
 * attributes, activate the page, click, then write the outer or inner borders into a fresh or
 * prepared format and check its flags and packed bits. Tables are set up first wherever formats
 * are loaded. The last test checks the static sizing helpers alone.
 */
#include "apps/qvcalc/formatdlg/BorderPage.h"

#include "apps/qvcalc/model/tests/ModelTesting.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using P = CSBorderPage;

// A format whose given sides (0 left .. 3 bottom) carry a style and a colour.
CSFormat Edges(const std::vector<std::array<int, 3>>& sides)
{
    CSFormat f;
    for (const auto& [side, style, colour] : sides) {
        // Bit 0x200 marks the left style as set and 0x2000 its colour; the following sides use the
        // next bits up, so side 1 gives 0x400 and 0x4000.
        f.Record().flags |= (0x200u | 0x2000u) << side;
        // One byte per side, style in the low three bits and colour from bit 3: {1, 2, 2} becomes
        // 0x200 | 0x1000 = 0x1200.
        f.Record().borders |= DWORD(style) << (8 * side) | DWORD(colour) << (8 * side + 3);
    }
    return f;
}

} // namespace

TEST(BorderPage, MixedEdgeStaysUnchangedUntilTouched)
{
    calctest::FormatTables tables;
    P page;
    // The mask names the left style and colour as mixed, so the left style 1 loaded here must not
    // show.
    page.LoadFromFormat(Edges({{0, 1, 2}, {1, 2, 2}}), 0x200 | 0x2000);
    EXPECT_EQ(page.GetStyle(P::kLeft), CSBORDER_UNCHANGED);
    // The left flag is set beforehand, so the check below proves that writing clears it, not
    // merely that it leaves it alone.
    CSFormat result = Edges({{0, 3, 4}});
    page.Activate();
    page.WriteOuterToFormat(result);
    EXPECT_FALSE(result.Record().IsSet(0x200)); // the cells keep their own left edge
    EXPECT_TRUE(result.Record().IsSet(0x400));
    EXPECT_EQ(result.Record().GetBorderStyle(1), 2);

    // Cycling the mixed edge: current style, off, unchanged again.
    page.ClickStyle(2);
    page.ClickEdge(P::kLeft);
    EXPECT_EQ(page.GetStyle(P::kLeft), 2);
    EXPECT_EQ(page.GetSelectedEdge(), P::kLeft);
    page.ClickEdge(P::kLeft);
    EXPECT_EQ(page.GetStyle(P::kLeft), 0);
    page.ClickEdge(P::kLeft);
    EXPECT_EQ(page.GetStyle(P::kLeft), CSBORDER_UNCHANGED);
    EXPECT_EQ(page.GetSelectedEdge(), -1);
}

TEST(BorderPage, ANewColourTakesOverInsteadOfSwitchingOff)
{
    calctest::FormatTables tables;
    P page;
    page.LoadFromFormat(Edges({{0, 2, 3}}), 0);
    page.Activate();
    EXPECT_EQ(page.GetCurrentStyle(), 2);
    EXPECT_EQ(page.GetCurrentColour(), 3);
    page.ChooseColour(5);
    // The edge already has the current style 2 and differs only in colour, 3 against 5. The next
    // click finds both equal and switches it off.
    page.ClickEdge(P::kLeft);
    EXPECT_EQ(page.GetStyle(P::kLeft), 2);
    EXPECT_EQ(page.GetColour(P::kLeft), 5);
    page.ClickEdge(P::kLeft);
    EXPECT_EQ(page.GetStyle(P::kLeft), 0);
}

TEST(BorderPage, OpeningStyleIsTheOneAllEdgesShare)
{
    calctest::FormatTables tables;
    struct Case {
        CSFormat format;
        int style, colour;
    };
    const std::vector<Case> cases{
        {Edges({{0, 2, 4}, {1, 2, 4}, {2, 2, 4}, {3, 2, 4}}), 2, 4},
        {Edges({{0, 1, 4}, {2, 3, 6}}), 0, 16 - 16}, // differing colours give automatic, shown as 0
        {CSFormat(), 0, 0},
    };
    for (const Case& c : cases) {
        P page;
        page.LoadFromFormat(c.format, 0);
        page.Activate();
        EXPECT_EQ(page.GetCurrentStyle(), c.style);
        EXPECT_EQ(page.GetCurrentColour(), c.colour);
    }
}

TEST(BorderPage, InnerLinesGoOnlyIntoTheInnerFormatWithTheirDoubleLines)
{
    calctest::FormatTables tables;
    P page;
    page.LoadFromFormat(CSFormat(), 0);
    page.Activate();
    page.ClickStyle(1);
    page.ClickEdge(P::kInner);
    page.ToggleAllDouble();
    CSFormat result, inner;
    page.WriteOuterToFormat(result);
    page.WriteInnerToFormat(inner);
    for (int side = 0; side < 4; ++side) {
        EXPECT_TRUE(inner.Record().IsSet(0x200u << side));
        EXPECT_EQ(inner.Record().GetBorderStyle(side), 1);
        EXPECT_TRUE(inner.Record().IsDoubleLine(side));
        EXPECT_EQ(result.Record().GetBorderStyle(side), 0);
    }
    // Clicking the inner button again switches the lines off.
    page.ClickEdge(P::kInner);
    // A fresh format, so the styles written into the other one cannot linger.
    CSFormat none;
    page.WriteInnerToFormat(none);
    // The mask keeps just the three style bits of each side; colour and double-line bits may
    // remain.
    EXPECT_EQ(none.Record().borders & 0x07070707u, 0u);
}

TEST(BorderPage, SampleLengthsAndWidths)
{
    EXPECT_EQ(P::SampleLength(40), 32);
    EXPECT_EQ(P::SampleLength(43), 40);
    EXPECT_EQ(P::SampleLength(8), 0);
    // Styles 4 to 7 are as thin as style 1; 0 and 8, which is past the three-bit range, have no
    // width.
    const std::vector<int> widths{0, 1, 2, 3, 1, 1, 1, 1, 0};
    for (int s = 0; s <= 8; ++s)
        EXPECT_EQ(P::LineWidth(s), widths[size_t(s)]) << s;
}
