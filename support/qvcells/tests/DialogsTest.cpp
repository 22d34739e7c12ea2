/*
 * Runs the engine's dialogs with no user. A test queues answers, each naming the expected dialog,
 * the button and the controls to fill, then calls DoModal or DoProtectionDialog and looks at what
 * comes back; with nothing queued, a dialog still ends with IDOK. The script, the log and the
 * message box hook outlive a single test, so the fixture resets them before and after each one.
 * Two derived number dialogs work on the panel's controls inside OnOK, just before passing on to
 * the base class.
 */
#include "support/qvcells/Dialogs.h"

#include "TestSupport.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/TestInput.h"
#include "support/qvcells/Functions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvtest;

namespace {

// Texts of the message boxes shown since SetUp, oldest first. It is global because the hook is a
// plain function with nowhere else to keep them.
std::vector<std::u16string> g_boxes;

// Stands in for the message box and answers as if OK were pressed, so the dialog goes on. A null
// text is kept as an empty one, since a string cannot be built from a null pointer.
int recordBox(LPCWSTR text, UINT, UINT)
{
    g_boxes.emplace_back(text ? text : u"");
    return IDOK;
}

class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessScriptSetForTesting({});
        HeadlessLogTakeForTesting();
        g_boxes.clear();
        qvmfc::SetMessageBoxHook(&recordBox);
    }
    void TearDown() override
    {
        qvmfc::SetMessageBoxHook(nullptr);
        HeadlessScriptSetForTesting({});
        HeadlessLogTakeForTesting();
    }
};

// The number dialog with a hand on the shown panel's controls, as a user typing into them.
class TypingNumberDialog : public CCNumberDialog {
public:
    using CCNumberDialog::CCNumberDialog;
    std::u16string decimals;
    BOOL thousands = FALSE;

protected:
    // Types before handing on to the base OnOK, so that the format the dialog gives back includes
    // the typed options. Both the panel and the control on it are checked for null first.
    void OnOK() override
    {
        if (m_current && !decimals.empty())
            if (HWND h = ::GetDlgItem(m_current->m_hWnd, IDC_CC_NFDECIMALS))
                ::SetWindowTextW(h, decimals.c_str());
        if (m_current && thousands)
            if (HWND h = ::GetDlgItem(m_current->m_hWnd, IDC_CC_NFTHOUSANDS))
                ::SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0);
        CCNumberDialog::OnOK();
    }
};

// The number dialog with format codes typed into the Custom panel one after another; the
// preview after each.
class CodeTypingNumberDialog : public CCNumberDialog {
public:
    using CCNumberDialog::CCNumberDialog;
    // previews[i] is what the dialog showed after codes[i] was typed.
    std::vector<std::u16string> codes, previews;

protected:
    void OnOK() override
    {
        for (const std::u16string& code : codes) {
            if (m_current)
                if (HWND h = ::GetDlgItem(m_current->m_hWnd, IDC_CC_NFCUSTOM))
                    ::SetWindowTextW(h, code.c_str());
            // The preview belongs to the dialog itself, not to the panel, and is read straight
            // after the text is set: the dialog has to update it during SetWindowTextW, as no
            // message loop runs in between.
            WCHAR shown[128] = {};
            ::GetWindowTextW(::GetDlgItem(m_hWnd, IDC_CC_NFPREVIEW), shown, 128);
            previews.emplace_back(shown);
        }
        CCNumberDialog::OnOK();
    }
};

} // namespace

TEST_F(DialogsTest, TheEnginesTemplatesAndStringsLoadFromItsModule)
{
    ASSERT_NE(QvcellsResourceHandle(), nullptr);
    const WCHAR* p = nullptr;
    // With a buffer size of 0, LoadStringW stores a pointer to the resource's own text in p and
    // returns its length. That text need not end in a null, so the string is built from p and n.
    int n = LoadStringW(QvcellsResourceHandle(), IDS_CC_CATEGORY_ALL, reinterpret_cast<LPWSTR>(&p), 0);
    EXPECT_EQ(std::u16string(p, size_t(n)), u"All");
    // Every built-in function has its description.
    CCFunc* const* table = GetBuiltInFunc();
    for (int i = 0; i < GetBuiltInFuncSize(); ++i) {
        p = nullptr;
        n = LoadStringW(QvcellsResourceHandle(), table[i]->GetDescriptionId(), reinterpret_cast<LPWSTR>(&p), 0);
        EXPECT_GT(n, 0) << U8(table[i]->GetText());
    }
}

TEST_F(DialogsTest, FunctionPickerGivesTheCallWithItsArgumentsInTheLocalesSeparator)
{
    Book b;
    HeadlessScriptSetForTesting({{u"Insert Function", IDOK, {{IDC_CC_FNCATEGORY, u"Math & Trig"}, {IDC_CC_FNLIST, u"SUM"}}}});
    CCFunctionDialog dlg(nullptr, b.sheet->ctx());
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetFunctionText(), u"SUM(number1,number2,...)");
    EXPECT_EQ(dlg.GetFunctionId(), 13079u);
    EXPECT_EQ(dlg.GetDescriptionId(), 13079u);

    // A locale whose decimal mark is the comma separates arguments with semicolons.
    envkit::multilang::CLegacyLocaleContext german(0x0407);
    b.sheet->ctx()->SetLCTX(&german);
    HeadlessScriptSetForTesting({{u"#30100", IDOK, {{IDC_CC_FNCATEGORY, u"Financial"}, {IDC_CC_FNLIST, u"PMT"}}}});
    CCFunctionDialog dlg2(nullptr, b.sheet->ctx());
    ASSERT_EQ(dlg2.DoModal(), IDOK);
    std::u16string t = dlg2.GetFunctionText();
    EXPECT_EQ(t.substr(0, 4), u"PMT(");
    EXPECT_NE(t.find(u';'), std::u16string::npos) << U8(t);
    EXPECT_EQ(t.find(u','), std::u16string::npos) << U8(t);
    // german is declared after b and so destroyed before it; the context must not be left pointing
    // at it.
    b.sheet->ctx()->SetLCTX(&cells::invariant_LCTX);
}

TEST_F(DialogsTest, FunctionPickerOffersOnlyTheChosenCategory)
{
    // A function of another category is not in the list: the pick fails, the default stays.
    HeadlessScriptSetForTesting({{u"Insert Function", IDOK, {{IDC_CC_FNCATEGORY, u"Text"}, {IDC_CC_FNLIST, u"SUM"}}}});
    CCFunctionDialog dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    std::vector<std::u16string> log = HeadlessLogTakeForTesting();
    bool refused = false;
    // The refused pick shows up in the log alone; DoModal still gave IDOK above.
    for (const auto& l : log)
        refused = refused || l.find(u"does not take \"SUM\"") != std::u16string::npos;
    EXPECT_TRUE(refused);
    // The first text function in name order.
    EXPECT_EQ(dlg.GetFunctionText().substr(0, 5), u"CHAR(");

    HeadlessScriptSetForTesting({{u"Insert Function", IDCANCEL, {}}});
    CCFunctionDialog cancelled;
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_TRUE(cancelled.GetFunctionText().empty());
}

TEST_F(DialogsTest, NumberDialogChoosesACategoryWithItsDefaults)
{
    Book b;
    CCNumberFormat start;
    start.SetDefault(NFT_FIXED, &cells::invariant_LCTX);
    HeadlessScriptSetForTesting({{u"Number Format", IDOK, {{IDC_CC_NFCATEGORIES, u"Percentage"}}}});
    CCNumberDialog dlg(*b.sheet->ctx());
    dlg.InitData(start, TRUE);
    dlg.SetValue(0.125);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    CCNumberFormat chosen;
    ASSERT_TRUE(dlg.ExtractData(chosen));
    EXPECT_EQ(chosen.getType(), NFT_PERCENT);
    // 0.125 is 12.5%, and the category's default of no decimals rounds the half up to 13%.
    EXPECT_EQ(chosen.PrintNumber(0.125, &cells::invariant_LCTX, 0), u"13%");
}

TEST_F(DialogsTest, NumberDialogReadsThePanelsOptions)
{
    Book b;
    CCNumberFormat start;
    HeadlessScriptSetForTesting({{u"Number Format", IDOK, {{IDC_CC_NFCATEGORIES, u"Number"}}}});
    TypingNumberDialog dlg(*b.sheet->ctx());
    dlg.decimals = u"3";
    dlg.thousands = TRUE;
    dlg.InitData(start, TRUE);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    CCNumberFormat chosen;
    ASSERT_TRUE(dlg.ExtractData(chosen));
    EXPECT_EQ(chosen.getType(), NFT_FIXED);
    EXPECT_EQ(chosen.PrintNumber(1234.5, &cells::invariant_LCTX, 0), u"1,234.500");

    // A custom code typed by the user.
    CCNumberFormat custom;
    custom.setCustomFormat(u"0.0\" kg\"");
    TypingNumberDialog dlg2(*b.sheet->ctx());
    // InitData alone recognises a custom format, before the dialog is shown. decimals and
    // thousands keep their defaults here, so OnOK types nothing and the code must come through
    // unchanged: 2.25 in 0.0 gives 2.3.
    dlg2.InitData(custom, TRUE);
    EXPECT_TRUE(dlg2.IsCustom());
    ASSERT_EQ(dlg2.DoModal(), IDOK);
    ASSERT_TRUE(dlg2.ExtractData(chosen));
    EXPECT_TRUE(chosen.isCustomFormat());
    EXPECT_EQ(chosen.PrintNumber(2.25, &cells::invariant_LCTX, 0), u"2.3 kg");
}

// The preview shows the sample in the code as it stands after each change of the field; a
// code that makes no sense shows something and harms nothing.
TEST_F(DialogsTest, NumberPreviewFollowsTheTypedCustomCode)
{
    Book b;
    CCNumberFormat start;
    HeadlessScriptSetForTesting({{u"Number Format", IDOK, {{IDC_CC_NFCATEGORIES, u"Custom"}}}});
    CodeTypingNumberDialog dlg(*b.sheet->ctx());
    // The fourth code has an open quote and unclosed brackets. Its preview is counted but not
    // compared; the fifth code then shows that the preview recovers.
    dlg.codes = {u"0", u"0.000", u"0.0\" kg\"", u"[Red]\"ab;;;[[0.0", u"#,##0.00"};
    dlg.InitData(start, TRUE);
    dlg.SetValue(1234.5);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(dlg.previews.size(), 5u);
    EXPECT_EQ(dlg.previews[0], u"1235");
    EXPECT_EQ(dlg.previews[1], u"1234.500");
    EXPECT_EQ(dlg.previews[2], u"1234.5 kg");
    EXPECT_EQ(dlg.previews[4], u"1,234.50");
    CCNumberFormat chosen;
    ASSERT_TRUE(dlg.ExtractData(chosen));
    EXPECT_EQ(chosen.PrintNumber(2.5, &cells::invariant_LCTX, 0), u"2.50");
}

TEST_F(DialogsTest, NumberDialogOverAMixedSelectionChoosesNothingUnlessTold)
{
    Book b;
    CCNumberFormat start;
    CCNumberDialog dlg(*b.sheet->ctx());
    // FALSE stands for a selection without one common format. OK without picking a category must
    // then yield no format, or a caller applying it would flatten the differing ones.
    dlg.InitData(start, FALSE);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    CCNumberFormat chosen;
    EXPECT_FALSE(dlg.ExtractData(chosen));
    EXPECT_FALSE(dlg.IsCategoryChosen());
}

TEST_F(DialogsTest, ProtectionAsksTwiceAndRefusesAMismatch)
{
    Book b;
    // First answer mismatches: a message, the dialog stays; the second answer matches.
    HeadlessScriptSetForTesting({
        {u"Protect", IDOK, {{IDC_CC_PASSWORD, u"secret"}, {IDC_CC_CONFIRM, u"secrte"}}},
        {u"Protect", IDOK, {{IDC_CC_PASSWORD, u"secret"}, {IDC_CC_CONFIRM, u"secret"}}},
    });
    // One call takes both answers, as the dialog stays open after the mismatch; the single
    // recorded box shows that the second attempt raised none.
    EXPECT_EQ(b.sheet->DoProtectionDialog(), IDOK);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], u"The passwords do not match.");
    EXPECT_TRUE(b.sheet->IsProtected());

    // Unprotecting asks once; a wrong password leaves the protection.
    HeadlessScriptSetForTesting({{u"Protect", IDOK, {{IDC_CC_PASSWORD, u"wrong"}}}});
    // A wrong password gives IDCANCEL, the same as pressing Cancel, so a caller cannot tell the
    // two apart by the result.
    EXPECT_EQ(b.sheet->DoProtectionDialog(), IDCANCEL);
    EXPECT_TRUE(b.sheet->IsProtected());
    HeadlessScriptSetForTesting({{u"Protect", IDOK, {{IDC_CC_PASSWORD, u"secret"}}}});
    EXPECT_EQ(b.sheet->DoProtectionDialog(), IDOK);
    EXPECT_FALSE(b.sheet->IsProtected());

    // Cancel changes nothing.
    HeadlessScriptSetForTesting({{u"Protect", IDCANCEL, {}}});
    EXPECT_EQ(b.sheet->DoProtectionDialog(), IDCANCEL);
    EXPECT_FALSE(b.sheet->IsProtected());
}
