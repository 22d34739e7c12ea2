// Word counts, the plain-text writer and the character-set census of a body.
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/formats/tests/ArchiveBytes.h"

#include <string>
#include <vector>

namespace {

class Census : public qvwtest::WriteTest {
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
    struct Counts {
        int characters = 0, eastAsian = 0, spaces = 0, lines = 0, paragraphs = 0, pages = 0, words = 0;
    };
    // Gathers the seven counts that CountWords hands back by reference. A null text counts the
    // body, or its selection when there is one; otherwise the given string is counted.
    Counts Count(const char16_t* text = nullptr, int separator = 1)
    {
        Counts c;
        body->CountWords(c.characters, c.eastAsian, c.spaces, c.lines, c.paragraphs, c.pages, c.words, separator, text);
        return c;
    }
    std::vector<BYTE> Plain(BOOL utf16)
    {
        return qvwtest::StoreBytes([&](CArchive& ar) { body->WritePlainText(FALSE, utf16, ar); });
    }
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

} // namespace

TEST_F(Census, WordsAreLettersDigitsAndApostrophes)
{
    struct Case {
        const char16_t* text;
        int separator, words;
    };
    // With separator 1 the hyphen and the full stop split words, so "3.14" is two. With 0 even the
    // space in "abc def" doesn't, and it counts as one.
    for (const Case& c : {Case{u"can't stop", 1, 2}, {u"well-known", 1, 2}, {u"3.14", 1, 2}, {u"   ", 1, 0},
                          {u"abc def", 0, 1}}) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        EXPECT_EQ(Count(c.text, c.separator).words, c.words);
    }
    const Counts mixed = Count(u"ab \u4E00\u4E8C c");
    // The characters are a, b and c; the two ideographs are counted apart from them.
    EXPECT_EQ(mixed.characters, 3);
    EXPECT_EQ(mixed.eastAsian, 2);
    EXPECT_EQ(mixed.spaces, 2);
}

TEST_F(Census, BodyCountsLinesParagraphsAndPages)
{
    Counts empty = Count();
    EXPECT_EQ(empty.pages, 1);
    EXPECT_EQ(empty.paragraphs, 1);
    EXPECT_EQ(empty.lines, 1);
    EXPECT_EQ(empty.words + empty.characters + empty.spaces, 0);
    // An empty paragraph is a line but no paragraph.
    body->InsertText(0, u"a\r\rbee c", nullptr, FALSE);
    // The three lines are "a", the empty one and "bee c". The letters a, b, e, e, c make 5
    // characters, and the paragraph marks aren't counted.
    const Counts all = Count();
    EXPECT_EQ(all.lines, 3);
    EXPECT_EQ(all.paragraphs, 2);
    EXPECT_EQ(all.words, 3);
    EXPECT_EQ(all.characters, 5);
    EXPECT_EQ(all.spaces, 1);
    // A selection from the middle of a word counts that word.
    body->SetSelection(4, 8);
    // The selection holds "ee c": the cut word and "c" make two.
    EXPECT_EQ(Count().words, 2);
}

TEST_F(Census, PlainTextInUtf16AndTheAnsiPage)
{
    body->InsertText(0, u"a\rb", nullptr, FALSE);
    // UTF-16 goes out low byte first, a paragraph mark becomes 13 and 10, and the body's final
    // mark isn't written.
    EXPECT_EQ(Plain(TRUE), (std::vector<BYTE>{'a', 0, 13, 0, 10, 0, 'b', 0}));
    // The length counts 3 positions beyond the text, so length - 3 appends after the "b".
    body->InsertText(body->GetTextLength() - 3, u"\u20AC\u00FC\u4E00", nullptr, FALSE);
    // What the page lacks becomes "?", never a byte of the code.
    EXPECT_EQ(Plain(FALSE), (std::vector<BYTE>{'a', 13, 10, 'b', 0x80, 0xFC, '?'}));
}

TEST_F(Census, CharsetsOfTheRuns)
{
    body->InsertText(0, u"abcdefghij", nullptr, FALSE);
    std::vector<BYTE> sets;
    std::vector<int> counts;
    // The two lists run in parallel: a count belongs to the character set at the same index.
    body->CollectCharsets(sets, counts);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0], body->GetRunFontStyle(0).m_nCharSet);
    // The ten letters alone; the body's closing marks add nothing.
    EXPECT_EQ(counts, std::vector<int>{10});
}
