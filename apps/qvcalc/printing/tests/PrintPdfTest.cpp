// A three-sheet workbook (one sheet empty) printed to PDF through the views: manual breaks,
// print areas and header and footer codes, read back by pdfinfo and pdftotext.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/model/print/PrintViewOptions.h"
#include "apps/qvcalc/printing/Repaginator.h"
#include "platform/mfcui/Print.h"
#include "platform/win/Utf.h"

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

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

bool HavePoppler() { return access("/usr/bin/pdfinfo", X_OK) == 0 && access("/usr/bin/pdftotext", X_OK) == 0; }

class PrintPdf : public viewtest::ViewTest {
protected:
    void SetUp() override
    {
        CSAppSettings::Get().worksheetCount = 3;
        ViewTest::SetUp();
        CSPrinterOptions::Get().Reset();
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        CSPrinterOptions::Get().Reset();
        ViewTest::TearDown();
    }
    std::string Print(const std::string& name)
    {
        const std::string pdf = TempPath(name);
        std::remove(pdf.c_str());
        HeadlessScriptSetForTesting(
            {{u"Print", IDOK, {{QV_PD_TOFILE, u"1"}}}, {u"Print to File", IDOK, {{0, qvwin::FromUtf8(pdf)}}}});
        ::SendMessageW(hwnd(), WM_COMMAND, 57607, 0);
        HeadlessScriptSetForTesting({});
        return pdf;
    }
    static std::string Page(const std::string& pdf, int page)
    {
        const std::string n = std::to_string(page);
        return Output("/usr/bin/pdftotext -layout -f " + n + " -l " + n + " '" + pdf + "' -");
    }
};

} // namespace

TEST_F(PrintPdf, WorkbookPagesFollowBreaksAreasAndCodes)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is missing";
    ASSERT_GE(book->GetSheetCount(), 3);
    book->SetPathName(u"C:\\Books\\q1.qzs", FALSE);
    // Sheet 1: ten rows, manual breaks after rows 2 and 4: three pages.
    CSDoc& first = *book->GetSheet(0);
    for (int r = 0; r < 10; ++r)
        first.SetCellText(0, r, u"Row " + qvwin::FromUtf8(std::to_string(r + 1)));
    first.SetCellText(1, 0, u"Right");
    first.SetRowPageBreak(1, true);
    first.SetRowPageBreak(3, true);
    CSHeaderFooterData header = first.GetHeader();
    header.text[1] = u"Page &P of &N";
    first.SetHeader(header);
    CSHeaderFooterData footer = first.GetFooter();
    footer.text[0] = u"&L";
    footer.text[2] = u"&S";
    first.SetFooter(footer);
    // Sheet 3: a print area two pages wide and one sixty rows tall (two pages down); the cell
    // outside both areas does not print.
    CSDoc& third = *book->GetSheet(2);
    third.SetCellText(7, 0, u"Outside");
    third.SetColumnWidth(0, 500);
    third.SetColumnWidth(1, 500);
    third.SetCellText(0, 0, u"Wide left");
    third.SetCellText(1, 0, u"Wide right");
    for (int r = 0; r < 60; ++r)
        third.SetCellText(3, r, u"Tall " + qvwin::FromUtf8(std::to_string(r + 1)));
    third.SetHeader(header);
    third.GetRepaginator().AddFragment({0, 0, 1, 1});
    third.GetRepaginator().AddFragment({3, 0, 3, 59});
    ASSERT_EQ(third.GetAreaPageCount(), 4);

    view->SetPrintScope(2);
    const std::string pdf = Print("three.pdf");
    const std::string info = Output("/usr/bin/pdfinfo '" + pdf + "'");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))"))) << info;
    EXPECT_EQ(std::stoi(m[1]), 7);

    // Sheet 1's cells across then down, its codes expanded.
    const std::string p1 = Page(pdf, 1), p3 = Page(pdf, 3);
    EXPECT_NE(p1.find("Page 1 of 7"), std::string::npos) << p1;
    EXPECT_LT(p1.find("Row 1"), p1.find("Row 2"));
    EXPECT_NE(p1.find("Right"), std::string::npos);
    EXPECT_EQ(p1.find("Row 3"), std::string::npos);
    EXPECT_NE(p3.find("Page 3 of 7"), std::string::npos) << p3;
    EXPECT_NE(p3.find("Row 5"), std::string::npos);
    EXPECT_NE(p3.find("C:\\Books\\"), std::string::npos) << p3;
    const std::string sheetName = qvwin::ToUtf8(first.GetSheetName());
    EXPECT_NE(p3.find(sheetName), std::string::npos) << sheetName << p3;
    // The empty sheet is skipped; sheet 3's areas follow one another, across then down.
    const std::string p4 = Page(pdf, 4), p5 = Page(pdf, 5), p6 = Page(pdf, 6), p7 = Page(pdf, 7);
    EXPECT_NE(p4.find("Wide left"), std::string::npos) << p4;
    EXPECT_NE(p4.find("Page 4 of 7"), std::string::npos) << p4;
    EXPECT_NE(p5.find("Wide right"), std::string::npos) << p5;
    EXPECT_NE(p6.find("Tall 1"), std::string::npos) << p6;
    EXPECT_NE(p7.find("Tall 60"), std::string::npos) << p7;
    for (const std::string& p : {p4, p5, p6, p7})
        EXPECT_EQ(p.find("Outside"), std::string::npos);
    std::remove(pdf.c_str());
}

TEST_F(PrintPdf, AGeneralNumberTooWideForItsColumnKeepsTheDigitsThatFit)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is missing";
    CSDoc& sheet = *book->GetSheet(0);
    sheet.SetCellText(0, 0, u"0.333333333333333");
    sheet.SetColumnWidth(0, 100);
    view->SetPrintScope(2);
    const std::string pdf = Print("digits.pdf");
    const std::string page = Page(pdf, 1);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(page, m, std::regex(R"(0\.(3+))"))) << page;
    // Fifteen digits are too wide for the column; as many as fit are kept, not ten at most.
    EXPECT_GT(m[1].length(), 10) << page;
    EXPECT_LT(m[1].length(), 15) << page;
    std::remove(pdf.c_str());
}
