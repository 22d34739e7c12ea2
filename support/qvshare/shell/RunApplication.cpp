/*
 * Starts a program from the running executable's own folder and records its process id in one
 * record shared by all CXRunApplication objects. The mutex in that record guards each access to
 * the ids. EndRunning, declared in Shell.h, reaps finished children and empties the record.
 */
#include "support/qvshare/shell/RunApplication.h"

#include "platform/win/Registry.h"
#include "platform/win/Utf.h"
#include "support/qvshare/shell/Shell.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <mutex>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Running {
    std::mutex lock;
    std::set<pid_t> pids;
};

// The static is made on first use, so it is ready even for calls made during static
// initialisation.
Running& Started()
{
    static Running running;
    return running;
}

std::string ProgramFolder()
{
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    // readlink writes no terminating zero, so the length comes from its result.
    std::string path(buffer, size_t(n));
    return path.substr(0, path.rfind('/'));
}

} // namespace

CXRunApplication::CXRunApplication() = default;
CXRunApplication::~CXRunApplication() = default;

int CXRunApplication::RunApplication(LPCTSTR lpszName, LPCTSTR lpszArgument)
{
    if (lpszName == nullptr || lpszName[0] == 0)
        return 0;
    CString name(lpszName);
    // Only programs beside the running one: a name with a folder names nothing.
    if (name.FindOneOf(u"\\/:") >= 0 || name == u"." || name == u"..")
        return 0;
    if (name.GetLength() > 4 && name.Right(4).CompareNoCase(u".exe") == 0)
        name = name.Left(name.GetLength() - 4);
    std::string folder = ProgramFolder();
    if (folder.empty())
        return 0;
    std::string path = folder + "/" + qvwin::ToUtf8(std::u16string_view(name.GetString(), size_t(name.GetLength())));
    if (::access(path.c_str(), X_OK) != 0)
        return 0;
    std::vector<std::string> args = {path};
    if (lpszArgument != nullptr && lpszArgument[0] != 0)
        args.push_back(qvwin::ToUtf8(lpszArgument));
    // These pointers lead into the strings of args, which must not change or go away before the
    // spawn.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The program reads the registry from the store's files: this process's changes go there first.
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        (void)RegFlushKey(root);
    pid_t pid = 0;
    // posix_spawn takes the path as given, without a PATH search, and returns an error number
    // instead of setting errno.
    if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return 0;
    std::lock_guard g(Started().lock);
    Started().pids.insert(pid);
    return 1;
}

int CXRunApplication::GetRunningCount() const
{
    std::lock_guard g(Started().lock);
    // Children that have already exited still count until EndRunning clears the set.
    return int(Started().pids.size());
}

void EndRunning()
{
    std::lock_guard g(Started().lock);
    // Finished children are reaped; running ones go on by themselves.
    for (pid_t pid : Started().pids)
        ::waitpid(pid, nullptr, WNOHANG);
    Started().pids.clear();
}
