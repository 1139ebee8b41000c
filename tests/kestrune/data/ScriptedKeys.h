#pragma once

#include "support/FakeDerazServer.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>

#include <atomic>
#include <map>
#include <mutex>

namespace DerazTest {

// A server of a few keys whose answers the test writes: TYPE answers types (every
// database holds the same keys), a value read answers values (raw protocol bytes), and
// everything else is answered OK (an integer for the commands that count). Transactions
// run as queued, with two departures a real server makes only when something goes wrong:
// a command named in failWhenRun gets that error as its result when EXEC runs it (the
// others are applied), and a transaction that writes is discarded (EXEC answers nil, as
// after a watched key changed) while discardWrites is set, and never answered while
// hangWrites is set (its outcome unknown to the client). After a transaction that
// writes has run, valuesAfterWrite replaces the values it names.
//
// Set the maps before the commands that read them are sent.
class ScriptedKeys
{
public:
    using Fake = TestSupport::FakeDerazServer;

    ScriptedKeys()
    {
        m_fake.start([this](const Fake::Command &c, int connection) { return handle(c, connection); });
    }

    QMap<QByteArray, QByteArray> types;
    QMap<QByteArray, QByteArray> values;
    QMap<QByteArray, QByteArray> valuesAfterWrite;
    QMap<QByteArray, QByteArray> failWhenRun; // command name (upper case) -> error text
    std::atomic_bool discardWrites = false;
    std::atomic_bool hangWrites = false;

    Fake &fake() { return m_fake; }

private:
    static bool reads(const QByteArray &name)
    {
        static const QList<QByteArray> names = {"TYPE",   "TTL",      "GET",      "HGETALL",
                                                "LRANGE", "SMEMBERS", "ZREVRANGE"};
        return names.contains(name);
    }

    QByteArray answer(const Fake::Command &c)
    {
        const QByteArray name = c.first().toUpper();
        const QByteArray key = c.value(1);
        if (name == "KEYS") {
            QList<QByteArray> keys;
            for (const QByteArray &k : types.keys())
                keys.append(Fake::bulk(k));
            return Fake::array(keys);
        }
        if (name == "TYPE")
            return Fake::status(types.value(key, "none"));
        if (name == "TTL")
            return Fake::integer(-1);
        if (name == "GET" || name == "HGETALL" || name == "LRANGE" || name == "SMEMBERS" ||
            name == "ZREVRANGE")
            return values.value(key, Fake::nil());
        if (name == "HSET" || name == "SADD" || name == "RPUSH" || name == "EXPIRE")
            return Fake::integer(1);
        return Fake::ok();
    }

    Fake::Action handle(const Fake::Command &c, int connection)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const QByteArray name = c.first().toUpper();
        if (name == "MULTI") {
            m_queued[connection] = {};
            return {Fake::ok()};
        }
        const auto open = m_queued.find(connection);
        if (name == "EXEC" && open != m_queued.end()) {
            const QList<Fake::Command> queued = open->second;
            m_queued.erase(open);
            bool writes = false;
            for (const Fake::Command &q : queued)
                writes = writes || !reads(q.first().toUpper());
            if (writes && hangWrites)
                return {QByteArray(), false, true};
            if (writes && discardWrites)
                return {QByteArray("*-1\r\n")};
            QList<QByteArray> results;
            for (const Fake::Command &q : queued) {
                const auto failed = failWhenRun.constFind(q.first().toUpper());
                results.append(failed != failWhenRun.cend() ? Fake::error(*failed) : answer(q));
            }
            if (writes)
                values.insert(valuesAfterWrite);
            return {Fake::array(results)};
        }
        if (open != m_queued.end()) {
            open->second.append(c);
            return {Fake::status("QUEUED")};
        }
        return {answer(c)};
    }

    Fake m_fake;
    std::mutex m_lock;
    std::map<int, QList<Fake::Command>> m_queued;
};

} // namespace DerazTest
