// The resource-string manager of a drawing context: texts from the string tables of the
// modules that the host's resolvers name, loaded once and cached.
#pragma once

#include "libs/qvo/commands/Resources.h"
#include "libs/qvo/ctx/Context.h"

namespace qvo::rsrc {

// Context key of the manager.
inline constexpr LONG key_manager = 0x401;

// A new manager; the caller owns the returned reference. Null when it cannot be made.
I_mgr* create_mgr(ctx::c_ctx ctx);
// A new manager stored under the key at the level; the context keeps it alive (the pointer
// carries no reference). Null, with nothing stored, when it cannot be made.
I_mgr* setup_mgr(ctx::c_ctx ctx, LONG level);

} // namespace qvo::rsrc
