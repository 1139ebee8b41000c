#pragma once

#include "kestrune/data/deraz/HiredisClient.h"
#include "kestrune/data/deraz/WriteOutcome.h"
#include "kestrune/data/records/DerazKV.h"

#include <bastwick/platform/Error.h>

#include <QtCore/QByteArrayList>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QVariantList>

#include <functional>
#include <optional>

// The saves of keys as the add road makes them (the update writes renamed keys the same
// way), and what makes a save land whole or not at all: the commands each record sends
// and the keys they write; the refusals made before anything is sent (a type code
// outside the five, a time to live no server takes, a key that holds another type); and
// the transaction run under a WATCH of the keys it writes.
namespace Kestrune {

// A time to live of 0 or below means no expiry.
inline bool hasExpiry(qint64 ttl)
{
    return ttl > 0;
}

// The commands of a save, and the keys they write, each once, in the order first written.
struct KeyWrites
{
    QList<DerazArgv> body;
    QByteArrayList keys;

    // A command whose second word is the key it writes.
    void append(const DerazArgv &command);

private:
    QSet<QByteArray> m_seen;
};

template <typename Record> QList<Record> recordsOf(const QVariantList &records)
{
    QList<Record> list;
    list.reserve(records.size());
    for (const QVariant &v : records)
        list.append(v.value<Record>());
    return list;
}
// List and set records (DerazListKV, or DerazSetKV for a set) as list records.
QList<DerazListKV> elementRecordsOf(const QVariantList &records);

// "set" or "setex" per string row, each with its own time to live.
KeyWrites stringWrites(const QList<DerazKV> &records);
// Per record its write command ("hmset"; "rpush" or "sadd", the word given; "zadd") and,
// with an expiry, EXPIRE; a record with nothing to write is skipped.
KeyWrites hashWrites(const QList<DerazHashKV> &records, qint64 ttl);
KeyWrites elementWrites(const QList<DerazListKV> &records, qint64 ttl, const QByteArray &word);
KeyWrites zsetWrites(const QList<DerazZSetKV> &records, qint64 ttl);
// The writes of the records of the type, or nothing for a type outside the five.
std::optional<KeyWrites> addWrites(const QVariantList &records, int type, qint64 ttl);

Bastwick::Error unknownTypeError(int type);
// Why a save must not send the time to live, or nothing: one above
// DerazDatabase::kMaxTimeToLive (a shorter or no expiry passes); for string rows, each
// row's own; for the records of the add road, each string row's own or the batch's.
std::optional<Bastwick::Error> ttlRefusal(qint64 ttl);
std::optional<Bastwick::Error> ttlRefusal(const QList<DerazKV> &rows);
std::optional<Bastwick::Error> ttlRefusal(const QVariantList &records, int type, qint64 ttl);

// A write that lands whole, on keys as they were seen, or not at all (runWatchedWrite).
struct WatchedWrite
{
    // The keys the body writes: each must hold type or nothing (their TYPE is read).
    QByteArrayList written = {};
    int type = -1;
    // Keys watched besides, the ones the reads check (the key an update changes, the
    // list an element is removed from).
    QByteArrayList watchedToo = {};
    // Read after the TYPEs, each answer handed to readAnswer by its index in reads.
    QList<DerazArgv> reads = {};
    HiredisClient::RawVisitor readAnswer = {};
    // Once every answer came: nothing when the keys hold what the write expects, else how
    // the write ends (changed by another client, refused), with nothing sent.
    std::function<std::optional<WriteOutcome>()> judgeReads = {};
    // Sent as [MULTI, body..., EXEC].
    QList<DerazArgv> body = {};
    // The operation its log line names.
    QString operation = {};
    // What the user is told when a watched key changes between the WATCH and the EXEC.
    QString changedReason = {};
    // The words that end a refusal met before anything of the write went out (at the
    // WATCH step or the reads), unless it says them already; "nothing was saved" when empty.
    QString nothingDone = {};
};

// The one road of a write that must land whole, on keys as they were seen: WATCH over the
// keys it writes and the ones it checks; the TYPE of each key it writes, which must be
// the write's type or none (so no write fails half-way and no expiry lands on another
// client's key); the reads, judged; then [MULTI, body..., EXEC] on the session that sent
// the WATCH, or nothing at all when that session was lost (a WATCH lives only in its
// session). A key that changes after the WATCH makes the server discard the transaction:
// changed by another client. A write that watches no key sends MULTI and EXEC alone. A
// write refused before its transaction went out says that nothing was done.
WriteOutcome runWatchedWrite(HiredisClient &client, const WatchedWrite &write);
// What a save is told when a key it writes changed while it was being saved.
QString saveChangedReason();

} // namespace Kestrune
