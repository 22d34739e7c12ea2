// MFC's start of Windows Sockets for a program: AfxSocketInit.
#pragma once

#include "platform/mfc/Afx.h"
#include "platform/win/WinSock2.h"

// Starts Windows Sockets 2.2 once for the process (later calls succeed at once); FALSE when
// the start fails. The data, when asked for, receives what the start reported.
BOOL AFXAPI AfxSocketInit(WSADATA* lpwsaData = nullptr);
