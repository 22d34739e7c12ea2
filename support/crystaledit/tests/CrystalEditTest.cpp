/*
 * Tests the text buffer and the edit view at three levels: buffer calls alone, view calls without
 * a window, and commands sent to a view window. The first tests each build their own buffer, while
 * the window tests share a fixture that holds the application, document, buffer and view and works
 * in a temporary folder, where printing leaves its PDF. CPoint holds the column in x and the line
 * in y, but the buffer's calls take the line before the column.
 */
#include "support/crystaledit/CCrystalTextBuffer.h"
#include "support/crystaledit/CCrystalTextView.h"
#include "platform/mfc/Document.h"
#include "platform/mfcui/Print.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/Clipboard.h"
#include "platform/user/TestInput.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Hands the view its buffer through LocateTextBuffer. The pointer is not owned, so the buffer must
// outlive the view.
class BufferView : public CCrystalEditView {
public:
    explicit BufferView(CCrystalTextBuffer* b) : m_buffer(b) {}
    CCrystalTextBuffer* LocateTextBuffer() override { return m_buffer; }
    CCrystalTextBuffer* m_buffer;
};

// The range ends at the length of the last line, so the result has the buffer's own line ends
// between lines and none after the last.
CString All(const CCrystalTextBuffer& b)
{
    CString s;
    int last = b.GetLineCount() - 1;
    b.GetText(0, 0, last, b.GetLineLength(last), s);
    return s;
}

TEST(CrystalTextBuffer, InsertDeleteUndoRedo)
{
    CCrystalTextBuffer b;
    b.InitNew(CRLF_STYLE_DOS);
    EXPECT_EQ(b.GetLineCount(), 1);
    int el = 0, ec = 0;
    ASSERT_TRUE(b.InsertText(nullptr, 0, 0, u"Sub A()\r\n  x = 1\nEnd Sub", el, ec, CE_ACTION_PASTE));
    EXPECT_EQ(el, 2);
    EXPECT_EQ(ec, 7);
    EXPECT_EQ(b.GetLineCount(), 3);
    EXPECT_TRUE(b.IsModified());
    EXPECT_EQ(All(b), CString(u"Sub A()\r\n  x = 1\r\nEnd Sub"));
    ASSERT_TRUE(b.DeleteText(nullptr, 0, 7, 1, 2, CE_ACTION_DELETE));
    EXPECT_EQ(All(b), CString(u"Sub A()x = 1\r\nEnd Sub"));
    CPoint p;
    ASSERT_TRUE(b.Undo(p));
    EXPECT_EQ(All(b), CString(u"Sub A()\r\n  x = 1\r\nEnd Sub"));
    ASSERT_TRUE(b.Redo(p));
    EXPECT_EQ(All(b), CString(u"Sub A()x = 1\r\nEnd Sub"));
    b.EmptyUndoBuffer();
    EXPECT_FALSE(b.CanUndo());
    b.SetReadOnly(TRUE);
    EXPECT_FALSE(b.InsertText(nullptr, 0, 0, u"x", el, ec));
    EXPECT_FALSE(b.DeleteText(nullptr, 0, 0, 5, 0));
}

TEST(CrystalTextView, FindsTextWithFlagsAndWraps)
{
    CCrystalTextBuffer b;
    b.InitNew();
    int el = 0, ec = 0;
    b.InsertText(nullptr, 0, 0, u"Dim total\r\nTotal = subtotal + 1\r\n' total", el, ec);
    BufferView v(&b);
    CPoint found;
    ASSERT_TRUE(v.FindText(u"total", CPoint(0, 1), 0, FALSE, &found));
    EXPECT_EQ(found, CPoint(0, 1));
    // Matching case passes over "Total", so the first hit is inside "subtotal", which starts at
    // column 8 and has its "total" at 11.
    ASSERT_TRUE(v.FindText(u"total", CPoint(0, 1), FIND_MATCH_CASE, FALSE, &found));
    EXPECT_EQ(found, CPoint(11, 1));
    ASSERT_TRUE(v.FindText(u"total", CPoint(1, 1), FIND_WHOLE_WORD, FALSE, &found));
    EXPECT_EQ(found, CPoint(2, 2));
    ASSERT_TRUE(v.FindText(u"dim", CPoint(0, 2), 0, TRUE, &found));
    EXPECT_EQ(found, CPoint(0, 0));
    EXPECT_FALSE(v.FindText(u"dim", CPoint(0, 2), 0, FALSE, &found));
    ASSERT_TRUE(v.FindText(u"total", CPoint(0, 1), FIND_DIRECTION_UP, FALSE, &found));
    EXPECT_EQ(found, CPoint(4, 0));
}

TEST(CrystalTextView, TypingReplacesTheSelection)
{
    CCrystalTextBuffer b;
    b.InitNew();
    BufferView v(&b);
    int el = 0, ec = 0;
    b.InsertText(nullptr, 0, 0, u"hello world", el, ec);
    v.SetAnchor(CPoint(6, 0));
    v.SetCursorPos(CPoint(11, 0));
    v.SetSelection(CPoint(6, 0), CPoint(11, 0));
    ASSERT_TRUE(v.ReplaceSelection(u"there"));
    EXPECT_EQ(All(b), CString(u"hello there"));
    // The five new letters start at column 6, so the caret ends at 6 + 5 = 11.
    EXPECT_EQ(v.GetCursorPos(), CPoint(11, 0));
    EXPECT_EQ(v.ReplaceAll(u"l", u"L", FIND_MATCH_CASE), 2);
    EXPECT_EQ(All(b), CString(u"heLLo there"));
}

// A view window over a buffer, with an application for the settings and a document whose
// title names the printed file; the test runs in a folder of its own.
class ViewWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_old = std::filesystem::current_path();
        std::filesystem::current_path(m_dir.path());
        m_buffer.InitNew();
        // MFC deletes an auto-delete document when its last view is removed. The unique_ptr owns
        // this one, so RemoveView in TearDown must not free it as well.
        m_doc->m_bAutoDelete = FALSE;
        m_doc->SetTitle(u"module");
        ASSERT_TRUE(m_view.CreateEx(0, AfxRegisterWndClass(0), u"", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                                    nullptr));
        m_doc->AddView(&m_view);
    }
    void TearDown() override
    {
        m_doc->RemoveView(&m_view);
        m_view.DestroyWindow();
        HeadlessScriptSetForTesting({});
        // The current folder belongs to the whole process, so it is put back for the tests that
        // follow.
        std::filesystem::current_path(m_old);
    }
    // SendMessage returns after the command has been handled, so a test can check the result on
    // its next line.
    void Command(UINT id) { m_view.SendMessage(WM_COMMAND, id, 0); }
    void Insert(const char16_t* text)
    {
        int el = 0, ec = 0;
        m_buffer.InsertText(nullptr, 0, 0, text, el, ec);
    }
    static CString Clipboard()
    {
        CString text;
        if (!OpenClipboard(nullptr))
            return text;
        if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
            // The text is copied before the unlock and the close, because the handle belongs to
            // the clipboard. Without Unicode text the result stays empty.
            text = static_cast<const char16_t*>(GlobalLock(h));
            GlobalUnlock(h);
        }
        CloseClipboard();
        return text;
    }

    TempConfigDir m_dir;
    std::filesystem::path m_old;
    CWinApp m_app{u"QvCrystalTest"};
    CCrystalTextBuffer m_buffer;
    std::unique_ptr<CDocument> m_doc = std::make_unique<CDocument>();
    // Declared after m_buffer, so the view is destroyed before the buffer it points to.
    BufferView m_view{&m_buffer};
};

TEST_F(ViewWindow, ClipboardKeepsDosLineEndsAndPasteRespectsReadOnly)
{
    m_buffer.SetCRLFMode(CRLF_STYLE_UNIX);
    Insert(u"alpha\r\nbeta\r\ngamma");
    EXPECT_EQ(All(m_buffer), CString(u"alpha\nbeta\ngamma"));
    // Copy joins lines with CR LF whatever the buffer's own line end.
    m_view.SetSelection(CPoint(2, 0), CPoint(2, 1));
    Command(57634);
    EXPECT_EQ(Clipboard(), CString(u"pha\r\nbe"));
    // Cut takes the selection out; paste puts it back at the caret.
    m_view.SetAnchor(CPoint(0, 1));
    m_view.SetCursorPos(CPoint(4, 1));
    m_view.SetSelection(CPoint(0, 1), CPoint(4, 1));
    Command(57635);
    EXPECT_EQ(Clipboard(), CString(u"beta"));
    EXPECT_EQ(All(m_buffer), CString(u"alpha\n\ngamma"));
    m_view.SetCursorPos(CPoint(5, 2));
    m_view.SetSelection(CPoint(5, 2), CPoint(5, 2));
    Command(57637);
    EXPECT_EQ(All(m_buffer), CString(u"alpha\n\ngammabeta"));
    m_buffer.SetReadOnly(TRUE);
    Command(57637);
    // A real selection, so the unchanged text shows that the cut was refused and not that there
    // was nothing to cut.
    m_view.SetSelection(CPoint(0, 0), CPoint(5, 0));
    Command(57635);
    EXPECT_EQ(All(m_buffer), CString(u"alpha\n\ngammabeta"));
}

TEST_F(ViewWindow, BookmarksFollowTheirLinesAndTheCaretGoesRoundThem)
{
    Insert(u"a\r\nb\r\nc\r\nd");
    m_view.SetCursorPos(CPoint(0, 1));
    Command(ID_CE_TOGGLE_BOOKMARK);
    m_view.SetCursorPos(CPoint(0, 3));
    Command(ID_CE_TOGGLE_BOOKMARK);
    // A line inserted above moves both marks down.
    int el = 0, ec = 0;
    m_buffer.InsertText(nullptr, 0, 0, u"top\r\n", el, ec);
    EXPECT_FALSE(m_buffer.GetBookmark(1));
    EXPECT_TRUE(m_buffer.GetBookmark(2));
    EXPECT_TRUE(m_buffer.GetBookmark(4));
    m_view.SetCursorPos(CPoint(0, 2));
    Command(ID_CE_NEXT_BOOKMARK);
    EXPECT_EQ(m_view.GetCursorPos().y, 4);
    Command(ID_CE_NEXT_BOOKMARK);
    EXPECT_EQ(m_view.GetCursorPos().y, 2);
    Command(ID_CE_CLEAR_BOOKMARKS);
    EXPECT_EQ(m_buffer.GetNextBookmark(0), -1);
    Command(ID_CE_NEXT_BOOKMARK);
    EXPECT_EQ(m_view.GetCursorPos().y, 2);
}

TEST_F(ViewWindow, PrintsEveryLineOnAsManyPagesAsItNeeds)
{
    std::u16string text;
    for (int i = 1; i <= 150; ++i) {
        std::string line = "Line " + std::to_string(i);
        // The last line gets no break, so the buffer holds 150 lines and not an empty 151st.
        text += std::u16string(line.begin(), line.end()) + (i < 150 ? u"\r\n" : u"");
    }
    Insert(text.c_str());
    Command(ID_FILE_PRINT_DIRECT);
    ASSERT_TRUE(std::filesystem::exists("module.pdf"));
    if (!std::filesystem::exists("/usr/bin/pdftotext") || !std::filesystem::exists("/usr/bin/pdfinfo"))
        GTEST_SKIP() << "poppler-utils missing";
    auto run = [](const std::string& cmd) {
        std::string out;
        if (FILE* p = ::popen(cmd.c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
                out.append(buf, n);
            ::pclose(p);
        }
        return out;
    };
    std::string info = run("/usr/bin/pdfinfo module.pdf 2>/dev/null");
    auto at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos);
    int pages = std::atoi(info.c_str() + at + 6);
    // Lines in the printer's own resolution: a readable font gives a few pages, not one.
    EXPECT_GE(pages, 2);
    EXPECT_LE(pages, 6);
    std::string first = run("/usr/bin/pdftotext -f 1 -l 1 module.pdf - 2>/dev/null");
    std::string last = run("/usr/bin/pdftotext -f " + std::to_string(pages) + " -l " + std::to_string(pages) +
                           " module.pdf - 2>/dev/null");
    EXPECT_NE(first.find("Line 1\n"), std::string::npos);
    EXPECT_EQ(first.find("Line 150\n"), std::string::npos);
    EXPECT_NE(last.find("Line 150\n"), std::string::npos);
    std::string all = run("/usr/bin/pdftotext module.pdf - 2>/dev/null");
    for (int i = 1; i <= 150; ++i)
        EXPECT_NE(all.find("Line " + std::to_string(i) + "\n"), std::string::npos) << i;
}

} // namespace
