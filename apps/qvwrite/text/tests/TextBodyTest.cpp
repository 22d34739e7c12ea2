/*
 * Drives the gap and grow tables that hold a text body's records, and then text bodies made by a
 * document, through edits whose results are known in advance. The table tests run alone; the body
 * tests create a document, reach into a body's public tables to arrange or inspect them, and end
 * with OnCloseDocument, after which the document pointer is not used again. Expected values are
 * mostly positions in the text, where a fresh body already holds a carriage return, a form feed
 * and a terminating 0.
 */
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/text/Frame.h"

#include <algorithm>
#include <vector>

namespace {

// Adds nothing to the shared fixture; it only gives the tests below their suite name.
class TextBody : public qvwtest::WriteTest {};

// Counts deletions of its instances.
class CountedField : public GField {
public:
    // The counter is written from the destructor, so it must outlive the field; the test using it
    // keeps it in a local that lasts beyond the document.
    CountedField(int pos, int* deleted) : GField(nullptr, pos), m_deleted(deleted) {}
    ~CountedField() override { ++*m_deleted; }
    int* m_deleted;
};

} // namespace

// Insertions and removals anywhere, the gap moving between them: the records read in order as a
// plain array's would.
TEST(GapTable, HoldsItsRecordsInOrderWhereverTheyAreInsertedOrRemoved)
{
    // One edit: count insertions starting at index, or one removal of count records. An index or a
    // count past the end is deliberate in several steps.
    struct Step {
        const char* name;
        bool insert;
        int index;
        int count;
    };
    // The count runs 40, 45, 115, 111, 81, 84, 80, 82 and 1. The appended step names index 1000 in
    // an empty table, so each insertion lands at the end; removing 500 from 80 takes only the last
    // four of 84 records.
    const Step steps[] = {
        {"appended", true, 1000, 40},  {"at the start", true, 0, 5},   {"in the middle", true, 20, 70},
        {"removed before", false, 3, 4}, {"removed after", false, 60, 30}, {"before again", true, 10, 3},
        {"past the end", false, 80, 500}, {"at the end", true, 80, 2},   {"all but one", false, 1, 1000},
    };
    GapTable<int> t(8);
    // An empty table reports a block size of 1, not 0; the end of the test expects the same after
    // RemoveAll.
    EXPECT_EQ(t.GetBlockSize(), 1u);
    std::vector<int> model;
    int next = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        for (int k = 0; k < step.count && step.insert; ++k) {
            // The model clamps the position itself, since inserting past a vector's end is
            // undefined; the table gets the raw index and has to clamp alike.
            const int at = std::min(step.index + k, int(model.size()));
            t.InsertAt(step.index + k, next);
            model.insert(model.begin() + at, next++);
        }
        if (!step.insert) {
            t.RemoveAt(step.index, step.count);
            // Both ends of the erased range are held to the model's size: with 84 records, index
            // 80 and count 500 erase 80 up to 84, not up to 580.
            if (step.index < int(model.size()))
                model.erase(model.begin() + step.index,
                            model.begin() + std::min<size_t>(model.size(), size_t(step.index + step.count)));
        }
        // Must stop the test on a mismatch, because the loop below indexes the model by the
        // table's count.
        ASSERT_EQ(t.GetCount(), int(model.size()));
        for (int i = 0; i < t.GetCount(); ++i)
            ASSERT_EQ(t[i], model[size_t(i)]) << i;
        EXPECT_GE(t.GetCapacity(), t.GetCount());
        // Bounds the slack, so removals have to give storage back: with one record left, the
        // capacity may be at most 2 plus three growth steps.
        EXPECT_LE(t.GetCapacity(), 2 * t.GetCount() + 3 * t.GetGrowBy());
    }
    t.RemoveAll();
    EXPECT_EQ(t.GetCount(), 0);
    EXPECT_EQ(t.GetBlockSize(), 1u);
}

TEST(GrowTable, GrowsByItsStepAndTrimsBelowOneStep)
{
    GrowTable<int> t(32);
    EXPECT_EQ(t.GetCapacity(), 0);
    EXPECT_EQ(t.GetBlockSize(), 1u);
    for (int i = 0; i < 33; ++i)
        t.Append(i);
    // The 33rd record does not fit the first step of 32, so a second step is added.
    EXPECT_EQ(t.GetCapacity(), 64);
    for (int i = 0; i < 10; ++i)
        t.RemoveAt(0);
    EXPECT_EQ(t.GetCount(), 23);
    // Without trimming, the slack would be 64 - 23 = 41, more than a whole step.
    EXPECT_LT(t.GetCapacity() - t.GetCount(), 32);
    EXPECT_EQ(t[0], 10);
    // The table holds 10 to 32 here, with 15 at index 5. Three zeros go in at 5, 6 and 7, which
    // moves 15 to index 8 and makes 26 records.
    t.RemoveAt(5, -3); // a negative count opens a zero-filled gap
    EXPECT_EQ(t.GetCount(), 26);
    EXPECT_EQ(t[5], 0);
    EXPECT_EQ(t[8], 15);
    while (t.GetCount())
        t.RemoveAt(t.GetCount() - 1);
    // Emptying record by record frees the storage too, without RemoveAll.
    EXPECT_EQ(t.GetCapacity(), 0);
    EXPECT_EQ(t.GetBlockSize(), 1u);
    t.InsertAt(7, 1); // clamped to the end
    EXPECT_EQ(t.GetCount(), 1);
}

TEST_F(TextBody, NewBodyHoldsTerminatorsAndSentinels)
{
    CWDocument* doc = new CWDocument;
    CTextBody* b = doc->GetMainBody();
    EXPECT_EQ(b->GetText(), u"\r\f") << "up to the first 0";
    // The explicit length keeps the final 0 in the expected string; built from the pointer alone,
    // it would end before it.
    EXPECT_EQ(b->GetTextRange(0, 3), std::u16string(u"\r\f\0", 3));
    EXPECT_EQ(b->hyphenFlags.GetCount(), 3);
    ASSERT_EQ(b->charRuns.GetCount(), 2);
    // The closing run starts at 2, the position of the terminating 0, and its style of -1 marks it
    // as no real run. The closing line starts there too.
    EXPECT_EQ(b->charRuns[1].start, 2);
    EXPECT_EQ(b->charRuns[1].style, -1);
    EXPECT_EQ(b->lines.GetCount(), 2);
    EXPECT_EQ(b->lines[1].start, 2);
    ASSERT_NE(b->lines[0].segments, nullptr);
    EXPECT_EQ((*b->lines[0].segments)[0].end, -1);
    EXPECT_EQ(b->paragraphs.GetCount(), 2);
    EXPECT_EQ(b->paragraphs[1].style, -1);
    ASSERT_EQ(b->columnBlocks.GetCount(), 2);
    EXPECT_EQ(b->columnBlocks[0].columns[0][0], doc->GetSection(0).format.PrintableWidth());
    EXPECT_EQ(b->columnBlocks[1].Columns(), 255);
    // The closing block begins where the content ends, so its top equals contentHeight.
    EXPECT_EQ(b->columnBlocks[1].top, 50);
    EXPECT_EQ(b->frameStarts.GetCount(), 2);
    EXPECT_EQ(b->scriptRuns.GetCount(), 1);
    EXPECT_EQ(b->contentHeight, 50);
    EXPECT_EQ(b->caretToDraw, -1);
    EXPECT_EQ(b->tabs.GetBlockSize(), 1u);
    doc->OnCloseDocument();
}

// A table cell's body starts small: a row of many cells is not many main texts' worth of tables.
TEST_F(TextBody, ACellsBodyStartsWithSmallTables)
{
    CWDocument* doc = new CWDocument;
    // Adds up the storage of thirteen tables of a body. A table added to the body counts towards
    // the limits below only if it is added here.
    auto bytes = [](const CTextBody& b) {
        return b.text.GetBlockSize() + b.hyphenFlags.GetBlockSize() + b.tabs.GetBlockSize() + b.fields.GetBlockSize() +
               b.charRuns.GetBlockSize() + b.lines.GetBlockSize() + b.paragraphs.GetBlockSize() +
               b.borderGroups.GetBlockSize() + b.shadeGroups.GetBlockSize() + b.columnBlocks.GetBlockSize() +
               b.frameStarts.GetBlockSize() + b.anchoredFrames.GetBlockSize() + b.scriptRuns.GetBlockSize();
    };
    {
        // Lives in its own scope so that it is destroyed before the document it was built with is
        // closed.
        CTextBody cell(doc, CTextBody::CellBody);
        EXPECT_LT(bytes(cell), 640u);
        EXPECT_EQ(cell.lines.GetCount(), 2);
        EXPECT_EQ(cell.columnBlocks.GetCount(), 2);
        // It grows as any body does.
        std::u16string words;
        for (int i = 0; i < 200; ++i)
            words += u"word ";
        cell.InsertText(0, words, nullptr, FALSE);
        // 200 words of five characters fill positions 0 to 999, so the range stops just before the
        // terminators.
        EXPECT_EQ(cell.GetTextRange(0, 1000), words);
    }
    // The main text keeps its steps.
    EXPECT_GT(bytes(*doc->GetMainBody()), 8000u);
    doc->OnCloseDocument();
}

TEST_F(TextBody, FieldSearchesAsOneTable)
{
    CWDocument* doc = new CWDocument;
    CTextBody* b = doc->GetMainBody();
    int deleted = 0;
    // Empty body.
    EXPECT_EQ(b->LowerBoundField(5), 0);
    EXPECT_EQ(b->UpperBoundField(5), 0);
    // Put straight into the table in ascending order, which the expected search results rely on;
    // two fields share position 4.
    for (int pos : {2, 4, 4, 9})
        b->fields.Append(new CountedField(pos, &deleted));
    struct Case {
        int pos, lower, upper;
    };
    // Lower is the index of the first field at or after pos, upper that of the first one after it.
    // For 4 they are 1 and 3, so the difference is the number of fields there; for 3 both are 1,
    // as no field is there.
    const Case cases[] = {{0, 0, 0}, {2, 0, 1}, {3, 1, 1}, {4, 1, 3}, {5, 3, 3}, {9, 3, 4}, {100, 4, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(b->LowerBoundField(c.pos), c.lower) << c.pos;
        EXPECT_EQ(b->UpperBoundField(c.pos), c.upper) << c.pos;
    }
    // Removing a field also deletes the object, not just its table entry.
    b->RemoveFieldAt(0);
    EXPECT_EQ(deleted, 1);
    doc->OnCloseDocument();
    EXPECT_EQ(deleted, 4) << "a body deletes its inline objects";
}

TEST_F(TextBody, ResetGivesTheInitialTables)
{
    CWDocument* doc = new CWDocument;
    CTextBody* b = doc->GetBody(2);
    // Disturbs the text, a group table and a style directly, leaving the tables out of step with
    // each other until Reset rebuilds them.
    b->text.OpenGap(0, 5);
    b->borderGroups.Append(BorderGroup{});
    b->paragraphs[0].style = 3;
    b->Reset();
    EXPECT_EQ(b->GetTextLength(), 3);
    EXPECT_EQ(b->borderGroups.GetCount(), 0);
    // The initial style depends on the body: 7 for this one, 0 for the main text below.
    EXPECT_EQ(b->paragraphs[0].style, 7);
    EXPECT_EQ(b->paragraphs[0].named, 0);
    EXPECT_EQ(b->lines[0].baseline, 38);
    EXPECT_EQ(b->lines[1].top, 50);
    doc->GetMainBody()->Reset();
    EXPECT_EQ(doc->GetMainBody()->paragraphs[0].style, 0);
    EXPECT_EQ(doc->GetMainBody()->paragraphs[0].named, 0);
    doc->OnCloseDocument();
}

TEST_F(TextBody, CloneIsADeepCopyWithItsOwnAnchoredFrames)
{
    auto* doc = new CWDocument;
    doc->recordUndo = 0;
    CTextBody* body = doc->GetMainBody();
    body->InsertText(0, u"Hello world\rSecond paragraph\rThird", nullptr, FALSE);
    body->SetFontSize(0, 5, 60);
    auto* shown = new CTextBody(doc, CTextBody::FrameBody);
    doc->bodies.push_back(shown);
    auto* a = new CFrame(doc, body, shown, 0, 0, 300, 200, 0, 0, 1, 1, 2, 1, 0, 0, 0);
    auto* b = new CFrame(doc, body, shown, 0, 400, 300, 200, 0, 0, 1, 1, 2, 1, 0, 0, 0);
    // Both frames show the same body as one chain, which begins at firstFrame; the anchoring body
    // lists them separately.
    a->next = b;
    shown->firstFrame = a;
    body->anchoredFrames.Append(a);
    body->anchoredFrames.Append(b);
    // The dump reads line tops and heights, so the layout has to be current before the first one
    // is taken.
    doc->LayoutAllBodies();

    // Flattens text, runs, lines, paragraphs and frames into one string, so that a single
    // comparison covers them. Control characters become '|'.
    auto dump = [](CTextBody& t) {
        std::string o;
        for (char16_t c : t.GetText())
            o += c < 32 ? '|' : char(c);
        for (int r = 0; r < t.charRuns.GetCount(); ++r)
            o += " r" + std::to_string(t.charRuns[r].start) + "/" + std::to_string(t.charRuns[r].style);
        for (int l = 0; l < t.lines.GetCount(); ++l)
            o += " l" + std::to_string(t.lines[l].start) + "@" + std::to_string(t.lines[l].top) + "h" +
                 std::to_string(t.lines[l].height);
        for (int p = 0; p < t.paragraphs.GetCount(); ++p)
            o += " p" + std::to_string(t.paragraphs[p].firstLine);
        for (int k = 0; k < t.anchoredFrames.GetCount(); ++k)
            o += " f" + std::to_string(t.anchoredFrames[k]->y) + "/" + std::to_string(t.anchoredFrames[k]->height);
        return o;
    };
    const std::string before = dump(*body);
    std::unique_ptr<CTextBody> copy = body->Clone();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->document, doc);
    EXPECT_EQ(copy->kind, body->kind);
    EXPECT_EQ(dump(*copy), before);
    ASSERT_EQ(copy->anchoredFrames.GetCount(), 2);
    CFrame* ca = copy->anchoredFrames[0];
    CFrame* cb = copy->anchoredFrames[1];
    EXPECT_NE(ca, a);
    EXPECT_EQ(ca->anchorBody, copy.get());
    // The chain is rebuilt between the copied frames instead of pointing back into the originals,
    // while the body they show stays shared and still starts at the original frame.
    EXPECT_EQ(ca->next, cb);
    EXPECT_EQ(ca->contentBody, shown);
    EXPECT_EQ(shown->firstFrame, a);

    // The copy is the caller's: changing and freeing it leaves the body and its frames alone.
    copy->InsertText(0, u"More ", nullptr, FALSE);
    EXPECT_EQ(dump(*body), before);
    copy.reset();
    EXPECT_EQ(dump(*body), before);
    EXPECT_EQ(shown->firstFrame, a);
    EXPECT_EQ(a->next, b);
    doc->OnCloseDocument();
}

TEST_F(TextBody, CompactingRunsDropsEmptyAndPastTheTextAndJoinsEqualOnes)
{
    auto runs = [](CTextBody& b) {
        std::string o;
        for (int r = 0; r < b.charRuns.GetCount(); ++r)
            o += std::to_string(b.charRuns[r].start) + "/" + std::to_string(b.charRuns[r].style) + " ";
        return o;
    };
    struct Case {
        int from, at;
        const char* want;
    };
    const Case cases[] = {
        {0, 99, "0/1 3/3 8/-1 "},         // the whole table
        {-5, 99, "0/1 3/3 8/-1 "},        // from below 0
        {2, 99, "0/1 2/1 3/3 8/-1 "},     // the runs before `from` stay
        {0, 2, "0/1 3/3 4/3 7/4 8/-1 "}, // only up to `at`: the run past the text stays too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        // Each case needs a new document, as compaction changes the runs in place.
        auto* doc = new CWDocument;
        doc->recordUndo = 0;
        CTextBody& body = *doc->GetMainBody();
        body.InsertText(0, u"abcdef", nullptr, FALSE);
        // Six letters and the three terminators, which puts the closing run at 8.
        ASSERT_EQ(body.GetTextLength(), 9);
        body.charRuns.RemoveAll();
        // Over the whole table, 2/1 joins 0/1, 3/2 is empty because 3/3 starts at the same place,
        // 4/3 joins 3/3, and 7/4 goes. With `at` 2, the empty 3/2 still goes, but 4/3 is not
        // joined.
        for (CharRun r : {CharRun{0, 1, 0}, CharRun{2, 1, 0}, CharRun{3, 2, 0}, CharRun{3, 3, 0}, CharRun{4, 3, 0},
                          CharRun{7, 4, 0}, CharRun{8, -1, 0}})
            body.charRuns.Append(r);
        body.CompactCharRuns(c.from, c.at);
        EXPECT_EQ(runs(body), c.want);
        doc->OnCloseDocument();
    }
}
