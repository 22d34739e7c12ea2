// The find engine's view of a body and of a find text: special codes, quote folding, formats and
// the conversions of replace texts.
#include "apps/qvwrite/fields/DocRegText.h"
#include "apps/qvwrite/fields/TextExpression.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/fields/DateTime.h"
#include "apps/qvwrite/text/TextBody.h"
#include "libs/qvcore/textfind/SpecialCharDictionary.h"
#include "libs/qvcore/textfind/TextFinder.h"

namespace {

using textFRG::CharacterSpecial;

class FindText : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        textFRG::CSpecialCharDictionarySingleton::ResetForTesting(CString(u"pt?#$^+=dfglwxai"));
        doc = new CWDocument;
        body = doc->GetMainBody();
    }
    void TearDown() override
    {
        doc->OnCloseDocument();
        textFRG::CSpecialCharDictionarySingleton::ResetForTesting(CString());
        WriteTest::TearDown();
    }
    static std::string Tokens(const CWTextExpression& e)
    {
        std::string out;
        for (const auto& t : e.m_tokens)
            out += t.special ? "^" + std::to_string(t.code) + " " : std::string(1, char(t.code)) + " ";
        return out;
    }
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

TEST_F(FindText, CaretSequencesParseIntoCodes)
{
    struct Case {
        const char16_t* text;
        const char* tokens;
    } cases[] = {
        {u"a^tb", "a ^1 b "}, {u"^^", "^ "}, {u"x^", "x ^ "}, {u"^z", "^ z "}, {u"^p^?^#", "^0 ^2 ^3 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tokens(CWTextExpression(c.text)), c.tokens);
    CWTextExpression e(u"\u2019^+");
    EXPECT_EQ(e.GetLength(), 2);
    EXPECT_EQ(e.GetChar(0), 0x27);
    EXPECT_EQ(e.GetSpecialChar(1), textFRG::csEmDash);
    EXPECT_EQ(e.GetChar(5), 0);
    EXPECT_EQ(e.IsSpecialChar(5), 0);

    EXPECT_EQ(ResolveSpecialChars(u"A^pB^d^^"), u"A\rB^d^");
    EXPECT_EQ(LiteralToText(CWTextExpression(u"a^t^+^l^#")), u"a\t\u2014\n?");
    EXPECT_TRUE(HasBackReference(u"x\\3"));
    EXPECT_FALSE(HasBackReference(u"x\\0"));
}

TEST_F(FindText, BackReferencesTakeWhatAWildcardMatched)
{
    body->InsertText(0, u"xa57b", nullptr, FALSE);
    CWDocRegText text(body);
    CWTextExpression e(u"a^#^#b");
    struct Case {
        const char16_t* replace;
        const char16_t* result;
    } cases[] = {
        {u"\\\\1", u"\\1"}, {u"\\2x", u"7x"}, {u"\\1\\2", u"57"}, {u"\\0", u"\\0"}, {u"\\9", u""}, {u"a\\", u"a\\"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(e.ToLiteral(c.replace, text, 1), c.result);
}

TEST_F(FindText, BodyPositionsAndFormats)
{
    body->InsertText(0, u"it\u2019s\tx", nullptr, FALSE);
    body->InsertField(new GDateTime(5, nullptr), FALSE);
    CWDocRegText text(body);
    EXPECT_EQ(text.GetLength(), 7);
    EXPECT_EQ(text.GetLength(), 7);
    EXPECT_EQ(text.GetChar(2), 0x27);
    EXPECT_EQ(text.GetSpecialChar(4), textFRG::csTab);
    EXPECT_EQ(text.IsSpecialChar(4), 1);
    EXPECT_EQ(text.IsSpecialChar(5), 1);
    EXPECT_EQ(text.GetSpecialChar(5), textFRG::csParagraph);
    EXPECT_EQ(text.IsSpecialChar(0), 0);

    // The typographic apostrophe is found with the plain one.
    CWTextExpression e(u"it's");
    textFRG::CTextFinder::TextFinderContext context;
    context.start = 0;
    context.end = text.GetLength() - 1;
    const auto found = textFRG::CTextFinder::FindTextW(text, e, context);
    EXPECT_EQ(found.position, 0);
    EXPECT_EQ(found.length, 4);

    GFontStyle bold = doc->FontStyleAt(0);
    bold.SetEffect(GFontStyle::Bold, 1);
    bold.SetSize(42);
    body->ApplyFontStyle(0, 2, bold);
    textFRG::Font f;
    text.GetFont(f, 0);
    EXPECT_EQ(f.size, 12);
    EXPECT_EQ(f.styleFlags, textFRG::kFontBold);
    EXPECT_EQ(text.GetFontAttributes(0), textFRG::kFontBold);
    EXPECT_EQ(text.GetFontAttributes(3) & textFRG::kFontBold, 0);
    // The default text matches one of the first named styles, whatever its number.
    EXPECT_GE(text.GetStyle(3), 0);
}

} // namespace
