/*
 * Implements the shared state's events. Most of them record the node URL as current and clear any
 * waiting choice, under one mutex, before they relay their callback to the delegates. The remove,
 * rename and duplicate unit events and connect completion relay without touching the current node.
 * A waiting choice is kept as text whose null value means no wait: beginChoiceWait sets it, and
 * storeCurrentEndingChoice and giveUpChoice clear it. scheme() resolves the current node through
 * the registry instead of reading m_scheme.
 */
#include <kestrune/data/state/SimpleDBState.h>

#include <kestrune/data/state/DataStoreBO.h>

#include <QtCore/QMutexLocker>

// The method's name becomes the selector text and its member pointer the callback, with this as
// the first argument; __VA_OPT__ drops the comma for an event without arguments, as
// dataStoreConnectCompletion.
#define SIMPLE_DB_STATE_BROADCAST(method, ...)                                                               \
    broadcast(#method, &SimpleDBStateDelegate::method, this __VA_OPT__(, ) __VA_ARGS__)

SimpleDBState::SimpleDBState(DataStoreBO *registry, QObject *parent)
    : XXXMutiDelegateModule({}, parent)
    , m_registry(registry)
{
}

SimpleDBState::~SimpleDBState() = default;

DataStoreBO &SimpleDBState::registry() const
{
    // A null registry pointer falls back to the shared instance on every call, so a state built
    // without one follows whatever the shared registry holds.
    return m_registry ? *m_registry : DataStoreBO::sharedInstance();
}

QString SimpleDBState::currentNodeURL() const
{
    QMutexLocker locker(&m_lock);
    return m_currentNodeURL;
}

void SimpleDBState::setCurrentNodeURL(const QString &nodeURL)
{
    QMutexLocker locker(&m_lock);
    m_currentNodeURL = nodeURL;
}

void SimpleDBState::storeCurrentEndingChoice(const QString &nodeURL)
{
    // Both fields change within one lock hold, so a reader never sees the new current node while
    // the old wait is still set.
    QMutexLocker locker(&m_lock);
    m_currentNodeURL = nodeURL;
    m_waitingChoiceNodeURL = QString();
}

bool SimpleDBState::isChoiceWaiting() const
{
    QMutexLocker locker(&m_lock);
    // Null, not empty, is the no-wait marker: a wait begun on an empty node URL still counts as
    // waiting.
    return !m_waitingChoiceNodeURL.isNull();
}

QString SimpleDBState::waitingChoiceNodeURL() const
{
    QMutexLocker locker(&m_lock);
    return m_waitingChoiceNodeURL;
}

void SimpleDBState::beginChoiceWait(const QString &nodeURL)
{
    QMutexLocker locker(&m_lock);
    // A node URL is never null text: an empty one still marks a choice waiting.
    m_waitingChoiceNodeURL = nodeURL.isNull() ? QStringLiteral("") : nodeURL;
}

void SimpleDBState::giveUpChoice()
{
    QMutexLocker locker(&m_lock);
    // With both cleared, currentNodeURL answers a null text, so scheme() answers null too.
    m_currentNodeURL = QString();
    m_waitingChoiceNodeURL = QString();
}

QString SimpleDBState::scheme() const
{
    // currentNodeURL locks and unlocks on its own, so the registry look-up below runs without
    // m_lock held.
    const QString current = currentNodeURL();
    if (current.isNull())
        return QString();
    return registry().dbSchemaByNodeURL(current);
}

void SimpleDBState::setScheme(const QString &scheme)
{
    QMutexLocker locker(&m_lock);
    m_scheme = scheme;
}

void SimpleDBState::dataStoreAddSchema(const QString &nodeURL)
{
    // The node is recorded before the callback is queued, so a delegate that runs later finds it
    // current unless a later event has replaced it.
    storeCurrentEndingChoice(nodeURL);
    SIMPLE_DB_STATE_BROADCAST(dataStoreAddSchema, nodeURL);
}

void SimpleDBState::dataStoreRemoveSchema(const QString &nodeURL)
{
    storeCurrentEndingChoice(nodeURL);
    SIMPLE_DB_STATE_BROADCAST(dataStoreRemoveSchema, nodeURL);
}

void SimpleDBState::dataStoreSchemaUnitChanged(const QString &nodeURL)
{
    storeCurrentEndingChoice(nodeURL);
    SIMPLE_DB_STATE_BROADCAST(dataStoreSchemaUnitChanged, nodeURL);
}

void SimpleDBState::dataStoreAddUnit(const QString &nodeURL)
{
    storeCurrentEndingChoice(nodeURL);
    SIMPLE_DB_STATE_BROADCAST(dataStoreAddUnit, nodeURL);
}

void SimpleDBState::dataStoreRemoveUnit(const QString &nodeURL)
{
    // Remove, rename and duplicate unit events leave the current node and any waiting choice as
    // they are.
    SIMPLE_DB_STATE_BROADCAST(dataStoreRemoveUnit, nodeURL);
}

void SimpleDBState::dataStoreRenameUnit(const QString &nodeURL)
{
    SIMPLE_DB_STATE_BROADCAST(dataStoreRenameUnit, nodeURL);
}

void SimpleDBState::dataStoreDuplicateUnit(const QString &nodeURL)
{
    SIMPLE_DB_STATE_BROADCAST(dataStoreDuplicateUnit, nodeURL);
}

void SimpleDBState::dataStoreUnitDataChanged(const QString &nodeURL)
{
    storeCurrentEndingChoice(nodeURL);
    SIMPLE_DB_STATE_BROADCAST(dataStoreUnitDataChanged, nodeURL);
}

void SimpleDBState::dataStoreUnitInfoChanged(const QString &nodeURL)
{
    storeCurrentEndingChoice(nodeURL);
    SIMPLE_DB_STATE_BROADCAST(dataStoreUnitInfoChanged, nodeURL);
}

void SimpleDBState::dataStoreSelectedSchemaChanged(const QString &nodeURL)
{
    storeCurrentEndingChoice(nodeURL);
    SIMPLE_DB_STATE_BROADCAST(dataStoreSelectedSchemaChanged, nodeURL);
}

void SimpleDBState::dataStoreUnitNameChanged(const QString &nodeOldURL, const QString &nodeNewURL)
{
    // The new URL becomes current, while both URLs go to the delegates.
    storeCurrentEndingChoice(nodeNewURL);
    SIMPLE_DB_STATE_BROADCAST(dataStoreUnitNameChanged, nodeOldURL, nodeNewURL);
}

void SimpleDBState::dataStoreUnitSchemaChanged(const QString &nodeURL)
{
    storeCurrentEndingChoice(nodeURL);
    SIMPLE_DB_STATE_BROADCAST(dataStoreUnitSchemaChanged, nodeURL);
}

void SimpleDBState::dataStoreAddUnitIndex(const QString &nodeURL)
{
    storeCurrentEndingChoice(nodeURL);
    SIMPLE_DB_STATE_BROADCAST(dataStoreAddUnitIndex, nodeURL);
}

void SimpleDBState::dataStoreRemoveUnitUndex(const QString &nodeURL)
{
    storeCurrentEndingChoice(nodeURL);
    SIMPLE_DB_STATE_BROADCAST(dataStoreRemoveUnitUndex, nodeURL);
}

void SimpleDBState::dataStoreConnectCompletion()
{
    // Carries no node and changes no state: delegates receive only this state object.
    SIMPLE_DB_STATE_BROADCAST(dataStoreConnectCompletion);
}
