// Test hook of the window layer: knowing that another thread has handled its messages.
#pragma once

#include "platform/user/UserTypes.h"

// Waits until the thread waits for messages with none to take (since the test clock last
// moved, see UserTestClockAdvanceForTesting), so that a test knows the thread has handled what
// was posted to it or what the clock made due; also ends when that thread has ended. FALSE after
// timeoutMs of real time (a thread that never waits).
BOOL UserWaitIdleForTesting(DWORD thread, DWORD timeoutMs = 10000);
