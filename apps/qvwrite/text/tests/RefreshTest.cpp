#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/document/ClipboardDocument.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "platform/mfcui/OleServer.h"

namespace {

// Counts the document's notices to its embedded items.
class CountingItem : public COleServerItem {
public:
    explicit CountingItem(COleServerDoc* doc) : COleServerItem(doc, FALSE) {}
    BOOL OnDraw(CDC*, CSize&) override { return TRUE; }
    void OnUpdate(COleServerItem*, LPARAM, CObject*, DVASPECT aspect) override
    {
        ++updates;
        lastAspect = aspect;
    }
    int updates = 0;
    DVASPECT lastAspect = DVASPECT(0);
};

class Refresh : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        doc = new CWDocument;
        doc->recordUndo = 0;
        body = doc->GetMainBody();
        body->InsertText(0, u"one\rtwo\rthree", nullptr, FALSE);
        item = new CountingItem(doc);
    }
    void TearDown() override
    {
        SetClipboardDocumentForTesting(nullptr);
        delete item;
        doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    // Something to show: lines, a selection the views have not drawn and a caret.
    static void MakePending(CTextBody* b)
    {
        b->redraw = {b, 0, 1};
        b->selStart = 1;
        b->selEnd = 3;
        b->drawnSelStart = b->drawnSelEnd = 0;
        b->pendingSelStart = 1;
        b->pendingSelEnd = 3;
        b->caretToDraw = 3;
    }
    static bool Untouched(const CTextBody* b)
    {
        return b->redraw.first == 0 && b->redraw.end == 1 && b->drawnSelEnd == 0 && b->caretToDraw == 3;
    }
    static bool Refreshed(const CTextBody* b)
    {
        return b->redraw.first == -1 && b->redraw.end == -1 && b->drawnSelStart == 1 && b->drawnSelEnd == 3 &&
               b->pendingSelStart == 1 && b->pendingSelEnd == 3 && b->caretToDraw == -1 && b->redrawPending == 0;
    }
    // A one-cell table at the end of the main text; its cell's body.
    CTextBody* AppendTable()
    {
        auto* table = new CTable;
        auto* row = new TableRow(table, 100);
        table->m_rows.push_back(row);
        auto* cell = new CTableItemCell(row, 400);
        row->AddItem(cell);
        auto* content = new CWTableCellContent(body, cell, 400, 100);
        content->GetBody()->InsertText(0, u"cell", nullptr, FALSE);
        cell->SetContent(content);
        GFieldTable::AppendTo(body, table);
        table->Release();
        return content->GetBody();
    }
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
    CountingItem* item = nullptr;
};

} // namespace

TEST_F(Refresh, PendingChangesReachTheItemsAndAreCleared)
{
    MakePending(body);
    body->UpdateLayout(FALSE); // the main text always refreshes
    EXPECT_TRUE(Refreshed(body));
    EXPECT_EQ(item->updates, 1);
    EXPECT_EQ(item->lastAspect, DVASPECT_CONTENT);
    // The range never ends past the line table, nor the selections past the text.
    body->redraw = {body, 0, 500};
    body->selEnd = 900;
    body->UpdateLayout(TRUE);
    EXPECT_EQ(body->redraw.first, -1);
    EXPECT_EQ(item->updates, 2);
    // Nothing pending: the main text only looks at its tables' cells.
    body->UpdateLayout(TRUE);
    body->UpdateLayout(FALSE);
    EXPECT_EQ(item->updates, 2);
}

TEST_F(Refresh, NothingIsShownWhileLoadingOrInTheClipboardDocument)
{
    struct Case {
        const char* name;
        void (*set)(CWDocument*);
        void (*reset)(CWDocument*);
    } cases[] = {
        {"loading", [](CWDocument* d) { ++d->loadDepth; }, [](CWDocument* d) { --d->loadDepth; }},
        {"clipboard", [](CWDocument* d) { SetClipboardDocumentForTesting(d); },
         [](CWDocument*) { SetClipboardDocumentForTesting(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakePending(body);
        c.set(doc);
        body->UpdateLayout(TRUE);
        EXPECT_TRUE(Untouched(body));
        c.reset(doc);
        body->UpdateLayout(TRUE);
        EXPECT_TRUE(Refreshed(body));
    }
    EXPECT_EQ(item->updates, 2);
}

TEST_F(Refresh, AHiddenHeaderOrFooterKeepsItsRange)
{
    for (int k : {CTextBody::Header, CTextBody::FirstFooter}) {
        SCOPED_TRACE(k);
        CTextBody* part = doc->GetBody(k);
        PageFormat& f = doc->GetSection(0).Effective();
        const INT shown = f.Switches();
        f.Switches() = shown & ~7; // neither headers nor footers
        MakePending(part);
        part->UpdateLayout(FALSE);
        part->UpdateLayout(TRUE);
        EXPECT_TRUE(Untouched(part));
        f.Switches() = shown | 6;
        part->UpdateLayout(FALSE);
        EXPECT_TRUE(Refreshed(part));
    }
}

TEST_F(Refresh, TheLayoutLockShowsOnlyTheCellsOfTables)
{
    CTextBody* cell = AppendTable();
    ASSERT_NE(cell, nullptr);
    body->UpdateLayout(TRUE);
    const int before = item->updates;
    MakePending(body);
    MakePending(cell);
    doc->LockLayout(0);
    body->UpdateLayout(TRUE);
    EXPECT_TRUE(Untouched(body));
    // The cell, itself a table-less body under the same lock, is only visited.
    EXPECT_TRUE(Untouched(cell));
    EXPECT_EQ(item->updates, before);
    doc->LockLayout(1);
    EXPECT_TRUE(Refreshed(body));
    // Without the lock a cell with nothing else to show is refreshed through its table.
    body->UpdateLayout(TRUE);
    EXPECT_TRUE(Refreshed(cell));
}

TEST_F(Refresh, SelectionOrCaret)
{
    struct Case {
        int selStart, selEnd, caret, start, end;
    } cases[] = {{1, 4, 2, 1, 4}, {2, 2, 5, 5, 5}, {0, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        body->selStart = c.selStart;
        body->selEnd = c.selEnd;
        body->caretPos = c.caret;
        int s = -1, e = -1;
        body->GetSelectionOrCaret(s, e);
        EXPECT_EQ(s, c.start);
        EXPECT_EQ(e, c.end);
    }
}

TEST_F(Refresh, RangesWidenOverTheLinesOfTheirText)
{
    body->ReformatAll(); // "one", "two", "three": one line each
    ASSERT_EQ(body->lines.GetCount(), 4);
    GRedraw& r = body->redraw;
    struct Step {
        int start, end, first, newEnd;
    } steps[] = {
        {5, 5, 1, 2}, // an empty range on an empty record: its line
        {0, 2, 0, 2}, // widened to the first line
        {4, 9, 0, 3}, // the line of the last character counts
    };
    r = {body, -1, -1};
    for (const Step& s : steps) {
        EXPECT_EQ(r.AddTextRange(s.start, s.end), s.newEnd) << s.start;
        EXPECT_EQ(r.first, s.first) << s.start;
    }
    // A range that ends before its start's line still covers that line.
    r = {body, -1, -1};
    EXPECT_EQ(r.AddTextRange(5, 4), 2);
    EXPECT_EQ(r.first, 1);
    // Lines: one line when both ends agree; never narrowed.
    r = {body, 2, 2};
    r.AddLines(3, 3);
    EXPECT_EQ(r.first, 3);
    EXPECT_EQ(r.end, 4);
    r.AddLines(2, 1);
    EXPECT_EQ(r.first, 1);
    EXPECT_EQ(r.end, 4);
}

// Releasing the lock refreshes every body that has something to show, and the views once at
// the end: a view refresh asked for meanwhile is not lost, nor is the next one held back.
TEST_F(Refresh, ReleasingTheLockRefreshesTheViewsOnceAtTheEnd)
{
    CTextBody* cell = AppendTable();
    body->UpdateLayout(TRUE);
    const int before = item->updates;
    doc->LockLayout(0);
    MakePending(body);
    doc->LockLayout(1);
    EXPECT_TRUE(Refreshed(body));
    EXPECT_EQ(item->updates, before + 1);
    EXPECT_EQ(doc->viewRefreshHeld, 0);
    EXPECT_EQ(doc->viewRefreshWanted, 0) << "the held refresh was made";
    // Nothing pending in the main text: its table's cell is refreshed on the release.
    doc->LockLayout(0);
    MakePending(cell);
    doc->LockLayout(1);
    EXPECT_TRUE(Refreshed(cell));
    EXPECT_EQ(doc->viewRefreshWanted, 0);
    doc->RedrawAllViews();
    EXPECT_EQ(doc->viewRefreshWanted, 0) << "outside a release the views are refreshed at once";
}

namespace {

// While the views' refreshes are held (a file opening, the fields recalculated before a print),
// the bodies refreshed meanwhile tell the embedded items once, at the outermost release: every
// field told them, and each notice walked every item of the document. A held refresh thrown
// through is not made then, nor lost: the next release makes it.
TEST_F(Refresh, HeldRefreshesTellTheItemsOnceAtTheOutermostRelease)
{
    CTextBody* cell = AppendTable();
    body->UpdateLayout(TRUE);
    const int before = item->updates;
    {
        CWDocument::ViewRefreshHold outer(doc);
        for (int i = 0; i < 3; ++i) {
            CWDocument::ViewRefreshHold inner(doc);
            MakePending(i % 2 ? cell : body);
            (i % 2 ? cell : body)->UpdateLayout(TRUE);
            doc->RedrawAllViews();
        }
        EXPECT_TRUE(Refreshed(body)) << "the body itself is refreshed at once";
        EXPECT_EQ(item->updates, before) << "the items wait for the outermost release";
        EXPECT_EQ(doc->itemsUpdateWanted, 1);
        EXPECT_EQ(doc->viewRefreshWanted, 1);
    }
    EXPECT_EQ(item->updates, before + 1);
    EXPECT_EQ(item->lastAspect, DVASPECT_CONTENT);
    EXPECT_EQ(doc->viewRefreshHeld, 0);
    EXPECT_EQ(doc->itemsUpdateWanted, 0);
    EXPECT_EQ(doc->viewRefreshWanted, 0);

    try {
        CWDocument::ViewRefreshHold held(doc);
        MakePending(body);
        body->UpdateLayout(TRUE);
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(doc->viewRefreshHeld, 0) << "released on the way out";
    EXPECT_EQ(item->updates, before + 1) << "nothing refreshed while unwinding";
    EXPECT_EQ(doc->itemsUpdateWanted, 1) << "but kept for the next release";
    { CWDocument::ViewRefreshHold again(doc); }
    EXPECT_EQ(item->updates, before + 2);
    EXPECT_EQ(doc->itemsUpdateWanted, 0);
    MakePending(body);
    body->UpdateLayout(TRUE);
    EXPECT_EQ(item->updates, before + 3) << "outside a hold the items are told at once";
}

} // namespace
