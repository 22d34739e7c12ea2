/*
 * Gives auto shapes their behaviour in the layout, through a decorator attached to a shell object
 * and a content handle that takes the pointer actions. When a site asks the decorator for handles,
 * the content handle is made first, because the anchor handles are given its I_actions; the
 * control handles follow last. Hit tests on the content handle go through its base to the master,
 * here the decorator, and on to the shell. The lock flag is set at construction and handed on to
 * the content handle, the anchor handles and any clone.
 */
#include "libs/qvo/layout/AutoShape.h"

#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/ctx/Context.h"
#include "libs/qvo/layout/AnchorHandle.h"
#include "libs/qvo/layout/ContentBase.h"
#include "libs/qvo/layout/CtrlHandle.h"
#include "libs/qvo/tools/DragTool.h"

#include <string_view>

namespace qvo {

namespace {

// Stored as the activation command of the content handle and executed on a double click.
constexpr LONG cmd_object_properties = 0xA0006;
// The preset shape type of a straight line.
constexpr LONG shape_type_line = 20;

class IMP_autoshape_content : public O_entity_root, public IMP_content_base, public I_content_handle, public I_actions {
public:
    // The result is that of the base, so an empty site or master makes the construction fail.
    result32 final_construct(ctx::c_ctx c, TPtr<I_track_handle_site> site, TPtr<I_entity> master, bool locked)
    {
        m_locked = locked;
        imp_cmd_activate(cmd_object_properties);
        return imp_final_construct(c, site, master);
    }

    TPtr<I_tracker> tracker(ctx::c_ctx) override { return TPtr<I_tracker>(imp_tracker().get()); }
    result32 update(ctx::c_ctx) override { return ok; }
    result32 release_handle(ctx::c_ctx) override { return ok; }
    TPtr<I_entity> master(ctx::c_ctx) override { return imp_master(); }
    bool is_hit(ctx::c_ctx c, const DPoint& p) override { return imp_is_hit(c, p); }
    // The master does the test, but the entity reported is this handle, so that the pointer
    // actions arrive here and not at the decorator.
    c_variant hit(ctx::c_ctx c, const DPoint& p) override
    {
        return imp_is_hit(c, p) ? c_variant::of_entity(outer_entity()) : c_variant();
    }

    result32 do_action(ctx::c_ctx c, LONG action) override
    {
        switch (action) {
        case action_enter: imp_create_hint(c); return action_done;
        case action_leave: imp_destroy_hint(c); return action_done;
        case action_lbdown:
            // The selection is brought up to date and the tracker stored under the pressed key
            // before the drag tool takes over. A locked shape goes through both steps too, so it
            // can still be selected by a click; it just starts no drag.
            imp_update_selection_on_click(c);
            c.put_entity_at(ctx::level_view, ctx::keys::pressed, tracker_obj());
            if (!m_locked)
                tools::switch_to_drag(c, smart_pointer<tools::DRAG_CALLBACK>());
            return action_done;
        case action_dblclk:
            // Without an argument imp_cmd_activate reads the id that final_construct stored.
            cmd::fire(c, cmd::kind_execute, imp_cmd_activate(), nullptr);
            return action_done;
        default: return action_unrecognised;
        }
    }

private:
    bool m_locked = false;
};

// The decorator can exist without a shell, before attach and after detach. In that state hit tests
// are false, the owner is empty, and add_track_handles still adds the content handle and the eight
// resize handles with rotation, but no control handles.
class IMP_auto_shape : public O_entity_root, public I_decorator, public I_node, public I_actions, public I_hit_test, public I_clone {
public:
    result32 final_construct(ctx::c_ctx, bool locked)
    {
        m_locked = locked;
        return ok;
    }

    result32 attach(ctx::c_ctx, TPtr<I_the_object> shell) override
    {
        // One shell at a time: a second attach fails and keeps the first shell until detach is
        // called.
        if (m_object || !shell)
            return failed;
        m_object = TPtr<I_the_object, NORC>(shell.get());
        return ok;
    }
    result32 detach(ctx::c_ctx, TPtr<I_the_object>) override
    {
        // The argument is not compared with the held shell; whichever shell is attached is
        // dropped, and detaching twice is harmless.
        m_object.reset();
        return ok;
    }

    result32 add_track_handles(ctx::c_ctx c, TPtr<I_track_handle_site> site) override
    {
        // Having no site is not an error; there is simply nowhere to add handles.
        if (!site)
            return ok;
        TPtr<I_content_handle> content = create_autoshape_content(c, site, outer_entity(), m_locked);
        site->add_content_handle(c, content);
        // Bit 0 is the locked flag of the anchor handles.
        const LONG flags = m_locked ? 1 : 0;
        TPtr<I_actions> actions = query<I_actions>(content);
        TPtr<I_shape> shape = m_object ? m_object->get_shape(c) : TPtr<I_shape>();
        // A line is changed by its two ends, so it gets the top left and bottom right handles and
        // no rotation mark. A missing shell or shape falls through to the full set.
        if (shape && shape->get_shape_type() == shape_type_line) {
            TPtr<I_tracker> tracker(static_cast<I_tracker*>(site.get()));
            site->add_track_handle(c, create_Anchor_Track_Handle(c, handle_top_left, flags, tracker, actions));
            site->add_track_handle(c, create_Anchor_Track_Handle(c, handle_bottom_right, flags, tracker, actions));
        } else {
            create_anchor_track_8_handle_set_and_rotation(c, flags, site, actions);
        }
        // One handle per adjustment value; the count is read again each step.
        if (m_object) {
            TPtr<I_tracker> tracker(static_cast<I_tracker*>(site.get()));
            // The shell is tested on each step as well, since a detach in the meantime empties
            // m_object and must end the loop.
            for (LONG i = 0; m_object && i < m_object->get_handle_count(c); ++i)
                site->add_track_handle(c, create_ctrl_handle(c, tracker, static_cast<UINT32>(i)));
        }
        return ok;
    }

    TPtr<I_the_object> get_owner(ctx::c_ctx) override { return TPtr<I_the_object>(m_object.get()); }
    void on_rect_changed(ctx::c_ctx, LONG*, const DRect*) override {}

    TPtr<I_entity> query_name(ctx::c_ctx, const WCHAR* name) override
    {
        // The name must match exactly, including case; null matches nothing.
        return name && std::u16string_view(name) == u"autoshape" ? outer_entity() : TPtr<I_entity>();
    }

    // I_node: the decorated shell.
    TPtr<I_node> get_parent() override { return query<I_node>(TPtr<I_the_object>(m_object.get())); }

    // Pointer actions go to the content handle.
    result32 do_action(ctx::c_ctx, LONG) override { return action_unrecognised; }

    // The shape's own test in the object's unturned frame.
    bool is_hit(ctx::c_ctx c, const DPoint& p) override
    {
        if (!m_object)
            return false;
        // The point is turned back instead of turning the shape. For a shape turned by half a turn
        // about (50, 50), a pointer at (90, 50) is tested as (10, 50).
        return m_object->is_shape_hit(c, m_object->get_rotation_transform().unapply(p));
    }
    c_variant hit_object(ctx::c_ctx c, const DPoint& p) override
    {
        return is_hit(c, p) ? c_variant::of_entity(outer_entity()) : c_variant();
    }
    // Gives a default rectangle whatever the shape, so imp_get_aabounds of the content handle
    // returns the same for this master.
    DRect get_aabounds(ctx::c_ctx) override { return {}; }

    TPtr<I_entity> clone_for(ctx::c_ctx, LONG) override { return {}; }
    // The lock is the one thing carried over; the clone has no shell and needs its own attach.
    TPtr<I_entity> clone(ctx::c_ctx c) override { return query<I_entity>(create_autoshape_object(c, m_locked)); }

private:
    TPtr<I_the_object, NORC> m_object;
    bool m_locked = false;
};

} // namespace

TPtr<I_decorator> create_autoshape_object(ctx::c_ctx c, bool locked)
{
    return create_entity<I_decorator, IMP_auto_shape>(c, locked);
}

TPtr<I_content_handle> create_autoshape_content(ctx::c_ctx c, TPtr<I_track_handle_site> site, TPtr<I_entity> master,
                                                bool locked)
{
    return create_entity<I_content_handle, IMP_autoshape_content>(c, site, master, locked);
}

} // namespace qvo
