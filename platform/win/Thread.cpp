#include "platform/win/Thread.h"

#include "platform/win/LastError.h"
#include "platform/win/Sync.h"
#include "platform/win/WinError.h"
#include "platform/win/internal/Kernel.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <limits.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

using namespace qvwin::detail;

namespace {

class ThreadObject : public KernelObject {
public:
    ~ThreadObject() override;
    bool Waitable() const override { return true; }
    bool Ready(DWORD) override { return finished; }

    DWORD tid = 0;
    bool finished = false;
    DWORD exitCode = STILL_ACTIVE;
    DWORD suspendCount = 0;
    int priority = THREAD_PRIORITY_NORMAL;
};

ThreadObject::~ThreadObject() = default;

// Ends the calling thread's object: waiters wake, mutexes it owns become abandoned.
void Finish(ThreadObject& thread, DWORD exitCode)
{
    {
        std::lock_guard<std::mutex> g(WaitLock());
        if (thread.finished)
            return;
        thread.finished = true;
        thread.exitCode = exitCode;
    }
    AbandonMutexesOf(thread.tid);
    NotifyWaiters();
}

struct ThreadSlot {
    std::shared_ptr<ThreadObject> object;
    ~ThreadSlot()
    {
        if (object)
            Finish(*object, 0);
    }
};

thread_local ThreadSlot t_slot;

struct StartInfo {
    std::shared_ptr<ThreadObject> object;
    LPTHREAD_START_ROUTINE routine;
    LPVOID parameter;
};

void* ThreadMain(void* arg)
{
    StartInfo* start = static_cast<StartInfo*>(arg);
    std::shared_ptr<ThreadObject> self = start->object;
    LPTHREAD_START_ROUTINE routine = start->routine;
    LPVOID parameter = start->parameter;
    delete start;
    t_slot.object = self;
    {
        std::unique_lock<std::mutex> lock(WaitLock());
        self->tid = GetCurrentThreadId();
        WaitCondition().notify_all();
        WaitCondition().wait(lock, [&] { return self->suspendCount == 0; });
    }
    DWORD code = routine(parameter);
    Finish(*self, code);
    return nullptr;
}

} // namespace

namespace qvwin::detail {

std::shared_ptr<KernelObject> CurrentThreadObject()
{
    if (!t_slot.object) {
        auto object = std::make_shared<ThreadObject>();
        object->tid = GetCurrentThreadId();
        t_slot.object = std::move(object);
    }
    return t_slot.object;
}

} // namespace qvwin::detail

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                    LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId)
{
    if (!lpStartAddress) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto object = std::make_shared<ThreadObject>();
    object->suspendCount = (dwCreationFlags & CREATE_SUSPENDED) ? 1 : 0;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (dwStackSize)
        pthread_attr_setstacksize(&attr, dwStackSize < static_cast<SIZE_T>(PTHREAD_STACK_MIN) ? static_cast<SIZE_T>(PTHREAD_STACK_MIN) : dwStackSize);
    auto* start = new StartInfo{object, lpStartAddress, lpParameter};
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, ThreadMain, start);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete start;
        SetLastError(rc == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : ErrorFromErrno(rc));
        return nullptr;
    }
    {
        std::unique_lock<std::mutex> lock(WaitLock());
        WaitCondition().wait(lock, [&] { return object->tid != 0; });
    }
    if (lpThreadId)
        *lpThreadId = object->tid;
    return InsertHandle(std::move(object));
}

DWORD ResumeThread(HANDLE hThread)
{
    auto thread = LookupHandleAs<ThreadObject>(hThread);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(-1);
    }
    DWORD previous;
    {
        std::lock_guard<std::mutex> g(WaitLock());
        previous = thread->suspendCount;
        if (thread->suspendCount)
            --thread->suspendCount;
    }
    NotifyWaiters();
    return previous;
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode)
{
    auto thread = hThread == GetCurrentThread() ? std::dynamic_pointer_cast<ThreadObject>(CurrentThreadObject())
                                                : LookupHandleAs<ThreadObject>(hThread);
    if (!thread || !lpExitCode) {
        SetLastError(thread ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> g(WaitLock());
    *lpExitCode = thread->exitCode;
    return TRUE;
}

DWORD GetCurrentThreadId()
{
    thread_local DWORD id = static_cast<DWORD>(::gettid());
    return id;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

void Sleep(DWORD dwMilliseconds)
{
    if (dwMilliseconds == 0) {
        sched_yield();
        return;
    }
    if (dwMilliseconds == INFINITE) {
        for (;;)
            ::pause();
    }
    timespec ts{static_cast<time_t>(dwMilliseconds / 1000), static_cast<long>(dwMilliseconds % 1000) * 1000000L};
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

BOOL SwitchToThread() { return sched_yield() == 0 ? TRUE : FALSE; }

BOOL SetThreadPriority(HANDLE hThread, int nPriority)
{
    auto thread = hThread == GetCurrentThread() ? std::dynamic_pointer_cast<ThreadObject>(CurrentThreadObject())
                                                : LookupHandleAs<ThreadObject>(hThread);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (nPriority < -15 || nPriority > 15) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> g(WaitLock());
    thread->priority = nPriority;
    return TRUE;
}

int GetThreadPriority(HANDLE hThread)
{
    auto thread = hThread == GetCurrentThread() ? std::dynamic_pointer_cast<ThreadObject>(CurrentThreadObject())
                                                : LookupHandleAs<ThreadObject>(hThread);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    std::lock_guard<std::mutex> g(WaitLock());
    return thread->priority;
}
