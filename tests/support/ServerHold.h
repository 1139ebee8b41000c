#pragma once

#include "support/RedisServer.h"

#include <utility>

namespace TestSupport {

// Holds every command a test server gets, from every client, for as long as the test
// checks what waits on it: the server's process is stopped (RedisServer::pause), so no
// clock of the server's can run out on a busy machine and let the work go on early. The
// hold ends at release(), or when it goes however the test left (a failed assertion
// included), so no later test meets a held server. (A server's own CLIENT PAUSE cannot be
// ended early in ALL mode: the server holds CLIENT UNPAUSE too.)
class ServerHold
{
public:
    explicit ServerHold(RedisServer &server)
        : m_server(&server)
    {
        server.pause();
    }
    ~ServerHold() { release(); }
    ServerHold(ServerHold &&other) noexcept
        : m_server(std::exchange(other.m_server, nullptr))
    {
    }
    ServerHold(const ServerHold &) = delete;
    ServerHold &operator=(const ServerHold &) = delete;
    ServerHold &operator=(ServerHold &&) = delete;

    // The server answers again, what it held first.
    void release()
    {
        if (RedisServer *const server = std::exchange(m_server, nullptr))
            server->resume();
    }

private:
    RedisServer *m_server;
};

} // namespace TestSupport
