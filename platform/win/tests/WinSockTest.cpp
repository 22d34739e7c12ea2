#include "platform/win/WinSock2.h"

#include "platform/win/Utf.h"

#include "ListenerSupport.h"

#include <gtest/gtest.h>

#include <string>

TEST(WinSock, ConnectsByNameOrReportsWhyNot)
{
    EXPECT_EQ(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);

    // A listening port of this test, then the same port closed.
    int portNumber = 0;
    const int listener = qvwintest::OpenLoopbackListener(portNumber);
    ASSERT_GE(listener, 0);
    std::u16string port = qvwin::FromUtf8(std::to_string(portNumber));
    std::u16string host = u"127.0.0.1";
    TIMEVAL timeout{2, 0};

    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_NE(s, INVALID_SOCKET);
    EXPECT_TRUE(WSAConnectByNameW(s, host.data(), port.data(), nullptr, nullptr, nullptr, nullptr, &timeout, nullptr));
    EXPECT_EQ(closesocket(s), 0);
    qvwintest::CloseListener(listener);

    s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    EXPECT_FALSE(WSAConnectByNameW(s, host.data(), port.data(), nullptr, nullptr, nullptr, nullptr, &timeout, nullptr));
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
    closesocket(s);
    std::u16string bad = u"no-such-host.invalid";
    s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    EXPECT_FALSE(WSAConnectByNameW(s, bad.data(), port.data(), nullptr, nullptr, nullptr, nullptr, &timeout, nullptr));
    EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
    closesocket(s);
    EXPECT_EQ(WSACleanup(), 0);
}

