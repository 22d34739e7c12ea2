// Replacing a match, the exact-text search, the heading title and the encoding check.
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/tests/WriteTestEnv.h"

namespace {

// Each test gets a new document with undo recording off. The body belongs to that document, so
// nothing may use it after TearDown has closed the document, which happens while the base fixture
// is still set up.
class Replace : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        doc = new CWDocument;
        doc->recordUndo = 0;
        body = doc->GetMainBody();
    }
    void TearDown() override
    {
        doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    // Empties the body first, so the positions in the cases count from the start of the new text.
    // The length is three more than the characters put in, hence the - 3 here and in Text(); on an
    // empty body the range to delete is 0 to 0.
    void Put(const std::u16string& s)
    {
        body->DeleteRange(0, body->GetTextLength() - 3, FALSE);
        body->InsertText(0, s, nullptr, FALSE);
    }
    std::u16string Text() const { return body->GetTextRange(0, body->GetTextLength() - 3); }
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

} // namespace

// Start and end go in as the match and come back as the span of the replacement. Cutting "two" out
// of "one two three" with the option on also drops one of the two spaces left side by side, and
// the span closes to 4, 4. In "ab." the b at 1 becomes " word": a space after the letter, none
// before the stop, so the span is 1 to 6.
TEST_F(Replace, SmartSpacingKeepsOneSpaceBetweenWords)
{
    struct Case {
        const char* name;
        int smart;
        std::u16string text;
        int start, end;
        std::u16string by;
        std::u16string result;
        int from, to;
    } cases[] = {
        {"middle word removed", 1, u"one two three", 4, 7, u"", u"one three", 4, 4},
        // The added space belongs to the replacement.
        {"word after a letter, before a stop", 1, u"ab.", 1, 2, u"word", u"a word.", 1, 6},
        {"word for word", 1, u"one two three", 4, 7, u"2", u"one 2 three", 4, 6},
        {"without the option", 0, u"one two three", 4, 7, u"", u"one  three", 4, 4},
        {"without the option, no spaces added", 0, u"ab.", 1, 2, u"word", u"aword.", 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWOptions::Get().m_nSmartCutPaste = c.smart;
        Put(c.text);
        ReplaceRequest request;
        request.text = c.by;
        int start = c.start, end = c.end;
        body->ReplaceMatch(request, start, end);
        EXPECT_EQ(Text(), c.result);
        EXPECT_EQ(start, c.from);
        EXPECT_EQ(end, c.to);
    }
}

TEST_F(Replace, TheReplacementLooksLikeWhatItReplacedUnlessAFormatIsGiven)
{
    Put(u"plain bold plain");
    GFontStyle bold = doc->FontStyleAt(0);
    bold.SetEffect(GFontStyle::Bold, 1);
    body->ApplyFontStyle(6, 10, bold);
    ReplaceRequest request;
    request.text = u"heavy";
    int start = 6, end = 10;
    body->ReplaceMatch(request, start, end);
    EXPECT_EQ(Text(), u"plain heavy plain");
    // "heavy" is one character longer than "bold", so it fills 6 to 11 and the second "plain"
    // starts at 12.
    for (int p = 6; p < 11; ++p)
        EXPECT_EQ(body->GetFontStyleAt(p).GetEffect(GFontStyle::Bold), 1) << p;
    EXPECT_EQ(body->GetFontStyleAt(12).GetEffect(GFontStyle::Bold), 0);
    // Format only: the text stays, the given format replaces the bold.
    GFontStyle italic = doc->FontStyleAt(0);
    italic.SetEffect(GFontStyle::Italic, 1);
    ReplaceRequest formatOnly;
    // With no format given, an empty text deletes the match, as in the spacing cases. Here the
    // text is empty too, but the format request keeps the match's characters. The request holds
    // only a pointer, so italic must outlive the call.
    formatOnly.charFormat = &italic;
    formatOnly.replaceCharFormat = TRUE;
    start = 0;
    end = 5;
    body->ReplaceMatch(formatOnly, start, end);
    EXPECT_EQ(Text(), u"plain heavy plain");
    EXPECT_EQ(body->GetFontStyleAt(2).GetEffect(GFontStyle::Italic), 1);
}

// In "aaab xAab aab" the search from 0 fails at 0 and must try again at 1, inside the part already
// compared. From 2 it passes "Aab" at 6, since case counts, and finds 10. A pattern may take in
// the closing paragraph mark, while an empty one or one longer than the text gives -1.
TEST_F(Replace, FindTextFindsTheFirstExactOccurrence)
{
    Put(u"aaab xAab aab");
    struct Case {
        int start;
        std::u16string pattern;
        int found;
    } cases[] = {
        {0, u"aab", 1}, {2, u"aab", 10}, {0, u"Aab", 6}, {11, u"aab", -1}, {0, u"", -1},
        {0, u"aab\r", 10}, {0, std::u16string(200, u'a'), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(body->FindText(c.start, c.pattern), c.found) << c.start;
}

TEST_F(Replace, HeadingTitleAndUnencodableCharacters)
{
    CString title;
    // FALSE is the answer for an empty body. Text without a heading style gives TRUE with an empty
    // title, so callers must look at both.
    EXPECT_FALSE(body->GetHeadingTitle(title));
    Put(u"Report\rbody text");
    EXPECT_TRUE(body->GetHeadingTitle(title));
    EXPECT_TRUE(title.IsEmpty());
    // Under a heading style the leading word is the title (the test's strings are "#id").
    for (size_t i = 0; i < doc->namedStyles.size(); ++i)
        if (doc->namedStyles[i].Name() == u"#14784") {
            // The paragraph refers to its style by index in namedStyles, and the tests set named
            // to 1 along with it.
            body->paragraphs[0].style = SHORT(i);
            body->paragraphs[0].named = 1;
        }
    const bool haveHeading = body->paragraphs[0].named == 1;
    // Adds the style when the loop found none by that name, so the title check below does not
    // depend on the styles a new document brings.
    if (!haveHeading) {
        NamedStyleEntry heading;
        heading.SetName(u"#14784");
        body->paragraphs[0].style = SHORT(doc->AddNamedStyle(heading, FALSE));
        body->paragraphs[0].named = 1;
    }
    EXPECT_TRUE(body->GetHeadingTitle(title));
    EXPECT_EQ(std::u16string(title.GetString()), u"Report");

    EXPECT_EQ(body->FindFirstUnencodableChar(), -1);
    // The accented e, the euro sign, the tab and the paragraph mark all pass, so the first
    // character reported is the one at 8.
    Put(u"caf\u00e9 \u20ac\t\r\u4e3b x");
    EXPECT_EQ(body->FindFirstUnencodableChar(), 8);
    Put(u"");
    EXPECT_EQ(body->FindFirstUnencodableChar(), -1);
}

// GetWordBounds also takes the word that ends right at the position if a hyphen follows: 9 gives 6
// to 9. At 15, on the closing paragraph mark, it gives an empty range although "x" ends there.
// GetNextWordBounds reports -1, -1 when no word is left.
TEST_F(Replace, WordBoundsAroundAndAfterAPosition)
{
    // A proofing language: the hyphen separates words.
    CWOptions::Get().m_nSpellLanguage = 1;
    Put(u"it's  two-way x");
    struct Case {
        int pos;
        int start, end;     // GetWordBounds
        int nStart, nEnd;   // GetNextWordBounds
        int sStart, sEnd;   // GetNonSpaceBounds
    } cases[] = {
        {0, 0, 4, 0, 4, 0, 4},     // at a word's start: that word
        {2, 0, 4, 6, 9, 0, 4},     // inside a word: the next one
        {5, 5, 5, 6, 9, 5, 5},     // in the spaces: an empty word, then the next
        {9, 6, 9, 10, 13, 6, 13},  // the hyphen ends a word but is no space
        {14, 14, 15, 14, 15, 14, 15},
        {15, 15, 15, -1, -1, 15, 15}, // past the text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        int s = 0, e = 0;
        body->GetWordBounds(c.pos, s, e);
        EXPECT_EQ(s, c.start);
        EXPECT_EQ(e, c.end);
        body->GetNextWordBounds(c.pos, s, e);
        EXPECT_EQ(s, c.nStart);
        EXPECT_EQ(e, c.nEnd);
        body->GetNonSpaceBounds(c.pos, s, e);
        EXPECT_EQ(s, c.sStart);
        EXPECT_EQ(e, c.sEnd);
    }
    body->caretPos = 11;
    EXPECT_EQ(body->GetWordAtCaret(), u"way");
}

// With language -1, "3.5%", "A-4" and "$*x" are whole words, though the comma after x still ends
// one. With language 1 position 0 gives just "3", 6 gives the "A" before the hyphen, and 10,
// between two signs, an empty range.
TEST_F(Replace, WithoutAProofingLanguageNumbersAndCodesStayOneWord)
{
    Put(u"3.5% A-4 $*x, y");
    struct Case {
        SHORT language;
        int pos, start, end;
    } cases[] = {
        {-1, 0, 0, 4}, {-1, 6, 5, 8}, {-1, 10, 9, 12}, {-1, 14, 14, 15},
        {1, 0, 0, 1},  {1, 6, 5, 6},  {1, 10, 10, 10}, {1, 14, 14, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.language << " at " << c.pos);
        CWOptions::Get().m_nSpellLanguage = c.language;
        int s = 0, e = 0;
        body->GetWordBounds(c.pos, s, e);
        EXPECT_EQ(s, c.start);
        EXPECT_EQ(e, c.end);
    }
}
