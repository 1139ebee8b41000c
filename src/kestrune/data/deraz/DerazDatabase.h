#pragma once

#include "kestrune/data/deraz/DerazDatabaseIdentity.h"
#include "kestrune/data/deraz/DerazDatabaseText.h"
#include "kestrune/data/deraz/DerazPageRead.h"
#include "kestrune/data/deraz/DerazTextsAndLimits.h"
#include "kestrune/data/deraz/DerazUpdateWrite.h"
#include "kestrune/data/deraz/RespWriter.h"
#include "kestrune/data/deraz/WriteOutcome.h"
#include "kestrune/data/model/DBDatabase.h"
#include "kestrune/data/records/DerazKV.h"
#include "kestrune/data/records/DerazKeyList.h"
#include "kestrune/data/records/DerazReply.h"
#include "kestrune/data/records/DerazUnit.h"

#include <bastwick/IndexSet.h>
#include <bastwick/platform/Error.h>

#include <QtCore/QByteArrayList>
#include <QtCore/QMutex>
#include <QtCore/QVariantList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class DerazConnection;
class HiredisClient;
struct DerazSave;
class DerazResultSet;

// One of the sixteen logical databases of a Deraz connection, with the key list read
// when the connection opened and the key list of the last query. It owns every key
// operation: each runs on the connection's queue, first selects this database on the
// server when the session has another one selected (a failed SELECT completes the
// operation with code 1 and sends nothing else), and completes on the main queue in
// the order the operations were started. It is the face of those operations only: the
// work of each road is done behind it by a class named for the road (DerazPageRead,
// DerazKeyDetail, DerazCommands, DerazWrites and DerazUpdateWrite, DerazRemoval,
// DerazSampleData), given the client and, where it selects for itself, the number.
class DerazDatabase : public DBDatabase
{
    Q_OBJECT

public:
    // Completions: an error, or nothing on success; how a write ended.
    using ErrorCompletion = std::function<void(const std::optional<Bastwick::Error> &error)>;
    using WriteCompletion = std::function<void(const WriteOutcome &outcome)>;
    using ReplyCompletion = std::function<void(const DerazReply &reply)>;
    using UnitsSuccess = std::function<void(const QList<DerazUnit> &units)>;
    using UnitSuccess = std::function<void(const std::optional<DerazUnit> &unit)>;
    using Failure = std::function<void(const Bastwick::Error &error)>;
    // How a removal ended, and how many keys the server removed.
    using RemovalCompletion = std::function<void(qint64 removed, const WriteOutcome &outcome)>;

    DerazDatabase(std::shared_ptr<DerazConnection> connection, const QString &name, DerazKeyList keys = {});
    ~DerazDatabase() override;

    // The database number ("DB3" -> 3).
    qint64 number() const { return m_number; }
    std::shared_ptr<DerazConnection> derazConnection() const;

    // The key list read when the connection opened; never changes.
    const DerazKeyList &keys() const { return m_keys; }
    qsizetype numberOfKeys() const { return m_keys.size(); }
    // The keys found by the last query (nothing before a query and after the removal
    // of the found keys). Safe from any thread.
    std::optional<DerazKeyList> queryKeys() const;
    qsizetype numberOfQueryKeys() const;
    // What the last query looked for: the arguments behind KEYS of the command that
    // found queryKeys() (empty when there is no query result). Safe from any thread.
    DerazArgv queryPattern() const;

    std::shared_ptr<DBImport> dbImport() override;
    std::shared_ptr<DBExport> dbExport() override;

    // --- Reading ----------------------------------------------------------------------
    // A key a read passed over for its type (see DerazPageRead).
    using OtherTypeKey = DerazOtherTypeKey;
    // Synchronous batch read of the records of the keys, in key order (keys of other
    // types or gone are skipped; otherTypes, when given, receives those of other types).
    // Runs in the connection's queue (waiting for its turn when called from another
    // thread). On failure answers what it has and sets error.
    QList<DerazUnit> derazUnitsFromKeys(const QByteArrayList &keys, Bastwick::Error *error = nullptr,
                                        QList<OtherTypeKey> *otherTypes = nullptr);
    // The same for one key; otherType, when given, receives the type of a key passed over
    // for its type, and nothing for a key that is gone.
    std::optional<DerazUnit> derazUnitFromKey(const QByteArray &key, Bastwick::Error *error = nullptr,
                                              std::optional<QByteArray> *otherType = nullptr);
    // The pages and the key-info read: a key whose type changed between the read of its
    // type and the read of its values comes as a record without values (a string without
    // its value, the other types without elements; DerazKeyUpdate::hasContent), and the
    // other records as read.
    void fetchResultSetForRecordsAtIndexes(const Bastwick::IndexSet &indexes, UnitsSuccess success,
                                           Failure failure);
    void fetchQueryResultSetForRecordsAtIndexes(const Bastwick::IndexSet &indexes, UnitsSuccess success,
                                                Failure failure);
    void fetchKeyInfo(const QByteArray &key, UnitSuccess success, Failure failure);

    // --- Commands, query, import, select ---------------------------------------------
    // A console line: the reply itself goes to the completion (a refused command gets an
    // error reply explaining why, and nothing is sent).
    void execCommand(const QByteArray &text, ReplyCompletion completion);
    void execCommandWithError(const QByteArray &text, ErrorCompletion completion);
    void execCommandArray(const DerazArgv &arguments, ErrorCompletion completion);
    // One transaction of commands: each item is a command line (QByteArray or QString)
    // or an argument vector (QByteArrayList or QStringList). A transaction of which some
    // commands failed when they ran while the others were applied (it is not rolled back)
    // is applied in part, its reason naming the first failed command and saying how many
    // were applied. One the server refused while queuing applied nothing when the server
    // discarded it, as the protocol has it; a server that ran the other commands all the
    // same leaves it of unknown outcome, naming the refused command.
    void execCommandArrays(const QVariantList &items, WriteCompletion completion);
    void execQuery(const QByteArray &text, ErrorCompletion completion);
    void importFile(const QString &path, WriteCompletion completion);
    // The same, answering also how many commands the file held (0 for a file without
    // any, which sends nothing: nothing to send). A command the server refuses is named by
    // its line. Only a regular file is read (a named pipe or a device is refused
    // unopened), and only on the connection's queue. Setting cancelled (from any thread)
    // before the transaction's EXEC is made stops the import: nothing of the file is
    // applied, and it ends cancelled. A cancellation that comes later changes nothing.
    using ImportCompletion = std::function<void(qsizetype commands, const WriteOutcome &outcome)>;
    void importCommands(const QString &path, ImportCompletion completion,
                        std::shared_ptr<const std::atomic_bool> cancelled = nullptr);
    void selectSelf(ErrorCompletion completion);
    // The same for a database the user chose; the completion also gets whether the
    // server answered. A refusal (a number the server does not have, a user who may not
    // select) leaves the connection as usable as before; no answer (the server gone,
    // unreachable, or silent past the reply time limit) does not.
    using SelectCompletion = std::function<void(const std::optional<Bastwick::Error> &error, bool answered)>;
    void chooseSelf(SelectCompletion completion);

    // Called with the file's path on the connection's queue between the pass of
    // importFile that counts the commands and the pass that sends them; tests change the
    // file there. Set it only while no import runs; an empty function removes it.
    static void setImportBetweenPassesHook(std::function<void(const QString &)> hook);

    // --- Writes -----------------------------------------------------------------------
    // records holds DerazKV (type 0), DerazHashKV (1), DerazListKV (2), DerazSetKV or
    // DerazListKV (3), DerazZSetKV (4). These writes only add: fields, elements and
    // members are set or appended, and the keys' other content stays.
    //
    // A save lands whole or not at all (Kestrune::runWatchedWrite). The keys it writes are
    // watched and their types read first: when one of them holds another type (a string
    // row naming a hash, a hash named like another client's string), nothing is sent and
    // the save is refused, naming the key and its type, so no write fails half-way and no
    // expiry lands on a key the save did not write. A time to live above kLongestTtl
    // is refused the same way. When a watched key changes before the transaction runs,
    // the server discards it: nothing is written, changed by another client.
    void saveKVs(const QVariantList &records, int type, qint64 ttl, WriteCompletion completion);
    void saveStringKVs(const QList<DerazKV> &records, WriteCompletion completion);
    void saveHashKVs(const QList<DerazHashKV> &records, qint64 ttl, WriteCompletion completion);
    void saveListKVs(const QList<DerazListKV> &records, qint64 ttl, WriteCompletion completion);
    void saveSetKVs(const QList<DerazListKV> &records, qint64 ttl, WriteCompletion completion);
    void saveZSetKVs(const QList<DerazZSetKV> &records, qint64 ttl, WriteCompletion completion);

    // The loaded key as an update read it again (see DerazUpdateWrite).
    using KeyNow = DerazKeyNow;
    // How an update ended; with now when the key was read again (a save that did not
    // touch the key, only keys written beside it, does not read it).
    using KeyUpdateCompletion =
        std::function<void(const WriteOutcome &outcome, const std::optional<KeyNow> &now)>;
    // The update sheet's save of the key it read (loaded), with records of that key's type
    // as saveKVs takes them, the time to live typed (ttl) and whether the user changed it.
    // A record naming the loaded key changes only what differs from loaded
    // (DerazKeyUpdate: one field, one element, one member; the time to live only when
    // edited; a string row's own time to live counts as edited when it differs from the
    // loaded one); any other record (a renamed key, a string row naming another key) is
    // written as saveKVs writes it, and refused as saveKVs refuses it (a key of another
    // type, a time to live above kLongestTtl) before anything is sent. All of it goes
    // in one transaction, watched over a read of the loaded key: when the key no longer
    // holds what was loaded (other content, another type, gone), or changes before the
    // transaction runs, nothing at all is written: changed by another client. When
    // nothing differs, nothing is sent.
    void updateKVs(const DerazUnit &loaded, const QVariantList &records, qint64 ttl, bool ttlEdited,
                   KeyUpdateCompletion completion);

    void saveStringKey(const QByteArray &key, const QByteArray &value, qint64 ttl,
                       WriteCompletion completion);
    // Sets one field of a hash, and appends one element to a list; neither touches the
    // key's time to live.
    void saveHashKey(const QByteArray &key, const QByteArray &hKey, const QByteArray &value,
                     WriteCompletion completion);
    void removeHashKey(const QByteArray &key, const QByteArray &hKey, WriteCompletion completion);
    void saveListKey(const QByteArray &key, const QByteArray &value, WriteCompletion completion);
    // Removes the one element at index (negative: from the end), and only while it is
    // still element, the one the caller saw there: the element is read under WATCH and
    // removed in one transaction; every other element stays, whatever its value. When the
    // list holds something else at the index (another client pushed or removed meanwhile,
    // or the index is outside the list), nothing is removed: changed by another client.
    void removeListKey(const QByteArray &key, qint64 index, const QByteArray &element,
                       WriteCompletion completion);

    // --- Removal ----------------------------------------------------------------------
    void removeKeys(const QByteArrayList &keys, WriteCompletion completion);
    void removeAllKey(WriteCompletion completion);
    void removeAllQueryKey(WriteCompletion completion);
    // removeAllQueryKey, answering also how many of the found keys the server removed
    // (keys gone in the meantime are not counted). The query result is forgotten unless
    // the removal changed nothing (it was refused, or never reached the server).
    void removeAllQueryKeyCounted(RemovalCompletion completion);
    void removeKey(const QByteArray &key, WriteCompletion completion);

    // Reads the records (DerazRecord family) of every key of the key list into a result
    // set on the connection's queue, and hands it to the completion, when one is given,
    // on the main queue: null when there is no client or the database could not be
    // selected. The screens do not use it.
    using ResultSetCompletion = std::function<void(const std::shared_ptr<DerazResultSet> &records)>;
    void keyDetail(ResultSetCompletion completion = {});

    // --- Sample data ------------------------------------------------------------------
    void magicData(qint64 count, WriteCompletion completion);

private:
    using Work = std::function<std::optional<Bastwick::Error>(HiredisClient &client)>;
    using WriteWork = std::function<WriteOutcome(HiredisClient &client)>;

    // Queues work on the connection's queue after the selection of this database, and
    // its outcome on the main queue.
    void perform(Work work, ErrorCompletion completion);
    void performWrite(WriteWork work, WriteCompletion completion);
    // Queues block on the connection's queue with the client once this database is
    // selected, or with the reason why that could not be (then the client is null); without
    // a connection, calls it at once with that reason.
    void onSelected(
        std::function<void(HiredisClient *client, const std::optional<Bastwick::Error> &failed)> block);
    // Completes with the refusal through the connection's queue, sending nothing (after
    // the work queued before it: post runs there).
    void fail(const Bastwick::Error &error, ErrorCompletion completion);
    void fail(const Bastwick::Error &error, WriteCompletion completion);
    void afterQueuedWork(const Bastwick::Error &refusal, std::function<void()> post);
    // Runs block with the client on the connection's queue and waits (or at once when
    // already on it); false, running nothing, when there is no client.
    bool waitWithClient(const std::function<void(HiredisClient &client)> &block);

    void fetchPage(bool query, const Bastwick::IndexSet &indexes, UnitsSuccess success, Failure failure);
    // Deletes the keys in one transaction; the completion gets how many the server removed.
    void removeKeyList(const DerazKeyList &keys, RemovalCompletion completion);
    // Completes with the save's refusal, sending nothing, or sends its watched write.
    void writeSave(DerazSave save, WriteCompletion completion);

    qint64 m_number = 0;
    DerazKeyList m_keys;
    mutable QMutex m_queryLock;
    std::optional<DerazKeyList> m_queryKeys;
    DerazArgv m_queryPattern;
    QMutex m_kitLock;
};
