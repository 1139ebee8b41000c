#include "kestrune/data/deraz/DerazKeyWrites.h"

#include "kestrune/data/deraz/DerazDatabase.h"
#include "kestrune/data/deraz/DerazKeyUpdate.h"
#include "kestrune/data/deraz/DerazTransactions.h"
#include "kestrune/data/records/CellText.h"
#include "kestrune/data/records/DerazType.h"

#include <QtCore/QLocale>

#include <functional>

namespace Kestrune {

namespace {

// One record's write command, or nothing when the record has nothing to write.
template <typename Record> using WriteCommand = std::function<std::optional<DerazArgv>(const Record &record)>;

// The body of a batch of one type: per record its write command and, with an expiry,
// EXPIRE. A record with nothing to write is skipped.
template <typename Record>
KeyWrites typedBody(const QList<Record> &records, qint64 ttl, const WriteCommand<Record> &write)
{
    KeyWrites writes;
    for (const Record &record : records) {
        const std::optional<DerazArgv> argv = write(record);
        if (!argv)
            continue;
        writes.append(*argv);
        if (hasExpiry(ttl))
            writes.append({QByteArrayLiteral("EXPIRE"), record.key(), QByteArray::number(ttl)});
    }
    return writes;
}

WriteCommand<DerazHashKV> hmsetCommand()
{
    return [](const DerazHashKV &kv) -> std::optional<DerazArgv> {
        if (kv.pairs().isEmpty() || kv.key().isNull())
            return std::nullopt;
        DerazArgv argv{QByteArrayLiteral("hmset"), kv.key()};
        for (const DerazKV &pair : kv.pairs()) {
            if (pair.key().isNull() || pair.value().isNull())
                continue;
            argv.append(pair.key());
            argv.append(pair.value());
        }
        return argv;
    };
}

// "rpush" or "sadd" with every element of the record.
WriteCommand<DerazListKV> elementsCommand(const QByteArray &word)
{
    return [word](const DerazListKV &kv) -> std::optional<DerazArgv> {
        if (kv.values().isEmpty() || kv.key().isNull())
            return std::nullopt;
        DerazArgv argv{word, kv.key()};
        argv.append(kv.values());
        return argv;
    };
}

WriteCommand<DerazZSetKV> zaddCommand()
{
    return [](const DerazZSetKV &kv) -> std::optional<DerazArgv> {
        if (kv.pairs().isEmpty() || kv.key().isNull())
            return std::nullopt;
        DerazArgv argv{QByteArrayLiteral("zadd"), kv.key()};
        for (const DerazKV &pair : kv.pairs()) {
            if (pair.value().isNull())
                continue;
            argv.append(DerazUnit::scoreText(pair.score()));
            argv.append(pair.value());
        }
        return argv;
    };
}

// A type the server named, as a refusal says it: "a string", "a sorted set".
QString typeNoun(const QByteArray &type)
{
    switch (DerazTypeCodeFromReply(type)) {
    case DerazKeyTypeString:
        return DerazDatabase::tr("a string");
    case DerazKeyTypeHash:
        return DerazDatabase::tr("a hash");
    case DerazKeyTypeList:
        return DerazDatabase::tr("a list");
    case DerazKeyTypeSet:
        return DerazDatabase::tr("a set");
    case DerazKeyTypeZSet:
        return DerazDatabase::tr("a sorted set");
    default:
        return DerazDatabase::tr("a value of type %1").arg(displayText(type));
    }
}

// The refusal of a save that would write to a key holding another type.
QString otherTypeRefusal(const QByteArray &key, const QByteArray &type)
{
    return DerazDatabase::tr("The key %1 holds %2; nothing was saved.").arg(displayText(key), typeNoun(type));
}

// The text of a TYPE answer, or nothing when the answer is no text.
std::optional<QByteArray> typeName(const DerazRawReply &reply)
{
    const DerazReply::Kind kind = reply.kind();
    if (kind == DerazReply::Kind::Status || kind == DerazReply::Kind::String)
        return reply.toText();
    return std::nullopt;
}

} // namespace

void KeyWrites::append(const DerazArgv &command)
{
    body.append(command);
    const QByteArray &key = command.at(1);
    if (!m_seen.contains(key)) {
        m_seen.insert(key);
        keys.append(key);
    }
}

QList<DerazListKV> elementRecordsOf(const QVariantList &records)
{
    QList<DerazListKV> list;
    list.reserve(records.size());
    for (const QVariant &v : records) {
        DerazListKV record;
        record.setKey(DerazKeyUpdate::keyOfRecord(v, DerazKeyTypeList));
        record.setValues(DerazKeyUpdate::elementsOfRecord(v));
        list.append(record);
    }
    return list;
}

KeyWrites stringWrites(const QList<DerazKV> &records)
{
    KeyWrites writes;
    for (const DerazKV &kv : records) {
        if (hasExpiry(kv.ttl()))
            writes.append({QByteArrayLiteral("setex"), kv.key(), QByteArray::number(kv.ttl()), kv.value()});
        else
            writes.append({QByteArrayLiteral("set"), kv.key(), kv.value()});
    }
    return writes;
}

KeyWrites hashWrites(const QList<DerazHashKV> &records, qint64 ttl)
{
    return typedBody(records, ttl, hmsetCommand());
}

KeyWrites elementWrites(const QList<DerazListKV> &records, qint64 ttl, const QByteArray &word)
{
    return typedBody(records, ttl, elementsCommand(word));
}

KeyWrites zsetWrites(const QList<DerazZSetKV> &records, qint64 ttl)
{
    return typedBody(records, ttl, zaddCommand());
}

std::optional<KeyWrites> addWrites(const QVariantList &records, int type, qint64 ttl)
{
    switch (type) {
    case DerazKeyTypeString:
        return stringWrites(recordsOf<DerazKV>(records));
    case DerazKeyTypeHash:
        return hashWrites(recordsOf<DerazHashKV>(records), ttl);
    case DerazKeyTypeList:
        return elementWrites(elementRecordsOf(records), ttl, QByteArrayLiteral("rpush"));
    case DerazKeyTypeSet:
        return elementWrites(elementRecordsOf(records), ttl, QByteArrayLiteral("sadd"));
    case DerazKeyTypeZSet:
        return zsetWrites(recordsOf<DerazZSetKV>(records), ttl);
    default:
        return std::nullopt;
    }
}

Bastwick::Error unknownTypeError(int type)
{
    return derazError(kDerazFailedCode, QStringLiteral("Unknown key type %1: nothing was saved.").arg(type));
}

std::optional<Bastwick::Error> ttlRefusal(qint64 ttl)
{
    if (ttl <= DerazDatabase::kMaxTimeToLive)
        return std::nullopt;
    return derazError(kDerazFailedCode,
                      DerazDatabase::tr("The time to live %1 is longer than the server can keep (%2 seconds "
                                        "at most); nothing was saved.")
                          .arg(QString::number(ttl), QLocale().toString(DerazDatabase::kMaxTimeToLive)));
}

std::optional<Bastwick::Error> ttlRefusal(const QList<DerazKV> &rows)
{
    for (const DerazKV &row : rows)
        if (auto refused = ttlRefusal(row.ttl()))
            return refused;
    return std::nullopt;
}

std::optional<Bastwick::Error> ttlRefusal(const QVariantList &records, int type, qint64 ttl)
{
    return type == DerazKeyTypeString ? ttlRefusal(recordsOf<DerazKV>(records)) : ttlRefusal(ttl);
}

QString saveChangedReason()
{
    return DerazDatabase::tr("A key of this save changed on the server while it was being saved; nothing was "
                             "saved.");
}

namespace {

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
    const QString nothingDone =
        write.nothingDone.isEmpty() ? DerazDatabase::tr("nothing was saved") : write.nothingDone;
    if (write.written.isEmpty() && write.watchedToo.isEmpty())
        return runCheckedTransaction(client, write.body.size(), commandAt, {.operation = write.operation})
            .outcome;
    DerazArgv watch{QByteArrayLiteral("WATCH")};
    watch.append(write.written);
    watch.append(write.watchedToo);
    QList<DerazArgv> commands{watch};
    for (const QByteArray &key : write.written)
        commands.append({QByteArrayLiteral("TYPE"), key});
    commands.append(write.reads);
    const qsizetype firstRead = 1 + write.written.size();
    // The first reason not to send the body, in the order the answers come.
    std::optional<WriteOutcome> stop;
    const HiredisClient::BatchResult sent =
        client.batch(HiredisClient::BatchPlan::of(commands, [&](qsizetype index, const DerazRawReply &reply) {
            if (index >= firstRead) {
                if (write.readAnswer)
                    write.readAnswer(index - firstRead, reply);
                return;
            }
            if (stop)
                return;
            if (index == 0) {
                if (!(reply.kind() == DerazReply::Kind::Status && reply.toText() == "OK"))
                    stop = WriteOutcome::ofReply(reply.toReply());
                return;
            }
            // A TYPE refused (no permission for it, say) tells nothing of the key: the
            // reason is the server's.
            const std::optional<QByteArray> named = typeName(reply);
            if (!named)
                stop = WriteOutcome::refused(
                    reply.isError()
                        ? QString::fromUtf8(reply.text())
                        : QStringLiteral("unexpected reply to TYPE: %1").arg(logReply(reply.toReply())));
            else if (*named != "none" && DerazTypeCodeFromReply(*named) != write.type)
                stop = WriteOutcome::refused(otherTypeRefusal(write.written.at(index - 1), *named));
        }));
    const bool answered = sent.done;
    const QString &ioError = sent.error;
    // The WATCH lives in this session only: whatever follows goes out on it or not at all.
    const HiredisClient::OnSession onWatchedSession(client, client.session());
    if (!answered)
        return stoppedBeforeSending(WriteOutcome::noReply(ioError, client.outcomeUnknown()), nothingDone);
    if (!stop && write.judgeReads)
        stop = write.judgeReads();
    if (stop) {
        client.commandArgv({QByteArrayLiteral("UNWATCH")});
        return stoppedBeforeSending(*stop, nothingDone);
    }
    return runCheckedTransaction(client, write.body.size(), commandAt,
                                 {.operation = write.operation, .changedReason = write.changedReason})
        .outcome;
}

} // namespace Kestrune
