// What the editing command families share: ids, registration, names and the run protocol.
#pragma once

#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvo/commands/Resources.h"
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/layout/MultiOp.h"
#include "libs/qvo/layout/UndoHelp.h"

#include <map>
#include <string>

namespace qvo {

inline constexpr LONG cmd_group = 0xA0001;
inline constexpr LONG cmd_ungroup = 0xA0002;
inline constexpr LONG cmd_delete = 0xA0004;
inline constexpr LONG cmd_align_left = 0xA0009;
inline constexpr LONG cmd_align_centre = 0xA000A;
inline constexpr LONG cmd_align_right = 0xA000B;
inline constexpr LONG cmd_align_top = 0xA000C;
inline constexpr LONG cmd_align_middle = 0xA000D;
inline constexpr LONG cmd_align_bottom = 0xA000E;
inline constexpr LONG cmd_distribute_horizontal = 0xA0010;
inline constexpr LONG cmd_distribute_vertical = 0xA0011;
inline constexpr LONG cmd_flip_across = 0xA0012;
inline constexpr LONG cmd_flip_up_down = 0xA0013;
inline constexpr LONG cmd_rotate_back = 0xA0014;
inline constexpr LONG cmd_rotate_on = 0xA0015;
inline constexpr LONG cmd_straighten = 0xA0016;
inline constexpr LONG cmd_nudge_up = 0xA0017;
inline constexpr LONG cmd_nudge_down = 0xA0018;
inline constexpr LONG cmd_nudge_left = 0xA0019;
inline constexpr LONG cmd_nudge_right = 0xA001A;
inline constexpr LONG cmd_bring_forward = 0xA001B;
inline constexpr LONG cmd_bring_to_front = 0xA001C;
inline constexpr LONG cmd_send_backward = 0xA001D;
inline constexpr LONG cmd_send_to_back = 0xA001E;
inline constexpr LONG cmd_undo = 0xA0022;
inline constexpr LONG cmd_redo = 0xA0023;
inline constexpr LONG cmd_resize_height = 0xA0029;
inline constexpr LONG cmd_resize_width = 0xA002A;
inline constexpr LONG cmd_change_shape = 0xA002E;
inline constexpr LONG cmd_add_undo = 0xA8001;

namespace commands {

// The text of a name object; empty without one.
const WCHAR* name_text(const TPtr<rsrc::I_str>& name);
// Casts the object to a handler and registers it on the context's command manager; -1
// without a manager or a handler.
result32 register_handler(const ctx::c_ctx& c, const TPtr<I_entity>& object);
// After a change: the layout site lays out again, then the whole view changes.
void relayout_and_repaint(const ctx::c_ctx& c);
// The selected objects as a collection; empty without a selection.
TPtr<I_objects> selected_objects(const ctx::c_ctx& c);

// The base of every command: its id and its name object.
class CommandBase : public O_entity_root, public cmd::I_command {
public:
    LONG id() override { return m_id; }
    LONG reserved() override { return 0; }
    const WCHAR* get_name() { return name_text(m_name); }

protected:
    // Packs the tape into one undo entry named after the command.
    void pack(const ctx::c_ctx& c, TPtr<undo::I_tape> tape, bool with_command = true);

    LONG m_id = 0;
    TPtr<rsrc::I_str> m_name;
};

// A handler over a fixed list of ids whose commands are made on first lookup with
// (context, id, name object).
template <class Command>
class TableHandler : public O_entity_root, public cmd::I_handler {
public:
    result32 final_construct(ctx::c_ctx, TPtr<rsrc::I_str> name, const LONG* ids)
    {
        m_name = name;
        for (; ids && *ids; ++ids)
            m_commands[*ids] = {};
        return ok;
    }

    TPtr<cmd::I_command> command_for_id(ctx::c_ctx c, const LONG& id) override
    {
        auto it = m_commands.find(id);
        if (it == m_commands.end())
            return {};
        if (!it->second)
            it->second = create_entity<cmd::I_command, Command>(c, id, m_name);
        return it->second;
    }

    TPtr<cmd::I_command> command_for_event(ctx::c_ctx, const input::DEvent&) override { return {}; }

protected:
    std::map<LONG, TPtr<cmd::I_command>> m_commands;
    TPtr<rsrc::I_str> m_name;
};

template <class Handler, class... A>
result32 setup_family(const ctx::c_ctx& c, A&&... args)
{
    return register_handler(c, construct_entity<Handler>(c, std::forward<A>(args)...));
}

} // namespace commands
} // namespace qvo
