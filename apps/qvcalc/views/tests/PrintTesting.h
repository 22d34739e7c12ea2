// Printing tests through the platform's PDF printer: a sheet window whose printer options are
// reset around each test, rows to fill pages with, a print into a file the print-to-file prompt
// is told, and pdfinfo and pdftotext to read the result.
#pragma once

#include "apps/qvcalc/model/print/PrintViewOptions.h"
#include "apps/qvcalc/views/tests/ViewTesting.h"
#include "platform/user/TestInput.h"
#include "platform/win/Utf.h"

#include <cstdio>
#include <regex>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace printtest {

inline std::string Output(const std::string& cmd)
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

// The size of each of the first 50 pages, in points.
inline std::vector<std::pair<int, int>> PageSizes(const std::string& pdf)
{
    const std::string info = Output("/usr/bin/pdfinfo -f 1 -l 50 '" + pdf + "'");
    std::vector<std::pair<int, int>> sizes;
    const std::regex size(R"(Page\s+\d+ size:\s+([0-9.]+) x ([0-9.]+) pts)");
    for (std::sregex_iterator it(info.begin(), info.end(), size), end; it != end; ++it)
        sizes.emplace_back(int(std::stod((*it)[1]) + 0.5), int(std::stod((*it)[2]) + 0.5));
    return sizes;
}

inline std::string PageText(const std::string& pdf, int page)
{
    const std::string n = std::to_string(page);
    return Output("/usr/bin/pdftotext -layout -f " + n + " -l " + n + " '" + pdf + "' -");
}

inline bool HavePoppler() { return access("/usr/bin/pdfinfo", X_OK) == 0 && access("/usr/bin/pdftotext", X_OK) == 0; }

class PrintingTest : public viewtest::ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        CSPrinterOptions::Get().Reset();
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        CSPrinterOptions::Get().Reset();
        ViewTest::TearDown();
    }
    // "Row 1" ... in column A (and "Right 1" ... in column B when asked); 30 rows fill a
    // portrait A4 page.
    static void FillRows(CSDoc& s, int rows, bool rightColumn = false)
    {
        for (int r = 0; r < rows; ++r) {
            s.SetCellText(0, r, u"Row " + qvwin::FromUtf8(std::to_string(r + 1)));
            if (rightColumn)
                s.SetCellText(1, r, u"Right " + qvwin::FromUtf8(std::to_string(r + 1)));
        }
    }
    // Runs the print with the print-to-file prompt answered (after the dialog entries given);
    // the PDF's path.
    template <class Send>
    std::string PrintToFile(const std::string& name, Send send, std::vector<HeadlessAnswer> before = {})
    {
        const std::string pdf = TempPath(name);
        std::remove(pdf.c_str());
        before.push_back({u"Print to File", IDOK, {{0, qvwin::FromUtf8(pdf)}}});
        HeadlessScriptSetForTesting(std::move(before));
        send();
        HeadlessScriptSetForTesting({});
        return pdf;
    }
};

} // namespace printtest
