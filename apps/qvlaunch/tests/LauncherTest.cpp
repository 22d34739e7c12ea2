// Runs the launcher as its own program in a folder of its own, with a recording double of
// "MorvoLauncher.exe" beside it and, where a case wants it, the "SetupXML.dll" double.
#include "platform/win/Registry.h"
#include "platform/win/WinError.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path ProgramFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

void SetDword(HKEY key, const char16_t* name, DWORD value)
{
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

struct Case {
    const char* name;
    std::optional<DWORD> matchOsLang; // no value: no settings key at all
    std::optional<DWORD> newLangId;
    bool withSetupXml;
    int osLanguage;
    std::vector<std::string> expected;
};

std::vector<std::string> RunLauncher(const Case& c)
{
    TempConfigDir config;
    if (c.matchOsLang) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Orvanta 5.0\\Common", 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        SetDword(key, u"MatchOSLang", *c.matchOsLang);
        if (c.newLangId)
            SetDword(key, u"NewLangID", *c.newLangId);
        // The launcher reads the store's file: the batch goes there before it starts.
        EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    fs::path folder = fs::path(config.path()) / "launcher";
    fs::create_directories(folder);
    fs::copy_file(ProgramFolder() / "qvlaunch", folder / "qvlaunch");
    if (c.withSetupXml)
        fs::copy_file(QVLAUNCH_DOUBLE, folder / "SetupXML.so");
    // The double writes its arguments into a FIFO that the test holds open for reading, so the
    // test reads them as soon as they are written (the launcher does not wait for the program it
    // starts).
    fs::path args = folder / "args.txt";
    EXPECT_EQ(::mkfifo(args.c_str(), 0600), 0);
    const int reader = ::open(args.c_str(), O_RDONLY | O_NONBLOCK);
    EXPECT_GE(reader, 0);
    {
        std::ofstream script(folder / "MorvoLauncher.exe");
        script << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > args.txt\n";
    }
    fs::permissions(folder / "MorvoLauncher.exe", fs::perms::owner_all);

    std::string program = (folder / "qvlaunch").string();
    std::string libraries = "LD_LIBRARY_PATH=" + ProgramFolder().string();
    std::string language = "QVLAUNCH_TEST_OS_LANGUAGE=" + std::to_string(c.osLanguage);
    std::string configDir = std::string("QV_CONFIG_DIR=") + config.path();
    std::vector<std::string> env = {libraries, language, configDir};
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (v.rfind("LD_LIBRARY_PATH=", 0) != 0 && v.rfind("QV_CONFIG_DIR=", 0) != 0)
            env.push_back(v);
    }
    std::vector<char*> envp;
    for (std::string& v : env)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << c.name;

    // Everything the double wrote, once it has closed the FIFO; nothing when it has not run
    // within ten seconds. (Until a writer opens it, the FIFO reports no event.)
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (bool open = reader >= 0; open;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{reader, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, int(left.count())) <= 0)
            break;
        char buffer[512];
        const ssize_t n = ::read(reader, buffer, sizeof buffer);
        if (n > 0)
            text.append(buffer, size_t(n));
        else
            open = n < 0 && (errno == EAGAIN || errno == EINTR);
    }
    if (reader >= 0)
        ::close(reader);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(Launcher, PassesTheChosenLanguageToTheOutsideLauncher)
{
    const std::vector<std::string> none = {"FROM_QVLAUNCH=1"};
    const std::vector<std::string> de = {"FROM_QVLAUNCH=1", "SETUP_LANG=DE"};
    const std::vector<std::string> en = {"FROM_QVLAUNCH=1", "SETUP_LANG=EN"};
    const Case cases[] = {
        {"user's language whatever the system's", 0u, 45087u, true, 7, de},
        {"system language set-up knows", 1u, 45087u, true, 7, none},
        {"system language set-up lacks", 1u, std::nullopt, true, 8, en},
        {"unknown user language falls back to the system's", 0u, 12345u, true, 9, none},
        {"no user language value", 0u, std::nullopt, true, 8, en},
        {"no settings key", std::nullopt, std::nullopt, true, 31748, none},
        {"no SetupXML", std::nullopt, std::nullopt, false, 7, en},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunLauncher(c), c.expected) << c.name;
}
