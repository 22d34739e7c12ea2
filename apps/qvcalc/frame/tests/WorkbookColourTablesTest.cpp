// A workbook's colour tables: their sizes, the palette beside xlrd's colours of a BIFF8 file
// without a palette of its own, the composites' tints, and one scheme for every workbook.
#include "apps/qvcalc/frame/WorkbookColourTables.h"

#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <unistd.h>

namespace {

std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

std::string Hex(COLORREF c)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

} // namespace

TEST(WorkbookColourTables, BuildFillsEveryListAndDestroyEmptiesThem)
{
    CSWorkbookColourTables tables;
    BuildWorkbookColourTables(tables);
    ASSERT_EQ(tables.paletteCount, 66);
    ASSERT_EQ(tables.indexedColours.size(), 66u);
    EXPECT_EQ(tables.systemColours.size(), 30u);
    ASSERT_EQ(tables.compositeColours.size(), 60u);
    for (int i : {0, 8})
        EXPECT_EQ(tables.palette[size_t(i)], RGB(0, 0, 0)) << i;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(tables.palette[size_t(i)], tables.palette[size_t(i + 8)]) << i;
    EXPECT_EQ(tables.palette[64], GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(tables.palette[65], GetSysColor(COLOR_BACKGROUND));
    EXPECT_EQ(tables.indexedColours[23]->GetIndex(), 23);
    EXPECT_EQ(tables.indexedColours[23]->GetColor(), RGB(0x80, 0x80, 0x80));

    const struct {
        int index;
        const char* rgb; // red first
    } composites[] = {
        {0, "FFFFFF"},  {1, "000000"},  {4, "4F81BD"},  {9, "F79646"},
        {10, "F2F2F2"}, // white 5 % darker
        {11, "7F7F7F"}, // black 50 % lighter
        {50, "7F7F7F"}, // white 50 % darker
        {51, "0C0C0C"}, // black 5 % lighter
    };
    for (const auto& c : composites)
        EXPECT_EQ(Hex(tables.compositeColours[size_t(c.index)]->GetColor()), c.rgb) << c.index;

    CSWorkbookColourTables other;
    BuildWorkbookColourTables(other);
    EXPECT_EQ(other.scheme, tables.scheme) << "one scheme for the program";
    EXPECT_EQ(tables.scheme->GetName(), u"Default app scheme");
    DestroyWorkbookColourTables(other);
    EXPECT_TRUE(other.indexedColours.empty() && other.compositeColours.empty() && other.systemColours.empty());
    EXPECT_TRUE(other.palette.empty());
    EXPECT_EQ(other.paletteCount, 0);
    EXPECT_EQ(Hex(tables.compositeColours[4]->GetColor()), "4F81BD") << "the scheme outlives a workbook's tables";
    DestroyWorkbookColourTables(tables);
}

TEST(WorkbookColourTables, PaletteEqualsXlrdsColoursOfABiff8FileWithoutAPalette)
{
    if (access("/usr/bin/python3", X_OK) != 0 ||
        Shell("/usr/bin/python3 -c 'import xlrd, xlwt' 2>/dev/null && echo ok") != "ok\n")
        GTEST_SKIP() << "no python3-xlrd and python3-xlwt";
    const std::string out = Shell("/usr/bin/python3 -c \""
                                  "import io, xlrd, xlwt\n"
                                  "w = xlwt.Workbook(); w.add_sheet('a').write(0, 0, 1)\n"
                                  "f = io.BytesIO(); w.save(f)\n"
                                  "b = xlrd.open_workbook(file_contents=f.getvalue(), formatting_info=True)\n"
                                  "assert not b.palette_record\n"
                                  "print(' '.join('%02X%02X%02X' % b.colour_map[i] for i in range(8, 64)))\n"
                                  "\" 2>&1");
    std::vector<COLORREF> palette;
    ASSERT_EQ(FillDefaultWorkbookPalette(palette), 66);
    std::string ours;
    for (int i = 8; i < 64; ++i)
        ours += (i > 8 ? " " : "") + Hex(palette[size_t(i)]);
    EXPECT_EQ(out, ours + "\n");
}
