#include "kestrune/data/deraz/DerazStore.h"

#include "kestrune/data/deraz/DerazConnection.h"
#include "kestrune/data/deraz/DerazDatabaseText.h"
#include "kestrune/data/records/DBProfile.h"
#include "kestrune/data/records/DerazReply.h"

std::shared_ptr<DBConnection> DerazStore::newConnection(std::shared_ptr<DBProfile> profile) const
{
    return std::make_shared<DerazConnection>(std::move(profile));
}

Bastwick::Error DerazStore::closedError() const
{
    const std::shared_ptr<DBProfile> &p = profile();
    if (!p)
        return DBStore::closedError();
    // Written as the wire writes its own close: the server, then what happened.
    return derazError(
        kDerazFailedCode,
        QStringLiteral("%1: The connection was closed.").arg(derazServerText(p->host(), p->port())));
}
