// A view for the tool tests: driver, dispatcher, site, view bus, a hit-testing stand-in for
// the layers manager, a selection and objects that log the actions they receive.
#pragma once

#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/input/Input.h"
#include "libs/qvo/layout/ObjectCollection.h"
#include "libs/qvo/layout/Selection.h"
#include "libs/qvo/layout/SignalBus.h"
#include "libs/qvo/objects/ObjectInterfaces.h"
#include "libs/qvo/signals/Signals.h"
#include "libs/qvo/tools/ToolSite.h"

#include <string>
#include <utility>
#include <vector>

namespace qvo::testing {

// Takes the place of the platform side of input: it logs capture calls and changes nothing outside
// the test.
class ViewDriver : public O_entity_root, public input::I_driver {
public:
    result32 final_construct() { return ok; }
    result32 capture_pointer(ctx::c_ctx, INT32 flags) override
    {
        log.push_back("capture " + std::to_string(flags));
        return ok;
    }
    result32 release_pointer(ctx::c_ctx, INT32 flags) override
    {
        log.push_back("release " + std::to_string(flags));
        return ok;
    }
    INT32 modifier_flags() override { return 0; }
    // Keeps a reference to the dispatcher, which was itself created with this driver. The two
    // refer to each other until ~ToolView resets this one.
    result32 set_input(ctx::c_ctx, TPtr<input::I_input> in) override
    {
        input = in;
        return ok;
    }
    // Returns the point that ToolView::send stored last, so code that asks the driver agrees with
    // code that reads the view context.
    DPoint pointer_position() override { return position; }
    std::vector<std::string> log;
    DPoint position{};
    TPtr<input::I_input> input;
};

// An object that logs its actions under its name.
class ActionObject : public O_entity_root, public I_actions, public IMP_anchor {
public:
    result32 final_construct(std::string name, std::vector<std::string>* log)
    {
        m_name = std::move(name);
        m_log = log;
        return ok;
    }
    result32 do_action(ctx::c_ctx ctx, LONG action) override
    {
        // Action 0x70004 on an object named A gives "A 4".
        std::string line = m_name + " " + std::to_string(action - 0x70000);
        // The type is checked first because the argument may be absent or something other than an
        // event. With a left press as argument the line becomes "A 4 ev257".
        if (ctx.get_raw(ctx::keys::signal_arg).has<input::DEvent>())
            line += " ev" + std::to_string(ctx.get<input::DEvent>(ctx::keys::signal_arg).code);
        m_log->push_back(line);
        return answer;
    }
    std::string m_name;
    std::vector<std::string>* m_log = nullptr;
    // A test can change this to make the object refuse its actions; they are logged either way.
    result32 answer = action_done;
};

// Answers hits by rectangle, the last listed on top.
class HitLayers : public O_entity_root, public I_hit_test {
public:
    result32 final_construct() { return ok; }
    // Decided by hit_object, so an item that carries an empty variant counts as no hit even when
    // its rectangle holds the point.
    bool is_hit(ctx::c_ctx ctx, const DPoint& p) override { return !hit_object(ctx, p).is_empty(); }
    c_variant hit_object(ctx::c_ctx, const DPoint& p) override
    {
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            if (point_in_rect(it->first, p))
                return it->second;
        return c_variant();
    }
    // The bounds are empty whatever the items are, so nothing should be measured through this
    // class.
    DRect get_aabounds(ctx::c_ctx) override { return {}; }
    std::vector<std::pair<DRect, c_variant>> items;
};

// A selection kept in a plain vector that tests may read or fill directly. Changes made through
// the interface are logged, while direct ones are not.
class FakeSelection : public O_entity_root, public I_selection {
public:
    result32 final_construct(std::vector<std::string>* log)
    {
        m_log = log;
        return ok;
    }
    // Offers no iterator; the contents can be read through items.
    entity_iterator* iterate(ctx::c_ctx, LONG, LONG) override { return nullptr; }
    bool is_empty(ctx::c_ctx) override { return items.empty(); }
    bool is_multiple(ctx::c_ctx) override { return items.size() > 1; }
    bool contains(ctx::c_ctx, TPtr<I_entity> e) override
    {
        for (auto& i : items)
            if (same_entity(i.get(), e.get()))
                return true;
        return false;
    }
    // Items are kept in the order they were added, so the newest is at the back; an empty
    // selection gives a null pointer.
    TPtr<I_entity> last_item(ctx::c_ctx) override { return items.empty() ? TPtr<I_entity>() : items.back(); }
    TPtr<I_entity> last_object(ctx::c_ctx c) override { return last_item(c); }
    // Logs even when there was nothing to clear, so tests count the calls and not the changes.
    result32 clear(ctx::c_ctx) override
    {
        m_log->push_back("sel.clear");
        items.clear();
        return ok;
    }
    // A null entity fails without a log entry. A duplicate is not stored twice but still logs and
    // returns ok.
    result32 add(ctx::c_ctx c, TPtr<I_entity> e) override
    {
        if (!e)
            return failed;
        if (!contains(c, e))
            items.push_back(e);
        m_log->push_back("sel.add");
        return ok;
    }
    // Removing an entity that is not selected leaves the items alone, but it still logs and
    // returns ok.
    result32 remove(ctx::c_ctx, TPtr<I_entity> e) override
    {
        std::erase_if(items, [&](const TPtr<I_entity>& i) { return same_entity(i.get(), e.get()); });
        m_log->push_back("sel.remove");
        return ok;
    }
    TPtr<I_objects> objects(ctx::c_ctx) override { return {}; }
    std::vector<TPtr<I_entity>> items;
    std::vector<std::string>* m_log = nullptr;
};

// Writes each signal from the view bus into the shared log, so that signals and object actions can
// be compared in one sequence.
class SignalLog : public O_entity_root, public signals::I_listener {
public:
    result32 final_construct(std::vector<std::string>* log)
    {
        m_log = log;
        return ok;
    }
    result32 on_signal(ctx::c_ctx c, LONG code, LONG_PTR) override
    {
        // Large enough: "signal " takes 7 characters, a 32-bit code at most 8 hex digits, and the
        // terminator 1, which makes 16.
        char b[32];
        std::snprintf(b, sizeof b, "signal %x", static_cast<unsigned>(code));
        std::string line = b;
        // The cursor is read from the context that comes with the signal, so the sender has to
        // store it before signalling. It is added in decimal after the hex code, as in "signal
        // 80101 32649".
        if (code == signals::code_cursor_change)
            line.append(" ").append(std::to_string(reinterpret_cast<INT_PTR>(c.get<void*>(ctx::keys::cursor))));
        m_log->push_back(line);
        return ok;
    }
    std::vector<std::string>* m_log = nullptr;
};

// The members are initialised from top to bottom and depend on that order: the view needs the
// root, the dispatcher needs the driver and the site needs the dispatcher. The log comes first
// because the selection and the listener keep its address; it is also destroyed last, so late
// entries still have somewhere to go.
struct ToolView {
    std::vector<std::string> log;
    ctx::c_ctx root = ctx::c_ctx::root_at(3);
    ctx::c_ctx view = ctx::c_ctx::sub_of(root, 6);
    TPtr<ViewDriver> driver = query<ViewDriver>(construct_entity<ViewDriver>());
    TPtr<input::I_input> input = input::create_input(view, driver);
    TPtr<tools::I_site> site = tools::create_site(view, input);
    TPtr<HitLayers> layers = query<HitLayers>(construct_entity<HitLayers>());
    TPtr<FakeSelection> selection = query<FakeSelection>(construct_entity<FakeSelection>(&log));
    TPtr<SignalLog> listener = query<SignalLog>(construct_entity<SignalLog>(&log));

    ToolView()
    {
        view.put_entity(ctx::keys::layers_manager, layers);
        view.put_entity(ctx::keys::selection, selection);
        TPtr<signals::I_bus> bus = signals::create_bus(view);
        // The listener is subscribed before the bus is published in the view, so no signal sent
        // through the view is missed.
        bus->subscribe(view, listener);
        view.put_entity(ctx::keys::view_bus, bus);
    }
    // Runs while the members still exist, so a tool that is deactivated here can still write to
    // the log and use the view.
    ~ToolView()
    {
        // The site's current tool goes with the site; break the driver's hold on the dispatcher.
        if (site)
            site->set_tool(view, TPtr<tools::I_tool>());
        driver->input.reset();
    }
    TPtr<ActionObject> object(const std::string& name, DRect r)
    {
        TPtr<ActionObject> o = query<ActionObject>(construct_entity<ActionObject>(name, &log));
        // Added at the end, so a new object lies on top of earlier ones where their rectangles
        // overlap.
        layers->items.push_back({r, c_variant::of_entity(o)});
        return o;
    }
    // Moves the pointer there and sends the event through the dispatcher.
    result32 send(const input::DEvent& ev, DPoint at = {})
    {
        // The position goes to both the view context and the driver, because code under test may
        // ask either one. Events sent without a point are placed at (0,0).
        view.put_value_at(ctx::level_view, ctx::keys::pointer_position, at);
        driver->position = at;
        // Returns the dispatcher's own answer, so a test can tell a consumed event from one that
        // was passed on.
        return query<input::I_handler>(input)->handle(view, ev);
    }
    INT_PTR cursor() const { return reinterpret_cast<INT_PTR>(view.get<void*>(ctx::keys::cursor)); }
    // Looks at the status and not the value, which separates a missing cursor from a stored null
    // one.
    bool has_cursor() const { return view.get_raw(ctx::keys::cursor).status() != not_found; }
};

} // namespace qvo::testing

#include "libs/qvo/layers/LayerInterfaces.h"
#include "libs/qvo/layout/Layout.h"
#include "libs/qvo/layout/UndoHelp.h"

namespace qvo::testing {

// A tracker that tracks one object and makes a ghost for it.
class StubTracker : public O_entity_root, public I_track_handle_site {
public:
    // The tracked object may be null, as it is for the items of the band selection tests. The log
    // may not, because the handle methods write to it unchecked.
    result32 final_construct(TPtr<I_trackable> tracked, std::vector<std::string>* log)
    {
        m_tracked = tracked;
        m_log = log;
        return ok;
    }
    TPtr<I_trackable> trackable(ctx::c_ctx) override { return m_tracked; }
    // Null until set_layout_area has been called or a test has assigned the area.
    TPtr<I_layout_area> layout_area(ctx::c_ctx) override { return area; }
    // Hands out the same entity on each call, and null unless a test has set one; nothing is
    // created here.
    TPtr<I_entity> create_mirage(ctx::c_ctx) override { return mirage; }
    // Answers not_implemented where its neighbours return ok, so a caller that relies on a pose
    // being committed sees it did not happen.
    result32 commit_pose(ctx::c_ctx, TPtr<I_entity>) override { return not_implemented; }
    c_variant value_of(ctx::c_ctx, LONG) override { return {}; }
    c_variant info(ctx::c_ctx) override { return {}; }
    result32 set_layout(ctx::c_ctx, TPtr<I_layout>) override { return not_implemented; }
    // Logs each call without remembering whether the handles are already shown, so a repeated call
    // becomes visible in a test.
    result32 show_handles(ctx::c_ctx) override
    {
        m_log->push_back("show handles");
        return ok;
    }
    result32 hide_handles(ctx::c_ctx) override
    {
        m_log->push_back("hide handles");
        return ok;
    }
    result32 reset(ctx::c_ctx) override { return ok; }
    result32 set_layout_area(ctx::c_ctx, TPtr<I_layout_area> a) override
    {
        area = a;
        return ok;
    }
    void update_handles(ctx::c_ctx) override { m_log->push_back("update handles"); }
    result32 show_hint(ctx::c_ctx) override { return ok; }
    result32 hide_hint(ctx::c_ctx) override { return ok; }
    result32 add_content_handle(ctx::c_ctx, TPtr<I_content_handle>) override { return ok; }
    result32 add_track_handle(ctx::c_ctx, TPtr<I_track_handle>) override { return ok; }

    TPtr<I_trackable> m_tracked;
    std::vector<std::string>* m_log = nullptr;
    TPtr<I_layout_area> area;
    TPtr<I_entity> mirage;
};

// A ghost: an anchor that can sit on a layer.
class StubGadget : public O_entity_root, public IMP_anchor, public I_layer_item {
public:
    result32 final_construct(std::vector<std::string>* log)
    {
        m_log = log;
        return ok;
    }
    TPtr<I_layer> get_layer(ctx::c_ctx) override { return TPtr<I_layer>(m_layer.get()); }
    result32 set_layer(ctx::c_ctx, TPtr<I_layer> layer) override
    {
        // Only the pointer and the log change here; the gadget does not add itself to the layer's
        // items.
        m_layer = TPtr<I_layer, NORC>(layer.get());
        m_log->push_back("gadget on layer");
        return ok;
    }
    result32 remove_from_layer(ctx::c_ctx ctx) override
    {
        // The layer has to be told while the pointer is still set. Without a layer this step is
        // skipped, but the removal is logged and ok is returned all the same.
        if (m_layer)
            m_layer->remove_item(ctx, TPtr<I_layer_item>(this));
        m_layer.reset();
        m_log->push_back("gadget off layer");
        return ok;
    }
    std::vector<std::string>* m_log = nullptr;
    TPtr<I_layer, NORC> m_layer;
};

// A layout area over a root group, with a mapping.
class StubArea : public O_entity_root, public I_layout_area {
public:
    // The group may be null for tests that need just the geometry.
    result32 final_construct(TPtr<I_root_group> group, D_rotation mapping, DRect view)
    {
        m_group = group;
        m_mapping = mapping;
        m_view = view;
        return ok;
    }
    // The mapping is handed out but not applied by the rectangles or the hit test below, which use
    // the view rectangle as it was given.
    D_rotation transform(ctx::c_ctx) override { return m_mapping; }
    TDRect<double> view_rect() override { return m_view; }
    // The same rectangle as the view, so the document is exactly as large as what is visible.
    TDRect<double> document_rect() override { return m_view; }
    bool is_hit(ctx::c_ctx, const TDPoint<double>& p) override { return point_in_rect(m_view, p); }
    TPtr<I_layer> content_layer() override { return {}; }
    TPtr<I_layer> handles_layer() override { return {}; }
    TPtr<I_root_group> root_group() override { return m_group; }
    result32 prepare_gfx(ctx::c_ctx) override { return ok; }
    TPtr<I_layout_area_view_filter> view_filter() override { return {}; }
    TPtr<I_root_group> m_group;
    D_rotation m_mapping;
    DRect m_view{};
};

// Areas side by side; area_at finds the first whose view rectangle holds the point.
class StubLayout : public O_entity_root, public I_layout_site {
public:
    result32 final_construct(std::vector<std::string>* log)
    {
        m_log = log;
        return ok;
    }
    // The order of the list decides where areas overlap: the first match wins, unlike in
    // HitLayers. A point outside all areas gives a null pointer.
    TPtr<I_layout_area> area_at(ctx::c_ctx ctx, const TDPoint<double>& p) override
    {
        for (auto& a : areas)
            if (a->is_hit(ctx, p))
                return a;
        return {};
    }
    result32 install(ctx::c_ctx) override
    {
        // Installing is logged as a layout update and has no other effect.
        m_log->push_back("layout update");
        return ok;
    }
    result32 uninstall(ctx::c_ctx) override { return ok; }
    result32 add_area(ctx::c_ctx, TPtr<I_layout_area_site> a) override
    {
        // Goes into a list of its own, so an area added here is not found by area_at; tests fill
        // areas for that.
        added.push_back(a);
        return ok;
    }
    result32 remove_area(ctx::c_ctx, TPtr<I_layout_area_site>) override
    {
        // Logs the removal but leaves the list of added areas as it is, so that list shows what
        // was ever added.
        m_log->push_back("area removed");
        return ok;
    }
    std::vector<TPtr<I_layout_area>> areas;
    std::vector<TPtr<I_layout_area_site>> added;
    std::vector<std::string>* m_log = nullptr;
};

// Keeps the undo entries handed to it.
class StubUndoHost : public O_entity_root, public undo::I_host {
public:
    result32 final_construct() { return ok; }
    bool accepts_undo(ctx::c_ctx) override { return true; }
    result32 add_undo(ctx::c_ctx, smart_pointer<undo::I_cmd> entry) override
    {
        // Entries are kept in the order they arrive and are not run here, so a test can inspect
        // them or run them itself.
        entries.push_back(entry);
        return ok;
    }
    std::vector<smart_pointer<undo::I_cmd>> entries;
};

} // namespace qvo::testing
