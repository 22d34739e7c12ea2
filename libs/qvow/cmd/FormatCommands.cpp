/*
 * Changes the attribute sets of the selected objects' drawings and passes each change on as an
 * undo entry. The commands share one pattern: find a non-empty selection, record the state before,
 * make the change, record the state after and hand the entry to undo::help. Format, property sheet
 * and shadow commands use UNDO_format, which holds cloned sets per drawing; the sheet adds a tape
 * for what the sets do not cover, and the defaults command uses a tape alone. The before state has
 * to be captured first, because the after state is taken from the same list of drawings.
 */
#include "libs/qvow/cmd/FormatCommands.h"

#include "libs/qvo/commands/CommandSupport.h"
#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvo/ctx/Keys.h"
#include "libs/qvo/layout/ObjectCollection.h"
#include "libs/qvo/signals/Signals.h"
#include "libs/qvow/sheet/PropertySheet.h"
#include "libs/qvow/zoo/ShapeStub.h"
#include "servers/qvdraw/public/Drawings.h"

#include <bit>
#include <memory>
#include <vector>

namespace qvo {

namespace {

using namespace commands;

constexpr LONG selected_items = 1;
constexpr LONG selection_filter = 0x50000;
constexpr LONG attr_shadow_shown = 574;
constexpr LONG attr_shadow_dx = 517;
constexpr LONG attr_shadow_dy = 518;

// Goes from the object to its shape and asks that for its attributes or its drawing. Without a
// base object or a shape of the right kind the result is empty, so callers test the pointer and
// pass over the object.
TComPtr<IUnknown> native(TPtr<I_entity> object, bool attributes)
{
    TPtr<I_base_object> base = query<I_base_object>(object);
    TPtr<I_old_shape> shape = base ? query<I_old_shape>(base->get_shape(ctx::c_ctx::local())) : TPtr<I_old_shape>();
    if (!shape)
        return {};
    const c_variant v = attributes ? shape->native_attributes() : shape->native_drawing();
    return v.get<TComPtr<IUnknown>>();
}

// Empty when the object has no native drawing or that one does not answer to IDrawing.
T_com_ptr_0<IDrawing> drawing_of(TPtr<I_entity> object)
{
    T_com_ptr_0<IDrawing> d;
    if (TComPtr<IUnknown> u = native(object, false))
        (void)d.query_from(u.get());
    return d;
}

// A drawing and a private copy of its own set as it stood.
struct snapshot {
    T_com_ptr_0<IDrawing> drawing;
    T_com_ptr_0<IAttributeSet> copy;

    // The clone is what makes this a snapshot: the set from GetAttributes is the drawing's live
    // one, and later changes would show through it. If there is no live set, copy stays empty and
    // restore leaves that drawing alone.
    explicit snapshot(T_com_ptr_0<IDrawing> d) : drawing(std::move(d))
    {
        T_com_ptr_0<IAttributeSet> live;
        if (drawing && SUCCEEDED(drawing->GetAttributes(live.put())) && live)
            live->Clone(copy.put());
    }
};

// Keeps two lists of snapshots over the same drawings. Undo writes back the first and redo the
// second, and each then plays the tape if there is one.
class IMP_undo_format final : public UNDO_format {
public:
    LONG add_ref() override { return ++m_refs; }
    LONG release() override
    {
        const LONG n = --m_refs;
        // The count starts at zero, so the entry lives from its first add_ref to the release that
        // brings the count back to zero. It must be created with new.
        if (n == 0)
            delete this;
        return n;
    }

    const WCHAR* get_name() override { return u""; }
    LONG get_id() override { return -1; }
    result32 undo(ctx::c_ctx c) override
    {
        restore(m_before);
        if (m_tape)
            m_tape->undo(c);
        signals::fire_view_change(c);
        return ok;
    }
    result32 redo(ctx::c_ctx c) override
    {
        restore(m_after);
        if (m_tape)
            m_tape->redo(c);
        signals::fire_view_change(c);
        return ok;
    }
    result32 discard(ctx::c_ctx) override
    {
        m_before.clear();
        m_after.clear();
        return ok;
    }
    TPtr<I_entity> get_command() override { return {}; }

    void capture_before(ctx::c_ctx, entity_iterator* items) override
    {
        // Owns the iterator from the start, so it is deleted on return even when the list stays
        // empty.
        std::unique_ptr<entity_iterator> owned(items);
        m_before.clear();
        for (; items && !items->is_done(); items->next())
            if (T_com_ptr_0<IDrawing> d = drawing_of(items->current()))
                m_before.emplace_back(std::move(d));
    }
    // Takes a fresh copy from each drawing that capture_before found, so it must run after that
    // call and after the change itself. Objects selected in between are not picked up.
    void capture_after(ctx::c_ctx, TPtr<undo::I_tape> tape) override
    {
        m_after.clear();
        for (const snapshot& s : m_before)
            m_after.emplace_back(s.drawing);
        m_tape = std::move(tape);
    }
    void apply(ctx::c_ctx, IAttributeSet* set) override
    {
        // The loop fills this list anew, so a second apply does not add to the first one's copies.
        m_after.clear();
        for (const snapshot& s : m_before) {
            T_com_ptr_0<IAttributeSet> live;
            // A null set changes nothing, yet the after copies are still taken, so both lists keep
            // the same drawings.
            if (set && SUCCEEDED(s.drawing->GetAttributes(live.put())) && live)
                live->Combine(set, 0);
            m_after.emplace_back(s.drawing);
        }
        // Combine worked on the live set directly. Writing the result back through SetAttributes
        // brings the change in by the same path that undo and redo take.
        restore(m_after);
    }

private:
    // The drawing gets a clone: the stored copy stays ours, so undo and redo can repeat.
    static void restore(const std::vector<snapshot>& list)
    {
        for (const snapshot& s : list) {
            // A drawing whose set could not be read or cloned has nothing to go back to and keeps
            // its present attributes.
            if (!s.drawing || !s.copy)
                continue;
            T_com_ptr_0<IAttributeSet> clone;
            if (SUCCEEDED(s.copy->Clone(clone.put())) && clone)
                s.drawing->SetAttributes(clone.get());
        }
    }

    LONG m_refs = 0;
    TPtr<undo::I_tape> m_tape;
    std::vector<snapshot> m_before;
    std::vector<snapshot> m_after;
};

// A command that is its own handler.
class SingleCommand : public CommandBase, public cmd::I_handler {
public:
    // The derived constructors have set m_id by now; only the name is still to come.
    result32 final_construct(ctx::c_ctx, TPtr<rsrc::I_str> name)
    {
        m_name = name;
        return ok;
    }
    // Being its own handler, the command answers with itself for its one id and with null for
    // other ids.
    TPtr<cmd::I_command> command_for_id(ctx::c_ctx, const LONG& id) override
    {
        return id == m_id ? TPtr<cmd::I_command>(static_cast<cmd::I_command*>(this)) : TPtr<cmd::I_command>();
    }
    TPtr<cmd::I_command> command_for_event(ctx::c_ctx, const input::DEvent&) override { return {}; }
};

// Treats a missing selection and an empty one alike, so callers need just one null test.
TPtr<I_selection> selection_of(const ctx::c_ctx& c)
{
    TPtr<I_selection> sel = c.entity<I_selection>(ctx::keys::selection);
    return sel && !sel->is_empty(c) ? sel : TPtr<I_selection>();
}

// data: a TComPtr<IAttributeSet> of the caller's.
class CMD_format : public SingleCommand {
public:
    CMD_format() { m_id = cmd_format; }

    // With a set given, it keeps only what every selected object shares.
    bool query(ctx::c_ctx c, void* data) override
    {
        TPtr<I_selection> sel = selection_of(c);
        if (!sel)
            return false;
        // Without a target the query only tells whether something is selected.
        IAttributeSet* target = data ? static_cast<TComPtr<IAttributeSet>*>(data)->get() : nullptr;
        if (target) {
            std::unique_ptr<entity_iterator> it(sel->iterate(c, selected_items, selection_filter));
            for (; it && !it->is_done(); it->next()) {
                // Objects without a drawing or a readable set take no part, so they do not narrow
                // the shared result.
                T_com_ptr_0<IDrawing> d = drawing_of(it->current());
                T_com_ptr_0<IAttributeSet> set;
                if (d && SUCCEEDED(d->GetAttributes(set.put())) && set)
                    target->Combine(set.get(), 4);
            }
        }
        return true;
    }
    bool can_execute(ctx::c_ctx c, void*) override { return static_cast<bool>(selection_of(c)); }

    result32 execute(ctx::c_ctx c, void* data) override
    {
        TPtr<I_selection> sel = selection_of(c);
        IAttributeSet* set = data ? static_cast<TComPtr<IAttributeSet>*>(data)->get() : nullptr;
        if (!sel || !set)
            return failed;
        // The order matters: capture_before lists the drawings that apply writes to, and
        // capture_after then refreshes the copies and leaves the tape empty. With the last two
        // swapped, redo would still work from apply's own copies.
        smart_pointer<UNDO_format> record = create_undo_format();
        record->capture_before(c, sel->iterate(c, selected_items, selection_filter));
        record->apply(c, set);
        record->capture_after(c, {});
        undo::help::pass(c, smart_pointer<undo::I_cmd>(record.get()));
        signals::fire_view_change(c);
        return ok;
    }
};

// data: the owner value the sheet is shown for, passed on unchanged.
class CMD_props : public SingleCommand, public I_prop_sheet_callback {
public:
    CMD_props() { m_id = cmd_object_properties; }
    bool query(ctx::c_ctx c, void*) override { return static_cast<bool>(selection_of(c)); }
    bool can_execute(ctx::c_ctx c, void*) override { return static_cast<bool>(selection_of(c)); }

    // 1 confirmed, 2 cancelled or not shown, -1 without a selection or pages.
    result32 execute(ctx::c_ctx c, void* data) override
    {
        TPtr<I_selection> sel = selection_of(c);
        if (!sel)
            return failed;
        // Passing this as the callback lets the sheet hand its changes to apply below, which makes
        // the undo entry; execute itself records nothing.
        return run_prop_sheet(c, this, sel->iterate(c, selected_items, selection_filter),
                              reinterpret_cast<LONG_PTR>(data));
    }

    // The sheet's changes as one undo entry: attribute copies and the geometry's tape.
    void apply(STUB_prop_sheet& sheet) override
    {
        // The context comes from the sheet, as the callback gets none of its own.
        ctx::c_ctx c = ctx::c_ctx::method(sheet.context());
        smart_pointer<UNDO_format> record = create_undo_format();
        record->capture_before(c, sheet.objects());
        // Recording covers just the sheet's changes. The copies are taken before it starts and
        // after it ends, so reading them adds nothing to the tape.
        undo::help::record_on(c);
        sheet.apply_changes();
        sheet.mark_applied();
        TPtr<undo::I_tape> tape = undo::help::record_off(c);
        record->capture_after(c, tape);
        undo::help::pass(c, smart_pointer<undo::I_cmd>(record.get()));
        // Changed geometry can leave the handles in the wrong place, so the selection's trackers
        // are updated before the view change is signalled. This walk passes 0 where the others
        // pass selected_items, and items that are not trackers are skipped.
        if (TPtr<I_selection> sel = c.entity<I_selection>(ctx::keys::selection)) {
            std::unique_ptr<entity_iterator> it(sel->iterate(c, 0, selection_filter));
            for (; it && !it->is_done(); it->next())
                if (TPtr<I_tracker> t = qvo::query<I_tracker>(it->current()))
                    t->update_handles(c);
        }
        signals::fire_view_change(c);
    }
};

class CMD_defaults : public SingleCommand {
public:
    CMD_defaults() { m_id = cmd_object_defaults; }
    bool query(ctx::c_ctx c, void*) override { return static_cast<bool>(target(c)); }
    bool can_execute(ctx::c_ctx c, void*) override { return static_cast<bool>(target(c)); }

    // 1 when the style took the object's attributes; 2 when nothing could be done.
    result32 execute(ctx::c_ctx c, void*) override
    {
        TPtr<I_drawing_stub> stub = target(c);
        if (!stub)
            return result32{2};
        undo::help::record_on(c);
        // The result is kept until the end, because recording has to be switched off and the tape
        // passed on whether or not the save worked.
        const result32 r = stub->save_as_style_default(c);
        TPtr<undo::I_tape> tape = undo::help::record_off(c);
        undo::help::pack_and_pass(c, u"", TPtr<cmd::I_command>(static_cast<cmd::I_command*>(this)), tape);
        signals::fire_view_change(c);
        return r;
    }

private:
    // The one selected object's stub, when it has a style to take its attributes.
    static TPtr<I_drawing_stub> target(const ctx::c_ctx& c)
    {
        TPtr<I_selection> sel = selection_of(c);
        TPtr<I_objects> objects = sel ? selected_objects(c) : TPtr<I_objects>();
        // With two or more objects it would be unclear whose attributes the style should take, so
        // the command is then unavailable.
        if (!objects || objects->count() != 1)
            return {};
        TPtr<I_base_object> object = objects->at(c, 0);
        // The qvo:: prefix is needed: inside the class the plain name would find the member
        // function query instead of the free template.
        TPtr<I_drawing_stub> stub = object ? qvo::query<I_drawing_stub>(object->get_shape(c)) : TPtr<I_drawing_stub>();
        return stub && stub->style_id() != 0 ? stub : TPtr<I_drawing_stub>();
    }
};

// The ids handed to the table handler at setup. A new non-zero id here also needs a case in
// final_construct below, or its command would move the shadow by nothing.
constexpr LONG shadow_ids[] = {cmd_shadow_toggle, cmd_shadow_up, cmd_shadow_down, cmd_shadow_left,
                               cmd_shadow_right, 0};

// One class serves the switch and the four directions; the id given at construction decides which
// it is.
class CMD_shadow_nudge : public CommandBase {
public:
    result32 final_construct(ctx::c_ctx, LONG id, TPtr<rsrc::I_str> name)
    {
        m_id = id;
        m_name = name;
        // Each direction sets one offset and leaves the other at zero. Up and left are negative,
        // so y grows downwards.
        switch (id) {
        case cmd_shadow_toggle: m_toggle = true; break;
        case cmd_shadow_up: m_dy = -5.0; break;
        case cmd_shadow_down: m_dy = 5.0; break;
        case cmd_shadow_left: m_dx = -5.0; break;
        case cmd_shadow_right: m_dx = 5.0; break;
        default: break;
        }
        return ok;
    }

    bool query(ctx::c_ctx c, void*) override { return check(c); }
    bool can_execute(ctx::c_ctx c, void*) override { return check(c); }

    result32 execute(ctx::c_ctx c, void*) override
    {
        TPtr<I_selection> sel = selection_of(c);
        TPtr<I_objects> objects = sel ? selected_objects(c) : TPtr<I_objects>();
        // One suitable object is enough to go on; the loop passes over the others.
        if (!check(c) || !objects)
            return failed;
        smart_pointer<UNDO_format> record = create_undo_format();
        // Has to come before the loop, which writes straight into the objects' attribute sets.
        record->capture_before(c, sel->iterate(c, selected_items, selection_filter));
        for (LONG i = 0; i < objects->count(); ++i) {
            TPtr<I_the_object> object = qvo::query<I_the_object>(objects->at(c, static_cast<UINT32>(i)));
            T_com_ptr_0<IAttributeSet> set;
            if (TComPtr<IUnknown> u = object ? native(qvo::query<I_entity>(object), true) : TComPtr<IUnknown>())
                (void)set.query_from(u.get());
            if (!set)
                continue;
            if (m_toggle) {
                // Bit 0 of the value tells whether the shadow is shown. Each object is switched by
                // its own state, so a mixed selection stays mixed: 1 and 0 become 0 and 1.
                LONG_PTR v = 0;
                // A missing attribute answers S_FALSE: the shadow counts as off then.
                const bool shown = set->GetAttribute(attr_shadow_shown, 1, &v) == S_OK && (v & 1);
                set->SetAttribute(attr_shadow_shown, shown ? 0 : 1);
            } else {
                // A nudge also turns the shadow on, so the move can be seen on an object that had
                // none.
                set->SetAttribute(attr_shadow_shown, 1);
                // Both offsets are written even when one moves by zero. A left nudge on an object
                // with neither attribute gives -5 across and 0 down.
                set->SetAttribute(attr_shadow_dx, moved(set.get(), attr_shadow_dx, m_dx));
                set->SetAttribute(attr_shadow_dy, moved(set.get(), attr_shadow_dy, m_dy));
            }
        }
        record->capture_after(c, {});
        undo::help::pass(c, smart_pointer<undo::I_cmd>(record.get()));
        signals::fire_view_change(c);
        return ok;
    }

private:
    // Offsets are stored as the bit pattern of a float, not as a whole number, so they must be
    // unpacked before adding. From 2.0 by -5 the result is -3.0, stored as 0xC0400000. Where
    // LONG_PTR is wider the sign bit is extended, and the cast to INT32 on the next read drops
    // that again. A missing offset counts as 0.
    static LONG_PTR moved(IAttributeSet* set, LONG id, double by)
    {
        LONG_PTR v = 0;
        const float from = set->GetAttribute(id, 1, &v) == S_OK ? std::bit_cast<float>(static_cast<INT32>(v)) : 0.0f;
        return std::bit_cast<INT32>(static_cast<float>(static_cast<double>(from) + by));
    }

    // True as soon as one selected object can be asked for I_the_object; an empty selection gives
    // false.
    static bool check(const ctx::c_ctx& c)
    {
        TPtr<I_objects> objects = selection_of(c) ? selected_objects(c) : TPtr<I_objects>();
        for (LONG i = 0; objects && i < objects->count(); ++i)
            if (qvo::query<I_the_object>(objects->at(c, static_cast<UINT32>(i))))
                return true;
        return false;
    }

    double m_dx = 0, m_dy = 0;
    bool m_toggle = false;
};

} // namespace

UNDO_format::~UNDO_format() = default;

smart_pointer<UNDO_format> create_undo_format()
{
    return smart_pointer<UNDO_format>(new IMP_undo_format());
}

result32 setup_cmd_format(ctx::c_ctx ctx, rsrc::I_str* name)
{
    return setup_family<CMD_format>(ctx, TPtr<rsrc::I_str>(name));
}

result32 setup_cmd_props(ctx::c_ctx ctx, rsrc::I_str* name)
{
    return setup_family<CMD_props>(ctx, TPtr<rsrc::I_str>(name));
}

result32 setup_cmd_object_defaults(ctx::c_ctx ctx, rsrc::I_str* name)
{
    return setup_family<CMD_defaults>(ctx, TPtr<rsrc::I_str>(name));
}

result32 setup_cmd_shadow_nudge(ctx::c_ctx ctx, rsrc::I_str* name)
{
    // Unlike the commands above, this family has several ids, so a table handler stands in front
    // of the command class.
    return setup_family<TableHandler<CMD_shadow_nudge>>(ctx, TPtr<rsrc::I_str>(name), shadow_ids);
}

} // namespace qvo
