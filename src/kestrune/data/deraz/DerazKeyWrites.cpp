/*
 * Turns the records of an add into the commands that save them and the keys those commands write,
 * without sending anything. addWrites picks the builder for the type code: string rows go straight
 * to set or setex, and the other four types pass through typedBody with a per-type command
 * builder. KeyWrites gathers the commands and lists each written key once, in the order it was
 * first written. The ttlRefusal overloads check times to live against kLongestTtl before anything
 * is built or sent.
 */
#include "kestrune/data/deraz/DerazKeyWrites.h"

#include "kestrune/data/deraz/DerazTextsAndLimits.h"
#include "kestrune/data/records/CellText.h"
#include "kestrune/data/records/DerazKV.h"
#include "kestrune/data/records/DerazType.h"
#include "kestrune/data/records/DerazUnit.h"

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
        // EXPIRE is appended only after a command that was kept. With ttl 60 and hash records A
        // (with pairs) and B (empty), the body is hmset A, EXPIRE A 60, and B sends nothing at
        // all.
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
        // A pair whose field or value is null is left out, but the record itself still yields a
        // command as long as its own list of pairs is not empty.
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
        // The values are appended as they are, with no check for null elements.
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
            // zadd takes the score before the member, so each row adds its score as text followed
            // by its member bytes.
            argv.append(DerazUnit::scoreText(pair.score()));
            argv.append(pair.value());
        }
        return argv;
    };
}

} // namespace

void KeyWrites::append(const DerazArgv &command)
{
    body.append(command);
    // The command needs at least two words. Because m_seen removes repeats, hmset k followed by
    // EXPIRE k adds k to keys only once.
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
        // Set records are also read as list records here, through the list type code, so rpush and
        // sadd share one builder.
        record.setKey(keyOfRecord(v, DerazKeyTypeList));
        record.setValues(elementsOfRecord(v));
        list.append(record);
    }
    return list;
}

KeyWrites stringWrites(const QList<DerazKV> &records)
{
    KeyWrites writes;
    for (const DerazKV &kv : records) {
        // Each string row uses its own time to live, and the batch ttl plays no part. A row with
        // ttl 30 gives setex k 30 v, while a row with ttl 0 or below gives set k v.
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
        // A type code outside the five gives nothing, and the caller reports it with
        // unknownTypeError.
        return std::nullopt;
    }
}

Bastwick::Error unknownTypeError(int type)
{
    return derazError(kDerazFailedCode, QStringLiteral("Unknown key type %1: nothing was saved.").arg(type));
}

std::optional<Bastwick::Error> ttlRefusal(qint64 ttl)
{
    // A ttl equal to kLongestTtl passes, and so does 0 or a negative value, since those set no
    // expiry.
    if (ttl <= kLongestTtl)
        return std::nullopt;
    return derazError(kDerazFailedCode,
                      databaseText("The time to live %1 is longer than the server can keep (%2 seconds "
                                   "at most); nothing was saved.")
                          .arg(QString::number(ttl), QLocale().toString(kLongestTtl)));
}

std::optional<Bastwick::Error> ttlRefusal(const QList<DerazKV> &rows)
{
    // The first row found over the limit is the refusal that is returned.
    for (const DerazKV &row : rows)
        if (auto refused = ttlRefusal(row.ttl()))
            return refused;
    return std::nullopt;
}

std::optional<Bastwick::Error> ttlRefusal(const QVariantList &records, int type, qint64 ttl)
{
    // For strings only the rows' own times to live are checked, and the batch ttl is ignored.
    return type == DerazKeyTypeString ? ttlRefusal(recordsOf<DerazKV>(records)) : ttlRefusal(ttl);
}

QString saveChangedReason()
{
    return databaseText("A key of this save changed on the server while it was being saved; nothing was "
                        "saved.");
}

} // namespace Kestrune
