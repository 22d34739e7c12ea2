/*
 * Gives TCP stream sockets a Windows-style face over POSIX calls: family and type numbers are
 * translated on the way in, errno values on the way out. A descriptor comes from OpenStreamSocket,
 * goes through ConnectByName, which tries each resolved address with ConnectOne, and ends in
 * CloseSocket. Failures leave a Windows Sockets code in a per-thread slot, and success does not
 * clear it. A process-wide counter separately records how often the sockets layer was started.
 */
#include "platform/win/internal/Sockets.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qvwin::detail {

namespace {

std::atomic<int> g_started{0};
thread_local int t_error = 0;

// Windows Sockets' codes (WinSock2.h).
constexpr int kInvalid = 10022, kNotSocket = 10038, kFamily = 10047, kNetUnreachable = 10051,
              kTimedOut = 10060, kRefused = 10061, kHostUnreachable = 10065, kHostNotFound = 11001;

int ErrorOf(int e)
{
    switch (e) {
    case ECONNREFUSED: return kRefused;
    case ETIMEDOUT: return kTimedOut;
    case ENETUNREACH: return kNetUnreachable;
    case EHOSTUNREACH: return kHostUnreachable;
    case EBADF:
    case ENOTSOCK: return kNotSocket;
    case EAFNOSUPPORT: return kFamily;
    default: return kInvalid;
    }
}

// The socket's family; connects need an address of it, so a socket may be made again below.
int FamilyOf(int fd)
{
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0)
        return -1;
    return ss.ss_family;
}

bool ConnectOne(int fd, const addrinfo* ai, long long ms)
{
    // The flags are saved so that the socket gets its former blocking mode back whatever the
    // outcome.
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int rc = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
    int error = rc == 0 ? 0 : errno;
    if (rc != 0 && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        // A negative limit means 75 seconds. The limit counts for one address, so a name with
        // three addresses can take three times as long.
        const int ready = ::poll(&p, 1, ms < 0 ? 75000 : int(ms));
        if (ready <= 0) {
            error = ready == 0 ? ETIMEDOUT : errno;
        } else {
            // Writability only says that the attempt ended; SO_ERROR tells whether it succeeded,
            // with 0 for success.
            socklen_t len = sizeof error;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
        }
    }
    ::fcntl(fd, F_SETFL, flags);
    if (error)
        t_error = ErrorOf(error);
    return error == 0;
}

} // namespace

bool SocketsStarted(int delta)
{
    if (delta > 0)
        return (g_started += delta) > 0;
    if (delta < 0) {
        // The exchange loop keeps the count from falling below zero. With a count of 1, the first
        // call returns true and leaves 0, the next returns false.
        int now = g_started.load();
        while (now > 0 && !g_started.compare_exchange_weak(now, now - 1)) {
        }
        return now > 0;
    }
    return g_started.load() > 0;
}

int SocketError()
{
    return t_error;
}

void SetSocketError(int error)
{
    t_error = error;
}

int OpenStreamSocket(int af, int type, int protocol)
{
    const int family = af == 2 ? AF_INET : af == 23 ? AF_INET6 : af == 0 ? AF_INET : -1;
    if (family < 0 || type != 1 || (protocol != 0 && protocol != 6)) {
        t_error = family < 0 ? kFamily : kInvalid;
        return -1;
    }
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0)
        t_error = ErrorOf(errno);
    return fd;
}

bool CloseSocket(int fd)
{
    if (fd < 0 || ::close(fd) != 0) {
        t_error = kNotSocket;
        return false;
    }
    return true;
}

bool ConnectByName(int fd, const std::string& node, const std::string& service, long long ms)
{
    const int family = FamilyOf(fd);
    if (family < 0) {
        t_error = kNotSocket;
        return false;
    }
    addrinfo hints{};
    // Only addresses of the socket's own family are asked for, since the same descriptor is used
    // for each attempt.
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(node.c_str(), service.c_str(), &hints, &list) != 0 || !list) {
        t_error = kHostNotFound;
        return false;
    }
    bool connected = false;
    for (const addrinfo* ai = list; ai && !connected; ai = ai->ai_next)
        connected = ConnectOne(fd, ai, ms);
    ::freeaddrinfo(list);
    return connected;
}

} // namespace qvwin::detail
