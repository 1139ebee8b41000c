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

namespace {

const QString kUpdateOperation = QStringLiteral("updateKVs");

QString keyChangedReason()
{
    return QStringLiteral("The key changed on the server after it was read; nothing was written.");
}

// The watched read of the key an update changes, and what it found: its TYPE, then its
// value, compared with what the update sheet loaded. Its reads go under the WATCH, each
// answer to take(), and found() tells once every answer came whether the update may go on.
class LoadedKeyCompare
{
public:
    explicit LoadedKeyCompare(const DerazUnit &loaded)
        : m_loaded(loaded)
    {
    }

    QList<DerazArgv> reads() const
    {
        return {{QByteArrayLiteral("TYPE"), m_loaded.key()}, valueCommand(m_loaded.type(), m_loaded.key())};
    }

    void take(qsizetype index, const DerazRawReply &reply)
    {
        if (index == 0) {
            // A refused TYPE (no permission, say) tells nothing of the key: the reason is
            // the server's, not a change.
            if (reply.isError())
                m_failure = derazError(kDerazFailedCode, QString::fromUtf8(reply.text()));
            m_sameType = !m_failure && typeCode(reply) == m_loaded.type();
            return;
        }
        if (!m_sameType)
            return;
        if (reply.isError() && !isWrongType(reply)) {
            m_failure = derazError(kDerazFailedCode, QString::fromUtf8(reply.text()));
            return;
        }
        // A WRONGTYPE here (the type changed after TYPE) leaves no values.
        m_current.emplace();
        m_current->setKey(m_loaded.key());
        m_current->setType(m_loaded.type());
        m_current->setDescribesValues(false);
        updateUnit(*m_current, reply);
    }

    // Nothing when the key still holds what was loaded; else how the update ends, with
    // nothing sent: refused for a read the server refused, changed by another client for
    // a key of other content, of another type, or gone.
    std::optional<WriteOutcome> found() const
    {
        if (m_failure)
            return WriteOutcome::refused(*m_failure);
        if (!m_current || !DerazKeyUpdate::sameContent(m_loaded, *m_current))
            return WriteOutcome::changedByAnotherClient(keyChangedReason());
        return std::nullopt;
    }

private:
    const DerazUnit &m_loaded;
    std::optional<Bastwick::Error> m_failure;
    std::optional<DerazUnit> m_current;
    bool m_sameType = false;
};

} // namespace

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
            postUpdateEnd(completion, client ? self->sendUpdate(*client, loaded, plan)
                                             : KeyUpdateEnd{WriteOutcome::refused(*failed)});
        },
        [completion](const Bastwick::Error &error) {
            postUpdateEnd(completion, KeyUpdateEnd{WriteOutcome::refused(error)});
        });
}

void DerazDatabase::postUpdateEnd(const KeyUpdateCompletion &completion, const KeyUpdateEnd &end)
{
    if (completion)
        Bastwick::mainQueue()->async([completion, end] { completion(end.outcome, end.now); });
}

void DerazDatabase::reportUnsentUpdate(const DerazKeyUpdatePlan &plan, const KeyUpdateCompletion &completion)
{
    if (!plan.refused)
        XXXLog(QStringLiteral("updateKVs: nothing changed, nothing sent"));
    postUpdateEnd(completion, KeyUpdateEnd{plan.refused ? WriteOutcome::refused(*plan.refused)
                                                        : WriteOutcome::nothingToSend()});
}

DerazDatabase::KeyUpdateEnd DerazDatabase::sendUpdate(HiredisClient &client, const DerazUnit &loaded,
                                                      const DerazKeyUpdatePlan &plan)
{
    WatchedWrite write{.written = plan.added,
                       .type = loaded.type(),
                       .body = plan.commands,
                       .operation = kUpdateOperation,
                       .changedReason = saveChangedReason()};
    // Keys of their own only: written as the add road writes them.
    if (!plan.changesLoaded)
        return {runWatchedWrite(client, write)};
    // The loaded key is watched too, and read to be compared with what was loaded.
    LoadedKeyCompare compare(loaded);
    write.watchedToo = {loaded.key()};
    write.reads = compare.reads();
    write.readAnswer = [&compare](qsizetype index, const DerazRawReply &reply) {
        compare.take(index, reply);
    };
    write.judgeReads = [&compare] { return compare.found(); };
    write.changedReason = keyChangedReason();
    return readAgainAfter(client, loaded.key(), runWatchedWrite(client, write));
}

DerazDatabase::KeyUpdateEnd DerazDatabase::readAgainAfter(HiredisClient &client, const QByteArray &key,
                                                          const WriteOutcome &outcome)
{
    switch (outcome.kind()) {
    case WriteOutcome::Kind::ChangedByAnotherClient:
    case WriteOutcome::Kind::AppliedInPart:
        break;
    case WriteOutcome::Kind::Written:
    case WriteOutcome::Kind::NothingToSend:
    case WriteOutcome::Kind::Refused:
    case WriteOutcome::Kind::OutcomeUnknown:
    case WriteOutcome::Kind::Cancelled:
        return {outcome};
    }
    Bastwick::Error error;
    std::optional<DerazUnit> unit = readUnit(client, key, &error, TypeChanged::LeavesRecordWithoutValues);
    if (error.domain.isEmpty())
        return {outcome, KeyNow{std::move(unit)}};
    // A read that fails changes nothing of what happened: it is told beside it.
    return {outcome.withReasonFollowedBy(
        QStringLiteral(" The key could not be read again: %1").arg(error.description))};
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
