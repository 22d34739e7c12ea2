// The per-user files written at every exit (the global settings and the global macros): a file
// that would get the same content is left as it is (content, time and inode), and a changed
// one is written.
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/app/Settings.h"
#include "libs/qvcore/seams/Seams.h"
#include "platform/mfc/Archive.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

namespace {

// The data folder inside a folder of the test's own, for one test.
class DataFolder {
public:
    DataFolder()
    {
        const char* old = std::getenv("XDG_DATA_HOME");
        m_had = old != nullptr;
        m_old = old ? old : "";
        ::setenv("XDG_DATA_HOME", m_config.file("data").c_str(), 1);
    }
    ~DataFolder()
    {
        if (m_had)
            ::setenv("XDG_DATA_HOME", m_old.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    std::string folder() const { return m_config.file("data") + "/orvanta"; }

private:
    TempConfigDir m_config;
    bool m_had = false;
    std::string m_old;
};

struct FileState {
    ino_t inode = 0;
    timespec modified{};
};

FileState StateOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return {st.st_ino, st.st_mtim};
}

// An old time on the file: a write of any kind gives it the present one.
void Age(const std::string& path)
{
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0) << path;
}

size_t FilesIn(const std::string& folder)
{
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++n;
    }
    return n;
}

struct Case {
    const char* name;
    bool settings; // the global settings file, else the global macros file
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ExitFiles : public ::testing::TestWithParam<Case> {};

TEST_P(ExitFiles, AreWrittenOnlyWhenTheirContentChanges)
{
    const Case& c = GetParam();
    DataFolder data;
    auto& hooks = qvcore::seams::Get();
    const qvcore::seams::Hooks saved = hooks;
    std::string content = "first content";
    int writes = 0;
    auto writer = [&](CArchive& ar) {
        ++writes;
        ar.Write(content.data(), UINT(content.size()));
        return TRUE;
    };
    hooks.haveGlobalMacros = [] { return true; };
    (c.settings ? hooks.writeGlobalSettings : hooks.writeGlobalMacros) = writer;
    {
        CQVApp app;
        auto save = [&] { return c.settings ? app.SaveSettings() : app.SaveGlobalMacros(); };
        // The settings file is named after the program (ASCII here: the test's own name).
        const std::u16string program = app.GetPath().GetFileName().GetString();
        const std::string target = data.folder() + "/" +
                                   (c.settings ? std::string(program.begin(), program.end()) + ".qzd" : "GMACROS.QZD");

        ASSERT_TRUE(save());
        ASSERT_EQ(ReadBytes(target), content);
        Age(target);
        const FileState before = StateOf(target);
        const size_t files = FilesIn(data.folder());

        // The same content again: nothing is written, and no temporary file is left.
        ASSERT_TRUE(save());
        EXPECT_EQ(ReadBytes(target), content);
        const FileState same = StateOf(target);
        EXPECT_EQ(same.inode, before.inode);
        EXPECT_EQ(same.modified.tv_sec, before.modified.tv_sec);
        EXPECT_EQ(same.modified.tv_nsec, before.modified.tv_nsec);
        EXPECT_EQ(FilesIn(data.folder()), files);

        // A changed content, longer or shorter, is written.
        for (const char* next : {"changed content, longer than the first", "short"}) {
            content = next;
            ASSERT_TRUE(save());
            EXPECT_EQ(ReadBytes(target), content);
            EXPECT_NE(StateOf(target).modified.tv_sec, before.modified.tv_sec);
            Age(target);
        }
        // An empty content: written once, then found the same.
        content.clear();
        ASSERT_TRUE(save());
        EXPECT_EQ(ReadBytes(target), content);
        Age(target);
        const FileState empty = StateOf(target);
        ASSERT_TRUE(save());
        EXPECT_EQ(StateOf(target).modified.tv_sec, empty.modified.tv_sec);
        EXPECT_EQ(StateOf(target).inode, empty.inode);
        // A file that differs on the disk (edited by someone else) is written again.
        WriteBytes(target, "other bytes!!");
        ASSERT_TRUE(save());
        EXPECT_EQ(ReadBytes(target), content);
        EXPECT_EQ(FilesIn(data.folder()), files);
    }
    EXPECT_EQ(writes, 7); // the writer is asked every time
    hooks = saved;
}

INSTANTIATE_TEST_SUITE_P(Exit, ExitFiles,
                         ::testing::Values(Case{"GlobalSettings", true}, Case{"GlobalMacros", false}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
