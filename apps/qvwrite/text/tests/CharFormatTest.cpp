/*
 * Applies font styles, attributes and style references to ranges of text and checks the character
 * runs that result. A run points at an entry in one of the document's two style tables, and its
 * named flag tells which: 1 for named styles, 0 for font styles. Applying a style splits runs at
 * the range's ends and at format changes, and runs that become equal merge again. An empty range
 * changes a pending format instead, which the next typed text takes.
 */
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/undo/FormatOps.h"

namespace {

class CharFormat : public qvwtest::WriteTest {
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
    static GFontStyle Bold(const char16_t* face = u"")
    {
        GFontStyle f;
        f.SetFaceName(face);
        f.SetEffect(GFontStyle::Bold, 1);
        return f;
    }
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

} // namespace

TEST_F(CharFormat, LatinOnlyFaceLeavesJapaneseRuns)
{
    body->InsertText(0, u"ab\u65E5\u672Ccd", nullptr, FALSE);
    // Script runs split the text by writing system, and applying a style with a face looks at them
    // to decide which parts the face suits.
    ASSERT_EQ(body->scriptRuns.GetCount(), 3) << "Latin, Japanese, Latin";
    body->SetSelection(0, 6);
    body->ApplyFontStyle(0, 6, Bold(u"DejaVu Sans"));
    for (int pos : {0, 1, 4, 5}) {
        EXPECT_EQ(body->GetFontStyleAt(pos).GetEffect(GFontStyle::Bold), 1) << pos;
        EXPECT_EQ(std::u16string(body->GetFontStyleAt(pos).m_szFaceName), u"DejaVu Sans");
    }
    // The Japanese part misses the bold as well as the face: the style is withheld from that run
    // as a whole.
    for (int pos : {2, 3})
        EXPECT_EQ(body->GetFontStyleAt(pos).GetEffect(GFontStyle::Bold), 0) << pos;
    EXPECT_EQ(body->charRuns.GetCount(), 5) << "three runs, the final mark's and the sentinel";
}

TEST_F(CharFormat, EmptyRangeSetsThePendingFormatOnly)
{
    body->InsertText(0, u"abc", nullptr, FALSE);
    doc->undoStack->Clear();
    const int runs = body->charRuns.GetCount();
    body->ApplyFontStyle(1, 1, Bold());
    EXPECT_EQ(body->charRuns.GetCount(), runs);
    EXPECT_EQ(body->pendingActive, 1);
    // The inserted "X" at 1 uses up the pending bold, while "b", pushed to 2, keeps its plain
    // format.
    body->InsertText(1, u"X", nullptr, TRUE);
    EXPECT_EQ(body->GetFontStyleAt(1).GetEffect(GFontStyle::Bold), 1);
    EXPECT_EQ(body->GetFontStyleAt(2).GetEffect(GFontStyle::Bold), 0);
}

TEST_F(CharFormat, UniformRangeRecordsNothingAndUndoRestoresEachPiece)
{
    body->InsertText(0, u"abcdef", nullptr, FALSE);
    GFontStyle italic;
    italic.SetEffect(GFontStyle::Italic, 1);
    body->ApplyFontStyle(2, 4, italic);
    // Plain to 2, italic to 4, plain to the end, and the sentinel run.
    ASSERT_EQ(body->charRuns.GetCount(), 4);
    doc->undoStack->Clear();
    // Bold over three runs: three pieces, and undo gives each its own format back.
    body->ApplyFontStyle(1, 5, Bold());
    ASSERT_EQ(doc->undoStack->GetUndoCount(), 1);
    // The top slot holds the latest operation; the cast also proves that a font style operation
    // was recorded.
    auto* op = dynamic_cast<CWOpSetFontStyle*>(doc->undoStack->Slot(doc->undoStack->GetTop()));
    ASSERT_NE(op, nullptr);
    // The range 1 to 5 is cut where the italic run begins and ends. Each piece keeps its old
    // format, which is how undo can give "cd" back its italic and the rest none.
    EXPECT_EQ(op->pieceStarts, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(op->pieceEnds, (std::vector<int>{2, 4, 5}));
    body->ApplyFontStyle(1, 5, Bold());
    EXPECT_EQ(doc->undoStack->GetUndoCount(), 1) << "already bold: nothing recorded";
    doc->undoStack->Undo(-1);
    EXPECT_EQ(body->GetFontStyleAt(1).GetEffect(GFontStyle::Bold), 0);
    EXPECT_EQ(body->GetFontStyleAt(2).GetEffect(GFontStyle::Italic), 1);
    EXPECT_EQ(body->GetFontStyleAt(4).GetEffect(GFontStyle::Italic), 0);
    EXPECT_EQ(body->GetFontStyleAt(0).GetEffect(GFontStyle::Bold), 0);
    EXPECT_EQ(body->GetFontStyleAt(5).GetEffect(GFontStyle::Bold), 0);
    doc->undoStack->Redo(-1);
    EXPECT_EQ(body->GetFontStyleAt(3).GetEffect(GFontStyle::Bold), 1);
    EXPECT_EQ(body->GetFontStyleAt(3).GetEffect(GFontStyle::Italic), 1);
}

TEST_F(CharFormat, ACharacterSetAloneIsAChange)
{
    body->InsertText(0, u"abcdef", nullptr, FALSE);
    const BYTE before = body->GetFontStyleAt(2).m_nCharSet;
    // Picks a set that differs from the current one; otherwise the first call would change nothing
    // and record nothing.
    const BYTE greek = before == 161 ? 204 : 161;
    GFontStyle charset;
    charset.SetCharSet(greek);
    doc->undoStack->Clear();
    body->ApplyFontStyle(1, 4, charset);
    EXPECT_EQ(body->GetFontStyleAt(2).m_nCharSet, greek);
    EXPECT_EQ(body->GetFontStyleAt(5).m_nCharSet, before);
    EXPECT_EQ(doc->undoStack->GetUndoCount(), 1);
    body->ApplyFontStyle(1, 4, charset);
    EXPECT_EQ(doc->undoStack->GetUndoCount(), 1) << "already that set: nothing recorded";
}

TEST_F(CharFormat, StyleReferenceTakesTheParagraphEndAndNamedWins)
{
    body->InsertText(0, u"ab\r\fcd", nullptr, FALSE);
    // The range stops before the paragraph mark at 2, yet the run reaches 4, past the mark and the
    // page break at 3.
    body->SetCharStyleRef(0, 2, 4, 0);
    EXPECT_EQ(body->charRuns[1].start, 4) << "the paragraph end and its break are formatted too";
    NamedStyleEntry named;
    named.SetName(u"Code");
    named.font = 1;
    const int n = doc->AddNamedStyle(named, FALSE);
    // A font style with the same name as the named style, so that the lookup has two candidates.
    FontStyleEntry plain;
    plain.SetName(u"Code");
    plain.value = doc->fontStyles[3].value;
    doc->AddFontStyle(plain, FALSE);
    // The name is given in another case, so this also shows that the search ignores case.
    body->ApplyFontStyleByName(u"code", 4, 6);
    EXPECT_EQ(body->charRuns[body->FindCharRunAt(4)].named, 1);
    EXPECT_EQ(body->charRuns[body->FindCharRunAt(4)].style, n);
}

TEST_F(CharFormat, RangeFormatReportsMixedAndSharedEntries)
{
    body->InsertText(0, u"abcd", nullptr, FALSE);
    // Named style 0 names font style 0: a run through it and one direct are the same entry.
    body->PointRunsAt(2, 4, 0, 0);
    // Both start from 9, a value not expected back, so a result of 0 shows that the call wrote
    // them.
    SHORT style = 9;
    BYTE named = 9;
    GFontStyle f;
    body->GetRangeFontStyle(0, 4, style, named, f);
    EXPECT_EQ(style, 0);
    EXPECT_EQ(named, 0);
    body->ApplyFontStyle(2, 4, Bold());
    body->GetRangeFontStyle(0, 4, style, named, f);
    // The range now holds two different entries, which gives style -1, and the bold effect reads 2
    // for mixed.
    EXPECT_EQ(style, -1);
    EXPECT_EQ(f.GetEffect(GFontStyle::Bold), 2);
    // At the caret: the character before it, except after a paragraph end.
    body->GetRangeFontStyle(3, 3, style, named, f);
    // The caret at 3 follows "c", which is bold; at 2 it follows "b", which isn't.
    EXPECT_EQ(f.GetEffect(GFontStyle::Bold), 1);
    body->GetRangeFontStyle(2, 2, style, named, f);
    EXPECT_EQ(f.GetEffect(GFontStyle::Bold), 0);
}

TEST_F(CharFormat, AttributeSetters)
{
    body->InsertText(0, u"abcd", nullptr, FALSE);
    body->SetFontSize(1, 3, 99);
    EXPECT_EQ(body->GetFontStyleAt(1).m_nSize, 99);
    EXPECT_NE(body->GetFontStyleAt(3).m_nSize, 99);
    body->SetFontFace(0, 1, u"Liberation Serif");
    EXPECT_EQ(std::u16string(body->GetFontStyleAt(0).m_szFaceName), u"Liberation Serif");
    // An empty range, so the italic goes to the pending format and the text's runs stay as they
    // are.
    body->SetFontEffects(2, 2, GFontStyle::Italic);
    EXPECT_EQ(body->pendingActive, 1);
    EXPECT_EQ(body->pendingFormat.GetEffect(GFontStyle::Italic), 1);
}

TEST_F(CharFormat, UndoPutsBackTheVeryStyleOfEachRun)
{
    body->InsertText(0, u"plain strong", nullptr, FALSE);
    // "plain" holds a format that leaves bold unset (as a filter may leave one); "strong" a
    // named character style.
    GFontStyle partial = body->GetFontStyleAt(0);
    // The mask tells which effects the style sets at all. With the bit cleared GetEffect gives 2,
    // which differs from 0, bold set to off.
    partial.m_wEffectMask = WORD(partial.m_wEffectMask & ~GFontStyle::Bold);
    partial.m_wEffects = WORD(partial.m_wEffects & ~GFontStyle::Bold);
    body->PointRunsAt(0, 5, SHORT(doc->FindOrAddFontStyle(partial)), 0);
    NamedStyleEntry strong;
    strong.SetName(u"(m) Strong");
    strong.font = 1;
    strong.para = -1;
    const int named = doc->AddNamedStyle(strong, FALSE);
    // Covers "strong" at 6 to 12, so the bold applied later meets one run with a partial style and
    // one with a named style.
    body->SetCharStyleRef(6, 12, SHORT(named), 1);
    doc->undoStack->Clear();

    body->ApplyFontStyle(0, 12, Bold());
    ASSERT_EQ(body->GetFontStyleAt(1).GetEffect(GFontStyle::Bold), 1);
    // Direct formatting turns the run from the named style to a font style of its own, so undo has
    // to restore the flag as well as the index.
    ASSERT_EQ(body->charRuns[body->FindCharRunAt(7)].named, 0);
    // Compacted between the edit and its undo, to check that the recorded styles still lead to the
    // right entries afterwards.
    doc->CompactStyleTables();
    doc->undoStack->Undo(1);
    EXPECT_EQ(body->GetFontStyleAt(1).GetEffect(GFontStyle::Bold), 2) << "bold is unset again, not off";
    EXPECT_EQ(body->charRuns[body->FindCharRunAt(7)].named, 1);
    EXPECT_EQ(body->charRuns[body->FindCharRunAt(7)].style, named);
    doc->undoStack->Redo(1);
    EXPECT_EQ(body->GetFontStyleAt(1).GetEffect(GFontStyle::Bold), 1);
    EXPECT_EQ(body->GetFontStyleAt(7).GetEffect(GFontStyle::Bold), 1);

    // A named style's redo points the runs at the style again.
    doc->undoStack->Clear();
    // Earlier operations were cleared, so the undo and redo below concern this style reference
    // alone.
    body->SetCharStyleRef(0, 5, SHORT(named), 1);
    doc->undoStack->Undo(1);
    EXPECT_EQ(body->charRuns[body->FindCharRunAt(1)].named, 0);
    doc->undoStack->Redo(1);
    EXPECT_EQ(body->charRuns[body->FindCharRunAt(1)].named, 1);
    EXPECT_EQ(body->charRuns[body->FindCharRunAt(1)].style, named);
}

TEST_F(CharFormat, ARangeMadeUniformKeepsOneRunOverItsWholeSpan)
{
    // Latin and Japanese by turns: the range is split at every script change.
    body->InsertText(0, u"a\u65E5b\u672Cc\u65E5d", nullptr, FALSE);
    // The seven characters change script at each step, so the style is applied in seven pieces
    // that must end up as one run.
    ASSERT_EQ(body->scriptRuns.GetCount(), 7);
    const int runs = body->charRuns.GetCount();
    body->SetSelection(0, 7);
    body->ApplyFontStyle(0, 7, Bold());
    // One more than before: the bold run takes the text, and the final mark keeps its old format
    // in a run of its own.
    EXPECT_EQ(body->charRuns.GetCount(), runs + 1) << "the bold run beside the final mark's";
    for (int pos = 0; pos < 7; ++pos)
        EXPECT_EQ(body->GetFontStyleAt(pos).GetEffect(GFontStyle::Bold), 1) << pos;
    // A style reference over the same text takes the paragraph's end too: one run and the sentinel.
    body->SetCharStyleRef(0, 7, body->charRuns[0].style, 0);
    // The reference reaches the final mark as well, so the separate run for it disappears.
    EXPECT_EQ(body->charRuns.GetCount(), 2);
}
