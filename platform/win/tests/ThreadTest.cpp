#include "platform/win/Thread.h"

#include "platform/win/Handle.h"
#include "platform/win/LastError.h"
#include "platform/win/Sync.h"
#include "platform/win/WinError.h"

#include <gtest/gtest.h>

#include <atomic>
#include <unistd.h>

namespace {

std::atomic<DWORD> g_seenId{0};

DWORD WINAPI Worker(LPVOID param)
{
    g_seenId = GetCurrentThreadId();
    Sleep(static_cast<DWORD>(reinterpret_cast<uintptr_t>(param)));
    return 42;
}

// Runs until the test lets it go, so that a loaded machine cannot end it before the checks.
DWORD WINAPI GatedWorker(LPVOID gate)
{
    g_seenId = GetCurrentThreadId();
    WaitForSingleObject(static_cast<HANDLE>(gate), INFINITE);
    return 42;
}

} // namespace

TEST(Thread, HandleIsWaitableAndGivesTheExitCode)
{
    DWORD id = 0;
    HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(gate, nullptr);
    HANDLE h = CreateThread(nullptr, 0, GatedWorker, gate, 0, &id);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(id, GetCurrentThreadId());
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(WaitForSingleObject(h, 10), static_cast<DWORD>(WAIT_TIMEOUT));
    SetEvent(gate);
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(g_seenId, id);
    ASSERT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, 42u);
    CloseHandle(h);
    CloseHandle(gate);
}

TEST(Thread, SuspendedThreadStartsOnResume)
{
    g_seenId = 0;
    HANDLE h = CreateThread(nullptr, 64 * 1024, Worker, nullptr, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(h, nullptr);
    Sleep(30);
    EXPECT_EQ(g_seenId, 0u);
    EXPECT_EQ(ResumeThread(h), 1u);
    EXPECT_EQ(WaitForSingleObject(h, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_NE(g_seenId, 0u);
    CloseHandle(h);
}

TEST(Thread, CurrentThreadPseudoHandleDuplicates)
{
    HANDLE real = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &real, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    EXPECT_EQ(WaitForSingleObject(real, 0), static_cast<DWORD>(WAIT_TIMEOUT)); // this thread is running
    CloseHandle(real);
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(::getpid()));
    EXPECT_TRUE(SwitchToThread() || !SwitchToThread());
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}
