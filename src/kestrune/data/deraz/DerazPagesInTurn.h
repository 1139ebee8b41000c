#pragma once

#include "kestrune/data/deraz/DerazPageRead.h"

#include <bastwick/platform/Error.h>

#include <QtCore/QByteArrayList>
#include <QtCore/QList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class DerazConnection;

// The pages of a key list of one database read in turn, for writing out (an export). Used
// only by whoever holds the connection's queue (a lease of it, or one of its blocks): each
// page costs one round trip: its values are read in one batch with the types and times to
// live of the page after it, and that page's batch is sent, when asked, before the records
// of this one are answered, so the server reads it while the caller works on these. Its
// replies wait for the next read, or for receiveInFlight(): nothing else may use the
// connection while a batch is in flight, so the holder reads them before it lets other
// work of the queue run. The records have no Value column's text (DerazUnit), and a key
// whose type changed between its two reads fails the page.
class DerazPagesInTurn
{
public:
    using KeysOfPage = std::function<QByteArrayList(qint64 page)>;
    DerazPagesInTurn(std::shared_ptr<DerazConnection> connection, qint64 database, qint64 pageCount,
                     KeysOfPage keysOfPage);
    ~DerazPagesInTurn();
    DerazPagesInTurn(const DerazPagesInTurn &) = delete;
    DerazPagesInTurn &operator=(const DerazPagesInTurn &) = delete;

    struct Page
    {
        QList<DerazUnit> units;
        // The keys passed over for their type.
        QList<DerazOtherTypeKey> otherTypes;
        std::optional<Bastwick::Error> error;
    };
    // The records of page (its batch sent already when the read before asked for it).
    // Once they came, sendNext is asked whether the batch of page + 1 is to be sent
    // before this returns.
    Page read(qint64 page, const std::function<bool()> &sendNext);
    // The batch of a page was sent and its records not asked for yet.
    bool inFlight() const;
    // Reads the replies of the batch in flight now, keeping them for its page's read: the
    // client then has nothing pending, and other work may use the connection.
    void receiveInFlight();
    // Lets the page in flight go, its replies read first (the export ended).
    void settle();

private:
    struct Flight;
    std::unique_ptr<Flight> start(HiredisClient &client, qint64 page, std::optional<Bastwick::Error> &error);
    HiredisClient *client() const;

    std::shared_ptr<DerazConnection> m_connection;
    qint64 m_database;
    qint64 m_pageCount;
    KeysOfPage m_keysOfPage;
    std::unique_ptr<Flight> m_flight;
    // The types of the page after the last one read, read with its values.
    std::optional<DerazTypedPage> m_typed;
    qint64 m_typedPage = -1;
    // The page whose batch could not be sent ahead, and why.
    std::optional<std::pair<qint64, Bastwick::Error>> m_failedNext;
};
