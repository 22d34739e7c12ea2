// The bullets and numbering sheet of the view (its command and a double click on a list label)
// and the frame-delete command, answered through the scripted modal loop.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/fields/Image.h"
#include "apps/qvwrite/fields/PageFX.h"
#include "apps/qvwrite/fields/ListLabel.h"
#include "apps/qvwrite/formats/GListFormat.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include "platform/user/TestInput.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr UINT CmdBulletsNumbering = 38537, CmdNumberingPage = 39046, CmdBullets = 38538, CmdNumbers = 38546;
constexpr UINT CmdFrameDelete = 38676, CmdUndo = 57643, CmdRedo = 57644;
// Title by which each scripted answer picks its dialog; SheetOpened looks for the same title, in
// quotes, in the headless log.
constexpr const char16_t* Sheet = u"Text Properties";
// The bullets page's preset buttons: the second built-in list and "none".
constexpr int SecondPreset = 55127, NoBulletsPreset = 55133;
// The numbering page's list of numbered styles, and its "no numbering" button.
constexpr int NumberedStyles = 55214, NoNumbering = 55335;

// Runs the whole application with one new document of four short paragraphs. The tests send real
// command and mouse messages to its view, then read the result from the body and the undo stack.
class ViewBulletsFrames : public qvwtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        TestInputResetForTesting();
        // A new view takes the last zoom of the process; the drags below count pixels at 100 %.
        CWView::ResetLastZoomForTesting();
        BOOL started = FALSE;
        app = Start({}, &started);
        ASSERT_TRUE(started);
        view = GetActiveWView();
        ASSERT_NE(view, nullptr);
        doc = view->GetWDocument();
        body = doc->GetMainBody();
        // The text below arrives as keyboard input, so the view takes the focus first.
        view->SetFocus();
        // Three paragraph marks make four paragraphs, numbered 0 to 3: "one" starts at 0, "two" at
        // 4, "three" at 8 and "four" at 14. Labels and fields added later shift these positions,
        // hence the calls to ParagraphStart.
        TestInputText(u"one\rtwo\rthree\rfour");
        TestPumpMessages();
        // Drops what start-up logged, so that SheetOpened sees only what the test itself causes.
        HeadlessLogTakeForTesting();
    }
    void TearDown() override
    {
        // Answers left over from a test that stopped early must not reach a dialog shown while the
        // application closes.
        HeadlessScriptSetForTesting({});
        TestInputResetForTesting();
        // TearDown also runs after a SetUp that stopped at an assertion, so app may still be null.
        if (app)
            Finish(*app);
        AppFixture::TearDown();
    }
    void Command(UINT id)
    {
        // SendMessage returns only when the command is done, including any modal sheet it runs.
        // The script must therefore be set before this call; the pump afterwards handles what the
        // command posted.
        view->SendMessage(WM_COMMAND, id, 0);
        TestPumpMessages();
    }
    // A label is a field at the paragraph's first position. Null means the paragraph has none,
    // which StyleOf turns into -1.
    GList* Label(int para) const { return static_cast<GList*>(body->GetListFieldAt(body->ParagraphStart(para))); }
    int StyleOf(int para) const { return Label(para) ? Label(para)->m_nListStyle : -1; }
    void SelectParagraphs(int first, int last)
    {
        // Ends just before the mark that closes the last paragraph: on the plain text, (0, 2)
        // selects 0 to 13, "one\rtwo\rthree". It reads the start of paragraph last + 1, so a
        // paragraph has to follow the last one selected.
        body->SetSelection(body->ParagraphStart(first), body->ParagraphStart(last + 1) - 1);
    }
    // The selected text without list labels.
    std::u16string Selected() const
    {
        // selStart lies after selEnd when the selection was made backwards, so the two are put in
        // order first.
        std::u16string text =
            body->GetTextRange(std::min(body->selStart, body->selEnd), std::max(body->selStart, body->selEnd));
        // Each label takes up one character of the text, so a bulleted "one" reads as "\x1one".
        // Without these the same expected text serves with and without a list.
        std::erase(text, u'\x1');
        return text;
    }
    int Steps() const { return doc->undoStack->GetUndoCount(); }
    bool SheetOpened()
    {
        // Taking the log also empties it, so each call answers only for the time since the
        // previous one.
        for (const std::u16string& line : HeadlessLogTakeForTesting())
            if (line.find(std::u16string(u"\"") + Sheet + u"\"") != std::u16string::npos)
                return true;
        return false;
    }
    // The client point of a text position, halfway down its line.
    POINT PointOf(int pos)
    {
        int x = 0, y = 0;
        SIZE size{};
        view->GetCaretRect(body, pos, x, y, &size);
        view->DocToDevice(x, y);
        // The caret position was converted in place, but size.cy is still in document units and is
        // converted here before it is halved. Two pixels to the right put the point inside the
        // character at pos instead of on its edge.
        return POINT{x + 2, y + view->ToDevice(size.cy, FALSE) / 2};
    }
    // The fixture owns only the application; view, doc and body point to objects it never deletes
    // and are not to be used after Finish.
    std::unique_ptr<CWApp> app;
    CWView* view = nullptr;
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

} // namespace

TEST_F(ViewBulletsFrames, TheSheetPutsListsOnAndTakesThemOffAsOneStep)
{
    // The first numbered style of the numbering page's list.
    int numbered = -1;
    for (size_t i = 0; i < doc->listStyles.size() && numbered < 0; ++i)
        if (!doc->listStyles[i].value.IsPlainBullets())
            numbered = int(i);
    ASSERT_GE(numbered, 0);
    // A copy, since the sheet can add entries to listStyles while it is open and a reference could
    // then dangle.
    const std::u16string numberedName = doc->listStyles[size_t(numbered)].name;

    struct Case {
        const char* what;
        UINT command;
        int startStyle; // the list on paragraphs 0-2 before (-1: none, 0: bullets, 6: numbers)
        // One entry per answer, in order: the dialog's title, the button to press and the controls
        // to fill in before it. A preset button leaves the sheet open, so those cases need a
        // second answer with OK.
        std::vector<HeadlessAnswer> script;
        int styleAfter; // of paragraphs 0-2 (-1: no labels)
    };
    const Case cases[] = {
        {"a bullet preset on plain paragraphs", CmdBulletsNumbering, -1,
         {{Sheet, SecondPreset, {}}, {Sheet, IDOK, {}}}, 1},
        {"no bullets on bulleted paragraphs", CmdBulletsNumbering, 0,
         {{Sheet, NoBulletsPreset, {}}, {Sheet, IDOK, {}}}, -1},
        {"a numbered list over bullets", CmdNumberingPage, 0,
         {{Sheet, IDOK, {{NumberedStyles, numberedName}}}}, numbered},
        {"another bullet preset over bullets", CmdBulletsNumbering, 0,
         {{Sheet, SecondPreset, {}}, {Sheet, IDOK, {}}}, 1},
        {"no numbering and no bullets on numbered paragraphs", CmdNumberingPage, 6,
         {{Sheet, NoNumbering, {}}, {Sheet, IDOK, {}}}, -1},
    };
    // Undo depth after the typing alone; each case is undone back to this level.
    const int typed = Steps();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectParagraphs(0, 2);
        if (c.startStyle >= 0)
            Command(c.startStyle == 0 ? CmdBullets : CmdNumbers);
        ASSERT_EQ(StyleOf(1), c.startStyle);
        // Counted after the starting list went on, because that command records a step of its own.
        const int steps = Steps();
        HeadlessScriptSetForTesting(c.script);
        Command(c.command);
        EXPECT_TRUE(SheetOpened());
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(StyleOf(p), c.styleAfter) << p;
        EXPECT_EQ(StyleOf(3), -1) << "the paragraph after the selection";
        EXPECT_EQ(Selected(), u"one\rtwo\rthree") << "the selection keeps its text";
        EXPECT_EQ(Steps(), steps + 1) << "one undo step";
        // The single undo must restore the list from before the sheet, not just remove the new
        // one: for "a numbered list over bullets" the style goes from numbered back to 0, and redo
        // makes it numbered again.
        Command(CmdUndo);
        EXPECT_EQ(StyleOf(1), c.startStyle);
        Command(CmdRedo);
        EXPECT_EQ(StyleOf(1), c.styleAfter);
        // Back to plain paragraphs for the next case.
        while (Steps() > typed)
            Command(CmdUndo);
        ASSERT_EQ(StyleOf(0), -1);
    }
}

TEST_F(ViewBulletsFrames, CancelChangesNothingAndRecordsNothing)
{
    SelectParagraphs(0, 1);
    Command(CmdBullets);
    const int steps = Steps();
    const auto styles = doc->listStyles.size();
    // Presses a preset before cancelling, so there is a pending change in the sheet that Cancel
    // has to throw away.
    HeadlessScriptSetForTesting({{Sheet, NoBulletsPreset, {}}, {Sheet, IDCANCEL, {}}});
    Command(CmdBulletsNumbering);
    EXPECT_TRUE(SheetOpened());
    EXPECT_EQ(StyleOf(0), 0);
    EXPECT_EQ(StyleOf(1), 0);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(doc->listStyles.size(), styles) << "the numbering page's working entry is gone";
}

TEST_F(ViewBulletsFrames, ADoubleClickOnAListLabelOpensTheSheet)
{
    // With only a caret, the bullets go to this one paragraph; paragraph 0 stays plain and later
    // shows that the sheet did not spread either.
    body->SetCaret(body->ParagraphStart(1));
    Command(CmdBullets);
    ASSERT_EQ(StyleOf(1), 0);
    HeadlessScriptSetForTesting({{Sheet, SecondPreset, {}}, {Sheet, IDOK, {}}});
    // The paragraph's start is the position of the label itself, so the point falls on the label
    // and not on the word after it.
    const POINT p = PointOf(body->ParagraphStart(1));
    // Two press and release pairs at one point make up the double click; no double-click message
    // is sent directly.
    for (UINT msg : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP})
        TestInputMouseAt(view->m_hWnd, msg, p.x, p.y);
    TestPumpMessages();
    EXPECT_TRUE(SheetOpened());
    EXPECT_EQ(StyleOf(1), 1);
    EXPECT_EQ(StyleOf(0), -1);

    // A double click on a word still selects the word and opens nothing.
    const POINT word = PointOf(body->ParagraphStart(3) + 1);
    for (UINT msg : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP})
        TestInputMouseAt(view->m_hWnd, msg, word.x, word.y);
    TestPumpMessages();
    // The earlier SheetOpened emptied the log, so a sheet found here could only come from the
    // click on the word.
    EXPECT_FALSE(SheetOpened());
    EXPECT_EQ(Selected(), u"four");
}

TEST_F(ViewBulletsFrames, FrameDeleteRemovesTheCaretsFrameAsOneStep)
{
    CFrame* frame = doc->InsertTextFrame(body, 0, 1000, 500, 3000, 1500);
    doc->LockLayout(1);
    ASSERT_NE(frame, nullptr);
    CTextBody* content = frame->contentBody;
    content->InsertText(0, u"inside", nullptr, FALSE);

    // Outside a frame the command does nothing.
    const int before = Steps();
    Command(CmdFrameDelete);
    EXPECT_EQ(body->anchoredFrames.GetCount(), 1);
    EXPECT_EQ(Steps(), before);

    // The command acts on the frame whose text holds the caret, so the frame's body has to become
    // the active one first.
    view->SetActiveTextBody(content);
    content->SetCaret(2);
    Command(CmdFrameDelete);
    EXPECT_EQ(body->anchoredFrames.GetCount(), 0);
    EXPECT_EQ(view->GetCaretBody(), body) << "the caret is back in the anchoring text";
    EXPECT_EQ(Steps(), before + 1);
    EXPECT_TRUE(doc->IsModified());

    Command(CmdUndo);
    ASSERT_EQ(body->anchoredFrames.GetCount(), 1);
    // Undo puts back the same object, not a copy. The test goes on using frame and content after
    // the deletion, which relies on the undo step keeping both alive.
    EXPECT_EQ(body->anchoredFrames[0], frame);
    EXPECT_EQ(content->GetTextBetween(0, 6), u"inside");
    Command(CmdRedo);
    EXPECT_EQ(body->anchoredFrames.GetCount(), 0);
    EXPECT_EQ(view->GetCaretBody(), body);
}

TEST_F(ViewBulletsFrames, DraggingAPicturesHandleResizesItAsOneStep)
{
    // A picture of 20 x 10 mm in the second paragraph.
    const int at = body->ParagraphStart(1) + 1;
    auto* picture = new GImage(at, body);
    picture->SetSize(200, 100);
    body->InsertField(picture, TRUE);
    // Puts the caret away from the picture, so that finding it at the picture later proves the
    // drag moved it there.
    body->SetCaret(0);
    // The field was inserted directly into the body, past the view's commands, so the view is told
    // of the edit before the picture's rectangle is measured.
    view->AfterEdit(view->GetPageCount());
    TestPumpMessages();

    const int steps = Steps();
    const CRect box = view->GetInlineObjectDeviceRect(body, at);
    ASSERT_GT(box.Width(), 10);
    // The bottom-right handle (inside the corner), pulled 38 pixels (10 mm at 100 %) right and
    // 19 down.
    const CPoint handle(box.right - 2, box.bottom - 2);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONDOWN, handle.x, handle.y);
    TestInputMouseAt(view->m_hWnd, WM_MOUSEMOVE, handle.x + 38, handle.y + 19);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, handle.x + 38, handle.y + 19);
    TestPumpMessages();
    // Sizes are in tenths of a millimetre: 200 + 100 for the 38 pixels. One pixel is about 2.6
    // tenths, hence the tolerance of 3.
    EXPECT_NEAR(picture->m_nWidth, 300, 3);
    EXPECT_NEAR(picture->m_nHeight, 150, 3);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(body->caretPos, at);
    Command(CmdUndo);
    // Exact this time, because undo restores the stored size and nothing is measured in pixels.
    EXPECT_EQ(picture->m_nWidth, 200);
    EXPECT_EQ(picture->m_nHeight, 100);
    Command(CmdRedo);
    EXPECT_NEAR(picture->m_nWidth, 300, 3);

    // Far wider than the paragraph (the window is wide): held to its width less 1 mm.
    const CRect wide = view->GetInlineObjectDeviceRect(body, at);
    CRect client;
    view->GetClientRect(&client);
    // The pointer has to stay inside the window for the whole drag, so the limit tested is the
    // paragraph's and not the window's.
    ASSERT_LT(wide.right + 900, client.right);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONDOWN, wide.right - 2, wide.bottom - 2);
    TestInputMouseAt(view->m_hWnd, WM_MOUSEMOVE, wide.right + 900, wide.bottom - 2);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, wide.right + 900, wide.bottom - 2);
    TestPumpMessages();
    const int line = body->FindLineAt(at);
    EXPECT_LE(picture->m_nWidth, body->GetLineWidth(line, body->FindParagraphAt(at)) - 10);
    // Shows that the drag was cut back to the limit and not ignored, which would have left about
    // 300.
    EXPECT_GT(picture->m_nWidth, 1000);
}

// The picture's first drag repeated on another kind of field. Start size and pixels are the same,
// so the result must again be 300 x 150.
TEST_F(ViewBulletsFrames, DraggingAPageEffectsHandleResizesItAsOneStep)
{
    const int at = body->ParagraphStart(1) + 1;
    auto* effect = new GPageFX(at, body);
    effect->m_fx.SetText(CString(u"Wave"));
    effect->SetSize(200, 100);
    body->InsertField(effect, TRUE);
    body->SetCaret(0);
    view->AfterEdit(view->GetPageCount());
    TestPumpMessages();

    const int steps = Steps();
    const CRect box = view->GetInlineObjectDeviceRect(body, at);
    ASSERT_GT(box.Width(), 10);
    // A rectangle's right and bottom edges lie just outside it, so the point is moved two pixels
    // in to hit the handle.
    const CPoint handle(box.right - 2, box.bottom - 2);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONDOWN, handle.x, handle.y);
    TestInputMouseAt(view->m_hWnd, WM_MOUSEMOVE, handle.x + 38, handle.y + 19);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, handle.x + 38, handle.y + 19);
    TestPumpMessages();
    EXPECT_NEAR(effect->m_nWidth, 300, 3);
    EXPECT_NEAR(effect->m_nHeight, 150, 3);
    EXPECT_EQ(Steps(), steps + 1);
    Command(CmdUndo);
    EXPECT_EQ(effect->m_nWidth, 200);
    EXPECT_EQ(effect->m_nHeight, 100);
    Command(CmdRedo);
    EXPECT_NEAR(effect->m_nWidth, 300, 3);
}
