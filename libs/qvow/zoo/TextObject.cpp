/*
 * Holds a block of rich text for a frame, draws it and records its changes for undo. Text enters
 * through set_plain_text, which turns it into RTF and passes it on, or through set_rich_text,
 * which stores the RTF and derives the plain text from it. When the context carries an undo tape,
 * a setter takes a snapshot before and after the change, and undo or redo plays one of them back
 * through the same setters. While the in-place editor is open, render draws nothing.
 */
#include "libs/qvow/zoo/TextObject.h"

#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/ctx/Keys.h"
#include "libs/qvo/layout/UndoTape.h"
#include "libs/qvo/text/Renderer.h"
#include "libs/qvow/gfx/OldGfxWrapper.h"
#include "libs/qvow/text/RtfHelper.h"
#include "libs/qvow/zoo/TextContent.h"
#include "platform/gdi/Gdi.h"

#include <memory>
#include <string_view>
#include <utility>

namespace qvo::zoo::text {

namespace {

constexpr UINT draw_text_format = DT_WORDBREAK | DT_EDITCONTROL;

bool suppressed(const ctx::c_ctx& c)
{
    // Read as both types, since a value put as one may not be found as the other. An absent key
    // counts as 0, that is, not suppressed.
    const c_variant v = c.get_raw(key_undo_suppressed);
    return v.get<ULONG>(0) == 1 || v.get<LONG>(0) == 1;
}

smart_pointer<arg::I_buff> clone_of(const arg::I_buff* b)
{
    return b ? smart_pointer<arg::I_buff>(b->clone()) : smart_pointer<arg::I_buff>();
}

// A change of the text, replayed through the item's own setters.
class UOP_text final : public undo::I_op {
public:
    explicit UOP_text(bool rich) : m_rich(rich) {}
    void before(const ctx::c_ctx& c, TPtr<I_text_item> target)
    {
        // Returning before m_target is set makes the operation inert: after takes no snapshot and
        // apply finds no target. It can still be put on the tape.
        if (suppressed(c))
            return;
        m_target = std::move(target);
        // The getters hand out copies, so later changes to the item do not reach the snapshot.
        m_before = m_rich ? m_target->get_rich_text(c) : m_target->get_plain_text(c);
    }
    void after(const ctx::c_ctx& c)
    {
        if (m_target && !suppressed(c))
            m_after = m_rich ? m_target->get_rich_text(c) : m_target->get_plain_text(c);
    }
    result32 undo(ctx::c_ctx c) override { return apply(c, m_before); }
    result32 redo(ctx::c_ctx c) override { return apply(c, m_after); }
    result32 discard(ctx::c_ctx) override
    {
        m_before = {};
        m_after = {};
        return ok;
    }

private:
    // A null snapshot is passed on too and empties the item, which brings back a state without
    // rich text. With an undo tape in the context, the setter called here records an operation of
    // its own.
    result32 apply(const ctx::c_ctx& c, const smart_pointer<arg::I_buff>& b)
    {
        if (!m_target)
            return ok;
        if (m_rich)
            m_target->set_rich_text(c, b);
        else
            m_target->set_plain_text(c, b);
        return ok;
    }

    bool m_rich;
    TPtr<I_text_item> m_target;
    smart_pointer<arg::I_buff> m_before;
    smart_pointer<arg::I_buff> m_after;
};

class UOP_valign final : public undo::I_op {
public:
    void before(const ctx::c_ctx& c, TPtr<I_text_item> target)
    {
        if (suppressed(c))
            return;
        m_target = std::move(target);
        m_before = m_target->get_valign(c);
    }
    void after(const ctx::c_ctx& c)
    {
        if (m_target && !suppressed(c))
            m_after = m_target->get_valign(c);
    }
    result32 undo(ctx::c_ctx c) override { return apply(c, m_before); }
    result32 redo(ctx::c_ctx c) override { return apply(c, m_after); }
    result32 discard(ctx::c_ctx) override { return ok; }

private:
    result32 apply(const ctx::c_ctx& c, LONG code)
    {
        if (m_target)
            m_target->set_valign(c, code);
        return ok;
    }

    TPtr<I_text_item> m_target;
    LONG m_before = 1;
    LONG m_after = 1;
};

class IMP_object : public O_entity_root,
                   public I_decorator,
                   public I_node,
                   public I_text_master,
                   public I_actions,
                   public I_hit_test,
                   public I_render,
                   public I_clone {
public:
    result32 final_construct(ctx::c_ctx c, const std::u16string& text)
    {
        // The initial text is no user change: nothing of it may be undone.
        ctx::c_ctx quiet = ctx::c_ctx::method(c);
        // The mark goes into the derived context and not into the caller's, so it is meant for the
        // call below alone.
        quiet.put_value(key_undo_suppressed, ULONG{1});
        set_plain_text(quiet, text_buffer(text));
        return ok;
    }
    result32 final_construct(ctx::c_ctx, const IMP_object* source)
    {
        m_plain = source->m_plain;
        m_rich = clone_of(source->m_rich.get());
        return ok;
    }

    // ---- I_decorator ----
    result32 attach(ctx::c_ctx, TPtr<I_the_object> shell) override
    {
        if (m_object || !shell)
            return failed;
        m_object = TPtr<I_the_object, NORC>(shell.get());
        return ok;
    }
    result32 detach(ctx::c_ctx, TPtr<I_the_object>) override
    {
        m_object.reset();
        return ok;
    }
    result32 add_track_handles(ctx::c_ctx c, TPtr<I_track_handle_site> site) override
    {
        if (TPtr<I_content_handle> content = create_content(c, site, outer_entity()))
            site->add_content_handle(c, content);
        return ok;
    }
    TPtr<I_the_object> get_owner(ctx::c_ctx) override { return TPtr<I_the_object>(m_object.get()); }
    void on_rect_changed(ctx::c_ctx, LONG*, const DRect*) override {}
    TPtr<I_entity> query_name(ctx::c_ctx, const WCHAR* name) override
    {
        return name && std::u16string_view(name) == u"text" ? outer_entity() : TPtr<I_entity>();
    }

    // ---- I_node ----
    TPtr<I_node> get_parent() override { return query<I_node>(TPtr<I_the_object>(m_object.get())); }

    // ---- I_text_item ----
    smart_pointer<arg::I_buff> get_plain_text(ctx::c_ctx) override { return text_buffer(m_plain); }

    result32 set_plain_text(ctx::c_ctx c, smart_pointer<arg::I_buff> text) override
    {
        TPtr<rtf::I_helper> helper = rtf::create_helper(c);
        // Leaving here keeps the old text whole, since neither m_plain nor m_rich has been touched
        // yet.
        if (!helper)
            return failed;
        const std::u16string plain = buffer_text(text.get());
        helper->set_text(text_buffer(plain).get());
        smart_pointer<arg::I_buff> rtf = helper->get_rtf();
        m_plain = plain;
        // The undo record is made in there, which is why this method makes none; m_plain is also
        // set again from the RTF.
        return set_rich_text(c, rtf);
    }

    smart_pointer<arg::I_buff> get_rich_text(ctx::c_ctx) override { return clone_of(m_rich.get()); }

    result32 set_rich_text(ctx::c_ctx c, smart_pointer<arg::I_buff> rtf) override
    {
        TPtr<rtf::I_helper> helper;
        // The helper is created before the tape or the text is touched, so a failure leaves both
        // as they were. A null buffer needs no helper, as it just clears the text.
        if (rtf) {
            helper = rtf::create_helper(c);
            if (!helper)
                return failed;
        }
        std::unique_ptr<UOP_text> op;
        TPtr<undo::I_tape> tape = c.entity<undo::I_tape>(ctx::keys::undo_tape);
        if (tape) {
            op = std::make_unique<UOP_text>(true);
            // Must run before m_rich changes, as it reads the old text through get_rich_text.
            op->before(c, self());
        }
        if (rtf) {
            m_rich = clone_of(rtf.get());
            // The plain text is read back from the RTF, not taken from the caller; it is what the
            // GDI fallback draws and get_plain_text returns.
            helper->set_rtf(m_rich.get());
            if (smart_pointer<arg::I_buff> plain = helper->get_text(); plain && plain->data())
                m_plain.assign(static_cast<const char16_t*>(plain->data()), plain->size() / sizeof(char16_t));
            else
                m_plain.clear();
        } else {
            m_rich = {};
            m_plain.clear();
        }
        if (op) {
            // The new text is in place, so the second snapshot can be taken. The release that
            // follows gives up ownership of the operation to the tape.
            op->after(c);
            tape->add(op.release());
        }
        return ok;
    }

    LONG get_valign(ctx::c_ctx) override { return m_valign; }

    result32 set_valign(ctx::c_ctx c, LONG code) override
    {
        std::unique_ptr<UOP_valign> op;
        TPtr<undo::I_tape> tape = c.entity<undo::I_tape>(ctx::keys::undo_tape);
        if (tape) {
            // Same order as in set_rich_text: old code, change, new code, then the tape. An equal
            // code is recorded too, so a caller that wants no empty step must compare first.
            op = std::make_unique<UOP_valign>();
            op->before(c, self());
        }
        m_valign = code;
        if (op) {
            op->after(c);
            tape->add(op.release());
        }
        return ok;
    }

    // ---- I_text_master ----
    void set_being_edited(ctx::c_ctx, bool on) override { m_being_edited = on; }
    bool is_text_art() override { return false; }
    bool edit_rect(ctx::c_ctx c, DRect& rect) override
    {
        if (!m_object)
            return false;
        // The same inset rectangle that render uses, so the editor opens where the text was drawn.
        rect = text_rect(c, TPtr<I_the_object>(m_object.get()));
        return true;
    }

    // ---- I_actions: the content takes the mouse ----
    result32 do_action(ctx::c_ctx, LONG) override { return action_unrecognised; }

    // ---- I_hit_test ----
    bool is_hit(ctx::c_ctx c, const DPoint& p) override
    {
        return m_object && m_object->is_shape_hit(c, m_object->get_rotation_transform().unapply(p));
    }
    c_variant hit_object(ctx::c_ctx c, const DPoint& p) override
    {
        return is_hit(c, p) ? c_variant::of_entity(outer_entity()) : c_variant();
    }
    DRect get_aabounds(ctx::c_ctx) override { return {}; }

    // ---- I_render ----
    result32 render(ctx::c_ctx c) override
    {
        // The editor shows the text now; the caller gets 2 instead of ok.
        if (m_being_edited)
            return result32{2};
        if (!m_object)
            return ok;
        TPtr<gfx::I_old_gfx> g = c.entity<gfx::I_old_gfx>(ctx::keys::old_gfx);
        // An object of no height or width is drawn through a transform that flattens that
        // axis: its text has no room to show (drawn, the glyphs were written zero-high, unseen
        // but still read from the page as one letter a word).
        if (TPtr<gfx::I_old_gfx_x> flat = query<gfx::I_old_gfx_x>(g)) {
            const D_rotation t = flat->get_transform();
            if (t.sx == 0 || t.sy == 0)
                return ok;
        }
        const DRect r = text_rect(c, TPtr<I_the_object>(m_object.get()));
        // The renderer from the context is preferred because it takes RTF and alignment. Without
        // one, GDI draws the plain text from the top of the box, in the font the device context
        // holds.
        if (TPtr<qvo::text::I_renderer> renderer = c.entity<qvo::text::I_renderer>(ctx::keys::text_renderer)) {
            if (m_rich && m_rich->data())
                renderer->render_rtf(c, g, &r, m_valign, m_rich.get());
            else
                renderer->render_text(c, g, &r, m_valign, text_buffer(m_plain).get());
            return ok;
        }
        TPtr<gfx::I_old_gfx_x> gx = query<gfx::I_old_gfx_x>(g);
        if (!gx)
            return ok;
        c_variant dc = gx->get_dc(0);
        HDC hdc = static_cast<HDC>(dc.get<void*>(nullptr));
        SetBkMode(hdc, TRANSPARENT);
        // The conversion cuts the fraction off toward zero: 10.9 becomes 10, and -10.9 becomes
        // -10.
        RECT box{static_cast<LONG>(r.x0), static_cast<LONG>(r.y0), static_cast<LONG>(r.x1), static_cast<LONG>(r.y1)};
        DrawTextW(hdc, m_plain.c_str(), static_cast<int>(m_plain.size()), &box, draw_text_format);
        // Pairs with get_dc above; a return added between the two would leave the device context
        // taken.
        gx->release_dc(dc);
        return ok;
    }

    // ---- I_clone ----
    TPtr<I_entity> clone_for(ctx::c_ctx, LONG) override { return {}; }
    TPtr<I_entity> clone(ctx::c_ctx c) override { return construct_entity<IMP_object>(c, this); }

private:
    // Undo operations keep this counted pointer, so the object lives on while a tape can still
    // replay a change to it.
    TPtr<I_text_item> self() { return query<I_text_item>(outer_entity()); }

    TPtr<I_the_object, NORC> m_object;
    std::u16string m_plain;
    smart_pointer<arg::I_buff> m_rich;
    LONG m_valign = 1;
    bool m_being_edited = false;
};

} // namespace

TPtr<I_decorator> create_object(ctx::c_ctx ctx, const std::u16string& text)
{
    return create_entity<I_decorator, IMP_object>(ctx, text);
}

DRect text_rect(ctx::c_ctx ctx, TPtr<I_the_object> object)
{
    TPtr<I_anchor> anchor = query<I_anchor>(object);
    if (!anchor)
        return {};
    DRect r = anchor->get_rect(ctx);
    // At view scale 1, {100, 0, 0, 50} is noted as flipped in x, ordered to {0, 0, 100, 50}, inset
    // to {4, 4, 96, 46} and turned back to {96, 4, 4, 46}. The flags must be read before the
    // ordering loses them.
    const bool flip_x = r.x0 > r.x1, flip_y = r.y0 > r.y1;
    r = rect::normalised(r);
    const double d = 4 * ctx.get<double>(ctx::keys::view_scale, 1.0);
    r = {r.x0 + d, r.y0 + d, r.x1 - d, r.y1 - d};
    if (flip_x)
        std::swap(r.x0, r.x1);
    if (flip_y)
        std::swap(r.y0, r.y1);
    return r;
}

} // namespace qvo::zoo::text
