// The footnote marks and the change case dialog.
#include "DialogTestEnv.h"

#include "apps/qvwrite/dialogs/CaseFootnoteDlgs.h"

using namespace wpdtest;

TEST(FootnoteMarks, MarksStandForTheirNumbers)
{
    struct Case {
        int kind;
        const char16_t* mark;
        int value;
        UINT message;
    };
    const Case cases[] = {
        {0, u"12", 12, 0},   {0, u"", 0, 0},       {0, u"1a", -1, 14717}, {1, u"XIV", 14, 0},
        {1, u"xxvi", 26, 0}, {1, u"xxvii", -1, 14860}, {2, u"c", 3, 0},   {2, u"cd", 3, 0},
        {2, u"1", -1, 14654}, {3, u"C", 3, 0},     {3, u"", -1, 14881},
    };
    for (const Case& c : cases) {
        UINT message = 0;
        EXPECT_EQ(CWFootnoteDlg::MarkValue(c.kind, c.mark, &message), c.value) << c.kind;
        EXPECT_EQ(message, c.message);
    }
}

namespace {
class CaseFootnote : public DialogTest {};
} // namespace

TEST_F(CaseFootnote, AnInvalidMarkKeepsTheDialogOpenOnlyWhenItCounts)
{
    if (language == nullptr)
        GTEST_SKIP() << "QVEnu.dll is not built";
    {
        CWFootnoteDlg dlg(u"1");
        HeadlessScriptSetForTesting({{u"#14113", IDOK, {{55538, u"0"}, {55534, u"1"}, {55200, u"x"}}}});
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_TRUE(Logged(u"must be a number"));
    }
    {
        // Continuous numbering does not look at the mark.
        CWFootnoteDlg dlg(u"x");
        HeadlessScriptSetForTesting({{u"#14113", IDOK, {}}});
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
    {
        CWFootnoteDlg dlg(u"1");
        HeadlessScriptSetForTesting({{u"#14113", IDOK, {{55538, u"0"}, {55534, u"1"}, {55174, u"0"}, {55535, u"1"},
                                                         {55200, u"XIV"}}}});
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_nStart, 14);
        EXPECT_EQ(dlg.m_nKind, 1);
    }
    CWChangeCaseDlg change;
    HeadlessScriptSetForTesting({{u"#14108", IDOK, {{55533, u"0"}, {55537, u"1"}}}});
    EXPECT_EQ(change.DoModal(), IDOK);
    EXPECT_EQ(change.m_nCase, 3);
}
