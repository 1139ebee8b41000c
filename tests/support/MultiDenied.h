#pragma once

#include "support/RedisServer.h"

#include <gtest/gtest.h>

namespace TestSupport {

// While one lives, the server refuses MULTI to its default user, as an administrator who
// tightens a live user's rights does (ACL SETUSER default -multi, from a client of its
// own): the connections already open get NOPERM for it from then on, and run every other
// command at once. The right is given back when it goes, whatever the test did meanwhile,
// so the other tests of the binary find the server as it was.
class MultiDenied
{
public:
    explicit MultiDenied(const RedisServer &server)
        : m_server(server)
    {
        EXPECT_EQ(m_server.command({"ACL", "SETUSER", "default", "-multi"}), "+OK\r\n");
    }
    ~MultiDenied() { EXPECT_EQ(m_server.command({"ACL", "SETUSER", "default", "+multi"}), "+OK\r\n"); }
    MultiDenied(const MultiDenied &) = delete;
    MultiDenied &operator=(const MultiDenied &) = delete;

private:
    const RedisServer &m_server;
};

} // namespace TestSupport
