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
    result32 set_input(ctx::c_ctx, TPtr<input::I_input> in) override
    {
        input = in;
        return ok;
    }
    DPoint pointer_position() override { return {}; }
    std::vector<std::string> log;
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
        std::string line = m_name + " " + std::to_string(action - 0x70000);
        if (ctx.get_raw(ctx::keys::signal_arg).has<input::DEvent>())
            line += " ev" + std::to_string(ctx.get<input::DEvent>(ctx::keys::signal_arg).code);
        m_log->push_back(line);
        return answer;
    }
    std::string m_name;
    std::vector<std::string>* m_log = nullptr;
    result32 answer = action_done;
};

// Answers hits by rectangle, the last listed on top.
class HitLayers : public O_entity_root, public I_hit_test {
public:
    result32 final_construct() { return ok; }
    bool is_hit(ctx::c_ctx ctx, const DPoint& p) override { return !hit_object(ctx, p).is_empty(); }
    c_variant hit_object(ctx::c_ctx, const DPoint& p) override
    {
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            if (point_in_rect(it->first, p))
                return it->second;
        return c_variant();
    }
    DRect get_aabounds(ctx::c_ctx) override { return {}; }
    std::vector<std::pair<DRect, c_variant>> items;
};

class FakeSelection : public O_entity_root, public I_selection {
public:
    result32 final_construct(std::vector<std::string>* log)
    {
        m_log = log;
        return ok;
    }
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
    TPtr<I_entity> last_item(ctx::c_ctx) override { return items.empty() ? TPtr<I_entity>() : items.back(); }
    TPtr<I_entity> last_object(ctx::c_ctx c) override { return last_item(c); }
    result32 clear(ctx::c_ctx) override
    {
        m_log->push_back("sel.clear");
        items.clear();
        return ok;
    }
    result32 add(ctx::c_ctx c, TPtr<I_entity> e) override
    {
        if (!e)
            return failed;
        if (!contains(c, e))
            items.push_back(e);
        m_log->push_back("sel.add");
        return ok;
    }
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

class SignalLog : public O_entity_root, public signals::I_listener {
public:
    result32 final_construct(std::vector<std::string>* log)
    {
        m_log = log;
        return ok;
    }
    result32 on_signal(ctx::c_ctx c, LONG code, LONG_PTR) override
    {
        char b[32];
        std::snprintf(b, sizeof b, "signal %x", static_cast<unsigned>(code));
        std::string line = b;
        if (code == signals::code_cursor_change)
            line += " " + std::to_string(reinterpret_cast<INT_PTR>(c.get<void*>(ctx::keys::cursor)));
        m_log->push_back(line);
        return ok;
    }
    std::vector<std::string>* m_log = nullptr;
};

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
        bus->subscribe(view, listener);
        view.put_entity(ctx::keys::view_bus, bus);
    }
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
        layers->items.push_back({r, c_variant::of_entity(o)});
        return o;
    }
    // Moves the pointer there and sends the event through the dispatcher.
    result32 send(const input::DEvent& ev, DPoint at = {})
    {
        view.put_value_at(ctx::level_view, ctx::keys::pointer_position, at);
        return query<input::I_handler>(input)->handle(view, ev);
    }
    INT_PTR cursor() const { return reinterpret_cast<INT_PTR>(view.get<void*>(ctx::keys::cursor)); }
    bool has_cursor() const { return view.get_raw(ctx::keys::cursor).status() != not_found; }
};

} // namespace qvo::testing
