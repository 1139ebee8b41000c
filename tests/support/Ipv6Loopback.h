#pragma once

#include <QtCore/QString>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TestSupport {

// What this machine lacks to serve on the IPv6 loopback ("" when it has it), for
// KESTRUNE_NEEDS in a test that starts a server on ::1.
inline QString ipv6LoopbackMissing()
{
    const int socket = ::socket(AF_INET6, SOCK_STREAM, 0);
    if (socket < 0)
        return QStringLiteral("IPv6 sockets (the test serves on ::1)");
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    const bool bound = ::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(socket);
    return bound ? QString() : QStringLiteral("an IPv6 loopback address ::1 to serve on");
}

} // namespace TestSupport
