#include "libs/qvo/layout/SignalBus.h"

#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/ctx/Context.h"

#include <map>

namespace qvo::signals {

namespace {

// Listeners keyed by identity; the value keeps the counted reference.
class IMP_bus : public O_entity_root, public I_bus {
public:
    result32 final_construct(ctx::c_ctx) { return ok; }

    result32 fire(ctx::c_ctx c, LONG code, LONG_PTR parameter) override
    {
        // Listeners may subscribe or unsubscribe while a signal is delivered: find the next
        // listener by key after each call, so the walk stays valid and allocates nothing.
        auto it = m_listeners.begin();
        while (it != m_listeners.end()) {
            I_entity* key = it->first;
            TPtr<I_listener> listener = it->second;
            listener->on_signal(c, code, parameter);
            it = m_listeners.upper_bound(key);
        }
        return ok;
    }

    result32 subscribe(ctx::c_ctx, TPtr<I_listener> listener) override
    {
        if (!listener)
            return failed;
        m_listeners.emplace(listener->identity(), listener);
        return ok;
    }

    result32 unsubscribe(ctx::c_ctx, TPtr<I_listener> listener) override
    {
        if (!listener)
            return failed;
        m_listeners.erase(listener->identity());
        return ok;
    }

private:
    std::map<I_entity*, TPtr<I_listener>> m_listeners; // keyed by identity()
};

} // namespace

TPtr<I_bus> create_bus(ctx::c_ctx c)
{
    return create_entity<I_bus, IMP_bus>(c);
}

} // namespace qvo::signals
