/*
 * Carries out Win32 file, search, attribute, copy, move and path calls with Linux system calls.
 * Names are first turned into Linux paths, and errno values into Win32 codes for the last error.
 * An open file is an object owned through its handle and also entered in a process-wide list;
 * opens, copies, moves and deletes consult that list, then locks seen by other processes, to
 * enforce share modes. A search reads its folder once and then steps through the stored result.
 * Writes, flushes and moves also pass a shared step counter through which tests can force a
 * failure.
 */
#include "platform/win/File.h"

#include "platform/win/LastError.h"
#include "platform/win/Path.h"
#include "platform/win/Security.h"
#include "platform/win/Utf.h"
#include "platform/win/WString.h"
#include "platform/win/WinError.h"
#include "platform/win/internal/FileSystem.h"
#include "platform/win/internal/Kernel.h"
#include "platform/win/internal/ShareLock.h"
#include "platform/win/internal/Wildcard.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace qvwin::detail;

namespace {

// Number of the step that is to fail; 0 means none does.
std::atomic<int> g_failStep{0};
std::atomic<int> g_steps{0};

// Counts a write, flush or rename; true when the hook says this one fails.
bool StepFails()
{
    // The increment returns this caller's own number, so two threads cannot both be the failing
    // step. Counting goes on when no failure is set, which lets a test first learn how many steps
    // an operation takes. Equality makes one step fail, not those after it.
    const int step = ++g_steps;
    return g_failStep.load() != 0 && step == g_failStep.load();
}

} // namespace

// Arms the hook and restarts the count. With n = 2, a WriteFile followed by a FlushFileBuffers
// succeeds at the first and fails at the second with ERROR_DISK_FULL; a third step succeeds again.
// Passing 0 disarms it. The two stores are separate, so call it while no other thread is doing
// file work.
void FileFailNthStepForTesting(int n)
{
    g_failStep = n;
    g_steps = 0;
}

int FileStepsForTesting() { return g_steps.load(); }

namespace {

// An access value that meets neither mask, such as 0, opens the file for its attributes alone.
constexpr DWORD kReadRights = GENERIC_READ | GENERIC_ALL | FILE_READ_DATA;
constexpr DWORD kWriteRights = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA;

// State behind a file handle. The three access flags and the share mode are fixed at open and are
// what later opens are compared with; dev and ino identify the file whatever name it was reached
// by. The object owns both descriptors, and -1 means there is none to close.
class FileObject : public KernelObject {
public:
    ~FileObject() override;
    int fd = -1;
    std::string path;
    bool canRead = false;
    bool canWrite = false;
    bool canDelete = false;
    DWORD share = 0;
    dev_t dev = 0;
    ino_t ino = 0;
    bool deleteOnClose = false;
    int lockFd = -1; // holds the share locks other processes see
};

// Open files of this process, for the share-mode checks.
struct OpenFiles {
    // Guards the list and also the check-then-register sequence of an open.
    std::mutex lock;
    // Raw pointers that do not keep the objects alive, so an object has to take itself off the
    // list before its memory goes.
    std::vector<FileObject*> files;
};

// The list is allocated once and never destroyed, so a file object released late, during static
// destruction, can still lock it and unregister.
OpenFiles& Open()
{
    static auto* open = new OpenFiles;
    return *open;
}

// Runs when the last shared reference goes, which can be after the handle was closed if another
// thread is still inside a call. It takes the list's lock, so it must not run on a thread that
// already holds that lock.
FileObject::~FileObject()
{
    {
        OpenFiles& o = Open();
        std::lock_guard<std::mutex> g(o.lock);
        o.files.erase(std::remove(o.files.begin(), o.files.end(), this), o.files.end());
    }
    // The name goes before the descriptors do, so the locks held through lockFd still cover the
    // file while it is being unlinked.
    if (deleteOnClose)
        ::unlink(path.c_str());
    if (fd >= 0)
        ::close(fd);
    if (lockFd >= 0)
        ::close(lockFd);
}

// Whether an open of (dev, ino) with these rights and share mode conflicts with an open handle.
// Call with Open().lock held.
bool ShareConflict(dev_t dev, ino_t ino, bool read, bool write, bool del, DWORD share)
{
    if (!read && !write && !del)
        return false; // attribute-only handles take no part in sharing
    // Files are matched by device and inode, so hard links and different spellings of a path meet
    // the same rules. Handles without read, write or delete access are passed over, as is the
    // caller when it asks for none of them.
    for (FileObject* f : Open().files) {
        if (f->dev != dev || f->ino != ino || !(f->canRead || f->canWrite || f->canDelete))
            continue;
        // First direction: what the new open wants must be allowed by the share mode of the
        // existing handle. If that one shares only FILE_SHARE_READ, a new open for writing
        // conflicts.
        if ((read && !(f->share & FILE_SHARE_READ)) || (write && !(f->share & FILE_SHARE_WRITE)) ||
            (del && !(f->share & FILE_SHARE_DELETE)))
            return true;
        // Second direction: what the existing handle can do must be allowed by the new open's
        // share mode. A handle open for writing that shares everything still conflicts with a new
        // reader that offers only FILE_SHARE_READ.
        if ((f->canRead && !(share & FILE_SHARE_READ)) || (f->canWrite && !(share & FILE_SHARE_WRITE)) ||
            (f->canDelete && !(share & FILE_SHARE_DELETE)))
            return true;
    }
    return false;
}

// Asks whether an operation by name, which opens no handle of its own, may go ahead. It passes a
// full share mode, so it is refused by what open handles deny and not by what they do. A path that
// cannot be examined has no conflict, which covers a copy or move target that does not exist yet.
bool PathShareConflict(const std::string& path, bool read, bool write, bool del)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    {
        OpenFiles& o = Open();
        std::lock_guard<std::mutex> g(o.lock);
        if (ShareConflict(st.st_dev, st.st_ino, read, write, del, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE))
            return true;
    }
    // Asked after the list's lock is released, so other threads can open and close files
    // meanwhile.
    return ForeignShareConflict(path, read, write, del);
}

// Returns the folder part without a trailing slash, except for the root: "/a/b" gives "/a", "/a"
// gives "/", and a bare "a" gives ".".
std::string Parent(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Turns a Windows name into a Linux path and sets the last error when that gives nothing, so
// callers just return their failure value. A null name counts as empty. A name starting with two
// backslashes gets ERROR_BAD_PATHNAME, other failures ERROR_PATH_NOT_FOUND.
bool MapName(LPCWSTR name, std::string& out)
{
    out = name ? qvwin::ToLinuxPath(name) : std::string();
    if (out.empty()) {
        SetLastError(name && name[0] == u'\\' && name[1] == u'\\' ? ERROR_BAD_PATHNAME : ERROR_PATH_NOT_FOUND);
        return false;
    }
    return true;
}

// The returned shared pointer keeps the object, and with it the descriptor, alive for the caller's
// whole operation even if another thread closes the handle meanwhile. Handles to other kinds of
// object are refused like unknown ones.
std::shared_ptr<FileObject> FileFor(HANDLE h)
{
    auto f = LookupHandleAs<FileObject>(h);
    if (!f)
        SetLastError(ERROR_INVALID_HANDLE);
    return f;
}

FILETIME ToFileTime(const timespec& ts) { return FileTimeFromUnix(ts.tv_sec, ts.tv_nsec); }

// Derives Windows attributes from the mode and the last part of the name, which may be a bare name
// or a full path. A file "/x/.cfg" with mode 0444 gives hidden, archive and read-only. Folders are
// not reported as read-only, and other entries carry at least the archive bit, so the result is
// never 0.
DWORD AttributesOf(const struct stat& st, std::string_view name)
{
    DWORD a = 0;
    size_t slash = name.find_last_of('/');
    std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
    if (!base.empty() && base[0] == '.' && base != "." && base != "..")
        a |= FILE_ATTRIBUTE_HIDDEN;
    if (S_ISDIR(st.st_mode)) {
        a |= FILE_ATTRIBUTE_DIRECTORY;
    } else {
        a |= FILE_ATTRIBUTE_ARCHIVE;
        if (!(st.st_mode & S_IWUSR))
            a |= FILE_ATTRIBUTE_READONLY;
    }
    return a;
}

// Uses the birth time when the file system reports one, which the returned mask tells. Otherwise
// it falls back to the time of the last status change, which can be later than the real creation.
FILETIME CreationTime(int dirFd, const char* path, const struct stat& st)
{
    struct statx sx;
    if (::statx(dirFd, path, 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        return FileTimeFromUnix(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
    return ToFileTime(st.st_ctim);
}

// Looks at the owner's write bit alone, matching AttributesOf, and so gives the same answer
// whoever runs the process.
bool ReadOnlyFile(const struct stat& st) { return !S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR); }

} // namespace

namespace qvwin::detail {

// The descriptor stays owned by the file object: callers must not close it, and it is good for no
// longer than the handle is open. Returns -1 for a handle that is not a file, without touching the
// last error.
int FileDescriptorOf(HANDLE handle)
{
    auto f = LookupHandleAs<FileObject>(handle);
    return f ? f->fd : -1;
}

// Linux has one code for a missing file and a missing folder, Windows has two. On ENOENT the
// parent is examined: for "/a/b.txt" the result is ERROR_PATH_NOT_FOUND when "/a" is missing or no
// folder, else ERROR_FILE_NOT_FOUND. The error comes in as an argument because the stat call here
// may overwrite errno.
DWORD ErrorForPath(int error, const std::string& linuxPath)
{
    if (error == ENOENT) {
        struct stat st;
        std::string parent = Parent(linuxPath);
        if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return ERROR_PATH_NOT_FOUND;
        return ERROR_FILE_NOT_FOUND;
    }
    return ErrorFromErrno(error);
}

} // namespace qvwin::detail

HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE)
{
    std::string path;
    if (!MapName(lpFileName, path))
        return INVALID_HANDLE_VALUE;
    const bool read = dwDesiredAccess & kReadRights;
    const bool write = dwDesiredAccess & kWriteRights;
    const bool deleteOnClose = dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE;
    // Delete-on-close counts as delete access, so handles that do not share deletion refuse such
    // an open at once and not when it is closed.
    const bool del = (dwDesiredAccess & (DELETE | GENERIC_ALL)) || deleteOnClose;
    // Truncating needs write access, and overlapped handles are refused here because reads and
    // writes below are synchronous.
    if (dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING ||
        (dwCreationDisposition == TRUNCATE_EXISTING && !write) || (dwFlagsAndAttributes & FILE_FLAG_OVERLAPPED)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }

    int mode = read && write ? O_RDWR : (write ? O_WRONLY : O_RDONLY);
    // Opening never waits, as on Windows: a named pipe without a reader fails at once rather
    // than holding the caller until one comes.
    int flags = mode | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    const bool noFollow = dwFlagsAndAttributes & FILE_FLAG_OPEN_REPARSE_POINT;
    if (noFollow)
        flags |= O_NOFOLLOW;
    mode_t perm = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    bool existed = false;
    int fd = -1;
    const bool mayCreate = dwCreationDisposition == CREATE_NEW || dwCreationDisposition == CREATE_ALWAYS ||
                           dwCreationDisposition == OPEN_ALWAYS;
    // Creating with O_EXCL comes first, so the kernel itself decides whether the file was new; a
    // check beforehand could be outdated by the time of the open. If the name exists, a plain open
    // follows, and if the file vanished in between, the loop starts over. Eight rounds bound this
    // when another process keeps creating and deleting the name.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        if (mayCreate) {
            fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, perm);
            if (fd >= 0)
                break;
            if (errno != EEXIST)
                break;
            existed = true;
            if (dwCreationDisposition == CREATE_NEW) {
                SetLastError(ERROR_FILE_EXISTS);
                return INVALID_HANDLE_VALUE;
            }
        }
        struct stat st;
        if ((noFollow ? ::lstat(path.c_str(), &st) : ::stat(path.c_str(), &st)) == 0) {
            if (noFollow && S_ISLNK(st.st_mode)) {
                SetLastError(ERROR_CANT_RESOLVE_FILENAME);
                return INVALID_HANDLE_VALUE;
            }
            if (S_ISDIR(st.st_mode)) {
                // A folder opens only with the backup flag and without write access. It gets its
                // own open call because the flags built above may ask for writing.
                if (!(dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) || write) {
                    SetLastError(ERROR_ACCESS_DENIED);
                    return INVALID_HANDLE_VALUE;
                }
                fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                break;
            }
            if (write && ReadOnlyFile(st)) { // the read-only attribute binds every user
                SetLastError(ERROR_ACCESS_DENIED);
                return INVALID_HANDLE_VALUE;
            }
        }
        fd = ::open(path.c_str(), flags);
        // O_PATH yields a descriptor that fstat accepts without read permission on the file,
        // enough for a handle that asked for neither reading nor writing.
        if (fd < 0 && errno == EACCES && !read && !write)
            fd = ::open(path.c_str(), O_PATH | O_CLOEXEC); // attribute-only access
        if (fd < 0 && errno == ENOENT && mayCreate)
            continue; // removed between the two opens: try to create again
        break;
    }
    if (fd < 0) {
        SetLastError(noFollow && errno == ELOOP ? ERROR_CANT_RESOLVE_FILENAME : ErrorForPath(errno, path));
        return INVALID_HANDLE_VALUE;
    }
    // O_NONBLOCK was wanted for the open alone. Left on, later reads from a pipe or device could
    // fail with EAGAIN where callers expect them to wait.
    if (const int status = ::fcntl(fd, F_GETFL); status >= 0)
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);

    // Declared outside the locked block below on purpose: when an open is refused, the guard is
    // released first, and then this object's destructor takes the same mutex, which must not be
    // locked twice by one thread.
    auto file = std::make_shared<FileObject>();
    file->fd = fd;
    file->path = path;
    file->canRead = read;
    file->canWrite = write;
    file->canDelete = del;
    file->share = dwShareMode;
    struct stat st;
    ::fstat(fd, &st);
    file->dev = st.st_dev;
    file->ino = st.st_ino;
    {
        // Checking and registering happen under one lock. Were it released in between, two threads
        // could both pass the check and end up with conflicting handles.
        OpenFiles& o = Open();
        std::lock_guard<std::mutex> g(o.lock);
        if (ShareConflict(st.st_dev, st.st_ino, read, write, del, dwShareMode)) {
            file->fd = -1; // destructor must not unregister or close twice
            ::close(fd);
            SetLastError(ERROR_SHARING_VIOLATION);
            return INVALID_HANDLE_VALUE;
        }
        // Handles of this process are checked first, then the locks that other processes see. A
        // result of -2 is taken as a refusal; -1 means no lock is held, as for folders and pipes.
        int lockFd = S_ISREG(st.st_mode) ? AcquireShareLocks(path, read, write, del, dwShareMode) : -1;
        if (lockFd == -2) {
            file->fd = -1;
            ::close(fd);
            SetLastError(ERROR_SHARING_VIOLATION);
            return INVALID_HANDLE_VALUE;
        }
        file->lockFd = lockFd;
        o.files.push_back(file.get());
    }
    // Truncation only after the share check: a refused open leaves the file as it was.
    if ((existed && dwCreationDisposition == CREATE_ALWAYS) || dwCreationDisposition == TRUNCATE_EXISTING) {
        // A failure here destroys the registered object, which unregisters it and closes both
        // descriptors.
        if (::ftruncate(fd, 0) != 0) {
            SetLastError(ErrorFromErrno(errno));
            return INVALID_HANDLE_VALUE;
        }
    }
    // Set once nothing can refuse the open any more. Set earlier, a failed open would make the
    // destructor delete a file that was there before.
    file->deleteOnClose = deleteOnClose;
    HANDLE h = InsertHandle(std::move(file));
    // The last error carries news on success too: callers using CREATE_ALWAYS or OPEN_ALWAYS learn
    // from ERROR_ALREADY_EXISTS that the file was not new.
    SetLastError(existed && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS)
                     ? ERROR_ALREADY_EXISTS
                     : ERROR_SUCCESS);
    return h;
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped)
{
    // Cleared before any check, so a refused call reports 0 bytes and not an old value.
    if (lpNumberOfBytesRead)
        *lpNumberOfBytesRead = 0;
    if (lpOverlapped || (!lpBuffer && nNumberOfBytesToRead)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto f = FileFor(hFile);
    if (!f)
        return FALSE;
    if (!f->canRead) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    DWORD done = 0;
    // One read may deliver less than asked, so the loop goes on until the request is filled or the
    // file ends. At the end of the file the call still succeeds: asking for 100 bytes with 30 left
    // returns TRUE and a count of 30, and the next call TRUE and 0.
    while (done < nNumberOfBytesToRead) {
        ssize_t r = ::read(f->fd, static_cast<char*>(lpBuffer) + done, nNumberOfBytesToRead - done);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            // Bytes that arrived before the error are still reported, since the file position has
            // moved past them.
            if (lpNumberOfBytesRead)
                *lpNumberOfBytesRead = done;
            SetLastError(ErrorFromErrno(errno));
            return FALSE;
        }
        if (r == 0)
            break;
        done += static_cast<DWORD>(r);
    }
    if (lpNumberOfBytesRead)
        *lpNumberOfBytesRead = done;
    return TRUE;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped)
{
    if (lpNumberOfBytesWritten)
        *lpNumberOfBytesWritten = 0;
    if (lpOverlapped || (!lpBuffer && nNumberOfBytesToWrite)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto f = FileFor(hFile);
    if (!f)
        return FALSE;
    if (!f->canWrite) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Counted once per call, however many system writes the loop needs, and before any byte goes
    // out, so a forced failure leaves the file as it was. A write of zero bytes counts as well.
    if (StepFails()) {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    DWORD done = 0;
    while (done < nNumberOfBytesToWrite) {
        ssize_t r = ::write(f->fd, static_cast<const char*>(lpBuffer) + done, nNumberOfBytesToWrite - done);
        if (r < 0 && errno == EINTR)
            continue;
        // A write that accepts nothing is treated as a full disk; going round again could loop
        // forever.
        if (r <= 0) {
            if (lpNumberOfBytesWritten)
                *lpNumberOfBytesWritten = done;
            SetLastError(r == 0 ? ERROR_DISK_FULL : ErrorFromErrno(errno));
            return FALSE;
        }
        done += static_cast<DWORD>(r);
    }
    if (lpNumberOfBytesWritten)
        *lpNumberOfBytesWritten = done;
    return TRUE;
}

// Works out the absolute target first, so that a position before the start gets its own error code
// and not the general one for a bad argument. With a file of 100 bytes, FILE_END and a distance of
// -30 lead to 70. A target beyond the end is allowed and does not lengthen the file by itself.
BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer, DWORD dwMoveMethod)
{
    auto f = FileFor(hFile);
    if (!f)
        return FALSE;
    int whence = dwMoveMethod == FILE_BEGIN ? SEEK_SET : dwMoveMethod == FILE_CURRENT ? SEEK_CUR : dwMoveMethod == FILE_END ? SEEK_END : -1;
    if (whence < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    off_t base = 0;
    if (whence != SEEK_SET) {
        // Moving by 0 returns the current position or, with SEEK_END, the size, which serves as
        // the base for the distance.
        base = ::lseek(f->fd, 0, whence);
        if (base < 0) {
            SetLastError(ErrorFromErrno(errno));
            return FALSE;
        }
    }
    LONGLONG target = static_cast<LONGLONG>(base) + liDistanceToMove.QuadPart;
    if (target < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return FALSE;
    }
    if (::lseek(f->fd, target, SEEK_SET) < 0) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    if (lpNewFilePointer)
        lpNewFilePointer->QuadPart = target;
    return TRUE;
}

DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod)
{
    LARGE_INTEGER d;
    // With a high part, the two halves form one signed 64-bit distance: high 1 and low 5 make
    // 4294967301, high -1 and low -10 make -10. The casts to DWORD keep a negative low half from
    // spreading its sign over the high one. Without a high part the low value is itself signed.
    if (lpDistanceToMoveHigh)
        d.QuadPart = static_cast<LONGLONG>((static_cast<uint64_t>(static_cast<DWORD>(*lpDistanceToMoveHigh)) << 32) |
                                           static_cast<DWORD>(lDistanceToMove));
    else
        d.QuadPart = lDistanceToMove;
    LARGE_INTEGER pos;
    if (!SetFilePointerEx(hFile, d, &pos, dwMoveMethod))
        return INVALID_SET_FILE_POINTER;
    if (lpDistanceToMoveHigh)
        *lpDistanceToMoveHigh = static_cast<LONG>(pos.QuadPart >> 32);
    // A valid position can have the same low half as INVALID_SET_FILE_POINTER, so the last error
    // is cleared to let callers tell the two apart.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(pos.QuadPart & 0xFFFFFFFF);
}

// Asks the open descriptor and not the path, so the answer still fits after the file was renamed
// or deleted.
BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize)
{
    auto f = FileFor(hFile);
    if (!f)
        return FALSE;
    struct stat st;
    if (::fstat(f->fd, &st) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    if (lpFileSize)
        lpFileSize->QuadPart = st.st_size;
    return TRUE;
}

DWORD GetFileType(HANDLE hFile)
{
    const int fd = qvwin::detail::FileDescriptorOf(hFile);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FILE_TYPE_UNKNOWN;
    }
    // FILE_TYPE_UNKNOWN can also be a true answer, for a kind not listed below; a last error of
    // ERROR_SUCCESS marks it as such.
    SetLastError(ERROR_SUCCESS);
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
        return FILE_TYPE_DISK;
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
        return FILE_TYPE_PIPE;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return FILE_TYPE_CHAR;
    return FILE_TYPE_UNKNOWN;
}

BOOL GetFileInformationByHandle(HANDLE hFile, LPBY_HANDLE_FILE_INFORMATION lpFileInformation)
{
    auto f = FileFor(hFile);
    if (!f)
        return FALSE;
    struct stat st;
    if (::fstat(f->fd, &st) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    if (!lpFileInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Size and inode number are 64 bits wide and are split into halves. Volume number and file
    // index together identify the file, so two handles with equal values are open on the same one.
    BY_HANDLE_FILE_INFORMATION& info = *lpFileInformation;
    info.dwFileAttributes = AttributesOf(st, f->path);
    info.ftCreationTime = CreationTime(f->fd, "", st);
    info.ftLastAccessTime = ToFileTime(st.st_atim);
    info.ftLastWriteTime = ToFileTime(st.st_mtim);
    info.dwVolumeSerialNumber = DWORD(st.st_dev);
    info.nFileSizeHigh = DWORD(uint64_t(st.st_size) >> 32);
    info.nFileSizeLow = DWORD(uint64_t(st.st_size) & 0xFFFFFFFF);
    info.nNumberOfLinks = DWORD(st.st_nlink);
    info.nFileIndexHigh = DWORD(uint64_t(st.st_ino) >> 32);
    info.nFileIndexLow = DWORD(uint64_t(st.st_ino) & 0xFFFFFFFF);
    return TRUE;
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(hFile, &size))
        return INVALID_FILE_SIZE;
    if (lpFileSizeHigh)
        *lpFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(size.QuadPart) >> 32);
    // A size of 4294967295 bytes returns the same value as INVALID_FILE_SIZE; the cleared last
    // error shows that it is a size.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size.QuadPart & 0xFFFFFFFF);
}

// Cuts or lengthens the file to the current position, so callers seek first. Bytes gained by
// lengthening read as zeros.
BOOL SetEndOfFile(HANDLE hFile)
{
    auto f = FileFor(hFile);
    if (!f)
        return FALSE;
    if (!f->canWrite) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    off_t pos = ::lseek(f->fd, 0, SEEK_CUR);
    if (pos < 0 || ::ftruncate(f->fd, pos) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE hFile)
{
    auto f = FileFor(hFile);
    if (!f)
        return FALSE;
    if (StepFails()) {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    // fsync gives EINVAL for descriptors that cannot be synchronized, such as pipes. Nothing is
    // left to flush there, so that counts as success.
    if (::fsync(f->fd) != 0 && errno != EINVAL) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime, LPFILETIME lpLastWriteTime)
{
    auto f = FileFor(hFile);
    if (!f)
        return FALSE;
    struct stat st;
    if (::fstat(f->fd, &st) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    // Each of the three results is optional; a null pointer skips that time.
    if (lpCreationTime)
        *lpCreationTime = CreationTime(f->fd, "", st);
    if (lpLastAccessTime)
        *lpLastAccessTime = ToFileTime(st.st_atim);
    if (lpLastWriteTime)
        *lpLastWriteTime = ToFileTime(st.st_mtim);
    return TRUE;
}

// Sets the access and write times together in one call. The creation time argument is unnamed and
// has no effect.
BOOL SetFileTime(HANDLE hFile, const FILETIME*, const FILETIME* lpLastAccessTime, const FILETIME* lpLastWriteTime)
{
    auto f = FileFor(hFile);
    if (!f)
        return FALSE;
    timespec times[2];
    const FILETIME* given[2] = {lpLastAccessTime, lpLastWriteTime};
    for (int i = 0; i < 2; ++i) {
        if (!given[i] || FileTimeValue(*given[i]) == 0) { // zero means "leave as is"
            times[i].tv_sec = 0;
            // With this marker futimens leaves the time untouched and ignores the seconds, so one
            // time can be changed without reading the other back first.
            times[i].tv_nsec = UTIME_OMIT;
        } else {
            int64_t s, ns;
            UnixFromFileTime(*given[i], s, ns);
            times[i].tv_sec = s;
            times[i].tv_nsec = ns;
        }
    }
    if (::futimens(f->fd, times) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

// ---- find ----

namespace {

// A finished listing and the place reached in it. It holds at least one entry, and next stays
// between 1 and the number of entries once the handle has been given out.
class FindObject : public KernelObject {
public:
    ~FindObject() override;
    std::vector<WIN32_FIND_DATAW> entries;
    size_t next = 0;
};

FindObject::~FindObject() = default;

bool FillFindData(int dirFd, const char* name, WIN32_FIND_DATAW& data)
{
    std::u16string wide = qvwin::FromUtf8(name);
    // The length is counted in UTF-16 units and must leave room for the null. Longer names are
    // left out of the listing, not cut short, since a shortened name could not be opened.
    if (wide.size() >= MAX_PATH)
        return false;
    struct stat st;
    // Links are followed so that they show the data of their target. If that fails, as with a link
    // whose target is gone, the link itself is described and stays visible in the listing.
    if (::fstatat(dirFd, name, &st, 0) != 0 && ::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    // Zeroing the whole record also supplies the null after the name copied below, and leaves a
    // folder's size at 0.
    data = WIN32_FIND_DATAW{};
    data.dwFileAttributes = AttributesOf(st, name);
    data.ftCreationTime = CreationTime(dirFd, name, st);
    data.ftLastAccessTime = ToFileTime(st.st_atim);
    data.ftLastWriteTime = ToFileTime(st.st_mtim);
    if (!S_ISDIR(st.st_mode)) {
        data.nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
        data.nFileSizeLow = static_cast<DWORD>(st.st_size & 0xFFFFFFFF);
    }
    std::copy(wide.begin(), wide.end(), data.cFileName);
    return true;
}

} // namespace

HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData)
{
    if (!lpFileName || !lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::u16string_view request(lpFileName);
    size_t sep = request.find_last_of(u"\\/");
    size_t colon = request.size() >= 2 && request[1] == u':' ? 1 : std::u16string_view::npos;
    // A drive letter without a backslash still splits: "C:*.txt" gives the folder "C:" and the
    // pattern "*.txt". With no separator at all the whole request is the pattern and the current
    // folder is searched.
    if (sep == std::u16string_view::npos && colon != std::u16string_view::npos)
        sep = colon;
    std::u16string folder(sep == std::u16string_view::npos ? u"." : request.substr(0, sep + 1));
    std::u16string_view pattern = sep == std::u16string_view::npos ? request : request.substr(sep + 1);
    if (pattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string dirPath;
    if (!MapName(folder.c_str(), dirPath))
        return INVALID_HANDLE_VALUE;
    int dirFd = ::open(dirPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    // From here on the directory stream owns the descriptor and closedir closes it. Until then it
    // also serves the lookups by name in the loop, so those have to come before closedir.
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        SetLastError(ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    // The whole folder is read now, so files made or removed later do not change what
    // FindNextFileW returns.
    auto find = std::make_shared<FindObject>();
    while (dirent* e = ::readdir(dir)) {
        std::u16string wide = qvwin::FromUtf8(e->d_name);
        if (!WildcardMatch(wide, pattern))
            continue;
        WIN32_FIND_DATAW data;
        if (FillFindData(dirFd, e->d_name, data))
            find->entries.push_back(data);
    }
    ::closedir(dir);
    if (find->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // readdir gives no useful order, so the entries are sorted without regard to case. Names that
    // differ only in case, such as "a.txt" and "A.txt", are then ordered by an exact comparison,
    // which keeps the result the same from run to run.
    std::sort(find->entries.begin(), find->entries.end(), [](const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
        int c = _wcsicmp(a.cFileName, b.cFileName);
        return c != 0 ? c < 0 : wcscmp(a.cFileName, b.cFileName) < 0;
    });
    *lpFindFileData = find->entries[0];
    // The first entry has been handed out already, so stepping starts at the second.
    find->next = 1;
    SetLastError(ERROR_SUCCESS);
    return InsertHandle(std::move(find));
}

BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData)
{
    auto find = LookupHandleAs<FindObject>(hFindFile);
    if (!find) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> g(WaitLock()); // one handle may be stepped from two threads
    if (find->next >= find->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    // A null pointer skips the copy but still moves on by one entry.
    if (lpFindFileData)
        *lpFindFileData = find->entries[find->next];
    ++find->next;
    return TRUE;
}

BOOL FindClose(HANDLE hFindFile)
{
    // Checks the kind of handle first, so a file handle passed by mistake is refused and not
    // closed.
    if (!LookupHandleAs<FindObject>(hFindFile)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return CloseHandle(hFindFile);
}

// ---- attributes ----

DWORD GetFileAttributesW(LPCWSTR lpFileName)
{
    std::string path;
    if (!MapName(lpFileName, path))
        return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    // stat follows links, so a link reports the attributes of its target, though the hidden bit
    // still comes from the link's own name.
    if (::stat(path.c_str(), &st) != 0) {
        SetLastError(ErrorForPath(errno, path));
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(st, path);
}

BOOL GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation)
{
    if (fInfoLevelId != GetFileExInfoStandard || !lpFileInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string path;
    if (!MapName(lpFileName, path))
        return FALSE;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        SetLastError(ErrorForPath(errno, path));
        return FALSE;
    }
    auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(lpFileInformation);
    data->dwFileAttributes = AttributesOf(st, path);
    data->ftCreationTime = CreationTime(AT_FDCWD, path.c_str(), st);
    data->ftLastAccessTime = ToFileTime(st.st_atim);
    data->ftLastWriteTime = ToFileTime(st.st_mtim);
    // Folders report size 0, as they do in a search, whatever the file system says of them.
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFF);
    return TRUE;
}

// Read-only is the one attribute acted on; the others are ignored and the call still succeeds.
// Folders are accepted unchanged.
BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes)
{
    std::string path;
    if (!MapName(lpFileName, path))
        return FALSE;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        SetLastError(ErrorForPath(errno, path));
        return FALSE;
    }
    if (S_ISDIR(st.st_mode))
        return TRUE;
    mode_t mode = st.st_mode & 07777;
    // Setting it removes the write bits of owner, group and others; clearing it gives back the
    // owner's alone. So mode 0664 becomes 0444 and then 0644, not 0664 again.
    if (dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    if (mode != (st.st_mode & 07777) && ::chmod(path.c_str(), mode) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

// ---- copy, move, delete ----

namespace {

// Renames without replacing an existing target; EEXIST when there is one.
int RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // These two codes mean that the kernel or file system lacks the no-replace rename, so other
    // ways are tried. Other errors, EEXIST among them, are final answers for the caller.
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    struct stat st;
    if (::lstat(from.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        // link fails with EEXIST if the target name is taken, so it tests and claims the name in
        // one step. Folders cannot be hard-linked and take the path below.
        if (::link(from.c_str(), to.c_str()) != 0)
            return -1;
        return ::unlink(from.c_str());
    }
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from.c_str(), to.c_str());
}

// Builds a name in the target's own folder, since a rename can replace a file in one step only
// within a file system. Process number, random salt and counter keep names from different
// processes and calls apart; the caller still creates the file with O_EXCL and tries again on a
// clash.
std::string TemporarySibling(const std::string& target)
{
    static std::atomic<unsigned> counter{0};
    static const unsigned salt = std::random_device{}();
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".qvcopy-%d-%x-%x", static_cast<int>(::getpid()), salt, counter++);
    return Parent(target) + "/" + (target.substr(target.find_last_of('/') + 1)) + suffix;
}

// Copies the file's bytes, mode and last write time into a new file beside `to`, then renames.
DWORD CopyRegularFile(const std::string& from, const std::string& to, bool failIfExists)
{
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return ErrorForPath(errno, from);
    struct stat st;
    if (::fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(in);
        return ERROR_ACCESS_DENIED;
    }
    std::string temp;
    int out = -1;
    for (int i = 0; i < 16 && out < 0; ++i) {
        temp = TemporarySibling(to);
        // Mode 0600 keeps the unfinished copy private until the source's own mode is applied at
        // the end.
        out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0 && errno != EEXIST)
            break;
    }
    if (out < 0) {
        // The code is worked out before close, which may overwrite errno.
        DWORD e = ErrorForPath(errno, to);
        ::close(in);
        return e;
    }
    DWORD error = ERROR_SUCCESS;
    std::vector<char> buf(1 << 16);
    for (;;) {
        ssize_t r = ::read(in, buf.data(), buf.size());
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            error = ErrorFromErrno(errno);
            break;
        }
        if (r == 0)
            break;
        for (ssize_t done = 0; done < r;) {
            ssize_t w = ::write(out, buf.data() + done, static_cast<size_t>(r - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                error = w == 0 ? ERROR_DISK_FULL : ErrorFromErrno(errno);
                break;
            }
            done += w;
        }
        // The break inside the write loop leaves that loop alone; this one ends the copying.
        if (error)
            break;
    }
    ::close(in);
    if (!error) {
        // Times are set after the last write, which would otherwise move the write time to now.
        timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out, times);
        ::fchmod(out, st.st_mode & 07777);
    }
    // Some file systems report a failed write no earlier than at close, so its result counts as
    // well. It must be known before the rename puts the copy in the target's place.
    if (::close(out) != 0 && !error)
        error = ErrorFromErrno(errno);
    if (!error) {
        // Until this step the target is untouched, so a copy that fails midway leaves the old file
        // whole, and the temporary one is removed below.
        int r = failIfExists ? RenameNoReplace(temp, to) : ::rename(temp.c_str(), to.c_str());
        if (r != 0)
            error = errno == EEXIST ? ERROR_FILE_EXISTS : ErrorForPath(errno, to);
    }
    if (error)
        ::unlink(temp.c_str());
    return error;
}

} // namespace

BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists)
{
    std::string from, to;
    if (!MapName(lpExistingFileName, from) || !MapName(lpNewFileName, to))
        return FALSE;
    struct stat st;
    if (::stat(from.c_str(), &st) != 0) {
        SetLastError(ErrorForPath(errno, from));
        return FALSE;
    }
    struct stat target;
    if (::stat(to.c_str(), &target) == 0) {
        // An early answer before any data is copied. The flag is passed on as well, because the
        // target may still appear while the copy runs.
        if (bFailIfExists) {
            SetLastError(ERROR_FILE_EXISTS);
            return FALSE;
        }
        if (S_ISDIR(target.st_mode) || ReadOnlyFile(target)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // Device and inode are compared, not the paths, so a hard link or a second spelling of the
        // source is recognized too.
        if (target.st_dev == st.st_dev && target.st_ino == st.st_ino) {
            SetLastError(ERROR_SHARING_VIOLATION); // a file cannot be copied onto itself
            return FALSE;
        }
    }
    // The source is checked as if opened for reading and the target as if opened for writing. A
    // target that does not exist has no conflict.
    if (PathShareConflict(from, true, false, false) || PathShareConflict(to, false, true, false)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    DWORD error = CopyRegularFile(from, to, bFailIfExists);
    if (error) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags)
{
    std::string from, to;
    if (!MapName(lpExistingFileName, from))
        return FALSE;
    if (!lpNewFileName) {
        SetLastError(ERROR_INVALID_PARAMETER); // delete-after-reboot is not offered
        return FALSE;
    }
    if (!MapName(lpNewFileName, to))
        return FALSE;
    struct stat st;
    // lstat looks at a link itself, because the rename below moves the link and not what it points
    // to.
    if (::lstat(from.c_str(), &st) != 0) {
        SetLastError(ErrorForPath(errno, from));
        return FALSE;
    }
    // Moving takes the name away from the source and, when replacing, from the target, so both
    // need handles that share deletion.
    if (PathShareConflict(from, false, false, true) || PathShareConflict(to, false, false, true)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    // Sits after the checks and before the first change, so a forced failure leaves both files,
    // permissions included, as they were.
    if (StepFails()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const bool replace = dwFlags & MOVEFILE_REPLACE_EXISTING;
    struct stat target;
    bool targetExists = ::lstat(to.c_str(), &target) == 0;
    // When both names lead to the same inode, the target is not treated as another file in the way
    // and these checks are skipped.
    if (targetExists && !(target.st_dev == st.st_dev && target.st_ino == st.st_ino)) {
        if (!replace) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        if (S_ISDIR(target.st_mode) || S_ISDIR(st.st_mode) || ReadOnlyFile(target)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    // A file put in another's place keeps that one's permissions, as a file made beside it takes
    // the folder's security on Windows: a save through a private temporary file (0600) would
    // otherwise take the user's file from the others who could read it.
    if (replace && targetExists && S_ISREG(target.st_mode) && S_ISREG(st.st_mode) &&
        (st.st_mode & 07777) != (target.st_mode & 07777))
        ::chmod(from.c_str(), target.st_mode & 07777);
    int r = replace ? ::rename(from.c_str(), to.c_str()) : RenameNoReplace(from, to);
    if (r == 0)
        return TRUE;
    if (errno == EEXIST) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    // A rename cannot cross file systems. With the caller's consent a file is copied and the
    // source removed once the copy is complete; a folder is refused.
    if (errno == EXDEV) {
        if (!(dwFlags & MOVEFILE_COPY_ALLOWED) || S_ISDIR(st.st_mode)) {
            SetLastError(ERROR_NOT_SAME_DEVICE);
            return FALSE;
        }
        DWORD error = CopyRegularFile(from, to, !replace);
        if (error) {
            // The copy reports a taken name as ERROR_FILE_EXISTS, while this function uses
            // ERROR_ALREADY_EXISTS for it, as in the branches above.
            SetLastError(error == ERROR_FILE_EXISTS ? ERROR_ALREADY_EXISTS : error);
            return FALSE;
        }
        ::unlink(from.c_str());
        return TRUE;
    }
    // Kept aside because access may change errno. ENOENT while the source still exists means the
    // target's folder is missing, so the error is worked out from the target path.
    const int error = errno;
    const bool sourceThere = ::access(from.c_str(), F_OK) == 0;
    SetLastError(ErrorForPath(error, error == ENOENT && sourceThere ? to : from));
    return FALSE;
}

BOOL MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName)
{
    // Without the replace flag an existing target makes the move fail; a file may still travel to
    // another file system by copying.
    return MoveFileExW(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL DeleteFileW(LPCWSTR lpFileName)
{
    std::string path;
    if (!MapName(lpFileName, path))
        return FALSE;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        SetLastError(ErrorForPath(errno, path));
        return FALSE;
    }
    // Linux would let the folder's permissions decide and remove a read-only file, so that
    // attribute is tested here. Because of lstat, a link is judged and removed as itself and its
    // target stays.
    if (S_ISDIR(st.st_mode) || ReadOnlyFile(st)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (PathShareConflict(path, false, false, true)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    if (::unlink(path.c_str()) != 0) {
        SetLastError(ErrorForPath(errno, path));
        return FALSE;
    }
    return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes)
{
    std::string path;
    if (!MapName(lpPathName, path))
        return FALSE;
    // A descriptor made from its string form gives the folder exactly its permissions.
    const int mode = lpSecurityAttributes ? qvwin::PermissionsOf(lpSecurityAttributes->lpSecurityDescriptor) : -1;
    if (::mkdir(path.c_str(), mode >= 0 ? mode_t(mode) : 0777) != 0) {
        // mkdir makes one level, so ENOENT means a folder above it is missing.
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
        return FALSE;
    }
    // mkdir takes the umask off the mode: 0775 under umask 022 would end as 0755. Setting the mode
    // again restores the bits asked for.
    if (mode >= 0)
        ::chmod(path.c_str(), mode_t(mode));
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR lpPathName)
{
    std::string path;
    if (!MapName(lpPathName, path))
        return FALSE;
    if (::rmdir(path.c_str()) != 0) {
        // POSIX lets rmdir report a folder with content as EEXIST or ENOTEMPTY. The first is
        // translated here, the second goes through ErrorForPath with the other codes.
        SetLastError(errno == ENOTDIR ? ERROR_DIRECTORY : errno == EEXIST ? ERROR_DIR_NOT_EMPTY : ErrorForPath(errno, path));
        return FALSE;
    }
    return TRUE;
}

// ---- temporary files and folders ----

namespace {

// Length without terminator when it fits, else the size needed with it.
DWORD CopyToBuffer(const std::u16string& s, LPWSTR buffer, DWORD size)
{
    // The null has to fit too. For a text of 7 characters, size 7 returns 8 and writes nothing,
    // while size 8 writes the text and returns 7. A result not below the size given thus means the
    // buffer was too small.
    if (!buffer || size <= s.size())
        return static_cast<DWORD>(s.size() + 1);
    std::copy(s.begin(), s.end(), buffer);
    buffer[s.size()] = 0;
    return static_cast<DWORD>(s.size());
}

} // namespace

DWORD GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer)
{
    const char* tmp = std::getenv("TMPDIR");
    // A relative or empty TMPDIR is ignored, because its meaning would change with the current
    // folder.
    std::string dir = tmp && tmp[0] == '/' ? tmp : "/tmp";
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    std::u16string w = qvwin::FromLinuxPath(dir);
    // Callers append a file name directly, so the result must end in one backslash; the slashes
    // stripped above keep it from having more.
    if (w.empty() || w.back() != u'\\')
        w += u'\\';
    return CopyToBuffer(w, lpBuffer, nBufferLength);
}

UINT GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique, LPWSTR lpTempFileName)
{
    if (!lpPathName || !lpTempFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string base = lpPathName;
    // The room held back covers what is added later: a separator, 3 prefix characters, up to 4 hex
    // digits, ".tmp" and the null make at most 13.
    if (base.size() > MAX_PATH - 14) {
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return 0;
    }
    if (!base.empty() && base.back() != u'\\' && base.back() != u'/')
        base += u'\\';
    if (lpPrefixString)
        for (int i = 0; i < 3 && lpPrefixString[i]; ++i)
            base += lpPrefixString[i];
    auto nameFor = [&](UINT n) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X.tmp", n);
        std::u16string name = base;
        for (const char* p = hex; *p; ++p)
            name += static_cast<char16_t>(*p);
        return name;
    };
    // With a number given, the name is just composed: no file is made and none is looked for. Its
    // low 16 bits count, so 0x12345 gives a name ending in "2345.tmp" and returns 0x2345.
    if (uUnique != 0) {
        std::u16string name = nameFor(uUnique & 0xFFFF);
        std::copy(name.begin(), name.end(), lpTempFileName);
        lpTempFileName[name.size()] = 0;
        return uUnique & 0xFFFF;
    }
    // A file made in a folder takes that folder's protection, as on Windows: private (0600) in a
    // folder that others may write to (a shared temporary folder), else as any new file there
    // (0666 less the umask), so that a save renamed from it into place can be read as before.
    mode_t mode = 0600;
    if (std::string folder; MapName(lpPathName, folder)) {
        struct stat st {};
        // A shared folder with mode 1777 keeps 0600. One with mode 0755 gets 0666, which a umask
        // of 022 turns into 0644. If the folder cannot be examined, the private mode stays.
        if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && !(st.st_mode & (S_IWGRP | S_IWOTH)))
            mode = 0666;
    }
    static std::atomic<UINT> counter{std::random_device{}()};
    // O_EXCL lets a single caller win a name, and a name in use moves on to the next number. The
    // loop ends after as many tries as there are 16-bit values. The number 0 is skipped since
    // returning it would mean failure.
    for (UINT attempt = 0; attempt < 0x10000; ++attempt) {
        UINT n = counter.fetch_add(1) & 0xFFFF;
        if (n == 0)
            continue;
        std::u16string name = nameFor(n);
        std::string path;
        if (!MapName(name.c_str(), path))
            return 0;
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            ::close(fd);
            // The empty file stays on disk to reserve the name; the caller has to delete it.
            std::copy(name.begin(), name.end(), lpTempFileName);
            lpTempFileName[name.size()] = 0;
            return n;
        }
        if (errno != EEXIST) {
            SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_DIRECTORY : ErrorFromErrno(errno));
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer)
{
    std::vector<char> buf(4096);
    // ERANGE means the path is longer than the buffer, so the buffer doubles, from 4096 to 8192
    // and on, until it fits. Other errors, such as a current folder that was deleted, end the
    // call.
    while (!::getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE) {
            SetLastError(ErrorFromErrno(errno));
            return 0;
        }
        buf.resize(buf.size() * 2);
    }
    return CopyToBuffer(qvwin::FromLinuxPath(buf.data()), lpBuffer, nBufferLength);
}

BOOL SetCurrentDirectoryW(LPCWSTR lpPathName)
{
    std::string path;
    if (!MapName(lpPathName, path))
        return FALSE;
    // The current folder belongs to the whole process, so this changes how relative names resolve
    // in all threads.
    if (::chdir(path.c_str()) != 0) {
        SetLastError(errno == ENOTDIR ? ERROR_DIRECTORY : ErrorForPath(errno, path));
        return FALSE;
    }
    return TRUE;
}

// Works on the text of the name, which need not exist. It is made absolute, brought into canonical
// form and copied out, with the same size rule as CopyToBuffer.
DWORD GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer, LPWSTR* lpFilePart)
{
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::u16string name = lpFileName;
    for (char16_t& c : name)
        if (c == u'/')
            c = u'\\';
    std::u16string full;
    bool hasDrive = name.size() >= 2 && name[1] == u':';
    if (name.size() >= 2 && name[0] == u'\\' && name[1] == u'\\') {
        full = name;
    } else if (hasDrive) {
        // A drive without a backslash is taken from that drive's root: "C:a" becomes "C:\\a" and
        // "C:" becomes "C:\\". No current folder per drive is kept.
        full = name.substr(0, 2) + u"\\" + name.substr(name.size() > 2 && name[2] == u'\\' ? 3 : 2);
    } else {
        WCHAR cwd[4096];
        DWORD n = GetCurrentDirectoryW(4096, cwd);
        if (n == 0 || n >= 4096)
            return 0;
        std::u16string dir(cwd, n);
        if (name[0] == u'\\') {
            // A name that starts at the root takes the drive of the current folder, if that folder
            // lies on one.
            full = (dir.size() >= 2 && dir[1] == u':' ? dir.substr(0, 2) : std::u16string()) + name;
        } else {
            if (dir.empty() || dir.back() != u'\\')
                dir += u'\\';
            full = dir + name;
        }
    }
    std::u16string c = CanonicalWindowsPath(full);
    if (!lpBuffer || nBufferLength <= c.size())
        return static_cast<DWORD>(c.size() + 1);
    std::copy(c.begin(), c.end(), lpBuffer);
    lpBuffer[c.size()] = 0;
    if (lpFilePart) {
        // The file part points into the caller's buffer: for "C:\\a\\b.txt" the last backslash is
        // at index 4, so it points to index 5. A path that ends in a backslash has no file part
        // and gives null.
        size_t slash = c.find_last_of(u'\\');
        *lpFilePart = (slash == std::u16string::npos || slash + 1 == c.size()) ? nullptr : lpBuffer + slash + 1;
    }
    return static_cast<DWORD>(c.size());
}

namespace {

// Long and short names are the same here, so an existing path comes back exactly as it was
// written. MapName refuses a null name, so building the string from it afterwards is well defined.
DWORD SamePathName(LPCWSTR in, LPWSTR out, DWORD size)
{
    std::string path;
    if (!MapName(in, path))
        return 0;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        SetLastError(ErrorForPath(errno, path));
        return 0;
    }
    return CopyToBuffer(std::u16string(in), out, size);
}

} // namespace

DWORD GetLongPathNameW(LPCWSTR lpszShortPath, LPWSTR lpszLongPath, DWORD cchBuffer)
{
    return SamePathName(lpszShortPath, lpszLongPath, cchBuffer);
}

DWORD GetShortPathNameW(LPCWSTR lpszLongPath, LPWSTR lpszShortPath, DWORD cchBuffer)
{
    return SamePathName(lpszLongPath, lpszShortPath, cchBuffer);
}

// A drive exists when the drive root holds a folder, or a link to one, named by its lower-case
// letter. Bit 0 stands for A, so folders "a" and "c" give 1 + 4 = 5.
DWORD GetLogicalDrives()
{
    DWORD mask = 0;
    const std::string root = qvwin::DriveRoot();
    for (int i = 0; i < 26; ++i) {
        struct stat st;
        std::string folder = root + "/" + char('a' + i);
        if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            mask |= 1u << i;
    }
    return mask;
}

UINT GetDriveTypeW(LPCWSTR lpRootPathName)
{
    char16_t letter = 0;
    if (lpRootPathName && lpRootPathName[0] && lpRootPathName[1] == u':')
        letter = lpRootPathName[0];
    else if (!lpRootPathName) {
        char16_t cur[MAX_PATH] = {};
        // A null argument asks about the drive of the current folder.
        if (GetCurrentDirectoryW(MAX_PATH, cur) >= 2 && cur[1] == u':')
            letter = cur[0];
        else
            return DRIVE_FIXED; // a Linux folder outside the drive root
    }
    if (letter >= u'a' && letter <= u'z')
        letter = char16_t(letter - u'a' + u'A');
    // An argument that does not start with a letter and a colon leaves the letter at 0 and ends
    // here.
    if (letter < u'A' || letter > u'Z')
        return DRIVE_NO_ROOT_DIR;
    const std::string folder = qvwin::DriveRoot() + "/" + char('a' + (letter - u'A'));
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return DRIVE_NO_ROOT_DIR;
    char kind[16] = {};
    // The folder may hold a small file naming its kind. Up to 15 bytes are read, and trailing
    // newlines and spaces are dropped so that a file written by an editor or echo matches. A
    // missing file or an unknown word means a fixed drive.
    if (FILE* f = std::fopen((folder + "/.qvdrivetype").c_str(), "r")) {
        size_t n = std::fread(kind, 1, sizeof kind - 1, f);
        std::fclose(f);
        std::string k(kind, n);
        while (!k.empty() && (k.back() == '\n' || k.back() == ' '))
            k.pop_back();
        if (k == "removable")
            return DRIVE_REMOVABLE;
        if (k == "cdrom")
            return DRIVE_CDROM;
        if (k == "remote")
            return DRIVE_REMOTE;
        if (k == "ramdisk")
            return DRIVE_RAMDISK;
    }
    return DRIVE_FIXED;
}
