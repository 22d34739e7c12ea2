#include "servers/qvchart/model/LayoutObject.h"

#include <gtest/gtest.h>

#include <array>

using namespace qvchart;

namespace {

std::array<double, 4> RectOf(const CLayoutObject& o) { return {o.GetRect(0), o.GetRect(1), o.GetRect(2), o.GetRect(3)}; }

// A manager that counts the times it was asked to place its children.
class CountingManager : public CLayoutManager {
public:
    void Layout(float l, float t, float r, float b) override
    {
        ++layouts;
        CLayoutManager::Layout(l, t, r, b);
    }
    int layouts = 0;
};

TEST(Layout, ManagerRulesScaleFarSidesWithTheExtent)
{
    const float W = 400, H = 300;
    CLayoutManager top;
    top.SetSpec(0, 0, W, H);
    CountingManager plot;
    plot.SetFlags(kManagerLayoutRules);
    plot.SetSpec(0.1f * W, 0.1f * H, -0.2f * W, -0.1f * H);
    CLayoutObject text;
    text.SetFlags(kTextLayoutRules);
    text.SetSpec(10, 10, -10, -10);
    plot.AddChild(&text);
    top.AddChild(&plot);
    top.Layout(0, 0, 800, 600);
    auto r = RectOf(plot);
    EXPECT_FLOAT_EQ(r[0], 40);
    EXPECT_FLOAT_EQ(r[1], 30);
    EXPECT_FLOAT_EQ(r[2], 0.8 * 800);
    EXPECT_FLOAT_EQ(r[3], 0.9 * 600);
    // The plot placed its own child in the same pass, against its own reference values:
    // right 640 + (-10) * 640 / (-80), bottom 540 + (-10) * 540 / (-30).
    EXPECT_EQ(plot.layouts, 1);
    EXPECT_EQ(RectOf(text), (std::array<double, 4>{50, 40, 720, 720}));
}

TEST(Layout, RuleCases)
{
    struct Case {
        uint32_t rules;
        std::array<float, 4> sides;
        std::array<double, 4> expected;
    };
    // Manager: reference {0, 0, 200, 100}, rectangle {10, 20, 410, 220}.
    const Case cases[] = {
        // Rule 0: every edge is the manager's left plus the offset.
        {0u, {1, 2, 3, 4}, {11, 12, 13, 14}},
        // Proportional against a zero reference value acts as absolute.
        {0x01030507u, {5, 5, -5, -5}, {15, 25, 410 - 5.0 * 410 / 200, 220 - 5.0 * 220 / 100}},
        // Clamp: pushed into the manager's rectangle; an edge on the limit stays.
        {0x10121416u, {-30, 0, 50, 5}, {10, 20, 410, 220}},
    };
    for (const Case& c : cases) {
        CLayoutManager m;
        m.SetSpec(0, 0, 200, 100);
        CLayoutObject child;
        child.SetFlags(c.rules);
        child.SetSpec(c.sides[0], c.sides[1], c.sides[2], c.sides[3]);
        m.AddChild(&child);
        m.Layout(10, 20, 410, 220);
        auto r = RectOf(child);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(r[i], c.expected[i]) << std::hex << c.rules << " side " << i;
    }
}

TEST(Layout, OwnRectangleProportionalSidesScaleByTheOwnReference)
{
    CLayoutManager m;
    CLayoutObject child;
    child.SetFlags(0x09090909u); // proportional, measured from its own left edge
    child.SetSpec(1, 2, 3, 4);
    child.SetRect(100, 0, 0, 0);
    m.AddChild(&child);
    m.Layout(0, 0, 50, 50);
    // R + s * R / S with R = 100 and S = 1.
    EXPECT_EQ(RectOf(child), (std::array<double, 4>{200, 300, 400, 500}));
}

TEST(Layout, OutOfRangeSidesAndTextObjectsStayFlat)
{
    CLayoutObject o;
    EXPECT_EQ(o.GetRect(4), -1.0);
    EXPECT_EQ(o.GetSpec(-1), -1.0);
    CLayoutManager m;
    CountingManager notLaidOut; // rule word without bit 7: only its rectangle is set
    notLaidOut.SetFlags(kTextLayoutRules);
    m.AddChild(&notLaidOut);
    m.Layout(0, 0, 10, 10);
    EXPECT_EQ(notLaidOut.layouts, 0);
    m.ClearChildren();
    EXPECT_EQ(m.ChildCount(), 0u);
}

} // namespace
