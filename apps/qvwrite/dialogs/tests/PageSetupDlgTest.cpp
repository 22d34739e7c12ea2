// The page setup dialog: hundredths of a millimetre always, margins through the measure edits.
#include "DialogTestEnv.h"

#include "apps/qvwrite/dialogs/PageSetupDlg.h"
#include "apps/qvwrite/document/WDocument.h"
#include "platform/mfcui/DialogControls.h"

using namespace wpdtest;

namespace {
class PageSetup : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (language == nullptr)
            GTEST_SKIP() << "QVEnu.dll is not built";
        CWOptions::Get().m_nUnits = 1; // millimetres; scripted values are spin positions (0.1 mm)
    }
};
} // namespace

TEST_F(PageSetup, AlwaysHundredthsOfAMillimetre)
{
    CWPageSetupDialog dlg(nullptr, PSD_MARGINS | PSD_INTHOUSANDTHSOFINCHES);
    EXPECT_EQ(dlg.m_psd.Flags & PSD_INTHOUSANDTHSOFINCHES, 0u);
    EXPECT_NE(dlg.m_psd.Flags & PSD_INHUNDREDTHSOFMILLIMETERS, 0u);
    EXPECT_EQ(dlg.GetPaperSize().cx, 21000);
    EXPECT_TRUE(dlg.HasCustomTemplate());
}

TEST_F(PageSetup, MarginsAreStoredInWholeTenths)
{
    struct Case {
        const char16_t* typed;
        LONG stored;
    };
    for (Case c : {Case{u"125", 1250}, Case{u"125.7", 1250}, Case{u"10", 500}, Case{u"2000000", 1000000}}) {
        CWPageSetupDialog dlg(nullptr, PSD_MARGINS);
        HeadlessScriptSetForTesting({{u"#14143", IDOK, {{55100, c.typed}}}});
        ASSERT_EQ(dlg.DoModal(), IDOK);
        RECT margins{}, minimum{};
        dlg.GetMargins(&margins, &minimum);
        // Below the 5 mm minimum the margin is the minimum; above 10 m it is 10 m.
        EXPECT_EQ(margins.left, c.stored) << std::string(c.typed, c.typed + 3);
        EXPECT_EQ(margins.top, 2500);
    }
}

TEST_F(PageSetup, PaperAndOrientationKeepTheEditsInStep)
{
    CWDocument* doc = new CWDocument;
    CWPageSetupDialog dlg(doc, PSD_MARGINS);
    ASSERT_TRUE(dlg.Create(CWPageSetupDialog::IDD, frame));
    CString title;
    dlg.GetWindowText(title);
    EXPECT_EQ(std::u16string(title.GetString()), u"Page Setup - Section 1");
    EXPECT_EQ(dlg.m_edits[0].GetValue(), 250);
    ASSERT_TRUE(AfxSetControlValueForTesting(::GetDlgItem(dlg.m_hWnd, 1137), u"Letter"));
    EXPECT_EQ(dlg.GetPaperSize().cx, 21590);
    EXPECT_EQ(dlg.m_edits[2].GetValue(), 250);
    dlg.CheckRadioButton(1056, 1057, 1057);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1057, BN_CLICKED), 0);
    EXPECT_EQ(dlg.GetOrientation(), DMORIENT_LANDSCAPE);
    EXPECT_EQ(dlg.GetPaperSize().cx, 27940);
    dlg.DestroyWindow();
    doc->OnCloseDocument();
}

// The list opens on the page's paper and the radio buttons on its orientation.
TEST_F(PageSetup, OpensOnThePagesPaperAndOrientation)
{
    struct Case {
        POINT paper;
        int orientation;
        int listed; // CB_ERR for a paper the list does not hold
        UINT checked;
    };
    const Case cases[] = {{{21000, 29700}, DMORIENT_PORTRAIT, 0, 1056},
                          {{29700, 21000}, DMORIENT_LANDSCAPE, 0, 1057},
                          {{21590, 27940}, DMORIENT_PORTRAIT, 1, 1056},
                          {{14800, 21000}, DMORIENT_PORTRAIT, 3, 1056},
                          {{12345, 23456}, DMORIENT_PORTRAIT, CB_ERR, 1056}};
    for (const Case& c : cases) {
        CWPageSetupDialog dlg(nullptr, PSD_MARGINS);
        dlg.m_psd.ptPaperSize = c.paper;
        dlg.SetOrientation(c.orientation);
        ASSERT_TRUE(dlg.Create(CWPageSetupDialog::IDD, frame));
        EXPECT_EQ(int(::SendMessageW(::GetDlgItem(dlg.m_hWnd, 1137), CB_GETCURSEL, 0, 0)), c.listed) << c.paper.x;
        EXPECT_EQ(dlg.GetCheckedRadioButton(1056, 1057), int(c.checked)) << c.paper.x;
        dlg.DestroyWindow();
    }
}
