// Undo of page and column breaks, column layouts and text frames.
#include "apps/qvwrite/undo/FrameOps.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "apps/qvwrite/view/WView.h"

#include "platform/user/TestInput.h"

#include <algorithm>
#include <string>

namespace {

// The document starts with recording off, so each test builds its operation by hand and drives
// Undo and Redo directly, without the document's own stack taking part.
class FrameOps : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        doc = new CWDocument;
        doc->recordUndo = 0;
        main = doc->GetMainBody();
    }
    void TearDown() override
    {
        // Closing comes before the base teardown, so the document still has the test environment
        // around it while it lets go of its bodies and frames.
        doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    // A text frame anchored in the main text with a body of its own.
    CFrame* AnchoredFrame(CTextBody* content = nullptr)
    {
        if (!content) {
            content = new CTextBody(doc, CTextBody::FrameBody);
            doc->bodies.push_back(content);
        }
        auto* f = new CFrame(doc, main, content, 1000, 1000, 300, 200, 0, 0, 1, 1, 2, 1, 0, 0, 1);
        // Only the first frame made for a body becomes its firstFrame; later ones must not
        // displace the head of the chain.
        if (!content->firstFrame)
            content->firstFrame = f;
        main->anchoredFrames.Append(f);
        f->UpdateRect(TRUE);
        return f;
    }
    // Compares pointers without following them, so it can also be asked about a body that has left
    // the document.
    bool Listed(CTextBody* b) const { return std::find(doc->bodies.begin(), doc->bodies.end(), b) != doc->bodies.end(); }
    CWDocument* doc = nullptr;
    CTextBody* main = nullptr;
};

} // namespace

TEST_F(FrameOps, PageBreakAtTheCaretComesAndGoes)
{
    const std::u16string text(130, u'a');
    main->InsertText(0, text, nullptr, FALSE);
    CWOpNewPage op(main, 120);
    ASSERT_EQ(op.Redo(), 1);
    // The break is two characters, 13 at 120 and 12 at 121, which is why the caret ends at 122 and
    // has to return to 120.
    EXPECT_EQ(main->text[120], 13);
    EXPECT_EQ(main->text[121], 12);
    EXPECT_EQ(main->caretPos, 122);
    ASSERT_EQ(op.Undo(), 1);
    // Only the 130 typed characters are compared, because the body's text runs on past them: an
    // empty body already has length 3.
    EXPECT_EQ(main->GetText().substr(0, 130), text);
    EXPECT_EQ(main->caretPos, 120);
}

TEST_F(FrameOps, ColumnBreakKeepsItsPositionOverUndoAndRedo)
{
    main->InsertText(0, u"abcdef", nullptr, FALSE);
    const std::u16string before = main->GetText();
    CWOpNewColumn op(main, 3, 3, 800);
    // Several rounds show that op.position does not drift. If an undo left it at 4 or 5, the next
    // redo would put the break in the wrong place.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(op.Redo(), 1);
        EXPECT_EQ(main->GetText().substr(0, 8), u"abc\r\rdef");
        EXPECT_EQ(main->columnBlocks[main->FindColumnBlockAt(4)].columns[0][0], 800);
        ASSERT_EQ(op.Undo(), 1);
        EXPECT_EQ(op.position, 3);
        EXPECT_EQ(main->GetText(), before);
        EXPECT_EQ(main->columnBlocks[main->FindColumnBlockAt(3)].columns[0][0], 800);
    }
}

TEST_F(FrameOps, ColumnLayoutReturnsOnUndo)
{
    main->InsertText(0, u"one\rtwo\rthree", nullptr, FALSE);
    const ColumnBlock old = main->columnBlocks[0];
    // The operation is built before FormatColumns runs, while the old layout can still be read. In
    // "one\rtwo\rthree" the range 4 to 8 is exactly the paragraph "two\r".
    CWOpFormatColumns op(8, main, 4);
    const INT pairs[12] = {700, 100, 700, 0};
    main->FormatColumns(2, 4, 8, pairs, TRUE, FALSE);
    ASSERT_EQ(main->columnBlocks[main->FindColumnBlockAt(4)].Columns(), 2);
    ASSERT_EQ(op.Undo(), 1);
    // One position from each paragraph: before, inside and after the changed range. The undo has
    // to restore the middle without disturbing its neighbours.
    for (int pos : {0, 4, 8}) {
        const ColumnBlock& b = main->columnBlocks[main->FindColumnBlockAt(pos)];
        EXPECT_EQ(b.Columns(), 1) << pos;
        EXPECT_EQ(b.columns[0][0], old.columns[0][0]) << pos;
    }
    ASSERT_EQ(op.Redo(), 1);
    EXPECT_EQ(main->columnBlocks[main->FindColumnBlockAt(4)].Columns(), 2);
}

TEST_F(FrameOps, RemovedFrameReturnsAsTheSameObject)
{
    CFrame* f = AnchoredFrame();
    CTextBody* content = f->contentBody;
    // With 0 as the last argument Redo takes the frame out and Undo puts it back. With 1, as in
    // the view test below, the directions are swapped.
    auto* op = new CWOpFrame(main, f, 0);
    ASSERT_EQ(op->Redo(), 1);
    EXPECT_EQ(main->anchoredFrames.GetCount(), 0);
    EXPECT_FALSE(Listed(content));
    ASSERT_EQ(op->Undo(), 1);
    ASSERT_EQ(main->anchoredFrames.GetCount(), 1);
    // Identity matters, not equal content: other operations, such as CWOpMoveResizeFrame, are
    // built on a pointer to the frame and would miss a replacement.
    EXPECT_EQ(main->anchoredFrames[0], f);
    EXPECT_TRUE(Listed(content));
    EXPECT_EQ(doc->GetActiveBody(), content);
    // Deleted while the frame is out of the document, the operation frees frame and body.
    ASSERT_EQ(op->Redo(), 1);
    delete op;
    EXPECT_EQ(main->anchoredFrames.GetCount(), 0);
}

TEST_F(FrameOps, MovedFrameReturnsToItsPlace)
{
    CFrame* f = AnchoredFrame();
    const INT x = f->x, y = f->y;
    // The deltas are those that lead back, vertical first: -100 undoes the later y + 100 and -200
    // undoes x + 200. Redo applies them with the opposite sign.
    CWOpMoveResizeFrame op(f, doc, -100, -200, 0, 0);
    f->SetLeft(x + 200);
    f->SetTop(y + 100);
    ASSERT_EQ(op.Undo(), 1);
    EXPECT_EQ(f->x, x);
    EXPECT_EQ(f->y, y);
    ASSERT_EQ(op.Redo(), 1);
    EXPECT_EQ(f->x, x + 200);
    EXPECT_EQ(f->y, y + 100);
}

TEST_F(FrameOps, UnlinkingTheMiddleFrameOfThreeAndBack)
{
    CFrame* first = AnchoredFrame();
    CTextBody* chain = first->contentBody;
    CFrame* second = AnchoredFrame(chain);
    CFrame* third = AnchoredFrame(chain);
    first->next = second;
    second->next = third;
    // 0 with no predecessor asks for unlinking; linking passes the predecessor and 1. The Prepare
    // call carries out the change itself, so Undo is the first replay step afterwards.
    auto* op = new CWOpFrameLink(second, nullptr, 0);
    ASSERT_EQ(op->PrepareUnlink(), 1);
    EXPECT_EQ(first->next, third);
    EXPECT_EQ(second->next, nullptr);
    // The unlinked frame cannot go on showing the chain's text, so it gets a listed body of its
    // own. Length 3 means that body is empty.
    ASSERT_NE(second->contentBody, chain);
    EXPECT_TRUE(Listed(second->contentBody));
    EXPECT_EQ(second->contentBody->GetTextLength(), 3);
    EXPECT_EQ(op->PrepareUnlink(), 0); // prepared once only
    ASSERT_EQ(op->Undo(), 1);
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(second->next, third);
    EXPECT_EQ(second->contentBody, chain);
    ASSERT_EQ(op->Redo(), 1);
    EXPECT_EQ(first->next, third);
    delete op;
    // A frame alone in its chain cannot be unlinked.
    CWOpFrameLink alone(AnchoredFrame(), nullptr, 0);
    EXPECT_EQ(alone.PrepareUnlink(), 0);
}

TEST_F(FrameOps, LinkingAFrameMovesItsTextToTheChainAndBack)
{
    // Linking has to work with recording off as well, but the undo rounds run only with it on.
    // Each pass makes a new pair of frames and leaves the earlier pair in the document.
    for (const INT recording : {0, 1}) {
        SCOPED_TRACE(recording);
        doc->recordUndo = recording;
        CFrame* first = AnchoredFrame();
        CTextBody* chain = first->contentBody;
        chain->InsertText(0, u"abc", nullptr, FALSE);
        CFrame* second = AnchoredFrame();
        CTextBody* own = second->contentBody;
        own->InsertText(0, u"xyz", nullptr, FALSE);
        // Stack and depth are noted before the step so that a stray push or a switched stack shows
        // up afterwards; the stack may be null.
        CWUndoRedoStack* outer = doc->undoStack;
        const int depth = outer ? outer->GetUndoCount() : 0;
        CWOpFrameLink op(second, first, 1);
        ASSERT_EQ(op.PrepareLink(), 1);
        // The move is the step's own: nothing else lands on the document's stack.
        EXPECT_EQ(doc->undoStack, outer);
        EXPECT_EQ(outer ? outer->GetUndoCount() : 0, depth);
        EXPECT_EQ(first->next, second);
        EXPECT_EQ(second->contentBody, chain);
        EXPECT_EQ(chain->GetText().substr(0, 7), u"abc\rxyz");
        EXPECT_FALSE(Listed(own));
        EXPECT_EQ(op.PrepareLink(), 0);
        if (!recording)
            continue;
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_EQ(op.Undo(), 1);
            EXPECT_EQ(first->next, nullptr);
            EXPECT_EQ(second->contentBody, own);
            EXPECT_TRUE(Listed(own));
            // The right side borrows its tail from the chain, so this line checks only "abc". The
            // length on the next line shows that nothing of "\rxyz" stayed: 3 typed characters
            // plus the 3 of an empty body.
            EXPECT_EQ(chain->GetText(), u"abc" + chain->GetText().substr(3));
            EXPECT_EQ(chain->GetTextLength(), 6);
            EXPECT_EQ(own->GetText().substr(0, 3), u"xyz");
            ASSERT_EQ(op.Redo(), 1);
            EXPECT_EQ(second->contentBody, chain);
            EXPECT_EQ(chain->GetText().substr(0, 7), u"abc\rxyz");
        }
    }
}

namespace {

class FrameOpsInView : public qvwtest::AppViewFixture {};

} // namespace

TEST_F(FrameOpsInView, UndoingAFrameInsertTakesTheCaretOutOfTheTableItWasIn)
{
    CWDocument* doc = view->GetWDocument();
    CTextBody* main = doc->GetMainBody();
    auto* table = new CTable;
    auto* row = new TableRow(table, 100);
    table->m_rows.push_back(row);
    auto* cell = new CTableItemCell(row, 400);
    row->AddItem(cell);
    cell->SetContent(new CWTableCellContent(main, cell, 400, 100));
    GFieldTable::AppendTo(main, table);
    // The test gives up its own reference once the field holds the table; the later uses of table
    // rely on the field keeping it alive.
    table->Release();
    main->ReformatAll();
    view->SetActiveTextBody(cell->GetContent()->GetBody(), TRUE);
    ASSERT_EQ(view->GetTableTracker().m_pCurTable, table);

    auto* content = new CTextBody(doc, CTextBody::FrameBody);
    doc->bodies.push_back(content);
    auto* frame = new CFrame(doc, main, content, 1000, 1000, 300, 200, 0, 0, 1, 1, 2, 1, 0, 0, 1);
    content->firstFrame = frame;
    main->anchoredFrames.Append(frame);
    frame->UpdateRect(TRUE);
    // The frame is already in place, as after an insert command, so the operation starts with
    // Undo.
    CWOpFrame op(main, frame, 1);
    ASSERT_EQ(op.Undo(), 1);
    EXPECT_EQ(doc->GetActiveBody(), main);
    // Activating the main body is not enough: the tracker and the table's selection would
    // otherwise still point into a table the caret has left.
    EXPECT_EQ(view->GetTableTracker().m_pCurTable, nullptr);
    EXPECT_TRUE(table->m_selection.empty());
    ASSERT_EQ(op.Redo(), 1);
    EXPECT_EQ(doc->GetActiveBody(), content);
}
