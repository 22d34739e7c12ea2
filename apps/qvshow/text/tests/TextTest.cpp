#include "apps/qvshow/text/Text.h"

#include "apps/qvshow/doc/tests/ShowTestEnv.h"
#include "platform/mfc/CString.h"

#include <string>

namespace {

BOOL IdStrings(HINSTANCE, UINT id, std::u16string& out)
{
    const std::string digits = std::to_string(id);
    out = u"#" + std::u16string(digits.begin(), digits.end());
    return TRUE;
}

struct Owner final : IPTextOwner {
    CPDoc* doc = nullptr;
    CPDoc* GetTextDocument() override { return doc; }
};

// A text owned by a fresh document, so that its edits reach the undo history.
class TextModel : public qvshowtest::ShowTest {
protected:
    void SetUp() override
    {
        ShowTest::SetUp();
        qvmfc::SetStringLoader(IdStrings);
        doc = NewDoc();
        owner.doc = doc.get();
        text = new CPText;
        text->SetOwner(&owner);
    }
    void TearDown() override
    {
        doc->UndoStack().Clear();
        text->ExternalRelease();
        doc.reset();
        qvmfc::SetStringLoader(nullptr);
        ShowTest::TearDown();
    }
    static CharRun Run(LONG start, LONG end, WORD size = 0)
    {
        CharRun r;
        r.start = start;
        r.end = end;
        if (size) {
            r.format.mask = kCharSize;
            r.format.size = size;
        }
        return r;
    }
    std::vector<std::pair<LONG, LONG>> Spans() const
    {
        std::vector<std::pair<LONG, LONG>> out;
        for (const CharRun& r : text->CharRuns())
            out.emplace_back(r.start, r.end);
        return out;
    }
    Doc doc;
    Owner owner;
    CPText* text = nullptr;
};

} // namespace

TEST_F(TextModel, ParagraphCounts)
{
    struct Case {
        std::u16string text;
        int paragraphs;
    };
    for (const Case& c : {Case{u"", 0}, Case{u"a", 1}, Case{u"a\rb\r", 3}, Case{u"\r", 2}}) {
        text->StoreText(c.text);
        EXPECT_EQ(text->CountParagraphs(), c.paragraphs);
    }
    text->StoreText(u"ab\rc");
    EXPECT_EQ(text->GetParagraphRanges(), (std::vector<std::pair<int, int>>{{0, 2}, {3, 4}}));
}

TEST_F(TextModel, ReplaceRangeShiftsRunsAndUndoesAsOneStep)
{
    text->StoreText(u"abcdef");
    text->SetCharRuns({Run(0, 3, 10), Run(3, 6, 20)});
    doc->UndoStack().Clear();
    struct Case {
        int first, last;
        std::u16string with, result;
        std::vector<std::pair<LONG, LONG>> runs;
        bool ok;
    };
    const Case cases[] = {
        {1, 1, u"XYZ", u"aXYZcdef", {{0, 5}, {5, 8}}, true},
        {2, 4, u"X", u"abXf", {{0, 3}, {3, 4}}, true},
        {4, 99, u"", u"abcd", {{0, 3}, {3, 4}}, true},
        {3, 2, u"X", u"abcdef", {{0, 3}, {3, 6}}, false},
        {-1, 2, u"X", u"abcdef", {{0, 3}, {3, 6}}, false},
        {0, 5, u"", u"", {{0, 0}}, true},
    };
    for (const Case& c : cases) {
        text->StoreText(u"abcdef");
        text->SetCharRuns({Run(0, 3, 10), Run(3, 6, 20)});
        doc->UndoStack().Clear();
        EXPECT_EQ(text->ReplaceRange(c.first, c.last, c.with), c.ok) << c.first << ".." << c.last;
        EXPECT_EQ(text->GetString(), c.result);
        EXPECT_EQ(Spans(), c.runs) << c.first << ".." << c.last;
        EXPECT_EQ(doc->UndoStack().UndoCount(), c.ok ? 1u : 0u);
        if (c.ok) {
            doc->Undo();
            EXPECT_EQ(text->GetString(), u"abcdef");
            EXPECT_EQ(Spans(), (std::vector<std::pair<LONG, LONG>>{{0, 3}, {3, 6}}));
            doc->Redo();
            EXPECT_EQ(text->GetString(), c.result);
        }
    }
}

TEST_F(TextModel, ChangeTextUndoLeavesRuns)
{
    text->StoreText(u"old");
    text->SetCharRuns({Run(0, 3, 12)});
    text->ChangeText(u"newer");
    doc->Undo();
    EXPECT_EQ(text->GetString(), u"old");
    EXPECT_EQ(text->CharRuns().size(), 1u);
    doc->Redo();
    EXPECT_EQ(text->GetString(), u"newer");
    EXPECT_TRUE(text->Flags() & CPText::kRunsCurrent);
    EXPECT_FALSE(text->Flags() & CPText::kRichCurrent);
}

TEST_F(TextModel, FontSteps)
{
    struct Case {
        int size, grown, shrunk;
    };
    for (Case c : {Case{71, 77, 65}, Case{72, 81, 66}, Case{12, 14, 10}, Case{1, 2, 1}, Case{9, 10, 8}, Case{120, 135, 105}}) {
        EXPECT_EQ(CPText::GrowStep(c.size), c.grown) << c.size;
        EXPECT_EQ(CPText::ShrinkStep(c.size), c.shrunk) << c.size;
    }
    text->StoreText(u"hello world");
    ASSERT_TRUE(text->GrowFont(0, -1, 18));
    ASSERT_EQ(text->CharRuns().size(), 1u);
    EXPECT_EQ(text->CharRuns()[0].format.size, 20);
    // Part of the text: the run is split and only the middle grows.
    ASSERT_TRUE(text->GrowFont(6, 11, 18));
    EXPECT_EQ(Spans(), (std::vector<std::pair<LONG, LONG>>{{0, 6}, {6, 11}}));
    EXPECT_EQ(text->CharRuns()[1].format.size, 24);
    ASSERT_TRUE(text->ShrinkFont(2, 4, 18));
    EXPECT_EQ(Spans(), (std::vector<std::pair<LONG, LONG>>{{0, 2}, {2, 4}, {4, 6}, {6, 11}}));
    EXPECT_EQ(text->CharRuns()[1].format.size, 18);
    EXPECT_FALSE(text->ShrinkFont(11, 12, 18));
    doc->Undo();
    EXPECT_EQ(Spans(), (std::vector<std::pair<LONG, LONG>>{{0, 6}, {6, 11}}));
}

TEST_F(TextModel, ApplyCharFormatMergesStyleBits)
{
    text->StoreText(u"abcdef");
    CharRun bold = Run(0, 6, 12);
    bold.format.styleMask = kStyleBold;
    bold.format.style = kStyleBold;
    text->SetCharRuns({bold});
    CPCharFormat italic;
    italic.styleMask = kStyleItalic;
    italic.style = kStyleItalic;
    text->ApplyCharFormat(2, 4, italic, true);
    ASSERT_EQ(Spans(), (std::vector<std::pair<LONG, LONG>>{{0, 2}, {2, 4}, {4, 6}}));
    const CPCharFormat& mid = text->CharRuns()[1].format;
    EXPECT_EQ(mid.style, kStyleBold | kStyleItalic);
    EXPECT_EQ(mid.size, 12);
    EXPECT_EQ(text->CharRuns()[0].format.style, kStyleBold);
    // Without merging the given format replaces the run's.
    text->ApplyCharFormat(0, 2, italic, false);
    EXPECT_EQ(text->CharRuns()[0].format.size, 0);
    EXPECT_EQ(text->GetCharRunsInRange(1, 3).size(), 2u);
}

TEST_F(TextModel, CaseTable)
{
    struct Case {
        int mode;
        std::u16string in, out;
    };
    const Case cases[] = {
        {CPText::kTitleCase, u"hello world-wide", u"Hello World-Wide"},
        {CPText::kSentenceCase, u"HELLO. WORLD", u"Hello. World"},
        {CPText::kLowerCase, u"MiXeD", u"mixed"},
        {CPText::kUpperCase, u"MiXeD", u"MIXED"},
        {CPText::kToggleCase, u"MiXeD", u"mIxEd"},
    };
    for (const Case& c : cases) {
        text->StoreText(c.in);
        text->ChangeCase(c.mode, 0, -1);
        EXPECT_EQ(text->GetString(), c.out) << c.mode;
    }
}

TEST_F(TextModel, PromptOnlyForEmptyMasterPlaceholders)
{
    text->SetTextTypeForPlaceholder(1, 0);
    EXPECT_EQ(text->GetTextType(), 0);
    EXPECT_EQ(text->GetString(), u"#17349");
    ASSERT_EQ(text->ParaRuns().size(), 1u);
    EXPECT_EQ(text->ParaRuns()[0].end, 7);
    EXPECT_EQ(text->ParaRuns()[0].format.mask, DWORD(kParaDepth));
    CPText* other = new CPText;
    other->StoreText(u"Kept");
    other->SetTextTypeForPlaceholder(2, 6);
    EXPECT_EQ(other->GetTextType(), 8);
    EXPECT_EQ(other->GetString(), u"Kept");
    other->SetTextTypeForPlaceholder(14, 2);
    EXPECT_EQ(other->GetTextType(), 7);
    other->ExternalRelease();
}

TEST_F(TextModel, FieldTextReplacesThePlaceholderInTheCopyOnly)
{
    text->StoreText(u"Page *");
    text->SetFieldPosition(5);
    text->InsertFieldText(u"");
    EXPECT_EQ(text->GetString(), u"Page  ");
    text->InsertFieldText(u"12");
    EXPECT_EQ(text->GetString(), u"Page 12");
    text->InsertFieldText(u"3");
    EXPECT_EQ(text->GetString(), u"Page 3");
    EXPECT_EQ(text->GetStoredText(), u"Page *");
}

// Links keep to their characters while a field's value changes the shown copy, and go when the
// text is changed (their places no longer hold).
TEST_F(TextModel, LinksFollowTheFieldValueAndGoWithAnEdit)
{
    using Links = std::vector<std::pair<int, int>>;
    text->StoreText(u"Page * of link");
    text->SetFieldPosition(5);
    text->SetLinkRanges({{0, 4}, {5, 6}, {10, 14}});
    text->InsertFieldText(u"12");
    EXPECT_EQ(text->LinkRanges(), (Links{{0, 4}, {5, 7}, {11, 15}}));
    text->InsertFieldText(u"3");
    EXPECT_EQ(text->LinkRanges(), (Links{{0, 4}, {5, 6}, {10, 14}}));
    text->ChangeText(u"Page 3 of links");
    EXPECT_TRUE(text->LinkRanges().empty());
}

TEST_F(TextModel, WordsAndReplacement)
{
    text->StoreText(u"the cat's hat, the\rend");
    std::vector<std::u16string> words;
    for (int i = 0; i < text->CountWords(); ++i)
        words.push_back(text->GetWord(i)->text);
    EXPECT_EQ(words, (std::vector<std::u16string>{u"the", u"cat's", u"hat", u"the", u"end"}));
    EXPECT_EQ(text->GetWord(5), nullptr);
    doc->UndoStack().Clear();
    EXPECT_TRUE(text->ReplaceWord(u"the", u"a"));
    EXPECT_EQ(text->GetString(), u"a cat's hat, a\rend");
    EXPECT_EQ(doc->UndoStack().UndoCount(), 1u);
    // Deleting a text's only word.
    CPText* single = new CPText;
    single->SetOwner(&owner);
    single->StoreText(u"word");
    EXPECT_TRUE(single->ReplaceWord(u"word", u""));
    EXPECT_EQ(single->GetString(), u"");
    // A replacement that holds the word ends.
    single->StoreText(u"ab ab");
    EXPECT_TRUE(single->ReplaceWord(u"ab", u"ab ab"));
    EXPECT_EQ(single->GetString(), u"ab ab ab ab");
    doc->UndoStack().Clear();
    single->ExternalRelease();
}

TEST_F(TextModel, CloneCopiesTextRunsAndRichForm)
{
    text->StoreText(u"abc");
    text->SetCharRuns({Run(0, 3, 14)});
    BYTE rtf[] = {'{', '\\', 'r', 't', 'f', '1', '}'};
    text->SetRichStream(rtf);
    CPText* copy = text->Clone();
    EXPECT_EQ(copy->GetString(), u"abc");
    EXPECT_EQ(copy->CharRuns(), text->CharRuns());
    EXPECT_EQ(copy->Bytes(), text->Bytes());
    EXPECT_EQ(copy->Flags(), text->Flags());
    copy->ExternalRelease();
}

TEST(TextBuffer, OpenCloseProtocol)
{
    CPTextBufferImpl b;
    int w = b.Open(2);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(b.Open(1), 0);
    BYTE data[3] = {1, 2, 3};
    BYTE out[4];
    EXPECT_EQ(b.Read(out, 4), 0);
    EXPECT_EQ(b.Write(data, 3), 3);
    EXPECT_FALSE(b.Close(1));
    EXPECT_TRUE(b.Close(w));
    EXPECT_EQ(b.ByteLength(), 3);
    int r = b.Open(1);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(b.Write(data, 3), 0);
    EXPECT_EQ(b.Read(out, 4), 3);
    EXPECT_EQ(b.Read(out, 4), 0);
    EXPECT_TRUE(b.Close(r));
    BSTR s = nullptr;
    b.GetBytesAsString(&s);
    ASSERT_TRUE(s);
    EXPECT_EQ(SysStringByteLen(s), 3u);
    SysFreeString(s);
    EXPECT_TRUE(b.Close(b.Open(2)));
    b.GetBytesAsString(&s);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(b.Open(0), 0);
}

namespace {

// A caret in the empty paragraph after a text's final mark (Enter, then Tab) moves that
// paragraph's level, not the one before it, and the paragraph keeps the format of the one it
// was typed after: the level went to the paragraph above, and what was typed next showed in no
// paragraph's format at all.
TEST_F(TextModel, TheLevelOfTheEmptyLastParagraphIsItsOwn)
{
    text->StoreText(u"First\r");
    CPParaFormat bulleted;
    bulleted.mask = kParaDepth | kParaBullet;
    bulleted.depth = 0;
    text->SetParaRuns({ParaRun{0, 6, bulleted}});
    ASSERT_TRUE(text->ChangeOutlineLevel(6, 6, 1, 5, true));
    const std::vector<ParaRun>& runs = text->ParaRuns();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].start, 0);
    EXPECT_EQ(runs[0].end, 6);
    EXPECT_EQ(runs[0].format.depth, 0) << "the paragraph above moved";
    EXPECT_TRUE(runs[0].format.mask & kParaBullet);
    EXPECT_EQ(runs[1].start, 6);
    EXPECT_EQ(runs[1].end, 7);
    EXPECT_EQ(runs[1].format.depth, 1);
    EXPECT_TRUE(runs[1].format.mask & kParaBullet) << "the new paragraph keeps the format it was typed in";
    // Back up again; no higher than the first level.
    EXPECT_TRUE(text->ChangeOutlineLevel(6, 6, -1, 5, true));
    EXPECT_EQ(text->ParaRuns().back().format.depth, 0);
    EXPECT_FALSE(text->ChangeOutlineLevel(6, 6, -1, 5, false));
}

} // namespace

namespace {

// Paragraph runs follow an edit of the text: runs after the changed stretch move with it, and
// what is put in at a paragraph's start (or past the end) joins that paragraph's run. They kept
// their places, so a paragraph typed after the last was in none.
TEST_F(TextModel, ParagraphRunsFollowAnEdit)
{
    CPParaFormat one, two;
    one.mask = two.mask = kParaDepth;
    one.depth = 0;
    two.depth = 1;
    struct Case {
        const char16_t* before;
        const char16_t* after;
        std::vector<std::pair<LONG, LONG>> runs; // of `one` and `two`, as given
        std::vector<std::pair<LONG, LONG>> moved;
    };
    const Case cases[] = {
        // Typed into the empty last paragraph, whose run is past the end.
        {u"ab\r", u"ab\rcd", {{0, 3}, {3, 4}}, {{0, 3}, {3, 6}}},
        // Typed at the end of a paragraph, and at the start of the next one.
        {u"ab\rcd", u"abx\rcd", {{0, 3}, {3, 5}}, {{0, 4}, {4, 6}}},
        {u"ab\rcd", u"ab\rxcd", {{0, 3}, {3, 5}}, {{0, 3}, {3, 6}}},
        // A new paragraph inside the first stays in its run.
        {u"ab\rcd", u"a\rb\rcd", {{0, 3}, {3, 5}}, {{0, 4}, {4, 6}}},
        // The first paragraph deleted with its mark: its run goes.
        {u"ab\rcd", u"cd", {{0, 3}, {3, 5}}, {{0, 2}}},
    };
    for (const Case& c : cases) {
        text->StoreText(c.before);
        std::vector<ParaRun> runs;
        for (size_t i = 0; i < c.runs.size(); ++i)
            runs.push_back(ParaRun{c.runs[i].first, c.runs[i].second, i == 0 ? one : two});
        text->SetParaRuns(runs);
        text->ChangeText(c.after);
        text->MoveParaRuns(c.before);
        const std::vector<ParaRun>& got = text->ParaRuns();
        const size_t index = size_t(&c - cases);
        ASSERT_EQ(got.size(), c.moved.size()) << "case " << index;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].start, c.moved[i].first) << "case " << index << ", run " << i;
            EXPECT_EQ(got[i].end, c.moved[i].second) << "case " << index << ", run " << i;
        }
    }
}

} // namespace
