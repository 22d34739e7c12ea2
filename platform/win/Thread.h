// Threads of the Win32 API. Thread handles are waitable and signalled when the thread ends.
#pragma once

#include "platform/win/Handle.h"

typedef DWORD(WINAPI* PTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);
typedef PTHREAD_START_ROUTINE LPTHREAD_START_ROUTINE;

#define CREATE_SUSPENDED 0x00000004
#define STILL_ACTIVE 259L

// Null on failure. CREATE_SUSPENDED: the routine starts at ResumeThread.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                    LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                    LPDWORD lpThreadId);
DWORD ResumeThread(HANDLE hThread); // the previous suspend count, (DWORD)-1 on failure
BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode); // STILL_ACTIVE while running
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
void Sleep(DWORD dwMilliseconds); // 0 yields
BOOL SwitchToThread();

#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_ERROR_RETURN (0x7fffffff)

// Kept with the thread and reported back; the scheduler is not asked (all threads share one
// priority on Linux without privileges).
BOOL SetThreadPriority(HANDLE hThread, int nPriority);
int GetThreadPriority(HANDLE hThread); // THREAD_PRIORITY_ERROR_RETURN for a bad handle
