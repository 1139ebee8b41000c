#include "kestrune/data/deraz/DerazPageRead.h"

#include "kestrune/data/deraz/DerazSelection.h"
#include "kestrune/data/deraz/DerazTransactions.h"
#include "kestrune/data/deraz/DerazValueReads.h"
#include "kestrune/data/deraz/HiredisClient.h"
#include "kestrune/data/records/DerazType.h"
#include "kestrune/data/records/PageBytes.h"

#include <span>
#include <vector>

using namespace Kestrune;

namespace {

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
    // The first answer TYPE or ttl cannot give, in reply order (-1: none): a TYPE answer
    // that is no text, or a ttl answer that is no integer for a key with a type; the
    // command, and that answer (an array with the texts and numbers of its own elements).
    qsizetype unexpected() const { return m_unexpected.index(); }
    QByteArrayView unexpectedCommand() const { return m_unexpected.index() < m_keys ? "TYPE" : "TTL"; }
    DerazReply unexpectedReply() const { return m_unexpected.reply(); }

protected:
    void take(const DerazReplyElement &e) override
    {
        if (e.depth == 1 && e.index < m_keys) {
            // An error is the server's refusal, judged as every result's is.
            if (e.kind == DerazReply::Kind::Error)
                return;
            const bool isText = e.kind == DerazReply::Kind::Status || e.kind == DerazReply::Kind::String;
            if (!isText) {
                noteUnexpected(e);
                return;
            }
            const int type = typeCodeOfView(e.text);
            m_types[size_t(e.index)] = type;
            // A key held as another type: its name, empty where the answer named none; a
            // key that is gone ("none") is no such key.
            if (type < 0 && e.text != "none")
                m_otherTypes.insert(e.index, e.text.toByteArray());
            return;
        }
        const qsizetype key = e.top - m_keys;
        if (e.depth == 1) {
            if (key < 0 || key >= m_keys)
                return;
            if (e.kind == DerazReply::Kind::Integer)
                m_ttls[size_t(key)] = e.integer;
            else if (e.kind != DerazReply::Kind::Error && m_types[size_t(key)] >= 0)
                noteUnexpected(e);
        } else {
            m_unexpected.keepIfElementOfKept(e);
        }
    }

private:
    void noteUnexpected(const DerazReplyElement &e) { m_unexpected.keepFirst(e); }

    const qsizetype m_keys;
    std::vector<int> m_types;
    QHash<qsizetype, QByteArray> m_otherTypes;
    std::vector<qint64> m_ttls;
    // The first unexpected answer, by its position in the EXEC reply.
    KeptElement m_unexpected;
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

    // The error of the first answer its command cannot give (ValueAnswerCheck), if any.
    std::optional<Bastwick::Error> unexpected(const HiredisClient &client) const
    {
        if (m_unexpected)
            return m_unexpected->error(client);
        return std::nullopt;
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
        if (e.depth <= 2)
            judge(type, e);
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
        if (e.kind != DerazReply::Kind::String) {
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

    // Notes the first part of an answer that its command cannot give.
    void judge(int type, const DerazReplyElement &e)
    {
        if (m_unexpected)
            return;
        ValueAnswerCheck check(type);
        if (e.depth == 1)
            check.answer(e.kind, e.text, e.integer);
        else
            check.element(e.index, e.kind, e.text, e.integer);
        if (check.isUnexpected())
            m_unexpected = std::move(check);
    }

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
    std::optional<ValueAnswerCheck> m_unexpected;
};

// The first transaction of a page read: the TYPE and ttl of every key, the page's records
// made from the answers (without values) and the keys passed over for their type.
struct TypesRead
{
    TypesRead(const QByteArrayList &keys, bool described, DerazTypedPage &page)
        : keys(keys)
        , results(keys.size())
    {
        const qsizetype n = keys.size();
        transaction.count = 2 * n;
        transaction.body = [this, n](qsizetype i, std::string &bytes) {
            static const RespWriter::KeyCommand type("TYPE");
            static const RespWriter::KeyCommand ttl("ttl");
            (i < n ? type : ttl).append(bytes, this->keys.at(i < n ? i : i - n));
        };
        transaction.results = &results;
        transaction.read = [this, n, described, &page](const HiredisClient &client) {
            if (results.unexpected() >= 0)
                return std::optional(unexpectedReadError(client, results.unexpectedCommand(),
                                                         logReply(results.unexpectedReply())));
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
    ValuesRead(DerazTypedPage &page, const QByteArrayList &nextKeys, bool described, bool wrongTypeIsResult)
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
                           RespWriter::appendCommand(bytes, std::span<const QByteArrayView>());
                   },
                   &m_values,
                   [this](const HiredisClient &client) {
                       if (auto unexpected = m_values.unexpected(client))
                           return unexpected;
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
    std::optional<DerazTypedPage> takeNext()
    {
        if (!m_hasNext || m_reads[1].outcome)
            return std::nullopt;
        return std::move(m_next);
    }

private:
    DerazTypedPage m_next;
    TypesRead m_nextTypes;
    PageValues m_values;
    bool m_hasNext;
    TransactionRead m_reads[2];
};

} // namespace

// --- Reading ----------------------------------------------------------------------------

QList<DerazUnit> DerazPageRead::readUnits(HiredisClient &client, qint64 database, const QByteArrayList &keys,
                                          Bastwick::Error *error, const UnitsReadOptions &options)
{
    const bool described = options.valueText == DerazPageRead::ValueText::Made;
    if (auto selectError = ensureSelected(client, database)) {
        Bastwick::setError(error, *selectError);
        return {};
    }
    // A server error for any key (a refused command) fails the read; so does a key whose
    // type changed between the two transactions, unless the caller takes its record
    // without values. Commands are written straight from the keys' bytes, and the results
    // taken from the EXEC replies as they arrive.
    DerazTypedPage page;
    std::optional<Bastwick::Error> failure = readTypes(client, keys, described, page);
    if (!failure) {
        ValuesRead values(page, {}, described,
                          options.typeChanged == DerazPageRead::TypeChanged::LeavesRecordWithoutValues);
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

std::optional<Bastwick::Error> DerazPageRead::readTypes(HiredisClient &client, const QByteArrayList &keys,
                                                        bool described, DerazTypedPage &page)
{
    TypesRead types(keys, described, page);
    return readTransaction(client, types.transaction);
}

struct DerazPageValuesRead::Private
{
    Private(DerazTypedPage typed, const QByteArrayList &nextKeys)
        : typed(std::move(typed))
        , values(this->typed, nextKeys, false, false)
    {
    }
    DerazTypedPage typed;
    ValuesRead values;
};

DerazPageValuesRead::DerazPageValuesRead(DerazTypedPage typed, const QByteArrayList &nextKeys)
    : d(std::make_unique<Private>(std::move(typed), nextKeys))
{
}

DerazPageValuesRead::~DerazPageValuesRead() = default;

std::span<TransactionRead> DerazPageValuesRead::transactions()
{
    return d->values.transactions();
}

const std::optional<Bastwick::Error> &DerazPageValuesRead::outcome() const
{
    return d->values.outcome();
}

DerazTypedPage &DerazPageValuesRead::page()
{
    return d->typed;
}

std::optional<DerazTypedPage> DerazPageValuesRead::takeNext()
{
    return d->values.takeNext();
}

std::optional<DerazUnit> DerazPageRead::readUnit(HiredisClient &client, qint64 database,
                                                 const QByteArray &key, Bastwick::Error *error,
                                                 TypeChanged typeChanged,
                                                 std::optional<QByteArray> *otherType)
{
    if (auto selectError = ensureSelected(client, database)) {
        Bastwick::setError(error, *selectError);
        return std::nullopt;
    }
    // Its type and time to live in a transaction, read as a page's are: the record is made
    // from them, or the type it is held as named.
    DerazTypedPage typed;
    if (auto e = readTypes(client, {key}, true, typed)) {
        Bastwick::setError(error, *e);
        return std::nullopt;
    }
    if (typed.units.isEmpty()) {
        if (otherType && !typed.otherTypes.isEmpty())
            *otherType = typed.otherTypes.constFirst().type;
        return std::nullopt;
    }
    DerazUnit unit = std::move(typed.units.first());
    const int type = unit.type();
    std::optional<Bastwick::Error> failure;
    const HiredisClient::BatchResult read = client.batch(
        HiredisClient::BatchPlan::of({valueCommand(type, key)}, [&](qsizetype, const DerazRawReply &value) {
            failure = valueReadError(client, type, value,
                                     typeChanged == DerazPageRead::TypeChanged::LeavesRecordWithoutValues);
            if (!failure)
                updateUnit(unit, value);
        }));
    if (!read.done)
        failure = derazReplyError(read.noReply());
    if (failure) {
        Bastwick::setError(error, *failure);
        return std::nullopt;
    }
    return unit;
}

std::optional<DerazUnit> DerazPageRead::readKeyInfo(HiredisClient &client, qint64 database,
                                                    const QByteArray &key, Bastwick::Error *error)
{
    std::optional<QByteArray> otherType;
    Bastwick::Error read;
    std::optional<DerazUnit> unit =
        readUnit(client, database, key, &read, TypeChanged::LeavesRecordWithoutValues, &otherType);
    if (!unit && otherType && read.domain.isEmpty())
        read = otherTypeError(*otherType);
    if (!read.domain.isEmpty())
        Bastwick::setError(error, read);
    return unit;
}

QByteArrayList DerazPageRead::keysAt(const DerazKeyList &list, const Bastwick::IndexSet &indexes)
{
    PageBytes names;
    QByteArrayList keys;
    keys.reserve(indexes.count());
    for (const qint64 i : indexes)
        if (i >= 0 && i < list.size())
            keys.append(names.copy(list.view(i)));
    return keys;
}
