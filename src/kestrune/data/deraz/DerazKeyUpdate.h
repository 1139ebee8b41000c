#pragma once

#include "kestrune/data/deraz/RespWriter.h"
#include "kestrune/data/records/DerazUnit.h"

#include <bastwick/platform/Error.h>

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>

#include <optional>

// The records the update sheet saves, split: the one naming the loaded key (of several,
// the last decides, as the server would) and the others, keys of their own.
struct DerazKeyUpdateRecords
{
    std::optional<QVariant> edited;
    QVariantList others;
};

// What an update sends, built before anything is sent: the change of the loaded key
// (DerazKeyUpdate), then the other records written as the add road writes them; or the
// refusal of it all (a type code outside the five, a time to live above
// kLongestTtl), with no commands.
struct DerazKeyUpdatePlan
{
    std::optional<Bastwick::Error> refused;
    QList<DerazArgv> commands;
    // The keys the other records write (each must hold the loaded key's type or none).
    QByteArrayList added;
    // The commands begin with a change of the loaded key, right only while it still
    // holds what was loaded.
    bool changesLoaded = false;

    // Nothing to send: refused, or nothing differs.
    bool sendsNothing() const { return refused || commands.isEmpty(); }
};

// The change the update sheet makes to the key it opened: the commands that turn the
// content the sheet read (loaded) into the content the user left in its editor, and
// nothing more. Hash fields are set or removed one by one; set members added or removed;
// sorted-set members added, removed, or added again with a changed score; list elements
// set, removed or inserted where they stand; a string's value set keeping the key's time
// to live. What the user left alone is not sent, and the key is never deleted and
// written again: additions go before removals, so it never stops existing on the way.
// The time to live is sent only when the user changed it (EXPIRE, or PERSIST for 0 or
// less). An edit that leaves everything as it was has no commands.
//
// The commands are right only for a key that still holds what was loaded, so the caller
// runs them in a transaction watched over a read that compared the key with loaded
// (sameContent).
class DerazKeyUpdate
{
public:
    // edited: a record of the loaded key's type naming it, as the sheets save it (DerazKV
    // for a string, DerazHashKV, DerazListKV, DerazSetKV or DerazListKV for a set,
    // DerazZSetKV); ttl: the time to live the user set, nothing when untouched; marker:
    // bytes that no element of the list holds (a list's removals and insertions put it
    // where they act).
    DerazKeyUpdate(const DerazUnit &loaded, const QVariant &edited, std::optional<qint64> ttl,
                   const QByteArray &marker);

    const QList<DerazArgv> &commands() const { return m_commands; }
    bool isEmpty() const { return m_commands.isEmpty(); }

    // Whether current holds the type and the content of loaded, byte for byte: hash
    // fields and set and sorted-set members whatever their order, list elements in order.
    // The time to live is not compared. A record left without values (its key changed
    // while it was read) is never the same as one with values.
    static bool sameContent(const DerazUnit &loaded, const DerazUnit &current);
    // Whether the record holds the key's content: a string its value, the other types at
    // least one element (the server keeps no empty hash, list, set or sorted set). Not
    // so for a record whose key changed type or went while it was read.
    static bool hasContent(const DerazUnit &unit);

    // The update of the loaded key with the records the sheet saves, its steps before
    // anything is sent: the records split, then the plan built with the time to live typed
    // (ttl), whether it was edited, and the marker of the list's changes.
    static DerazKeyUpdateRecords splitRecords(const DerazUnit &loaded, const QVariantList &records);
    static DerazKeyUpdatePlan plan(const DerazUnit &loaded, const DerazKeyUpdateRecords &records, qint64 ttl,
                                   bool ttlEdited, const QByteArray &marker);
    // The time to live the edit sets on the loaded key, nothing when it is left alone: a
    // string row's own when it differs from the loaded one (the row carries the time to
    // live it was shown with), otherwise ttl when its field was edited.
    static std::optional<qint64> ttlChange(const DerazUnit &loaded, const QVariant &edited, qint64 ttl,
                                           bool ttlEdited);

private:
    void updateString(const QByteArray &key, const QByteArray &before, const DerazKV &after,
                      std::optional<qint64> ttl);
    // A hash's fields, or with sortedSet a sorted set's members and scores.
    void updateRows(const QByteArray &key, const QList<DerazKV> &before, const QList<DerazKV> &after,
                    bool sortedSet);
    void updateList(const QByteArray &key, const QByteArrayList &before, const QByteArrayList &after,
                    const QByteArray &marker);
    void updateSet(const QByteArray &key, const QByteArrayList &before, const QByteArrayList &after);
    void updateTtl(const QByteArray &key, std::optional<qint64> ttl);

    QList<DerazArgv> m_commands;
};
