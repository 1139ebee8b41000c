/*
 * Removes keys on a client whose database is already selected. A list of keys goes out as one
 * MULTI, DEL per key, EXEC transaction judged by runCheckedTransaction. Emptying the database and
 * removing one key are lone commands whose replies are logged and then judged by judgeWriteReply.
 */
#include "kestrune/data/deraz/DerazRemoval.h"

#include "kestrune/data/deraz/DerazTransactions.h"
#include "kestrune/data/deraz/HiredisClient.h"

#include <bastwick/platform/Log.h>

using namespace Kestrune;

DerazRemoval::Removed DerazRemoval::removeKeys(HiredisClient &client, const DerazKeyList &keys)
{
    // Naming every command DEL makes each result that is not an error get checked against the
    // integer DEL answers, so any other kind leaves the outcome unknown.
    const CheckedBatch batch =
        runCheckedTransaction(client, keys.size(),
                              [&keys](qsizetype i) {
                                  return DerazArgv{QByteArrayLiteral("DEL"), keys.at(i)};
                              },
                              {.operation = QStringLiteral("removeKeys"),
                               .commandName = [](qsizetype) { return QByteArrayView("DEL"); }});
    // The count sums EXEC's integer results and stays 0 when EXEC ran nothing; three keys, one
    // already gone, give 2.
    return {.outcome = batch.outcome, .count = batch.integerSum};
}

WriteOutcome DerazRemoval::removeAll(HiredisClient &client)
{
    const DerazReply reply = client.commandArgv({QByteArrayLiteral("flushdb")});
    XXXLog(QStringLiteral("removeAllKey status %1 ").arg(logReply(reply)));
    // With no number judge, only a status OK is written; an error is refused, and any other answer
    // is of unknown outcome.
    return judgeWriteReply(client, "FLUSHDB", reply);
}

WriteOutcome DerazRemoval::removeKey(HiredisClient &client, const QByteArray &key)
{
    const DerazReply reply = client.commandArgv({QByteArrayLiteral("DEL"), key});
    XXXLog(QStringLiteral("removeKey status %1 ").arg(logReply(reply)));
    // A number other than 1 (no such key) is refused with that number, of code 1.
    return judgeWriteReply(client, "DEL", reply, [](qint64 deleted) {
        return deleted == 1 ? WriteOutcome::written() : WriteOutcome::refused(QString::number(deleted));
    });
}
