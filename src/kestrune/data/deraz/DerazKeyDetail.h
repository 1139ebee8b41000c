#pragma once

#include <QtCore/QByteArrayList>

#include <memory>

class DerazConnection;
class DerazResultSet;
class HiredisClient;

// The key detail behind DerazDatabase: the records (DerazRecord family) of keys, each of
// its type, read on the connection's queue with its client, the database selected.
class DerazKeyDetail
{
public:
    // The keys' types and times to live in one transaction, read as a page's are; a key of
    // no known type (gone, or a type outside the five) is left out. Null when the read
    // failed (the error is logged).
    static std::shared_ptr<DerazResultSet> readRecords(HiredisClient &client,
                                                       const std::shared_ptr<DerazConnection> &connection,
                                                       const QByteArrayList &keys);
};
