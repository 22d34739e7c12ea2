// Rich text into and out of a text body: the run and paragraph mappings, the document's
// rich-text routes, and LibreOffice as the outside peer both ways.
#include "apps/qvwrite/fields/RtfExchange.h"

#include "apps/qvwrite/document/Section.h"
#include "apps/qvwrite/docx/tests/LayoutDump.h"
#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/fields/Caption.h"
#include "apps/qvwrite/fields/ListLabel.h"
#include "apps/qvwrite/fields/PageNum.h"
#include "apps/qvwrite/fields/RtfGroups.h"
#include "apps/qvwrite/formats/GListFormat.h"
#include "apps/qvwrite/text/TextBody.h"
#include "libs/qvo/commands/ArgBuff.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/LeftOut.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::vector<std::u16string> g_shown;

int RecordShown(LPCWSTR text, UINT, UINT)
{
    g_shown.emplace_back(text ? text : u"");
    return IDOK;
}

std::string Slurp(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Spit(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

qvo::smart_pointer<qvo::arg::I_buff> Bytes(const std::string& s)
{
    qvo::smart_pointer<qvo::arg::I_buff> b(qvo::arg::create_zeroed_buff(UINT32(s.size() + 1)));
    std::memcpy(b->data(), s.data(), s.size());
    return b;
}

std::string ExportOf(CTextBody& body)
{
    qvo::smart_pointer<qvo::arg::I_out_buff> out(qvo::arg::create_out_buff());
    EXPECT_TRUE(wrtf::ExportRtf(body, out.get()));
    return out->size() ? std::string(static_cast<const char*>(out->data()), out->size()) : std::string();
}

class RtfExchange : public qvwtest::WriteTest {
protected:
    struct Closer {
        void operator()(CWDocument* d) const { d->OnCloseDocument(); }
    };
    using Doc = std::unique_ptr<CWDocument, Closer>;

    void SetUp() override
    {
        WriteTest::SetUp();
        dir = std::filesystem::temp_directory_path() /
              ("qv_wrtf_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        qvmfc::SetMessageBoxHook(RecordShown);
        g_shown.clear();
    }
    void TearDown() override
    {
        qvmfc::SetMessageBoxHook(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        WriteTest::TearDown();
    }
    static Doc New() { return Doc(new CWDocument); }
    std::u16string Path(const std::string& name) const { return qvwin::FromLinuxPath((dir / name).string()); }
    static std::u16string Text(CTextBody& b) { return b.GetTextRange(0, b.GetTextLength() - 3); }
    // A body of three paragraphs with a run of each effect and formats to carry.
    static void Fill(CTextBody& b)
    {
        b.InsertText(0, u"Bold italic under strike\rsup sub Mono red\rlast line\nbroken", nullptr, FALSE);
        auto apply = [&](int s, int e, auto change) {
            GFontStyle f = b.GetFontStyleAt(s);
            change(f);
            b.ApplyFontStyle(s, e, f);
        };
        apply(0, 4, [](GFontStyle& f) { f.SetEffect(GFontStyle::Bold, 1); });
        apply(5, 11, [](GFontStyle& f) { f.SetEffect(GFontStyle::Italic, 1); });
        apply(12, 17, [](GFontStyle& f) { f.SetEffect(GFontStyle::Underline, 1); });
        apply(18, 24, [](GFontStyle& f) { f.SetEffect(GFontStyle::StrikeOut, 1); });
        apply(25, 28, [](GFontStyle& f) { f.SetEffect(GFontStyle::Superscript, 1); });
        apply(29, 32, [](GFontStyle& f) { f.SetEffect(GFontStyle::Subscript, 1); });
        apply(33, 37, [](GFontStyle& f) {
            f.SetFaceName(u"Liberation Mono");
            f.SetSize(71); // 20 pt: 403 twips
        });
        apply(38, 41, [](GFontStyle& f) { f.SetColor(RGB(200, 0, 0)); });
        GParaStyle centred(1);
        centred.m_nAlign = 2;
        centred.m_nRightIndent = {100, 1};
        b.SetParaFormat(0, 1, centred);
        GParaStyle spaced(1);
        spaced.m_nAlign = 3;
        spaced.m_nSpaceBefore = {50, 1};
        spaced.m_nSpaceAfter = {50, 1};
        b.SetParaFormat(26, 27, spaced);
        GParaStyle justified(1);
        justified.m_nAlign = 4;
        b.SetParaFormat(43, 44, justified);
    }
    // The checks of Fill's formats on a body read back.
    static void ExpectFilled(CTextBody& b)
    {
        EXPECT_EQ(Text(b), u"Bold italic under strike\rsup sub Mono red\rlast line\nbroken");
        struct Effect {
            int on, off;
            WORD bit;
        } effects[] = {{1, 5, GFontStyle::Bold},        {6, 12, GFontStyle::Italic},     {13, 18, GFontStyle::Underline},
                       {19, 25, GFontStyle::StrikeOut}, {26, 29, GFontStyle::Superscript}, {30, 33, GFontStyle::Subscript}};
        for (const Effect& e : effects) {
            SCOPED_TRACE(e.on);
            EXPECT_EQ(b.GetFontStyleAt(e.on).GetEffect(e.bit), 1);
            EXPECT_EQ(b.GetFontStyleAt(e.off).GetEffect(e.bit), 0);
        }
        EXPECT_EQ(std::u16string(b.GetFontStyleAt(34).GetFaceName()), u"Liberation Mono");
        EXPECT_EQ(b.GetFontStyleAt(34).m_nSize, 71);
        EXPECT_EQ(b.GetFontStyleAt(39).m_crColor, RGB(200, 0, 0));
        EXPECT_NE(b.GetFontStyleAt(1).m_crColor, RGB(200, 0, 0));
        EXPECT_EQ(b.GetParaFormatAt(0).m_nAlign, 2);
        EXPECT_EQ(b.GetParaFormatAt(0).m_nRightIndent.value, 100);
        EXPECT_EQ(b.GetParaFormatAt(26).m_nAlign, 3);
        EXPECT_EQ(b.GetParaFormatAt(26).m_nSpaceBefore.value, 50);
        EXPECT_EQ(b.GetParaFormatAt(26).m_nSpaceAfter.value, 50);
        EXPECT_EQ(b.GetParaFormatAt(45).m_nAlign, 4);
    }
    std::filesystem::path dir;
};

} // namespace

TEST_F(RtfExchange, ABoldRunIntoAnEmptyBodyLeavesTheCaretBehindIt)
{
    Doc doc = New();
    CTextBody& b = *doc->GetMainBody();
    ASSERT_TRUE(wrtf::ImportRtf(b, Bytes("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\b Strong}").get()));
    EXPECT_EQ(Text(b), u"Strong");
    EXPECT_EQ(b.GetFontStyleAt(0).GetEffect(GFontStyle::Bold), 1);
    EXPECT_EQ(b.GetFontStyleAt(5).GetEffect(GFontStyle::Bold), 1);
    EXPECT_EQ(b.caretPos, 6);
    // What the rich text leaves unsaid: left-aligned 12-point text in its own face.
    EXPECT_EQ(b.GetParaFormatAt(0).m_nAlign, 1);
    EXPECT_EQ(b.GetFontStyleAt(0).m_nSize, 42);
    EXPECT_EQ(std::u16string(b.GetFontStyleAt(0).GetFaceName()), u"Arial");

    // At a caret inside text: only what was inserted takes the formats.
    b.SetCaret(3);
    ASSERT_TRUE(wrtf::ImportRtf(b, Bytes("{\\rtf1\\ansi\\i x\\par y}").get()));
    EXPECT_EQ(Text(b), u"Strx\ryong");
    EXPECT_EQ(b.GetFontStyleAt(3).GetEffect(GFontStyle::Italic), 1);
    EXPECT_NE(b.GetFontStyleAt(7).GetEffect(GFontStyle::Italic), 1) << "the text after the insertion";
    EXPECT_EQ(b.caretPos, 6);

    // The insertion and its formats are one undo step.
    doc->undoStack->Clear();
    b.SetCaret(6);
    ASSERT_TRUE(wrtf::ImportRtf(b, Bytes("{\\rtf1\\ansi\\qc\\b one\\par\\i two}").get()));
    EXPECT_EQ(doc->undoStack->GetUndoCount(), 1);
    doc->undoStack->Undo(1);
    EXPECT_EQ(Text(b), u"Strx\ryong");
    EXPECT_EQ(b.GetParaFormatAt(6).m_nAlign, 1);

    // Nothing to insert, or no rich text at all: false, the body as it was.
    bool parsed = true;
    EXPECT_FALSE(wrtf::ImportRtf(b, Bytes("{\\rtf1\\ansi}").get(), &parsed));
    EXPECT_TRUE(parsed);
    EXPECT_FALSE(wrtf::ImportRtf(b, Bytes("plain words").get(), &parsed));
    EXPECT_FALSE(parsed);
    EXPECT_EQ(Text(b), u"Strx\ryong");
}

TEST_F(RtfExchange, ColouredRunsGiveTheirParagraphsTheWindowColour)
{
    Doc doc = New();
    CTextBody& b = *doc->GetMainBody();
    b.InsertText(0, u"shaded\rkept", nullptr, FALSE);
    const INT yellow[4] = {INT(RGB(255, 255, 0)), INT(RGB(255, 255, 0)), 100, 0};
    b.SetParaShading(0, 12, yellow, FALSE);
    ASSERT_GE(b.FindShadeGroupOfLine(b.FindLineAt(0)), 0);
    b.SetCaret(6);
    // An unclosed group reads as far as it goes; the closing zero of the buffer is no text.
    ASSERT_TRUE(wrtf::ImportRtf(
        b, Bytes("{\\rtf1\\ansi{\\colortbl;\\red0\\green0\\blue255;}\\cf1  blue{").get()));
    EXPECT_EQ(Text(b), u"shaded blue\rkept");
    EXPECT_EQ(b.GetFontStyleAt(8).m_crColor, RGB(0, 0, 255));
    EXPECT_NE(b.GetFontStyleAt(1).m_crColor, RGB(0, 0, 255));
    // The window colour paints nothing: the coloured run's paragraph shows the page again.
    EXPECT_LT(b.FindShadeGroupOfLine(b.FindLineAt(0)), 0);
    const int kept = b.FindShadeGroupOfLine(b.FindLineAt(13));
    ASSERT_GE(kept, 0);
    EXPECT_EQ(b.shadeGroups[kept].colour1, RGB(255, 255, 0));
}

TEST_F(RtfExchange, ExportGivesTwipsAndReadsBackWithEveryFormat)
{
    Doc doc = New();
    CTextBody& b = *doc->GetMainBody();
    Fill(b);
    const std::string rtf = ExportOf(b);
    ASSERT_EQ(rtf.rfind("{\\rtf", 0), 0u);
    EXPECT_NE(rtf.find("\\sb283"), std::string::npos) << "space before 50 (0.1 mm) is 283 twips";
    EXPECT_NE(rtf.find("\\sa283"), std::string::npos);
    EXPECT_NE(rtf.find("\\ri567"), std::string::npos);
    EXPECT_NE(rtf.find("\\line"), std::string::npos);

    Doc back = New();
    ASSERT_TRUE(wrtf::ImportRtf(*back->GetMainBody(), Bytes(rtf).get()));
    ExpectFilled(*back->GetMainBody());

    // An empty body exports a rich text that reads as nothing.
    Doc empty = New();
    const std::string none = ExportOf(*empty->GetMainBody());
    ASSERT_EQ(none.rfind("{\\rtf", 0), 0u);
    bool parsed = false;
    EXPECT_FALSE(wrtf::ImportRtf(*back->GetMainBody(), Bytes(none).get(), &parsed));
    EXPECT_TRUE(parsed);
}

// Capitals and small capitals go out as \caps and \scaps at the size the text was given, and
// come back on the same letters, lower case reduced again. Both were dropped both ways, and
// lower-case small capitals went out at their reduced size.
TEST_F(RtfExchange, CapitalsAndSmallCapitalsGoOutAndComeBack)
{
    Doc doc = New();
    CTextBody& b = *doc->GetMainBody();
    b.InsertText(0, u"Small Caps and All caps", nullptr, FALSE);
    GFontStyle small = b.GetFontStyleAt(0);
    small.SetSize(85); // 24 pt
    small.SetEffect(GFontStyle::SmallCaps, 1);
    b.ApplyFontStyle(0, 10, small);
    GFontStyle all = b.GetFontStyleAt(15);
    all.SetEffect(GFontStyle::AllCaps, 1);
    b.ApplyFontStyle(15, 23, all);
    const INT reduced = b.GetFontStyleAt(1).m_nSize;
    ASSERT_LT(reduced, 85) << "lower-case small capitals stand reduced";
    EXPECT_EQ(b.GetFontStyleAt(1).GetEffect(GFontStyle::SmallCapsLower), 1);

    const std::string rtf = ExportOf(b);
    EXPECT_NE(rtf.find("\\scaps"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\caps"), std::string::npos) << rtf;
    EXPECT_EQ(rtf.find("\\fs38"), std::string::npos) << "a reduced size went out: " << rtf;

    Doc back = New();
    ASSERT_TRUE(wrtf::ImportRtf(*back->GetMainBody(), Bytes(rtf).get()));
    CTextBody& r = *back->GetMainBody();
    ASSERT_EQ(Text(r), u"Small Caps and All caps");
    const std::u16string text = Text(r);
    for (int i = 0; i < int(text.size()); ++i) {
        SCOPED_TRACE(i);
        const GFontStyle& f = r.GetFontStyleAt(i);
        const GFontStyle& was = b.GetFontStyleAt(i);
        EXPECT_EQ(f.GetEffect(GFontStyle::SmallCaps) == 1, was.GetEffect(GFontStyle::SmallCaps) == 1);
        EXPECT_EQ(f.GetEffect(GFontStyle::AllCaps) == 1, was.GetEffect(GFontStyle::AllCaps) == 1);
        EXPECT_EQ(f.GetEffect(GFontStyle::SmallCapsLower) == 1, was.GetEffect(GFontStyle::SmallCapsLower) == 1);
        if (i < 10) {
            EXPECT_EQ(f.m_nSize, was.m_nSize);
        }
    }
}

TEST_F(RtfExchange, InlineObjectsAreReported)
{
    Doc doc = New();
    CTextBody& b = *doc->GetMainBody();
    b.InsertText(0, u"ab", nullptr, FALSE);
    EXPECT_TRUE(wrtf::HasNoInlineObjects(b));
    b.InsertField(new GCaption(1, nullptr, &b, 0), FALSE);
    EXPECT_FALSE(wrtf::HasNoInlineObjects(b));
    EXPECT_EQ(wrtf::ImportRtfFile(nullptr, Path("x.rtf").c_str()), E_INVALIDARG);
    EXPECT_EQ(wrtf::ExportRtfFile(nullptr, Path("x.rtf").c_str()), 1);
    EXPECT_EQ(wrtf::ImportRtfFile(&b, Path("missing.rtf").c_str()), E_FAIL);
}

TEST_F(RtfExchange, RichTextFilesOpenAndSaveAsDocuments)
{
    Doc doc = New();
    Fill(*doc->GetMainBody());
    doc->typeCode = 19;
    Spit(dir / "kept.rtf", "previous");
    ASSERT_TRUE(doc->OnSaveDocument(Path("kept.rtf").c_str()));
    EXPECT_EQ(Slurp(dir / "kept.rtf").rfind("{\\rtf", 0), 0u);
    EXPECT_FALSE(doc->IsModified());

    Doc back = New();
    ASSERT_TRUE(back->OnOpenDocument(Path("kept.rtf").c_str()));
    EXPECT_EQ(back->typeCode, 19);
    EXPECT_FALSE(back->IsModified());
    ExpectFilled(*back->GetMainBody());
    EXPECT_EQ(back->GetMainBody()->caretPos, 0);
    EXPECT_FALSE(back->undoStack->CanUndo()) << "the read is no undo step";

    // An empty rich text opens as an empty document; bytes that are no rich text do not open.
    Spit(dir / "empty.rtf", "{\\rtf1\\ansi}");
    Doc empty = New();
    EXPECT_TRUE(empty->OnOpenDocument(Path("empty.rtf").c_str()));
    EXPECT_EQ(Text(*empty->GetMainBody()), u"");
    Spit(dir / "damaged.rtf", "plain words, no rich text");
    Doc damaged = New();
    g_shown.clear();
    EXPECT_FALSE(damaged->OnOpenDocument(Path("damaged.rtf").c_str()));
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].rfind(u"#14723", 0), 0u);
    EXPECT_EQ(Text(*damaged->GetMainBody()), u"") << "nothing of the damaged file stays to be saved over it";
    EXPECT_EQ(Slurp(dir / "damaged.rtf"), "plain words, no rich text");
}

// Another program's headers and footers come with its text: the first section's bodies take
// each kind's first group, with the first-page switch where the file sets it; the main text
// keeps none of their words. They were dropped with the groups the text reader skips.
TEST_F(RtfExchange, HeadersAndFootersOfAFileFillTheFirstSection)
{
    Spit(dir / "parts.rtf", "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
                            "{\\colortbl;\\red255\\green0\\blue0;}\\titlepg"
                            "{\\header \\pard\\plain\\f1\\cf1 Running {\\b head}\\par}"
                            "{\\footer \\pard\\plain Page foot\\par}"
                            "{\\headerf \\pard\\plain Title page\\par}"
                            "{\\*\\generator {\\header not a part}}"
                            "\\pard\\plain Body {\\i text}\\par"
                            "\\sect{\\header \\pard Later section\\par}\\pard More\\par}");
    Doc doc = New();
    ASSERT_TRUE(doc->OnOpenDocument(Path("parts.rtf").c_str()));
    const std::u16string body = Text(*doc->GetMainBody());
    EXPECT_NE(body.find(u"Body text"), std::u16string::npos) << std::string(body.begin(), body.end());
    for (const char16_t* word : {u"Running", u"foot", u"Title", u"Later"})
        EXPECT_EQ(body.find(word), std::u16string::npos) << std::string(body.begin(), body.end());
    SectionRecord& section = doc->GetSection(0);
    auto text = [&](int slot) {
        CTextBody* b = section.headerFooter[size_t(slot)];
        return b ? Text(*b) : u"-";
    };
    EXPECT_EQ(text(1), u"Running head");
    EXPECT_EQ(text(4), u"Page foot");
    EXPECT_EQ(text(0), u"Title page");
    EXPECT_EQ(text(2), u"");
    EXPECT_EQ(text(3), u"");
    EXPECT_EQ(section.format.FirstPageDiffers(), 1);
    EXPECT_EQ(section.format.Switches() & 6, 6);
    // The part's own formats: its font and colour from the file's tables, its bold run.
    CTextBody* header = section.headerFooter[1];
    ASSERT_TRUE(header);
    EXPECT_EQ(header->GetFontStyleAt(0).m_crColor, RGB(255, 0, 0));
    EXPECT_EQ(header->GetFontStyleAt(8).GetEffect(GFontStyle::Bold), 1);
    EXPECT_EQ(header->GetFontStyleAt(0).GetEffect(GFontStyle::Bold), 0);
    // Parts are found in rich text only, and a group that does not close ends the search.
    const std::vector<wrtf::RtfHeaderFooter> parts = wrtf::RtfHeadersFooters("{\\rtf1\\ansi{\\footerl left}}");
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].slot, 5);
    EXPECT_EQ(parts[0].rtf, "{\\rtf1\\ansi{left}}");
    EXPECT_TRUE(wrtf::RtfHeadersFooters("plain {\\header words}").empty());
    EXPECT_TRUE(wrtf::RtfHeadersFooters("{\\rtf1{\\header unclosed").empty());
}

// A save keeps the headers and footers it opened: the first section's parts are written as
// groups before the text (their words, tabs, line ends, braces and letters beyond ASCII), with the
// first-page and even-page switches; a part switched off is not written. The save wrote the
// main text alone, and every word of a header or footer was lost.
TEST_F(RtfExchange, HeadersAndFootersAreSavedWithTheText)
{
    Spit(dir / "parts.rtf", "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\titlepg\\facingp"
                            "{\\header \\pard\\plain Running {\\b head}\\tab p. \\{1\\}\\par}"
                            "{\\headerl \\pard\\plain Even \\u231?a\\\\b\\line two\\par}"
                            "{\\footer \\pard\\plain Page foot\\par second line\\par}"
                            "{\\footerf \\pard\\plain Title foot\\par}"
                            "\\pard\\plain Body text\\par}");
    Doc doc = New();
    ASSERT_TRUE(doc->OnOpenDocument(Path("parts.rtf").c_str()));
    ASSERT_TRUE(doc->OnSaveDocument(Path("parts.rtf").c_str()));
    Doc back = New();
    ASSERT_TRUE(back->OnOpenDocument(Path("parts.rtf").c_str()));
    EXPECT_EQ(Text(*back->GetMainBody()), u"Body text");
    SectionRecord& section = back->GetSection(0);
    struct Case {
        int slot;
        std::u16string text;
    } cases[] = {{0, u""},
                 {1, u"Running head\tp. {1}"},
                 {2, u"Even \u00e7a\\b\ntwo"},
                 {3, u"Title foot"},
                 {4, u"Page foot\rsecond line"},
                 {5, u""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        CTextBody* b = section.headerFooter[size_t(c.slot)];
        ASSERT_TRUE(b);
        EXPECT_EQ(Text(*b), c.text) << std::string(Text(*b).begin(), Text(*b).end());
    }
    EXPECT_EQ(section.format.FirstPageDiffers(), 1);
    EXPECT_EQ(section.format.OddEvenDiffers(), 1);
    EXPECT_EQ(section.format.Switches() & 6, 6);

    // Headers switched off show on no page and are not written; the footers still are, a page
    // number in one as a page field (read back as the number it shows).
    back->GetSection(0).format.Switches() &= ~2;
    CTextBody* foot = back->GetSection(0).headerFooter[4];
    foot->InsertField(new GPageNum(foot, 4, 0), FALSE);
    const std::u16string number = foot->GetFieldAt(4)->GetText(0);
    ASSERT_FALSE(number.empty());
    ASSERT_TRUE(back->OnSaveDocument(Path("parts.rtf").c_str()));
    const std::string written = Slurp(dir / "parts.rtf");
    EXPECT_EQ(written.find("{\\header"), std::string::npos) << written;
    EXPECT_NE(written.find("{\\footer\\pard\\plain Page{\\field{\\*\\fldinst PAGE}{\\fldrslt "), std::string::npos) << written;
    Doc again = New();
    ASSERT_TRUE(again->OnOpenDocument(Path("parts.rtf").c_str()));
    EXPECT_EQ(Text(*again->GetSection(0).headerFooter[4]), u"Page" + number + u" foot\rsecond line");
}

// A paragraph that starts a new page (\pagebb, the form LibreOffice writes a page break in, or
// after a \page or a section break to a new page) opens with the body's page break after the
// paragraph end before it; the text's first paragraph adds no blank page. The break was read as
// an ordinary paragraph end. A \page before its paragraph's text adds no empty paragraph.
TEST_F(RtfExchange, ParagraphsThatStartANewPageGetAPageBreak)
{
    struct Case {
        const char* body;
        std::u16string text;
    } cases[] = {
        {"\\pard One\\par\\pard\\pagebb Two\\par\\pard Three\\par", u"One\r\fTwo\rThree"},
        {"\\pard\\pagebb One\\par\\pard Two\\par", u"One\rTwo"},
        {"\\pard One\\par\\pard\\pagebb Two\\par Three\\par\\pard\\pagebb0 Four\\par", u"One\r\fTwo\r\fThree\rFour"},
        {"\\pard One\\page Two\\par\\sect\\sectd\\sbkpage Three\\par\\sect\\sectd\\sbknone Four\\par",
         u"One\r\fTwo\r\fThree\rFour"},
        {"\\pard One\\par\\page Two\\par\\page\\par Three\\par", u"One\r\fTwo\r\r\fThree"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Spit(dir / "breaks.rtf", std::string("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ") + c.body + "}");
        Doc doc = New();
        ASSERT_TRUE(doc->OnOpenDocument(Path("breaks.rtf").c_str()));
        const std::u16string text = Text(*doc->GetMainBody());
        EXPECT_EQ(text, c.text) << std::string(text.begin(), text.end());
    }
}

// A page break is saved as the page break before the paragraph after it, and reads back as the
// same break; the save dropped it (a control character the writer passes over), so the text
// after it, and its pages' headers and footers, moved up a page.
TEST_F(RtfExchange, PageBreaksAreSavedAndReadBack)
{
    const char* cases[] = {
        "\\pard One\\par\\pard\\pagebb Two\\par\\pard Three\\par",
        "\\pard One\\par\\pard\\pagebb Two\\par Three\\par\\pard\\pagebb0 Four\\par",
        "\\pard One\\par\\page Two\\par\\page\\par Three\\par",
        "\\pard One\\par\\pard Two\\par",
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        Spit(dir / "breaks.rtf", std::string("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ") + c + "}");
        Doc doc = New();
        ASSERT_TRUE(doc->OnOpenDocument(Path("breaks.rtf").c_str()));
        const std::u16string opened = Text(*doc->GetMainBody());
        ASSERT_TRUE(doc->OnSaveDocument(Path("breaks.rtf").c_str()));
        Doc back = New();
        ASSERT_TRUE(back->OnOpenDocument(Path("breaks.rtf").c_str()));
        const std::u16string text = Text(*back->GetMainBody());
        EXPECT_EQ(text, opened) << std::string(text.begin(), text.end()) << "\n" << Slurp(dir / "breaks.rtf");
    }
}

namespace {

// Each paragraph of a body as "label|text": the text its list label shows (none without one)
// and the paragraph's own text.
std::vector<std::string> LabelledParagraphs(CTextBody& b)
{
    std::vector<std::string> out;
    const std::u16string text = b.GetTextRange(0, b.GetTextLength() - 3);
    size_t from = 0;
    while (from <= text.size()) {
        const size_t end = std::min(text.find(u'\r', from), text.size());
        std::u16string label, words;
        for (size_t i = from; i < end; ++i) {
            if (text[i] == 1 && i == from && b.GetListFieldAt(int(i)))
                label = b.GetFieldAt(int(i))->GetText(0);
            else
                words += text[i];
        }
        if (end > from || end < text.size())
            out.push_back(qvwin::ToUtf8(label) + "|" + qvwin::ToUtf8(words));
        from = end + 1;
    }
    return out;
}

// A list table of one list per row: its levels' kinds, starts and label templates as rich text
// writes them (\leveltext: the length, then the label with \'0N for level N's number).
std::string ListTable(const std::vector<std::vector<std::string>>& lists)
{
    std::string table = "{\\*\\listtable";
    for (size_t l = 0; l < lists.size(); ++l) {
        table += "{\\list\\listtemplateid" + std::to_string(l + 1);
        for (const std::string& level : lists[l])
            table += "{\\listlevel" + level + "}";
        table += "\\listid" + std::to_string(l + 1) + "}";
    }
    table += "}{\\listoverridetable";
    for (size_t l = 0; l < lists.size(); ++l)
        table += "{\\listoverride\\listid" + std::to_string(l + 1) + "\\listoverridecount0\\ls" + std::to_string(l + 1) + "}";
    return table + "}";
}

// A list paragraph as LibreOffice and Word write it: the label as text first, then the list.
std::string Item(int ls, int level, const std::string& label, const std::string& text)
{
    return "{\\listtext\\pard\\plain " + label + "\\tab}\\pard\\plain\\ls" + std::to_string(ls) + "\\ilvl" +
           std::to_string(level) + "\\li" + std::to_string(720 * (level + 1)) + "\\fi-360 " + text + "\\par\n";
}

} // namespace

// The numbers and bullets of a file's lists were lost on reading: the labels' text was passed
// over and the paragraphs' numbering not taken. They become list labels of the paragraphs, each
// shown once, counted as the file counts them (nested levels, a paragraph between items).
TEST_F(RtfExchange, ListsOfAFileBecomeListLabels)
{
    const std::string numbers = "\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}";
    const std::string letters = "\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'01);}{\\levelnumbers\\'01;}";
    const std::string bullet = "\\levelnfc23\\levelstartat1{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}";
    const std::string romans = "\\levelnfc2\\levelstartat3{\\leveltext\\'03(\\'00);}{\\levelnumbers\\'02;}";
    const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}" +
                            ListTable({{numbers, letters}, {bullet}, {romans}}) + Item(1, 0, "1.", "one") +
                            Item(1, 1, "a)", "one a") + Item(1, 1, "b)", "one b") + Item(1, 0, "2.", "two") +
                            Item(1, 1, "a)", "two a") + "\\pard\\plain between\\par\n" + Item(1, 0, "3.", "three") +
                            Item(2, 0, "\\u8226 ?", "dot") + Item(2, 0, "\\u8226 ?", "dot") +
                            Item(3, 0, "(iii)", "third") + Item(3, 0, "(iv)", "fourth") + "\\pard\\plain end\\par}";
    Spit(dir / "lists.rtf", rtf);
    Doc doc = New();
    ASSERT_TRUE(doc->OnOpenDocument(Path("lists.rtf").c_str()));
    const std::vector<std::string> expected = {
        "1.|one",   "a)|one a",     "b)|one b", "2.|two",        "a)|two a",       "|between",
        "3.|three", "\xC2\xB7|dot", "\xC2\xB7|dot", "(iii)|third", "(iv)|fourth", "|end"};
    EXPECT_EQ(LabelledParagraphs(*doc->GetMainBody()), expected) << rtf;
}

// Where a list's labels are more than a paragraph's numbering holds (the numbers of the levels
// above, other words around the number, a list the file does not define), the label's text is
// the paragraph's first words, once.
TEST_F(RtfExchange, ListLabelsNoNumberingHoldsStayTheirText)
{
    const std::string outline = "\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}";
    const std::string both = "\\levelnfc0\\levelstartat1{\\leveltext\\'04\\'00.\\'01.;}{\\levelnumbers\\'01\\'03;}";
    const std::string chapter = "\\levelnfc0\\levelstartat1{\\leveltext\\'09Chapter \\'00;}{\\levelnumbers\\'09;}";
    const std::string rtf = "{\\rtf1\\ansi" + ListTable({{outline, both}, {chapter}}) + Item(1, 0, "1.", "top") +
                            Item(1, 1, "1.1.", "inner") + Item(2, 0, "Chapter 1", "begin") +
                            Item(9, 0, "7.", "unknown") + "{\\pntext 4)\\tab}old form\\par}";
    Spit(dir / "text.rtf", rtf);
    Doc doc = New();
    ASSERT_TRUE(doc->OnOpenDocument(Path("text.rtf").c_str()));
    const std::vector<std::string> expected = {"1.|top", "|1.1.\tinner", "|Chapter 1\tbegin", "|7.\tunknown",
                                               "|4)\told form"};
    EXPECT_EQ(LabelledParagraphs(*doc->GetMainBody()), expected) << rtf;
}

// Our own save of a file's lists reads back as the same lists: numbered, lettered, nested and
// bulleted labels come back as labels with their numbers, none of them doubled as text.
TEST_F(RtfExchange, ListsReadBackFromOurOwnSave)
{
    const std::string numbers = "\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}";
    const std::string letters = "\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'01);}{\\levelnumbers\\'01;}";
    const std::string bullet = "\\levelnfc23\\levelstartat1{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}";
    const std::string fives = "\\levelnfc3\\levelstartat5{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}";
    const std::string rtf = "{\\rtf1\\ansi" + ListTable({{numbers, letters}, {bullet}, {fives}}) +
                            Item(1, 0, "1.", "one") + Item(1, 1, "a)", "one a") + Item(1, 0, "2.", "two") +
                            Item(1, 1, "a)", "two a") + Item(1, 1, "b)", "two b") + Item(2, 0, "\\u8226 ?", "dot") +
                            Item(3, 0, "E.", "five") + Item(3, 0, "F.", "six") + "\\pard\\plain end\\par}";
    Spit(dir / "in.rtf", rtf);
    Doc doc = New();
    ASSERT_TRUE(doc->OnOpenDocument(Path("in.rtf").c_str()));
    const std::vector<std::string> opened = LabelledParagraphs(*doc->GetMainBody());
    const std::vector<std::string> expected = {"1.|one", "a)|one a", "2.|two", "a)|two a", "b)|two b",
                                               "\xC2\xB7|dot", "E.|five", "F.|six", "|end"};
    ASSERT_EQ(opened, expected);
    ASSERT_TRUE(doc->OnSaveDocument(Path("saved.rtf").c_str()));
    const std::string saved = Slurp(dir / "saved.rtf");
    Doc back = New();
    ASSERT_TRUE(back->OnOpenDocument(Path("saved.rtf").c_str()));
    EXPECT_EQ(LabelledParagraphs(*back->GetMainBody()), expected) << saved;
}

// A list's labels were lost on saving (the writer passed over the label's placeholder), and then
// written as the text they show: read back, the numbers were words of the text and no longer a
// list. A label whose level a paragraph's numbering holds is saved as that numbering and comes
// back as a label; one it does not hold (other words around the number) as its text, set off by
// a tab. The formats after a label stay on their own words.
TEST_F(RtfExchange, ListLabelsAreSavedWithTheirNumbers)
{
    Doc doc = New();
    CTextBody& b = *doc->GetMainBody();
    b.InsertText(0, u"first\rsecond\rplain\rstep", nullptr, FALSE);
    ASSERT_GE(doc->listStyles.size(), size_t(7));
    b.InsertField(new GList(0, &b, 6, FALSE, 1), FALSE);
    b.InsertField(new GList(7, &b, 6, TRUE, 1), FALSE);
    static_cast<GList*>(b.GetFieldAt(0))->Renumber();
    ListStyleEntry steps;
    std::array<int, GListFormat::Levels> kinds;
    kinds.fill(1);
    steps.value = GListFormat(kinds);
    steps.value.Level(1).SetPrefix(u"Step ");
    const int stepStyle = doc->AddListStyle(steps, FALSE);
    b.InsertField(new GList(21, &b, stepStyle, FALSE, 1), FALSE);
    ASSERT_EQ(b.GetCharAt(0), u'\x01');
    const std::u16string first = b.GetFieldAt(0)->GetText(0), second = b.GetFieldAt(7)->GetText(0);
    ASSERT_FALSE(first.empty());
    ASSERT_NE(first, second);
    ASSERT_EQ(std::u16string(b.GetFieldAt(21)->GetText(0)), u"Step 1.");
    // "second" (after its label at 7) in bold.
    GFontStyle bold = b.GetFontStyleAt(8);
    bold.SetEffect(GFontStyle::Bold, 1);
    b.ApplyFontStyle(8, 14, bold);
    doc->typeCode = 19;
    ASSERT_TRUE(doc->OnSaveDocument(Path("list.rtf").c_str()));
    Doc back = New();
    ASSERT_TRUE(back->OnOpenDocument(Path("list.rtf").c_str()));
    CTextBody& r = *back->GetMainBody();
    const std::vector<std::string> expected = {qvwin::ToUtf8(first) + "|first", qvwin::ToUtf8(second) + "|second",
                                               "|plain", "|Step 1.\tstep"};
    EXPECT_EQ(LabelledParagraphs(r), expected) << Slurp(dir / "list.rtf");
    const std::u16string text = Text(r);
    const int at = int(text.find(u"second"));
    ASSERT_GT(at, 0);
    EXPECT_EQ(r.GetFontStyleAt(at + 1).GetEffect(GFontStyle::Bold), 1);
    EXPECT_EQ(r.GetFontStyleAt(int(text.find(u"first")) + 1).GetEffect(GFontStyle::Bold), 0);
    EXPECT_EQ(r.GetFontStyleAt(int(text.find(u"plain")) + 1).GetEffect(GFontStyle::Bold), 0);
}

namespace {

// The first section's page: width x height, left, top, right and bottom margins (0.1 mm) and the
// orientation (0 across, 1 upright).
std::string PageOf(CWDocument& doc)
{
    const PageFormat& f = doc.GetSection(0).Effective();
    return std::to_string(f.w[2]) + "x" + std::to_string(f.w[3]) + " " + std::to_string(f.w[4]) + " " +
           std::to_string(f.w[5]) + " " + std::to_string(f.w[2] - f.w[6]) + " " + std::to_string(f.w[3] - f.w[7]) +
           " o" + std::to_string(f.w[1]);
}

} // namespace

// A file's paper and margins give the first section its page: the document's (\paperw, \margl...)
// under the first section's own (\pgwsxn, \marglsxn...); a later section's, and words inside
// headers and other destinations, do not count; a damaged size leaves at least 10 mm. Every file
// was read onto the default page. (The margins here leave the default footer its room: a smaller
// one grows to hold it.)
TEST_F(RtfExchange, TheFilesPaperAndMarginsGiveTheFirstSectionItsPage)
{
    const std::string margins = "\\margl1440\\margr720\\margt1440\\margb1800 ";
    struct Case {
        std::string words;
        const char* page;
    } const cases[] = {
        {"\\paperw12240\\paperh15840" + margins, "2159x2794 254 254 127 318 o1"},
        {"\\paperw11906\\paperh16838" + margins + "\\sectd\\lndscpsxn\\pgwsxn16838\\pghsxn11906\\marglsxn567 ",
         "2970x2100 100 254 127 318 o0"},
        {"{\\header \\pard\\paperw5000 x\\par}{\\*\\pgdsctbl\\paperw6000}\\paperw12240\\paperh15840" + margins,
         "2159x2794 254 254 127 318 o1"},
        {"\\paperw12240\\paperh15840" + margins + "\\pard Text\\par\\sect\\sectd\\pgwsxn5000\\marglsxn0 ",
         "2159x2794 254 254 127 318 o1"},
        {"\\paperw12240\\paperh15840\\margl-720\\margt-1440\\margr720\\margb1800 ", "2159x2794 0 254 127 318 o1"},
        {"\\paperw-5\\paperh999999999\\margl99999\\margr99999\\margt1440\\margb1800 ", "100x60000 0 254 0 318 o1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        Spit(dir / "page.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}" + c.words + "\\pard\\f0 Body\\par}");
        Doc doc = New();
        ASSERT_TRUE(doc->OnOpenDocument(Path("page.rtf").c_str()));
        EXPECT_EQ(PageOf(*doc), c.page);
    }
    // The text is laid out on that page: a long paragraph's first line spans a landscape page's
    // text width (it kept the default page's).
    std::string words;
    for (int i = 0; i < 60; ++i)
        words += "word ";
    Spit(dir / "page.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\paperw16838\\paperh11906\\margl1134\\margr1134"
                           "\\margt1440\\margb1800\\pard\\f0\\fs24 " + words + "\\par}");
    {
        Doc wide = New();
        ASSERT_TRUE(wide->OnOpenDocument(Path("page.rtf").c_str()));
        const std::string dump = docxtest::LayoutDump(wide.get());
        EXPECT_NE(dump.find("  0 200-2770 word word"), std::string::npos) << dump; // 2970 wide, 200 each side
    }
    // Pasted rich text (a body that is not an empty main text) leaves the page alone.
    Doc doc = New();
    const std::string before = PageOf(*doc);
    doc->GetMainBody()->InsertText(0, u"Kept", nullptr, FALSE);
    Spit(dir / "page.rtf", "{\\rtf1\\paperw5000\\paperh5000 Pasted\\par}");
    ASSERT_EQ(wrtf::ImportRtfFile(doc->GetMainBody(), Path("page.rtf").c_str()), S_OK);
    EXPECT_EQ(PageOf(*doc), before);
}

namespace {

bool Shell(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }

bool Convert(const std::filesystem::path& dir, const std::filesystem::path& in, const std::string& to)
{
    return Shell("cd '" + dir.string() + "' && timeout 180 /usr/bin/soffice -env:UserInstallation=file://" +
               (dir / "profile").string() + " --headless --convert-to " + to + " --outdir '" + dir.string() + "' '" +
               in.string() + "' >/dev/null 2>&1");
}

} // namespace

TEST_F(RtfExchange, LibreOfficeReadsOursAndOursReadsLibreOffices)
{
    if (!std::filesystem::exists("/usr/bin/soffice") || !Shell("/usr/bin/python3 -c 'import docx' 2>/dev/null"))
        GTEST_SKIP() << "LibreOffice or python3-docx is not installed";
    // Ours, through LibreOffice to DOCX, read by python3-docx.
    Doc doc = New();
    Fill(*doc->GetMainBody());
    doc->typeCode = 19;
    ASSERT_TRUE(doc->OnSaveDocument(Path("ours.rtf").c_str()));
    ASSERT_TRUE(Convert(dir, "ours.rtf", "docx"));
    Spit(dir / "dump.py", R"(import sys, docx
d = docx.Document(sys.argv[1])
for p in d.paragraphs:
    f = p.paragraph_format
    tw = lambda v: str(round((v or 0) / 635))
    print('P', int(p.alignment or 0), tw(f.right_indent), tw(f.space_before), tw(f.space_after))
    for r in p.runs:
        flags = ''.join(c for c, on in (('b', r.bold), ('i', r.italic), ('u', r.underline), ('s', r.font.strike),
                                        ('^', r.font.superscript), ('_', r.font.subscript)) if on)
        size = '-' if r.font.size is None else str(round(r.font.size.pt * 2))
        colour = str(r.font.color.rgb) if r.font.color is not None and r.font.color.type is not None else '-'
        print('R', repr(r.text), flags or '.', r.font.name, size, colour)
)");
    ASSERT_TRUE(Shell("/usr/bin/python3 '" + (dir / "dump.py").string() + "' '" + (dir / "ours.docx").string() + "' > '" +
                    (dir / "dump.txt").string() + "'"));
    const std::string dump = Slurp(dir / "dump.txt");
    EXPECT_NE(dump.find("P 1 567 0 0"), std::string::npos) << dump; // centred, right indent 100 (0.1 mm)
    EXPECT_NE(dump.find("P 2 0 283 283"), std::string::npos) << dump;  // right, spaced 50 and 50
    EXPECT_NE(dump.find("P 3 0 0 0"), std::string::npos) << dump;      // justified
    for (const char* run : {"R 'Bold' b", "R 'italic' i", "R 'under' u", "R 'strike' s", "R 'sup' ^", "R 'sub' _",
                            "R 'Mono' . Liberation Mono 40", "R 'red' . ", "C80000"})
        EXPECT_NE(dump.find(run), std::string::npos) << run << "\n" << dump;

    // python3-docx's document, through LibreOffice to RTF, read by ours.
    Spit(dir / "make.py", R"(import sys, docx
from docx.shared import Pt, RGBColor, Twips
from docx.enum.text import WD_ALIGN_PARAGRAPH
from docx.enum.section import WD_ORIENT
d = docx.Document()
p = d.add_paragraph()
p.alignment = WD_ALIGN_PARAGRAPH.RIGHT
p.paragraph_format.right_indent = Twips(567)
p.paragraph_format.space_before = Twips(283)
p.paragraph_format.space_after = Twips(170)
r = p.add_run('Heavy'); r.bold = True
p.add_run(' ')
r = p.add_run('slant'); r.italic = True; r.font.name = 'Liberation Serif'; r.font.size = Pt(16)
p = d.add_paragraph()
p.alignment = WD_ALIGN_PARAGRAPH.CENTER
r = p.add_run('green'); r.font.color.rgb = RGBColor(0, 0x80, 0); r.underline = True
r = p.add_run('x2'); r.font.superscript = True
s = d.sections[0]
s.orientation = WD_ORIENT.LANDSCAPE
s.page_width, s.page_height = Twips(15840), Twips(12240)
s.left_margin, s.right_margin, s.top_margin, s.bottom_margin = Twips(1440), Twips(1080), Twips(1440), Twips(1800)
d.save(sys.argv[1])
)");
    ASSERT_TRUE(Shell("/usr/bin/python3 '" + (dir / "make.py").string() + "' '" + (dir / "theirs.docx").string() + "'"));
    ASSERT_TRUE(Convert(dir, "theirs.docx", "rtf"));
    Doc theirs = New();
    ASSERT_TRUE(theirs->OnOpenDocument(Path("theirs.rtf").c_str()));
    CTextBody& b = *theirs->GetMainBody();
    std::u16string text = Text(b);
    while (!text.empty() && text.back() == u'\r')
        text.pop_back();
    ASSERT_EQ(text, u"Heavy slant\rgreenx2");
    EXPECT_EQ(b.GetFontStyleAt(0).GetEffect(GFontStyle::Bold), 1);
    EXPECT_NE(b.GetFontStyleAt(6).GetEffect(GFontStyle::Bold), 1);
    EXPECT_EQ(b.GetFontStyleAt(6).GetEffect(GFontStyle::Italic), 1);
    EXPECT_EQ(std::u16string(b.GetFontStyleAt(6).GetFaceName()), u"Liberation Serif");
    EXPECT_EQ(b.GetFontStyleAt(6).m_nSize, 56); // 16 pt = 320 twips
    EXPECT_EQ(b.GetParaFormatAt(0).m_nAlign, 3);
    EXPECT_EQ(b.GetParaFormatAt(0).m_nRightIndent.value, 100);
    EXPECT_EQ(b.GetParaFormatAt(0).m_nSpaceBefore.value, 50);
    EXPECT_EQ(b.GetParaFormatAt(0).m_nSpaceAfter.value, 30);
    EXPECT_EQ(b.GetParaFormatAt(12).m_nAlign, 2);
    EXPECT_EQ(b.GetFontStyleAt(12).m_crColor, RGB(0, 0x80, 0));
    EXPECT_EQ(b.GetFontStyleAt(12).GetEffect(GFontStyle::Underline), 1);
    EXPECT_EQ(b.GetFontStyleAt(17).GetEffect(GFontStyle::Superscript), 1);
    EXPECT_NE(b.GetFontStyleAt(12).GetEffect(GFontStyle::Superscript), 1);
    EXPECT_EQ(PageOf(*theirs), "2794x2159 254 254 191 318 o0"); // Letter across, the margins given
}

// LibreOffice read our old form of numbering as one count of one kind (letters after numbers
// came out as numbers): our save of a file's lists shows in LibreOffice with their own labels.
TEST_F(RtfExchange, LibreOfficeShowsTheListsWeSave)
{
    if (!std::filesystem::exists("/usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed";
    const std::string numbers = "\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}";
    const std::string letters = "\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'01);}{\\levelnumbers\\'01;}";
    const std::string romans = "\\levelnfc1\\levelstartat1{\\leveltext\\'03(\\'00);}{\\levelnumbers\\'02;}";
    Spit(dir / "in.rtf", "{\\rtf1\\ansi" + ListTable({{numbers, letters}, {romans}}) + Item(1, 0, "1.", "one") +
                             Item(1, 1, "a)", "one a") + Item(1, 1, "b)", "one b") + Item(1, 0, "2.", "two") +
                             "\\pard\\plain between\\par\n" + Item(1, 0, "3.", "three") + Item(2, 0, "(I)", "first") +
                             Item(2, 0, "(II)", "second") + "}");
    Doc doc = New();
    ASSERT_TRUE(doc->OnOpenDocument(Path("in.rtf").c_str()));
    ASSERT_TRUE(doc->OnSaveDocument(Path("ours.rtf").c_str()));
    ASSERT_TRUE(Convert(dir, "ours.rtf", "\"txt:Text (encoded):UTF8\""));
    std::istringstream lines(Slurp(dir / "ours.txt"));
    std::vector<std::string> shown;
    for (std::string line; std::getline(lines, line);) {
        // LibreOffice sets a label off by blanks or a tab; the byte order mark leads the first line.
        if (line.rfind("\xEF\xBB\xBF", 0) == 0)
            line.erase(0, 3);
        for (char& c : line)
            if (c == '\t')
                c = ' ';
        const size_t from = line.find_first_not_of(' ');
        if (from != std::string::npos)
            shown.push_back(line.substr(from));
    }
    const std::vector<std::string> expected = {"1. one", "a) one a", "b) one b", "2. two", "between",
                                               "3. three", "(I) first", "(II) second"};
    EXPECT_EQ(shown, expected) << Slurp(dir / "ours.rtf");
}

// Braces that do not balance lost text in silence: an unclosed font table took the whole text
// as font names, an extra closing brace ended the document at it. They are mended where the
// mending is plain, and each is named.
TEST(RtfGroups, UnbalancedGroupsAreMendedAndNamed)
{
    const struct {
        const char* what;
        std::string rtf;
        std::string mended;
        std::vector<std::u16string> said;
    } cases[] = {
        {"balanced", "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 One \\{two\\}\\par}", "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 One \\{two\\}\\par}", {}},
        {"binary data with braces", std::string("{\\rtf1 a{\\*\\x\\bin3 }}{}b}"), std::string("{\\rtf1 a{\\*\\x\\bin3 }}{}b}"), {}},
        {"font table not closed", "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Times;}\\f0\\fs24 Hello\\par}",
         "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Times;}}\\f0\\fs24 Hello\\par}",
         {u"The font table's group (opened at byte 7) is not closed: it was taken to end at byte 39, where the text begins."}},
        {"entries without braces", "{\\rtf1{\\fonttbl\\f0 Arial;\\pard Hello\\par}",
         "{\\rtf1{\\fonttbl\\f0 Arial;}\\pard Hello\\par}",
         {u"The font table's group (opened at byte 7) is not closed: it was taken to end at byte 25, where the text begins."}},
        {"an extra closing brace", "{\\rtf1 One {\\b two}} three\\par}", "{\\rtf1 One {\\b two} three\\par}",
         {u"An extra closing brace at byte 19 would end the document early; the text after it was read."}},
        {"cut inside a group", "{\\rtf1 One {\\b two", "{\\rtf1 One {\\b two}}",
         {u"The file ends inside 2 open groups (it may be cut short); what it holds was read."}},
    };
    for (const auto& c : cases) {
        const wrtf::RtfGroupRepair r = wrtf::BalanceRtfGroups(c.rtf);
        EXPECT_EQ(r.rtf, c.mended) << c.what;
        EXPECT_EQ(r.said, c.said) << c.what;
    }
}

// The file's open reads the mended text and reports it, so that a print ends with status 1.
TEST_F(RtfExchange, AFileWhoseGroupsDoNotBalanceKeepsItsTextAndIsReported)
{
    Spit(dir / "extra.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 First part\\par} Second part\\par}");
    Doc doc = New();
    const unsigned before = qvmfc::ContentLeftOutCount();
    ASSERT_TRUE(doc->OnOpenDocument(Path("extra.rtf").c_str()));
    const std::u16string text = Text(*doc->GetMainBody());
    EXPECT_NE(text.find(u"First part"), std::u16string::npos) << qvwin::ToUtf8(text);
    EXPECT_NE(text.find(u"Second part"), std::u16string::npos) << qvwin::ToUtf8(text);
    EXPECT_EQ(qvmfc::ContentLeftOutCount(), before + 1);
}
