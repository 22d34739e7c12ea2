// The tip of the day and the new-from-template dialog.
#include "DialogTestEnv.h"

#include "apps/qvwrite/dialogs/NewFileDlg.h"
#include "apps/qvwrite/dialogs/TipDlg.h"

#include <fstream>

using namespace wpdtest;

namespace {
class StartupDialogs : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (language == nullptr)
            GTEST_SKIP() << "QVEnu.dll is not built";
    }
    void Touch(const std::filesystem::path& p)
    {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    }
};
} // namespace

TEST_F(StartupDialogs, TipsContinueTheirCounterAndTheStartupSwitchIsStored)
{
    CWTipDlg::Counter() = 0;
    CWTipDlg first;
    ASSERT_EQ(first.m_tips.size(), 3u);
    HeadlessScriptSetForTesting({{u"#14132", IDOK, {{55386, u"1"}}}});
    EXPECT_EQ(first.DoModal(), IDOK);
    EXPECT_EQ(CWTipDlg::Counter(), 1);
    EXPECT_TRUE(CWTipDlg::ShowAtStartup());

    // The next dialog goes on from the counter; next tip steps once more.
    CWTipDlg second;
    HeadlessScriptSetForTesting({{u"#14132", 55383, {}}, {u"#14132", IDOK, {{55386, u"0"}}}});
    EXPECT_EQ(second.DoModal(), IDOK);
    EXPECT_EQ(CWTipDlg::Counter(), 0);
    EXPECT_FALSE(CWTipDlg::ShowAtStartup());
    // Every tip is shown once per round.
    std::vector<int> sorted = second.m_order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2}));
}

TEST_F(StartupDialogs, WithoutTipsNothingIsShown)
{
    CWTipDlg dlg;
    dlg.m_tips.clear();
    dlg.m_order.clear();
    dlg.NextTip();
    EXPECT_TRUE(dlg.m_strTip.empty());
}

TEST_F(StartupDialogs, NewFromTemplateListsEachFolderOnceWithTheBlankEntry)
{
    const auto user = root / "user";
    Touch(user / "Letter.qzp");
    Touch(user / "Memo.dot");
    Touch(user / "Blank Document.qzp");
    CWOptions::Get().m_strTemplatePath = WindowsPath(user) + u"\\";
    {
        CWNewFileDlg dlg;
        // The same folder written differently is listed once.
        dlg.m_strProgramFolder = WindowsPath(user) + u"\\\\";
        HeadlessScriptSetForTesting({{u"#14111", IDOK, {{55270, u"Letter"}}}});
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_extensions.size(), 3u);
        EXPECT_EQ(std::u16string(dlg.GetResultPath().GetString()), WindowsPath(user) + u"\\Letter.qzp");
        EXPECT_EQ(CWNewFileDlg::s_bBlankIsFile, 1);
    }
    {
        // A template named like the blank entry opens that file.
        CWNewFileDlg dlg;
        dlg.m_strProgramFolder = WindowsPath(root / "none") + u"\\";
        HeadlessScriptSetForTesting({{u"#14111", IDOK, {}}});
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(std::u16string(dlg.GetResultPath().GetString()), WindowsPath(user) + u"\\Blank Document.qzp");
    }
    std::filesystem::remove(user / "Blank Document.qzp");
    {
        CWNewFileDlg dlg;
        dlg.m_strProgramFolder = WindowsPath(root / "none") + u"\\";
        HeadlessScriptSetForTesting({{u"#14111", IDOK, {}}});
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.GetResultPath(), CString());
        EXPECT_EQ(CWNewFileDlg::s_bBlankIsFile, 0);
    }
}
