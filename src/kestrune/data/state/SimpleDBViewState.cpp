/*
 * Holds a shared pointer to another SimpleDBState behind m_stateLock, and turns view events into
 * broadcasts to the SimpleDBStateDelegate method of the same name, passing this state, a node URL
 * and the event's payload. Events that carry no URL look up currentNodeURL() and forward to their
 * overloads, so both paths reach the same broadcast. A tab change records its index first and
 * broadcasts only when a node is current.
 */
#include <kestrune/data/state/SimpleDBViewState.h>

#include <QtCore/QMutexLocker>

// Stringizing the method and passing its member pointer from one token keeps the broadcast name
// and the called method the same; each use passes at least one argument after the method.
#define SIMPLE_DB_VIEW_STATE_BROADCAST(method, ...)                                                          \
    broadcast(#method, &SimpleDBStateDelegate::method, this, __VA_ARGS__)

SimpleDBViewState::SimpleDBViewState(DataStoreBO *registry, QObject *parent)
    : SimpleDBState(registry, parent)
{
}

SimpleDBViewState::~SimpleDBViewState() = default;

std::shared_ptr<SimpleDBState> SimpleDBViewState::dbState() const
{
    // The lock is held while the shared pointer is copied out, so the caller gets its own
    // reference even if setDbState replaces it at the same moment.
    QMutexLocker locker(&m_stateLock);
    return m_dbState;
}

void SimpleDBViewState::setDbState(std::shared_ptr<SimpleDBState> state)
{
    QMutexLocker locker(&m_stateLock);
    m_dbState = std::move(state);
}

void SimpleDBViewState::dataStoreSelectedUnitChanged(const QString &nodeURL)
{
    // The choice for nodeURL is stored before any delegate hears of the change.
    storeCurrentEndingChoice(nodeURL);
    SIMPLE_DB_VIEW_STATE_BROADCAST(dataStoreSelectedUnitChanged, nodeURL);
}

void SimpleDBViewState::dataStoreGraphSelectionIndexesChanged(const QString &nodeURL,
                                                              const Bastwick::IndexSet &selectionIndexes)
{
    SIMPLE_DB_VIEW_STATE_BROADCAST(dataStoreGraphSelectionIndexesChanged, nodeURL, selectionIndexes);
}

void SimpleDBViewState::dataProbeTabIndexChanged(int index)
{
    // The index is stored even when the early return below skips the broadcast.
    m_viewIndex.store(index);
    const QString current = currentNodeURL();
    // With no current node there is no URL to address, so delegates hear nothing of this tab
    // change.
    if (current.isNull())
        return;
    SIMPLE_DB_VIEW_STATE_BROADCAST(dataProbeTabIndexChanged, current, index);
}

void SimpleDBViewState::dataStoreDerazKeyChanged(const QByteArray &key)
{
    // Uses whichever node is current at call time; unlike the tab path, a null URL is passed on
    // and broadcast.
    dataStoreDerazKeyChanged(currentNodeURL(), key);
}

void SimpleDBViewState::dataStoreDerazKeyChanged(const QString &nodeURL, const QByteArray &key)
{
    SIMPLE_DB_VIEW_STATE_BROADCAST(dataStoreDerazKeyChanged, nodeURL, key);
}

void SimpleDBViewState::dataStoreDerazKVChanged(const QVariantList &kvs)
{
    dataStoreDerazKVChanged(currentNodeURL(), kvs);
}

void SimpleDBViewState::dataStoreDerazKVChanged(const QString &nodeURL, const QVariantList &kvs)
{
    SIMPLE_DB_VIEW_STATE_BROADCAST(dataStoreDerazKVChanged, nodeURL, kvs);
}

void SimpleDBViewState::dataStoreDerazKeyRemoved(const QByteArrayList &keys)
{
    dataStoreDerazKeyRemoved(currentNodeURL(), keys);
}

void SimpleDBViewState::dataStoreDerazKeyRemoved(const QString &nodeURL, const QByteArrayList &keys)
{
    SIMPLE_DB_VIEW_STATE_BROADCAST(dataStoreDerazKeyRemoved, nodeURL, keys);
}

void SimpleDBViewState::dataStoreDerazDBChanged(const QString &nodeURL)
{
    SIMPLE_DB_VIEW_STATE_BROADCAST(dataStoreDerazDBChanged, nodeURL);
}
