/*
 * Provides the client's public entry points on top of the batch engine: factories that connect and
 * can also SELECT a database, single commands and pipelines that all go through one batch call,
 * and an append-then-collect pair. appendCommandArgv queues argument vectors and raises the
 * pending count. getReply then flushes the output buffer and reads exactly that many replies, so
 * appends must come before the collect. Lists of QVariant arguments become byte vectors through
 * one shared converter that refuses unsupported element types. Two lookups return the first
 * bundled resource with a given suffix.
 */
#include "kestrune/data/deraz/HiredisClient.h"

#include <bastwick/ByteText.h>
#include <bastwick/platform/Clock.h>

#include <hiredis/hiredis.h>

#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>

#include <cerrno>

namespace {

// One argument of an argument vector, or nothing for an element of another kind.
std::optional<QByteArray> argumentBytes(const QVariant &value)
{
    // Signed kinds widen to qlonglong and unsigned ones to qulonglong, so no value changes sign on
    // the way to its decimal text. A null QVariant or a container falls to the default branch.
    switch (value.metaType().id()) {
    case QMetaType::QByteArray:
        return value.toByteArray();
    case QMetaType::QString:
        return Bastwick::bytesFromText(value.toString());
    case QMetaType::Bool:
        return QByteArray(value.toBool() ? "1" : "0");
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
        return QByteArray::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return QByteArray::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // The shortest form that reads back to the same double, so 0.1 is sent as "0.1", not as a
        // rounded 17-digit text.
        return QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return std::nullopt;
    }
}

// argumentBytes, with the reason in error when the value cannot be sent.
std::optional<QByteArray> sendableBytes(const QVariant &value, QString *error)
{
    std::optional<QByteArray> bytes = argumentBytes(value);
    if (!bytes && error)
        *error = QStringLiteral("an argument of type %1 cannot be sent")
                     .arg(QString::fromLatin1(value.typeName()));
    return bytes;
}

std::optional<QString> resourceOfType(const QString &suffix)
{
    // Scans the whole resource tree under this prefix, subdirectories included, and stops at the
    // first file whose suffix matches exactly.
    QDirIterator it(QStringLiteral(":/kestrune/data"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).suffix() == suffix)
            return path;
    }
    return std::nullopt;
}

} // namespace

std::unique_ptr<HiredisClient> HiredisClient::deraz(const QString &host, int port, const QByteArray &password,
                                                    QString *error)
{
    auto client = std::make_unique<HiredisClient>();
    client->setPassword(password);
    // A failed connect leaves its reason in lastError(), which is copied out before the client is
    // destroyed.
    if (!client->connect(host, port)) {
        if (error)
            *error = client->lastError();
        return nullptr;
    }
    return client;
}

std::unique_ptr<HiredisClient> HiredisClient::deraz()
{
    return deraz(QStringLiteral("127.0.0.1"), 6379);
}

std::unique_ptr<HiredisClient> HiredisClient::derazDb(const QString &host, int port, qint64 database,
                                                      const QByteArray &password)
{
    auto client = deraz(host, port, password);
    if (!client)
        return client;
    // The reply is not reported; only an OK makes the number the tracked database.
    const DerazReply reply = client->commandArgv({QByteArrayLiteral("SELECT"), QByteArray::number(database)});
    // Any other reply, including a refusal, leaves the tracked database unset, so a later
    // reconnect does not reselect it.
    if (reply.isOK())
        client->setSelectedDatabase(database);
    return client;
}

std::optional<DerazArgv> HiredisClient::cVectorFromArray(const QVariantList &arguments, QString *error)
{
    DerazArgv out;
    out.reserve(arguments.size());
    for (const QVariant &value : arguments) {
        const std::optional<QByteArray> bytes = sendableBytes(value, error);
        // The first unsendable element ends the conversion, and no partial vector is returned.
        if (!bytes)
            return std::nullopt;
        out.append(*bytes);
    }
    return out;
}

std::optional<DerazArgv> HiredisClient::cVectorFromArray2(const QVariantList &arguments, QString *error)
{
    DerazArgv out(arguments.size());
    for (const QVariant &value : arguments) {
        const std::optional<QByteArray> bytes = sendableBytes(value, error);
        if (!bytes)
            return std::nullopt;
        out[arguments.indexOf(value)] = *bytes;
    }
    return out;
}

std::optional<QString> HiredisClient::rb()
{
    return resourceOfType(QStringLiteral("rb"));
}

std::optional<QString> HiredisClient::nu()
{
    return resourceOfType(QStringLiteral("nu"));
}

bool HiredisClient::appendCommandArgv(const DerazArgv &argv)
{
    if (argv.isEmpty()) {
        m_lastError = emptyCommandText();
        return false;
    }
    // The health check runs once, before the first command of a batch: a reconnect
    // between two appended commands would lose the ones before it.
    if (pendingReplies() == 0 && !connectIfNeeded())
        return false;
    // When replies are still pending the connect step is skipped, so the context may have been
    // freed by an earlier failed read and must be checked here.
    if (!m_context) {
        m_lastError = QStringLiteral("not connected");
        return false;
    }
    if (!append(argv)) {
        m_lastError = atServer(contextError());
        return false;
    }
    return true;
}

DerazReply HiredisClient::getReply()
{
    // Counts this collection as a batch for the idle test and clears the outcome-unknown flag
    // before any read.
    noteBatchTime();
    clearOutcomeUnknown();
    if (!m_context)
        return notConnected();
    void *raw = nullptr;
    // A reply the reader already parsed from an earlier read is returned alone, without writing or
    // reading the socket.
    if (redisGetReplyFromReader(m_context, &raw) != REDIS_OK) {
        m_lastError = atServer(contextError());
        forgetPending();
        return unanswered();
    }
    if (raw) {
        replyTaken();
        DerazReply reply = DerazRawReply::ofReaderObject(raw).toReply();
        DerazRawReply::release(raw);
        return reply;
    }
    int done = 0;
    do {
        errno = 0;
        // Loops until hiredis reports the whole output buffer as written. errno is cleared first,
        // so readFailed can see whether the failure was a timeout.
        if (redisBufferWrite(m_context, &done) != REDIS_OK) {
            readFailed(errno);
            forgetPending();
            return unanswered();
        }
    } while (!done);
    // A blocking context would wait for ever for a reply nobody asked for: read exactly
    // the replies of the commands appended.
    const qsizetype due = pendingReplies();
    QList<DerazReply> collected;
    collected.reserve(due);
    for (qsizetype i = 0; i < due; ++i) {
        if (!readReply(&raw)) {
            // With no reply read, the single no-reply answer takes the error that readReply just
            // recorded.
            if (collected.isEmpty())
                return unanswered();
            // Pads the array to the count that was due, so element i still belongs to command i.
            // For example, with 3 due and a failure on the second read, the result is one reply
            // followed by two no-reply entries.
            while (collected.size() < due)
                collected.append(unanswered());
            break;
        }
        collected.append(DerazRawReply::ofReaderObject(raw).toReply());
        DerazRawReply::release(raw);
    }
    if (collected.isEmpty())
        return DerazReply::noReply(QStringLiteral("no reply due"));
    if (collected.size() == 1)
        return collected.constFirst();
    return DerazReply::array(std::move(collected));
}

DerazArgv HiredisClient::splitAtBlanks(const QByteArray &text)
{
    DerazArgv out;
    qsizetype start = -1;
    // Runs one step past the end, so a final argument without a trailing blank is still emitted.
    // For example, "GET  k" gives "GET" and "k", and empty or all-blank text gives an empty
    // vector.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool blank = i == text.size() || text.at(i) == ' ';
        if (blank) {
            if (start >= 0)
                out.append(text.mid(start, i - start));
            start = -1;
        } else if (start < 0) {
            start = i;
        }
    }
    return out;
}

DerazReply HiredisClient::command(const QByteArray &text)
{
    return commandArgv(splitAtBlanks(text));
}

DerazReply HiredisClient::commandArgv(const DerazArgv &argv)
{
    // An empty one fails as one in any list of commands does, before anything is sent.
    return pipeline({argv}).constFirst();
}

QList<DerazReply> HiredisClient::pipeline(const QList<DerazArgv> &commands)
{
    QList<DerazReply> out;
    out.reserve(commands.size());
    // The callback receives each reply the engine reads, in command order, and appends it.
    const BatchResult result = batch(BatchPlan::of(
        commands, [&out](qsizetype, const DerazRawReply &reply) { out.append(reply.toReply()); }));
    // Ensures exactly one entry per command, filling the rest with the batch's no-reply, so
    // callers such as commandArgv can always take the first entry.
    while (out.size() < commands.size())
        out.append(result.noReply());
    return out;
}
