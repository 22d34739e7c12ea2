// The native file in the running program: saving and opening show their progress in the main
// frame's status bar (not for the clipboard document), and the view follows what was read.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/docx/tests/OleTestObject.h"
#include "apps/qvwrite/document/ClipboardDocument.h"
#include "apps/qvwrite/fields/Ole.h"
#include "apps/qvwrite/frames/CustomFrameData.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"
#include "libs/qvcore/items/QVOleRectItem.h"

#include "platform/com/ObjIdl.h"
#include "platform/com/StgApi.h"
#include "support/qvshare/ui/ProgressStatusBar.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// Each test runs against a started program. A test calls Mark, does one save or open, then reads
// what the step left in the frame data. The data pointer is borrowed from GetCustomFrameData and
// is not freed here.
class NativeFileApp : public qvwtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        BOOL started = FALSE;
        app = Start({}, &started);
        // A fatal check that fails in SetUp keeps the test body from running, so the tests use app
        // and data without testing them again.
        ASSERT_TRUE(started);
        data = GetCustomFrameData();
        ASSERT_NE(data, nullptr);
        ASSERT_NE(data->m_pStatusBar, nullptr);
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT skips its own reset, so the clipboard document is
        // cleared here before the program ends.
        SetClipboardDocumentForTesting(nullptr);
        for (const std::string& p : files)
            std::remove(p.c_str());
        if (app)
            Finish(*app);
        AppFixture::TearDown();
    }
    // Records the name before the file exists, so TearDown removes it even when the test stops
    // halfway. The process id keeps parallel runs apart. Each byte becomes one UTF-16 unit, so the
    // temporary path has to be ASCII.
    std::u16string Path(const char* name)
    {
        files.push_back(std::string(::testing::TempDir()) + "qvw-progress-" + std::to_string(getpid()) + name);
        return std::u16string(files.back().begin(), files.back().end());
    }
    // Marks the display as unused, so that what a step leaves behind shows.
    void Mark()
    {
        // These values differ from what a finished display leaves (its caption and position 15 or
        // 100), so an untouched display can be told from one that ran.
        data->m_pStatusBar->SetPaneText(0, u"Ready");
        data->m_strProgressCaption = u"unused";
        data->m_nProgressPos = 0;
    }
    // The display ran to its last step under the caption and is gone again.
    void ExpectShownToTheEnd(UINT caption)
    {
        CString expected;
        expected.LoadString(caption);
        ASSERT_FALSE(expected.IsEmpty());
        // Find returning 0 means the caption begins with the string; more text may follow it.
        EXPECT_EQ(data->m_strProgressCaption.Find(expected), 0);
        EXPECT_EQ(data->m_nProgressPos, 15);
        EXPECT_FALSE(data->IsProgressShown());
        EXPECT_EQ(data->m_pStatusBar->GetPaneText(0), CString(u"Ready"));
    }
    std::unique_ptr<CWApp> app;
    CWCustomFrameData* data = nullptr;
    std::vector<std::string> files;
};

} // namespace

TEST_F(NativeFileApp, SavingAndOpeningShowItToTheEndButTheClipboardDocumentShowsNone)
{
    CWView* view = GetActiveWView();
    ASSERT_NE(view, nullptr);
    // The saved document is the one in the active view, while the one opened below is created
    // without a view.
    CWDocument* doc = view->GetWDocument();
    ASSERT_NE(doc, nullptr);
    doc->GetMainBody()->InsertText(0, u"Some text to keep", nullptr, FALSE);
    const std::u16string path = Path("a.qzw");

    Mark();
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    ExpectShownToTheEnd(14864);

    auto* opened = new CWDocument;
    Mark();
    ASSERT_TRUE(opened->OnOpenDocument(path.c_str()));
    ExpectShownToTheEnd(14809);
    EXPECT_EQ(opened->GetMainBody()->GetText(), doc->GetMainBody()->GetText());

    // The clipboard document reads and writes without touching the status bar.
    SetClipboardDocumentForTesting(opened);
    Mark();
    ASSERT_TRUE(opened->OnSaveDocument(Path("b.qzw").c_str()));
    EXPECT_EQ(data->m_strProgressCaption, CString(u"unused"));
    EXPECT_EQ(data->m_nProgressPos, 0);
    // There is no second Mark before this open, so the checks after it cover both the save and the
    // open.
    ASSERT_TRUE(opened->OnOpenDocument(path.c_str()));
    EXPECT_EQ(data->m_strProgressCaption, CString(u"unused"));
    EXPECT_EQ(data->m_pStatusBar->GetPaneText(0), CString(u"Ready"));
    // The pointer is cleared before the document closes, so the program is not left holding a
    // closed document.
    SetClipboardDocumentForTesting(nullptr);
    opened->OnCloseDocument();
}

TEST_F(NativeFileApp, AFailedOpenClosesTheDisplay)
{
    // The document stream cut short near its end: the read fails after the display began.
    const std::u16string path = Path("c.qzw");
    // The file is first saved whole, so the cut made below is the one reason for the open to fail.
    CWDocument* doc = GetActiveWView()->GetWDocument();
    doc->GetMainBody()->InsertText(0, u"Text", nullptr, FALSE);
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    {
        // The block ends with both interfaces released; the storage is held with exclusive
        // sharing, and OnOpenDocument has to open the same file afterwards.
        IStorage* root = nullptr;
        ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &root), S_OK);
        IStream* contents = nullptr;
        ASSERT_EQ(root->OpenStream(u"Contents", nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &contents), S_OK);
        STATSTG stat{};
        contents->Stat(&stat, STATFLAG_NONAME);
        ULARGE_INTEGER size{};
        // A stream of 1000 bytes becomes one of 980. The subtraction is unsigned, so the stream
        // must hold at least 20 bytes.
        size.QuadPart = stat.cbSize.QuadPart - 20;
        contents->SetSize(size);
        contents->Release();
        root->Commit(0);
        root->Release();
    }
    auto* target = new CWDocument;
    Mark();
    EXPECT_FALSE(target->OnOpenDocument(path.c_str()));
    EXPECT_NE(data->m_strProgressCaption, CString(u"unused")); // it was shown
    // The error path has to take the display down and put the pane text back just as a completed
    // read does.
    EXPECT_FALSE(data->IsProgressShown());
    EXPECT_EQ(data->m_pStatusBar->GetPaneText(0), CString(u"Ready"));
    target->OnCloseDocument();
}

TEST_F(NativeFileApp, ReadingATextFileShowsTheDisplayToItsEnd)
{
    const std::u16string path = Path("t.txt");
    {
        // fopen takes bytes, so the path is narrowed again, the reverse of what Path did.
        const std::string name(path.begin(), path.end());
        FILE* f = std::fopen(name.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // The file has CR LF between its lines; the body is expected to hold a single CR there.
        std::fputs("one\r\ntwo", f);
        std::fclose(f);
    }
    auto* doc = new CWDocument;
    Mark();
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    CString caption;
    caption.LoadString(14809);
    EXPECT_EQ(data->m_strProgressCaption.Find(caption), 0);
    // Reading text ends at position 100, not at the 15 of the native file, which is why
    // ExpectShownToTheEnd is not used here.
    EXPECT_EQ(data->m_nProgressPos, 100);
    EXPECT_FALSE(data->IsProgressShown());
    // Three letters, one CR and three letters make 7 units; the comparison stops there and leaves
    // out what closes the body.
    EXPECT_EQ(doc->GetMainBody()->GetText().substr(0, 7), u"one\rtwo");
    doc->OnCloseDocument();
}

TEST_F(NativeFileApp, TheViewCountsThePagesOfWhatWasRead)
{
    // Three pages written by a document without a view, then read into the view's document.
    auto* writer = new CWDocument;
    // Each CR and form feed pair ends a page, so two of them give three pages.
    writer->GetMainBody()->InsertText(0, u"one\r\ftwo\r\fthree", nullptr, FALSE);
    writer->LayoutAllBodies();
    ASSERT_EQ(writer->GetPageCount(), 3);
    const std::u16string path = Path("d.qzw");
    ASSERT_TRUE(writer->OnSaveDocument(path.c_str()));
    writer->OnCloseDocument();

    CWView* view = GetActiveWView();
    ASSERT_NE(view, nullptr);
    // The view starts at one page, so the 3 expected below can come only from the file just read.
    ASSERT_EQ(view->GetPageCount(), 1);
    ASSERT_TRUE(view->GetWDocument()->OnOpenDocument(path.c_str()));
    EXPECT_EQ(view->GetPageCount(), 3);
}

TEST_F(NativeFileApp, EmbeddedObjectsTakeTheirItemsSizeAndTheTextLaysOutAgain)
{
    // The class has to be registered before CreateNewItem asks for it, and it stays registered
    // until the reader has closed.
    const DWORD cookie = oletest::RegisterTestClass();
    auto* writer = new CWDocument;
    CTextBody* body = writer->GetMainBody();
    body->InsertText(0, u"ab\rcd", nullptr, FALSE);
    auto* object = new GOle(1, writer->CreateItem(writer->CreateOleItem()), body);
    ASSERT_TRUE(object->GetItem()->CreateNewItem(oletest::kClass));
    object->m_nWidth = 200;
    object->m_nHeight = 100;
    body->InsertField(object, FALSE);
    writer->LayoutAllBodies();
    // Taken while the object is 100 high, as the mark against which the reread layout is measured.
    const int secondTop = body->lines[1].top;
    // The item grew after the object last took its size: the file keeps the stale size and
    // lines.
    object->GetItem()->SetSize(CSize(300, 600));
    const std::u16string path = Path("o.qzw");
    ASSERT_TRUE(writer->OnSaveDocument(path.c_str()));
    writer->OnCloseDocument();

    auto* reader = new CWDocument;
    ASSERT_TRUE(reader->OnOpenDocument(path.c_str()));
    CTextBody* read = reader->GetMainBody();
    auto* loaded = dynamic_cast<GOle*>(read->GetFieldAt(1));
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->GetItem(), nullptr);
    EXPECT_EQ(loaded->GetItem()->GetSize(), CSize(300, 600));
    EXPECT_EQ(loaded->GetItem()->GetDocumentRefs(), 1);
    EXPECT_EQ(loaded->m_nWidth, 300);
    EXPECT_EQ(loaded->m_nHeight, 600);
    ASSERT_GE(read->lines.GetCount(), 2);
    EXPECT_GE(read->lines[0].height, 600);
    // The object went from 100 to 600 high, so the second line has to move down by at least 500. A
    // reader that kept the stored lines would show no movement.
    EXPECT_GE(read->lines[1].top - secondTop, 500);
    reader->OnCloseDocument();
    CoRevokeClassObject(cookie);
}
