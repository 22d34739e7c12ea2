#include "libs/qvow/text/TextFactories.h"

namespace qvo::text {

I_editor_x::~I_editor_x() = default;

// Renderer and editor are not built yet: callers treat the empty answer as missing text
// services.
TPtr<I_renderer> create_renderer(ctx::c_ctx)
{
    return {};
}

TPtr<I_editor_x> create_editor(ctx::c_ctx)
{
    return {};
}

} // namespace qvo::text
