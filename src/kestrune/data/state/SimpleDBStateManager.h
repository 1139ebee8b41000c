#pragma once

#include <QtCore/QMutex>
#include <QtCore/QString>

#include <memory>

class DataStoreBO;
class DerazDatabase;
class SimpleDBState;
class SimpleDBViewState;

// Holds the process-wide state objects and answers the database every key operation of
// the probe views starts from. One instance per process (sharedInstance()); tests make
// their own over a registry of their own.
class SimpleDBStateManager
{
public:
    static SimpleDBStateManager &sharedInstance();

    // Node URLs resolve through the given registry (the shared one when null).
    explicit SimpleDBStateManager(DataStoreBO *registry = nullptr);
    ~SimpleDBStateManager();
    SimpleDBStateManager(const SimpleDBStateManager &) = delete;
    SimpleDBStateManager &operator=(const SimpleDBStateManager &) = delete;

    // Made on first use and kept.
    std::shared_ptr<SimpleDBState> dbState();
    // Made on first use, with its dbState set to dbState(), and kept.
    std::shared_ptr<SimpleDBViewState> dbViewState();

    // The database of the view state's current node: the one the key tree shows chosen.
    // Null while a choice waits (SimpleDBState::isChoiceWaiting()), when no node is
    // current, and when the current node names no database of a registered connection
    // (a connection node, a closed connection). Never a database nobody chose.
    std::shared_ptr<DerazDatabase> currentDatabase();

    // Whether db is the database currentDatabase() answers, whichever object stands for
    // it. No database is never current. Every action the user confirmed for a database
    // asks this before it acts, and acts only when it answers yes.
    bool isCurrentDatabase(const DerazDatabase *db);

    // What the user is told when such an action is dropped: names the database and its
    // server, says that nothing was done, and why: another database (or none) is chosen,
    // or the one chosen is still db but its key lists are being read again (after a save,
    // or ↻), so that no object stands for it yet.
    QString droppedActionText(const DerazDatabase &db);

private:
    DataStoreBO &registry() const;

    DataStoreBO *m_registry = nullptr;
    QMutex m_lock;
    std::shared_ptr<SimpleDBState> m_dbState;
    std::shared_ptr<SimpleDBViewState> m_dbViewState;
};
