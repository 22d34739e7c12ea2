/*
 * Edits a body's text and checks that the tables kept beside it (character runs, lines, column
 * blocks, sections, border groups, tabs, fields, list items) still agree with it. The main test
 * runs a table of cases, each on its own document: the text goes in, setUp prepares the state, act
 * makes the edit, check reads the result, and then the sentinels are compared with the end of the
 * text. Two further tests cover column widths and line tops. In these cases a typed \f or \b gets
 * a paragraph mark before it, so "a\bb" is stored as "a\r\bb" and the positions count that mark.
 */
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/fields/Caption.h"
#include "apps/qvwrite/fields/ListLabel.h"
#include "apps/qvwrite/formats/GListFormat.h"

#include <functional>

namespace {

class Bookkeeping : public qvwtest::WriteTest {
protected:
    // Returns the index of a bold variant of style 0 in the document's table, adding it if needed;
    // PointRunsAt takes such an index, not a style.
    static int Bold(CWDocument* doc)
    {
        GFontStyle bold = doc->FontStyleAt(0);
        bold.SetEffect(GFontStyle::Bold, 1);
        return doc->FindOrAddFontStyle(bold);
    }
};

struct Case {
    const char* name;
    const char16_t* text;
    // Runs after the text is in, so its positions refer to the stored text. Number has this
    // signature and is passed directly by one case.
    std::function<void(CWDocument*, CTextBody*)> setUp;
    std::function<void(CTextBody*)> act;
    std::function<void(CWDocument*, CTextBody*)> check;
};

constexpr int Numbers = 6;

// Every paragraph of the body numbered at level 1, whose level indents by 250.
void Number(CWDocument* doc, CTextBody* b)
{
    doc->listStyles[Numbers].value.Level(1).m_para.m_nLeftIndent = {250, 0};
    std::array<INT, 9> values;
    values.fill(-1);
    // The selection covers the typed text without the final mark, as the list style goes to the
    // selected paragraphs. It is collapsed to 0 afterwards so that the edit under test starts
    // without a selection.
    b->SetSelection(0, b->GetTextLength() - 3);
    b->ApplyListStyle(Numbers, 1, values, FALSE, FALSE);
    b->SetSelection(0, 0);
}

// Null when the paragraph has no list item, so NumberOf may only be called on a paragraph that has
// one.
GList* Item(CTextBody* b, int para) { return static_cast<GList*>(b->GetListFieldAt(b->ParagraphStart(para))); }
std::u16string NumberOf(CTextBody* b, int para) { return Item(b, para)->m_levelText[0].number; }
int LeftIndent(CTextBody* b, int para) { return b->GetParaStyle(para).m_nLeftIndent.value; }

BorderGroup Border(int start, int end)
{
    BorderGroup g{};
    g.start = start;
    g.end = end;
    g.sides = 15;
    return g;
}

} // namespace

TEST_F(Bookkeeping, InsertsAndDeletesKeepEveryTableInStep)
{
    const Case cases[] = {
        {"typing at a bold run's start after plain text stays plain", u"abcd",
         [](CWDocument* d, CTextBody* b) { b->PointRunsAt(2, 4, SHORT(Bold(d)), 0); },
         [](CTextBody* b) { b->InsertText(2, u"x", nullptr, FALSE); },
         [](CWDocument*, CTextBody* b) {
             // In the middle of a paragraph the new character takes the style of the one before
             // it, and the first bold character moves from 2 to 3. At a paragraph start, as in the
             // next case, it takes the style of the run that begins there.
             EXPECT_EQ(b->GetFontStyleAt(2).GetEffect(GFontStyle::Bold), 0);
             EXPECT_EQ(b->GetFontStyleAt(3).GetEffect(GFontStyle::Bold), 1);
         }},
        {"typing at a bold run that starts a paragraph stays bold", u"ab\rcd",
         [](CWDocument* d, CTextBody* b) { b->PointRunsAt(3, 5, SHORT(Bold(d)), 0); },
         [](CTextBody* b) { b->InsertText(3, u"x", nullptr, FALSE); },
         [](CWDocument*, CTextBody* b) { EXPECT_EQ(b->GetFontStyleAt(3).GetEffect(GFontStyle::Bold), 1); }},
        {"a border group ending at a paragraph start keeps its end", u"ab\rcd\ref",
         [](CWDocument*, CTextBody* b) { b->borderGroups.Append(Border(3, 6)); },
         [](CTextBody* b) { b->InsertText(6, u"x", nullptr, FALSE); },
         [](CWDocument*, CTextBody* b) {
             // Position 6 starts the next paragraph, so text typed there is outside the group. In
             // the case that follows, the group ends at 5, before its own paragraph mark, and
             // typing at 5 moves the end to 6.
             EXPECT_EQ(b->borderGroups[0].start, 3);
             EXPECT_EQ(b->borderGroups[0].end, 6);
         }},
        {"typing at a border group's end inside a paragraph extends it", u"ab\rcd\ref",
         [](CWDocument*, CTextBody* b) { b->borderGroups.Append(Border(3, 5)); },
         [](CTextBody* b) { b->InsertText(5, u"x", nullptr, FALSE); },
         [](CWDocument*, CTextBody* b) { EXPECT_EQ(b->borderGroups[0].end, 6); }},
        {"deleting a whole bordered paragraph removes its group", u"ab\rcd\ref",
         [](CWDocument*, CTextBody* b) { b->borderGroups.Append(Border(3, 6)); },
         [](CTextBody* b) { b->RemoveRange(3, 6, FALSE, FALSE); },
         [](CWDocument*, CTextBody* b) {
             EXPECT_EQ(b->borderGroups.GetCount(), 0);
             // Two paragraphs and the sentinel.
             EXPECT_EQ(b->paragraphs.GetCount(), 3);
         }},
        {"deleting part of a bordered paragraph shrinks its group", u"ab\rcdx\ref",
         [](CWDocument*, CTextBody* b) { b->borderGroups.Append(Border(3, 7)); },
         [](CTextBody* b) { b->RemoveRange(4, 6, FALSE, FALSE); },
         [](CWDocument*, CTextBody* b) {
             ASSERT_EQ(b->borderGroups.GetCount(), 1);
             EXPECT_EQ(b->borderGroups[0].start, 3);
             // Two characters went from inside the group, so its end drops from 7 to 5.
             EXPECT_EQ(b->borderGroups[0].end, 5);
         }},
        {"text before a section break moves the section", u"a\bb",
         [](CWDocument*, CTextBody*) {}, [](CTextBody* b) { b->InsertText(0, u"xy", nullptr, FALSE); },
         [](CWDocument* d, CTextBody*) {
             ASSERT_EQ(d->GetSectionCount(), 2);
             // The stored text is "xya\r\bb": the section starts after its break character, at 5.
             EXPECT_EQ(d->GetSection(1).start, 5);
         }},
        {"deleting a section break removes the section after it", u"a\bb", [](CWDocument*, CTextBody*) {},
         [](CTextBody* b) { b->RemoveRange(1, 3, FALSE, FALSE); },
         [](CWDocument* d, CTextBody* b) {
             EXPECT_EQ(d->GetSectionCount(), 1);
             EXPECT_EQ(b->GetTextRange(0, 2), u"ab");
             EXPECT_EQ(b->columnBlocks.GetCount(), 2);
         }},
        {"a joined section's text takes the first section's width", u"a\bb\fc",
         [](CWDocument* d, CTextBody*) {
             // The rectangle is 1000 wide (1100 - 100), a width the first section must not share,
             // or the check could not tell which section's setup was used. That is what the
             // ASSERT_NE below guards.
             d->SetSectionPageSetup(1, RECT{100, 100, 1100, 2000}, SIZE{1200, 2100}, FALSE, FALSE);
         },
         [](CTextBody* b) { b->RemoveRange(1, 3, FALSE, FALSE); },
         [](CWDocument* d, CTextBody* b) {
             ASSERT_EQ(d->GetSectionCount(), 1);
             EXPECT_EQ(b->GetTextRange(0, 5), u"ab\r\fc");
             const int width = d->GetSection(0).Effective().PrintableWidth();
             ASSERT_NE(width, 1000);
             // Stops before the last entry, the sentinel.
             for (int k = 0; k + 1 < b->columnBlocks.GetCount(); ++k)
                 EXPECT_EQ(b->columnBlocks[k].columns[0][0], width) << k;
         }},
        {"removing a caption renumbers the later ones", u"abc",
         [](CWDocument*, CTextBody* b) {
             // A caption takes one position, so 0, 2 and 4 put one before each letter: after the
             // first, "a" is at 1 and the next caption goes in at 2.
             for (int pos : {0, 2, 4}) {
                 auto* caption = new GCaption(pos, nullptr, b, 0);
                 caption->Update();
                 b->InsertField(caption, FALSE);
             }
             ASSERT_EQ(static_cast<GCaption*>(b->fields[2])->m_nNumber, 3);
         },
         [](CTextBody* b) { b->RemoveRange(0, 1, FALSE, FALSE); },
         [](CWDocument*, CTextBody* b) {
             ASSERT_EQ(b->fields.GetCount(), 2);
             EXPECT_EQ(static_cast<GCaption*>(b->fields[0])->m_nNumber, 1);
             EXPECT_EQ(static_cast<GCaption*>(b->fields[1])->m_nNumber, 2);
         }},
        {"a page break opens a column block and a frame", u"ab", [](CWDocument*, CTextBody*) {},
         [](CTextBody* b) { b->InsertText(1, u"\f", nullptr, FALSE); },
         [](CWDocument*, CTextBody* b) {
             EXPECT_EQ(b->GetTextRange(0, 4), u"a\r\fb");
             ASSERT_EQ(b->columnBlocks.GetCount(), 3);
             // The block starts after the break character: "a", the mark and \f take 0 to 2, so
             // "b" is at 3.
             EXPECT_EQ(b->columnBlocks[1].start, 3);
             EXPECT_EQ(b->columnBlocks[1].firstLine[0], 1);
             EXPECT_EQ(b->frameStarts.GetCount(), 3);
             EXPECT_EQ(b->frameStarts[1], 1);
         }},
        {"deleting the paragraph that filled a column block removes the block", u"a\fb\rc",
         [](CWDocument*, CTextBody*) {}, [](CTextBody* b) { b->RemoveRange(1, 5, FALSE, FALSE); },
         [](CWDocument*, CTextBody* b) {
             // The stored text was "a\r\fb\rc", so 1..5 took the first mark, the break and the
             // whole paragraph "b". Each table is left with one entry and its sentinel.
             EXPECT_EQ(b->GetTextRange(0, 2), u"ac");
             EXPECT_EQ(b->columnBlocks.GetCount(), 2);
             EXPECT_EQ(b->frameStarts.GetCount(), 2);
             EXPECT_EQ(b->lines.GetCount(), 2);
             EXPECT_EQ(b->paragraphs.GetCount(), 2);
         }},
        {"tabs and objects move with the text", u"a\tb", [](CWDocument*, CTextBody*) {},
         [](CTextBody* b) { b->InsertText(0, u"xy", nullptr, FALSE); },
         [](CWDocument*, CTextBody* b) {
             ASSERT_EQ(b->tabs.GetCount(), 1);
             EXPECT_EQ(b->tabs[0].pos, 3);
             EXPECT_EQ(b->FindTabIndexAt(3), 0);
         }},
        {"a paragraph made after a list item gives back the level's indent", u"one",
         [](CWDocument* d, CTextBody* b) {
             b->SetParaLeftIndent(0, 0, 100);
             Number(d, b);
             // The level's 250 is added to the paragraph's own 100 and doesn't replace it.
             ASSERT_EQ(LeftIndent(b, 0), 350);
         },
         [](CTextBody* b) { b->InsertText(4, u"\r", nullptr, FALSE); },
         [](CWDocument*, CTextBody* b) {
             EXPECT_EQ(b->GetText(), std::u16string(u"\1one\r\r\f"));
             EXPECT_EQ(Item(b, 1), nullptr) << "no continuation asked";
             // The new paragraph starts from the item's 350 and, having no label, gives back the
             // level's 250.
             EXPECT_EQ(LeftIndent(b, 1), 100);
             EXPECT_EQ(LeftIndent(b, 0), 350);
         }},
        {"with continuation the new paragraph is the list's next item", u"one\rtwo", Number,
         [](CTextBody* b) {
             // The flag is static and so shared by every body; left on, it would change the cases
             // that come after.
             CTextBody::listContinuation = TRUE;
             b->InsertText(4, u"\r", nullptr, FALSE);
             CTextBody::listContinuation = FALSE;
         },
         [](CWDocument*, CTextBody* b) {
             EXPECT_EQ(b->GetText(), std::u16string(u"\1one\r\1\r\1two\r\f"));
             ASSERT_NE(Item(b, 1), nullptr);
             EXPECT_EQ(Item(b, 1)->m_nListStyle, Numbers);
             EXPECT_EQ(Item(b, 1)->m_bContinue, 1);
             EXPECT_EQ(NumberOf(b, 1), u"2");
             EXPECT_EQ(NumberOf(b, 2), u"3") << "the items after it count on";
             EXPECT_EQ(LeftIndent(b, 1), 250);
             // The new paragraph starts with its label, one position wide, so the caret goes one
             // past the start.
             EXPECT_EQ(b->caretPos, b->ParagraphStart(1) + 1) << "the caret is after the new label";
         }},
        {"removing a continuing item hands that on, gives back the indent and renumbers", u"a\rb\rc\rd",
         [](CWDocument* d, CTextBody* b) {
             Number(d, b);
             Item(b, 2)->m_bContinue = 0; // "c" restarts the count
             // The changed flag shows in the numbers only after Renumber: "c" becomes 1 and "d" 2.
             Item(b, 2)->Renumber();
             ASSERT_EQ(NumberOf(b, 3), u"2");
         },
         [](CTextBody* b) { b->RemoveRange(b->ParagraphStart(1), b->ParagraphStart(1) + 1, FALSE, FALSE); },
         [](CWDocument*, CTextBody* b) {
             // Only the label of "b" was removed; its text stays as a plain paragraph.
             EXPECT_EQ(b->GetText(), std::u16string(u"\1a\rb\r\1c\r\1d\r\f"));
             EXPECT_EQ(LeftIndent(b, 1), 0);
             EXPECT_EQ(LeftIndent(b, 2), 250);
             // "b" continued the count from "a". With its label gone, "c" takes over that flag in
             // place of its restart and counts on as 2, and "d" as 3.
             EXPECT_EQ(Item(b, 2)->m_bContinue, 1);
             EXPECT_EQ(NumberOf(b, 2), u"2");
             EXPECT_EQ(NumberOf(b, 3), u"3");
         }},
        {"removing an item that starts a count leaves the next item as it was", u"a\rb\rc",
         [](CWDocument* d, CTextBody* b) {
             Number(d, b);
             Item(b, 1)->m_bContinue = 0;
             // The numbers are now 1, 1, 2. Item "b" doesn't continue, so its removal has no such
             // flag to hand on and "c" keeps its own.
             Item(b, 1)->Renumber();
         },
         [](CTextBody* b) { b->RemoveRange(b->ParagraphStart(1), b->ParagraphStart(1) + 1, FALSE, FALSE); },
         [](CWDocument*, CTextBody* b) {
             EXPECT_EQ(Item(b, 2)->m_bContinue, 1);
             EXPECT_EQ(NumberOf(b, 2), u"2") << "continues from the first item now";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWDocument* doc = new CWDocument;
        CTextBody* body = doc->GetMainBody();
        body->InsertText(0, c.text, nullptr, FALSE);
        c.setUp(doc, body);
        c.act(body);
        // An ASSERT that fails inside a case's lambda leaves that lambda only, so the sentinel
        // checks and the closing of the document still run.
        c.check(doc, body);
        // The sentinels stay at the last index.
        const int last = body->GetTextLength() - 1;
        EXPECT_EQ(body->charRuns.Last().start, last);
        EXPECT_EQ(body->lines.Last().start, last);
        EXPECT_EQ(body->columnBlocks.Last().start, last);
        doc->OnCloseDocument();
    }
}

TEST_F(Bookkeeping, ColumnWidthsRescaleToTheNewTotal)
{
    CWDocument* doc = new CWDocument;
    CTextBody* body = doc->GetMainBody();
    ColumnBlock& b = body->columnBlocks[0];
    b.count = 2;
    b.columns[0][0] = 2000;
    b.columns[0][1] = 500;
    b.columns[1][0] = 1000;
    // The three figures add up to 3500, so a total of 7000 doubles each of them, the second figure
    // of the first column included.
    body->ScaleColumnWidths(0, 1, 7000);
    EXPECT_EQ(body->columnBlocks[0].columns[0][0], 4000);
    EXPECT_EQ(body->columnBlocks[0].columns[0][1], 1000);
    EXPECT_EQ(body->columnBlocks[0].columns[1][0], 2000);
    doc->OnCloseDocument();
}

TEST_F(Bookkeeping, ARemovalRecomputesTheLineTopsToTheEndWhenAskedToRedraw)
{
    for (const BOOL redraw : {TRUE, FALSE}) {
        SCOPED_TRACE(redraw ? "redraw" : "no redraw");
        CWDocument* doc = new CWDocument;
        CTextBody* body = doc->GetMainBody();
        body->InsertText(0, u"ab\rcd\ref\rgh", nullptr, FALSE);
        // Lays the lines out first, so that the tops compared below come from a layout.
        body->ReformatAll();
        ASSERT_EQ(body->lines.GetCount(), 5); // four lines and the sentinel
        const int second = body->lines[1].top, third = body->lines[2].top, fourth = body->lines[3].top;
        // If the two tops were equal, the redraw and no-redraw results could not be told apart.
        ASSERT_GT(fourth, third);
        body->RemoveRange(3, 6, FALSE, redraw); // the second paragraph and its line
        ASSERT_EQ(body->lines.GetCount(), 4);
        // The lines below move up into the removed one's place; without the redraw flag only the
        // line after the first is put right and the rest waits for the next layout.
        EXPECT_EQ(body->lines[1].top, second);
        EXPECT_EQ(body->lines[2].top, redraw ? third : fourth);
        doc->OnCloseDocument();
    }
}
