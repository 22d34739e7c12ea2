// A user's first minutes with the spreadsheet, on an X display: start on a workbook, go to its
// end, type a word with accents, make it bold from the ribbon and give it a fill in Format Cells,
// save, close, open the saved file again, and the peer (openpyxl) finds the edits in it.
#include "apps/qvcalc/application/tests/DisplaySupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace fs = std::filesystem;
using namespace qvtest;
using qvcalctest::CalcOnDisplay;

namespace {

// On the ribbon's Home tab of a 1600 by 1000 screen: Bold, and Format's main part.
constexpr int kBold[] = {186, 124}, kFormatMain[] = {1349, 132};
// Within Format Cells: the Fill tab, the grid's red, OK.
constexpr int kFillTab[] = {236, 33}, kRed[] = {57, 213}, kOk[] = {247, 336}; // red: the standard colours' row

// Save As through the file dialog with a typed name; switched off, the test saves in place.
constexpr bool kSaveAsThroughTheFileDialog = true;

const char* const kWord = "Café crème";

class FirstMinutes : public CalcOnDisplay {
protected:
    // The steps on the workbook already made at book(); the file the edits were saved in.
    void Run(fs::path& saved)
    {
        ASSERT_TRUE(HaveProgram("/usr/bin/setxkbmap")) << "Debian's x11-xkb-utils";
        ASSERT_TRUE(Open(book()));
        // Accented letters on keys of their own (xdotool's keys remapped for a moment are lost),
        // set while the program holds the server (the last client leaving resets its keyboard);
        // the keyboard's change reaches the program before the keys typed after it.
        bool ok = false;
        run({"/usr/bin/setxkbmap", "fr"}, display(), ok);
        ASSERT_TRUE(ok);
        Settled();
        // The row after the last one in use, first column.
        ASSERT_TRUE(Keys({"ctrl+End", "Down", "Home"}));
        ASSERT_TRUE(Type(kWord));
        ASSERT_TRUE(Keys({"Return", "Up"}));
        ASSERT_TRUE(Click(kBold));
        ASSERT_TRUE(Click(kFormatMain));
        const uint32_t dialog = waitForWindow(display(), "^Format Cells$");
        ASSERT_NE(dialog, 0u) << "Format Cells did not open";
        Shown place;
        ASSERT_TRUE(Geometry(dialog, place));
        for (const int* at : {kFillTab, kRed, kOk})
            ASSERT_TRUE(ClickAt(place.x + at[0], place.y + at[1]));
        ASSERT_TRUE(waitForNoWindow(display(), "^Format Cells$"));
        if (kSaveAsThroughTheFileDialog) {
            saved = book().parent_path() / "renamed.xlsx";
            ASSERT_TRUE(Keys({"F12"}));
            ASSERT_NE(waitForWindow(display(), "^Save As$"), 0u);
            ASSERT_TRUE(Type(saved.string()));
            ASSERT_TRUE(Keys({"Return"}));
            ASSERT_TRUE(waitForNoWindow(display(), "^Save As$"));
        } else {
            saved = book();
            ASSERT_TRUE(Keys({"ctrl+s"}));
        }
        Close();
        // Opened again: the program takes its own file back.
        ASSERT_TRUE(Open(saved));
        Settled();
        Close();
    }
    // The edited cell as the peer reads the saved file.
    void Check(const fs::path& saved)
    {
        std::map<std::string, std::string> facts;
        ASSERT_TRUE(PeerOn(saved,
                           "import sys, openpyxl\n"
                           "s = openpyxl.load_workbook(sys.argv[1]).active\n"
                           "cells = [c for row in s.iter_rows() for c in row if c.value == 'Caf\\u00e9 cr\\u00e8me']\n"
                           "print('found', len(cells))\n"
                           "c = cells[0] if cells else None\n"
                           "print('bold', c.font.b if c else None)\n"
                           "print('fill', (c.fill.fgColor.rgb or '')[-6:].upper() if c else None)\n"
                           "print('last', c.row == s.max_row if c else None)\n",
                           facts));
        EXPECT_EQ(facts["found"], "1");
        EXPECT_EQ(facts["bold"], "True");
        EXPECT_EQ(facts["fill"], "FF0000");
        EXPECT_EQ(facts["last"], "True") << "typed after the last row";
    }
};

TEST_F(FirstMinutes, AWorkbookOfTheirOwnTakesTheEditsThroughSaveAndReopen)
{
    ASSERT_TRUE(RunPython("import sys, openpyxl\n"
                          "b = openpyxl.Workbook()\n"
                          "s = b.active\n"
                          "s.append(['Item', 'Amount'])\n"
                          "for i in range(60):\n"
                          "    s.append(['item %d' % i, i * 1.5])\n"
                          "b.save(sys.argv[1])\n",
                          {book().string()}));
    fs::path saved;
    Run(saved);
    if (HasFatalFailure())
        return;
    Check(saved);
}

TEST_F(FirstMinutes, AWorkbookFromTheCorpusTakesTheEditsThroughSaveAndReopen)
{
    const fs::path source = fs::path(QV_CORPUS_DIR) / "xlsx" / "poi-spreadsheet_testSharedFormulasRangeSetBlankBug.xlsx";
    if (!fs::exists(source))
        GTEST_SKIP() << source << " is not there (the corpus beside the checkout)";
    fs::copy_file(source, book(), fs::copy_options::overwrite_existing);
    // The corpus is read-only; the user's copy is theirs to write.
    fs::permissions(book(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
    fs::path saved;
    Run(saved);
    if (HasFatalFailure())
        return;
    Check(saved);
}

} // namespace
