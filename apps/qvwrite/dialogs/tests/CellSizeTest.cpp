// The cell height and width dialog.
#include "DialogTestEnv.h"

#include "apps/qvwrite/dialogs/CellSizeDlg.h"

using namespace wpdtest;

namespace {
class CellSize : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (language == nullptr)
            GTEST_SKIP() << "QVEnu.dll is not built";
        CWOptions::Get().m_nUnits = 1;
    }
};
} // namespace

TEST_F(CellSize, MixedWidthsStayAndAutomaticHeightWins)
{
    CWCellHeightWidthDlg dlg(100, -1, 2);
    HeadlessScriptSetForTesting({{u"#14138", IDOK, {{55419, u"1"}}}});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nWidth, 0); // left as each cell has it
    EXPECT_EQ(dlg.m_nHeight, 100);
    EXPECT_EQ(dlg.GetRule(), 0);
    EXPECT_EQ(dlg.m_nRule, 2);
}

TEST_F(CellSize, CancelChangesNothing)
{
    CWCellHeightWidthDlg dlg(100, 200, 1);
    HeadlessScriptSetForTesting({{u"#14138", IDCANCEL, {}}});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_nHeight, 0);
    EXPECT_EQ(dlg.m_nWidth, 0);
}
