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
