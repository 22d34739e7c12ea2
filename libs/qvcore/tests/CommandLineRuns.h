// The command lines a user types, run against a built program as processes of their own on a
// fresh profile: each ends within its limit, with its status, the words of its message (the
// file's name and the reason) and no PDF left where nothing was printed. Shared by the three
// programs' command-line tests; each gives its own document and another program's.
#pragma once

#include "libs/qvcore/tests/ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <vector>

namespace qvtest {

// A run that waits for a window nobody sees is killed after this and fails.
constexpr int kCommandLineLimitSeconds = 60;

struct CommandLineCase {
    std::string what;              // the case, for the failure's message
    std::vector<std::string> args;
    int status;
    std::vector<std::string> said = {}; // each on standard error (standard output for help)
    std::string pdf = "";               // a PDF that must be there afterwards ("" none)
    bool onStdout = false;
};

// Makes a named pipe, a socket and a folder in `folder` as documents of the extension.
inline void MakeSpecialFiles(const std::filesystem::path& folder, const std::string& ext)
{
    ::mkfifo((folder / ("pipe" + ext)).c_str(), 0600);
    // Bound by its name in the folder: the folder's whole path may be too long for a socket's.
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = "socket" + ext;
    std::copy(name.begin(), name.end(), address.sun_path);
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    EXPECT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << name;
    std::filesystem::current_path(here);
    ::close(s);
    std::filesystem::create_directories(folder / "Mes documents");
}

// The cases every program shares: `program` is its name, `document` a file of its own in the work
// folder that prints, `ext` its extension, `foreign` a file of another program's (`owner`).
inline std::vector<CommandLineCase> SharedCommandLineCases(const std::string& program, const std::string& document,
                                                           const std::string& ext, const std::string& foreign,
                                                           const std::string& owner)
{
    const std::string usage = "Usage: " + program + " /p FILE";
    return {
        {"no arguments", {}, 2, {usage, "Without a display " + program + " opens no window"}},
        {"--help", {"--help"}, 0, {usage, "It opens "}, "", true},
        {"-h", {"-h"}, 0, {usage}, "", true},
        {"/?", {"/?"}, 0, {usage}, "", true},
        {"--version", {"--version"}, 2, {"unknown switch \"--version\"", usage}},
        {"an unknown switch", {"/x"}, 2, {"unknown switch \"/x\"", usage}},
        {"--print FILE", {"--print", document}, 2, {"unknown switch \"--print\"", usage}},
        {"a file without /p", {document}, 2, {"\"" + document + "\" was not opened: without a display", usage}},
        {"/p alone", {"/p"}, 2, {"/p names no document to print", usage}},
        {"two documents", {"/p", document, "other" + ext}, 2,
         {program + " takes one document", "Not used: \"other" + ext + "\"", "nothing was printed"}},
        {"three documents", {"/p", document, "b" + ext, "c" + ext}, 2, {"Not used: \"b" + ext + "\", \"c" + ext + "\""}},
        {"a missing file", {"/p", "nope" + ext}, 1, {"\"nope" + ext + "\" was not printed: there is no such file or folder."}},
        {"a missing name without an extension", {"/p", "nope"}, 1, {"\"nope\" was not printed: there is no such file"}},
        {"a folder", {"/p", "Mes documents"}, 1, {"\"Mes documents\" was not printed: it is a folder"}},
        {"a named pipe", {"/p", "pipe" + ext}, 1, {"\"pipe" + ext + "\" was not printed: it is a named pipe (FIFO), not a file"}},
        {"a socket", {"/p", "socket" + ext}, 1, {"\"socket" + ext + "\" was not printed: it is a socket, not a file"}},
        {"a device", {"/p", "/dev/null"}, 1, {"\"/dev/null\" was not printed: it is a device, not a file"}},
        {"another program's file", {"/p", foreign}, 1, {"\"" + foreign + "\" was not printed: it is ", "open it with " + owner}},
        {"a missing name that is not UTF-8", {"/p", "caf\xE9" + ext}, 1, {"\"caf\\xE9" + ext + "\" was not printed: there is no such file"}},
        {"a name with spaces and accents", {"/p", "Lettre à Zoé" + ext}, 0, {}, "Lettre à Zoé" + ext + ".pdf"},
        {"a name that is not UTF-8", {"/p", "r\xE9sum\xE9" + ext}, 0, {}, "r\xE9sum\xE9" + ext + ".pdf"},
    };
}

// A zip archive of empty stored parts with these names: enough for a file's kind to show in its
// directory, without a real document behind it.
inline std::string ZipOfNames(const std::vector<std::string>& names)
{
    auto le = [](std::string& out, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += char((v >> (8 * i)) & 0xFF);
    };
    std::string local, central;
    for (const std::string& name : names) {
        const uint32_t offset = uint32_t(local.size());
        local += std::string("PK\x03\x04", 4);
        le(local, 20, 2), le(local, 0, 2), le(local, 0, 2), le(local, 0, 4), le(local, 0, 4);
        le(local, 0, 4), le(local, 0, 4), le(local, uint32_t(name.size()), 2), le(local, 0, 2);
        local += name;
        central += std::string("PK\x01\x02", 4);
        le(central, 20, 2), le(central, 20, 2), le(central, 0, 2), le(central, 0, 2), le(central, 0, 4);
        le(central, 0, 4), le(central, 0, 4), le(central, 0, 4), le(central, uint32_t(name.size()), 2);
        le(central, 0, 2), le(central, 0, 2), le(central, 0, 2), le(central, 0, 2), le(central, 0, 4);
        le(central, offset, 4);
        central += name;
    }
    std::string end("PK\x05\x06", 4);
    le(end, 0, 4), le(end, uint32_t(names.size()), 2), le(end, uint32_t(names.size()), 2);
    le(end, uint32_t(central.size()), 4), le(end, uint32_t(local.size()), 4), le(end, 0, 2);
    return local + central + end;
}
inline std::string WordPackageNames() { return ZipOfNames({"[Content_Types].xml", "_rels/.rels", "word/document.xml"}); }
// An OpenDocument package's first bytes: its "mimetype" entry, stored, holding the type.
inline std::string OpenDocumentOf(const std::string& mimetype)
{
    std::string out("PK\x03\x04\x0A\0\0\0\0\0\0\0\0\0\0\0\0\0", 18);
    auto le = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += char((v >> (8 * i)) & 0xFF);
    };
    le(uint32_t(mimetype.size()), 4), le(uint32_t(mimetype.size()), 4), le(8, 2), le(0, 2);
    return out + "mimetype" + mimetype;
}
// A compound file of 512-byte sectors (one for its table, one for its directory) whose directory
// holds its root and these empty streams (at most three).
inline std::string CompoundFileOfStreams(const std::vector<std::u16string>& streams)
{
    std::string file(3 * 512, '\0');
    auto put = [&](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    file.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    put(24, 0x3E, 2), put(26, 3, 2), put(28, 0xFFFE, 2), put(30, 9, 2), put(32, 6, 2);
    put(44, 1, 4), put(48, 1, 4), put(56, 4096, 4), put(60, 0xFFFFFFFE, 4), put(68, 0xFFFFFFFE, 4);
    put(76, 0, 4);
    for (size_t i = 1; i < 109; ++i)
        put(76 + 4 * i, 0xFFFFFFFF, 4);
    // The table: sector 0 is the table itself, sector 1 the directory's only one.
    put(512, 0xFFFFFFFD, 4), put(516, 0xFFFFFFFE, 4);
    for (size_t i = 2; i < 128; ++i)
        put(512 + 4 * i, 0xFFFFFFFF, 4);
    auto entry = [&](size_t n, const std::u16string& name, int type, uint32_t child, uint32_t right) {
        const size_t at = 1024 + 128 * n;
        for (size_t i = 0; i < name.size(); ++i)
            put(at + 2 * i, name[i], 2);
        put(at + 64, uint32_t(2 * (name.size() + 1)), 2);
        file[at + 66] = char(type);
        file[at + 67] = 1; // black
        put(at + 68, 0xFFFFFFFF, 4), put(at + 72, right, 4), put(at + 76, child, 4);
        put(at + 116, 0xFFFFFFFE, 4);
    };
    entry(0, u"Root Entry", 5, streams.empty() ? 0xFFFFFFFF : 1, 0xFFFFFFFF);
    for (size_t i = 0; i < streams.size() && i < 3; ++i)
        entry(i + 1, streams[i], 2, 0xFFFFFFFF, i + 1 < streams.size() ? uint32_t(i + 2) : 0xFFFFFFFF);
    return file;
}
inline std::string WorkbookPackageNames() { return ZipOfNames({"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml"}); }

// Runs the cases in `work` (which holds the documents they name), each on a fresh profile.
inline void RunCommandLineCases(const std::string& programPath, const std::vector<CommandLineCase>& cases,
                                const std::filesystem::path& work, const std::filesystem::path& profileRoot)
{
    namespace fs = std::filesystem;
    for (const CommandLineCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Profile profile(profileRoot);
        const auto before = ListingOf(work);
        const ProgramRun run = RunProgram(programPath, c.args, work, profile, kCommandLineLimitSeconds);
        ASSERT_FALSE(run.timedOut) << c.what << ": still running after " << kCommandLineLimitSeconds << " s";
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
        const std::string& text = c.onStdout ? run.out : run.err;
        for (const std::string& words : c.said)
            EXPECT_NE(text.find(words), std::string::npos) << c.what << ": \"" << words << "\" is not in: " << text;
        EXPECT_EQ(run.err.find("MessageBox"), std::string::npos) << c.what << ": " << run.err;
        if (!c.pdf.empty()) {
            EXPECT_TRUE(fs::exists(work / c.pdf)) << c.what << ": no " << c.pdf << "; " << run.err;
            fs::remove(work / c.pdf);
        }
        // Nothing printed leaves nothing behind.
        EXPECT_EQ(ListingOf(work), before) << c.what;
    }
}

// A record of printed PDFs that is a named pipe is moved aside with a message, and the print of
// `document` (in `work`) goes on: it waited on the pipe for ever.
inline void ExpectPipeRecordSetAside(const std::string& programPath, const std::filesystem::path& work,
                                     const std::filesystem::path& profileRoot, const std::string& document)
{
    namespace fs = std::filesystem;
    const Profile profile(profileRoot);
    fs::create_directories(profile.root / "state" / "orvanta");
    const fs::path record = profile.root / "state" / "orvanta" / "printed-pdfs";
    ASSERT_EQ(::mkfifo(record.c_str(), 0600), 0);
    const ProgramRun run = RunProgram(programPath, {"/p", document}, work, profile, kCommandLineLimitSeconds);
    ASSERT_FALSE(run.timedOut) << "still running after " << kCommandLineLimitSeconds << " s";
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find(record.string() + " is a named pipe (FIFO), not a file: it was moved to " + record.string() +
                           ".set-aside"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(fs::is_regular_file(record));
    EXPECT_TRUE(fs::exists(work / (document + ".pdf")));
}

// Without a profile folder that can be written, the print of `document` says once that settings
// are not kept and writes nothing at the file system's root (its global macros and `settingsFile`
// went there).
inline void ExpectNoProfileSaidOnce(const std::string& programPath, const std::filesystem::path& work,
                                    const std::filesystem::path& profileRoot, const std::string& document,
                                    const std::string& settingsFile)
{
    namespace fs = std::filesystem;
    const Profile profile(profileRoot);
    const fs::path err = profileRoot / "err";
    // No profile variables, no display, and a home where nothing can be made.
    const std::string command = "cd '" + work.string() +
                                "' && env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME -u "
                                "QV_CONFIG_DIR -u QV_TEST_PROFILE -u DISPLAY HOME=/proc/self/no-profile XDG_RUNTIME_DIR='" +
                                (profile.root / "run").string() + "' /usr/bin/timeout -s KILL " +
                                std::to_string(kCommandLineLimitSeconds) + " '" + programPath + "' /p '" + document +
                                "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    const std::string said = ReadAll(err);
    EXPECT_EQ(WEXITSTATUS(status), 0) << said;
    size_t count = 0;
    for (size_t at = said.find("Settings will not be kept"); at != std::string::npos;
         at = said.find("Settings will not be kept", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << said;
    EXPECT_EQ(said.find("registry:"), std::string::npos) << said;
    EXPECT_EQ(said.find("GMACROS"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists("/GMACROS.QZD"));
    EXPECT_FALSE(fs::exists("/" + settingsFile));
}

} // namespace qvtest
