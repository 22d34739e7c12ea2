// Hyphenation points and misspelled-word marks in a body's per-character flags, from Debian's
// hyphenation patterns and hunspell dictionary for American English.
#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/text/TextBody.h"

#include "support/qvspell/Speller.h"

#include <string>
#include <unistd.h>

namespace {

class Proofing : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        doc = new CWDocument;
        doc->recordUndo = 0;
        body = doc->GetMainBody();
        CWOptions::Get().m_nSpellLanguage = 1;
    }
    void TearDown() override
    {
        CTextBody::SetSpellerForTesting(nullptr);
        doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    // The flags as one letter a character: '-' none, 'h' hyphen point, 'x' misspelt, 'X' both.
    std::string Flags() const
    {
        std::string out;
        for (int i = 0; i < body->GetTextLength() - 3; ++i) {
            const BYTE f = body->hyphenFlags[i];
            out += (f & 6) == 6 ? 'X' : (f & 4) ? 'x' : (f & 2) ? 'h' : '-';
        }
        return out;
    }
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

} // namespace

TEST_F(Proofing, HyphenationPointsFollowThePatternsAndReplaceOldOnes)
{
    if (access("/usr/share/hyphen/hyph_en_US.dic", R_OK) != 0)
        GTEST_SKIP() << "hyphen-en-us is not installed";
    body->InsertText(0, u"a hyphenation example", nullptr, FALSE);
    // Stale points everywhere, and a misspelt mark that hyphenation leaves alone.
    for (int i = 0; i < body->GetTextLength() - 3; ++i)
        body->hyphenFlags[i] = 2;
    body->hyphenFlags[0] = 4;
    // From inside the first long word to inside the last: both whole.
    body->Hyphenate(4, 17);
    const std::string flags = Flags();
    // "a" is outside the range and keeps its mark; each word's codes set or clear the flags of
    // the character before it and of its characters but the last: hy-phen-ation, ex-am-ple.
    EXPECT_EQ(flags.substr(0, 12), "x--h---h----") << flags;
    EXPECT_EQ(flags.substr(13, 7), "--h-h--") << flags;

    // A range outside any word beyond the text's end changes nothing.
    body->Hyphenate(21, 21);
    EXPECT_EQ(Flags(), flags);
}

TEST_F(Proofing, MisspeltWordsAreMarkedAndCorrectedOnesCleared)
{
    if (access("/usr/share/hunspell/en_US.dic", R_OK) != 0)
        GTEST_SKIP() << "hunspell-en-us is not installed";
    CSpeller speller;
    speller.setPrimarySpellLanguage(1);
    CTextBody::SetSpellerForTesting(&speller);
    body->InsertText(0, u"good wrnog it\u0092s", nullptr, FALSE);
    body->CheckWordSpelling(0, 4);
    body->CheckWordSpelling(5, 10);
    // Beside character 146 a word is never checked.
    body->CheckWordSpelling(11, 13);
    EXPECT_EQ(Flags(), "-----xxxxx-----");
    // Corrected, the word's mark goes at the next check while typing.
    body->DeleteRange(5, 10, FALSE);
    body->InsertText(5, u"wrong", nullptr, FALSE);
    body->hyphenFlags[6] = 4;
    body->CheckWordAt(7);
    EXPECT_EQ(Flags(), "---------------");
    // Not while typing when that check is off.
    CWOptions::Get().m_bAutoSpell = 0;
    body->InsertText(0, u"zzqx ", nullptr, FALSE);
    body->CheckWordAt(1);
    EXPECT_EQ(Flags().substr(0, 4), "----");
}

TEST_F(Proofing, APasteChecksTheWordsFromBeforeItToTheCaret)
{
    if (access("/usr/share/hunspell/en_US.dic", R_OK) != 0)
        GTEST_SKIP() << "hunspell-en-us is not installed";
    CSpeller speller;
    speller.setPrimarySpellLanguage(1);
    CTextBody::SetSpellerForTesting(&speller);
    body->InsertText(0, u"xqzt fine. qqwv tail zzkk", nullptr, FALSE);
    // Pasted "fine. qqwv " at 5, the caret after it: the words from before the paste to the
    // caret are checked; the words after the caret are not.
    body->SetCaret(16);
    body->CheckPastedWords(5);
    EXPECT_EQ(Flags(), "xxxx-------xxxx----------");
    EXPECT_EQ(body->spellMarksChanged, 1);
}
