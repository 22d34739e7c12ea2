// The spelling walkers over a document's main text: the range and its wrap, character 146,
// table cells in row order, change all, delete and the caret put back afterwards.
#include "apps/qvwrite/dialogs/tests/DialogTestEnv.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/frames/SpellWalk.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"

#include <string>
#include <vector>

using namespace wpdtest;

namespace {

class SpellWalk : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // A skip here leaves doc null, which is why TearDown tests it before closing the document.
        if (language == nullptr)
            GTEST_SKIP() << "QVEnu.dll is not built";
        doc = new CWDocument;
        body = doc->GetMainBody();
    }
    void TearDown() override
    {
        // The document is closed and not deleted here: it goes through its own closing, and doc
        // and body must not be used afterwards.
        if (doc)
            doc->OnCloseDocument();
        DialogTest::TearDown();
    }
    void SetText(std::u16string_view text)
    {
        body->InsertText(0, text, nullptr, FALSE);
        // The caret is put back to the start because the walkers take their starting point from
        // it.
        body->SetCaret(0);
    }
    std::u16string Text() const { return body->GetTextRange(0, CWTextWalk::TextEnd(body)); }
    // Every word the walk hands out, the empty ones as "-".
    static std::vector<std::u16string> WalkWords(CWTextWalk& walk)
    {
        std::vector<std::u16string> words;
        // The limit of 50 stops a walk that fails to end, so such an error shows as a wrong list
        // and not as a hanging test.
        while (walk.NextWord() && words.size() < 50)
            words.push_back(walk.m_word.empty() ? u"-" : walk.m_word);
        return words;
    }
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

using Words = std::vector<std::u16string>;

} // namespace

TEST_F(SpellWalk, ABareCaretChecksToTheEndThenFromTheStartToItsWord)
{
    SetText(u"one two three");
    // Position 5 is inside "two", which covers 4 to 6. The walk starts with that whole word, wraps
    // after "three" and ends before reaching "two" again.
    body->SetCaret(5);
    CWSpellThes walk(body);
    EXPECT_EQ(WalkWords(walk), (Words{u"two", u"three", u"one"}));

    // A selection: its words only, without wrapping.
    body->SetSelection(5, 9);
    CWTextWalk selected;
    selected.Begin(body);
    EXPECT_EQ(WalkWords(selected), (Words{u"two", u"three"}));
}

TEST_F(SpellWalk, WordsNextToCharacter146AreHandedOutEmpty)
{
    SetText(u"it\u0092s fine");
    CWTextWalk walk;
    walk.Begin(body);
    // The character splits "it" from "s", and each side comes out as an empty word. NextWord still
    // returns true for them, so an empty word must not be taken for the end of the walk.
    EXPECT_EQ(WalkWords(walk), (Words{u"-", u"-", u"fine"}));
}

TEST_F(SpellWalk, TablesAreWalkedCellByCellInRowOrder)
{
    SetText(u"before ");
    CTable* table = CWView::CreateTableAtPosition(*body, 2, 2, body->GetTextLength() - 3);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(GFieldTable::AppendTo(body, table), nullptr);
    std::vector<CTableCellContent*> cells;
    // The cells come back row by row, so the four texts below are laid out in the order in which
    // the walk is expected to meet them.
    table->GetCellsInRows(cells, 0, table->GetRowCount() - 1);
    ASSERT_EQ(cells.size(), 4u);
    const char16_t* texts[] = {u"alpha", u"beta", u"gamma", u"delta"};
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i]->GetBody()->InsertText(0, texts[i], nullptr, FALSE);
    // This gives up the test's own reference to the table, so neither table nor the cell pointers
    // are used after it. The walk finds the cells through the body.
    table->Release();
    body->SetCaret(0);
    CWTextWalk walk;
    walk.Begin(body);
    // The empty words are dropped before comparing, so the test fixes the order of the cells and
    // not how many empty words lie between them.
    Words words = WalkWords(walk);
    // An empty word ends each cell.
    std::erase(words, u"-");
    EXPECT_EQ(words, (Words{u"before", u"alpha", u"beta", u"gamma", u"delta"}));
}

TEST_F(SpellWalk, ChangeAllReplacesTheExactWordAndTheCaretComesBackShifted)
{
    SetText(u"the The cat the end");
    // Position 16 is the start of "end", the last word, so the next word after it comes from the
    // wrap to the start.
    body->SetCaret(16);
    CWSpellTextProvider provider;
    provider.SetBody(body);
    ASSERT_TRUE(provider.StartCheck());
    SpellItem item;
    // Here 0 means that a word was delivered. GetNextSpellWord of the dialog session reports the
    // same with 1.
    ASSERT_EQ(provider.GetNextWord(item), 0);
    EXPECT_EQ(std::u16string(item.text), u"end");
    // From the start after the wrap.
    ASSERT_EQ(provider.GetNextWord(item), 0);
    ASSERT_EQ(std::u16string(item.text), u"the");
    // The comparison is exact: "The" with its capital stays, while the "the" at 0 and the one at
    // 12 are both replaced.
    provider.ReplaceAll(SpellItem{u"a", langPrimary});
    EXPECT_EQ(Text(), u"a The cat a end");
    // The answer to the closing message must be in place before ReturnToStart, which shows it.
    HeadlessScriptSetForTesting({{u"spelling check is complete", IDOK, {}}});
    provider.ReturnToStart();
    // The caret stood in "end", after two shorter replacements.
    EXPECT_EQ(body->caretPos, 12);
}

TEST_F(SpellWalk, DeletingAWordKeepsOneSpace)
{
    struct Case {
        const char16_t* text;
        int caret;
        const char16_t* after;
    };
    // The word in the middle has a space on both sides and one must stay. The word at the start
    // has one after it, which goes too, so the text does not begin with a space.
    for (const Case& c : {Case{u"one two three", 5, u"one three"}, Case{u"one two", 0, u"two"}}) {
        // Both cases share one body, so the text left by the first is removed before the second is
        // inserted.
        body->DeleteRange(0, CWTextWalk::TextEnd(body), FALSE);
        SetText(c.text);
        body->SetCaret(c.caret);
        CWSpellTextProvider provider;
        provider.SetBody(body);
        provider.StartCheck();
        SpellItem item;
        ASSERT_EQ(provider.GetNextWord(item), 0);
        provider.DeleteWord(item);
        EXPECT_EQ(Text(), std::u16string(c.after)) << c.caret;
    }
}

TEST_F(SpellWalk, AWrongWordIsSelectedAndMarkedAndIgnoringClearsTheMark)
{
    SetText(u"good badd");
    CWSpellTextProvider provider;
    provider.SetBody(body);
    provider.StartCheck();
    SpellItem item;
    provider.GetNextWord(item);
    provider.GetNextWord(item);
    ASSERT_EQ(std::u16string(item.text), u"badd");
    // The callback is called directly, in place of a checker that found the word wrong.
    provider.onWrongWord(item, SpellResult{1, {}});
    // "badd" covers positions 5 to 8; the end of a selection is one past the last character.
    EXPECT_EQ(body->selStart, 5);
    EXPECT_EQ(body->selEnd, 9);
    // The flags are kept by character position, so the array must reach the word's last character,
    // 8, before an element inside the word is read.
    ASSERT_GT(body->hyphenFlags.GetCount(), 8);
    // The mark is tested with a mask because the element can hold other flags beside it.
    EXPECT_NE(body->hyphenFlags[6] & CWTextWalk::MisspeltMark, 0);
    provider.onIgnore(item);
    EXPECT_EQ(body->hyphenFlags[6] & CWTextWalk::MisspeltMark, 0);
}

TEST_F(SpellWalk, TheDialogSessionReplacesAndDeletesWithItsActions)
{
    SetText(u"one twoo three");
    body->SetCaret(0);
    {
        CWSpellThes walk(body);
        std::u16string word;
        ASSERT_EQ(walk.GetNextSpellWord(word), 1);
        ASSERT_EQ(walk.GetNextSpellWord(word), 1);
        ASSERT_EQ(word, u"twoo");
        // Action 3 replaces the word handed out last. The text gets one character shorter, and the
        // walk still goes on with "three" and does not skip it.
        walk.DoSpellAction(3, u"two", -1, -1);
        EXPECT_TRUE(walk.m_bModified);
        EXPECT_EQ(Text(), u"one two three");
        ASSERT_EQ(walk.GetNextSpellWord(word), 1);
        EXPECT_EQ(word, u"three");
        // Action 8 deletes the current word. As the last word it takes the space before it along,
        // leaving "one two".
        walk.DoSpellAction(8, u"", -1, -1);
        EXPECT_EQ(Text(), u"one two");
        std::u16string sentence;
        CWSpellThes sentences(body);
        // There is no full stop in the text, so the whole of it comes back as one sentence.
        ASSERT_EQ(sentences.GetNextSpellSentence(sentence), 1);
        EXPECT_EQ(sentence, u"one two");
    }
    // The caret is in the first word again at this point, so "one" is replaced and not the word
    // the walk stopped at.
    CWSpellThes::ReplaceWordAtCaret(body, u"three");
    EXPECT_EQ(Text(), u"three two");
}
