#pragma once

#include "kestrune/data/deraz/WriteOutcome.h"
#include "kestrune/data/records/DerazKeyList.h"

#include <QtCore/QByteArray>

class HiredisClient;

// The removals of keys behind DerazDatabase, each on the connection's queue with its
// client, the database selected.
class DerazRemoval
{
public:
    // How a removal of keys ended, and how many of them the server removed.
    struct Removed
    {
        WriteOutcome outcome;
        qint64 count = 0;
    };
    // Deletes the keys in one transaction.
    static Removed removeKeys(HiredisClient &client, const DerazKeyList &keys);
    // Empties the database.
    static WriteOutcome removeAll(HiredisClient &client);
    // Deletes the key, which must be there: a key already gone is refused with the
    // server's count.
    static WriteOutcome removeKey(HiredisClient &client, const QByteArray &key);
};
