#pragma once

#include "kestrune/data/records/DerazKeyList.h"
#include "kestrune/data/records/DerazUnit.h"

#include <bastwick/IndexSet.h>

#include <bastwick/platform/Error.h>

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayList>
#include <QtCore/QList>

#include <memory>
#include <optional>
#include <span>

class HiredisClient;
namespace Kestrune {
struct TransactionRead;
}

// A key a read passed over because the server holds it as none of the five types (a
// stream, a module's type): its name and the type the server named (empty when the
// server's answer named none).
struct DerazOtherTypeKey
{
    QByteArray key;
    QByteArray type;
};

// The records of keys made from the answers to TYPE and ttl, before their values are
// read, and the keys passed over for their type.
struct DerazTypedPage
{
    QByteArrayList keys;
    QList<DerazUnit> units;
    QList<DerazOtherTypeKey> otherTypes;
};

// The reads of records behind DerazDatabase: a page of keys, one key, or the types of a
// page before its values. Each runs on the connection's queue with its client, and first
// selects the database (by its number) when the session has another one selected.
class DerazPageRead
{
public:
    // What a read makes of a key whose type changed between the read of its type and the
    // read of its values: the export's reads fail (the export reads such a page again),
    // the screens' reads keep that record without values and show the others.
    enum class TypeChanged { Fails, LeavesRecordWithoutValues };
    // Whether a read's records get their Value column's text (see DerazUnit): the screens
    // show it; the export writes the records out without it.
    enum class ValueText { Made, Skipped };
    // What a batch read (readUnits) asks for beside the records of its keys.
    struct UnitsReadOptions
    {
        ValueText valueText = ValueText::Made;
        TypeChanged typeChanged = TypeChanged::Fails;
        // Receives the keys passed over for their type, when given.
        QList<DerazOtherTypeKey> *otherTypes = nullptr;
    };

    // The names of the keys of list at indexes (those inside it), sharing blocks as a
    // page's values do.
    static QByteArrayList keysAt(const DerazKeyList &list, const Bastwick::IndexSet &indexes);
    // The first transaction of a page read: the records of keys made from their types and
    // times to live (without values) in page; the error when it failed.
    static std::optional<Bastwick::Error> readTypes(HiredisClient &client, const QByteArrayList &keys,
                                                    bool described, DerazTypedPage &page);
    static QList<DerazUnit> readUnits(HiredisClient &client, qint64 database, const QByteArrayList &keys,
                                      Bastwick::Error *error, const UnitsReadOptions &options);
    static std::optional<DerazUnit> readUnit(HiredisClient &client, qint64 database, const QByteArray &key,
                                             Bastwick::Error *error,
                                             TypeChanged typeChanged = TypeChanged::Fails,
                                             std::optional<QByteArray> *otherType = nullptr);
    // The key as the key-info sheet reads it: a key whose type changed between its reads
    // comes without values, and one of a type outside the five (a stream, a module's type)
    // is there but cannot be shown, an error that says so rather than an answer as if it
    // were gone.
    static std::optional<DerazUnit> readKeyInfo(HiredisClient &client, qint64 database, const QByteArray &key,
                                                Bastwick::Error *error);
};

// The second read of a page whose types were read, sent ahead by the export's reader
// (DerazPagesInTurn): the values of the page's records in one batch with the types of the
// next keys, the records made without their Value column's text, a key whose type changed
// meanwhile failing the read. Stays where it is made while its batch runs.
class DerazPageValuesRead
{
public:
    DerazPageValuesRead(DerazTypedPage typed, const QByteArrayList &nextKeys);
    ~DerazPageValuesRead();
    DerazPageValuesRead(const DerazPageValuesRead &) = delete;
    DerazPageValuesRead &operator=(const DerazPageValuesRead &) = delete;

    // The transactions of its batch.
    std::span<Kestrune::TransactionRead> transactions();
    // Once the batch ran: the error of the values, if any.
    const std::optional<Bastwick::Error> &outcome() const;
    // The page: its records (their values filled once the batch ran) and the keys passed
    // over for their type.
    DerazTypedPage &page();
    // The next keys' records without values, when their types were read.
    std::optional<DerazTypedPage> takeNext();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
