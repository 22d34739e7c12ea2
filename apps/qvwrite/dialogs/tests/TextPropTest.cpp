// The text properties sheet reports only the formats that changed.
#include "DialogTestEnv.h"

#include "apps/qvwrite/dialogs/NumbersDlg.h"
#include "apps/qvwrite/dialogs/TextProp.h"
#include "apps/qvwrite/document/WDocument.h"

using namespace wpdtest;

namespace {
class TextProp : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (language == nullptr)
            GTEST_SKIP() << "QVEnu.dll is not built";
        font.SetFaceName(u"Liberation Sans");
        font.SetSize(42);
        font.SetColor(0);
        font.m_wEffectMask = 0x3F;
        font.SetCharSet(1); // the font page answers the default character set for a face
        para.m_nAlign = 1;
    }
    GFontStyle font;
    GParaStyle para;
    TabStops tabs;
};
} // namespace

TEST_F(TextProp, UnchangedFormatsAreClearedAfterOK)
{
    CWTextProp::Inputs in;
    in.font = &font;
    in.para = &para;
    in.tabs = &tabs;
    CWTextProp sheet(in);
    HeadlessScriptSetForTesting({{u"Text Properties", IDOK, {{55246, u"1"}}}});
    EXPECT_EQ(sheet.DoModal(), 1);
    EXPECT_EQ(sheet.m_in.font, nullptr);
    EXPECT_EQ(sheet.m_in.para, nullptr);
    EXPECT_EQ(sheet.m_in.tabs, nullptr);
}

TEST_F(TextProp, AnAlignmentChangeKeepsTheParagraph)
{
    CWTextProp::Inputs in;
    in.font = &font;
    in.para = &para;
    CWTextProp sheet(in);
    HeadlessScriptSetForTesting({{u"Text Properties", IDOK, {{55246, u"0"}, {55144, u"1"}}}});
    EXPECT_EQ(sheet.DoModal(), 1);
    EXPECT_EQ(sheet.m_in.font, nullptr);
    ASSERT_EQ(sheet.m_in.para, &para);
    EXPECT_EQ(para.m_nAlign, 2);
}

TEST_F(TextProp, ATabChangeIsAParagraphChangeToo)
{
    GParaStyle a, b;
    EXPECT_TRUE(CWTextProp::ParaEqual(a, b));
    b.m_tabs[0] = TabStop{0, 300, 1};
    EXPECT_FALSE(CWTextProp::TabsEqual(a.m_tabs, b.m_tabs));
    EXPECT_FALSE(CWTextProp::ParaEqual(a, b));
}

TEST_F(TextProp, ANumberedSelectionOpensOnTheNumberingPage)
{
    CWDocument* doc = new CWDocument;
    int bullets = 6, numbering = 7;
    CWTextProp::Inputs in;
    in.bullets = &bullets;
    in.numbering = &numbering;
    in.document = doc;
    {
        CWTextProp sheet(in);
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        HeadlessScriptSetForTesting({{u"Text Properties", IDCANCEL, {}}});
        sheet.DoModal();
    }
    numbering = 0;
    bullets = 2;
    {
        CWTextProp sheet(in);
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
    }
    doc->OnCloseDocument();
}
