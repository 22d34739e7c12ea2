// The in-place text editor driven through the window layer's input: typing, its own undo, and
// the edit handed to the document as one undo step.
#include "apps/qvshow/text/TextEdit.h"

#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/doc/tests/ShowTestEnv.h"
#include "apps/qvshow/text/Text.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"

namespace {

class InPlaceEditor : public qvshowtest::ShowTest {
protected:
    void SetUp() override
    {
        ShowTest::SetUp();
        TestInputResetForTesting();
        doc = NewDoc();
        slide = doc->Slides()->GetFirst().get();
        const CPRectF box{100, 100, 400, 200};
        object = slide->NewObject(202, &box);
        ASSERT_TRUE(object && object->GetText());
        object->GetText()->StoreText(u"Hello");
        doc->UndoStack().Clear();
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), u"slide", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800,
                                    600, nullptr, nullptr));
    }
    void TearDown() override
    {
        edit.reset();
        if (parent.GetSafeHwnd())
            parent.DestroyWindow();
        doc.reset();
        ShowTest::TearDown();
    }
    // Starts editing with the caret at the end of the text.
    void Begin()
    {
        edit = CPTextEdit::MakeTextEdit(1.0f, &parent);
        ASSERT_TRUE(edit);
        ASSERT_TRUE(edit->BeginEdit(object));
        SetFocus(edit->GetSafeHwnd());
        CHARRANGE end{5, 5};
        LRESULT r = 0;
        edit->Services()->TxSendMessage(EM_EXSETSEL, 0, LPARAM(&end), &r);
    }
    void Command(UINT id)
    {
        SendMessageW(edit->GetSafeHwnd(), WM_COMMAND, id, 0);
        TestPumpMessages();
    }

    Doc doc;
    CPSlide* slide = nullptr;
    CPSlideObject* object = nullptr;
    CWnd parent;
    std::unique_ptr<CPTextEdit> edit;
};

} // namespace

TEST_F(InPlaceEditor, SitsOverTheTextAreaInsideTheInsets)
{
    const UINT id = CPTextEdit::NextChildIdForTesting();
    Begin();
    EXPECT_EQ(UINT(GetDlgCtrlID(edit->GetSafeHwnd())), id);
    const RECT r = edit->TextRect();
    // The default insets: 7.2 points left and right, 3.6 top and bottom.
    EXPECT_EQ(r.left, 107);
    EXPECT_EQ(r.top, 104);
    EXPECT_EQ(r.right, 393);
    EXPECT_EQ(r.bottom, 196);
    EXPECT_EQ(edit->GetPlainText(), u"Hello");
    // A second BeginEdit while the window exists is refused.
    EXPECT_FALSE(edit->BeginEdit(object));
}

// In an ellipse the editor opens over the ellipse's text rectangle, where its text is drawn.
TEST_F(InPlaceEditor, InAnEllipseSitsInsideItsTextRectangle)
{
    object->SetShapeTypeWithUndo(3);
    ASSERT_EQ(object->GetShapeType(), 3);
    Begin();
    const RECT r = edit->TextRect();
    // The inscribed box of the 300 x 100 ellipse (14.6 % in on each side), less the insets.
    EXPECT_NEAR(r.left, 151, 1);
    EXPECT_NEAR(r.top, 118, 1);
    EXPECT_NEAR(r.right, 349, 1);
    EXPECT_NEAR(r.bottom, 182, 1);
}

// Editing starts with the text where the slide drew it: the window is as tall as the text's
// last drawing and stands in the text area by the object's anchor (it filled the whole area, so
// a centred or bottom-anchored text jumped to the area's top).
TEST_F(InPlaceEditor, StandsWhereTheSlideDrewTheTextByItsAnchor)
{
    const struct {
        int anchor;
        LONG top; // the window's top in the text area (104..196) for a text 30 points tall
    } cases[] = {
        {0, 104},
        {1, 104 + (92 - 30) / 2},
        {2, 196 - 30},
    };
    for (const auto& c : cases) {
        object->SetVerticalAnchor(c.anchor);
        object->GetText()->measuredWidth = 286;
        object->GetText()->measuredHeight = 30;
        edit = CPTextEdit::MakeTextEdit(1.0f, &parent);
        ASSERT_TRUE(edit && edit->BeginEdit(object));
        RECT window{};
        GetWindowRect(edit->GetSafeHwnd(), &window);
        MapWindowPoints(nullptr, parent.GetSafeHwnd(), reinterpret_cast<POINT*>(&window), 2);
        // The first line's settle moves it by at most a fifth of its size.
        EXPECT_NEAR(window.top, c.top, 5) << "anchor " << c.anchor;
        EXPECT_NEAR(window.bottom - window.top, 30, 1) << "anchor " << c.anchor;
        edit.reset();
    }
    // A text the slide has not drawn fills the area.
    object->GetText()->measuredWidth = object->GetText()->measuredHeight = -1;
    object->SetVerticalAnchor(2);
    edit = CPTextEdit::MakeTextEdit(1.0f, &parent);
    ASSERT_TRUE(edit && edit->BeginEdit(object));
    RECT window{};
    GetWindowRect(edit->GetSafeHwnd(), &window);
    EXPECT_NEAR(window.bottom - window.top, 92, 1);
}

// A text taller than its window starts with its first line at the window's top: setting its
// formats walked the selection to its end, and the window stayed scrolled after it.
TEST_F(InPlaceEditor, ATextTallerThanItsWindowStartsAtItsFirstLine)
{
    std::u16string lines = u"first";
    for (int i = 0; i < 20; ++i)
        lines += u"\rline";
    object->GetText()->StoreText(lines);
    object->GetText()->SetTextType(2); // a kind whose window keeps its size
    edit = CPTextEdit::MakeTextEdit(1.0f, &parent);
    ASSERT_TRUE(edit && edit->BeginEdit(object));
    POINT scroll{-1, -1};
    LRESULT r = 0;
    edit->Services()->TxSendMessage(EM_GETSCROLLPOS, 0, LPARAM(&scroll), &r);
    EXPECT_EQ(scroll.y, 0);
    POINTL first{};
    edit->Services()->TxSendMessage(EM_POSFROMCHAR, WPARAM(&first), 0, &r);
    EXPECT_EQ(first.y, 0);
}

TEST_F(InPlaceEditor, TypedCharactersUndoAndRedoAsOneStep)
{
    Begin();
    TestInputText(u"abc");
    TestPumpMessages();
    EXPECT_EQ(edit->GetPlainText(), u"Helloabc");
    Command(57643); // undo
    EXPECT_EQ(edit->GetPlainText(), u"Hello");
    Command(57643); // nothing more to undo
    EXPECT_EQ(edit->GetPlainText(), u"Hello");
    Command(57644); // redo
    EXPECT_EQ(edit->GetPlainText(), u"Helloabc");
    // The document sees nothing until editing ends.
    EXPECT_EQ(object->GetText()->GetString(), u"Hello");
    EXPECT_EQ(doc->UndoStack().UndoCount(), 0u);
}

TEST_F(InPlaceEditor, EndingTheEditGivesTheDocumentOneUndoStep)
{
    Begin();
    TestInputText(u"xyz");
    TestInputKeyPress(VK_BACK);
    TestPumpMessages();
    EXPECT_EQ(edit->GetPlainText(), u"Helloxy");
    // Escape ends editing; the window goes and the text is written back.
    TestInputKeyPress(VK_ESCAPE);
    TestPumpMessages();
    EXPECT_FALSE(IsWindow(edit->GetSafeHwnd()));
    EXPECT_EQ(object->GetText()->GetString(), u"Helloxy");
    EXPECT_EQ(doc->UndoStack().UndoCount(), 1u);
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(object->GetText()->GetString(), u"Hello");
    ASSERT_TRUE(doc->Redo());
    EXPECT_EQ(object->GetText()->GetString(), u"Helloxy");
}

TEST_F(InPlaceEditor, AnUnchangedTextLeavesNoUndoStep)
{
    Begin();
    TestInputKeyPress(VK_LEFT);
    TestPumpMessages();
    edit->DestroyWindow();
    EXPECT_EQ(object->GetText()->GetString(), u"Hello");
    EXPECT_EQ(doc->UndoStack().UndoCount(), 0u);
}

TEST_F(InPlaceEditor, BoldOnAnEmptySelectionFormatsTheParagraphAroundTheCaret)
{
    object->GetText()->StoreText(u"One\rTwo");
    Begin();
    CHARRANGE caret{5, 5}; // inside "Two"
    LRESULT r = 0;
    edit->Services()->TxSendMessage(EM_EXSETSEL, 0, LPARAM(&caret), &r);
    CPTextEditCharFormatInfo info{};
    info.hdr = NMHDR{edit->GetSafeHwnd(), kTextEditNotifyFrom, kTextEditSetCharFormat};
    info.format.cbSize = sizeof info.format;
    info.format.dwMask = CFM_BOLD;
    info.format.dwEffects = CFE_BOLD;
    EXPECT_EQ(SendMessageW(edit->GetSafeHwnd(), WM_NOTIFY, kTextEditNotifyFrom, LPARAM(&info)), 1);
    EXPECT_TRUE(info.format.dwEffects & CFE_BOLD);
    CHARRANGE now{};
    edit->Services()->TxSendMessage(EM_EXGETSEL, 0, LPARAM(&now), &r);
    EXPECT_EQ(now.cpMin, 5);
    EXPECT_EQ(now.cpMax, 5);
    edit->DestroyWindow();
    // "Two" is bold, "One" is not.
    bool twoBold = false, oneBold = false;
    for (const CharRun& run : object->GetText()->CharRuns()) {
        const bool bold = run.format.style & kStyleBold;
        twoBold = twoBold || (bold && run.start <= 4 && run.end >= 7);
        oneBold = oneBold || (bold && run.start < 3);
    }
    EXPECT_TRUE(twoBold);
    EXPECT_FALSE(oneBold);
    EXPECT_EQ(doc->UndoStack().UndoCount(), 1u);
}

TEST_F(InPlaceEditor, ChangingCaseIsOneStepOfTheEditorAndOfTheDocument)
{
    Begin();
    TestInputText(u" you");
    TestPumpMessages();
    CPTextEditValueInfo info{};
    info.hdr = NMHDR{edit->GetSafeHwnd(), kTextEditNotifyFrom, kTextEditChangeCase};
    info.value = CPText::kUpperCase;
    EXPECT_EQ(SendMessageW(edit->GetSafeHwnd(), WM_NOTIFY, kTextEditNotifyFrom, LPARAM(&info)), 1);
    EXPECT_EQ(edit->GetPlainText(), u"HELLO YOU");
    EXPECT_EQ(object->GetText()->GetString(), u"HELLO YOU");
    // The typing was committed first (one step), then the case (another).
    EXPECT_EQ(doc->UndoStack().UndoCount(), 2u);
    Command(57643);
    EXPECT_EQ(edit->GetPlainText(), u"Hello you");
    EXPECT_EQ(object->GetText()->GetString(), u"Hello you");
    Command(57644);
    EXPECT_EQ(object->GetText()->GetString(), u"HELLO YOU");
    // A case command outside the five is refused.
    info.value = 42100;
    EXPECT_EQ(SendMessageW(edit->GetSafeHwnd(), WM_NOTIFY, kTextEditNotifyFrom, LPARAM(&info)), 0);
}

TEST_F(InPlaceEditor, TheWindowFollowsItsTextAsTheKindAllows)
{
    const struct {
        int textType;
        bool grows;
    } cases[] = {
        {4, true},  // a text box grows with its lines
        {2, false}, // notes keep their size
    };
    for (const auto& c : cases) {
        object->GetText()->SetTextType(c.textType);
        Begin();
        RECT before{};
        GetWindowRect(edit->GetSafeHwnd(), &before);
        std::u16string lines;
        for (int i = 0; i < 12; ++i)
            lines += u"\rline";
        TestInputText(lines);
        TestPumpMessages();
        RECT after{};
        GetWindowRect(edit->GetSafeHwnd(), &after);
        EXPECT_EQ(after.bottom - after.top > before.bottom - before.top, c.grows) << "type " << c.textType;
        EXPECT_EQ(after.top, before.top) << "anchored at the top";
        // Editing marked the document changed.
        EXPECT_TRUE(doc->IsModified());
        edit.reset();
        object->GetText()->StoreText(u"Hello");
        doc->SetModifiedFlag(FALSE);
    }
}

TEST_F(InPlaceEditor, TheSelectionStoresTheOpenEditorsTextAndSelectsRanges)
{
    Begin();
    EXPECT_EQ(object->TextEditor(), edit.get());
    TestInputText(u"!!");
    TestPumpMessages();
    // A save or a show asks the selection to store what the open editors hold.
    doc->GetSelection()->SelectObject(object, 4);
    doc->GetSelection()->CommitTextEdits();
    EXPECT_EQ(object->GetText()->GetString(), u"Hello!!");
    EXPECT_TRUE(IsWindow(edit->GetSafeHwnd())) << "editing goes on";
    // Characters 1 to 3 inclusive.
    object->SelectText(1, 3);
    CHARRANGE range{};
    SendMessageW(edit->GetSafeHwnd(), EM_EXGETSEL, 0, LPARAM(&range));
    EXPECT_EQ(range.cpMin, 1);
    EXPECT_EQ(range.cpMax, 4);
    edit->DestroyWindow();
    EXPECT_EQ(object->TextEditor(), nullptr);
    // Without an editor both do nothing.
    object->SelectText(0, 1);
    object->SaveEditorText();
    EXPECT_EQ(object->GetText()->GetString(), u"Hello!!");
}

// A double click on a word selects it and leaves the editor taking the keys: what is typed
// replaces the word (a modal menu came up at the release and the word was not selected).
TEST_F(InPlaceEditor, ADoubleClickSelectsTheWordAndTypingReplacesIt)
{
    object->GetText()->StoreText(u"Hello world");
    Begin();
    const HWND w = edit->GetSafeHwnd();
    // Inside "world": the second word's middle, from the text's own layout.
    RECT client{};
    ::GetClientRect(w, &client);
    LRESULT r = 0;
    POINTL at{};
    edit->Services()->TxSendMessage(EM_POSFROMCHAR, WPARAM(&at), 8, &r);
    const int x = int(at.x) + 2, y = int(at.y) + 5;
    for (const auto& [message, keys] : {std::pair{UINT(WM_LBUTTONDOWN), MK_LBUTTON}, {UINT(WM_LBUTTONUP), 0},
                                        {UINT(WM_LBUTTONDBLCLK), MK_LBUTTON}, {UINT(WM_LBUTTONUP), 0}})
        ::SendMessageW(w, message, WPARAM(keys), MAKELPARAM(x, y));
    TestPumpMessages();
    CHARRANGE sel{};
    edit->Services()->TxSendMessage(EM_EXGETSEL, 0, LPARAM(&sel), &r);
    EXPECT_EQ(sel.cpMin, 6);
    EXPECT_GE(sel.cpMax, 11);
    TestInputText(u"there");
    TestPumpMessages();
    EXPECT_EQ(edit->GetPlainText(), u"Hello there");
}
