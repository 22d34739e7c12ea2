// Multimedia timers. Every timer's routine runs on one timer thread of the process, never on
// the caller's. Times follow the window layer's clock (UserTickCount), so with its test clock
// on a test moves time by hand and TimerSettleForTesting lets the due routines run in order.
#pragma once

#include "platform/win/WinDef.h"

typedef UINT MMRESULT;
typedef void(CALLBACK* LPTIMECALLBACK)(UINT uTimerID, UINT uMsg, DWORD_PTR dwUser, DWORD_PTR dw1, DWORD_PTR dw2);

#define TIMERR_NOERROR 0
#define TIMERR_NOCANDO 97
#define MMSYSERR_INVALPARAM 11
#define TIME_ONESHOT 0x0000
#define TIME_PERIODIC 0x0001
#define TIME_CALLBACK_FUNCTION 0x0000

// TIMERR_NOCANDO for a period of 0; the calls are counted, nothing else changes.
MMRESULT timeBeginPeriod(UINT uPeriod);
// TIMERR_NOCANDO for a period of 0 or without a matching timeBeginPeriod.
MMRESULT timeEndPeriod(UINT uPeriod);
// The clock the timers follow, in milliseconds (wraps at 2^32).
DWORD timeGetTime();
// A timer whose routine first runs uDelay ms from now (at least 1), then, periodic, every
// uDelay ms after the last run ended; 0 for a null routine or a delay of 0.
MMRESULT timeSetEvent(UINT uDelay, UINT uResolution, LPTIMECALLBACK lpTimeProc, DWORD_PTR dwUser, UINT fuEvent);
// Removes the timer; a routine of it that is running is waited for, unless the call comes
// from that routine. MMSYSERR_INVALPARAM for an unknown id (a one-shot timer that has run).
MMRESULT timeKillEvent(UINT uTimerID);

// Waits until every routine due at the clock's present value has run (none when called on the
// timer thread).
void TimerSettleForTesting();
// The next timeSetEvent (and those after it while on) fail; timeBeginPeriod answers
// TIMERR_NOCANDO while the second is on.
void TimerFailForTesting(BOOL setEvent, BOOL beginPeriod);
// timeBeginPeriod calls not yet ended, and the live timers.
int TimerPeriodCountForTesting();
int TimerCountForTesting();
