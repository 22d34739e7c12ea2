/*
 * Exercises paragraph formatting on a three-paragraph body: limits on spacing and indents,
 * alignment, paragraph and character styles, and the undo and redo of such changes. Tests call the
 * body's setters with a character range, read the outcome back through the paragraph records and
 * the document's style tables, and step the document's undo stack to see an earlier state return.
 * Positions count the paragraph marks, so the paragraphs start at 0, 4 and 8 and the text ends at
 * 13.
 */
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/undo/FormatOps.h"

namespace {

class ParaFormat : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        doc = new CWDocument;
        body = doc->GetMainBody();
        body->InsertText(0, u"one\rtwo\rthree", nullptr, FALSE);
        // Drops whatever building the text recorded, so that the steps a test undoes or inspects
        // are its own.
        doc->undoStack->Clear();
    }
    void TearDown() override
    {
        doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    // Fetched anew for each check, because a change can point the paragraph at another style
    // entry, which a kept reference would not follow.
    const GParaStyle& Para(int p) const { return body->GetParaStyle(p); }
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

} // namespace

TEST_F(ParaFormat, SpacingIsClampedAndTheRecordKeepsTheRequest)
{
    GParaStyle f(1);
    f.m_fLineSpacing = 0.5f;
    f.m_bLineSpacingDefined = 1;
    // Above the ceiling of 500, just as the factor 0.5 lies below the floor of 1.0, so one call
    // meets both limits.
    f.m_nLineHeight = {800, 1};
    body->SetParaFormat(0, 2, f);
    EXPECT_EQ(Para(0).m_fLineSpacing, 1.0f);
    EXPECT_EQ(Para(0).m_nLineHeight.value, 500);
    EXPECT_EQ(f.m_nLineHeight.value, 500) << "the caller's record is clamped in place";
    auto* op = dynamic_cast<CWOpSetParaStyle*>(doc->undoStack->Slot(doc->undoStack->GetTop()));
    ASSERT_NE(op, nullptr);
    // The record still holds 800 while f already reads 500, so its copy has to be taken before the
    // clamp; one made from f afterwards would hold 500.
    EXPECT_EQ(op->newFormat.m_nLineHeight.value, 800);
    // A negative height is raised to 0, while the factor 2.0 lies within its range and passes
    // unchanged.
    body->SetParaSpacing(0, 2, 2.0f, -20);
    EXPECT_EQ(Para(0).m_nLineHeight.value, 0);
    EXPECT_EQ(Para(0).m_fLineSpacing, 2.0f);
}

TEST_F(ParaFormat, IndentsKeepTenMillimetresOfTheColumn)
{
    // A width of 500 in every block makes the limits known: 100 must stay free, so a paragraph
    // without a right indent can take at most 400.
    for (int b = 0; b < body->columnBlocks.GetCount(); ++b)
        body->columnBlocks[b].columns[0][0] = 500;
    body->SetParaLeftIndent(0, 2, 450);
    EXPECT_EQ(Para(0).m_nLeftIndent.value, 400);
    EXPECT_EQ(Para(1).m_nLeftIndent.value, 0) << "only the first paragraph";
    // Across two paragraphs the tighter limit holds for both.
    body->SetParaRightIndent(4, 5, 50);
    // The second paragraph's right indent of 50 lowers its limit to 500 - 100 - 50 = 350, while
    // the first alone would allow 400. Both get 350, not a limit each.
    body->SetParaLeftIndent(0, 6, 480);
    EXPECT_EQ(Para(0).m_nLeftIndent.value, 350);
    EXPECT_EQ(Para(1).m_nLeftIndent.value, 350);
    body->SetParaFirstLineIndent(0, 1, -10);
    EXPECT_EQ(Para(0).m_nFirstIndent.value, 0);
}

TEST_F(ParaFormat, IndentUndoRestoresEachParagraph)
{
    // Three different starting indents, so an undo that put one common value back into all
    // paragraphs would fail.
    body->SetParaLeftIndent(0, 1, 0);
    body->SetParaLeftIndent(4, 5, 50);
    body->SetParaLeftIndent(8, 9, 100);
    doc->undoStack->Clear();
    body->SetParaLeftIndent(0, 12, 200);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(Para(p).m_nLeftIndent.value, 200);
    doc->undoStack->Undo(-1);
    EXPECT_EQ(Para(0).m_nLeftIndent.value, 0);
    EXPECT_EQ(Para(1).m_nLeftIndent.value, 50);
    EXPECT_EQ(Para(2).m_nLeftIndent.value, 100);
    doc->undoStack->Redo(-1);
    EXPECT_EQ(Para(2).m_nLeftIndent.value, 200);
}

TEST_F(ParaFormat, AlignmentInForceChangesNothing)
{
    body->SetParaAlignment(0, 1, 2);
    EXPECT_EQ(Para(0).m_nAlign, 2);
    // Cleared after the first call, so only the second, equal request could set it again.
    doc->SetModifiedFlag(FALSE);
    body->SetParaAlignment(0, 1, 2);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(ParaFormat, StylesFormatParagraphsOrSelections)
{
    // A heading (paragraph style) on a selection inside a word formats the whole paragraph.
    body->ApplyStyle(5, 6, 1);
    EXPECT_EQ(body->paragraphs[1].named, 1);
    EXPECT_EQ(body->paragraphs[1].style, 1);
    // Position 4 is the first letter of "two", outside the selected 5 to 6, so it shows that the
    // heading's font reached the whole paragraph.
    EXPECT_EQ(body->charRuns[body->FindCharRunAt(4)].style, 1);
    EXPECT_EQ(body->charRuns[body->FindCharRunAt(4)].named, 1);
    // A character style: only the selection.
    NamedStyleEntry chars;
    chars.SetName(u"(m) Strong");
    chars.font = 1;
    // With -1 the entry has no paragraph part, so applying it touches only characters.
    chars.para = -1;
    const int strong = doc->AddNamedStyle(chars, FALSE);
    body->ApplyStyle(9, 11, strong);
    EXPECT_EQ(body->charRuns[body->FindCharRunAt(9)].style, strong);
    EXPECT_NE(body->charRuns[body->FindCharRunAt(8)].style, strong);
    EXPECT_EQ(body->paragraphs[2].named, 1);
    EXPECT_EQ(body->paragraphs[2].style, 0) << "the paragraph keeps its style";
    // A name only the named-style table holds sets the named flag.
    NamedStyleEntry para;
    para.SetName(u"(M) Quote");
    para.font = 0;
    para.para = 6;
    const int quote = doc->AddNamedStyle(para, FALSE);
    const ParaRecord before0 = body->paragraphs[0];
    body->ApplyParaStyleByName(u"No such style", 0, 1);
    EXPECT_EQ(body->paragraphs[0].style, before0.style) << "no such name: nothing changes";
    body->ApplyParaStyleByName(u"(m) QUOTE", 0, 1); // names compare without case
    EXPECT_EQ(body->paragraphs[0].named, 1);
    EXPECT_EQ(body->paragraphs[0].style, quote);
    // No style: an empty group leaves nothing.
    const int before = doc->undoStack->GetUndoCount();
    body->ApplyStyle(0, 1, -1);
    EXPECT_EQ(doc->undoStack->GetUndoCount(), before);
}

TEST_F(ParaFormat, NamedStyleChangeUndoesAndRedoesBothEntries)
{
    const int named = 1; // the first heading
    const int fontBefore = doc->namedStyles[named].font;
    const int paraBefore = doc->namedStyles[named].para;
    // The operation receives only the document and the style's index, so it must be built while
    // the entry still holds the old values. Built after UpdateNamedStyle, it would have nothing
    // older to go back to.
    auto* op = new CWOpModifyFontStyle(doc, named);
    // The style dialog's change: another size and another space above.
    GFontStyle bigger = doc->fontStyles[size_t(fontBefore)].value;
    bigger.SetSize(90);
    GParaStyle spaced = doc->paraStyles[size_t(paraBefore)].value;
    spaced.m_nSpaceBefore = {99, 1};
    NamedStyleEntry changed = doc->namedStyles[named];
    // The changed styles go in beside the old ones, so fontBefore and paraBefore still index the
    // values that the undo checks compare with.
    changed.font = doc->FindOrAddFontStyle(bigger);
    changed.para = doc->FindOrAddParaStyle(spaced);
    doc->UpdateNamedStyle(changed, named);
    ASSERT_EQ(doc->undoStack->Push(op), 1);

    doc->undoStack->Undo(-1);
    EXPECT_EQ(doc->FontStyleAt(doc->namedStyles[named].font).m_nSize, doc->fontStyles[size_t(fontBefore)].value.m_nSize);
    EXPECT_EQ(doc->ParaStyleAt(doc->namedStyles[named].para).m_nSpaceBefore.value,
              doc->paraStyles[size_t(paraBefore)].value.m_nSpaceBefore.value);
    doc->undoStack->Redo(-1);
    EXPECT_EQ(doc->FontStyleAt(doc->namedStyles[named].font).m_nSize, 90);
    EXPECT_EQ(doc->ParaStyleAt(doc->namedStyles[named].para).m_nSpaceBefore.value, 99) << "redo applies the paragraph part again";
}

TEST_F(ParaFormat, UndoPutsBackTheVeryStyleEachParagraphHad)
{
    // Paragraph 0 holds a format that sets only its left indent (as a filter may leave one);
    // paragraph 1 takes the first heading.
    GParaStyle partial(1);
    partial.m_nLeftIndent = {50, 1};
    for (int p : {0, 2}) {
        // Written straight into the record, since a formatting call could merge the partial style
        // with the one already there.
        body->paragraphs[p].style = SHORT(doc->FindOrAddParaStyle(partial));
        body->paragraphs[p].named = 0;
    }
    body->ApplyStyle(4, 5, 1);
    const ParaRecord before[2] = {body->paragraphs[0], body->paragraphs[1]};
    doc->undoStack->Clear();

    GParaStyle right(1);
    right.m_nAlign = 3;
    // The range covers the plain paragraph 0 and the heading in paragraph 1, so one step has to
    // remember two kinds of earlier style.
    body->SetParaFormat(0, 5, right);
    GParaStyle doubled(1);
    doubled.m_fLineSpacing = 2.0f;
    doubled.m_bLineSpacingDefined = 1;
    body->SetParaFormat(0, 5, doubled);
    ASSERT_EQ(Para(0).m_nAlign, 3);
    ASSERT_EQ(Para(1).m_bLineSpacingDefined, 1);
    doc->CompactStyleTables(); // undo finds its entries by name and value, not by index
    doc->undoStack->Undo(1);
    doc->undoStack->Undo(1);
    EXPECT_EQ(Para(0).m_nAlign, 0) << "an unset alignment comes back unset";
    EXPECT_EQ(Para(0).m_bLineSpacingDefined, 0);
    // Compared by value because compacting may have renumbered the paragraph styles. The heading
    // below is compared by index, which for a named paragraph refers to the named-style table.
    EXPECT_TRUE(Para(0).IsEqual(partial));
    EXPECT_EQ(body->paragraphs[0].named, 0);
    EXPECT_EQ(body->paragraphs[1].named, 1);
    EXPECT_EQ(body->paragraphs[1].style, before[1].style) << "the heading keeps its named style";
    doc->undoStack->Redo(1);
    EXPECT_EQ(Para(0).m_nAlign, 3);
    EXPECT_EQ(Para(1).m_nAlign, 3);

    // A named style's redo points at the style again, and deleting a heading's text and undoing
    // that brings the heading back as the named style.
    doc->undoStack->Clear();
    body->ApplyStyle(8, 9, 2);
    doc->undoStack->Undo(-1);
    EXPECT_EQ(body->paragraphs[2].named, 0);
    doc->undoStack->Redo(-1);
    EXPECT_EQ(body->paragraphs[2].named, 1);
    EXPECT_EQ(body->paragraphs[2].style, 2);
    // A copy, because the deletion merges the paragraphs and a reference would not keep the
    // heading's old record.
    const ParaRecord kept = body->paragraphs[1];
    body->DeleteRange(4, 13, TRUE); // "two\rthree": the two paragraphs become one
    doc->undoStack->Undo(1);
    EXPECT_EQ(body->GetTextBetween(4, 13), u"two\rthree");
    EXPECT_EQ(body->paragraphs[1].style, kept.style);
    EXPECT_EQ(body->paragraphs[1].named, kept.named);
    EXPECT_EQ(body->paragraphs[2].named, 1);
    EXPECT_EQ(body->paragraphs[2].style, 2);
}
