// Beep: a tone of the given frequency and length. Headless there is no sound: the call logs
// "Beep <frequency> <duration>" to the headless log.
#pragma once

#include "platform/win/WinDef.h"

BOOL Beep(DWORD dwFreq, DWORD dwDuration);
