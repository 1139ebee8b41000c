#include "kestrune/data/deraz/DerazStore.h"

#include "kestrune/data/deraz/DerazConnection.h"
#include "kestrune/data/deraz/DerazDatabaseText.h"
#include "kestrune/data/records/DBProfile.h"

std::shared_ptr<DBConnection> DerazStore::newConnection(std::shared_ptr<DBProfile> profile) const
{
    return std::make_shared<DerazConnection>(std::move(profile));
}

Bastwick::Error DerazStore::closedError() const
{
    Bastwick::Error error = DBStore::closedError();
    // Written as the wire writes its own close: the server, then what happened.
    if (const std::shared_ptr<DBProfile> &p = profile())
        error.description = derazServerText(p->host(), p->port()) + QStringLiteral(": ") + error.description;
    return error;
}
