#include <kestrune/AppNotifications.h>
#include <kestrune/data/deraz/DerazConnection.h>
#include <kestrune/data/deraz/DerazDatabase.h>
#include <kestrune/data/records/AppPreference.h>
#include <kestrune/data/state/DataStoreBO.h>
#include <kestrune/data/state/SimpleDBStateManager.h>
#include <kestrune/data/state/SimpleDBViewState.h>
#include <kestrune/keys/sheets/DerazAddKeyPanel.h>
#include <kestrune/keys/sheets/DerazKVDataDelegate.h>
#include <kestrune/keys/sheets/DerazKeyEditorViewController.h>
#include <kestrune/keys/sheets/DerazUpdatePanel.h>
#include <kestrune/shell/Startup.h>
#include <kestrune/tree/DerazConnnectionWindowController.h>
#include <kestrune/tree/DerazKeysViewController.h>
#include <kestrune/tree/DerazKeysViewDataDelegate.h>
#include <kestrune/tree/KeyTreeItemDelegate.h>
#include <pavisade/forms/XXXSpinningProgressIndicator.h>
#include <pavisade/toolbar/XXXButtonToolBar.h>

#include <bastwick/ByteText.h>
#include <bastwick/platform/NotificationCenter.h>
#include <bastwick/platform/SerialQueue.h>

#include "KeyTreeRows.h"
#include "kestrune/ShellTestHelpers.h"
#include "kestrune/data/StateTestHelpers.h"
#include "support/AwkwardKeys.h"
#include "support/FakeDerazServer.h"
#include "support/Ipv6Loopback.h"
#include "support/Needs.h"
#include "support/QueueHold.h"
#include "support/RedisServer.h"
#include "support/ServerHold.h"
#include "support/WaitFor.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <gtest/gtest.h>

#include <map>
#include <mutex>

// Each test starts with the shared registry and view state empty, whatever ran before
// it in the same process. There is no local database: the key tree finds no
// saved profile.
namespace {

using namespace ShellTest;

class KeyTreeController : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server().isRunning()) << qPrintable(server().error());
        server().flushAll();
        StateTest::forgetSharedConnections();
        Kestrune::registerAllClasses();
        keys.setParentWindow(&keys);
        keys.view();
        keys.resize(320, 700);
        keys.show();
        tester = std::make_unique<QAbstractItemModelTester>(
            model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override
    {
        closeAlerts();
        server().flushAll();
    }

    DerazKeysViewDataDelegate *model() { return keys.dataDelegate(); }
    Pavisade::OutlineView *tree() { return keys.derazKeysView(); }
    QModelIndex dbIndex(int db) { return KeyTreeRows::databaseRow(model(), db); }
    QModelIndex keyIndex(int db, const QByteArray &key) { return KeyTreeRows::keyRow(model(), db, key); }
    // Connects, and waits for the first database, chosen for the new connection, to be
    // current.
    void connect()
    {
        keys.connectProfile(derazProfile());
        ASSERT_TRUE(waitFor([&] { return model()->rowCount() == 1; }, 20000));
        ASSERT_TRUE(
            waitFor([] { return SimpleDBStateManager::sharedInstance().currentDatabase() != nullptr; }));
    }
    void select(const QModelIndex &index, QItemSelectionModel::SelectionFlags how)
    {
        tree()->selectionModel()->setCurrentIndex(index, how | QItemSelectionModel::Rows);
    }
    // DB0 holds "a" and "b", shown in the tree with "a" selected: the store of the
    // connection (null when it could not be connected).
    DataStoreBO::StorePtr selectOneOfTwoKeys()
    {
        setIn(0, "a");
        setIn(0, "b");
        connect();
        if (HasFatalFailure())
            return nullptr;
        tree()->expand(dbIndex(0));
        select(keyIndex(0, "a"), QItemSelectionModel::ClearAndSelect);
        return DataStoreBO::sharedInstance().dbStoreByNodeURL(model()->nodeForIndex(dbIndex(0))->url());
    }
    // Waits for the database to be the current one, as the tree follows it.
    bool isCurrent(int db)
    {
        return waitFor([&] {
            const auto current = SimpleDBStateManager::sharedInstance().currentDatabase();
            return current && current->name() == QStringLiteral("DB%1").arg(db) && keys.database() == current;
        });
    }
    // Waits for the tree to show the database's key count.
    bool showsCount(int db, int count)
    {
        const QString text = QStringLiteral("DB%1(%2)").arg(db).arg(count);
        return waitFor([&] { return model()->rowCount() == 1 && dbIndex(db).data().toString() == text; },
                       20000);
    }
    // Waits until the connection's queued work, and what it announced, has run: whatever
    // the last action set going has happened by then.
    bool settled()
    {
        // The tree may be rebuilding: wait for its first database row to be there.
        std::shared_ptr<DerazDatabase> db;
        const bool found = waitFor([&] {
            const auto node = model()->nodeForIndex(dbIndex(0));
            db = node ? std::dynamic_pointer_cast<DerazDatabase>(
                            DataStoreBO::sharedInstance().databaseByNodeURL(
                                DataStoreBO::dbStoreURLFromNodeURL(node->url())))
                      : nullptr;
            return db != nullptr;
        });
        return found &&
               StateTest::waitForDatabaseWork(*db, *SimpleDBStateManager::sharedInstance().dbViewState());
    }
    // The button of the tree's own toolbar with the tag (the sheets, children of the tree,
    // have toolbars too), or null.
    QAbstractButton *toolButton(qint64 tag)
    {
        for (QAbstractButton *button : keys.findChildren<QAbstractButton *>())
            if (button->property("tag").toLongLong() == tag && button->window() == keys.window())
                return button;
        return nullptr;
    }
    static void post(const QString &name, const QVariant &object = {})
    {
        Bastwick::NotificationCenter::defaultCenter().post(name, object);
    }

    DerazKeysViewController keys;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(KeyTreeController, TheTreeScreenSetsUpTheInterfaceTreeAndLaysItOut)
{
    EXPECT_EQ(keys.treeView(), keys.derazKeysView()) << "the interface's tree is the screen's";
    EXPECT_EQ(keys.treeViewScrollView(), keys.derazKeysView());
    EXPECT_EQ(tree()->model(), model());
    EXPECT_EQ(model()->owner(), tree());
    EXPECT_EQ(tree()->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(tree()->palette().color(QPalette::Base), QColor(0x2c, 0x31, 0x35));
    EXPECT_EQ(keys.palette().color(QPalette::Window), QColor(0x2c, 0x31, 0x35));
    ASSERT_EQ(model()->columnCount(), 1);
    EXPECT_EQ(model()->headerData(0, Qt::Horizontal).toString(), "DataBase");

    // The toolbar keeps its strip along the bottom at the full width; a one-pixel line
    // sits on top of it, and the tree and its one column take the rest, at every size.
    const int bar = XXXButtonToolBar::defaultButtonSize().height();
    ASSERT_NE(keys.hLineNox(), nullptr);
    EXPECT_EQ(keys.hLineNox()->objectName(), "hLineNox");
    EXPECT_EQ(keys.hLineNox()->frameShape(), QFrame::HLine);
    for (const QSize size : {QSize(320, 700), QSize(250, 420), QSize(400, 300)}) {
        SCOPED_TRACE(size.width());
        keys.resize(size);
        ASSERT_TRUE(keys.hasToolBar());
        EXPECT_EQ(keys.toolBarView()->geometry(), QRect(0, size.height() - bar, size.width(), bar));
        EXPECT_EQ(keys.hLineNox()->geometry(), QRect(0, size.height() - bar - 1, size.width(), 1));
        EXPECT_EQ(tree()->geometry(), QRect(0, 0, size.width(), size.height() - bar - 1));
        EXPECT_EQ(tree()->header()->sectionSize(0), tree()->viewport()->width());
    }
    // The line is drawn: its pixels are the separator colour, not the background.
    keys.resize(320, 400);
    const QImage image = keys.grab().toImage();
    EXPECT_EQ(image.pixelColor(160, 400 - bar - 1), QColor(0x3a, 0x40, 0x46));
}

TEST_F(KeyTreeController, RemovesKeysSelectedInSeveralDatabasesEachFromItsOwn)
{
    for (const QByteArray &key : {QByteArray("a"), QByteArray("b"), QByteArray("user/1")})
        setIn(0, key);
    setIn(3, "c");
    setIn(3, "a"); // the same name in another database must survive
    connect();
    tree()->expand(dbIndex(0));
    tree()->expand(dbIndex(3));
    select(keyIndex(0, "user/1"), QItemSelectionModel::ClearAndSelect);
    select(keyIndex(3, "c"), QItemSelectionModel::Select);
    select(dbIndex(1), QItemSelectionModel::Select);

    keys.removeKey();
    ASSERT_EQ(openAlerts().size(), 1);
    QMessageBox *question = openAlerts().first();
    EXPECT_EQ(question->informativeText(),
              QStringLiteral("Remove the keys user/1,c from DB0 of 127.0.0.1:%1, DB3 of 127.0.0.1:%1? This "
                             "cannot be undone.")
                  .arg(server().port()))
        << "only key nodes are listed, joined without blanks, and each database they go from";
    press(question, QMessageBox::AcceptRole);

    EXPECT_TRUE(showsCount(0, 2));
    EXPECT_TRUE(showsCount(3, 1));
    EXPECT_FALSE(existsIn(0, "user/1"));
    EXPECT_FALSE(existsIn(3, "c"));
    EXPECT_TRUE(existsIn(0, "a"));
    EXPECT_TRUE(existsIn(3, "a"));
    EXPECT_TRUE(existsIn(0, "b"));
    EXPECT_TRUE(openAlerts().isEmpty());
}

// The connection of the keys the user was asked about closes behind the question: Ok
// removes nothing (a removal would open the connection again), and the warning says so,
// naming the database asked about and saying that its connection was closed.
TEST_F(KeyTreeController, KeysConfirmedAfterTheirConnectionClosedAreNotRemoved)
{
    setIn(0, "a");
    connect();
    tree()->expand(dbIndex(0));
    select(keyIndex(0, "a"), QItemSelectionModel::ClearAndSelect);
    const auto db = SimpleDBStateManager::sharedInstance().currentDatabase();
    ASSERT_TRUE(db);
    keys.removeKey();
    ASSERT_EQ(openAlerts().size(), 1);
    QMessageBox *question = openAlerts().first();
    DataStoreBO::sharedInstance().closeDataStoreByConnIDs({db->connID()});
    press(question, QMessageBox::AcceptRole);

    const auto alerts = openAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first()->informativeText().toStdString(),
              QStringLiteral("Nothing was done in DB0 of 127.0.0.1:%1: its connection has been closed.")
                  .arg(server().port())
                  .toStdString());
    EXPECT_EQ(alerts.first()->text(), "Warning");
    closeAlerts();
    ASSERT_TRUE(StateTest::waitForDatabaseWork(*db, *SimpleDBStateManager::sharedInstance().dbViewState()));
    EXPECT_TRUE(existsIn(0, "a"));
}

// The question was asked, then ↻ reads the connection again while it is open: the
// database asked about is still there, on the same connection, and Ok removes the keys
// from it, with nothing said against it.
TEST_F(KeyTreeController, KeysConfirmedWhileTheirConnectionIsReadAgainAreRemoved)
{
    const auto store = selectOneOfTwoKeys();
    ASSERT_TRUE(store);
    keys.removeKey();
    ASSERT_EQ(openAlerts().size(), 1);
    QMessageBox *question = openAlerts().first();
    {
        // The reread waits on the store's queue, as behind a slow server.
        TestSupport::QueueHold hold(*store->queue());
        model()->refresh();
        press(question, QMessageBox::AcceptRole);
        EXPECT_TRUE(waitFor([] { return !existsIn(0, "a"); }, 20000)) << "the key was not removed";
        EXPECT_TRUE(openAlerts().isEmpty()) << qPrintable(openAlerts().first()->informativeText());
        closeAlerts();
    }
    ASSERT_TRUE(waitFor([&] { return model()->connectsInFlight() == 0; }, 20000));
    EXPECT_TRUE(showsCount(0, 1));
    EXPECT_TRUE(existsIn(0, "b"));
}

// While ↻ reads the connection again, its key rows stay on screen but no object stands for
// their database yet: the question could not name where the keys go from, so none is asked
// (the warning says the database is being read again), and once the reread is over nothing
// has been removed.
TEST_F(KeyTreeController, KeysSelectedWhileTheirConnectionIsReadAgainAreNotAskedAbout)
{
    const auto store = selectOneOfTwoKeys();
    ASSERT_TRUE(store);
    {
        // The reread waits on the store's queue, as behind a slow server.
        TestSupport::QueueHold hold(*store->queue());
        model()->refresh();
        ASSERT_TRUE(keyIndex(0, "a").isValid()) << "the rows stay while the connection is read again";
        keys.removeKey();
    }
    const auto alerts = openAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(
        alerts.first()->informativeText().toStdString(),
        QStringLiteral("Nothing was done: DB0 of 127.0.0.1:%1 is being read again. Try again once its keys "
                       "show.")
            .arg(server().port())
            .toStdString());
    EXPECT_EQ(alerts.first()->buttons().size(), 1) << "a question was asked";
    // A question answered once the reread is over would find the database again.
    ASSERT_TRUE(waitFor([&] { return model()->connectsInFlight() == 0; }, 20000));
    ASSERT_TRUE(settled());
    press(alerts.first(), QMessageBox::AcceptRole);
    closeAlerts();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(existsIn(0, "a"));
    EXPECT_TRUE(showsCount(0, 2));
}

TEST_F(KeyTreeController, KeysThatAreNotPlainTextShowTheirBytesAsEscapes)
{
    for (const TestSupport::AwkwardKey &key : TestSupport::awkwardKeys())
        setIn(0, key.bytes);
    connect();
    tree()->expand(dbIndex(0));

    QStringList shown;
    for (const TestSupport::AwkwardKey &key : TestSupport::awkwardKeys()) {
        const QModelIndex index = keyIndex(0, key.bytes);
        if (key.blank) {
            EXPECT_FALSE(index.isValid()) << "a blank key is not listed: " << qPrintable(key.shown);
            continue;
        }
        ASSERT_TRUE(index.isValid()) << qPrintable(key.shown);
        EXPECT_EQ(index.data().toString(), key.shown);
        select(index, QItemSelectionModel::Select);
        shown.append(key.shown);
    }

    // The question names each selected key in the same form.
    keys.removeKey();
    ASSERT_EQ(openAlerts().size(), 1);
    const QString question = openAlerts().first()->informativeText();
    for (const QString &name : shown)
        EXPECT_TRUE(question.contains(name)) << qPrintable(name) << " missing in " << qPrintable(question);
    EXPECT_FALSE(question.contains(QChar(0xFFFD))) << qPrintable(question);
}

// A key name of megabytes shows as its start and its length in the tree and in the
// question, and the removal still names the whole key to the server.
TEST_F(KeyTreeController, AVeryLongKeyNameIsShownBoundedAndRemovedWhole)
{
    const QByteArray name(10 << 20, 'n');
    setIn(0, name);
    setIn(0, "neighbour");
    connect();
    tree()->expand(dbIndex(0));
    const QModelIndex index = keyIndex(0, name);
    ASSERT_TRUE(index.isValid());
    const QString shown = index.data().toString();
    EXPECT_LE(shown.size(), 1100);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("nnnnnnnn")));
    EXPECT_TRUE(shown.contains(QStringLiteral("10485760"))) << "the length is shown";
    tree()->grab(); // painted with the rest

    select(index, QItemSelectionModel::ClearAndSelect);
    keys.removeKey();
    ASSERT_EQ(openAlerts().size(), 1);
    const QString question = openAlerts().first()->informativeText();
    EXPECT_LE(question.size(), 1200);
    EXPECT_TRUE(question.contains(QStringLiteral("10485760"))) << qPrintable(question.right(100));
    press(openAlerts().first(), QMessageBox::AcceptRole);
    EXPECT_TRUE(showsCount(0, 1));
    EXPECT_FALSE(existsIn(0, name));
    EXPECT_TRUE(existsIn(0, "neighbour"));
}

// Names each shown whole can still make a question of any length together: the joined
// list is bounded as one text, and every selected key is still removed whole.
TEST_F(KeyTreeController, ManySelectedNamesAreBoundedTogetherInTheQuestion)
{
    QByteArrayList names;
    for (char c = 'a'; c < 'f'; ++c)
        names.append(QByteArray(1500, c));
    for (const QByteArray &name : names)
        setIn(0, name);
    setIn(0, "neighbour");
    connect();
    tree()->expand(dbIndex(0));
    for (const QByteArray &name : names) {
        const QModelIndex index = keyIndex(0, name);
        ASSERT_TRUE(index.isValid());
        EXPECT_EQ(index.data().toString().size(), 1500) << "each name alone is under the bound";
        select(index, QItemSelectionModel::Select);
    }

    keys.removeKey();
    ASSERT_EQ(openAlerts().size(), 1);
    const QString question = openAlerts().first()->informativeText();
    // Five names of 1,500 characters and four commas.
    EXPECT_TRUE(question.contains(QStringLiteral("\u2026 (7504 characters in all)")))
        << qPrintable(question.right(100));
    EXPECT_LE(question.size(), 1200);
    press(openAlerts().first(), QMessageBox::AcceptRole);
    EXPECT_TRUE(showsCount(0, 1));
    for (const QByteArray &name : names)
        EXPECT_FALSE(existsIn(0, name)) << name.left(1).constData();
    EXPECT_TRUE(existsIn(0, "neighbour"));
}

TEST_F(KeyTreeController, CancellingTheRemovalOrSelectingNoKeyRemovesNothing)
{
    setIn(0, "a");
    connect();
    tree()->expand(dbIndex(0));
    select(keyIndex(0, "a"), QItemSelectionModel::ClearAndSelect);
    keys.removeKey();
    ASSERT_EQ(openAlerts().size(), 1);
    press(openAlerts().first(), QMessageBox::RejectRole);

    // Only a database selected: nothing to ask about.
    select(dbIndex(0), QItemSelectionModel::ClearAndSelect);
    keys.removeKey();
    EXPECT_TRUE(openAlerts().isEmpty());
    ASSERT_TRUE(settled());
    EXPECT_TRUE(existsIn(0, "a"));
}

TEST_F(KeyTreeController, RemovalRequestsActOnTheCurrentDatabase)
{
    const QByteArray notUtf8("k\xff", 2);
    for (const QByteArray &key : {QByteArray("one"), QByteArray("two"), QByteArray("three"), notUtf8})
        setIn(2, key);
    setIn(4, "kept");
    connect();
    select(dbIndex(2), QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(isCurrent(2));

    // The key screens post one name or a list of names; names that are not UTF-8 text
    // arrive as the tree's lossless text and still name their key.
    post(kDerazRemoveKeyMsg, QStringLiteral("one"));
    EXPECT_TRUE(showsCount(2, 3));
    post(kDerazRemoveKeyMsg, QStringList{QStringLiteral("two"), Bastwick::textFromBytes(notUtf8)});
    EXPECT_TRUE(showsCount(2, 1));
    EXPECT_TRUE(existsIn(2, "three"));
    // An empty request refreshes the tree: the rows stay on screen while the connection
    // is made again, so wait for the reconnection itself.
    QSignalSpy refreshed(model(), &DerazKeysViewDataDelegate::connectFinished);
    post(kDerazRemoveKeyMsg);
    ASSERT_TRUE(refreshed.count() > 0 || refreshed.wait(20000));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(existsIn(2, "three")) << "no names, nothing removed";
    ASSERT_TRUE(showsCount(2, 1)) << "the tree has been rebuilt after the empty request";

    // Emptying empties the database the poster asked the user about, only while it is
    // the current one: a request naming another database (or a closed connection's)
    // empties none, neither the one it names nor the current one, and the warning names
    // the database asked about where there is one.
    const QString db2 = model()->nodeForIndex(dbIndex(2))->url();
    const QString db4 = model()->nodeForIndex(dbIndex(4))->url();
    const QString notChosen =
        QStringLiteral("Nothing was done: DB4 of 127.0.0.1:%1 is no longer the database chosen.")
            .arg(server().port());
    const struct
    {
        QString nodeURL;
        QString told;
    } others[] = {{db4, notChosen},
                  {db4 + QStringLiteral("/kept"), notChosen},
                  {QStringLiteral("999/DB2"), QStringLiteral("Select a database first.")}};
    for (const auto &other : others) {
        SCOPED_TRACE(qPrintable(other.nodeURL));
        post(kDerazRemoveAllKeyInDBMsg, other.nodeURL);
        ASSERT_EQ(openAlerts().size(), 1);
        EXPECT_EQ(openAlerts().first()->informativeText(), other.told);
        EXPECT_EQ(openAlerts().first()->text(), "Warning");
        closeAlerts();
        ASSERT_TRUE(settled());
        EXPECT_TRUE(existsIn(2, "three"));
        EXPECT_TRUE(existsIn(4, "kept"));
    }
    // The current database, named by itself or by one of its keys (the browser posts the
    // current node, which may be a key's).
    post(kDerazRemoveAllKeyInDBMsg, db2 + QStringLiteral("/three"));
    EXPECT_TRUE(showsCount(2, 0));
    EXPECT_EQ(sizeOf(2), 0);
    EXPECT_TRUE(existsIn(4, "kept"));
    EXPECT_TRUE(openAlerts().isEmpty());
    setIn(2, "again");
    post(kDerazRemoveAllKeyInDBMsg, db2);
    ASSERT_TRUE(waitFor([&] { return sizeOf(2) == 0; }, 20000));
    EXPECT_TRUE(existsIn(4, "kept"));
    EXPECT_TRUE(openAlerts().isEmpty());
}

// Back in the database followed now while another one's SELECT still waits for its
// server: the late answer moves nothing, so the screens stay where the user is.
TEST_F(KeyTreeController, ChoosingTheFollowedDatabaseAgainDropsAChoiceStillWaiting)
{
    setIn(2, "two");
    setIn(3, "three");
    connect();
    select(dbIndex(2), QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(isCurrent(2));
    ASSERT_EQ(keys.database()->name(), "DB2");
    const auto connection = keys.database()->derazConnection();

    server().pause();
    select(dbIndex(3), QItemSelectionModel::ClearAndSelect); // its SELECT waits
    select(dbIndex(2), QItemSelectionModel::ClearAndSelect);
    server().resume();
    // The SELECT of DB3 is answered, and its completion has run on the main queue.
    connection->queue()->sync([] {});
    ASSERT_TRUE(TestSupport::waitForMainQueue());
    EXPECT_EQ(keys.database()->name(), "DB2");
    EXPECT_EQ(SimpleDBStateManager::sharedInstance().currentDatabase()->name(), "DB2");
}

// A removal whose EXEC went out but was not answered within the reply time limit may have
// happened: the alert says that its outcome is unknown, and the tree reads the keys again,
// so that it shows what the server holds. (The server holds every write back, as CLIENT
// PAUSE WRITE does: the removal's MULTI is answered, its DEL and EXEC go out and wait, and
// the server drops them with the connection the time limit closed. A key another client
// added meanwhile shows that the tree read the keys again.)
TEST_F(KeyTreeController, ARemovalOfUnknownOutcomeIsToldAndTheTreeReadsTheKeysAgain)
{
    setIn(2, "one");
    setIn(2, "two");
    connect();
    select(dbIndex(2), QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(isCurrent(2));
    const auto db = SimpleDBStateManager::sharedInstance().currentDatabase();
    ASSERT_TRUE(db);
    // The database is selected on the connection first: the removal itself is what waits,
    // one second instead of one minute.
    bool selected = false;
    db->selectSelf([&](const std::optional<Bastwick::Error> &error) { selected = !error; });
    ASSERT_TRUE(waitFor([&] { return selected; }));
    const auto connection = db->derazConnection();
    connection->queue()->sync([&] { connection->deraz()->setReplyTimeLimitMs(1000); });

    setIn(2, "three");
    ASSERT_EQ(server().command({"CLIENT", "PAUSE", "60000", "WRITE"}), "+OK\r\n");
    post(kDerazRemoveKeyMsg, QStringLiteral("one"));
    const bool told = waitFor([] { return !openAlerts().isEmpty(); }, 20000);
    server().command({"CLIENT", "UNPAUSE"});
    ASSERT_TRUE(told);
    EXPECT_TRUE(openAlerts().first()->informativeText().contains("outcome is unknown"))
        << qPrintable(openAlerts().first()->informativeText());
    closeAlerts();
    EXPECT_TRUE(showsCount(2, 3)) << "the tree read the keys again";
    EXPECT_TRUE(existsIn(2, "one"));
    EXPECT_TRUE(existsIn(2, "three"));
}

// The screen joins the view state on the state's own queue. With that queue busy when the
// screen wakes (held here until someone waits for it), a database chosen right after the
// waking still reaches the screen: it waits for its joining step.
TEST_F(KeyTreeController, AScreenWokenWhileTheViewStateIsBusyHearsTheNextChoice)
{
    connect();
    const QString chosen = model()->nodeForIndex(dbIndex(2))->url();
    const std::shared_ptr<SimpleDBViewState> state = SimpleDBStateManager::sharedInstance().dbViewState();
    auto *queue = dynamic_cast<Bastwick::SerialQueue *>(state->moduleQueue());
    ASSERT_TRUE(queue);
    DerazKeysViewController late;
    late.setParentWindow(&late);
    {
        TestSupport::QueueHold hold(*queue);
        late.view();
        state->dataStoreSelectedUnitChanged(chosen);
    }
    // The joining step has run, and the choice's deliveries with it; the screen follows
    // the chosen database once its server selected it.
    ASSERT_TRUE(TestSupport::waitForQueue(*queue));
    ASSERT_TRUE(waitFor([&] { return late.database() != nullptr; })) << "the screen never heard the choice";
    EXPECT_EQ(late.database()->name(), "DB2");
}

TEST_F(KeyTreeController, WithoutACurrentDatabaseKeyActionsWarnAndChangeNothing)
{
    setIn(0, "a");
    const struct
    {
        QString notification;
        QVariant object;
    } cases[] = {{kDerazRemoveKeyMsg, QStringLiteral("a")},
                 {kDerazRemoveAllKeyInDBMsg, QStringLiteral("1/DB0")},
                 {kDBMagicMsg, QVariant()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.notification));
        post(c.notification, c.object);
        const auto alerts = openAlerts();
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts.first()->informativeText(), "Select a database first.");
        closeAlerts();
    }
    ASSERT_TRUE(TestSupport::waitForMainQueue()); // no connection: nothing else could act
    EXPECT_TRUE(existsIn(0, "a"));
    EXPECT_EQ(sizeOf(0), 1);
}

TEST_F(KeyTreeController, SampleDataFillsTheSelectedDatabaseAfterConfirmation)
{
    connect();
    select(dbIndex(5), QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(isCurrent(5));
    AppPreference::sharedPreference()->setMagicNumbers(12);

    post(kDBMagicMsg);
    ASSERT_EQ(openAlerts().size(), 1);
    EXPECT_EQ(openAlerts().first()->informativeText(),
              QStringLiteral("Add 12 sample keys to DB5 of 127.0.0.1:%1?").arg(server().port()));
    press(openAlerts().first(), QMessageBox::AcceptRole);

    ASSERT_TRUE(waitFor([&] { return sizeOf(5) > 0; }, 20000));
    EXPECT_LE(sizeOf(5), 12) << "random names may repeat, never more than asked";
    EXPECT_TRUE(showsCount(5, int(sizeOf(5))));
    EXPECT_EQ(sizeOf(0), 0);
}

// Sample keys go into the database the question named, only while it is still the
// current one: not after another database was chosen behind the question, nor after its
// connection was closed (a write would open it again, to a server no row shows).
TEST_F(KeyTreeController, SampleDataConfirmedAfterTheChoiceChangedAddsNothing)
{
    const struct
    {
        const char *name;
        std::function<void()> behindTheQuestion;
    } cases[] = {
        {"its connection closed",
         [&] {
             model()->closeConnections({SimpleDBStateManager::sharedInstance().currentDatabase()->connID()});
         }},
        {"another database chosen",
         [&] {
             select(dbIndex(3), QItemSelectionModel::ClearAndSelect);
             ASSERT_TRUE(isCurrent(3));
         }},
    };
    AppPreference::sharedPreference()->setMagicNumbers(12);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server().flushAll();
        StateTest::forgetSharedConnections();
        keys.refresh();
        ASSERT_TRUE(waitFor([&] { return model()->rowCount() == 0; }));
        connect();
        select(dbIndex(5), QItemSelectionModel::ClearAndSelect);
        ASSERT_TRUE(isCurrent(5));
        const auto asked = SimpleDBStateManager::sharedInstance().currentDatabase();

        post(kDBMagicMsg);
        ASSERT_EQ(openAlerts().size(), 1);
        const auto question = openAlerts().first();
        c.behindTheQuestion();
        ASSERT_FALSE(HasFatalFailure());
        press(question, QMessageBox::AcceptRole);
        const auto alerts = openAlerts();
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts.first()->informativeText(),
                  QStringLiteral("Nothing was done: DB5 of 127.0.0.1:%1 is no longer the database chosen.")
                      .arg(server().port()));
        EXPECT_EQ(alerts.first()->text(), "Warning");
        closeAlerts();
        // Whatever was sent on the asked database's connection has run by now.
        ASSERT_TRUE(
            StateTest::waitForDatabaseWork(*asked, *SimpleDBStateManager::sharedInstance().dbViewState()));
        EXPECT_EQ(sizeOf(5), 0);
        EXPECT_EQ(sizeOf(3), 0);
    }
}

// Ok pressed while the database asked about is still chosen but its key lists are being read
// again (behind a save, or ↻): nothing is added, and the warning says why in words that are
// true, rather than that another database is chosen.
TEST_F(KeyTreeController, SampleDataConfirmedWhileItsConnectionIsReadAgainSaysSo)
{
    AppPreference::sharedPreference()->setMagicNumbers(12);
    connect();
    select(dbIndex(5), QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(isCurrent(5));
    const auto asked = SimpleDBStateManager::sharedInstance().currentDatabase();
    const auto store =
        DataStoreBO::sharedInstance().dbStoreByNodeURL(model()->nodeForIndex(dbIndex(5))->url());
    ASSERT_TRUE(store);

    post(kDBMagicMsg);
    ASSERT_EQ(openAlerts().size(), 1);
    const auto question = openAlerts().first();
    {
        // The reread waits on the store's queue, as behind a slow server.
        TestSupport::QueueHold hold(*store->queue());
        model()->refresh();
        press(question, QMessageBox::AcceptRole);
        const auto alerts = openAlerts();
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts.first()->informativeText().toStdString(),
                  QStringLiteral("Nothing was done: DB5 of 127.0.0.1:%1 is being read again. Try again once "
                                 "its keys show.")
                      .arg(server().port())
                      .toStdString());
        closeAlerts();
    }
    ASSERT_TRUE(waitFor([&] { return model()->connectsInFlight() == 0; }, 20000));
    ASSERT_TRUE(
        StateTest::waitForDatabaseWork(*asked, *SimpleDBStateManager::sharedInstance().dbViewState()));
    EXPECT_EQ(sizeOf(5), 0);
}

TEST_F(KeyTreeController, AProfileAskingToConnectIsConnected)
{
    setIn(0, "a");
    post(kDBProfileRequestConnectMsg, QVariant::fromValue(derazProfile()));
    ASSERT_TRUE(waitFor([&] { return model()->rowCount() == 1; }, 20000));
    EXPECT_EQ(dbIndex(0).data().toString(), "DB0(1)");
}

TEST_F(KeyTreeController, ClosingAsksAboutTheSelectedConnectionsThenRemovesThem)
{
    keys.closeConnection();
    ASSERT_EQ(openAlerts().size(), 1);
    EXPECT_EQ(openAlerts().first()->informativeText(), "Select the connections to close first.");
    closeAlerts();

    connect();
    const qint64 id = model()->nodeForIndex(model()->index(0, 0))->value("ID").toLongLong();
    select(model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    select(dbIndex(1), QItemSelectionModel::Select);
    keys.closeConnection();
    ASSERT_EQ(openAlerts().size(), 1);
    EXPECT_EQ(
        openAlerts().first()->informativeText(),
        QStringLiteral("Close the connection deraz at %1:%2?").arg(server().host()).arg(server().port()))
        << "only connection nodes are described, each after one blank";
    press(openAlerts().first(), QMessageBox::RejectRole);
    ASSERT_TRUE(settled());
    EXPECT_EQ(model()->rowCount(), 1) << "cancelled: the connection stays";

    select(model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    keys.closeConnection();
    ASSERT_EQ(openAlerts().size(), 1);
    press(openAlerts().first(), QMessageBox::AcceptRole);
    EXPECT_TRUE(waitFor([&] { return model()->rowCount() == 0; }, 5000));
    EXPECT_FALSE(DataStoreBO::sharedInstance().profileByNodeURL(QStringLiteral("%1/DB0").arg(id)))
        << "the closed connection is no longer registered, so no refresh brings it back";
    ASSERT_TRUE(TestSupport::waitForMainQueue());
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_TRUE(keys.progressIndicator()->isHidden());

    // Two connections (the same server under another user name) are asked about together.
    connect();
    auto other = derazProfile();
    other->setUsername(QStringLiteral("other"));
    other->urlFormat();
    keys.connectProfile(other);
    ASSERT_TRUE(waitFor([&] { return model()->rowCount() == 2; }, 20000));
    select(model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    select(model()->index(1, 0), QItemSelectionModel::Select);
    keys.closeConnection();
    ASSERT_EQ(openAlerts().size(), 1);
    EXPECT_EQ(openAlerts().first()->informativeText(),
              QStringLiteral("Close the connections deraz at %1:%2, deraz at %1:%2?")
                  .arg(server().host())
                  .arg(server().port()));
    press(openAlerts().first(), QMessageBox::AcceptRole);
    EXPECT_TRUE(waitFor([&] { return model()->rowCount() == 0; }, 5000));
}

// A server of an IPv6 address is named as every text names a server, its address in
// brackets so that the port stays apart from it: in its connection's row, and in the
// question before its connection is closed.
TEST_F(KeyTreeController, AnIPv6ServerIsNamedWithItsAddressInBrackets)
{
    KESTRUNE_NEEDS(TestSupport::ipv6LoopbackMissing());
    TestSupport::RedisServer v6;
    // Also on 127.0.0.1, where the server is checked on.
    ASSERT_TRUE(v6.start({"--bind", "127.0.0.1", "::1"})) << qPrintable(v6.error());
    auto profile = derazProfile(v6.port());
    profile->setHost(QStringLiteral("::1"));
    profile->urlFormat();
    keys.connectProfile(profile);
    ASSERT_TRUE(waitFor([&] { return model()->rowCount() == 1; }, 20000));
    const QString named = QStringLiteral("[::1]:%1").arg(v6.port());
    EXPECT_EQ(model()->index(0, 0).data(KeyTreeItemDelegate::DetailRole).toString(), named);

    select(model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    keys.closeConnection();
    ASSERT_EQ(openAlerts().size(), 1);
    EXPECT_EQ(openAlerts().first()->informativeText(),
              QStringLiteral("Close the connection deraz at %1?").arg(named));
    press(openAlerts().first(), QMessageBox::AcceptRole);
    EXPECT_TRUE(waitFor([&] { return model()->rowCount() == 0; }, 5000));
}

// A quick connect that fails beside a connection that works: one alert, and the failed
// connection has no row and stays out of the registry. Later reloads of the tree (its
// reload button, the reload after a save) reconnect only the connection it shows: no
// attempt at the failed one, no alert over what the user did.
TEST_F(KeyTreeController, AConnectionThatFailedIsNotTriedAgainByLaterReloads)
{
    setIn(0, "user/1");
    connect();
    QSignalSpy attempts(model(), &DerazKeysViewDataDelegate::connectFinished);
    const auto failedAttempts = [&] {
        return std::count_if(attempts.cbegin(), attempts.cend(),
                             [](const QVariantList &args) { return !args.at(0).toBool(); });
    };
    // Waits until every connect the last action started has answered.
    const auto reloaded = [&] {
        return waitFor([&] { return !attempts.isEmpty() && model()->connectsInFlight() == 0; }, 20000) &&
               TestSupport::waitForPostedEvents();
    };

    DerazConnnectionWindowController *quick = keys.derazConnnectionWindowController();
    quick->showWindow();
    const int nobody = TestSupport::RedisServer::freePort();
    quick->hostTextFld()->setText(server().host());
    quick->portTextFld()->setText(QString::number(nobody));
    quick->connectionAction();
    ASSERT_TRUE(reloaded());
    EXPECT_EQ(failedAttempts(), 1);
    ASSERT_EQ(openAlerts().size(), 1);
    EXPECT_TRUE(openAlerts().first()->informativeText().contains(
        QStringLiteral("%1:%2").arg(server().host()).arg(nobody)))
        << qPrintable(openAlerts().first()->informativeText());
    closeAlerts();
    quick->cancelAction();
    EXPECT_EQ(model()->rowCount(), 1);
    EXPECT_EQ(DataStoreBO::sharedInstance().dataStoreProfiles().size(), 1)
        << "the failed connection is not kept where no row shows it";

    // The tree's reload button.
    attempts.clear();
    QAbstractButton *reload = toolButton(8);
    ASSERT_TRUE(reload);
    reload->click();
    ASSERT_TRUE(reloaded());
    EXPECT_EQ(failedAttempts(), 0) << "the failed connection is not tried again";
    EXPECT_TRUE(openAlerts().isEmpty());
    EXPECT_EQ(model()->rowCount(), 1);

    // A value saved in the update sheet: the sheet closes and the tree reloads.
    tree()->expand(dbIndex(0));
    const QModelIndex key = keyIndex(0, "user/1");
    ASSERT_TRUE(key.isValid());
    select(key, QItemSelectionModel::ClearAndSelect);
    emit tree()->doubleClicked(key);
    ASSERT_TRUE(waitFor([&] { return keys.derazUpdatePanel()->isSheetRunning(); }, 20000));
    DerazUpdatePanel *update = keys.derazUpdatePanel();
    attempts.clear();
    ASSERT_TRUE(KeyTreeRows::saveFirstValue(update, QStringLiteral("saved")));
    ASSERT_TRUE(waitFor([&] { return !update->isSheetRunning(); }, 20000)) << "saved";
    ASSERT_TRUE(reloaded());
    EXPECT_EQ(commandIn(0, {"GET", "user/1"}), "$5\r\nsaved\r\n");
    EXPECT_EQ(failedAttempts(), 0) << "the failed connection is not tried again";
    EXPECT_TRUE(openAlerts().isEmpty()) << "nothing covers the outcome of the save";
    EXPECT_EQ(model()->rowCount(), 1);
}

// A selected database or key stands for its connection: the same question, naming the
// connection once however many of its rows are selected, then the connection closes.
TEST_F(KeyTreeController, ClosingWithADatabaseOrAKeySelectedClosesItsConnection)
{
    const struct
    {
        const char *what;
        bool database, key;
    } cases[] = {{"a database", true, false}, {"a key", false, true}, {"a database and a key", true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        setIn(0, "user/1");
        connect();
        tree()->expand(dbIndex(0));
        tree()->selectionModel()->clearSelection();
        for (const QModelIndex &row :
             {c.database ? dbIndex(2) : QModelIndex(), c.key ? keyIndex(0, "user/1") : QModelIndex()}) {
            if (row.isValid())
                select(row, QItemSelectionModel::Select);
        }
        ASSERT_EQ(tree()->selectionModel()->selectedRows().size(), int(c.database) + int(c.key));
        keys.closeConnection();
        ASSERT_EQ(openAlerts().size(), 1);
        EXPECT_EQ(
            openAlerts().first()->informativeText(),
            QStringLiteral("Close the connection deraz at %1:%2?").arg(server().host()).arg(server().port()));
        press(openAlerts().first(), QMessageBox::AcceptRole);
        EXPECT_TRUE(waitFor([&] { return model()->rowCount() == 0; }, 5000));
        EXPECT_TRUE(DataStoreBO::sharedInstance().dataStoreProfiles().isEmpty());
        closeAlerts();
    }
}

TEST_F(KeyTreeController, DoubleClickingAKeyAndTheAddButtonOpenTheKeySheets)
{
    setIn(0, "user/1");
    connect();
    tree()->expand(dbIndex(0));
    const auto sheets = [&] { return keys.findChildren<DerazKeyPanel *>(); };

    // A database row is no key: nothing opens.
    select(dbIndex(0), QItemSelectionModel::ClearAndSelect);
    emit tree()->doubleClicked(dbIndex(0));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(sheets().isEmpty());

    const QModelIndex key = keyIndex(0, "user/1");
    select(key, QItemSelectionModel::ClearAndSelect);
    emit tree()->doubleClicked(key);
    ASSERT_TRUE(waitFor([&] { return !sheets().isEmpty(); }, 20000)) << "opens once the key is read";
    auto *update = qobject_cast<DerazUpdatePanel *>(sheets().first());
    ASSERT_TRUE(update);
    ASSERT_TRUE(update->unit().has_value());
    EXPECT_EQ(update->unit()->key(), "user/1");
    EXPECT_TRUE(update->isVisible());
    EXPECT_TRUE(update->isWindow()) << "a sheet, not a widget inside the tree";
    update->cancel();
    EXPECT_FALSE(update->isVisible());

    // The next double click begins the same sheet again.
    emit tree()->doubleClicked(key);
    ASSERT_TRUE(waitFor([&] { return update->isSheetRunning(); }, 20000));
    EXPECT_EQ(sheets(), QList<DerazKeyPanel *>{update});
    EXPECT_EQ(keys.derazUpdatePanel(), update);
    update->cancel();

    QAbstractButton *add = toolButton(1);
    ASSERT_TRUE(add);
    add->click();
    auto *addSheet = keys.derazAddKeyPanel();
    EXPECT_TRUE(addSheet->isSheetRunning());
    EXPECT_EQ(sheets().size(), 2);
    addSheet->keyTypeSegments()->button(1)->click(); // the hash editor, which has a key field
    ASSERT_TRUE(addSheet->currentViewController()->keyTextField());
    addSheet->currentViewController()->keyTextField()->setText("typed before Cancel");
    addSheet->cancel();

    // Cancelled: the next add shows what was typed.
    add->click();
    EXPECT_TRUE(addSheet->isSheetRunning());
    EXPECT_EQ(keys.derazAddKeyPanel(), addSheet);
    EXPECT_EQ(addSheet->lastViewIndex(), 1);
    EXPECT_EQ(addSheet->currentViewController()->keyTextField()->text(), "typed before Cancel");
    EXPECT_EQ(sheets().size(), 2);
    addSheet->cancel();
}

// Without the mouse: Return on a selected key opens its update sheet, Delete asks to
// remove the selected keys, while the tree has the focus.
TEST_F(KeyTreeController, ReturnOpensTheSelectedKeyAndDeleteAsksToRemoveTheSelectedKeys)
{
    setIn(0, "user/1");
    setIn(0, "user/2");
    connect();
    tree()->expand(dbIndex(0));
    keys.activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &keys; }, 5000));
    tree()->setFocus();
    const auto sheets = [&] { return keys.findChildren<DerazKeyPanel *>(); };

    // A database row is no key: Return opens nothing.
    select(dbIndex(0), QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(tree(), Qt::Key_Return);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(sheets().isEmpty());

    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        select(keyIndex(0, "user/2"), QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(tree(), key);
        ASSERT_TRUE(waitFor([&] { return keys.derazUpdatePanel()->isSheetRunning(); }, 20000));
        ASSERT_TRUE(keys.derazUpdatePanel()->unit().has_value());
        EXPECT_EQ(keys.derazUpdatePanel()->unit()->key(), "user/2");
        keys.derazUpdatePanel()->cancel();
        keys.activateWindow();
        ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &keys; }, 5000));
        tree()->setFocus();
    }

    select(keyIndex(0, "user/1"), QItemSelectionModel::ClearAndSelect);
    select(keyIndex(0, "user/2"), QItemSelectionModel::Select);
    QTest::keyClick(tree(), Qt::Key_Delete);
    ASSERT_EQ(openAlerts().size(), 1);
    // The keys are named in the tree's order, which is the server's.
    const QString asked = openAlerts().first()->informativeText();
    const QString from = QStringLiteral("DB0 of 127.0.0.1:%1").arg(server().port());
    EXPECT_TRUE(
        asked == QStringLiteral("Remove the keys user/1,user/2 from %1? This cannot be undone.").arg(from) ||
        asked == QStringLiteral("Remove the keys user/2,user/1 from %1? This cannot be undone.").arg(from))
        << qPrintable(asked);
    press(openAlerts().first(), QMessageBox::AcceptRole);
    EXPECT_TRUE(showsCount(0, 0));
    EXPECT_FALSE(existsIn(0, "user/1"));
    EXPECT_FALSE(existsIn(0, "user/2"));
}

TEST_F(KeyTreeController, DoubleClickingAKeyThatCannotBeReadShowsWhy)
{
    struct Case
    {
        const char *name;
        std::function<void()> spoil;
        QString alertPart;
    };
    const QList<Case> cases = {
        {"key removed meanwhile",
         [] {
             commandIn(0, {"DEL", "user/1"});
         },
         QStringLiteral("no longer exists")},
        // A key of a type the application cannot show is there all the same.
        {"key of another type",
         [] {
             commandIn(0, {"DEL", "user/1"});
             commandIn(0, {"XADD", "user/1", "*", "what", "login"});
         },
         QStringLiteral("This key is of type stream, which cannot be shown or edited here")},
        {"server stopped answering",
         [] {
             // The operations of the connection give up after one second instead of one minute.
             const auto db = SimpleDBStateManager::sharedInstance().currentDatabase();
             ASSERT_TRUE(db);
             const auto connection = db->derazConnection();
             connection->queue()->sync([&] { connection->deraz()->setReplyTimeLimitMs(1000); });
             server().pause();
         },
         QStringLiteral("time limit of 1 s")},
    };
    setIn(0, "user/1");
    connect();
    tree()->expand(dbIndex(0));
    select(keyIndex(0, "user/1"), QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(waitFor([] { return SimpleDBStateManager::sharedInstance().currentDatabase() != nullptr; }));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setIn(0, "user/1");
        const QModelIndex key = keyIndex(0, "user/1");
        ASSERT_TRUE(key.isValid());
        c.spoil();
        emit tree()->doubleClicked(key);
        ASSERT_TRUE(waitFor([] { return !openAlerts().isEmpty(); }, 20000));
        server().resume();
        EXPECT_TRUE(openAlerts().first()->informativeText().contains(c.alertPart))
            << qPrintable(openAlerts().first()->informativeText());
        EXPECT_TRUE(keys.findChildren<DerazKeyPanel *>().isEmpty()) << "no sheet opens for it";
        closeAlerts();
    }
}

// The key browser and the key query post the record they read with their page; the sheet
// opens on the key as the server holds it when it opens, whatever that record holds.
TEST_F(KeyTreeController, AKeyPostedFromAPageOpensAsTheServerHoldsItNow)
{
    commandIn(0, {"HSET", "H", "f1", "one", "f2", "two"});
    connect();
    tree()->expand(dbIndex(0));
    select(keyIndex(0, "H"), QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(waitFor([] { return SimpleDBStateManager::sharedInstance().currentDatabase() != nullptr; }));
    DerazUnit page;
    page.setKey("H");
    page.setType(1);
    page.updateHashValues(QByteArrayList{"f1", "one", "f2", "two"});
    // The record of a key whose type changed while its page was read has no values.
    DerazUnit withoutValues;
    withoutValues.setKey("H");
    withoutValues.setType(0);
    withoutValues.updateStringValues(std::nullopt);
    commandIn(0, {"HSET", "H", "f3", "three", "f2", "TWO"}); // another client, after the page read

    for (const DerazUnit &posted : {page, withoutValues}) {
        SCOPED_TRACE(posted.type());
        post(kDerazUpdateKeyMsg, QVariant::fromValue(posted));
        DerazUpdatePanel *sheet = keys.derazUpdatePanel();
        ASSERT_TRUE(waitFor([&] { return sheet->isVisible(); }, 20000));
        ASSERT_TRUE(sheet->unit());
        EXPECT_EQ(sheet->unit()->type(), 1);
        EXPECT_EQ(sheet->lastViewIndex(), 1);
        QMap<QByteArray, QByteArray> shown;
        for (const DerazKV &row : sheet->unit()->rows())
            shown.insert(row.key(), row.value());
        EXPECT_EQ(shown, (QMap<QByteArray, QByteArray>{{"f1", "one"}, {"f2", "TWO"}, {"f3", "three"}}));
        EXPECT_EQ(sheet->currentViewController()->dataDelegate()->itemCount(), 3);
        sheet->cancel();
        ASSERT_TRUE(waitFor([&] { return !sheet->isVisible(); }));
    }

    // A key gone since its page was read opens nothing, and says so.
    commandIn(0, {"DEL", "H"});
    post(kDerazUpdateKeyMsg, QVariant::fromValue(page));
    ASSERT_TRUE(waitFor([] { return !openAlerts().isEmpty(); }, 20000));
    EXPECT_TRUE(openAlerts().first()->informativeText().contains("no longer exists"))
        << qPrintable(openAlerts().first()->informativeText());
    EXPECT_FALSE(keys.derazUpdatePanel()->isVisible());
}

// A key whose type changes between the read of its type and the read of its values (its
// value read refused as WRONGTYPE) has nothing whole to edit: no sheet opens on it, so
// nothing empty can be saved back, and the user is told to try again.
TEST_F(KeyTreeController, AKeyThatChangedWhileItWasReadOpensNoSheet)
{
    using Fake = TestSupport::FakeDerazServer;
    std::mutex lock;
    std::map<int, QList<QByteArray>> queued; // per connection: command names since MULTI
    const auto answer = [](const QByteArray &name) {
        if (name == "KEYS")
            return Fake::array({Fake::bulk("k")});
        if (name == "TYPE")
            return Fake::status("hash");
        if (name == "TTL")
            return Fake::integer(-1);
        if (name == "HGETALL")
            return Fake::error("WRONGTYPE Operation against a key holding the wrong kind of value");
        return Fake::ok();
    };
    Fake fake;
    ASSERT_TRUE(fake.start([&](const Fake::Command &c, int connection) {
        std::lock_guard<std::mutex> guard(lock);
        const QByteArray name = c.first().toUpper();
        const auto open = queued.find(connection);
        if (name == "MULTI") {
            queued[connection] = {};
            return Fake::Action{Fake::ok()};
        }
        if (name == "EXEC" && open != queued.end()) {
            QList<QByteArray> results;
            for (const QByteArray &q : open->second)
                results.append(answer(q));
            queued.erase(open);
            return Fake::Action{Fake::array(results)};
        }
        if (open != queued.end()) {
            open->second.append(name);
            return Fake::Action{Fake::status("QUEUED")};
        }
        return Fake::Action{answer(name)};
    }));
    keys.connectProfile(derazProfile(fake.port()));
    ASSERT_TRUE(waitFor([&] { return model()->rowCount() == 1; }, 20000));
    tree()->expand(dbIndex(0));
    const QModelIndex key = keyIndex(0, "k");
    ASSERT_TRUE(key.isValid());
    select(key, QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(waitFor([] { return SimpleDBStateManager::sharedInstance().currentDatabase() != nullptr; }));

    DerazUnit page; // as the browser read it with its page
    page.setKey("k");
    page.setType(1);
    page.updateHashValues(QByteArrayList{"f", "v"});
    const QList<std::pair<const char *, std::function<void()>>> roads = {
        {"the tree's double click", [&] { emit tree()->doubleClicked(key); }},
        {"a page's record", [&] { post(kDerazUpdateKeyMsg, QVariant::fromValue(page)); }},
    };
    for (const auto &[road, open] : roads) {
        SCOPED_TRACE(road);
        open();
        ASSERT_TRUE(waitFor([] { return !openAlerts().isEmpty(); }, 20000));
        EXPECT_TRUE(
            openAlerts().first()->informativeText().contains("changed on the server while it was being read"))
            << qPrintable(openAlerts().first()->informativeText());
        EXPECT_FALSE(keys.derazUpdatePanel()->isVisible());
        closeAlerts();
    }
}

TEST_F(KeyTreeController, DoubleClicksWhileAKeyIsReadOpenOneSheetAndTheWaitShows)
{
    setIn(0, "user/1");
    connect();
    tree()->expand(dbIndex(0));
    const QModelIndex key = keyIndex(0, "user/1");
    ASSERT_TRUE(key.isValid());
    select(key, QItemSelectionModel::ClearAndSelect);
    const auto visibleSheets = [&] {
        int count = 0;
        for (DerazKeyPanel *sheet : keys.findChildren<DerazKeyPanel *>())
            count += sheet->isVisible() ? 1 : 0;
        return count;
    };

    // The server holds the reads back, as behind a long operation, until the spinner shows.
    TestSupport::ServerHold hold(server());
    for (int click = 0; click < 3; ++click)
        emit tree()->doubleClicked(key);
    EXPECT_TRUE(waitFor([&] { return keys.progressIndicator()->isVisible(); }))
        << "a read that takes a while shows its spinner";
    hold.release();
    ASSERT_TRUE(waitFor([&] { return visibleSheets() > 0; }, 20000));
    ASSERT_TRUE(TestSupport::waitForPostedEvents());
    EXPECT_EQ(visibleSheets(), 1) << "three clicks on the same key open one sheet";
    EXPECT_TRUE(keys.progressIndicator()->isHidden());

    // While the sheet is open, further requests (a click in the tree, one in the browser)
    // open nothing more.
    emit tree()->doubleClicked(key);
    post(kDerazUpdateKeyMsg, QVariant::fromValue(DerazUnit()));
    ASSERT_TRUE(TestSupport::waitForPostedEvents());
    EXPECT_EQ(visibleSheets(), 1);

    for (DerazKeyPanel *sheet : keys.findChildren<DerazKeyPanel *>())
        if (sheet->isVisible())
            sheet->cancel();
    ASSERT_TRUE(waitFor([&] { return visibleSheets() == 0; }, 5000));
    emit tree()->doubleClicked(key);
    EXPECT_TRUE(waitFor([&] { return visibleSheets() == 1; }, 20000)) << "the next click opens it again";
    for (DerazKeyPanel *sheet : keys.findChildren<DerazKeyPanel *>())
        if (sheet->isVisible())
            sheet->cancel();
}

TEST_F(KeyTreeController, ARefreshKeepsTheScrollPositionAndTheSelection)
{
    QList<QByteArray> args{"MSET"};
    for (int i = 0; i < 300; ++i)
        args << QByteArray("k:") + QByteArray::number(i) << "v";
    commandIn(0, args);
    connect();
    tree()->expand(dbIndex(0));
    const QModelIndex db = dbIndex(0);
    ASSERT_EQ(model()->rowCount(db), 300);
    const auto keyAt = [&](const QModelIndex &index) {
        return DerazKeysViewDataDelegate::keyOfNode(model()->nodeForIndex(index));
    };
    const auto selectedKeys = [&] {
        QSet<QByteArray> keys;
        for (const QModelIndex &row : tree()->selectionModel()->selectedRows())
            keys.insert(keyAt(row));
        return keys;
    };
    // Scrolled to the middle, two keys selected.
    tree()->scrollTo(model()->index(150, 0, db), QAbstractItemView::PositionAtTop);
    const QModelIndex first = model()->index(155, 0, db);
    const QModelIndex second = model()->index(160, 0, db);
    select(first, QItemSelectionModel::ClearAndSelect);
    select(second, QItemSelectionModel::Select);
    const QByteArray top = keyAt(tree()->indexAt(QPoint(2, 2)));
    // Rows below the top one: the server may list the keys in another order after the save
    // (its table can be rehashed between the two reads), so only their distance is kept.
    const auto rowsFromTopToPointer = [&] {
        return tree()->indexAt(QPoint(2, 120)).row() - tree()->indexAt(QPoint(2, 2)).row();
    };
    const int pointedRows = rowsFromTopToPointer();
    const QSet<QByteArray> selected = selectedKeys();
    ASSERT_EQ(selected.size(), 2);
    ASSERT_FALSE(top.isEmpty());

    // A value saved, then the refresh a save asks for.
    commandIn(0, {"SET", "k:7", "saved"});
    QSignalSpy finished(model(), &DerazKeysViewDataDelegate::connectFinished);
    keys.refresh();
    ASSERT_TRUE(finished.wait(20000));
    ASSERT_TRUE(TestSupport::waitForPostedEvents());
    ASSERT_EQ(model()->rowCount(dbIndex(0)), 300);
    EXPECT_EQ(keyAt(tree()->indexAt(QPoint(2, 2))), top) << "the same key is at the top";
    EXPECT_EQ(rowsFromTopToPointer(), pointedRows) << "the view is scrolled to the same pixel";
    EXPECT_EQ(selectedKeys(), selected);
    EXPECT_TRUE(tree()->isExpanded(dbIndex(0)));
}

TEST_F(KeyTreeController, RefreshesInARowLeaveTheTreeAsTheServerIs)
{
    for (const QByteArray &key : {QByteArray("a"), QByteArray("b")})
        setIn(0, key);
    for (const QByteArray &key : {QByteArray("c"), QByteArray("d")})
        setIn(3, key);
    connect();
    tree()->expand(dbIndex(0));
    tree()->expand(dbIndex(3));
    select(keyIndex(0, "b"), QItemSelectionModel::ClearAndSelect);
    select(keyIndex(3, "d"), QItemSelectionModel::Select);
    const auto rowsOf = [&](int db) {
        QList<QByteArray> keys;
        for (int row = 0; row < model()->rowCount(dbIndex(db)); ++row)
            keys.append(DerazKeysViewDataDelegate::keyOfNode(
                model()->nodeForIndex(model()->index(row, 0, dbIndex(db)))));
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    const auto selectedKeys = [&] {
        QSet<QByteArray> keys;
        for (const QModelIndex &row : tree()->selectionModel()->selectedRows())
            keys.insert(DerazKeysViewDataDelegate::keyOfNode(model()->nodeForIndex(row)));
        return keys;
    };

    // Two changes, each announced as it is done (as a removal over two databases is):
    // each announcement rebuilds the tree, the second while the first is still reading
    // the server.
    const auto state = SimpleDBStateManager::sharedInstance().dbViewState();
    const QString db0 = model()->nodeForIndex(dbIndex(0))->url();
    const QString db3 = model()->nodeForIndex(dbIndex(3))->url();
    QSignalSpy finished(model(), &DerazKeysViewDataDelegate::connectFinished);
    commandIn(0, {"DEL", "a"});
    state->dataStoreDerazKeyRemoved(db0, {"a"});
    ASSERT_TRUE(TestSupport::waitForMainQueue());
    commandIn(3, {"SET", "e", "v"});
    state->dataStoreDerazKeyChanged(db3, "e");
    ASSERT_TRUE(waitFor([&] { return finished.size() == 2; }, 20000));
    ASSERT_TRUE(TestSupport::waitForPostedEvents());

    EXPECT_TRUE(showsCount(0, 1));
    EXPECT_TRUE(showsCount(3, 3));
    EXPECT_EQ(rowsOf(0), (QList<QByteArray>{"b"}));
    EXPECT_EQ(rowsOf(3), (QList<QByteArray>{"c", "d", "e"}));
    EXPECT_TRUE(tree()->isExpanded(dbIndex(0)));
    EXPECT_TRUE(tree()->isExpanded(dbIndex(3)));
    EXPECT_EQ(selectedKeys(), (QSet<QByteArray>{"b", "d"}));
    EXPECT_TRUE(keys.progressIndicator()->isHidden()) << "the spinner stops";
}

// A host name longer than any row or question has room for is cut after 200 characters,
// in its connection's row and in the question before its connection is closed, as every
// text cuts it. The name is the test server's own address written with 250 leading
// zeros ("0...0177.0.0.1", octal 177 being 127), which the resolver reads as 127.0.0.1.
TEST_F(KeyTreeController, ALongHostNameIsCutInTheRowAndTheQuestionAlike)
{
    const QString host = QString(250, QLatin1Char('0')) + QStringLiteral("177.0.0.1");
    auto profile = derazProfile();
    profile->setHost(host);
    profile->urlFormat();
    keys.connectProfile(profile);
    ASSERT_TRUE(waitFor([&] { return model()->rowCount() == 1; }, 20000)) << "the long name did not connect";
    const QString named = host.left(200) + QStringLiteral("\u2026:%1").arg(server().port());
    EXPECT_EQ(model()->index(0, 0).data(KeyTreeItemDelegate::DetailRole).toString().toStdString(),
              named.toStdString());

    select(model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    keys.closeConnection();
    ASSERT_EQ(openAlerts().size(), 1);
    EXPECT_EQ(openAlerts().first()->informativeText().toStdString(),
              QStringLiteral("Close the connection deraz at %1?").arg(named).toStdString());
    press(openAlerts().first(), QMessageBox::AcceptRole);
    EXPECT_TRUE(waitFor([&] { return model()->rowCount() == 0; }, 5000));
}

} // namespace
