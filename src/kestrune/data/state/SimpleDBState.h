#pragma once

#include <kestrune/data/state/SimpleDBStateDelegate.h>

#include <corbelan/services/XXXMutiDelegateModule.h>

#include <QtCore/QMutex>
#include <QtCore/QString>

class DataStoreBO;

// The general database events of the shared state: schemas, units and connect
// completion. Each event method may record the node URL as the current node and then
// broadcasts its callback to every delegate that implements it, on that delegate's
// queue; it returns before any delegate runs. Views join with
// addDelegate<SimpleDBStateDelegate>(view, Bastwick::mainQueue()).
//
// The current node is guarded by a mutex: events may come from any thread.
class SimpleDBState : public XXXMutiDelegateModule
{
    Q_OBJECT

public:
    // Node URLs resolve through the given registry (the shared one when null).
    explicit SimpleDBState(DataStoreBO *registry = nullptr, QObject *parent = nullptr);
    ~SimpleDBState() override;

    QString currentNodeURL() const;
    // Sets the current node; announces nothing, and leaves a waiting choice waiting.
    void setCurrentNodeURL(const QString &nodeURL);

    // Whether the key tree's latest choice waits to be told: its database is being
    // selected on its server. Meanwhile no database is current
    // (SimpleDBStateManager::currentDatabase() answers null, whatever the current node),
    // so nothing acts on the database the user left. An event that records the current
    // node ends the wait (the choice is told); so does giveUpChoice().
    bool isChoiceWaiting() const;
    // The node (a database or one of its keys) of the choice waiting; a null text when no
    // choice waits.
    QString waitingChoiceNodeURL() const;
    // From now on the choice of the node waits: also a later choice made while an earlier
    // one waits, which takes its place.
    void beginChoiceWait(const QString &nodeURL);
    // The waiting choice is not told (its server did not answer, its connection was
    // closed): no node is current and no choice waits, until the user chooses again.
    // Announces nothing.
    void giveUpChoice();

    // The scheme of the profile whose connection the current node belongs to; a null
    // text without a current node or when its connection is not registered.
    QString scheme() const;
    // Stored and never read back: the scheme always follows the current node.
    void setScheme(const QString &scheme);

    // Events (the ones marked "current" record the node URL first).
    void dataStoreAddSchema(const QString &nodeURL);         // current
    void dataStoreRemoveSchema(const QString &nodeURL);      // current
    void dataStoreSchemaUnitChanged(const QString &nodeURL); // current
    void dataStoreAddUnit(const QString &nodeURL);           // current
    void dataStoreRemoveUnit(const QString &nodeURL);
    void dataStoreRenameUnit(const QString &nodeURL);
    void dataStoreDuplicateUnit(const QString &nodeURL);
    void dataStoreUnitDataChanged(const QString &nodeURL);       // current
    void dataStoreUnitInfoChanged(const QString &nodeURL);       // current
    void dataStoreSelectedSchemaChanged(const QString &nodeURL); // current
    void dataStoreUnitNameChanged(const QString &nodeOldURL,
                                  const QString &nodeNewURL); // current: the new URL
    void dataStoreUnitSchemaChanged(const QString &nodeURL);  // current
    void dataStoreAddUnitIndex(const QString &nodeURL);       // current
    void dataStoreRemoveUnitUndex(const QString &nodeURL);    // current
    void dataStoreConnectCompletion();

protected:
    DataStoreBO &registry() const;
    // Records the node URL as the current node and ends a waiting choice, which it tells
    // (under the lock): what the events marked "current" do.
    void storeCurrentEndingChoice(const QString &nodeURL);

    // Broadcasts one callback of the delegate interface with the given arguments.
    template <class Method, class... Args> void broadcast(const char *selector, Method method, Args &&...args)
    {
        multicastDelegate().relay<SimpleDBStateDelegate>(selector, method, std::forward<Args>(args)...);
    }

private:
    DataStoreBO *m_registry = nullptr;
    mutable QMutex m_lock;
    QString m_currentNodeURL;
    // The node of the choice waiting; null when none waits.
    QString m_waitingChoiceNodeURL;
    QString m_scheme;
};
