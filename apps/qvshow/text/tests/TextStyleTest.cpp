#include "apps/qvshow/text/TextStyle.h"

#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/doc/tests/ShowTestEnv.h"
#include "apps/qvshow/text/FormatAlgebra.h"
#include "apps/qvshow/text/Text.h"
#include "platform/richedit/public/RichEdit.h"

#include <cstring>

namespace {

class Styles : public qvshowtest::ShowTest {
protected:
    void SetUp() override
    {
        ShowTest::SetUp();
        doc = NewDoc();
    }
    void TearDown() override
    {
        doc->UndoStack().Clear();
        doc.reset();
        ShowTest::TearDown();
    }
    CPTextStyle* Make(int type) { return CPTextStyle::Create(doc.get(), nullptr, type, doc->FontTable()); }
    Doc doc;
};

} // namespace

TEST_F(Styles, BodyLevelsInheritFromAbove)
{
    CPTextStyle* body = Make(1);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->LevelCount(), 5);
    CPCharFormat cf;
    ASSERT_TRUE(body->GetMergedCharFormat(4, cf));
    EXPECT_EQ(cf.size, 20);
    EXPECT_TRUE(cf.mask & kCharFont);
    EXPECT_EQ(cf.font, doc->FontTable()->FindOrAddFont(u"Arial"));
    CPParaFormat pf;
    ASSERT_TRUE(body->GetMergedParaFormat(2, pf));
    EXPECT_EQ(pf.depth, 2);
    EXPECT_EQ(pf.leftMargin, 720);
    EXPECT_EQ(pf.spaceBefore, 20);
    EXPECT_EQ(body->FindLevelByIndent(864), 3);
    body->ExternalRelease();

    CPTextStyle* notes = Make(2);
    EXPECT_FALSE(notes->GetMergedCharFormat(0, cf));
    EXPECT_EQ(cf.mask, 0u);
    notes->ExternalRelease();
    CPTextStyle* many = Make(-1);
    for (int l = 0; l < 7; ++l)
        many->SetLevelCharFormat(l, CPCharFormat{});
    EXPECT_EQ(many->LevelCount(), 5);
    many->ExternalRelease();
}

TEST_F(Styles, MergeIntoALevelUndoes)
{
    CPTextStyle* s = Make(-1);
    CPCharFormat bold;
    bold.styleMask = kStyleBold;
    bold.style = kStyleBold;
    s->MergeLevelCharFormat(2, bold);
    CPCharFormat got;
    ASSERT_TRUE(s->GetLevelCharFormat(2, got));
    EXPECT_EQ(got.style, kStyleBold);
    ASSERT_TRUE(doc->Undo());
    ASSERT_TRUE(s->GetLevelCharFormat(2, got));
    EXPECT_EQ(got, CPCharFormat{});
    ASSERT_TRUE(doc->Redo());
    s->GetLevelCharFormat(2, got);
    EXPECT_EQ(got.style, kStyleBold);
    doc->UndoStack().Clear();
    s->ExternalRelease();
}

TEST_F(Styles, FontTableNumbersFacesOnce)
{
    CPFontTable* t = new CPFontTable;
    EXPECT_TRUE(t->PackEntries().empty());
    EXPECT_EQ(t->FindOrAddFont(u"Arial"), 0);
    EXPECT_EQ(t->FindOrAddFont(u"Times"), 1);
    EXPECT_EQ(t->FindOrAddFont(u"Arial"), 0);
    EXPECT_EQ(t->FindOrAddFont(u"arial"), 2);
    EXPECT_EQ(t->UseCount(0), 2);
    CHARFORMAT2W cf;
    EXPECT_TRUE(t->GetFontFormat(1, cf));
    EXPECT_EQ(std::u16string(cf.szFaceName), u"Times");
    EXPECT_FALSE(t->GetFontFormat(9, cf));
    EXPECT_EQ(std::u16string(cf.szFaceName), u"Arial");
    EXPECT_EQ(cf.dwMask, DWORD(CFM_FACE | CFM_CHARSET));
    // A long name is cut at 31 units.
    std::u16string longName(40, u'x');
    int i = t->FindOrAddFont(longName);
    EXPECT_EQ(t->FindOrAddFont(longName.substr(0, 31)), i);
    std::vector<BYTE> packed = t->PackEntries();
    EXPECT_EQ(packed.size(), 4u * 74);
    CPFontTable* back = new CPFontTable;
    ASSERT_TRUE(back->AddEntries(packed, 4));
    EXPECT_EQ(back->GetCount(), 4);
    EXPECT_EQ(back->PackEntries(), packed);
    t->ExternalRelease();
    back->ExternalRelease();
}

TEST_F(Styles, FontEntriesAreReadByTheirStatedLength)
{
    CPFontEntry e = CPFontEntry::Make(u"Symbol", 2, 0x12);
    std::vector<BYTE> extra = e.bytes;
    extra[68] = 1;
    extra[70] = 5; // 73 + 5 = 78 bytes
    extra.resize(78, 0xAB);
    struct Case {
        std::vector<BYTE> block;
        int count;
        bool ok;
    };
    std::vector<BYTE> two = e.bytes;
    two.insert(two.end(), extra.begin(), extra.end());
    std::vector<BYTE> cut = extra;
    cut.resize(77);
    const Case cases[] = {{e.bytes, 1, true}, {two, 2, true}, {cut, 1, false}, {std::vector<BYTE>(73), 1, false},
                          {e.bytes, 2, false}, {e.bytes, -1, false}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        CPFontTable* t = new CPFontTable;
        EXPECT_EQ(t->AddEntries(cases[i].block, cases[i].count), cases[i].ok) << i;
        if (!cases[i].ok) {
            EXPECT_EQ(t->GetCount(), 0) << i;
        }
        t->ExternalRelease();
    }
}

TEST_F(Styles, AlgebraTable)
{
    using namespace qvshow::formats;
    CPCharFormat italic, bold;
    italic.styleMask = italic.style = kStyleItalic;
    bold.styleMask = bold.style = kStyleBold;
    CPCharFormat both = MergeCharFormat(italic, bold);
    EXPECT_EQ(both.style, kStyleBold | kStyleItalic);

    CPCharFormat style;
    style.mask = kCharSize | kCharColor;
    style.size = 18;
    style.color = 0xFE000000;
    style.styleMask = kStyleBold;
    CPCharFormat same = style;
    EXPECT_FALSE(RemoveEqualCharFields(style, same));
    CPCharFormat bigger = style;
    bigger.size = 24;
    EXPECT_TRUE(RemoveEqualCharFields(style, bigger));
    EXPECT_EQ(bigger.mask, DWORD(kCharSize));

    CPCharFormat common;
    EXPECT_TRUE(CommonCharFormat(style, bigger, common));
    EXPECT_EQ(common.mask, 0u);
    CPCharFormat half = style;
    EXPECT_TRUE(ScaleCharSize(0.5f, half));
    EXPECT_EQ(half.size, 9);
    EXPECT_FALSE(ScaleCharSize(0.5f, italic));

    CPParaFormat tabs;
    tabs.mask = kParaDefaultTab;
    tabs.defaultTab = 576;
    CPRulerInfo ruler;
    ruler.mask = 0x04;
    ruler.tabCount = 1;
    ruler.tabs[0] = 288; // 720 twips
    std::vector<LONG> stops = BuildTabStops(nullptr, ruler, tabs);
    ASSERT_EQ(stops.size(), 32u);
    EXPECT_EQ(stops[0], 720);
    EXPECT_EQ(stops[1], 2160);
    EXPECT_EQ(stops[2], 3600);
}

TEST_F(Styles, ShownFormatsLayStylesBeneathRuns)
{
    CPSlide* slide = doc->Slides()->GetFirst().get();
    using namespace qvshow::formats;
    StylePair half = SelectTextStyles(slide, doc.get(), 7);
    ASSERT_TRUE(half.primary && half.base);
    CPCharFormat cf;
    half.CharFormat(0, cf);
    EXPECT_EQ(cf.size, 28);          // its own size
    CPParaFormat pf;
    half.ParaFormat(0, pf);
    EXPECT_EQ(pf.bulletFlags & 1, 1); // the body's bullet
    EXPECT_EQ(pf.leftMargin, 216);

    CPText* text = new CPText;
    text->StoreText(u"one\rtwo\rtri");
    ParaRun deep{0, 4, {}};
    deep.format.mask = kParaDepth;
    deep.format.depth = 1;
    ParaRun plain{4, 8, {}};
    plain.format.mask = kParaAlignment;
    plain.format.alignment = 2;
    CharRun red{0, 11, {}};
    red.format.mask = kCharColor;
    red.format.color = 0xFE0000FF;
    text->ReplaceRunsForImport({red}, {deep, plain});
    StylePair body = SelectTextStyles(slide, doc.get(), 1);
    ShownText shown = ShowFormats(*text, body);
    ASSERT_EQ(shown.runs.size(), 2u);
    EXPECT_EQ(shown.runs[0].cf.size, 28);  // level 1
    EXPECT_EQ(shown.runs[0].cf.color, 0xFE0000FFu);
    EXPECT_EQ(shown.runs[1].cf.size, 32);  // no depth: level 0 beneath its own
    EXPECT_EQ(shown.runs[1].cf.color, 0xFE0000FFu);
    EXPECT_EQ(shown.paragraphs[0].pf.leftMargin, 468);
    EXPECT_EQ(shown.paragraphs[1].pf.alignment, 2);
    // Autofit scales the runs of paragraphs with a depth.
    text->SetAutofit(0.5f);
    shown = ShowFormats(*text, body);
    EXPECT_EQ(shown.runs[0].cf.size, 14);
    // Shape text without runs is centred.
    CPText* shape = new CPText;
    shape->StoreText(u"x");
    shape->MarkShapeText(1);
    shown = ShowFormats(*shape, SelectTextStyles(slide, doc.get(), 4));
    ASSERT_EQ(shown.paragraphs.size(), 1u);
    EXPECT_EQ(shown.paragraphs[0].pf.alignment, 1);
    EXPECT_EQ(shown.runs[0].cf.size, 18);
    text->ExternalRelease();
    shape->ExternalRelease();
}

// A .ppt body text with no style record of its own whose link gives it a character run: its
// paragraphs take the body's first level (bullet, margin) under the run. It showed no paragraph,
// and so no bullets, margins or spacing.
TEST_F(Styles, CharacterRunsWithoutParagraphRunsShowTheFirstLevel)
{
    CPSlide* slide = doc->Slides()->GetFirst().get();
    using namespace qvshow::formats;
    CPText* text = new CPText;
    text->StoreText(u"one\rlink\r");
    CharRun link{4, 8, {}};
    link.format.mask = kCharColor;
    link.format.color = 0xFE0000FF;
    text->ReplaceRunsForImport({link}, {});
    ShownText shown = ShowFormats(*text, SelectTextStyles(slide, doc.get(), 1));
    ASSERT_EQ(shown.paragraphs.size(), 1u);
    EXPECT_EQ(shown.paragraphs[0].start, 0);
    EXPECT_EQ(shown.paragraphs[0].end, 9);
    EXPECT_EQ(shown.paragraphs[0].pf.bulletFlags & 1, 1);
    EXPECT_EQ(shown.paragraphs[0].pf.leftMargin, 216);
    EXPECT_EQ(shown.paragraphs[0].fontSize, 32);
    struct {
        LONG start, end;
        bool coloured;
    } const want[] = {{0, 4, false}, {4, 8, true}, {8, 9, false}};
    ASSERT_EQ(shown.runs.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(shown.runs[i].start, want[i].start) << i;
        EXPECT_EQ(shown.runs[i].end, want[i].end) << i;
        EXPECT_EQ(shown.runs[i].cf.size, 32) << i;
        EXPECT_EQ(shown.runs[i].cf.color == 0xFE0000FFu, want[i].coloured) << i;
    }
    text->ExternalRelease();
}
