#include "apps/qvshow/ui/NotesView.h"

#include "../../doc/tests/ShowTestEnv.h"

#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"

namespace {

// A notes view over a two-slide presentation in a test window.
class Notes : public qvshowtest::ShowTest {
protected:
    void SetUp() override
    {
        ShowTest::SetUp();
        m_doc = NewDoc();
        // The views go first (their last one would close an auto-deleting document).
        m_doc->m_bAutoDelete = FALSE;
        m_doc->NewSlideCommand();
        m_parent.CreateEx(0, AfxRegisterWndClass(0), u"Test frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 200}, nullptr,
                          0, nullptr);
        CCreateContext context;
        context.m_pCurrentDoc = m_doc.get();
        m_view = new CPNotesView;
        qvmfc::SetViewAutoDelete(m_view); // deleted with its window
        ASSERT_TRUE(m_view->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 200), &m_parent, 0xE900,
                                   &context));
        m_view->OnInitialUpdate();
        Select(1);
        m_view->OnDocumentNotify(512, 0);
    }
    void TearDown() override
    {
        if (m_parent.m_hWnd)
            m_parent.DestroyWindow();
        if (m_doc)
            m_doc->m_bAutoDelete = TRUE;
        m_doc.reset();
        ShowTest::TearDown();
    }
    CPSlide* Slide(int n) { return m_doc->Slides()->GetAt(n - 1).get(); }
    void Select(int n) { m_doc->GetSelection()->SelectSlide(Slide(n), CPSelection::kReplace); }
    std::u16string NotesOf(int n)
    {
        CPNotesSlide* notes = Slide(n)->GetNotesSlide();
        return notes ? notes->GetNotesText() : std::u16string();
    }
    CString Shown()
    {
        CString shown;
        m_view->Edit().GetWindowText(shown);
        return shown;
    }
    void Focus(UINT code)
    {
        m_view->SendMessage(WM_COMMAND, MAKEWPARAM(CPNotesView::kControlId, code), LPARAM(m_view->Edit().m_hWnd));
    }
    // Typing over the prompt starts as the user's does, by entering the control, which takes it away.
    void Type(std::u16string_view text)
    {
        if (Shown() == Prompt())
            Focus(EN_SETFOCUS);
        for (char16_t c : text)
            m_view->Edit().SendMessage(WM_CHAR, c, 0);
    }

    // The English prompt, from the language library or the view's own stand-in.
    static CString Prompt() { return CString(u"Click to add notes"); }

    Doc m_doc;
    CWnd m_parent;
    CPNotesView* m_view = nullptr;
};

} // namespace

TEST_F(Notes, SwitchingSlidesWritesTheEditBeforeLoadingTheNext)
{
    EXPECT_EQ(m_view->ShownSlide(), Slide(1));
    Type(u"Greet the room");
    EXPECT_TRUE(m_view->IsModified());
    Select(2);
    m_view->OnDocumentNotify(256, 0);
    EXPECT_EQ(NotesOf(1), u"Greet the room");
    EXPECT_EQ(m_view->ShownSlide(), Slide(2));
    CString shown;
    m_view->Edit().GetWindowText(shown);
    EXPECT_EQ(shown.Find(u"Greet"), -1);
    // Leaving the second slide's notes untouched stores nothing there.
    Select(1);
    m_view->OnDocumentNotify(256, 0);
    EXPECT_EQ(NotesOf(2), u"");
    m_view->Edit().GetWindowText(shown);
    EXPECT_EQ(shown, CString(u"Greet the room"));
}

TEST_F(Notes, ClosingAndLosingTheFocusWriteBack)
{
    Type(u"Pause here");
    m_view->SendMessage(WM_COMMAND, MAKEWPARAM(CPNotesView::kControlId, EN_KILLFOCUS), LPARAM(m_view->Edit().m_hWnd));
    EXPECT_EQ(NotesOf(1), u"Pause here");
    EXPECT_FALSE(m_view->IsModified());
    Type(u"!");
    m_view->OnDocumentNotify(CPDoc::kHintClosing, 0);
    EXPECT_EQ(NotesOf(1), u"Pause here!");
}

TEST_F(Notes, ASlideWithoutNotesShowsThePromptWhichReadsBackAsNone)
{
    ASSERT_EQ(Shown(), Prompt());
    // Leaving without typing makes no notes page.
    Focus(EN_KILLFOCUS);
    EXPECT_EQ(Slide(1)->GetNotesSlide(), nullptr);
    // Entering the control takes the prompt away; typing the prompt itself stores no notes.
    Type(u"Click to add notes");
    EXPECT_TRUE(m_view->IsModified());
    Focus(EN_KILLFOCUS);
    EXPECT_EQ(NotesOf(1), u"");
    // Notes emptied again show the prompt once more.
    Type(u"x");
    Focus(EN_KILLFOCUS);
    ASSERT_EQ(NotesOf(1), u"x");
    m_view->Edit().SetWindowText(u"");
    Focus(EN_KILLFOCUS);
    m_view->OnDocumentNotify(512, 0);
    EXPECT_EQ(Shown(), Prompt());
}

#include "platform/user/Clipboard.h"
#include "platform/win/GlobalMemory.h"

#include <cstring>
#include <string>

namespace {

// Puts each (format, bytes) block on the clipboard, replacing what it held.
void PutOnClipboard(const std::vector<std::pair<UINT, std::string>>& blocks)
{
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    for (const auto& [format, bytes] : blocks) {
        HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        std::memcpy(::GlobalLock(h), bytes.data(), bytes.size());
        ::GlobalUnlock(h);
        ::SetClipboardData(format, h);
    }
    ::CloseClipboard();
}

std::string Utf16Bytes(std::u16string_view text)
{
    std::u16string z(text);
    return std::string(reinterpret_cast<const char*>(z.c_str()), (z.size() + 1) * sizeof(char16_t));
}

} // namespace

TEST_F(Notes, PasteTakesUnicodeTextBeforeRtfAndIsWrittenBack)
{
    const UINT rtf = ::RegisterClipboardFormatW(u"Rich Text Format");
    const UINT html = ::RegisterClipboardFormatW(u"HTML Format");
    Focus(EN_SETFOCUS); // the prompt goes
    // Both forms offered: the plain text is first in the list (the control alone takes RTF first).
    PutOnClipboard({{rtf, std::string("{\\rtf1\\ansi Rich words}") + '\0'}, {CF_UNICODETEXT, Utf16Bytes(u"Plain words")}});
    m_view->SendMessage(WM_COMMAND, 57637, 0);
    EXPECT_GE(Shown().Find(u"Plain words"), 0);
    EXPECT_EQ(Shown().Find(u"Rich words"), -1);
    EXPECT_TRUE(m_view->IsModified());
    m_view->OnDocumentNotify(CPDoc::kHintClosing, 0);
    EXPECT_EQ(NotesOf(1), u"Plain words");

    // A listed format the control cannot read (HTML) is passed over for the next one it can.
    PutOnClipboard({{html, std::string("<b>Marked</b>") + '\0'}, {CF_TEXT, std::string("Ansi words") + '\0'}});
    m_view->SendMessage(WM_COMMAND, 57637, 0);
    EXPECT_GE(Shown().Find(u"Ansi words"), 0);
    EXPECT_EQ(Shown().Find(u"Marked"), -1);
}
