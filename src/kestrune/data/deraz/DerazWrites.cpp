/*
 * Builds each key type's save as a watched write and sends single-key edits. save passes records
 * by type to a per-type save. That save either refuses over the ttl or wraps the type's key
 * writes, keys and body, in a WatchedWrite, which runWatchedWrite sends after WATCH and a TYPE
 * check of each written key. The single-key edits send one command each and judge its reply.
 * removeListKey instead runs its own watched write, which checks the element at the index before
 * it replaces that element with a random marker and removes the marker.
 */
#include "kestrune/data/deraz/DerazWrites.h"

#include "kestrune/data/deraz/DerazKeyWrites.h"
#include "kestrune/data/deraz/DerazTransactions.h"
#include "kestrune/data/deraz/HiredisClient.h"
#include "kestrune/data/records/DerazType.h"

#include <bastwick/platform/Log.h>

#include <QtCore/QRandomGenerator>

using namespace Kestrune;

namespace {

// The watched write of a save of the type, or its refusal (keys are those body writes).
DerazSave watchedSave(int type, const std::optional<Bastwick::Error> &refused, KeyWrites writes,
                      const QString &operation)
{
    // A refusal wins over the writes: they are dropped, and the save sends nothing.
    if (refused)
        return {.refused = refused, .write = {}};
    // The body's keys go in written, so runWatchedWrite reads each one's TYPE and stops the save
    // when one holds another type than this save's.
    return {.refused = std::nullopt,
            .write = WatchedWrite{.written = std::move(writes.keys),
                                  .type = type,
                                  .body = std::move(writes.body),
                                  .operation = operation,
                                  .changedReason = saveChangedReason()}};
}

} // namespace

QByteArray DerazWrites::listDeleteMarker()
{
    // Eight 32-bit words from the system generator make a 32-byte marker, so LREM's match on it is
    // all but certain to hit only the element LSET just replaced.
    constexpr qsizetype kWords = 8;
    quint32 words[kWords];
    QRandomGenerator::system()->fillRange(words);
    // The words' byte order does not matter: the same bytes go to both LSET and LREM.
    return QByteArray(reinterpret_cast<const char *>(words), qsizetype(sizeof(words)));
}

DerazSave DerazWrites::save(const QVariantList &records, int type, qint64 ttl)
{
    // Each case builds its own record list from the variant list; a type code outside the five is
    // refused, and nothing is planned.
    switch (type) {
    case DerazKeyTypeString:
        // Strings pass no single ttl: their refusal is judged from the records themselves.
        return saveStrings(recordsOf<DerazKV>(records));
    case DerazKeyTypeHash:
        return saveHashes(recordsOf<DerazHashKV>(records), ttl);
    case DerazKeyTypeList:
        // Lists and sets share element records and elementWrites and differ only in the command
        // that adds the elements.
        return saveLists(elementRecordsOf(records), ttl);
    case DerazKeyTypeSet:
        return saveSets(elementRecordsOf(records), ttl);
    case DerazKeyTypeZSet:
        return saveZSets(recordsOf<DerazZSetKV>(records), ttl);
    default:
        return {.refused = unknownTypeError(type), .write = {}};
    }
}

DerazSave DerazWrites::saveStrings(const QList<DerazKV> &records)
{
    return watchedSave(DerazKeyTypeString, ttlRefusal(records), stringWrites(records),
                       QStringLiteral("saveStringKVs"));
}

DerazSave DerazWrites::saveHashes(const QList<DerazHashKV> &records, qint64 ttl)
{
    return watchedSave(DerazKeyTypeHash, ttlRefusal(ttl), hashWrites(records, ttl),
                       QStringLiteral("saveHashKVs"));
}

DerazSave DerazWrites::saveLists(const QList<DerazListKV> &records, qint64 ttl)
{
    return watchedSave(DerazKeyTypeList, ttlRefusal(ttl),
                       elementWrites(records, ttl, QByteArrayLiteral("rpush")),
                       QStringLiteral("saveListKVs"));
}

DerazSave DerazWrites::saveSets(const QList<DerazListKV> &records, qint64 ttl)
{
    return watchedSave(DerazKeyTypeSet, ttlRefusal(ttl),
                       elementWrites(records, ttl, QByteArrayLiteral("sadd")), QStringLiteral("saveSetKVs"));
}

DerazSave DerazWrites::saveZSets(const QList<DerazZSetKV> &records, qint64 ttl)
{
    return watchedSave(DerazKeyTypeZSet, ttlRefusal(ttl), zsetWrites(records, ttl),
                       QStringLiteral("saveZSetKVs"));
}

WriteOutcome DerazWrites::saveStringKey(HiredisClient &client, const QByteArray &key, const QByteArray &value,
                                        qint64 ttl)
{
    // With an expiry, setex writes whatever the key held; without one, setnx writes only when the
    // key is absent.
    const DerazReply reply =
        hasExpiry(ttl) ? client.commandArgv({QByteArrayLiteral("setex"), key, QByteArray::number(ttl), value})
                       : client.commandArgv({QByteArrayLiteral("setnx"), key, value});
    XXXLog(QStringLiteral("saveStringKey status %1 ").arg(logReply(reply)));
    // setex answers OK; setnx 1 when it wrote, 0 when the key existed.
    if (hasExpiry(ttl))
        return judgeWriteReply(client, "SETEX", reply);
    // SETNX's count goes to WriteOutcome::ofNumber rather than being taken as written.
    return judgeWriteReply(client, "SETNX", reply, WriteOutcome::ofNumber);
}

WriteOutcome DerazWrites::saveHashKey(HiredisClient &client, const QByteArray &key, const QByteArray &hKey,
                                      const QByteArray &value)
{
    const DerazReply reply = client.commandArgv({QByteArrayLiteral("hset"), key, hKey, value});
    XXXLog(QStringLiteral("saveHashKey status %1 ").arg(logReply(reply)));
    return judgeWriteReply(client, "HSET", reply, WriteOutcome::ofNumber);
}

WriteOutcome DerazWrites::removeHashKey(HiredisClient &client, const QByteArray &key, const QByteArray &hKey)
{
    const DerazReply reply = client.commandArgv({QByteArrayLiteral("hdel"), key, hKey});
    XXXLog(QStringLiteral("removeHashKey status %1 ").arg(logReply(reply)));
    return judgeWriteReply(client, "HDEL", reply, WriteOutcome::ofNumber);
}

WriteOutcome DerazWrites::saveListKey(HiredisClient &client, const QByteArray &key, const QByteArray &value)
{
    const DerazReply reply = client.commandArgv({QByteArrayLiteral("rpush"), key, value});
    XXXLog(QStringLiteral("saveListKey status %1 ").arg(logReply(reply)));
    // Any length from 0 up is the list's new one.
    return judgeWriteReply(client, "RPUSH", reply, [](qint64 length) {
        // Only a negative length is handed to ofNumber. For example, 3 after a push onto a
        // two-element list is written.
        return length < 0 ? WriteOutcome::ofNumber(length) : WriteOutcome::written();
    });
}

WriteOutcome DerazWrites::removeListKey(HiredisClient &client, const QByteArray &key, qint64 index,
                                        const QByteArray &element)
{
    // The index as decimal text is used both by LINDEX, to check the element, and by LSET, to
    // replace it.
    const QByteArray position = QByteArray::number(index);
    const QString changed = QStringLiteral("The list no longer holds that element at index %1: it "
                                           "changed meanwhile, and nothing was removed.")
                                .arg(index);
    // A fresh marker is made for each removal.
    const QByteArray marker = listDeleteMarker();
    // The element at the index as it is now, read under the WATCH: another client's
    // push or removal moves the elements, and the one at the index is then another
    // one.
    DerazReply now;
    // The key goes in watchedToo, not written, so no TYPE is read for it, and the LINDEX answer
    // alone judges it.
    const WatchedWrite write{
        .watchedToo = {key},
        .reads = {{QByteArrayLiteral("LINDEX"), key, position}},
        .readAnswer = [&now](qsizetype, const DerazRawReply &reply) { now = reply.toReply(); },
        .judgeReads = [&]() -> std::optional<WriteOutcome> {
            // The server's refusal of the read, whatever its words, sends nothing; it names
            // the server, as every refused read does.
            if (now.isError())
                return WriteOutcome::refused(client.atServer(refusalText(now.text())));
            // A read that got no reply passes on its error text and whether the outcome is
            // unknown.
            if (now.isNoReply())
                return WriteOutcome::noReply(now.errorText(), now.outcomeUnknown());
            // LINDEX answers the element's text, or nil past the list's end: anything else
            // tells nothing of the list, so nothing is sent, and the list is not said to
            // have changed.
            if (now.kind() != DerazReply::Kind::String && now.kind() != DerazReply::Kind::Nil)
                return WriteOutcome::refused(unexpectedReplyText(client, "LINDEX", now));
            // Nil past the list's end, or another text, both mean the list moved. For example, "a"
            // expected at index 2 but "b" read ends as changed, and nothing is sent.
            if (now.kind() != DerazReply::Kind::String || now.text() != element)
                return WriteOutcome::changedByAnotherClient(changed);
            return std::nullopt;
        },
        .body = {{QByteArrayLiteral("lset"), key, position, marker},
                 {QByteArrayLiteral("LREM"), key, QByteArrayLiteral("1"), marker}},
        .operation = QStringLiteral("removeListKey"),
        .changedReason = changed,
        .nothingDone = QStringLiteral("nothing was removed")};
    // LSET puts the marker at the index, then LREM with count 1 removes that marker only, so
    // copies of the element elsewhere stay. EXEC fails whole if the key changed after the WATCH.
    return runWatchedWrite(client, write);
}
