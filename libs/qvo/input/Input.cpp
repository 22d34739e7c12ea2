/*
 * Dispatches a view's events: while a handler holds the capture it gets them all, otherwise the
 * handlers are asked in the order they were added until one answers something other than
 * not_handled. The vector holds that order and the references, and the index maps each identity to
 * its position, so the two must change together.
 */
#include "libs/qvo/input/Input.h"

#include "libs/qvo/core/EntityRoot.h"

#include <map>
#include <vector>

namespace qvo::input {

namespace {

class IMP_input : public O_entity_root, public I_input, public I_handler {
public:
    ~IMP_input() override
    {
        m_capture.reset();
        m_index.clear();
        m_handlers.clear();
        m_driver.reset();
    }

    result32 final_construct(const ctx::c_ctx&, const TPtr<I_driver>& driver)
    {
        if (driver)
            driver->cast(m_driver);
        return m_driver ? ok : failed;
    }

    result32 handle(ctx::c_ctx ctx, const DEvent& ev) override
    {
        if (m_capture) {
            // The local copy holds a reference, because the handler may release the capture during
            // its own call and so clear m_capture. Its answer is dropped: a captured event counts
            // as handled.
            TPtr<I_handler> capture = m_capture;
            capture->handle(ctx, ev);
            return handled;
        }
        // A copy: handlers may register or remove handlers while the event is offered.
        const std::vector<TPtr<I_handler>> handlers = m_handlers;
        // A handler removed during the loop is still asked about this event; one added waits for
        // the next.
        for (const TPtr<I_handler>& h : handlers) {
            const result32 r = h->handle(ctx, ev);
            if (r != not_handled)
                return r;
        }
        return not_handled;
    }

    result32 set_capture(ctx::c_ctx ctx, TPtr<I_entity> who, INT32 flags) override
    {
        if (m_capture)
            return failed;
        if (who)
            who->cast(m_capture);
        if (!m_capture)
            return failed;
        m_driver->capture_pointer(ctx, flags);
        return ok;
    }

    result32 release_capture(ctx::c_ctx ctx, TPtr<I_entity> who, INT32 flags) override
    {
        // Compared by identity, as who may point to another interface of the same object.
        if (!m_capture || !who || who->identity() != m_capture->identity())
            return failed;
        m_capture.reset();
        m_driver->release_pointer(ctx, flags);
        return ok;
    }

    result32 add_handler(ctx::c_ctx, TPtr<I_handler> h) override
    {
        if (!h)
            return failed;
        I_entity* id = h->identity();
        // Adding a handler again keeps its first position and takes no second reference.
        if (m_index.count(id))
            return ok;
        m_index.emplace(id, static_cast<LONG>(m_handlers.size()));
        m_handlers.push_back(h);
        return ok;
    }

    result32 remove_handler(ctx::c_ctx, TPtr<I_handler> h) override
    {
        if (!h)
            return failed;
        auto it = m_index.find(h->identity());
        if (it == m_index.end())
            return ok;
        m_handlers.erase(m_handlers.begin() + it->second);
        m_index.erase(it);
        // Erasing shifts the later handlers: with A, B, C at 0, 1, 2, removing B moves C to 1, so
        // the positions are written anew from the vector.
        for (size_t i = 0; i < m_handlers.size(); ++i)
            m_index[m_handlers[i]->identity()] = static_cast<LONG>(i);
        return ok;
    }

    DPoint pointer_position() override { return m_driver ? m_driver->pointer_position() : DPoint{}; }

    // For tests: the position of a handler in the order, -1 when absent.
    LONG index_of(I_entity* e) const
    {
        auto it = m_index.find(e ? e->identity() : nullptr);
        return it == m_index.end() ? -1 : it->second;
    }

private:
    // Untracked, so this pointer does not keep the driver alive; whoever owns the driver must.
    TPtr<I_driver, NORC> m_driver;
    std::vector<TPtr<I_handler>> m_handlers;
    // Keyed by identity; the vector holds the references.
    std::map<I_entity*, LONG, std::less<I_entity*>> m_index;
    TPtr<I_handler> m_capture;
};

} // namespace

TPtr<I_input> create_input(ctx::c_ctx ctx, TPtr<I_driver> driver)
{
    if (!driver)
        return {};
    TPtr<I_entity> e = construct_entity<IMP_input>(ctx, driver);
    if (!e)
        return {};
    TPtr<I_input> input = query<I_input>(e);
    driver->set_input(ctx, input);
    // When the chain has no view-level container nothing is stored, yet the input is still
    // returned and the driver already has it.
    ctx.put_at(ctx::level_view, ctx::keys::input, c_variant::of_entity(e));
    return input;
}

} // namespace qvo::input
