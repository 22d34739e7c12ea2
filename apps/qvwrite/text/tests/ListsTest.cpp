// Bullets and numbering on paragraphs: labels made and removed, levels and indents, numbering
// kept current, and the undo steps that take each back.
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/fields/ListLabel.h"
#include "apps/qvwrite/formats/GListFormat.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include <string>

namespace {

// Applies, changes and removes list labels on a three-paragraph document and checks text, levels,
// indents and numbers after each change, and often after undo and redo. A label is a field that
// takes one character, \1, at the start of its paragraph, so making or removing one shifts the
// positions after it. The tests therefore ask ParagraphStart for positions again after a change.
// They also clear the undo stack just before the change under test, so that its steps stand alone.
constexpr int Bullets = 0, Numbers = 6;

std::array<INT, 9> Values(INT first)
{
    std::array<INT, 9> v;
    v.fill(-1);
    v[0] = first;
    return v;
}

class Lists : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        // The promote and demote tests count on this unit: there one step moves an indent by 100.
        CWOptions::Get().m_nUnits = 1; // centimetre steps
        doc = new CWDocument;
        body = doc->GetMainBody();
        body->InsertText(0, u"one\rtwo\rthree", nullptr, FALSE);
        body->ReformatAll();
        doc->undoStack->Clear();
    }
    void TearDown() override
    {
        doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    // Null when the paragraph has no label; Number dereferences the result, so it may be asked
    // only of labelled paragraphs.
    GList* Label(int para) const { return static_cast<GList*>(body->GetListFieldAt(body->ParagraphStart(para))); }
    int LabelCount() const
    {
        int n = 0;
        for (int i = 0; i < body->fields.GetCount(); ++i)
            n += body->fields[i]->m_nKind == GField::List;
        return n;
    }
    // Levels count from 1 and the array from 0: a label at level 2 reads its number from entry 1.
    std::u16string Number(int para) const { return Label(para)->m_levelText[size_t(Label(para)->m_nLevel - 1)].number; }
    const GParaStyle& Para(int p) const { return body->GetParaStyle(p); }
    // The end is exclusive and lies right after "three", which leaves the closing \r\f out of the
    // selection.
    void SelectAll() { body->SetSelection(0, body->GetTextLength() - 3); }
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

TEST_F(Lists, ThreeParagraphsGetLabelsAndOneUndoStepTakesThemBack)
{
    SelectAll();
    // The 5 passed for the first level is not where the count starts: the first label still reads
    // "1". The FALSE after the values makes the first label start a count; the other two continue
    // it.
    ASSERT_EQ(body->ApplyListStyle(Numbers, 1, Values(5), FALSE, FALSE), 1);
    ASSERT_EQ(LabelCount(), 3);
    EXPECT_EQ(Label(0)->m_bContinue, 0) << "the first starts a count";
    EXPECT_EQ(Label(1)->m_bContinue, 1);
    EXPECT_EQ(Label(2)->m_bContinue, 1);
    EXPECT_EQ(Number(0), u"1");
    EXPECT_EQ(Number(2), u"3");
    EXPECT_EQ(body->GetTextRange(body->selStart, body->selEnd), std::u16string(u"\1one\r\1two\r\1three"))
        << "the selection grows over the new labels";
    // Applying the same style again adds nothing.
    body->ApplyListStyle(Numbers, 1, Values(-1), TRUE, FALSE);
    EXPECT_EQ(LabelCount(), 3);

    body->SetSelection(0, 0);
    body->SetCaret(0);
    SelectAll();
    doc->undoStack->Clear();
    // The last argument is TRUE here because the paragraphs already have labels, which are to
    // change from numbers to bullets.
    body->ApplyListStyle(Bullets, 1, Values(-1), FALSE, TRUE);
    EXPECT_EQ(Label(1)->m_nListStyle, Bullets);
    EXPECT_EQ(doc->undoStack->GetUndoCount(), 1) << "one step";
    doc->undoStack->Undo(-1);
    ASSERT_EQ(LabelCount(), 3);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(Label(p)->m_nListStyle, Numbers) << p;
    EXPECT_EQ(Number(2), u"3");
}

TEST_F(Lists, UndoPutsBackTheLabelAParagraphHadBefore)
{
    body->SetCaret(5); // "two"
    // Only "two" gets a bullet, at level 2, so that the numbering below meets one labelled
    // paragraph between two bare ones. Undo then has to remove two labels and give the third its
    // old style and level.
    body->ApplyListStyle(Bullets, 2, Values(-1), FALSE, FALSE);
    ASSERT_NE(Label(1), nullptr);
    doc->undoStack->Clear();
    body->SetSelection(0, body->GetTextLength() - 3);
    body->ApplyListStyle(Numbers, 1, Values(-1), FALSE, TRUE);
    ASSERT_EQ(LabelCount(), 3);
    doc->undoStack->Undo(-1);
    EXPECT_EQ(LabelCount(), 1);
    ASSERT_NE(Label(1), nullptr);
    EXPECT_EQ(Label(1)->m_nListStyle, Bullets);
    EXPECT_EQ(Label(1)->m_nLevel, 2);
    EXPECT_EQ(body->GetText(), std::u16string(u"one\r\1two\rthree\r\f"));
    doc->undoStack->Redo(-1);
    EXPECT_EQ(LabelCount(), 3);
    EXPECT_EQ(Label(1)->m_nListStyle, Numbers);
}

TEST_F(Lists, TheLevelsIndentIsAddedOnceToTheParagraphs)
{
    doc->listStyles[Numbers].value.Level(1).m_para.m_nLeftIndent = {250, 0};
    doc->listStyles[Numbers].value.Level(1).m_para.m_nFirstIndent = {-1, 0};
    // The range touches only the first paragraph, which then has 100 of its own: 100 + 250 from
    // the level gives 350. Adding the level's indent again on the second call would give 600.
    body->SetParaLeftIndent(0, 1, 100);
    body->SetCaret(0);
    body->ApplyListStyle(Numbers, 1, Values(-1), FALSE, FALSE);
    EXPECT_EQ(Para(0).m_nLeftIndent.value, 350);
    body->ApplyListStyle(Numbers, 1, Values(-1), FALSE, TRUE);
    EXPECT_EQ(Para(0).m_nLeftIndent.value, 350) << "a labelled paragraph keeps its indent";
    EXPECT_EQ(Para(1).m_nLeftIndent.value, 0);
}

TEST_F(Lists, PromoteAndDemoteStopAtTheOuterLevelsButMoveTheIndent)
{
    body->SetSelection(0, 7);
    body->ApplyListStyle(Numbers, 1, Values(-1), FALSE, FALSE);
    // Gives level 9 something to show, so that the stop at 9 further down is the limit itself and
    // not the rule about levels that show nothing.
    doc->listStyles[Numbers].value.Level(9).m_nKind = 1;
    body->SetParaFirstLineIndent(0, 1, 150);
    body->SetParaLeftIndent(0, 1, 250);
    doc->undoStack->Clear();
    body->SetCaret(3);
    body->PromoteParagraphs(3, 3);
    EXPECT_EQ(Label(0)->m_nLevel, 1);
    EXPECT_EQ(Para(0).m_nFirstIndent.value, 50);
    EXPECT_EQ(Para(0).m_nLeftIndent.value, 150);
    // The first-line indent has only 50 left to give, and the left indent moves by the same 50,
    // from 150 to 100, so the distance between the two stays 100.
    body->PromoteParagraphs(3, 3);
    EXPECT_EQ(Para(0).m_nFirstIndent.value, 0) << "never below 0";
    EXPECT_EQ(Para(0).m_nLeftIndent.value, 100);
    body->DemoteParagraphs(3, 3);
    EXPECT_EQ(Label(0)->m_nLevel, 2);
    // Set directly to reach the last level without seven more demotions, which would move the
    // indent as well.
    Label(0)->m_nLevel = 9;
    const int before = Para(0).m_nLeftIndent.value;
    body->DemoteParagraphs(3, 3);
    EXPECT_EQ(Label(0)->m_nLevel, 9);
    EXPECT_EQ(Para(0).m_nLeftIndent.value, before + 100);
    // A level the style shows nothing at is not entered.
    Label(1)->m_nLevel = 3;
    doc->listStyles[Numbers].value.Level(4).m_nKind = 0;
    body->DemoteParagraphs(body->ParagraphStart(1), body->ParagraphStart(1));
    EXPECT_EQ(Label(1)->m_nLevel, 3);
}

TEST_F(Lists, UndoingAPromoteRestoresLevelsIndentsAndCaret)
{
    body->SetSelection(0, body->GetTextLength() - 3);
    body->ApplyListStyle(Numbers, 2, Values(-1), FALSE, FALSE);
    body->SetSelection(0, 0);
    body->SetCaret(2);
    const int left = Para(0).m_nLeftIndent.value, first = Para(0).m_nFirstIndent.value;
    doc->undoStack->Clear();
    body->PromoteParagraphs(2, 2);
    // This one finds the label already at level 1 and can move only indents, but it still takes an
    // undo step of its own, hence the two undos below.
    body->PromoteParagraphs(2, 2);
    EXPECT_EQ(Label(0)->m_nLevel, 1);
    // Moves the caret away, so that finding it at 2 afterwards shows that undo put it back.
    body->SetCaret(9);
    doc->undoStack->Undo(-1);
    doc->undoStack->Undo(-1);
    EXPECT_EQ(Label(0)->m_nLevel, 2) << "the second promote at level 1 must not undo into level 2 twice";
    EXPECT_EQ(Label(1)->m_nLevel, 2);
    EXPECT_EQ(Para(0).m_nLeftIndent.value, left);
    EXPECT_EQ(Para(0).m_nFirstIndent.value, first);
    EXPECT_EQ(body->caretPos, 2);
    doc->undoStack->Redo(-1);
    EXPECT_EQ(Label(0)->m_nLevel, 1);
}

TEST_F(Lists, RemovingListsMovesTheSelectionBackAndRenumbersTheRest)
{
    body->SetSelection(0, body->GetTextLength() - 3);
    body->ApplyListStyle(Numbers, 1, Values(-1), FALSE, FALSE);
    // Select from inside "two" to inside "three": two labels go, one before each bound.
    const int twoStart = body->ParagraphStart(1), threeStart = body->ParagraphStart(2);
    body->SetSelection(twoStart + 2, threeStart + 3);
    doc->undoStack->Clear();
    ASSERT_EQ(body->GetTextRange(body->selStart, body->selEnd), std::u16string(u"wo\r\1th"));
    body->RemoveListFormatting();
    EXPECT_EQ(LabelCount(), 1);
    EXPECT_EQ(body->GetTextRange(body->selStart, body->selEnd), std::u16string(u"wo\rth"));
    // "one" lies before the selection and keeps its label, which still starts the count.
    EXPECT_EQ(Number(0), u"1");
    // The removal is one step that brings the labels and their count back.
    doc->undoStack->Undo(-1);
    ASSERT_EQ(LabelCount(), 3);
    EXPECT_EQ(Number(2), u"3");
    EXPECT_EQ(body->GetText(), std::u16string(u"\1one\r\1two\r\1three\r\f"));
}

TEST_F(Lists, FindingLabelsAroundARange)
{
    body->SetCaret(0);
    body->ApplyListStyle(Bullets, 1, Values(-1), FALSE, FALSE);
    // Starts as TRUE so that the first check shows the call writes FALSE. The flag is TRUE only
    // when the label is in the paragraph directly before the range: not for one in the range's own
    // paragraph, nor for one two paragraphs back.
    BOOL flag = TRUE;
    EXPECT_EQ(body->FindListAround(0, 0, flag), Bullets);
    EXPECT_FALSE(flag);
    const int two = body->ParagraphStart(1), three = body->ParagraphStart(2);
    EXPECT_EQ(body->FindListAround(two, two, flag), Bullets);
    EXPECT_TRUE(flag) << "the paragraph right before";
    EXPECT_EQ(body->FindListAround(three, three, flag), Bullets);
    EXPECT_FALSE(flag);
    EXPECT_EQ(body->FindFieldAtOrBefore(0), 0);
    EXPECT_EQ(body->FindFieldAtOrBefore(two), 0);
    body->RemoveListFormatting();
    // No list has to be -1, since 0 is the bullets' style.
    EXPECT_EQ(body->FindListAround(three, three, flag), -1);
    EXPECT_EQ(body->FindFieldAtOrBefore(two), -1);
}

} // namespace

TEST_F(Lists, AFirstLineIndentLeavesRoomForTheLabel)
{
    for (int b = 0; b < body->columnBlocks.GetCount(); ++b)
        body->columnBlocks[b].columns[0][0] = 500;
    body->SetCaret(0);
    body->ApplyListStyle(Numbers, 1, Values(-1), FALSE, FALSE);
    SIZE size{};
    int ascent = 0;
    Label(0)->Measure(size, nullptr, ascent, 0);
    // With a label of no width the labelled and unlabelled limits would be equal and the checks
    // below could not tell them apart.
    ASSERT_GT(size.cx, 0);
    const int two = body->ParagraphStart(1);
    // The 450 asked for is more than fits. The column of 500 keeps 100 free, and the label's width
    // too: with a label 40 wide the indent would stop at 360. One limit serves the whole range, so
    // "two" stops there as well, though it has no label.
    body->SetParaFirstLineIndent(0, two + 1, 450);
    EXPECT_EQ(Para(0).m_nFirstIndent.value, 400 - size.cx) << "the label's width is kept free as well";
    EXPECT_EQ(Para(1).m_nFirstIndent.value, 400 - size.cx) << "the tighter limit holds for both";
    body->SetParaFirstLineIndent(two, two + 1, 450);
    EXPECT_EQ(Para(1).m_nFirstIndent.value, 400) << "no label, 10 mm of the column";
}

TEST_F(Lists, DeletingAnItemGivesBackItsIndentAndUndoBringsBothBack)
{
    doc->listStyles[Numbers].value.Level(1).m_para.m_nLeftIndent = {250, 0};
    SelectAll();
    body->ApplyListStyle(Numbers, 1, Values(-1), FALSE, FALSE);
    body->SetSelection(0, 0);
    doc->undoStack->Clear();
    const std::u16string before = body->GetText();
    const int two = body->ParagraphStart(1);
    // Deletes just the label's character; the word "two" stays as a plain paragraph, and "three"
    // moves up from 3 to 2.
    body->DeleteRange(two, two + 1, TRUE);
    EXPECT_EQ(Label(1), nullptr);
    EXPECT_EQ(Para(1).m_nLeftIndent.value, 0);
    EXPECT_EQ(Number(2), u"2");
    // The second round undoes what a redo made, so the step has to keep its saved state intact
    // through a full cycle.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        doc->undoStack->Undo(-1);
        EXPECT_EQ(body->GetText(), before);
        ASSERT_NE(Label(1), nullptr);
        EXPECT_EQ(Label(1)->m_bContinue, 1);
        EXPECT_EQ(Para(1).m_nLeftIndent.value, 250);
        EXPECT_EQ(Number(1), u"2");
        EXPECT_EQ(Number(2), u"3");
        doc->undoStack->Redo(-1);
        EXPECT_EQ(Label(1), nullptr);
        EXPECT_EQ(Para(1).m_nLeftIndent.value, 0);
        EXPECT_EQ(Number(2), u"2");
    }
}

TEST_F(Lists, AParagraphEndTypedInAListContinuesItAsOneUndoStep)
{
    doc->listStyles[Numbers].value.Level(1).m_para.m_nLeftIndent = {250, 0};
    body->SetCaret(0);
    body->ApplyListStyle(Numbers, 1, Values(-1), FALSE, FALSE);
    doc->undoStack->Clear();
    const std::u16string before = body->GetText();
    // The group gathers all that the typed paragraph end records into one step. It must be closed
    // before the steps are counted or undone, and Open may return null.
    CWOpBigUndo* group = CWOpBigUndo::Open(doc, CString());
    // The flag is shared by all text bodies and is set for this one insertion only; left on, it
    // would still be set for later insertions.
    CTextBody::listContinuation = TRUE;
    // Position 4 is right after "one": the label takes 0 and the letters 1 to 3. The new paragraph
    // is empty apart from its own label, and the caret ends up behind that label.
    body->InsertText(4, u"\r", nullptr, TRUE);
    CTextBody::listContinuation = FALSE;
    if (group)
        group->Close();
    ASSERT_NE(Label(1), nullptr);
    EXPECT_EQ(Number(1), u"2");
    EXPECT_EQ(body->caretPos, body->ParagraphStart(1) + 1);
    EXPECT_EQ(doc->undoStack->GetUndoCount(), 1);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        doc->undoStack->Undo(-1);
        EXPECT_EQ(body->GetText(), before);
        EXPECT_EQ(Para(0).m_nLeftIndent.value, 250);
        // Paragraph 1 is "two" after the undo but the new empty item after the redo, so the same
        // index expects 0 here and 250 below.
        EXPECT_EQ(Para(1).m_nLeftIndent.value, 0) << "\"two\" as it was";
        doc->undoStack->Redo(-1);
        EXPECT_EQ(body->GetText(), std::u16string(u"\1one\r\1\rtwo\rthree\r\f"));
        ASSERT_NE(Label(1), nullptr);
        EXPECT_EQ(Number(1), u"2");
        EXPECT_EQ(Para(1).m_nLeftIndent.value, 250);
    }
}

TEST_F(Lists, UndoingAnItemsDeletionGivesTheNextItemItsRestartBack)
{
    SelectAll();
    body->ApplyListStyle(Numbers, 1, Values(-1), FALSE, FALSE);
    body->SetSelection(0, 0);
    Label(2)->m_bContinue = 0; // "three" starts a count of its own
    // Writing m_bContinue does not change the numbers already shown; Renumber brings them up to
    // date.
    Label(2)->Renumber();
    ASSERT_EQ(Number(2), u"1");
    doc->undoStack->Clear();
    const int two = body->ParagraphStart(1);
    body->DeleteRange(two, two + 1, TRUE);
    // "two" continued the count from "one". With its label gone "three" takes over that
    // continuation, so its number goes from 1 to 2, and undo must bring back both the flag and the
    // number.
    EXPECT_EQ(Label(2)->m_bContinue, 1) << "the deleted item's continuation passes on";
    EXPECT_EQ(Number(2), u"2");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        doc->undoStack->Undo(-1);
        ASSERT_NE(Label(1), nullptr);
        EXPECT_EQ(Label(2)->m_bContinue, 0);
        EXPECT_EQ(Number(1), u"2");
        EXPECT_EQ(Number(2), u"1");
        doc->undoStack->Redo(-1);
        EXPECT_EQ(Label(2)->m_bContinue, 1);
        EXPECT_EQ(Number(2), u"2");
    }
    // Undoing the list's making hands nothing on either.
    doc->undoStack->Clear();
    body->SetCaret(body->ParagraphStart(1));
    // After the last redo "two" has no label, so this makes a new one, which the undo below takes
    // away. Unlike the deletion above, that removal must leave the restart of "three" at 0.
    body->ApplyListStyle(Numbers, 1, Values(-1), TRUE, FALSE);
    ASSERT_NE(Label(1), nullptr);
    Label(2)->m_bContinue = 0;
    Label(2)->Renumber();
    doc->undoStack->Undo(-1);
    EXPECT_EQ(Label(1), nullptr);
    EXPECT_EQ(Label(2)->m_bContinue, 0);
}
