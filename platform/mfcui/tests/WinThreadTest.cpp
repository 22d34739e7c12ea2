#include "platform/mfcui/WinApp.h"
#include "platform/win/Sync.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

struct Seen {
    CWinThread* self = nullptr;
    DWORD id = 0;
    LRESULT answer = 0;
    HWND target = nullptr;
};

UINT Worker(LPVOID p)
{
    auto* seen = static_cast<Seen*>(p);
    seen->self = AfxGetThread();
    seen->id = GetCurrentThreadId();
    seen->answer = ::SendMessageW(seen->target, WM_GETTEXTLENGTH, 0, 0); // served by the window's thread
    return 7;
}

TEST(WinThread, AWorkerRunsSuspendedUntilResumedAndIsItsOwnThreadObject)
{
    CWinApp app(u"ThreadTest");
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), u"hello", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    Seen seen;
    seen.target = wnd.m_hWnd;
    CWinThread* thread = AfxBeginThread(&Worker, &seen, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    thread->m_bAutoDelete = FALSE;
    EXPECT_EQ(thread->GetThreadPriority(), THREAD_PRIORITY_NORMAL);
    EXPECT_EQ(seen.self, nullptr); // not started yet
    thread->ResumeThread();
    // Serve the worker's sent message while waiting for it.
    MSG msg;
    while (WaitForSingleObject(thread->m_hThread, 5) == WAIT_TIMEOUT)
        ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    EXPECT_EQ(seen.self, thread);
    EXPECT_EQ(seen.id, thread->m_nThreadID);
    EXPECT_EQ(seen.answer, 5);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread->m_hThread, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(AfxGetThread(), &app);
    delete thread;
    wnd.DestroyWindow();
}

TEST(WinThread, AnAutoDeletingWorkerFreesItselfAndANullProcedureIsRefused)
{
    static std::atomic<int> ran{0};
    CWinThread* thread = AfxBeginThread([](LPVOID) -> UINT { return ran.fetch_add(1); }, nullptr);
    ASSERT_NE(thread, nullptr);
    for (int i = 0; i < 500 && ran.load() == 0; ++i)
        Sleep(2);
    EXPECT_EQ(ran.load(), 1); // ASan reports the object if it were left behind
    EXPECT_EQ(AfxBeginThread(nullptr, nullptr), nullptr);
}

} // namespace
