// Frames made and removed by the document, frame links recorded for undo, and lone underscores.
#include "apps/qvwrite/document/WDocument.h"

#include "WriteTestEnv.h"

#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "platform/com/StgApi.h"
#include "platform/mfcui/OleDataSource.h"
#include "platform/user/Clipboard.h"

#include <algorithm>
#include <string>

namespace {

class DocumentFrames : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        doc = new CWDocument;
        main = doc->GetMainBody();
        main->InsertText(0, u"one\rtwo\rthree", nullptr, FALSE);
    }
    void TearDown() override
    {
        // The document goes first, while the environment it was made in still stands.
        doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    // Compares addresses only and does not read the body, so it can be asked about a body that has
    // been deleted along with its frame.
    bool Listed(CTextBody* b) const { return std::find(doc->bodies.begin(), doc->bodies.end(), b) != doc->bodies.end(); }
    int UndoSteps() const { return doc->undoStack->GetUndoCount(); }
    CWDocument* doc = nullptr;
    CTextBody* main = nullptr;
};

} // namespace

TEST_F(DocumentFrames, AnInsertedFrameHasABodyOfItsOwnAndKeepsTheLayoutLocked)
{
    const INT lock = doc->layoutLock;
    // The frame is given by its edges, not its size: 1000 to 3000 makes the width of 2000 checked
    // below. The call returns with the layout lock raised by one, and the caller gives it back
    // with LockLayout(1).
    CFrame* f = doc->InsertTextFrame(main, 1, 1000, 500, 3000, 1500);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(doc->layoutLock, lock + 1);
    doc->LockLayout(1);
    ASSERT_EQ(main->anchoredFrames.GetCount(), 1);
    EXPECT_EQ(main->anchoredFrames[0], f);
    ASSERT_NE(f->contentBody, nullptr);
    EXPECT_EQ(f->contentBody->kind, CTextBody::FrameBody);
    EXPECT_EQ(f->contentBody->firstFrame, f);
    EXPECT_TRUE(Listed(f->contentBody));
    EXPECT_EQ(f->width, 2000);
    EXPECT_EQ(f->vRef, 1);
    EXPECT_EQ(f->hPadding, 36);
    EXPECT_EQ(f->vPadding, 18);
    EXPECT_EQ(doc->InsertTextFrame(nullptr, 0, 0, 0, 10, 10), nullptr);
}

TEST_F(DocumentFrames, RemovingAFrameIsOneUndoStepThatBringsItBack)
{
    CFrame* f = doc->InsertTextFrame(main, 0, 1000, 500, 3000, 1500);
    doc->LockLayout(1);
    CTextBody* content = f->contentBody;
    content->InsertText(0, u"inside", nullptr, FALSE);
    // Taken after the typing, so the difference below is the removal alone.
    const int before = UndoSteps();
    doc->RemoveFrame(f);
    EXPECT_EQ(main->anchoredFrames.GetCount(), 0);
    EXPECT_FALSE(Listed(content));
    EXPECT_EQ(UndoSteps(), before + 1);
    EXPECT_EQ(doc->layoutLock, 0);
    doc->UndoSteps(1);
    ASSERT_EQ(main->anchoredFrames.GetCount(), 1);
    // Undo returns the same frame object, not a copy, and its body comes back into the document's
    // list with the text still in it.
    EXPECT_EQ(main->anchoredFrames[0], f);
    EXPECT_TRUE(Listed(content));
    EXPECT_EQ(content->GetTextBetween(0, 6), u"inside");
    doc->RedoSteps(1);
    EXPECT_EQ(main->anchoredFrames.GetCount(), 0);

    // Unrecorded, frame and body go at once.
    CFrame* g = doc->InsertTextFrame(main, 0, 1000, 500, 3000, 1500);
    doc->LockLayout(1);
    CTextBody* gone = g->contentBody;
    doc->recordUndo = 0;
    doc->RemoveFrame(g);
    EXPECT_FALSE(Listed(gone));
    EXPECT_EQ(main->anchoredFrames.GetCount(), 0);
}

TEST_F(DocumentFrames, LinksAreRecordedOnlyBetweenFramesOfOneAnchor)
{
    CFrame* a = doc->InsertTextFrame(main, 0, 1000, 500, 3000, 1500);
    CFrame* b = doc->InsertTextFrame(main, 0, 1000, 2000, 3000, 3000);
    auto* other = new CWDocument;
    CFrame* elsewhere = other->InsertTextFrame(other->GetMainBody(), 0, 0, 0, 100, 100);
    // One unlock for each insertion: two frames in doc and one in the other document, whose lock
    // is separate.
    doc->LockLayout(1);
    doc->LockLayout(1);
    other->LockLayout(1);
    const int before = UndoSteps();
    // A frame with itself, a frame anchored in another document and no frame at all are turned
    // down without an undo step and without touching a->next.
    doc->RecordFrameLink(a, a);
    doc->RecordFrameLink(a, elsewhere);
    doc->RecordFrameLink(a, nullptr);
    EXPECT_EQ(UndoSteps(), before);
    EXPECT_EQ(a->next, nullptr);
    doc->RecordFrameLink(a, b);
    EXPECT_EQ(UndoSteps(), before + 1);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->contentBody, a->contentBody);
    // Linked once, a has a follower: no second link.
    doc->RecordFrameLink(a, b);
    EXPECT_EQ(UndoSteps(), before + 1);
    // Unlinking is asked of the follower, not of the frame before it. Afterwards b no longer
    // shares the body of a, and the unlink is an undo step of its own.
    doc->RecordFrameUnlink(b);
    EXPECT_EQ(a->next, nullptr);
    EXPECT_NE(b->contentBody, a->contentBody);
    EXPECT_EQ(UndoSteps(), before + 2);
    other->OnCloseDocument();
}

TEST_F(DocumentFrames, LoneUnderscoresBecomeTheConvertersMark)
{
    // In the cases left alone, the underscore has a letter, a digit or another underscore beside
    // it. In (_) the neighbours are brackets, so it becomes the mark; in a __ b each underscore
    // has the other next to it, so both stay.
    struct Case {
        const char16_t* text;
        const char16_t* expected;
    } cases[] = {
        {u"a _ b", u"a \x80 b"}, {u"a __ b", u"a __ b"}, {u"1_2", u"1_2"}, {u"_ x", u"\x80 x"},
        {u"x_y", u"x_y"},        {u"(_)", u"(\x80)"},    {u"a _", u"a \x80"},
    };
    for (const Case& c : cases) {
        main->Reset();
        main->InsertText(0, c.text, nullptr, FALSE);
        doc->ConvertLoneUnderscores();
        const std::u16string expected = c.expected;
        EXPECT_EQ(main->GetTextBetween(0, int(expected.size())), expected);
    }
}

TEST_F(DocumentFrames, TheNativeClipboardFormatLoadsIntoTheDocument)
{
    // The source's streams in a storage in memory, as the clipboard carries them.
    ILockBytes* bytes = nullptr;
    IStorage* stg = nullptr;
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes), S_OK);
    ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stg), S_OK);
    // The storage holds its own reference to the bytes, and they free their memory with the last
    // one.
    bytes->Release();
    IStorage* own = doc->m_lpRootStg;
    // SaveToStorage writes to m_lpRootStg, so the memory storage takes its place for the save
    // only, and the document has its own back before it is closed.
    doc->m_lpRootStg = stg;
    doc->SaveToStorage();
    doc->m_lpRootStg = own;
    const CLIPFORMAT native = CLIPFORMAT(RegisterClipboardFormatW(u"Orvanta Write 2004"));

    auto* target = new CWDocument;
    COleDataSource without;
    IDataObject* none = without.GetDataObject();
    target->PasteNativeClipboard(none);
    none->Release();
    // An empty main text already counts 3, so that length means nothing was added.
    EXPECT_EQ(target->GetMainBody()->GetTextLength(), 3) << "no native format: nothing read";

    COleDataSource source;
    STGMEDIUM medium{};
    medium.tymed = TYMED_ISTORAGE;
    medium.pstg = stg;
    FORMATETC format{native, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
    // The data source takes over the medium, and with it the storage, which is why stg is not
    // released here.
    source.CacheData(native, &medium, &format);
    IDataObject* data = source.GetDataObject();
    target->PasteNativeClipboard(data);
    data->Release();
    EXPECT_EQ(target->GetMainBody()->GetTextBetween(0, 13), u"one\rtwo\rthree");
    EXPECT_EQ(target->m_lpRootStg, nullptr) << "its own storage comes back";
    target->OnCloseDocument();
}

TEST_F(DocumentFrames, TextFlowsFromALinkedFrameIntoTheNextAndBackWhenUnlinked)
{
    CFrame* a = doc->InsertTextFrame(main, 0, 1000, 500, 3000, 1500);
    CFrame* b = doc->InsertTextFrame(main, 0, 1000, 2000, 3000, 3000);
    doc->LockLayout(1);
    doc->LockLayout(1);
    doc->RecordFrameLink(a, b);
    CTextBody* body = a->contentBody;
    std::u16string text;
    for (int i = 0; i < 40; ++i)
        text += u"flowing line\r";
    body->InsertText(0, text, nullptr, TRUE);
    doc->LayoutAllBodies();
    ASSERT_EQ(body->GetChainFrameCount(), 2);
    int first = 0, end = 0, next = 0, last = 0;
    // The second number is one past the frame's last line, so the next frame starts at exactly
    // that number. The final entry of lines falls outside the ranges, hence GetCount() - 1.
    ASSERT_TRUE(body->GetFrameLines(0, first, end));
    ASSERT_TRUE(body->GetFrameLines(1, next, last));
    EXPECT_EQ(first, 0);
    EXPECT_GT(end, 1);
    EXPECT_EQ(next, end) << "the second frame goes on where the first one is full";
    EXPECT_EQ(last, body->lines.GetCount() - 1);
    // Measured from the top of the first line, so where the text starts on the page makes no
    // difference.
    EXPECT_LE(body->lines[end - 1].top + body->lines[end - 1].height - body->lines[0].top, a->height);

    doc->RecordFrameUnlink(b);
    // Laid out again before the range is read, as the line numbers from before the unlink describe
    // two frames.
    doc->LayoutAllBodies();
    EXPECT_EQ(body->GetChainFrameCount(), 1);
    ASSERT_TRUE(body->GetFrameLines(0, first, end));
    EXPECT_EQ(end, body->lines.GetCount() - 1) << "unlinked, the first frame holds every line";
}
