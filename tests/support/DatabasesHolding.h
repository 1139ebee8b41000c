#pragma once

#include "support/RedisServer.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

namespace TestSupport {

// The databases of the server (0 to 15) that hold the key, in order; none for a key held
// nowhere. Asked of the server itself, in one script, whatever a client has selected.
inline QList<int> databasesHolding(const RedisServer &on, const QByteArray &key)
{
    const QByteArray reply =
        on.command({"EVAL",
                    "local found = {} for db = 0, 15 do redis.call('select', db) "
                    "if redis.call('exists', KEYS[1]) == 1 then found[#found + 1] = db end end return found",
                    "1", key});
    QList<int> databases;
    for (const QByteArray &line : reply.split('\n'))
        if (line.startsWith(':'))
            databases.append(line.mid(1).trimmed().toInt());
    return databases;
}

} // namespace TestSupport
