/*
 * Lets the mouse select, drag and edit a text or text-art decorator in place. Actions arrive at
 * do_action: a press selects and starts a drag, a double click switches to the edit tool, and the
 * edit actions open and close an editor over the object. begin_edit hides the stored text, except
 * for text art, and loads the editor; end_edit writes the result back through the master's
 * setters. m_editor links the two and stays set while an edit is open.
 */
#include "libs/qvow/zoo/TextContent.h"

#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/ctx/Keys.h"
#include "libs/qvo/layout/ContentBase.h"
#include "libs/qvo/layout/UndoHelp.h"
#include "libs/qvo/signals/Signals.h"
#include "libs/qvo/tools/DragTool.h"
#include "libs/qvo/tools/EditTool.h"
#include "libs/qvow/text/TextFactories.h"

namespace qvo::zoo::text {

namespace {

// The name of the undo step of an in-place edit.
constexpr UINT_PTR string_edit_text = 19128;

class IMP_content : public O_entity_root, public IMP_content_base, public I_content_handle, public I_actions {
public:
    result32 final_construct(ctx::c_ctx c, TPtr<I_track_handle_site> site, TPtr<I_entity> master)
    {
        // The master must offer I_text_master as well as being an entity; without it construction
        // fails, so the other methods use m_master unchecked.
        m_master = TPtr<I_text_master, NORC>(query<I_text_master>(master).get());
        if (!m_master)
            return failed;
        return imp_final_construct(c, site, master);
    }

    TPtr<I_tracker> tracker(ctx::c_ctx) override { return TPtr<I_tracker>(imp_tracker().get()); }
    result32 update(ctx::c_ctx) override { return ok; }
    result32 release_handle(ctx::c_ctx) override { return ok; }
    TPtr<I_entity> master(ctx::c_ctx) override { return imp_master(); }
    bool is_hit(ctx::c_ctx c, const DPoint& p) override { return imp_is_hit(c, p); }
    c_variant hit(ctx::c_ctx c, const DPoint& p) override
    {
        return imp_is_hit(c, p) ? c_variant::of_entity(outer_entity()) : c_variant();
    }

    result32 do_action(ctx::c_ctx c, LONG action) override
    {
        switch (action) {
        case action_enter:
            imp_create_hint(c);
            signals::fire_view_change(c);
            return action_unrecognised;
        case action_leave:
            imp_destroy_hint(c);
            signals::fire_view_change(c);
            return action_unrecognised;
        case action_lbdown:
            imp_update_selection_on_click(c);
            // The tracker is recorded as the pressed entity before the switch, so it is already in
            // the view's context when the drag tool starts.
            c.put_entity_at(ctx::level_view, ctx::keys::pressed, tracker_obj());
            tools::switch_to_drag(c, smart_pointer<tools::DRAG_CALLBACK>());
            return action_done;
        case action_dblclk: tools::switch_to_edit(c, outer_entity()); return action_done;
        case tools::action_edit_begin: return begin_edit(c);
        case tools::action_edit_end: end_edit(c); return action_unrecognised;
        default: return action_unrecognised;
        }
    }

private:
    result32 begin_edit(const ctx::c_ctx& c)
    {
        const bool art = m_master->is_text_art();
        if (!art) {
            // Set before the editor opens so that the stored text does not show beneath it; both
            // failure exits below must clear it again.
            m_master->set_being_edited(c, true);
            signals::fire_view_change(c);
        }
        smart_pointer<arg::I_buff> rtf = art ? smart_pointer<arg::I_buff>() : m_master->get_rich_text(c);
        m_editor = qvo::text::create_editor(c);
        DRect r{};
        if (!m_editor || !m_master->edit_rect(c, r)) {
            // No editor: the object stays as it was.
            m_editor.reset();
            if (!art) {
                m_master->set_being_edited(c, false);
                signals::fire_view_change(c);
            }
            return action_unrecognised;
        }
        if (!art)
            m_editor->set_valign(c, m_master->get_valign(c));
        const D_rotation t = layout_transform(c);
        // The rectangle may be flipped, and map_rect would carry that through as a negative half
        // size, so it is put in order first.
        const DRect view = rect::map_rect(t, rect::normalised(r));
        // For example, a transform scale of 2 and a view scale of 0.5 give a zoom of 1. A context
        // without a view scale counts as 1.
        const double zoom = t.sx * c.get<double>(ctx::keys::view_scale, 1.0);
        const bool opened = rtf && rtf->data() ? m_editor->begin_rtf(c, view, zoom, rtf.get())
                                               : m_editor->begin_text(c, view, zoom, m_master->get_plain_text(c).get());
        if (!opened) {
            m_editor.reset();
            if (!art) {
                m_master->set_being_edited(c, false);
                signals::fire_view_change(c);
            }
            return action_unrecognised;
        }
        return action_done;
    }

    void end_edit(const ctx::c_ctx& c)
    {
        if (m_editor) {
            // Moved out first, so m_editor is already empty while the setters run and a second end
            // finds nothing to write.
            TPtr<qvo::text::I_editor_x> editor = std::move(m_editor);
            if (m_master->is_text_art()) {
                m_master->set_plain_text(c, editor->end_text(c));
                return;
            }
            // The setters below must run between record_on and record_off, so that their changes
            // land on one tape and are undone together.
            undo::help::record_on(c);
            smart_pointer<arg::I_buff> rtf = editor->end_rtf(c);
            // Compared first because set_valign of the text kind records an operation even when
            // the value is the same.
            if (editor->get_valign(c) != m_master->get_valign(c))
                m_master->set_valign(c, editor->get_valign(c));
            if (editor->is_modified(c))
                m_master->set_rich_text(c, rtf);
            TPtr<undo::I_tape> tape = undo::help::record_off(c);
            // The number stands in for a string pointer, the Windows way of naming a string
            // resource by its id.
            undo::help::pack_and_pass_rsrc(c, reinterpret_cast<const WCHAR*>(string_edit_text),
                                           TPtr<cmd::I_command>(), tape);
        }
        if (!m_master->is_text_art()) {
            m_master->set_being_edited(c, false);
            signals::fire_view_change(c);
        }
    }

    D_rotation layout_transform(const ctx::c_ctx& c) const
    {
        TPtr<I_layout_area> area = imp_layout_area(c);
        return area ? area->transform(c) : D_rotation();
    }

    // The master owns this content through the tracker; no counted link back.
    TPtr<I_text_master, NORC> m_master;
    TPtr<qvo::text::I_editor_x> m_editor;
};

} // namespace

TPtr<I_content_handle> create_content(ctx::c_ctx ctx, TPtr<I_track_handle_site> site, TPtr<I_entity> master)
{
    if (!site || !master)
        return {};
    return create_entity<I_content_handle, IMP_content>(ctx, site, master);
}

} // namespace qvo::zoo::text
