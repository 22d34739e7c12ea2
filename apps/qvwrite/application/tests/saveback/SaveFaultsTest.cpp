// The word processor's saves of each format it writes (.docx, .rtf, .html, .txt and its own),
// failed at each of their steps and made on a full disk and in a folder that cannot be written:
// the user's file stays as it was, with nothing left beside it.
#include "libs/qvcore/tests/SaveFaults.h"

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* const kFormats[] = {"docx", "rtf", "html", "txt", "qzw"};

class WriteSaveFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("qvwrite-save-faults-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "seed");
        std::ofstream(dir / "seed" / "seed.txt", std::ios::binary) << "A letter to keep\r\nIts second line\r\n";
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // A file of the format in a folder of its own, saved from the seed through Save As.
    fs::path Made(const std::string& ext)
    {
        const fs::path file = dir / ext / ("letter." + ext);
        fs::create_directories(file.parent_path());
        const qvtest::ProgramRun run =
            qvtest::SaveBack("qvwrite", {"seed.txt", file.string()}, dir / "seed", qvtest::Profile(dir / "profile"));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(fs::exists(file)) << run.err;
        return file;
    }
    fs::path dir;
};

TEST_F(WriteSaveFaults, EachFailedStepKeepsTheFile)
{
    for (const char* ext : kFormats)
        qvtest::EachFailedStepKeepsTheFile("qvwrite", Made(ext), dir / "profile");
}

TEST_F(WriteSaveFaults, AFullDiskAndAFolderThatCannotBeWrittenKeepTheFile)
{
    if (!qvtest::CanMakeSmallFileSystem(dir))
        GTEST_SKIP() << "no small file system can be made here (unshare or mount is refused)";
    for (const char* ext : kFormats) {
        SCOPED_TRACE(ext);
        const fs::path file = Made(ext);
        qvtest::ExpectSmallDiskKeepsTheFile(
            qvtest::SaveOnSmallDisk("qvwrite", file, dir / (std::string("disk-") + ext), qvtest::Profile(dir / "profile")),
            file.filename().string());
    }
}

} // namespace
