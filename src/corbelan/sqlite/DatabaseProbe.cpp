/*
 * Opens a database with the given flags and keeps it open only when the connection checks good. On
 * either failure it sets reason, and a connection that opened but failed the check is closed.
 */
#include <corbelan/sqlite/DatabaseProbe_p.h>

#include <corbelan/sqlite/XXXRWDatabase.h>

#include <sqlite3.h>

namespace Corbelan {

bool openProbed(XXXRWDatabase &db, int flags, Bastwick::Error *reason)
{
    if (!db.openWithFlags(flags)) {
        Bastwick::setError(reason, db.openFailure());
        return false;
    }
    if (db.goodConnection())
        return true;
    Bastwick::setError(reason, db.lastError());
    db.close();
    return false;
}

} // namespace Corbelan
