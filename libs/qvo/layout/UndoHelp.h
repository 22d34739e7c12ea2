// The undo protocol between an editing step and the keeper of the undo history.
#pragma once

#include "libs/qvo/layout/UndoTape.h"

namespace qvo::cmd {
class I_command;
}

namespace qvo::undo {

// One undo entry; counts its own references.
class I_cmd : public I_ref_count {
public:
    virtual const WCHAR* get_name() = 0;
    // -1 without a command.
    virtual LONG get_id() = 0;
    virtual result32 undo(ctx::c_ctx c) = 0;
    virtual result32 redo(ctx::c_ctx c) = 0;
    virtual result32 discard(ctx::c_ctx c) = 0;
    virtual TPtr<I_entity> get_command() = 0;
};

// The keeper of undo entries, under context key 0x700.
class I_host : public virtual I_entity {
public:
    QVO_INTERFACE_ID(I_host, 0x1002c);
    virtual bool accepts_undo(ctx::c_ctx c) = 0;
    virtual result32 add_undo(ctx::c_ctx c, smart_pointer<I_cmd> entry) = 0;
};

namespace help {

// -1 without a host that accepts undo; the tape goes under key 0x701 at level 6.
result32 record_on(ctx::c_ctx c);
// The recording tape (empty when none), taken out of the context.
TPtr<I_tape> record_off(ctx::c_ctx c);
// Packs the tape into one entry for the host; -1 without host, acceptance or tape.
result32 pack_and_pass(ctx::c_ctx c, const WCHAR* name, TPtr<cmd::I_command> command, TPtr<I_tape> tape);
// The name is a string resource id carried in the pointer; unknown ids give an empty name.
result32 pack_and_pass_rsrc(ctx::c_ctx c, const WCHAR* name_id, TPtr<cmd::I_command> command, TPtr<I_tape> tape);
result32 pass(ctx::c_ctx c, smart_pointer<I_cmd> entry);

} // namespace help
} // namespace qvo::undo
