/*
 * Exercises the key tree model against a live test server, a tree view and a fatal model tester.
 * KeyTreeTest wires a preference store, a registry, a state manager and the model, attaches an
 * outline view, and counts connectFinished signals so tests can wait for asynchronous connects and
 * refreshes. The tests cover connecting, failures and their alerts, refresh keeping expansion and
 * selection, lookups over shown rows, saved credentials, and passwords kept out of logs, stderr
 * and windows. The later part registers a store over local SQLite files through
 * registry.cacheDBStore, so the same connect path builds database and table rows for another
 * engine.
 */
#include <kestrune/AppNotifications.h>
#include <kestrune/Localized.h>
#include <kestrune/data/model/DBConnection.h>
#include <kestrune/data/model/DBDatabase.h>
#include <kestrune/data/model/DBStore.h>
#include <kestrune/data/model/DBTable.h>
#include <kestrune/data/records/AppPreference.h>
#include <kestrune/data/records/DBProfile.h>
#include <kestrune/data/state/DataStoreBO.h>
#include <kestrune/data/state/SimpleDBImageCache.h>
#include <kestrune/data/state/SimpleDBStateManager.h>
#include <kestrune/data/state/SimpleDBViewState.h>
#include <kestrune/tree/DerazKeyLeafRows.h>
#include <kestrune/tree/DerazKeysViewDataDelegate.h>
#include <kestrune/tree/KeyTreeItemDelegate.h>

#include <corbelan/sqlite/XXXRWDatabase.h>
#include <corbelan/sqlite/XXXRWResultSet.h>

#include <bastwick/platform/NotificationCenter.h>

#include "../data/StateTestHelpers.h"
#include "support/Alerts.h"
#include "support/LogCapture.h"
#include "support/RedisServer.h"
#include "support/StderrCapture.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

#include <QtCore/QLoggingCategory>
#include <QtGui/QIcon>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <gtest/gtest.h>
#include <pavisade/trees/OutlineView.h>

#include <memory>
#include <utility>

namespace {

using TestSupport::closeAlerts;
using TestSupport::openAlerts;

// Every test shares this one running server, which is why SetUp and TearDown both flush it.
TestSupport::RedisServer &server()
{
    return TestSupport::RedisServer::running();
}

// Writes the key with value "v" in database 0, then MOVEs it when db is not 0; setKey("elsewhere",
// 3) leaves the key only in DB3.
void setKey(const QByteArray &key, int db = 0)
{
    server().command({"SET", key, "v"});
    if (db != 0)
        server().command({"MOVE", key, QByteArray::number(db)});
}

// A key tree over a registry and view state of its own, shown in a tree view and
// checked by the model tester throughout.
class KeyTreeTest : public ::testing::Test
{
protected:
    // Order matters: the server must be running before anything talks to it, keys are flushed so
    // counts start from zero, and the signal counter is connected before any test starts a
    // connect. The tester runs in Fatal mode, so any inconsistency it finds in the model aborts
    // the test.
    void SetUp() override
    {
        ASSERT_TRUE(server().isRunning()) << qPrintable(server().error());
        server().flushAll();
        // Uniform row heights are set here because the first test checks each row's visual height
        // against the delegate's fixed row height.
        tree.setUniformRowHeights(true);
        tester = std::make_unique<QAbstractItemModelTester>(
            &model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.attachTreeView(&tree);
        tree.resize(300, 600);
        tree.show();
        // Each completion increments finished and records its result; waits compare finished with
        // a snapshot taken before the call, so several completions, as in a refresh of two
        // connections, can be told apart.
        QObject::connect(&model, &DerazKeysViewDataDelegate::connectFinished, [this](bool ok) {
            ++finished;
            lastOk = ok;
        });
    }
    // Alerts left open would otherwise be counted by the next test's openAlerts().
    void TearDown() override
    {
        closeAlerts();
        server().flushAll();
    }

    // A port below zero, the default, means the shared server's port; tests pass another port to
    // reach a second server or a free port with nothing listening.
    std::shared_ptr<DBProfile> profile(int port = -1)
    {
        return StateTest::derazProfile(server().host(), port < 0 ? server().port() : port);
    }

    // Snapshots the completion count, starts the connect and waits up to 20000 ms for at least one
    // more completion. The returned lastOk belongs to the latest completion; if the wait times out
    // the EXPECT fails and the earlier value is returned.
    bool connectAndWait(const std::shared_ptr<DBProfile> &p)
    {
        const int before = finished;
        model.connectToDBStoreWithProfile(p);
        EXPECT_TRUE(waitFor([&] { return finished > before; }, 20000));
        return lastOk;
    }

    // Database rows sit under top-level row 0, so this only reaches the first connection's
    // databases.
    QModelIndex dbIndex(int db) const { return model.index(db, 0, model.index(0, 0)); }

    // Members are built in declaration order, so the registry exists before the state manager and
    // the model that take its address, and they are destroyed in reverse, model first.
    StateTest::Preferences preferences;
    DataStoreBO registry{&preferences.preference};
    SimpleDBStateManager states{&registry};
    DerazKeysViewDataDelegate model{&registry, &states};
    Pavisade::OutlineView tree;
    // Held by pointer because it is created in SetUp, once the model member is constructed.
    std::unique_ptr<QAbstractItemModelTester> tester;
    // Compared against snapshots rather than reset, so it only ever grows within a test.
    int finished = 0;
    bool lastOk = false;
};

TEST_F(KeyTreeTest, ConnectShowsTheConnectionItsSixteenDatabasesAndTheirKeys)
{
    // Five bytes, the last two not valid UTF-8, so the test can check that keys pass through node
    // URLs byte for byte.
    const QByteArray notUtf8("bad\xff\xfe", 5);
    for (const QByteArray &key : {QByteArray("user/1"), QByteArray("   "), notUtf8, QByteArray("plain")})
        setKey(key);
    // DB3 then holds one key and database 0 keeps the four set in the loop above.
    setKey("elsewhere", 3);

    // Each counter must reach exactly one for a single successful connect.
    int completions = 0, statuses = 0;
    QObject context;
    Bastwick::NotificationCenter::defaultCenter().addObserver(&context, kConnectionCompletionMsg,
                                                              [&](const auto &) { ++completions; });
    Bastwick::NotificationCenter::defaultCenter().addObserver(&context, kDBConnectServerStatusMsg,
                                                              [&](const auto &) { ++statuses; });

    const auto p = profile();
    ASSERT_TRUE(connectAndWait(p));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(statuses, 1);
    EXPECT_TRUE(openAlerts().isEmpty());

    ASSERT_EQ(model.rowCount(), 1);
    const auto connection = model.nodeForIndex(model.index(0, 0));
    EXPECT_EQ(connection->value("type").toString(), kStoreNode);
    EXPECT_EQ(connection->value("name").toString(), "deraz");
    EXPECT_EQ(connection->value("host").toString(), server().host());
    EXPECT_EQ(connection->value("ID").toLongLong(), p->connID());
    // The detail text is host and port joined by a colon.
    EXPECT_EQ(model.index(0, 0).data(KeyTreeItemDelegate::DetailRole).toString(),
              QStringLiteral("%1:%2").arg(server().host()).arg(server().port()));
    EXPECT_TRUE(tree.isExpanded(model.index(0, 0))) << "the connection opens on connect";

    // Sixteen database rows appear whether or not they hold keys; DB15 shows a count of 0 and no
    // children.
    ASSERT_EQ(model.rowCount(model.index(0, 0)), 16);
    const QString id = QString::number(p->connID());
    // DB0 reads 4 while only three rows are shown below, because the blank "   " key is counted
    // but hidden.
    EXPECT_EQ(dbIndex(0).data().toString(), "DB0(4)") << "the count is the key list's, blank key included";
    EXPECT_EQ(dbIndex(3).data().toString(), "DB3(1)");
    EXPECT_EQ(dbIndex(15).data().toString(), "DB15(0)");
    EXPECT_EQ(model.nodeForIndex(dbIndex(0))->url(), id + "/DB0");
    EXPECT_EQ(model.rowCount(dbIndex(15)), 0);

    // Three keys shown: the blank one is not, and is not lost from the list either.
    ASSERT_EQ(model.rowCount(dbIndex(0)), 3);
    // A QMap orders its keys by bytes, so the expected list is "bad\xff\xfe", "plain", "user/1"
    // ('b' < 'p' < 'u').
    QMap<QByteArray, QString> urls;
    for (int row = 0; row < 3; ++row) {
        const QModelIndex key = model.index(row, 0, dbIndex(0));
        const auto node = model.nodeForIndex(key);
        EXPECT_EQ(node->value("type").toString(), kDerazKeyNode);
        // Key rows are neither editable nor expandable.
        EXPECT_FALSE(model.flags(key) & Qt::ItemIsEditable);
        EXPECT_FALSE(model.hasChildren(key));
        urls.insert(DerazKeysViewDataDelegate::keyOfNode(node), node->url());
    }
    EXPECT_EQ(urls.keys(), (QList<QByteArray>{"bad\xff\xfe", "plain", "user/1"}));
    EXPECT_EQ(urls.value("user/1"), id + "/DB0/user/1");
    // keyNameByURL must give back the exact bytes, including the two non-UTF-8 ones.
    EXPECT_EQ(DataStoreBO::keyNameByURL(urls.value(notUtf8)), notUtf8) << "non-UTF-8 bytes survive the URL";
    EXPECT_EQ(model.rowCount(dbIndex(3)), 1);

    // Database 0 is expanded so its key rows get a visual rectangle to measure.
    tree.expand(dbIndex(0));
    EXPECT_EQ(tree.visualRect(model.index(0, 0)).height(), KeyTreeItemDelegate::kRowHeight);
    EXPECT_EQ(tree.visualRect(model.index(2, 0, dbIndex(0))).height(), KeyTreeItemDelegate::kRowHeight);
}

// Of the seven keys, four are blank or whitespace only (" ", "\t\n", "", "  "), so row i maps to
// the i-th remaining key: a, b, c. A row's url is the parent url, a slash and the key, so row 1 is
// "1/DB0/b".
TEST(DerazKeyLeafRows, MapsShownRowsAroundBlankKeys)
{
    const DerazKeyList keys = DerazKeyList::fromList({" ", "a", "\t\n", "", "b", "c", "  "});
    DerazKeyLeafRows rows("1/DB0", keys);
    ASSERT_EQ(rows.childCount(), 3);
    EXPECT_EQ(rows.keyAt(0), "a");
    EXPECT_EQ(rows.keyAt(1), "b");
    EXPECT_EQ(rows.keyAt(2), "c");
    EXPECT_EQ(rows.childValue(1, "url").toString(), "1/DB0/b");
    EXPECT_EQ(rows.indexOfUrl("1/DB0/c"), 2);
    EXPECT_EQ(rows.indexOfUrl("1/DB0/ "), -1) << "a hidden key has no row";
    EXPECT_EQ(rows.indexOfUrl("1/DB1/c"), -1) << "a key of another database";
    // The database's own url is not a child url, so it has no row either.
    EXPECT_EQ(rows.indexOfUrl("1/DB0"), -1);
    // A few urls are searched one by one, many in one pass over the keys: same answer.
    QSet<QString> urls{"1/DB0/c", "1/DB0/a", "1/DB0/ ", "1/DB1/b", "1/DB0", "junk"};
    // Of the six urls only "1/DB0/a" and "1/DB0/c" name shown rows, so the answer is rows 0 and 2
    // in ascending order, whatever order the set iterates in.
    EXPECT_EQ(rows.indexesOfUrls(urls), QList<qsizetype>({0, 2}));
    // Ten more urls of another database grow the set to sixteen entries; none of them match, so
    // the answer must stay {0, 2}.
    for (int i = 0; i < 10; ++i)
        urls.insert(QStringLiteral("1/DB2/k%1").arg(i));
    EXPECT_EQ(rows.indexesOfUrls(urls), QList<qsizetype>({0, 2}));
}

// Leaf rows that count how often a key's values are read.
class CountingKeyRows : public Pavisade::TreeLeafRows
{
public:
    // A fixed 1000 rows, enough that reading every key's values would show up clearly in the
    // counter.
    qsizetype childCount() const override { return 1000; }
    // Counts every read; "type" answers the key node kind so each row looks like a key, and any
    // other field answers the row index as text.
    QVariant childValue(qsizetype index, const QString &key) const override
    {
        ++reads;
        return key == QLatin1String("type") ? QVariant(kDerazKeyNode) : QVariant(QString::number(index));
    }
    // Mutable because childValue is const and still has to count.
    mutable int reads = 0;
};

// The shown databases in row order: none under a collapsed connection, and an expanded
// database's keys neither listed nor read.
TEST(DerazKeysViewDataDelegate, ListsTheShownDatabasesInRowOrder)
{
    // The model gets its own registry and view state, without the fixture, since no server is
    // involved and nodes are built by hand.
    StateTest::Preferences preferences;
    DataStoreBO registry{&preferences.preference};
    SimpleDBStateManager states{&registry};
    DerazKeysViewDataDelegate model{&registry, &states};
    Pavisade::OutlineView tree;
    model.attachTreeView(&tree);
    // Connection "1" with databases DB0 to DB2; only DB1 carries the counting leaf rows.
    const auto connection =
        Pavisade::TreeNode::createWithChildren({{"type", kStoreNode}, {"url", "1"}, {"name", "local"}});
    const auto keys = std::make_shared<CountingKeyRows>();
    for (int db = 0; db < 3; ++db) {
        const QString name = QStringLiteral("DB%1").arg(db);
        const auto node = Pavisade::TreeNode::createWithChildren(
            {{"type", kDerazNode}, {"url", "1/" + name}, {"name", name}});
        if (db == 1)
            node->setLeafRows(keys);
        connection->appendChild(node);
    }
    model.addData(connection);
    // A connection starts collapsed when added through addData, so its databases are not shown
    // rows.
    EXPECT_TRUE(model.databaseNodeURLs().isEmpty()) << "a collapsed connection shows no database";

    tree.expand(model.indexForNode(connection));
    tree.expand(model.indexForNode(connection->childNodes().at(1)));
    // One connection, three databases and DB1's 1000 keys: 1 + 3 + 1000 = 1004 visible rows.
    ASSERT_EQ(model.visibleRowCount(), 1 + 3 + 1000);
    EXPECT_EQ(model.databaseNodeURLs(), QStringList({"1/DB0", "1/DB1", "1/DB2"}));
    // Listing databases must skip DB1's keys without reading any of their values.
    EXPECT_EQ(keys->reads, 0);
}

TEST_F(KeyTreeTest, AFailedConnectShowsOneAlertWithTheServerMessageAndPostsNothing)
{
    // One counter for both notifications, since a failed connect must post neither.
    int posted = 0;
    QObject context;
    Bastwick::NotificationCenter::defaultCenter().addObserver(&context, kDBConnectServerStatusMsg,
                                                              [&](const auto &) { ++posted; });
    Bastwick::NotificationCenter::defaultCenter().addObserver(&context, kConnectionCompletionMsg,
                                                              [&](const auto &) { ++posted; });
    // A free port has nothing listening, so the connect fails.
    EXPECT_FALSE(connectAndWait(profile(TestSupport::RedisServer::freePort())));
    const auto alerts = openAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_FALSE(alerts.first()->informativeText().isEmpty());
    EXPECT_EQ(posted, 0);
    // No connection row is added for a failed connect.
    EXPECT_EQ(model.rowCount(), 0);
}

// A refresh keeps the shown connections on screen until their new rows replace them; one
// whose server no longer answers loses its node instead of going on showing databases
// and keys it can no longer read. The other connections stay as they are.
TEST_F(KeyTreeTest, AShownConnectionThatFailsToReconnectLosesItsNode)
{
    // A second server of this test alone, so it can be stopped while the shared one keeps running.
    TestSupport::RedisServer gone;
    ASSERT_TRUE(gone.start()) << qPrintable(gone.error());
    setKey("kept");
    ASSERT_TRUE(connectAndWait(profile()));
    // Both connect and show a row each before one of them goes away.
    ASSERT_TRUE(connectAndWait(profile(gone.port())));
    ASSERT_EQ(model.rowCount(), 2);

    // Stopped after connecting, so only the refresh finds it gone.
    gone.stop();
    const int before = finished;
    model.refresh();
    // A refresh reconnects both shown connections, hence exactly two more completions.
    ASSERT_TRUE(waitFor([&] { return finished == before + 2; }, 20000));
    ASSERT_EQ(model.rowCount(), 1);
    // The row left is the shared server's, identified by its port.
    EXPECT_EQ(model.nodeForIndex(model.index(0, 0))->value(QStringLiteral("port")).toInt(), server().port());
    // DB0(1) is the one key set at the start, read again by the refresh.
    EXPECT_EQ(dbIndex(0).data().toString(), "DB0(1)");
    ASSERT_EQ(openAlerts().size(), 1) << "the failure is said once";
    EXPECT_TRUE(openAlerts().first()->informativeText().contains(
        QStringLiteral("%1:%2").arg(gone.host()).arg(gone.port())))
        << qPrintable(openAlerts().first()->informativeText());
    // The alert names the failed host and port and ends with the localized text saying the
    // connection was closed.
    EXPECT_TRUE(openAlerts().first()->informativeText().endsWith(
        Kestrune::L(QStringLiteral("ConnectionClosedAfterFailure"))))
        << qPrintable(openAlerts().first()->informativeText());
    closeAlerts();

    // Closed with its row: the next refresh reconnects the other connection alone.
    ASSERT_EQ(registry.dataStoreProfiles().size(), 1);
    // Now one profile is registered, so the next refresh adds one completion, before + 3, and
    // waiting for no connects in flight makes sure nothing else follows.
    model.refresh();
    ASSERT_TRUE(waitFor([&] { return finished == before + 3 && model.connectsInFlight() == 0; }, 20000));
    EXPECT_TRUE(lastOk);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_TRUE(openAlerts().isEmpty());
}

TEST_F(KeyTreeTest, ReconnectingKeepsOneNodeWithFreshDatabases)
{
    // Key "a" exists for the first connect; "b" is added before the second connect of the same
    // profile.
    setKey("a");
    const auto p = profile();
    ASSERT_TRUE(connectAndWait(p));
    setKey("b");
    ASSERT_TRUE(connectAndWait(p));
    ASSERT_EQ(model.rowCount(), 1);
    // DB0(2) proves the second connect read the server again and did not reuse the first count,
    // while still keeping one row.
    EXPECT_EQ(dbIndex(0).data().toString(), "DB0(2)");
}

TEST_F(KeyTreeTest, RefreshKeepsExpandedDatabasesAndTheSelectedKey)
{
    // k1 goes to DB0 and k2 to DB3, so DB3 has one key row to select.
    setKey("k1");
    setKey("k2", 3);
    ASSERT_TRUE(connectAndWait(profile()));
    tree.expand(dbIndex(3));
    // DB5 is expanded then collapsed, so it must come back collapsed, not merely untouched.
    tree.expand(dbIndex(5));
    tree.collapse(dbIndex(5));
    const QModelIndex key = model.index(0, 0, dbIndex(3));
    // Selecting through the selection model, as a click does, is what the view state follows.
    tree.selectionModel()->setCurrentIndex(key,
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QString keyURL = model.nodeForIndex(key)->url();
    EXPECT_EQ(states.dbViewState()->currentNodeURL(), keyURL) << "selection reaches the view state";

    // A third key in DB3 lets the refresh prove DB3's rows were rebuilt (two rows) while its
    // expansion was kept.
    setKey("k3", 3);
    const int before = finished;
    model.refresh();
    ASSERT_TRUE(waitFor([&] { return finished > before; }, 20000));
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_TRUE(tree.isExpanded(model.index(0, 0)));
    EXPECT_TRUE(tree.isExpanded(dbIndex(3)));
    EXPECT_FALSE(tree.isExpanded(dbIndex(5)));
    EXPECT_FALSE(tree.isExpanded(dbIndex(0)));
    EXPECT_EQ(model.rowCount(dbIndex(3)), 2);
    const QModelIndexList selected = tree.selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    // The key row is found again by its URL after refresh and selected once more.
    EXPECT_EQ(model.nodeForIndex(selected.first())->url(), keyURL);
}

TEST_F(KeyTreeTest, SelectingADatabaseAnnouncesItAndClosingRemovesTheConnection)
{
    const auto p = profile();
    ASSERT_TRUE(connectAndWait(p));
    tree.selectionModel()->setCurrentIndex(dbIndex(2),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // A database row's URL is the connection ID, a slash and the database name.
    EXPECT_EQ(states.dbViewState()->currentNodeURL(), QString::number(p->connID()) + "/DB2");
    // The connection is expanded on connect, so all sixteen database rows are shown.
    EXPECT_EQ(model.databaseNodeURLs().size(), 16);

    // Closing by connection ID removes the profile; the refresh right after empties the tree
    // without any wait.
    registry.closeDataStoreByConnIDs({p->connID()});
    model.refresh();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(model.databaseNodeURLs().isEmpty());
    EXPECT_FALSE(model.findFirstDatabaseNode());

    // A connection node's "url" is its profile's URL, which names no connection ID:
    // closing a profile's store node directly finds none and only reloads the tree.
    const auto other = profile();
    // A different user name makes a second profile for the same server.
    other->setUsername(QStringLiteral("other"));
    other->urlFormat();
    ASSERT_TRUE(connectAndWait(p));
    ASSERT_TRUE(connectAndWait(other));
    ASSERT_EQ(model.rowCount(), 2);
    // Neither row goes away and their order is kept, since no connection ID matches the node's
    // url.
    model.closeDBStoreWithProfile(p);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.nodeForIndex(model.index(0, 0))->value("ID").toLongLong(), p->connID());
    EXPECT_EQ(model.nodeForIndex(model.index(1, 0))->value("ID").toLongLong(), other->connID());
}

// On an empty tree every lookup reports nothing: -1, an empty list, no node and a null URL.
TEST_F(KeyTreeTest, LookUpsFollowTheShownRowsAndACurrentNodeIsKept)
{
    // No rows at all.
    EXPECT_EQ(model.nodeItemIndex(QStringLiteral("1/DB0")), -1);
    EXPECT_TRUE(model.databaseNodeURLs().isEmpty());
    EXPECT_FALSE(model.findFirstTableNode());
    EXPECT_FALSE(model.findFirstDatabaseNode());
    EXPECT_TRUE(model.firstDatabaseNodeURL().isNull());

    // The only key sits in DB2, which stays collapsed at first.
    setKey("k", 2);
    const auto p = profile();
    ASSERT_TRUE(connectAndWait(p));
    const QString id = QString::number(p->connID());
    // The connect chose the connection's first database, its row selected as a click
    // selects it.
    EXPECT_EQ(states.dbViewState()->currentNodeURL(), id + "/DB0");
    EXPECT_EQ(tree.selectionModel()->selectedRows(), QModelIndexList{dbIndex(0)});
    EXPECT_EQ(model.firstDatabaseNodeURL(), id + "/DB0");
    EXPECT_FALSE(model.findFirstTableNode()) << "keys of a collapsed database are no rows";
    // Rows are counted in visible order: connection 0, DB0 1, DB1 2, DB2 3, DB3 4; the key in
    // collapsed DB2 has no row, so -1.
    EXPECT_EQ(model.nodeItemIndex(id + "/DB3"), 4);
    EXPECT_EQ(model.nodeItemIndex(id + "/DB2/k"), -1);

    // Expanding DB2 inserts its key as row 4, pushing DB3 to row 5.
    tree.expand(dbIndex(2));
    // The first table node is the first key row, found only once its database is expanded.
    ASSERT_TRUE(model.findFirstTableNode());
    EXPECT_EQ(model.findFirstTableNode()->url(), id + "/DB2/k");
    EXPECT_EQ(model.nodeItemIndex(id + "/DB2/k"), 4);
    EXPECT_EQ(model.nodeItemIndex(id + "/DB3"), 5);
    EXPECT_EQ(model.databaseNodeURLs().size(), 16);

    // A current node that no row carries stays, and selects nothing.
    states.dbViewState()->setCurrentNodeURL(id + "/DB9/gone");
    // The connection row does not carry the current URL, so the state is left unchanged.
    model.updateStateNodeURL(model.nodeForIndex(model.index(0, 0)));
    EXPECT_EQ(states.dbViewState()->currentNodeURL(), id + "/DB9/gone");
    tree.selectionModel()->clearSelection();
    // Restoring the last selection finds no row for the kept URL and selects nothing.
    model.updateNodeLastSelection();
    EXPECT_TRUE(tree.selectionModel()->selectedRows().isEmpty());
}

TEST_F(KeyTreeTest, AConnectKeepsTheUserNameAndPasswordOnlyWhenThePreferenceAllowsIt)
{
    // When saving is not allowed the stored user name and password stay as seeded; when allowed
    // they take the profile's values.
    const struct
    {
        bool allowed;
        QString user;
        QString expectedUser;
        QString expectedPassword;
    } cases[] = {{false, QStringLiteral("alice"), QStringLiteral("kept"), QStringLiteral("kept-secret")},
                 {true, QStringLiteral("bob"), QStringLiteral("bob"), QStringLiteral("pw-bob")}};
    // The connection keeps them in the application's preferences (the test's own
    // settings folder).
    AppPreference *stored = AppPreference::sharedPreference();
    // Each case reseeds the stored values so it does not depend on the previous one.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.allowed);
        // The setter name is used as it stands in the preference class.
        stored->setAllowRemberPassword(c.allowed);
        stored->setMgUserName(QStringLiteral("kept"));
        stored->setMgPassword(QStringLiteral("kept-secret"));
        const auto p = profile();
        p->setUsername(c.user);
        p->setPassword(QStringLiteral("pw-") + c.user);
        // Called after the user name and password change, as for every profile built in this file
        // before connecting.
        p->urlFormat();
        ASSERT_TRUE(connectAndWait(p));
        EXPECT_EQ(stored->mgUserName(), c.expectedUser);
        EXPECT_EQ(stored->mgPassword(), c.expectedPassword);
    }
}

TEST_F(KeyTreeTest, NoLogLineAlertOrTitleShowsAPassword)
{
    // The text searched for in every captured output; it must never appear.
    const QByteArray password = "S3cretPW";
    TestSupport::RedisServer secured;
    TestSupport::RedisServer otherPassword;
    ASSERT_TRUE(secured.start()) << qPrintable(secured.error());
    ASSERT_TRUE(otherPassword.start()) << qPrintable(otherPassword.error());
    // The key is written before the password is required, while commands still work without it.
    secured.command({"SET", "k", "v"});
    // Set after start: the fixture's readiness check is a PING without password.
    secured.command({"CONFIG", "SET", "requirepass", password});
    // A server with a different password, so the profile's password is refused there.
    otherPassword.command({"CONFIG", "SET", "requirepass", "another"});
    // Builds a profile for the given port with a user name and the secret password.
    const auto withPassword = [&](int port) {
        auto p = StateTest::derazProfile(server().host(), port);
        p->setUsername(QStringLiteral("alice"));
        p->setPassword(QString::fromLatin1(password));
        p->urlFormat();
        return p;
    };
    const auto p = withPassword(secured.port());
    // The profile URL does contain the password, so any output that shows the URL has to mask it.
    ASSERT_TRUE(p->url().contains(QString::fromLatin1(password))) << "the profile URL carries it";

    // Every category of the application on, every line and every byte written to the
    // standard error kept, and the texts of every window and alert that opened.
    QLoggingCategory::setFilterRules(QStringLiteral("kestrune*=true"));
    // Collects the titles of all top-level windows and, for message boxes, their three texts.
    QStringList shown;
    // Takes a snapshot at the moment of the call, so it runs while the windows of interest are
    // open, before alerts are closed.
    const auto noteShown = [&shown] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            shown << w->windowTitle();
            if (auto *box = qobject_cast<QMessageBox *>(w))
                shown << box->text() << box->informativeText() << box->detailedText();
        }
    };
    QStringList lines;
    QByteArray written;
    {
        // Both captures are scoped to this block; their contents are copied out before they are
        // destroyed.
        TestSupport::StderrCapture stderrCapture;
        TestSupport::LogCapture log;

        // Connecting, expanding, selecting and collapsing drives the paths that log connection
        // details.
        ASSERT_TRUE(connectAndWait(p));
        const QModelIndex connection = model.index(0, 0);
        tree.expand(connection);
        tree.selectionModel()->setCurrentIndex(connection, QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
        tree.expand(dbIndex(0));
        tree.selectionModel()->setCurrentIndex(
            model.index(0, 0, dbIndex(0)), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        tree.collapse(dbIndex(0));
        tree.collapse(connection);
        noteShown();

        const int before = finished;
        model.refresh();
        ASSERT_TRUE(waitFor([&] { return finished > before; }, 20000));
        ASSERT_TRUE(lastOk);

        // An unreachable server and a refused password, each with its alert.
        for (const int port : {TestSupport::RedisServer::freePort(), otherPassword.port()}) {
            // Each failing connect must raise an alert, which is recorded before it is closed.
            EXPECT_FALSE(connectAndWait(withPassword(port)));
            ASSERT_TRUE(waitFor([] { return !openAlerts().isEmpty(); }));
            noteShown();
            closeAlerts();
        }

        // Closing and refreshing adds the close path to what is captured.
        registry.closeDataStoreByConnIDs({p->connID()});
        model.refresh();
        EXPECT_EQ(model.rowCount(), 0);
        noteShown();
        // Copied here because the captures end with the block.
        lines = log.lines();
        written = stderrCapture.text();
    }
    QLoggingCategory::setFilterRules(QStringLiteral("kestrune.*.debug=true"));

    // The user name followed by ***@ must appear: the URL was logged, but with the password
    // masked.
    EXPECT_TRUE(lines.filter(QStringLiteral("alice:***@")).size() > 0)
        << "the connection's URL was logged, masked";
    for (const QString &line : lines)
        EXPECT_FALSE(line.contains(QString::fromLatin1(password))) << qPrintable(line);
    EXPECT_FALSE(written.contains(password)) << written.constData();
    for (const QString &text : shown)
        EXPECT_FALSE(text.contains(QString::fromLatin1(password))) << qPrintable(text);
}

// --- Connections of another engine: local SQLite files as their databases ----------------

// A table of a local file with the row count read when the file was listed.
class CountedTable : public DBTable
{
public:
    // The row count is the one read when the file was listed, returned as is instead of being
    // queried later.
    CountedTable(const std::shared_ptr<DBDatabase> &db, const QString &name, qint64 count)
        : DBTable(db, name)
        , m_count(count)
    {
    }
    qint64 numberOfRecords() const override { return m_count; }

private:
    qint64 m_count = 0;
};

// One connection over local SQLite files: each file is a database named after it, its
// tables listed from the file with their row counts; the files named as system ones make
// system databases. An unreadable file fails the open.
struct LocalFiles
{
    // Each path becomes one database, opened in list order.
    QStringList files;
    // Paths that also appear here make system databases.
    QStringList systemFiles;
};

class LocalFilesConnection : public DBConnection
{
public:
    LocalFilesConnection(std::shared_ptr<DBProfile> profile, LocalFiles files)
        : DBConnection(std::move(profile))
        , m_files(std::move(files))
    {
    }

    // For each file: opens it read only, makes a database named by its path, lists its tables by
    // name and counts each table's rows. The first file that cannot be opened sets the error and
    // returns false; databases of earlier files stay in the lists.
    bool open(Bastwick::Error *error) override
    {
        for (const QString &file : m_files.files) {
            const auto sqlite = XXXRWDatabase::databaseWithPath(file);
            if (!sqlite->openWithFlags(0x00000001 /* read only */)) {
                *error = Bastwick::Error{QStringLiteral("local"), 1, QStringLiteral("cannot open ") + file};
                return false;
            }
            // shared_from_this needs the connection owned by a shared_ptr, as newConnection and
            // the test that opens one directly both do.
            auto db = std::make_shared<DBDatabase>(shared_from_this(), file);
            db->setIsSystemDB(m_files.systemFiles.contains(file));
            QStringList names;
            auto rs = sqlite->executeQuery(
                QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
            // The result set may be null, in which case no names are listed.
            while (rs && rs->next())
                names.append(rs->stringForColumnIndex(0));
            if (rs)
                rs->close();
            DBDatabase::TableList tables;
            for (const QString &name : names) {
                // The table name is put in double quotes so SQLite reads it as an identifier.
                auto count = sqlite->executeQuery(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(name));
                // A failed count query gives a count of 0.
                const qint64 rows = count && count->next() ? count->longLongIntForColumnIndex(0) : 0;
                if (count)
                    count->close();
                tables.append(std::make_shared<CountedTable>(db, name, rows));
            }
            db->setTables(tables);
            // Kept strongly until takeDatabases hands them over, and weakly for databases().
            m_opened.append(db);
            m_databases.append(db);
        }
        return true;
    }
    // As a real connection: the databases hold the connection, so it keeps them strongly
    // only until the store takes them, and weakly after.
    DatabaseList databases() const override
    {
        DatabaseList out;
        for (const auto &weak : m_databases)
            if (auto db = weak.lock())
                out.append(db);
        return out;
    }
    // Hands over the strong list and empties it, so a second call returns nothing.
    DatabaseList takeDatabases() override { return std::exchange(m_opened, {}); }

private:
    LocalFiles m_files;
    DatabaseList m_opened;
    QList<std::weak_ptr<DBDatabase>> m_databases;
};

class LocalFilesStore : public DBStore
{
public:
    // Holds the file lists so that each new connection gets its own copy.
    LocalFilesStore(std::shared_ptr<DBProfile> profile, LocalFiles files)
        : DBStore(std::move(profile))
        , m_files(std::move(files))
    {
    }
    std::shared_ptr<DBConnection> newConnection(std::shared_ptr<DBProfile> profile) const override
    {
        return std::make_shared<LocalFilesConnection>(std::move(profile), m_files);
    }

private:
    LocalFiles m_files;
};

// Each table has one column v and rows holding 0 to rows - 1. A failed ASSERT returns from this
// helper only; the caller goes on.
void makeSQLiteFile(const QString &path, const QList<QPair<QString, int>> &tables)
{
    const auto sqlite = XXXRWDatabase::databaseWithPath(path);
    ASSERT_TRUE(sqlite->open());
    for (const auto &[name, rows] : tables) {
        ASSERT_TRUE(sqlite->executeUpdate(QStringLiteral("CREATE TABLE \"%1\" (v)").arg(name)));
        for (int i = 0; i < rows; ++i)
            ASSERT_TRUE(
                sqlite->executeUpdate(QStringLiteral("INSERT INTO \"%1\" VALUES (?)").arg(name), {i}));
    }
    sqlite->close();
}

// Renders the icon at 16 by 16 so icons can be compared as images.
QImage iconImage(const QVariant &decoration)
{
    return decoration.value<QIcon>().pixmap(16, 16).toImage();
}

// Renders a cached image through the same path as iconImage, so equal icons give equal images.
QImage namedImage(const QString &name)
{
    return QIcon(QPixmap::fromImage(SimpleDBImageCache::imageNamed(name))).pixmap(16, 16).toImage();
}

// The URL format is refreshed after the scheme changes, as for the other profiles here.
std::shared_ptr<DBProfile> profileOfScheme(const QString &scheme, const QString &host, qint64 port)
{
    auto p = StateTest::derazProfile(host, port);
    p->setScheme(scheme);
    p->urlFormat();
    return p;
}

class OtherEngineTreeTest : public KeyTreeTest
{
protected:
    void SetUp() override
    {
        KeyTreeTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // shop.sqlite holds orders with 3 rows and items with none; catalog.sqlite holds schema
        // with 2 rows.
        makeSQLiteFile(dir.path("shop.sqlite"), {{"orders", 3}, {"items", 0}});
        makeSQLiteFile(dir.path("catalog.sqlite"), {{"schema", 2}});
    }

    std::shared_ptr<DBProfile> localProfile()
    {
        auto p = profileOfScheme(QStringLiteral("local"), QStringLiteral("localhost"), 0);
        // Caching the store for this profile makes the connect open the local files instead of a
        // server; catalog is listed as a system file.
        registry.cacheDBStore(p, std::make_shared<LocalFilesStore>(
                                     p, LocalFiles{{dir.path("shop.sqlite"), dir.path("catalog.sqlite")},
                                                   {dir.path("catalog.sqlite")}}));
        return p;
    }

    TestSupport::TempDir dir;
};

TEST_F(OtherEngineTreeTest, AConnectionOfAnotherEngineShowsItsDatabasesAndTables)
{
    int statuses = 0;
    QObject context;
    Bastwick::NotificationCenter::defaultCenter().addObserver(&context, kDBConnectServerStatusMsg,
                                                              [&](const auto &) { ++statuses; });
    const auto p = localProfile();
    ASSERT_TRUE(connectAndWait(p));
    EXPECT_EQ(statuses, 1);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.nodeForIndex(model.index(0, 0))->value("name").toString(), "local");
    // One database row per file, in the order the files were opened.
    ASSERT_EQ(model.rowCount(model.index(0, 0)), 2);
    const QString id = QString::number(p->connID());

    const struct
    {
        int row;
        QString name;
        bool isSys;
        QString icon;
        QList<QPair<QString, QString>> tables; // name, count
        QString tableIcon;
    } cases[] = {
        {0, "shop.sqlite", false, "DBDatabase", {{"items", "0"}, {"orders", "3"}}, "DBDocs"},
        {1, "catalog.sqlite", true, "DBDatabase-Sys", {{"schema", "2"}}, "DBTable-Sys"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QModelIndex db = dbIndex(c.row);
        const auto node = model.nodeForIndex(db);
        EXPECT_EQ(node->value("type").toString(), kDatabaseNode);
        // The full path is the database's name; the row shows only its last component.
        EXPECT_EQ(db.data().toString(), c.name) << "the last path component of the database name";
        EXPECT_EQ(node->value("isSys").toBool(), c.isSys);
        EXPECT_EQ(node->url(), id + "/" + c.name);
        // The system database and its tables take the system icons; the others take the plain
        // ones.
        EXPECT_EQ(iconImage(db.data(Qt::DecorationRole)), namedImage(c.icon));
        ASSERT_EQ(model.rowCount(db), c.tables.size());
        for (int t = 0; t < c.tables.size(); ++t) {
            const QModelIndex table = model.index(t, 0, db);
            const auto tableNode = model.nodeForIndex(table);
            EXPECT_EQ(tableNode->value("type").toString(), kTableNode);
            EXPECT_EQ(table.data().toString(), c.tables[t].first);
            EXPECT_EQ(table.data(KeyTreeItemDelegate::DetailRole).toString(), c.tables[t].second);
            EXPECT_EQ(tableNode->url(), id + "/" + c.name + "/" + c.tables[t].first);
            EXPECT_EQ(iconImage(table.data(Qt::DecorationRole)), namedImage(c.tableIcon));
            EXPECT_FALSE(model.hasChildren(table));
        }
    }

    // Only shown rows of kind "Database" count.
    EXPECT_EQ(model.databaseNumbers(), 2);
    // Collapsing the connection hides its database rows, so none are counted.
    tree.collapse(model.index(0, 0));
    EXPECT_EQ(model.databaseNumbers(), 0);
    tree.expand(model.index(0, 0));
    tree.expand(dbIndex(0));
    // Row 1 of shop.sqlite is orders; selecting it makes its URL current.
    tree.selectionModel()->setCurrentIndex(model.index(1, 0, dbIndex(0)),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(states.dbViewState()->currentNodeURL(), id + "/shop.sqlite/orders") << "a table is a unit";
}

TEST_F(OtherEngineTreeTest, DerazDatabasesAreNotCountedAsDatabases)
{
    ASSERT_TRUE(connectAndWait(profile()));
    ASSERT_TRUE(connectAndWait(localProfile()));
    tree.expand(model.index(1, 0));
    // Sixteen server databases plus two local files make 18 URLs, while only the two local ones
    // count as databases.
    EXPECT_EQ(model.databaseNodeURLs().size(), 18);
    EXPECT_EQ(model.databaseNumbers(), 2);
}

TEST_F(OtherEngineTreeTest, TheLocalFileRootAndItsTablesAreBuiltFromTheProfile)
{
    // The local-file edition's builders: the root is named after the profile's file and
    // lists the tables of its one database.
    auto p = profileOfScheme(QStringLiteral("local"), QStringLiteral("localhost"), 7);
    // The root takes its name from the file at the end of this URL.
    p->setUrl(QStringLiteral("local://localhost/") + dir.path("shop.sqlite"));
    p->setConnID(42);
    const auto root = model.connectionDBRootMap(p);
    EXPECT_EQ(root->value("name").toString(), "shop.sqlite");
    EXPECT_EQ(root->value("type").toString(), kDatabaseNode);
    EXPECT_EQ(root->value("host").toString(), "localhost");
    EXPECT_EQ(root->value("port").toLongLong(), 7);
    EXPECT_EQ(root->value("ID").toLongLong(), 42);
    // The root's url is the connection ID, a slash and the file name.
    EXPECT_EQ(root->url(), "42/shop.sqlite");

    // Opened directly with just shop.sqlite to get one database for the table builder.
    auto shared = std::make_shared<LocalFilesConnection>(p, LocalFiles{{dir.path("shop.sqlite")}, {}});
    Bastwick::Error error;
    ASSERT_TRUE(shared->open(&error));
    const auto db = shared->takeDatabases().value(0);
    const auto tables = model.tableTreeNodeWithDBProfile(p, db);
    ASSERT_EQ(tables.size(), 2);
    // Sorted by name, so index 1 is orders.
    EXPECT_EQ(tables[1]->value("name").toString(), "orders");
    EXPECT_EQ(tables[1]->value("count").toString(), "3");
    // Unlike the row text, the url keeps the database's full path name.
    EXPECT_EQ(tables[1]->url(), "42/" + db->name() + "/orders") << "the database's own name, not shortened";

    for (const auto &table : tables)
        root->appendChild(table);
    model.addData(root);
    tree.expand(model.index(0, 0));
    // Once the root is expanded it is the one shown database row.
    EXPECT_EQ(model.databaseNumbers(), 1);
    EXPECT_EQ(iconImage(model.index(0, 0).data(Qt::DecorationRole)), namedImage("DBDatabase"));
    // Row 1 under the root is orders, whose detail is its count.
    EXPECT_EQ(model.index(1, 0, model.index(0, 0)).data(KeyTreeItemDelegate::DetailRole).toString(), "3");
}

TEST_F(KeyTreeTest, ConnectionRowsShowTheLookOfTheirScheme)
{
    const struct
    {
        QString scheme;
        QString text;
        QString detail;
        QString icon;
    } cases[] = {
        {"sqlite", "SQLite", "", "DBDocs"},
        {"mysql", "mysql", "db.example:3306", "mysql-node"},
        {"postgres", "postgres", "db.example:3306", "postgresql-node"},
        {"deraz", "deraz", "db.example:3306", "deraz"},
        {"other", "other", "db.example:3306", "deraz"},
    };
    // Each profile gets its own ID, starting from 101, so the added roots differ.
    qint64 id = 100;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scheme.toStdString());
        auto p = profileOfScheme(c.scheme, QStringLiteral("db.example"), 3306);
        p->setConnID(++id);
        model.addData(model.connectionStoreRootMap(p));
        // Each root is appended, so the newest row is the last one.
        const QModelIndex row = model.index(model.rowCount() - 1, 0);
        EXPECT_EQ(row.data().toString(), c.text);
        EXPECT_EQ(row.data(KeyTreeItemDelegate::DetailRole).toString(), c.detail);
        const QImage icon = iconImage(row.data(Qt::DecorationRole));
        EXPECT_FALSE(icon.isNull());
        // Unknown schemes, such as "other", fall back to the look of the deraz scheme.
        EXPECT_EQ(icon, namedImage(c.icon));
    }
}

TEST_F(KeyTreeTest, RefreshingAShownNodeRedrawsItFromTheKeptDatabases)
{
    setKey("a");
    const auto p = profile();
    ASSERT_TRUE(connectAndWait(p));
    const QString dbURL = QString::number(p->connID()) + "/DB0";
    // Cleared so the test can check that the refresh does not choose a current node.
    states.dbViewState()->setCurrentNodeURL(QString());
    const auto before = model.nodeForIndex(dbIndex(0));
    int completions = 0;
    QObject context;
    Bastwick::NotificationCenter::defaultCenter().addObserver(&context, kConnectionCompletionMsg,
                                                              [&](const auto &) { ++completions; });

    // The row is shown: the store keeps its databases, the row is redrawn, the Deraz
    // children stay, nothing is posted, and no node is made current in place of none.
    setKey("b");
    // Key "b" is added after the connect, so a count of 2 would mean the server was read again.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.refreshWithNodeURL(dbURL);
    ASSERT_TRUE(waitFor([&] { return !changed.isEmpty(); }, 20000));
    // The refresh redraws just the database row: dataChanged for it and no model reset.
    EXPECT_EQ(changed.first().at(0).toModelIndex(), dbIndex(0));
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(model.nodeForIndex(dbIndex(0)), before);
    // Still DB0(1) though the server now holds two keys.
    EXPECT_EQ(dbIndex(0).data().toString(), "DB0(1)") << "the kept databases, not the server's";
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(states.dbViewState()->currentNodeURL().isNull());

    // A node no row shows: the profile connects anew and the new key shows.
    const int finishedBefore = finished;
    // The key row inside collapsed DB0 is not shown, so this refresh reconnects the profile and
    // the new count, DB0(2), appears.
    model.refreshWithNodeURL(dbURL + "/a");
    ASSERT_TRUE(waitFor([&] { return finished > finishedBefore; }, 20000));
    EXPECT_EQ(dbIndex(0).data().toString(), "DB0(2)");
    EXPECT_EQ(completions, 1);

    // A node URL of no registered profile does nothing.
    model.refreshWithNodeURL(QStringLiteral("999/DB0"));
    // ID 999 belongs to no registered profile, so the tree keeps its one row.
    EXPECT_EQ(model.rowCount(), 1);
}

} // namespace
