/*
 * Stacks the layers of a view and sends each draw, render and hit test through them. Three fixed
 * layers are made at construction, and others are added to a draw list or a render list, both kept
 * bottom first. A pass first binds the old-graphics wrapper to its target, then calls the layers
 * with a context of its own that carries the wrapper. Hit tests go through the same layers from
 * the top down and stop at the first hit. Passes work on copies of the lists, so a layer may add
 * or remove layers while it is being called.
 */
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/ctx/LateBinding.h"
#include "libs/qvo/gfx/OldGfx.h"
#include "libs/qvo/layers/LayerInterfaces.h"
#include "libs/qvo/layout/SignalBus.h"

#include <map>
#include <vector>

namespace qvo {

namespace {

// One layer with the interfaces it offered when it was added.
struct layer_entry {
    // The queries run once, when the layer is added, so that a pass need not repeat them. An
    // interface the layer does not offer leaves its pointer empty, and the passes skip the layer
    // for that job.
    explicit layer_entry(const TPtr<I_layer>& l)
        : layer(l), render(query<I_render>(l)), draw(query<I_draw>(l)), hit(query<I_hit_test>(l)),
          container(query<I_hit_test_container>(l))
    {
    }
    TPtr<I_layer> layer;
    TPtr<I_render> render;
    TPtr<I_draw> draw;
    TPtr<I_hit_test> hit;
    TPtr<I_hit_test_container> container;
};

// Layers bottom first, with an index by identity.
class layer_list {
public:
    // An empty layer is filed under the null identity and takes one slot at most; its interface
    // pointers are all empty, so the passes step over it.
    void add(const TPtr<I_layer>& layer)
    {
        I_entity* id = layer ? layer->identity() : nullptr;
        // A layer added twice keeps its first place; to bring it to the top, remove it and add it
        // again.
        if (m_index.count(id))
            return;
        // The index is taken before the entry is appended, so the size is the new entry's
        // position: with two entries present, the third gets 2.
        m_index.emplace(id, static_cast<LONG>(m_entries.size()));
        m_entries.emplace_back(layer);
    }
    void remove(const TPtr<I_layer>& layer)
    {
        auto it = m_index.find(layer ? layer->identity() : nullptr);
        if (it == m_index.end())
            return;
        // The stored position is held within the list, so the erase below cannot run past its end.
        const size_t p = std::min<size_t>(static_cast<size_t>(it->second), m_entries.size());
        if (p < m_entries.size())
            m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(p));
        m_index.erase(it);
        // Entries above the removed one have moved down, so the positions are written anew. With
        // A, B, C at 0, 1, 2, removing B leaves C at 1; a stale 2 would make a later remove of C
        // miss its entry.
        for (size_t i = 0; i < m_entries.size(); ++i)
            m_index[m_entries[i].layer ? m_entries[i].layer->identity() : nullptr] = static_cast<LONG>(i);
    }
    // A copy: layers may change the lists while they are called.
    std::vector<layer_entry> entries() const { return m_entries; }
    void clear()
    {
        m_index.clear();
        m_entries.clear();
    }

private:
    std::vector<layer_entry> m_entries;
    // Maps a layer's identity to its position in m_entries; add, remove and clear must change both
    // together.
    std::map<I_entity*, LONG> m_index;
};

class IMP_layers_manager : public O_entity_root,
                           public I_layers_manager,
                           public I_draw,
                           public I_render,
                           public I_special_render,
                           public I_hit_test_container,
                           public signals::I_listener,
                           public gfx::I_render_x {
public:
    ~IMP_layers_manager() override
    {
        // The wrapper is let go before the listed layers are.
        m_gfx.reset();
        m_render.clear();
        m_draw.clear();
    }

    result32 final_construct(const ctx::c_ctx& ctx)
    {
        // The manager is put in the context before its fixed layers are created, so code that runs
        // during their creation can already find it there.
        ctx.put_entity_at(ctx::level_view, ctx::keys::layers_manager, outer_entity());
        m_front = create_Layer(ctx);
        m_back = create_Layer(ctx);
        m_content = create_ContentLayer(ctx);
        // The wrapper's factory is looked up at run time. When it is not found m_gfx stays empty,
        // construction still succeeds, and the passes run without a wrapper.
        if (auto* create = late_bind_as<gfx::create_old_gfx_fn>(ctx, names::shared_create_old_gfx))
            m_gfx = create(ctx);
        return ok;
    }

    TPtr<I_layer> get_empty_layer(ctx::c_ctx) override { return {}; }
    TPtr<I_layer> get_front_layer(ctx::c_ctx) override { return m_front; }
    TPtr<I_layer> get_back_layer(ctx::c_ctx) override { return m_back; }
    TPtr<I_layer> get_content_layer(ctx::c_ctx) override { return m_content; }
    result32 add_draw_layer(ctx::c_ctx, TPtr<I_layer> layer) override
    {
        m_draw.add(layer);
        return ok;
    }
    result32 add_render_layer(ctx::c_ctx, TPtr<I_layer> layer) override
    {
        m_render.add(layer);
        return ok;
    }
    result32 remove_draw_layer(ctx::c_ctx, TPtr<I_layer> layer) override
    {
        m_draw.remove(layer);
        return ok;
    }
    result32 remove_render_layer(ctx::c_ctx, TPtr<I_layer> layer) override
    {
        m_render.remove(layer);
        return ok;
    }

    result32 draw(ctx::c_ctx ctx) override
    {
        // The target has to be bound before a layer draws, because the layers take the same
        // wrapper from the pass context.
        bind_target(ctx.get_raw(ctx::keys::device_context));
        ctx::c_ctx pass = drawing_pass(ctx);
        // The back layer is drawn first, then the added layers bottom first, then the front layer
        // over them. The content layer has no part here unless it was also added to the draw list.
        if (TPtr<I_draw> d = query<I_draw>(m_back))
            d->draw(pass);
        for (const layer_entry& e : m_draw.entries())
            if (e.draw)
                e.draw->draw(pass);
        if (TPtr<I_draw> d = query<I_draw>(m_front))
            d->draw(pass);
        return ok;
    }

    result32 render(ctx::c_ctx ctx) override
    {
        bind_target(ctx.get_raw(ctx::keys::device_context));
        render_list(drawing_pass(ctx));
        return ok;
    }

    INT_PTR special_render(ctx::c_ctx ctx) override
    {
        // The wrapper gets the pointer value -1 here in place of a device context taken from the
        // call's context.
        bind_target(c_variant::make<void*>(reinterpret_cast<void*>(INT_PTR{-1})));
        render_list(drawing_pass(ctx));
        // The list is rendered even without a wrapper; only the value to answer is lacking then,
        // hence 0.
        if (!m_gfx)
            return 0;
        return reinterpret_cast<INT_PTR>(m_gfx->query_value(static_cast<LONG>(0x80000000u)).get<void*>());
    }

    bool is_hit(ctx::c_ctx ctx, const DPoint& p) override { return counts_as_hit(hit_object(ctx, p)); }
    c_variant hit_object(ctx::c_ctx ctx, const DPoint& p) override
    {
        // The fixed layers are asked before the added ones, so a hit in the back layer wins over a
        // draw layer painted on top of it.
        for (const TPtr<I_layer>& fixed : {m_front, m_back, m_content})
            if (TPtr<I_hit_test> h = query<I_hit_test>(fixed)) {
                c_variant v = h->hit_object(ctx, p);
                if (counts_as_hit(v))
                    return v;
            }
        for (const layer_list* list : {&m_draw, &m_render}) {
            // Draw layers come before render layers, each list from its top. The local copy keeps
            // the iterators valid if a layer alters the list during its test.
            const std::vector<layer_entry> entries = list->entries();
            for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
                if (!it->hit)
                    continue;
                c_variant v = it->hit->hit_object(ctx, p);
                if (counts_as_hit(v))
                    return v;
            }
        }
        return c_variant();
    }
    DRect get_aabounds(ctx::c_ctx) override { return {}; }
    result32 collect_in_rect(ctx::c_ctx ctx, const DRect& rect, std::deque<TPtr<I_entity>>& out) override
    {
        // Only render layers are searched, and results are appended top layer first. A layer's own
        // result is not looked at, so one failure does not stop the rest.
        const std::vector<layer_entry> entries = m_render.entries();
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (it->container)
                it->container->collect_in_rect(ctx, rect, out);
        return ok;
    }

    result32 on_signal(ctx::c_ctx, LONG, LONG_PTR) override { return ok; }
    result32 x_op1(ctx::c_ctx, INT32) override { return not_implemented; }
    result32 x_op2(ctx::c_ctx, INT32) override { return not_implemented; }
    result32 x_op3(ctx::c_ctx, INT32) override { return not_implemented; }

private:
    void bind_target(const c_variant& target)
    {
        if (m_gfx)
            m_gfx->bind_target(target);
    }
    // The per-call context of a drawing pass, holding the wrapper under key 259.
    ctx::c_ctx drawing_pass(const ctx::c_ctx& ctx) const
    {
        // The wrapper goes into a context made for this pass, so the caller's context does not
        // keep it afterwards.
        ctx::c_ctx pass = ctx::c_ctx::method(ctx);
        if (m_gfx)
            pass.put_entity(ctx::keys::old_gfx, m_gfx);
        return pass;
    }
    void render_list(const ctx::c_ctx& pass)
    {
        for (const layer_entry& e : m_render.entries())
            if (e.render)
                e.render->render(pass);
    }

    TPtr<I_layer> m_front;
    TPtr<I_layer> m_back;
    TPtr<I_layer> m_content;
    layer_list m_draw;
    layer_list m_render;
    TPtr<gfx::I_old_gfx> m_gfx;
};

} // namespace

TPtr<I_layers_manager> create_Layers(ctx::c_ctx ctx)
{
    return create_entity<I_layers_manager, IMP_layers_manager>(ctx);
}

} // namespace qvo
