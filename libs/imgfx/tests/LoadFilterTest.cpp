/*
 * Checks load_filter on text files with keys, on the %RGB form and on plugin binaries with fields
 * at fixed offsets. The fixture's load writes the bytes to a temporary file, runs load_filter into
 * the shared data record and returns its result, with stderr handed over on request. Since data
 * outlives a load, tests either clear it between files or leave old contents there to see which
 * fields a load touches.
 */
#include "libs/imgfx/FilterRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct LoadFilter : testing::Test {
    // The test's name keeps tests that run at once in separate processes out of each other's
    // directory.
    fs::path dir = fs::temp_directory_path() / ("imgfx_load_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    _filter_data data;

    void SetUp() override
    {
        fs::create_directories(dir);
        std::memset(&data, 0, sizeof data);
    }
    void TearDown() override { fs::remove_all(dir); }

    int32_t load(const std::string& bytes, std::string* err = nullptr)
    {
        fs::path p = dir / "filter";
        // The temporary stream closes at the end of this statement, so the bytes are written
        // before load_filter opens the file. Binary mode keeps the line ends as given.
        std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        testing::internal::CaptureStderr();
        int32_t r = load_filter(p.c_str(), &data);
        std::string e = testing::internal::GetCapturedStderr();
        if (err)
            *err = e;
        return r;
    }
};

TEST_F(LoadFilter, ReadsTheKeysOfATextFile)
{
    // Preset to 1 so that the test sees the loader clear the entries that have no val line.
    for (int n = 0; n < 8; ++n)
        data.ctl_used[n] = 1;
    // The second R replaces the first, lines end in a carriage return, a line feed or both, and
    // the space before G is skipped. val[[5] still means 5, while val[9] and the unknown key are
    // ignored without failing the load.
    std::string text = "Category: Distort\r\n\r\nval[0]: 128\nR: r\nR: src(x+ctl(0)/8,y,z)\n\n G: g\rB: b\nA: a  \n"
                       "Author:Someone\nCopyright : me\nval[3]: 200\nval[[5]: -7\nunknown: 1\nval[9]: 77\n";
    EXPECT_EQ(load(text), 1);
    EXPECT_STREQ(data.category, "Distort");
    EXPECT_STREQ(data.author, "Someone");
    EXPECT_STREQ(data.copyright, "me");
    EXPECT_STREQ(data.formula[0], "src(x+ctl(0)/8,y,z)");
    EXPECT_STREQ(data.formula[1], "g");
    EXPECT_STREQ(data.formula[2], "b");
    EXPECT_STREQ(data.formula[3], "a  ") << "trailing spaces belong to the value";
    const int32_t used[8] = {1, 0, 0, 1, 0, 1, 0, 0};
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(data.ctl_used[n], used[n]) << n;
    EXPECT_EQ(data.val[0], 128);
    EXPECT_EQ(data.val[3], 200);
    EXPECT_EQ(data.val[5], -7);
}

TEST_F(LoadFilter, TextFileEdgeCases)
{
    // A val with no number after it sets val[0], as the last two cases show.
    struct Case {
        const char* text;
        const char* category;
        int32_t val0;
    } cases[] = {
        {"Category:Art", "Art", 0},
        {"Category : Art", "Art", 0},
        {"Category\tArt", "", 0}, // the key runs to the first space or colon
        {"Category: x\nval: 100", "x", 100},
        {"Category: x\nval[]: 5", "x", 5},
    };
    for (const auto& c : cases) {
        std::memset(&data, 0, sizeof data);
        EXPECT_EQ(load(c.text), 1) << c.text;
        EXPECT_STREQ(data.category, c.category) << c.text;
        EXPECT_EQ(data.val[0], c.val0) << c.text;
    }
}

TEST_F(LoadFilter, CutsLongValuesToTheirFields)
{
    // The values are cut to 79 and 1023 characters, leaving room for a terminator. The rest of the
    // long line is skipped, so the G line is still read.
    std::string text = "Category: " + std::string(200, 'c') + "\nR: " + std::string(20000, '1') + "\nG: g\n";
    EXPECT_EQ(load(text), 1);
    EXPECT_EQ(std::string(data.category), std::string(79, 'c'));
    EXPECT_EQ(std::string(data.formula[0]), std::string(1023, '1'));
    EXPECT_STREQ(data.formula[1], "g");
}

TEST_F(LoadFilter, ReadsAnAfsFile)
{
    // Eight numbers come first, one to a line. An empty line ends a formula, and a single return
    // inside it is dropped, so the first becomes src(x,y,z).
    EXPECT_EQ(load("%RGB-1.0\r1\r2\r3\r4\r5\r6\r7\r255\rsrc(x,y,\rz)\r\rg\r\rb\r\ra\r\r"), 1);
    for (int n = 0; n < 7; ++n)
        EXPECT_EQ(data.val[n], n + 1);
    EXPECT_EQ(data.val[7], 255);
    EXPECT_STREQ(data.formula[0], "src(x,y,z)");
    EXPECT_STREQ(data.formula[3], "a");
    EXPECT_STREQ(data.category, "AFS");
    EXPECT_STREQ(data.copyright, "unknown");
    EXPECT_STREQ(data.author, "unknown");

    std::memset(&data, 0, sizeof data);
    EXPECT_EQ(load("%RGB-1.0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\nr\r\n\r\ng\r\n\r\nb\r\n\r\na\r\n\r\n"), 1)
        << "line feeds after the carriage returns";
    EXPECT_STREQ(data.formula[2], "b");
}

TEST_F(LoadFilter, AnAfsFileCutShortKeepsWhatWasRead)
{
    // The last text lacks just the final empty line: its fourth formula is stored, yet the result
    // is 0. The checks after the loop see this text's data.
    for (const char* text : {"%RGB", "%RGB\r1\r2\r", "%RGB\r1\r2\r3\r4\r5\r6\r7\r8\rr\r\rg", "%RGB\r1\r2\r3\r4\r5\r6\r7\r8\rr\r\rg\r\rb\r\ra\r"}) {
        std::memset(&data, 0, sizeof data);
        EXPECT_EQ(load(text), 0) << text;
        EXPECT_STREQ(data.category, "AFS");
        EXPECT_STREQ(data.author, "unknown");
    }
    EXPECT_STREQ(data.formula[0], "r");
    EXPECT_STREQ(data.formula[3], "a");
    EXPECT_EQ(data.val[7], 8);
}

// Byte offsets of the fields in one plugin layout; name marks failures and ends the category text.
struct Layout {
    char name;
    size_t signature;
    bool espresso;
    size_t values, used, category, copyright, author, labels, expressions;
};

std::string plugin(const Layout& l)
{
    // Long enough for four formulas of 1024 bytes and for the mark at 52314. The replacements
    // below keep lengths equal, as a change would shift the fields behind them.
    std::string f(std::max<size_t>(l.expressions + 4096, 52400), '\0');
    f.replace(0, 2, "MZ");
    f.replace(l.signature, 14, "Filter Factory");
    if (l.espresso)
        f.replace(52314, 8, "ESPRESSO");
    for (size_t n = 0; n < 8; ++n) {
        f[l.values + 4 * n] = char(10 * n + 1);
        // If the whole integer were read, item 1 would be 267 in place of 11.
        f[l.values + 4 * n + 1] = 1; // only the first byte of an item counts
        // The 3 shows that a nonzero entry is stored as 1.
        f[l.used + 4 * n] = char(n % 2 ? 0 : 3);
    }
    f.replace(l.category, 4, std::string("Cat") + l.name);
    f.replace(l.copyright, 200, std::string(200, 'c'));
    f.replace(l.author, 6, "Author");
    for (size_t k = 0; k < 4; ++k)
        f.replace(l.labels + 256 * k, 100, std::string(100, char('A' + k)));
    const char* expr[4] = {"r", "g", "b", "a"};
    for (size_t z = 0; z < 4; ++z)
        f.replace(l.expressions + 1024 * z, 1, expr[z]);
    return f;
}

// A and B share a signature offset and differ by the ESPRESSO mark. Spacing differs too, with 64
// bytes from values to used in A but 36 in B, so one layout's offsets can't be shifted to give
// another's.
const Layout kLayouts[] = {
    {'A', 28208, true, 31260, 31324, 31356, 31868, 32124, 32380, 35452},
    {'B', 28208, false, 31212, 31248, 31308, 31820, 32076, 32332, 35404},
    {'C', 21024, false, 24092, 24156, 24188, 24700, 24956, 25212, 28284},
    {'D', 27696, false, 30684, 30748, 30780, 31292, 31548, 31804, 34876},
};

TEST_F(LoadFilter, ReadsTheFourPluginLayouts)
{
    for (const auto& l : kLayouts) {
        std::memset(&data, 0, sizeof data);
        EXPECT_EQ(load(plugin(l)), 1) << l.name;
        EXPECT_EQ(std::string(data.category), std::string("Cat") + l.name);
        EXPECT_EQ(std::string(data.copyright), std::string(79, 'c')) << l.name;
        EXPECT_STREQ(data.author, "Author");
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(std::string(data.map_label[k]), std::string(59, char('A' + k))) << l.name;
        EXPECT_STREQ(data.formula[0], "r");
        EXPECT_STREQ(data.formula[3], "a");
        for (int n = 0; n < 8; ++n) {
            EXPECT_EQ(data.val[n], 10 * n + 1) << l.name << n;
            EXPECT_EQ(data.ctl_used[n], n % 2 ? 0 : 1) << l.name << n;
        }
    }
}

TEST_F(LoadFilter, APluginShorterThanItsLayoutKeepsTheRest)
{
    std::string f = plugin(kLayouts[2]);
    // Three bytes of the author remain and are copied without a terminator, so the old abc stays
    // behind Aut. The result is still 1, unlike that of an AFS file cut short.
    f.resize(kLayouts[2].author + 3); // ends inside the author
    std::strcpy(data.formula[0], "old");
    std::strcpy(data.author, "xyzabc");
    EXPECT_EQ(load(f), 1);
    EXPECT_STREQ(data.category, "CatC");
    EXPECT_STREQ(data.author, "Autabc");
    EXPECT_STREQ(data.formula[0], "old");
    EXPECT_EQ(data.val[7], 71);
}

TEST_F(LoadFilter, RefusesUnknownAndMissingFiles)
{
    std::string err;
    std::strcpy(data.category, "kept");
    // 30002 bytes reach past the signature offsets in kLayouts, so the missing signature causes
    // the refusal, not the length.
    EXPECT_EQ(load(std::string("MZ") + std::string(30000, '\0'), &err), 0);
    EXPECT_NE(err.find("is Win95 binary, not a FF-filter\n"), std::string::npos);
    EXPECT_EQ(load("hello", &err), 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(load("", &err), 0);
    // load would create the file, so load_filter is called directly here.
    testing::internal::CaptureStderr();
    EXPECT_EQ(load_filter((dir / "missing").c_str(), &data), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "unable to open " + (dir / "missing").string() + " !\n");
    EXPECT_STREQ(data.category, "kept");
}

} // namespace
