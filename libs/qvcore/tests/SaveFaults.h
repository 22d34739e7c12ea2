// A save that cannot finish leaves the user's file as it was and nothing beside it: each step of
// the save (a write, a flush, a rename of the file layer; the package's and the compound file's
// own steps) failed in turn through the save tool's fault hooks, then a real full disk and a
// folder that cannot be written, on a small file system of the test's own (skipped where one
// cannot be made). Shared by the programs' save tests: each makes a file of every format it
// saves and hands it here.
#pragma once

#include "libs/qvcore/tests/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace qvtest {

constexpr int kSaveLimitSeconds = 120;

// The folder's files and their bytes, to compare before and after a save.
inline std::string FolderState(const std::filesystem::path& folder)
{
    std::string out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // The run's own output files.
        if (it->path().filename() == ".run.out" || it->path().filename() == ".run.err")
            continue;
        out += it->path().lexically_relative(folder).string();
        if (it->is_regular_file())
            out += " " + std::to_string(std::hash<std::string>{}(ReadAll(it->path()))) + " mode " +
                   std::to_string(int(it->status().permissions()));
        out += "\n";
    }
    return out;
}

// Runs the program's save tool (build/bin/<program>_save_back) in the file's folder.
inline ProgramRun SaveBack(const std::string& program, const std::vector<std::string>& args,
                           const std::filesystem::path& folder, const Profile& profile)
{
    return RunProgram(std::string(QV_BIN_DIR) + "/" + program + "_save_back", args, folder, profile, kSaveLimitSeconds);
}

// Every step of the file's save in place failed in turn, in every layer: each failed save says
// so (status 3 and a message), leaves the file's bytes and the folder as they were; past the
// last step the save succeeds and the file keeps its permissions. At least one layer's step is
// one the save takes.
inline void EachFailedStepKeepsTheFile(const std::string& program, const std::filesystem::path& file,
                                       const std::filesystem::path& profileFolder)
{
    const std::filesystem::path folder = file.parent_path();
    const std::string name = file.filename().string();
    // The user's file may be read by others: every save keeps it so.
    std::filesystem::permissions(file, std::filesystem::perms(0644));
    std::string before = FolderState(folder);
    int failures = 0;
    for (const char* layer : {"file", "package", "storage", "registry"}) {
        // The package's steps count from 0; the others from 1. A step whose failure the save
        // gets over (a commit written again whole later) saves the file: that is the state to
        // keep from then on. Four saves in a row past the last step end the layer.
        for (int n = std::string(layer) == "package" ? 0 : 1, saved = 0; n < 400 && saved < 4; ++n) {
            SCOPED_TRACE(name + ": " + layer + " step " + std::to_string(n));
            const ProgramRun run = SaveBack(program, {name, "--fail", layer, std::to_string(n)}, folder, Profile(profileFolder));
            ASSERT_FALSE(run.timedOut);
            if (run.status == 0) {
                ++saved;
                EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0644)) << "its permissions";
                before = FolderState(folder);
                continue;
            }
            saved = 0;
            ++failures;
            EXPECT_EQ(run.status, 3) << run.err;
            EXPECT_NE(run.err.find("was not saved"), std::string::npos) << run.err;
            EXPECT_EQ(FolderState(folder), before) << run.err;
            if (::testing::Test::HasFailure())
                return;
        }
    }
    EXPECT_GT(failures, 0) << name << ": no fault hook reached the save";
}

// Whether a small file system of the test's own can be made (a tmpfs in a user and mount
// namespace of its own, which needs neither root nor a loop device).
inline bool CanMakeSmallFileSystem(const std::filesystem::path& folder)
{
    if (!HaveProgram("/usr/bin/unshare") || !HaveProgram("/usr/bin/mount"))
        return false;
    std::filesystem::create_directories(folder / "probe");
    const std::string probe = "/usr/bin/unshare -rm /bin/sh -c '/usr/bin/mount -t tmpfs -o size=64k none \"" +
                              (folder / "probe").string() + "\"' >/dev/null 2>&1";
    const bool ok = std::system(probe.c_str()) == 0;
    std::filesystem::remove_all(folder / "probe");
    return ok;
}

struct SmallDiskResult {
    int fullStatus = -1, readOnlyStatus = -1;
    bool fullKept = false, readOnlyKept = false;
    std::string fullListing, readOnlyListing, said;
};

// Saves the file in place on a small file system: once filled up to the last byte, once mounted
// read-only (a folder that cannot be written). The tool runs inside the namespace that holds the
// file system; what it said and the file's state come back through files beside the profile.
inline SmallDiskResult SaveOnSmallDisk(const std::string& program, const std::filesystem::path& file,
                                       const std::filesystem::path& work, const Profile& profile)
{
    const std::filesystem::path fs = work / "small", out = work / "report";
    std::filesystem::create_directories(fs);
    std::filesystem::create_directories(out);
    const std::string name = file.filename().string();
    const std::uintmax_t size = std::filesystem::file_size(file);
    std::string env;
    for (const std::string& e : profile.Environment())
        env += " '" + e + "'";
    const std::string tool = std::string(QV_BIN_DIR) + "/" + program + "_save_back";
    const std::string q = "'", d = fs.string(), o = out.string(), f = (fs / name).string();
    const std::string script =
        "set -u; /usr/bin/mount -t tmpfs -o size=" + std::to_string(size / 1024 + 64) + "k none " + q + d + q + " || exit 9\n" +
        "cp " + q + file.string() + q + " " + q + f + q + "\n" +
        "/usr/bin/dd if=/dev/zero of=" + q + d + "/filler" + q + " bs=1024 2>/dev/null\n" +
        "/usr/bin/dd if=/dev/zero of=" + q + d + "/filler2" + q + " bs=1 2>/dev/null\n" +
        "cd " + q + d + q + " && /usr/bin/env -i" + env + " " + q + tool + q + " " + q + name + q + " 2>>" + q + o +
        "/said" + q + "; echo $? > " + q + o + "/full" + q + "\n" +
        "/usr/bin/cmp -s " + q + f + q + " " + q + file.string() + q + " && echo kept > " + q + o + "/fullkept" + q + "\n" +
        "ls -A " + q + d + q + " > " + q + o + "/fulllisting" + q + "\n" +
        "rm -f " + q + d + "/filler" + q + " " + q + d + "/filler2" + q + "\n" +
        "/usr/bin/mount -o remount,ro " + q + d + q + " || exit 9\n" +
        "cd " + q + d + q + " && /usr/bin/env -i" + env + " " + q + tool + q + " " + q + name + q + " 2>>" + q + o +
        "/said" + q + "; echo $? > " + q + o + "/ro" + q + "\n" +
        "/usr/bin/cmp -s " + q + f + q + " " + q + file.string() + q + " && echo kept > " + q + o + "/rokept" + q + "\n" +
        "ls -A " + q + d + q + " > " + q + o + "/rolisting" + q + "\n";
    std::ofstream(work / "small.sh") << script;
    SmallDiskResult r;
    if (std::system(("/usr/bin/unshare -rm /bin/sh '" + (work / "small.sh").string() + "'").c_str()) != 0)
        return r;
    auto number = [&](const char* n) {
        const std::string t = ReadAll(out / n);
        return t.empty() ? -1 : std::atoi(t.c_str());
    };
    r.fullStatus = number("full");
    r.readOnlyStatus = number("ro");
    r.fullKept = std::filesystem::exists(out / "fullkept");
    r.readOnlyKept = std::filesystem::exists(out / "rokept");
    r.fullListing = ReadAll(out / "fulllisting");
    r.readOnlyListing = ReadAll(out / "rolisting");
    r.said = ReadAll(out / "said");
    return r;
}

// The checks of a save on the small disk: both saves fail, say so and keep the file as it was,
// with nothing left beside it (the filler files aside on the full disk).
inline std::vector<std::string> SortedLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

inline void ExpectSmallDiskKeepsTheFile(const SmallDiskResult& r, const std::string& name)
{
    EXPECT_EQ(r.fullStatus, 3) << r.said;
    EXPECT_TRUE(r.fullKept) << r.said;
    EXPECT_EQ(SortedLines(r.fullListing), SortedLines("filler\nfiller2\n" + name + "\n")) << r.said;
    EXPECT_EQ(r.readOnlyStatus, 3) << r.said;
    EXPECT_TRUE(r.readOnlyKept) << r.said;
    EXPECT_EQ(SortedLines(r.readOnlyListing), SortedLines(name + "\n")) << r.said;
    EXPECT_NE(r.said.find("was not saved"), std::string::npos) << r.said;
}

} // namespace qvtest
