/*
 * Builds the two process-wide state objects lazily, and answers from the view state's current node
 * and waiting choice which database is current and why an action must be dropped. currentDatabase,
 * chosenDatabaseBeingReadAgain and databaseBeingChosen each read the view state first and consult
 * the registry only when no choice waits. The text methods build user messages from those answers.
 * The state objects are made under m_lock, while registry look-ups run outside it.
 */
#include <kestrune/data/state/SimpleDBStateManager.h>

#include <kestrune/data/deraz/DerazDatabase.h>
#include <kestrune/data/deraz/DerazDatabaseIdentity.h>
#include <kestrune/data/deraz/DerazDatabaseText.h>
#include <kestrune/data/state/DataStoreBO.h>
#include <kestrune/data/state/SimpleDBState.h>
#include <kestrune/data/state/SimpleDBViewState.h>

#include <QtCore/QMutexLocker>

SimpleDBStateManager &SimpleDBStateManager::sharedInstance()
{
    // A function-local static, built on the first call without a registry pointer, so it resolves
    // through the shared registry.
    static SimpleDBStateManager instance;
    return instance;
}

SimpleDBStateManager::SimpleDBStateManager(DataStoreBO *registry)
    : m_registry(registry)
{
}

SimpleDBStateManager::~SimpleDBStateManager() = default;

DataStoreBO &SimpleDBStateManager::registry() const
{
    return m_registry ? *m_registry : DataStoreBO::sharedInstance();
}

std::shared_ptr<SimpleDBState> SimpleDBStateManager::dbState()
{
    // The lock makes concurrent first calls share one object.
    QMutexLocker locker(&m_lock);
    if (!m_dbState)
        m_dbState = std::make_shared<SimpleDBState>(m_registry);
    return m_dbState;
}

std::shared_ptr<SimpleDBViewState> SimpleDBStateManager::dbViewState()
{
    // dbState() takes m_lock itself and QMutex is not recursive, so it must be called before
    // locking here; calling it under the lock would deadlock.
    std::shared_ptr<SimpleDBState> state = dbState();
    QMutexLocker locker(&m_lock);
    if (!m_dbViewState) {
        m_dbViewState = std::make_shared<SimpleDBViewState>(m_registry);
        m_dbViewState->setDbState(state);
    }
    return m_dbViewState;
}

std::shared_ptr<DerazDatabase> SimpleDBStateManager::currentDatabase()
{
    // The key tree's choice is not told yet: the database left is current no more, and
    // the chosen one not yet.
    const auto state = dbViewState();
    if (state->isChoiceWaiting())
        return nullptr;
    // A miss in the registry, or a database that is not a DerazDatabase, gives a null pointer
    // through the cast.
    return std::dynamic_pointer_cast<DerazDatabase>(registry().databaseByNodeURL(state->currentNodeURL()));
}

bool SimpleDBStateManager::isCurrentDatabase(const DerazDatabase *db)
{
    return sameDerazDatabase(db, currentDatabase().get());
}

QString SimpleDBStateManager::chosenDatabaseBeingReadAgain()
{
    // A choice waiting for its server is not shown chosen yet: the node current is the
    // database left.
    const auto state = dbViewState();
    if (state->isChoiceWaiting())
        return QString();
    // A key node "3/db0/a/b" reduces to its database node "3/db0".
    const QString chosen = DataStoreBO::dbStoreURLFromNodeURL(state->currentNodeURL());
    return registry().isBeingReadAgain(chosen) ? chosen : QString();
}

QString SimpleDBStateManager::readAgainText(const QString &nodeURL)
{
    // Checked first, so the profile look-up and text building happen only while a reload is under
    // way.
    if (!registry().isBeingReadAgain(nodeURL))
        return QString();
    return QStringLiteral("Nothing was done: %1 is being read again. Try again once its keys show.")
        .arg(
            derazDatabaseText(DataStoreBO::dbNameByURL(nodeURL), registry().profileByNodeURL(nodeURL).get()));
}

QString SimpleDBStateManager::databaseBeingChosen()
{
    const QString waiting = dbViewState()->waitingChoiceNodeURL();
    // An empty waiting URL, which beginChoiceWait stores for an empty node, is not null and still
    // reduces here.
    return waiting.isNull() ? QString() : DataStoreBO::dbStoreURLFromNodeURL(waiting);
}

QString SimpleDBStateManager::beingChosenText(const QString &nodeURL)
{
    const QString chosen = databaseBeingChosen();
    // Comparing database node URLs lets a key of the waiting database match: "2/db4/k" and "2/db4"
    // both reduce to "2/db4".
    if (chosen.isNull() || DataStoreBO::dbStoreURLFromNodeURL(nodeURL) != chosen)
        return QString();
    return QStringLiteral(
               "Nothing was done: %1 is being chosen, and its server has not answered yet. Try again "
               "once its keys show.")
        .arg(derazDatabaseText(DataStoreBO::dbNameByURL(chosen), registry().profileByNodeURL(chosen).get()));
}

QString SimpleDBStateManager::notReadyText(const QString &nodeURL)
{
    const QString text = beingChosenText(nodeURL);
    // The being-chosen message wins when both could apply.
    return text.isNull() ? readAgainText(nodeURL) : text;
}

QString SimpleDBStateManager::chosenDatabaseNotReady()
{
    // The tree shows a database chosen, though none is current: its choice waits for its
    // server, or its key lists are being read again.
    const QString beingChosen = databaseBeingChosen();
    return beingChosen.isNull() ? chosenDatabaseBeingReadAgain() : beingChosen;
}

std::optional<DerazDatabaseIdentity> SimpleDBStateManager::databaseIdentity(const QString &nodeURL)
{
    const QString name = DataStoreBO::dbNameByURL(nodeURL);
    // A connection node "5" has no second part and no identity; "5/db0/k" gives connection 5 and
    // name "db0".
    if (name.isNull())
        return std::nullopt;
    return DerazDatabaseIdentity{DataStoreBO::connIDByNodeURL(nodeURL), name};
}

QString SimpleDBStateManager::closedConnectionText(const DerazDatabase &db)
{
    return QStringLiteral("Nothing was done in %1: its connection has been closed.")
        .arg(derazDatabaseText(db));
}

QString SimpleDBStateManager::droppedActionText(const DerazDatabase &db)
{
    // The tree still shows db chosen and db's connection is still open: only its key lists
    // are being read again.
    const QString chosen = chosenDatabaseBeingReadAgain();
    // All three must hold: the chosen database is being read again, it has db's connection and
    // name, and db's connection still serves it. Otherwise the not-chosen message is given, and
    // the short-circuit spares the registry look-ups once one test fails.
    if (!chosen.isNull() && databaseIdentity(chosen) == derazDatabaseIdentity(&db) &&
        registry().dbStoreServing(db))
        return readAgainText(chosen);
    return QStringLiteral("Nothing was done: %1 is no longer the database chosen.")
        .arg(derazDatabaseText(db));
}
