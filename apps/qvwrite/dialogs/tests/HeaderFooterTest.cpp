// The header and footer dialog on a document's section.
#include "DialogTestEnv.h"

#include "apps/qvwrite/dialogs/HeaderFooterDlg.h"
#include "apps/qvwrite/document/WDocument.h"

using namespace wpdtest;

namespace {
class HeaderFooter : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (language == nullptr)
            GTEST_SKIP() << "QVEnu.dll is not built";
        CWOptions::Get().m_nUnits = 1;
        doc = new CWDocument;
    }
    void TearDown() override
    {
        // The document is null when SetUp skipped the test, and TearDown runs even then.
        if (doc)
            doc->OnCloseDocument();
        DialogTest::TearDown();
    }
    CWDocument* doc = nullptr;
};
} // namespace

TEST_F(HeaderFooter, TurningBothOffStoresNoDistances)
{
    ASSERT_GT(doc->GetSectionCount(), 0);
    // Bit 2 of the switches is the header and bit 4 the footer. Both are turned on first so that
    // the dialog has something to turn off; the mask 6 below covers the two.
    doc->GetSection(0).Effective().Switches() |= 2 | 4;
    CWHeaderFooterDlg dlg(doc);
    // Loads the dialog's fields from the section without opening a window, so the starting state
    // can be checked before DoModal.
    dlg.FillFromSection();
    EXPECT_EQ(dlg.m_bHasHeader, 1);
    HeadlessScriptSetForTesting({{u"#14116", IDOK, {{55424, u"0"}, {55425, u"0"}}}});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(doc->GetSection(0).Effective().Switches() & 6, 0);
    EXPECT_EQ(dlg.m_headerDistance.GetValue(), 0);
    EXPECT_EQ(dlg.m_footerDistance.GetValue(), 0);
}

TEST_F(HeaderFooter, DistancesAreClampedAndFlagsStored)
{
    CWHeaderFooterDlg dlg(doc);
    // The spin position 1500 is 150 mm: more than the 100 mm allowed.
    HeadlessScriptSetForTesting({{u"#14116", IDOK, {{55424, u"1"}, {55229, u"1500"}, {55209, u"1"}}}});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The position 1500 is cut to 1000, while the header switch and the first-page flag from the
    // same script are stored as given.
    EXPECT_EQ(dlg.m_headerDistance.m_intValue, 1000);
    EXPECT_EQ(doc->GetSection(0).Effective().FirstPageDiffers(), 1);
    EXPECT_EQ(doc->GetSection(0).Effective().Switches() & 2, 2);
}

TEST_F(HeaderFooter, AChangedSwitchMarksTheDocumentModified)
{
    ASSERT_GT(doc->GetSectionCount(), 0);
    // Both switches are cleared so that ticking the header is a real change, and the modified flag
    // is cleared after that, so only the dialog's OK can set it again.
    doc->GetSection(0).Effective().Switches() &= ~INT(2 | 4);
    doc->SetModifiedFlag(FALSE);
    CWHeaderFooterDlg dlg(doc);
    dlg.FillFromSection();
    HeadlessScriptSetForTesting({{u"#14116", IDOK, {{55424, u"1"}}}});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(doc->GetSection(0).Effective().Switches() & 2, 2);
    EXPECT_TRUE(doc->IsModified()) << "closing would lose the header";
}
