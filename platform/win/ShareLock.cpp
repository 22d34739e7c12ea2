/*
 * Models Windows share modes across opens with one-byte record locks placed far beyond the file's
 * data. An open keeps a read lock on one byte for each access it uses and each access it denies to
 * others, and a newcomer probes those bytes for a clash. The locks belong to the open file
 * description, so they also work between two opens in one process, and they last until the
 * returned descriptor is closed.
 */
#include "platform/win/internal/ShareLock.h"

#include "platform/win/File.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvwin::detail {

namespace {

// Far past any data a file of ours holds; record locks there change nothing of its content.
constexpr off_t kBase = off_t(0x7FFFFFFF00000000LL);
// An open for reading that shares only reading holds HasRead, DeniesWrite and DeniesDelete, bytes
// 1, 5 and 6. A later open for writing finds byte 5 held and is refused.
enum Byte : off_t { HasRead = 1, HasWrite, HasDelete, DeniesRead, DeniesWrite, DeniesDelete };

// Asks whether a write lock would fit, which any read lock from another open prevents; locks of fd
// itself never count. The struct must start zeroed because these commands require l_pid to be 0. A
// failed query counts as not held.
bool Held(int fd, off_t byte)
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kBase + byte;
    fl.l_len = 1;
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0)
        return false;
    return fl.l_type != F_UNLCK;
}

// Read locks let many opens hold the same byte at once, and they need only the read-only
// descriptor that OpenForLocks gives.
bool Take(int fd, off_t byte)
{
    struct flock fl {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kBase + byte;
    fl.l_len = 1;
    int r;
    do
        r = ::fcntl(fd, F_OFD_SETLK, &fl);
    while (r != 0 && errno == EINTR);
    return r == 0;
}

int OpenForLocks(const std::string& path)
{
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer before the check below can
    // turn it away.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Tests both directions: the wanted accesses against what others deny, and the accesses not shared
// against what others already use.
bool Conflicts(int fd, bool read, bool write, bool del, DWORD share)
{
    return (read && Held(fd, DeniesRead)) || (write && Held(fd, DeniesWrite)) || (del && Held(fd, DeniesDelete)) ||
           (!(share & FILE_SHARE_READ) && Held(fd, HasRead)) || (!(share & FILE_SHARE_WRITE) && Held(fd, HasWrite)) ||
           (!(share & FILE_SHARE_DELETE) && Held(fd, HasDelete));
}

} // namespace

// Returns a descriptor the caller must keep open for as long as the file is in use, -2 for a
// sharing conflict, or -1 when no locks are held because no access was asked for or the file could
// not be opened or locked.
int AcquireShareLocks(const std::string& path, bool read, bool write, bool del, DWORD share)
{
    if (!read && !write && !del)
        return -1;
    int fd = OpenForLocks(path);
    if (fd < 0)
        return -1;
    // Test and take under an exclusive lock of the whole file (flock, apart from the record
    // locks), so that two processes opening at once cannot both pass the test.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    if (Conflicts(fd, read, write, del, share)) {
        ::flock(fd, LOCK_UN);
        ::close(fd);
        return -2;
    }
    bool ok = (!read || Take(fd, HasRead)) && (!write || Take(fd, HasWrite)) && (!del || Take(fd, HasDelete)) &&
              ((share & FILE_SHARE_READ) || Take(fd, DeniesRead)) &&
              ((share & FILE_SHARE_WRITE) || Take(fd, DeniesWrite)) &&
              ((share & FILE_SHARE_DELETE) || Take(fd, DeniesDelete));
    ::flock(fd, LOCK_UN);
    // Closing the descriptor also drops the locks taken before the one that failed.
    if (!ok) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Takes no lock. With everything shared, only the Denies bytes can conflict, and the answer holds
// just for the moment of the test.
bool ForeignShareConflict(const std::string& path, bool read, bool write, bool del)
{
    int fd = OpenForLocks(path);
    if (fd < 0)
        return false;
    bool conflict = Conflicts(fd, read, write, del, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ::close(fd);
    return conflict;
}

} // namespace qvwin::detail
