// The go-to operations: pages by number and by step, and the number field's text.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/view/WView.h"
#include "apps/qvwrite/fields/Ole.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/frames/WMainFrame.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/GotoOps.h"
#include "apps/qvwrite/view/GotoPane.h"

#include "libs/qvcore/panes/PanesManager.h"
#include "platform/mfcui/FrameWnd.h"
#include "support/qvtool/taskpanel/TaskPanel.h"

#include "platform/user/TestInput.h"

#include <utility>

namespace {

TEST(ViewGotoNumber, TextsOfTheNumberField)
{
    struct Case {
        const char16_t* text;
        bool ok, relative;
        int n;
    } const cases[] = {
        {u"5", true, false, 5},   {u"  12", true, false, 12}, {u"+3", true, true, 3}, {u"-1", true, true, -1},
        {u"0", false, false, 0},  {u"+0", false, true, 0},    {u"", false, false, 0}, {u"x1", false, false, 0},
        {u"+", false, true, 0},   {u"99999999999", false, false, 0},
    };
    for (const Case& c : cases) {
        bool relative = false;
        int n = 0;
        EXPECT_EQ(ParseGotoNumber(c.text, relative, n), c.ok);
        if (c.ok) {
            EXPECT_EQ(relative, c.relative);
            EXPECT_EQ(n, c.n);
        }
    }
}

class ViewGoto : public qvwtest::AppFixture {};

TEST_F(ViewGoto, PagesByNumberAndByStep)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    CWView* view = GetActiveWView();
    ASSERT_NE(view, nullptr);
    CTextBody* body = view->GetWDocument()->GetMainBody();
    body->InsertText(0, u"one\ftwo\fthree\ffour\ffive", nullptr, TRUE);
    view->GetWDocument()->LayoutAllBodies();
    view->OnUpdate(nullptr, 0, nullptr);
    ASSERT_EQ(view->GetPageCount(), 5);
    auto page = [&] { return body->FindFrameIndexAt(body->caretPos); };
    GoToPage(true, 999, body, view);
    EXPECT_EQ(page(), 4);
    EXPECT_EQ(body->GetTextRange(body->caretPos, body->caretPos + 4), u"five");
    GoToPage(false, -1, body, view);
    EXPECT_EQ(page(), 3);
    GoToPage(true, 1, body, view);
    GoToPage(false, -1, body, view);
    EXPECT_EQ(page(), 0);
    GoToPage(false, 0, body, view);
    EXPECT_EQ(body->caretPos, 0);
    Finish(*app);
}

TEST_F(ViewGoto, PaneGoesByNumberStepAndLinks)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    CWView* view = GetActiveWView();
    ASSERT_NE(view, nullptr);
    CTextBody* body = view->GetWDocument()->GetMainBody();
    body->InsertText(0, u"one\ftwo\fthree\ffour\ffive", nullptr, TRUE);
    view->GetWDocument()->LayoutAllBodies();
    view->OnUpdate(nullptr, 0, nullptr);
    ASSERT_EQ(view->GetPageCount(), 5);
    auto page = [&] { return body->FindFrameIndexAt(body->caretPos); };

    CWGotoPane pane;
    ASSERT_TRUE(pane.Create(AfxGetMainWnd()));
    ASSERT_NE(pane.m_pNumber, nullptr);
    EXPECT_FALSE(pane.IsWindowVisible()) << "the frame shows it";
    EXPECT_EQ(pane.m_buttons[0].GetCheck(), BST_CHECKED);
    ASSERT_NE(pane.GetPanel().FindGroup(0), nullptr);
    EXPECT_EQ(std::u16string(pane.GetPanel().FindGroup(0)->GetCaption().GetString()), u"Go To") << "the group's header";
    pane.onActivate();
    // No objects in the text: both object targets are disabled.
    EXPECT_FALSE(pane.m_buttons[1].IsWindowEnabled());
    EXPECT_FALSE(pane.m_buttons[2].IsWindowEnabled());
    int lower = 0, upper = 0;
    pane.m_pNumber->m_spin.GetRange32(lower, upper);
    EXPECT_EQ(upper, 5);

    auto go = [&](const char16_t* text) {
        pane.m_pNumber->m_edit.SetWindowText(text);
        pane.OnItemClick(CWGotoPane::IdGo);
        CString shown;
        pane.m_pNumber->m_edit.GetWindowText(shown);
        return std::u16string(shown.GetString());
    };
    // The spin button keeps its own count in the field after each go-to.
    go(u"999");
    EXPECT_EQ(page(), 4);
    go(u"  -1");
    EXPECT_EQ(page(), 3);
    // 0 and +0 go nowhere and leave the field empty.
    EXPECT_EQ(go(u"+0"), u"");
    EXPECT_EQ(go(u"0"), u"");
    EXPECT_EQ(page(), 3);
    // The links step one page; a click on a link of the panel comes as its notification.
    pane.OnItemClick(CWGotoPane::IdPrevious);
    EXPECT_EQ(page(), 2);
    CXTPTaskPanelGroupItem* next = pane.GetPanel().FindGroup(0)->FindItem(CWGotoPane::IdNext);
    ASSERT_NE(next, nullptr);
    pane.SendMessage(XTPWM_TASKPANEL_NOTIFY, XTP_TPN_CLICK, reinterpret_cast<LPARAM>(next));
    EXPECT_EQ(page(), 3);
    pane.OnItemClick(999); // not an item of the pane
    EXPECT_EQ(page(), 3);

    // A release on a target button makes it the pane's target.
    MSG up{pane.m_buttons[2].m_hWnd, WM_LBUTTONUP, 0, 0, 0, {}};
    pane.m_buttons[2].PreTranslateMessage(&up);
    EXPECT_EQ(pane.GetTarget(), CWGotoPane::TargetOle);
    EXPECT_EQ(pane.m_buttons[2].GetCheck(), BST_CHECKED);
    go(u"1"); // no OLE object to go to
    EXPECT_EQ(page(), 3);
    pane.DestroyWindow();
    Finish(*app);
}

TEST_F(ViewGoto, TheObjectWalkSelectsTheObjectItReaches)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    CWView* view = GetActiveWView();
    ASSERT_NE(view, nullptr);
    CWDocument* doc = view->GetWDocument();
    CTextBody* body = doc->GetMainBody();
    body->InsertText(0, u"a b c d", nullptr, TRUE);
    doc->LayoutAllBodies();
    view->OnUpdate(nullptr, 0, nullptr);
    // Page numbers at 1, 4 and 7 (each object shifts the text after it by one).
    for (int pos : {1, 4, 7}) {
        body->SetSelection(pos, pos);
        body->SetCaret(pos);
        HeadlessScriptSetForTesting({{u"#14126", IDOK, {}}});
        view->SendMessage(WM_COMMAND, 38579, 0);
        TestPumpMessages();
    }
    HeadlessScriptSetForTesting({});
    ASSERT_EQ(body->fields.GetCount(), 3);
    const int at[3] = {body->fields[0]->m_nPos, body->fields[1]->m_nPos, body->fields[2]->m_nPos};
    auto selected = [&] { return std::pair{body->selStart, body->selEnd}; };

    // An object selected before (as a graphic) does not stay selected.
    view->SelectGraphic(body->fields[2]);
    EXPECT_EQ(CWView::GotoObject(true, 2, body, view), 1);
    EXPECT_EQ(selected(), std::pair(at[1], at[1] + 1));
    EXPECT_EQ(view->GetSelectedObject(CWView::GraphicSlot), nullptr);
    // From the caret on the second object: forward skips it, back goes to the first.
    EXPECT_EQ(CWView::GotoObject(false, 1, body, view), 2);
    EXPECT_EQ(selected(), std::pair(at[2], at[2] + 1));
    EXPECT_EQ(CWView::GotoObject(false, -2, body, view), 0);
    EXPECT_EQ(selected(), std::pair(at[0], at[0] + 1));
    // Off either end: nothing moves; 0 does nothing.
    EXPECT_EQ(CWView::GotoObject(false, -1, body, view), -1);
    EXPECT_EQ(CWView::GotoObject(true, 4, body, view), 3);
    EXPECT_EQ(CWView::GotoObject(false, 0, body, view), 0);
    EXPECT_EQ(selected(), std::pair(at[0], at[0] + 1));
    Finish(*app);
}

// Going to an embedded object puts the caret before it and makes it the view's current object;
// off the end nothing changes.
TEST_F(ViewGoto, GoingToAnEmbeddedObjectMakesItTheCurrentObject)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    CWView* view = GetActiveWView();
    ASSERT_NE(view, nullptr);
    CWDocument* doc = view->GetWDocument();
    CTextBody* body = doc->GetMainBody();
    body->InsertText(0, u"ab cd", nullptr, FALSE);
    GOle* objects[2]{};
    for (const int pos : {4, 1}) {
        auto* object = new GOle(pos, doc->CreateItem(nullptr), body);
        object->m_nWidth = 200;
        object->m_nHeight = 100;
        body->InsertField(object, FALSE);
        objects[pos == 1 ? 0 : 1] = object;
    }
    doc->LayoutAllBodies();
    body->SetCaret(0);
    GoToOleObject(true, 2, body, view);
    EXPECT_EQ(view->GetSelectedObject(CWView::OleSlot), objects[1]);
    EXPECT_EQ(body->caretPos, objects[1]->m_nPos);
    GoToOleObject(false, -1, body, view);
    EXPECT_EQ(view->GetSelectedObject(CWView::OleSlot), objects[0]);
    GoToOleObject(true, 3, body, view);
    EXPECT_EQ(view->GetSelectedObject(CWView::OleSlot), objects[0]);
    view->SetCurrentOleItem(nullptr);
    // The pane counts them as embedded objects: its object target is on, the other off, and
    // the number goes up to their count.
    CWGotoPane pane;
    ASSERT_TRUE(pane.Create(AfxGetMainWnd()));
    pane.onActivate();
    EXPECT_FALSE(pane.m_buttons[1].IsWindowEnabled());
    EXPECT_TRUE(pane.m_buttons[2].IsWindowEnabled());
    MSG up{pane.m_buttons[2].m_hWnd, WM_LBUTTONUP, 0, 0, 0, {}};
    pane.m_buttons[2].PreTranslateMessage(&up);
    int lower = 0, upper = 0;
    pane.m_pNumber->m_spin.GetRange32(lower, upper);
    EXPECT_EQ(upper, 2);
    pane.DestroyWindow();
    Finish(*app);
}

} // namespace

TEST_F(ViewGoto, TheMainFrameMakesThePaneAndItsManagerShowsIt)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    auto* frame = dynamic_cast<CWMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->m_taskPanes.size(), 4u);
    CWGotoPane* pane = nullptr;
    for (COrvantaPaneBase* each : frame->m_taskPanes)
        if (!pane)
            pane = dynamic_cast<CWGotoPane*>(each);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetParent(), frame);
    auto* manager = dynamic_cast<COrvantaPanesManager*>(frame->GetPanesManager());
    ASSERT_NE(manager, nullptr);
    // Registered under its name: a second pane of that name is refused.
    CWGotoPane twin;
    ASSERT_TRUE(twin.Create(frame));
    EXPECT_FALSE(manager->addPane(&twin));
    // Shown by name, it counts the active document's pages.
    CWView* view = GetActiveWView();
    ASSERT_NE(view, nullptr);
    view->GetWDocument()->GetMainBody()->InsertText(0, u"one\ftwo\fthree", nullptr, TRUE);
    view->GetWDocument()->LayoutAllBodies();
    view->OnUpdate(nullptr, 0, nullptr);
    ASSERT_TRUE(manager->activatePane(pane->getName()));
    EXPECT_EQ(manager->getActivePane(), pane);
    int lower = 0, upper = 0;
    pane->m_pNumber->m_spin.GetRange32(lower, upper);
    EXPECT_EQ(upper, 3);
    Finish(*app);
}
