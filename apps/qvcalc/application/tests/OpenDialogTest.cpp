// Opening workbooks through the Open dialog on a display: the dialog comes up with the native
// workbook's entry chosen, the user types the name of a workbook of another kind and presses
// Enter; the workbook opens with its cells.
#include "apps/qvcalc/application/tests/DisplaySupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace qvtest;
using qvcalctest::CalcOnDisplay;

namespace {

class OpenDialog : public CalcOnDisplay {};

TEST_F(OpenDialog, ANameOfAnotherTypeTypedWhileTheNativeEntryIsChosenOpens)
{
    const fs::path other = book().parent_path() / "sales figures.xlsx";
    ASSERT_TRUE(RunPython("import sys, openpyxl\n"
                          "b = openpyxl.Workbook()\n"
                          "b.active['A1'] = 'Opened through the dialog'\n"
                          "b.active['B2'] = 1234.5\n"
                          "b.save(sys.argv[1])\n",
                          {other.string()}));
    ASSERT_TRUE(Start("import sys, openpyxl\n"
                      "b = openpyxl.Workbook()\n"
                      "b.active['A1'] = 'first'\n"
                      "b.save(sys.argv[1])\n"));
    Settled();
    ASSERT_TRUE(Keys({"ctrl+o"}));
    const uint32_t open = waitForWindow(display(), "^Open$");
    ASSERT_NE(open, 0u) << "ctrl+o showed no Open dialog";
    ASSERT_TRUE(xdotool(display(), {"windowfocus", "--sync", std::to_string(open)}));
    ASSERT_TRUE(Type(other.string()));
    ASSERT_TRUE(Keys({"Return"}));
    ASSERT_TRUE(waitForNoWindow(display(), "^Open$")) << "the dialog stayed after Enter";
    EXPECT_NE(waitForWindow(display(), "sales figures\\.xlsx"), 0u) << "the workbook did not open";
    if (const char* folder = std::getenv("QV_DESK_SHOTS")) {
        bool ok = false;
        run({qvcalctest::kImport, "-window", "root", (fs::path(folder) / "calc-open-dialog.png").string()}, display(), ok);
    }
    Close();
}

// The same for an Excel 97-2003 workbook and a CSV text under long names with spaces and
// letters beyond ASCII: each opens with its cell instead of "the format is not known".
TEST_F(OpenDialog, AnXlsOrCsvNameTypedWhileTheNativeEntryIsChosenOpens)
{
    if (!HavePythonModules("xlwt"))
        GTEST_SKIP() << "/usr/bin/python3 has no xlwt module (python3-xlwt)";
    const fs::path folder = book().parent_path();
    const std::string xls = "\xc3\xbc" "bersicht der fr\xc3\xbc" "chte 2027.xls", csv = "gro\xc3\x9f" "e liste der preise.csv";
    ASSERT_TRUE(RunPython("import sys, xlwt\n"
                          "b = xlwt.Workbook()\n"
                          "b.add_sheet('Data').write(0, 0, 'from xlwt')\n"
                          "b.save(sys.argv[1])\n",
                          {(folder / xls).string()}));
    {
        std::ofstream out(folder / csv, std::ios::binary);
        out << "from,text\n1,2\n";
    }
    ASSERT_TRUE(Start("import sys, openpyxl\n"
                      "b = openpyxl.Workbook()\n"
                      "b.active['A1'] = 'first'\n"
                      "b.save(sys.argv[1])\n"));
    Settled();
    for (const std::string& name : {xls, csv}) {
        ASSERT_TRUE(Keys({"ctrl+o"}));
        const uint32_t open = waitForWindow(display(), "^Open$");
        ASSERT_NE(open, 0u) << "ctrl+o showed no Open dialog";
        ASSERT_TRUE(xdotool(display(), {"windowfocus", "--sync", std::to_string(open)}));
        ASSERT_TRUE(xdotool(display(), {"type", "--delay", "80", (folder / name).string()}));
        ASSERT_TRUE(Keys({"Return"}));
        ASSERT_TRUE(waitForNoWindow(display(), "^Open$")) << "the dialog stayed after Enter";
        const std::string shown = name.substr(name.size() - 8); // the name's end, its extension
        EXPECT_NE(waitForWindow(display(), shown), 0u) << name << " did not open";
    }
    EXPECT_EQ(Errors().find("not known"), std::string::npos) << Errors();
    Close();
}

} // namespace
