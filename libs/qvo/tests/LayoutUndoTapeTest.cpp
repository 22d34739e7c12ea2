/*
 * Tests the tape that records undo operations, plays them backwards or forwards and deletes them
 * at the end. The tape keeps two things apart: the sequence it plays, which discard empties, and
 * the ownership of the operations, which lasts until the tape is destroyed. LoggingOp writes its
 * calls and its own deletion to a log. That log is declared before the tape, as destroying the
 * tape still writes to it.
 */
#include "libs/qvo/layout/UndoTape.h"

#include "libs/qvo/ctx/Context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qvo::undo {
namespace {

// Records every call as "<name>.<what>" into a shared log.
class LoggingOp : public I_op {
public:
    LoggingOp(std::string name, std::vector<std::string>* log, result32 answer = ok)
        : m_name(std::move(name)), m_log(log), m_answer(answer)
    {
    }
    // Logging the deletion makes ownership visible: a missing or repeated entry means that the
    // tape deleted wrongly.
    ~LoggingOp() override { m_log->push_back(m_name + ".deleted"); }
    result32 undo(ctx::c_ctx) override { return note("undo"); }
    result32 redo(ctx::c_ctx) override { return note("redo"); }
    // Notes the level of the context, which tells a discard asked for by the caller from the one
    // made on destruction.
    result32 discard(ctx::c_ctx c) override
    {
        m_log->push_back(m_name + ".discard@" + std::to_string(c.level()));
        return ok;
    }

private:
    result32 note(const char* what)
    {
        m_log->push_back(m_name + "." + what);
        return m_answer;
    }
    std::string m_name;
    std::vector<std::string>* m_log;
    result32 m_answer;
};

using Log = std::vector<std::string>;

TEST(UndoTape, NewTapePlaysNothing)
{
    auto c = ctx::c_ctx::local();
    auto tape = create_tape(c);
    ASSERT_TRUE(tape);
    EXPECT_EQ(tape->undo(c), 0);
    EXPECT_EQ(tape->redo(c), 0);
    EXPECT_EQ(tape->discard(c), 0);
    EXPECT_EQ(tape->add(nullptr), 0);
}

TEST(UndoTape, UndoRunsNewestFirstAndRedoOldestFirst)
{
    Log log;
    auto c = ctx::c_ctx::local();
    {
        auto tape = create_tape(c);
        for (const char* n : {"A", "B", "C"})
            tape->add(new LoggingOp(n, &log));
        tape->undo(c);
        tape->redo(c);
        tape->discard(c);
    }
    // Deletion goes by address: compare the deletions as a set.
    ASSERT_EQ(log.size(), 12u);
    // Undo, redo and discard fill the first nine entries, three each, in a fixed order; only the
    // last three are sorted. Discards appear once, as the sequence is already empty when the tape
    // dies.
    std::sort(log.begin() + 9, log.end());
    EXPECT_EQ(log, (Log{"C.undo", "B.undo", "A.undo", "A.redo", "B.redo", "C.redo", "A.discard@-1",
                        "B.discard@-1", "C.discard@-1", "A.deleted", "B.deleted", "C.deleted"}));
}

TEST(UndoTape, OperationAddedTwiceIsPlayedTwiceAndDeletedOnce)
{
    Log log;
    auto c = ctx::c_ctx::local();
    {
        auto tape = create_tape(c);
        auto* op = new LoggingOp("A", &log);
        tape->add(op);
        // The sequence takes the operation twice, but ownership counts it once; otherwise
        // destruction would delete it twice.
        tape->add(op);
        tape->redo(c);
        EXPECT_EQ(log, (Log{"A.redo", "A.redo"}));
        log.clear();
    }
    // Destruction discards with a root context of level -1, then deletes once.
    EXPECT_EQ(log, (Log{"A.discard@-1", "A.discard@-1", "A.deleted"}));
}

TEST(UndoTape, DiscardEmptiesTheSequenceButKeepsOwnership)
{
    Log log;
    auto c = ctx::c_ctx::root_at(6);
    {
        auto tape = create_tape(c);
        tape->add(new LoggingOp("A", &log));
        tape->discard(c);
        // A has left the sequence, so this undo logs nothing and the next one reaches B alone.
        tape->undo(c);
        EXPECT_EQ(log, (Log{"A.discard@6"}));
        tape->add(new LoggingOp("B", &log));
        tape->undo(c);
        log.clear();
    }
    // Deletion goes by address, so only the set of deletions is fixed.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "B.discard@-1");
    std::sort(log.begin() + 1, log.end());
    EXPECT_EQ(log[1], "A.deleted");
    EXPECT_EQ(log[2], "B.deleted");
}

TEST(UndoTape, FailingOperationDoesNotStopTheWalk)
{
    Log log;
    auto c = ctx::c_ctx::local();
    auto tape = create_tape(c);
    tape->add(new LoggingOp("A", &log));
    tape->add(new LoggingOp("B", &log, failed));
    tape->add(new LoggingOp("C", &log));
    // The failure of B neither keeps A from being undone nor shows in the tape's answer.
    EXPECT_EQ(tape->undo(c), 0);
    EXPECT_EQ(log, (Log{"C.undo", "B.undo", "A.undo"}));
}

} // namespace
} // namespace qvo::undo
