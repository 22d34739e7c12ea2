// In-place text editing in the slide view, driven through the window layer's input: typing on
// the title, a double-click on an object, and the ways editing ends (Escape, a click beside the
// editor, another slide), each giving the document one undo step; zoom and scrolling move the
// editor with its object.
#include "apps/qvshow/ui/SlideTextEditing.h"

#include "../../doc/tests/ShowTestEnv.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/text/Text.h"
#include "apps/qvshow/text/TextEdit.h"
#include "apps/qvshow/ui/SlideView.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/Utf.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kTitle = 13, kCentreTitle = 15;

class SlideTextEditing : public qvshowtest::ShowTest {
protected:
    static void SetUpTestSuite()
    {
        ShowTest::SetUpTestSuite();
        HMODULE m = LoadLibraryW(u"support_graphics");
        if (!m)
            m = LoadLibraryW(u"libsupport_graphics.so");
        auto get = m ? reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(m, "DllGetClassObject"))
                     : nullptr;
        for (const CLSID& clsid : {CLSID_QVGraphics, CLSID_QVSurface}) {
            IUnknown* factory = nullptr;
            if (!get || get(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)) != S_OK)
                continue;
            DWORD cookie = 0;
            if (CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie) == S_OK)
                s_cookies.push_back(cookie);
            factory->Release();
            s_graphics = true;
        }
    }
    void SetUp() override
    {
        ShowTest::SetUp();
        if (!s_graphics)
            GTEST_SKIP() << "the graphics component is not built";
        TestInputResetForTesting();
        qvshow::ui::InstallSlideTextEditing();
        m_doc = NewDoc();
        m_doc->m_bAutoDelete = FALSE;
        m_doc->Settings().snapToGrid = 0;
        m_parent.CreateEx(0, AfxRegisterWndClass(0), u"Test frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 800, 600}, nullptr,
                          0, nullptr);
        CCreateContext context;
        context.m_pCurrentDoc = m_doc.get();
        m_view = new CPSlideView;
        qvmfc::SetViewAutoDelete(m_view);
        ASSERT_TRUE(m_view->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &m_parent,
                                   AFX_IDW_PANE_FIRST, &context));
        m_view->SetZoom(1.0f, false);
        TestPumpMessages();
        m_view->SetFocus();
        m_slide = m_doc->GetSelection()->GetCurrentSlide();
        ASSERT_TRUE(m_slide);
        m_title = m_slide->FindPlaceholder(kTitle);
        if (!m_title)
            m_title = m_slide->FindPlaceholder(kCentreTitle);
        ASSERT_TRUE(m_title) << m_slide->ObjectCount() << " objects";
        m_doc->UndoStack().Clear();
    }
    void TearDown() override
    {
        if (m_parent.m_hWnd)
            m_parent.DestroyWindow();
        if (m_doc)
            m_doc->m_bAutoDelete = TRUE;
        m_doc.reset();
        CPSlideView::SetObjectActivator(nullptr);
        TestInputResetForTesting();
        TestPumpMessages();
        ShowTest::TearDown();
    }
    POINT Client(float x, float y)
    {
        const RECT r = m_view->DeviceSlideRect();
        const auto& ps = m_doc->Settings().pageSetup;
        return POINT{LONG(float(r.left) + x * float(r.right - r.left) / float(ps.width)),
                     LONG(float(r.top) + y * float(r.bottom - r.top) / float(ps.height))};
    }
    void Mouse(UINT msg, POINT p)
    {
        TestInputMouseAt(m_view->m_hWnd, msg, p.x, p.y);
        TestPumpMessages();
    }
    void Click(POINT p)
    {
        Mouse(WM_MOUSEMOVE, p);
        Mouse(WM_LBUTTONDOWN, p);
        Mouse(WM_LBUTTONUP, p);
    }
    void Type(std::u16string_view text)
    {
        for (const char16_t c : text) {
            TestInputText(std::u16string_view(&c, 1));
            TestPumpMessages();
        }
    }
    // The editor's window in the view's client coordinates.
    RECT EditorRect()
    {
        RECT r{};
        CPTextEdit* edit = m_view->TextEditor();
        if (!edit)
            return r;
        ::GetWindowRect(edit->GetSafeHwnd(), &r);
        ::MapWindowPoints(nullptr, m_view->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    // Where the title's text area (box less its default insets) lies in the view.
    POINT TitleTextTopLeft()
    {
        CPRectF box{};
        m_title->GetBoundingRect(box);
        return Client(box.left + 7.2f, box.top + 3.6f);
    }
    std::u16string TitleText() { return m_title->GetText() ? m_title->GetText()->GetString() : std::u16string(); }

    Doc m_doc;
    CWnd m_parent;
    CPSlideView* m_view = nullptr;
    CPSlide* m_slide = nullptr;
    CPSlideObject* m_title = nullptr;
    static inline bool s_graphics = false;
};

} // namespace

TEST_F(SlideTextEditing, TypingOnTheSlideGoesIntoTheTitleAsOneUndoStep)
{
    ASSERT_EQ(m_doc->GetSelection()->GetObjectCount(), 0);
    const std::u16string before = TitleText();
    Type(u"Plan");
    CPTextEdit* edit = m_view->TextEditor();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->Object(), m_title);
    EXPECT_EQ(::GetFocus(), edit->GetSafeHwnd());
    EXPECT_EQ(edit->GetPlainText(), u"Plan");
    // The document keeps its text until editing ends.
    EXPECT_EQ(TitleText(), before);
    EXPECT_EQ(m_doc->UndoStack().UndoCount(), 0u);

    // The view's Undo and Redo act on the editor's typing while it is open.
    EXPECT_TRUE(m_view->OnCmdMsg(57643, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(edit->GetPlainText(), u"");
    EXPECT_TRUE(m_view->OnCmdMsg(57644, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(edit->GetPlainText(), u"Plan");
    EXPECT_EQ(m_doc->UndoStack().UndoCount(), 0u);

    TestInputKeyPress(VK_ESCAPE);
    TestPumpMessages();
    EXPECT_EQ(m_view->TextEditor(), nullptr);
    EXPECT_EQ(::GetFocus(), m_view->m_hWnd);
    EXPECT_EQ(TitleText(), u"Plan");
    EXPECT_EQ(m_doc->UndoStack().UndoCount(), 1u);
    // Undo and Redo tell the views to draw the slides again (the thumbnails showed the undone
    // text).
    struct Listener final : IPDocObserver {
        std::vector<UINT> heard;
        int cookie = -1;
        void OnNotify(IPDocObserver*, UINT hint, LPARAM) override { heard.push_back(hint); }
        void SetSubject(IPSObserver*) override {}
        int* GetCookie() override { return &cookie; }
    } listener;
    m_doc->AddObserver(&listener);
    ASSERT_TRUE(m_doc->Undo());
    EXPECT_EQ(TitleText(), before);
    EXPECT_NE(std::find(listener.heard.begin(), listener.heard.end(), 65543u), listener.heard.end());
    listener.heard.clear();
    ASSERT_TRUE(m_doc->Redo());
    EXPECT_EQ(TitleText(), u"Plan");
    EXPECT_NE(std::find(listener.heard.begin(), listener.heard.end(), 65543u), listener.heard.end());
    m_doc->RemoveObserver(&listener);
}

TEST_F(SlideTextEditing, DoubleClickOnASelectedShapeEditsItAndAClickBesideEndsIt)
{
    const CPRectF box{100, 300, 400, 380};
    // A filled rectangle with text, selected: the double-click lands on its body.
    CPSlideObject* shape = m_slide->NewObject(1, &box);
    ASSERT_TRUE(shape && shape->EnsureText());
    shape->SetAttribute(443, 1);
    shape->GetText()->MarkShapeText(1);
    shape->GetText()->StoreText(u"Hello");
    m_doc->UndoStack().Clear();

    const POINT inside = Client(250, 340);
    m_doc->GetSelection()->SelectObject(shape, 0xF0000004);
    Click(inside);
    Mouse(WM_LBUTTONDOWN, inside);
    Mouse(WM_LBUTTONUP, inside);
    CPTextEdit* edit = m_view->TextEditor();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->Object(), shape);
    const RECT r = EditorRect();
    const POINT topLeft = Client(box.left + 7.2f, box.top + 3.6f);
    EXPECT_NEAR(r.left, topLeft.x, 1);
    EXPECT_NEAR(r.top, topLeft.y, 1);

    // The caret sits where the double-click was; a typed character lands in the text.
    Type(u"!");
    const std::u16string edited = edit->GetPlainText();
    EXPECT_EQ(edited.size(), 6u);
    EXPECT_NE(edited.find(u'!'), std::u16string::npos);

    // A click on the empty slide (below the placeholders, inside the view's client: lower, it
    // would be on the view's scroll bar) ends editing and writes the text back.
    Click(Client(600, 470));
    EXPECT_EQ(m_view->TextEditor(), nullptr);
    EXPECT_EQ(shape->GetText()->GetString(), edited);
    EXPECT_EQ(m_doc->UndoStack().UndoCount(), 1u);
    ASSERT_TRUE(m_doc->Undo());
    EXPECT_EQ(shape->GetText()->GetString(), u"Hello");
}

// A single press on a shape's text puts the caret where it was, whether the shape was selected
// or not (typing went over the whole text of an object a click had only selected), and a press
// on the editor takes the keys back from another pane; a shape without text and its frame's
// band only select, and Shift only adds to the selection.
TEST_F(SlideTextEditing, APressOnTheTextPutsTheCaretThereAndAnEmptyShapeIsOnlySelected)
{
    const CPRectF box{100, 300, 400, 380};
    CPSlideObject* shape = m_slide->NewObject(1, &box);
    ASSERT_TRUE(shape && shape->EnsureText());
    shape->SetAttribute(443, 1);
    shape->GetText()->MarkShapeText(1);
    shape->GetText()->StoreText(u"Hello");
    const CPRectF emptyBox{450, 300, 600, 380};
    CPSlideObject* empty = m_slide->NewObject(1, &emptyBox);
    ASSERT_TRUE(empty);
    empty->SetAttribute(443, 1);
    m_doc->UndoStack().Clear();
    CPSelection* selection = m_doc->GetSelection();

    const POINT inside = Client(250, 340);
    for (const bool selectedFirst : {false, true}) {
        SCOPED_TRACE(selectedFirst ? "selected" : "not selected");
        if (selectedFirst)
            selection->SelectObject(shape, 0xF0000004);
        Click(inside);
        CPTextEdit* edit = m_view->TextEditor();
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->Object(), shape);
        // Keys taken by another window (the notes pane) come back with a press on the editor.
        m_parent.SetFocus();
        RECT er{};
        ::GetClientRect(edit->GetSafeHwnd(), &er);
        TestInputMouseAt(edit->GetSafeHwnd(), WM_LBUTTONDOWN, er.right / 2, er.bottom / 2);
        TestInputMouseAt(edit->GetSafeHwnd(), WM_LBUTTONUP, er.right / 2, er.bottom / 2);
        TestPumpMessages();
        EXPECT_EQ(::GetFocus(), edit->GetSafeHwnd());
        Type(u"!");
        const std::u16string edited = edit->GetPlainText();
        EXPECT_EQ(edited.size(), 6u) << "the text is kept, the character goes in at the caret";
        EXPECT_EQ(edited.find(u"!"), edited.find_first_of(u'!'));
        // A click on the empty shape ends editing and only selects it.
        Click(Client(525, 340));
        EXPECT_EQ(m_view->TextEditor(), nullptr);
        EXPECT_TRUE(selection->IsObjectIdSelected(empty->GetId()));
        EXPECT_EQ(shape->GetText()->GetString(), edited);
        ASSERT_TRUE(m_doc->Undo());
        EXPECT_EQ(shape->GetText()->GetString(), u"Hello");
    }

    // The band just outside the selected shape's frame selects and moves; it edits nothing.
    selection->SelectObject(shape, 0xF0000004);
    const POINT band = Client(250, 300);
    Click(POINT{band.x, band.y - 2});
    EXPECT_EQ(m_view->TextEditor(), nullptr);
    EXPECT_TRUE(selection->IsObjectIdSelected(shape->GetId()));

    // Shift on the text adds the shape to the selection; nothing is edited.
    selection->SelectObject(empty, 0xF0000004);
    TestInputKey(VK_SHIFT, TRUE);
    Click(Client(300, 350));
    TestInputKey(VK_SHIFT, FALSE);
    EXPECT_EQ(m_view->TextEditor(), nullptr);
    EXPECT_TRUE(selection->IsObjectIdSelected(shape->GetId()));
    EXPECT_TRUE(selection->IsObjectIdSelected(empty->GetId()));
}

// Typing on a selected shape that holds text replaces its text, as one undo step (the first
// typed character took the place of the text's first character alone: "Removing" became "Xemoving").
TEST_F(SlideTextEditing, TypingOnASelectedShapeReplacesItsText)
{
    const CPRectF box{100, 300, 400, 380};
    CPSlideObject* shape = m_slide->NewObject(1, &box);
    ASSERT_TRUE(shape && shape->EnsureText());
    shape->GetText()->MarkShapeText(1);
    shape->GetText()->StoreText(u"Removing obstacles");
    m_doc->UndoStack().Clear();
    m_doc->GetSelection()->SelectObject(shape, 0xF0000004);
    m_view->SetFocus();
    Type(u"Xy");
    CPTextEdit* edit = m_view->TextEditor();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->Object(), shape);
    EXPECT_EQ(edit->GetPlainText(), u"Xy");
    TestInputKeyPress(VK_ESCAPE);
    TestPumpMessages();
    EXPECT_EQ(shape->GetText()->GetString(), u"Xy");
    ASSERT_TRUE(m_doc->Undo());
    EXPECT_EQ(shape->GetText()->GetString(), u"Removing obstacles");
}

// Tab at the start of a paragraph takes it a level deeper, Shift+Tab a level back; inside a
// paragraph Tab is a tab character. It was a tab character everywhere.
TEST_F(SlideTextEditing, TabAtAParagraphsStartMovesItsLevelAndShiftTabBack)
{
    const CPRectF box{100, 300, 500, 450};
    CPSlideObject* shape = m_slide->NewObject(1, &box);
    ASSERT_TRUE(shape && shape->ConvertToText());
    ASSERT_TRUE(m_view->BeginTextEdit(shape));
    CPTextEdit* edit = m_view->TextEditor();
    ASSERT_TRUE(edit);
    const auto depthOf = [&](LONG at) {
        for (const ParaRun& r : shape->GetText()->ParaRuns())
            if (r.start <= at && at < r.end)
                return (r.format.mask & kParaDepth) ? int(r.format.depth) : 0;
        return -1;
    };
    Type(u"One\r");
    TestInputKeyPress(VK_TAB);
    TestPumpMessages();
    Type(u"Two");
    TestInputKeyPress(VK_TAB);
    TestPumpMessages();
    EXPECT_EQ(edit->GetPlainText(), u"One\rTwo\t");
    edit->CommitText();
    EXPECT_EQ(depthOf(0), 0);
    EXPECT_EQ(depthOf(4), 1);
    TestInputKey(VK_SHIFT, TRUE);
    TestInputKeyPress(VK_TAB);
    TestInputKey(VK_SHIFT, FALSE);
    TestPumpMessages();
    EXPECT_EQ(edit->GetPlainText(), u"One\rTwo\t");
    edit->CommitText();
    EXPECT_EQ(depthOf(4), 0);
    EXPECT_EQ(depthOf(0), 0);
}

// A list typed into a new slide's body with Tab and Shift+Tab keeps each paragraph's level
// once written back, the first one's bullet too: the paragraph typed after the last level change
// fell outside every paragraph (shown in no style), and the first lost its level.
TEST_F(SlideTextEditing, AListTypedWithTabAndShiftTabKeepsItsLevels)
{
    CPSlide* slide = m_doc->InsertNewSlide(3, true, true);
    ASSERT_TRUE(slide);
    m_doc->GetSelection()->SelectSlide(slide, 0);
    TestPumpMessages();
    CPSlideObject* body = nullptr;
    for (CPSlideObject* o : slide->ObjectsInZOrder())
        if (o->GetText() && o->GetText()->GetTextType() == 1)
            body = o;
    ASSERT_TRUE(body);
    ASSERT_TRUE(m_view->BeginTextEdit(body));
    CPTextEdit* edit = m_view->TextEditor();
    ASSERT_TRUE(edit);
    Type(u"First\r");
    TestInputKeyPress(VK_TAB);
    TestPumpMessages();
    Type(u"Second\r");
    TestInputKey(VK_SHIFT, TRUE);
    TestInputKeyPress(VK_TAB);
    TestInputKey(VK_SHIFT, FALSE);
    TestPumpMessages();
    Type(u"Third");
    edit->CommitText();
    const CPText* text = body->GetText();
    ASSERT_EQ(text->GetString(), u"First\rSecond\rThird");
    // Each character in the run of its paragraph's level.
    const auto depthAt = [&](LONG at) {
        for (const ParaRun& r : text->ParaRuns())
            if (r.start <= at && at < r.end)
                return (r.format.mask & kParaDepth) ? int(r.format.depth) : -2;
        return -1;
    };
    for (LONG at = 0; at < LONG(text->Length()); ++at)
        EXPECT_EQ(depthAt(at), at < 6 ? 0 : at < 13 ? 1 : 0) << at;
}

// A list typed into an empty body shows its paragraphs as the slide draws them, while typed and
// when edited again: no bullet on an empty paragraph (a bullet again once typed into), each
// paragraph after the first spaced by the style's space before, and the empty last paragraph
// in the style's size and bullet. The editor showed a bullet on every empty paragraph, set the
// typed paragraphs closer than the slide, and an empty last paragraph edited again took the
// services' default size and no bullet.
TEST_F(SlideTextEditing, ATypedListShowsItsBulletsAndSpacingAsTheSlideDrawsThem)
{
    CPSlide* slide = m_doc->InsertNewSlide(3, true, true);
    ASSERT_TRUE(slide);
    m_doc->GetSelection()->SelectSlide(slide, 0);
    TestPumpMessages();
    CPSlideObject* body = nullptr;
    for (CPSlideObject* o : slide->ObjectsInZOrder())
        if (o->GetText() && o->GetText()->GetTextType() == 1)
            body = o;
    ASSERT_TRUE(body);
    struct Shown {
        bool bullet;       // in the list and showing its bullet
        bool listed;       // in the list (its bullet shown or not)
        LONG spaceBefore;  // twips
        LONG size;         // of its first character (its mark when empty), twips
    };
    const auto shownAt = [&](LONG at) {
        Shown s{};
        CPTextEdit* edit = m_view->TextEditor();
        if (!edit)
            return s;
        ITextServices* services = edit->Services();
        CHARRANGE range{at, at};
        LRESULT r = 0;
        services->TxSendMessage(EM_EXSETSEL, 0, LPARAM(&range), &r);
        PARAFORMAT2 pf{};
        pf.cbSize = sizeof pf;
        services->TxSendMessage(EM_GETPARAFORMAT, 0, LPARAM(&pf), &r);
        range = CHARRANGE{at, at + 1};
        services->TxSendMessage(EM_EXSETSEL, 0, LPARAM(&range), &r);
        CHARFORMAT2W cf{};
        cf.cbSize = sizeof cf;
        services->TxSendMessage(EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&cf), &r);
        s.listed = pf.wNumbering == PFN_BULLET;
        // Rich Edit's own bullet, or one the editor draws in its room.
        const std::vector<LONG> own = edit->OwnBulletStarts();
        s.bullet = s.listed && ((pf.wNumberingStyle & 0x7F00) != PFNS_NONUMBER ||
                                std::find(own.begin(), own.end(), at) != own.end());
        s.spaceBefore = pf.dySpaceBefore;
        s.size = cf.yHeight;
        return s;
    };
    ASSERT_TRUE(m_view->BeginTextEdit(body));
    Type(u"First\rSecond\r");
    const Shown first = shownAt(0), second = shownAt(6), last = shownAt(13);
    EXPECT_TRUE(first.bullet);
    EXPECT_EQ(first.spaceBefore, 0);
    EXPECT_TRUE(second.bullet);
    EXPECT_GT(second.spaceBefore, 0) << "the typed paragraph is set closer than the slide sets it";
    EXPECT_TRUE(last.listed);
    EXPECT_FALSE(last.bullet) << "the empty paragraph shows a bullet";
    m_view->EndTextEdit();
    TestPumpMessages();
    ASSERT_EQ(body->GetText()->GetString(), u"First\rSecond\r");

    // Edited again, the text is laid out from the slide's formats: as it was typed.
    ASSERT_TRUE(m_view->BeginTextEdit(body));
    const Shown again = shownAt(6), lastAgain = shownAt(13);
    EXPECT_EQ(again.spaceBefore, second.spaceBefore);
    EXPECT_TRUE(lastAgain.listed) << "the empty last paragraph left the list";
    EXPECT_FALSE(lastAgain.bullet);
    EXPECT_EQ(lastAgain.size, shownAt(0).size) << "the empty last paragraph is not in the list's size";
    // Typed into, it shows its bullet.
    TestInputKeyPress(VK_END);
    TestInputKey(VK_CONTROL, TRUE);
    TestInputKeyPress(VK_END);
    TestInputKey(VK_CONTROL, FALSE);
    TestPumpMessages();
    Type(u"x");
    const Shown typed = shownAt(13);
    EXPECT_TRUE(typed.bullet);
    EXPECT_EQ(typed.size, shownAt(0).size);
    EXPECT_EQ(typed.spaceBefore, second.spaceBefore);
}

TEST_F(SlideTextEditing, ZoomAndScrollingMoveTheEditorWithItsObject)
{
    ASSERT_TRUE(m_view->BeginTextEdit(m_title));
    ASSERT_TRUE(m_view->TextEditor());
    struct Step {
        const char* what;
        float zoom;
        UINT scroll; // 0: none
    };
    const Step steps[] = {{"100 %", 1.0f, 0}, {"200 %", 2.0f, 0}, {"scrolled right", 2.0f, SB_LINERIGHT},
                          {"scrolled down", 2.0f, SB_PAGEDOWN}, {"50 %", 0.5f, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        m_view->SetZoom(s.zoom, false);
        if (s.scroll == SB_LINERIGHT)
            m_view->SendMessage(WM_HSCROLL, MAKEWPARAM(s.scroll, 0), 0);
        else if (s.scroll)
            m_view->SendMessage(WM_VSCROLL, MAKEWPARAM(s.scroll, 0), 0);
        TestPumpMessages();
        ASSERT_TRUE(m_view->TextEditor());
        // The editor stands in the text area as the title's anchor places its text.
        const RECT r = EditorRect();
        const POINT expected = TitleTextTopLeft();
        EXPECT_NEAR(r.left, expected.x, 2);
        CPRectF box{};
        m_title->GetBoundingRect(box);
        const LONG top = Client(box.left, box.top + 3.6f).y, bottom = Client(box.left, box.bottom - 3.6f).y;
        switch (m_title->GetVerticalAnchor()) {
        case 1:
            EXPECT_NEAR((r.top + r.bottom) / 2, (top + bottom) / 2, 3);
            break;
        case 2:
            EXPECT_NEAR(r.bottom, bottom, 3);
            break;
        default:
            EXPECT_NEAR(r.top, top, 3);
        }
    }
    // The editor stays open through all of it and nothing was written.
    EXPECT_EQ(m_doc->UndoStack().UndoCount(), 0u);
}

TEST_F(SlideTextEditing, AnotherSlideEndsEditingAndKeepsTheText)
{
    ASSERT_TRUE(m_doc->NewSlideCommand());
    m_doc->GoToFirstSlide();
    TestPumpMessages();
    ASSERT_EQ(m_doc->GetSelection()->GetCurrentSlide(), m_slide);
    m_doc->UndoStack().Clear();
    m_view->SetFocus();
    Type(u"One");
    ASSERT_TRUE(m_view->TextEditor());
    m_doc->GoToNextSlide();
    TestPumpMessages();
    EXPECT_EQ(m_view->TextEditor(), nullptr);
    EXPECT_EQ(TitleText(), u"One");
    EXPECT_EQ(m_doc->UndoStack().UndoCount(), 1u);
}

TEST_F(SlideTextEditing, ObjectsWithoutTextAreNotTheSites)
{
    // Without the site nothing activates; with it, an object of no text kind is refused.
    CPSlideView::SetObjectActivator(nullptr);
    EXPECT_EQ(m_view->ActivateObject(m_title, nullptr, 0), -1);
    qvshow::ui::InstallSlideTextEditing();
    const CPRectF box{100, 100, 300, 100};
    CPSlideObject* line = m_slide->NewObject(20, &box);
    ASSERT_TRUE(line);
    EXPECT_EQ(int(line->Current()), int(CPImplKind::Line));
    EXPECT_EQ(m_view->ActivateObject(line, nullptr, 0), -1);
    EXPECT_EQ(m_view->TextEditor(), nullptr);
    EXPECT_EQ(m_view->ActivateObject(m_title, nullptr, 0), 0);
    EXPECT_TRUE(m_view->TextEditor());
}

TEST_F(SlideTextEditing, AnEditRequestOpensTheEditorAndAHiddenViewEndsIt)
{
    m_doc->Notify(4, reinterpret_cast<LPARAM>(m_title));
    TestPumpMessages();
    ASSERT_TRUE(m_view->TextEditor());
    EXPECT_EQ(m_view->TextEditor()->Object(), m_title);
    Type(u"Q3");
    // Another tab hides the view: editing ends and the text is kept as one step.
    m_view->ShowWindow(SW_HIDE);
    TestPumpMessages();
    EXPECT_EQ(m_view->TextEditor(), nullptr);
    EXPECT_EQ(TitleText(), u"Q3");
    EXPECT_EQ(m_doc->UndoStack().UndoCount(), 1u);
}

// Control+A selects every paragraph of the text, typed or stored, and the next key replaces them.
TEST_F(SlideTextEditing, ControlASelectsTheWholeTextBeingEdited)
{
    const CPRectF box{100, 300, 500, 420};
    for (const std::u16string& stored : {std::u16string(), std::u16string(u"Toward a\rBenchmark\rfor Analysis")}) {
        SCOPED_TRACE(qvwin::ToUtf8(stored));
        CPSlideObject* shape = m_slide->NewObject(1, &box);
        ASSERT_TRUE(shape && shape->EnsureText());
        shape->GetText()->MarkShapeText(1);
        if (!stored.empty())
            shape->GetText()->StoreText(stored);
        ASSERT_TRUE(m_view->BeginTextEdit(shape));
        CPTextEdit* edit = m_view->TextEditor();
        ASSERT_TRUE(edit);
        if (stored.empty())
            Type(u"Plan ahead");
        const std::u16string text = edit->GetPlainText();
        TestInputKey(VK_CONTROL, TRUE);
        TestInputKeyPress('A');
        TestInputKey(VK_CONTROL, FALSE);
        TestPumpMessages();
        ASSERT_EQ(m_view->TextEditor(), edit);
        CHARRANGE all{};
        edit->SendMessage(EM_EXGETSEL, 0, LPARAM(&all));
        EXPECT_EQ(all.cpMin, 0);
        EXPECT_GE(all.cpMax, LONG(text.size())) << "the whole text, not its first character";
        EXPECT_EQ(edit->GetPlainText(), text) << "the shortcut types nothing";
        Type(u"X");
        EXPECT_EQ(edit->GetPlainText(), u"X");
        m_view->EndTextEdit();
    }
}

// Ctrl+A on the slide, with no text being edited, selects the slide's objects; its character
// does not start editing the title (where it left the title's first character selected).
TEST_F(SlideTextEditing, ControlAOnTheSlideSelectsItsObjectsAndEditsNothing)
{
    m_doc->GetSelection()->SelectObject(m_title, 0xF0000004);
    ASSERT_EQ(::GetFocus(), m_view->m_hWnd);
    TestInputKey(VK_CONTROL, TRUE);
    TestInputKeyPress('A');
    TestInputKey(VK_CONTROL, FALSE);
    TestPumpMessages();
    EXPECT_EQ(m_view->TextEditor(), nullptr) << "the shortcut's character typed into the title";
    EXPECT_EQ(m_doc->GetSelection()->GetObjectCount(), int(m_slide->ObjectsInZOrder().size()));
    // A typed character still goes into the title.
    m_doc->GetSelection()->SelectObject(m_title, 0xF0000004);
    Type(u"Q");
    ASSERT_NE(m_view->TextEditor(), nullptr);
    EXPECT_EQ(m_view->TextEditor()->GetPlainText(), u"Q");
}
