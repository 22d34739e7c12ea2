// The word count and page number dialogs.
#include "DialogTestEnv.h"

#include "apps/qvwrite/dialogs/CountDialogs.h"
#include "apps/qvwrite/fields/PageNum.h"

using namespace wpdtest;

namespace {
class CountDialogs : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (language == nullptr)
            GTEST_SKIP() << "QVEnu.dll is not built";
    }
};
} // namespace

TEST_F(CountDialogs, WordCountShowsSpacesAddedToTheCharacters)
{
    CWWordCount dlg({9, 0, 1, 1, 1, 1, 2});
    EXPECT_EQ(dlg.m_texts[0], CString(u"9"));
    EXPECT_EQ(dlg.m_texts[2], CString(u"10"));
    EXPECT_EQ(dlg.m_texts[6], CString(u"2"));
    HeadlessScriptSetForTesting({{u"#14134", IDOK, {}}});
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(CountDialogs, PageNumberStartsBeyondTheSpinAndCancelKeepsTheField)
{
    GPageNum field(nullptr, 0, 0);
    field.m_nStart = 1;
    {
        CWPageNumDlg dlg(field);
        HeadlessScriptSetForTesting({{u"#14126", IDOK, {{55349, u"40000"}, {55287, u"i, ii, iii, ..."}}}});
        EXPECT_EQ(dlg.DoModal(), IDOK);
        auto copy = dlg.TakeField();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->m_nStart, 40000);
        EXPECT_EQ(copy->m_nStyle, 3);
    }
    {
        CWPageNumDlg dlg(field);
        HeadlessScriptSetForTesting({{u"#14126", IDOK, {{55349, u"65001"}}}});
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(dlg.TakeField(), nullptr);
    }
    EXPECT_EQ(field.m_nStart, 1);
    EXPECT_EQ(field.m_nStyle, 0);
}
