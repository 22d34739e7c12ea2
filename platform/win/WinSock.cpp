// The Windows Sockets functions; the Linux side lives in SocketImpl.cpp, whose headers would
// clash with these names.
#include "platform/win/WinSock2.h"

#include "platform/win/Utf.h"
#include "platform/win/internal/Sockets.h"

#include <cstring>

// Failures come back as the return value and are not stored for WSAGetLastError. The data is
// filled in before the version test, so a refused caller can still read the supported version.
int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData)
{
    // The major version is in the low byte: 0x0101 asks for 1.1 and passes, 0x0001 asks for 1.0
    // and is refused.
    const BYTE major = LOBYTE(wVersionRequested), minor = HIBYTE(wVersionRequested);
    if (!lpWSAData)
        return WSAEINVAL;
    std::memset(lpWSAData, 0, sizeof(WSADATA));
    lpWSAData->wVersion = MAKEWORD(2, 2);
    lpWSAData->wHighVersion = MAKEWORD(2, 2);
    std::strcpy(lpWSAData->szDescription, "WinSock 2.0");
    std::strcpy(lpWSAData->szSystemStatus, "Running");
    if (major < 1 || (major == 1 && minor < 1))
        return WSAEINVAL;
    // Reached only on success, so a refused call must not be paired with WSACleanup.
    qvwin::detail::SocketsStarted(1);
    return 0;
}

int WSACleanup()
{
    if (!qvwin::detail::SocketsStarted(-1)) {
        qvwin::detail::SetSocketError(WSANOTINITIALISED);
        return SOCKET_ERROR;
    }
    return 0;
}

int WSAGetLastError()
{
    return qvwin::detail::SocketError();
}

void WSASetLastError(int iError)
{
    qvwin::detail::SetSocketError(iError);
}

SOCKET socket(int af, int type, int protocol)
{
    if (!qvwin::detail::SocketsStarted(0)) {
        qvwin::detail::SetSocketError(WSANOTINITIALISED);
        return INVALID_SOCKET;
    }
    const int fd = qvwin::detail::OpenStreamSocket(af, type, protocol);
    // The descriptor itself is the handle, which lets the other calls cast it back to int.
    return fd < 0 ? INVALID_SOCKET : SOCKET(fd);
}

int closesocket(SOCKET s)
{
    return qvwin::detail::CloseSocket(s == INVALID_SOCKET ? -1 : int(s)) ? 0 : SOCKET_ERROR;
}

// The address outputs must all be null, otherwise the call fails with WSAEINVAL; the last
// parameter is ignored.
BOOL WSAConnectByNameW(SOCKET s, LPWSTR nodename, LPWSTR servicename, LPDWORD LocalAddressLength, void* LocalAddress,
                       LPDWORD RemoteAddressLength, void* RemoteAddress, const TIMEVAL* timeout, void*)
{
    if (!nodename || !servicename || LocalAddressLength || LocalAddress || RemoteAddressLength || RemoteAddress ||
        s == INVALID_SOCKET) {
        qvwin::detail::SetSocketError(WSAEINVAL);
        return FALSE;
    }
    // 2 s and 500000 µs give 2500 ms; a null timeout gives -1. Widening first keeps the product
    // from overflowing 32 bits.
    const long long ms = timeout ? (long long)timeout->tv_sec * 1000 + timeout->tv_usec / 1000 : -1;
    return qvwin::detail::ConnectByName(int(s), qvwin::ToUtf8(nodename), qvwin::ToUtf8(servicename), ms) ? TRUE
                                                                                                      : FALSE;
}
