/*
 * Feeds mouse and key messages to the scribble and curve tools and checks what they hand to their
 * callback. PathView sets up a view with a 100 by 100 layout area and starts from the free tool; a
 * test then switches to a drawing tool, sends input and reads the result from the Callback. A
 * stroke ends either in done, which moves the curve data into the callback, or in cancelled, so
 * the two counters tell which way it went.
 */
#include "libs/qvow/tools/CurveTools.h"

#include "libs/qvo/layout/LayoutArea.h"
#include "libs/qvo/tests/ToolsTestSupport.h"
#include "libs/qvo/tools/FreeTool.h"
#include "libs/qvow/tests/QvowFixture.h"

#include <vector>

namespace {

using namespace qvo;
using namespace qvo::testing;
using namespace qvo::tools;

// Counts its references from 0 and deletes itself at the last release, so it has to live on the
// heap and be held by a smart pointer.
class Callback : public SCRIBBLE_CALLBACK {
public:
    LONG add_ref() override { return ++refs; }
    LONG release() override
    {
        const LONG n = --refs;
        if (n == 0)
            delete this;
        return n;
    }
    void done(ctx::c_ctx, CURVE_DATA d) override
    {
        ++finished;
        data = std::move(d);
    }
    void cancelled(ctx::c_ctx) override { ++cancels; }
    std::vector<LONG> kinds() const { return std::vector<LONG>(data.kinds.get(), data.kinds.get() + data.count); }
    std::vector<DPoint> points() const
    {
        return std::vector<DPoint>(data.points.get(), data.points.get() + data.count);
    }
    LONG refs = 0;
    int finished = 0, cancels = 0;
    CURVE_DATA data;
};

struct PathView : ToolView {
    TPtr<StubLayout> layout = query<StubLayout>(construct_entity<StubLayout>(&log));
    TPtr<I_layers_manager> manager;
    TPtr<I_layout_area_site> area;
    Callback* cb = new Callback;
    // Keeps the callback alive for the whole test, so cb can still be read after the tool has let
    // go of it.
    smart_pointer<SCRIBBLE_CALLBACK> keep{cb};
    PathView()
    {
        view.remove(ctx::keys::layers_manager);
        manager = create_Layers(view);
        view.put_entity(ctx::keys::layout_site, layout);
        area = create_layout_area(view, layout, false);
        area->set_rects(view, {0, 0, 100, 100}, {0, 0, 100, 100});
        layout->areas.push_back(area);
        switch_to_free(view);
    }
    ~PathView()
    {
        // The layout and the callback's data both hold the area; these references go first, while
        // cb is still alive.
        layout->areas.clear();
        cb->data.area.reset();
    }
};

using CurveTools = qvow_test::ServersTest;

TEST_F(CurveTools, AScribbleOfNMovesHasNPlusOnePoints)
{
    PathView v;
    ASSERT_EQ(switch_to_scribble(v.view, v.keep), ok);
    EXPECT_EQ(v.cursor(), 32515);
    v.send(input::mouse_lbdown, {10, 10});
    for (int i = 1; i <= 5; ++i)
        v.send(input::mouse_move, {10.0 + i, 20.0 + i});
    EXPECT_EQ(v.send(input::mouse_lbup, {30, 40}), handled);
    ASSERT_EQ(v.cb->finished, 1);
    // The press, moves two to five and the release give 1 + 4 + 1 = 6. The first move, to (11,
    // 21), adds no point.
    EXPECT_EQ(v.cb->data.count, 6);
    EXPECT_EQ(v.cb->kinds(), (std::vector<LONG>{0, 1, 1, 1, 1, 1}));
    const std::vector<DPoint> p = v.cb->points();
    // The press, the second to the fifth move, the release.
    EXPECT_EQ(p[0].x, 10.0);
    EXPECT_EQ(p[1].x, 12.0);
    EXPECT_EQ(p[5].x, 30.0);
    EXPECT_EQ(v.cb->data.area->identity(), v.area->identity());
    EXPECT_FALSE(v.has_cursor());
    EXPECT_EQ(v.driver->log, (std::vector<std::string>{"capture 7", "release 7"}));
}

TEST_F(CurveTools, TheRightButtonDrawsTooAndOnlyItsReleaseEnds)
{
    PathView v;
    switch_to_scribble(v.view, v.keep);
    v.send(input::mouse_rbdown, {10, 10});
    v.send(input::mouse_move, {11, 11});
    v.send(input::mouse_move, {12, 12});
    // The stroke began with the right button, so this release does not end it.
    v.send(input::mouse_lbup, {12, 12});
    EXPECT_EQ(v.cb->finished, 0);
    v.send(input::mouse_rbup, {13, 13});
    ASSERT_EQ(v.cb->finished, 1);
    EXPECT_EQ(v.cb->data.count, 3);
}

TEST_F(CurveTools, CurveClicksGiveBezierSegmentsAndADoubleClickFinishesOnce)
{
    PathView v;
    ASSERT_EQ(switch_to_curve(v.view, v.keep), ok);
    v.send(input::mouse_lbdown, {10, 10});
    v.send(input::mouse_lbup, {10, 10}); // a click without moving: four equal points
    v.send(input::mouse_move, {50, 10});
    v.send(input::mouse_lbdown, {50, 10});
    v.send(input::mouse_move, {55, 20}); // starts the drag, sets nothing
    v.send(input::mouse_move, {60, 30});
    v.send(input::mouse_lbup, {60, 30});
    v.send(input::mouse_lbdbl, {60, 30});
    ASSERT_EQ(v.cb->finished, 1);
    // One start and two segments of three points make 7 kinds. The double click ends the path
    // without adding a segment.
    EXPECT_EQ(v.cb->kinds(), (std::vector<LONG>{0, 2, 2, 2, 2, 2, 2}));
    const std::vector<DPoint> p = v.cb->points();
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(p[i].x, 10.0);
    EXPECT_EQ(p[5].x, 60.0); // the dragged handle
    EXPECT_EQ(p[6].x, 50.0); // the end placed before the drag
    // The tool has already finished, so another double click reports nothing.
    v.send(input::mouse_lbdbl, {60, 30});
    EXPECT_EQ(v.cb->finished, 1);
}

TEST_F(CurveTools, EscapeCancelsOutsidePressesStartNothingAndNoSiteFails)
{
    PathView v;
    switch_to_curve(v.view, v.keep);
    // (500, 500) lies outside the area: the press still counts as handled, but no curve starts.
    EXPECT_EQ(v.send(input::mouse_lbdown, {500, 500}), handled);
    v.send(input::mouse_lbdown, {10, 10});
    v.send(input::mouse_move, {20, 20});
    v.send(input::key_ESC);
    EXPECT_EQ(v.cb->cancels, 1);
    EXPECT_EQ(v.cb->finished, 0);
    // A local context has no layout site to draw in.
    EXPECT_EQ(switch_to_scribble(ctx::c_ctx::local(), v.keep), failed);
    EXPECT_EQ(stock_scribble, D_cdesc(u"qvo::tools::stock_scribble"));
    EXPECT_EQ(stock_curve, D_cdesc(u"qvo::tools::stock_curve"));
}

} // namespace
