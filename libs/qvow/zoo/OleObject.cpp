#include "libs/qvow/zoo/OleObject.h"

#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/ctx/Keys.h"
#include "libs/qvo/layout/AnchorHandle.h"
#include "libs/qvo/layout/ContentBase.h"
#include "libs/qvo/objects/OleItem.h"
#include "libs/qvo/signals/Signals.h"
#include "libs/qvo/tools/DragTool.h"
#include "libs/qvo/tools/EditTool.h"
#include "libs/qvow/zoo/Creators.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleIdl.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <cmath>
#include <string_view>

namespace qvo::zoo::ole {

namespace {

// Exchange modes under which the stored picture came with the object.
constexpr LONG key_exchange_mode = 0x601;
constexpr LONG mode_paste = 1;
constexpr LONG mode_load = 3;
constexpr LONG key_host_view = 0x8050;
constexpr LONG frame_style = 0xB0004;

class IMP_content : public O_entity_root, public IMP_content_base, public I_content_handle, public I_actions {
public:
    result32 final_construct(ctx::c_ctx c, TPtr<I_track_handle_site> site, TPtr<I_entity> master)
    {
        m_master = TPtr<I_ole_object, NORC>(query<I_ole_object>(master).get());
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
            return action_done;
        case action_leave:
            imp_destroy_hint(c);
            signals::fire_view_change(c);
            return action_done;
        case action_lbdown:
            imp_update_selection_on_click(c);
            c.put_entity_at(ctx::level_view, ctx::keys::pressed, tracker_obj());
            tools::switch_to_drag(c, smart_pointer<tools::DRAG_CALLBACK>());
            return action_done;
        case action_dblclk:
            if (m_master->can_activate(c))
                tools::switch_to_edit(c, outer_entity());
            else
                activate(c);
            return action_done;
        case tools::action_edit_begin: activate(c); return action_done;
        case tools::action_edit_end: m_master->deactivate(c); return action_unrecognised;
        default: return action_unrecognised;
        }
    }

private:
    void activate(const ctx::c_ctx& c)
    {
        m_master->activate(c, c.get<void*>(key_host_view, nullptr), imp_get_rect(c));
    }

    TPtr<I_ole_object, NORC> m_master;
};

class IMP_object : public O_entity_root,
                   public I_ole_object,
                   public I_node,
                   public I_actions,
                   public I_item_sink,
                   public I_hit_test,
                   public I_clone {
public:
    ~IMP_object() override
    {
        if (m_item)
            m_item->assign_to(TPtr<I_item_sink>());
    }

    result32 final_construct(ctx::c_ctx, I_client_item* item)
    {
        if (!item)
            return failed;
        m_item = item;
        // Not counted by the item either: the sink is cleared before either side goes.
        m_item->assign_to(TPtr<I_item_sink>(static_cast<I_item_sink*>(this)));
        return ok;
    }
    // A clone shows no item.
    result32 final_construct(ctx::c_ctx) { return ok; }

    // ---- I_decorator ----
    result32 attach(ctx::c_ctx c, TPtr<I_the_object> shell) override
    {
        if (m_object || !shell)
            return failed;
        m_object = TPtr<I_the_object, NORC>(shell.get());
        const LONG mode = c.get<LONG>(key_exchange_mode, 0);
        if (mode != mode_paste && mode != mode_load)
            (void)refresh_picture(c);
        return ok;
    }
    result32 detach(ctx::c_ctx, TPtr<I_the_object>) override
    {
        m_object.reset();
        return ok;
    }
    result32 add_track_handles(ctx::c_ctx c, TPtr<I_track_handle_site> site) override
    {
        if (!site)
            return ok;
        TPtr<I_content_handle> content = create_entity<I_content_handle, IMP_content>(c, site, outer_entity());
        if (content)
            site->add_content_handle(c, content);
        create_anchor_track_8_handle_set_and_rotation(c, 0, site, TPtr<I_actions>());
        return ok;
    }
    TPtr<I_the_object> get_owner(ctx::c_ctx) override { return TPtr<I_the_object>(m_object.get()); }
    void on_rect_changed(ctx::c_ctx c, LONG* flags, const DRect* rect) override
    {
        if (!m_item || !rect || (flags && *flags != 0))
            return;
        // The item takes points; the layer's units are the host's (0.1 mm in the word
        // processor, pixels in the spreadsheet), so many to a point as the view's scale says.
        double s = c.get<double>(ctx::keys::view_scale, 1.0);
        if (!(s > 0) || !std::isfinite(s))
            s = 1.0;
        m_item->set_extent_pt({(rect->x1 - rect->x0) / s, (rect->y1 - rect->y0) / s});
    }
    TPtr<I_entity> query_name(ctx::c_ctx, const WCHAR* name) override
    {
        return name && std::u16string_view(name) == u"ole" ? outer_entity() : TPtr<I_entity>();
    }

    // ---- I_ole_object ----
    bool can_activate(ctx::c_ctx c) override { return m_item && m_item->can_activate(c); }
    void activate(ctx::c_ctx c, void* view, const DRect& rect) override
    {
        if (m_item)
            m_item->activate(c, view, rect);
    }
    void deactivate(ctx::c_ctx c) override
    {
        if (m_item)
            m_item->deactivate(c);
    }
    result32 render(STGMEDIUM* medium) override { return m_item ? m_item->render(medium) : failed; }
    void set_draw_aspect(DWORD aspect) override
    {
        if (m_item)
            m_item->draw_aspect(aspect);
    }
    DWORD draw_aspect() override { return m_item ? m_item->draw_aspect() : DWORD{DVASPECT_CONTENT}; }
    void get_clsid(CLSID* clsid) override
    {
        if (m_item)
            m_item->get_clsid(clsid);
    }
    IOleObject* get_com_object() override { return m_item ? m_item->get_com_object() : nullptr; }
    IOleObject* com_object() override { return m_item ? m_item->com_object() : nullptr; }
    bool clear_dirty() override { return m_item ? m_item->hack_clear_IPersistStorage_IsDirty() : true; }
    I_client_item* client_item() override { return m_item; }

    // ---- I_node ----
    TPtr<I_node> get_parent() override { return query<I_node>(TPtr<I_the_object>(m_object.get())); }

    // ---- I_actions: the content takes the mouse ----
    result32 do_action(ctx::c_ctx, LONG) override { return action_unrecognised; }

    // ---- I_item_sink ----
    bool item_changed() override { return refresh_picture(ctx::c_ctx::local()); }
    void item_gone() override { m_item = nullptr; }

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

    // ---- I_clone ----
    TPtr<I_entity> clone_for(ctx::c_ctx, LONG) override { return {}; }
    TPtr<I_entity> clone(ctx::c_ctx c) override { return construct_entity<IMP_object>(c); }

private:
    // The item's metafile becomes the frame's picture: the pool's metafile of the frame's
    // picture id when it has one, else a new pool entry whose id the frame takes.
    bool refresh_picture(const ctx::c_ctx& c)
    {
        if (!m_item || !m_object)
            return false;
        STGMEDIUM medium{};
        if (!m_item->render(&medium).succeeded())
            return false;
        const bool done = medium.tymed == TYMED_ENHMF && medium.hEnhMetaFile && show(c, medium.hEnhMetaFile);
        // The pool keeps a copy; the rendered medium is ours to free.
        ReleaseStgMedium(&medium);
        return done;
    }

    bool show(const ctx::c_ctx& c, HENHMETAFILE emf)
    {
        T_com_ptr_0<IImageSource> pool;
        if (FAILED(CoCreateInstance(CLSID_QVImageSource, nullptr, CLSCTX_INPROC_SERVER, IID_IImageSource,
                                    reinterpret_cast<void**>(pool.put()))) ||
            !pool)
            return false;
        const LONG id = m_object->get_marker(c);
        if (id != 0) {
            IMAGEOBJECT image{};
            if (FAILED(pool->FastGetImage(id, &image)))
                return false;
            // The pool lends the object without a reference.
            if (image.type == QVIMAGEOBJECT_METAFILE && image.pMetaFile)
                return SUCCEEDED(image.pMetaFile->AttachHandle(emf));
        }
        T_com_ptr_0<IMetaFile> metafile;
        if (FAILED(CoCreateInstance(CLSID_QVMetaFile, nullptr, CLSCTX_INPROC_SERVER, IID_IMetaFile,
                                    reinterpret_cast<void**>(metafile.put()))) ||
            !metafile)
            return false;
        LONG new_id = 0;
        if (FAILED(pool->AddMetaFileImage(nullptr, metafile.get(), &new_id)))
            return false;
        const bool attached = SUCCEEDED(metafile->AttachHandle(emf));
        m_object->set_marker(c, new_id);
        return attached;
    }

    TPtr<I_the_object, NORC> m_object;
    I_client_item* m_item = nullptr;
};

} // namespace

TPtr<I_decorator> create_object(ctx::c_ctx ctx, I_client_item* item)
{
    if (!item)
        return {};
    return create_entity<I_decorator, IMP_object>(ctx, item);
}

} // namespace qvo::zoo::ole

namespace qvo::zoo {

TPtr<I_the_object> create_ole(ctx::c_ctx ctx, const TDRect<double>& rect, ole::I_client_item* item)
{
    TPtr<I_the_object> frame = create_pic_frame(ctx, rect, ole::frame_style);
    if (!frame)
        return {};
    if (TPtr<I_decorator> decorator = ole::create_object(ctx, item))
        frame->add_decorator(ctx, decorator);
    return frame;
}

} // namespace qvo::zoo
