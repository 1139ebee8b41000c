/*
 * Runs user-typed console lines, single commands, batches and KEYS queries on a HiredisClient,
 * after deciding on refusals. Console lines, single commands and batches forget the session's
 * selected database once they have run, because the command may have changed it; a later
 * ensureSelected then selects again. A batch is built by batchOf, which converts items to argument
 * vectors and refuses session commands, and is then sent by runBatch as one checked transaction. A
 * query sends KEYS in a one-command batch and judges the answer with keyListCheck.
 */
#include "kestrune/data/deraz/DerazCommands.h"

#include "kestrune/data/deraz/CommandFileImport.h"
#include "kestrune/data/deraz/DerazSelection.h"
#include "kestrune/data/deraz/DerazTransactions.h"
#include "kestrune/data/deraz/DerazValueReads.h"
#include "kestrune/data/deraz/HiredisClient.h"
#include "kestrune/data/records/DerazCommandLine.h"

#include <bastwick/ByteText.h>
#include <bastwick/platform/Log.h>

#include <algorithm>

using namespace Kestrune;

namespace {

// The command of one line of a batch, or nothing for a line that is blank or a single
// character once trimmed.
std::optional<DerazArgv> commandOfLine(const QByteArray &line)
{
    // commandText trims the line and drops blank or single-character lines; split then turns the
    // remaining text into the command's words.
    const std::optional<QByteArrayView> text = commandText(line);
    if (!text)
        return std::nullopt;
    return DerazCommandLine::split(text->toByteArray());
}

} // namespace

std::optional<QString> DerazCommands::refusedConsoleCommand(const DerazArgv &arguments)
{
    // An empty vector is refused before the session check. SELECT and CLIENT REPLY get their own
    // texts, and every other session command gets the generic one.
    if (arguments.isEmpty())
        return QStringLiteral("Empty command: nothing was sent.");
    const std::optional<QByteArray> name = sessionCommandOf(arguments);
    if (!name)
        return std::nullopt;
    if (*name == "SELECT")
        return QStringLiteral("SELECT is not sent from the console: choose the database in the key tree.");
    if (*name == "CLIENT REPLY")
        return QStringLiteral("CLIENT REPLY is not sent from the console: it would leave the shared "
                              "connection out of step with its replies.");
    return QStringLiteral("%1 is not sent from the console: it would leave the shared connection in "
                          "another state.")
        .arg(QString::fromLatin1(*name));
}

DerazReply DerazCommands::consoleLine(HiredisClient &client, qint64 database, const DerazArgv &arguments)
{
    // The scoped guard lifts the reply time limit until return. If the selection fails, nothing is
    // sent and the reply carries the error's description.
    const HiredisClient::WithoutTimeLimit unlimited(client);
    if (auto error = ensureSelected(client, database))
        return DerazReply::noReply(error->description);
    const DerazReply reply = client.commandArgv(arguments);
    // The user may have changed the session's state in ways we cannot follow.
    client.setSelectedDatabase(std::nullopt);
    XXXLog(QStringLiteral("execCommandArray status %1 ").arg(logReplyTo(arguments, reply)));
    return reply;
}

std::optional<Bastwick::Error> DerazCommands::command(HiredisClient &client, const DerazArgv &arguments)
{
    // No database is selected here, so the command runs on whatever the session currently has.
    const DerazReply reply = client.commandArgv(arguments);
    client.setSelectedDatabase(std::nullopt);
    XXXLog(QStringLiteral("execCommandArray status %1 ").arg(logReplyTo(arguments, reply)));
    return derazReplyError(reply);
}

DerazCommands::Batch DerazCommands::batchOf(const QVariantList &items)
{
    Batch batch;
    batch.body.reserve(items.size());
    int counter = 0;
    for (const QVariant &item : items) {
        DerazArgv argv;
        // Strings become a command line. Byte, string and variant lists become words directly. Any
        // other type leaves argv empty, so it is logged and then skipped.
        const int type = item.metaType().id();
        if (type == QMetaType::QByteArray || type == QMetaType::QString) {
            const std::optional<DerazArgv> command =
                commandOfLine(type == QMetaType::QByteArray ? item.toByteArray()
                                                            : Bastwick::bytesFromText(item.toString()));
            // A blank string item is skipped before logging, so counter advances only for the
            // other items.
            if (!command)
                continue;
            argv = *command;
        } else if (type == QMetaType::QByteArrayList) {
            argv = item.value<QByteArrayList>();
        } else if (type == QMetaType::QStringList) {
            for (const QString &s : item.toStringList())
                argv.append(Bastwick::bytesFromText(s));
        } else if (type == QMetaType::QVariantList) {
            for (const QVariant &v : item.toList())
                argv.append(v.metaType().id() == QMetaType::QByteArray
                                ? v.toByteArray()
                                : Bastwick::bytesFromText(v.toString()));
        }
        logBatchCommand(counter++, argv);
        if (argv.isEmpty())
            continue;
        // The first refused command ends the batch. The body keeps the commands before it, and
        // hideResults stays false.
        if (const auto refusal = refusedInBatch(argv)) {
            batch.refused = derazError(kDerazFailedCode, *refusal);
            return batch;
        }
        batch.body.append(argv);
    }
    // constFirst cannot see an empty vector, because empty ones never reach the body.
    batch.hideResults = std::any_of(batch.body.cbegin(), batch.body.cend(), [](const DerazArgv &argv) {
        return DerazCommandLine::replyMayHoldPassword(argv.constFirst());
    });
    return batch;
}

WriteOutcome DerazCommands::runBatch(HiredisClient &client, const Batch &batch)
{
    const QList<DerazArgv> &body = batch.body;
    // The log is sized for one reply per command. runCheckedTransaction takes each command by
    // index from the body.
    ExecReplyLog execLog(body.size());
    if (batch.hideResults)
        execLog.hideResults();
    const WriteOutcome outcome =
        runCheckedTransaction(client, body.size(), [&body](qsizetype i) { return body.at(i); },
                              {.operation = QStringLiteral("execCommandArrays"), .execLog = &execLog})
            .outcome;
    // The commands may have selected another database.
    client.setSelectedDatabase(std::nullopt);
    return outcome;
}

DerazArgv DerazCommands::queryArguments(const QByteArray &text)
{
    // Only a first word KEYS (in any letter case) makes the text a whole command; any
    // other text, a pattern that merely begins with those letters included, is a pattern.
    const QByteArray test = text.trimmed().toLower();
    // " Keys " trims and lowers to "keys", so it counts as a command. "keysmith*" is a pattern and
    // becomes "keys keysmith*".
    const bool isCommand = test == "keys" || test.startsWith("keys ");
    const QByteArray command = isCommand ? text : QByteArrayLiteral("keys ") + text;
    // The command's words at runs of blanks; the first is always KEYS.
    DerazArgv arguments;
    // The untrimmed text is split, and any empty words are dropped.
    for (const QByteArray &a : DerazCommandLine::split(command))
        if (!a.isEmpty())
            arguments.append(a);
    return arguments;
}

DerazCommands::Found DerazCommands::query(HiredisClient &client, const DerazArgv &arguments)
{
    Found found;
    DerazReply reply;
    // KEYS answers a list of names, judged as the connection's load judges it: an error is
    // the server's refusal, anything else no answer of KEYS.
    ValueAnswerCheck check = keyListCheck();
    const HiredisClient::BatchResult read =
        client.batch(HiredisClient::BatchPlan::of({arguments}, [&](qsizetype, const DerazRawReply &raw) {
            if (raw.isError()) {
                reply = raw.toReply();
                return;
            }
            check.reply(raw);
            if (check.isUnexpected()) {
                reply = raw.toReply();
                return;
            }
            // The keys are kept in found.keys. The empty array only marks the reply as a success
            // for the log.
            found.keys = raw.toKeyList();
            reply = DerazReply::array({});
        }));
    // If the batch did not finish, any keys already read are discarded and the reply becomes the
    // read's own no-reply.
    if (!read.done) {
        found.keys.reset();
        reply = read.noReply();
    }
    XXXLog(QStringLiteral("execQuery formatCmd query %1 status %2 ")
               .arg(DerazCommandLine::logSummary(arguments),
                    found.keys ? logKeyList(*found.keys) : logReply(reply)));
    // A key list returns with no error set.
    if (found.keys)
        return found;
    // A refusal names the server, as every other failure of a read does.
    if (reply.isError())
        found.error = derazError(kDerazFailedCode, client.atServer(refusalText(reply.text())));
    else if (reply.isNoReply())
        found.error = derazReplyError(reply);
    else
        found.error = check.error(client);
    return found;
}
