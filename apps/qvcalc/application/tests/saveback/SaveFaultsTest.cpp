// The spreadsheet's saves of each format it writes (.xlsx, .xls, .csv and its own),
// failed at each of their steps and made on a full disk and in a folder that cannot be written:
// the user's file stays as it was, with nothing left beside it.
#include "libs/qvcore/tests/SaveFaults.h"

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* const kFormats[] = {"xlsx", "xls", "csv", "qzs"};

class CalcSaveFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("qvcalc-save-faults-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "seed");
        std::ofstream(dir / "seed" / "seed.csv", std::ios::binary) << "Item,Amount\r\nApples,1234.5\r\nPears,17\r\n";
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // A file of the format in a folder of its own, saved from the seed through Save As.
    fs::path Made(const std::string& ext)
    {
        const fs::path file = dir / ext / ("book." + ext);
        fs::create_directories(file.parent_path());
        const qvtest::ProgramRun run =
            qvtest::SaveBack("qvcalc", {"seed.csv", file.string()}, dir / "seed", qvtest::Profile(dir / "profile"));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(fs::exists(file)) << run.err;
        return file;
    }
    fs::path dir;
};

TEST_F(CalcSaveFaults, EachFailedStepKeepsTheFile)
{
    for (const char* ext : kFormats)
        qvtest::EachFailedStepKeepsTheFile("qvcalc", Made(ext), dir / "profile");
}

TEST_F(CalcSaveFaults, AFullDiskAndAFolderThatCannotBeWrittenKeepTheFile)
{
    if (!qvtest::CanMakeSmallFileSystem(dir))
        GTEST_SKIP() << "no small file system can be made here (unshare or mount is refused)";
    for (const char* ext : kFormats) {
        SCOPED_TRACE(ext);
        const fs::path file = Made(ext);
        qvtest::ExpectSmallDiskKeepsTheFile(
            qvtest::SaveOnSmallDisk("qvcalc", file, dir / (std::string("disk-") + ext), qvtest::Profile(dir / "profile")),
            file.filename().string());
    }
}

} // namespace
