/*
 * Drives the undo stack with operations that log their calls, so the tests can read which ones
 * ran, in what order, and how many still exist. Ownership follows the result of Push: 1 hands the
 * operation to the stack, 0 leaves it with the caller, who has to delete it. Some tests use
 * free-standing stacks; others go through a document, whose undoStack points at a nested stack
 * while a group is open. The number of steps comes from the shared CWOptions object and has to be
 * set before a stack is built or adopted by it afterwards.
 */
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/FieldOps.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// An operation that logs its calls; typing and deleting operations merge per body.
class LogOp : public CWOperationItem {
public:
    // A null typing or deleting body means the operation joins no run of that kind. A non-null
    // alive counter goes up here and down in the destructor.
    LogOp(std::vector<std::string>* log, std::string name, CTextBody* typing = nullptr, CTextBody* deleting = nullptr,
          int* alive = nullptr)
        : m_log(log), m_name(std::move(name)), m_typing(typing), m_deleting(deleting), m_alive(alive)
    {
        if (m_alive)
            ++*m_alive;
    }
    ~LogOp() override
    {
        if (m_alive)
            --*m_alive;
    }
    int Undo() override
    {
        m_log->push_back("undo " + m_name);
        return 1;
    }
    int Redo() override
    {
        m_log->push_back("redo " + m_name);
        return 1;
    }
    CString GetDescription() override { return CString(std::u16string(m_name.begin(), m_name.end()).c_str()); }
    // Neighbouring operations that give the same non-null body form one run, which Undo(-1) and
    // Redo(-1) treat as a single step.
    CTextBody* MergeBody(bool deleting) const override { return deleting ? m_deleting : m_typing; }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
    CTextBody* m_typing;
    CTextBody* m_deleting;
    int* m_alive;
};

class UndoStack : public qvwtest::WriteTest {
protected:
    // Operations keep pointers to log and alive, so both have to outlive every stack that a test
    // fills.
    std::vector<std::string> log;
    int alive = 0;
    LogOp* Op(const std::string& name, CTextBody* typing = nullptr, CTextBody* deleting = nullptr)
    {
        return new LogOp(&log, name, typing, deleting, &alive);
    }
};

} // namespace

TEST_F(UndoStack, RingCases)
{
    // Option 0: nothing is recorded.
    CWOptions::Get().m_nUndoSteps = 0;
    {
        CWUndoRedoStack s(-1);
        LogOp* op = Op("a");
        EXPECT_EQ(s.Push(op), 0);
        delete op;
        EXPECT_FALSE(s.CanUndo());
    }
    // The 101st push drops the first operation.
    CWOptions::Get().m_nUndoSteps = 100;
    {
        CWUndoRedoStack s(-1);
        for (int i = 0; i < 101; ++i)
            ASSERT_EQ(s.Push(Op(std::to_string(i))), 1);
        // Operations 0 to 100 were pushed and 0 was dropped. Descriptions count back from the
        // newest, so index 0 is "100" and index 99 is "1".
        EXPECT_EQ(s.GetUndoCount(), 100);
        EXPECT_EQ(alive, 100);
        EXPECT_EQ(s.GetUndoDescription(99), CString(u"1"));
    }
    EXPECT_EQ(alive, 0);
    // A push after undo deletes what was next to redo.
    {
        CWUndoRedoStack s(-1);
        for (const char* n : {"a", "b", "c"})
            s.Push(Op(n));
        s.Undo(1);
        s.Undo(1);
        // After two undos only a is left to undo, so d takes the slot of b. The slot of c lies
        // beyond it, no longer counted for redo but not yet freed.
        s.Push(Op("d"));
        EXPECT_EQ(s.GetUndoCount(), 2);
        EXPECT_EQ(s.GetRedoCount(), 0);
        EXPECT_FALSE(s.CanRedo());
        EXPECT_EQ(alive, 3) << "b was deleted; c stays unreachable until overwritten";
        EXPECT_EQ(s.GetUndoDescription(0), CString(u"d"));
        EXPECT_EQ(s.GetUndoDescription(1), CString(u"a"));
    }
    // Options 10 -> 20 keeps all ten in order; 20 -> 5 keeps the five newest.
    CWOptions::Get().m_nUndoSteps = 10;
    {
        CWUndoRedoStack s(-1);
        for (int i = 0; i < 12; ++i)
            s.Push(Op(std::to_string(i)));
        CWOptions::Get().m_nUndoSteps = 20;
        // Changing the option does not touch an existing stack; AdoptUndoLevels carries its
        // operations over to the new size. Of the 12 pushed into 10 places, 2 to 11 remain.
        s.AdoptUndoLevels();
        EXPECT_EQ(s.GetCapacity(), 20);
        EXPECT_EQ(s.GetUndoCount(), 10);
        std::vector<std::string> order;
        for (int k = 0; k < 10; ++k) {
            CString d = s.GetUndoDescription(k);
            order.push_back(std::string(d.GetString(), d.GetString() + d.GetLength()));
        }
        EXPECT_EQ(order, (std::vector<std::string>{"11", "10", "9", "8", "7", "6", "5", "4", "3", "2"}));
        CWOptions::Get().m_nUndoSteps = 5;
        s.AdoptUndoLevels();
        EXPECT_EQ(s.GetCapacity(), 5);
        EXPECT_EQ(s.GetUndoCount(), 5);
        // Shrinking deletes what no longer fits, so the five oldest, 2 to 6, are gone.
        EXPECT_EQ(alive, 5);
        order.clear();
        for (int k = 0; k < 5; ++k) {
            CString d = s.GetUndoDescription(k);
            order.push_back(std::string(d.GetString(), d.GetString() + d.GetLength()));
        }
        EXPECT_EQ(order, (std::vector<std::string>{"11", "10", "9", "8", "7"}));
        s.Undo(5);
        EXPECT_EQ(log.back(), "undo 7");
        EXPECT_FALSE(s.CanUndo());
    }
}

TEST_F(UndoStack, TypingRunsMergePerBody)
{
    CWDocument* doc = new CWDocument;
    CTextBody* main = doc->GetMainBody();
    CTextBody* cell = doc->GetBody(1);
    CWUndoRedoStack s(-1);
    for (const char* n : {"a", "b", "c"})
        s.Push(Op(n, main));
    // -1 takes back a whole run, newest first, whereas a positive count takes single operations.
    EXPECT_EQ(s.Undo(-1), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"undo c", "undo b", "undo a"}));
    EXPECT_FALSE(s.CanUndo());
    EXPECT_EQ(s.Redo(-1), 1);
    EXPECT_EQ(s.GetUndoCount(), 3);

    // A cell and then the main body: two steps.
    CWUndoRedoStack t(-1);
    t.Push(Op("x", cell));
    t.Push(Op("y", main));
    log.clear();
    t.Undo(-1);
    // The bodies differ, so the run ends after y and x stays for the next undo.
    EXPECT_EQ(log, std::vector<std::string>{"undo y"});

    // A counted undo of 2 takes back c and b only.
    CWUndoRedoStack u(-1);
    for (const char* n : {"a", "b", "c"})
        u.Push(Op(n, main));
    log.clear();
    u.Undo(2);
    EXPECT_EQ(log, (std::vector<std::string>{"undo c", "undo b"}));

    // Deleting runs merge as deleting, and a counted redo goes on past a run.
    CWUndoRedoStack v(-1);
    v.Push(Op("p"));
    v.Push(Op("q"));
    v.Push(Op("d1", nullptr, main));
    v.Push(Op("d2", nullptr, main));
    v.Undo(4);
    log.clear();
    // Counts single operations from the oldest undone one, so it stops inside the deleting run: d1
    // is redone and d2 stays undone.
    v.Redo(3);
    EXPECT_EQ(log, (std::vector<std::string>{"redo p", "redo q", "redo d1"}));
    doc->OnCloseDocument();
}

TEST_F(UndoStack, GroupsCloseEmptyOrNamedAndGrowWithoutLoss)
{
    CWDocument* doc = new CWDocument;
    // Remembered because Open switches doc->undoStack to the group's nested stack and Close has to
    // switch it back.
    CWUndoRedoStack* outer = doc->undoStack;

    // An empty group vanishes.
    CWOpBigUndo* g = CWOpBigUndo::Open(doc, CString());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(doc->undoStack, g->m_pNested);
    g->Close();
    EXPECT_EQ(doc->undoStack, outer);
    EXPECT_EQ(outer->GetUndoCount(), 0);

    // An unnamed group takes its first operation's name.
    g = CWOpBigUndo::Open(doc, CString());
    // Goes through doc->undoStack, which is the nested stack at this point, so the operation lands
    // in the group and not beside it.
    doc->undoStack->Push(Op("first"));
    doc->undoStack->Push(Op("second"));
    g->Close();
    EXPECT_EQ(outer->GetUndoDescription(0), CString(u"first"));

    // 5,000 operations in one group undo and redo fully.
    g = CWOpBigUndo::Open(doc, 14757u);
    // A nested stack has to grow instead of dropping its oldest entries; otherwise undoing the
    // group would take back only the end of the command.
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(doc->undoStack->Push(Op(std::to_string(i))), 1);
    g->Close();
    EXPECT_EQ(outer->GetUndoDescription(0), CString(u"#14757"));
    log.clear();
    // The whole group is one step on the outer stack, yet inside it all 5,000 operations run, last
    // to first; Redo runs them first to last.
    EXPECT_EQ(doc->undoStack->Undo(-1), 1);
    ASSERT_EQ(log.size(), 5000u);
    EXPECT_EQ(log.front(), "undo 4999");
    EXPECT_EQ(log.back(), "undo 0");
    log.clear();
    outer->Redo(-1);
    EXPECT_EQ(log.size(), 5000u);
    EXPECT_EQ(log.front(), "redo 0");
    EXPECT_EQ(UndoReplayDepth, 0);

    // While a replay runs nothing is recorded.
    outer->m_mode = 1;
    // Setting m_mode by hand puts the stack in the state of a running replay. It has to go back to
    // 0 before the document closes.
    LogOp* op = Op("late");
    EXPECT_EQ(outer->Push(op), 0);
    delete op;
    outer->m_mode = 0;
    doc->OnCloseDocument();
    // Closing the document frees its stack together with the groups and everything nested in them.
    EXPECT_EQ(alive, 0);
}

// Uses no fixture, so it installs the string loader and resets the undo state itself, and removes
// the loader at the end.
TEST(UndoStackFields, ReplaceFieldReferenceReachesNestedGroups)
{
    qvmfc::SetStringLoader(qvwtest::IdStrings);
    ResetUndoStateForTesting();
    auto* doc = new CWDocument;
    CTextBody* body = doc->GetMainBody();
    GField oldObject(body, 0), newObject(body, 0), other(body, 0);
    auto* outer = new CWOpInsertField(&oldObject, body, 0);
    auto* untouched = new CWOpInsertField(&other, body, 0);
    ASSERT_EQ(doc->undoStack->Push(outer), 1);
    ASSERT_EQ(doc->undoStack->Push(untouched), 1);
    CWOpBigUndo* group = CWOpBigUndo::Open(doc, CString(u"group"));
    ASSERT_NE(group, nullptr);
    auto* inner = new CWOpInsertField(&oldObject, body, 0);
    ASSERT_EQ(group->m_pNested->Push(inner), 1);
    group->Close();
    // Gives the operation a stored copy, so the test can show that replacing the reference drops
    // it.
    outer->copy = oldObject.Duplicate();
    // Called on the outer stack only; the operation inside the closed group has to be reached
    // through the group.
    doc->undoStack->ReplaceFieldReference(&oldObject, &newObject);
    EXPECT_EQ(outer->liveObject, &newObject);
    EXPECT_EQ(outer->copy, nullptr) << "the stored copy goes";
    EXPECT_EQ(inner->liveObject, &newObject);
    EXPECT_EQ(untouched->liveObject, &other);
    // The fields are locals of this test, so the operations that point to them have to go before
    // it returns.
    doc->undoStack->Clear();
    doc->OnCloseDocument();
    qvmfc::SetStringLoader(nullptr);
}
