#pragma once

#include <kestrune/data/deraz/WriteOutcome.h>
#include <kestrune/data/records/DerazUnit.h>
#include <kestrune/keys/ScreenSwitch.h>

#include <pavisade/panels/XXXPanel.h>

#include <bastwick/platform/Error.h>

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QVariantList>

#include <functional>
#include <memory>
#include <optional>

class DataStoreBO;
class DerazDatabase;
class DerazKeyEditorViewController;
class SimpleDBStateManager;
class SimpleDBViewState;
class XXXSpinningProgressIndicator;
QT_BEGIN_NAMESPACE
class QButtonGroup;
class QLabel;
class QPushButton;
QT_END_NAMESPACE

// What the add-key and update-key sheets share: five editors, one per key type, of
// which one is on show (its index is the type code: 0 string, 1 hash, 2 list, 3 set,
// 4 sorted set), a five-segment type control, the type's image, a spinner, and OK and
// Cancel.
//
// OK first stores the editor's cells still being edited; a cell or key field that holds a
// text that does not read is told (by the editor) and nothing is written. OK then asks
// the editor on show for its records. None (no string row has a key), or a
// time to live the editor refuses: a warning says why, nothing is written and the sheet
// stays open. Otherwise the records go with the editor's time to live and the type code
// to the save of the sheet's database; the sheet stays open, with OK disabled and the spinner
// turning, until the save completes: on success the sheet ends with OK, the saved records
// are announced through the view state and the editor is cleared; on failure a warning
// shows the reason and the sheet stays open with everything as it was. A failed save
// after which the server may differ from what the key lists show (applied in part, of
// unknown outcome, or refused because another client had changed the key: see
// WriteOutcome::keyListsMustBeReadAgain) is announced all the same, so the lists are
// read again, and its warning says what happened.
//
// The sheet's database is the one current when the sheet began (the update sheet's is
// the database its key was read from): OK writes there whatever is current by then, and
// the announcement names it. A line beside the buttons names it with its server ("Saves
// into DB3 of 127.0.0.1:7350"). A sheet begins only with a database to save into: without
// a current database it does not begin, and its window gets the warning of
// Kestrune::noCurrentDatabaseText() instead (the key tree's choice waiting for its server,
// or "DataBaseSelectedNil"). One exception: while the key tree's chosen database has its
// connection's databases read again (a reload; no object stands for it until they are),
// the sheet begins on that node, which it names at once, and takes its database as soon
// as they are read (OK before then saves nothing and says why). When the connection of
// the sheet's database has been closed since (connecting again makes another connection,
// whose databases are other objects), OK sends nothing anywhere: a warning names the
// database and its server, and the sheet stays open. A one-key record
// without a key or without rows is refused with a warning instead of being written as
// nothing. New rows the editor left out (they named nothing) are told on the parent
// window once the sheet has ended. Cancel (clicked, or Escape wherever the keyboard is,
// a cell being edited included) ends the sheet with 0, whatever a cell holds: nothing is
// saved and nothing told; the editor keeps its content.
//
// A panel is made once by its opener and begun again for every use: each editor exists
// once per panel and keeps what it holds from one showing to the next, so a cancelled
// add sheet shows its rows again at the next add. Main thread.
class DerazKeyPanel : public XXXPanel
{
    Q_OBJECT

public:
    ~DerazKeyPanel() override;

    // Sets the parent window, prepares the sheet for the unit (the update sheet shows it;
    // the add sheet ignores it) and begins it on the window. The panel stays after its
    // sheet has ended, ready for the next use.
    virtual void beginWithUnit(QWidget *window, const QVariant &unit) = 0;

    qint64 lastViewIndex() const { return m_screens.lastIndex(); }
    DerazKeyEditorViewController *currentViewController() const;
    const QList<DerazKeyEditorViewController *> &controllers() const { return m_controllers; }
    // Shows the editor at the index; nothing when it is already on show.
    void switchViewAtIndex(qint64 index);
    // The type control chose a segment.
    virtual void keyTypeChangeBtnClicked(int segment);

    QWidget *mainView() const { return m_mainView; }
    QLabel *keyTypeImageView() const { return m_keyTypeImageView; }
    XXXSpinningProgressIndicator *loadingIndicator() const { return m_loadingIndicator; }
    QButtonGroup *keyTypeSegments() const { return m_segments; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    bool isSaving() const { return m_saving; }

    QWidget *parentWindow() const { return m_parentWindow; }
    void setParentWindow(QWidget *window) { m_parentWindow = window; }
    // The registry that holds the connections, and the state manager whose current
    // database the sheet takes when it begins (the shared ones unless set).
    SimpleDBStateManager *stateManager() const;
    DataStoreBO &registry() const;
    void setDataSources(DataStoreBO *registry, SimpleDBStateManager *states)
    {
        m_registry = registry;
        m_stateManager = states;
    }
    // The database the sheet writes into: the one current when it began, until it ends
    // (null while it waits for its connection's databases to be read again).
    const std::shared_ptr<DerazDatabase> &database() const { return m_database; }
    // The line that names the database the sheet saves into.
    QLabel *databaseLabel() const { return m_databaseLabel; }
    std::shared_ptr<SimpleDBViewState> stateDelegate() const;

    void displayActivityView();
    void hideActivityView();

public slots:
    void ok() override;
    void cancel() override;

protected:
    explicit DerazKeyPanel(QWidget *parent = nullptr);

    // How a save ended; told says that the sheet has told the user already (it showed
    // the key as it is now), so no warning repeats it. Written: the sheet ends, the records
    // are announced and the editor is cleared. Nothing to send: the sheet ends, nothing is
    // announced. Any other end keeps the sheet open with a warning of its reason; one after
    // which the key lists must be read again (applied in part, of unknown outcome, changed
    // by another client) is announced, so they are.
    using SaveDone = std::function<void(const WriteOutcome &outcome, bool told)>;
    // Why OK's records must not be sent, or nothing; checked before anything is sent.
    virtual std::optional<QString> refusal(const QVariantList &kvs, int type) const;
    // Sends OK's records to the database; done runs once, on the main thread. The add
    // road (saveKVs) by default.
    virtual void save(const std::shared_ptr<DerazDatabase> &database, const QVariantList &kvs, int type,
                      qint64 ttl, SaveDone done);
    void showWarning(const QString &text);
    // Shows the type's image and checks its segment.
    void showKeyType(int type);
    // Takes the current database as the sheet's (or the chosen node whose databases are
    // being read again) and begins the sheet on the window with a completion that does
    // nothing; without either, the window gets a warning and the sheet does not begin.
    void beginAsSheet(QWidget *window);

    void accept() override { ok(); }
    void reject() override { cancel(); }

private:
    void viewControllersConfig();
    // OK's steps. Why the editor's records cannot be saved as they are (no key, no rows,
    // what the sheet or the editor refuses), or nothing.
    std::optional<QString> recordsRefusal(const QVariantList &kvs, int type) const;
    // The node URL of the sheet's database while its connection is open; nothing, after a
    // warning that says why, when the records can go nowhere.
    std::optional<QString> destinationNodeURLOrWarn();
    // Sends the records with the editor's time to live to the sheet's database, the sheet
    // saving until the save completes.
    void send(const QVariantList &kvs, int type, const QString &nodeURL);
    // Takes what the sheet saves into when it begins; false when there is nothing to take.
    bool takeDatabase();
    // Takes the awaited node's database once its connection's databases are read, and
    // names what the sheet saves into.
    void takeAwaitedDatabase();
    void stopAwaiting();
    // The line above the buttons: what Ok would do now.
    void showDatabase();
    // Where a sheet still waiting for its database stands: its connection's databases
    // still being read again; the reread failed and the connection was closed; or the
    // reread ended without that database. The line and Ok's refusal both follow it.
    enum class AwaitedDatabase { BeingReadAgain, ConnectionClosed, Gone };
    AwaitedDatabase awaitedDatabaseState() const;
    // Why OK finds no database to save into, for a sheet still without one.
    QString noDatabaseText() const;
    // The refusal for a database (as derazDatabaseText names it) whose connection was
    // closed since the sheet opened.
    static QString closedText(const QString &database);
    // leftOut: what the editor left out of the records (its new rows that name nothing),
    // told once the sheet has ended.
    void saveFinished(const WriteOutcome &outcome, bool told, const QString &nodeURL, const QVariantList &kvs,
                      const std::optional<QString> &leftOut);
    void setSaving(bool saving);

    Kestrune::ScreenSwitch m_screens{nullptr};
    QList<DerazKeyEditorViewController *> m_controllers;
    QWidget *m_mainView = nullptr;
    QLabel *m_keyTypeImageView = nullptr;
    XXXSpinningProgressIndicator *m_loadingIndicator = nullptr;
    QButtonGroup *m_segments = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPointer<QWidget> m_parentWindow;
    SimpleDBStateManager *m_stateManager = nullptr;
    DataStoreBO *m_registry = nullptr;
    std::shared_ptr<DerazDatabase> m_database;
    QLabel *m_databaseLabel = nullptr;
    // The chosen database's node the sheet began on while its connection's databases were being read
    // again, until the sheet takes its database; how the sheet names it; what tells the
    // sheet that they may have been read.
    QString m_awaitedNodeURL;
    QString m_awaitedText;
    QPointer<QObject> m_rereadWatch;
    bool m_saving = false;
};
