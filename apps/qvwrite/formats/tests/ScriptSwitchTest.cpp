#include "apps/qvwrite/formats/LineBreak.h"
#include "apps/qvwrite/formats/ScriptFont.h"
#include "apps/qvwrite/formats/ScriptFontSwitcher.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/text/TextBody.h"

#include <clocale>
#include <string>

namespace {

class ScriptSwitch : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        ScriptFont::ResetForTesting();
        ScriptFont::MakeEuropean();
        doc = new CWDocument;
        body = doc->GetMainBody();
    }
    void TearDown() override
    {
        doc->OnCloseDocument();
        ScriptFont::ResetForTesting();
        WriteTest::TearDown();
    }
    std::u16string PendingFace() const { return body->pendingFormat.m_szFaceName; }
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

} // namespace

TEST_F(ScriptSwitch, HangulSwitchesTheFaceAndLatinSwitchesBack)
{
    ScriptFontSwitcher& s = *body->scriptRules;
    ASSERT_EQ(s.m_pScript, ScriptFont::European());
    // A Korean input language: the Korean record's first candidate (none is installed).
    s.SetInputLanguageAndApply(0x0412, 129);
    EXPECT_EQ(s.m_pScript, &ScriptFont::Korean());
    EXPECT_EQ(PendingFace(), u"Batang");
    EXPECT_EQ(body->pendingFormat.m_nCharSet, 129);
    EXPECT_EQ(body->pendingActive, 1);
    body->InsertText(0, u"\uAC00", nullptr, TRUE);
    s.OnCharTyped(0xAC00);
    // A Latin letter: back to the European record and its face.
    s.OnCharTyped(u'a');
    EXPECT_EQ(s.m_pScript, ScriptFont::European());
    EXPECT_EQ(PendingFace(), u"Arial");
    EXPECT_EQ(body->pendingFormat.m_nCharSet, 0);
}

TEST_F(ScriptSwitch, AFaceThatCoversTheScriptIsKept)
{
    ScriptFontSwitcher& s = *body->scriptRules;
    // A Cyrillic-covering face typed while the script is European stays the chosen face.
    body->InsertText(0, u"ab", nullptr, FALSE);
    body->SetFontFace(0, 2, u"DejaVu Sans");
    body->SetCaret(2);
    s.OnCharTyped(u'c');
    EXPECT_EQ(ScriptFont::European()->m_strFont, u"DejaVu Sans");
}

TEST_F(ScriptSwitch, LineBreakRules)
{
    body->InsertText(0, u"\u3042\u3044\u3001\u3046 x12345", nullptr, FALSE);
    // Candidate at the closing mark U+3001: it may not begin a line, so the break moves back.
    EXPECT_EQ(AdjustLineBreak(*body, 0, 1, 2), 1) << "East Asian text breaks at the limit, then steps back";
    EXPECT_EQ(AdjustLineBreak(*body, 0, 2, 3), 3) << "after the closing mark is fine";
    // Inside 12345 (positions 6..10): the break moves before the first digit.
    EXPECT_EQ(AdjustLineBreak(*body, 0, 8, 9), 6);
    // When that reaches the line start, the limit.
    EXPECT_EQ(AdjustLineBreak(*body, 6, 8, 9), 9);
    EXPECT_EQ(AdjustLineBreak(*body, 0, 5, 9), 5);
    EXPECT_TRUE(IsScriptBoundaryInWord(1, *body) == false);
}

TEST_F(ScriptSwitch, FullwidthPunctuationIsNoScriptBoundaryInAWord)
{
    // The fullwidth comma is no East Asian character, but it is punctuation: no Asian/Latin gap
    // beside it, whatever the process's locale (the print runs in "C").
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "C");
    body->InsertText(0, u"\u4E2D\uFF0C\u6587a", nullptr, FALSE);
    EXPECT_FALSE(IsScriptBoundaryInWord(1, *body)) << "ideograph | fullwidth comma";
    EXPECT_FALSE(IsScriptBoundaryInWord(2, *body)) << "fullwidth comma | ideograph";
    EXPECT_TRUE(IsScriptBoundaryInWord(3, *body)) << "ideograph | Latin letter";
    std::setlocale(LC_CTYPE, before.c_str());
}
