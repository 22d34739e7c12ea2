#include "platform/win/RegistryFile.h"

#include "platform/win/WinError.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <fcntl.h>
#include <locale.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<int> g_failStep{0};
std::atomic<int> g_steps{0};

// True when the step should fail (test hook).
bool injectFault()
{
    int step = ++g_steps;
    int target = g_failStep.load();
    return target > 0 && step == target;
}

bool writeAll(int fd, const BYTE* data, size_t size)
{
    // Writes in bounded chunks so that a fault can hit a step in the middle of the file.
    constexpr size_t kChunk = 64 * 1024;
    while (size > 0) {
        if (injectFault()) {
            errno = EIO;
            return false;
        }
        ssize_t n = ::write(fd, data, size < kChunk ? size : kChunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

locale_t foldLocale()
{
    static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return loc;
}

} // namespace

void RegistryFailNthFileStepForTesting(int n)
{
    g_failStep = n;
    g_steps = 0;
}

int RegistryFileStepsForTesting() { return g_steps.load(); }

namespace qvreg {

int WhyNotWritable(const std::string& folder)
{
    if (folder.empty())
        return 0;
    if (::access(folder.c_str(), W_OK | X_OK) == 0)
        return 0;
    if (errno != ENOENT)
        return errno;
    // A folder still to be made: what stops its making is its nearest existing ancestor.
    std::string at = folder;
    while (at.size() > 1) {
        at = folderOf(at);
        if (::access(at.c_str(), F_OK) != 0) {
            if (errno == ENOENT)
                continue;
            return errno;
        }
        struct stat st {};
        if (::stat(at.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
            return ENOTDIR;
        return ::access(at.c_str(), W_OK | X_OK) == 0 ? ENOENT : errno;
    }
    return ENOENT;
}

void SaySettingsNotKept(const std::string& folder, int error)
{
    static std::atomic<bool> said{false};
    if (said.exchange(true))
        return;
    if (error == 0 || error == ENOENT)
        error = WhyNotWritable(folder);
    std::string why = folder.empty() ? std::string("there is no profile folder (no home folder)")
                                     : "the profile folder " + folder + " cannot be written";
    if (error != 0)
        why += std::string(" (") + std::strerror(error) + ")";
    std::fprintf(stderr, "Settings will not be kept: %s.\n", why.c_str());
}

std::string ConfigDir()
{
    if (const char* dir = std::getenv("QV_CONFIG_DIR"); dir && *dir)
        return dir;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::string(xdg) + "/orvanta";
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    if (home.empty()) {
        // Never a shared folder such as /tmp: another user could plant the store there.
        struct passwd entry;
        struct passwd* found = nullptr;
        char buffer[4096];
        if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
            home = found->pw_dir;
    }
    return home + "/.config/orvanta";
}

DWORD ErrorFromErrno(int err)
{
    switch (err) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    default:
        return ERROR_WRITE_FAULT;
    }
}

DWORD MakeDirs(const std::string& path)
{
    if (path.empty())
        return ERROR_PATH_NOT_FOUND;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? ERROR_SUCCESS : ERROR_PATH_NOT_FOUND;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        std::string part = path.substr(0, pos);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return ErrorFromErrno(errno);
    }
    return ERROR_SUCCESS;
}

DWORD ReadWholeFile(const std::string& path, std::vector<BYTE>& out, size_t limit)
{
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ErrorFromErrno(errno);
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ERROR_ACCESS_DENIED;
    }
    if (static_cast<unsigned long long>(st.st_size) > limit) {
        ::close(fd);
        return ERROR_FILE_INVALID;
    }
    BYTE buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            ::close(fd);
            return ErrorFromErrno(err);
        }
        if (n == 0)
            break;
        if (out.size() + static_cast<size_t>(n) > limit) {
            ::close(fd);
            return ERROR_FILE_INVALID;
        }
        out.insert(out.end(), buffer, buffer + n);
    }
    ::close(fd);
    return ERROR_SUCCESS;
}

DWORD WriteFileAtomically(const std::string& target, std::span<const BYTE> bytes, unsigned newMode,
                          Durability durability)
{
    // A symbolic link stays a link: the file it points to is the one replaced.
    std::string path = target;
    struct stat lst;
    if (::lstat(target.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        if (char* real = ::realpath(target.c_str(), nullptr)) {
            path = real;
            std::free(real);
        }
    }
    std::string folder = folderOf(path);
    size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    static std::atomic<unsigned> s_serial{0};
    std::string temp = folder + "/." + base + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++s_serial);

    mode_t mode = static_cast<mode_t>(newMode);
    struct stat st;
    bool existing = ::stat(path.c_str(), &st) == 0;
    // Replacing by rename would get round a read-only file; refuse as a write in place would.
    if (existing && ::access(path.c_str(), W_OK) != 0)
        return ErrorFromErrno(errno);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, existing ? 0600 : mode);
    if (fd < 0)
        return ErrorFromErrno(errno);
    if (existing)
        (void)::fchmod(fd, st.st_mode & 07777);

    auto fail = [&](int err) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temp.c_str());
        return ErrorFromErrno(err);
    };
    if (!writeAll(fd, bytes.data(), bytes.size()))
        return fail(errno);
    if (injectFault())
        return fail(EIO);
    if (durability == Durability::Flushed && ::fsync(fd) != 0)
        return fail(errno);
    if (::close(fd) != 0) {
        fd = -1;
        return fail(errno);
    }
    fd = -1;
    if (injectFault())
        return fail(EIO);
    if (::rename(temp.c_str(), path.c_str()) != 0)
        return fail(errno);
    if (durability == Durability::Replaced)
        return ERROR_SUCCESS;
    // Makes the rename itself durable; the new contents are already in place either way.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)::fsync(dirFd);
        ::close(dirFd);
    }
    return ERROR_SUCCESS;
}

FileLock::~FileLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing the descriptor releases the flock
}

DWORD FileLock::acquire(const std::string& lockPath)
{
    if (m_fd >= 0)
        return ERROR_SUCCESS;
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return ErrorFromErrno(errno);
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            int err = errno;
            ::close(fd);
            return ErrorFromErrno(err);
        }
    }
    m_fd = fd;
    return ERROR_SUCCESS;
}

std::string ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool FromUtf8(std::string_view text, std::u16string& out)
{
    out.clear();
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        char32_t c;
        size_t extra;
        char32_t min;
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            extra = 1;
            min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            extra = 2;
            min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            extra = 3;
            min = 0x10000;
        } else {
            return false;
        }
        if (text.size() - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            unsigned char cont = static_cast<unsigned char>(text[i + k]);
            if ((cont & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (cont & 0x3F);
        }
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += extra + 1;
    }
    return true;
}

std::u16string FoldCase(std::u16string_view text)
{
    std::u16string out(text);
    locale_t loc = foldLocale();
    for (char16_t& c : out) {
        if (c < 0x80) {
            if (c >= u'a' && c <= u'z')
                c = static_cast<char16_t>(c - 32);
        } else if (loc && (c < 0xD800 || c > 0xDFFF)) {
            wint_t up = towupper_l(static_cast<wint_t>(c), loc);
            if (up < 0x10000) // a mapping that leaves the BMP keeps the original unit
                c = static_cast<char16_t>(up);
        }
    }
    return out;
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && FoldCase(a) == FoldCase(b);
}

uint64_t FileTimeNow()
{
    using namespace std::chrono;
    // 11644473600 seconds lie between 1601-01-01 and 1970-01-01.
    auto since1970 = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return static_cast<uint64_t>(since1970 / 100) + 116444736000000000ULL;
}

} // namespace qvreg
