// A script's PrintOut prints what its arguments ask: pages, copies and collation of a sheet,
// or one range of it, into the file the print-to-file prompt names.
#include "apps/qvcalc/automation/AutoSheets.h"
#include "apps/qvcalc/model/workbook/tests/PeerTesting.h"
#include "apps/qvcalc/model/print/PrintViewOptions.h"
#include "apps/qvcalc/views/tests/PrintTesting.h"
#include "platform/user/TestInput.h"
#include "platform/win/Utf.h"

#include <regex>
#include <string>
#include <unistd.h>

namespace {

int PageCount(const std::string& pdf)
{
    std::smatch m;
    const std::string info = booktest::Shell("/usr/bin/pdfinfo " + booktest::Quoted(pdf));
    return std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))")) ? std::stoi(m[1]) : 0;
}

using printtest::PageText;

VARIANT Int(LONG n)
{
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = n;
    return v;
}

VARIANT Bool(bool b)
{
    VARIANT v{};
    v.vt = VT_BOOL;
    v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

VARIANT Missing()
{
    VARIANT v{};
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

class PrintOut : public printtest::PrintingTest {
protected:
    template <class Call>
    std::string Print(const std::string& name, Call call)
    {
        return PrintToFile(name, [&] { EXPECT_EQ(call(), S_OK); });
    }
};

} // namespace

TEST_F(PrintOut, TheArgumentsChooseThePagesCopiesAndRange)
{
    if (!printtest::HavePoppler())
        GTEST_SKIP() << "poppler-utils is missing";
    ASSERT_GE(book->GetSheetCount(), 2);
    CSDoc& other = *book->GetSheet(1);
    ASSERT_NE(&other, &sheet());
    FillRows(other, 120, true); // three portrait pages
    CSDoc* shown = &sheet();
    auto* worksheet = calcauto::CSAutoWorksheet::Of(book, &other);
    ASSERT_NE(worksheet, nullptr);

    // Pages 2 and 3 of a sheet the window does not show, two collated copies.
    std::string pdf = Print("printout-pages.pdf", [&] {
        return worksheet->PrintOut(Int(2), Int(3), Int(2), Bool(true), Bool(true));
    });
    ASSERT_EQ(PageCount(pdf), 4);
    EXPECT_EQ(PageText(pdf, 1).find("Row 1\n"), std::string::npos);
    EXPECT_NE(PageText(pdf, 1).find("Row"), std::string::npos);
    EXPECT_EQ(PageText(pdf, 1), PageText(pdf, 3)) << "collated copies";
    EXPECT_NE(PageText(pdf, 1), PageText(pdf, 2));
    EXPECT_EQ(book->GetActiveSheet(), shown);
    std::remove(pdf.c_str());

    // Missing arguments print every page once.
    pdf = Print("printout-all.pdf", [&] { return worksheet->PrintOut(Missing(), Missing(), Missing(), Bool(true), Missing()); });
    EXPECT_EQ(PageCount(pdf), 3);
    EXPECT_NE(PageText(pdf, 1).find("Row 1 "), std::string::npos);
    std::remove(pdf.c_str());

    // A range, corners in any order, prints alone.
    IQVSRange* range = nullptr;
    ASSERT_EQ(calcauto::CSAutoRange::Create(book, &other, {CSRange{1, 99, 1, 9}}, &range), S_OK);
    pdf = Print("printout-range.pdf", [&] { return range->PrintOut(Int(1), Bool(true), Missing()); });
    range->Release();
    EXPECT_EQ(PageCount(pdf), 3);
    const std::string first = PageText(pdf, 1);
    EXPECT_NE(first.find("Right 10"), std::string::npos) << first;
    EXPECT_EQ(first.find("Row "), std::string::npos) << first;
    std::remove(pdf.c_str());
    EXPECT_EQ(book->GetActiveSheet(), shown);
}
