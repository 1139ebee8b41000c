/*
 * Turns the update sheet's edit of one loaded key into the fewest commands that take the key from
 * what was loaded to what was edited, and plans the whole save around them. plan splits off
 * records naming other keys, which go through Kestrune::addWrites, and checks both parts for
 * refusals before any command is kept. The constructor picks a diff by the loaded key's type, and
 * each diff appends argument vectors to m_commands, with the loaded key's time to live last.
 * hasContent and sameContent compare a key read again against the loaded one.
 */
#include "kestrune/data/deraz/DerazKeyUpdate.h"

#include "kestrune/data/deraz/DerazKeyWrites.h"
#include "kestrune/data/records/DerazType.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

namespace {

// The name of a hash row (its field) or of a sorted-set row (its member), and whether two
// rows of one name hold the same (value, or score).
const QByteArray &nameOf(const DerazKV &row, bool sortedSet)
{
    // A hash row keeps its field in key(), while a sorted-set row keeps its member in value() and
    // its score in score(), so the name comes from a different accessor for each kind.
    return sortedSet ? row.value() : row.key();
}

bool sameRow(const DerazKV &a, const DerazKV &b, bool sortedSet)
{
    return sortedSet ? a.score() == b.score() : a.value() == b.value();
}

// The rows of a hash or sorted set by name, at their positions; of rows of one name, the
// last decides, as the server does with a name given twice.
QHash<QByteArray, qsizetype> rowsByName(const QList<DerazKV> &rows, bool sortedSet)
{
    // insert overwrites, so rows [f=1, f=2] leave the map holding f -> 1, the index of the later
    // row.
    QHash<QByteArray, qsizetype> names;
    names.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        names.insert(nameOf(rows.at(i), sortedSet), i);
    return names;
}

QSet<QByteArray> setOf(const QByteArrayList &items)
{
    return QSet<QByteArray>(items.cbegin(), items.cend());
}

bool sameRows(const QList<DerazKV> &a, const QList<DerazKV> &b, bool sortedSet)
{
    if (a.size() != b.size())
        return false;
    const QHash<QByteArray, qsizetype> names = rowsByName(a, sortedSet);
    for (const DerazKV &row : b) {
        const auto it = names.constFind(nameOf(row, sortedSet));
        if (it == names.cend() || !sameRow(a.at(*it), row, sortedSet))
            return false;
    }
    return true;
}

} // namespace

DerazKeyUpdate::DerazKeyUpdate(const DerazUnit &loaded, const QVariant &edited, std::optional<qint64> ttl,
                               const QByteArray &marker)
{
    const QByteArray &key = loaded.key();
    // A string handles its own time to live inside updateString and returns early; every other
    // known type ends with updateTtl, and a type outside the five yields no commands.
    switch (loaded.type()) {
    case DerazKeyTypeString:
        updateString(key, loaded.values().value(0), edited.value<DerazKV>(), ttl);
        return;
    case DerazKeyTypeHash:
        updateRows(key, loaded.rows(), edited.value<DerazHashKV>().pairs(), false);
        break;
    case DerazKeyTypeList:
        updateList(key, loaded.values(), elementsOfRecord(edited), marker);
        break;
    case DerazKeyTypeSet:
        updateSet(key, loaded.values(), elementsOfRecord(edited));
        break;
    case DerazKeyTypeZSet:
        updateRows(key, loaded.rows(), edited.value<DerazZSetKV>().pairs(), true);
        break;
    default:
        return;
    }
    updateTtl(key, ttl);
}

void DerazKeyUpdate::updateString(const QByteArray &key, const QByteArray &before, const DerazKV &after,
                                  std::optional<qint64> ttl)
{
    // An unchanged value leaves only the time to live to change, so at most an EXPIRE or a PERSIST
    // is sent.
    if (after.value() == before) {
        updateTtl(key, ttl);
        return;
    }
    DerazArgv set{QByteArrayLiteral("SET"), key, after.value()};
    // The new value and the expiry go in one SET: no ttl keeps the current expiry with KEEPTTL, a
    // positive ttl sets it with EX, and zero or less sends a SET with no expiry option.
    if (!ttl)
        set.append(QByteArrayLiteral("KEEPTTL"));
    else if (*ttl > 0)
        set.append({QByteArrayLiteral("EX"), QByteArray::number(*ttl)});
    m_commands.append(set);
}

// Rows whose name is new or whose content changed are set (HSET field value, ZADD score
// member), names no longer there removed (HDEL, ZREM); additions first.
void DerazKeyUpdate::updateRows(const QByteArray &key, const QList<DerazKV> &before,
                                const QList<DerazKV> &after, bool sortedSet)
{
    const QHash<QByteArray, qsizetype> old = rowsByName(before, sortedSet);
    const QHash<QByteArray, qsizetype> kept = rowsByName(after, sortedSet);
    DerazArgv set{sortedSet ? QByteArrayLiteral("ZADD") : QByteArrayLiteral("HSET"), key};
    for (qsizetype i = 0; i < after.size(); ++i) {
        const DerazKV &row = after.at(i);
        // Of several rows sharing a name, only the last is sent, the one rowsByName kept; a row
        // whose name and content match the loaded row is skipped.
        if (kept.value(nameOf(row, sortedSet)) != i)
            continue;
        const auto it = old.constFind(nameOf(row, sortedSet));
        if (it != old.cend() && sameRow(before.at(*it), row, sortedSet))
            continue;
        if (sortedSet)
            set.append({DerazUnit::scoreText(row.score()), row.value()});
        else
            set.append({row.key(), row.value()});
    }
    DerazArgv remove{sortedSet ? QByteArrayLiteral("ZREM") : QByteArrayLiteral("HDEL"), key};
    for (const DerazKV &row : before)
        if (!kept.contains(nameOf(row, sortedSet)))
            remove.append(nameOf(row, sortedSet));
    // Both vectors start as [verb, key], so a size above 2 means there is at least one row to
    // send.
    if (set.size() > 2)
        m_commands.append(set);
    if (remove.size() > 2)
        m_commands.append(remove);
}

// The elements both lists share at their start and at their end stay where they are;
// between them, positions held in both are set where they differ, elements only the
// loaded list holds there are marked and removed, and elements only the edited list holds
// are inserted before the first of the shared end (or pushed at the end).
void DerazKeyUpdate::updateList(const QByteArray &key, const QByteArrayList &before,
                                const QByteArrayList &after, const QByteArray &marker)
{
    const qsizetype n = before.size();
    const qsizetype m = after.size();
    qsizetype prefix = 0;
    while (prefix < n && prefix < m && before.at(prefix) == after.at(prefix))
        ++prefix;
    // The suffix may only use what the prefix left of both lists, so the two never overlap; for
    // example, before [a,a] and after [a] give prefix 1 and suffix 0.
    qsizetype suffix = 0;
    while (suffix < n - prefix && suffix < m - prefix &&
           before.at(n - 1 - suffix) == after.at(m - 1 - suffix))
        ++suffix;
    const qsizetype oldMiddle = n - prefix - suffix;
    const qsizetype newMiddle = m - prefix - suffix;
    const qsizetype shared = qMin(oldMiddle, newMiddle);
    const auto index = [](qsizetype i) { return QByteArray::number(i); };
    for (qsizetype i = prefix; i < prefix + shared; ++i)
        if (before.at(i) != after.at(i))
            m_commands.append({QByteArrayLiteral("LSET"), key, index(i), after.at(i)});
    // Surplus loaded elements are overwritten with the marker, and LREM then removes exactly that
    // many markers. For example, before [a,b,c,d] and after [a,x,d] give prefix 1, suffix 1 and
    // middles of 2 and 1, so the commands are LSET 1 x, LSET 2 marker, LREM 1 marker. This relies
    // on no element equalling the marker.
    if (oldMiddle > newMiddle) {
        for (qsizetype i = prefix + shared; i < prefix + oldMiddle; ++i)
            m_commands.append({QByteArrayLiteral("LSET"), key, index(i), marker});
        m_commands.append({QByteArrayLiteral("LREM"), key, index(oldMiddle - newMiddle), marker});
    } else if (newMiddle > oldMiddle) {
        const QByteArrayList added = after.mid(prefix + shared, newMiddle - oldMiddle);
        if (suffix == 0) {
            DerazArgv push{QByteArrayLiteral("RPUSH"), key};
            push.append(added);
            m_commands.append(push);
        } else {
            // The first element of the shared end stands in for the place, and comes back.
            const qsizetype pivot = prefix + oldMiddle;
            // Each LINSERT goes before the marker, so added elements keep their order. For
            // example, before [a,d] and after [a,x,y,d] give pivot 1: [a,M] becomes [a,x,M], then
            // [a,x,y,M], and LSET 3 d restores [a,x,y,d].
            m_commands.append({QByteArrayLiteral("LSET"), key, index(pivot), marker});
            for (const QByteArray &element : added)
                m_commands.append(
                    {QByteArrayLiteral("LINSERT"), key, QByteArrayLiteral("BEFORE"), marker, element});
            m_commands.append(
                {QByteArrayLiteral("LSET"), key, index(pivot + added.size()), before.at(pivot)});
        }
    }
}

void DerazKeyUpdate::updateSet(const QByteArray &key, const QByteArrayList &before,
                               const QByteArrayList &after)
{
    const QSet<QByteArray> old = setOf(before);
    const QSet<QByteArray> kept = setOf(after);
    DerazArgv add{QByteArrayLiteral("SADD"), key};
    QSet<QByteArray> added;
    for (const QByteArray &member : after)
        if (!old.contains(member) && !added.contains(member)) {
            added.insert(member);
            add.append(member);
        }
    DerazArgv remove{QByteArrayLiteral("SREM"), key};
    for (const QByteArray &member : before)
        if (!kept.contains(member))
            remove.append(member);
    if (add.size() > 2)
        m_commands.append(add);
    if (remove.size() > 2)
        m_commands.append(remove);
}

void DerazKeyUpdate::updateTtl(const QByteArray &key, std::optional<qint64> ttl)
{
    if (!ttl)
        return;
    if (*ttl > 0)
        m_commands.append({QByteArrayLiteral("EXPIRE"), key, QByteArray::number(*ttl)});
    else
        m_commands.append({QByteArrayLiteral("PERSIST"), key});
}

bool DerazKeyUpdate::hasContent(const DerazUnit &unit)
{
    // A record read without values, such as one whose type changed between the two reads, has no
    // content. A string with values counts even when its value is empty, while the other types
    // need at least one element.
    if (!unit.hasValues())
        return false;
    return unit.type() == DerazKeyTypeString || unit.size() > 0;
}

bool DerazKeyUpdate::sameContent(const DerazUnit &loaded, const DerazUnit &current)
{
    if (loaded.key() != current.key() || loaded.type() != current.type() || !hasContent(loaded) ||
        !hasContent(current))
        return false;
    switch (loaded.type()) {
    case DerazKeyTypeString:
    case DerazKeyTypeList:
        return loaded.values() == current.values();
    case DerazKeyTypeSet:
        return loaded.values().size() == current.values().size() &&
               setOf(loaded.values()) == setOf(current.values());
    case DerazKeyTypeHash:
        return sameRows(loaded.rows(), current.rows(), false);
    case DerazKeyTypeZSet:
        return sameRows(loaded.rows(), current.rows(), true);
    default:
        return false;
    }
}

DerazKeyUpdateRecords DerazKeyUpdate::splitRecords(const DerazUnit &loaded, const QVariantList &records)
{
    DerazKeyUpdateRecords split;
    for (const QVariant &record : records) {
        // A record whose key, read for the loaded type, is the loaded key becomes the edit, and if
        // several name it, the last one stands. Every other record goes to others.
        if (keyOfRecord(record, loaded.type()) == loaded.key())
            split.edited = record;
        else
            split.others.append(record);
    }
    return split;
}

std::optional<qint64> DerazKeyUpdate::ttlChange(const DerazUnit &loaded, const QVariant &edited, qint64 ttl,
                                                bool ttlEdited)
{
    // A string row carries its own time to live, so ttlEdited is ignored for it; a loaded 60 with
    // a row of 60 gives no change, while a row of 0 gives 0.
    if (loaded.type() == DerazKeyTypeString) {
        const qint64 rowTtl = edited.value<DerazKV>().ttl();
        return rowTtl != loaded.ttl() ? std::optional(rowTtl) : std::nullopt;
    }
    return ttlEdited ? std::optional(ttl) : std::nullopt;
}

DerazKeyUpdatePlan DerazKeyUpdate::plan(const DerazUnit &loaded, const DerazKeyUpdateRecords &records,
                                        qint64 ttl, bool ttlEdited, const QByteArray &marker)
{
    DerazKeyUpdatePlan plan;
    const int type = loaded.type();
    const std::optional<Kestrune::KeyWrites> additions = Kestrune::addWrites(records.others, type, ttl);
    // addWrites answers nothing only for a type it does not know, and then the whole plan is
    // refused.
    if (!additions) {
        plan.refused = Kestrune::unknownTypeError(type);
        return plan;
    }
    if (!additions->body.isEmpty())
        plan.refused = Kestrune::ttlRefusal(records.others, type, ttl);
    if (records.edited) {
        const std::optional<qint64> changedTtl = ttlChange(loaded, *records.edited, ttl, ttlEdited);
        if (changedTtl && !plan.refused)
            plan.refused = Kestrune::ttlRefusal(*changedTtl);
        plan.commands = DerazKeyUpdate(loaded, *records.edited, changedTtl, marker).commands();
    }
    // Any refusal empties the commands, so a refused plan sends nothing at all.
    if (plan.refused) {
        plan.commands.clear();
        return plan;
    }
    // changesLoaded is set before the additions are appended, so it tells only whether the loaded
    // key itself is written; the loaded key's commands come first, followed by the other records'
    // writes.
    plan.changesLoaded = !plan.commands.isEmpty();
    plan.commands.append(additions->body);
    plan.added = additions->keys;
    return plan;
}
