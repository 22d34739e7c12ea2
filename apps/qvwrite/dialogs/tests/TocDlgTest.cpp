// The table of contents dialog: levels, the style map and the predefined formats.
#include "DialogTestEnv.h"

#include "apps/qvwrite/dialogs/TocDlg.h"
#include "apps/qvwrite/document/WDocument.h"

using namespace wpdtest;

namespace {
class TocDialog : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (language == nullptr)
            GTEST_SKIP() << "QVEnu.dll is not built";
        doc = new CWDocument;
    }
    void TearDown() override
    {
        if (doc)
            doc->OnCloseDocument();
        DialogTest::TearDown();
    }
    CWDocument* doc = nullptr;
};
} // namespace

TEST_F(TocDialog, LevelsAreLimitedAndTheDefaultMapHoldsTheHeadings)
{
    CWInsertTOCDlg refused(doc);
    HeadlessScriptSetForTesting({{u"#14144", IDOK, {{55437, u"10"}}}});
    EXPECT_EQ(refused.DoModal(), IDCANCEL);

    CWInsertTOCDlg dlg(doc);
    EXPECT_EQ(dlg.m_levels.at(CString(u"Heading 1")), 1);
    EXPECT_EQ(dlg.m_levels.at(CString(u"Heading 9")), 9);
    HeadlessScriptSetForTesting({{u"#14144", IDOK, {{55437, u"9"}, {55448, u"0"}, {55449, u"1"}, {55423, u"Tables"}}}});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    GFieldTOC field(0, nullptr);
    dlg.ApplyTo(field);
    EXPECT_EQ(field.m_nLevels, 9);
    EXPECT_EQ(field.m_nSource, 3); // the list index + 1
}

TEST_F(TocDialog, AStyleGivenLevelZeroLeavesTheMap)
{
    CWInsertTOCDlg dlg(doc);
    ASSERT_TRUE(dlg.Create(CWInsertTOCDlg::IDD, frame));
    int row = -1;
    for (int i = 0; i < dlg.m_list.GetItemCount(); ++i)
        if (dlg.m_list.GetItemText(i, 0) == CString(u"Heading 2"))
            row = i;
    ASSERT_GE(row, 0);
    EXPECT_EQ(dlg.m_list.GetItemText(row, 1), CString(u"2"));
    dlg.SelectRow(row);
    dlg.SetDlgItemText(55446, u"0");
    dlg.SelectRow(0);
    EXPECT_EQ(dlg.m_levels.count(CString(u"Heading 2")), 0u);
    EXPECT_EQ(dlg.m_list.GetItemText(row, 1), CString());
    dlg.DestroyWindow();
}
