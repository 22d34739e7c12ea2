// The ribbon's text fields as a user meets them: clicked into, typed in, entered, cancelled,
// left and stepped by their spin buttons.
#include "support/qvtool/tests/ToolkitFrame.h"

#include "support/qvtool/commandbars/ControlComboBox.h"
#include "support/qvtool/commandbars/ControlEdit.h"
#include "support/qvtool/ribbon/RibbonBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvtooltest;

namespace {

// The program's message loop: each message is offered from its window up to the frame first.
void PumpLikeTheApp()
{
    for (int round = 0; round < 50; ++round) {
        MSG msg;
        bool any = false;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            any = true;
            if (msg.message == WM_QUIT)
                continue;
            bool taken = false;
            for (HWND h = msg.hwnd; h != nullptr && !taken; h = ::GetParent(h))
                if (CWnd* w = CWnd::FromHandlePermanent(h))
                    taken = w->PreTranslateMessage(&msg) != FALSE;
            if (!taken) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
        if (!any)
            break;
    }
}

class ControlEditField : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new CToolkitFrame;
        ASSERT_TRUE(frame->LoadFrame(100, WS_OVERLAPPEDWINDOW));
        frame->MoveWindow(0, 0, 900, 500);
        frame->ShowWindow(SW_SHOW);
        ASSERT_TRUE(frame->InitCommandBars());
        ribbon = static_cast<CXTPRibbonBar*>(frame->GetCommandBars()->Add(u"Ribbon", xtpBarTop, RUNTIME_CLASS(CXTPRibbonBar)));
        ASSERT_NE(ribbon, nullptr);
        CXTPRibbonGroup* group = ribbon->AddTab(40001)->AddGroup(40010);
        left = static_cast<CXTPControlEdit*>(group->Add(xtpControlEdit, 40080));
        right = static_cast<CXTPControlEdit*>(group->Add(xtpControlEdit, 40081));
        combo = static_cast<CXTPControlComboBox*>(group->Add(xtpControlComboBox, 40022));
        combo->SetWidth(80);
        for (const char16_t* size : {u"10", u"12", u"14"})
            combo->AddString(size);
        combo->SetCurSel(1);
        ribbon->AddTab(40002)->AddGroup(40012)->Add(xtpControlButton, 40033);
        for (CXTPControlEdit* e : {left, right}) {
            e->ShowSpinButtons();
            e->SetEditText(u"1.27 cm");
        }
        frame->RecalcLayout();
        PumpLikeTheApp();
        ::SetFocus(frame->m_hWnd);
        Events().clear();
    }
    void TearDown() override
    {
        frame->DestroyWindow();
        PumpLikeTheApp();
    }
    // A click as the mouse makes it, at a point of the ribbon.
    void Click(CPoint pt)
    {
        TestInputMouseAt(ribbon->m_hWnd, WM_LBUTTONDOWN, pt.x, pt.y);
        TestInputMouseAt(ribbon->m_hWnd, WM_LBUTTONUP, pt.x, pt.y);
        PumpLikeTheApp();
    }
    void ClickInto(CXTPControlEdit* e) { Click(CPoint(e->GetRect().left + 8, e->GetRect().CenterPoint().y)); }
    void Type(std::u16string_view text)
    {
        TestInputText(text);
        PumpLikeTheApp();
    }
    void Press(UINT vk)
    {
        TestInputKeyPress(vk);
        PumpLikeTheApp();
    }
    CToolkitFrame* frame = nullptr;
    CXTPRibbonBar* ribbon = nullptr;
    CXTPControlEdit* left = nullptr;
    CXTPControlEdit* right = nullptr;
    CXTPControlComboBox* combo = nullptr;
    ProfileScope scope;
};

TEST_F(ControlEditField, AClickGivesTheFieldTheFocusAndTypingEditsItsText)
{
    ASSERT_FALSE(left->GetRect().IsRectEmpty());
    ClickInto(left);
    ASSERT_TRUE(left->HasFocus());
    EXPECT_FALSE(right->HasFocus());
    HWND field = ::GetFocus();
    EXPECT_EQ(::GetParent(field), ribbon->m_hWnd);
    // The caret stands where the click was (before "1"): select to the end and type over it.
    TestInputKey(VK_SHIFT, TRUE);
    Press(VK_END);
    TestInputKey(VK_SHIFT, FALSE);
    Type(u"2 cm");
    EXPECT_EQ(left->GetEditText(), u"2 cm");
    // The program's update does not undo the typing while the field has the focus.
    left->SetEditText(u"1.27 cm");
    EXPECT_EQ(left->GetEditText(), u"2 cm");
    EXPECT_TRUE(Events().empty()) << "nothing is applied before Enter";
}

TEST_F(ControlEditField, EnterTabEscapeAndLeavingEndTheField)
{
    struct Case {
        const char* name;
        UINT key;                         // 0: the focus moves to the frame
        bool change;                      // text typed before the key
        std::vector<std::string> events;  // the notifications
        CXTPControlEdit* focusAfter;      // the field holding the focus after, or none
        const char16_t* leftText;         // the left field's text after
    };
    const Case cases[] = {
        {"Enter executes the typed text", VK_RETURN, true, {"edit 40080 entered 3 cm"}, nullptr, u"3 cm"},
        {"Enter without a change executes too", VK_RETURN, false, {"edit 40080 entered 1.27 cm"}, nullptr, u"1.27 cm"},
        {"Escape restores the text", VK_ESCAPE, true, {}, nullptr, u"1.27 cm"},
        {"Tab executes and goes to the next field", VK_TAB, true, {"edit 40080 entered 3 cm"}, right, u"3 cm"},
        {"leaving after a change executes", 0, true, {"edit 40080 entered 3 cm"}, nullptr, u"3 cm"},
        {"leaving without a change does nothing", 0, false, {}, nullptr, u"1.27 cm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::SetFocus(frame->m_hWnd);
        if (right->HasFocus())
            Press(VK_ESCAPE);
        left->SetEditText(u"1.27 cm");
        ::SetFocus(frame->m_hWnd);
        const HWND before = ::GetFocus();
        Events().clear();
        ClickInto(left);
        ASSERT_TRUE(left->HasFocus());
        if (c.change) {
            TestInputKey(VK_SHIFT, TRUE);
            Press(VK_END);
            TestInputKey(VK_SHIFT, FALSE);
            Type(u"3 cm");
        }
        if (c.key != 0)
            Press(c.key);
        else
            ::SetFocus(frame->m_hWnd);
        PumpLikeTheApp();
        EXPECT_EQ(Events(), c.events);
        EXPECT_FALSE(left->HasFocus());
        EXPECT_EQ(right->HasFocus() != FALSE, c.focusAfter == right);
        EXPECT_EQ(left->GetEditText(), c.leftText);
        if (c.key != 0 && c.focusAfter == nullptr) {
            EXPECT_EQ(::GetFocus(), before) << "the focus goes back where it was";
        }
    }
}

TEST_F(ControlEditField, SpinButtonsStepAndAClickElsewhereOnTheBarLeavesTheField)
{
    const CRect r = left->GetRect();
    const int x = r.right - 6;
    Click(CPoint(x, r.top + 5));
    Click(CPoint(x, r.bottom - 5));
    EXPECT_EQ(Events(), (std::vector<std::string>{"edit 40080 spin 1", "edit 40080 spin -1"}));
    EXPECT_FALSE(left->HasFocus()) << "a spin button does not open the field";

    Events().clear();
    ClickInto(left);
    Type(u"9");
    // Another tab of the ribbon: the field goes with its tab, its change applied.
    Click(ribbon->GetTab(1)->GetRect().CenterPoint());
    EXPECT_FALSE(left->HasFocus());
    ASSERT_FALSE(Events().empty());
    EXPECT_EQ(Events()[0].rfind("edit 40080 entered ", 0), 0u) << Events()[0];
    EXPECT_EQ(Events().back(), "tab changed");
}

TEST_F(ControlEditField, ReadOnlyAndDisabledFieldsDoNotOpen)
{
    const HWND before = ::GetFocus();
    left->SetReadOnly(TRUE);
    right->SetEnabled(FALSE);
    ClickInto(left);
    ClickInto(right);
    EXPECT_FALSE(left->HasFocus());
    EXPECT_FALSE(right->HasFocus());
    EXPECT_EQ(::GetFocus(), before);
}

// A combo box that takes typing opens its field on a click on its text; its arrow, and every
// click on a drop-down list, opens the list instead.
TEST_F(ControlEditField, AnEditableComboTakesTypingOnItsText)
{
    const CRect r = combo->GetRect();
    ASSERT_FALSE(r.IsRectEmpty());
    const CPoint onText(r.left + 8, r.CenterPoint().y);
    struct Case {
        const char* name;
        BOOL dropDownList;
        const char16_t* typed; // after the whole text is selected
        UINT key;
        std::vector<std::string> events;
        const char16_t* textAfter;
    };
    const Case cases[] = {
        {"Enter enters the typed size", FALSE, u"13.5", VK_RETURN, {"combo 13.5"}, u"13.5"},
        {"Enter on a listed size chooses it", FALSE, u"14", VK_RETURN, {"combo 14"}, u"14"},
        {"Escape keeps the chosen size", FALSE, u"99", VK_ESCAPE, {}, u"12"},
        {"a drop-down list opens no field", TRUE, nullptr, 0, {}, u"12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        combo->SetDropDownListStyle(c.dropDownList);
        combo->SetCurSel(1);
        ::SetFocus(frame->m_hWnd);
        Events().clear();
        if (c.typed == nullptr) {
            // The list itself is a menu: headless it closes at once, choosing nothing.
            Click(onText);
            EXPECT_FALSE(combo->HasFocus());
        } else {
            Click(onText);
            ASSERT_TRUE(combo->HasFocus());
            TestInputKey(VK_CONTROL, TRUE);
            Press('A');
            TestInputKey(VK_CONTROL, FALSE);
            Press(VK_DELETE);
            Type(c.typed);
            EXPECT_EQ(combo->GetEditText(), c.typed);
            Press(c.key);
            EXPECT_FALSE(combo->HasFocus());
        }
        EXPECT_EQ(Events(), c.events);
        EXPECT_EQ(combo->GetEditText(), c.textAfter);
    }
}

} // namespace
