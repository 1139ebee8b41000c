#pragma once

#include <QtCore/QString>

#include <optional>

class DerazDatabase;

// A database by its connection and its name. A reload makes new objects for the same
// databases, so the objects themselves say nothing of which database they are.
struct DerazDatabaseIdentity
{
    qint64 connID = 0;
    QString name;
    bool operator==(const DerazDatabaseIdentity &) const = default;
};

// The identity of db; nothing for no database.
std::optional<DerazDatabaseIdentity> derazDatabaseIdentity(const DerazDatabase *db);

// Whether a and b are the same database of the same connection, whichever objects stand
// for it. Both must be databases: null is no database, and matches nothing, not even
// another null (compare the identities themselves where two nulls count as the same).
inline bool sameDerazDatabase(const DerazDatabase *a, const DerazDatabase *b)
{
    const std::optional<DerazDatabaseIdentity> identity = derazDatabaseIdentity(a);
    return identity && identity == derazDatabaseIdentity(b);
}
