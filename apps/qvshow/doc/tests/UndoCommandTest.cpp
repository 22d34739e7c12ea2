/*
 * Drives an undo stack with stub providers and checks what it records and replays. The tests open
 * records with AddCommand, close them with End or Cancel, and then look at the finished step
 * through LastUndo or replay it with Undo and Redo. The stub adds one string per replay to a
 * shared vector, so the order of the strings is the order of the calls. In each test the vector
 * and the providers are declared before the stack, so they are destroyed after it.
 */
#include "apps/qvshow/doc/UndoStack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A provider that logs every replay as "<name><u|r><replay count>".
class Logger final : public IPUndoCommandProvider {
public:
    Logger(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
    // The counts are only kept, and reaching zero deletes nothing, because the tests own the
    // providers as locals.
    ULONG AddRef() override { return ULONG(++refs); }
    ULONG Release() override { return ULONG(--refs); }
    bool Undo(CPUndoRedoContext*, CPUndoCommandData* r) override
    {
        m_log->push_back(m_name + "u" + std::to_string(r->GetReplayCount()));
        // Reads on every undo, whatever was written. Since lastRead starts at -1, a later 0 proves
        // that the undo ran.
        lastRead = r->ReadInt();
        return true;
    }
    bool Redo(CPUndoRedoContext*, CPUndoCommandData* r) override
    {
        m_log->push_back(m_name + "r" + std::to_string(r->GetReplayCount()));
        return true;
    }
    bool Discard(CPUndoCommandData*) override
    {
        ++discarded;
        return true;
    }
    int refs = 0;
    int discarded = 0;
    int lastRead = -1;

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

} // namespace

// A encloses B, so the step holds A's begin, B, and A's end. A appears twice and counts as split,
// while B's begin and end are neighbours and become one entry.
TEST(UndoCommand, NestedRecordsSplitAndReplayInReverse)
{
    std::vector<std::string> log;
    Logger a("A", &log), b("B", &log);
    CPUndoImpl stack;
    CPUndoCommandData* ra = stack.AddCommand(&a, 0, 1281, 1);
    CPUndoCommandData* rb = stack.AddCommand(&b, 0, 259, 1);
    ASSERT_TRUE(ra && rb);
    rb->End();
    // B has ended, but A still holds the command open, so there is no step to undo yet.
    EXPECT_FALSE(stack.CanUndo());
    ra->End();
    ASSERT_TRUE(stack.CanUndo());
    const auto& entries = stack.LastUndo()->Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], ra);
    EXPECT_EQ(entries[1], rb);
    EXPECT_EQ(entries[2], ra);
    EXPECT_TRUE(ra->IsSplit());
    EXPECT_FALSE(rb->IsSplit());

    CPUndoRedoContext ctx;
    stack.Undo(&ctx);
    EXPECT_EQ(log, (std::vector<std::string>{"Au1", "Bu1", "Au2"}));
    log.clear();
    // The replay counts start again at 1 for the redo rather than going on from Au2.
    stack.Redo(&ctx);
    EXPECT_EQ(log, (std::vector<std::string>{"Ar1", "Br1", "Ar2"}));
}

TEST(UndoCommand, CompactionTable)
{
    // Begin/end events by provider index: positive begins, negative ends.
    struct Case {
        std::vector<int> events;
        std::string entries;
    };
    const Case cases[] = {
        {{1, -1}, "A"},
        {{1, 2, -2, -1}, "ABA"},
        {{1, 2, -1, -2}, "ABAB"},
        {{1, 2, 3, -3, -2, -1}, "ABCBA"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        Logger p[3] = {{"A", &log}, {"B", &log}, {"C", &log}};
        CPUndoImpl stack;
        CPUndoCommandData* open[3] = {};
        // Providers count from 1 so that the sign can tell begin from end. For 1, 2, -1, -2 the
        // brackets overlap, no begin stands next to its own end, and all four entries remain:
        // ABAB.
        for (int e : c.events) {
            if (e > 0)
                open[e - 1] = stack.AddCommand(&p[e - 1], 0, 1, 1);
            else
                open[-e - 1]->End();
        }
        ASSERT_TRUE(stack.CanUndo());
        std::string got;
        for (CPUndoCommandData* r : stack.LastUndo()->Entries())
            got += char('A' + (r == open[0] ? 0 : r == open[1] ? 1 : 2));
        EXPECT_EQ(got, c.entries);
    }
}

TEST(UndoCommand, CancelledLoneRecordLeavesNoStep)
{
    std::vector<std::string> log;
    Logger a("A", &log);
    {
        CPUndoImpl stack;
        CPUndoCommandData* r = stack.AddCommand(&a, 0, 1, 1);
        r->Cancel();
        EXPECT_FALSE(stack.CanUndo());
        EXPECT_EQ(stack.OpenCommand(), nullptr);
        // Checked while the stack is alive, so the discard and the release come from Cancel and
        // not from the stack's destructor.
        EXPECT_EQ(a.discarded, 1);
        EXPECT_EQ(a.refs, 0);
    }
}

// With B's record gone, A's begin and end are neighbours again and replay once: the log has Au1
// and no Au2.
TEST(UndoCommand, CancelInsideABracketKeepsTheOthers)
{
    std::vector<std::string> log;
    Logger a("A", &log), b("B", &log);
    CPUndoImpl stack;
    CPUndoCommandData* ra = stack.AddCommand(&a, 0, 1, 1);
    CPUndoCommandData* rb = stack.AddCommand(&b, 0, 2, 1);
    rb->Cancel();
    ra->End();
    ASSERT_TRUE(stack.CanUndo());
    CPUndoRedoContext ctx;
    stack.Undo(&ctx);
    EXPECT_EQ(log, (std::vector<std::string>{"Au1"}));
}

TEST(UndoCommand, SuspendResumeAndRecordingFlag)
{
    std::vector<std::string> log;
    Logger a("A", &log);
    CPUndoImpl stack;
    stack.Suspend();
    EXPECT_EQ(stack.AddCommand(&a, 0, 1, 1), nullptr);
    stack.Resume();
    stack.Resume(); // more resumes than suspends
    EXPECT_FALSE(stack.IsSuspended());
    EXPECT_EQ(stack.AddCommand(&a, 0, 1, 0), nullptr); // a command that does not record
    EXPECT_EQ(stack.OpenCommand(), nullptr);
    // Accepted, so the surplus Resume has not upset later recording.
    CPUndoCommandData* r = stack.AddCommand(&a, 0, 1, 1);
    ASSERT_TRUE(r);
    r->End();
    CPUndoRedoContext ctx;
    EXPECT_FALSE(stack.Redo(&ctx)); // empty redo list: nothing
}

TEST(UndoCommand, ReadsStopAtTheWrittenBytes)
{
    std::vector<std::string> log;
    Logger a("A", &log), b("B", &log); // outlive the stack, whose records point at them
    CPUndoImpl stack;
    CPUndoCommandData* r = stack.AddCommand(&a, 0, 1, 1);
    BYTE two[2] = {1, 2};
    EXPECT_EQ(r->Write(two, 2), 2);
    r->End();
    CPUndoRedoContext ctx;
    stack.Undo(&ctx);
    // A four-byte read of a two-byte record yields the two bytes and zeros.
    EXPECT_EQ(a.lastRead, 0x0201);
    // An empty record still replays.
    CPUndoCommandData* rb = stack.AddCommand(&b, 0, 1, 1);
    rb->End();
    stack.Undo(&ctx);
    EXPECT_EQ(b.lastRead, 0);
    BYTE buf[4];
    // Reads the record after its undo, which relies on the stack still holding it.
    EXPECT_EQ(rb->Read(buf, 4), 0);
}

// Ending a key that the command does not hold must neither close it nor disturb A's open record,
// which can still end normally and form a step.
TEST(UndoCommand, EndingAnUnknownRecordChangesNothing)
{
    std::vector<std::string> log;
    Logger a("A", &log), b("B", &log);
    CPUndoImpl stack;
    CPUndoCommandData* ra = stack.AddCommand(&a, 0, 1, 1);
    CPUndoCommandData* rb = stack.AddCommand(&b, 0, 1, 1);
    rb->Cancel();
    // rb is gone; its key is no longer held by the command.
    stack.OpenCommand()->EndRecord(reinterpret_cast<const void*>(0x1234));
    EXPECT_TRUE(stack.OpenCommand()->IsOpen());
    ra->End();
    EXPECT_TRUE(stack.CanUndo());
}
