// The toolkit's modal dialogs under the headless dialog script: customise sheet pages and the
// colour dialog.
#include "support/qvtool/tests/ToolkitFrame.h"

#include "platform/user/TestInput.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/CustomizeSheet.h"
#include "support/qvtool/commandbars/ToolBar.h"
#include "support/qvtool/keys/ShortcutManager.h"
#include "support/qvtool/misc/ColorDialog.h"
#include "support/qvtool/ribbon/RibbonBar.h"

#include <gtest/gtest.h>

using namespace qvtooltest;

namespace {

// Each test starts with its own frame, command bars and accelerator table 100, so no bar, page or
// shortcut set up by one test reaches the next. Dialogs get their input from the headless script,
// which must be set before DoModal is called.
class ToolkitDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The event list outlives a single test, so it is emptied before the frame is built.
        Events().clear();
        frame = new CToolkitFrame;
        ASSERT_TRUE(frame->LoadFrame(100, WS_OVERLAPPEDWINDOW));
        ASSERT_TRUE(frame->InitCommandBars());
        bars = frame->GetCommandBars();
        // The keyboard test counts the accelerators after its own assignment, so the table has to
        // be in the manager before any page opens.
        bars->GetShortcutManager()->SetAccelerators(100);
    }
    void TearDown() override
    {
        // An empty script and a drained log keep unused answers and old entries from reaching the
        // next test's dialogs.
        HeadlessScriptSetForTesting({});
        HeadlessLogTakeForTesting();
        // The pointers frame and bars must not be used after this call. That is why Pump gets
        // nullptr here and not the frame.
        frame->DestroyWindow();
        Pump(nullptr);
    }
    CToolkitFrame* frame = nullptr;
    CXTPCommandBars* bars = nullptr;
};

TEST_F(ToolkitDialogsTest, OptionsPageCarriesValuesThroughTheirAddresses)
{
    CXTPCustomizeSheet sheet(bars);
    CXTPCustomizeOptionsPage options(&sheet);
    sheet.AddPage(&options);
    sheet.SetActivePage(&options);
    // The page reads the frame's values (1426), the user picks others, OK sets them (1425).
    HeadlessScriptSetForTesting({{u"Customize", IDOK, {{XTP_ID_CUSTOMIZE_STYLE, u"0"}, {XTP_ID_CUSTOMIZE_SKIN, u"6"}}}});
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(frame->style, 0);
    EXPECT_TRUE(options.IsOptionChanged());
    EXPECT_EQ(frame->skin, 6);
    EXPECT_EQ(frame->theme, 5); // unchanged: not sent

    // The same route without a handler answers 0 and leaves the value.
    int value = 42;
    // The starting 42 differs from the frame's theme, 5. An untouched variable can therefore be
    // told from one written through its address, as the next call does.
    EXPECT_EQ(qvtool::NotifyValue(bars, 7777, XTP_FN_GETVALUE, &value), 0);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(qvtool::NotifyValue(bars, XTP_ID_CUSTOMIZE_THEME, XTP_FN_GETVALUE, &value), 1);
    EXPECT_EQ(value, 5);
}

TEST_F(ToolkitDialogsTest, KeyboardPageAssignsAShortcutOnOK)
{
    CXTPCustomizeSheet sheet(bars);
    CXTPCustomizeKeyboardPage keyboard(&sheet);
    ASSERT_TRUE(keyboard.AddCategories(100));
    // A menu that cannot be loaded returns false and adds no category, so the count checked next
    // is still that of table 100 alone.
    EXPECT_FALSE(keyboard.AddCategories(1));
    ASSERT_EQ(keyboard.GetCategories()->GetCount(), 2);
    EXPECT_EQ(keyboard.GetCategories()->GetAt(1)->strCategory, u"Edit");
    EXPECT_NE(keyboard.GetCategories()->GetAt(1)->pControls->FindControl(40021), nullptr); // from the submenu
    sheet.AddPage(&keyboard);
    sheet.SetActivePage(&keyboard);
    // Two answers go to one dialog. The first fills in category, command and key and presses
    // Assign, which leaves the sheet open; the second closes it with OK. Without the second answer
    // nothing would end DoModal with IDOK.
    HeadlessScriptSetForTesting({
        {u"Customize", XTP_IDC_KEYBOARD_ASSIGN, {{XTP_IDC_KEYBOARD_CATEGORY, u"Edit"}, {XTP_IDC_KEYBOARD_COMMANDS, u"Paste"},
                                                 {XTP_IDC_KEYBOARD_NEWKEY, u"Ctrl+Shift+P"}}},
        {u"Customize", IDOK, {}},
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    CString text;
    // FindDefaultAccelerator fills text only for a command that has a shortcut, so a failed lookup
    // must stop the test before text is compared.
    ASSERT_TRUE(bars->GetShortcutManager()->FindDefaultAccelerator(57637, text));
    EXPECT_EQ(text, u"Ctrl+Shift+P");
    EXPECT_EQ(bars->GetShortcutManager()->GetAccelCount(), 4);
}

TEST_F(ToolkitDialogsTest, QuickAccessPageEditsTheRibbonsBar)
{
    auto* ribbon = static_cast<CXTPRibbonBar*>(bars->Add(u"Ribbon", xtpBarTop, RUNTIME_CLASS(CXTPRibbonBar)));
    // One command is already in the row, so the page has to append: 57600 keeps index 0 and the
    // added 57603 lands at index 1.
    ribbon->GetQuickAccessControls()->Add(xtpControlButton, 57600);
    CXTPCustomizeSheet sheet(bars, 1);
    CXTPRibbonCustomizeQuickAccessPage quick(&sheet);
    quick.AddCategories(100);
    sheet.AddPage(&quick);
    HeadlessScriptSetForTesting({
        {u"Customize", XTP_IDC_QUICKACCESS_ADD, {{XTP_IDC_QUICKACCESS_CATEGORY, u"File"}, {XTP_IDC_QUICKACCESS_COMMANDS, u"Save"}}},
        {u"Customize", IDOK, {}},
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    ASSERT_EQ(ribbon->GetQuickAccessControls()->GetCount(), 2);
    EXPECT_EQ(ribbon->GetQuickAccessControls()->GetAt(1)->GetID(), 57603);
}

TEST_F(ToolkitDialogsTest, ToolbarsPageHidesABarAndCancelKeepsCommands)
{
    CXTPToolBar* standard = bars->Add(u"Standard", xtpBarTop);
    standard->LoadToolBar(40050);
    CXTPCustomizeSheet sheet(bars);
    CXTPCustomizeToolbarsPage toolbars(&sheet);
    sheet.AddPage(&toolbars);
    sheet.SetActivePage(&toolbars);
    // XTP_IDC_TOOLBARS_VISIBLE appears twice in the first answer: as the field set to 0 and as the
    // command that tells the page the box was clicked. The list selection beside it names the bar
    // that the box applies to.
    HeadlessScriptSetForTesting({
        {u"Customize", XTP_IDC_TOOLBARS_VISIBLE, {{XTP_IDC_TOOLBARS_LIST, u"Standard"}, {XTP_IDC_TOOLBARS_VISIBLE, u"0"}}},
        {u"Customize", IDOK, {}},
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_FALSE(standard->IsVisible());
}

TEST_F(ToolkitDialogsTest, ColorDialogReturnsTheScriptedColour)
{
    CXTPColorDialog dlg(RGB(1, 2, 3), RGB(4, 5, 6), 0, frame);
    HeadlessScriptSetForTesting({{u"#32100", IDOK, {{XTP_IDC_COLOR_RED, u"200"}, {XTP_IDC_COLOR_GREEN, u"100"}, {XTP_IDC_COLOR_BLUE, u"50"}}}});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetColor(), RGB(200, 100, 50));

    // An out-of-range field keeps the dialog open; a further answer cancels it.
    CXTPColorDialog bad(RGB(1, 2, 3), RGB(4, 5, 6));
    // 300 is above the largest colour part, 255, so the first OK must be refused. Had it been
    // accepted, DoModal would return IDOK and the Cancel answer would never be reached. After the
    // cancel, GetColor still gives the first constructor colour.
    HeadlessScriptSetForTesting({{u"#32100", IDOK, {{XTP_IDC_COLOR_RED, u"300"}}}, {u"#32100", IDCANCEL, {}}});
    EXPECT_EQ(bad.DoModal(), IDCANCEL);
    EXPECT_EQ(bad.GetColor(), RGB(1, 2, 3));
}

TEST(ShortcutText, FormatsAndParsesBack)
{
    // The command member of each ACCEL is 0 and is not compared, because the text carries only
    // modifiers and key.
    struct Case {
        ACCEL accel;
        const char16_t* text;
    } cases[] = {
        {{FVIRTKEY | FCONTROL, 'N', 0}, u"Ctrl+N"},
        {{FVIRTKEY | FCONTROL | FSHIFT, VK_F5, 0}, u"Ctrl+Shift+F5"},
        {{FVIRTKEY | FALT, VK_DELETE, 0}, u"Alt+Del"},
        {{FVIRTKEY, VK_F1, 0}, u"F1"},
        {{FVIRTKEY | FSHIFT, VK_NEXT, 0}, u"Shift+PgDn"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CXTPShortcutManager::Format(c.accel), c.text);
        // A fresh zeroed ACCEL for each case keeps a flag from the previous case, such as FSHIFT,
        // from hiding a parser that fails to set it.
        ACCEL back{};
        ASSERT_TRUE(qvtool::ParseShortcut(c.text, back));
        EXPECT_EQ(back.fVirt, c.accel.fVirt);
        EXPECT_EQ(back.key, c.accel.key);
    }
    ACCEL none{};
    // Three ways to be refused: no text at all, a modifier with no key after it, and a word that
    // is no known modifier.
    EXPECT_FALSE(qvtool::ParseShortcut(u"", none));
    EXPECT_FALSE(qvtool::ParseShortcut(u"Ctrl+", none));
    EXPECT_FALSE(qvtool::ParseShortcut(u"Hyper+Q", none));
}

} // namespace
