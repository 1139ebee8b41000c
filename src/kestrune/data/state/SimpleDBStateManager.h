#pragma once

#include <kestrune/data/deraz/DerazDatabaseIdentity.h>

#include <QtCore/QMutex>
#include <QtCore/QString>

#include <memory>
#include <optional>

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
    // it. No database is never current. The actions the user confirmed for the database
    // current when they were asked ask this before they act, and act only when it answers
    // yes: the tree's sample keys and emptying, the browser's and the query's removals and
    // the browser's trash (which also ask that their screen still shows db), and the key
    // sheet the tree opens once its key was read. The import and export panels ask the
    // same of their own source of the current database (KeyBrowserExchange::isCurrent).
    // Those that keep the database they were aimed at ask instead whether that database's
    // connection still serves it (DataStoreBO::dbStoreServing): a key sheet, the tree's
    // removal of selected keys, and the console's lines, which go to the database of their
    // prompt, and nowhere while that one is being chosen or read again (notReadyText()).
    // Why one did nothing is said by droppedActionText(); the tree's removal says
    // closedConnectionText() where the connection was closed, and a sheet its own refusal.
    bool isCurrentDatabase(const DerazDatabase *db);

    // The node URL of the database the key tree shows chosen while its connection's key
    // lists are being read again (after a save, or ↻), so that no object stands for it and
    // currentDatabase() answers null; a null text otherwise (the chosen database current, a
    // choice waiting, nothing chosen). The one question whether the chosen database is being
    // read again: every screen and action asks it here.
    QString chosenDatabaseBeingReadAgain();
    // "Nothing was done: DB0 of 127.0.0.1:6379 is being read again. Try again once its
    // keys show." for the database the node URL names (a database or key node), while its
    // connection's key lists are being read again; a null text when they are not.
    QString readAgainText(const QString &nodeURL);
    // The node URL of the database the key tree shows chosen while its server has not
    // answered its selection yet (SimpleDBState::isChoiceWaiting()); a null text when no
    // choice waits.
    QString databaseBeingChosen();
    // "Nothing was done: DB4 of 127.0.0.1:6379 is being chosen, and its server has not
    // answered yet. Try again once its keys show." for the database the node URL names (a
    // database or key node), while the key tree's choice of it waits; a null text for any
    // other database, and when no choice waits.
    QString beingChosenText(const QString &nodeURL);
    // What an action on the database the node URL names says while no object stands for
    // it yet: beingChosenText() while the key tree's choice of it waits, else
    // readAgainText(); a null text when neither.
    QString notReadyText(const QString &nodeURL);
    // The node URL of the database the key tree shows chosen while none is current: the
    // one whose choice waits for its server (databaseBeingChosen()), else the chosen one
    // being read again (chosenDatabaseBeingReadAgain()); a null text when the tree shows
    // none chosen, or the one chosen is current.
    QString chosenDatabaseNotReady();
    // The database a database or key node URL names, by its connection and name; nothing
    // for a connection node. What compares a node URL with a database object.
    static std::optional<DerazDatabaseIdentity> databaseIdentity(const QString &nodeURL);

    // What the user is told when an action confirmed for db is dropped: names the database
    // and its server, says that nothing was done, and why: the chosen database is still db
    // but its key lists are being read again, so that no object stands for it yet; or
    // another database (or none) is chosen.
    QString droppedActionText(const DerazDatabase &db);
    // What the user is told when an action confirmed for db, which need not be the chosen
    // one (the tree's removal of keys selected in several databases), is dropped because
    // db's connection was closed behind the question (a write would open it again).
    static QString closedConnectionText(const DerazDatabase &db);

private:
    DataStoreBO &registry() const;

    DataStoreBO *m_registry = nullptr;
    QMutex m_lock;
    std::shared_ptr<SimpleDBState> m_dbState;
    std::shared_ptr<SimpleDBViewState> m_dbViewState;
};
