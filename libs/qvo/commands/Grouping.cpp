#include "libs/qvo/commands/Grouping.h"

#include "libs/qvo/commands/CommandSupport.h"
#include "libs/qvo/ctx/Context.h"
#include "libs/qvo/layout/Layout.h"
#include "libs/qvo/objects/Group.h"

#include <list>
#include <string>
#include <vector>

namespace qvo {

namespace {

using namespace commands;
using node_list = std::list<TPtr<I_node>>;

// Takes the nodes out of the root group (recorded on a tape of its own) and makes a group
// of them in list order; empty without nodes or root group.
TPtr<I_group> make_group(const ctx::c_ctx& c, const TPtr<I_root_group>& root, const node_list& nodes,
                         TPtr<undo::I_tape>* tape)
{
    if (nodes.empty() || !root)
        return {};
    undo::help::record_on(c);
    std::vector<TPtr<I_base_object>> members;
    for (const TPtr<I_node>& n : nodes) {
        TPtr<I_base_object> o = qvo::query<I_base_object>(n);
        root->remove(c, o);
        members.push_back(o);
    }
    TPtr<undo::I_tape> recorded = undo::help::record_off(c);
    if (tape)
        *tape = recorded;
    return create_group_object(c, iterators::impl::make_simple<object_iterator>(members));
}

void relayout(const ctx::c_ctx& c)
{
    if (TPtr<I_layout_site> site = c.entity<I_layout_site>(ctx::keys::layout_site))
        site->install(c);
}

// The name and id of an entry come from its command.
class EntryBase : public undo::I_cmd {
public:
    explicit EntryBase(TPtr<cmd::I_command> command) : m_command(std::move(command)) {}
    LONG add_ref() override { return ++m_count; }
    LONG release() override
    {
        if (--m_count == 0) {
            delete this;
            return 0;
        }
        return m_count;
    }
    const WCHAR* get_name() override
    {
        auto* named = dynamic_cast<CommandBase*>(m_command.get());
        return named ? named->get_name() : u"";
    }
    LONG get_id() override { return m_command ? m_command->id() : -1; }
    TPtr<I_entity> get_command() override { return qvo::query<I_entity>(m_command); }

private:
    TPtr<cmd::I_command> m_command;
    INT32 m_count = 0;
};

class UNDO_group final : public EntryBase {
public:
    UNDO_group(TPtr<cmd::I_command> command, const UTIL_multiop& op, TPtr<undo::I_tape> tape)
        : EntryBase(std::move(command)), m_op(std::make_shared<UTIL_multiop>(op)), m_tape(std::move(tape))
    {
    }

    // Takes the group away and puts the members back where they were.
    result32 undo(ctx::c_ctx c) override
    {
        if (!m_op || m_op->nodes.empty())
            return ok;
        TPtr<I_group> group = qvo::query<I_group>(m_op->nodes.front()->get_parent());
        if (m_op->root && group)
            m_op->root->remove(c, qvo::query<I_base_object>(group));
        if (m_tape)
            m_tape->undo(c);
        return ok;
    }

    // Takes the members out again and makes a new group of them, last.
    result32 redo(ctx::c_ctx c) override
    {
        if (!m_op)
            return ok;
        if (m_tape)
            m_tape->redo(c);
        TPtr<I_group> group = make_group(c, m_op->root, m_op->nodes, nullptr);
        if (m_op->root && group)
            m_op->root->insert(c, qvo::query<I_base_object>(group), -1);
        return ok;
    }

    result32 discard(ctx::c_ctx) override
    {
        m_op.reset();
        return ok;
    }

private:
    multiop_handle m_op;
    TPtr<undo::I_tape> m_tape;
};

class UNDO_ungroup final : public EntryBase {
public:
    UNDO_ungroup(TPtr<cmd::I_command> command, TPtr<I_root_group> root, node_list members, TPtr<undo::I_tape> tape)
        : EntryBase(std::move(command)), m_root(std::move(root)), m_members(std::move(members)), m_tape(std::move(tape))
    {
    }

    // The members leave the root group and are grouped anew, last.
    result32 undo(ctx::c_ctx c) override
    {
        if (m_tape)
            m_tape->undo(c);
        TPtr<I_group> group = make_group(c, m_root, m_members, nullptr);
        if (m_root && group)
            m_root->insert(c, qvo::query<I_base_object>(group), -1);
        return ok;
    }

    result32 redo(ctx::c_ctx c) override
    {
        if (!m_members.empty() && m_members.front()) {
            TPtr<I_group> group = qvo::query<I_group>(m_members.front()->get_parent());
            if (m_root && group)
                m_root->remove(c, qvo::query<I_base_object>(group));
        }
        if (m_tape)
            m_tape->redo(c);
        return ok;
    }

    result32 discard(ctx::c_ctx) override
    {
        m_members.clear();
        return ok;
    }

private:
    TPtr<I_root_group> m_root;
    node_list m_members;
    TPtr<undo::I_tape> m_tape;
};

class SingleCommand : public CommandBase, public cmd::I_handler {
public:
    result32 final_construct(ctx::c_ctx, TPtr<rsrc::I_str> name)
    {
        m_name = name;
        return ok;
    }
    TPtr<cmd::I_command> command_for_id(ctx::c_ctx, const LONG& id) override
    {
        return id == m_id ? TPtr<cmd::I_command>(static_cast<cmd::I_command*>(this)) : TPtr<cmd::I_command>();
    }
    TPtr<cmd::I_command> command_for_event(ctx::c_ctx, const input::DEvent&) override { return {}; }
    bool query(ctx::c_ctx c, void*) override { return check(c); }
    bool can_execute(ctx::c_ctx c, void*) override { return check(c); }

protected:
    virtual bool check(const ctx::c_ctx& c) = 0;
    TPtr<cmd::I_command> self() { return qvo::query<cmd::I_command>(outer_entity()); }
};

class CMD_group : public SingleCommand {
public:
    CMD_group() { m_id = cmd_group; }

    result32 execute(ctx::c_ctx c, void*) override
    {
        multiop_handle op = multi_object_scope(c);
        if (!op)
            return failed;
        TPtr<undo::I_tape> tape;
        TPtr<I_group> group = make_group(c, op->root, op->nodes, &tape);
        op->root->insert(c, qvo::query<I_base_object>(group), -1);
        undo::help::pass(c, smart_pointer<undo::I_cmd>(new UNDO_group(self(), *op, tape)));
        if (TPtr<I_selection> sel = c.entity<I_selection>(ctx::keys::selection))
            sel->clear(c);
        relayout(c);
        return ok;
    }

protected:
    bool check(const ctx::c_ctx& c) override { return static_cast<bool>(multi_object_scope(c)); }
};

class CMD_ungroup : public SingleCommand {
public:
    CMD_ungroup() { m_id = cmd_ungroup; }

    result32 execute(ctx::c_ctx c, void*) override
    {
        TPtr<I_group> group = selected_group(c);
        TPtr<I_node> node = qvo::query<I_node>(group);
        TPtr<I_root_group> root = node ? qvo::query<I_root_group>(node->get_parent()) : TPtr<I_root_group>();
        // A group inside a group has no root group to give its members to.
        if (!root)
            return failed;
        root->remove(c, qvo::query<I_base_object>(group));
        group->apply_transform(c);
        node_list members;
        std::unique_ptr<object_iterator> it(group->iterate());
        for (; it && !it->is_done(); it->next())
            members.push_back(qvo::query<I_node>(it->current()));
        undo::help::record_on(c);
        for (const TPtr<I_node>& m : members)
            root->insert(c, qvo::query<I_base_object>(m), -1);
        TPtr<undo::I_tape> tape = undo::help::record_off(c);
        undo::help::pass(c, smart_pointer<undo::I_cmd>(new UNDO_ungroup(self(), root, members, tape)));
        c.entity<I_selection>(ctx::keys::selection)->clear(c);
        relayout(c);
        return ok;
    }

protected:
    bool check(const ctx::c_ctx& c) override { return static_cast<bool>(selected_group(c)); }

private:
    // The one selected object when it is a group.
    static TPtr<I_group> selected_group(const ctx::c_ctx& c)
    {
        TPtr<I_selection> sel = c.entity<I_selection>(ctx::keys::selection);
        if (!sel || sel->is_empty(c) || sel->is_multiple(c))
            return {};
        return qvo::query<I_group>(sel->last_object(c));
    }
};

} // namespace

result32 setup_cmd_group(ctx::c_ctx c, rsrc::I_str* name)
{
    return setup_family<CMD_group>(c, TPtr<rsrc::I_str>(name));
}

result32 setup_cmd_ungroup(ctx::c_ctx c, rsrc::I_str* name)
{
    return setup_family<CMD_ungroup>(c, TPtr<rsrc::I_str>(name));
}

} // namespace qvo
