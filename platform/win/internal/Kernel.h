// Kernel objects behind HANDLEs and the one lock that every wait sleeps on.
// Internal to platform_win.
#pragma once

#include "platform/win/WinDef.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace qvwin::detail {

// Objects live as long as a handle or a running user (a thread, a process reaper) holds them.
class KernelObject {
public:
    virtual ~KernelObject();

    // The wait protocol; every call is made with WaitLock() held.
    virtual bool Waitable() const { return false; }
    // Whether a wait by thread `tid` would be satisfied now. May take an outside lock
    // (a named mutex's file lock) tentatively; Untake() gives it back.
    virtual bool Ready(DWORD /*tid*/) { return false; }
    virtual void Untake() {}
    // Satisfies the wait: resets an auto-reset event, takes a mutex. Returns true when the
    // mutex was abandoned.
    virtual bool Acquire(DWORD /*tid*/) { return false; }
    // Whether readiness can change without a notification (outside locks): waits then poll.
    virtual bool Polls() const { return false; }
};

HANDLE InsertHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

std::mutex& WaitLock();
// Wakes every waiter; call after a state change, with or without WaitLock() held.
void NotifyWaiters();
std::condition_variable& WaitCondition();

// The calling thread's kernel object (created on first use, signalled when the thread ends).
std::shared_ptr<KernelObject> CurrentThreadObject();
// Called when a thread ends: mutexes it owns become abandoned.
void AbandonMutexesOf(DWORD tid);

// errno -> Win32 error code (ENOENT gives ERROR_FILE_NOT_FOUND; path callers refine it).
DWORD ErrorFromErrno(int error);

} // namespace qvwin::detail
