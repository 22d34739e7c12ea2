/*
 * Tests the row height and column width dialogs without a user. Modal runs follow a script that
 * names the dialog by its template id, the button to press and the texts to type, while message
 * boxes go to a hook that records them and answers OK. The other tests create the dialog modeless
 * and call its handlers or send it keys.
 */
#include "apps/qvcalc/formatdlg/SizeDialog.h"

#include "apps/qvcalc/frame/AppSettings.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Kept outside the fixture because the hook is a plain function with no access to it.
std::vector<std::u16string> g_boxes;

int Record(LPCWSTR text, UINT, UINT)
{
    // A box without text is stored as an empty string, so it still counts.
    g_boxes.emplace_back(text ? text : u"");
    return IDOK;
}

class SizeDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        CSAppSettings::Get() = CSAppSettings();
        qvmfc::SetMessageBoxHook(&Record);
        g_boxes.clear();
        HeadlessScriptSetForTesting({});
        HeadlessLogTakeForTesting();
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        // The hook is shared by the whole program, so it must not stay set for tests of other
        // dialogs.
        qvmfc::SetMessageBoxHook(nullptr);
    }
};

} // namespace

TEST_F(SizeDialogs, RangeIsZeroTo16384)
{
    struct Case {
        const char16_t* typed;
        INT_PTR result;
        size_t boxes;
    };
    // A number out of range costs one message box and the run ends with IDCANCEL, although the
    // script pressed OK. Empty text and letters pass without a box.
    const std::vector<Case> cases{
        {u"16384", IDOK, 0}, {u"16385", IDCANCEL, 1}, {u"", IDOK, 0}, {u"abc", IDOK, 0}, {u"0", IDOK, 0}, {u"-1", IDCANCEL, 1},
    };
    for (const Case& c : cases) {
        g_boxes.clear();
        HeadlessScriptSetForTesting({{u"#11312", IDOK, {{CSIDC_SIZE_VALUE, c.typed}}}});
        CSRowHeightDialog d;
        EXPECT_EQ(d.DoModal(), c.result) << std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)).size();
        EXPECT_EQ(g_boxes.size(), c.boxes);
    }
    // The standard button ends the dialog with its own id.
    HeadlessScriptSetForTesting({{u"#11303", CSIDC_SIZE_STANDARD, {{CSIDC_SIZE_VALUE, u"99"}}}});
    CSColumnWidthDialog w;
    EXPECT_EQ(w.DoModal(), CSIDC_SIZE_STANDARD);
}

TEST_F(SizeDialogs, StandardBoxFollowsTheNumberAndStepsStayInRange)
{
    CSRowHeightDialog d;
    ASSERT_TRUE(d.Create(CSIDD_ROW_HEIGHT, nullptr));
    d.SetDlgItemText(CSIDC_SIZE_VALUE, u"20");
    d.OnValueChange();
    EXPECT_EQ(d.IsDlgButtonChecked(CSIDC_SIZE_USE_STANDARD), UINT(BST_CHECKED));
    d.SetDlgItemText(CSIDC_SIZE_VALUE, u"21");
    d.OnValueChange();
    EXPECT_EQ(d.IsDlgButtonChecked(CSIDC_SIZE_USE_STANDARD), UINT(BST_UNCHECKED));
    d.CheckDlgButton(CSIDC_SIZE_USE_STANDARD, BST_CHECKED);
    // Ticking the box by hand puts the standard 20 back over the 21 typed before.
    d.OnUseStandard();
    EXPECT_EQ(d.Number(), 20);
    d.SetDlgItemText(CSIDC_SIZE_VALUE, u"0");
    // Steps stop at the limits instead of wrapping: 0 - 1 stays 0, and 16384 + 1 stays 16384.
    d.OnSpin(-1);
    EXPECT_EQ(d.Number(), 0);
    d.OnSpin(1);
    EXPECT_EQ(d.Number(), 1);
    d.SetDlgItemText(CSIDC_SIZE_VALUE, u"16384");
    d.OnSpin(1);
    EXPECT_EQ(d.Number(), 16384);
    d.DestroyWindow();
}

// Up and Down in the number's box step it as the spin's arrows do (the spin had no buddy, so the
// keys only moved the caret), and the spin keeps the number the box shows.
TEST_F(SizeDialogs, TheArrowKeysInTheNumbersBoxStepIt)
{
    // One class is run on both templates, so the controls of each resource are covered.
    for (const UINT id : {UINT(CSIDD_ROW_HEIGHT), UINT(CSIDD_COLUMN_WIDTH)}) {
        CSRowHeightDialog d;
        ASSERT_TRUE(d.Create(id, nullptr));
        HWND box = ::GetDlgItem(d.m_hWnd, CSIDC_SIZE_VALUE);
        d.SetDlgItemText(CSIDC_SIZE_VALUE, u"20");
        // The keys go to the edit box itself, as they would with the focus there: three presses
        // lead from 20 to 23.
        for (int i = 0; i < 3; ++i) {
            ::SendMessageW(box, WM_KEYDOWN, VK_UP, 0);
            ::SendMessageW(box, WM_KEYUP, VK_UP, 0);
        }
        EXPECT_EQ(d.Number(), 23) << id;
        ::SendMessageW(box, WM_KEYDOWN, VK_DOWN, 0);
        ::SendMessageW(box, WM_KEYUP, VK_DOWN, 0);
        EXPECT_EQ(d.Number(), 22) << id;
        d.DestroyWindow();
    }
}
