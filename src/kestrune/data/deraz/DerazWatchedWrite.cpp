#include "kestrune/data/deraz/DerazWatchedWrite.h"

#include "kestrune/data/deraz/DerazKeyWrites.h"
#include "kestrune/data/deraz/DerazTextsAndLimits.h"
#include "kestrune/data/deraz/DerazTransactions.h"
#include "kestrune/data/records/CellText.h"
#include "kestrune/data/records/DerazType.h"

#include <bastwick/platform/Log.h>

namespace Kestrune {

namespace {
// A type the server named, as a refusal says it: "a string", "a sorted set".
QString typeNoun(const QByteArray &type)
{
    switch (DerazTypeCodeFromReply(type)) {
    case DerazKeyTypeString:
        return databaseText("a string");
    case DerazKeyTypeHash:
        return databaseText("a hash");
    case DerazKeyTypeList:
        return databaseText("a list");
    case DerazKeyTypeSet:
        return databaseText("a set");
    case DerazKeyTypeZSet:
        return databaseText("a sorted set");
    default:
        return databaseText("a value of type %1").arg(displayText(type));
    }
}

// The refusal of a save that would write to a key holding another type.
QString otherTypeRefusal(const QByteArray &key, const QByteArray &type)
{
    return databaseText("The key %1 holds %2; nothing was saved.").arg(displayText(key), typeNoun(type));
}

// The text of a TYPE answer, or nothing when the answer is no text.
std::optional<QByteArray> typeName(const DerazRawReply &reply)
{
    const DerazReply::Kind kind = reply.kind();
    if (kind == DerazReply::Kind::Status || kind == DerazReply::Kind::String)
        return reply.toText();
    return std::nullopt;
}

// How a write stopped at its WATCH step or its reads, before anything of it went out, is
// told: a refusal (the server's reason, a read that failed) says so in the write's words
// ("nothing was saved"), as the write's own refusals do.
WriteOutcome stoppedBeforeSending(const WriteOutcome &stop, const QString &nothingDone)
{
    switch (stop.kind()) {
    case WriteOutcome::Kind::Refused: {
        Bastwick::Error error = *stop.error();
        if (error.description.contains(nothingDone, Qt::CaseInsensitive))
            return stop;
        if (error.description.endsWith(QLatin1Char('.')))
            error.description += QLatin1Char(' ') + nothingDone.left(1).toUpper() + nothingDone.mid(1);
        else
            error.description += QStringLiteral("; ") + nothingDone;
        error.description += QLatin1Char('.');
        return WriteOutcome::refused(error);
    }
    case WriteOutcome::Kind::Written:
    case WriteOutcome::Kind::NothingToSend:
    case WriteOutcome::Kind::ChangedByAnotherClient:
    case WriteOutcome::Kind::AppliedInPart:
    case WriteOutcome::Kind::OutcomeUnknown:
    case WriteOutcome::Kind::Cancelled:
        break;
    }
    return stop;
}

} // namespace

WriteOutcome runWatchedWrite(HiredisClient &client, const WatchedWrite &write)
{
    const auto commandAt = [&write](qsizetype i) { return write.body.at(i); };
    // Each result is judged by what its command answers.
    const auto commandName = [&write](qsizetype i) { return QByteArrayView(write.body.at(i).constFirst()); };
    const QString nothingDone =
        write.nothingDone.isEmpty() ? databaseText("nothing was saved") : write.nothingDone;
    if (write.written.isEmpty() && write.watchedToo.isEmpty())
        return runCheckedTransaction(client, write.body.size(), commandAt,
                                     {.operation = write.operation, .commandName = commandName})
            .outcome;
    DerazArgv watch{QByteArrayLiteral("WATCH")};
    watch.append(write.written);
    watch.append(write.watchedToo);
    QList<DerazArgv> commands{watch};
    for (const QByteArray &key : write.written)
        commands.append({QByteArrayLiteral("TYPE"), key});
    commands.append(write.reads);
    const qsizetype firstRead = 1 + write.written.size();
    // MULTI ends the batch, so the transaction costs no round trip of its own: the body and
    // EXEC go out only once every answer before them was judged.
    const qsizetype multi = commands.size();
    commands.append({QByteArrayLiteral("MULTI")});
    // What MULTI answered when it opened no transaction, and that answer as the log shows it.
    std::optional<QString> multiRefused;
    QString multiAnswer;
    // The first reason not to send the body, in the order the answers come.
    std::optional<WriteOutcome> stop;
    const HiredisClient::BatchResult sent =
        client.batch(HiredisClient::BatchPlan::of(commands, [&](qsizetype index, const DerazRawReply &reply) {
            if (index == multi) {
                if (!opensTransaction(reply)) {
                    multiRefused = multiRefusalText(reply);
                    multiAnswer = logReply(reply.toReply());
                }
                return;
            }
            if (index >= firstRead) {
                if (write.readAnswer)
                    write.readAnswer(index - firstRead, reply);
                return;
            }
            if (stop)
                return;
            // Only +OK is WATCH's answer: an error (whatever its words) is the server's
            // refusal, anything else no answer of WATCH; either way nothing is sent. A TYPE
            // refused (no permission for it, say) tells nothing of the key: the reason is the
            // server's, named as every refused read names it.
            const auto refusal = [&](QByteArrayView command, bool read) {
                const QString reason = refusalText(reply.text());
                return WriteOutcome::refused(reply.isError()
                                                 ? (read ? client.atServer(reason) : reason)
                                                 : unexpectedReplyText(client, command, reply.toReply()));
            };
            if (index == 0) {
                if (!(reply.kind() == DerazReply::Kind::Status && reply.toText() == "OK"))
                    stop = refusal("WATCH", false);
                return;
            }
            const std::optional<QByteArray> named = typeName(reply);
            if (!named)
                stop = refusal("TYPE", true);
            else if (*named != "none" && DerazTypeCodeFromReply(*named) != write.type)
                stop = WriteOutcome::refused(otherTypeRefusal(write.written.at(index - 1), *named));
        }));
    const bool answered = sent.done;
    const QString &ioError = sent.error;
    // The WATCH lives in this session only: whatever follows goes out on it or not at all.
    const HiredisClient::OnSession onWatchedSession(client, client.session());
    if (!answered)
        return stoppedBeforeSending(WriteOutcome::noReply(ioError, sent.outcomeUnknown), nothingDone);
    if (!stop && write.judgeReads)
        stop = write.judgeReads();
    // Stopped, or MULTI opened nothing: nothing more of the write goes out, and neither the
    // WATCH nor a transaction MULTI opened may outlive it on the session (DISCARD ends both).
    if (stop || multiRefused)
        client.commandArgv({multiRefused ? QByteArrayLiteral("UNWATCH") : QByteArrayLiteral("DISCARD")});
    if (stop)
        return stoppedBeforeSending(*stop, nothingDone);
    if (multiRefused) {
        XXXLog(QStringLiteral("%1 status %2 ").arg(write.operation, Bastwick::logText(multiAnswer)));
        return multiRefusedOutcome(client, *multiRefused);
    }
    return runCheckedTransaction(client, write.body.size(), commandAt,
                                 {.operation = write.operation,
                                  .changedReason = write.changedReason,
                                  .commandName = commandName,
                                  .multiOpened = true})
        .outcome;
}

} // namespace Kestrune
