#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvo/tests/ToolsTestSupport.h"
#include "libs/qvo/tools/FreeTool.h"

#include <gtest/gtest.h>

namespace qvo::cmd {
namespace {

using namespace qvo::testing;

class Command : public O_entity_root, public I_command {
public:
    result32 final_construct(std::string name, std::vector<std::string>* log)
    {
        m_name = std::move(name);
        m_log = log;
        return ok;
    }
    LONG id() override { return 0xA0004; }
    LONG reserved() override { return 0; }
    result32 execute(ctx::c_ctx, void* data) override
    {
        m_log->push_back(m_name + (data ? ".execute data" : ".execute"));
        return result;
    }
    bool query(ctx::c_ctx, void* data) override
    {
        if (data)
            *static_cast<LONG*>(data) = 2;
        return true;
    }
    bool can_execute(ctx::c_ctx, void*) override { return enabled; }
    std::string m_name;
    std::vector<std::string>* m_log = nullptr;
    bool enabled = true;
    result32 result = ok;
};

class Handler : public O_entity_root, public I_handler, public signals::I_listener {
public:
    result32 final_construct(std::string name, std::vector<std::string>* log)
    {
        m_log = log;
        command = query<Command>(construct_entity<Command>(name, log));
        m_name = std::move(name);
        return ok;
    }
    TPtr<I_command> command_for_id(ctx::c_ctx, const LONG& id) override
    {
        return id == 0xA0004 ? TPtr<I_command>(command) : TPtr<I_command>();
    }
    TPtr<I_command> command_for_event(ctx::c_ctx, const input::DEvent& ev) override
    {
        return ev == input::key_DEL ? TPtr<I_command>(command) : TPtr<I_command>();
    }
    result32 on_signal(ctx::c_ctx, LONG code, LONG_PTR) override
    {
        m_log->push_back(m_name + ".signal " + std::to_string(code));
        return ok;
    }
    std::string m_name;
    std::vector<std::string>* m_log = nullptr;
    TPtr<Command> command;
};

struct CmdView : ToolView {
    TPtr<I_entrance> entrance;
    CmdView()
    {
        tools::switch_to_free(view);
        entrance = setup_commands_manager(view);
    }
    TPtr<Handler> handler(const char* name)
    {
        TPtr<Handler> h = query<Handler>(construct_entity<Handler>(std::string(name), &log));
        query<I_site>(get_manager(view))->register_handler(view, h);
        return h;
    }
};

TEST(CommandManager, StoresItselfAndNeedsTheDispatcher)
{
    CmdView v;
    ASSERT_TRUE(v.entrance);
    EXPECT_EQ(get_manager(v.view)->identity(), v.entrance->identity());
    ctx::c_ctx bare = ctx::c_ctx::sub_of(ctx::c_ctx::root_at(3), 6);
    EXPECT_FALSE(setup_commands_manager(bare));
    EXPECT_TRUE(get_manager(bare));
    const LONG id = 0xA0004;
    EXPECT_FALSE(fire(ctx::c_ctx::local(), kind_execute, id, nullptr));
}

TEST(CommandManager, LaterHandlersOverrideEarlierOnes)
{
    CmdView v;
    TPtr<Handler> a = v.handler("A"), b = v.handler("B");
    const LONG id = 0xA0004;
    EXPECT_TRUE(fire(v.view, kind_execute, id, nullptr));
    EXPECT_EQ(v.entrance->handler_for_id(v.view, id)->identity(), b->identity());
    query<I_site>(get_manager(v.view))->unregister_handler(v.view, b);
    EXPECT_TRUE(fire(v.view, kind_execute, id, nullptr));
    query<I_site>(get_manager(v.view))->register_handler(v.view, b);
    query<I_site>(get_manager(v.view))->register_handler(v.view, a);
    EXPECT_TRUE(fire(v.view, kind_execute, id, nullptr));
    EXPECT_EQ(v.log, (std::vector<std::string>{"B.execute", "A.execute", "A.execute"}));
    const LONG other = 0xA0005;
    EXPECT_FALSE(fire(v.view, kind_execute, other, nullptr));
    EXPECT_FALSE(v.entrance->handler_for_id(v.view, other));
}

TEST(CommandManager, FireKinds)
{
    CmdView v;
    TPtr<Handler> a = v.handler("A");
    const LONG id = 0xA0004;
    LONG state = 0;
    EXPECT_TRUE(fire(v.view, kind_query, id, &state));
    EXPECT_EQ(state, 2);
    EXPECT_TRUE(fire(v.view, kind_can_execute, id, nullptr));
    EXPECT_FALSE(fire(v.view, 3, id, nullptr));
    a->command->enabled = false;
    EXPECT_FALSE(fire(v.view, kind_execute, id, nullptr));
    EXPECT_FALSE(fire(v.view, kind_can_execute, id, nullptr));
    a->command->enabled = true;
    a->command->result = failed;
    EXPECT_FALSE(fire(v.view, kind_execute, id, nullptr));
    EXPECT_EQ(v.log, (std::vector<std::string>{"A.execute"}));
}

TEST(CommandManager, KeysTheToolLetPassReachTheCommands)
{
    CmdView v;
    TPtr<Handler> a = v.handler("A");
    EXPECT_EQ(v.send(input::key_DEL), handled);
    a->command->result = failed;
    EXPECT_EQ(v.send(input::key_DEL), handled);
    a->command->enabled = false;
    EXPECT_EQ(v.send(input::key_DEL), not_handled);
    EXPECT_EQ(v.send(input::key_UP), not_handled);
    EXPECT_EQ(v.log, (std::vector<std::string>{"A.execute", "A.execute"}));
    EXPECT_TRUE(v.entrance->query_event(v.view, input::key_DEL, nullptr));
    EXPECT_FALSE(v.entrance->can_execute_event(v.view, input::key_DEL, nullptr));
    EXPECT_EQ(v.entrance->handler_for_event(v.view, input::key_DEL)->identity(), a->identity());
}

TEST(CommandManager, ListeningHandlersHearBroadcasts)
{
    CmdView v;
    TPtr<Handler> a = v.handler("A"), b = v.handler("B");
    v.entrance->broadcast_change(v.view);
    EXPECT_EQ(v.log.size(), 2u);
    query<I_site>(get_manager(v.view))->unregister_handler(v.view, a);
    v.log.clear();
    v.entrance->broadcast_change(v.view);
    EXPECT_EQ(v.log, (std::vector<std::string>{"B.signal 525056"}));
    EXPECT_FALSE(v.entrance->remove_all_handlers(v.view));
    v.log.clear();
    v.entrance->broadcast_change(v.view);
    const LONG id = 0xA0004;
    EXPECT_FALSE(fire(v.view, kind_execute, id, nullptr));
    EXPECT_TRUE(v.log.empty());
}

} // namespace
} // namespace qvo::cmd
