#include "platform/win/Process.h"

#include "platform/win/File.h"
#include "platform/win/LastError.h"
#include "platform/win/Registry.h"
#include "platform/win/Sync.h"
#include "platform/win/Thread.h"
#include "platform/win/Utf.h"
#include "platform/win/WinError.h"
#include "platform/win/tests/RegistryTestDir.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

using qvwintest::TempDir;
using qvwintest::W;

namespace {

std::u16string ChildProgram() { return qvwin::FromLinuxPath(std::string(QV_BIN_DIR) + "/qvwin_test_child"); }

std::vector<std::string> ReadArgs(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    size_t i = 0;
    while (i < all.size()) {
        size_t colon = all.find(':', i);
        size_t len = std::stoul(all.substr(i, colon - i));
        args.push_back(all.substr(colon + 1, len));
        i = colon + 1 + len + 1;
    }
    return args;
}

DWORD RunAndWait(std::u16string line, DWORD* exitCode = nullptr)
{
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi))
        return GetLastError();
    DWORD wait = WaitForSingleObject(pi.hProcess, 20000);
    if (exitCode)
        GetExitCodeProcess(pi.hProcess, exitCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return wait == WAIT_OBJECT_0 ? ERROR_SUCCESS : ERROR_TIMEOUT;
}

} // namespace

TEST(CommandLine, SplitsByTheWindowsRules)
{
    struct Case {
        const char16_t* line;
        std::vector<std::u16string> args;
    } cases[] = {
        {u"prog a b", {u"prog", u"a", u"b"}},
        {u"\"C:\\Program Files\\x.exe\" \"two words\"", {u"C:\\Program Files\\x.exe", u"two words"}},
        {u"p a\\\\b \\\"q\\\" \"c\\\\\"", {u"p", u"a\\\\b", u"\"q\"", u"c\\"}},
        {u"p \"a \"\"b\"\" c\"", {u"p", u"a \"b\" c"}},
        {u"p \"\" x", {u"p", u"", u"x"}},
        {u"p ab\"c d\"e", {u"p", u"abc de"}},
        {u"  p\t a  ", {u"p", u"a"}},
        {u"C:\\dir\\p\\ x", {u"C:\\dir\\p\\", u"x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qvwin::ToUtf8(c.line));
        EXPECT_EQ(qvwin::SplitCommandLine(c.line), c.args);
    }
}

TEST(CommandLine, QuotingRoundTrips)
{
    std::vector<std::u16string> args = {u"plain", u"two words", u"", u"quote\"inside", u"trail\\",
                                        u"trail space\\", u"a\\\\\"b", u"tab\there", u"\u00E9\u65E5"};
    std::u16string line = u"prog";
    for (const std::u16string& a : args)
        line.append(u" ").append(qvwin::QuoteArgument(a));
    std::vector<std::u16string> back = qvwin::SplitCommandLine(line);
    ASSERT_EQ(back.size(), args.size() + 1);
    for (size_t i = 0; i < args.size(); ++i)
        EXPECT_EQ(back[i + 1], args[i]);
}

TEST(Process, ReceivesArgumentsExactlyAndReportsItsExitCode)
{
    TempDir dir;
    std::string out = dir.linux() + "/args.txt";
    std::vector<std::string> args = {"two words", "say \"hi\"", "back\\slash\\", "", "$HOME;`id`|x", "*.txt",
                                     "\xC3\xA9t\xC3\xA9"};
    std::u16string line = qvwin::QuoteArgument(ChildProgram()) + u" args " + qvwin::QuoteArgument(W(out));
    for (const std::string& a : args)
        line.append(u" ").append(qvwin::QuoteArgument(W(a)));
    DWORD code = 99;
    ASSERT_EQ(RunAndWait(line, &code), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(ReadArgs(out), args); // no shell: nothing expanded

    ASSERT_EQ(RunAndWait(qvwin::QuoteArgument(ChildProgram()) + u" exit 7", &code), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(code, 7u);
}

TEST(Process, StillActiveTimeoutAndTerminate)
{
    std::u16string line = qvwin::QuoteArgument(ChildProgram()) + u" sleep 30000";
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
    EXPECT_NE(pi.dwProcessId, 0u);
    EXPECT_EQ(GetProcessId(pi.hProcess), pi.dwProcessId);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 50), static_cast<DWORD>(WAIT_TIMEOUT));
    ASSERT_TRUE(TerminateProcess(pi.hProcess, 3));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20000), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(pi.hThread, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 3u);
    EXPECT_FALSE(TerminateProcess(pi.hProcess, 4));
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

TEST(Process, ProgramLookupDirectoryAndStandardHandles)
{
    TempDir dir;
    // "echo.exe" is found in PATH as echo; its output goes to a file handle.
    std::u16string outName = dir.win("out.txt");
    HANDLE out = CreateFileW(outName.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = out;
    std::u16string line = u"echo.exe \"a  b\" c";
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, dir.win().c_str(), &si, &pi));
    WaitForSingleObject(pi.hProcess, 20000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    CloseHandle(out);
    std::ifstream in(dir.linux() + "/out.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "a  b c\n");

    // The application name wins over the first word; a block environment is used as given.
    std::string envOut = dir.linux() + "/env.txt";
    std::u16string app = ChildProgram();
    std::u16string cmd = u"ignored args " + qvwin::QuoteArgument(W(envOut)) + u" x";
    const char16_t env[] = u"A=1\0B=2\0";
    ASSERT_TRUE(CreateProcessW(app.c_str(), cmd.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                               const_cast<char16_t*>(env), nullptr, nullptr, &pi));
    WaitForSingleObject(pi.hProcess, 20000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(ReadArgs(envOut), (std::vector<std::string>{"x"}));

    std::u16string missing = u"no-such-program-qvwin.exe";
    EXPECT_FALSE(CreateProcessW(nullptr, missing.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    std::u16string echo = u"echo";
    EXPECT_FALSE(CreateProcessW(nullptr, echo.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.win("none").c_str(),
                                nullptr, &pi));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
}

TEST(ShellExecute, RunsProgramsWithParametersAndRefusesWhatItCannotOpen)
{
    TempDir dir;
    std::string out = dir.linux() + "/args.txt";
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = u"open";
    std::u16string program = ChildProgram();
    std::u16string params = u"args " + qvwin::QuoteArgument(W(out)) + u" \"one two\" three";
    info.lpFile = program.c_str();
    info.lpParameters = params.c_str();
    ASSERT_TRUE(ShellExecuteExW(&info));
    EXPECT_GT(reinterpret_cast<INT_PTR>(info.hInstApp), 32);
    ASSERT_NE(info.hProcess, nullptr);
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 20000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(info.hProcess);
    EXPECT_EQ(ReadArgs(out), (std::vector<std::string>{"one two", "three"}));

    INT_PTR r = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", dir.win("missing.qzw").c_str(), nullptr,
                                                        nullptr, SW_SHOWNORMAL));
    EXPECT_EQ(r, SE_ERR_FNF);
    r = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"print", program.c_str(), nullptr, nullptr, SW_SHOW));
    EXPECT_EQ(r, SE_ERR_NOASSOC);

    // A document goes to xdg-open; without it the call fails and says so.
    std::ofstream(dir.linux() + "/doc.txt") << "text";
    const char* path = std::getenv("PATH");
    std::string saved = path ? path : "";
    ::setenv("PATH", dir.linux().c_str(), 1); // no xdg-open there
    r = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, nullptr, dir.win("doc.txt").c_str(), nullptr, nullptr, SW_SHOW));
    EXPECT_EQ(r, SE_ERR_NOASSOC);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_ASSOCIATION));
    ::setenv("PATH", saved.c_str(), 1);
}

TEST(Process, CommandLineOfThisProcess)
{
    std::u16string line = GetCommandLineW();
    std::vector<std::u16string> words = qvwin::SplitCommandLine(line);
    ASSERT_FALSE(words.empty());
    EXPECT_NE(words[0].find(u"platform_win_tests"), std::u16string::npos);
}

TEST(FindExecutable, RegistryThenDesktopDefaultThenNothing)
{
    TempConfigDir config;
    TempDir dir;
    for (const char* name : {"a.qzw", "b.doc", "c.zzq"})
        std::ofstream(dir.linux() + "/" + name) << "";
    // The registry store's class answers first.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u".qzw", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::u16string cls = u"QVWrite.Document";
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(cls.c_str()), DWORD((cls.size() + 1) * 2));
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"QVWrite.Document\\shell\\open\\command", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::u16string cmd = u"\"C:\\Suite\\qvwrite.exe\" \"%1\"";
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(cmd.c_str()), DWORD((cmd.size() + 1) * 2));
    RegCloseKey(key);

    // The desktop's default through xdg-mime, here a double on PATH with its own MIME database.
    std::filesystem::create_directories(dir.linux() + "/share/mime");
    std::ofstream(dir.linux() + "/share/mime/globs2") << "# weight:type:glob\n50:application/msword:*.doc\n";
    std::string tool = dir.linux() + "/xdg-mime";
    std::ofstream(tool) << "#!/bin/sh\n[ \"$1 $2 $3\" = \"query default application/msword\" ] && echo writer.desktop\n";
    ::chmod(tool.c_str(), 0755);
    const char* path = std::getenv("PATH");
    std::string savedPath = path ? path : "";
    const char* data = std::getenv("XDG_DATA_DIRS");
    std::string savedData = data ? data : "";
    ::setenv("PATH", dir.linux().c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (dir.linux() + "/share").c_str(), 1);

    WCHAR result[MAX_PATH];
    EXPECT_GT(reinterpret_cast<INT_PTR>(FindExecutableW(dir.win("a.qzw").c_str(), nullptr, result)), 32);
    EXPECT_EQ(std::u16string(result), u"C:\\Suite\\qvwrite.exe");
    char narrow[MAX_PATH];
    EXPECT_GT(reinterpret_cast<INT_PTR>(FindExecutableA("b.doc", qvwin::ToUtf8(dir.win()).c_str(), narrow)), 32);
    EXPECT_STREQ(narrow, "writer.desktop");
    EXPECT_EQ(reinterpret_cast<INT_PTR>(FindExecutableW(dir.win("c.zzq").c_str(), nullptr, result)), SE_ERR_NOASSOC);
    EXPECT_EQ(result[0], 0);
    EXPECT_EQ(reinterpret_cast<INT_PTR>(FindExecutableW(dir.win("gone.doc").c_str(), nullptr, result)), SE_ERR_FNF);
    ::unlink(tool.c_str()); // no xdg-mime: nothing opens it
    EXPECT_EQ(reinterpret_cast<INT_PTR>(FindExecutableW(dir.win("b.doc").c_str(), nullptr, result)), SE_ERR_NOASSOC);

    ::setenv("PATH", savedPath.c_str(), 1);
    if (data)
        ::setenv("XDG_DATA_DIRS", savedData.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_DIRS");
}
