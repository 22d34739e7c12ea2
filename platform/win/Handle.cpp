/*
 * Keeps the process's handle table, and the one lock and condition variable that waits share. A
 * table entry is a shared pointer: InsertHandle stores a reference under a fresh value,
 * LookupHandle hands out another, and CloseHandle drops the table's, so an object in use outlives
 * its closed handle. DuplicateHandle enters the same object under a second value rather than
 * copying it. ErrorFromErrno turns system errors into Win32 codes.
 */
#include "platform/win/Handle.h"

#include "platform/win/LastError.h"
#include "platform/win/WinError.h"
#include "platform/win/internal/Kernel.h"

#include <cerrno>
#include <unordered_map>

namespace qvwin::detail {

KernelObject::~KernelObject() = default;

namespace {

struct HandleTable {
    std::mutex lock;
    std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
    uintptr_t next = 0x100;
};

HandleTable& Table()
{
    static auto* table = new HandleTable; // outlives static destructors of other libraries
    return *table;
}

struct WaitState {
    std::mutex lock;
    std::condition_variable cv;
};

WaitState& Waits()
{
    static auto* state = new WaitState;
    return *state;
}

} // namespace

HANDLE InsertHandle(std::shared_ptr<KernelObject> object)
{
    HandleTable& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    uintptr_t value = t.next;
    // Values run 0x100, 0x104, 0x108 and so on and do not go back after a close, so a stale handle
    // does not come to name a later object.
    t.next += 4;
    t.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

// Gives null for an unknown handle and leaves the last error to the caller. The returned reference
// keeps the object alive even if another thread closes the handle meanwhile.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle)
{
    HandleTable& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    return it == t.objects.end() ? nullptr : it->second;
}

std::mutex& WaitLock() { return Waits().lock; }
std::condition_variable& WaitCondition() { return Waits().cv; }
// Waiters for different objects sleep on the same condition variable, so all are woken and each
// has to test its own condition again. State they test should change under WaitLock, or a wake-up
// can fall between a waiter's test and its sleep.
void NotifyWaiters() { Waits().cv.notify_all(); }

// Several errno values share one code (EACCES, EPERM and EROFS all become access denied), so the
// errno cannot be recovered from the result; an unlisted value becomes ERROR_GEN_FAILURE.
DWORD ErrorFromErrno(int error)
{
    switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EBUSY: return ERROR_BUSY;
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EIO: return ERROR_GEN_FAILURE;
    case ELOOP: return ERROR_INVALID_NAME;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    default: return ERROR_GEN_FAILURE;
    }
}

} // namespace qvwin::detail

using namespace qvwin::detail;

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }
HANDLE GetCurrentThread() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2)); }

BOOL CloseHandle(HANDLE hObject)
{
    // Declared before the inner block so that it outlives the guard: a destructor that closes
    // further handles would otherwise wait for a mutex its own thread holds.
    std::shared_ptr<KernelObject> doomed; // destroyed outside the table lock
    {
        HandleTable& t = Table();
        std::lock_guard<std::mutex> g(t.lock);
        auto it = t.objects.find(reinterpret_cast<uintptr_t>(hObject));
        if (it == t.objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        doomed = std::move(it->second);
        t.objects.erase(it);
    }
    return TRUE;
}

BOOL DuplicateHandle(HANDLE hSourceProcessHandle, HANDLE hSourceHandle, HANDLE hTargetProcessHandle,
                     LPHANDLE lpTargetHandle, DWORD /*dwDesiredAccess*/, BOOL /*bInheritHandle*/, DWORD dwOptions)
{
    if (hSourceProcessHandle != GetCurrentProcess() || hTargetProcessHandle != GetCurrentProcess() ||
        !lpTargetHandle) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The current thread's pseudo-handle has no table entry, so its object comes from
    // CurrentThreadObject.
    std::shared_ptr<KernelObject> object =
        hSourceHandle == GetCurrentThread() ? CurrentThreadObject() : LookupHandle(hSourceHandle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *lpTargetHandle = InsertHandle(std::move(object));
    // The source is closed after the new entry exists, so the table holds a reference to the
    // object throughout.
    if (dwOptions & DUPLICATE_CLOSE_SOURCE)
        CloseHandle(hSourceHandle);
    return TRUE;
}
