#include "kestrune/data/deraz/DerazDatabase.h"

#include "kestrune/data/deraz/CommandFileImport.h"
#include "kestrune/data/deraz/DerazConnection.h"
#include "kestrune/data/deraz/DerazDatabase_p.h"
#include "kestrune/data/deraz/DerazExport.h"
#include "kestrune/data/deraz/DerazHash.h"
#include "kestrune/data/deraz/DerazImport.h"
#include "kestrune/data/deraz/DerazKeyUpdate.h"
#include "kestrune/data/deraz/DerazKeyWrites.h"
#include "kestrune/data/deraz/DerazList.h"
#include "kestrune/data/deraz/DerazResultSet.h"
#include "kestrune/data/deraz/DerazSet.h"
#include "kestrune/data/deraz/DerazSortedSet.h"
#include "kestrune/data/deraz/DerazString.h"
#include "kestrune/data/deraz/DerazTransactions.h"
#include "kestrune/data/deraz/DerazUpdateWrite.h"
#include "kestrune/data/deraz/DerazWatchedWrite.h"
#include "kestrune/data/deraz/HiredisClient.h"
#include "kestrune/data/deraz/WriteOutcome.h"
#include "kestrune/data/records/DataResources.h"
#include "kestrune/data/records/DerazCommandLine.h"
#include "kestrune/data/records/DerazType.h"
#include "kestrune/data/records/PageBytes.h"

#include <bastwick/ByteText.h>
#include <bastwick/platform/DispatchQueue.h>
#include <bastwick/platform/Log.h>
#include <bastwick/platform/Text.h>

#include <QtCore/QMutexLocker>
#include <QtCore/QRandomGenerator>

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "kestrune/data/deraz/DerazValueReads.h"

using namespace Kestrune;

namespace {

// The value a list element is overwritten with just before it is removed: random bytes
// made for each removal, so no element the list already holds can be equal to it and
// only the overwritten element is removed.
QByteArray listDeleteMarker()
{
    constexpr qsizetype kWords = 8;
    quint32 words[kWords];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char *>(words), qsizetype(sizeof(words)));
}

} // namespace

// --- Writes -------------------------------------------------------------------------------

void DerazDatabase::saveKVs(const QVariantList &records, int type, qint64 ttl, WriteCompletion completion)
{
    switch (type) {
    case DerazKeyTypeString:
        saveStringKVs(recordsOf<DerazKV>(records), std::move(completion));
        return;
    case DerazKeyTypeHash:
        saveHashKVs(recordsOf<DerazHashKV>(records), ttl, std::move(completion));
        return;
    case DerazKeyTypeList:
        saveListKVs(elementRecordsOf(records), ttl, std::move(completion));
        return;
    case DerazKeyTypeSet:
        saveSetKVs(elementRecordsOf(records), ttl, std::move(completion));
        return;
    case DerazKeyTypeZSet:
        saveZSetKVs(recordsOf<DerazZSetKV>(records), ttl, std::move(completion));
        return;
    default:
        fail(unknownTypeError(type), std::move(completion));
    }
}

void DerazDatabase::writeKeys(int type, const std::optional<Bastwick::Error> &refused, QList<DerazArgv> body,
                              QByteArrayList keys, const QString &operation, WriteCompletion completion)
{
    if (refused) {
        fail(*refused, std::move(completion));
        return;
    }
    performWrite([write = WatchedWrite{.written = std::move(keys),
                                       .type = type,
                                       .body = std::move(body),
                                       .operation = operation,
                                       .changedReason = saveChangedReason()}](
                     HiredisClient &client) { return runWatchedWrite(client, write); },
                 std::move(completion));
}

void DerazDatabase::saveStringKVs(const QList<DerazKV> &records, WriteCompletion completion)
{
    KeyWrites writes = stringWrites(records);
    writeKeys(DerazKeyTypeString, ttlRefusal(records), std::move(writes.body), std::move(writes.keys),
              QStringLiteral("saveStringKVs"), std::move(completion));
}

void DerazDatabase::saveHashKVs(const QList<DerazHashKV> &records, qint64 ttl, WriteCompletion completion)
{
    KeyWrites writes = hashWrites(records, ttl);
    writeKeys(DerazKeyTypeHash, ttlRefusal(ttl), std::move(writes.body), std::move(writes.keys),
              QStringLiteral("saveHashKVs"), std::move(completion));
}

void DerazDatabase::saveListKVs(const QList<DerazListKV> &records, qint64 ttl, WriteCompletion completion)
{
    KeyWrites writes = elementWrites(records, ttl, QByteArrayLiteral("rpush"));
    writeKeys(DerazKeyTypeList, ttlRefusal(ttl), std::move(writes.body), std::move(writes.keys),
              QStringLiteral("saveListKVs"), std::move(completion));
}

void DerazDatabase::saveSetKVs(const QList<DerazListKV> &records, qint64 ttl, WriteCompletion completion)
{
    KeyWrites writes = elementWrites(records, ttl, QByteArrayLiteral("sadd"));
    writeKeys(DerazKeyTypeSet, ttlRefusal(ttl), std::move(writes.body), std::move(writes.keys),
              QStringLiteral("saveSetKVs"), std::move(completion));
}

void DerazDatabase::saveZSetKVs(const QList<DerazZSetKV> &records, qint64 ttl, WriteCompletion completion)
{
    KeyWrites writes = zsetWrites(records, ttl);
    writeKeys(DerazKeyTypeZSet, ttlRefusal(ttl), std::move(writes.body), std::move(writes.keys),
              QStringLiteral("saveZSetKVs"), std::move(completion));
}

void DerazDatabase::updateKVs(const DerazUnit &loaded, const QVariantList &records, qint64 ttl,
                              bool ttlEdited, KeyUpdateCompletion completion)
{
    const DerazKeyUpdateRecords split = DerazKeyUpdate::splitRecords(loaded, records);
    const DerazKeyUpdatePlan plan = DerazKeyUpdate::plan(loaded, split, ttl, ttlEdited, listDeleteMarker());
    if (plan.sendsNothing()) {
        reportUnsentUpdate(plan, completion);
        return;
    }
    auto self = std::static_pointer_cast<DerazDatabase>(shared_from_this());
    onSelected(
        [self, loaded, plan, completion](HiredisClient *client,
                                         const std::optional<Bastwick::Error> &failed) {
            postUpdateEnd(completion, client ? DerazUpdateWrite::send(*client, self->m_number, loaded, plan)
                                             : DerazKeyUpdateEnd{WriteOutcome::refused(*failed)});
        },
        [completion](const Bastwick::Error &error) {
            postUpdateEnd(completion, DerazKeyUpdateEnd{WriteOutcome::refused(error)});
        });
}

void DerazDatabase::postUpdateEnd(const KeyUpdateCompletion &completion, const DerazKeyUpdateEnd &end)
{
    if (completion)
        Bastwick::mainQueue()->async([completion, end] { completion(end.outcome, end.now); });
}

void DerazDatabase::reportUnsentUpdate(const DerazKeyUpdatePlan &plan, const KeyUpdateCompletion &completion)
{
    postUpdateEnd(completion, DerazUpdateWrite::unsent(plan));
}

void DerazDatabase::saveStringKey(const QByteArray &key, const QByteArray &value, qint64 ttl,
                                  WriteCompletion completion)
{
    performWrite(
        [key, value, ttl](HiredisClient &client) {
            const DerazReply reply =
                hasExpiry(ttl)
                    ? client.commandArgv({QByteArrayLiteral("setex"), key, QByteArray::number(ttl), value})
                    : client.commandArgv({QByteArrayLiteral("setnx"), key, value});
            XXXLog(QStringLiteral("saveStringKey status %1 ").arg(logReply(reply)));
            return WriteOutcome::ofReply(reply);
        },
        std::move(completion));
}

void DerazDatabase::saveHashKey(const QByteArray &key, const QByteArray &hKey, const QByteArray &value,
                                qint64 ttl, WriteCompletion completion)
{
    performWrite(
        [key, hKey, value](HiredisClient &client) {
            const DerazReply reply = client.commandArgv({QByteArrayLiteral("hset"), key, hKey, value});
            XXXLog(QStringLiteral("saveHashKey status %1 ").arg(logReply(reply)));
            return WriteOutcome::ofReply(reply);
        },
        std::move(completion));
}

void DerazDatabase::removeHashKey(const QByteArray &key, const QByteArray &hKey, WriteCompletion completion)
{
    performWrite(
        [key, hKey](HiredisClient &client) {
            const DerazReply reply = client.commandArgv({QByteArrayLiteral("hdel"), key, hKey});
            XXXLog(QStringLiteral("removeHashKey status %1 ").arg(logReply(reply)));
            return WriteOutcome::ofReply(reply);
        },
        std::move(completion));
}

void DerazDatabase::saveListKey(const QByteArray &key, const QByteArray &value, qint64 ttl,
                                WriteCompletion completion)
{
    performWrite(
        [key, value](HiredisClient &client) {
            const DerazReply reply = client.commandArgv({QByteArrayLiteral("rpush"), key, value});
            XXXLog(QStringLiteral("saveListKey status %1 ").arg(logReply(reply)));
            // Any length from 0 up is the list's new one.
            if (reply.isInteger())
                return reply.integer() < 0
                           ? WriteOutcome::refused(QString::number(reply.integer()), reply.integer())
                           : WriteOutcome::written();
            return WriteOutcome::ofReply(reply);
        },
        std::move(completion));
}

void DerazDatabase::removeListKey(const QByteArray &key, qint64 index, const QByteArray &element,
                                  WriteCompletion completion)
{
    performWrite(
        [key, index, element](HiredisClient &client) {
            const QByteArray position = QByteArray::number(index);
            const QString changed = QStringLiteral("The list no longer holds that element at index %1: it "
                                                   "changed meanwhile, and nothing was removed.")
                                        .arg(index);
            const QByteArray marker = listDeleteMarker();
            // The element at the index as it is now, read under the WATCH: another client's
            // push or removal moves the elements, and the one at the index is then another
            // one.
            DerazReply now;
            const WatchedWrite write{
                .watchedToo = {key},
                .reads = {{QByteArrayLiteral("LINDEX"), key, position}},
                .readAnswer = [&now](qsizetype, const DerazRawReply &reply) { now = reply.toReply(); },
                .judgeReads = [&]() -> std::optional<WriteOutcome> {
                    if (now.isError() || now.isNoReply())
                        return WriteOutcome::ofReply(now);
                    if (now.kind() != DerazReply::Kind::String || now.text() != element)
                        return WriteOutcome::changedByAnotherClient(changed);
                    return std::nullopt;
                },
                .body = {{QByteArrayLiteral("lset"), key, position, marker},
                         {QByteArrayLiteral("LREM"), key, QByteArrayLiteral("1"), marker}},
                .operation = QStringLiteral("removeListKey"),
                .changedReason = changed,
                .nothingDone = QStringLiteral("nothing was removed")};
            return runWatchedWrite(client, write);
        },
        std::move(completion));
}
