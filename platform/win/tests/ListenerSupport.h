// A listening TCP socket on 127.0.0.1 for the socket tests, kept apart from the Windows
// Sockets names.
#pragma once

namespace qvwintest {
// The descriptor (and the port chosen), -1 on failure.
int OpenLoopbackListener(int& port);
void CloseListener(int fd);
} // namespace qvwintest
