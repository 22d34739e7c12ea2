#include "libs/qvo/commands/CommandSupport.h"

#include "libs/qvo/ctx/Context.h"
#include "libs/qvo/layout/Layout.h"
#include "libs/qvo/layout/MultiOp.h"
#include "libs/qvo/layout/ObjectCollection.h"
#include "libs/qvo/signals/Signals.h"

namespace qvo::commands {

const WCHAR* name_text(const TPtr<rsrc::I_str>& name)
{
    const WCHAR* text = name ? name->text() : nullptr;
    return text ? text : u"";
}

result32 register_handler(const ctx::c_ctx& c, const TPtr<I_entity>& object)
{
    TPtr<cmd::I_site> site = qvo::query<cmd::I_site>(cmd::get_manager(c));
    TPtr<cmd::I_handler> handler = qvo::query<cmd::I_handler>(object);
    if (!site || !handler)
        return failed;
    return site->register_handler(c, handler);
}

void relayout_and_repaint(const ctx::c_ctx& c)
{
    relayout(c);
    signals::fire_view_change(c);
}

TPtr<I_objects> selected_objects(const ctx::c_ctx& c)
{
    TPtr<I_selection> sel = c.entity<I_selection>(ctx::keys::selection);
    return sel ? sel->objects(c) : TPtr<I_objects>();
}

void CommandBase::pack(const ctx::c_ctx& c, TPtr<undo::I_tape> tape, bool with_command)
{
    TPtr<cmd::I_command> self = with_command ? qvo::query<cmd::I_command>(outer_entity()) : TPtr<cmd::I_command>();
    undo::help::pack_and_pass(c, name_text(m_name), self, tape);
}

} // namespace qvo::commands
