#include "platform/win/Sync.h"

#include "platform/win/Handle.h"
#include "platform/win/LastError.h"
#include "platform/win/Process.h"
#include "platform/win/Thread.h"
#include "platform/win/Time.h"
#include "platform/win/WinError.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <sys/stat.h>
#include <thread>

using qvwintest::TempDir;
using qvwintest::W;

namespace {

std::u16string UniqueName(const char* what)
{
    return W(std::string("qvwin-test-") + what + "-" + std::to_string(GetCurrentProcessId()) + "-" +
             std::to_string(GetTickCount64()));
}

bool WaitForFile(const std::string& path, int ms)
{
    for (int i = 0; i < ms / 10; ++i) {
        struct stat st;
        if (::stat(path.c_str(), &st) == 0)
            return true;
        Sleep(10);
    }
    return false;
}

// Starts the helper program with the given arguments.
PROCESS_INFORMATION StartChild(const std::u16string& args)
{
    std::u16string line = qvwin::QuoteArgument(qvwin::FromLinuxPath(std::string(QV_BIN_DIR) + "/qvwin_test_child")) + u" " + args;
    PROCESS_INFORMATION pi = {};
    EXPECT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
    return pi;
}

void Close(PROCESS_INFORMATION& pi)
{
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

} // namespace

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EXPECT_TRUE(TryEnterCriticalSection(&cs)); // the owner may enter again
    EXPECT_EQ(cs.RecursionCount, 2);
    std::atomic<bool> otherGot{true};
    std::thread([&] { otherGot = TryEnterCriticalSection(&cs); }).join();
    EXPECT_FALSE(otherGot);
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    std::thread([&] {
        otherGot = TryEnterCriticalSection(&cs);
        if (otherGot)
            LeaveCriticalSection(&cs);
    }).join();
    EXPECT_TRUE(otherGot);
    DeleteCriticalSection(&cs);
}

TEST(Event, ManualAndAutoReset)
{
    HANDLE manual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE automatic = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    ASSERT_NE(manual, nullptr);
    EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    SetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_OBJECT_0)); // stays set
    ResetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(automatic, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(automatic, 0), static_cast<DWORD>(WAIT_TIMEOUT)); // reset by the wait
    CloseHandle(manual);
    CloseHandle(automatic);
}

TEST(Event, NamedEventsShareOneObject)
{
    std::u16string name = UniqueName("event");
    HANDLE a = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE b = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    HANDLE c = OpenEventW(EVENT_ALL_ACCESS, FALSE, name.c_str());
    ASSERT_NE(c, nullptr);
    SetEvent(a);
    EXPECT_EQ(WaitForSingleObject(b, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(c, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(a);
    CloseHandle(b);
    CloseHandle(c);
    EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Wait, AnyAllAndTimeouts)
{
    HANDLE e[3];
    for (HANDLE& h : e)
        h = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Nothing set: both forms time out after about the time asked.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 50), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));
    EXPECT_EQ(WaitForMultipleObjects(3, e, TRUE, 0), static_cast<DWORD>(WAIT_TIMEOUT));

    SetEvent(e[2]);
    EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), static_cast<DWORD>(WAIT_OBJECT_0 + 2));
    SetEvent(e[1]);
    EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), static_cast<DWORD>(WAIT_OBJECT_0 + 1)); // lowest index wins
    EXPECT_EQ(WaitForMultipleObjects(3, e, TRUE, 20), static_cast<DWORD>(WAIT_TIMEOUT));

    // Wait-all is satisfied when the last one is set from another thread.
    std::thread setter([&] {
        Sleep(30);
        SetEvent(e[0]);
    });
    EXPECT_EQ(WaitForMultipleObjects(3, e, TRUE, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    setter.join();

    // Wait-all takes nothing unless it can take everything: the auto-reset event stays set.
    HANDLE autoSet = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    HANDLE never = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE pair[2] = {autoSet, never};
    EXPECT_EQ(WaitForMultipleObjects(2, pair, TRUE, 10), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(autoSet, 0), static_cast<DWORD>(WAIT_OBJECT_0));

    EXPECT_EQ(WaitForMultipleObjects(0, e, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    HANDLE bogus = reinterpret_cast<HANDLE>(0x7777770);
    EXPECT_EQ(WaitForSingleObject(bogus, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    for (HANDLE h : {e[0], e[1], e[2], autoSet, never})
        CloseHandle(h);
}

TEST(Mutex, OwnershipRecursionAndAbandonment)
{
    HANDLE m = CreateMutexW(nullptr, TRUE, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(WaitForSingleObject(m, 0), static_cast<DWORD>(WAIT_OBJECT_0)); // recursive for its owner
    std::atomic<DWORD> other{0};
    std::thread([&] { other = WaitForSingleObject(m, 20); }).join();
    EXPECT_EQ(other, static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));

    // A thread that ends owning it leaves it abandoned.
    std::thread([&] { WaitForSingleObject(m, 0); }).join();
    EXPECT_EQ(WaitForSingleObject(m, 1000), static_cast<DWORD>(WAIT_ABANDONED));
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_EQ(WaitForSingleObject(m, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    ReleaseMutex(m);
    CloseHandle(m);
}

TEST(Mutex, NamedMutexIsSharedBetweenProcesses)
{
    TempDir dir;
    std::u16string name = UniqueName("mutex");
    std::string ready = dir.linux() + "/ready";
    PROCESS_INFORMATION child =
        StartChild(u"mutex " + name + u" " + qvwin::FromUtf8(ready) + u" 1500");
    ASSERT_TRUE(WaitForFile(ready, 10000));

    HANDLE m = CreateMutexW(nullptr, TRUE, (u"Global\\" + name).c_str());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(WaitForSingleObject(m, 0), static_cast<DWORD>(WAIT_TIMEOUT)); // the initial ownership was not granted
    EXPECT_EQ(WaitForSingleObject(m, 100), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(m, 20000), static_cast<DWORD>(WAIT_OBJECT_0)); // after the child releases it
    EXPECT_EQ(WaitForSingleObject(child.hProcess, 20000), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = 1;
    GetExitCodeProcess(child.hProcess, &code);
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(ReleaseMutex(m));
    HANDLE opened = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
    EXPECT_NE(opened, nullptr);
    CloseHandle(opened);
    CloseHandle(m);
    Close(child);
    EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, name.c_str()), nullptr); // nobody holds it open any more
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Mutex, ProcessEndingAsOwnerAbandonsTheNamedMutex)
{
    TempDir dir;
    std::u16string name = UniqueName("abandon");
    HANDLE m = CreateMutexW(nullptr, FALSE, name.c_str());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    std::string ready = dir.linux() + "/ready";
    PROCESS_INFORMATION child = StartChild(u"abandon " + name + u" " + qvwin::FromUtf8(ready));
    ASSERT_EQ(WaitForSingleObject(child.hProcess, 20000), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_TRUE(WaitForFile(ready, 100));
    EXPECT_EQ(WaitForSingleObject(m, 5000), static_cast<DWORD>(WAIT_ABANDONED));
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_EQ(WaitForSingleObject(m, 0), static_cast<DWORD>(WAIT_OBJECT_0)); // clean again
    ReleaseMutex(m);
    CloseHandle(m);
    Close(child);
}

TEST(Mutex, NamesCannotLeaveTheLockFolder)
{
    // Separators and dots are encoded: this name is one ordinary object.
    std::u16string name = u"..\\..\\" + UniqueName("x") + u"/../etc";
    HANDLE a = CreateMutexW(nullptr, FALSE, name.c_str());
    ASSERT_NE(a, nullptr);
    HANDLE b = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(WaitForSingleObject(b, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(a, 0), static_cast<DWORD>(WAIT_OBJECT_0)); // same object, same owner
    ReleaseMutex(a);
    ReleaseMutex(a);
    CloseHandle(a);
    CloseHandle(b);
    // An event name is not a mutex.
    std::u16string eventName = UniqueName("kind");
    HANDLE e = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, eventName.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(e);
}

TEST(Interlocked, ReturnValuesAsOnWindows)
{
    LONG v = 5;
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchange(&v, 9), 5);
    EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(InterlockedCompareExchange(&v, 7, 99), 1);
    EXPECT_EQ(v, 1);
    int x, y;
    PVOID p = &x;
    EXPECT_EQ(InterlockedExchangePointer(&p, &y), &x);
    EXPECT_EQ(InterlockedCompareExchangePointer(&p, nullptr, &y), &y);
    EXPECT_EQ(p, nullptr);
}
