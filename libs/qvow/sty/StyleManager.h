// The built-in styles of a drawing context: numbered attribute sets of the drawing server
// that new drawings take their default appearance from.
#pragma once

#include "libs/qvo/core/Variant.h"
#include "libs/qvo/ctx/Context.h"

namespace qvo::sty {

inline constexpr LONG style_shape = 0xB0001;
inline constexpr LONG style_feedback = 0xB0002;
inline constexpr LONG style_picture = 0xB0003;
inline constexpr LONG style_framed_picture = 0xB0004;
inline constexpr LONG style_text_box = 0xB0008;
inline constexpr LONG style_curve = 0xB0009;
inline constexpr LONG style_text_art = 0xB000A;
inline constexpr LONG style_last = 0xB000B;

// Context key of the manager (document level).
inline constexpr LONG key_style_manager = 0x500;

class I_mgr : public virtual I_entity {
public:
    // The style's set as an IUnknown (a COM-reference variant); empty for an unknown id.
    virtual c_variant lookup(ctx::c_ctx ctx, LONG style) = 0;
};

// Builds the styles and stores the manager at the document level; ok.
result32 setup(ctx::c_ctx ctx);
// The context's manager, empty when styles were not set up.
TPtr<I_mgr> manager_of(const ctx::c_ctx& ctx);

} // namespace qvo::sty
