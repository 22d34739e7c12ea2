// The input dispatcher of a view, its handlers and the platform driver it talks to.
#pragma once

#include "libs/qvo/ctx/Context.h"
#include "libs/qvo/input/Event.h"

namespace qvo::input {

class I_input;

class I_handler : public virtual I_entity {
public:
    QVO_INTERFACE_ID(I_handler, 0x10004);
    // handled consumes the event, not_handled passes it on; other values also stop.
    virtual result32 handle(ctx::c_ctx ctx, const DEvent& ev) = 0;
};

class I_input : public virtual I_entity {
public:
    QVO_INTERFACE_ID(I_input, 0x10003);
    // failed while something captures, or when the entity is no handler.
    virtual result32 set_capture(ctx::c_ctx ctx, TPtr<I_entity> who, INT32 flags) = 0;
    // failed unless who is the capturer.
    virtual result32 release_capture(ctx::c_ctx ctx, TPtr<I_entity> who, INT32 flags) = 0;
    // Registers once (by identity); failed for an empty pointer.
    virtual result32 add_handler(ctx::c_ctx ctx, TPtr<I_handler> h) = 0;
    // ok also when the handler was not registered; failed for an empty pointer.
    virtual result32 remove_handler(ctx::c_ctx ctx, TPtr<I_handler> h) = 0;
    virtual DPoint pointer_position() = 0;
};

class I_driver : public virtual I_entity {
public:
    virtual result32 capture_pointer(ctx::c_ctx ctx, INT32 flags) = 0;
    virtual result32 release_pointer(ctx::c_ctx ctx, INT32 flags) = 0;
    virtual INT32 modifier_flags() = 0;
    virtual result32 set_input(ctx::c_ctx ctx, TPtr<I_input> input) = 0;
    virtual DPoint pointer_position() = 0;
};

// Empty when the driver is empty; stores the dispatcher at level 6 under key 81 and hands
// it to the driver.
TPtr<I_input> create_input(ctx::c_ctx ctx, TPtr<I_driver> driver);

} // namespace qvo::input
