/*
 * Serves positioned reads and writes on an open descriptor through ILockBytes, and holds the
 * process-wide switches with which tests make a save fail or watch it. Each transfer hands its own
 * offset to pread or pwrite, so calls share no file position. The fault counters and the hook
 * pointer are atomics outside the class; the class itself does not consult them, so they act only
 * where other code asks.
 */
#include "platform/com/Storage/FileLockBytes.h"

#include "platform/com/ComImpl.h"

#include <atomic>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace qvcom::storage {

namespace {

std::atomic<int> g_failAt{0};
std::atomic<int> g_operations{0};

class FileLockBytes final : public ComImpl<ILockBytes> {
public:
    FileLockBytes(int fd, bool writable) : m_fd(fd), m_writable(writable) {}
    ~FileLockBytes() override { ::close(m_fd); }

    STDMETHODIMP ReadAt(ULARGE_INTEGER off, void* pv, ULONG cb, ULONG* pcbRead) override
    {
        ULONG total = 0;
        auto* out = static_cast<BYTE*>(pv);
        while (total < cb) {
            // A read may return less than was asked, so the loop resumes at total: 60 of 100 bytes
            // leads to a second call for 40 bytes at the offset plus 60.
            ssize_t n = ::pread(m_fd, out + total, cb - total, off_t(off.QuadPart + total));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                if (pcbRead)
                    *pcbRead = total;
                return STG_E_READFAULT;
            }
            // The end of the file is a short read with S_OK, so callers must look at the count.
            if (n == 0)
                break;
            total += ULONG(n);
        }
        if (pcbRead)
            *pcbRead = total;
        return S_OK;
    }
    STDMETHODIMP WriteAt(ULARGE_INTEGER off, const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        if (pcbWritten)
            *pcbWritten = 0;
        if (!m_writable)
            return STG_E_ACCESSDENIED;
        ULONG total = 0;
        const auto* in = static_cast<const BYTE*>(pv);
        while (total < cb) {
            ssize_t n = ::pwrite(m_fd, in + total, cb - total, off_t(off.QuadPart + total));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return errno == ENOSPC ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
            total += ULONG(n);
            // Updated after each piece, so a later failure still tells how much was written.
            if (pcbWritten)
                *pcbWritten = total;
        }
        return S_OK;
    }
    STDMETHODIMP Flush() override { return ::fsync(m_fd) == 0 || !m_writable ? S_OK : STG_E_WRITEFAULT; }
    STDMETHODIMP SetSize(ULARGE_INTEGER cb) override
    {
        if (!m_writable)
            return STG_E_ACCESSDENIED;
        return ::ftruncate(m_fd, off_t(cb.QuadPart)) == 0 ? S_OK : STG_E_MEDIUMFULL;
    }
    STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP Stat(STATSTG* st, DWORD) override
    {
        if (!st)
            return STG_E_INVALIDPOINTER;
        struct stat info;
        if (::fstat(m_fd, &info) != 0)
            return STG_E_ACCESSDENIED;
        *st = STATSTG{};
        st->type = STGTY_LOCKBYTES;
        st->cbSize.QuadPart = ULONGLONG(info.st_size);
        st->grfMode = m_writable ? STGM_READWRITE : STGM_READ;
        return S_OK;
    }

private:
    int m_fd;
    bool m_writable;
};

} // namespace

ILockBytes* NewFileLockBytes(int fd, bool writable) { return new FileLockBytes(fd, writable); }

void FailNthFileOperationForTesting(int n)
{
    // The count restarts, so n is relative to this call: with 3, the third check fails and the
    // fourth passes again.
    g_operations = 0;
    g_failAt = n;
}

bool FileOperationFailsForTesting()
{
    int at = g_failAt.load();
    return at > 0 && ++g_operations == at;
}

namespace {
std::atomic<void (*)()> g_saveWritten{nullptr};
} // namespace

void SetSaveWrittenHookForTesting(void (*hook)()) { g_saveWritten = hook; }

void SaveWrittenForTesting()
{
    // Loaded once, so the pointer tested is the pointer called.
    if (void (*hook)() = g_saveWritten.load())
        hook();
}

} // namespace qvcom::storage
