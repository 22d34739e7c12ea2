/*
 * Carries one editing step from recording to the undo history. record_on puts a new tape into the
 * context, and record_off takes it out again once the step has run. pack_and_pass then wraps the
 * tape with a name and a command into one entry for the host. Both record_on and the passing
 * functions look the host up and ask whether it accepts undo, so a step can be refused at the end
 * although its recording began.
 */
#include "libs/qvo/layout/UndoHelp.h"

#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/commands/Resources.h"
#include "libs/qvo/ctx/Context.h"
#include "libs/qvo/layout/Layout.h"
#include "libs/qvo/signals/Signals.h"

#include <string>

namespace qvo::undo::help {

namespace {

TPtr<I_host> find_host(const ctx::c_ctx& c)
{
    return c.entity<I_host>(ctx::keys::undo_host);
}

class UNDO_dummy final : public I_cmd {
public:
    UNDO_dummy(TPtr<I_tape> tape, TPtr<cmd::I_command> command, const WCHAR* name)
        : m_tape(std::move(tape)), m_command(std::move(command)), m_name(name ? name : u"")
    {
    }

    LONG add_ref() override { return ++m_count; }
    // The count starts at 0, so a new entry must go straight into a counting pointer. The literal
    // 0 is returned because m_count is gone after the delete.
    LONG release() override
    {
        if (--m_count == 0) {
            delete this;
            return 0;
        }
        return m_count;
    }

    const WCHAR* get_name() override { return m_name.c_str(); }
    LONG get_id() override { return m_command ? m_command->id() : -1; }

    result32 undo(ctx::c_ctx c) override
    {
        m_tape->undo(c);
        after_play(c);
        return ok;
    }
    result32 redo(ctx::c_ctx c) override
    {
        m_tape->redo(c);
        after_play(c);
        return ok;
    }
    result32 discard(ctx::c_ctx c) override
    {
        m_tape->discard(c);
        return ok;
    }
    TPtr<I_entity> get_command() override { return query<I_entity>(m_command); }

private:
    static void after_play(const ctx::c_ctx& c)
    {
        // Runs after the tape has played, so the layout and the view signal meet the changed
        // drawing. Without a layout site the signal is still fired.
        if (TPtr<I_layout_site> site = c.entity<I_layout_site>(ctx::keys::layout_site))
            site->install(c);
        signals::fire_view_change(c);
    }

    // Used without a check: pack_and_pass refuses an empty tape before it builds an entry.
    TPtr<I_tape> m_tape;
    TPtr<cmd::I_command> m_command;
    std::u16string m_name;
    INT32 m_count = 0;
};

} // namespace

result32 record_on(ctx::c_ctx c)
{
    TPtr<I_host> host = find_host(c);
    if (!host || !host->accepts_undo(c))
        return failed;
    TPtr<I_tape> tape = create_tape(c);
    if (!tape)
        return failed;
    c.put_entity_at(ctx::level_view, ctx::keys::undo_tape, tape);
    return ok;
}

TPtr<I_tape> record_off(ctx::c_ctx c)
{
    TPtr<I_tape> tape = c.entity<I_tape>(ctx::keys::undo_tape);
    c.remove(ctx::keys::undo_tape);
    return tape;
}

result32 pack_and_pass(ctx::c_ctx c, const WCHAR* name, TPtr<cmd::I_command> command, TPtr<I_tape> tape)
{
    TPtr<I_host> host = find_host(c);
    if (!host || !host->accepts_undo(c) || !tape)
        return failed;
    smart_pointer<I_cmd> entry(new UNDO_dummy(tape, command, name));
    return host->add_undo(c, entry);
}

result32 pack_and_pass_rsrc(ctx::c_ctx c, const WCHAR* name_id, TPtr<cmd::I_command> command, TPtr<I_tape> tape)
{
    smart_pointer<arg::I_buff> text;
    if (TPtr<rsrc::I_mgr> mgr = c.entity<rsrc::I_mgr>(ctx::keys::host_entity)) {
        const auto id = static_cast<UINT32>(reinterpret_cast<UINT_PTR>(name_id));
        if (rsrc::I_str* str = mgr->get_str(id))
            text = smart_pointer<arg::I_buff>(str->copy());
    }
    static const WCHAR empty[2] = {0, 0};
    const WCHAR* name = text && text->data() ? static_cast<const WCHAR*>(text->data()) : empty;
    // name may point into the buffer held by text, so text has to live until the entry has copied
    // the name into its own string.
    return pack_and_pass(c, name, command, tape);
}

result32 pass(ctx::c_ctx c, smart_pointer<I_cmd> entry)
{
    TPtr<I_host> host = find_host(c);
    if (!host || !host->accepts_undo(c))
        return failed;
    return host->add_undo(c, entry);
}

} // namespace qvo::undo::help
