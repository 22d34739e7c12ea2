#include "platform/win/FileMapping.h"

#include "platform/win/LastError.h"
#include "platform/win/WinError.h"
#include "platform/win/internal/FileSystem.h"
#include "platform/win/internal/Kernel.h"

#include <cerrno>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using qvwin::detail::KernelObject;

class MappingObject : public KernelObject {
public:
    ~MappingObject() override
    {
        if (fd >= 0)
            ::close(fd);
    }
    int fd = -1;
    size_t size = 0;
};

std::mutex& ViewLock()
{
    static std::mutex lock;
    return lock;
}

std::map<const void*, size_t>& Views()
{
    static std::map<const void*, size_t> views;
    return views;
}

} // namespace

HANDLE CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES, DWORD flProtect, DWORD dwMaximumSizeHigh,
                          DWORD dwMaximumSizeLow, LPCWSTR lpName)
{
    if (flProtect != PAGE_READONLY || dwMaximumSizeHigh != 0 || dwMaximumSizeLow != 0 || lpName != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const int fd = qvwin::detail::FileDescriptorOf(hFile);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (st.st_size <= 0) {
        SetLastError(ERROR_FILE_INVALID);
        return nullptr;
    }
    auto mapping = std::make_shared<MappingObject>();
    // Its own descriptor, so the file handle may be closed first.
    mapping->fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (mapping->fd < 0) {
        SetLastError(qvwin::detail::ErrorFromErrno(errno));
        return nullptr;
    }
    mapping->size = size_t(st.st_size);
    return qvwin::detail::InsertHandle(mapping);
}

LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh, DWORD dwFileOffsetLow,
                     SIZE_T dwNumberOfBytesToMap)
{
    auto mapping = qvwin::detail::LookupHandleAs<MappingObject>(hFileMappingObject);
    if (!mapping) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (dwDesiredAccess != FILE_MAP_READ || dwFileOffsetHigh != 0 || dwFileOffsetLow != 0 ||
        (dwNumberOfBytesToMap != 0 && dwNumberOfBytesToMap != mapping->size)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    void* view = ::mmap(nullptr, mapping->size, PROT_READ, MAP_PRIVATE, mapping->fd, 0);
    if (view == MAP_FAILED) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(ViewLock());
    Views()[view] = mapping->size;
    return view;
}

BOOL UnmapViewOfFile(LPCVOID lpBaseAddress)
{
    std::lock_guard<std::mutex> hold(ViewLock());
    auto found = Views().find(lpBaseAddress);
    if (found == Views().end()) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return FALSE;
    }
    ::munmap(const_cast<void*>(found->first), found->second);
    Views().erase(found);
    return TRUE;
}
