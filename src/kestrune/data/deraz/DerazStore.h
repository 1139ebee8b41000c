#pragma once

#include "kestrune/data/model/DBStore.h"

// The store of a profile of scheme "deraz": its connections are Deraz connections.
class DerazStore : public DBStore
{
public:
    using DBStore::DBStore;

    std::shared_ptr<DBConnection> newConnection(std::shared_ptr<DBProfile> profile) const override;

protected:
    // "127.0.0.1:7350: The connection was closed.", the server spelled as everywhere else.
    Bastwick::Error closedError() const override;
};
