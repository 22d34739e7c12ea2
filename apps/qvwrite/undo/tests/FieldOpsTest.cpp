// Deleted inline objects brought back by undo and taken out again by redo, round after round: a
// cell under its own name, an embedded object with its own item, and the contents' chains.
#include "apps/qvwrite/undo/FieldOps.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/fields/Toc.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvcore/tests/FieldControlTesting.h"
#include "platform/com/ObjBase.h"
#include "platform/win/Utf.h"

#include <string>

namespace {

// Gives each test a new document and its main body. Tests find inline objects by position and
// type, and At returns null when the object there is of another type, which lets a test check both
// at once.
class FieldOps : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        doc = new CWDocument;
        body = doc->GetMainBody();
    }
    void TearDown() override
    {
        if (doc)
            doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    template <class T>
    T* At(int pos) const
    {
        return dynamic_cast<T*>(body->GetFieldAt(pos));
    }
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

// Adds what cells need: COM, a registered field control server, and a string loader that gives
// field items a name. Without the server the tests are skipped.
class CellOps : public FieldOps {
protected:
    void SetUp() override
    {
        FieldOps::SetUp();
        CoInitialize(nullptr);
        if (!qvcoretest::RegisterFieldControl(cookie))
            GTEST_SKIP() << "the field control server is missing";
        // Field items take their names from string 23418.
        qvmfc::SetStringLoader([](HINSTANCE, UINT id, std::u16string& out) -> BOOL {
            out = id == 23418 ? u"Field" : u"#" + qvwin::FromUtf8(std::to_string(id));
            return TRUE;
        });
    }
    void TearDown() override
    {
        // The document closes first, while COM and the control server are still available to its
        // items.
        FieldOps::TearDown();
        doc = nullptr;
        if (cookie)
            CoRevokeClassObject(cookie);
        CoUninitialize();
    }
    // Stays 0 when nothing was registered, and TearDown then revokes nothing.
    DWORD cookie = 0;
};

} // namespace

TEST_F(CellOps, ADeletedCellComesBackUnderItsNameWithItsOwnItem)
{
    body->InsertText(0, u"ab", nullptr, FALSE);
    CQVCell* item = doc->CreateFieldItem(nullptr, 0);
    ASSERT_NE(item, nullptr);
    item->SetName(u"Price");
    ASSERT_EQ(std::u16string(static_cast<LPCTSTR>(item->GetName())), u"Price");
    body->InsertField(new GCell(1, item, body), FALSE);
    // Drops the steps recorded by the setup, so the deletion below is the only thing that Undo can
    // reach.
    doc->undoStack->Clear();
    // The cell sits between the letters, at index 1 of "a\1b", so this range removes the cell
    // alone and the text reads "ab" again.
    body->DeleteRange(1, 2, TRUE);
    ASSERT_EQ(body->GetText(), std::u16string(u"ab\r\f"));
    // Repeated rounds show that ownership of the item passes cleanly both ways; a single undo
    // would not reveal an item lost or copied by the redo.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(doc->undoStack->Undo(-1), 1);
        auto* cell = At<GCell>(1);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->GetItem(), item) << "the item itself, not a copy under a new name";
        EXPECT_EQ(std::u16string(static_cast<LPCTSTR>(item->GetName())), u"Price");
        // The two pointers are compared as plain addresses: the cell that came back must refer to
        // the same OLE item as the item it holds.
        EXPECT_EQ(item->GetOleItem() ? static_cast<void*>(item->GetOleItem()) : nullptr,
                  static_cast<void*>(cell->GetOleItem()));
        ASSERT_EQ(doc->undoStack->Redo(-1), 1);
        EXPECT_EQ(body->GetText(), std::u16string(u"ab\r\f"));
    }
}

TEST_F(FieldOps, ADeletedEmbeddedObjectTakesItsItemBackAndForth)
{
    body->InsertText(0, u"ab", nullptr, FALSE);
    CQVOleRectItem* item = doc->CreateItem(nullptr);
    ASSERT_NE(item, nullptr);
    auto* object = new GOle(1, item, body);
    // A size set by hand, so that the check after undo shows the object's own fields returning
    // along with its item.
    object->m_nWidth = 200;
    object->m_nHeight = 100;
    body->InsertField(object, FALSE);
    doc->undoStack->Clear();
    // Takes the letter "a" and the object behind it in one deletion, leaving "b". Undo has to
    // restore the text and the object together.
    body->DeleteRange(0, 2, TRUE);
    ASSERT_EQ(body->GetText(), std::u16string(u"b\r\f"));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        doc->undoStack->Undo(-1);
        EXPECT_EQ(body->GetText(), std::u16string(u"a\1b\r\f"));
        auto* back = At<GOle>(1);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetItem(), item);
        EXPECT_EQ(back->m_nWidth, 200);
        doc->undoStack->Redo(-1);
        EXPECT_EQ(body->GetText(), std::u16string(u"b\r\f"));
    }
    // The step that holds the item frees it when it leaves the stack (checked by the leak check).
    doc->undoStack->Clear();
}

namespace {

// "\1a\1b\1c": contents at 0, its entries at 2 and 4; a tail of the first entry at 3 when asked.
struct Contents {
    GFieldTOC* toc;
    GFieldTOCEntry* first;
    GFieldTOCEntry* second;
    GFieldTOCEntryTail* tail = nullptr;
};

// Inserting from left to right keeps the given positions valid: "abc" becomes "\1abc", then
// "\1a\1bc", then "\1a\1b\1c". The optional tail goes in last at 3 and moves the second entry from
// 4 to 5.
Contents MakeContents(CTextBody* body, bool withTail)
{
    body->InsertText(0, u"abc", nullptr, FALSE);
    Contents c{};
    c.toc = new GFieldTOC(0, body);
    body->InsertField(c.toc, FALSE);
    c.first = new GFieldTOCEntry(2, body, nullptr, CString(u"one"), 1);
    body->InsertField(c.first, FALSE);
    c.toc->AppendEntry(c.first);
    c.second = new GFieldTOCEntry(4, body, nullptr, CString(u"two"), 3);
    body->InsertField(c.second, FALSE);
    c.toc->AppendEntry(c.second);
    if (withTail) {
        c.tail = new GFieldTOCEntryTail(body, 3, c.first, 2);
        body->InsertField(c.tail, FALSE);
        // Inserting the tail is followed by linking it to its entry by hand, as AppendEntry does
        // for the entries and their contents.
        c.first->m_pFirstTail = c.tail;
    }
    // Building the contents must not count as undoable steps in the tests.
    body->document->undoStack->Clear();
    return c;
}

} // namespace

TEST_F(FieldOps, ContentsPutBackTakeTheirEntriesAgain)
{
    const Contents c = MakeContents(body, false);
    // The contents object alone leaves the text, its entries staying behind without owner (a
    // deletion would take the whole list with it).
    {
        // While the group is open, doc->undoStack is its nested stack, so the Push below records
        // into the group. Close puts the outer stack back, and the later Undo replays the group as
        // one step.
        CWOpBigUndo* group = CWOpBigUndo::Open(doc, CString());
        ASSERT_NE(group, nullptr);
        // Pushed by hand and before the removal, while the contents object is still in the body
        // with its entries attached.
        ASSERT_TRUE(doc->undoStack->Push(new CWOpDeleteField(c.toc, body, 0)));
        body->RemoveRange(0, 1, TRUE, FALSE);
        group->Close();
    }
    EXPECT_EQ(c.first->m_pOwner, nullptr);
    EXPECT_EQ(c.second->m_pOwner, nullptr);
    doc->undoStack->Undo(-1);
    auto* toc = At<GFieldTOC>(0);
    ASSERT_NE(toc, nullptr);
    // The entries never left the text, so the pointers taken at the start are still valid for
    // comparison.
    EXPECT_EQ(toc->m_pFirstEntry, c.first);
    EXPECT_EQ(c.first->m_pOwner, toc);
    EXPECT_EQ(c.second->m_pOwner, toc) << "the entries chained to the first come too";
    EXPECT_EQ(c.first->m_pNext, c.second);
}

TEST_F(FieldOps, DeletingContentsTakesTheirListAndUndoBringsItAllBack)
{
    MakeContents(body, true);
    // Only the contents' own character is named, yet the whole list goes, leaving just the closing
    // "\r\f".
    body->DeleteRange(0, 1, FALSE);
    EXPECT_EQ(body->GetText(), std::u16string(u"\r\f")) << "the list goes with its contents";
    EXPECT_EQ(body->fields.GetCount(), 0);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        doc->undoStack->Undo(-1);
        EXPECT_EQ(body->GetText(), std::u16string(u"\1a\1\1b\1c\r\f"));
        // The objects are looked up again in each round instead of being kept, since the deletion
        // took all of them out of the body.
        auto* toc = At<GFieldTOC>(0);
        ASSERT_NE(toc, nullptr);
        auto* first = At<GFieldTOCEntry>(2);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(toc->m_pFirstEntry, first);
        // With the tail at 3, the second entry stands at 5 and not at 4.
        EXPECT_EQ(first->m_pNext, At<GFieldTOCEntry>(5));
        ASSERT_NE(At<GFieldTOCEntryTail>(3), nullptr);
        EXPECT_EQ(first->m_pFirstTail, At<GFieldTOCEntryTail>(3));
        EXPECT_EQ(first->m_nEnd, 3);
        doc->undoStack->Redo(-1);
        EXPECT_EQ(body->fields.GetCount(), 0);
    }
}

TEST_F(FieldOps, EntriesPutBackJoinTheirChainWhereTheyStood)
{
    const Contents c = MakeContents(body, false);
    // The last entry: after the first.
    body->DeleteRange(4, 5, FALSE);
    // Taking out the last entry must also cut the link of the entry before it, which is still in
    // the text.
    EXPECT_EQ(c.first->m_pNext, nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        doc->undoStack->Undo(-1);
        auto* back = At<GFieldTOCEntry>(4);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->m_pOwner, c.toc);
        EXPECT_EQ(c.first->m_pNext, back);
        EXPECT_EQ(std::u16string(static_cast<LPCTSTR>(back->m_strText)), u"two");
        doc->undoStack->Redo(-1);
        EXPECT_EQ(c.first->m_pNext, nullptr);
    }
    // One more undo after the loop, which ended on a redo, so that both entries are present for
    // the second half.
    doc->undoStack->Undo(-1);
    GFieldTOCEntry* second = At<GFieldTOCEntry>(4);
    // The first entry: the contents' first again, before the second.
    doc->undoStack->Clear();
    body->DeleteRange(2, 3, FALSE);
    // Without the first entry, the contents must start at the second.
    EXPECT_EQ(c.toc->m_pFirstEntry, second);
    doc->undoStack->Undo(-1);
    auto* first = At<GFieldTOCEntry>(2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(c.toc->m_pFirstEntry, first);
    EXPECT_EQ(first->m_pOwner, c.toc);
    // The entry returns in front of the one that stayed, so the chain follows the order in the
    // text and not the order of insertion.
    EXPECT_EQ(first->m_pNext, second);
}

// Only the tail is deleted while its entry stays, so undo has to tie the tail to a live entry in
// both directions, and redo has to clear the entry's link again.
TEST_F(FieldOps, ATailPutBackContinuesItsEntry)
{
    const Contents c = MakeContents(body, true);
    ASSERT_EQ(At<GFieldTOCEntryTail>(3), c.tail);
    body->DeleteRange(3, 4, FALSE);
    EXPECT_EQ(c.first->m_pFirstTail, nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        doc->undoStack->Undo(-1);
        auto* back = At<GFieldTOCEntryTail>(3);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->m_pHead, c.first);
        EXPECT_EQ(c.first->m_pFirstTail, back);
        // The value 2 given to the tail in MakeContents has to survive the round trip.
        EXPECT_EQ(back->m_nFrom, 2);
        doc->undoStack->Redo(-1);
        EXPECT_EQ(c.first->m_pFirstTail, nullptr);
    }
}
