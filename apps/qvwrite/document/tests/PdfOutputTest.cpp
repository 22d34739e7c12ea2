#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/fields/FootNote.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/win/Utf.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <regex>
#include <vector>

namespace {

std::string Output(const std::string& cmd)
{
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

bool Have(const char* path) { return access(path, X_OK) == 0; }

class PdfOutput : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        dir = std::filesystem::temp_directory_path() / ("qvw-pdf-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        doc = new CWDocument;
        doc->recordUndo = 0;
        body = doc->GetMainBody();
    }
    void TearDown() override
    {
        doc->OnCloseDocument();
        std::filesystem::remove_all(dir);
        WriteTest::TearDown();
    }
    static void SetPaper(PageFormat& f, INT width, INT height)
    {
        f.Width() = width;
        f.Height() = height;
        f.Orientation() = width < height ? 1 : 0;
        f.RightEdge() = width - f.LeftMargin();
        f.BottomEdge() = height - f.TopMargin();
    }
    std::filesystem::path dir;
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

} // namespace

TEST_F(PdfOutput, PagesKeepTheirSectionsPaperAndTextReadsBackInOrder)
{
    if (!Have("/usr/bin/pdfinfo") || !Have("/usr/bin/pdftotext"))
        GTEST_SKIP() << "poppler-utils is missing";
    // Three sections: A4, Letter, landscape A4; the first runs over two pages.
    std::u16string text;
    for (int i = 0; i < 60; ++i)
        text += u"Paragraph " + std::u16string(1, char16_t(u'A' + i % 26)) + u" of the first section\r";
    text += u"Letter page text\rLandscape page text";
    body->InsertText(0, text, nullptr, FALSE);
    for (const char16_t* start : {u"Letter", u"Landscape"})
        body->InsertChar(int(body->GetText().find(start)), 8, FALSE);
    ASSERT_EQ(doc->GetSectionCount(), 3);
    SetPaper(doc->GetSection(1).format, 2159, 2794);
    SetPaper(doc->GetSection(2).format, 2970, 2100);
    for (int b = 0; b < body->columnBlocks.GetCount(); ++b) {
        const int s = doc->FindSectionAt(body->columnBlocks[b].start);
        body->columnBlocks[b].columns[0][0] = doc->GetSection(std::max(s, 0)).format.PrintableWidth();
    }
    const std::filesystem::path pdf = dir / "out.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(qvwin::FromUtf8(pdf.string()).c_str())));
    const std::string info = Output("/usr/bin/pdfinfo -f 1 -l 10 '" + pdf.string() + "'");
    // Page sizes in points, rounded.
    std::vector<std::pair<int, int>> sizes;
    const std::regex size(R"(Page\s+\d+ size:\s+([0-9.]+) x ([0-9.]+) pts)");
    for (std::sregex_iterator it(info.begin(), info.end(), size), end; it != end; ++it)
        sizes.emplace_back(int(std::stod((*it)[1]) + 0.5), int(std::stod((*it)[2]) + 0.5));
    const std::vector<std::pair<int, int>> expected{{595, 842}, {595, 842}, {612, 792}, {842, 595}};
    EXPECT_EQ(sizes, expected) << info;
    const std::string txt = Output("/usr/bin/pdftotext -layout '" + pdf.string() + "' -");
    const size_t a = txt.find("Paragraph A of the first section");
    const size_t z = txt.find("Paragraph H of the first section", txt.find("Paragraph Z"));
    const size_t letter = txt.find("Letter page text");
    const size_t landscape = txt.find("Landscape page text");
    EXPECT_NE(a, std::string::npos) << txt;
    EXPECT_LT(a, z);
    EXPECT_LT(z, letter);
    EXPECT_LT(letter, landscape);
    EXPECT_EQ(landscape == std::string::npos, false);
}

TEST_F(PdfOutput, FirstOddAndEvenHeadersFollowTheirPages)
{
    if (!Have("/usr/bin/pdftotext"))
        GTEST_SKIP() << "poppler-utils is missing";
    body->InsertText(0, u"one\ftwo\fthree", nullptr, FALSE);
    PageFormat& f = doc->GetSection(0).format;
    f.w[9] = 6;  // header and footer on
    f.w[10] = 1; // first page differs
    f.w[11] = 1; // odd and even differ
    const std::pair<int, const char16_t*> headers[] = {{1, u"FIRSTHEAD"}, {2, u"ODDHEAD"}, {3, u"EVENHEAD"},
                                                       {5, u"PLAINFOOT"}};
    for (auto [kind, text] : headers)
        doc->GetSection(0).headerFooter[size_t(kind - 1)]->InsertText(0, text, nullptr, FALSE);
    const std::filesystem::path pdf = dir / "headers.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(qvwin::FromUtf8(pdf.string()).c_str())));
    auto page = [&](int n) {
        return Output("/usr/bin/pdftotext -f " + std::to_string(n) + " -l " + std::to_string(n) + " '" +
                      pdf.string() + "' -");
    };
    const std::string p1 = page(1), p2 = page(2), p3 = page(3);
    EXPECT_NE(p1.find("FIRSTHEAD"), std::string::npos) << p1;
    EXPECT_NE(p1.find("one"), std::string::npos) << p1;
    EXPECT_NE(p2.find("EVENHEAD"), std::string::npos) << p2;
    EXPECT_NE(p2.find("two"), std::string::npos) << p2;
    EXPECT_NE(p3.find("ODDHEAD"), std::string::npos) << p3;
    EXPECT_NE(p3.find("PLAINFOOT"), std::string::npos) << p3;
    EXPECT_EQ(p3.find("FIRSTHEAD"), std::string::npos) << p3;
}

TEST_F(PdfOutput, FootnoteTextPrintsAtTheFootOfItsPage)
{
    if (!Have("/usr/bin/pdftotext"))
        GTEST_SKIP() << "poppler-utils is missing";
    std::u16string text;
    for (int i = 0; i < 80; ++i)
        text += u"Body line " + std::u16string(1, char16_t(u'A' + i % 26)) + u"\r";
    text += u"Closing line";
    body->InsertText(0, text, nullptr, FALSE);
    auto add = [&](int pos, const char16_t* note) {
        auto* field = new GFootNote(body, pos, 0);
        body->InsertField(field, FALSE);
        field->GetNoteBody()->InsertText(1, note, nullptr, FALSE);
    };
    add(int(body->GetText().find(u"Closing")), u"Noteonlastpage");
    add(23, u"Secondnoteonfirstpage"); // at the ends of the first two lines
    add(11, u"Firstnoteonfirstpage");
    const std::filesystem::path pdf = dir / "notes.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(qvwin::FromUtf8(pdf.string()).c_str())));
    const int pages = doc->GetPageCount();
    ASSERT_GE(pages, 2);
    auto page = [&](int n) {
        return Output("/usr/bin/pdftotext -f " + std::to_string(n) + " -l " + std::to_string(n) + " '" +
                      pdf.string() + "' -");
    };
    const std::string first = page(1), last = page(pages);
    const size_t body1 = first.find("Body line A"), note1 = first.find("Firstnoteonfirstpage"),
                 note2 = first.find("Secondnoteonfirstpage");
    ASSERT_NE(note1, std::string::npos) << first;
    ASSERT_NE(note2, std::string::npos) << first;
    EXPECT_LT(body1, note1) << "the notes follow the page's text";
    EXPECT_LT(note1, note2) << "in the order of their references";
    EXPECT_EQ(first.find("Noteonlastpage"), std::string::npos);
    EXPECT_NE(last.find("Noteonlastpage"), std::string::npos) << last;
    EXPECT_LT(last.find("Closing line"), last.find("Noteonlastpage"));
}

TEST_F(PdfOutput, TextFramesPrintOnTheirPages)
{
    if (!Have("/usr/bin/pdftotext"))
        GTEST_SKIP() << "poppler-utils is missing";
    body->InsertText(0, u"Main text first\fMain text second", nullptr, FALSE);
    doc->LayoutAllBodies();
    const int second = body->paragraphs.GetCount() - 2;
    ASSERT_EQ(body->FindFrameIndexAt(body->lines[body->paragraphs[second].firstLine].start), 1);
    CFrame* first = doc->InsertTextFrame(body, 0, 1000, 800, 1800, 1200);
    ASSERT_NE(first, nullptr);
    doc->LockLayout(1);
    CFrame* later = doc->InsertTextFrame(body, second, 1000, 800, 1800, 1200);
    ASSERT_NE(later, nullptr);
    doc->LockLayout(1);
    first->contentBody->InsertText(0, u"Boxedonpageone", nullptr, FALSE);
    later->contentBody->InsertText(0, u"Boxedonpagetwo", nullptr, FALSE);
    const std::filesystem::path pdf = dir / "frames.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(qvwin::FromUtf8(pdf.string()).c_str())));
    auto page = [&](int n) {
        return Output("/usr/bin/pdftotext -f " + std::to_string(n) + " -l " + std::to_string(n) + " '" +
                      pdf.string() + "' -");
    };
    const std::string p1 = page(1), p2 = page(2);
    EXPECT_NE(p1.find("Boxedonpageone"), std::string::npos) << p1;
    EXPECT_EQ(p1.find("Boxedonpagetwo"), std::string::npos) << p1;
    EXPECT_NE(p2.find("Boxedonpagetwo"), std::string::npos) << p2;
    EXPECT_NE(p2.find("Main text second"), std::string::npos) << p2;
}
