// Text split into cells, the Unicode-free helpers of text to table, and style descriptions.
#include "apps/qvwrite/fields/DelimitedTextSplitter.h"
#include "apps/qvwrite/fields/StyleDescription.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/text/TextBody.h"

namespace {

using Piece = DelimitedTextSplitter::Piece;

class Splitting : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        doc = new CWDocument;
        body = doc->GetMainBody();
    }
    void TearDown() override
    {
        doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    // The pieces as texts, "-" for an empty one.
    std::vector<std::u16string> Split(const std::u16string& text, std::vector<char16_t> delimiters,
                                      std::u16string delimiter, BOOL merge)
    {
        body->Reset();
        body->InsertText(0, text, nullptr, FALSE);
        DelimitedTextSplitter s(body, 0, int(text.size()));
        s.m_delimiters = std::move(delimiters);
        s.m_delimiter = std::move(delimiter);
        s.m_bMergeDelimiters = BYTE(merge);
        std::vector<Piece> pieces;
        s.Split(pieces);
        std::vector<std::u16string> out;
        for (const Piece& p : pieces)
            out.push_back(p == DelimitedTextSplitter::Empty ? u"-" : body->GetTextRange(p.first, p.second));
        return out;
    }
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

using Texts = std::vector<std::u16string>;

TEST_F(Splitting, PiecesBetweenDelimiters)
{
    EXPECT_EQ(Split(u"a\t\tb", {u'\t'}, u"", FALSE), (Texts{u"a", u"-", u"b"}));
    EXPECT_EQ(Split(u"a\t\tb", {u'\t'}, u"", TRUE), (Texts{u"a", u"b"}));
    EXPECT_EQ(Split(u"a\t", {u'\t'}, u"", FALSE), (Texts{u"a", u"-"}));
    EXPECT_EQ(Split(u"a\t", {u'\t'}, u"", TRUE), (Texts{u"a"}));
    EXPECT_EQ(Split(u"\ta", {u'\t'}, u"", FALSE), (Texts{u"a"}));
    EXPECT_EQ(Split(u"\t\ta", {u'\t'}, u"", FALSE), (Texts{u"-", u"a"}));
    EXPECT_EQ(Split(u"a;;b", {}, u";;", FALSE), (Texts{u"a", u"b"}));
    EXPECT_EQ(Split(u"a,b\tc", {u',', u'\t'}, u"", FALSE), (Texts{u"a", u"b", u"c"}));
    EXPECT_EQ(Split(u"abc", {u'\t'}, u"", FALSE), (Texts{u"abc"}));
    EXPECT_EQ(Split(u"a b", {}, u"", FALSE), (Texts{u"a b"}));
}

TEST_F(Splitting, EmptyParagraphsGetALineBreak)
{
    body->InsertText(0, u"a\r\r\rb", nullptr, FALSE);
    int end = 5;
    SeparateEmptyParagraphs(body, 0, end);
    EXPECT_EQ(end, 7);
    EXPECT_EQ(body->GetTextRange(0, end), u"a\r\n\r\n\rb");
}

TEST_F(Splitting, StyleDescriptionsAndShortcuts)
{
    EXPECT_EQ(DescribeShortcut(1 | 2, 114).Str(), u"#14880#15104#15106F3");
    EXPECT_EQ(DescribeShortcut(4, u'P').Str(), u"#14880#15105P");
    EXPECT_EQ(DescribeShortcut(4, 0).Str(), u"#14880#14930");
    EXPECT_EQ(DescribeShortcut(0, 200).Str(), u"#14880");
    StyleHead head;
    head.SetName(u"  Xp: Body");
    GFontStyle format;
    GParaStyle para;
    const CString p = DescribeParagraphStyle(para, format, head, TRUE);
    EXPECT_EQ(p.Left(12).Str(), u"#14896 Body\n");
    EXPECT_TRUE(p.Str().ends_with(u"#14880#14930"));
    head.SetName(u"Ab");
    EXPECT_EQ(DescribeParagraphStyle(para, format, head, FALSE).Left(8).Str(), u"#14896 \n");
    head.SetName(u"Cm: Quote");
    head.type = 4;
    head.code = u'Q';
    const CString c = DescribeCharacterStyle(u"Base", TRUE, head, format);
    EXPECT_TRUE(c.Str().starts_with(u"#14891 Base Cm: Quote \n"));
    EXPECT_TRUE(c.Str().ends_with(u"\n#14880#15105Q"));
}

} // namespace
