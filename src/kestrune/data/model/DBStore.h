#pragma once

#include <bastwick/platform/Error.h>
#include <bastwick/platform/SerialQueue.h>

#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DBConnection;
class DBDatabase;
class DBProfile;

// The store of one registered profile: opens connections on its serial queue
// "com.fenwarp.dbstore.queue" and keeps the databases of the last successful open.
//
// It knows every connection it made (without keeping one alive), so that closing the
// store closes them all: those its databases use, those that work begun before a reread
// still holds, one a reread is opening, and those of database management. A closed store
// makes no connection that stays open.
class DBStore : public std::enable_shared_from_this<DBStore>
{
public:
    using DatabaseList = QList<std::shared_ptr<DBDatabase>>;
    using FetchCallback =
        std::function<void(const DatabaseList &databases, const std::shared_ptr<DBProfile> &profile,
                           const std::optional<Bastwick::Error> &error)>;

    explicit DBStore(std::shared_ptr<DBProfile> profile);
    virtual ~DBStore();

    const std::shared_ptr<DBProfile> &profile() const { return m_profile; }
    // The loaded databases; empty before a successful fetch and after reload().
    DatabaseList databases() const;
    bool isLoaded() const;
    Bastwick::SerialQueuePtr queue() const { return m_queue; }

    // Answers the loaded databases at once (on the caller's thread), or opens a new
    // connection on the store's queue and calls back on the main queue with the databases
    // that open made (a reload meanwhile does not take them from the answer). A store closed
    // by the time the callback runs answers no databases and closedError().
    void fetchDatabasesWithCallback(FetchCallback callback);
    // Forgets the databases, so the next fetch connects anew.
    void reload();
    // Closes the store for good (any thread, returns at once): every connection it made
    // that is still alive is closed (DBConnection::close), its databases are forgotten,
    // and from now on a connection it makes is closed before it is used. A fetch under way,
    // one whose callback has not run yet, and one to come are told closedError() and keep
    // no databases.
    void close();
    std::shared_ptr<DBDatabase> databaseWithName(const QString &name) const;

    // Database management (synchronous, on the caller's thread): each opens a fresh
    // connection for the profile and asks it for the operation of the same name. A
    // successful create or delete forgets the databases.
    bool createDatabase(const QString &name, const QVariantMap &schemeInfo);
    bool deleteDatabase(const QString &name);
    bool renameDatabase(const QString &name, const QString &toName);
    bool duplicateDatabase(const QString &name, const QString &toName);

    // The connection class hook: a new, unopened connection for the profile.
    virtual std::shared_ptr<DBConnection> newConnection(std::shared_ptr<DBProfile> profile) const;
    // A new connection for the profile; null (with a log line) when it has no url.
    std::shared_ptr<DBConnection> connectionWithDBProfile(std::shared_ptr<DBProfile> profile) const;

protected:
    // The error a fetch is told once the store was closed; an engine with a server names it.
    virtual Bastwick::Error closedError() const;

private:
    // A new connection for the store's profile (newConnection), known to the store from
    // now on; closed at once when the store is.
    std::shared_ptr<DBConnection> makeConnection() const;
    // Calls back on the main queue: the close's error when the store is closed by now,
    // else the databases the fetch opened or its failure.
    void answerFetch(const FetchCallback &callback, const DatabaseList &opened,
                     const std::optional<Bastwick::Error> &failure) const;
    // A fresh connection for a management operation, opened (a failed open is logged
    // under the operation's name); held receives the databases it made, which keep it alive.
    std::shared_ptr<DBConnection> managementConnection(const QString &operation, bool *opened,
                                                       DatabaseList *held) const;

    std::shared_ptr<DBProfile> m_profile;
    Bastwick::SerialQueuePtr m_queue;
    mutable QMutex m_lock;
    std::optional<DatabaseList> m_databases;
    // Every connection made, while it lives (pruned as new ones come), and whether close()
    // came: under m_lock.
    mutable std::vector<std::weak_ptr<DBConnection>> m_connections;
    bool m_closed = false;
};
