// Commands over the attribute sets of the selected objects: the format painter (0xA0003),
// making an object the default (0xA002D) and the shadow switch and nudges (0xA0024-0xA0028),
// with the undo entry that restores copies of the sets.
#pragma once

#include "libs/qvo/layout/Selection.h"
#include "libs/qvo/layout/UndoHelp.h"

struct IAttributeSet;

namespace qvo::rsrc {
class I_str;
}

namespace qvo {

inline constexpr LONG cmd_format = 0xA0003;
inline constexpr LONG cmd_object_properties = 0xA0006;
inline constexpr LONG cmd_object_defaults = 0xA002D;
inline constexpr LONG cmd_shadow_up = 0xA0024;
inline constexpr LONG cmd_shadow_down = 0xA0025;
inline constexpr LONG cmd_shadow_left = 0xA0026;
inline constexpr LONG cmd_shadow_right = 0xA0027;
inline constexpr LONG cmd_shadow_toggle = 0xA0028;

// One undo entry holding, per touched drawing, copies of its own attribute set before and
// after a change; objects without a drawing of the shapes server are left out.
class UNDO_format : public undo::I_cmd {
public:
    ~UNDO_format() override;
    // Takes the iterator over.
    virtual void capture_before(ctx::c_ctx ctx, entity_iterator* items) = 0;
    // The tape (may be empty) is undone and redone after the copies.
    virtual void capture_after(ctx::c_ctx ctx, TPtr<undo::I_tape> tape) = 0;
    // Writes the set into every captured drawing (operation 0), then captures after.
    virtual void apply(ctx::c_ctx ctx, IAttributeSet* set) = 0;
};

smart_pointer<UNDO_format> create_undo_format();

// -1 without a command manager.
result32 setup_cmd_format(ctx::c_ctx ctx, rsrc::I_str* name);
// The property sheet of the selected objects (data: the owner value of the sheet).
result32 setup_cmd_props(ctx::c_ctx ctx, rsrc::I_str* name);
result32 setup_cmd_object_defaults(ctx::c_ctx ctx, rsrc::I_str* name);
result32 setup_cmd_shadow_nudge(ctx::c_ctx ctx, rsrc::I_str* name);

} // namespace qvo
