// Opening workbooks through the Open dialog on a display: the dialog comes up with the native
// workbook's entry chosen, the user types the name of a workbook of another kind and presses
// Enter; the workbook opens with its cells.
#include "apps/qvcalc/application/tests/DisplaySupport.h"

#include <gtest/gtest.h>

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

} // namespace
