// Small drawing objects and root groups for the layout tests.
#pragma once

#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/ctx/Context.h"
#include "libs/qvo/layout/ObjectCollection.h"
#include "libs/qvo/objects/ObjectInterfaces.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qvo::test {

// A drawing object: a rectangle with an angle, a parent link, a shape type and the names of
// the decorators it carries.
class FakeObject : public O_entity_root,
                   public I_the_object,
                   public I_node,
                   public IMP_anchor,
                   public I_hit_test,
                   public I_trackable,
                   public I_render {
public:
    // The rectangle is kept as given, even with its corners swapped; is_hit puts them in order
    // when it needs to.
    result32 final_construct(DRect r, std::string name)
    {
        m_rect = r;
        m_name = std::move(name);
        return ok;
    }

    std::string m_name;
    I_node* m_parent = nullptr; // untracked, as objects keep it
    LONG m_shapeType = 1;
    // Answers both contains_auto_shape and is_auto_shape, so the two cannot differ on a fake.
    bool m_auto = true;
    // Just names. find_decorator makes a decorator entity for a matching name when asked.
    std::vector<std::u16string> m_decorators;
    TPtr<I_tracker> m_tracker; // what create_tracker answers
    // Null turns the logging of renders off.
    std::vector<std::string>* m_renderLog = nullptr;
    result32 render(ctx::c_ctx c) override
    {
        // An entry joins the name and the number found under signal_arg: object "a" rendered with
        // 3 gives "a@3".
        if (m_renderLog)
            m_renderLog->push_back(m_name + "@" + std::to_string(c.get<ULONG>(ctx::keys::signal_arg)));
        return ok;
    }
    // Counts calls of create_tracker, including those that merely answer m_tracker.
    int m_trackersMade = 0;

    // I_node
    TPtr<I_node> get_parent() override { return TPtr<I_node>(m_parent); }
    // I_base_object
    D_rotation get_transform() override { return {}; }
    // Keeps the bare pointer and no reference, so the parent must still exist whenever get_parent
    // or get_z_order is called.
    result32 set_parent(TPtr<I_node> parent) override
    {
        m_parent = parent.get();
        return ok;
    }
    LONG get_z_order(ctx::c_ctx c) override;
    smart_pointer<I_attributes_wrapper> get_attributes() override { return {}; }
    void set_attributes(smart_pointer<I_attributes_wrapper>) override {}
    smart_pointer<I_attributes_wrapper> get_extra_attributes() override { return {}; }
    void set_extra_attributes(smart_pointer<I_attributes_wrapper>) override {}
    TPtr<I_shape> m_shape;
    // Independent of m_shapeType: putting a shape here does not change what get_shape_type
    // answers, and set_shape_type does not reach the shape.
    TPtr<I_shape> get_shape(ctx::c_ctx) override { return m_shape; }
    LONG query_extension(ctx::c_ctx) override { return 0; }
    result32 run_extension(ctx::c_ctx, LONG) override { return not_implemented; }
    bool contains_auto_shape(ctx::c_ctx) override { return m_auto; }
    void set_shape_type(ctx::c_ctx, LONG type) override { m_shapeType = type; }
    LONG get_shape_type(ctx::c_ctx) override { return m_shapeType; }
    bool is_auto_shape(ctx::c_ctx) override { return m_auto; }
    result32 get_shape_status(ctx::c_ctx) override { return ok; }
    // No flags are stored; the caller's fallback comes back unchanged.
    bool get_flag(ctx::c_ctx, LONG, bool fallback) override { return fallback; }
    LONG get_kind(ctx::c_ctx) override { return 2; }
    // I_the_object
    result32 add_decorator(ctx::c_ctx, TPtr<I_decorator>) override { return not_implemented; }
    result32 remove_decorator(ctx::c_ctx, TPtr<I_decorator>) override { return not_implemented; }
    // Stays empty even when m_shape is set.
    TPtr<I_shape> get_shape2(ctx::c_ctx) override { return {}; }
    result32 set_shape(ctx::c_ctx, TPtr<I_shape>) override { return ok; }
    bool is_shape_hit(ctx::c_ctx, const DPoint&) override { return false; }
    std::vector<DPoint> m_controls; // control points in the unturned frame
    LONG get_handle_count(ctx::c_ctx) override { return static_cast<LONG>(m_controls.size()); }
    DPoint get_handle_position(ctx::c_ctx, LONG i) override
    {
        // An index outside the list gives (0, 0): with three points, both -1 and 3 do. The sign is
        // tested before the cast, so a negative index is not turned into a huge one.
        return i >= 0 && static_cast<size_t>(i) < m_controls.size() ? m_controls[static_cast<size_t>(i)] : DPoint{};
    }
    // The new position is dropped, so m_controls keeps the values a test has put there.
    void set_handle_position(ctx::c_ctx, LONG, const DPoint&) override {}
    LONG get_marker(ctx::c_ctx) override { return 0; }
    void set_marker(ctx::c_ctx, LONG) override {}
    // Turns about the centre of the rectangle. For (0, 0)-(100, 50) the centre is (50, 25), and a
    // quarter turn takes (100, 0) to (75, 75). The points in m_controls do not include this turn.
    D_rotation get_rotation_transform() override { return D_rotation::about(get_center(ctx::c_ctx::local()), m_angle); }
    D_rotation get_local_rotation() override { return get_rotation_transform(); }
    // Defined below FakeDecorator, whose full definition it needs.
    TPtr<I_entity> find_decorator(ctx::c_ctx, const WCHAR* name) override;
    LONG get_kind_override() override { return -1; }
    void set_kind_override(LONG) override {}
    // I_hit_test: the unturned rectangle, edges included.
    bool is_hit(ctx::c_ctx, const DPoint& p) override
    {
        // Ordering the corners first lets a rectangle given as (10, 10)-(0, 0) be hit like (0,
        // 0)-(10, 10). The angle plays no part.
        const DRect n = normalized(m_rect);
        return p.x >= n.x0 && p.x <= n.x1 && p.y >= n.y0 && p.y <= n.y1;
    }
    c_variant hit_object(ctx::c_ctx c, const DPoint& p) override
    {
        // A hit answers with the object's own entity, a miss with an empty variant.
        return is_hit(c, p) ? c_variant::of_entity(outer_entity()) : c_variant();
    }
    DRect get_aabounds(ctx::c_ctx c) override { return get_bounds(c); }
    // I_trackable
    bool m_makeTrackers = false; // else create_tracker answers m_tracker
    std::vector<std::string>* m_trackerLog = nullptr;
    // Defined at the end of the header, because it builds a FakeTracker and that class is not yet
    // known here.
    TPtr<I_tracker> create_tracker(ctx::c_ctx c, TPtr<I_layout_area> area) override;
};

// A decorator that answers to one name.
class FakeDecorator : public O_entity_root, public I_decorator {
public:
    result32 final_construct(std::u16string name)
    {
        m_name = std::move(name);
        return ok;
    }
    // Attaching has no effect, so get_owner stays empty afterwards.
    result32 attach(ctx::c_ctx, TPtr<I_the_object>) override { return ok; }
    result32 detach(ctx::c_ctx, TPtr<I_the_object>) override { return ok; }
    result32 add_track_handles(ctx::c_ctx, TPtr<I_track_handle_site>) override { return ok; }
    TPtr<I_the_object> get_owner(ctx::c_ctx) override { return {}; }
    void on_rect_changed(ctx::c_ctx, LONG*, const DRect*) override {}
    TPtr<I_entity> query_name(ctx::c_ctx, const WCHAR* name) override
    {
        // The null test comes first because a string must not be compared with a null pointer. The
        // match is exact, capitals included.
        return name && m_name == name ? outer_entity() : TPtr<I_entity>();
    }

private:
    std::u16string m_name;
};

inline TPtr<I_entity> FakeObject::find_decorator(ctx::c_ctx c, const WCHAR* name)
{
    // Guards the string comparisons in the loop below.
    if (!name)
        return {};
    // The first equal name wins. A new decorator is built on each successful lookup, so two
    // lookups of one name give different entities; tests can rely on a decorator being found, not
    // on its identity.
    for (const auto& d : m_decorators)
        if (d == name)
            return query<I_decorator>(construct_entity<FakeDecorator>(d))->query_name(c, name);
    return {};
}

// A root group that only keeps members and applies poses (recording is the real group's job).
class FakeRoot : public O_entity_root, public I_root_group, public I_node {
public:
    result32 final_construct() { return ok; }
    // The position in this list is the object's z-order, as index_of and get_z_order report it.
    std::vector<TPtr<I_base_object>> m_members;
    // Counts the poses that were applied; a refused one is not counted.
    int m_poses = 0;

    // The way into this group, since insert answers not_implemented. Duplicates are not looked
    // for, and index_of would report the first. The object keeps a bare pointer to the group, so
    // the group has to outlive its use as a parent.
    void adopt(TPtr<I_base_object> o)
    {
        m_members.push_back(o);
        o->set_parent(TPtr<I_node>(static_cast<I_node*>(this)));
    }
    TPtr<I_node> get_parent() override { return {}; }
    object_iterator* iterate() override { return iterators::impl::make_simple<object_iterator>(m_members); }
    LONG count() override { return static_cast<LONG>(m_members.size()); }
    // An object outside the group is refused before anything changes. The pose is dereferenced
    // without a test, so a caller must pass one.
    result32 apply_pose(ctx::c_ctx c, TPtr<I_base_object> obj, const D_pose* pose) override
    {
        if (index_of(c, obj) < 0)
            return failed;
        ++m_poses;
        set_anchor_state(c, query<I_anchor>(obj), *pose);
        return ok;
    }
    // Operations the fake does not carry out answer not_implemented rather than ok, so code that
    // depends on one sees a failure.
    result32 move_in(ctx::c_ctx, TPtr<I_base_object>, const DRect&) override { return not_implemented; }
    result32 insert(ctx::c_ctx, TPtr<I_base_object>, LONG) override { return not_implemented; }
    result32 remove(ctx::c_ctx, TPtr<I_base_object>) override { return not_implemented; }
    LONG index_of(ctx::c_ctx, TPtr<I_base_object> obj) override
    {
        // Compares entities and not pointers, because one object can be reached through several
        // interfaces with different addresses.
        for (size_t i = 0; i < m_members.size(); ++i)
            if (same_entity(m_members[i].get(), obj.get()))
                return static_cast<LONG>(i);
        return -1;
    }
    TPtr<I_group> group_objects(ctx::c_ctx, TPtr<I_objects>) override { return {}; }
    result32 reserved_op_1(ctx::c_ctx, TPtr<I_objects>) override { return not_implemented; }
    result32 reserved_op_2(ctx::c_ctx, TPtr<I_objects>) override { return not_implemented; }
    result32 reserved_op_3(ctx::c_ctx, TPtr<I_objects>) override { return not_implemented; }
    result32 reserved_op_4(ctx::c_ctx, TPtr<I_objects>) override { return not_implemented; }
    result32 delete_objects(ctx::c_ctx, TPtr<I_objects>) override { return not_implemented; }
    result32 stack_op_1(ctx::c_ctx, TPtr<I_objects>) override { return not_implemented; }
    result32 stack_op_2(ctx::c_ctx, TPtr<I_objects>) override { return not_implemented; }
    result32 stack_op_3(ctx::c_ctx, TPtr<I_objects>) override { return not_implemented; }
    result32 stack_op_4(ctx::c_ctx, TPtr<I_objects>) override { return not_implemented; }
    result32 place_in(ctx::c_ctx, TPtr<I_base_object>, const DRect&) override { return not_implemented; }
    // Gives the proposed rectangle back unchanged, or an empty one when there is none.
    DRect placement_rect(ctx::c_ctx, TPtr<I_base_object>, const DRect* r) override { return r ? *r : DRect{}; }
};

// Asks the parent for the object's index: the second object adopted by a FakeRoot gets 1. Without
// a root group as parent the answer is 0; with one that does not list the object it is -1.
inline LONG FakeObject::get_z_order(ctx::c_ctx c)
{
    TPtr<I_root_group> root = query<I_root_group>(get_parent());
    return root ? root->index_of(c, TPtr<I_base_object>(static_cast<I_base_object*>(this))) : 0;
}

inline TPtr<I_base_object> make_object(DRect r, std::string name = {})
{
    return query<I_base_object>(construct_entity<FakeObject>(r, std::move(name)));
}

// Gives null for an object of another class. Callers use the result directly, so it is meant for
// objects from make_object or a class derived from FakeObject.
inline FakeObject* fake(const TPtr<I_base_object>& o)
{
    return dynamic_cast<FakeObject*>(o.get());
}

// Wraps a plain list as the collection type that the interfaces take; names goes the other way,
// for comparisons.
inline TPtr<I_objects> collect(const ctx::c_ctx& c, const std::vector<TPtr<I_base_object>>& objs)
{
    return create_batch_objects(c, iterators::impl::make_simple<object_iterator>(objs));
}

inline std::vector<std::string> names(const ctx::c_ctx& c, const TPtr<I_objects>& objs)
{
    // Lists the names in the order of the collection, so a test can check order and content in one
    // comparison. The members must be FakeObjects.
    std::vector<std::string> out;
    for (LONG i = 0; i < objs->count(); ++i)
        out.push_back(fake(objs->at(c, static_cast<UINT32>(i)))->m_name);
    return out;
}

} // namespace qvo::test

#include "libs/qvo/layers/LayerInterfaces.h"
#include "libs/qvo/layout/GadgetBase.h"
#include "libs/qvo/layout/SignalBus.h"

namespace qvo::test {

// A tracker that only logs what the selection tells it.
class FakeTracker : public O_entity_root, public I_track_handle_site, public implementations::BASE_layer_item {
public:
    // The object may be null as long as the log is null too, since an entry needs the object's
    // name.
    result32 final_construct(TPtr<I_trackable> object, std::vector<std::string>* log)
    {
        m_object = object;
        m_log = log;
        return ok;
    }
    TPtr<I_trackable> m_object;
    std::vector<std::string>* m_log = nullptr;
    bool m_selectedWhenShown = false;

    // Needs a FakeObject behind m_object; the cast is not checked.
    std::string name() { return dynamic_cast<FakeObject*>(m_object.get())->m_name; }
    void note(const std::string& what)
    {
        // Without a log, name() is not called at all, which is what lets a tracker without an
        // object work.
        if (m_log)
            m_log->push_back(what + " " + name());
    }

    TPtr<I_trackable> trackable(ctx::c_ctx) override { return m_object; }
    // Set directly by a test, since set_layout_area declines.
    TPtr<I_layout_area> m_area;
    TPtr<I_layout_area> layout_area(ctx::c_ctx) override { return m_area; }
    TPtr<I_entity> create_mirage(ctx::c_ctx) override { return {}; }
    // Reports success without moving the object.
    result32 commit_pose(ctx::c_ctx, TPtr<I_entity>) override { return ok; }
    c_variant value_of(ctx::c_ctx, LONG) override { return {}; }
    c_variant info(ctx::c_ctx) override { return {}; }
    result32 set_layout(ctx::c_ctx, TPtr<I_layout>) override { return not_implemented; }
    // Showing and hiding leave just a log line such as "show a"; the stored handles stay as they
    // are.
    result32 show_handles(ctx::c_ctx) override
    {
        note("show");
        return ok;
    }
    result32 hide_handles(ctx::c_ctx) override
    {
        note("hide");
        return ok;
    }
    // Leaves m_contents and m_tracks filled, so a test that reuses the tracker has to clear them
    // itself.
    result32 reset(ctx::c_ctx) override
    {
        note("reset");
        return ok;
    }
    result32 set_layout_area(ctx::c_ctx, TPtr<I_layout_area>) override { return not_implemented; }
    void update_handles(ctx::c_ctx) override { note("update"); }
    result32 show_hint(ctx::c_ctx) override { return ok; }
    result32 hide_hint(ctx::c_ctx) override { return ok; }
    std::vector<TPtr<I_content_handle>> m_contents;
    std::vector<TPtr<I_track_handle>> m_tracks;
    result32 add_content_handle(ctx::c_ctx, TPtr<I_content_handle> h) override
    {
        // A null handle is refused. A handle added twice is stored twice, unlike an item in
        // FakeLayer.
        if (!h)
            return failed;
        m_contents.push_back(h);
        return ok;
    }
    result32 add_track_handle(ctx::c_ctx, TPtr<I_track_handle> h) override
    {
        if (!h)
            return failed;
        // The order of adding is kept; tests pick handles by position.
        m_tracks.push_back(h);
        return ok;
    }
};

// Logs the signals of a bus as text: "sel-root <name or ->", "view <parameter>".
class SignalLog : public O_entity_root, public signals::I_listener {
public:
    // The log must not be null: on_signal writes to it without a test.
    result32 final_construct(std::vector<std::string>* log)
    {
        m_log = log;
        return ok;
    }
    result32 on_signal(ctx::c_ctx c, LONG code, LONG_PTR parameter) override
    {
        if (code == 0x80500) {
            // For this code the selected root travels in the context and not in the parameter. No
            // root, or one that is not a FakeObject, is logged as "-".
            TPtr<I_entity> root = c.entity<I_entity>(ctx::keys::signal_arg);
            FakeObject* o = root ? dynamic_cast<FakeObject*>(root.get()) : nullptr;
            m_log->push_back(std::string("sel-root ") + (o ? o->m_name : "-"));
        } else if (code == 0x80100) {
            // Here the parameter is either 0 or the address of a rectangle. The log tells the two
            // cases apart as "view" and "view-rect".
            m_log->push_back(parameter ? "view-rect" : "view");
            if (parameter)
                lastRect = *reinterpret_cast<const DRect*>(parameter);
        } else {
            // The code is written in decimal.
            m_log->push_back("signal " + std::to_string(code));
        }
        return ok;
    }
    // Holds the last rectangle received; a view signal without one leaves it unchanged.
    DRect lastRect{};

private:
    std::vector<std::string>* m_log = nullptr;
};

// A view context (level 6 under a document root) with a view bus whose signals are logged.
struct ViewContext {
    std::vector<std::string> log; // first: what the context holds logs here until it goes
    ctx::c_ctx doc = ctx::c_ctx::root_at(3);
    // Made from doc, which therefore has to be declared before it.
    ctx::c_ctx view = ctx::c_ctx::sub_of(doc, 6);
    TPtr<signals::I_bus> bus;
    // Kept so that signals() can reach the listener and its last rectangle.
    TPtr<signals::I_listener> listener;

    ViewContext()
    {
        // The bus is made from the view and then stored in it at level 6, where code working with
        // the view finds it. The listener subscribes last, so what is signalled from then on is
        // logged.
        bus = signals::create_bus(view);
        view.put_entity_at(6, ctx::keys::view_bus, bus);
        listener = query<signals::I_listener>(construct_entity<SignalLog>(&log));
        bus->subscribe(view, listener);
    }
    SignalLog* signals() { return dynamic_cast<SignalLog*>(listener.get()); }
};

} // namespace qvo::test

namespace qvo::test {

// A layer that keeps its items in order and logs what happens to it.
class FakeLayer : public O_entity_root, public I_content_area_layer {
public:
    result32 final_construct(std::string name, std::vector<std::string>* log)
    {
        m_name = std::move(name);
        m_log = log;
        return ok;
    }
    std::string m_name;
    std::vector<std::string>* m_log = nullptr;
    std::vector<TPtr<I_layer_item>> m_items;

    // Looks for the same entity, whichever interface the item is passed through.
    bool has_item(ctx::c_ctx, TPtr<I_layer_item> item) override { return find(item) != m_items.end(); }
    result32 add_item(ctx::c_ctx c, TPtr<I_layer_item> item) override
    {
        if (!item)
            return failed;
        // Adding an item again succeeds without a second entry, and the item is not told its layer
        // again.
        if (find(item) != m_items.end())
            return ok;
        m_items.push_back(item);
        // The item learns its layer after it is in the list, so has_item is already true if it
        // asks back.
        item->set_layer(c, TPtr<I_layer>(static_cast<I_layer*>(this)));
        return ok;
    }
    result32 remove_item(ctx::c_ctx, TPtr<I_layer_item> item) override
    {
        if (!item)
            return failed;
        auto it = find(item);
        // Removing an item that is not there also succeeds. The item is not told that it has left,
        // so its own link to the layer stays as it was.
        if (it != m_items.end())
            m_items.erase(it);
        return ok;
    }
    // Just logs the request; the items stay in the order they were added.
    result32 sort_items(ctx::c_ctx) override
    {
        if (m_log)
            m_log->push_back("sort " + m_name);
        return ok;
    }

private:
    std::vector<TPtr<I_layer_item>>::iterator find(const TPtr<I_layer_item>& item)
    {
        // A linear search by entity, shared by adding, removing and has_item so that they agree on
        // what counts as the same item.
        return std::find_if(m_items.begin(), m_items.end(),
                            [&](const TPtr<I_layer_item>& i) { return same_entity(i.get(), item.get()); });
    }
};

// Without a log the layer works the same but records no sorting.
inline TPtr<I_layer> make_layer(const std::string& name, std::vector<std::string>* log = nullptr)
{
    return query<I_layer>(construct_entity<FakeLayer>(name, log));
}

// Gives null for a layer of another class; the tests read m_items from the result directly.
inline FakeLayer* fake_layer(const TPtr<I_layer>& l)
{
    return dynamic_cast<FakeLayer*>(l.get());
}

// Logs the list operations as "<op> <layer name>".
class FakeLayersManager : public O_entity_root, public I_layers_manager {
public:
    // The log is required here, since note writes to it unconditionally. The back layer gets no
    // log, so sorting it leaves no entry.
    result32 final_construct(std::vector<std::string>* log)
    {
        m_log = log;
        m_back = make_layer("back");
        return ok;
    }
    std::vector<std::string>* m_log = nullptr;
    TPtr<I_layer> m_back;
    TPtr<I_layer> m_front; // none unless a test sets one

    TPtr<I_layer> get_empty_layer(ctx::c_ctx) override { return {}; }
    TPtr<I_layer> get_front_layer(ctx::c_ctx) override { return m_front; }
    TPtr<I_layer> get_back_layer(ctx::c_ctx) override { return m_back; }
    TPtr<I_layer> get_content_layer(ctx::c_ctx) override { return {}; }
    // Adding and removing keep no list. A layer can thus be removed without having been added, and
    // the log shows exactly what was asked for and in what order.
    result32 add_draw_layer(ctx::c_ctx, TPtr<I_layer> l) override { return note("add-draw", l); }
    result32 add_render_layer(ctx::c_ctx, TPtr<I_layer> l) override { return note("add-render", l); }
    result32 remove_draw_layer(ctx::c_ctx, TPtr<I_layer> l) override { return note("remove-draw", l); }
    result32 remove_render_layer(ctx::c_ctx, TPtr<I_layer> l) override { return note("remove-render", l); }

private:
    result32 note(const char* what, const TPtr<I_layer>& l)
    {
        // A null layer is logged as "-"; another one has to be a FakeLayer, as its name is read
        // through the cast.
        m_log->push_back(std::string(what) + " " + (l ? fake_layer(l)->m_name : "-"));
        return ok;
    }
};

} // namespace qvo::test

namespace qvo::test {
inline TPtr<I_tracker> FakeObject::create_tracker(ctx::c_ctx, TPtr<I_layout_area>)
{
    // Counted before the choice below, so a test can see repeated requests in either mode.
    ++m_trackersMade;
    // In this mode each call answers the same preset tracker, or none. In the other, each call
    // builds a new one, bound to this object and the object's tracker log. The area is not passed
    // on, so the tracker's m_area stays empty.
    if (!m_makeTrackers)
        return m_tracker;
    return query<I_tracker>(construct_entity<FakeTracker>(TPtr<I_trackable>(static_cast<I_trackable*>(this)), m_trackerLog));
}
} // namespace qvo::test
