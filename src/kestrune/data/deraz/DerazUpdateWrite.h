#pragma once

#include "kestrune/data/deraz/WriteOutcome.h"
#include "kestrune/data/records/DerazUnit.h"

#include <QtCore/QByteArray>
#include <QtCore/QVariantList>

#include <optional>

class HiredisClient;
struct DerazKeyUpdatePlan;

// The loaded key as an update read it again after finding it changed by another client,
// or after a save applied in part: its record, or nothing when it is gone or holds a type
// outside the five.
struct DerazKeyNow
{
    std::optional<DerazUnit> unit;
};

// How an update ended, and the loaded key as it was read again, when it was.
struct DerazKeyUpdateEnd
{
    WriteOutcome outcome;
    std::optional<DerazKeyNow> now = {};
};

// The update sheet's save of the key it read, once planned (DerazKeyUpdate::plan), behind
// DerazDatabase::updateKVs: the plan's commands go through Kestrune::runWatchedWrite,
// watched over a read of the loaded key compared with what was loaded (nothing is written
// when the key no longer holds it), and the key is read again when it changed or the save
// was applied in part.
class DerazUpdateWrite
{
public:
    // What an update of the loaded key to the records sends (DerazKeyUpdate::plan).
    static DerazKeyUpdatePlan plan(const DerazUnit &loaded, const QVariantList &records, qint64 ttl,
                                   bool ttlEdited);
    // The end of a plan that sends nothing: refused, or nothing changed (logged).
    static DerazKeyUpdateEnd unsent(const DerazKeyUpdatePlan &plan);
    // Sends the plan on the connection's queue, database selected on the client.
    static DerazKeyUpdateEnd send(HiredisClient &client, qint64 database, const DerazUnit &loaded,
                                  const DerazKeyUpdatePlan &plan);

private:
    // The update's end after outcome: with the key read again when another client changed
    // it or the update was applied in part; a read that fails is told in the reason.
    static DerazKeyUpdateEnd readAgainAfter(HiredisClient &client, qint64 database, const QByteArray &key,
                                            const WriteOutcome &outcome);
};
