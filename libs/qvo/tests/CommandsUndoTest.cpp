/*
 * Drives the undo and redo commands through the command manager and checks how entries move
 * between the two stacks. Each LogEntry writes its plays and its destruction into a shared log, so
 * a test sees both which entry ran and when the history let go of it. The fixture creates just the
 * manager; each test installs the commands itself, because the order of setup is part of what is
 * tested. The later tests cover the recording helpers, which place a tape in the context, take it
 * back and pass it on as an entry.
 */
#include "libs/qvo/commands/UndoCommands.h"

#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvo/commands/CommandSupport.h"
#include "libs/qvo/layout/UndoHelp.h"
#include "libs/qvo/tests/LayoutFakes.h"

#include <gtest/gtest.h>

namespace qvo {
namespace {

using namespace test;
using Log = std::vector<std::string>;

// An entry that logs its plays; answers `answer`.
class LogEntry : public undo::I_cmd {
public:
    LogEntry(std::string name, Log* log, result32 answer = ok) : m_name(std::move(name)), m_log(log), m_answer(answer) {}
    // Destruction is logged as well, which lets a test prove that the history dropped an entry.
    // The log must therefore outlive whatever still holds one.
    ~LogEntry() override { m_log->push_back(m_name + ".gone"); }
    LONG add_ref() override { return ++m_count; }
    // The count starts at zero, so the first holder brings it to 1 and the last release deletes
    // the entry. The early return keeps m_count from being read after the delete.
    LONG release() override
    {
        if (--m_count == 0) {
            delete this;
            return 0;
        }
        return m_count;
    }
    const WCHAR* get_name() override { return u""; }
    LONG get_id() override { return -1; }
    result32 undo(ctx::c_ctx) override
    {
        // The play is logged before the answer is given, so a failing entry still shows that it
        // ran.
        m_log->push_back(m_name + ".undo");
        return m_answer;
    }
    result32 redo(ctx::c_ctx) override
    {
        m_log->push_back(m_name + ".redo");
        return m_answer;
    }
    result32 discard(ctx::c_ctx) override { return ok; }
    TPtr<I_entity> get_command() override { return {}; }

private:
    std::string m_name;
    Log* m_log;
    result32 m_answer;
    INT32 m_count = 0;
};

struct UndoCommands : ::testing::Test {
    Log plays; // first: entries kept by the context log here until it goes
    ViewContext v;

    void SetUp() override
    {
        cmd::setup_commands_manager(v.view);
        ASSERT_TRUE(cmd::get_manager(v.view));
    }
    bool fire(LONG kind, LONG id, void* data = nullptr) { return cmd::fire(v.view, kind, id, data); }
    void add(const std::string& name, result32 answer = ok)
    {
        // The local pointer lets go when add returns. From then on the history's reference keeps
        // the entry alive, and a ".gone" line means the history released it.
        smart_pointer<undo::I_cmd> e(new LogEntry(name, &plays, answer));
        EXPECT_EQ(undo::help::pass(v.view, e), 0);
    }
};

TEST_F(UndoCommands, SetupNeedsAManagerAndAddUndoFirst)
{
    // A local context has no command manager, hence the -1 from the first setup.
    auto bare = ctx::c_ctx::local();
    EXPECT_EQ(setup_cmd_add_undo(bare), -1);
    EXPECT_EQ(setup_cmd_undo(v.view), -1) << "no add-undo command yet";
    EXPECT_EQ(setup_cmd_add_undo(v.view), 0);
    EXPECT_EQ(setup_cmd_undo(v.view), 0);
    EXPECT_EQ(setup_cmd_redo(v.view), 0);
    EXPECT_TRUE(v.view.entity<undo::I_host>(ctx::keys::undo_host));
}

TEST_F(UndoCommands, EnablingFollowsTheStacks)
{
    setup_cmd_add_undo(v.view);
    setup_cmd_undo(v.view);
    setup_cmd_redo(v.view);
    EXPECT_FALSE(fire(cmd::kind_can_execute, cmd_undo));
    EXPECT_FALSE(fire(cmd::kind_can_execute, cmd_redo));
    add("A");
    EXPECT_TRUE(fire(cmd::kind_can_execute, cmd_undo));
    EXPECT_FALSE(fire(cmd::kind_query, cmd_redo));
    EXPECT_TRUE(fire(cmd::kind_execute, cmd_undo));
    EXPECT_FALSE(fire(cmd::kind_can_execute, cmd_undo));
    EXPECT_TRUE(fire(cmd::kind_can_execute, cmd_redo));
    // Clearing here leaves just what redo reports: a single "view" change.
    v.log.clear();
    EXPECT_TRUE(fire(cmd::kind_execute, cmd_redo));
    EXPECT_EQ(v.log, (Log{"view"}));
    EXPECT_EQ(plays, (Log{"A.undo", "A.redo"}));
}

TEST_F(UndoCommands, NewEntryEmptiesTheRedoStack)
{
    setup_cmd_add_undo(v.view);
    setup_cmd_undo(v.view);
    setup_cmd_redo(v.view);
    add("A");
    add("B");
    add("C");
    // Two undos move C and then B to the redo stack and leave A undoable. Passing D must then
    // destroy B and C but keep A.
    fire(cmd::kind_execute, cmd_undo);
    fire(cmd::kind_execute, cmd_undo);
    plays.clear();
    // Executing the add-undo command through the manager is the same as add_undo.
    smart_pointer<undo::I_cmd> d(new LogEntry("D", &plays));
    // The data argument is the address of the smart pointer, not the entry itself.
    EXPECT_TRUE(fire(cmd::kind_execute, cmd_add_undo, &d));
    // The order in which the dropped entries die is not part of the contract, so the names are
    // sorted before comparing.
    std::sort(plays.begin(), plays.end());
    EXPECT_EQ(plays, (Log{"B.gone", "C.gone"}));
    plays.clear();
    fire(cmd::kind_execute, cmd_undo);
    fire(cmd::kind_execute, cmd_undo);
    // D and A are the whole undo stack by now, so a third undo has nothing to play and reports
    // false.
    EXPECT_FALSE(fire(cmd::kind_execute, cmd_undo));
    EXPECT_EQ(plays, (Log{"D.undo", "A.undo"}));
}

TEST_F(UndoCommands, FailingEntryStillMovesToTheRedoStack)
{
    setup_cmd_add_undo(v.view);
    setup_cmd_undo(v.view);
    setup_cmd_redo(v.view);
    add("A", failed);
    // The entry's failure comes back as false from the command, yet the entry has changed stacks,
    // so redo is enabled and plays it.
    EXPECT_FALSE(fire(cmd::kind_execute, cmd_undo));
    EXPECT_TRUE(fire(cmd::kind_can_execute, cmd_redo));
    fire(cmd::kind_execute, cmd_redo);
    EXPECT_EQ(plays, (Log{"A.undo", "A.redo"}));
}

TEST_F(UndoCommands, SecondAddUndoReplacesTheHost)
{
    setup_cmd_add_undo(v.view);
    // Holding the first host keeps its address from being reused, so the comparison below cannot
    // mistake a new host for the old one.
    auto first = v.view.entity<I_entity>(ctx::keys::undo_host);
    setup_cmd_add_undo(v.view);
    EXPECT_FALSE(same_entity(first.get(), v.view.entity<I_entity>(ctx::keys::undo_host).get()));
    setup_cmd_undo(v.view);
    add("A");
    EXPECT_TRUE(fire(cmd::kind_execute, cmd_undo)) << "the undo command binds to the newest add-undo";
}

TEST(UndoHelp, WithoutHostNothingIsRecorded)
{
    ViewContext v;
    // With no undo host in the context the helpers answer -1 or an empty tape instead of creating
    // a host.
    EXPECT_EQ(undo::help::record_on(v.view), -1);
    EXPECT_FALSE(undo::help::record_off(v.view));
    EXPECT_EQ(undo::help::pack_and_pass(v.view, u"x", {}, undo::create_tape(v.view)), -1);
}

TEST_F(UndoCommands, RecordingProtocol)
{
    setup_cmd_add_undo(v.view);
    setup_cmd_undo(v.view);
    setup_cmd_redo(v.view);
    // Recording starts from a per-call context, but the tape is stored at the view's level. That
    // is why it can be read from v.view below.
    ctx::c_ctx call = ctx::c_ctx::method(v.view);
    EXPECT_EQ(undo::help::record_on(call), 0);
    auto first = v.view.entity<undo::I_tape>(ctx::keys::undo_tape);
    ASSERT_TRUE(first) << "the tape lands at level 6";
    EXPECT_EQ(undo::help::record_on(call), 0);
    auto tape = undo::help::record_off(call);
    EXPECT_FALSE(same_entity(tape.get(), first.get())) << "the second tape replaced the first";
    // The previous record_off took the tape out of the context, so a second one finds none.
    EXPECT_FALSE(undo::help::record_off(call));
    EXPECT_EQ(undo::help::pack_and_pass(v.view, u"x", {}, TPtr<undo::I_tape>()), -1);
    // A null name is accepted, whereas the empty tape above was refused.
    EXPECT_EQ(undo::help::pack_and_pass(v.view, nullptr, {}, tape), 0);
    v.log.clear();
    EXPECT_TRUE(fire(cmd::kind_execute, cmd_undo));
    EXPECT_EQ(v.log, (Log{"view", "view"})) << "the entry's own view change, then the command's";
    // An unknown resource id (no manager) gives an empty name and still passes the entry.
    EXPECT_EQ(undo::help::pack_and_pass_rsrc(v.view, reinterpret_cast<const WCHAR*>(19111), {}, tape), 0);
}

TEST(UndoHelp, ContextWithoutLevelSixStoresNothing)
{
    ViewContext v;
    // This context has level 3 and nothing at level 6, where the tape belongs.
    auto c = ctx::c_ctx::root_at(3);
    cmd::setup_commands_manager(v.view);
    setup_cmd_add_undo(v.view);
    // Sharing the host gets record_on past its host check. It then answers 0 although no tape was
    // stored, so success does not prove that a tape exists.
    c.put_entity(ctx::keys::undo_host, v.view.entity<I_entity>(ctx::keys::undo_host));
    EXPECT_EQ(undo::help::record_on(c), 0);
    EXPECT_FALSE(undo::help::record_off(c));
}

} // namespace
} // namespace qvo
