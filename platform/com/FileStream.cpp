// IStream over a file of the file system.
#include "platform/com/StgApi.h"

#include "platform/com/ComImpl.h"
#include "platform/com/ObjBase.h"
#include "platform/win/Utf.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string Utf8(const WCHAR* s) { return qvwin::ToUtf8(s); }

// Takes errno right after the failed call, before another call can change it. A missing directory
// also arrives as ENOENT, so it is reported as file not found; ENOTDIR means a file stands where a
// directory is needed.
HRESULT Win32Error(int err)
{
    switch (err) {
    case ENOENT: return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    case ENOTDIR: return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    case EACCES: case EPERM: case EROFS: return E_ACCESSDENIED;
    case EEXIST: return HRESULT_FROM_WIN32(ERROR_FILE_EXISTS);
    case ENOSPC: return HRESULT_FROM_WIN32(ERROR_DISK_FULL);
    default: return E_FAIL;
    }
}

// Keeps its own position and passes it to pread and pwrite, so the descriptor's file offset plays
// no part. Nothing here locks, so calls from several threads on one stream need outside ordering.
class FileStream final : public qvcom::ComImpl<IStream, ISequentialStream> {
public:
    // Takes over `fd`, which the destructor closes.
    FileStream(int fd, bool writable, std::u16string name) : m_fd(fd), m_writable(writable), m_name(std::move(name)) {}
    ~FileStream() override { ::close(m_fd); }

    STDMETHODIMP Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        if (pcbRead)
            *pcbRead = 0;
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        ULONG total = 0;
        // One pread may return less than asked, so it repeats until the request is filled or the
        // file ends.
        while (total < cb) {
            ssize_t n = ::pread(m_fd, static_cast<BYTE*>(pv) + total, cb - total, off_t(m_pos + total));
            // A signal interrupted the call before any data moved; try again.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return Win32Error(errno);
            if (n == 0)
                break;
            total += ULONG(n);
        }
        // Moved only once the loop ends without an error: after a failure the position is
        // unchanged and *pcbRead is 0, even if part of the buffer was filled.
        m_pos += total;
        if (pcbRead)
            *pcbRead = total;
        // A short count means the end of the file was reached.
        return total < cb ? S_FALSE : S_OK;
    }
    STDMETHODIMP Write(const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        if (pcbWritten)
            *pcbWritten = 0;
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        if (!m_writable)
            return STG_E_ACCESSDENIED;
        ULONG total = 0;
        while (total < cb) {
            ssize_t n = ::pwrite(m_fd, static_cast<const BYTE*>(pv) + total, cb - total, off_t(m_pos + total));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return errno == ENOSPC ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
            total += ULONG(n);
            // Unlike Read, position and count advance with each piece, so after a failure the
            // caller still learns how much reached the file. Writing beyond the end extends the
            // file, with zeros in the gap.
            m_pos += ULONG(n);
            if (pcbWritten)
                *pcbWritten = total;
        }
        return S_OK;
    }
    STDMETHODIMP Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPos) override
    {
        LONGLONG base = 0;
        if (origin == STREAM_SEEK_CUR) {
            base = LONGLONG(m_pos);
        } else if (origin == STREAM_SEEK_END) {
            struct stat st;
            // The size is asked for afresh, since writes or other processes may have changed it.
            // With 100 bytes, a move of -10 from the end lands on 90.
            if (::fstat(m_fd, &st) != 0)
                return Win32Error(errno);
            base = st.st_size;
        } else if (origin != STREAM_SEEK_SET) {
            return STG_E_INVALIDFUNCTION;
        }
        // A target before the start is refused and the position kept. One past the end is allowed;
        // Read there returns no bytes.
        if (base + move.QuadPart < 0)
            return STG_E_INVALIDFUNCTION;
        m_pos = ULONGLONG(base + move.QuadPart);
        if (newPos)
            newPos->QuadPart = m_pos;
        return S_OK;
    }
    STDMETHODIMP SetSize(ULARGE_INTEGER size) override
    {
        if (!m_writable)
            return STG_E_ACCESSDENIED;
        // The position stays put even when the file shrinks below it. Growth is filled with zeros.
        return ::ftruncate(m_fd, off_t(size.QuadPart)) == 0 ? S_OK : STG_E_MEDIUMFULL;
    }
    // Copies from the current position and advances it. `cb` may exceed what is left: the copy
    // then ends at the end of the file and still succeeds, and the counts tell how much moved.
    STDMETHODIMP CopyTo(IStream* dest, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override
    {
        if (!dest)
            return STG_E_INVALIDPOINTER;
        std::vector<BYTE> buffer(1 << 16);
        ULONGLONG done = 0, readTotal = 0;
        HRESULT hr = S_OK;
        while (done < cb.QuadPart) {
            // With 100000 bytes asked for, the rounds take 65536 and 34464.
            ULONG want = ULONG(std::min<ULONGLONG>(buffer.size(), cb.QuadPart - done));
            ULONG got = 0;
            hr = Read(buffer.data(), want, &got);
            readTotal += got;
            // A short read returns S_FALSE with data still to be written, so only an error or an
            // empty read ends the loop here.
            if (FAILED(hr) || got == 0)
                break;
            ULONG put = 0;
            hr = dest->Write(buffer.data(), got, &put);
            // Counts what the destination accepted; after a short write this is less than
            // readTotal.
            done += put;
            if (FAILED(hr) || put < got)
                break;
        }
        if (pcbRead)
            pcbRead->QuadPart = readTotal;
        if (pcbWritten)
            pcbWritten->QuadPart = done;
        // Turns the S_FALSE of a final read into S_OK.
        return FAILED(hr) ? hr : S_OK;
    }
    // Waits until the data is on the disk; a read-only stream has nothing to flush.
    STDMETHODIMP Commit(DWORD) override { return !m_writable || ::fsync(m_fd) == 0 ? S_OK : STG_E_WRITEFAULT; }
    // Writes go straight to the file, so there is nothing pending to discard.
    STDMETHODIMP Revert() override { return S_OK; }
    STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP Stat(STATSTG* st, DWORD flag) override
    {
        if (!st)
            return STG_E_INVALIDPOINTER;
        struct stat info;
        if (::fstat(m_fd, &info) != 0)
            return Win32Error(errno);
        *st = STATSTG{};
        if (!(flag & STATFLAG_NONAME)) {
            // Reports only the last path component, with either slash as separator: "docs\a.txt"
            // gives "a.txt".
            size_t leaf = m_name.find_last_of(u"/\\");
            std::u16string name = leaf == std::u16string::npos ? m_name : m_name.substr(leaf + 1);
            // The caller frees the name with CoTaskMemFree.
            st->pwcsName = static_cast<LPOLESTR>(CoTaskMemAlloc((name.size() + 1) * sizeof(OLECHAR)));
            if (st->pwcsName) {
                std::memcpy(st->pwcsName, name.data(), name.size() * sizeof(OLECHAR));
                st->pwcsName[name.size()] = 0;
            }
        }
        st->type = STGTY_STREAM;
        st->cbSize.QuadPart = ULONGLONG(info.st_size);
        // FILETIME counts 100 ns ticks from 1601, and the constant is the distance to 1970. One
        // second into 1970 is 116444736010000000.
        ULONGLONG ticks = ULONGLONG(info.st_mtim.tv_sec) * 10000000ULL + ULONGLONG(info.st_mtim.tv_nsec) / 100 +
                          116444736000000000ULL;
        st->mtime.dwLowDateTime = DWORD(ticks);
        st->mtime.dwHighDateTime = DWORD(ticks >> 32);
        st->grfMode = m_writable ? STGM_READWRITE : STGM_READ;
        return S_OK;
    }
    STDMETHODIMP Clone(IStream** ppstm) override
    {
        if (ppstm)
            *ppstm = nullptr;
        return E_NOTIMPL;
    }

private:
    int m_fd;
    bool m_writable;
    std::u16string m_name;
    // Shared by Read, Write, Seek and CopyTo; may lie past the end of the file.
    ULONGLONG m_pos = 0;
};

} // namespace

HRESULT SHCreateStreamOnFileEx(LPCWSTR pszFile, DWORD grfMode, DWORD, BOOL fCreate, IStream* pstmTemplate,
                               IStream** ppstm)
{
    if (!ppstm)
        return E_INVALIDARG;
    *ppstm = nullptr;
    if (!pszFile || pstmTemplate)
        return E_INVALIDARG;
    // STGM_READ is zero, so reading is recognised by the absence of both write bits.
    bool writable = (grfMode & (STGM_WRITE | STGM_READWRITE)) != 0;
    int flags = (grfMode & STGM_READWRITE) ? O_RDWR : (grfMode & STGM_WRITE) ? O_WRONLY : O_RDONLY;
    // STGM_CREATE empties an existing file, while fCreate alone keeps its contents and only
    // creates a missing one.
    if (grfMode & STGM_CREATE)
        flags |= O_CREAT | O_TRUNC;
    else if (fCreate)
        flags |= O_CREAT;
    if ((flags & O_CREAT) && !writable)
        return E_INVALIDARG;
    // O_CLOEXEC keeps the descriptor from programs this process starts.
    int fd = ::open(Utf8(pszFile).c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0)
        return Win32Error(errno);
    struct stat info;
    // Opening a directory for reading succeeds, so it is refused here. No FileStream owns the
    // descriptor yet, hence the explicit close.
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return E_ACCESSDENIED;
    }
    *ppstm = new FileStream(fd, writable, pszFile);
    return S_OK;
}

HRESULT SHCreateStreamOnFileW(LPCWSTR pszFile, DWORD grfMode, IStream** ppstm)
{
    // With fCreate FALSE the file must exist unless grfMode holds STGM_CREATE.
    return SHCreateStreamOnFileEx(pszFile, grfMode, 0, FALSE, nullptr, ppstm);
}
