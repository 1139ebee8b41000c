#pragma once

#include "support/FakeDerazServer.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayList>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QSet>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace DerazTest {

// A server of a few keys whose answers the test writes: TYPE answers types (every
// database holds the same keys), or the raw protocol bytes of rawTypes for a key named
// there; a value read answers values (raw protocol bytes), as a server answers a key that
// is gone when values has none (nil for GET, an empty list for the others); and everything
// else is answered OK (an integer for the commands that count). Transactions
// run as queued, with two departures a real server makes only when something goes wrong:
// a command named in failWhenRun gets that error as its result when EXEC runs it (the
// others are applied), and a transaction that writes is discarded (EXEC answers nil, as
// after a watched key changed) while discardWrites is set, and never answered while
// hangWrites is set (its outcome unknown to the client). While shortWrites is set, EXEC
// runs a transaction that writes but answers one result fewer than it ran; once
// answerWritesWith was given a reply, EXEC runs it and answers that reply instead of its
// results, and once answerReadsWith was, EXEC answers a transaction that reads with the
// command it names that reply instead of its results. After a transaction that writes has run,
// valuesAfterWrite replaces the values it names. LINDEX answers the element of listElements at the index (nil
// outside).
//
// A command named in unanswered (upper case) is never answered when it is sent outside a
// transaction (a server that stops answering after a save's WATCH, at its TYPE reads);
// one named in refusedOutside gets that error there (the TYPE of a save's WATCH step
// refused, while the reads of a transaction run), and one named in rawOutside gets those
// raw protocol bytes there (an answer the command never gives).
//
// writeTrouble strikes every write (a transaction that writes, at its EXEC; a write
// outside one, at the command): Hang never answers it, Close closes the connection once
// it has read it, and Refuse refuses it (a write queued in a transaction is refused, and
// EXEC then discards the transaction, as a server does after a refusal while queuing).
//
// A command named in refusedWhileQueuing is answered that error in place of QUEUED; yet,
// unlike a server that keeps to the protocol, this one does not discard the transaction:
// EXEC runs it and answers the results of the commands it queued, the refused ones left
// out, or, while queueRefused is set, the refused ones run and answered as the others.
//
// Two departures of a server or proxy that does not keep a transaction: while multiAnswer
// holds raw protocol bytes, MULTI answers them in place of OK, yet the transaction opens
// as usual (its commands queued, EXEC answering their results); and a command named in
// ranWhileQueuing is not queued but run at once, answered those raw bytes in place of
// QUEUED, and left out of EXEC's results. A command named in closedWhileQueuing, sent
// inside a transaction, makes the server close the connection instead of queuing it.
//
// DISCARD ends a connection's transaction, as a server's does. While holdUntilMulti is
// set, a WATCH and every command after it outside a transaction are answered only once a
// MULTI comes, all at once before MULTI's own answer: a client that waits for their
// answers before it sends MULTI gets none.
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
    QMap<QByteArray, QByteArray> rawTypes;
    QMap<QByteArray, QByteArray> values;
    QMap<QByteArray, QByteArray> valuesAfterWrite;
    QMap<QByteArray, QByteArrayList> listElements;
    QMap<QByteArray, QByteArray> failWhenRun; // command name (upper case) -> error text
    QSet<QByteArray> unanswered;
    QMap<QByteArray, QByteArray> refusedOutside;      // command name (upper case) -> error text
    QMap<QByteArray, QByteArray> rawOutside;          // command name (upper case) -> raw reply
    QMap<QByteArray, QByteArray> refusedWhileQueuing; // command name (upper case) -> error text
    QByteArray multiAnswer;                           // raw reply; empty: OK
    QMap<QByteArray, QByteArray> ranWhileQueuing;     // command name (upper case) -> raw reply
    QSet<QByteArray> closedWhileQueuing;
    std::atomic_bool queueRefused = false;
    std::atomic_bool discardWrites = false;
    std::atomic_bool hangWrites = false;
    std::atomic_bool shortWrites = false;
    std::atomic_bool holdUntilMulti = false;
    enum class Trouble { None, Hang, Close, Refuse };
    std::atomic<Trouble> writeTrouble = Trouble::None;

    Fake &fake() { return m_fake; }

    // The raw reply EXEC answers for a transaction that writes, once it has run it; none
    // answers its results.
    void answerWritesWith(std::optional<QByteArray> reply)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_writesAnswer = std::move(reply);
    }
    // The raw reply EXEC answers for a transaction that writes nothing and queued command
    // (upper case: TTL for the reads of types, the value command of a type for the reads of
    // values); none answers its results.
    void answerReadsWith(std::optional<QByteArray> reply, const QByteArray &command = QByteArray())
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_readsAnswer = std::move(reply);
        m_readsAnswered = command;
    }

private:
    static bool reads(const QByteArray &name)
    {
        static const QList<QByteArray> names = {"TYPE",   "TTL",      "GET",       "HGETALL",
                                                "LRANGE", "SMEMBERS", "ZREVRANGE", "LINDEX"};
        return names.contains(name);
    }
    // Neither a read nor a command of the session or of a transaction's frame.
    static bool writes(const QByteArray &name)
    {
        static const QList<QByteArray> names = {"WATCH", "UNWATCH", "SELECT", "KEYS", "PING",
                                                "MULTI", "EXEC",    "DBSIZE", "INFO"};
        return !reads(name) && !names.contains(name);
    }
    // What writeTrouble makes of a write, or nothing when it is answered as usual.
    std::optional<Fake::Action> troubleFor(bool queuing)
    {
        switch (writeTrouble.load()) {
        case Trouble::Hang:
            return Fake::Action{QByteArray(), false, true};
        case Trouble::Close:
            return Fake::Action{QByteArray(), true};
        case Trouble::Refuse:
            return Fake::Action{Fake::error(queuing ? "ERR refused while queuing" : "ERR refused")};
        case Trouble::None:
            break;
        }
        return std::nullopt;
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
            return rawTypes.value(key, Fake::status(types.value(key, "none")));
        if (name == "TTL")
            return Fake::integer(-1);
        if (name == "GET" || name == "HGETALL" || name == "LRANGE" || name == "SMEMBERS" ||
            name == "ZREVRANGE")
            return values.value(key, name == "GET" ? Fake::nil() : Fake::array({}));
        if (name == "LINDEX") {
            const QByteArrayList elements = listElements.value(key);
            const qsizetype index = c.value(2).toLongLong();
            const qsizetype at = index < 0 ? elements.size() + index : index;
            return at >= 0 && at < elements.size() ? Fake::bulk(elements.at(at)) : Fake::nil();
        }
        // The writes that answer a number (the others a save, an update or a removal sends
        // answer OK).
        static const QList<QByteArray> counting = {"HSET",   "HDEL",    "SADD", "SREM",  "RPUSH",
                                                   "LREM",   "ZADD",    "ZREM", "SETNX", "LINSERT",
                                                   "EXPIRE", "PERSIST", "DEL"};
        if (counting.contains(name))
            return Fake::integer(1);
        return Fake::ok();
    }

    Fake::Action handle(const Fake::Command &c, int connection)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const QByteArray name = c.first().toUpper();
        if (name == "MULTI") {
            m_queued[connection] = {};
            m_aborted.erase(connection);
            const QByteArray held = m_held.value(connection);
            m_held.remove(connection);
            return {held + (multiAnswer.isEmpty() ? Fake::ok() : multiAnswer)};
        }
        const auto open = m_queued.find(connection);
        if (name == "DISCARD") {
            if (open == m_queued.end())
                return {Fake::error("ERR DISCARD without MULTI")};
            m_queued.erase(open);
            m_aborted.erase(connection);
            return {Fake::ok()};
        }
        if (name == "EXEC" && open != m_queued.end()) {
            const QList<Fake::Command> queued = open->second;
            m_queued.erase(open);
            bool writes = false;
            bool answered = false;
            for (const Fake::Command &q : queued) {
                writes = writes || !reads(q.first().toUpper());
                answered = answered || q.first().toUpper() == m_readsAnswered;
            }
            if (m_aborted.erase(connection) > 0)
                return {Fake::error("EXECABORT Transaction discarded because of previous errors.")};
            if (writes && writeTrouble != Trouble::None && writeTrouble != Trouble::Refuse)
                return *troubleFor(false);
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
            if (writes && m_writesAnswer)
                return {*m_writesAnswer};
            if (!writes && answered && m_readsAnswer)
                return {*m_readsAnswer};
            if (writes && shortWrites)
                results.removeLast();
            return {Fake::array(results)};
        }
        if (open != m_queued.end()) {
            if (const auto refused = refusedWhileQueuing.constFind(name);
                refused != refusedWhileQueuing.cend()) {
                if (queueRefused)
                    open->second.append(c);
                return {Fake::error(*refused)};
            }
            if (const auto ran = ranWhileQueuing.constFind(name); ran != ranWhileQueuing.cend())
                return {*ran};
            if (closedWhileQueuing.contains(name))
                return {QByteArray(), true};
            if (writes(name) && writeTrouble == Trouble::Refuse) {
                m_aborted.insert(connection);
                return *troubleFor(true);
            }
            open->second.append(c);
            return {Fake::status("QUEUED")};
        }
        Fake::Action action = outside(c, name);
        if (holdUntilMulti && (name == "WATCH" || m_held.contains(connection)) && !action.close &&
            !action.hang) {
            m_held[connection] += action.reply;
            return {};
        }
        return action;
    }

    // The answer of a command sent outside a transaction.
    Fake::Action outside(const Fake::Command &c, const QByteArray &name)
    {
        if (const auto raw = rawOutside.constFind(name); raw != rawOutside.cend())
            return {*raw};
        if (unanswered.contains(name))
            return {QByteArray(), false, true};
        if (const auto refused = refusedOutside.constFind(name); refused != refusedOutside.cend())
            return {Fake::error(*refused)};
        if (writes(name))
            if (const auto trouble = troubleFor(false))
                return *trouble;
        return {answer(c)};
    }

    Fake m_fake;
    std::mutex m_lock;
    std::map<int, QList<Fake::Command>> m_queued;
    std::set<int> m_aborted;      // connections whose open transaction had a write refused
    QMap<int, QByteArray> m_held; // per connection: the answers held until a MULTI comes
    std::optional<QByteArray> m_writesAnswer;
    std::optional<QByteArray> m_readsAnswer;
    QByteArray m_readsAnswered;
};

} // namespace DerazTest
