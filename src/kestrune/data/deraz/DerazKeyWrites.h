#pragma once

#include "kestrune/data/deraz/RespWriter.h"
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
// way), built before anything is sent: the commands each record sends and the keys they
// write, and the refusals made from the records alone (a type code outside the five, a
// time to live no server takes). Nothing here sends: the save runs them under a WATCH of
// the keys they write (runWatchedWrite, which also refuses a key that holds another
// type).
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
// kLongestTtl (a shorter or no expiry passes); for string rows, each
// row's own; for the records of the add road, each string row's own or the batch's.
std::optional<Bastwick::Error> ttlRefusal(qint64 ttl);
std::optional<Bastwick::Error> ttlRefusal(const QList<DerazKV> &rows);
std::optional<Bastwick::Error> ttlRefusal(const QVariantList &records, int type, qint64 ttl);

// What a save is told when a key it writes changed while it was being saved.
QString saveChangedReason();

} // namespace Kestrune
