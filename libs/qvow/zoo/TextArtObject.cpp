/*
 * Keeps the string of a text-art object and pushes it into the drawing-server shape of the object
 * it is attached to. The text is stored first and then written by write_to_shape, which attach and
 * set_plain_text both call, so text set before attaching reaches the shape on attach. The shape
 * does the drawing, which leaves render nothing to do, and add_track_handles supplies the content
 * handle for editing in place. Rich text and alignment are accepted without changing what is
 * shown.
 */
#include "libs/qvow/zoo/TextArtObject.h"

#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/signals/Signals.h"
#include "libs/qvow/zoo/TextContent.h"
#include "libs/qvow/zoo/TextObject.h"
#include "platform/com/OleAuto.h"
#include "servers/qvdraw/public/Drawings.h"

#include <string_view>

namespace qvo::zoo::textart {

namespace {

constexpr LONG attribute_text = 0xC0;

using qvo::zoo::text::buffer_text;
using qvo::zoo::text::text_buffer;

class IMP_object : public O_entity_root,
                   public I_decorator,
                   public I_node,
                   public text::I_text_master,
                   public I_actions,
                   public I_hit_test,
                   public I_render,
                   public I_clone {
public:
    result32 final_construct(ctx::c_ctx, const std::u16string& text)
    {
        m_plain = text;
        return ok;
    }

    // ---- I_decorator ----
    result32 attach(ctx::c_ctx c, TPtr<I_the_object> shell) override
    {
        // One decorator serves one object at a time: a second attach fails until detach has
        // cleared the link, and a null shell fails too.
        if (m_object || !shell)
            return failed;
        m_object = TPtr<I_the_object, NORC>(shell.get());
        // Must come after m_object is set, since write_to_shape returns at once without it. The
        // result stays ok even when no shape could take the text.
        write_to_shape(c);
        return ok;
    }
    result32 detach(ctx::c_ctx, TPtr<I_the_object>) override
    {
        m_object.reset();
        return ok;
    }
    result32 add_track_handles(ctx::c_ctx c, TPtr<I_track_handle_site> site) override
    {
        if (TPtr<I_content_handle> content = text::create_content(c, site, outer_entity()))
            site->add_content_handle(c, content);
        return ok;
    }
    TPtr<I_the_object> get_owner(ctx::c_ctx) override { return TPtr<I_the_object>(m_object.get()); }
    void on_rect_changed(ctx::c_ctx, LONG*, const DRect*) override {}
    TPtr<I_entity> query_name(ctx::c_ctx, const WCHAR* name) override
    {
        return name && std::u16string_view(name) == u"textart" ? outer_entity() : TPtr<I_entity>();
    }

    // ---- I_node ----
    TPtr<I_node> get_parent() override { return query<I_node>(TPtr<I_the_object>(m_object.get())); }

    // ---- I_text_item ----
    smart_pointer<arg::I_buff> get_plain_text(ctx::c_ctx) override { return text_buffer(m_plain); }
    result32 set_plain_text(ctx::c_ctx c, smart_pointer<arg::I_buff> text) override
    {
        // The text is cut at its first zero character. It is stored before the write, so it is
        // kept even while detached.
        m_plain = buffer_text(text.get());
        write_to_shape(c);
        return ok;
    }
    smart_pointer<arg::I_buff> get_rich_text(ctx::c_ctx) override
    {
        return m_rich ? smart_pointer<arg::I_buff>(m_rich->clone()) : smart_pointer<arg::I_buff>();
    }
    // Kept for the caller only: the shape shows the plain text.
    result32 set_rich_text(ctx::c_ctx, smart_pointer<arg::I_buff> rtf) override
    {
        if (rtf)
            m_rich = smart_pointer<arg::I_buff>(rtf->clone());
        return ok;
    }
    // Text art has one fixed alignment, 1 (middle); set_valign reports success and stores nothing.
    LONG get_valign(ctx::c_ctx) override { return 1; }
    result32 set_valign(ctx::c_ctx, LONG) override { return ok; }

    // ---- I_text_master ----
    void set_being_edited(ctx::c_ctx, bool) override {}
    bool is_text_art() override { return true; }
    bool edit_rect(ctx::c_ctx c, DRect& rect) override
    {
        // The frame's rectangle is handed out as it is, without the inset the text kind applies.
        // On failure rect is left untouched, so the caller must test the result.
        TPtr<I_anchor> anchor = query<I_anchor>(TPtr<I_the_object>(m_object.get()));
        if (!anchor)
            return false;
        rect = anchor->get_rect(c);
        return true;
    }

    result32 do_action(ctx::c_ctx, LONG) override { return action_unrecognised; }

    bool is_hit(ctx::c_ctx c, const DPoint& p) override
    {
        // The shape is tested in its unrotated position, so the point is first turned back by the
        // inverse rotation. Nothing is hit while detached.
        return m_object && m_object->is_shape_hit(c, m_object->get_rotation_transform().unapply(p));
    }
    c_variant hit_object(ctx::c_ctx c, const DPoint& p) override
    {
        return is_hit(c, p) ? c_variant::of_entity(outer_entity()) : c_variant();
    }
    DRect get_aabounds(ctx::c_ctx) override { return {}; }

    // The shape draws the text.
    result32 render(ctx::c_ctx) override { return ok; }

    TPtr<I_entity> clone_for(ctx::c_ctx, LONG) override { return {}; }
    TPtr<I_entity> clone(ctx::c_ctx c) override { return construct_entity<IMP_object>(c, std::u16string()); }

private:
    // A frame whose shape is no drawing-server shape keeps the text to itself.
    void write_to_shape(const ctx::c_ctx& c)
    {
        if (!m_object)
            return;
        // Each step down to the attribute set can come back empty, and then the write stops
        // quietly with m_plain still holding the text.
        TPtr<I_old_shape> shape = query<I_old_shape>(m_object->get_shape(c));
        if (!shape)
            return;
        TComPtr<IUnknown> unknown = shape->native_drawing().get<TComPtr<IUnknown>>();
        if (!unknown)
            return;
        T_com_ptr_0<IDrawing> drawing;
        if (FAILED(drawing.query_from(unknown.get())) || !drawing)
            return;
        T_com_ptr_0<IAttributeSet> set;
        if (FAILED(drawing->GetAttributes(set.put())) || !set)
            return;
        // The set keeps a copy of its own.
        BSTR text = SysAllocStringLen(m_plain.data(), static_cast<UINT>(m_plain.size()));
        // The attribute takes its value as a LONG_PTR, so the string pointer is cast. The BSTR
        // must live until this call returns, and this function, which allocated it, frees it.
        set->SetAttribute(attribute_text, reinterpret_cast<LONG_PTR>(text));
        SysFreeString(text);
        drawing->DoAttributeSet(1, nullptr);
        signals::fire_view_change(c);
    }

    // Uncounted, so the decorator does not keep its object alive; set by attach and cleared by
    // detach.
    TPtr<I_the_object, NORC> m_object;
    std::u16string m_plain;
    smart_pointer<arg::I_buff> m_rich;
};

} // namespace

TPtr<I_decorator> create_object(ctx::c_ctx ctx, const std::u16string& text)
{
    return create_entity<I_decorator, IMP_object>(ctx, text);
}

} // namespace qvo::zoo::textart
