#include "kestrune/data/deraz/DerazDatabase.h"

#include "kestrune/data/deraz/CommandFileImport.h"
#include "kestrune/data/deraz/DerazConnection.h"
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

// The value a list element is overwritten with just before it is removed: random bytes
// made for each removal, so no element the list already holds can be equal to it and
// only the overwritten element is removed.
QByteArray listDeleteMarker()
{
    constexpr qsizetype kWords = 8;
    quint32 words[kWords];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char *>(words), qsizetype(sizeof(words)));
}

// The type code of a TYPE answer's text, compared in place, or -1.
int typeCodeOfView(QByteArrayView text)
{
    static constexpr QByteArrayView names[] = {"string", "hash", "list", "set", "zset"};
    for (int i = 0; i < 5; ++i)
        if (text == names[i])
            return i;
    return -1;
}

// The text of a TYPE reply, or nothing when the reply is no text.
std::optional<QByteArray> typeText(const DerazReply &reply)
{
    if (reply.isStatus() || reply.kind() == DerazReply::Kind::String)
        return reply.text();
    return std::nullopt;
}

std::optional<QByteArray> typeText(const DerazRawReply &reply)
{
    const DerazReply::Kind kind = reply.kind();
    if (kind == DerazReply::Kind::Status || kind == DerazReply::Kind::String)
        return reply.toText();
    return std::nullopt;
}

// The type code of a TYPE reply, or -1.
template <typename Reply> int typeCode(const Reply &reply)
{
    const std::optional<QByteArray> text = typeText(reply);
    return text ? typeCodeOfView(*text) : -1;
}

// The type a TYPE reply names for a key a read passes over: nothing for a key that is
// gone ("none"), empty for an answer that names no type.
template <typename Reply> std::optional<QByteArray> otherTypeName(const Reply &reply)
{
    const std::optional<QByteArray> text = typeText(reply);
    if (text && *text == "none")
        return std::nullopt;
    return text.value_or(QByteArray());
}

// The error of a key held as none of the five types, naming the type the server gave.
Bastwick::Error otherTypeError(const QByteArray &type)
{
    const QString name = type.isEmpty() ? QStringLiteral("unknown") : Bastwick::logText(type, 64);
    return derazError(kDerazFailedCode,
                      QStringLiteral("This key is of type %1, which cannot be shown or edited here: "
                                     "only strings, hashes, lists, sets and sorted sets can.")
                          .arg(name));
}

// The command that reads the value of a key of each type: its name, then the key, then
// the words after it.
struct ValueRead
{
    QByteArrayView name;
    std::array<QByteArrayView, 3> after;
    size_t afterCount;
};
constexpr ValueRead kValueReads[] = {
    {"GET", {}, 0},
    {"HGETALL", {}, 0},
    {"LRANGE", {"0", "-1"}, 2},
    {"SMEMBERS", {}, 0},
    {"ZREVRANGE", {"0", "-1", "WITHSCORES"}, 3},
};

// That command for the page reads, made once per type (null for no type).
const HiredisClient::KeyCommand *valueKeyCommand(int type)
{
    static const std::vector<HiredisClient::KeyCommand> commands = [] {
        std::vector<HiredisClient::KeyCommand> made;
        for (const ValueRead &read : kValueReads)
            made.emplace_back(read.name, std::span(read.after).first(read.afterCount));
        return made;
    }();
    return type >= 0 && size_t(type) < commands.size() ? &commands[size_t(type)] : nullptr;
}

// The same as an argument vector (empty for no type).
DerazArgv valueCommand(int type, const QByteArray &key)
{
    if (type < 0 || size_t(type) >= std::size(kValueReads))
        return {};
    const ValueRead &read = kValueReads[type];
    DerazArgv argv{read.name.toByteArray(), key};
    for (size_t i = 0; i < read.afterCount; ++i)
        argv.append(read.after[i].toByteArray());
    return argv;
}

// A value reply that fits a string record: bulk text only.
std::optional<QByteArray> textValue(const DerazRawReply &reply)
{
    if (reply.kind() == DerazReply::Kind::String)
        return reply.toText();
    return std::nullopt;
}

// A value reply that fits the other records: an array of texts.
std::optional<QByteArrayList> listValue(const DerazRawReply &reply)
{
    if (!reply.isArray())
        return std::nullopt;
    const qsizetype n = reply.size();
    QByteArrayList out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const DerazRawReply e = reply.at(i);
        if (!e.isText())
            return std::nullopt;
        out.append(e.toText());
    }
    return out;
}

// Fills the record from the answer of its type's read command: the text of a string, the
// element texts of the other types (nothing: the answer was not of that shape).
void fillUnit(DerazUnit &unit, const std::optional<QByteArray> &text,
              const std::optional<QByteArrayList> &list)
{
    switch (unit.type()) {
    case 0:
        unit.updateStringValues(text);
        break;
    case 1:
        unit.updateHashValues(list);
        break;
    case 2:
        unit.updateListValues(list);
        break;
    case 3:
        unit.updateSetValues(list);
        break;
    case 4:
        unit.updateZSetValues(list);
        break;
    }
}

// Fills the record from the raw reply of its type's read command, copying each element's
// bytes once (a page may hold values of millions of elements).
void updateUnit(DerazUnit &unit, const DerazRawReply &reply)
{
    if (unit.type() == 0)
        fillUnit(unit, textValue(reply), std::nullopt);
    else
        fillUnit(unit, std::nullopt, listValue(reply));
}

// The answers to TYPE (the first half) and ttl (the second) of a page's keys.
class TypesAndTtls : public ExecResults
{
public:
    explicit TypesAndTtls(qsizetype keys)
        : ExecResults(2 * keys)
        , m_keys(keys)
        , m_types(size_t(keys), -1)
        , m_ttls(size_t(keys), 0)
    {
    }

    // The type code of key i, or -1 when it has none (gone) or the answer was no type.
    int type(qsizetype i) const { return m_types[size_t(i)]; }
    // The type the server named for key i when it is none of the five (empty where the
    // answer named none); nothing for a key of the five types or one that is gone.
    std::optional<QByteArray> otherType(qsizetype i) const
    {
        const auto it = m_otherTypes.constFind(i);
        return it == m_otherTypes.cend() ? std::nullopt : std::optional(*it);
    }
    qint64 ttl(qsizetype i) const { return m_ttls[size_t(i)]; }
    // The first key with a type whose ttl answer was no integer (-1: none), and that answer
    // (an array with the texts and numbers of its own elements).
    qsizetype badTtl() const { return m_badTtl; }
    DerazReply badTtlReply() const
    {
        return m_badTtlAnswer.kind() == DerazReply::Kind::Array ? DerazReply::array(m_badTtlElements)
                                                                : m_badTtlAnswer;
    }

protected:
    void take(const DerazReplyElement &e) override
    {
        if (e.depth == 1 && e.index < m_keys) {
            const bool isText = e.kind == DerazReply::Kind::Status || e.kind == DerazReply::Kind::String;
            const int type = isText ? typeCodeOfView(e.text) : -1;
            m_types[size_t(e.index)] = type;
            // A key held as another type: its name, empty where the answer named none; a
            // key that is gone ("none") is no such key.
            if (type < 0 && !(isText && e.text == "none"))
                m_otherTypes.insert(e.index, isText ? e.text.toByteArray() : QByteArray());
            return;
        }
        const qsizetype key = e.top - m_keys;
        if (key < 0 || key >= m_keys)
            return;
        if (e.depth == 1) {
            if (e.kind == DerazReply::Kind::Integer)
                m_ttls[size_t(key)] = e.integer;
            else if (m_badTtl < 0 && m_types[size_t(key)] >= 0) {
                m_badTtl = key;
                m_badTtlAnswer = replyOf(e);
            }
        } else if (e.depth == 2 && key == m_badTtl) {
            m_badTtlElements.append(replyOf(e));
        }
    }

private:
    static DerazReply replyOf(const DerazReplyElement &e)
    {
        switch (e.kind) {
        case DerazReply::Kind::String:
            return DerazReply::string(e.text.toByteArray());
        case DerazReply::Kind::Status:
            return DerazReply::status(e.text.toByteArray());
        case DerazReply::Kind::Error:
            return DerazReply::error(e.text.toByteArray());
        case DerazReply::Kind::Integer:
            return DerazReply::integer(e.integer);
        case DerazReply::Kind::Nil:
            return DerazReply::nil();
        case DerazReply::Kind::Array:
            return DerazReply::array({});
        default:
            return DerazReply();
        }
    }

    const qsizetype m_keys;
    std::vector<int> m_types;
    QHash<qsizetype, QByteArray> m_otherTypes;
    std::vector<qint64> m_ttls;
    qsizetype m_badTtl = -1;
    DerazReply m_badTtlAnswer;
    QList<DerazReply> m_badTtlElements;
};

// The values of a page's records, each from the answer of its type's read command: the
// bytes of a string, the elements of a list or set, the rows of a hash or sorted set
// (nothing when an element is not a text). The records' containers are made as the
// elements arrive, their bytes cut from the page's shared blocks, and a sorted set's
// scores read from the reply's bytes.
class PageValues : public ExecResults
{
public:
    explicit PageValues(QList<DerazUnit> &units)
        : ExecResults(units.size())
        , m_units(units)
        , m_values(size_t(units.size()))
    {
    }

    // Fills every record from its answer.
    void fill()
    {
        for (qsizetype j = 0; j < m_units.size(); ++j) {
            DerazUnit &unit = m_units[j];
            Value &value = m_values[size_t(j)];
            switch (unit.type()) {
            case DerazKeyTypeString:
                unit.updateStringValues(value.text);
                break;
            case DerazKeyTypeList:
                unit.updateListValues(value.elements);
                break;
            case DerazKeyTypeSet:
                unit.updateSetValues(value.elements);
                break;
            case DerazKeyTypeZSet:
                // A member without a following score gets 0.
                if (value.rows && value.pairOpen)
                    value.rows->append(zsetRow(value.first, 0.0));
                unit.updateRows(value.rows);
                break;
            case DerazKeyTypeHash:
                // A trailing field without a value is dropped.
                unit.updateRows(value.rows);
                break;
            }
        }
    }

protected:
    void take(const DerazReplyElement &e) override
    {
        const qsizetype j = e.top;
        if (j < 0 || j >= m_units.size())
            return;
        const int type = m_units.at(j).type();
        Value &value = m_values[size_t(j)];
        const bool rows = type == DerazKeyTypeHash || type == DerazKeyTypeZSet;
        if (e.depth == 1) {
            if (type == DerazKeyTypeString) {
                if (e.kind == DerazReply::Kind::String)
                    value.text = m_bytes.copy(e.text);
            } else if (e.kind == DerazReply::Kind::Array) {
                // Room follows the elements that arrive, not the length announced.
                const qsizetype room = qsizetype(qMin<qint64>(e.integer, 1024));
                if (rows)
                    value.rows.emplace().reserve(room / 2);
                else
                    value.elements.emplace().reserve(room);
            }
            return;
        }
        if (e.depth != 2 || !(value.rows || value.elements))
            return;
        if (!e.isText()) {
            value.rows.reset();
            value.elements.reset();
            return;
        }
        if (!rows) {
            value.elements->append(m_bytes.copy(e.text));
        } else if (!value.pairOpen) {
            value.first = m_bytes.copy(e.text);
            value.pairOpen = true;
        } else {
            value.rows->append(type == DerazKeyTypeHash
                                   ? DerazKV(value.first, m_bytes.copy(e.text))
                                   : zsetRow(value.first, DerazUnit::scoreFromText(e.text)));
            value.pairOpen = false;
        }
    }

private:
    struct Value
    {
        std::optional<QByteArray> text;
        std::optional<QByteArrayList> elements;
        std::optional<QList<DerazKV>> rows;
        // The field or member of a row whose second element has not come yet.
        QByteArray first;
        bool pairOpen = false;
    };

    static DerazKV zsetRow(const QByteArray &member, double score)
    {
        DerazKV row;
        row.setValue(member);
        row.setScore(score);
        return row;
    }

    QList<DerazUnit> &m_units;
    std::vector<Value> m_values;
    PageBytes m_bytes;
};

// The first transaction of a page read: the TYPE and ttl of every key, the page's records
// made from the answers (without values) and the keys passed over for their type.
struct TypesRead
{
    TypesRead(const QByteArrayList &keys, bool described, DerazDatabase::TypedPage &page)
        : keys(keys)
        , results(keys.size())
    {
        const qsizetype n = keys.size();
        transaction.count = 2 * n;
        transaction.body = [this, n](qsizetype i, std::string &bytes) {
            static const HiredisClient::KeyCommand type("TYPE");
            static const HiredisClient::KeyCommand ttl("ttl");
            (i < n ? type : ttl).append(bytes, this->keys.at(i < n ? i : i - n));
        };
        transaction.results = &results;
        transaction.read = [this, n, described, &page]() {
            if (results.badTtl() >= 0)
                return std::optional(derazError(
                    kDerazFailedCode,
                    QStringLiteral("unexpected reply to TTL: %1").arg(logReply(results.badTtlReply()))));
            page.units.reserve(n);
            for (qsizetype i = 0; i < n; ++i) {
                const int type = results.type(i);
                if (type < 0) {
                    if (auto name = results.otherType(i))
                        page.otherTypes.append({this->keys.at(i), *name});
                    continue;
                }
                DerazUnit unit;
                unit.setKey(this->keys.at(i));
                unit.setType(type);
                unit.setTtl(results.ttl(i));
                unit.setDescribesValues(described);
                page.units.append(std::move(unit));
            }
            return std::optional<Bastwick::Error>();
        };
    }
    TypesRead(const TypesRead &) = delete;
    TypesRead &operator=(const TypesRead &) = delete;

    const QByteArrayList keys;
    TypesAndTtls results;
    TransactionRead transaction;
};

// The second transaction of a page read: the value command of every record of page (made
// from the answers of its first), filling the records; with next keys, followed by their
// first transaction (TYPE and ttl), so the server has that work while this side reads the
// values. Stays where it is made while its batch runs.
class ValuesRead
{
public:
    ValuesRead(DerazDatabase::TypedPage &page, const QByteArrayList &nextKeys, bool described,
               bool wrongTypeIsResult)
        : m_next{nextKeys, {}, {}}
        , m_nextTypes(nextKeys, described, m_next)
        , m_values(page.units)
        , m_hasNext(!nextKeys.isEmpty())
        , m_reads{{page.units.size(),
                   [&page](qsizetype i, std::string &bytes) {
                       const DerazUnit &unit = page.units.at(i);
                       if (const auto *command = valueKeyCommand(unit.type()))
                           command->append(bytes, unit.key());
                       else
                           HiredisClient::appendCommandBytes(bytes, {});
                   },
                   &m_values,
                   [this]() {
                       m_values.fill();
                       return std::optional<Bastwick::Error>();
                   },
                   wrongTypeIsResult, std::nullopt},
                  std::move(m_nextTypes.transaction)}
    {
    }
    ValuesRead(const ValuesRead &) = delete;
    ValuesRead &operator=(const ValuesRead &) = delete;

    std::span<TransactionRead> transactions() { return std::span(m_reads, m_hasNext ? 2 : 1); }
    // Once the batch ran: the error of the values, if any.
    const std::optional<Bastwick::Error> &outcome() const { return m_reads[0].outcome; }
    // The next keys' records without values, when their types were read; types that failed
    // to read are read again, with their error, when their page is.
    std::optional<DerazDatabase::TypedPage> takeNext()
    {
        if (!m_hasNext || m_reads[1].outcome)
            return std::nullopt;
        return std::move(m_next);
    }

private:
    DerazDatabase::TypedPage m_next;
    TypesRead m_nextTypes;
    PageValues m_values;
    bool m_hasNext;
    TransactionRead m_reads[2];
};

quint32 random32()
{
    return QRandomGenerator::global()->generate();
}

QByteArray randomNumber(quint32 modulo)
{
    return QByteArray::number(random32() % modulo);
}

void postCompletion(const DerazDatabase::ErrorCompletion &completion,
                    const std::optional<Bastwick::Error> &error)
{
    if (!completion)
        return;
    Bastwick::mainQueue()->async([completion, error] { completion(error); });
}

void postWriteCompletion(const DerazDatabase::WriteCompletion &completion, const WriteOutcome &outcome)
{
    if (completion)
        Bastwick::mainQueue()->async([completion, outcome] { completion(outcome); });
}

void postFailure(const DerazDatabase::Failure &failure, const Bastwick::Error &error)
{
    if (failure)
        Bastwick::mainQueue()->async([failure, error] { failure(error); });
}

// Answers on the main queue: failure with the error when the work failed, else success
// with its value.
template <class Success, class Value>
void postOutcome(const Success &success, const DerazDatabase::Failure &failure, const Value &value,
                 bool failed, const Bastwick::Error &error)
{
    Bastwick::mainQueue()->async([success, failure, value, failed, error] {
        if (failed) {
            if (failure)
                failure(error);
        } else if (success) {
            success(value);
        }
    });
}

QString noConnectionText()
{
    return QStringLiteral("no connection");
}

Bastwick::Error noConnectionError()
{
    return derazError(kDerazFailedCode, noConnectionText());
}

// Sends word (SELECT in either spelling) with the number as its own round trip. Only an
// OK makes the number the tracked database; a lost connection leaves it unknown. Any
// other answer, whatever its kind, is a failed selection of code 1 naming the server,
// which the caller's completion reports (a selection writes no log line). answered, when
// given, tells whether the server answered at all.
std::optional<Bastwick::Error> selectDatabase(HiredisClient &client, qint64 number, const QByteArray &word,
                                              bool *answered = nullptr)
{
    const DerazReply reply = client.commandArgv({word, QByteArray::number(number)});
    if (answered)
        *answered = !reply.isNoReply();
    if (reply.isOK()) {
        client.setSelectedDatabase(number);
        return std::nullopt;
    }
    if (reply.isNoReply())
        client.setSelectedDatabase(std::nullopt);
    // The client's own reasons for no reply name the server already.
    if (reply.isNoReply() && !reply.errorText().isEmpty())
        return derazError(kDerazFailedCode, reply.errorText());
    return derazError(
        kDerazFailedCode,
        client.atServer(reply.isText()
                            ? QString::fromUtf8(reply.text())
                            : QStringLiteral("SELECT %1 answered %2").arg(number).arg(logReply(reply))));
}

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

DerazDatabase::DerazDatabase(std::shared_ptr<DerazConnection> connection, const QString &name,
                             DerazKeyList keys)
    : DBDatabase(std::move(connection), name)
    , m_keys(std::move(keys))
{
    QString digits = name;
    digits.remove(QStringLiteral("DB"));
    m_number = digits.toLongLong();
}

DerazDatabase::~DerazDatabase() = default;

std::shared_ptr<DerazConnection> DerazDatabase::derazConnection() const
{
    return std::dynamic_pointer_cast<DerazConnection>(connection());
}

std::optional<DerazKeyList> DerazDatabase::queryKeys() const
{
    QMutexLocker lock(&m_queryLock);
    return m_queryKeys;
}

DerazArgv DerazDatabase::queryPattern() const
{
    QMutexLocker lock(&m_queryLock);
    return m_queryKeys ? m_queryPattern : DerazArgv();
}

qsizetype DerazDatabase::numberOfQueryKeys() const
{
    QMutexLocker lock(&m_queryLock);
    return m_queryKeys ? m_queryKeys->size() : 0;
}

// Made on first read and kept in the base's fields, so setDbImport/setDbExport replace them.
std::shared_ptr<DBImport> DerazDatabase::dbImport()
{
    QMutexLocker lock(&m_kitLock);
    std::shared_ptr<DBImport> kit = DBDatabase::dbImport();
    if (!kit) {
        kit = std::make_shared<DerazImport>(shared_from_this());
        setDbImport(kit);
    }
    return kit;
}

std::shared_ptr<DBExport> DerazDatabase::dbExport()
{
    QMutexLocker lock(&m_kitLock);
    std::shared_ptr<DBExport> kit = DBDatabase::dbExport();
    if (!kit) {
        kit = std::make_shared<DerazExport>(shared_from_this());
        setDbExport(kit);
    }
    return kit;
}

// --- Frame ------------------------------------------------------------------------------

std::optional<Bastwick::Error> DerazDatabase::ensureSelected(HiredisClient &client)
{
    if (client.selectedDatabase() == m_number)
        return std::nullopt;
    return selectDatabase(client, m_number, QByteArrayLiteral("SELECT"));
}

void DerazDatabase::onSelected(
    std::function<void(HiredisClient *client, const std::optional<Bastwick::Error> &failed)> block,
    const std::function<void(const Bastwick::Error &noConnection)> &unqueued)
{
    auto self = std::static_pointer_cast<DerazDatabase>(shared_from_this());
    auto connection = derazConnection();
    if (!connection) {
        unqueued(noConnectionError());
        return;
    }
    connection->queue()->async([self, connection, block = std::move(block)] {
        HiredisClient *client = connection->deraz();
        if (!client) {
            block(nullptr, derazError(kDerazFailedCode, QStringLiteral("server connect failed!")));
            return;
        }
        if (const std::optional<Bastwick::Error> failed = self->ensureSelected(*client)) {
            block(nullptr, failed);
            return;
        }
        block(client, std::nullopt);
    });
}

void DerazDatabase::perform(Work work, ErrorCompletion completion)
{
    onSelected(
        [work = std::move(work), completion](HiredisClient *client,
                                             const std::optional<Bastwick::Error> &failed) {
            postCompletion(completion, client ? work(*client) : failed);
        },
        [completion](const Bastwick::Error &error) { postCompletion(completion, error); });
}

void DerazDatabase::performWrite(WriteWork work, WriteCompletion completion)
{
    onSelected(
        [work = std::move(work), completion](HiredisClient *client,
                                             const std::optional<Bastwick::Error> &failed) {
            postWriteCompletion(completion, client ? work(*client) : WriteOutcome::refused(*failed));
        },
        [completion](const Bastwick::Error &error) {
            postWriteCompletion(completion, WriteOutcome::refused(error));
        });
}

void DerazDatabase::afterQueuedWork(const Bastwick::Error &refusal, std::function<void()> post)
{
    XXXLogWarning(Bastwick::logText(refusal.description));
    auto connection = derazConnection();
    if (!connection) {
        post();
        return;
    }
    connection->queue()->async(std::move(post));
}

void DerazDatabase::fail(const Bastwick::Error &error, ErrorCompletion completion)
{
    afterQueuedWork(error,
                    [completion = std::move(completion), error] { postCompletion(completion, error); });
}

void DerazDatabase::fail(const Bastwick::Error &error, WriteCompletion completion)
{
    afterQueuedWork(error, [completion = std::move(completion), error] {
        postWriteCompletion(completion, WriteOutcome::refused(error));
    });
}

void DerazDatabase::runOnQueueAndWait(const std::function<void()> &block)
{
    auto connection = derazConnection();
    if (!connection)
        return;
    const auto queue = connection->queue();
    if (Bastwick::SerialQueue::isOnCurrentStack(queue.get()))
        block();
    else
        queue->sync(block);
}

// --- Reading ----------------------------------------------------------------------------

QList<DerazUnit> DerazDatabase::readUnits(HiredisClient &client, const QByteArrayList &keys,
                                          Bastwick::Error *error, const UnitsReadOptions &options)
{
    const bool described = options.valueText == ValueText::Made;
    if (auto selectError = ensureSelected(client)) {
        Bastwick::setError(error, *selectError);
        return {};
    }
    // A server error for any key (a refused command) fails the read; so does a key whose
    // type changed between the two transactions, unless the caller takes its record
    // without values. Commands are written straight from the keys' bytes, and the results
    // taken from the EXEC replies as they arrive.
    TypedPage page;
    std::optional<Bastwick::Error> failure = readTypes(client, keys, described, page);
    if (!failure) {
        ValuesRead values(page, {}, described, options.typeChanged == TypeChanged::LeavesRecordWithoutValues);
        failure = readTransactions(client, values.transactions());
        if (!failure)
            failure = values.outcome();
    }
    if (failure) {
        Bastwick::setError(error, *failure);
        return {};
    }
    if (options.otherTypes)
        *options.otherTypes = std::move(page.otherTypes);
    return std::move(page.units);
}

std::optional<Bastwick::Error> DerazDatabase::readTypes(HiredisClient &client, const QByteArrayList &keys,
                                                        bool described, TypedPage &page)
{
    TypesRead types(keys, described, page);
    return readTransaction(client, types.transaction);
}

// The batch of a page in flight: the page's records made from its types, and the read of
// their values (with the next page's types), sent and not yet read. Its replies are read
// once, by the page's read or by the next use of the connection, whichever comes first.
struct DerazDatabase::PagesInTurn::Flight
{
    Flight(qint64 page, TypedPage typed, const QByteArrayList &nextKeys)
        : page(page)
        , typed(std::move(typed))
        , values(this->typed, nextKeys, false, false)
        , ahead(values.transactions())
    {
    }
    // Sends the batch; its replies are read by receive(), or before any other use of the
    // client by the client itself through it.
    static std::optional<Bastwick::Error> send(const std::shared_ptr<Flight> &flight, HiredisClient &client)
    {
        HiredisClient *const sender = &client;
        std::optional<Bastwick::Error> error =
            flight->ahead.send(client, [flight, sender] { flight->receive(*sender); });
        flight->batch = client.batchAheadNumber();
        return error;
    }
    // The outcome of reading the batch's replies, read now unless they were already.
    std::optional<Bastwick::Error> receive(HiredisClient &client)
    {
        if (received)
            return receiveError;
        received = true;
        // A connection closed meanwhile took the replies with it.
        if (client.batchAheadNumber() != batch)
            receiveError =
                derazError(kDerazFailedCode,
                           client.atServer(QStringLiteral("the connection was closed before the replies of "
                                                          "the read came")));
        else
            receiveError = ahead.receive(client);
        return receiveError;
    }
    const qint64 page;
    TypedPage typed;
    ValuesRead values;
    TransactionsAhead ahead;
    quint64 batch = 0;
    bool received = false;
    std::optional<Bastwick::Error> receiveError;
};

DerazDatabase::PagesInTurn::PagesInTurn(std::shared_ptr<DerazDatabase> db, qint64 pageCount,
                                        KeysOfPage keysOfPage)
    : m_db(std::move(db))
    , m_pageCount(pageCount)
    , m_keysOfPage(std::move(keysOfPage))
{
}

DerazDatabase::PagesInTurn::~PagesInTurn() = default;

bool DerazDatabase::PagesInTurn::inFlight() const
{
    return m_flight != nullptr;
}

void DerazDatabase::PagesInTurn::settle()
{
    const std::shared_ptr<Flight> flight = std::exchange(m_flight, nullptr);
    const std::shared_ptr<DerazConnection> connection = m_db->derazConnection();
    if (flight && connection && connection->deraz())
        flight->receive(*connection->deraz());
}

std::shared_ptr<DerazDatabase::PagesInTurn::Flight>
DerazDatabase::PagesInTurn::start(HiredisClient &client, qint64 page, std::optional<Bastwick::Error> &error)
{
    error = m_db->ensureSelected(client);
    if (error)
        return nullptr;
    TypedPage typed;
    if (m_typed && m_typedPage == page) {
        typed = std::move(*m_typed);
    } else {
        error = m_db->readTypes(client, m_keysOfPage(page), false, typed);
        if (error)
            return nullptr;
    }
    m_typed.reset();
    const QByteArrayList nextKeys = page + 1 < m_pageCount ? m_keysOfPage(page + 1) : QByteArrayList();
    auto flight = std::make_shared<Flight>(page, std::move(typed), nextKeys);
    error = Flight::send(flight, client);
    if (error)
        return nullptr;
    return flight;
}

DerazDatabase::PagesInTurn::Page DerazDatabase::PagesInTurn::read(qint64 page,
                                                                  const std::function<bool()> &sendNext)
{
    Page out;
    const std::shared_ptr<DerazConnection> connection = m_db->derazConnection();
    HiredisClient *client = connection ? connection->deraz() : nullptr;
    if (!client) {
        m_flight.reset();
        out.error = derazError(kDerazFailedCode, QStringLiteral("server connect failed!"));
        return out;
    }
    if (m_failedNext) {
        const auto [failedPage, error] = *std::exchange(m_failedNext, std::nullopt);
        if (failedPage == page) {
            out.error = error;
            return out;
        }
    }
    // A batch sent for another page is read and let go, so the connection serves the next.
    if (m_flight && m_flight->page != page)
        settle();
    std::shared_ptr<Flight> flight = std::move(m_flight);
    if (!flight)
        flight = start(*client, page, out.error);
    if (!flight)
        return out;
    out.error = flight->receive(*client);
    if (!out.error)
        out.error = flight->values.outcome();
    if (out.error)
        return out;
    m_typed = flight->values.takeNext();
    m_typedPage = page + 1;
    out.units = std::move(flight->typed.units);
    out.otherTypes = std::move(flight->typed.otherTypes);
    flight.reset();
    // The next page's batch goes out before this one is answered. When it cannot be sent,
    // that page fails with the reason, as it would have if sent with its read.
    if (page + 1 < m_pageCount && sendNext()) {
        std::optional<Bastwick::Error> error;
        m_flight = start(*client, page + 1, error);
        if (error)
            m_failedNext = {page + 1, *error};
    }
    return out;
}

std::optional<DerazUnit> DerazDatabase::readUnit(HiredisClient &client, const QByteArray &key,
                                                 Bastwick::Error *error, TypeChanged typeChanged,
                                                 std::optional<QByteArray> *otherType)
{
    if (auto selectError = ensureSelected(client)) {
        Bastwick::setError(error, *selectError);
        return std::nullopt;
    }
    const QList<DerazReply> first = client.pipeline(
        {{kMulti}, {QByteArrayLiteral("TYPE"), key}, {QByteArrayLiteral("ttl"), key}, {kExec}});
    if (auto e = transactionError(first, 2, DerazReplyCheck::Transaction)) {
        Bastwick::setError(error, *e);
        return std::nullopt;
    }
    const DerazReply &exec = first.constLast();
    const int type = typeCode(exec.at(0));
    if (type < 0) {
        if (otherType)
            *otherType = otherTypeName(exec.at(0));
        return std::nullopt;
    }
    if (!exec.at(1).isInteger()) {
        Bastwick::setError(
            error, derazError(kDerazFailedCode,
                              QStringLiteral("unexpected reply to TTL: %1").arg(logReply(exec.at(1)))));
        return std::nullopt;
    }
    DerazUnit unit;
    unit.setKey(key);
    unit.setType(type);
    unit.setTtl(exec.at(1).integer());
    std::optional<Bastwick::Error> failure;
    const HiredisClient::BatchResult read = client.batch(
        HiredisClient::BatchPlan::of({valueCommand(type, key)}, [&](qsizetype, const DerazRawReply &value) {
            if (value.isError() &&
                !(isWrongType(value) && typeChanged == TypeChanged::LeavesRecordWithoutValues))
                failure = derazError(kDerazFailedCode, QString::fromUtf8(value.text()));
            else
                updateUnit(unit, value);
        }));
    if (!read.done)
        failure = derazReplyError(DerazReply::noReply(read.error, client.outcomeUnknown()));
    if (failure) {
        Bastwick::setError(error, *failure);
        return std::nullopt;
    }
    return unit;
}

QList<DerazUnit> DerazDatabase::derazUnitsFromKeys(const QByteArrayList &keys, Bastwick::Error *error,
                                                   QList<OtherTypeKey> *otherTypes)
{
    QList<DerazUnit> units;
    auto connection = derazConnection();
    if (!connection || !connection->deraz()) {
        Bastwick::setError(error, derazError(kDerazFailedCode, QStringLiteral("server connect failed!")));
        return units;
    }
    runOnQueueAndWait([&] {
        units = readUnits(
            *connection->deraz(), keys, error,
            {.valueText = ValueText::Made, .typeChanged = TypeChanged::Fails, .otherTypes = otherTypes});
    });
    return units;
}

std::optional<DerazUnit> DerazDatabase::derazUnitFromKey(const QByteArray &key, Bastwick::Error *error,
                                                         std::optional<QByteArray> *otherType)
{
    std::optional<DerazUnit> unit;
    auto connection = derazConnection();
    if (!connection || !connection->deraz()) {
        Bastwick::setError(error, derazError(kDerazFailedCode, QStringLiteral("server connect failed!")));
        return unit;
    }
    runOnQueueAndWait(
        [&] { unit = readUnit(*connection->deraz(), key, error, TypeChanged::Fails, otherType); });
    return unit;
}

void DerazDatabase::fetchPage(bool query, const Bastwick::IndexSet &indexes, UnitsSuccess success,
                              Failure failure)
{
    auto self = std::static_pointer_cast<DerazDatabase>(shared_from_this());
    auto connection = derazConnection();
    if (!connection) {
        postFailure(failure, noConnectionError());
        return;
    }
    connection->queue()->async(
        [self, connection, query, indexes, success = std::move(success), failure = std::move(failure)] {
            DerazKeyList list;
            if (query)
                list = self->queryKeys().value_or(DerazKeyList());
            else
                list = self->m_keys;
            // The page's key names share blocks, as its values do.
            PageBytes names;
            QByteArrayList keys;
            keys.reserve(indexes.count());
            for (const qint64 i : indexes)
                if (i >= 0 && i < list.size())
                    keys.append(names.copy(list.view(i)));
            Bastwick::Error error;
            error.code = 0;
            bool failed = false;
            QList<DerazUnit> units;
            if (HiredisClient *client = connection->deraz()) {
                Bastwick::Error e;
                units = self->readUnits(
                    *client, keys, &e,
                    {.valueText = ValueText::Made, .typeChanged = TypeChanged::LeavesRecordWithoutValues});
                if (!e.domain.isEmpty()) {
                    failed = true;
                    error = e;
                }
            } else {
                failed = true;
                error = derazError(kDerazFailedCode, QStringLiteral("server connect failed!"));
            }
            postOutcome(success, failure, units, failed, error);
        });
}

void DerazDatabase::fetchResultSetForRecordsAtIndexes(const Bastwick::IndexSet &indexes, UnitsSuccess success,
                                                      Failure failure)
{
    fetchPage(false, indexes, std::move(success), std::move(failure));
}

void DerazDatabase::fetchQueryResultSetForRecordsAtIndexes(const Bastwick::IndexSet &indexes,
                                                           UnitsSuccess success, Failure failure)
{
    fetchPage(true, indexes, std::move(success), std::move(failure));
}

void DerazDatabase::fetchKeyInfo(const QByteArray &key, UnitSuccess success, Failure failure)
{
    auto self = std::static_pointer_cast<DerazDatabase>(shared_from_this());
    auto connection = derazConnection();
    if (!connection) {
        postFailure(failure, noConnectionError());
        return;
    }
    connection->queue()->async([self, connection, key, success = std::move(success),
                                failure = std::move(failure)] {
        Bastwick::Error error;
        std::optional<DerazUnit> unit;
        std::optional<QByteArray> otherType;
        if (HiredisClient *client = connection->deraz())
            unit = self->readUnit(*client, key, &error, TypeChanged::LeavesRecordWithoutValues, &otherType);
        else
            error = derazError(kDerazFailedCode, QStringLiteral("server connect failed!"));
        // A key of a type outside the five (a stream, a module's type) is there, but
        // cannot be shown: say so rather than answer as if it were gone.
        if (!unit && otherType && error.domain.isEmpty())
            error = otherTypeError(*otherType);
        const bool failed = !error.domain.isEmpty();
        postOutcome(success, failure, unit, failed, error);
    });
}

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
            post(DerazReply::noReply(QStringLiteral("server connect failed!")));
            return;
        }
        // A blocking command typed by the user may wait as long as the user chose (its
        // selection of the database included).
        const HiredisClient::WithoutTimeLimit unlimited(*client);
        if (auto error = self->ensureSelected(*client)) {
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
            post(derazError(kDerazFailedCode, QStringLiteral("server connect failed!")), false);
            return;
        }
        bool answered = false;
        const std::optional<Bastwick::Error> error =
            selectDatabase(*client, number, QByteArrayLiteral("select"), &answered);
        post(error, answered);
    });
}

// --- Writes -------------------------------------------------------------------------------

void DerazDatabase::saveKVs(const QVariantList &records, int type, qint64 ttl, WriteCompletion completion)
{
    switch (type) {
    case DerazKeyTypeString:
        saveStringKVs(recordsOf<DerazKV>(records), std::move(completion));
        return;
    case DerazKeyTypeHash:
        saveHashKVs(recordsOf<DerazHashKV>(records), ttl, std::move(completion));
        return;
    case DerazKeyTypeList:
        saveListKVs(elementRecordsOf(records), ttl, std::move(completion));
        return;
    case DerazKeyTypeSet:
        saveSetKVs(elementRecordsOf(records), ttl, std::move(completion));
        return;
    case DerazKeyTypeZSet:
        saveZSetKVs(recordsOf<DerazZSetKV>(records), ttl, std::move(completion));
        return;
    default:
        fail(unknownTypeError(type), std::move(completion));
    }
}

void DerazDatabase::writeKeys(int type, const std::optional<Bastwick::Error> &refused, QList<DerazArgv> body,
                              QByteArrayList keys, const QString &operation, WriteCompletion completion)
{
    if (refused) {
        fail(*refused, std::move(completion));
        return;
    }
    performWrite([write = WatchedWrite{.written = std::move(keys),
                                       .type = type,
                                       .body = std::move(body),
                                       .operation = operation,
                                       .changedReason = saveChangedReason()}](
                     HiredisClient &client) { return runWatchedWrite(client, write); },
                 std::move(completion));
}

void DerazDatabase::saveStringKVs(const QList<DerazKV> &records, WriteCompletion completion)
{
    KeyWrites writes = stringWrites(records);
    writeKeys(DerazKeyTypeString, ttlRefusal(records), std::move(writes.body), std::move(writes.keys),
              QStringLiteral("saveStringKVs"), std::move(completion));
}

void DerazDatabase::saveHashKVs(const QList<DerazHashKV> &records, qint64 ttl, WriteCompletion completion)
{
    KeyWrites writes = hashWrites(records, ttl);
    writeKeys(DerazKeyTypeHash, ttlRefusal(ttl), std::move(writes.body), std::move(writes.keys),
              QStringLiteral("saveHashKVs"), std::move(completion));
}

void DerazDatabase::saveListKVs(const QList<DerazListKV> &records, qint64 ttl, WriteCompletion completion)
{
    KeyWrites writes = elementWrites(records, ttl, QByteArrayLiteral("rpush"));
    writeKeys(DerazKeyTypeList, ttlRefusal(ttl), std::move(writes.body), std::move(writes.keys),
              QStringLiteral("saveListKVs"), std::move(completion));
}

void DerazDatabase::saveSetKVs(const QList<DerazListKV> &records, qint64 ttl, WriteCompletion completion)
{
    KeyWrites writes = elementWrites(records, ttl, QByteArrayLiteral("sadd"));
    writeKeys(DerazKeyTypeSet, ttlRefusal(ttl), std::move(writes.body), std::move(writes.keys),
              QStringLiteral("saveSetKVs"), std::move(completion));
}

void DerazDatabase::saveZSetKVs(const QList<DerazZSetKV> &records, qint64 ttl, WriteCompletion completion)
{
    KeyWrites writes = zsetWrites(records, ttl);
    writeKeys(DerazKeyTypeZSet, ttlRefusal(ttl), std::move(writes.body), std::move(writes.keys),
              QStringLiteral("saveZSetKVs"), std::move(completion));
}

namespace {

const QString kUpdateOperation = QStringLiteral("updateKVs");

QString keyChangedReason()
{
    return QStringLiteral("The key changed on the server after it was read; nothing was written.");
}

// The watched read of the key an update changes, and what it found: its TYPE, then its
// value, compared with what the update sheet loaded. Its reads go under the WATCH, each
// answer to take(), and found() tells once every answer came whether the update may go on.
class LoadedKeyCompare
{
public:
    explicit LoadedKeyCompare(const DerazUnit &loaded)
        : m_loaded(loaded)
    {
    }

    QList<DerazArgv> reads() const
    {
        return {{QByteArrayLiteral("TYPE"), m_loaded.key()}, valueCommand(m_loaded.type(), m_loaded.key())};
    }

    void take(qsizetype index, const DerazRawReply &reply)
    {
        if (index == 0) {
            // A refused TYPE (no permission, say) tells nothing of the key: the reason is
            // the server's, not a change.
            if (reply.isError())
                m_failure = derazError(kDerazFailedCode, QString::fromUtf8(reply.text()));
            m_sameType = !m_failure && typeCode(reply) == m_loaded.type();
            return;
        }
        if (!m_sameType)
            return;
        if (reply.isError() && !isWrongType(reply)) {
            m_failure = derazError(kDerazFailedCode, QString::fromUtf8(reply.text()));
            return;
        }
        // A WRONGTYPE here (the type changed after TYPE) leaves no values.
        m_current.emplace();
        m_current->setKey(m_loaded.key());
        m_current->setType(m_loaded.type());
        m_current->setDescribesValues(false);
        updateUnit(*m_current, reply);
    }

    // Nothing when the key still holds what was loaded; else how the update ends, with
    // nothing sent: refused for a read the server refused, changed by another client for
    // a key of other content, of another type, or gone.
    std::optional<WriteOutcome> found() const
    {
        if (m_failure)
            return WriteOutcome::refused(*m_failure);
        if (!m_current || !DerazKeyUpdate::sameContent(m_loaded, *m_current))
            return WriteOutcome::changedByAnotherClient(keyChangedReason());
        return std::nullopt;
    }

private:
    const DerazUnit &m_loaded;
    std::optional<Bastwick::Error> m_failure;
    std::optional<DerazUnit> m_current;
    bool m_sameType = false;
};

} // namespace

void DerazDatabase::updateKVs(const DerazUnit &loaded, const QVariantList &records, qint64 ttl,
                              bool ttlEdited, KeyUpdateCompletion completion)
{
    const DerazKeyUpdateRecords split = DerazKeyUpdate::splitRecords(loaded, records);
    const DerazKeyUpdatePlan plan = DerazKeyUpdate::plan(loaded, split, ttl, ttlEdited, listDeleteMarker());
    if (plan.sendsNothing()) {
        reportUnsentUpdate(plan, completion);
        return;
    }
    auto self = std::static_pointer_cast<DerazDatabase>(shared_from_this());
    onSelected(
        [self, loaded, plan, completion](HiredisClient *client,
                                         const std::optional<Bastwick::Error> &failed) {
            postUpdateEnd(completion, client ? self->sendUpdate(*client, loaded, plan)
                                             : KeyUpdateEnd{WriteOutcome::refused(*failed)});
        },
        [completion](const Bastwick::Error &error) {
            postUpdateEnd(completion, KeyUpdateEnd{WriteOutcome::refused(error)});
        });
}

void DerazDatabase::postUpdateEnd(const KeyUpdateCompletion &completion, const KeyUpdateEnd &end)
{
    if (completion)
        Bastwick::mainQueue()->async([completion, end] { completion(end.outcome, end.now); });
}

void DerazDatabase::reportUnsentUpdate(const DerazKeyUpdatePlan &plan, const KeyUpdateCompletion &completion)
{
    if (!plan.refused)
        XXXLog(QStringLiteral("updateKVs: nothing changed, nothing sent"));
    postUpdateEnd(completion, KeyUpdateEnd{plan.refused ? WriteOutcome::refused(*plan.refused)
                                                        : WriteOutcome::nothingToSend()});
}

DerazDatabase::KeyUpdateEnd DerazDatabase::sendUpdate(HiredisClient &client, const DerazUnit &loaded,
                                                      const DerazKeyUpdatePlan &plan)
{
    WatchedWrite write{.written = plan.added,
                       .type = loaded.type(),
                       .body = plan.commands,
                       .operation = kUpdateOperation,
                       .changedReason = saveChangedReason()};
    // Keys of their own only: written as the add road writes them.
    if (!plan.changesLoaded)
        return {runWatchedWrite(client, write)};
    // The loaded key is watched too, and read to be compared with what was loaded.
    LoadedKeyCompare compare(loaded);
    write.watchedToo = {loaded.key()};
    write.reads = compare.reads();
    write.readAnswer = [&compare](qsizetype index, const DerazRawReply &reply) {
        compare.take(index, reply);
    };
    write.judgeReads = [&compare] { return compare.found(); };
    write.changedReason = keyChangedReason();
    return readAgainAfter(client, loaded.key(), runWatchedWrite(client, write));
}

DerazDatabase::KeyUpdateEnd DerazDatabase::readAgainAfter(HiredisClient &client, const QByteArray &key,
                                                          const WriteOutcome &outcome)
{
    switch (outcome.kind()) {
    case WriteOutcome::Kind::ChangedByAnotherClient:
    case WriteOutcome::Kind::AppliedInPart:
        break;
    case WriteOutcome::Kind::Written:
    case WriteOutcome::Kind::NothingToSend:
    case WriteOutcome::Kind::Refused:
    case WriteOutcome::Kind::OutcomeUnknown:
    case WriteOutcome::Kind::Cancelled:
        return {outcome};
    }
    Bastwick::Error error;
    std::optional<DerazUnit> unit = readUnit(client, key, &error, TypeChanged::LeavesRecordWithoutValues);
    if (error.domain.isEmpty())
        return {outcome, KeyNow{std::move(unit)}};
    // A read that fails changes nothing of what happened: it is told beside it.
    return {outcome.withReasonFollowedBy(
        QStringLiteral(" The key could not be read again: %1").arg(error.description))};
}

void DerazDatabase::saveStringKey(const QByteArray &key, const QByteArray &value, qint64 ttl,
                                  WriteCompletion completion)
{
    performWrite(
        [key, value, ttl](HiredisClient &client) {
            const DerazReply reply =
                hasExpiry(ttl)
                    ? client.commandArgv({QByteArrayLiteral("setex"), key, QByteArray::number(ttl), value})
                    : client.commandArgv({QByteArrayLiteral("setnx"), key, value});
            XXXLog(QStringLiteral("saveStringKey status %1 ").arg(logReply(reply)));
            return WriteOutcome::ofReply(reply);
        },
        std::move(completion));
}

void DerazDatabase::saveHashKey(const QByteArray &key, const QByteArray &hKey, const QByteArray &value,
                                qint64 ttl, WriteCompletion completion)
{
    performWrite(
        [key, hKey, value](HiredisClient &client) {
            const DerazReply reply = client.commandArgv({QByteArrayLiteral("hset"), key, hKey, value});
            XXXLog(QStringLiteral("saveHashKey status %1 ").arg(logReply(reply)));
            return WriteOutcome::ofReply(reply);
        },
        std::move(completion));
}

void DerazDatabase::removeHashKey(const QByteArray &key, const QByteArray &hKey, WriteCompletion completion)
{
    performWrite(
        [key, hKey](HiredisClient &client) {
            const DerazReply reply = client.commandArgv({QByteArrayLiteral("hdel"), key, hKey});
            XXXLog(QStringLiteral("removeHashKey status %1 ").arg(logReply(reply)));
            return WriteOutcome::ofReply(reply);
        },
        std::move(completion));
}

void DerazDatabase::saveListKey(const QByteArray &key, const QByteArray &value, qint64 ttl,
                                WriteCompletion completion)
{
    performWrite(
        [key, value](HiredisClient &client) {
            const DerazReply reply = client.commandArgv({QByteArrayLiteral("rpush"), key, value});
            XXXLog(QStringLiteral("saveListKey status %1 ").arg(logReply(reply)));
            // Any length from 0 up is the list's new one.
            if (reply.isInteger())
                return reply.integer() < 0
                           ? WriteOutcome::refused(QString::number(reply.integer()), reply.integer())
                           : WriteOutcome::written();
            return WriteOutcome::ofReply(reply);
        },
        std::move(completion));
}

void DerazDatabase::removeListKey(const QByteArray &key, qint64 index, const QByteArray &element,
                                  WriteCompletion completion)
{
    performWrite(
        [key, index, element](HiredisClient &client) {
            const QByteArray position = QByteArray::number(index);
            const QString changed = QStringLiteral("The list no longer holds that element at index %1: it "
                                                   "changed meanwhile, and nothing was removed.")
                                        .arg(index);
            const QByteArray marker = listDeleteMarker();
            // The element at the index as it is now, read under the WATCH: another client's
            // push or removal moves the elements, and the one at the index is then another
            // one.
            DerazReply now;
            const WatchedWrite write{
                .watchedToo = {key},
                .reads = {{QByteArrayLiteral("LINDEX"), key, position}},
                .readAnswer = [&now](qsizetype, const DerazRawReply &reply) { now = reply.toReply(); },
                .judgeReads = [&]() -> std::optional<WriteOutcome> {
                    if (now.isError() || now.isNoReply())
                        return WriteOutcome::ofReply(now);
                    if (now.kind() != DerazReply::Kind::String || now.text() != element)
                        return WriteOutcome::changedByAnotherClient(changed);
                    return std::nullopt;
                },
                .body = {{QByteArrayLiteral("lset"), key, position, marker},
                         {QByteArrayLiteral("LREM"), key, QByteArrayLiteral("1"), marker}},
                .operation = QStringLiteral("removeListKey"),
                .changedReason = changed,
                .nothingDone = QStringLiteral("nothing was removed")};
            return runWatchedWrite(client, write);
        },
        std::move(completion));
}

// --- Removal ------------------------------------------------------------------------------

void DerazDatabase::removeKeyList(const DerazKeyList &keys, RemovalCompletion completion)
{
    auto removed = std::make_shared<qint64>(0);
    performWrite(
        [keys, removed](HiredisClient &client) {
            const CheckedBatch batch =
                runCheckedTransaction(client, keys.size(),
                                      [&keys](qsizetype i) {
                                          return DerazArgv{QByteArrayLiteral("DEL"), keys.at(i)};
                                      },
                                      {.operation = QStringLiteral("removeKeys")});
            *removed = batch.integerSum;
            return batch.outcome;
        },
        [removed, completion](const WriteOutcome &outcome) {
            if (completion)
                completion(*removed, outcome);
        });
}

void DerazDatabase::removeKeys(const QByteArrayList &keys, WriteCompletion completion)
{
    removeKeyList(DerazKeyList::fromList(keys), [completion](qint64, const WriteOutcome &outcome) {
        if (completion)
            completion(outcome);
    });
}

void DerazDatabase::removeAllKey(WriteCompletion completion)
{
    performWrite(
        [](HiredisClient &client) {
            const DerazReply reply = client.commandArgv({QByteArrayLiteral("flushdb")});
            XXXLog(QStringLiteral("removeAllKey status %1 ").arg(logReply(reply)));
            return WriteOutcome::ofReply(reply);
        },
        std::move(completion));
}

void DerazDatabase::removeAllQueryKey(WriteCompletion completion)
{
    removeAllQueryKeyCounted([completion](qint64, const WriteOutcome &outcome) {
        if (completion)
            completion(outcome);
    });
}

void DerazDatabase::removeAllQueryKeyCounted(RemovalCompletion completion)
{
    const std::optional<DerazKeyList> found = queryKeys();
    if (!found || found->isEmpty()) {
        if (completion)
            completion(0, WriteOutcome::nothingToSend());
        return;
    }
    auto self = std::static_pointer_cast<DerazDatabase>(shared_from_this());
    removeKeyList(*found, [self, completion](qint64 removed, const WriteOutcome &outcome) {
        // A removal that changed nothing (refused, no connection) leaves the result as it
        // was: its keys are all still there.
        if (outcome.mayHaveChanged()) {
            QMutexLocker lock(&self->m_queryLock);
            self->m_queryKeys.reset();
            self->m_queryPattern.clear();
        }
        if (completion)
            completion(removed, outcome);
    });
}

void DerazDatabase::removeKey(const QByteArray &key, WriteCompletion completion)
{
    performWrite(
        [key](HiredisClient &client) {
            const DerazReply reply = client.commandArgv({QByteArrayLiteral("DEL"), key});
            XXXLog(QStringLiteral("removeKey status %1 ").arg(logReply(reply)));
            // A number other than 1 (no such key) is refused with that number; a refusal
            // by the server (an error reply, a read-only replica) and no reply are told
            // as the reply rule tells them.
            if (reply.isInteger())
                return reply.integer() == 1 ? WriteOutcome::written()
                                            : WriteOutcome::refused(QString::number(reply.integer()));
            if (reply.isNoReply() || reply.isError())
                return WriteOutcome::ofReply(reply);
            return WriteOutcome::written();
        },
        std::move(completion));
}

// --- Record result sets -------------------------------------------------------------

namespace {

std::shared_ptr<DerazResultSet> readRecords(HiredisClient &client,
                                            const std::shared_ptr<DerazConnection> &connection,
                                            const QByteArrayList &keys)
{
    // Per key its TYPE and its TTL, so the TYPE reply of key i is element 2i.
    const DerazReply exec = runTransaction(client, 2 * keys.size(), [&keys](qsizetype i) {
        return DerazArgv{i % 2 == 0 ? QByteArrayLiteral("TYPE") : QByteArrayLiteral("ttl"), keys.at(i / 2)};
    });
    QList<DBRecordPtr> records;
    for (qsizetype i = 0; exec.isArray() && i < keys.size(); ++i) {
        switch (typeCode(exec.at(2 * i))) {
        case 0:
            records.append(std::make_shared<DerazString>(keys.at(i), connection));
            break;
        case 1:
            records.append(std::make_shared<DerazHash>(keys.at(i), connection));
            break;
        case 2:
            records.append(std::make_shared<DerazList>(keys.at(i), connection));
            break;
        case 3:
            records.append(std::make_shared<DerazSet>(keys.at(i), connection));
            break;
        case 4:
            records.append(std::make_shared<DerazSortedSet>(keys.at(i), connection));
            break;
        default:
            break;
        }
    }
    return std::make_shared<DerazResultSet>(records);
}

} // namespace

void DerazDatabase::keyDetail()
{
    auto self = std::static_pointer_cast<DerazDatabase>(shared_from_this());
    perform(
        [self](HiredisClient &client) -> std::optional<Bastwick::Error> {
            auto result = readRecords(client, self->derazConnection(), self->m_keys.toList());
            Bastwick::mainQueue()->async([result] {});
            return std::nullopt;
        },
        nullptr);
}

std::shared_ptr<DerazResultSet> DerazDatabase::keyDetailResultSet()
{
    std::shared_ptr<DerazResultSet> result;
    auto connection = derazConnection();
    if (!connection || !connection->deraz())
        return result;
    runOnQueueAndWait([&] {
        if (!ensureSelected(*connection->deraz()))
            result = readRecords(*connection->deraz(), connection, m_keys.toList());
    });
    return result;
}

// --- Sample data --------------------------------------------------------------------------

QByteArray DerazDatabase::randomKey(const QStringList &words)
{
    return words.at(qsizetype(random32() % quint32(words.size()))).toUtf8();
}

DerazArgv DerazDatabase::randomStringCmd(const QStringList &words)
{
    const QByteArray key = randomKey(words);
    const QByteArray value = randomKey(words);
    return {QByteArrayLiteral("set"), key, value};
}

namespace {

// The command word, a random key, then ten steps that each append one random number per
// modulus, in the order given.
DerazArgv randomNumbersCmd(const QByteArray &word, const QStringList &words,
                           std::initializer_list<quint32> moduli)
{
    DerazArgv argv{word, DerazDatabase::randomKey(words)};
    for (int i = 0; i < 10; ++i)
        for (const quint32 modulo : moduli)
            argv.append(randomNumber(modulo));
    return argv;
}

} // namespace

DerazArgv DerazDatabase::randomHashCmd(const QStringList &words)
{
    return randomNumbersCmd(QByteArrayLiteral("hmset"), words, {100, 100});
}

DerazArgv DerazDatabase::randomListCmd(const QStringList &words)
{
    return randomNumbersCmd(QByteArrayLiteral("rpush"), words, {100});
}

DerazArgv DerazDatabase::randomSetCmd(const QStringList &words)
{
    return randomNumbersCmd(QByteArrayLiteral("sadd"), words, {100});
}

DerazArgv DerazDatabase::randomZSetCmd(const QStringList &words)
{
    return randomNumbersCmd(QByteArrayLiteral("zadd"), words, {20, 200});
}

DerazArgv DerazDatabase::randomCmd(const QStringList &words)
{
    switch (random32() % 5) {
    case 0:
        return randomStringCmd(words);
    case 1:
        return randomHashCmd(words);
    case 2:
        return randomListCmd(words);
    case 3:
        return randomSetCmd(words);
    default:
        return randomZSetCmd(words);
    }
}

void DerazDatabase::magicData(qint64 count, WriteCompletion completion)
{
    performWrite(
        [count](HiredisClient &client) {
            // The word list is read on the connection's queue, with the run it serves.
            const QStringList words = Kestrune::magicDataWords();
            if (words.isEmpty()) {
                const QString empty =
                    QStringLiteral("The sample-data word list is empty: nothing was written.");
                XXXLogWarning(empty);
                return WriteOutcome::refused(empty);
            }
            // Keys that clash with an existing key's type fail inside the transaction
            // unseen; only the transaction itself is judged.
            return runCheckedTransaction(client, qMax<qint64>(count, 0),
                                         [&words](qsizetype) { return randomCmd(words); },
                                         {.check = DerazReplyCheck::Plain,
                                          .operation = QStringLiteral("magicData count %1").arg(count)})
                .outcome;
        },
        std::move(completion));
}
