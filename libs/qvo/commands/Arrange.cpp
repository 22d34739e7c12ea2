/*
 * Implements the commands that align, distribute, flip, rotate, nudge, resize and restack the
 * selected objects. Each command works out its targets anew for every query, test and run, so
 * nothing is kept between calls. A run switches undo recording on, changes objects through their
 * parent group, hands the recorded tape to pack() and then refreshes the view. Most commands share
 * this frame through MultiCommand; distribute, resize and z-order write it out because they work
 * on an object collection or need data. The setup functions register a handler for each family of
 * ids.
 */
#include "libs/qvo/commands/Arrange.h"

#include "libs/qvo/commands/CommandSupport.h"
#include "libs/qvo/ctx/Context.h"
#include "libs/qvo/input/Event.h"
#include "libs/qvo/layout/ObjectCollection.h"

#include <algorithm>

namespace qvo {

namespace {

using namespace commands;

// Every placement goes through the root group, which records it on the running tape.
void place(const ctx::c_ctx& c, const TPtr<I_root_group>& root, const TPtr<I_node>& node, D_pose pose)
{
    // A node that is not a base object is left where it is.
    if (TPtr<I_base_object> object = qvo::query<I_base_object>(node))
        root->apply_pose(c, object, &pose);
}

D_pose pose_of(const ctx::c_ctx& c, const TPtr<I_node>& node)
{
    // The pose starts from the object's current state, so a command changes just the fields it
    // cares about. Callers check for I_anchor first, as the node is not tested here.
    D_pose p = get_anchor_state(c, qvo::query<I_anchor>(node));
    p.flags = 0;
    return p;
}

// A command over the prepared multi-object operation of the selection.
class MultiCommand : public CommandBase {
public:
    bool query(ctx::c_ctx c, void*) override { return can_run(c); }
    bool can_execute(ctx::c_ctx c, void*) override { return can_run(c); }

    result32 execute(ctx::c_ctx c, void*) override
    {
        // Prepared again here because the selection may have changed since can_execute.
        multiop_handle op = prepare(c);
        if (!op)
            return failed;
        // Recording must be on before the first placement and off after the last. An early return
        // between the two calls would leave it running, so failures are sorted out above.
        undo::help::record_on(c);
        apply(c, *op);
        pack(c, undo::help::record_off(c));
        relayout_and_repaint(c);
        return ok;
    }

protected:
    // A derived class answers true when its command needs the multi-object scope rather than any
    // selection; align is the one that does here.
    virtual bool several() const { return false; }
    virtual void apply(const ctx::c_ctx& c, UTIL_multiop& op) = 0;

private:
    multiop_handle prepare(const ctx::c_ctx& c)
    {
        return several() ? multi_object_scope(c) : multiop_from_any_selection(c);
    }
    // Builds the operation just to see whether it exists, then drops it, so the test agrees with
    // what execute will find.
    bool can_run(const ctx::c_ctx& c) { return static_cast<bool>(prepare(c)); }
};

// ---- align ----

class CMD_align : public MultiCommand {
public:
    result32 final_construct(ctx::c_ctx, LONG id, TPtr<rsrc::I_str> name)
    {
        m_id = id;
        m_name = name;
        return ok;
    }

protected:
    bool several() const override { return true; }
    void apply(const ctx::c_ctx& c, UTIL_multiop& op) override
    {
        DRect box{};
        bool first = true;
        for (const TPtr<I_node>& n : op.nodes) {
            TPtr<I_anchor> a = qvo::query<I_anchor>(n);
            if (!a)
                continue;
            const DRect r = a->get_rect(c);
            // The first rectangle seeds the box; starting from the zeroed one would pull the
            // origin into the result.
            if (first) {
                box = r;
                first = false;
                continue;
            }
            // Later rectangles are compared by both corners, as a flip in this file swaps a pose's
            // corners and x0 can then exceed x1.
            box.x0 = std::min({box.x0, r.x0, r.x1});
            box.y0 = std::min({box.y0, r.y0, r.y1});
            box.x1 = std::max({box.x1, r.x0, r.x1});
            box.y1 = std::max({box.y1, r.y0, r.y1});
        }
        // A second pass, because the box must be complete before anything moves.
        for (const TPtr<I_node>& n : op.nodes) {
            if (!qvo::query<I_anchor>(n))
                continue;
            D_pose p = pose_of(c, n);
            DRect& r = p.rect;
            double dx = 0, dy = 0;
            // One axis moves and the other offset stays 0. For left, a box starting at 10 and an
            // object at 40 give dx = -30. For centre, a box from 0 to 100 and an object from 10 to
            // 30 give dx = 50 - 20 = 30.
            switch (m_id) {
            case cmd_align_left: dx = box.x0 - r.x0; break;
            case cmd_align_centre: dx = (box.x0 + box.x1) / 2 - (r.x0 + r.x1) / 2; break;
            case cmd_align_right: dx = box.x1 - r.x1; break;
            case cmd_align_top: dy = box.y0 - r.y0; break;
            case cmd_align_middle: dy = (box.y0 + box.y1) / 2 - (r.y0 + r.y1) / 2; break;
            case cmd_align_bottom: dy = box.y1 - r.y1; break;
            default: break;
            }
            // Both corners shift by the same amount, so the size and a swapped corner order
            // survive.
            r = {r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy};
            place(c, op.root, n, p);
        }
    }
};

// The closing 0 marks the end, as in the other id lists here; new ids go before it.
constexpr LONG align_ids[] = {cmd_align_left, cmd_align_centre, cmd_align_right,
                              cmd_align_top, cmd_align_middle, cmd_align_bottom, 0};

// ---- distribute ----

class CMD_distribute : public CommandBase {
public:
    result32 final_construct(ctx::c_ctx, LONG id, TPtr<rsrc::I_str> name)
    {
        m_id = id;
        // The id is reduced to a direction once; any id but the horizontal one means vertical.
        m_horizontal = id == cmd_distribute_horizontal;
        m_name = name;
        return ok;
    }
    bool query(ctx::c_ctx c, void* data) override { return static_cast<bool>(check(c, data)); }
    bool can_execute(ctx::c_ctx c, void* data) override { return static_cast<bool>(check(c, data)); }

    result32 execute(ctx::c_ctx c, void* data) override
    {
        TPtr<I_objects> objects = check(c, data);
        if (!objects)
            return failed;
        undo::help::record_on(c);
        // data is optional and, when given, must point to a DRect. The frame is copied, so
        // distribute() works on the local copy and not on the caller's memory.
        DRect frame{};
        if (data)
            frame = *static_cast<const DRect*>(data);
        objects->distribute(c, m_horizontal, data ? &frame : nullptr);
        pack(c, undo::help::record_off(c));
        relayout_and_repaint(c);
        return ok;
    }

private:
    TPtr<I_objects> check(const ctx::c_ctx& c, void* data)
    {
        TPtr<I_objects> objects = selected_objects(c);
        // Three objects are needed without a frame, two with one. They must also share a parent,
        // so a selection spread over several groups is refused.
        if (!objects || objects->count() < (data ? 2 : 3) || !objects->common_parent(c))
            return {};
        return objects;
    }
    bool m_horizontal = true;
};

// Both distribute commands exist from the handler's start.
class HANDLER_distribute : public TableHandler<CMD_distribute> {
public:
    result32 final_construct(ctx::c_ctx c, TPtr<rsrc::I_str> name)
    {
        m_name = name;
        // Filled here and not from an id list, which is why the setup function below passes none.
        for (LONG id : {cmd_distribute_horizontal, cmd_distribute_vertical})
            m_commands[id] = create_entity<cmd::I_command, CMD_distribute>(c, id, name);
        return ok;
    }
};

// ---- flip and rotate ----

class CMD_flip_rotate : public MultiCommand {
public:
    result32 final_construct(ctx::c_ctx, LONG id, TPtr<rsrc::I_str> name)
    {
        m_id = id;
        m_name = name;
        return ok;
    }

protected:
    void apply(const ctx::c_ctx& c, UTIL_multiop& op) override
    {
        // A quarter turn in radians, the unit of the pose's angle.
        constexpr double quarter = 1.570796326794895;
        for (const TPtr<I_node>& n : op.nodes) {
            if (!qvo::query<I_anchor>(n))
                continue;
            D_pose p = pose_of(c, n);
            const double a = p.angle;
            // A flip negates the angle and swaps one pair of corners: x from 10 to 30 becomes 30
            // to 10, and flipping again restores it. The turns leave the rectangle alone and do
            // not wrap the angle, so four turns on from 0 give about 6.283, not 0. Straightening
            // clears the angle but keeps any flip.
            switch (m_id) {
            case cmd_flip_across:
                p.angle = static_cast<float>(a * -1.0);
                std::swap(p.rect.x0, p.rect.x1);
                break;
            case cmd_flip_up_down:
                p.angle = static_cast<float>(a * -1.0);
                std::swap(p.rect.y0, p.rect.y1);
                break;
            case cmd_rotate_back: p.angle = static_cast<float>(a - quarter); break;
            case cmd_rotate_on: p.angle = static_cast<float>(a + quarter); break;
            case cmd_straighten: p.angle = 0; break;
            default: break;
            }
            place(c, op.root, n, p);
        }
    }
};

// Flip's list, then rotate's, one after the other; each ends with 0.
constexpr LONG flip_rotate_ids[] = {cmd_flip_across, cmd_flip_up_down, 0, cmd_rotate_back, cmd_rotate_on, cmd_straighten, 0};

result32 setup_flip_rotate(const ctx::c_ctx& c, rsrc::I_str* name, int list)
{
    const LONG* ids = flip_rotate_ids;
    // Each step skips ids up to a 0 and then the 0 itself: list 1 passes the two flip ids and
    // lands on cmd_rotate_back. list must be 0 or 1, since 2 would walk past the end of the array.
    for (; list > 0; --list) {
        while (*ids)
            ++ids;
        ++ids;
    }
    return setup_family<TableHandler<CMD_flip_rotate>>(c, TPtr<rsrc::I_str>(name), ids);
}

// ---- nudge ----

class CMD_nudge : public MultiCommand {
public:
    result32 final_construct(ctx::c_ctx, LONG id, TPtr<rsrc::I_str> name)
    {
        m_id = id;
        m_name = name;
        return ok;
    }

protected:
    void apply(const ctx::c_ctx& c, UTIL_multiop& op) override
    {
        double dx = 0, dy = 0;
        // y grows downwards, so up is negative. Nudging right takes x from 0 and 50 to 10 and 60.
        switch (m_id) {
        case cmd_nudge_up: dy = -10; break;
        case cmd_nudge_down: dy = 10; break;
        case cmd_nudge_left: dx = -10; break;
        case cmd_nudge_right: dx = 10; break;
        default: break;
        }
        for (const TPtr<I_node>& n : op.nodes) {
            if (!qvo::query<I_anchor>(n))
                continue;
            // The offset is added to the unrotated rectangle, so a turned object still moves along
            // the drawing's axes.
            D_pose p = pose_of(c, n);
            p.rect = {p.rect.x0 + dx, p.rect.y0 + dy, p.rect.x1 + dx, p.rect.y1 + dy};
            place(c, op.root, n, p);
        }
    }
};

constexpr LONG nudge_ids[] = {cmd_nudge_up, cmd_nudge_down, cmd_nudge_left, cmd_nudge_right, 0};

// The arrow keys reach the nudge commands.
class CMD_HANDLER_nudge : public TableHandler<CMD_nudge> {
public:
    TPtr<cmd::I_command> command_for_event(ctx::c_ctx c, const input::DEvent& ev) override
    {
        // Holds the addresses of the key events, so their values are read when an event is
        // compared.
        static const std::pair<const input::DEvent*, LONG> keys[] = {
            {&input::key_UP, cmd_nudge_up},
            {&input::key_DOWN, cmd_nudge_down},
            {&input::key_LEFT, cmd_nudge_left},
            {&input::key_RIGHT, cmd_nudge_right},
        };
        for (const auto& [key, id] : keys)
            if (ev.same_as(*key))
                return command_for_id(c, id);
        // An empty answer lets the manager go on to older handlers with the event.
        return {};
    }
};

// ---- resize ----

class CMD_resize : public CommandBase {
public:
    result32 final_construct(ctx::c_ctx, LONG id, TPtr<rsrc::I_str> name)
    {
        m_id = id;
        m_name = name;
        return ok;
    }

    // Also writes the first selected object's size {width, height} into data when given.
    bool query(ctx::c_ctx c, void* data) override
    {
        TPtr<I_objects> objects = check(c);
        if (!objects)
            return false;
        // data must have room for two doubles. It stays unwritten when the first object has no
        // anchor, though the answer is still true.
        if (data && objects->count() > 0)
            if (TPtr<I_anchor> a = qvo::query<I_anchor>(objects->at(c, 0))) {
                const DRect r = a->get_rect(c);
                auto* size = static_cast<double*>(data);
                size[0] = r.x1 - r.x0;
                size[1] = r.y1 - r.y0;
            }
        return true;
    }
    bool can_execute(ctx::c_ctx c, void*) override { return static_cast<bool>(check(c)); }

    result32 execute(ctx::c_ctx c, void* data) override
    {
        TPtr<I_objects> objects = check(c);
        // Unlike query and can_execute, a run needs data, because the new size comes from it.
        if (!objects || !data)
            return failed;
        const auto* size = static_cast<const double*>(data);
        undo::help::record_on(c);
        for (UINT32 i = 0; i < static_cast<UINT32>(objects->count()); ++i) {
            TPtr<I_base_object> o = objects->at(c, i);
            TPtr<I_node> node = qvo::query<I_node>(o);
            // The parent is looked up for each object, so a selection may span several groups. An
            // object whose parent is not a root group is passed over.
            TPtr<I_root_group> root = node ? qvo::query<I_root_group>(node->get_parent()) : TPtr<I_root_group>();
            if (!root || !qvo::query<I_anchor>(o))
                continue;
            D_pose p = pose_of(c, node);
            // The x0, y0 corner stays fixed. With data {120, 40} and a rectangle {10, 10, 60, 30},
            // the height command sets y1 to 50 and the width command sets x1 to 130. Any id but
            // height falls to the width branch.
            if (m_id == cmd_resize_height)
                p.rect.y1 = p.rect.y0 + size[1];
            else
                p.rect.x1 = p.rect.x0 + size[0];
            root->apply_pose(c, o, &p);
        }
        pack(c, undo::help::record_off(c));
        relayout_and_repaint(c);
        return ok;
    }

private:
    TPtr<I_objects> check(const ctx::c_ctx& c)
    {
        // The whole selection is taken as it is, with no demand for a shared parent.
        TPtr<I_selection> sel = c.entity<I_selection>(ctx::keys::selection);
        if (!sel || sel->is_empty(c))
            return {};
        return sel->objects(c);
    }
};

constexpr LONG resize_ids[] = {cmd_resize_height, cmd_resize_width, 0};

// ---- z-order ----

class CMD_z_order : public CommandBase {
public:
    result32 final_construct(ctx::c_ctx, LONG id, TPtr<rsrc::I_str> name)
    {
        m_id = id;
        m_name = name;
        return ok;
    }
    bool query(ctx::c_ctx c, void*) override { return static_cast<bool>(check(c)); }
    bool can_execute(ctx::c_ctx c, void*) override { return static_cast<bool>(check(c)); }

    result32 execute(ctx::c_ctx c, void*) override
    {
        TPtr<I_objects> objects = check(c);
        if (!objects)
            return failed;
        undo::help::record_on(c);
        // Stacking is done by the parent group, so the selection is split and each group restacks
        // its own part.
        smart_pointer<arg::T_I_array<TPtr<I_objects>, arg_by_val>> parts(objects->split_by_parent(c));
        for (UINT32 i = 0; parts && i < parts->count(); ++i) {
            TPtr<I_objects> part = parts->at(i);
            TPtr<I_root_group> root = qvo::query<I_root_group>(part->common_parent(c));
            if (!root)
                continue;
            // The group's operations bear numbers, not names, so this switch is what ties each one
            // to its command id.
            switch (m_id) {
            case cmd_bring_forward: root->stack_op_1(c, part); break;
            case cmd_bring_to_front: root->stack_op_2(c, part); break;
            case cmd_send_backward: root->stack_op_3(c, part); break;
            case cmd_send_to_back: root->stack_op_4(c, part); break;
            default: break;
            }
        }
        pack(c, undo::help::record_off(c));
        relayout_and_repaint(c);
        return ok;
    }

private:
    TPtr<I_objects> check(const ctx::c_ctx& c)
    {
        TPtr<I_objects> objects = selected_objects(c);
        // An empty collection is turned into an empty pointer, so callers need a single test.
        return objects && objects->count() != 0 ? objects : TPtr<I_objects>();
    }
};

constexpr LONG z_order_ids[] = {cmd_bring_forward, cmd_bring_to_front, cmd_send_backward, cmd_send_to_back, 0};

} // namespace

result32 setup_cmd_align(ctx::c_ctx c, rsrc::I_str* name)
{
    return setup_family<TableHandler<CMD_align>>(c, TPtr<rsrc::I_str>(name), align_ids);
}

result32 setup_cmd_distribute(ctx::c_ctx c, rsrc::I_str* name)
{
    return setup_family<HANDLER_distribute>(c, TPtr<rsrc::I_str>(name));
}

result32 setup_cmd_flip(ctx::c_ctx c, rsrc::I_str* name)
{
    // Flip and rotate share one command class; the number picks their part of the id list, here
    // the two flips.
    return setup_flip_rotate(c, name, 0);
}

result32 setup_cmd_rotate(ctx::c_ctx c, rsrc::I_str* name)
{
    // Picks the second part: both turns and straightening.
    return setup_flip_rotate(c, name, 1);
}

result32 setup_cmd_nudge(ctx::c_ctx c, rsrc::I_str* name)
{
    // Uses its own handler class so that the arrow keys work; the plain TableHandler would be
    // given no key table from here.
    return setup_family<CMD_HANDLER_nudge>(c, TPtr<rsrc::I_str>(name), nudge_ids);
}

result32 setup_cmd_rb_resize(ctx::c_ctx c, rsrc::I_str* name)
{
    return setup_family<TableHandler<CMD_resize>>(c, TPtr<rsrc::I_str>(name), resize_ids);
}

result32 setup_cmd_z_order(ctx::c_ctx c, rsrc::I_str* name)
{
    return setup_family<TableHandler<CMD_z_order>>(c, TPtr<rsrc::I_str>(name), z_order_ids);
}

} // namespace qvo
