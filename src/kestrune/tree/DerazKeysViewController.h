#pragma once

#include <kestrune/data/deraz/WriteOutcome.h>
#include <kestrune/data/records/DerazUnit.h>
#include <kestrune/data/state/SimpleDBStateDelegate.h>

#include <bastwick/platform/Error.h>

#include <pavisade/trees/OutlineView.h>
#include <pavisade/trees/TreeNode.h>
#include <pavisade/trees/X3TreeViewController.h>

#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>

class DBProfile;
class DerazAddKeyPanel;
class DerazConnnectionWindowController;
class DerazDatabase;
class DerazKeyPanel;
class DerazKeysViewDataDelegate;
class DerazUpdatePanel;
class SimpleDBViewState;

// The outline of the key tree: a plain tree view whose expand arrows are drawn in the
// palette's text colour, so they show on the dark background whatever the style.
class DerazKeysView : public Pavisade::OutlineView
{
    Q_OBJECT
public:
    using Pavisade::OutlineView::OutlineView;

protected:
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;
};

// The left pane of the main window: the tree of connections, their databases and keys,
// with a small toolbar (add, remove, a text label, reload). A tree screen whose tree its
// own interface lays out: the tree screen's hooks give the tree its look, its one column
// and its model, and size the column; the toolbar sits in its strip along the bottom.
// It carries out the key operations the rest of the application asks for by
// notification, follows the view state so that the current database follows the
// selection, and connects the profiles marked for automatic connection when it wakes
// (else it opens the quick-connect window). Main thread.
class DerazKeysViewController : public X3TreeViewXibController, public SimpleDBStateDelegate
{
    Q_OBJECT

public:
    explicit DerazKeysViewController(QWidget *parent = nullptr);
    ~DerazKeysViewController() override;

    // The interface's tree (the tree is its own scrolling view).
    DerazKeysView *derazKeysView() const { return m_tree; }
    QAbstractScrollArea *derazKeysViewScrollView() const;
    // The separator line between the tree and the toolbar strip.
    QFrame *hLineNox() const { return m_hLineNox; }
    DerazKeysViewDataDelegate *dataDelegate() const { return m_dataDelegate; }
    std::shared_ptr<SimpleDBViewState> dbViewState() const;
    DerazConnnectionWindowController *derazConnnectionWindowController();
    // The add and update sheets: each made on first use and begun again for every
    // opening, so its editors keep their content between openings.
    DerazAddKeyPanel *derazAddKeyPanel();
    DerazUpdatePanel *derazUpdatePanel();
    std::shared_ptr<DerazDatabase> database() const { return m_database; }

    // Operations.
    void refresh();
    // Reads the keys of the connection the node URL belongs to again.
    void refreshConnectionOf(const QString &nodeURL);
    void connectProfile(const std::shared_ptr<DBProfile> &profile);
    void showConnectionWindow();
    void closeConnection();
    void autoLogin();
    void doubleClickRow(const QModelIndex &index);
    // Opens the add sheet, which opens only with a database to save into (else its
    // warning says why: Kestrune::noCurrentDatabaseText()).
    void addNewKey();
    void updateKey(const QVariant &unit);
    // Follows the selection: the database of the node, when it is another than the last
    // one followed, is selected on its connection; once the server answered it becomes
    // database() and its change is announced (a server that did not answer has its
    // connection closed). While a choice waits for its server it changes nothing: it is an
    // earlier announcement of the tree's own, heard back after the user chose again.
    void dbChangedNofifyIfNeeded(const QString &nodeURL);
    // The same for the node the user chose in the tree; announce tells the screens of the
    // choice, once its database is selected (at once when it is the database followed).
    // Until then a choice waits in the view state (no database is current) and the screens
    // show nothing; the tree's spinner shows a wait. When the server did not answer, the
    // tree selects nothing and the view state holds no node: nothing is offered until
    // the user chooses again.
    void chooseNode(const QString &nodeURL, const std::function<void()> &announce);
    // Asks, naming each database with its server, then removes the selected keys, each
    // from the database it was selected in. Nothing is asked while a database of theirs is
    // being read again (no database stands for it yet: a warning says so, naming it), and
    // nothing is removed from one whose connection closed behind the question (a warning
    // names it and says that its connection was closed).
    void removeKey();
    // Removes keys of the current database without asking (the poster asked already): a
    // list of names, one name, or nothing (an empty list).
    void removeKeyWithName(const QVariant &names);
    // Empties the database the node URL names (the poster asked the user about that one),
    // only while it is the current database: when another one is current by then, or
    // none, nothing is emptied and the warning names it (a node URL whose database no
    // object stands for: that its key lists are being read again, or "DataBaseSelectedNil").
    void removeAllKeyWithNodeURL(const QVariant &nodeURL);
    // Asks, then fills the current database with the preferred number of sample keys:
    // only while the database asked about is still the current one (else a warning).
    void magicData();

    // Tree screen hooks.
    Pavisade::OutlineView *treeXibView() override;
    QAbstractScrollArea *treeViewXibScrollView() override;
    void treeViewStyleConfig() override;
    XXXNSTableColumnFieldList treeColumnsDef() const override;
    void treeViewDelegateConfig() override;

    QList<XXXButtonToolBarItem> toolbarItemsConfig() const override;
    void toolButtonClicked(QAbstractButton *sender) override;

    // SimpleDBStateDelegate
    void dataStoreConnectCompletion(SimpleDBState *state) override;
    void dataStoreSelectedUnitChanged(SimpleDBViewState *state, const QString &nodeURL) override;
    void dataStoreSelectedSchemaChanged(SimpleDBState *state, const QString &nodeURL) override;
    void dataStoreDerazKeyChanged(SimpleDBViewState *state, const QString &nodeURL,
                                  const QByteArray &key) override;
    void dataStoreDerazKeyRemoved(SimpleDBViewState *state, const QString &nodeURL,
                                  const QByteArrayList &keys) override;
    void dataStoreDerazKVChanged(SimpleDBViewState *state, const QString &nodeURL,
                                 const QVariantList &kvs) override;

protected:
    void loadInterface() override;
    void awakeFromNib() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void registerNotifications();
    // A one-button warning on the parent window with the translated text of key.
    void warn(const QString &key);
    // The completion of removals: a warning with the reason when not everything was
    // removed, and the announcement (which rebuilds the tree) when something may have been.
    std::function<void(const WriteOutcome &outcome)> removalCompletion(const QString &nodeURL,
                                                                       const QByteArrayList &keys);
    // The keys selected in the tree, by the database each was selected in (in the order
    // first met), each database with the object that stood for it when the user was asked.
    struct SelectedKeys
    {
        struct InDatabase
        {
            QString nodeURL;
            std::shared_ptr<DerazDatabase> db;
            QByteArrayList keys;
        };
        QList<InDatabase> databases;
        QStringList names;
    };
    // The selected keys. A database of theirs whose connection is being read again has no
    // object until the reread ends: its db is null.
    SelectedKeys selectedKeysByDatabase();
    // The user confirmed: each database's keys go, unless its connection closed behind the
    // question (a removal would open it again; a warning names it).
    void removeConfirmedKeys(const SelectedKeys &selected);
    // The current database; without one, a warning that says why (the chosen database
    // being read again, or none chosen) and null.
    std::shared_ptr<DerazDatabase> currentDatabaseOrWarn();
    void reportKeysRemoved(const WriteOutcome &outcome, const QString &nodeURL, const QByteArrayList &keys);
    // A warning with the reason of a write that did not end as asked (written, or nothing
    // to send).
    void warnUnlessDone(const WriteOutcome &outcome);
    // The interface's layout: the tree over the screen above the toolbar strip.
    void layoutTree();
    // Makes the panel a window of its own owned by this controller.
    void adoptSheet(DerazKeyPanel *sheet);
    // True while a key sheet opened here is on screen.
    bool isSheetOpen() const;
    // Reads the key from the database and opens the update sheet on it when that database
    // is then the current one; one read at a time, and none while a sheet is open.
    void readKeyForSheet(const std::shared_ptr<DerazDatabase> &db, const QByteArray &key);
    void endKeyRead();
    // The steps of chooseNode. The node is in the database followed now, or in none: that
    // stays followed, a choice still waiting is dropped, and announce (when given) tells
    // the screens at once.
    void stayInFollowedDatabase(const std::shared_ptr<DerazDatabase> &db, const QString &nodeURL,
                                const std::function<void()> &announce);
    // The user chose the node of another database: until it is told, no database is
    // current and the screens show nothing (told once per waiting choice); the view state
    // records the node as the choice waiting (each later choice made meanwhile in its place).
    void offerNothingWhileChoiceWaits(const QString &nodeURL);
    // Sends the selection of the chosen database to its server, with the spinner shown
    // should it take long; its answer is taken only while it is still the latest choice.
    void selectChosenDatabase(const std::shared_ptr<DerazDatabase> &db, const QString &nodeURL);
    // The server answered the latest choice's selection (or did not answer at all).
    void chosenDatabaseSelected(const QString &nodeURL, const std::optional<Bastwick::Error> &error,
                                bool answered);
    // The choice waits no more: its spinner goes.
    void endChoiceWait();
    // What the tree's one spinner shows: it shows while any of them waits.
    enum Wait : unsigned { LoadWait = 1, KeyReadWait = 2, ChoiceWait = 4 };
    void beginWait(Wait wait);
    void endWait(Wait wait);
    // Runs load (which sets connects going) with the load's wait shown until no connect is
    // under way.
    void loadShowingWait(const std::function<void()> &load);
    void endLoadWaitIfDone();
    // The chosen database's server did not answer its selection.
    void choiceFailed(const QString &nodeURL, const Bastwick::Error &error);
    // The latest choice is given up: nothing is current and the tree selects nothing.
    void dropChoice();
    // The tree's connections with these identifiers were closed.
    void forgetConnections(const QVariantList &connIDs);
    // The nodes of the selected rows, in row order.
    Pavisade::TreeNodeList selectedNodes();

    DerazKeysView *m_tree = nullptr;
    QFrame *m_hLineNox = nullptr;
    DerazKeysViewDataDelegate *m_dataDelegate = nullptr;
    QPointer<DerazConnnectionWindowController> m_connectionWindow;
    DerazAddKeyPanel *m_derazAddKeyPanel = nullptr;
    DerazUpdatePanel *m_derazUpdatePanel = nullptr;
    std::shared_ptr<DerazDatabase> m_database;
    // The database chosen and being selected on its server (its latest object), and the
    // latest choice in it, told once it is; each selection sent has its own count. The
    // view state's waiting choice (isChoiceWaiting()) outlasts it only until the choice is
    // told or given up.
    std::shared_ptr<DerazDatabase> m_beingSelected;
    std::function<void()> m_announce;
    quint64 m_choiceCount = 0;
    // The waits the spinner shows (Wait values).
    unsigned m_waits = 0;
    bool m_joinedViewState = false;
    // A key read for a sheet is under way (one at a time).
    bool m_keyReadPending = false;
    quint64 m_keyReadCount = 0;
    // The key just read for the sheet, while its update notification is posted.
    std::optional<DerazUnit> m_readForSheet;
};
