/*
 * Runs programs for Windows-style process and shell calls, and finds the program that opens a
 * file. Requests arrive as Windows strings, are split into words and mapped to Linux paths, and
 * are then gathered in a SpawnRequest that Spawn passes to posix_spawn. Each started child is a
 * ProcessObject shared by its handles and a detached watcher thread, which records the exit under
 * WaitLock and then wakes the waiters. Code that reads or changes that exit state takes the same
 * lock. The shell calls run executables directly and leave documents, folders and URLs to the
 * desktop's opener. Failures travel inward to outward as a DWORD error, which the public calls
 * turn into the last error or a shell code.
 */
#include "platform/win/Process.h"

#include "platform/win/CodePage.h"
#include "platform/win/LastError.h"
#include "platform/win/Path.h"
#include "platform/win/RegistryFile.h"
#include "platform/win/Sync.h"
#include "platform/win/Thread.h"
#include "platform/win/Utf.h"
#include "platform/win/WString.h"
#include "platform/win/WinError.h"
#include "platform/win/internal/FileSystem.h"
#include "platform/win/internal/Kernel.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using namespace qvwin::detail;

namespace qvwin {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

} // namespace

// Splits by the Windows rules: blanks separate, quotes group, and backslashes matter only in front
// of a quote. The words x a\\"b c" d give x, then a\b c, then d: two backslashes before the quote
// yield one, the quote opens a group that keeps the blank, and the next quote closes it. An
// unclosed quote runs to the end of the line. A blank line gives no words at all, so callers must
// check before reading the first.
std::vector<std::u16string> SplitCommandLine(std::u16string_view line)
{
    std::vector<std::u16string> args;
    size_t i = 0;
    const size_t n = line.size();
    while (i < n && IsBlank(line[i]))
        ++i;
    if (i == n)
        return args;
    // The program name: quotes group, backslashes are literal.
    std::u16string program;
    // The closing quote ends the name even without a blank after it, so "a"b c gives the three
    // words a, b and c.
    if (line[i] == u'"') {
        ++i;
        while (i < n && line[i] != u'"')
            program += line[i++];
        if (i < n)
            ++i;
    } else {
        while (i < n && !IsBlank(line[i]))
            program += line[i++];
    }
    args.push_back(program);
    for (;;) {
        while (i < n && IsBlank(line[i]))
            ++i;
        if (i >= n)
            break;
        std::u16string arg;
        bool quoted = false;
        while (i < n) {
            size_t slashes = 0;
            while (i < n && line[i] == u'\\') {
                ++slashes;
                ++i;
            }
            if (i < n && line[i] == u'"') {
                // Each pair of backslashes before a quote stands for one, and an odd one left over
                // makes the quote literal. Three backslashes and a quote therefore give one
                // backslash and a quote character, without opening or closing a group.
                arg.append(slashes / 2, u'\\');
                if (slashes % 2) {
                    arg += u'"';
                    ++i;
                } else if (quoted && i + 1 < n && line[i + 1] == u'"') {
                    arg += u'"'; // "" inside quotes is a literal quote
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
                continue;
            }
            // Backslashes not followed by a quote stand for themselves, so C:\x survives
            // unchanged. They are added before the end test, since otherwise those at the end of a
            // word would be lost.
            arg.append(slashes, u'\\');
            if (i >= n || (!quoted && IsBlank(line[i])))
                break;
            arg += line[i++];
        }
        // An empty pair of quotes also arrives here and counts as an empty argument.
        args.push_back(arg);
    }
    return args;
}

// The inverse of the argument rules in SplitCommandLine. An argument without blanks or quotes is
// returned as it is, even with backslashes in it, because those are literal there. An empty
// argument must become "" or it would vanish from the line.
std::u16string QuoteArgument(std::u16string_view arg)
{
    if (!arg.empty() && arg.find_first_of(u" \t\n\v\"") == std::u16string_view::npos)
        return std::u16string(arg);
    std::u16string out = u"\"";
    for (size_t i = 0;; ++i) {
        size_t slashes = 0;
        while (i < arg.size() && arg[i] == u'\\') {
            ++slashes;
            ++i;
        }
        if (i == arg.size()) {
            out.append(slashes * 2, u'\\');
            break;
        }
        if (arg[i] == u'"') {
            // Doubles the backslashes and adds one to escape the quote: one backslash and a quote
            // become three backslashes and a quote, which split back to the original pair.
            out.append(slashes * 2 + 1, u'\\');
            out += u'"';
        } else {
            out.append(slashes, u'\\');
            out += arg[i];
        }
    }
    out += u'"';
    return out;
}

} // namespace qvwin

namespace {

// The kernel object behind a child's handles. Ready ignores its argument and changes nothing, so a
// finished process stays signalled for every later wait. The pid is set once, before the watcher
// starts, and is read without the lock; the other fields change later and need WaitLock.
class ProcessObject : public KernelObject {
public:
    ~ProcessObject() override;
    bool Waitable() const override { return true; }
    bool Ready(DWORD) override { return finished; }

    pid_t pid = 0;
    bool finished = false;
    DWORD exitCode = STILL_ACTIVE;
    // The code given to TerminateProcess. The wait status of a killed child tells just the signal,
    // so the requested code has to be kept here.
    std::optional<DWORD> terminatedWith;
};

ProcessObject::~ProcessObject() = default;

// Reaps the child on a thread of its own so that its handle becomes signalled.
void WatchProcess(std::shared_ptr<ProcessObject> process)
{
    // The captured shared pointer keeps the object alive after the last handle is closed, so the
    // child is still reaped and leaves no zombie.
    std::thread([process] {
        // Wait without reaping, so that the pid stays ours until the state below is set:
        // TerminateProcess checks that state under the same lock before it signals.
        siginfo_t info = {};
        int r;
        do {
            r = ::waitid(P_PID, static_cast<id_t>(process->pid), &info, WEXITED | WNOWAIT);
        } while (r < 0 && errno == EINTR);
        int status = 0;
        {
            std::lock_guard<std::mutex> g(WaitLock());
            pid_t reaped;
            // The child has already exited when waitid succeeds, so this call returns at once and
            // the lock is held briefly.
            do {
                reaped = ::waitpid(process->pid, &status, 0);
            } while (reaped < 0 && errno == EINTR);
            process->finished = true;
            // A code requested through TerminateProcess wins over the real status. Otherwise
            // exit(3) gives 3, and death by a signal gives 128 plus its number, so SIGKILL (9)
            // gives 137. When the status could not be collected the code is 0.
            if (process->terminatedWith)
                process->exitCode = *process->terminatedWith;
            else if (reaped < 0)
                process->exitCode = 0;
            else if (WIFEXITED(status))
                process->exitCode = static_cast<DWORD>(WEXITSTATUS(status));
            else
                process->exitCode = 128 + static_cast<DWORD>(WTERMSIG(status));
        }
        // Comes after the block above, so that a woken waiter finds finished already set.
        NotifyWaiters();
    }).detach();
}

bool IsExecutableFile(const std::string& path)
{
    // The test for a regular file is needed because execute permission on a folder means that it
    // may be searched, and access would accept it.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string ProgramFolder()
{
    char buf[4096];
    // readlink does not terminate the buffer, so the string is built from the returned length. A
    // failure gives an empty folder, which ResolveProgram skips.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    std::string exe(buf, static_cast<size_t>(n));
    return exe.substr(0, exe.find_last_of('/'));
}

bool EndsWithExe(const std::string& s)
{
    // Setting bit 0x20 folds ASCII letters to lower case, so ".EXE" matches too. A name that is
    // just ".exe" is refused, since stripping it would leave nothing.
    return s.size() > 4 && s[s.size() - 4] == '.' && (s[s.size() - 3] | 0x20) == 'e' && (s[s.size() - 2] | 0x20) == 'x' &&
           (s[s.size() - 1] | 0x20) == 'e';
}

// A program by Windows name: with a folder it is that file; a bare name is looked for in the
// program's folder, then in $PATH. "x.exe" falls back to "x". Empty when not found.
std::string ResolveProgram(const std::u16string& name, const std::string& relativeTo, DWORD& error)
{
    // Set in advance and left set on success, so callers must judge by the returned path, not by
    // the error.
    error = ERROR_FILE_NOT_FOUND;
    std::string mapped = qvwin::ToLinuxPath(name);
    if (mapped.empty()) {
        error = ERROR_INVALID_NAME;
        return {};
    }
    auto tryFile = [&](const std::string& path) -> bool {
        if (IsExecutableFile(path))
            return true;
        // Something exists there but cannot be run. The search goes on, and if nothing better
        // turns up the caller hears of denied access instead of a missing file.
        if (::access(path.c_str(), F_OK) == 0)
            error = ERROR_ACCESS_DENIED;
        return false;
    };
    auto withFallback = [&](const std::string& path) -> std::string {
        if (tryFile(path))
            return path;
        // Both names are tried in one folder before the next folder: "tool.exe" looks for tool.exe
        // and then tool in the program's folder, and only then moves on to $PATH.
        if (EndsWithExe(path) && tryFile(path.substr(0, path.size() - 4)))
            return path.substr(0, path.size() - 4);
        return {};
    };
    // A name with a folder part is not searched for. A relative one is joined to the child's
    // working folder when there is one: "bin/x" with "/w" becomes "/w/bin/x".
    if (mapped.find('/') != std::string::npos) {
        if (mapped[0] != '/' && !relativeTo.empty())
            mapped = relativeTo + "/" + mapped;
        return withFallback(mapped);
    }
    std::vector<std::string> folders;
    folders.push_back(ProgramFolder());
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "/usr/local/bin:/usr/bin:/bin";
    // The last entry has no ':' after it, so end becomes the length and start then passes it,
    // which ends the loop. "/a:/b" gives entries starting at 0 and 3, and start reaches 6 with a
    // length of 5.
    for (size_t start = 0; start <= list.size();) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string folder = list.substr(start, end - start);
        if (!folder.empty() && folder[0] == '/') // relative PATH entries would depend on the current folder
            folders.push_back(folder);
        start = end + 1;
    }
    for (const std::string& folder : folders) {
        if (folder.empty())
            continue;
        std::string found = withFallback(folder + "/" + mapped);
        if (!found.empty())
            return found;
    }
    return {};
}

// Reads entries that each end in a zero, up to an empty entry that ends the block. The block must
// have that final zero, as no length is passed.
std::vector<std::string> EnvironmentBlock(LPVOID block, bool unicode)
{
    std::vector<std::string> env;
    if (unicode) {
        for (auto* p = static_cast<const char16_t*>(block); *p; p += wcslen(p) + 1)
            env.push_back(qvwin::ToUtf8(p));
    } else {
        for (auto* p = static_cast<const char*>(block); *p; p += std::char_traits<char>::length(p) + 1) {
            std::string entry(p);
            // ANSI entries go through UTF-16 to reach UTF-8. With -1 as input length the count
            // includes the terminator, which the resize below removes again.
            int n = MultiByteToWideChar(CP_ACP, 0, entry.c_str(), -1, nullptr, 0);
            std::u16string w(static_cast<size_t>(n > 0 ? n : 1), u'\0');
            MultiByteToWideChar(CP_ACP, 0, entry.c_str(), -1, w.data(), n);
            w.resize(wcslen(w.c_str()));
            env.push_back(qvwin::ToUtf8(w));
        }
    }
    return env;
}

// Everything Spawn needs, with text already in UTF-8 and names already mapped. The program is a
// path that is not searched for, and args includes the child's argv[0]. Descriptors are borrowed:
// Spawn does not close them.
struct SpawnRequest {
    std::string program;
    std::vector<std::string> args;
    std::string directory;                     // empty: the current one
    // No value passes on this process's environment, while an empty list starts the child with no
    // variables at all.
    std::optional<std::vector<std::string>> environment;
    int stdFds[3] = {-1, -1, -1};              // -1: inherited
    // Decides whether stdFds is looked at. When false, the child shares all three standard
    // streams; when true, an entry of -1 is connected to /dev/null instead.
    bool stdRedirect = false;
};

// posix_spawn without a shell; returns the process object or sets the error.
std::shared_ptr<ProcessObject> Spawn(const SpawnRequest& req, DWORD& error)
{
    qvreg::WritePendingChanges(); // the child reads the registry from the store's files
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!req.directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, req.directory.c_str());
    if (req.stdRedirect) {
        for (int i = 0; i < 3; ++i) {
            if (req.stdFds[i] >= 0)
                posix_spawn_file_actions_adddup2(&actions, req.stdFds[i], i);
            else
                posix_spawn_file_actions_addopen(&actions, i, "/dev/null", i == 0 ? O_RDONLY : O_WRONLY, 0);
        }
    }
    // File actions run in the order they were added, so this one must stay last: the descriptors
    // duplicated above may be 3 or higher and have to be open until then.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3); // no handle leaks into the child

    // These arrays point into the strings of req, which must stay unchanged until posix_spawn
    // returns. Both lists end in a null pointer.
    std::vector<char*> argv;
    for (const std::string& a : req.args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    if (req.environment) {
        for (const std::string& e : *req.environment)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
    }
    pid_t pid = 0;
    int rc = posix_spawn(&pid, req.program.c_str(), &actions, nullptr, argv.data(),
                         req.environment ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // posix_spawn returns its error rather than setting errno. ENOENT can come from the change
        // of folder as well as from the program, so the folder is checked to tell the two apart.
        error = rc == ENOENT && !req.directory.empty() && ::access(req.directory.c_str(), F_OK) != 0
                    ? ERROR_DIRECTORY
                    : rc == ENOEXEC ? ERROR_BAD_EXE_FORMAT : ErrorFromErrno(rc);
        return nullptr;
    }
    auto process = std::make_shared<ProcessObject>();
    // Must precede WatchProcess, whose thread reads the pid without a lock.
    process->pid = pid;
    WatchProcess(process);
    return process;
}

// Without a folder the result is empty and error is left alone, so callers set it to ERROR_SUCCESS
// first. On failure a path may still be returned; error is what tells.
std::string MapDirectory(LPCWSTR directory, DWORD& error)
{
    if (!directory || !*directory)
        return {};
    std::string d = qvwin::ToLinuxPath(directory);
    struct stat st;
    if (d.empty() || ::stat(d.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        error = ERROR_DIRECTORY;
    return d;
}

} // namespace

// The security attributes and the inheritance flag have no effect: apart from the three standard
// streams, Spawn closes the child's descriptors whatever the caller asks.
BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL, DWORD dwCreationFlags, LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory,
                    LPSTARTUPINFOW lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation)
{
    if ((!lpApplicationName && !lpCommandLine) || !lpProcessInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The first word of the command line counts as the program name even when lpApplicationName is
    // given. With application "a" and line "x y" the child gets the resolved path of a as argv[0],
    // then y; the x is dropped.
    std::vector<std::u16string> words = qvwin::SplitCommandLine(lpCommandLine ? lpCommandLine : u"");
    std::u16string programName = lpApplicationName ? std::u16string(lpApplicationName) : (words.empty() ? u"" : words[0]);
    if (programName.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    DWORD error = ERROR_SUCCESS;
    SpawnRequest req;
    req.directory = MapDirectory(lpCurrentDirectory, error);
    if (error) {
        SetLastError(error);
        return FALSE;
    }
    req.program = ResolveProgram(programName, req.directory, error);
    if (req.program.empty()) {
        SetLastError(error);
        return FALSE;
    }
    req.args.push_back(req.program);
    for (size_t i = 1; i < words.size(); ++i)
        req.args.push_back(qvwin::ToUtf8(words[i]));
    if (lpEnvironment)
        req.environment = EnvironmentBlock(lpEnvironment, dwCreationFlags & CREATE_UNICODE_ENVIRONMENT);
    if (lpStartupInfo && (lpStartupInfo->dwFlags & STARTF_USESTDHANDLES)) {
        req.stdRedirect = true;
        HANDLE handles[3] = {lpStartupInfo->hStdInput, lpStartupInfo->hStdOutput, lpStartupInfo->hStdError};
        // A negative descriptor makes Spawn connect that stream to /dev/null.
        for (int i = 0; i < 3; ++i)
            req.stdFds[i] = FileDescriptorOf(handles[i]);
    }
    auto process = Spawn(req, error);
    if (!process) {
        SetLastError(error);
        return FALSE;
    }
    lpProcessInformation->dwProcessId = static_cast<DWORD>(process->pid);
    lpProcessInformation->dwThreadId = static_cast<DWORD>(process->pid);
    // There is no separate thread object: both handles refer to the same process, and the caller
    // closes each. hThread is filled first because the next line moves the pointer away.
    lpProcessInformation->hThread = InsertHandle(process);
    lpProcessInformation->hProcess = InsertHandle(std::move(process));
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode)
{
    auto process = LookupHandleAs<ProcessObject>(hProcess);
    if (!process || !lpExitCode) {
        SetLastError(process ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // While the child runs the answer is STILL_ACTIVE. The lock keeps the read from meeting the
    // watcher halfway through its update.
    std::lock_guard<std::mutex> g(WaitLock());
    *lpExitCode = process->exitCode;
    return TRUE;
}

BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode)
{
    // For the program itself _exit ends it on the spot: no destructors or atexit handlers run, and
    // the parent sees the low 8 bits of the code.
    if (hProcess == GetCurrentProcess())
        ::_exit(static_cast<int>(uExitCode));
    auto process = LookupHandleAs<ProcessObject>(hProcess);
    if (!process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> g(WaitLock());
    // Once finished is set the child has been reaped and its pid may belong to another process, so
    // no signal may be sent. On success the call returns without waiting for the child's end; a
    // wait on the handle does that.
    if (process->finished) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    process->terminatedWith = uExitCode;
    ::kill(process->pid, SIGKILL); // not reaped yet (that happens under this lock): the pid is still ours
    return TRUE;
}

DWORD GetProcessId(HANDLE hProcess)
{
    if (hProcess == GetCurrentProcess())
        return GetCurrentProcessId();
    auto process = LookupHandleAs<ProcessObject>(hProcess);
    if (!process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // The number is kept in the object, so it is still answered after the child has ended.
    return static_cast<DWORD>(process->pid);
}

LPWSTR GetCommandLineW()
{
    // Built at the first call and kept until the program ends, so the returned pointer stays
    // valid. Callers share one writable buffer, and changes made to it are seen by later calls.
    static std::u16string* line = [] {
        auto* s = new std::u16string;
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t start = 0;
        bool first = true;
        while (start < raw.size()) {
            size_t end = raw.find('\0', start);
            if (end == std::string::npos)
                end = raw.size();
            std::string arg = raw.substr(start, end - start);
            // The program name is given in Windows form when it holds a '/', and is put in plain
            // quotes if it has blanks, because SplitCommandLine takes its backslashes literally.
            // The other arguments go through QuoteArgument, whose doubled backslashes would be
            // wrong for the name.
            std::u16string w = first && arg.find('/') != std::string::npos ? qvwin::FromLinuxPath(arg) : qvwin::FromUtf8(arg);
            if (!first)
                *s += u' ';
            *s += first ? (w.find_first_of(u" \t") != std::u16string::npos ? u"\"" + w + u"\"" : w) : qvwin::QuoteArgument(w);
            first = false;
            start = end + 1;
        }
        return s;
    }();
    return line->data();
}

// ---- shell execution ----

namespace {

// A missing verb matches nothing here; ShellExecuteExW treats null and empty as "open" on its own.
bool SameVerb(LPCWSTR verb, const char16_t* name) { return verb && _wcsicmp(verb, name) == 0; }

// Looks for one of the desktop's tools in the absolute folders of $PATH. Unlike ResolveProgram it
// tries neither the program's own folder nor a name without ".exe".
std::string FindInPath(const char* name)
{
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "/usr/local/bin:/usr/bin:/bin";
    for (size_t start = 0; start <= list.size();) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string folder = list.substr(start, end - start);
        if (!folder.empty() && folder[0] == '/' && IsExecutableFile(folder + "/" + name))
            return folder + "/" + name;
        start = end + 1;
    }
    return {};
}

// Hands a document, folder or URL to the desktop's opener and waits briefly for its verdict.
DWORD OpenWithDesktop(const std::string& target, const std::string& directory)
{
    std::string opener = FindInPath("xdg-open");
    if (opener.empty())
        return ERROR_NO_ASSOCIATION;
    SpawnRequest req;
    req.program = opener;
    // The target is one argument and no shell is involved, so blanks and special characters in it
    // need no quoting.
    req.args = {opener, target};
    req.directory = directory;
    DWORD error = ERROR_SUCCESS;
    auto process = Spawn(req, error);
    if (!process)
        return error;
    // The handle exists just for the wait below. Closing it does not end the opener, and the
    // watcher keeps the object until the opener exits.
    HANDLE h = InsertHandle(process);
    DWORD wait = WaitForSingleObject(h, 5000);
    DWORD code = 0;
    GetExitCodeProcess(h, &code);
    CloseHandle(h);
    // The wait result must be tested too: after a timeout the code is STILL_ACTIVE, which is not
    // zero and would look like a failure. xdg-open exits with 2 when the file does not exist.
    if (wait == WAIT_OBJECT_0 && code != 0)
        return code == 2 ? ERROR_FILE_NOT_FOUND : ERROR_NO_ASSOCIATION;
    return ERROR_SUCCESS; // finished well, or a handler is still running in the foreground
}

// ShellExecute reports through a number in which 32 or less means failure. Errors without a
// counterpart are reported as a missing association.
INT_PTR ShellErrorFor(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND: return SE_ERR_FNF;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY: return SE_ERR_PNF;
    case ERROR_ACCESS_DENIED: return SE_ERR_ACCESSDENIED;
    case ERROR_NOT_ENOUGH_MEMORY: return SE_ERR_OOM;
    case ERROR_BAD_EXE_FORMAT: return 11;
    default: return SE_ERR_NOASSOC;
    }
}

} // namespace

// Sorts the request in a fixed order: a URL goes to the opener, an executable file or a name that
// does not exist as a file is run, and anything else goes to the opener. A success sets hInstApp
// to 42, where any value above 32 would do.
BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info)
{
    if (!info || info->cbSize != sizeof(SHELLEXECUTEINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Cleared first, so that the caller finds a handle here only after a child was started with
    // SEE_MASK_NOCLOSEPROCESS.
    info->hProcess = nullptr;
    auto fail = [&](DWORD error) {
        info->hInstApp = reinterpret_cast<HINSTANCE>(ShellErrorFor(error));
        SetLastError(error);
        return FALSE;
    };
    if (!info->lpFile || !*info->lpFile)
        return fail(ERROR_FILE_NOT_FOUND);
    const bool explore = SameVerb(info->lpVerb, u"explore");
    if (info->lpVerb && *info->lpVerb && !SameVerb(info->lpVerb, u"open") && !explore)
        return fail(ERROR_NO_ASSOCIATION);
    DWORD error = ERROR_SUCCESS;
    std::string directory = MapDirectory(info->lpDirectory, error);
    if (error)
        return fail(error);

    std::u16string file = info->lpFile;
    // A ':' in second place marks a drive letter, so "C:\x" continues below as a path.
    if (PathIsURLW(file.c_str()) && !(file.size() >= 2 && file[1] == u':')) {
        error = OpenWithDesktop(qvwin::ToUtf8(file), directory);
        if (error)
            return fail(error);
        info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));
        return TRUE;
    }
    std::string path = qvwin::ToLinuxPath(file);
    if (path.empty())
        return fail(ERROR_FILE_NOT_FOUND);
    if (path[0] != '/' && !directory.empty())
        path = directory + "/" + path;
    struct stat st;
    bool exists = ::stat(path.c_str(), &st) == 0;
    // A missing file still counts as runnable, because a bare name such as "tool" may be found
    // through $PATH. With the verb "explore" nothing is run, not even an executable file.
    bool runnable = !explore && (exists ? IsExecutableFile(path) : true);
    if (runnable) {
        // ResolveProgram gets the name as the caller wrote it: path may already be joined to the
        // folder, and its '/' would switch off the search.
        std::string program = exists ? path : ResolveProgram(file, directory, error);
        if (program.empty())
            return fail(error);
        SpawnRequest req;
        req.program = program;
        req.args.push_back(program);
        if (info->lpParameters && *info->lpParameters) {
            // The "x " stands in for a program name, which follows other quoting rules than
            // arguments do. Parameters "a b" c become x, a b and c, and the loop skips the x.
            std::vector<std::u16string> words = qvwin::SplitCommandLine(u"x " + std::u16string(info->lpParameters));
            for (size_t i = 1; i < words.size(); ++i)
                req.args.push_back(qvwin::ToUtf8(words[i]));
        }
        req.directory = directory;
        auto process = Spawn(req, error);
        if (!process)
            return fail(error);
        // Without this flag no handle is made, and the watcher alone keeps the process object
        // until the child has been reaped.
        if (info->fMask & SEE_MASK_NOCLOSEPROCESS)
            info->hProcess = InsertHandle(std::move(process));
        info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));
        return TRUE;
    }
    // Reached for a missing file just with "explore", as other verbs have tried to run it by now.
    if (!exists)
        return fail(ErrorForPath(ENOENT, path));
    if (path[0] != '/')
        path = "./" + path; // a name starting with '-' must not read as an option of the opener
    error = OpenWithDesktop(path, directory);
    if (error)
        return fail(error);
    info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));
    return TRUE;
}

HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters, LPCWSTR lpDirectory,
                        INT nShowCmd)
{
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    info.hwnd = hwnd;
    info.lpVerb = lpOperation;
    info.lpFile = lpFile;
    info.lpParameters = lpParameters;
    info.lpDirectory = lpDirectory;
    info.nShow = nShowCmd;
    // The result can be ignored because hInstApp is filled on success and on failure alike. The
    // mask stays 0, so there is no process handle to close.
    ShellExecuteExW(&info);
    return info.hInstApp;
}

// ---- finding the program that opens a file ----

namespace {

// The MIME type that the shared MIME database gives a file name by its extension ("*.doc").
std::string MimeTypeByExtension(const std::string& ext)
{
    if (ext.empty())
        return {};
    // The extension comes with its dot and is compared as a whole pattern in lower case: ".DOC"
    // looks for "*.doc". More complex patterns in the database are not evaluated.
    std::string lowered = ext;
    for (char& c : lowered)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    std::vector<std::string> folders;
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    for (size_t start = 0; start <= list.size();) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        if (end > start && list[start] == '/')
            folders.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    const std::string glob = "*" + lowered;
    // Folders are read in their listed order and the first matching line wins, so an earlier
    // folder takes precedence. A folder without the file yields no lines and is passed over.
    for (const std::string& folder : folders) {
        // globs2 lines: weight:type:glob[:flags]
        std::ifstream in(folder + "/mime/globs2");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            size_t a = line.find(':');
            // In "50:application/msword:*.doc" the colons are at 2 and 21, so the type is the 18
            // characters from 3 on and the pattern starts at 22. A third colon, if present, ends
            // the pattern before the flags.
            size_t b = a == std::string::npos ? a : line.find(':', a + 1);
            if (b == std::string::npos)
                continue;
            size_t c = line.find(':', b + 1);
            if (line.compare(b + 1, c == std::string::npos ? std::string::npos : c - b - 1, glob) == 0)
                return line.substr(a + 1, b - a - 1);
        }
    }
    return {};
}

// The desktop's default application (a desktop entry id) for a MIME type, through xdg-mime.
std::string DesktopDefaultFor(const std::string& mime)
{
    std::string tool = FindInPath("xdg-mime");
    if (tool.empty() || mime.empty())
        return {};
    int fds[2];
    // Close-on-exec keeps both ends out of programs started meanwhile by other threads. The copy
    // that Spawn makes as the child's standard output does not carry the flag.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {};
    SpawnRequest req;
    req.program = tool;
    req.args = {tool, "query", "default", mime};
    req.stdFds[1] = fds[1];
    req.stdRedirect = true;
    DWORD error = ERROR_SUCCESS;
    auto process = Spawn(req, error);
    ::close(fds[1]);
    // The write end is closed here before the first read. As long as this process held it open,
    // the loop below would not see the end of the output.
    std::string out;
    if (process) {
        char buf[512];
        ssize_t n;
        // Reads until the tool closes its output, an error other than EINTR occurs, or 4096 bytes
        // are reached. The size is tested before each read of up to 512 bytes, so out holds at
        // most 4607.
        while (out.size() < 4096 && ((n = ::read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)))
            if (n > 0)
                out.append(buf, size_t(n));
        HANDLE h = InsertHandle(std::move(process));
        WaitForSingleObject(h, 5000);
        CloseHandle(h);
    }
    ::close(fds[0]);
    // Keeps the first line. Without a line break end is npos and the whole text stays.
    size_t end = out.find_first_of("\r\n");
    out = out.substr(0, end);
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

} // namespace

HINSTANCE FindExecutableW(LPCWSTR lpFile, LPCWSTR lpDirectory, LPWSTR lpResult)
{
    // Every way out goes through here, so lpResult is also set, to an empty string, on failure. It
    // must have room for MAX_PATH units; a longer name is cut to leave space for the terminator.
    auto answer = [&](INT_PTR code, const std::u16string& program) {
        if (lpResult) {
            size_t n = std::min<size_t>(program.size(), MAX_PATH - 1);
            program.copy(lpResult, n);
            lpResult[n] = u'\0';
        }
        return reinterpret_cast<HINSTANCE>(code);
    };
    if (!lpFile || !*lpFile)
        return answer(SE_ERR_FNF, u"");
    DWORD error = ERROR_SUCCESS;
    std::string directory = MapDirectory(lpDirectory, error);
    if (error)
        return answer(ShellErrorFor(error), u"");
    std::string path = qvwin::ToLinuxPath(lpFile);
    if (!path.empty() && path[0] != '/' && !directory.empty())
        path = directory + "/" + path;
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return answer(SE_ERR_FNF, u"");
    // An executable file is its own answer, returned in the form in which the caller wrote it.
    if (IsExecutableFile(path))
        return answer(42, lpFile);

    std::u16string file = lpFile;
    // Stopping at a separator as well keeps a dot in a folder name from counting: "a.b\c" ends the
    // search at the '\' and has no extension, while "C:\x\y.doc" gives ".doc".
    size_t dot = file.find_last_of(u".\\/");
    std::u16string ext = dot != std::u16string::npos && file[dot] == u'.' ? file.substr(dot) : std::u16string();
    if (!ext.empty()) {
        WCHAR program[MAX_PATH];
        DWORD cch = MAX_PATH;
        // The registry's association comes before the desktop's default. A failure or an empty
        // program name is no error here but leads on to the desktop.
        if (SUCCEEDED(AssocQueryStringW(0, ASSOCSTR_EXECUTABLE, ext.c_str(), nullptr, program, &cch)) && program[0])
            return answer(42, program);
    }
    // With no extension or no known type the inner result is empty, and so is this one. A hit is
    // the id of a desktop entry, not the path of a program.
    std::string desktop = DesktopDefaultFor(MimeTypeByExtension(qvwin::ToUtf8(ext)));
    if (!desktop.empty())
        return answer(42, qvwin::FromUtf8(desktop));
    return answer(SE_ERR_NOASSOC, u"");
}

HINSTANCE FindExecutableA(LPCSTR lpFile, LPCSTR lpDirectory, LPSTR lpResult)
{
    const std::u16string file = qvwin::FromAnsi(lpFile), dir = qvwin::FromAnsi(lpDirectory);
    WCHAR result[MAX_PATH] = {};
    // Null arguments are passed on as null, so that FindExecutableW applies its own rules to them.
    // The result is converted back even after a failure, which gives the caller an empty string.
    HINSTANCE h = FindExecutableW(lpFile ? file.c_str() : nullptr, lpDirectory ? dir.c_str() : nullptr, result);
    if (lpResult)
        WideCharToMultiByte(CP_ACP, 0, result, -1, lpResult, MAX_PATH, nullptr, nullptr);
    return h;
}
