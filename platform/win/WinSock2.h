// Windows Sockets as far as the suite tests whether a server can be reached: TCP stream sockets
// connected by host name. Errors come from WSAGetLastError (WSAE* codes).
#pragma once

#include "platform/win/WinDef.h"

typedef UINT_PTR SOCKET;
#define INVALID_SOCKET ((SOCKET)(~0))
#define SOCKET_ERROR (-1)

#define AF_UNSPEC 0
#define AF_INET 2
#define AF_INET6 23
#define SOCK_STREAM 1
#define IPPROTO_TCP 6

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128

#define WSAEINVAL 10022L
#define WSAENOTSOCK 10038L
#define WSAEAFNOSUPPORT 10047L
#define WSAENETUNREACH 10051L
#define WSAETIMEDOUT 10060L
#define WSAECONNREFUSED 10061L
#define WSAEHOSTUNREACH 10065L
#define WSANOTINITIALISED 10093L
#define WSAHOST_NOT_FOUND 11001L

typedef struct WSAData {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
} WSADATA, *LPWSADATA;

// Seconds and microseconds, as Winsock's timeval (named apart from the C library's).
typedef struct qv_timeval {
    LONG tv_sec;
    LONG tv_usec;
} TIMEVAL, *PTIMEVAL;

// Versions 1.1 to 2.2; counted, as on Windows.
int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData);
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int iError);
// WSANOTINITIALISED before WSAStartup.
SOCKET socket(int af, int type, int protocol);
int closesocket(SOCKET s);
// Resolves the name and connects to the first address that answers within the time-out (null:
// the system's); FALSE with WSAHOST_NOT_FOUND, WSAECONNREFUSED, WSAETIMEDOUT, ... The local and
// remote address arguments must be null.
BOOL WSAConnectByNameW(SOCKET s, LPWSTR nodename, LPWSTR servicename, LPDWORD LocalAddressLength,
                       void* LocalAddress, LPDWORD RemoteAddressLength, void* RemoteAddress,
                       const TIMEVAL* timeout, void* Reserved);
