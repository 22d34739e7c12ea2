// Printing from the view: the chosen page range in its order, each page on its section's
// paper, into the file the print-to-file question names; white normal text on black screen pages.
// The document's OLE classes come before the window headers, whose macros rename members.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/application/tests/PdfPeer.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/dialogs/PrnDlg.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/mfcui/Print.h"
#include "support/qvshare/pdf/PrintToPdf.h"
#include "platform/mfcui/View.h"
#include "platform/user/TestInput.h"
#include "platform/win/Utf.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using qvwtest::Output;
using qvwtest::PageSizes;

// Sizes are in tenths of a millimetre. The right and bottom margins are made equal to the left and
// top ones already in the format, so those must be set beforehand. Orientation is 1 for paper
// taller than wide and 0 otherwise, which includes a square. Nothing is laid out again here.
void SetPaper(PageFormat& f, INT width, INT height)
{
    f.Width() = width;
    f.Height() = height;
    f.Orientation() = width < height ? 1 : 0;
    f.RightEdge() = width - f.LeftMargin();
    f.BottomEdge() = height - f.TopMargin();
}

class ViewPrint : public qvwtest::AppFixture {};

// Prints a document of three differently sized sections backwards and reads the PDF with outside
// tools, so both the page order and the paper of each page are checked on the finished file.
TEST_F(ViewPrint, ARangeCountingDownPrintsEachPageOnItsSectionsPaper)
{
    if (access("/usr/bin/pdfinfo", X_OK) != 0 || access("/usr/bin/pdftotext", X_OK) != 0)
        GTEST_SKIP() << "poppler-utils is missing";
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    CWView* view = GetActiveWView();
    ASSERT_NE(view, nullptr);
    CWDocument* doc = view->GetWDocument();
    ASSERT_NE(doc, nullptr);
    // A4 (two pages), landscape A4, then a 200 x 100 mm page.
    std::u16string text;
    // Sixty short paragraphs overflow one A4 page, so the first section takes two. The letters run
    // from A to Z and start again.
    for (int i = 0; i < 60; ++i)
        text += u"Portrait line " + std::u16string(1, char16_t(u'A' + i % 26)) + u"\r";
    text += u"Landscape page\rCustom page";
    CTextBody* body = doc->GetMainBody();
    body->InsertText(0, text, nullptr, FALSE);
    // Character 8 is the section break, put directly before each of the two headings. The text is
    // searched afresh for each one, because the first break moves everything after it by one
    // place.
    for (const char16_t* start : {u"Landscape page", u"Custom page"})
        body->InsertChar(int(body->GetText().find(start)), 8, FALSE);
    ASSERT_EQ(doc->GetSectionCount(), 3);
    SetPaper(doc->GetSection(1).format, 2970, 2100);
    SetPaper(doc->GetSection(2).format, 2000, 1000);
    doc->LayoutAllBodies();
    // The column blocks were made for the first paper, so each gets the printable width of the
    // section it starts in. The lower bound of 0 keeps a negative result of the section search
    // from being used as an index.
    for (int b = 0; b < body->columnBlocks.GetCount(); ++b) {
        const int s = doc->FindSectionAt(body->columnBlocks[b].start);
        body->columnBlocks[b].columns[0][0] = doc->GetSection(std::max(s, 0)).format.PrintableWidth();
    }

    const std::string pdf = m_config.file("printed.pdf");
    // 55125 chooses the page list and 55128 holds the typed list. With the to-file box ticked, a
    // second dialog asks for the name, and the next answer serves that one.
    HeadlessAnswer print{u"#14139", IDOK, {{55125, u"1"}, {55128, u"4,3,2,1"}, {QV_PD_TOFILE, u"1"}}};
    HeadlessAnswer file{u"Print to File", IDOK, {{0, qvwin::FromUtf8(pdf)}}};
    HeadlessScriptSetForTesting({print, file});
    // The counter is static and carries over between tests, so the checks compare it with its
    // value before the job.
    const int jobs = CWView::s_nJobsPrinted;
    // The call returns when the command has been handled, so the PDF can be read straight
    // afterwards.
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    HeadlessScriptSetForTesting({});
    EXPECT_EQ(CWView::s_nJobsPrinted, jobs + 1);
    EXPECT_EQ(view->GetPrintingCount(), 0);

    const std::string info = Output("/usr/bin/pdfinfo -f 1 -l 10 '" + pdf + "'");
    // 200 x 100 mm, landscape A4, then the two A4 pages backwards.
    const std::vector<std::pair<int, int>> expected{{567, 283}, {842, 595}, {595, 842}, {595, 842}};
    EXPECT_EQ(PageSizes(info), expected) << info;
    auto page = [&](int n) {
        return Output("/usr/bin/pdftotext -f " + std::to_string(n) + " -l " + std::to_string(n) + " '" + pdf + "' -");
    };
    EXPECT_NE(page(1).find("Custom page"), std::string::npos);
    EXPECT_NE(page(2).find("Landscape page"), std::string::npos);
    // The document's first page comes out last, so the opening line is looked for on page 4.
    EXPECT_NE(page(4).find("Portrait line A"), std::string::npos);
    Finish(*app);
}

// Saying OK to the print dialog is not enough to start a job: cancelling the file name must leave
// the job counter alone and the view out of its printing state.
TEST_F(ViewPrint, CancellingThePrintToFileQuestionPrintsNothing)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    CWView* view = GetActiveWView();
    ASSERT_NE(view, nullptr);
    view->GetWDocument()->GetMainBody()->InsertText(0, u"text", nullptr, FALSE);
    HeadlessScriptSetForTesting({{u"#14139", IDOK, {{QV_PD_TOFILE, u"1"}}}, {u"Print to File", IDCANCEL, {}}});
    const int jobs = CWView::s_nJobsPrinted;
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    HeadlessScriptSetForTesting({});
    EXPECT_EQ(CWView::s_nJobsPrinted, jobs);
    EXPECT_EQ(view->GetPrintingCount(), 0);
    Finish(*app);
}

// Each page carries its own number as text, so the numbers read back from the PDF show which pages
// were printed and in what order.
TEST_F(ViewPrint, ThePrintDialogsPageListCurrentPageAndParityChooseThePages)
{
    if (access("/usr/bin/pdfinfo", X_OK) != 0 || access("/usr/bin/pdftotext", X_OK) != 0)
        GTEST_SKIP() << "poppler-utils is missing";
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    CWView* view = GetActiveWView();
    ASSERT_NE(view, nullptr);
    CTextBody* body = view->GetWDocument()->GetMainBody();
    // Nine pages, one page break after each "Sheet n".
    std::u16string text;
    for (int i = 1; i <= 9; ++i)
        text += u"Sheet " + std::u16string(1, char16_t(u'0' + i)) + (i < 9 ? u"\r" : u"");
    body->InsertText(0, text, nullptr, FALSE);
    // Character 12 is the page break. It goes in front of "Sheet 9" down to "Sheet 2", which makes
    // eight breaks and nine pages.
    for (int i = 8; i >= 1; --i)
        body->InsertChar(int(body->GetText().find(u"Sheet " + std::u16string(1, char16_t(u'0' + i + 1)))), 12, FALSE);
    view->GetWDocument()->LayoutAllBodies();
    ASSERT_EQ(view->GetWDocument()->GetPageCount(), 9);

    // Runs one print job with the given dialog values and returns the sheet numbers in printed
    // order. The result is empty when the PDF cannot be read, and a page without a sheet number
    // counts as 0.
    auto printed = [&](std::vector<std::pair<int, std::u16string>> values) {
        const std::string pdf = m_config.file("list.pdf");
        // The file name is used again for every call. Without the removal, a job that wrote
        // nothing would be judged by the PDF of the one before.
        std::remove(pdf.c_str());
        values.push_back({QV_PD_TOFILE, u"1"});
        HeadlessScriptSetForTesting({{u"#14139", IDOK, values}, {u"Print to File", IDOK, {{0, qvwin::FromUtf8(pdf)}}}});
        view->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
        HeadlessScriptSetForTesting({});
        std::vector<int> sheets;
        const std::string info = Output("/usr/bin/pdfinfo '" + pdf + "'");
        std::smatch m;
        if (!std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))")))
            return sheets;
        const int count = std::stoi(m[1]);
        for (int n = 1; n <= count; ++n) {
            const std::string page = Output("/usr/bin/pdftotext -f " + std::to_string(n) + " -l " + std::to_string(n) +
                                            " '" + pdf + "' -");
            std::smatch sheet;
            sheets.push_back(std::regex_search(page, sheet, std::regex(R"(Sheet (\d))")) ? std::stoi(sheet[1]) : 0);
        }
        return sheets;
    };
    EXPECT_EQ(printed({{55125, u"1"}, {55128, u"1,3, 5-7"}}), (std::vector<int>{1, 3, 5, 6, 7}));
    // Odd and even entries of the list; pages past the end are left out.
    EXPECT_EQ(printed({{55125, u"1"}, {55128, u"9,12,2,8"}, {55172, u"1"}}), (std::vector<int>{9, 2}));
    EXPECT_EQ(printed({{55125, u"1"}, {55128, u"1-6"}, {55172, u"2"}}), (std::vector<int>{2, 4, 6}));
    // The current page; all pages.
    view->GetWDocument()->GetMainBody()->SetCaret(int(body->GetText().find(u"Sheet 4")));
    // The view has to follow the moved caret before the job, because the current page is read from
    // the view. GetCurrentPage() counts from 0, the sheets from 1.
    view->UpdateCaret(TRUE);
    EXPECT_EQ(printed({{55114, u"1"}}), (std::vector<int>{view->GetCurrentPage() + 1}));
    EXPECT_EQ(printed({}), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    Finish(*app);
}

// Checks the dialog's choice of pages without printing, on a document of five pages with page 4 as
// the current one.
TEST(PrintDialogPages, ChoicesGiveThePagesInOrder)
{
    const std::vector<UINT> all{1, 2, 3, 4, 5};
    // Empty entries are skipped, and numbers outside 1 to 5 are dropped: "0, 6, 2" leaves page 2.
    // A range that runs downwards, such as 7-5, yields no entry, and the full list is used in its
    // place. Parity again counts places, so the even entry of 2-4 is page 3.
    const struct {
        int range;
        const char16_t* typed;
        int parity;
        std::vector<UINT> pages;
    } cases[] = {
        {CPrnDlg::AllPages, u"", CPrnDlg::AllEntries, {1, 2, 3, 4, 5}},
        {CPrnDlg::AllPages, u"", CPrnDlg::OddEntries, {1, 3, 5}},
        {CPrnDlg::CurrentPage, u"", CPrnDlg::AllEntries, {4}},
        {CPrnDlg::PageList, u"5,1,,3", CPrnDlg::AllEntries, {5, 1, 3}},
        {CPrnDlg::PageList, u"7-5", CPrnDlg::AllEntries, {1, 2, 3, 4, 5}}, // nothing typed: the range
        {CPrnDlg::PageList, u"2-4", CPrnDlg::EvenEntries, {3}},
        {CPrnDlg::PageList, u"0, 6, 2", CPrnDlg::AllEntries, {2}},
    };
    for (const auto& c : cases) {
        CPrnDlg dlg;
        dlg.m_nRange = c.range;
        // The current page is held both in the range and in a flag of its own, so the two are set
        // to agree.
        dlg.m_bCurrentPage = c.range == CPrnDlg::CurrentPage;
        dlg.m_strPages = c.typed;
        dlg.m_nParity = c.parity;
        EXPECT_EQ(dlg.PagesToPrint(all, 4, 5), c.pages) << qvwin::ToUtf8(c.typed) << " " << c.range << " " << c.parity;
    }
}

// Characters that a file name cannot hold become underscores, and so does a dot, which could be
// taken for the start of an extension. Spaces stay. The name is cut at 31 characters.
TEST(ViewPdfName, TitlesBecomeFileNamesWithoutPathCharacters)
{
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"Report 3/4: final.v2", u"Report 3_4_ final_v2"},
        {u"a\\b*c?d\"e>f<g|h", u"a_b_c_d_e_f_g_h"},
        {u"A title that runs on past thirty-one characters", u"A title that runs on past thirt"},
    };
    for (auto [title, name] : cases)
        EXPECT_EQ(CWView::ProposedPdfName(title), CString(name)) << qvwin::ToUtf8(title);
}

// The two choices act on separate bits: XPS clears 0x80, concatenation adds 0x05, and 0x40 passes
// through in all four combinations.
TEST(ViewPdfName, AnXpsCopyDropsTheMultiLanguageFlagAndConcatenationSetsItsFlags)
{
    struct Case {
        BOOL xps, concatenate;
        DWORD flags;
    } const cases[] = {
        {FALSE, FALSE, 0x80 | 0x40},
        {TRUE, FALSE, 0x40},
        {FALSE, TRUE, 0x80 | 0x40 | 0x05},
        {TRUE, TRUE, 0x40 | 0x05},
    };
    for (const Case& c : cases) {
        PDFOptions options;
        options.dwFlags = 0x80 | 0x40;
        CWView::AdjustPdfOptions(options, c.xps, c.concatenate);
        EXPECT_EQ(options.dwFlags, c.flags) << c.xps << " " << c.concatenate;
    }
}

TEST(ViewPdfName, TheWaitForTheDriversFileIsBounded)
{
    // The steady clock is not disturbed by a change of the system time. The limit of five seconds
    // is generous, so a slow machine does not fail the test, while an endless wait would hang it.
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(CWView::WaitForPdf(u"/no/such/folder/out.pdf", 0, 100));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
}

// Exports two sections through the PDF driver and checks the finished files: page sizes, text
// order and the XPS copy. It needs both the driver library and the outside PDF tools, and skips if
// either is missing.
TEST_F(ViewPrint, ExportingToPdfWritesEveryPageAndTheXpsBeside)
{
    if (access((std::string(qv_bin_dir) + "/libCDIntf450.so").c_str(), R_OK) != 0)
        GTEST_SKIP() << "the PDF driver library is not beside the test program";
    if (access("/usr/bin/pdfinfo", X_OK) != 0 || access("/usr/bin/pdftotext", X_OK) != 0)
        GTEST_SKIP() << "poppler-utils is missing";
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    CWView* view = GetActiveWView();
    ASSERT_NE(view, nullptr);
    CWDocument* doc = view->GetWDocument();
    CTextBody* body = doc->GetMainBody();
    body->InsertText(0, u"First page\rSecond page", nullptr, FALSE);
    body->InsertChar(int(body->GetText().find(u"Second page")), 8, FALSE);
    ASSERT_EQ(doc->GetSectionCount(), 2);
    // The second section is turned to landscape, so a job that used one paper throughout would
    // show up in the page sizes.
    SetPaper(doc->GetSection(1).format, 2970, 2100);

    const std::string pdf = m_config.file("export.pdf");
    // The dialog gets the PDF's name and a tick for the XPS copy. No name is given for the copy;
    // it is expected under the PDF's own name with the extension changed.
    HeadlessScriptSetForTesting({{u"#32330", IDOK, {{XS_IDC_PDF_FILENAME, qvwin::FromUtf8(pdf)}, {XS_IDC_PDF_XPS, u"1"}}}});
    const int jobs = CWView::s_nJobsPrinted;
    view->SendMessage(WM_COMMAND, 45080, 0);
    HeadlessScriptSetForTesting({});
    EXPECT_EQ(CWView::s_nJobsPrinted, jobs + 1);
    const std::string info = Output("/usr/bin/pdfinfo -f 1 -l 2 '" + pdf + "'");
    EXPECT_EQ(PageSizes(info), (std::vector<std::pair<int, int>>{{595, 842}, {842, 595}})) << info;
    const std::string text = Output("/usr/bin/pdftotext '" + pdf + "' -");
    EXPECT_NE(text.find("First page"), std::string::npos) << text;
    EXPECT_LT(text.find("First page"), text.find("Second page")) << text;
    EXPECT_EQ(access(m_config.file("export.xps").c_str(), R_OK), 0);
    // The driver's session ends with the job.
    EXPECT_EQ(app->IsPrintingToPDF(), nullptr);
    Finish(*app);
}

// The expected width is the shorter side in every case, with the turn told by the orientation
// alone. A 2970 by 2100 page is therefore given as 2100 by 2970 and landscape; swapping the sides
// as well would turn it twice.
TEST_F(ViewPrint, ThePdfPaperTurnsALandscapeFirstSectionOnceAndTakesTheCurrentSectionsCode)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    CWView* view = GetActiveWView();
    ASSERT_NE(view, nullptr);
    CWDocument* doc = view->GetWDocument();
    // A reference into the document: each case overwrites the same format, so all the fields that
    // matter are set anew every time.
    PageFormat& f = doc->GetSection(0).Effective();
    struct Case {
        const char* what;
        INT width, height, index, code;
        CWView::PdfPaper expected;
    } const cases[] = {
        {"A4 portrait", 2100, 2970, 8, 0, {DMORIENT_PORTRAIT, 2100, 2970, DMPAPER_A4}},
        {"A4 landscape", 2970, 2100, 8, 0, {DMORIENT_LANDSCAPE, 2100, 2970, DMPAPER_A4}},
        {"200 x 100 mm", 2000, 1000, PageFormat::NoPaper, 0, {DMORIENT_LANDSCAPE, 1000, 2000, DMPAPER_USER}},
        {"an explicit code", 2159, 2794, 0, DMPAPER_LETTER, {DMORIENT_PORTRAIT, 2159, 2794, DMPAPER_LETTER}},
    };
    for (const Case& c : cases) {
        SetPaper(f, c.width, c.height);
        f.PaperIndex() = c.index;
        f.w[24] = c.code;
        // The index is looked up from the size just for the A4 cases. The custom size must keep
        // NoPaper to end as DMPAPER_USER, and the explicit code must not be disturbed by a
        // look-up.
        if (c.index != PageFormat::NoPaper && c.code == 0)
            f.SetPaperIndexFromSize();
        const CWView::PdfPaper paper = view->GetPdfPaper();
        EXPECT_EQ(paper.orientation, c.expected.orientation) << c.what;
        EXPECT_EQ(paper.width, c.expected.width) << c.what;
        EXPECT_EQ(paper.height, c.expected.height) << c.what;
        EXPECT_EQ(paper.code, c.expected.code) << c.what;
    }
    Finish(*app);
}

} // namespace

namespace {

// Pixels darker than mid-grey on the first page, rendered in grey at 40 dpi.
int DarkPixels(const std::string& pdf)
{
    // The tool writes the picture to its standard output, so no temporary file is needed.
    const std::string pgm = Output("/usr/bin/pdftoppm -f 1 -l 1 -r 40 -gray '" + pdf + "'");
    // "P5", width, height, maximum, then one byte a pixel.
    size_t at = 0;
    int fields = 0;
    // Steps over the four header fields, whatever white space lies between them, and stops
    // directly behind the last.
    while (at < pgm.size() && fields < 4) {
        while (at < pgm.size() && std::isspace(static_cast<unsigned char>(pgm[at])))
            ++at;
        while (at < pgm.size() && !std::isspace(static_cast<unsigned char>(pgm[at])))
            ++at;
        ++fields;
    }
    // Minus one means that there was no complete picture, for example because the PDF is missing.
    // This keeps a failed job apart from a blank page, which gives 0.
    if (fields < 4 || at >= pgm.size())
        return -1;
    int dark = 0;
    // Exactly one white space byte parts the header from the pixels. Skipping more would swallow
    // pixels whose value happens to be that of a space or a line break.
    for (size_t i = at + 1; i < pgm.size(); ++i)
        dark += static_cast<unsigned char>(pgm[i]) < 128;
    return dark;
}

} // namespace

// White text on white paper leaves no dark pixel, so counting them tells whether the job printed
// the style in black. The stored style itself must still be white afterwards.
TEST_F(ViewPrint, WhiteNormalTextPrintsBlackWhenThePageColourIsBlack)
{
    if (access("/usr/bin/pdftoppm", X_OK) != 0)
        GTEST_SKIP() << "poppler-utils is missing";
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    CWView* view = GetActiveWView();
    ASSERT_NE(view, nullptr);
    CWDocument* doc = view->GetWDocument();
    doc->GetMainBody()->InsertText(0, u"White words on a dark screen page", nullptr, FALSE);
    doc->LayoutAllBodies();
    COLORREF* colour = nullptr;
    // Finds the colour inside the document's own style table. The pointer is used through all the
    // jobs below, so nothing in between may add font styles.
    for (const NamedStyleEntry& e : doc->namedStyles)
        if (std::u16string_view(e.name) == u"(M) Normal")
            colour = &doc->fontStyles[size_t(e.font)].value.m_crColor;
    ASSERT_NE(colour, nullptr);
    *colour = 0xFFFFFF;
    // The options are shared by the whole program, so the page colour is remembered and put back
    // at the end.
    const COLORREF page = CWOptions::Get().m_colours[0];

    struct Case {
        COLORREF pageColour;
        bool inked;
    } cases[] = {{0, true}, {0xFFFFFF, false}, {0x202020, false}};
    // Just an exact black page colour brings the change. The dark grey 0x202020 does not, and its
    // text stays white and invisible on paper.
    int n = 0;
    for (const Case& c : cases) {
        CWOptions::Get().m_colours[0] = c.pageColour;
        const std::string pdf = m_config.file("ink" + std::to_string(n++) + ".pdf");
        HeadlessScriptSetForTesting({{u"#14139", IDOK, {{QV_PD_TOFILE, u"1"}}},
                                     {u"Print to File", IDOK, {{0, qvwin::FromUtf8(pdf)}}}});
        view->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
        HeadlessScriptSetForTesting({});
        const int dark = DarkPixels(pdf);
        // Without this check, the -1 of an unreadable PDF would pass for "no ink" in the cases
        // that expect none.
        ASSERT_GE(dark, 0) << pdf;
        EXPECT_EQ(dark > 0, c.inked) << c.pageColour << ": " << dark;
        // The style is white again after the job.
        EXPECT_EQ(*colour, COLORREF(0xFFFFFF));
    }
    CWOptions::Get().m_colours[0] = page;
    Finish(*app);
}

// Gives the column line a colour used nowhere else in the test, prints one label, turns the PDF
// into a bitmap and counts the pixels of that colour.
TEST_F(ViewPrint, ALabelShowsTheLinesBetweenItsColumns)
{
    if (access("/usr/bin/pdftoppm", X_OK) != 0)
        GTEST_SKIP() << "poppler-utils is missing";
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    CWView* view = GetActiveWView();
    ASSERT_NE(view, nullptr);
    CWDocument* doc = view->GetWDocument();
    // A copy of all the colours, put back directly after the job so that later tests see the usual
    // ones.
    const auto colours = CWOptions::Get().m_colours;
    CWOptions::Get().m_colours[8] = RGB(255, 0, 255);
    CTextBody* body = doc->GetMainBody();
    body->InsertText(0, u"a\rb\rc\rd\re\rf", nullptr, FALSE);
    // In tenths of a millimetre: two columns of 300 with a gap of 100 between them. They take 700
    // of the label's 875, which leaves room for the margins of 25. The rest of the array is zero.
    const INT pairs[12] = {300, 100, 300, 0};
    body->FormatColumns(2, 0, 10, pairs, FALSE, TRUE);
    // One label of 87.5 x 55 mm on an A4 sheet.
    SectionRecord& section = doc->GetSection(0);
    section.alternative = 1;
    SetPaper(section.format, 2100, 2970);
    section.LabelColumns() = 1;
    section.LabelRows() = 1;
    doc->SetSectionPageSetup(0, RECT{25, 25, 25, 25}, SIZE{875, 550}, TRUE, TRUE);
    doc->LayoutAllBodies();
    // Checks that the columns have outlived the new page setup; without two columns there would be
    // no line to look for.
    ASSERT_EQ(body->columnBlocks[body->FindColumnBlockAt(0)].Columns(), 2);

    const std::string pdf = m_config.file("label-columns.pdf"), png = m_config.file("label-columns");
    HeadlessScriptSetForTesting({{u"#14139", IDOK, {{QV_PD_TOFILE, u"1"}}},
                                 {u"Print to File", IDOK, {{0, qvwin::FromUtf8(pdf)}}}});
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    HeadlessScriptSetForTesting({});
    CWOptions::Get().m_colours = colours;
    // With -singlefile the tool adds ".png" to the given name and no page number, which is why the
    // name is passed without its extension.
    Output("/usr/bin/pdftoppm -r 50 -f 1 -l 1 -singlefile -png '" + pdf + "' '" + png + "'");
    HBITMAP bitmap = GdiLoadBitmapPng((png + ".png").c_str());
    ASSERT_NE(bitmap, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    BITMAP size{};
    GetObjectW(bitmap, sizeof size, &size);
    int line = 0;
    for (int y = 0; y < size.bmHeight; ++y)
        for (int x = 0; x < size.bmWidth; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            // At 50 dpi a thin line is blended with the white paper. Blending leaves red and blue
            // high and raises green, so green below 120 accepts a pixel that is a little over half
            // covered, while white, black and grey fail.
            if (GetRValue(c) > 150 && GetGValue(c) < 120 && GetBValue(c) > 150)
                ++line;
        }
    // The bitmap must leave the device context before it is deleted, because GDI does not delete a
    // bitmap that is still selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    EXPECT_GT(line, 3) << "the line in the label's column gap";
    Finish(*app);
}

// The document has one page, the label, but the printer gets sheets. The test checks both counts
// and how many labels land on each sheet.
TEST_F(ViewPrint, ALabelSheetSkipsItsFirstCellsAndFillsTheRest)
{
    if (access("/usr/bin/pdfinfo", X_OK) != 0 || access("/usr/bin/pdftotext", X_OK) != 0)
        GTEST_SKIP() << "poppler-utils is missing";
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    CWView* view = GetActiveWView();
    ASSERT_NE(view, nullptr);
    CWDocument* doc = view->GetWDocument();
    doc->GetMainBody()->InsertText(0, u"Label", nullptr, FALSE);
    // An A4 sheet of 2 x 3 labels of 87.5 x 55 mm, outlined, the first three skipped: the six
    // labels of one full sheet take 9 cells, so a second sheet.
    SectionRecord& section = doc->GetSection(0);
    section.alternative = 1;
    SetPaper(section.format, 2100, 2970);
    section.LabelColumns() = 2;
    section.LabelRows() = 3;
    section.LabelGapH() = 50;
    section.LabelOutlines() = 1;
    // The flag turns the skipping on and the count says how many cells stay empty, so both are
    // needed.
    section.SkipFlag() = 1;
    section.SkipCount() = 3;
    doc->SetSectionPageSetup(0, RECT{25, 25, 25, 25}, SIZE{875, 550}, TRUE, TRUE);
    doc->LayoutAllBodies();
    ASSERT_EQ(doc->GetPageCount(), 1);
    // Three skipped cells and six labels make nine cells; at six to a sheet that is one and a
    // half, rounded up to two.
    EXPECT_EQ(doc->GetPrintedPageCount(), 2);

    const std::string pdf = m_config.file("labels.pdf");
    HeadlessScriptSetForTesting({{u"#14139", IDOK, {{QV_PD_TOFILE, u"1"}}},
                                 {u"Print to File", IDOK, {{0, qvwin::FromUtf8(pdf)}}}});
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    HeadlessScriptSetForTesting({});
    const std::string info = Output("/usr/bin/pdfinfo -f 1 -l 5 '" + pdf + "'");
    // Both sheets on the sheet's paper, not the label's.
    const std::vector<std::pair<int, int>> sheets{{595, 842}, {595, 842}};
    EXPECT_EQ(PageSizes(info), sheets) << info;
    // Counts the word on one sheet. -layout keeps the labels in their places on the page, and the
    // search goes on one character after each hit.
    auto labels = [&](int page) {
        const std::string text = Output("/usr/bin/pdftotext -layout -f " + std::to_string(page) + " -l " +
                                        std::to_string(page) + " '" + pdf + "' -");
        int n = 0;
        for (size_t at = text.find("Label"); at != std::string::npos; at = text.find("Label", at + 1))
            ++n;
        return n;
    };
    // The first sheet has three of its six cells left after the skipped ones. The other three
    // labels go to the second sheet, where nothing is skipped again; otherwise they would still
    // number three, but the sheet count above guards the total.
    EXPECT_EQ(labels(1), 3);
    EXPECT_EQ(labels(2), 3);
    Finish(*app);
}
