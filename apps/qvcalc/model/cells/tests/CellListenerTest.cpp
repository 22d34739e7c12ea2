/*
 * Drives the cell listeners, their registry and the sorted string array directly, on a bare
 * CSCellContainer with no workbook behind it. A change reaches a listener by a direct
 * OnCellChanged call or through the registry's NotifyCell, and m_suspended decides whether the
 * listener acts on it or passes it to its base class. The listeners defined here count or record
 * what gets through, so the tests can check the number and order of deliveries.
 */
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/cells/CellListener.h"
#include "apps/qvcalc/model/cells/UniqueSortedArray.h"
#include "apps/qvcalc/model/sheet/CellContainer.h"
#include "apps/qvcalc/model/tests/ModelTesting.h"

#include <gtest/gtest.h>

using calctest::FormatTables;

namespace {

// Replies from a script and records the cells it was told of.
class ScriptedListener : public CSCellListener {
public:
    std::vector<bool> replies;
    std::vector<int> seen;
    bool OnCellChanged(CSCellContainer* sheet, CSCell* cell) override
    {
        // While suspended, the base class keeps the cell for Flush and returns false; nothing is
        // recorded until the replay.
        if (m_suspended)
            return CSCellListener::OnCellChanged(sheet, cell);
        seen.push_back(cell->GetRow());
        // An empty script answers true; otherwise each live call uses up one reply from the front.
        bool reply = replies.empty() ? true : replies.front();
        if (!replies.empty())
            replies.erase(replies.begin());
        return reply;
    }
};

} // namespace

TEST(CellListeners, SuspendedListenerQueuesAndReplaysInOrder)
{
    FormatTables tables;
    CSCellContainer s;
    // GetOrCreateCell takes the row first: these are rows 1 to 3 of column 0, so the row alone
    // identifies each in seen.
    CSCell* cells[3] = {s.GetOrCreateCell(1, 0), s.GetOrCreateCell(2, 0), s.GetOrCreateCell(3, 0)};
    CSCellListener base;
    base.Suspend(true);
    for (CSCell* c : cells)
        EXPECT_FALSE(base.OnCellChanged(&s, c));

    ScriptedListener l;
    l.Suspend(true);
    for (CSCell* c : cells)
        EXPECT_FALSE(l.OnCellChanged(&s, c));
    l.replies = {true, false, true};
    // The override records only when m_suspended is clear, so Flush has to lift the suspension for
    // the replay and put it back afterwards. The replies true, false, true give false with all
    // three rows seen: a refusal does not stop the replay, and a later true does not cancel it.
    EXPECT_FALSE(l.Flush());
    EXPECT_EQ(l.seen, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(l.IsSuspended());
    l.Suspend(false);
    EXPECT_FALSE(l.IsSuspended());
}

TEST(CellListeners, RegistryAddsRemovesAndNotifies)
{
    FormatTables tables;
    CSCellContainer s;
    CSCell* a = s.GetOrCreateCell(0, 0);
    CSCell* b = s.GetOrCreateCell(1, 0);
    CSListenerRegistry registry;
    ScriptedListener l;
    registry.AddListener(&s, a, &l);
    // The second registration of the same pair is kept, so one change of a is delivered twice, and
    // removing it for a takes away one of the two.
    registry.AddListener(&s, a, &l);
    registry.AddListener(&s, b, &l);
    registry.NotifyCell(a, &s);
    EXPECT_EQ(l.seen.size(), 2u);
    registry.RemoveListener(&s, &l, a);
    EXPECT_EQ(registry.CountListeners(&s, a), 1);
    // A null sheet and a null cell match anything: this drops the listener's remaining
    // registrations on both a and b.
    registry.RemoveListener(nullptr, &l, nullptr);
    EXPECT_EQ(registry.CountListeners(&s, a), 0);
    EXPECT_EQ(registry.CountListeners(&s, b), 0);
    registry.NotifyCell(s.GetOrCreateCell(9, 9), &s); // unwatched: nothing
    registry.NotifyCell(nullptr, &s);
    EXPECT_EQ(l.seen.size(), 2u);
}

TEST(CellListeners, FormatListenerIgnoresChangesDuringItsOwnRecalculation)
{
    FormatTables tables;
    CSCellContainer s;
    CSListenerRegistry registry;
    CSCell* watched = s.GetOrCreateCell(0, 0);
    CSCell* other = s.GetOrCreateCell(1, 0);
    CSCell* owner = s.GetOrCreateCell(0, 1);
    // The owner's recalculation changes another watched cell, which notifies again.
    class Echo : public CSFormatListener {
    public:
        using CSFormatListener::CSFormatListener;
        CSListenerRegistry* registry = nullptr;
        CSCell* other = nullptr;
        int handled = 0;
        bool OnCellChanged(CSCellContainer* sheet, CSCell* cell) override
        {
            if (!IsSuspended()) {
                ++handled;
                // Without this the nested notification would come back here live and notify again
                // without end. Suspended, it goes straight to the base class and handled stays 1.
                m_suspended = 1;
                registry->NotifyCell(other, sheet);
                m_suspended = 0;
                return CSFormatListener::OnCellChanged(sheet, cell);
            }
            return CSFormatListener::OnCellChanged(sheet, cell);
        }
    } listener(owner);
    listener.registry = &registry;
    listener.other = other;
    registry.AddListener(&s, watched, &listener);
    // The listener must watch the other cell too, or the nested notification would never reach it.
    registry.AddListener(&s, other, &listener);
    registry.NotifyCell(watched, &s);
    EXPECT_EQ(listener.handled, 1);
    EXPECT_FALSE(listener.IsSuspended());
}

TEST(UniqueSortedArray, KeepsOneOfEachInCodeUnitOrder)
{
    // b2 has the text of b at another address, so its rejection shows that contents are compared,
    // not pointers.
    const char16_t b[] = u"b", a[] = u"a", c[] = u"c", b2[] = u"b";
    CSUniqueSortedArray list;
    EXPECT_EQ(list.Insert(b), 0);
    EXPECT_EQ(list.Insert(a), 0);
    EXPECT_EQ(list.Insert(c), 0);
    EXPECT_EQ(list.Insert(b2), 1);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(std::u16string(list.GetAt(0)) + list.GetAt(1) + list.GetAt(2), u"abc");

    CSUniqueSortedArray cases;
    const char16_t lower[] = u"apple", upper[] = u"Apple";
    cases.Insert(lower);
    cases.Insert(upper);
    EXPECT_EQ(std::u16string(cases.GetAt(0)), u"Apple");

    CSUniqueSortedArray growing(10, 10);
    std::vector<std::u16string> words;
    for (int i = 0; i < 11; ++i)
        words.push_back(u"w" + std::u16string(1, char16_t(u'a' + i)));
    // The pointers are taken only once words is complete; a push_back that reallocates could leave
    // earlier c_str() results dangling.
    for (int i = 0; i < 10; ++i)
        growing.Insert(words[size_t(i)].c_str());
    EXPECT_EQ(growing.GetCapacity(), 10);
    growing.Insert(words[10].c_str());
    EXPECT_EQ(growing.GetCapacity(), 20);
}
