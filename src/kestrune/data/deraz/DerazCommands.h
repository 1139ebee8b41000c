#pragma once

#include "kestrune/data/deraz/RespWriter.h"
#include "kestrune/data/deraz/WriteOutcome.h"
#include "kestrune/data/records/DerazKeyList.h"
#include "kestrune/data/records/DerazReply.h"

#include <bastwick/platform/Error.h>

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <optional>

class HiredisClient;

// The commands a user types or a batch sends, and the query, behind DerazDatabase: the
// refusals decided before anything is queued, and the work each does on the connection's
// queue with its client.
class DerazCommands
{
public:
    // The reason a console line is refused, or nothing when it may be sent.
    static std::optional<QString> refusedConsoleCommand(const DerazArgv &arguments);

    // A console line, its selection of the database included, with no time limit (a
    // blocking command typed by the user may wait as long as the user chose): the reply
    // itself. The session's selection is forgotten after it.
    static DerazReply consoleLine(HiredisClient &client, qint64 database, const DerazArgv &arguments);
    // One command on the selected database; its error, if any. The session's selection
    // is forgotten after it.
    static std::optional<Bastwick::Error> command(HiredisClient &client, const DerazArgv &arguments);

    // The commands of a batch's items (command lines or argument vectors; blank lines are
    // skipped), or the refusal of the first that may not go into a batch (a command that
    // changes or ends the session, the transaction's own words included: refusedInBatch).
    struct Batch
    {
        QList<DerazArgv> body;
        // The log shows EXEC's reply only if no command may answer a password.
        bool hideResults = false;
        std::optional<Bastwick::Error> refused;
    };
    static Batch batchOf(const QVariantList &items);
    // Sends the batch in one transaction on the selected database.
    static WriteOutcome runBatch(HiredisClient &client, const Batch &batch);

    // The arguments of a query's text: the text itself when its first word is KEYS, else
    // KEYS and the text as a pattern.
    static DerazArgv queryArguments(const QByteArray &text);
    // What a query found: its keys (nothing when the answer was no list) and its error.
    struct Found
    {
        std::optional<DerazKeyList> keys;
        std::optional<Bastwick::Error> error;
    };
    static Found query(HiredisClient &client, const DerazArgv &arguments);
};
