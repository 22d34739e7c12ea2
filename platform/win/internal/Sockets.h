// The Linux side of Windows Sockets. Internal to platform_win.
#pragma once

#include <string>

namespace qvwin::detail {

// Adds delta to the start count and answers whether sockets are started (before a cleanup).
bool SocketsStarted(int delta);
int SocketError();
void SetSocketError(int error);
// A TCP socket of the Windows address family (AF_INET, AF_INET6, AF_UNSPEC), else -1 and the error.
int OpenStreamSocket(int af, int type, int protocol);
bool CloseSocket(int fd);
// Connects the socket to the first address of the name that answers; ms < 0 waits for the system.
bool ConnectByName(int fd, const std::string& node, const std::string& service, long long ms);

} // namespace qvwin::detail
