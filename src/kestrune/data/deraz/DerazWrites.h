#pragma once

#include "kestrune/data/deraz/DerazWatchedWrite.h"
#include "kestrune/data/deraz/WriteOutcome.h"
#include "kestrune/data/records/DerazKV.h"

#include <bastwick/platform/Error.h>

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QVariantList>

#include <optional>

class HiredisClient;

// A save of the add road as the watched write that sends it, or the refusal that stops
// it before anything is sent (a type outside the five, a time to live no server takes).
struct DerazSave
{
    std::optional<Bastwick::Error> refused;
    Kestrune::WatchedWrite write;
};

// The writes behind DerazDatabase: the saves of the add road, which land whole or not at
// all (Kestrune::runWatchedWrite), and the writes of one key, field or element. The
// writes of one key run on the connection's queue with its client, the database selected.
class DerazWrites
{
public:
    // records as DerazDatabase::saveKVs takes them, by type code.
    static DerazSave save(const QVariantList &records, int type, qint64 ttl);
    static DerazSave saveStrings(const QList<DerazKV> &records);
    static DerazSave saveHashes(const QList<DerazHashKV> &records, qint64 ttl);
    static DerazSave saveLists(const QList<DerazListKV> &records, qint64 ttl);
    static DerazSave saveSets(const QList<DerazListKV> &records, qint64 ttl);
    static DerazSave saveZSets(const QList<DerazZSetKV> &records, qint64 ttl);

    static WriteOutcome saveStringKey(HiredisClient &client, const QByteArray &key, const QByteArray &value,
                                      qint64 ttl);
    static WriteOutcome saveHashKey(HiredisClient &client, const QByteArray &key, const QByteArray &hKey,
                                    const QByteArray &value);
    static WriteOutcome removeHashKey(HiredisClient &client, const QByteArray &key, const QByteArray &hKey);
    static WriteOutcome saveListKey(HiredisClient &client, const QByteArray &key, const QByteArray &value);
    // See DerazDatabase::removeListKey.
    static WriteOutcome removeListKey(HiredisClient &client, const QByteArray &key, qint64 index,
                                      const QByteArray &element);

    // The value a list element is overwritten with just before it is removed: random bytes
    // made for each removal, so no element the list already holds can be equal to it and
    // only the overwritten element is removed.
    static QByteArray listDeleteMarker();
};
