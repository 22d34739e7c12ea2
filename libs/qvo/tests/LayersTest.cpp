/*
 * Checks how the layers manager and its kinds of layer order drawing, answer hits and collect
 * items, mostly by reading a shared log. LayersView builds the contexts, registers a factory for a
 * recording graphics wrapper and creates the manager. The wrapper, the items and the areas append
 * to the same log, so the order of its lines is the order of the calls. They reach it through
 * plain pointers, so the LayersView must outlive them. Drawing tests add items first, clear the
 * log of the set_layer lines that this leaves, then draw and compare.
 */
#include "libs/qvo/ctx/LateBinding.h"
#include "libs/qvo/layers/LayerInterfaces.h"
#include "libs/qvo/layout/Layout.h"
#include "libs/qvo/layout/SignalBus.h"
#include "libs/qvo/objects/Canvas.h"
#include "libs/qvo/objects/TheObject.h"
#include "libs/qvo/tests/ObjectsTestSupport.h"

#include <gtest/gtest.h>

namespace qvo {
namespace {

using namespace qvo::testing;

// A layer item that draws a line into the log and is hit inside its rectangle.
class Item : public O_entity_root, public I_layer_item, public I_hit_test, public I_draw, public I_tracker {
public:
    // The log is borrowed and written to without a check in set_layer, so it must not be null.
    result32 final_construct(std::string name, DRect r, std::vector<std::string>* log)
    {
        m_name = std::move(name);
        m_rect = r;
        m_log = log;
        return ok;
    }
    TPtr<I_layer> get_layer(ctx::c_ctx) override { return m_layer; }
    // The log line lets a test count attachments: adding an item twice must leave a single line.
    result32 set_layer(ctx::c_ctx, TPtr<I_layer> layer) override
    {
        m_layer = layer;
        m_log->push_back(m_name + ".set_layer");
        return ok;
    }
    result32 remove_from_layer(ctx::c_ctx) override { return ok; }
    // The point is kept before the test is made, so even a miss shows which coordinates the layer
    // passed down after its own mapping.
    bool is_hit(ctx::c_ctx, const DPoint& p) override
    {
        last_point = p;
        return point_in_rect(m_rect, p);
    }
    // Answers a number instead of the item, so a test can tell whether a layer passes on this
    // answer or puts the item itself in its place. A miss is an empty variant.
    c_variant hit_object(ctx::c_ctx c, const DPoint& p) override
    {
        return is_hit(c, p) ? c_variant::make<LONG>(m_tag) : c_variant();
    }
    DRect get_aabounds(ctx::c_ctx) override { return m_rect; }
    result32 draw(ctx::c_ctx ctx) override
    {
        log_to(ctx, m_log, "draw " + m_name);
        return ok;
    }
    // Tracker: only the tracked object matters here.
    TPtr<I_trackable> trackable(ctx::c_ctx) override { return tracked; }
    TPtr<I_layout_area> layout_area(ctx::c_ctx) override { return {}; }
    TPtr<I_entity> create_mirage(ctx::c_ctx) override { return {}; }
    result32 commit_pose(ctx::c_ctx, TPtr<I_entity>) override { return not_implemented; }
    c_variant value_of(ctx::c_ctx, LONG) override { return {}; }
    c_variant info(ctx::c_ctx) override { return {}; }
    result32 set_layout(ctx::c_ctx, TPtr<I_layout>) override { return not_implemented; }
    result32 show_handles(ctx::c_ctx) override { return ok; }
    result32 hide_handles(ctx::c_ctx) override { return ok; }
    result32 reset(ctx::c_ctx) override { return ok; }
    result32 set_layout_area(ctx::c_ctx, TPtr<I_layout_area>) override { return ok; }
    void update_handles(ctx::c_ctx) override {}
    result32 show_hint(ctx::c_ctx) override { return ok; }
    result32 hide_hint(ctx::c_ctx) override { return ok; }

    std::string m_name;
    DRect m_rect{};
    LONG m_tag = 0;
    std::vector<std::string>* m_log = nullptr;
    TPtr<I_layer> m_layer;
    // Empty unless a test sets it; the sorting test uses it to tie an item to an object in the
    // root group.
    TPtr<I_trackable> tracked;
    DPoint last_point{};
};

// A layout area with a scaling mapping and a root group whose render logs.
class Area : public O_entity_root, public I_layout_area {
public:
    // The mapping is given separately from the two fixed rectangles, and transform answers it
    // alone. A test can therefore scale or shift points without changing the bounds.
    result32 final_construct(D_rotation mapping, std::vector<std::string>* log)
    {
        m_mapping = mapping;
        m_log = log;
        return ok;
    }
    D_rotation transform(ctx::c_ctx) override { return m_mapping; }
    TDRect<double> view_rect() override { return {0, 0, 500, 400}; }
    TDRect<double> document_rect() override { return {0, 0, 250, 200}; }
    // Compares with the view rectangle, so the point is expected in view coordinates and is not
    // mapped.
    bool is_hit(ctx::c_ctx, const TDPoint<double>& p) override { return point_in_rect(view_rect(), p); }
    TPtr<I_layer> content_layer() override { return {}; }
    TPtr<I_layer> handles_layer() override { return {}; }
    TPtr<I_root_group> root_group() override { return group; }
    // Leaves only a log line and sets no mapping on the wrapper, which is why area layers show up
    // in the logs without "scale" and "mapping" lines.
    result32 prepare_gfx(ctx::c_ctx ctx) override
    {
        log_to(ctx, m_log, "prepare area");
        return ok;
    }
    TPtr<I_layout_area_view_filter> view_filter() override { return {}; }
    D_rotation m_mapping;
    std::vector<std::string>* m_log = nullptr;
    TPtr<I_root_group> group;
};

// The factory gets no argument but the context, so the log reaches it through this global. Each
// new LayersView points it at its own log.
std::vector<std::string>* g_gfx_log = nullptr;
TPtr<gfx::I_old_gfx> make_recording_gfx(ctx::c_ctx)
{
    return recording_gfx(g_gfx_log);
}

// The log is declared first and so destroyed last, after the manager and the areas that may still
// point to it.
struct LayersView {
    std::vector<std::string> log;
    ctx::c_ctx root = ctx::c_ctx::root_at(3);
    ctx::c_ctx view = ctx::c_ctx::sub_of(root, 6);
    TPtr<I_layers_manager> manager;
    LayersView()
    {
        g_gfx_log = &log;
        setup_late_binding(root, 3);
        // One static descriptor serves all the fixtures, because the function it names reads
        // g_gfx_log at the time of the call.
        static const proc_desc desc{names::shared_create_old_gfx, u"creates gfx::X_old_gfx wrapper",
                                    reinterpret_cast<void*>(&make_recording_gfx)};
        proc_pool_of(root)->register_proc(root, &desc);
        manager = create_Layers(view);
    }
    // The default empty rectangle is for items that are only drawn; hit tests pass a rectangle,
    // and a tag where the answer is a number.
    TPtr<Item> item(const char* name, DRect r = {}, LONG tag = 0)
    {
        TPtr<Item> i = query<Item>(construct_entity<Item>(std::string(name), r, &log));
        i->m_tag = tag;
        return i;
    }
    // True makes a content layer, which the tests put in the render list; false makes a handles
    // layer for the draw list.
    TPtr<I_layer> area_layer(bool content, D_rotation mapping = {})
    {
        TPtr<I_layout_area> area = create_entity<I_layout_area, Area>(mapping, &log);
        areas.push_back(area);
        return content ? create_content_area_layer(view, area) : create_handles_area_layer(view, area);
    }
    ctx::c_ctx drawing_call()
    {
        ctx::c_ctx call = ctx::c_ctx::method(view);
        // The 5 is a marker that comes back in the log as "bind 5", which proves that the device
        // context of the call reached the wrapper.
        call.put_value<void*>(ctx::keys::device_context, reinterpret_cast<void*>(INT_PTR{5}));
        return call;
    }
    std::vector<TPtr<I_layout_area>> areas; // the layers observe their areas without counting
};

TEST(LayersManager, StoresItselfAndHasThreeFixedLayers)
{
    LayersView v;
    ASSERT_TRUE(v.manager);
    // Creating the manager also puts it into the view's context, where other code can find it by
    // key.
    EXPECT_EQ(v.view.entity<I_layers_manager>(ctx::keys::layers_manager).get(), v.manager.get());
    EXPECT_FALSE(v.manager->get_empty_layer(v.view));
    TPtr<I_layer> front = v.manager->get_front_layer(v.view), back = v.manager->get_back_layer(v.view);
    ASSERT_TRUE(front && back && v.manager->get_content_layer(v.view));
    EXPECT_NE(front.get(), back.get());
    auto* x = dynamic_cast<gfx::I_render_x*>(v.manager.get());
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->x_op1(v.view, 0), not_implemented);
    EXPECT_EQ(query<signals::I_listener>(v.manager)->on_signal(v.view, 1, 0), ok);
}

TEST(LayersManager, DrawsBackThenDrawListThenFront)
{
    LayersView v;
    v.manager->get_front_layer(v.view)->add_item(v.view, v.item("front"));
    v.manager->get_back_layer(v.view)->add_item(v.view, v.item("back"));
    TPtr<I_layer> h1 = v.area_layer(false), h2 = v.area_layer(false);
    h1->add_item(v.view, v.item("handle1"));
    h2->add_item(v.view, v.item("handle2"));
    // The order is h2, h1, h2 again. The repeated add must neither draw the layer twice nor move
    // it behind h1.
    v.manager->add_draw_layer(v.view, h2);
    v.manager->add_draw_layer(v.view, h1);
    v.manager->add_draw_layer(v.view, h2);
    v.log.clear();
    query<I_draw>(v.manager)->draw(v.drawing_call());
    // The wrapper is bound once for the whole pass. The front layer sets scale and mapping anew,
    // because the area layers before it have prepared the wrapper for themselves.
    EXPECT_EQ(v.log, (std::vector<std::string>{"bind 5", "scale 1.000000",
                                               "mapping (0,0,1000,1000)(0,0,1000,1000)", "draw back",
                                               "prepare area", "draw handle2", "prepare area", "draw handle1",
                                               "scale 1.000000", "mapping (0,0,1000,1000)(0,0,1000,1000)",
                                               "draw front"}));
    v.log.clear();
    v.manager->remove_draw_layer(v.view, h2);
    // One removal is enough even though the layer was added twice, and removing an absent layer
    // must do no harm to the rest.
    v.manager->remove_draw_layer(v.view, h2);
    query<I_draw>(v.manager)->draw(v.drawing_call());
    EXPECT_EQ(std::count(v.log.begin(), v.log.end(), "draw handle2"), 0);
    EXPECT_EQ(std::count(v.log.begin(), v.log.end(), "draw handle1"), 1);
}

TEST(LayersManager, RenderPassesTheWrapperInACallContext)
{
    LayersView v;
    TPtr<I_layer> content = v.area_layer(true);
    v.manager->add_render_layer(v.view, content);
    v.log.clear();
    query<I_render>(v.manager)->render(v.drawing_call());
    EXPECT_EQ(v.log, (std::vector<std::string>{"bind 5", "prepare area"}));
    // The wrapper lives in the context of the call only; left in the view, it could be picked up
    // by later calls.
    EXPECT_EQ(v.view.get_raw(ctx::keys::old_gfx).status(), not_found);
    v.log.clear();
    // Called with the view itself instead of a drawing call. The wrapper is queried last, after
    // the layer has been prepared; the logged argument is the smallest value of a 32-bit LONG.
    EXPECT_EQ(query<I_special_render>(v.manager)->special_render(v.view), 77);
    EXPECT_EQ(v.log, (std::vector<std::string>{"bind -1", "prepare area", "query -2147483648"}));
}

TEST(LayersManager, HitTestsTopFirst)
{
    LayersView v;
    // Nothing under the point is a normal answer: an empty variant whose status is ok, not an
    // error.
    EXPECT_TRUE(query<I_hit_test>(v.manager)->hit_object(v.view, {1, 1}).is_empty());
    EXPECT_EQ(query<I_hit_test>(v.manager)->hit_object(v.view, {1, 1}).status(), ok);
    EXPECT_FALSE(query<I_hit_test>(v.manager)->is_hit(v.view, {1, 1}));

    // The four rectangles are nested at the origin with sides 100, 50, 20 and 10. Each later point
    // leaves the smallest one behind: (5,5) is in all four, (15,15) in three, (30,30) in two and
    // (70,70) in r1 alone. The answers show the order front layer, draw list, then render list
    // from the last added.
    TPtr<I_layer> render1 = v.area_layer(true), render2 = v.area_layer(true), drawn = v.area_layer(false);
    render1->add_item(v.view, v.item("r1", {0, 0, 100, 100}, 1));
    render2->add_item(v.view, v.item("r2", {0, 0, 50, 50}, 2));
    TPtr<Item> handle = v.item("h", {0, 0, 20, 20});
    drawn->add_item(v.view, handle);
    TPtr<Item> front = v.item("front", {0, 0, 10, 10});
    v.manager->add_render_layer(v.view, render1);
    v.manager->add_render_layer(v.view, render2);
    v.manager->add_draw_layer(v.view, drawn);
    v.manager->get_front_layer(v.view)->add_item(v.view, front);
    TPtr<I_hit_test> hit = query<I_hit_test>(v.manager);
    // The front and handles layers answer with the item itself, while the render layers pass on
    // the item's tag. Items are compared by identity, as pointers to different interfaces of one
    // object may differ.
    EXPECT_EQ(hit->hit_object(v.view, {5, 5}).entity<I_entity>()->identity(), front->identity());
    EXPECT_EQ(hit->hit_object(v.view, {15, 15}).entity<I_entity>()->identity(), handle->identity());
    EXPECT_EQ(hit->hit_object(v.view, {30, 30}).get<LONG>(), 2);
    EXPECT_EQ(hit->hit_object(v.view, {70, 70}).get<LONG>(), 1);
    EXPECT_TRUE(hit->is_hit(v.view, {70, 70}));
    EXPECT_FALSE(hit->is_hit(v.view, {170, 70}));
}

TEST(ContentAreaLayer, MapsThePointAndAsksItemsTopFirst)
{
    LayersView v;
    // The mapping doubles, and hit testing goes backwards through it: the view point (10,10)
    // becomes (5,5) for the items.
    D_rotation scale = D_rotation::about({0, 0}, 0);
    scale.set_scale(2, 2);
    TPtr<I_layer> layer = v.area_layer(true, scale);
    TPtr<Item> a = v.item("a", {0, 0, 10, 10}, 1), b = v.item("b", {0, 0, 10, 10}, 2);
    EXPECT_EQ(layer->add_item(v.view, a), ok);
    // A second add of the same item succeeds without attaching it again; a null item, below, is
    // refused.
    EXPECT_EQ(layer->add_item(v.view, a), ok);
    EXPECT_EQ(layer->add_item(v.view, b), ok);
    EXPECT_EQ(std::count(v.log.begin(), v.log.end(), "a.set_layer"), 1);
    EXPECT_EQ(a->m_layer.get(), layer.get());
    EXPECT_FALSE(layer->has_item(v.view, TPtr<I_layer_item>()));
    EXPECT_EQ(layer->add_item(v.view, TPtr<I_layer_item>()), failed);
    TPtr<I_hit_test> hit = query<I_hit_test>(layer);
    // Both items contain the mapped point; b was added later and so lies on top.
    EXPECT_EQ(hit->hit_object(v.view, {10, 10}).get<LONG>(), 2);
    EXPECT_EQ(b->last_point, (DPoint{5, 5}));
    // 30 halves to 15, which is beyond the items' right side at 10.
    EXPECT_TRUE(hit->hit_object(v.view, {30, 10}).is_empty());
    // The bounds are the area's view rectangle, not the union of the items.
    EXPECT_EQ(hit->get_aabounds(v.view), (DRect{0, 0, 500, 400}));
    EXPECT_EQ(layer->remove_item(v.view, b), ok);
    EXPECT_EQ(hit->hit_object(v.view, {10, 10}).get<LONG>(), 1);
    // Without an area no layer is made at all, so callers get a null pointer to check.
    EXPECT_FALSE(create_content_area_layer(v.view, TPtr<I_layout_area>()));
    EXPECT_FALSE(create_handles_area_layer(v.view, TPtr<I_layout_area>()));
}

TEST(ContentAreaLayer, SortFollowsTheRootGroupOrder)
{
    LayersView v;
    TPtr<I_layout_area> area = create_entity<I_layout_area, Area>(D_rotation{}, &v.log);
    TPtr<I_root_group> group = create_canvas_object(v.view, {}, create_the_object(v.view));
    query<Area>(area)->group = group;
    TPtr<I_layer> layer = create_content_area_layer(v.view, area);
    TPtr<I_the_object> low = create_the_object(v.view), high = create_the_object(v.view);
    // Both go in with -1, and high, inserted second, ends up above low.
    group->insert(v.view, query<I_base_object>(low), -1);
    group->insert(v.view, query<I_base_object>(high), -1);
    TPtr<Item> onHigh = v.item("high", {0, 0, 10, 10}, 2), onLow = v.item("low", {0, 0, 10, 10}, 1);
    onHigh->tracked = query<I_trackable>(high);
    onLow->tracked = query<I_trackable>(low);
    // The items are added in the opposite order to their objects, so the answer changes from 1 to
    // 2 only if sorting really follows the group.
    layer->add_item(v.view, onHigh);
    layer->add_item(v.view, onLow);
    TPtr<I_hit_test> hit = query<I_hit_test>(layer);
    EXPECT_EQ(hit->hit_object(v.view, {5, 5}).get<LONG>(), 1);
    // Sorting finds an item's place through the object its tracker follows, which is why tracked
    // was set above.
    EXPECT_EQ(query<I_content_area_layer>(layer)->sort_items(v.view), ok);
    EXPECT_EQ(hit->hit_object(v.view, {5, 5}).get<LONG>(), 2);
    query<Area>(area)->group.reset();
}

TEST(ContentAreaLayer, CollectsItemsInsideTheBandTopFirst)
{
    LayersView v;
    TPtr<I_layer> layer = v.area_layer(true);
    struct Case {
        const char* name;
        DRect bounds;
        bool collected;
    };
    // Against the band (0,0)-(100,100), touching the left side at 0 or the right side at 100 still
    // counts as inside, but touching the top at 0 does not. An item that only partly lies in the
    // band is left out.
    const Case cases[] = {
        {"inside", {10, 10, 20, 20}, true},      {"left-edge", {0, 10, 20, 20}, true},
        {"top-edge", {10, 0, 20, 20}, false},    {"sticks-out", {10, 10, 120, 20}, false},
        {"right-edge", {10, 10, 100, 20}, true},
    };
    std::vector<I_entity*> expected;
    for (const Case& c : cases) {
        TPtr<Item> i = v.item(c.name, c.bounds);
        layer->add_item(v.view, i);
        // Later items lie higher, so each goes to the front: the expected order is right-edge,
        // left-edge, inside.
        if (c.collected)
            expected.insert(expected.begin(), i->identity());
    }
    std::deque<TPtr<I_entity>> out;
    query<I_hit_test_container>(layer)->collect_in_rect(v.view, {0, 0, 100, 100}, out);
    std::vector<I_entity*> got;
    for (auto& e : out)
        got.push_back(e->identity());
    EXPECT_EQ(got, expected);

    // Through the manager: only the render list is asked.
    v.manager->add_render_layer(v.view, layer);
    std::deque<TPtr<I_entity>> viaManager;
    query<I_hit_test_container>(v.manager)->collect_in_rect(v.view, {0, 0, 100, 100}, viaManager);
    EXPECT_EQ(viaManager.size(), expected.size());
}

TEST(HandlesAreaLayer, DrawsBottomUpAndAnswersTheHandleAtTheMappedPoint)
{
    LayersView v;
    // The mapping moves items 100 to the right, so the view point (105,5) becomes (5,5), while
    // (5,5) becomes (-95,5) and misses.
    D_rotation shift = D_rotation::from_centre_offset({0, 0}, {100, 0}, 0);
    TPtr<I_layer> layer = v.area_layer(false, shift);
    TPtr<Item> a = v.item("a", {0, 0, 10, 10}, 1), b = v.item("b", {0, 0, 10, 10}, 2);
    layer->add_item(v.view, a);
    layer->add_item(v.view, b);
    v.log.clear();
    query<I_draw>(layer)->draw(v.view);
    // Drawing runs from the bottom up, a before b, so b covers a; the hit test below runs the
    // other way and finds b first.
    EXPECT_EQ(v.log, (std::vector<std::string>{"prepare area", "draw a", "draw b"}));
    c_variant hit = query<I_hit_test>(layer)->hit_object(v.view, {105, 5});
    EXPECT_EQ(hit.entity<I_entity>()->identity(), b->identity());
    EXPECT_EQ(b->last_point, (DPoint{5, 5}));
    EXPECT_TRUE(query<I_hit_test>(layer)->hit_object(v.view, {5, 5}).is_empty());
}

TEST(SimpleLayer, RectangleItemsAndScale)
{
    LayersView v;
    TPtr<I_layer> layer = create_Layer(v.view);
    TPtr<I_simple_layer_rect> rect = query<I_simple_layer_rect>(layer);
    // The default rectangle is also what the manager's front and back layers show in their
    // "mapping" lines.
    EXPECT_EQ(rect->layer_rect(), (DRect{0, 0, 1000, 1000}));
    rect->set_layer_rect({100, 50, 300, 250});
    TPtr<Item> a = v.item("a", {0, 0, 10, 10}, 1), b = v.item("b", {0, 0, 10, 10}, 2);
    layer->add_item(v.view, a);
    layer->add_item(v.view, a);
    layer->add_item(v.view, b);
    EXPECT_EQ(std::count(v.log.begin(), v.log.end(), "a.set_layer"), 1);
    EXPECT_EQ(layer->add_item(v.view, TPtr<I_layer_item>()), failed);
    EXPECT_EQ(layer->remove_item(v.view, TPtr<I_layer_item>()), failed);

    ctx::c_ctx call = ctx::c_ctx::method(v.view);
    // The layer is drawn without the manager here, so the wrapper and the scale are put into the
    // call by hand.
    call.put_entity(ctx::keys::old_gfx, recording_gfx(&v.log));
    call.put_value(ctx::keys::view_scale, 2.0);
    v.log.clear();
    query<I_draw>(layer)->draw(call);
    ASSERT_EQ(v.log.size(), 4u);
    EXPECT_EQ(v.log[0], "scale 2.000000");
    // The target keeps the size of the layer rectangle, 300-100 by 250-50, and starts at the
    // origin. The scale of 2 is handed over separately and does not change it.
    EXPECT_EQ(v.log[1], "mapping (100,50,300,250)(0,0,200,200)");
    // Items go in identity order, whatever the order they came in.
    const bool aFirst = std::less<I_entity*>()(a->identity(), b->identity());
    EXPECT_EQ(v.log[2], aFirst ? "draw a" : "draw b");
    // The point is used as it stands: moved by the layer's origin it would be (105,55) and miss
    // both. The item drawn first also answers first, unlike in the area layers.
    c_variant hit = query<I_hit_test>(layer)->hit_object(v.view, {5, 5});
    EXPECT_EQ(hit.entity<I_entity>()->identity(), aFirst ? a->identity() : b->identity());
    EXPECT_EQ(layer->remove_item(v.view, a), ok);
    EXPECT_FALSE(layer->has_item(v.view, a));
}

// A layout that renders into the log and finds an area only left of x = 100.
class Layout : public O_entity_root, public I_layout, public I_render {
public:
    result32 final_construct(TPtr<I_layout_area> area, std::vector<std::string>* log)
    {
        m_area = area;
        m_log = log;
        return ok;
    }
    // Returns an empty pointer from x = 100 on, so a test can place a point over items but over no
    // area.
    TPtr<I_layout_area> area_at(ctx::c_ctx, const TDPoint<double>& p) override
    {
        return p.x < 100 ? m_area : TPtr<I_layout_area>();
    }
    result32 render(ctx::c_ctx) override
    {
        m_log->push_back("layout.render");
        // A result other than ok lets the test see that the layer returns the layout's own answer.
        return done;
    }
    TPtr<I_layout_area> m_area;
    std::vector<std::string>* m_log = nullptr;
};

class HitTestArea : public Area, public I_hit_test {
public:
    // Both bases declare is_hit, and this one override serves both. The qualified call picks the
    // area's version and avoids calling itself.
    bool is_hit(ctx::c_ctx c, const TDPoint<double>& p) override { return Area::is_hit(c, p); }
    c_variant hit_object(ctx::c_ctx, const DPoint&) override { return {}; }
    DRect get_aabounds(ctx::c_ctx) override { return view_rect(); }
};

TEST(ContentLayer, DrawsTheLayoutAndHitTestsOnlyOverAnArea)
{
    LayersView v;
    TPtr<I_layer> layer = v.manager->get_content_layer(v.view);
    // No layout is in the context yet, so there is nothing to render.
    EXPECT_EQ(query<I_draw>(layer)->draw(v.view), failed);
    // The area found must offer a hit test for items to be asked.
    TPtr<I_layout_area> plainArea = create_entity<I_layout_area, Area>(D_rotation{}, &v.log);
    v.view.put_entity(ctx::keys::layout_site, construct_entity<Layout>(plainArea, &v.log));
    EXPECT_EQ(query<I_draw>(layer)->draw(v.view), done);
    // The items reach to x = 200, so the miss at (150,50) comes from the layout finding no area
    // there, not from the items.
    TPtr<Item> a = v.item("a", {0, 0, 200, 200}, 1), b = v.item("b", {0, 0, 200, 200}, 2);
    layer->add_item(v.view, a);
    layer->add_item(v.view, b);
    TPtr<I_hit_test> hit = query<I_hit_test>(layer);
    EXPECT_TRUE(hit->hit_object(v.view, {50, 50}).is_empty());

    TPtr<I_layout_area> area = create_entity<I_layout_area, HitTestArea>(D_rotation{}, &v.log);
    // Replaces the layout under the same key; the layer looks it up at each call, so the existing
    // layer uses the new one at once.
    v.view.put_entity(ctx::keys::layout_site, construct_entity<Layout>(area, &v.log));
    ASSERT_TRUE(hit->is_hit(v.view, {50, 50}));
    EXPECT_EQ(hit->hit_object(v.view, {50, 50}).entity<I_entity>()->identity(), b->identity());
    EXPECT_TRUE(hit->hit_object(v.view, {150, 50}).is_empty());
}

} // namespace
} // namespace qvo
