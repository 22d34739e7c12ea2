/*
 * Checks the commands that change letter case, font size and super- or subscript. The case
 * converters are plain functions over a character buffer, tested first on strings and then through
 * ChangeCase, which applies one to the selection or to the word at the caret and records it for
 * undo. The size tests go through the shared list of point sizes, while the body keeps its sizes
 * in tenths of a millimetre.
 */
#include "apps/qvwrite/text/CharCommands.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/text/TextBody.h"
#include "support/qvshare/ui/EnumFont.h"

namespace {

// Runs a converter on its own copy of the string. The converters work in place and take the last
// index inclusive, hence size - 1.
std::u16string Convert(void (*fn)(char16_t*, int, int), std::u16string s)
{
    fn(s.data(), 0, int(s.size()) - 1);
    return s;
}

class CharCommands : public qvwtest::WriteTest {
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
    std::u16string Text() const { return body->GetTextRange(0, body->GetTextLength() - 3); }
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

} // namespace

TEST(CaseConverters, Table)
{
    struct Case {
        void (*fn)(char16_t*, int, int);
        const char16_t* in;
        const char16_t* out;
    };
    // Sentence case lowers what follows the first letter and leaves a text that starts with spaces
    // alone. Title case also starts a word after a hyphen, a bracket or an opening quote.
    const Case cases[] = {
        {ToSentenceCase, u"one. two", u"One. Two"},
        {ToSentenceCase, u"  lead", u"  lead"},
        {ToSentenceCase, u"ABC def", u"Abc def"},
        {ToTitleCase, u"well-known (ok) \u201Cquote", u"Well-Known (Ok) \u201CQuote"},
        {ToLowerCase, u"AbC", u"abc"},
        {ToUpperCase, u"AbC1", u"ABC1"},
        {ToggleCase, u"AbC", u"aBc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Convert(c.fn, c.in), c.out) << std::string(c.in, c.in + 3);
}

TEST_F(CharCommands, CaseChangeOfTheWordAtTheCaretUndoesLettersOnly)
{
    body->InsertText(0, u"say hello, world", nullptr, FALSE);
    body->SetCaret(6);
    doc->undoStack->Clear();
    body->ChangeCase(ToUpperCase);
    EXPECT_EQ(Text(), u"say HELLO, world");
    // The range 4 to 12 takes in the "w" of "world" but no more, so just that letter changes.
    body->SetSelection(4, 12);
    body->ChangeCase(ToUpperCase);
    EXPECT_EQ(Text(), u"say HELLO, World");
    // Undo writes back only letters: put a digit where the comma was, it survives.
    body->text[9] = u'7';
    // The digit was written straight into the text, past the undo stack, and now stands inside the
    // range that undo restores.
    doc->undoStack->Undo(1);
    EXPECT_EQ(Text(), u"say HELLO7 world");
    doc->undoStack->Undo(2); // the selection, then the first change
    EXPECT_EQ(Text(), u"say hello7 world");
}

TEST_F(CharCommands, GrowAndShrinkFollowTheSizeList)
{
    const CUIntArray& sizes = CXEnumFont::GetTrueTypeFontSizes();
    ASSERT_GT(sizes.GetSize(), 2);
    body->InsertText(0, u"word", nullptr, FALSE);
    body->SetSelection(0, 4);
    // Sizes convert as points * 254 / 72, cut to a whole number: 12 * 254 / 72 is 42.3, kept as
    // 42.
    body->SetFontSize(0, 4, 42); // 12 pt
    int index = -1;
    for (INT_PTR i = 0; i < sizes.GetSize(); ++i)
        if (sizes[i] == 12)
            index = int(i);
    ASSERT_GE(index, 0);
    body->GrowShrinkFont(TRUE);
    EXPECT_EQ(body->GetFontStyleAt(0).m_nSize, int(sizes[index + 1] * 254 / 72));
    body->SetFontSize(0, 4, 45); // 13 pt is no list size
    body->GrowShrinkFont(TRUE);
    EXPECT_EQ(body->GetFontStyleAt(0).m_nSize, 48);
    body->GrowShrinkFont(FALSE); // 48 is 14 pt, a list size: one down is 12 pt
    EXPECT_EQ(body->GetFontStyleAt(0).m_nSize, 42);
    body->SetFontSize(0, 4, 5);
    body->GrowShrinkFont(FALSE);
    EXPECT_EQ(body->GetFontStyleAt(0).m_nSize, 5) << "at 0.5 mm nothing shrinks";
}

TEST_F(CharCommands, SuperscriptClearsSubscriptAndReportsMixed)
{
    body->InsertText(0, u"abcd", nullptr, FALSE);
    body->SetSelection(0, 2);
    body->SetSubscript();
    EXPECT_EQ(body->GetSubscriptState(), 1);
    body->SetSuperscript();
    EXPECT_EQ(body->GetSuperscriptState(), 1);
    EXPECT_EQ(body->GetSubscriptState(), 0);
    body->SetSelection(1, 4);
    // The selection covers "b", which is superscript, and "cd", which isn't; 2 reports such a mix,
    // where 1 is on and 0 off.
    EXPECT_EQ(body->GetSuperscriptState(), 2);
}
