// The ribbon's text fields as a user meets them: clicked into, typed in, entered, cancelled,
// left and stepped by their spin buttons.
#include "support/qvtool/tests/ToolkitFrame.h"

#include "support/qvtool/commandbars/ControlComboBox.h"
#include "support/qvtool/commandbars/ControlEdit.h"
#include "support/qvtool/commandbars/ControlGallery.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "platform/user/Menu.h"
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

// A combo box opens its field on a click on its text, whether or not it drops a list of items:
// the program's handler judges what is typed.
TEST_F(ControlEditField, AComboTakesTypingOnItsTextInEitherListStyle)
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
        {"a drop-down list enters an unlisted size", TRUE, u"13.5", VK_RETURN, {"combo 13.5"}, u"13.5"},
        {"a drop-down list enters a listed size", TRUE, u"10", VK_RETURN, {"combo 10"}, u"10"},
        {"Escape restores a drop-down list's size", TRUE, u"99", VK_ESCAPE, {}, u"12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        combo->SetDropDownListStyle(c.dropDownList);
        combo->SetCurSel(1);
        ::SetFocus(frame->m_hWnd);
        const HWND before = ::GetFocus();
        Events().clear();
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
        EXPECT_EQ(::GetFocus(), before) << "the focus goes back to the document";
        EXPECT_EQ(Events(), c.events);
        EXPECT_EQ(combo->GetEditText(), c.textAfter);
    }
}

// The first click selects the whole text, so that typing replaces it; the arrow drops the list,
// and a list dropped while the field is open leaves what was typed when it is dismissed.
TEST_F(ControlEditField, TheFirstClickSelectsTheTextAndTheArrowDropsTheList)
{
    combo->SetDropDownListStyle(TRUE);
    const CRect r = combo->GetRect();
    const CPoint onText(r.left + 8, r.CenterPoint().y), onArrow(r.right - 7, r.CenterPoint().y);
    const HWND before = ::GetFocus();

    Click(onText);
    ASSERT_TRUE(combo->HasFocus());
    Type(u"9");
    EXPECT_EQ(combo->GetEditText(), u"9") << "typing replaced the selected text";

    // The arrow while typing: the list is dismissed and the typing is still there, selected.
    TestPopupMenuChoose(0);
    Click(onArrow);
    EXPECT_TRUE(combo->HasFocus());
    EXPECT_EQ(combo->GetEditText(), u"9");
    Type(u"8");
    EXPECT_EQ(combo->GetEditText(), u"8");
    EXPECT_TRUE(Events().empty());

    // The arrow again, an item chosen: it is entered instead of the typing, the focus back.
    TestPopupMenuChoose(3);
    Click(onArrow);
    EXPECT_FALSE(combo->HasFocus());
    EXPECT_EQ(::GetFocus(), before);
    EXPECT_EQ(Events(), std::vector<std::string>{"combo 14"});
    EXPECT_EQ(combo->GetCurSel(), 2);

    // The arrow without an open field drops the list too; nothing chosen, nothing opens.
    Events().clear();
    TestPopupMenuChoose(0);
    Click(onArrow);
    EXPECT_FALSE(combo->HasFocus());
    EXPECT_TRUE(Events().empty());
}

// In the field Up and Down step through the list without entering anything; F4 and Alt+Down
// drop the list; Tab enters the text and goes on to the next field, Shift+Tab to the one before.
TEST_F(ControlEditField, TheFieldsKeysStepDropAndMoveOn)
{
    combo->SetDropDownListStyle(TRUE);
    const CRect r = combo->GetRect();
    const CPoint onText(r.left + 8, r.CenterPoint().y);
    Click(onText);
    ASSERT_TRUE(combo->HasFocus());
    struct Step {
        UINT key;
        const char16_t* shown;
    };
    const Step steps[] = {{VK_DOWN, u"14"}, {VK_DOWN, u"14"}, {VK_UP, u"12"}, {VK_UP, u"10"}, {VK_UP, u"10"}};
    for (const Step& s : steps) {
        Press(s.key);
        EXPECT_EQ(combo->GetEditText(), s.shown);
    }
    // The stepped text is selected: typing replaces it.
    Type(u"11");
    EXPECT_EQ(combo->GetEditText(), u"11");
    Press(VK_DOWN); // an unlisted text steps to the first item
    EXPECT_EQ(combo->GetEditText(), u"10");
    EXPECT_TRUE(Events().empty()) << "stepping enters nothing";
    EXPECT_TRUE(combo->HasFocus());

    TestPopupMenuChoose(2);
    Press(VK_F4);
    EXPECT_EQ(Events(), std::vector<std::string>{"combo 12"});
    EXPECT_FALSE(combo->HasFocus());

    Events().clear();
    Click(onText);
    ASSERT_TRUE(combo->HasFocus());
    TestPopupMenuChoose(3);
    TestInputKey(VK_MENU, TRUE);
    Press(VK_DOWN);
    TestInputKey(VK_MENU, FALSE);
    PumpLikeTheApp();
    EXPECT_EQ(Events(), std::vector<std::string>{"combo 14"});
    EXPECT_FALSE(combo->HasFocus());

    // Shift+Tab from the combo enters its text and opens the field before it, all selected.
    Events().clear();
    Click(onText);
    Type(u"16");
    TestInputKey(VK_SHIFT, TRUE);
    Press(VK_TAB);
    TestInputKey(VK_SHIFT, FALSE);
    EXPECT_EQ(Events(), std::vector<std::string>{"combo 16"});
    EXPECT_TRUE(right->HasFocus());
    Type(u"2 cm");
    EXPECT_EQ(right->GetEditText(), u"2 cm");
    // Tab from it comes back to the combo, whose field opens with its text selected.
    Press(VK_TAB);
    EXPECT_TRUE(combo->HasFocus());
    Type(u"18");
    Press(VK_RETURN);
    EXPECT_EQ(Events(), (std::vector<std::string>{"combo 16", "edit 40081 entered 2 cm", "combo 18"}));
}

// A combo whose list is a gallery (the font-name box): its field completes a typed beginning
// from the gallery's names, steps through them in the list's order and enters any other name.
TEST_F(ControlEditField, AGalleryComboCompletesAndStepsThroughItsNames)
{
    CXTPCommandBars* bars = frame->GetCommandBars();
    CXTPControlGalleryItems* items = CXTPControlGalleryItems::CreateItems(bars, 40090);
    ASSERT_NE(items, nullptr);
    items->AddLabel(u"Recently Used Fonts");
    items->AddItem(u"Liberation Serif");
    items->AddLabel(u"All Fonts");
    for (const char16_t* face : {u"DejaVu Sans", u"Liberation Mono", u"Liberation Serif"})
        items->AddItem(face);
    auto* gallery = new CXTPControlGallery;
    gallery->SetItems(items);
    CXTPControlComboBoxGalleryPopupBar* popup = CXTPControlComboBoxGalleryPopupBar::CreateComboBoxGalleryPopupBar(bars);
    popup->GetControls()->Add(gallery, 40061); // enabled by the frame
    combo->ResetContent();
    combo->SetCommandBar(popup);
    popup->InternalRelease();
    combo->SetDropDownListStyle(TRUE);
    combo->EnableAutoComplete(TRUE);
    combo->SetEditText(u"DejaVu Sans");
    const CRect r = combo->GetRect();
    const CPoint onText(r.left + 8, r.CenterPoint().y);

    struct Case {
        const char* name;
        const char16_t* typed;
        UINT key; // after typing
        const char16_t* shown;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"a beginning is completed", u"lib", 0, u"Liberation Mono", {}},
        {"typing on narrows the completion", u"liberation s", 0, u"Liberation Serif", {}},
        {"Enter enters the completed name", u"dej", VK_RETURN, u"DejaVu Sans", {"combo DejaVu Sans"}},
        {"Backspace takes the completion away", u"lib", VK_BACK, u"Lib", {}},
        {"an unknown name stays as typed", u"Foo Sans", VK_RETURN, u"Foo Sans", {"combo Foo Sans"}},
        {"Down steps to the next name", u"Liberation Mono", VK_DOWN, u"Liberation Serif", {}},
        {"Up steps back", u"Liberation Mono", VK_UP, u"DejaVu Sans", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::SetFocus(frame->m_hWnd);
        Events().clear();
        Click(onText);
        ASSERT_TRUE(combo->HasFocus());
        Type(c.typed);
        if (c.key != 0)
            Press(c.key);
        EXPECT_EQ(combo->GetEditText(), c.shown);
        EXPECT_EQ(Events(), c.events);
        if (combo->HasFocus())
            Press(VK_ESCAPE);
    }

    // A name chosen from the dropped gallery is entered.
    Events().clear();
    TestPopupMenuChoose(XTP_ID_POPUPBAR_ITEM_FIRST + 4);
    Click(CPoint(r.right - 7, r.CenterPoint().y));
    EXPECT_EQ(Events(), (std::vector<std::string>{"init popup 1", "combo Liberation Mono"}));
}

} // namespace
