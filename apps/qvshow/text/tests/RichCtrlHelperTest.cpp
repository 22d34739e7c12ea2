#include "apps/qvshow/text/RichCtrlHelper.h"

#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/tests/ShowTestEnv.h"
#include "apps/qvshow/text/Text.h"
#include "apps/qvshow/text/TextHost.h"
#include "apps/qvshow/text/TextRtf.h"
#include "apps/qvshow/text/TextStyle.h"
#include "platform/richedit/public/RichEdit.h"
#include "platform/user/Clipboard.h"
#include "platform/win/GlobalMemory.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

class RichBridge : public qvshowtest::ShowTest {
protected:
    void SetUp() override
    {
        ShowTest::SetUp();
        doc = NewDoc();
        slide = doc->Slides()->GetFirst().get();
        host.client = RECT{0, 0, 400, 300};
        ASSERT_TRUE(host.Create());
        CPColorScheme scheme;
        scheme.SetColor(1, 0x112233);
        slide->GetMaster()->SetColorScheme(scheme, false);
    }
    void TearDown() override
    {
        doc.reset();
        ShowTest::TearDown();
    }
    Doc doc;
    CPSlide* slide = nullptr;
    CPTextHost host;
};

} // namespace

TEST_F(RichBridge, PushesTheTextWithTheFormatsItShows)
{
    CPText* text = new CPText;
    text->StoreText(u"Hello\rworld");
    ParaRun first{0, 6, {}};
    first.format.mask = kParaDepth;
    ParaRun second{6, 12, {}};
    second.format.mask = kParaDepth;
    second.format.depth = 1;
    CharRun bold{0, 5, {}};
    bold.format.styleMask = bold.format.style = kStyleBold;
    text->ReplaceRunsForImport({bold}, {first, second});

    CPRichCtrlHelper helper(host.Services());
    helper.SetContext(doc->FontTable(), slide);
    ASSERT_TRUE(helper.PushFormats(*text, qvshow::formats::SelectTextStyles(slide, doc.get(), 1)));
    EXPECT_EQ(helper.GetServicesText(), u"Hello\rworld");

    CHARFORMAT2W cf;
    helper.GetCharFormat2(0, 5, cf);
    EXPECT_EQ(cf.yHeight, 32 * 20); // level 0 of the body style
    EXPECT_TRUE(cf.dwEffects & CFE_BOLD);
    EXPECT_EQ(std::u16string(cf.szFaceName), u"Arial");
    EXPECT_EQ(cf.crTextColor, 0x112233u); // scheme colour 1 of the master
    helper.GetCharFormat2(6, 11, cf);
    EXPECT_EQ(cf.yHeight, 28 * 20); // level 1
    EXPECT_FALSE(cf.dwEffects & CFE_BOLD);
    text->ExternalRelease();
}

// A deck's kerning size reaches the Rich Edit with every run (slide text was never kerned, so
// lines ran wide and wrapped a word early); a deck without one is not kerned.
TEST_F(RichBridge, RunsTakeTheDecksKerningSize)
{
    CPText* text = new CPText;
    text->StoreText(u"AVAVAVAVAV");
    CPRichCtrlHelper helper(host.Services());
    helper.SetContext(doc->FontTable(), slide);
    for (WORD kerning : {WORD(0), WORD(240)}) {
        doc->SetTextKerning(kerning);
        ASSERT_TRUE(helper.PushFormats(*text, qvshow::formats::SelectTextStyles(slide, doc.get(), 1)));
        CHARFORMAT2W cf;
        helper.GetCharFormat2(0, 10, cf);
        EXPECT_EQ(cf.wKerning, kerning);
    }
    text->ExternalRelease();
}

// A link shows underlined in the scheme's hyperlink colour (slot 6) over its runs; the bullet of
// the paragraph it starts keeps the look of the paragraph's own text (it took the link's colour).
TEST_F(RichBridge, LinksShowOverTheirRunsButNotOnTheBullet)
{
    CPColorScheme scheme;
    scheme.SetColor(1, 0x112233);
    scheme.SetColor(6, 0x00CC00);
    slide->GetMaster()->SetColorScheme(scheme, false);
    CPText* text = new CPText;
    text->StoreText(u"link text\rplain");
    ParaRun first{0, 10, {}};
    first.format.mask = kParaDepth;
    ParaRun second{10, 16, {}};
    second.format.mask = kParaDepth;
    text->ReplaceRunsForImport({}, {first, second});
    text->SetLinkRanges({{0, 4}, {12, 14}});

    CPRichCtrlHelper helper(host.Services());
    helper.SetContext(doc->FontTable(), slide);
    ASSERT_TRUE(helper.PushFormats(*text, qvshow::formats::SelectTextStyles(slide, doc.get(), 1)));
    const struct {
        LONG start, end;
        COLORREF colour;
        bool underlined;
    } shown[] = {{0, 4, 0x00CC00, true}, {4, 9, 0x112233, false}, {10, 12, 0x112233, false},
                 {12, 14, 0x00CC00, true}, {14, 15, 0x112233, false}};
    for (const auto& c : shown) {
        CHARFORMAT2W cf;
        helper.GetCharFormat2(c.start, c.end, cf);
        EXPECT_EQ(cf.crTextColor, c.colour) << c.start;
        EXPECT_EQ((cf.dwEffects & CFE_UNDERLINE) != 0, c.underlined) << c.start;
    }
    helper.ShowBulletsAsCharacters();
    ASSERT_EQ(helper.GetServicesText().substr(0, 2), u"\u2022\t");
    CHARFORMAT2W bullet;
    helper.GetCharFormat2(0, 1, bullet);
    EXPECT_EQ(bullet.crTextColor, 0x112233u);
    EXPECT_FALSE(bullet.dwEffects & CFE_UNDERLINE);
    CHARFORMAT2W link;
    helper.GetCharFormat2(2, 6, link);
    EXPECT_EQ(link.crTextColor, 0x00CC00u);
    text->ExternalRelease();
}

// The body style's space before (a fifth of a line) goes before every paragraph but the text's
// first, also when one paragraph run covers them all (as .ppt files give them): none had it.
TEST_F(RichBridge, EveryParagraphButTheFirstGetsItsSpaceBefore)
{
    CPText* text = new CPText;
    text->StoreText(u"One\rTwo\rThree");
    ParaRun all{0, 14, {}};
    all.format.mask = kParaDepth;
    text->ReplaceRunsForImport({}, {all});
    CPRichCtrlHelper helper(host.Services());
    helper.SetContext(doc->FontTable(), slide);
    ASSERT_TRUE(helper.PushFormats(*text, qvshow::formats::SelectTextStyles(slide, doc.get(), 1)));
    std::vector<LONG> before;
    for (LONG at : {0, 4, 8}) {
        CHARRANGE range{at, at};
        host.Send(EM_EXSETSEL, 0, LPARAM(&range));
        PARAFORMAT2 pf{};
        pf.cbSize = sizeof pf;
        host.Send(EM_GETPARAFORMAT, 0, LPARAM(&pf));
        before.push_back(pf.dySpaceBefore);
    }
    // 20 % of a 32-point line (1.2 times its size), in twips.
    const LONG space = LONG(std::lround(0.2 * 32 * 1.2 * 20));
    EXPECT_EQ(before, (std::vector<LONG>{0, space, space}));
    text->ExternalRelease();
}

// Lines stand a share of 1.2 times their paragraph's size apart (its largest run's), whatever
// the face's own height; spacing in points stays as given. They were the face's height apart.
TEST_F(RichBridge, LineSpacingIsAShareOfTheParagraphsSize)
{
    CPText* text = new CPText;
    text->StoreText(u"Big\rsmall\rtight\rpoints");
    ParaRun plain{0, 10, {}};
    plain.format.mask = kParaDepth;
    ParaRun tight{10, 16, {}};
    tight.format.mask = kParaDepth | kParaLineSpacing;
    tight.format.lineSpacing = 90;
    ParaRun points{16, 23, {}};
    points.format.mask = kParaDepth | kParaLineSpacing;
    points.format.lineSpacing = -8 * 30; // 30 points (master units: 8 a point)
    CharRun small{4, 16, {}};
    small.format.mask = kCharSize;
    small.format.size = 10;
    text->ReplaceRunsForImport({small}, {plain, tight, points});
    CPRichCtrlHelper helper(host.Services());
    helper.SetContext(doc->FontTable(), slide);
    ASSERT_TRUE(helper.PushFormats(*text, qvshow::formats::SelectTextStyles(slide, doc.get(), 1)));
    struct Spacing {
        int rule;
        LONG twips;
        bool operator==(const Spacing&) const = default;
    };
    std::vector<Spacing> got;
    for (LONG at : {0, 4, 10, 16}) {
        CHARRANGE range{at, at};
        host.Send(EM_EXSETSEL, 0, LPARAM(&range));
        PARAFORMAT2 pf{};
        pf.cbSize = sizeof pf;
        host.Send(EM_GETPARAFORMAT, 0, LPARAM(&pf));
        got.push_back({pf.bLineSpacingRule, pf.dyLineSpacing});
    }
    // The body style's 32 points, then 10 points at 100 % and 90 %; the spacing in points as
    // an exact 600 twips.
    const std::vector<Spacing> want = {
        {4, 768}, {4, 240}, {4, LONG(std::lround(0.9 * 10 * 1.2 * 20))}, {4, 600}};
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].rule, want[i].rule) << i;
        EXPECT_EQ(got[i].twips, want[i].twips) << i;
    }
    text->ExternalRelease();
}

// A .ppt paragraph's text direction reaches the control as its reading order: the paragraph
// set right to left reads so, the one after it (direction 0) left to right.
TEST_F(RichBridge, ParagraphsReadInTheirTextDirection)
{
    CPText* text = new CPText;
    text->StoreText(u"Java code?\rNext");
    ParaRun rtl{0, 11, {}};
    rtl.format.mask = kParaDepth | kParaDirection;
    rtl.format.direction = 1;
    ParaRun ltr{11, 16, {}};
    ltr.format.mask = kParaDepth | kParaDirection;
    text->ReplaceRunsForImport({}, {rtl, ltr});
    CPRichCtrlHelper helper(host.Services());
    helper.SetContext(doc->FontTable(), slide);
    ASSERT_TRUE(helper.PushFormats(*text, qvshow::formats::SelectTextStyles(slide, doc.get(), 0)));
    for (const auto& [at, right] : {std::pair<LONG, bool>{0, true}, {12, false}}) {
        CHARRANGE range{at, at};
        host.Send(EM_EXSETSEL, 0, LPARAM(&range));
        PARAFORMAT2 pf{};
        pf.cbSize = sizeof pf;
        host.Send(EM_GETPARAFORMAT, 0, LPARAM(&pf));
        EXPECT_EQ((pf.wEffects & PFE_RTLPARA) != 0, right) << at;
    }
    text->ExternalRelease();
}

// Tabs after the last word in a smaller size (a paragraph's closing tabs left in its level's size)
// wrap onto a line of their own past the box's edge, which takes their size: the paragraph's lines
// each take their own height (a multiple of their faces'). They took the words' line height, so
// the next paragraph stood a line of the words' size lower. Equal or no trailing tabs leave the
// paragraph's one exact spacing.
TEST_F(RichBridge, SmallerTabsAfterTheLastWordTakeALineOfTheirSize)
{
    // The text in 32 points but for [small, small + smallLength) in `smallSize`.
    const struct {
        const char16_t* text;
        LONG small, smallLength;
        WORD smallSize;
        BYTE rule;
    } cases[] = {
        {u"Words here\t\t\t\t", 10, 5, 18, 5},
        {u"Words here\t\t\t\t", 10, 5, 32, 4},
        {u"Words here    ", 10, 5, 18, 4},
        {u"Words\there", 5, 1, 18, 4},
    };
    for (const auto& c : cases) {
        CPText* text = new CPText;
        text->StoreText(c.text);
        const LONG n = LONG(std::u16string_view(c.text).size());
        ParaRun all{0, n + 1, {}};
        all.format.mask = kParaDepth | kParaLineSpacing;
        all.format.lineSpacing = 100;
        CPCharFormat size;
        size.mask = kCharSize;
        size.size = 32;
        CPCharFormat small = size;
        small.size = c.smallSize;
        std::vector<CharRun> runs{{0, c.small, size}, {c.small, c.small + c.smallLength, small}};
        if (c.small + c.smallLength < n + 1)
            runs.push_back({c.small + c.smallLength, n + 1, size});
        text->ReplaceRunsForImport(runs, {all});
        CPRichCtrlHelper helper(host.Services());
        helper.SetContext(doc->FontTable(), slide);
        ASSERT_TRUE(helper.PushFormats(*text, qvshow::formats::SelectTextStyles(slide, doc.get(), 1)));
        CHARRANGE range{0, 0};
        host.Send(EM_EXSETSEL, 0, LPARAM(&range));
        PARAFORMAT2 pf{};
        pf.cbSize = sizeof pf;
        host.Send(EM_GETPARAFORMAT, 0, LPARAM(&pf));
        EXPECT_EQ(pf.bLineSpacingRule, c.rule) << c.small << " " << c.smallSize;
        text->ExternalRelease();
    }
}

// Blanks in a larger size (a tab that kept a heading's size, tabs after the last word) leave the
// paragraph's spacing to its words, and only the line they stand on grows (its extra height goes
// before the paragraph); a paragraph of blanks alone is spaced by them. Every line of such a
// paragraph stood as far apart as the tab's size asks.
TEST_F(RichBridge, BlanksInALargerSizeLeaveTheSpacingToTheWords)
{
    CPText* text = new CPText;
    text->StoreText(u"\tWords here \t\r\t\t");
    ParaRun all{0, 17, {}};
    all.format.mask = kParaDepth | kParaLineSpacing;
    all.format.lineSpacing = 100;
    CharRun tab{0, 1, {}};
    tab.format.mask = kCharSize;
    tab.format.size = 40;
    CharRun words{1, 11, {}};
    words.format.mask = kCharSize;
    words.format.size = 20;
    CharRun tail{11, 17, {}};
    tail.format.mask = kCharSize;
    tail.format.size = 31;
    text->ReplaceRunsForImport({tab, words, tail}, {all});
    CPRichCtrlHelper helper(host.Services());
    helper.SetContext(doc->FontTable(), slide);
    ASSERT_TRUE(helper.PushFormats(*text, qvshow::formats::SelectTextStyles(slide, doc.get(), 1)));
    std::vector<LONG> got;
    LONG firstBefore = -1;
    for (LONG at : {0, 14}) {
        CHARRANGE range{at, at};
        host.Send(EM_EXSETSEL, 0, LPARAM(&range));
        PARAFORMAT2 pf{};
        pf.cbSize = sizeof pf;
        host.Send(EM_GETPARAFORMAT, 0, LPARAM(&pf));
        EXPECT_EQ(pf.bLineSpacingRule, 4) << at;
        got.push_back(pf.dyLineSpacing);
        if (at == 0)
            firstBefore = pf.dySpaceBefore;
    }
    EXPECT_EQ(got, (std::vector<LONG>{LONG(std::lround(20 * 1.2 * 20)), LONG(std::lround(31 * 1.2 * 20))}));
    // The tab's line is a 40-point line: 20 points of 1.2 lines more than the words'.
    EXPECT_EQ(firstBefore, LONG(std::lround((40 - 20) * 1.2 * 20)));
    text->ExternalRelease();
}

TEST_F(RichBridge, ReadBackStoresTheEditAsOneStep)
{
    struct Owner final : IPTextOwner {
        CPDoc* doc;
        CPDoc* GetTextDocument() override { return doc; }
    } owner;
    owner.doc = doc.get();
    CPText* text = new CPText;
    text->SetOwner(&owner);
    text->StoreText(u"abc");
    text->SetTextType(4);
    CPRichCtrlHelper helper(host.Services());
    helper.SetContext(doc->FontTable(), slide);
    const auto styles = qvshow::formats::SelectTextStyles(slide, doc.get(), 4);
    ASSERT_TRUE(helper.PushFormats(*text, styles));
    // The user makes "b" bold and types at the end.
    CHARRANGE b{1, 2};
    host.Send(EM_EXSETSEL, 0, LPARAM(&b));
    CHARFORMAT2W bold{};
    bold.cbSize = sizeof bold;
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    host.Send(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&bold));
    CHARRANGE end{3, 3};
    host.Send(EM_EXSETSEL, 0, LPARAM(&end));
    host.Send(WM_CHAR, u'd', 0);
    doc->UndoStack().Clear();
    ASSERT_TRUE(helper.ReadBack(*text, styles));
    EXPECT_EQ(text->GetString(), u"abcd");
    ASSERT_EQ(text->CharRuns().size(), 1u); // only what differs from the style
    EXPECT_EQ(text->CharRuns()[0].start, 1);
    EXPECT_EQ(text->CharRuns()[0].end, 2);
    EXPECT_EQ(text->CharRuns()[0].format.style & kStyleBold, kStyleBold);
    EXPECT_EQ(doc->UndoStack().UndoCount(), 1u);
    doc->Undo();
    EXPECT_EQ(text->GetString(), u"abc");
    EXPECT_TRUE(text->CharRuns().empty());
    doc->UndoStack().Clear();
    text->ExternalRelease();
}

// A text whose last paragraph is empty (a .ppt's text ending with a paragraph mark) keeps that
// paragraph through an edit and through its RTF: the mark went into the control's final mark,
// and the edit read back one paragraph fewer, lost on save.
TEST_F(RichBridge, ReadBackKeepsAnEmptyLastParagraph)
{
    for (const std::u16string words : {u"One\rTwo\r", u"\r", u"One\r\r"}) {
        CPText* text = new CPText;
        text->StoreText(words);
        text->SetTextType(4);
        CPRichCtrlHelper helper(host.Services());
        helper.SetContext(doc->FontTable(), slide);
        const auto styles = qvshow::formats::SelectTextStyles(slide, doc.get(), 4);
        ASSERT_TRUE(helper.PushFormats(*text, styles));
        EXPECT_EQ(helper.GetServicesText(), words);
        CHARRANGE start{0, 0};
        host.Send(EM_EXSETSEL, 0, LPARAM(&start));
        host.Send(WM_CHAR, u'x', 0);
        ASSERT_TRUE(helper.ReadBack(*text, styles));
        EXPECT_EQ(text->GetString(), u"x" + words);
        // The RTF of the clipboard (and of the editor's undo steps) keeps it too.
        CPText* pasted = new CPText;
        EXPECT_TRUE(qvshow::rtf::IntoText(*pasted, qvshow::rtf::FromText(*text, doc->FontTable(), slide),
                                          doc->FontTable(), slide));
        EXPECT_EQ(pasted->GetString(), u"x" + words);
        pasted->ExternalRelease();
        text->ExternalRelease();
    }
}

TEST_F(RichBridge, ReadBackKeepsOfEachParagraphWhatItsOwnLevelDoesNotGive)
{
    struct Owner final : IPTextOwner {
        CPDoc* doc;
        CPDoc* GetTextDocument() override { return doc; }
    } owner;
    owner.doc = doc.get();
    const auto styles = qvshow::formats::SelectTextStyles(slide, doc.get(), 1);
    CPCharFormat first, second;
    ASSERT_TRUE(styles.CharFormat(0, first));
    ASSERT_TRUE(styles.CharFormat(1, second));
    ASSERT_NE(first.size, second.size) << "the body's first two levels differ in size";
    CPText* text = new CPText;
    text->SetOwner(&owner);
    text->SetTextType(1);
    text->StoreText(u"One\rTwo");
    ParaRun top{0, 4, {}};
    top.format.mask = kParaDepth;
    ParaRun deeper{4, 8, {}};
    deeper.format.mask = kParaDepth;
    deeper.format.depth = 1;
    text->ReplaceRunsForImport({}, {top, deeper});
    CPRichCtrlHelper helper(host.Services());
    helper.SetContext(doc->FontTable(), slide);
    ASSERT_TRUE(helper.PushFormats(*text, styles));
    // The user types at the end of the second paragraph, in the format it shows.
    CHARRANGE end{7, 7};
    host.Send(EM_EXSETSEL, 0, LPARAM(&end));
    host.Send(WM_CHAR, u's', 0);
    ASSERT_TRUE(helper.ReadBack(*text, styles));
    EXPECT_EQ(text->GetString(), u"One\rTwos");
    // The second level's size is the style's, not a format of the run: changing the style
    // still changes the paragraph.
    for (const CharRun& run : text->CharRuns())
        EXPECT_FALSE(run.format.mask & kCharSize) << run.start << "-" << run.end;
    doc->UndoStack().Clear();
    text->ExternalRelease();
}

TEST_F(RichBridge, CanPasteFollowsTheClipboardAndTheReadOnlyState)
{
    auto put = [](const char16_t* text) {
        ASSERT_TRUE(::OpenClipboard(nullptr));
        ::EmptyClipboard();
        if (text) {
            const size_t bytes = (std::char_traits<char16_t>::length(text) + 1) * sizeof(char16_t);
            HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
            std::memcpy(::GlobalLock(h), text, bytes);
            ::GlobalUnlock(h);
            ::SetClipboardData(CF_UNICODETEXT, h);
        }
        ::CloseClipboard();
    };
    CPRichCtrlHelper none(nullptr);
    EXPECT_FALSE(none.CanPaste());
    CPRichCtrlHelper helper(host.Services());
    put(nullptr);
    EXPECT_FALSE(helper.CanPaste()) << "an empty clipboard";
    put(u"pasted");
    EXPECT_TRUE(helper.CanPaste());
    host.Send(EM_SETREADONLY, TRUE);
    EXPECT_FALSE(helper.CanPaste()) << "a read-only text takes nothing";
    host.Send(EM_SETREADONLY, FALSE);
    EXPECT_TRUE(helper.CanPaste());
    put(nullptr);
}

// An empty text's lines are spaced as they will be once typed into, by its style's size, and
// typing takes that size: a title typed into its empty placeholder stood lower and shorter
// until it was drawn (its one line took the face's own height).
TEST_F(RichBridge, AnEmptyTextIsSpacedAsItWillBeOnceTyped)
{
    for (int type : {0, 1, 6}) {
        PARAFORMAT2 pf[2] = {};
        CHARFORMAT2W cf[2] = {};
        for (int filled = 0; filled < 2; ++filled) {
            CPText* text = new CPText;
            text->SetTextType(type);
            if (filled)
                text->StoreText(u"x");
            CPRichCtrlHelper helper(host.Services());
            helper.SetContext(doc->FontTable(), slide);
            ASSERT_TRUE(helper.PushFormats(*text, qvshow::formats::SelectTextStyles(slide, doc.get(), type)));
            // The caret's format as the helper left it (a selection made would reset it).
            if (filled) {
                CHARRANGE range{0, 1};
                host.Send(EM_EXSETSEL, 0, LPARAM(&range));
            }
            cf[filled].cbSize = sizeof cf[filled];
            cf[filled].dwMask = CFM_SIZE;
            host.Send(EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&cf[filled]));
            pf[filled].cbSize = sizeof pf[filled];
            host.Send(EM_GETPARAFORMAT, 0, LPARAM(&pf[filled]));
            text->ExternalRelease();
        }
        EXPECT_EQ(cf[0].yHeight, cf[1].yHeight) << type;
        EXPECT_EQ(pf[0].bLineSpacingRule, pf[1].bLineSpacingRule) << type;
        EXPECT_EQ(pf[0].dyLineSpacing, pf[1].dyLineSpacing) << type;
        EXPECT_EQ(pf[0].bLineSpacingRule, 4) << type;
    }
}

// An empty text (a placeholder before the first character) takes its style's paragraph format,
// so what is typed into a title stands as the title's style puts it: it was left-aligned.
TEST_F(RichBridge, AnEmptyTextTakesItsStylesAlignment)
{
    for (int type : {0, 1, 6}) {
        WORD alignment[2] = {};
        for (int filled = 0; filled < 2; ++filled) {
            CPText* text = new CPText;
            text->SetTextType(type);
            if (filled)
                text->StoreText(u"x");
            CPRichCtrlHelper helper(host.Services());
            helper.SetContext(doc->FontTable(), slide);
            ASSERT_TRUE(helper.PushFormats(*text, qvshow::formats::SelectTextStyles(slide, doc.get(), type)));
            CHARRANGE range{0, 0};
            host.Send(EM_EXSETSEL, 0, LPARAM(&range));
            PARAFORMAT2 pf{};
            pf.cbSize = sizeof pf;
            host.Send(EM_GETPARAFORMAT, 0, LPARAM(&pf));
            alignment[filled] = pf.wAlignment;
            text->ExternalRelease();
        }
        EXPECT_EQ(alignment[0], alignment[1]) << type;
        if (type != 1) {
            EXPECT_EQ(alignment[0], WORD(PFA_CENTER)) << type;
        }
    }
}

// For the editor, a paragraph's bullet of its own (a character and face of its own) is left to
// the editor to draw: Rich Edit keeps the room of its bullet without its mark, the bullet is named
// with its paragraph, and a paragraph split off with Enter carries it along; an empty paragraph
// shows none, and a numbered paragraph keeps Rich Edit's marker.
TEST_F(RichBridge, OwnBulletsAreLeftToTheEditorAndFollowASplit)
{
    CPText* text = new CPText;
    text->StoreText(u"first\rsecond\r\rthird");
    const SHORT serif = SHORT(doc->FontTable()->FindOrAddFont(u"DejaVu Serif"));
    auto bulleted = [&](LONG start, LONG end, char16_t mark, BYTE number) {
        ParaRun r{start, end, {}};
        r.format.mask = kParaDepth | kParaBullet | kParaBulletChar | kParaBulletFont;
        r.format.bulletFlags = 1;
        r.format.SetBulletText(std::u16string(1, mark));
        r.format.bulletFont = serif;
        r.format.autoNumber = number;
        r.format.autoNumberStart = 1;
        return r;
    };
    text->ReplaceRunsForImport({}, {bulleted(0, 6, u'\u25A0', 0), bulleted(6, 13, u'\u2666', 0),
                                    bulleted(13, 14, u'\u2666', 0), bulleted(14, 20, u'x', 3)});
    CPRichCtrlHelper helper(host.Services());
    helper.SetContext(doc->FontTable(), slide);
    ASSERT_TRUE(helper.PushFormats(*text, qvshow::formats::SelectTextStyles(slide, doc.get(), 1)));
    helper.MarkOwnBullets();
    helper.ShowParagraphsAsTheSlide();
    auto shown = [&] {
        std::vector<std::pair<LONG, std::u16string>> out;
        for (const auto& b : helper.OwnBullets()) {
            out.emplace_back(b.at, b.bullet.text);
            EXPECT_EQ(b.bullet.format.font, serif) << b.at;
        }
        return out;
    };
    auto hidden = [&](LONG at) {
        CHARRANGE range{at, at};
        host.Send(EM_EXSETSEL, 0, LPARAM(&range));
        PARAFORMAT2 pf{};
        pf.cbSize = sizeof pf;
        pf.dwMask = PFM_NUMBERING | PFM_NUMBERINGSTYLE;
        host.Send(EM_GETPARAFORMAT, 0, LPARAM(&pf));
        return pf.wNumbering == PFN_BULLET && (pf.wNumberingStyle & 0x7F00) == PFNS_NONUMBER;
    };
    using Bullets = std::vector<std::pair<LONG, std::u16string>>;
    EXPECT_EQ(shown(), (Bullets{{0, u"\u25A0"}, {6, u"\u2666"}}));
    for (const LONG at : {0, 6, 13})
        EXPECT_TRUE(hidden(at)) << at;
    EXPECT_FALSE(hidden(14)); // the number
    // Enter at the end of the first paragraph, and a word typed.
    CHARRANGE end{5, 5};
    host.Send(EM_EXSETSEL, 0, LPARAM(&end));
    host.Send(EM_REPLACESEL, TRUE, LPARAM(u"\rnew"));
    helper.ShowParagraphsAsTheSlide();
    EXPECT_EQ(shown(), (Bullets{{0, u"\u25A0"}, {6, u"\u25A0"}, {10, u"\u2666"}}));
    text->ExternalRelease();
}
