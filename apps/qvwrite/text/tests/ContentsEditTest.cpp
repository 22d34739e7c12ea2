// Editing around a table of contents: a deletion that takes the contents object takes its whole
// list, one that takes an entry takes the entry's tails, and each entry's end follows the edits.
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/fields/Toc.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include <string>
#include <vector>

namespace {

// "Top\r", the contents at 4 and its list of two lines, then "End":
//   4 contents, 5 entry A, 6 tab, 7 page of A, 8 \r, 9 entry B, 10 tab, 11 page of B, 12 \r.
const std::u16string Whole = u"Top\r\1\1\t\1\r\1\t\1\rEnd";

class ContentsEdit : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        doc = new CWDocument;
        body = doc->GetMainBody();
        body->InsertText(0, u"Top\r", nullptr, FALSE);
        toc = new GFieldTOC(4, body);
        body->InsertField(toc, FALSE);
        Entry(5, u"Alpha", FALSE);
        body->InsertText(6, u"\t", nullptr, FALSE);
        Entry(7, u"", TRUE);
        body->InsertText(8, u"\r", nullptr, FALSE);
        Entry(9, u"Beta", FALSE);
        body->InsertText(10, u"\t", nullptr, FALSE);
        Entry(11, u"", TRUE);
        body->InsertText(12, u"\rEnd", nullptr, FALSE);
        doc->undoStack->Clear();
        ASSERT_EQ(body->GetTextRange(0, 16), Whole);
    }
    void TearDown() override
    {
        doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    GFieldTOCEntry* Entry(int pos, const char16_t* text, BOOL page)
    {
        auto* e = new GFieldTOCEntry(pos, body, nullptr, CString(text), 20, page);
        body->InsertField(e, FALSE);
        toc->AppendEntry(e);
        return e;
    }
    // A tail of the entry at pos, placed right after its last part.
    GFieldTOCEntryTail* AddTail(int pos, int from)
    {
        auto* head = At<GFieldTOCEntry>(pos);
        GFieldTOCEntryTail** link = &head->m_pFirstTail;
        while (*link)
            link = &(*link)->m_pNextTail;
        auto* tail = new GFieldTOCEntryTail(body, head->m_nEnd + 1, head, from);
        body->InsertField(tail, FALSE);
        *link = tail;
        head->RefreshEnd();
        return tail;
    }
    template <class T>
    T* At(int pos) const
    {
        return dynamic_cast<T*>(body->GetFieldAt(pos));
    }
    std::u16string Text() const { return body->GetTextRange(0, body->GetTextLength() - 3); }
    // The places of the contents' entries, in chain order.
    std::vector<int> Chain(const GFieldTOC* contents) const
    {
        std::vector<int> out;
        for (const GFieldTOCEntry* e = contents->m_pFirstEntry; e && out.size() < 16; e = e->m_pNext) {
            out.push_back(e->m_nPos);
            EXPECT_EQ(e->m_pOwner, contents);
        }
        return out;
    }

    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
    GFieldTOC* toc = nullptr;
};

} // namespace

TEST_F(ContentsEdit, ADeletionWidensOverTheContentsItTakes)
{
    struct Case {
        const char* what;
        int start, end;
        bool tailOnA;
        std::u16string after;
    };
    const std::u16string withTail = u"Top\r\1\1\1\t\1\r\1\t\1\rEnd";
    const Case cases[] = {
        {"the contents object alone takes its list", 4, 5, false, u"Top\rEnd"},
        {"from before the contents into it", 2, 5, false, u"ToEnd"},
        {"the contents and part of its list", 4, 9, false, u"Top\rEnd"},
        {"the mark just before the contents leaves it", 3, 4, false, u"Top\1\1\t\1\r\1\t\1\rEnd"},
        {"an entry without tails alone", 5, 6, false, u"Top\r\1\t\1\r\1\t\1\rEnd"},
        {"the tab and the page entry", 10, 12, false, u"Top\r\1\1\t\1\r\1\rEnd"},
        {"text after the list", 12, 14, false, u"Top\r\1\1\t\1\r\1\t\1nd"},
        {"an entry takes its tail", 5, 6, true, u"Top\r\1\t\1\r\1\t\1\rEnd"},
        {"the tail alone stays a tail's deletion", 6, 7, true, u"Top\r\1\1\t\1\r\1\t\1\rEnd"},
        {"the contents takes the split list", 4, 5, true, u"Top\rEnd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        if (c.tailOnA) {
            AddTail(5, 3);
            ASSERT_EQ(Text(), withTail);
        }
        body->DeleteRange(c.start, c.end, FALSE);
        EXPECT_EQ(Text(), c.after);
        // Nothing of a list is left without its head.
        for (int i = 0; i < body->fields.GetCount(); ++i)
            EXPECT_NE(body->fields[i]->GetOpeningPart(), nullptr) << "object " << i;
    }
}

TEST_F(ContentsEdit, UndoBringsBackTheWholeListAndItsChain)
{
    body->DeleteRange(4, 5, FALSE);
    ASSERT_EQ(Text(), u"Top\rEnd");
    ASSERT_EQ(doc->undoStack->GetUndoCount(), 1) << "one step";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        doc->undoStack->Undo(-1);
        EXPECT_EQ(Text(), Whole);
        auto* back = At<GFieldTOC>(4);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Chain(back), (std::vector<int>{5, 7, 9, 11}));
        doc->undoStack->Redo(-1);
        EXPECT_EQ(Text(), u"Top\rEnd");
        EXPECT_EQ(body->fields.GetCount(), 0);
    }
}

TEST_F(ContentsEdit, UndoingTextTypedBeforeTheContentsKeepsThem)
{
    body->InsertText(4, u"xy", nullptr, TRUE);
    ASSERT_EQ(Text(), u"Top\rxy\1\1\t\1\r\1\t\1\rEnd");
    doc->undoStack->Undo(-1);
    EXPECT_EQ(Text(), Whole);
    ASSERT_EQ(At<GFieldTOC>(4), toc);
    EXPECT_EQ(Chain(toc), (std::vector<int>{5, 7, 9, 11}));
}

TEST_F(ContentsEdit, AnEntrysEndFollowsTheEdits)
{
    // Entry A with two tails: A at 5, tails at 6 and 7; its end is the second tail's place.
    AddTail(5, 2);
    AddTail(5, 4);
    ASSERT_EQ(Text(), u"Top\r\1\1\1\1\t\1\r\1\t\1\rEnd");
    struct Case {
        const char* what;
        bool insert;
        int a, b; // insert: b characters at a; delete: [a, b)
        int pos, end;
    };
    const Case cases[] = {
        {"typed before the contents", true, 0, 2, 7, 9},
        {"typed at the entry", true, 5, 1, 6, 8},
        {"typed between the entry and its tail", true, 6, 1, 5, 8},
        {"typed before the last tail", true, 7, 3, 5, 10},
        {"typed after the last tail", true, 8, 1, 5, 7},
        {"deleted before", false, 0, 2, 3, 5},
        {"deleted after", false, 8, 9, 5, 7},
        {"the last tail deleted", false, 7, 8, 5, 6},
        {"both tails deleted", false, 6, 8, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        GFieldTOCEntry* entry = At<GFieldTOCEntry>(5);
        AddTail(5, 2);
        AddTail(5, 4);
        ASSERT_EQ(entry->m_nEnd, 7);
        if (c.insert)
            body->InsertText(c.a, std::u16string(size_t(c.b), u'x'), nullptr, FALSE);
        else
            body->DeleteRange(c.a, c.b, FALSE);
        EXPECT_EQ(entry->m_nPos, c.pos);
        EXPECT_EQ(entry->m_nEnd, c.end);
        // The end names the entry's last part.
        const GField* last = entry;
        for (const GFieldTOCEntryTail* t = entry->m_pFirstTail; t; t = t->m_pNextTail)
            last = t;
        EXPECT_EQ(last->m_nPos, c.end);
        EXPECT_EQ(body->GetFieldAt(c.end), last);
    }
}

TEST_F(ContentsEdit, AnEntrysEndComesBackWithItsTailOnUndo)
{
    GFieldTOCEntry* entry = At<GFieldTOCEntry>(5);
    EXPECT_EQ(entry->m_nEnd, 5) << "an entry without tails ends at itself";
    AddTail(5, 3);
    ASSERT_EQ(entry->m_nEnd, 6);
    doc->undoStack->Clear();
    body->DeleteRange(6, 7, FALSE);
    EXPECT_EQ(entry->m_pFirstTail, nullptr);
    EXPECT_EQ(entry->m_nEnd, 5);
    doc->undoStack->Undo(-1);
    ASSERT_NE(At<GFieldTOCEntryTail>(6), nullptr);
    EXPECT_EQ(entry->m_pFirstTail, At<GFieldTOCEntryTail>(6));
    EXPECT_EQ(entry->m_nEnd, 6);
    doc->undoStack->Redo(-1);
    EXPECT_EQ(entry->m_nEnd, 5);
}
