#include "kestrune/data/deraz/DerazDatabase.h"

#include "kestrune/data/deraz/CommandFileImport.h"
#include "kestrune/data/deraz/DerazConnection.h"
#include "kestrune/data/deraz/DerazDatabase_p.h"
#include "kestrune/data/deraz/DerazExport.h"
#include "kestrune/data/deraz/DerazHash.h"
#include "kestrune/data/deraz/DerazImport.h"
#include "kestrune/data/deraz/DerazKeyUpdate.h"
#include "kestrune/data/deraz/DerazKeyWrites.h"
#include "kestrune/data/deraz/DerazList.h"
#include "kestrune/data/deraz/DerazResultSet.h"
#include "kestrune/data/deraz/DerazSet.h"
#include "kestrune/data/deraz/DerazSortedSet.h"
#include "kestrune/data/deraz/DerazString.h"
#include "kestrune/data/deraz/DerazTransactions.h"
#include "kestrune/data/deraz/HiredisClient.h"
#include "kestrune/data/deraz/WriteOutcome.h"
#include "kestrune/data/records/DataResources.h"
#include "kestrune/data/records/DerazCommandLine.h"
#include "kestrune/data/records/DerazType.h"
#include "kestrune/data/records/PageBytes.h"

#include <bastwick/ByteText.h>
#include <bastwick/platform/DispatchQueue.h>
#include <bastwick/platform/Log.h>
#include <bastwick/platform/Text.h>

#include <QtCore/QMutexLocker>
#include <QtCore/QRandomGenerator>

#include <algorithm>
#include <array>
#include <span>
#include <vector>

using namespace Kestrune;

namespace {

// The command of one line of a batch, or nothing for a line that is blank or a single
// character once trimmed.
std::optional<DerazArgv> commandOfLine(const QByteArray &line)
{
    const std::optional<QByteArrayView> text = commandText(line);
    if (!text)
        return std::nullopt;
    return DerazCommandLine::split(text->toByteArray());
}

} // namespace

// --- Commands, query, import, select ------------------------------------------------------

std::optional<QString> DerazDatabase::refusedConsoleCommand(const DerazArgv &arguments)
{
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

std::optional<QString> DerazDatabase::refusedBatchCommand(const DerazArgv &arguments)
{
    return refusedInBatch(arguments);
}

void DerazDatabase::execCommand(const QByteArray &text, ReplyCompletion completion)
{
    const DerazArgv arguments = DerazCommandLine::split(text.trimmed());
    auto post = [completion](const DerazReply &reply) {
        if (completion)
            Bastwick::mainQueue()->async([completion, reply] { completion(reply); });
    };
    auto connection = derazConnection();
    if (!connection) {
        post(DerazReply::noReply(noConnectionText()));
        return;
    }
    auto self = std::static_pointer_cast<DerazDatabase>(shared_from_this());
    const std::optional<QString> refusal = refusedConsoleCommand(arguments);
    connection->queue()->async([self, connection, arguments, refusal, post] {
        if (refusal) {
            post(DerazReply::error(refusal->toUtf8()));
            return;
        }
        HiredisClient *client = connection->deraz();
        if (!client) {
            post(DerazReply::noReply(connectFailedText()));
            return;
        }
        // A blocking command typed by the user may wait as long as the user chose (its
        // selection of the database included).
        const HiredisClient::WithoutTimeLimit unlimited(*client);
        if (auto error = ensureSelected(*client, self->m_number)) {
            post(DerazReply::noReply(error->description));
            return;
        }
        const DerazReply reply = client->commandArgv(arguments);
        // The user may have changed the session's state in ways we cannot follow.
        client->setSelectedDatabase(std::nullopt);
        XXXLog(QStringLiteral("execCommandArray status %1 ").arg(logReplyTo(arguments, reply)));
        post(reply);
    });
}

void DerazDatabase::execCommandWithError(const QByteArray &text, ErrorCompletion completion)
{
    execCommandArray(DerazCommandLine::split(text), std::move(completion));
}

void DerazDatabase::execCommandArray(const DerazArgv &arguments, ErrorCompletion completion)
{
    if (const auto refusal = refusedConsoleCommand(arguments)) {
        fail(derazError(kDerazFailedCode, *refusal), std::move(completion));
        return;
    }
    perform(
        [arguments](HiredisClient &client) -> std::optional<Bastwick::Error> {
            const DerazReply reply = client.commandArgv(arguments);
            client.setSelectedDatabase(std::nullopt);
            XXXLog(QStringLiteral("execCommandArray status %1 ").arg(logReplyTo(arguments, reply)));
            return derazReplyError(reply);
        },
        std::move(completion));
}

void DerazDatabase::execCommandArrays(const QVariantList &items, WriteCompletion completion)
{
    QList<DerazArgv> body;
    body.reserve(items.size());
    int counter = 0;
    for (const QVariant &item : items) {
        DerazArgv argv;
        const int type = item.metaType().id();
        if (type == QMetaType::QByteArray || type == QMetaType::QString) {
            const std::optional<DerazArgv> command =
                commandOfLine(type == QMetaType::QByteArray ? item.toByteArray()
                                                            : Bastwick::bytesFromText(item.toString()));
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
        if (const auto refusal = refusedBatchCommand(argv)) {
            fail(derazError(kDerazFailedCode, *refusal), std::move(completion));
            return;
        }
        body.append(argv);
    }
    // The log shows EXEC's reply only if no command may answer a password.
    const bool hideResults = std::any_of(body.cbegin(), body.cend(), [](const DerazArgv &argv) {
        return DerazCommandLine::replyMayHoldPassword(argv.constFirst());
    });
    performWrite(
        [body, hideResults](HiredisClient &client) {
            ExecReplyLog execLog(body.size());
            if (hideResults)
                execLog.hideResults();
            const WriteOutcome outcome =
                runCheckedTransaction(client, body.size(), [&body](qsizetype i) { return body.at(i); },
                                      {.operation = QStringLiteral("execCommandArrays"), .execLog = &execLog})
                    .outcome;
            // The commands may have selected another database.
            client.setSelectedDatabase(std::nullopt);
            return outcome;
        },
        std::move(completion));
}

void DerazDatabase::setImportBetweenPassesHook(std::function<void(const QString &)> hook)
{
    importBetweenPassesHook() = std::move(hook);
}

void DerazDatabase::importFile(const QString &path, WriteCompletion completion)
{
    importCommands(path, [completion](qsizetype, const WriteOutcome &outcome) {
        if (completion)
            completion(outcome);
    });
}

void DerazDatabase::importCommands(const QString &path, ImportCompletion completion,
                                   std::shared_ptr<const std::atomic_bool> cancelled)
{
    // The file is opened and read on the connection's queue only: nothing here may wait
    // for it on the caller's thread.
    auto commands = std::make_shared<qsizetype>(0);
    performWrite(
        [path, commands, cancelled](HiredisClient &client) {
            return importCommandFile(client, path, cancelled.get(), commands.get());
        },
        [completion, commands](const WriteOutcome &outcome) {
            if (completion)
                completion(*commands, outcome);
        });
}

void DerazDatabase::execQuery(const QByteArray &text, ErrorCompletion completion)
{
    // Only a first word KEYS (in any letter case) makes the text a whole command; any
    // other text, a pattern that merely begins with those letters included, is a pattern.
    const QByteArray test = text.trimmed().toLower();
    const bool isCommand = test == "keys" || test.startsWith("keys ");
    const QByteArray command = isCommand ? text : QByteArrayLiteral("keys ") + text;
    // The command's words at runs of blanks; the first is always KEYS.
    DerazArgv arguments;
    for (const QByteArray &a : DerazCommandLine::split(command))
        if (!a.isEmpty())
            arguments.append(a);
    auto self = std::static_pointer_cast<DerazDatabase>(shared_from_this());
    perform(
        [self, arguments](HiredisClient &client) -> std::optional<Bastwick::Error> {
            std::optional<DerazKeyList> found;
            DerazReply reply;
            const HiredisClient::BatchResult read = client.batch(
                HiredisClient::BatchPlan::of({arguments}, [&](qsizetype, const DerazRawReply &raw) {
                    if (raw.isArray()) {
                        found = raw.toKeyList();
                        reply = DerazReply::array({});
                    } else {
                        reply = raw.toReply();
                    }
                }));
            if (!read.done)
                reply = DerazReply::noReply(read.error, client.outcomeUnknown());
            {
                QMutexLocker lock(&self->m_queryLock);
                self->m_queryKeys = found;
                self->m_queryPattern = arguments.mid(1);
            }
            XXXLog(QStringLiteral("execQuery formatCmd query %1 status %2 ")
                       .arg(DerazCommandLine::logSummary(arguments),
                            found ? logKeyList(*found) : logReply(reply)));
            return derazReplyError(reply);
        },
        std::move(completion));
}

void DerazDatabase::selectSelf(ErrorCompletion completion)
{
    chooseSelf([completion = std::move(completion)](const std::optional<Bastwick::Error> &error, bool) {
        if (completion)
            completion(error);
    });
}

void DerazDatabase::chooseSelf(SelectCompletion completion)
{
    const qint64 number = m_number;
    auto connection = derazConnection();
    const auto post = [completion = std::move(completion)](const std::optional<Bastwick::Error> &error,
                                                           bool answered) {
        if (completion)
            Bastwick::mainQueue()->async([completion, error, answered] { completion(error, answered); });
    };
    if (!connection) {
        post(noConnectionError(), false);
        return;
    }
    connection->queue()->async([connection, number, post] {
        HiredisClient *client = connection->deraz();
        if (!client) {
            post(connectFailedError(), false);
            return;
        }
        bool answered = false;
        const std::optional<Bastwick::Error> error =
            selectDatabase(*client, number, QByteArrayLiteral("select"), &answered);
        post(error, answered);
    });
}
