/*
 * Runs the work of one numbered database of a Deraz connection. Each asynchronous operation goes
 * onto the connection's serial queue, picks the client there, selects this database's number
 * (onSelected, or selectDatabase in chooseSelf), runs its work and posts the outcome to the main
 * queue. Failures found before queueing go through afterQueuedWork, so their completions still
 * come after work already queued. The few blocking reads run their block on that queue through
 * waitWithClient. The query result (keys and pattern) is written on the queue and read from other
 * threads, so every access takes m_queryLock.
 */
#include "kestrune/data/deraz/DerazDatabase.h"

#include "kestrune/data/deraz/CommandFileImport.h"
#include "kestrune/data/deraz/DerazCommands.h"
#include "kestrune/data/deraz/DerazConnection.h"
#include "kestrune/data/deraz/DerazDatabaseText.h"
#include "kestrune/data/deraz/DerazExport.h"
#include "kestrune/data/deraz/DerazImport.h"
#include "kestrune/data/deraz/DerazKeyDetail.h"
#include "kestrune/data/deraz/DerazKeyUpdate.h"
#include "kestrune/data/deraz/DerazRemoval.h"
#include "kestrune/data/deraz/DerazSampleData.h"
#include "kestrune/data/deraz/DerazSelection.h"
#include "kestrune/data/deraz/DerazWatchedWrite.h"
#include "kestrune/data/deraz/DerazWrites.h"
#include "kestrune/data/deraz/HiredisSession.h"
#include "kestrune/data/records/DBProfile.h"
#include "kestrune/data/records/DerazCommandLine.h"

#include <bastwick/platform/DispatchQueue.h>
#include <bastwick/platform/Log.h>

#include <QtCore/QMutexLocker>

using namespace Kestrune;

// Completions posted to the main queue.
namespace {

// Calls the completion, when there is one, with the arguments on the main queue.
template <class Completion, class... Arguments>
void postToMain(const Completion &completion, Arguments... arguments)
{
    // An empty completion posts nothing. The arguments are captured by value, so the closure holds
    // its own copies until it runs on the main queue.
    if (completion)
        Bastwick::mainQueue()->async([completion, arguments...] { completion(arguments...); });
}

// Answers on the main queue: failure with the error when the work failed (the error has a
// domain), else success with its value.
template <class Success, class Value>
void postOutcome(const Success &success, const DerazDatabase::Failure &failure, const Value &value,
                 const Bastwick::Error &error)
{
    // An error with an empty domain counts as success, so the value is posted even when read left
    // it at its default.
    if (error.domain.isEmpty())
        postToMain(success, value);
    else
        postToMain(failure, error);
}

// Queues read on the connection's queue with its client, and answers on the main queue
// what it read, or its error (no connection, or the connect failed: no client).
template <class Value, class Read, class Success>
void readAndPost(const std::shared_ptr<DerazConnection> &connection, Read read, Success success,
                 DerazDatabase::Failure failure)
{
    // Without a connection the failure is posted at once and nothing is queued.
    if (!connection) {
        postToMain(failure, noConnectionError());
        return;
    }
    connection->queue()->async(
        [connection, read = std::move(read), success = std::move(success), failure = std::move(failure)] {
            Bastwick::Error error;
            // Value-initialised, so a missing client posts a default value alongside the connect
            // error (only the failure is called then).
            Value value{};
            // deraz() is null when the connect failed, and it is read here on the connection's
            // queue.
            if (HiredisClient *client = connection->deraz())
                value = read(*client, &error);
            else
                error = connectFailedError();
            postOutcome(success, failure, value, error);
        });
}

} // namespace

DerazDatabase::DerazDatabase(std::shared_ptr<DerazConnection> connection, const QString &name,
                             DerazKeyList keys)
    : DBDatabase(std::move(connection), name)
    , m_keys(std::move(keys))
{
    // The number comes from the name with every "DB" removed: "DB15" gives "15" and then 15. A
    // name whose remainder is not a number makes toLongLong return 0.
    QString digits = name;
    digits.remove(QStringLiteral("DB"));
    m_number = digits.toLongLong();
}

DerazDatabase::~DerazDatabase() = default;

std::optional<DerazDatabaseIdentity> derazDatabaseIdentity(const DerazDatabase *db)
{
    // A null database has no identity, rather than one with empty fields.
    if (!db)
        return std::nullopt;
    return DerazDatabaseIdentity{db->connID(), db->name()};
}

QString derazDatabaseText(const DerazDatabase &db)
{
    const auto connection = db.connection();
    // Without a connection or profile there is no server to name, so the text is the database name
    // alone.
    const auto profile = connection ? connection->profile() : nullptr;
    return derazDatabaseText(db.name(), profile.get());
}

QString derazDatabaseText(const QString &name, const DBProfile *profile)
{
    if (!profile)
        return name;
    // For example "DB3 of " followed by the server address in the wire client's form.
    return QStringLiteral("%1 of %2").arg(name, derazServerText(profile->host(), profile->port()));
}

QString derazServerText(const QString &host, qint64 port)
{
    // The wire client names its server so in its own failures: one form everywhere.
    return HiredisSession::serverAddress(host, port);
}

std::shared_ptr<DerazConnection> DerazDatabase::derazConnection() const
{
    // Null when the base's connection is not a DerazConnection. Every caller here treats that the
    // same as having no connection.
    return std::dynamic_pointer_cast<DerazConnection>(connection());
}

std::optional<DerazKeyList> DerazDatabase::queryKeys() const
{
    // The query keys are replaced on the connection's queue (execQuery) while readers call from
    // other threads, so each read copies them out under the lock.
    QMutexLocker lock(&m_queryLock);
    return m_queryKeys;
}

DerazArgv DerazDatabase::queryPattern() const
{
    QMutexLocker lock(&m_queryLock);
    // The pattern is answered only while a query result exists, so an empty DerazArgv also means
    // no query.
    return m_queryKeys ? m_queryPattern : DerazArgv();
}

qsizetype DerazDatabase::numberOfQueryKeys() const
{
    QMutexLocker lock(&m_queryLock);
    // 0 when no query has run or its result was cleared.
    return m_queryKeys ? m_queryKeys->size() : 0;
}

// Made on first read and kept in the base's fields, so setDbImport/setDbExport replace them.
std::shared_ptr<DBImport> DerazDatabase::dbImport()
{
    // The lock keeps two first calls from each making a kit and one replacing the other.
    QMutexLocker lock(&m_kitLock);
    std::shared_ptr<DBImport> kit = DBDatabase::dbImport();
    if (!kit) {
        // shared_from_this needs this database to be owned by a shared_ptr, which every path here
        // assumes.
        kit = std::make_shared<DerazImport>(shared_from_this());
        setDbImport(kit);
    }
    return kit;
}

std::shared_ptr<DBExport> DerazDatabase::dbExport()
{
    QMutexLocker lock(&m_kitLock);
    std::shared_ptr<DBExport> kit = DBDatabase::dbExport();
    if (!kit) {
        kit = std::make_shared<DerazExport>(shared_from_this());
        setDbExport(kit);
    }
    return kit;
}

// --- Frame ------------------------------------------------------------------------------

void DerazDatabase::onSelected(
    std::function<void(HiredisClient *client, const std::optional<Bastwick::Error> &failed)> block)
{
    // No connection: the block is called at once on the caller's thread, not on the queue.
    auto connection = derazConnection();
    if (!connection) {
        block(nullptr, noConnectionError());
        return;
    }
    connection->queue()->async([number = m_number, connection, block = std::move(block)] {
        // From here on the block runs on the connection's queue.
        HiredisClient *client = connection->deraz();
        if (!client) {
            block(nullptr, connectFailedError());
            return;
        }
        // The database is selected before every piece of work, since the client is shared by the
        // sixteen databases of the connection.
        if (const std::optional<Bastwick::Error> failed = ensureSelected(*client, number)) {
            block(nullptr, failed);
            return;
        }
        // A non-null client always comes with no error, and a null one always with an error.
        // perform and performWrite rely on that pairing.
        block(client, std::nullopt);
    });
}

void DerazDatabase::perform(Work work, ErrorCompletion completion)
{
    onSelected([work = std::move(work), completion](HiredisClient *client,
                                                    const std::optional<Bastwick::Error> &failed) {
        // On failure the error from onSelected is posted; otherwise it is whatever the work
        // returned (nullopt for success).
        postToMain(completion, client ? work(*client) : failed);
    });
}

void DerazDatabase::performWrite(WriteWork work, WriteCompletion completion)
{
    onSelected([work = std::move(work), completion](HiredisClient *client,
                                                    const std::optional<Bastwick::Error> &failed) {
        // Dereferencing failed is sound only because onSelected passes an error whenever the
        // client is null.
        postToMain(completion, client ? work(*client) : WriteOutcome::refused(*failed));
    });
}

void DerazDatabase::afterQueuedWork(const Bastwick::Error &refusal, std::function<void()> post)
{
    // Every refusal is logged as a warning before its completion is arranged.
    XXXLogWarning(Bastwick::logText(refusal.description));
    auto connection = derazConnection();
    if (!connection) {
        // No connection means no queue to wait behind, so post runs now on the caller's thread.
        post();
        return;
    }
    // Queued, so the refusal is answered only after every operation already queued on the
    // connection, keeping completions in call order.
    connection->queue()->async(std::move(post));
}

void DerazDatabase::fail(const Bastwick::Error &error, ErrorCompletion completion)
{
    afterQueuedWork(
        error, [completion = std::move(completion), error] { postToMain(completion, std::optional(error)); });
}

void DerazDatabase::fail(const Bastwick::Error &error, WriteCompletion completion)
{
    afterQueuedWork(error, [completion = std::move(completion), error] {
        postToMain(completion, WriteOutcome::refused(error));
    });
}

// --- Commands, query, import, select ------------------------------------------------------

void DerazDatabase::execCommand(const QByteArray &text, ReplyCompletion completion)
{
    // The text is trimmed before it is split into arguments. execCommandWithError splits it
    // untrimmed.
    const DerazArgv arguments = DerazCommandLine::split(text.trimmed());
    auto post = [completion](const DerazReply &reply) { postToMain(completion, reply); };
    auto connection = derazConnection();
    if (!connection) {
        post(DerazReply::noReply(noConnectionText()));
        return;
    }
    // The refusal is decided on the caller's thread but answered from the queue, so a refused line
    // replies in order with the console lines before it.
    const std::optional<QString> refusal = DerazCommands::refusedConsoleCommand(arguments);
    connection->queue()->async([number = m_number, connection, arguments, refusal, post] {
        if (refusal) {
            post(DerazReply::error(refusal->toUtf8()));
            return;
        }
        HiredisClient *client = connection->deraz();
        // The database number goes to consoleLine, which handles its own selection, instead of
        // using onSelected.
        post(client ? DerazCommands::consoleLine(*client, number, arguments)
                    : DerazReply::noReply(connectFailedText()));
    });
}

void DerazDatabase::execCommandWithError(const QByteArray &text, ErrorCompletion completion)
{
    // The same refusal check and completion as an argument array.
    execCommandArray(DerazCommandLine::split(text), std::move(completion));
}

void DerazDatabase::execCommandArray(const DerazArgv &arguments, ErrorCompletion completion)
{
    // A refused command never reaches the queue's work; fail answers it behind the queued work.
    if (const auto refusal = DerazCommands::refusedConsoleCommand(arguments)) {
        fail(derazError(kDerazFailedCode, *refusal), std::move(completion));
        return;
    }
    perform([arguments](HiredisClient &client) { return DerazCommands::command(client, arguments); },
            std::move(completion));
}

void DerazDatabase::execCommandArrays(const QVariantList &items, WriteCompletion completion)
{
    // batchOf checks every item first, so one refused item refuses the whole batch before anything
    // is sent.
    DerazCommands::Batch batch = DerazCommands::batchOf(items);
    if (batch.refused) {
        fail(*batch.refused, std::move(completion));
        return;
    }
    performWrite(
        [batch = std::move(batch)](HiredisClient &client) { return DerazCommands::runBatch(client, batch); },
        std::move(completion));
}

void DerazDatabase::setImportBetweenPassesHook(std::function<void(const QString &)> hook)
{
    // importBetweenPassesHook() is assigned through, so the hook replaces any earlier one.
    importBetweenPassesHook() = std::move(hook);
}

void DerazDatabase::importFile(const QString &path, WriteCompletion completion)
{
    // The command count is dropped; only the outcome reaches the completion.
    importCommands(path, [completion](qsizetype, const WriteOutcome &outcome) {
        if (completion)
            completion(outcome);
    });
}

void DerazDatabase::importCommands(const QString &path, ImportCompletion completion,
                                   std::shared_ptr<const std::atomic_bool> cancelled)
{
    // The file is opened and read on the connection's queue only: nothing here may wait
    // for it on the caller's thread.
    auto commands = std::make_shared<qsizetype>(0);
    performWrite(
        [path, commands, cancelled](HiredisClient &client) {
            // The cancel flag is passed as a raw pointer; the captured shared_ptr keeps it alive
            // while the import runs. A null pointer means no cancel flag.
            return importCommandFile(client, path, cancelled.get(), commands.get());
        },
        [completion, commands](const WriteOutcome &outcome) {
            if (completion)
                completion(*commands, outcome);
        });
}

void DerazDatabase::execQuery(const QByteArray &text, ErrorCompletion completion)
{
    const DerazArgv arguments = DerazCommands::queryArguments(text);
    // self keeps the database alive until the queued work has stored the result.
    auto self = std::static_pointer_cast<DerazDatabase>(shared_from_this());
    perform(
        [self, arguments](HiredisClient &client) {
            DerazCommands::Found found = DerazCommands::query(client, arguments);
            QMutexLocker lock(&self->m_queryLock);
            // The keys are replaced even when found.error is set. mid(1) drops the first argument
            // and keeps the rest as the pattern.
            self->m_queryKeys = std::move(found.keys);
            self->m_queryPattern = arguments.mid(1);
            return found.error;
        },
        std::move(completion));
}

void DerazDatabase::selectSelf(ErrorCompletion completion)
{
    // The answered flag is dropped for callers that only want the error.
    chooseSelf([completion = std::move(completion)](const std::optional<Bastwick::Error> &error, bool) {
        if (completion)
            completion(error);
    });
}

void DerazDatabase::chooseSelf(SelectCompletion completion)
{
    // The number is copied, so the queued work reads no member of the database.
    const qint64 number = m_number;
    auto connection = derazConnection();
    const auto post = [completion = std::move(completion)](const std::optional<Bastwick::Error> &error,
                                                           bool answered) {
        postToMain(completion, error, answered);
    };
    if (!connection) {
        post(noConnectionError(), false);
        return;
    }
    connection->queue()->async([connection, number, post] {
        HiredisClient *client = connection->deraz();
        if (!client) {
            post(connectFailedError(), false);
            return;
        }
        // selectDatabase sets answered; it stays false when the connection or client is missing.
        bool answered = false;
        const std::optional<Bastwick::Error> error =
            selectDatabase(*client, number, QByteArrayLiteral("select"), &answered);
        post(error, answered);
    });
}

// --- Writes -------------------------------------------------------------------------------

void DerazDatabase::writeSave(DerazSave save, WriteCompletion completion)
{
    // A save that DerazWrites refused goes through fail, so nothing is queued for it.
    if (save.refused) {
        fail(*save.refused, std::move(completion));
        return;
    }
    performWrite(
        [write = std::move(save.write)](HiredisClient &client) { return runWatchedWrite(client, write); },
        std::move(completion));
}

void DerazDatabase::saveKVs(const QVariantList &records, int type, qint64 ttl, WriteCompletion completion)
{
    writeSave(DerazWrites::save(records, type, ttl), std::move(completion));
}

void DerazDatabase::saveStringKVs(const QList<DerazKV> &records, WriteCompletion completion)
{
    writeSave(DerazWrites::saveStrings(records), std::move(completion));
}

void DerazDatabase::saveHashKVs(const QList<DerazHashKV> &records, qint64 ttl, WriteCompletion completion)
{
    writeSave(DerazWrites::saveHashes(records, ttl), std::move(completion));
}

void DerazDatabase::saveListKVs(const QList<DerazListKV> &records, qint64 ttl, WriteCompletion completion)
{
    writeSave(DerazWrites::saveLists(records, ttl), std::move(completion));
}

void DerazDatabase::saveSetKVs(const QList<DerazListKV> &records, qint64 ttl, WriteCompletion completion)
{
    writeSave(DerazWrites::saveSets(records, ttl), std::move(completion));
}

void DerazDatabase::saveZSetKVs(const QList<DerazZSetKV> &records, qint64 ttl, WriteCompletion completion)
{
    writeSave(DerazWrites::saveZSets(records, ttl), std::move(completion));
}

void DerazDatabase::updateKVs(const DerazUnit &loaded, const QVariantList &records, qint64 ttl,
                              bool ttlEdited, KeyUpdateCompletion completion)
{
    // The plan is made on the caller's thread from the loaded unit and the edited records.
    const DerazKeyUpdatePlan plan = DerazUpdateWrite::plan(loaded, records, ttl, ttlEdited);
    const auto post = [completion](const DerazKeyUpdateEnd &end) {
        postToMain(completion, end.outcome, end.now);
    };
    // A plan that sends nothing is answered on the main queue straight away, without waiting
    // behind queued work.
    if (plan.sendsNothing()) {
        post(DerazUpdateWrite::unsent(plan));
        return;
    }
    onSelected([number = m_number, loaded, plan, post](HiredisClient *client,
                                                       const std::optional<Bastwick::Error> &failed) {
        // On failure only the outcome is filled in; the end's other fields keep their defaults.
        post(client ? DerazUpdateWrite::send(*client, number, loaded, plan)
                    : DerazKeyUpdateEnd{WriteOutcome::refused(*failed)});
    });
}

void DerazDatabase::saveStringKey(const QByteArray &key, const QByteArray &value, qint64 ttl,
                                  WriteCompletion completion)
{
    // Single-key writes go straight to DerazWrites with no refusal check before queueing.
    performWrite([key, value,
                  ttl](HiredisClient &client) { return DerazWrites::saveStringKey(client, key, value, ttl); },
                 std::move(completion));
}

void DerazDatabase::saveHashKey(const QByteArray &key, const QByteArray &hKey, const QByteArray &value,
                                WriteCompletion completion)
{
    performWrite([key, hKey, value](
                     HiredisClient &client) { return DerazWrites::saveHashKey(client, key, hKey, value); },
                 std::move(completion));
}

void DerazDatabase::removeHashKey(const QByteArray &key, const QByteArray &hKey, WriteCompletion completion)
{
    performWrite([key, hKey](HiredisClient &client) { return DerazWrites::removeHashKey(client, key, hKey); },
                 std::move(completion));
}

void DerazDatabase::saveListKey(const QByteArray &key, const QByteArray &value, WriteCompletion completion)
{
    performWrite([key, value](HiredisClient &client) { return DerazWrites::saveListKey(client, key, value); },
                 std::move(completion));
}

void DerazDatabase::removeListKey(const QByteArray &key, qint64 index, const QByteArray &element,
                                  WriteCompletion completion)
{
    performWrite(
        [key, index, element](HiredisClient &client) {
            return DerazWrites::removeListKey(client, key, index, element);
        },
        std::move(completion));
}

// --- Removal ------------------------------------------------------------------------------

void DerazDatabase::removeKeyList(const DerazKeyList &keys, RemovalCompletion completion)
{
    // The count of removed keys travels from the work on the queue to the completion posted after
    // it, as with the import count.
    auto removed = std::make_shared<qint64>(0);
    performWrite(
        [keys, removed](HiredisClient &client) {
            const DerazRemoval::Removed done = DerazRemoval::removeKeys(client, keys);
            *removed = done.count;
            return done.outcome;
        },
        [removed, completion](const WriteOutcome &outcome) {
            if (completion)
                completion(*removed, outcome);
        });
}

void DerazDatabase::removeKeys(const QByteArrayList &keys, WriteCompletion completion)
{
    // The count is dropped for callers that want only the outcome.
    removeKeyList(DerazKeyList::fromList(keys), [completion](qint64, const WriteOutcome &outcome) {
        if (completion)
            completion(outcome);
    });
}

void DerazDatabase::removeAllKey(WriteCompletion completion)
{
    // Everything in the selected database is removed, not only the loaded or queried keys.
    performWrite([](HiredisClient &client) { return DerazRemoval::removeAll(client); },
                 std::move(completion));
}

void DerazDatabase::removeAllQueryKey(WriteCompletion completion)
{
    removeAllQueryKeyCounted([completion](qint64, const WriteOutcome &outcome) {
        if (completion)
            completion(outcome);
    });
}

void DerazDatabase::removeAllQueryKeyCounted(RemovalCompletion completion)
{
    // A snapshot: the keys the last query found at this moment, whatever a later query changes.
    const std::optional<DerazKeyList> found = queryKeys();
    // No query, or one that found nothing: the completion is called at once on the caller's thread
    // with nothing to send, not posted to the main queue.
    if (!found || found->isEmpty()) {
        if (completion)
            completion(0, WriteOutcome::nothingToSend());
        return;
    }
    auto self = std::static_pointer_cast<DerazDatabase>(shared_from_this());
    removeKeyList(*found, [self, completion](qint64 removed, const WriteOutcome &outcome) {
        // A removal that changed nothing (refused, no connection) leaves the result as it
        // was: its keys are all still there.
        if (outcome.mayHaveChanged()) {
            // Cleared under the lock, which matches the writer in execQuery and the readers.
            QMutexLocker lock(&self->m_queryLock);
            self->m_queryKeys.reset();
            self->m_queryPattern.clear();
        }
        if (completion)
            completion(removed, outcome);
    });
}

void DerazDatabase::removeKey(const QByteArray &key, WriteCompletion completion)
{
    // The single-key removal is selected and queued like every other write.
    performWrite([key](HiredisClient &client) { return DerazRemoval::removeKey(client, key); },
                 std::move(completion));
}

// --- Sample data --------------------------------------------------------------------------

void DerazDatabase::magicData(qint64 count, WriteCompletion completion)
{
    // The count is passed on as given; DerazSampleData decides what it writes.
    performWrite([count](HiredisClient &client) { return DerazSampleData::write(client, count); },
                 std::move(completion));
}

// --- Reading ----------------------------------------------------------------------------

bool DerazDatabase::waitWithClient(const std::function<void(HiredisClient &client)> &block)
{
    // A missing connection or a failed connect both return false, and the callers report both as
    // connectFailedError.
    const auto connection = derazConnection();
    HiredisClient *client = connection ? connection->deraz() : nullptr;
    if (!client)
        return false;
    const auto queue = connection->queue();
    // Already on the queue, the block runs in place: a sync onto the same serial queue would wait
    // for itself.
    if (Bastwick::SerialQueue::isOnCurrentStack(queue.get()))
        block(*client);
    else
        queue->sync([&block, client] { block(*client); });
    return true;
}

QList<DerazUnit> DerazDatabase::derazUnitsFromKeys(const QByteArrayList &keys, Bastwick::Error *error,
                                                   QList<OtherTypeKey> *otherTypes)
{
    QList<DerazUnit> units;
    if (!waitWithClient([&](HiredisClient &client) {
            // The caller waits for this read; a key whose type changed fails the read, unlike
            // fetchPage, which keeps the record without its values.
            units = DerazPageRead::readUnits(client, m_number, keys, error,
                                             {.valueText = DerazPageRead::ValueText::Made,
                                              .typeChanged = DerazPageRead::TypeChanged::Fails,
                                              .otherTypes = otherTypes});
        }))
        Bastwick::setError(error, connectFailedError());
    // units stays empty when there was no client.
    return units;
}

std::optional<DerazUnit> DerazDatabase::derazUnitFromKey(const QByteArray &key, Bastwick::Error *error,
                                                         std::optional<QByteArray> *otherType)
{
    std::optional<DerazUnit> unit;
    if (!waitWithClient([&](HiredisClient &client) {
            // unit stays nullopt when there was no client.
            unit = DerazPageRead::readUnit(client, m_number, key, error, DerazPageRead::TypeChanged::Fails,
                                           otherType);
        }))
        Bastwick::setError(error, connectFailedError());
    return unit;
}

void DerazDatabase::fetchPage(bool query, const Bastwick::IndexSet &indexes, UnitsSuccess success,
                              Failure failure)
{
    auto self = std::static_pointer_cast<DerazDatabase>(shared_from_this());
    readAndPost<QList<DerazUnit>>(
        derazConnection(),
        [self, query, indexes](HiredisClient &client, Bastwick::Error *error) {
            // The indexes pick keys from the query result (an empty list when there is none) or
            // from the key list the database was made with.
            const QByteArrayList keys = DerazPageRead::keysAt(
                query ? self->queryKeys().value_or(DerazKeyList()) : self->m_keys, indexes);
            return DerazPageRead::readUnits(
                client, self->m_number, keys, error,
                {.valueText = DerazPageRead::ValueText::Made,
                 .typeChanged = DerazPageRead::TypeChanged::LeavesRecordWithoutValues});
        },
        std::move(success), std::move(failure));
}

void DerazDatabase::fetchResultSetForRecordsAtIndexes(const Bastwick::IndexSet &indexes, UnitsSuccess success,
                                                      Failure failure)
{
    // false: the indexes count in the database's own key list.
    fetchPage(false, indexes, std::move(success), std::move(failure));
}

void DerazDatabase::fetchQueryResultSetForRecordsAtIndexes(const Bastwick::IndexSet &indexes,
                                                           UnitsSuccess success, Failure failure)
{
    // true: the indexes count in the last query's result.
    fetchPage(true, indexes, std::move(success), std::move(failure));
}

void DerazDatabase::fetchKeyInfo(const QByteArray &key, UnitSuccess success, Failure failure)
{
    readAndPost<std::optional<DerazUnit>>(
        derazConnection(),
        [number = m_number, key](HiredisClient &client, Bastwick::Error *error) {
            // Only the number and the key are captured, so this read does not keep the database
            // alive.
            return DerazPageRead::readKeyInfo(client, number, key, error);
        },
        std::move(success), std::move(failure));
}

void DerazDatabase::keyDetail(ResultSetCompletion completion)
{
    auto self = std::static_pointer_cast<DerazDatabase>(shared_from_this());
    onSelected([self, completion = std::move(completion)](HiredisClient *client,
                                                          const std::optional<Bastwick::Error> &) {
        std::shared_ptr<DerazResultSet> records;
        // The selection error is ignored: on failure the completion simply gets null records.
        if (client)
            records = DerazKeyDetail::readRecords(*client, self->derazConnection(), self->m_keys.toList());
        postToMain(completion, records);
    });
}
