// The view's bullet, numbering and list-restart commands, driven headless through the window's
// command messages.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/fields/ListLabel.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include "platform/user/TestInput.h"
#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/PopupBar.h"

#include <memory>
#include <string>
#include <tuple>

namespace {

constexpr UINT CmdBullets = 38538, CmdNumbers = 38546, CmdRestart = 38601, CmdPromote = 38600;
constexpr UINT CmdUndo = 57643;

// Stands in for a menu item or button and keeps what an update handler sets. The numbers start at
// -1, so a handler that never answered can be told from one that answered FALSE or 0.
class RecordingUI : public CCmdUI {
public:
    explicit RecordingUI(UINT id) { m_nID = id; }
    void Enable(BOOL on) override { enabled = on; }
    void SetCheck(int check) override { checked = check; }
    void SetText(LPCTSTR t) override { text = t; }
    int enabled = -1, checked = -1;
    std::u16string text;
};

// Starts the program and types four plain paragraphs, numbered 0 to 3 in the tests. Commands go
// through the window's messages, while the results are read straight from the main body.
class ViewLists : public qvwtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        TestInputResetForTesting();
        BOOL started = FALSE;
        app = Start({}, &started);
        ASSERT_TRUE(started);
        view = GetActiveWView();
        ASSERT_NE(view, nullptr);
        doc = view->GetWDocument();
        body = doc->GetMainBody();
        view->SetFocus();
        // Each \r ends a paragraph, so the paragraphs start at 0, 4, 8 and 14 as long as no label
        // has been inserted.
        TestInputText(u"one\rtwo\rthree\rfour");
        TestPumpMessages();
    }
    void TearDown() override
    {
        TestInputResetForTesting();
        if (app)
            Finish(*app);
        AppFixture::TearDown();
    }
    void Command(UINT id)
    {
        view->SendMessage(WM_COMMAND, id, 0);
        TestPumpMessages();
    }
    // Asks for the state of a command without running it: the update notification takes the same
    // route as the command itself, and the recorder comes back with the answers.
    RecordingUI Update(UINT id)
    {
        RecordingUI ui(id);
        view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui;
    }
    // Null means that the paragraph has no list label. The cast is unchecked, so it relies on the
    // lookup giving list fields only.
    GList* Label(int para) const { return static_cast<GList*>(body->GetListFieldAt(body->ParagraphStart(para))); }
    // The selection stops just before the last paragraph's own end character. For 0 to 2 in the
    // untouched text that is 0 to 13, exactly "one\rtwo\rthree". The end is taken from the next
    // paragraph's start, so the tests pass a last paragraph that has one after it.
    void SelectParagraphs(int first, int last)
    {
        body->SetSelection(body->ParagraphStart(first), body->ParagraphStart(last + 1) - 1);
    }
    std::u16string Selected() const { return body->GetTextRange(body->selStart, body->selEnd); }
    std::unique_ptr<CWApp> app;
    CWView* view = nullptr;
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

TEST_F(ViewLists, BulletsGoOnAndOffKeepingTheSelectedText)
{
    SelectParagraphs(0, 2);
    // Counted after SetUp's typing, so only the steps of the command itself show up in the
    // difference.
    const int steps = doc->undoStack->GetUndoCount();
    Command(CmdBullets);
    for (int p = 0; p < 3; ++p)
        ASSERT_NE(Label(p), nullptr) << p;
    EXPECT_EQ(Label(3), nullptr);
    EXPECT_EQ(Label(0)->m_nListStyle, 0);
    EXPECT_EQ(Update(CmdBullets).checked, 1);
    EXPECT_EQ(Update(CmdNumbers).checked, 0);
    EXPECT_EQ(doc->undoStack->GetUndoCount(), steps + 1) << "one undo step";
    // The selection still covers the three bulleted paragraphs, so the same command now takes the
    // bullets off.
    Command(CmdBullets);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(Label(p), nullptr) << p;
    EXPECT_EQ(Selected(), u"one\rtwo\rthree");
    // Only the second command is undone, which brings the bullets back.
    Command(CmdUndo);
    EXPECT_NE(Label(1), nullptr);
}

TEST_F(ViewLists, NumberingContinuesTheListRightAboveOrStartsOne)
{
    body->SetCaret(0);
    Command(CmdNumbers);
    ASSERT_NE(Label(0), nullptr);
    EXPECT_EQ(Label(0)->m_nListStyle, 6);
    body->SetCaret(body->ParagraphStart(1));
    Command(CmdNumbers);
    ASSERT_NE(Label(1), nullptr);
    // The label directly above is a numbered one, so the new label is marked as continuing it and
    // counts on from 1 to 2.
    EXPECT_EQ(Label(1)->m_bContinue, 1);
    EXPECT_EQ(std::u16string(Label(1)->m_levelText[0].number), u"2");
    // After a plain paragraph a new list starts.
    body->SetCaret(body->ParagraphStart(3));
    Command(CmdNumbers);
    ASSERT_NE(Label(3), nullptr);
    EXPECT_EQ(Label(3)->m_bContinue, 0);
    EXPECT_EQ(std::u16string(Label(3)->m_levelText[0].number), u"1");
    // Continue numbering joins it to the list above.
    RecordingUI ui = Update(CmdRestart);
    EXPECT_EQ(ui.enabled, TRUE);
    EXPECT_FALSE(ui.text.empty()) << "the item offers to continue";
    Command(CmdRestart);
    EXPECT_EQ(Label(3)->m_bContinue, 1);
    // Paragraph 2 has no label and is not counted: the labels above are 1 and 2, so this one
    // becomes 3.
    EXPECT_EQ(std::u16string(Label(3)->m_levelText[0].number), u"3");
}

TEST_F(ViewLists, BulletsJoinTheNearestBulletedParagraphAbove)
{
    body->SetCaret(0);
    // Paragraph 0 gets bullet style 2 at level 2, values that a fresh list would not be expected
    // to have. Paragraph 1 is then numbered and paragraph 2 stays plain, so paragraph 3 can get
    // both values only by looking past those two.
    body->ApplyListStyle(2, 2, {-1, -1, -1, -1, -1, -1, -1, -1, -1}, FALSE, TRUE);
    body->SetCaret(body->ParagraphStart(1));
    Command(CmdNumbers);
    body->SetCaret(body->ParagraphStart(3));
    Command(CmdBullets);
    ASSERT_NE(Label(3), nullptr);
    EXPECT_EQ(Label(3)->m_nListStyle, 2);
    EXPECT_EQ(Label(3)->m_nLevel, 2);
    // Outside lists promote is disabled; in one it is enabled.
    body->SetCaret(body->ParagraphStart(2));
    EXPECT_EQ(Update(CmdPromote).enabled, FALSE);
    EXPECT_EQ(Update(CmdRestart).enabled, FALSE);
    // A label takes up one position at the start of its paragraph, so one further is the first
    // position of the item's text.
    body->SetCaret(body->ParagraphStart(3) + 1);
    EXPECT_EQ(Update(CmdPromote).enabled, TRUE);
    EXPECT_EQ(Update(CmdRestart).enabled, FALSE) << "bullets have no numbering to restart";
}

// Typing a paragraph end in a list item makes the next item, the typing going on after its label.
TEST_F(ViewLists, EnterInAListItemMakesTheNextItem)
{
    SelectParagraphs(0, 1);
    Command(CmdNumbers);
    ASSERT_NE(Label(1), nullptr);
    // This is the position before the end character of paragraph 1, so the typed \r splits off an
    // empty paragraph behind it, and "new" goes into that one.
    const int end = body->ParagraphStart(2) - 1;
    body->SetSelection(end, end);
    TestInputText(u"\rnew");
    TestPumpMessages();
    ASSERT_NE(Label(2), nullptr);
    EXPECT_EQ(Label(2)->m_nListStyle, Label(1)->m_nListStyle);
    EXPECT_EQ(std::u16string(Label(2)->m_levelText[0].number), u"3");
    const int start = body->ParagraphStart(2);
    // The label takes the first position of the new item, so the typed text begins one after it.
    EXPECT_EQ(body->GetTextRange(start + 1, body->ParagraphStart(3) - 1), u"new");
    // The old third paragraph has moved down to index 3 and must not have been drawn into the
    // list.
    EXPECT_EQ(Label(3), nullptr);
}

} // namespace

TEST_F(ViewLists, DemoteAndPromoteAreOneStepNamedForTheCommand)
{
    SelectParagraphs(0, 1);
    Command(CmdNumbers);
    ASSERT_NE(Label(0), nullptr);
    ASSERT_NE(Label(1), nullptr);
    const int level = Label(0)->m_nLevel;
    SelectParagraphs(0, 1);
    // Each tuple holds the command, the string that names its undo step, and the level expected
    // afterwards relative to the start. The order matters: the first command moves both items one
    // level deeper, and the second brings them back from there.
    for (auto [id, name, step] : {std::tuple{38594u, 14715u, 1}, std::tuple{38600u, 14851u, 0}}) {
        SCOPED_TRACE(id);
        const int steps = doc->undoStack->GetUndoCount();
        Command(id);
        EXPECT_EQ(doc->undoStack->GetUndoCount(), steps + 1);
        CString expected;
        // The expected name is loaded from the program's string resources, so the check does not
        // depend on the wording.
        expected.LoadString(name);
        EXPECT_EQ(doc->undoStack->GetUndoDescription(0), expected);
        EXPECT_EQ(Label(0)->m_nLevel, level + step);
        EXPECT_EQ(Label(1)->m_nLevel, level + step);
    }
    // Undoing the last command, promote, must restore the deeper level for both paragraphs at
    // once.
    Command(CmdUndo);
    EXPECT_EQ(Label(0)->m_nLevel, level + 1);
    EXPECT_EQ(Label(1)->m_nLevel, level + 1);
}

TEST_F(ViewLists, ContextMenuDropsTheListItemsOutsideLists)
{
    // Items of a pop-up bar: promote, demote, restart, and one that is not a list item.
    auto popupWithListItems = [&] {
        CXTPPopupBar* bar = CXTPPopupBar::CreatePopupBar(nullptr);
        for (UINT id : {38600u, 38594u, 38601u, CmdUndo})
            bar->GetControls()->Add(xtpControlButton, int(id));
        // Visibility is decided here, when the view's update handlers run for each item, so it can
        // only be read afterwards.
        bar->UpdateControls(view, TRUE);
        // Every visible item is written as a bar and the last digit of its command: 38600 gives 0,
        // 38594 gives 4, 38601 gives 1 and 57643 gives 3. The string therefore shows which items
        // stayed and in what order.
        std::u16string shown;
        for (int i = 0; i < bar->GetControlCount(); ++i)
            if (bar->GetControl(i)->IsVisible())
                shown += std::u16string(u"|") + char16_t(u'0' + bar->GetControl(i)->GetID() % 10);
        bar->InternalRelease();
        return shown;
    };
    body->SetCaret(body->ParagraphStart(1));
    EXPECT_EQ(popupWithListItems(), u"|3");
    // In a numbered list every item stays (demote and restart may still be disabled).
    Command(CmdNumbers);
    EXPECT_EQ(popupWithListItems(), u"|0|4|1|3");
}
