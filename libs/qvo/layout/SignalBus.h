// The signal bus of a view or a document and its listeners.
#pragma once

#include "libs/qvo/core/TPtr.h"

namespace qvo::ctx {
class c_ctx;
}

namespace qvo::signals {

class I_listener : public virtual I_entity {
public:
    // parameter: 0, or the address of a value that comes with the signal.
    virtual result32 on_signal(ctx::c_ctx c, LONG code, LONG_PTR parameter) = 0;
};

class I_bus : public virtual I_entity {
public:
    // Calls every listener in identity order; their results are ignored; answers 0.
    virtual result32 fire(ctx::c_ctx c, LONG code, LONG_PTR parameter) = 0;
    // -1 for an empty listener; a listener already subscribed stays once.
    virtual result32 subscribe(ctx::c_ctx c, TPtr<I_listener> listener) = 0;
    // -1 for an empty listener; 0 whether or not it was subscribed.
    virtual result32 unsubscribe(ctx::c_ctx c, TPtr<I_listener> listener) = 0;
};

// A new bus without listeners; nothing is stored in the context.
TPtr<I_bus> create_bus(ctx::c_ctx c);

} // namespace qvo::signals
