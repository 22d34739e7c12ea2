// Factories of the text renderer and the rich-text editor, also reached by name.
#pragma once

#include "libs/qvo/text/Renderer.h"

namespace qvo::text {

// The in-place rich-text editor of a text object.
class I_editor_x : public virtual I_entity {
public:
    ~I_editor_x() override;
};

// Empty when the text services cannot be created.
TPtr<I_renderer> create_renderer(ctx::c_ctx ctx);
// Empty when the text services cannot be created.
TPtr<I_editor_x> create_editor(ctx::c_ctx ctx);

} // namespace qvo::text
