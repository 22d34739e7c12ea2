/*
 * Checks the site that holds a view's current tool, its event bindings and the pointer capture.
 * LogTool writes its activation, deactivation, presses and destruction to a log, which makes the
 * order of a tool change visible. A switch asked for inside a handler is put off until the handler
 * returns, and the last request wins. Counter handlers show which binding receives an event, and
 * the driver log shows which captures get through to the driver.
 */
#include "libs/qvo/tests/ToolsTestSupport.h"
#include "libs/qvo/tools/FreeTool.h"

#include <gtest/gtest.h>

namespace qvo::tools {
namespace {

using namespace qvo::testing;

// A tool that logs its life and binds a handler that may switch tools.
class LogTool : public O_entity_root, public I_tool {
public:
    ~LogTool() override
    {
        // The log is missing if the tool is destroyed before final_construct has run.
        if (m_log)
            m_log->push_back(m_name + ".gone");
    }
    result32 final_construct(std::string name, std::vector<std::string>* log)
    {
        m_name = std::move(name);
        m_log = log;
        return ok;
    }
    result32 activate(ctx::c_ctx ctx, TPtr<I_site> site) override
    {
        m_log->push_back(m_name + ".activate");
        // Clears what the previous tool bound; otherwise its handlers could still receive events
        // after the change.
        site->clear_bindings(ctx);
        site->bind(ctx, input::mouse_lbdown, make_event_handler<LogTool>(this, &LogTool::on_press));
        return ok;
    }
    result32 deactivate(ctx::c_ctx) override
    {
        m_log->push_back(m_name + ".deactivate");
        return ok;
    }
    D_cdesc descriptor(ctx::c_ctx) override { return stock_hold; }
    result32 on_press(ctx::c_ctx ctx, const input::DEvent&)
    {
        m_log->push_back(m_name + ".press");
        // Asks for each listed tool in turn while the handler is still running and logs each
        // answer.
        for (auto& next : switch_to_next)
            m_log->push_back("switch " + std::to_string(switch_to(ctx, next)));
        return handled;
    }
    std::string m_name;
    std::vector<std::string>* m_log = nullptr;
    std::vector<TPtr<I_tool>> switch_to_next;
};

TPtr<LogTool> log_tool(const char* name, std::vector<std::string>* log)
{
    return query<LogTool>(construct_entity<LogTool>(std::string(name), log));
}

TEST(ToolSite, StoresItselfAndAnswersItsDispatcher)
{
    ToolView v;
    EXPECT_EQ(site_of(v.view).get(), v.site.get());
    EXPECT_EQ(v.site->input().get(), v.input.get());
    ctx::c_ctx other = ctx::c_ctx::sub_of(v.root, 6);
    TPtr<I_site> lone = create_site(other, TPtr<input::I_input>());
    ASSERT_TRUE(lone);
    EXPECT_FALSE(lone->input());
    // This context has a site, but one without a dispatcher, and the free tool cannot be installed
    // there.
    EXPECT_EQ(switch_to_free(other), failed);
    EXPECT_EQ(switch_to_free(ctx::c_ctx::local()), failed);
}

TEST(ToolSite, SwitchInsideAHandlerHappensWhenItReturns)
{
    ToolView v;
    TPtr<LogTool> a = log_tool("A", &v.log), b = log_tool("B", &v.log), c = log_tool("C", &v.log);
    EXPECT_EQ(v.site->set_tool(v.view, a), ok);
    a->switch_to_next = {b, c};
    v.log.clear();
    EXPECT_EQ(v.send(input::mouse_lbdown), handled);
    // Both requests answer -1 and change nothing yet. After the handler returns, A is deactivated
    // once and C follows directly; B is never activated, because the request for C replaced it.
    EXPECT_EQ(v.log, (std::vector<std::string>{"A.press", "switch -1", "switch -1", "A.deactivate", "C.activate"}));
    v.log.clear();
    v.send(input::mouse_lbdown);
    EXPECT_EQ(v.log, (std::vector<std::string>{"C.press"}));
    // Setting no tool reports failure, yet the current tool is still deactivated.
    EXPECT_EQ(v.site->set_tool(v.view, TPtr<I_tool>()), failed);
    EXPECT_EQ(v.log.back(), "C.deactivate");
}

TEST(ToolSite, AToolSwitchedToInsideAHandlerGoesWhenReplaced)
{
    // Declared outside the block so that tools can still log their destruction while the block's
    // objects are torn down.
    std::vector<std::string> log;
    {
        ToolView v;
        TPtr<LogTool> a = log_tool("A", &log);
        EXPECT_EQ(v.site->set_tool(v.view, a), ok);
        a->switch_to_next = {log_tool("B", &log)};
        v.send(input::mouse_lbdown);
        a->switch_to_next.clear();
        log.clear();
        // Only the site holds B now: replacing it must let it go.
        EXPECT_EQ(v.site->set_tool(v.view, a), ok);
        // The old tool is deactivated and released before the new one is activated.
        EXPECT_EQ(log, (std::vector<std::string>{"B.deactivate", "B.gone", "A.activate"}));
        v.site->set_tool(v.view, TPtr<I_tool>());
    }
}

class Counter : public O_entity_root, public input::I_handler {
public:
    // Counts into the caller's integer, so the test can read the number after handing the handler
    // to the site.
    result32 final_construct(int* n)
    {
        m_n = n;
        return ok;
    }
    result32 handle(ctx::c_ctx, const input::DEvent&) override
    {
        ++*m_n;
        return handled;
    }
    int* m_n = nullptr;
};

TEST(ToolSite, BindingsIgnoreFlagsAndCaptureSwallowsUnboundEvents)
{
    ToolView v;
    int first = 0, second = 0;
    v.site->bind(v.view, input::DEvent{0x101, 1024, 0}, create_entity<input::I_handler, Counter>(&first));
    // The events differ just in their last field, so this binding replaces the first. The event
    // sent with 3 there reaches the second handler too.
    v.site->bind(v.view, input::DEvent{0x101, 1024, 12}, create_entity<input::I_handler, Counter>(&second));
    v.send(input::DEvent{0x101, 1024, 3});
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(v.send(input::mouse_move), not_handled);
    EXPECT_EQ(v.site->capture(v.view, 7), ok);
    // A second capture succeeds without reaching the driver, and the later release uses the flags
    // of the first, 7.
    EXPECT_EQ(v.site->capture(v.view, 4), ok);
    EXPECT_EQ(v.send(input::mouse_move), handled);
    EXPECT_EQ(v.site->release_capture(v.view), ok);
    EXPECT_EQ(v.site->release_capture(v.view), ok);
    EXPECT_EQ(v.driver->log, (std::vector<std::string>{"capture 7", "release 7"}));
    v.site->mute(v.view, input::key_DEL);
    // The capture has already been released, so it is the muting that consumes the key.
    EXPECT_EQ(v.send(input::key_DEL), handled);
}

} // namespace
} // namespace qvo::tools
