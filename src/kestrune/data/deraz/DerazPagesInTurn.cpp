#include "kestrune/data/deraz/DerazPagesInTurn.h"

#include "kestrune/data/deraz/DerazConnection.h"
#include "kestrune/data/deraz/DerazSelection.h"
#include "kestrune/data/deraz/DerazTextsAndLimits.h"
#include "kestrune/data/deraz/DerazTransactions.h"
#include "kestrune/data/deraz/HiredisClient.h"

using namespace Kestrune;

// The batch of a page in flight: the page's records made from its types, and the read of
// their values (with the next page's types), sent and not yet read. Its replies are read
// once, by the page's read or before the connection serves other work.
struct DerazPagesInTurn::Flight
{
    Flight(qint64 page, DerazTypedPage typed, const QByteArrayList &nextKeys)
        : page(page)
        , values(std::move(typed), nextKeys)
        , ahead(values.transactions())
    {
    }
    std::optional<Bastwick::Error> send(HiredisClient &client)
    {
        std::optional<Bastwick::Error> error = ahead.send(client);
        batch = client.batchAheadNumber();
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
    DerazPageValuesRead values;
    TransactionsAhead ahead;
    quint64 batch = 0;
    bool received = false;
    std::optional<Bastwick::Error> receiveError;
};

DerazPagesInTurn::DerazPagesInTurn(std::shared_ptr<DerazConnection> connection, qint64 database,
                                   qint64 pageCount, KeysOfPage keysOfPage)
    : m_connection(std::move(connection))
    , m_database(database)
    , m_pageCount(pageCount)
    , m_keysOfPage(std::move(keysOfPage))
{
}

DerazPagesInTurn::~DerazPagesInTurn() = default;

HiredisClient *DerazPagesInTurn::client() const
{
    return m_connection ? m_connection->deraz() : nullptr;
}

bool DerazPagesInTurn::inFlight() const
{
    return m_flight != nullptr;
}

void DerazPagesInTurn::receiveInFlight()
{
    if (HiredisClient *c = client(); m_flight && c)
        m_flight->receive(*c);
}

void DerazPagesInTurn::settle()
{
    receiveInFlight();
    m_flight.reset();
}

std::unique_ptr<DerazPagesInTurn::Flight> DerazPagesInTurn::start(HiredisClient &client, qint64 page,
                                                                  std::optional<Bastwick::Error> &error)
{
    error = ensureSelected(client, m_database);
    if (error)
        return nullptr;
    DerazTypedPage typed;
    if (m_typed && m_typedPage == page) {
        typed = std::move(*m_typed);
    } else {
        error = DerazPageRead::readTypes(client, m_keysOfPage(page), false, typed);
        if (error)
            return nullptr;
    }
    m_typed.reset();
    const QByteArrayList nextKeys = page + 1 < m_pageCount ? m_keysOfPage(page + 1) : QByteArrayList();
    auto flight = std::make_unique<Flight>(page, std::move(typed), nextKeys);
    error = flight->send(client);
    if (error)
        return nullptr;
    return flight;
}

DerazPagesInTurn::Page DerazPagesInTurn::read(qint64 page, const std::function<bool()> &sendNext)
{
    Page out;
    HiredisClient *const c = client();
    if (!c) {
        m_flight.reset();
        out.error = connectFailedError();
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
    std::unique_ptr<Flight> flight = std::move(m_flight);
    if (!flight)
        flight = start(*c, page, out.error);
    if (!flight)
        return out;
    out.error = flight->receive(*c);
    if (!out.error)
        out.error = flight->values.outcome();
    if (out.error)
        return out;
    m_typed = flight->values.takeNext();
    m_typedPage = page + 1;
    out.units = std::move(flight->values.page().units);
    out.otherTypes = std::move(flight->values.page().otherTypes);
    flight.reset();
    // The next page's batch goes out before this one is answered. When it cannot be sent,
    // that page fails with the reason, as it would have if sent with its read.
    if (page + 1 < m_pageCount && sendNext()) {
        std::optional<Bastwick::Error> error;
        m_flight = start(*c, page + 1, error);
        if (error)
            m_failedNext = {page + 1, *error};
    }
    return out;
}
