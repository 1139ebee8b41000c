/*
 * Gives a connection that offers no engine work of its own: open and close succeed without doing
 * anything more. Every database management call fails with an "… is not offered by this
 * connection" error carrying kDerazFailedCode, and every result-set fetch fails the same way.
 * Synchronous calls report through the Error pointer and return false or null. Asynchronous ones
 * never call success and hand the error to failure on the main queue.
 */
#include "kestrune/data/model/DBConnection.h"

#include "kestrune/data/model/DBDatabase.h"
#include "kestrune/data/records/DBProfile.h"
#include "kestrune/data/records/DerazReply.h"

#include <bastwick/platform/DispatchQueue.h>

DBConnection::DBConnection(std::shared_ptr<DBProfile> profile)
    : m_profile(std::move(profile))
{
}

DBConnection::~DBConnection() = default;

bool DBConnection::open(Bastwick::Error *error)
{
    // Calls close() first, passing no error pointer, then reports success without touching error.
    close(nullptr);
    return true;
}

bool DBConnection::close(Bastwick::Error *error)
{
    return true;
}

std::shared_ptr<DBDatabase> DBConnection::databaseWithName(const QString &name) const
{
    // A linear scan of databases(): null entries are skipped, the first name that matches wins,
    // and no match gives null.
    for (const auto &db : databases())
        if (db && db->name() == name)
            return db;
    return nullptr;
}

namespace {

Bastwick::Error notOfferedError(const QString &operation)
{
    // For example the operation "renameDatabase" gives the description "renameDatabase is not
    // offered by this connection".
    return derazError(kDerazFailedCode,
                      QStringLiteral("%1 is not offered by this connection").arg(operation));
}

bool notOffered(const QString &operation, Bastwick::Error *error)
{
    Bastwick::setError(error, notOfferedError(operation));
    return false;
}

Bastwick::Error namespaceReadError(const QString &nameSpace)
{
    // Folds the namespace into the operation's name, so the nameSpace "users" reads "Fetching a
    // result set for users is not offered by this connection".
    return notOfferedError(QStringLiteral("Fetching a result set for %1").arg(nameSpace));
}

// The failure arrives on the main queue, as an engine's own completion would.
void failOnMainQueue(DBConnection::Failure failure, const Bastwick::Error &error)
{
    // A null failure queues nothing. The error is captured by value, so the caller's copy may go
    // away before the block runs.
    if (failure)
        Bastwick::mainQueue()->async([failure = std::move(failure), error] { failure(error); });
}

} // namespace

bool DBConnection::createDatabase(const QString &name, const QVariantMap &schemeInfo, Bastwick::Error *error)
{
    return notOffered(QStringLiteral("createDatabase"), error);
}

bool DBConnection::deleteDatabase(const QString &name, Bastwick::Error *error)
{
    return notOffered(QStringLiteral("deleteDatabase"), error);
}

bool DBConnection::renameDatabase(const QString &name, const QString &toName, Bastwick::Error *error)
{
    return notOffered(QStringLiteral("renameDatabase"), error);
}

bool DBConnection::duplicateDatabase(const QString &name, const QString &toName, Bastwick::Error *error)
{
    return notOffered(QStringLiteral("duplicateDatabase"), error);
}

void DBConnection::fetchResultSetForNamespace(const QString &nameSpace, const Bastwick::IndexSet *indexes,
                                              ResultSetSuccess success, Failure failure)
{
    // success is never used: only failure is reached, and only later, from the main queue, since
    // async queues it rather than calling it here.
    failOnMainQueue(std::move(failure), namespaceReadError(nameSpace));
}

void DBConnection::fetchResultSetForNamespace(const QString &nameSpace, const QString &query,
                                              const Bastwick::IndexSet *indexes, ResultSetSuccess success,
                                              Failure failure)
{
    failOnMainQueue(std::move(failure), namespaceReadError(nameSpace));
}

DBConnection::ResultSetPtr DBConnection::fetchResultSetForNamespace(const QString &nameSpace,
                                                                    const Bastwick::IndexSet *indexes,
                                                                    Bastwick::Error *error)
{
    // The synchronous form answers through error and a null result set instead of any queue.
    Bastwick::setError(error, namespaceReadError(nameSpace));
    return nullptr;
}

DBConnection::ResultSetPtr DBConnection::fetchResultSetForNamespace(const QString &nameSpace,
                                                                    const QString &query,
                                                                    const Bastwick::IndexSet *indexes,
                                                                    Bastwick::Error *error)
{
    Bastwick::setError(error, namespaceReadError(nameSpace));
    return nullptr;
}
