#include "kestrune/data/deraz/DerazUpdateWrite.h"
#include "kestrune/data/deraz/DerazKeyUpdate.h"
#include "kestrune/data/deraz/DerazKeyWrites.h"
#include "kestrune/data/deraz/DerazTransactions.h"

#include "kestrune/data/deraz/DerazPageRead.h"
#include "kestrune/data/deraz/DerazValueReads.h"
#include "kestrune/data/deraz/DerazWatchedWrite.h"
#include "kestrune/data/deraz/DerazWrites.h"
#include "kestrune/data/deraz/HiredisClient.h"
#include "kestrune/data/records/DerazReply.h"

#include <bastwick/platform/Log.h>

using namespace Kestrune;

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
    LoadedKeyCompare(const HiredisClient &client, const DerazUnit &loaded)
        : m_client(client)
        , m_loaded(loaded)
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
            // An answer TYPE cannot give tells nothing of it either.
            if (reply.isError())
                m_failure = derazError(kDerazFailedCode, m_client.atServer(refusalText(reply.text())));
            else if (!typeText(reply))
                m_failure = unexpectedReadError(m_client, "TYPE", logReply(reply.toReply()));
            m_sameType = !m_failure && typeCode(reply) == m_loaded.type();
            return;
        }
        if (!m_sameType)
            return;
        // Judged as every read of a value is: a WRONGTYPE here (the type changed after
        // TYPE) leaves no values.
        m_failure = valueReadError(m_client, m_loaded.type(), reply, true);
        if (m_failure)
            return;
        m_current.emplace();
        m_current->setKey(m_loaded.key());
        m_current->setType(m_loaded.type());
        m_current->setDescribesValues(false);
        updateUnit(*m_current, reply);
    }

    // Nothing when the key still holds what was loaded; else how the update ends, with
    // nothing sent: refused for a read the server refused or answered as its command
    // cannot, changed by another client for a key of other content, of another type, or
    // gone.
    std::optional<WriteOutcome> found() const
    {
        if (m_failure)
            return WriteOutcome::refused(*m_failure);
        if (!m_current || !DerazKeyUpdate::sameContent(m_loaded, *m_current))
            return WriteOutcome::changedByAnotherClient(keyChangedReason());
        return std::nullopt;
    }

private:
    const HiredisClient &m_client;
    const DerazUnit &m_loaded;
    std::optional<Bastwick::Error> m_failure;
    std::optional<DerazUnit> m_current;
    bool m_sameType = false;
};

} // namespace

DerazKeyUpdatePlan DerazUpdateWrite::plan(const DerazUnit &loaded, const QVariantList &records, qint64 ttl,
                                          bool ttlEdited)
{
    const DerazKeyUpdateRecords split = DerazKeyUpdate::splitRecords(loaded, records);
    return DerazKeyUpdate::plan(loaded, split, ttl, ttlEdited, DerazWrites::listDeleteMarker());
}

DerazKeyUpdateEnd DerazUpdateWrite::unsent(const DerazKeyUpdatePlan &plan)
{
    if (!plan.refused)
        XXXLog(QStringLiteral("updateKVs: nothing changed, nothing sent"));
    return {plan.refused ? WriteOutcome::refused(*plan.refused) : WriteOutcome::nothingToSend()};
}

DerazKeyUpdateEnd DerazUpdateWrite::send(HiredisClient &client, qint64 database, const DerazUnit &loaded,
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
    LoadedKeyCompare compare(client, loaded);
    write.watchedToo = {loaded.key()};
    write.reads = compare.reads();
    write.readAnswer = [&compare](qsizetype index, const DerazRawReply &reply) {
        compare.take(index, reply);
    };
    write.judgeReads = [&compare] { return compare.found(); };
    write.changedReason = keyChangedReason();
    return readAgainAfter(client, database, loaded.key(), runWatchedWrite(client, write));
}

DerazKeyUpdateEnd DerazUpdateWrite::readAgainAfter(HiredisClient &client, qint64 database,
                                                   const QByteArray &key, const WriteOutcome &outcome)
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
    std::optional<DerazUnit> unit = DerazPageRead::readUnit(
        client, database, key, &error, DerazPageRead::TypeChanged::LeavesRecordWithoutValues);
    if (error.domain.isEmpty())
        return {outcome, DerazKeyNow{std::move(unit)}};
    // A read that fails changes nothing of what happened: it is told beside it.
    return {outcome.withReasonFollowedBy(
        QStringLiteral(" The key could not be read again: %1").arg(error.description))};
}
