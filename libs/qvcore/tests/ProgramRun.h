// Runs a built program (build/bin/qvwrite, qvcalc, qvshow) as a user does: a process of its own
// on a profile of its own, in a folder of its own, with its exit status, its standard output and
// error, and the registry store's file writes it made. Shared by the programs' first-run tests.
#pragma once

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <algorithm>
#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qvtest {

inline std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool HaveProgram(const char* path) { return ::access(path, X_OK) == 0; }

// Whether Debian's python3 has every module named (space-separated).
inline bool HavePythonModules(const std::string& modules)
{
    std::string imports;
    std::istringstream words(modules);
    for (std::string m; words >> m;)
        imports += "import " + m + ";";
    return std::system(("/usr/bin/python3 -c '" + imports + "' >/dev/null 2>&1").c_str()) == 0;
}

// A user profile nobody prepared: configuration (where the registry store lives), data, cache,
// state (the PDF printer's record) and runtime folders below `root`, made empty.
struct Profile {
    std::filesystem::path root;
    explicit Profile(std::filesystem::path folder) : root(std::move(folder))
    {
        std::filesystem::remove_all(root);
        for (const char* sub : {"config", "data", "cache", "state", "run"})
            std::filesystem::create_directories(root / sub);
        std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all);
    }
    std::filesystem::path StoreFolder() const { return root / "config" / "orvanta"; }
    // The environment a program of this profile runs in: the test's own, with the profile's
    // folders, without the test process's shared profile, and headless (a test that wants a
    // display gives the program its own).
    std::vector<std::string> Environment() const
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (name != "XDG_CONFIG_HOME" && name != "XDG_DATA_HOME" && name != "XDG_CACHE_HOME" &&
                name != "XDG_STATE_HOME" && name != "XDG_RUNTIME_DIR" && name != "QV_CONFIG_DIR" && name != "QV_TEST_PROFILE" &&
                name != "DISPLAY")
                env.push_back(entry);
        }
        env.push_back("XDG_CONFIG_HOME=" + (root / "config").string());
        env.push_back("XDG_DATA_HOME=" + (root / "data").string());
        env.push_back("XDG_CACHE_HOME=" + (root / "cache").string());
        env.push_back("XDG_STATE_HOME=" + (root / "state").string());
        env.push_back("XDG_RUNTIME_DIR=" + (root / "run").string());
        return env;
    }
};

// Sets environment variables of the test process (which the programs it runs inherit) for the
// scope's life; each takes its earlier value back, or goes, at the end.
struct ScopedEnvironment {
    explicit ScopedEnvironment(const std::vector<std::pair<std::string, std::string>>& values)
    {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            saved.push_back({name, old ? std::string(old) : std::string(), old != nullptr});
            ::setenv(name.c_str(), value.c_str(), 1);
        }
    }
    ~ScopedEnvironment()
    {
        for (const Saved& s : saved) {
            if (s.had)
                ::setenv(s.name.c_str(), s.value.c_str(), 1);
            else
                ::unsetenv(s.name.c_str());
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    struct Saved {
        std::string name, value;
        bool had;
    };
    std::vector<Saved> saved;
};

// The names of what a folder holds, at any depth, one a line ("" when it holds nothing).
inline std::string ListingOf(const std::filesystem::path& folder)
{
    std::string out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        out += it->path().lexically_relative(folder).string() + "\n";
    return out;
}

struct ProgramRun {
    int status = -1; // the exit status; -1 when the program did not exit normally
    bool timedOut = false; // it had not ended within the run's limit and was killed
    std::string out, err;
    // Store files (registry-*.dat) by the times the run moved a new copy into place.
    std::map<std::string, int> storeWrites;
};

// Runs `program` with `args` in `folder` on `profile`. The store's writes are counted from the
// folder's rename events, which the kernel queues while the program runs: every write of the
// store is a rename of a finished copy onto registry-<hive>.dat.
// With `limitSeconds`, a program that has not ended by then is killed and the run says so: a
// start that waits for a window nobody sees fails its test instead of hanging it.
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::filesystem::path& folder, const Profile& profile, int limitSeconds = 0)
{
    ProgramRun run;
    int watch = -1;
    std::error_code ec;
    if (std::filesystem::is_directory(profile.StoreFolder(), ec)) {
        watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (watch >= 0 && ::inotify_add_watch(watch, profile.StoreFolder().c_str(), IN_MOVED_TO) < 0) {
            ::close(watch);
            watch = -1;
        }
    }
    const std::filesystem::path outFile = folder / ".run.out", errFile = folder / ".run.err";
    std::vector<std::string> env = profile.Environment();
    std::vector<char*> envp, argv;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    for (std::string& a : argStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || ::chdir(folder.c_str()) != 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
            ::_exit(127);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    if (child > 0) {
        if (limitSeconds > 0) {
            // Waits on the process's own descriptor, so the limit bounds the wait and nothing sleeps.
            const int pidfd = int(::syscall(SYS_pidfd_open, child, 0));
            pollfd ended{pidfd, POLLIN, 0};
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
            int ready = 0;
            while (pidfd >= 0) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
                ready = ::poll(&ended, 1, int(std::max<long long>(0, left.count())));
                if (ready >= 0 || errno != EINTR)
                    break;
            }
            if (pidfd >= 0 && ready == 0) {
                ::kill(child, SIGKILL);
                run.timedOut = true;
            }
            if (pidfd >= 0)
                ::close(pidfd);
        }
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    run.out = ReadAll(outFile);
    run.err = ReadAll(errFile);
    std::filesystem::remove(outFile, ec);
    std::filesystem::remove(errFile, ec);
    if (watch >= 0) {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(watch, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const std::string name = event->len ? event->name : "";
                if (name.rfind("registry-", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".dat") == 0)
                    ++run.storeWrites[name];
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        ::close(watch);
    }
    return run;
}

// A file's bytes and modification time: what a run that only reads the file leaves as it was.
struct FileState {
    std::string bytes;
    std::filesystem::file_time_type modified;
    bool operator==(const FileState&) const = default;
};

// Writes `bytes` to `path` dated a day back, so that a rewrite shows in its time however soon it
// comes; returns what the file is now.
inline FileState WriteDatedBack(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
    return {ReadAll(path), std::filesystem::last_write_time(path)};
}

inline FileState StateOf(const std::filesystem::path& path)
{
    std::error_code ec;
    return {ReadAll(path), std::filesystem::last_write_time(path, ec)};
}

// Bytes of a damaged package (a zip's first header, then junk) and of a damaged compound file
// (its signature, then a header of junk).
inline std::string DamagedPackage() { return std::string("PK\x03\x04", 4) + "not a package at all"; }
inline std::string DamagedCompoundFile()
{
    return std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\x01');
}

// The words of a PDF's text, in order (pdftotext); empty when it has none or is not there.
inline std::vector<std::string> PdfWords(const std::filesystem::path& pdf)
{
    const std::filesystem::path text = pdf.string() + ".txt";
    std::vector<std::string> words;
    if (std::system(("/usr/bin/pdftotext '" + pdf.string() + "' '" + text.string() + "' 2>/dev/null").c_str()) != 0)
        return words;
    std::istringstream in(ReadAll(text));
    for (std::string w; in >> w;)
        words.push_back(w);
    std::error_code ec;
    std::filesystem::remove(text, ec);
    return words;
}

inline std::string Joined(const std::vector<std::string>& words)
{
    std::string all;
    for (const std::string& w : words)
        all += (all.empty() ? "" : " ") + w;
    return all;
}

// Runs a peer's Python script (Debian's python3) with the arguments; true when it succeeded.
inline bool RunPython(const std::string& script, const std::vector<std::string>& args)
{
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("qv-peer-" + std::to_string(::getpid()) + ".py");
    std::ofstream(file) << script;
    std::string command = "/usr/bin/python3 '" + file.string() + "'";
    for (const std::string& a : args)
        command += " '" + a + "'";
    const bool ok = std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return ok;
}

// LibreOffice converts `source` in its folder to `format` (its own profile below `profileRoot`);
// true when the converted file is there.
inline bool LibreOfficeConvert(const std::filesystem::path& source, const std::string& format,
                               const std::filesystem::path& profileRoot)
{
    const std::filesystem::path folder = source.parent_path();
    const std::string command = "cd '" + folder.string() +
                                "' && /usr/bin/timeout 300 /usr/bin/soffice -env:UserInstallation=file://" +
                                profileRoot.string() + " --headless --norestore --convert-to " + format + " '" +
                                source.filename().string() + "' >/dev/null 2>&1";
    std::filesystem::path converted = source;
    converted.replace_extension(format);
    return std::system(command.c_str()) == 0 && std::filesystem::exists(converted);
}

// Whether a shown text keeps a placeholder that its arguments should have filled ("%s", "%d",
// "%1" ... "%9").
inline bool NoRawPlaceholder(const std::string& text)
{
    for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1)) {
        const char next = at + 1 < text.size() ? text[at + 1] : '\0';
        if (next == 's' || next == 'd' || (next >= '1' && next <= '9'))
            return false;
    }
    return true;
}

// The pixels of page 1 that are not white, rendered in grey at 30 dpi (pdftoppm); -1 when the
// page cannot be rendered.
inline long InkedPixels(const std::filesystem::path& pdf, const std::filesystem::path& prefix)
{
    if (std::system(("/usr/bin/pdftoppm -gray -r 30 -f 1 -l 1 -singlefile '" + pdf.string() + "' '" +
                     prefix.string() + "' 2>/dev/null")
                        .c_str()) != 0)
        return -1;
    std::ifstream pgm(prefix.string() + ".pgm", std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    pgm >> magic >> width >> height >> maxval;
    pgm.get();
    if (magic != "P5" || width <= 0 || height <= 0)
        return -1;
    std::vector<char> pixels(size_t(width) * size_t(height));
    pgm.read(pixels.data(), std::streamsize(pixels.size()));
    long inked = 0;
    for (char p : pixels)
        inked += static_cast<unsigned char>(p) < 250 ? 1 : 0;
    return inked;
}

} // namespace qvtest
