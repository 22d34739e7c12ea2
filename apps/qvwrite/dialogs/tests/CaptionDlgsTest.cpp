// The caption dialog's label list and number, and the automatic caption settings.
#include "DialogTestEnv.h"

#include "apps/qvwrite/dialogs/CaptionDlgs.h"
#include "platform/mfc/Array.h"
#include "platform/mfcui/DialogControls.h"

using namespace wpdtest;

namespace {
class CaptionDialogs : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (language == nullptr)
            GTEST_SKIP() << "QVEnu.dll is not built";
        CaptionLabelList().RemoveAll();
        for (const char16_t* l : {u"Figure", u"Table", u"", u"Equation"})
            CaptionLabelList().Add(l);
    }
    void TearDown() override
    {
        CaptionLabelList().RemoveAll();
        DialogTest::TearDown();
    }
};
} // namespace

TEST_F(CaptionDialogs, LabelsAreAddedOnceAndDeletedAfterTheQuestion)
{
    {
        CWDlgCaption dlg;
        HeadlessScriptSetForTesting({{u"#14107", 55108, {}},
                                     {u"#14118", IDOK, {{55200, u"Table"}}},
                                     {u"#14107", 55108, {}},
                                     {u"#14118", IDOK, {{55200, u"Chart"}}},
                                     {u"#14107", IDOK, {}}});
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_strLabel, CString(u"Chart"));
    }
    ASSERT_EQ(CaptionLabelList().GetSize(), 5);
    EXPECT_EQ(CaptionLabelList()[4], CString(u"Chart"));
    {
        CWDlgCaption dlg;
        HeadlessScriptSetForTesting({{u"#14107", 55186, {{55170, u"Figure"}}},
                                     {u"Delete the caption label", IDYES, {}},
                                     {u"#14107", IDOK, {}}});
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
    ASSERT_EQ(CaptionLabelList().GetSize(), 4);
    EXPECT_EQ(CaptionLabelList()[0], CString(u"Table"));
}

TEST_F(CaptionDialogs, StartNumbersBeyond999AreRefused)
{
    CWDlgCaption dlg;
    HeadlessScriptSetForTesting({{u"#14107", IDOK, {{55200, u"1000"}}}});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    CWDlgCaption ok;
    HeadlessScriptSetForTesting({{u"#14107", IDOK, {{55200, u"999"}, {55538, u"0"}, {55539, u"1"}, {55173, u"1"}}}});
    EXPECT_EQ(ok.DoModal(), IDOK);
    EXPECT_EQ(ok.m_nStart, 999);
    EXPECT_EQ(ok.m_nNumbering, 1);
    EXPECT_EQ(ok.m_bAutoCaption, 1);
}

TEST_F(CaptionDialogs, AutomaticCaptionSettingsGoToTheOptionsOnOK)
{
    CWDlgAutoCaption dlg;
    ASSERT_TRUE(dlg.Create(CWDlgAutoCaption::IDD, frame));
    dlg.m_kinds.SetCurSel(0); // pictures
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(55254, LBN_SELCHANGE), 0);
    dlg.CheckDlgButton(55156, BST_CHECKED);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(55156, BN_CLICKED), 0);
    dlg.CheckDlgButton(55533, BST_UNCHECKED);
    dlg.CheckDlgButton(55537, BST_CHECKED);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(55537, BN_CLICKED), 0);
    // No selection: the controls are disabled and show nothing.
    dlg.m_kinds.SetCurSel(-1);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(55254, LBN_SELCHANGE), 0);
    EXPECT_FALSE(dlg.GetDlgItem(55156)->IsWindowEnabled());
    dlg.OnOK();
    dlg.DestroyWindow();
    EXPECT_EQ(CWOptions::Get().m_bAutoCaptionKind[1], 1);
    EXPECT_EQ(CWOptions::Get().m_captionSets[1].placement, 3);
    EXPECT_EQ(CWOptions::Get().m_bAutoCaptionKind[0], 0);
}
