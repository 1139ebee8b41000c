#pragma once

#include "kestrune/data/deraz/HiredisClient.h"
#include "kestrune/data/deraz/WriteOutcome.h"
#include "kestrune/data/records/DerazCommandLine.h"

#include <bastwick/platform/Error.h>

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <optional>

// The import of a command file, and the checks a command line of a batch or a file goes
// through before anything is sent.
namespace Kestrune {

// Items of a command batch after which every item is logged.
constexpr int kBatchLogAfter = 3654;

// The text of one line of a batch or an import file, trimmed, or nothing for a line that
// is blank or a single character once trimmed.
std::optional<QByteArrayView> commandText(QByteArrayView line);

// A command that changes or ends the connection's session (see the source), by its name
// and the word after it: its name as the user would write it, or nothing.
std::optional<QByteArray> sessionCommand(QByteArrayView name, QByteArrayView second);

template <typename Arguments> std::optional<QByteArray> sessionCommandOf(const Arguments &arguments)
{
    if (arguments.empty())
        return std::nullopt;
    return sessionCommand(arguments[0],
                          arguments.size() > 1 ? QByteArrayView(arguments[1]) : QByteArrayView());
}

// Why a command cannot go into a batch (the batch runs as one transaction of its own on
// the shared connection), or nothing.
template <typename Arguments> std::optional<QString> refusedInBatch(const Arguments &arguments)
{
    const std::optional<QByteArray> name = sessionCommandOf(arguments);
    if (!name)
        return std::nullopt;
    return QStringLiteral(
               "%1 cannot be run inside the transaction that wraps the commands; nothing was sent.")
        .arg(QString::fromLatin1(*name));
}

bool logsBatchCommands();
void logBatchCommand(qsizetype index, const DerazArgv &argv);

// Called between the import's two passes over its file (tests change the file there).
std::function<void(const QString &)> &importBetweenPassesHook();

// Imports the command file at path on the client, every command in one transaction;
// commands receives how many the file holds once it was counted. A cancellation seen
// before the EXEC is made stops it with nothing applied.
WriteOutcome importCommandFile(HiredisClient &client, const QString &path, const std::atomic_bool *cancelled,
                               qsizetype *commands);

} // namespace Kestrune
