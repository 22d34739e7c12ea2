// The memory of one copy of a shape definition's entity graph.
#pragma once

#include "libs/qvo/ctx/Context.h"
#include "servers/qvdraw/shape-model/ShapeInterfaces.h"

namespace qvo::shapes {

TPtr<I_clone_ctx> create_clone_ctx(const ctx::c_ctx& context);

} // namespace qvo::shapes
