// The key tree and the probe screens together, as the main window holds them: what the
// user chooses in the tree and what the screens do meanwhile, against a real server (or,
// where a server must stop answering at a chosen moment, a scripted one).

#include <kestrune/AppNotifications.h>
#include <kestrune/Localized.h>
#include <kestrune/data/deraz/DerazConnection.h>
#include <kestrune/data/deraz/DerazDatabase.h>
#include <kestrune/data/deraz/HiredisClient.h>
#include <kestrune/data/records/AppPreference.h>
#include <kestrune/data/records/DBProfile.h>
#include <kestrune/data/state/DataStoreBO.h>
#include <kestrune/data/state/SimpleDBStateManager.h>
#include <kestrune/data/state/SimpleDBViewState.h>
#include <kestrune/exchange/KeyBrowserExchange.h>
#include <kestrune/keys/console/DerazConsoleTextView.h>
#include <kestrune/keys/console/DerazConsoleViewController.h>
#include <kestrune/keys/probe/DerazKeysBrowseViewController.h>
#include <kestrune/keys/probe/DerazKeysQueryViewController.h>
#include <kestrune/keys/sheets/DerazKeyPanel.h>
#include <kestrune/keys/sheets/DerazUpdatePanel.h>
#include <kestrune/shell/Startup.h>
#include <kestrune/tree/DerazConnnectionWindowController.h>
#include <kestrune/tree/DerazKeysViewController.h>
#include <kestrune/tree/DerazKeysViewDataDelegate.h>

#include <pavisade/forms/XXXSpinningProgressIndicator.h>
#include <pavisade/toolbar/XXXButtonToolBar.h>

#include <corbelan/services/FilePanel.h>

#include <bastwick/platform/NotificationCenter.h>

#include "KeyTreeRows.h"
#include "kestrune/ShellTestHelpers.h"
#include "kestrune/ShownScreens.h"
#include "kestrune/data/StateTestHelpers.h"
#include "kestrune/keys/probe/ProbeTestHelpers.h"
#include "support/FakeDerazServer.h"
#include "support/RedisServer.h"
#include "support/ServerHold.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtGui/QAction>
#include <QtGui/QTextCursor>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>
#include <mutex>

namespace {

using namespace ShellTest;
using ProbeTest::answerAlert;
using ProbeTest::label;
using ProbeTest::toolButton;

// Hears the removals the view state announces.
class RemovalRecorder : public SimpleDBStateDelegate
{
public:
    void dataStoreDerazKeyRemoved(SimpleDBViewState *, const QString &, const QByteArrayList &keys) override
    {
        removed.append(keys);
    }
    QList<QByteArrayList> removed;
};

// A scripted server of sixteen databases, a key "k" in DB3, that answers SELECT as told:
// as a server does, never, or with bytes that are no reply.
class ScriptedServer
{
public:
    enum class Select { Answered, Unanswered, Garbled };
    using Fake = TestSupport::FakeDerazServer;

    bool start()
    {
        return m_fake.start([this](const Fake::Command &command, int connection) -> Fake::Action {
            std::lock_guard guard(m_lock);
            const QByteArray name = command.value(0).toUpper();
            if (name == "SELECT" && m_select != Select::Answered) {
                ++m_unanswered;
                return m_select == Select::Garbled ? Fake::Action{"?no reply\r\n"}
                                                   : Fake::Action{{}, false, true};
            }
            if (name == "SELECT")
                m_selected[connection] = command.value(1);
            if (name == "MULTI") {
                m_queued[connection] = {};
                return {Fake::ok()};
            }
            if (!m_queued.count(connection))
                return {Fake::ok()};
            if (name != "EXEC") {
                m_queued[connection].append(command);
                return {Fake::status("QUEUED")};
            }
            QList<QByteArray> results;
            for (const Fake::Command &c : m_queued[connection]) {
                if (c.value(0).toUpper() == "KEYS")
                    results.append(Fake::array(m_selected[connection] == "3"
                                                   ? QList<QByteArray>{Fake::bulk("k")}
                                                   : QList<QByteArray>{}));
                else
                    results.append(Fake::ok());
            }
            m_queued.erase(connection);
            return {Fake::array(results)};
        });
    }
    int port() const { return m_fake.port(); }
    // Closes every connection (a SELECT left unanswered fails) and listens no more.
    void stop() { m_fake.stop(); }
    // From now on SELECT is treated so; counts the SELECTs not answered from here.
    void answerSelect(Select select)
    {
        std::lock_guard guard(m_lock);
        m_select = select;
        m_unanswered = 0;
    }
    int unanswered()
    {
        std::lock_guard guard(m_lock);
        return m_unanswered;
    }

private:
    Fake m_fake;
    std::mutex m_lock;
    std::map<int, QList<Fake::Command>> m_queued; // open transactions
    std::map<int, QByteArray> m_selected;
    Select m_select = Select::Answered;
    int m_unanswered = 0;
};

// What a server runs, as its MONITOR tells it: one line per command of any client,
// "<time> [<database> <client>] "<name>" "<argument>"...".
class ServerMonitor
{
public:
    explicit ServerMonitor(const TestSupport::RedisServer &server)
        : m_server(server)
    {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { m_seen += m_socket.readAll(); });
        m_socket.connectToHost(QHostAddress::LocalHost, quint16(server.port()));
        m_socket.write("MONITOR\r\n");
    }
    bool started()
    {
        return waitFor([&] { return m_seen.startsWith("+OK\r\n"); });
    }
    // The commands run since the start, once the server has run what was sent to it
    // before this call.
    QByteArrayList commands()
    {
        const QByteArray marker = "monitor-mark-" + QByteArray::number(++m_marks);
        m_server.command({"ECHO", marker});
        if (!waitFor([&] { return m_seen.contains(marker); }))
            return {"(the monitor saw no marker)"};
        QByteArrayList lines = m_seen.left(m_seen.indexOf(marker)).split('\n');
        lines.removeFirst(); // +OK
        lines.removeLast();  // the marker's own line, so far
        return lines;
    }
    // The commands clients ran in the database, one a line, but the SELECTs that left it
    // (the test's own commands run in scripts, and are left out too).
    std::string commandsIn(int db)
    {
        QByteArray in;
        const QByteArray tag = " [" + QByteArray::number(db) + " ";
        for (const QByteArray &line : commands())
            if (line.contains(tag) && !line.contains(" lua] ") && !line.contains("\"SELECT\""))
                in += line.trimmed() + '\n';
        return in.toStdString();
    }

private:
    const TestSupport::RedisServer &m_server;
    QTcpSocket m_socket;
    QByteArray m_seen;
    int m_marks = 0;
};

class KeyTreeAndScreens : public ProbeTest::ProbeFixture
{
protected:
    void SetUp() override
    {
        ProbeFixture::SetUp();
        ScreensTest::startAfresh();
        keys = ScreensTest::shownKeyTree();
        browser = ScreensTest::shownScreen<DerazKeysBrowseViewController>();
        query = ScreensTest::shownScreen<DerazKeysQueryViewController>();
    }
    void TearDown() override
    {
        closeAlerts();
        query.reset();
        browser.reset();
        keys.reset();
        StateTest::forgetSharedConnections();
        ProbeFixture::TearDown();
    }

    DerazKeysViewDataDelegate *model() { return keys->dataDelegate(); }
    QModelIndex dbIndex(int db) { return KeyTreeRows::databaseRow(model(), db); }
    QModelIndex keyIndex(int db, const QByteArray &key) { return KeyTreeRows::keyRow(model(), db, key); }
    // Connects the tree to the test server, or to the server on the port.
    bool connectTree(int port = -1)
    {
        keys->connectProfile(derazProfile(port));
        return waitFor([&] { return model()->rowCount() == 1; }, 20000);
    }
    // Connects a second server in the tree; the row of its first database.
    QModelIndex connectSecond(int port)
    {
        keys->connectProfile(derazProfile(port));
        if (!waitFor([&] { return model()->rowCount() == 2; }, 20000))
            return {};
        return model()->index(0, 0, model()->index(1, 0));
    }
    std::shared_ptr<DerazDatabase> databaseOf(const QModelIndex &row)
    {
        return std::dynamic_pointer_cast<DerazDatabase>(
            DataStoreBO::sharedInstance().databaseByNodeURL(model()->nodeForIndex(row)->url()));
    }
    // Holds the current database's connection with a console command that waits for a
    // list nobody fills, until releaseConnection() fills it.
    bool holdConnection()
    {
        m_held.reset();
        m_heldIn = int(current()->number());
        current()->execCommand("BLPOP nokey 0", [this](const DerazReply &reply) { m_held = reply; });
        return waitFor([] { return server().command({"CLIENT", "LIST"}).contains("cmd=blpop"); });
    }
    bool releaseConnection()
    {
        commandIn(m_heldIn, {"RPUSH", "nokey", "x"});
        return waitFor([&] { return m_held.has_value(); });
    }
    // Starts a case afresh: the test server holds "three" in DB3 and "four" in DB4, the tree
    // shows it alone, and DB3 is chosen and shown.
    bool startWithDB3Shown()
    {
        StateTest::forgetSharedConnections();
        keys->dataDelegate()->refresh();
        if (!waitFor([&] { return model()->rowCount() == 0; }))
            return false;
        server().flushAll();
        setIn(3, "three");
        setIn(4, "four");
        if (!connectTree())
            return false;
        choose(dbIndex(3));
        // The browser may still show the rows of a DB3 shown before: the new one is current
        // too.
        return waitFor([&] {
                   return ProbeTest::shownKeys(browser.get()) == QByteArrayList{"three"} && current() &&
                          current()->name() == "DB3";
               }) &&
               settledAll();
    }
    // Types "SET <key> 1" behind a fresh prompt of the console, presses Return and waits
    // for the command to end (or not to be sent).
    static bool typeSet(DerazConsoleViewController &console, const QByteArray &key)
    {
        console.clearBtnClicked();
        console.textView()->moveCursor(QTextCursor::End);
        console.textView()->insertPlainText(QStringLiteral("SET %1 1").arg(QString::fromLatin1(key)));
        QTest::keyClick(console.textView(), Qt::Key_Return);
        return waitFor([&] { return !console.isRunning(); }, 20000);
    }
    // Chooses the row in the tree, as a click does.
    void choose(const QModelIndex &index)
    {
        keys->derazKeysView()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                            QItemSelectionModel::Rows);
    }
    static std::shared_ptr<DerazDatabase> current()
    {
        return SimpleDBStateManager::sharedInstance().currentDatabase();
    }
    // Whatever the last action set going on the current database's connection, and what
    // that announced, has run.
    static bool settledAll() { return settled() && TestSupport::waitForMainQueue(); }

    QString log() const { return query->logTextView()->toPlainText(); }
    // Runs the pattern in the query screen and waits for its count.
    bool runQuery(const QString &pattern, qsizetype found)
    {
        query->queryTextView()->setPlainText(pattern);
        query->runButton()->click();
        return waitFor([&] {
            return log() == QStringLiteral("%1  key founded!").arg(found) &&
                   query->dataDelegate()->itemCount() == found;
        });
    }

    // Acts on whatever rows the screens offer, as the user would: in the browser and the
    // query screen a double click, Return and Delete on the first row (a question is
    // answered Ok), and Return and Delete on the tree's selection (a question is not).
    void actOnEveryRowOffered()
    {
        const auto trigger = [](QAbstractItemView *view, const char *action, bool answerOk = true) {
            if (auto *found = view->findChild<QAction *>(QLatin1String(action)))
                found->trigger();
            else
                ADD_FAILURE() << "no action " << action;
            if (answerOk && !openAlerts().isEmpty())
                answerAlert("Ok");
            closeAlerts();
        };
        for (DerazKeysPageViewController *screen :
             {static_cast<DerazKeysPageViewController *>(browser.get()),
              static_cast<DerazKeysPageViewController *>(query.get())}) {
            if (screen->dataDelegate()->itemCount() > 0)
                screen->tableView()->selectRow(0);
            emit screen->tableView()->doubleClicked(screen->dataDelegate()->index(0, 0));
            trigger(screen->tableView(), "openKeyAction");
            trigger(screen->tableView(), "removeKeysAction");
        }
        trigger(keys->derazKeysView(), "openKeyAction", false);
        trigger(keys->derazKeysView(), "removeKeysAction", false);
    }
    // Whether a key sheet is open.
    bool aSheetIsOpen() const
    {
        for (const QWidget *sheet : keys->findChildren<DerazKeyPanel *>())
            if (sheet->isVisible())
                return true;
        return false;
    }

    std::unique_ptr<DerazKeysViewController> keys;
    std::unique_ptr<DerazKeysBrowseViewController> browser;
    std::unique_ptr<DerazKeysQueryViewController> query;

private:
    std::optional<DerazReply> m_held;
    int m_heldIn = 0;
};

// Removing all results of a query through a server whose access list lets this client
// read every key but remove only those of rm:a*: the transaction is refused whole. The
// alert and the log say that nothing was removed and why; the key lists are not told of
// a removal, so no reload runs the query again over the reason. Removing only what the
// server allows goes through, and the lists are told.
TEST_F(KeyTreeAndScreens, ARemovalOfQueryResultsTheServerRefusesIsToldAndChangesNothing)
{
    QList<QByteArray> mset{"MSET"};
    for (const char *group : {"rm:a", "rm:b"})
        for (int i = 0; i < 6; ++i)
            mset << QByteArray(group) + QByteArray::number(i) << "v";
    server().command(mset);
    ASSERT_TRUE(connectTree());
    choose(dbIndex(0));
    ASSERT_TRUE(waitFor([] { return current() != nullptr; }));
    ASSERT_TRUE(runQuery("rm:*", 12));

    server().command({"ACL", "SETUSER", "default", "resetkeys", "%R~*", "~rm:a*"});
    const struct Restore
    {
        ~Restore() { server().command({"ACL", "SETUSER", "default", "resetkeys", "~*"}); }
    } restore;
    auto recorder = std::make_shared<RemovalRecorder>();
    state()->addDelegate<SimpleDBStateDelegate>(recorder, Bastwick::mainQueue());
    const struct Leave
    {
        std::shared_ptr<RemovalRecorder> recorder;
        ~Leave() { SimpleDBStateManager::sharedInstance().dbViewState()->removeDelegate(recorder); }
    } leave{recorder};
    QSignalSpy reloads(model(), &DerazKeysViewDataDelegate::connectFinished);

    toolButton(query.get(), 7)->click();
    ASSERT_TRUE(answerAlert("Ok"));
    ASSERT_TRUE(waitFor([] { return openAlerts().size() == 1; }, 20000)) << "the refusal is told";
    const QString told = openAlerts().first()->informativeText();
    for (const char *part : {"was refused (NOPERM", "nothing was applied"})
        EXPECT_TRUE(told.contains(QLatin1String(part))) << qPrintable(told);
    closeAlerts();
    ASSERT_TRUE(settledAll());
    EXPECT_EQ(log(), told) << "the reason stays under the query";
    {
        // Wrapped at the screen's width, every line of it shows, also on a narrow screen.
        query->resize(600, 600);
        ASSERT_TRUE(TestSupport::waitForPostedEvents());
        QPlainTextEdit *line = query->logTextView();
        QTextCursor end(line->document());
        end.movePosition(QTextCursor::End);
        EXPECT_LE(line->cursorRect(end).bottom(), line->viewport()->height());
        EXPECT_GE(query->tableView()->geometry().top(), line->geometry().bottom());
    }
    EXPECT_TRUE(recorder->removed.isEmpty()) << "no removal is announced";
    EXPECT_TRUE(reloads.isEmpty()) << "the key tree reads nothing again";
    EXPECT_EQ(server().command({"DBSIZE"}), ":12\r\n");
    // The rows and the result stay: a reload shows the same twelve keys.
    toolButton(query.get(), 8)->click();
    ASSERT_TRUE(settledAll());
    EXPECT_EQ(query->dataDelegate()->itemCount(), 12);
    EXPECT_EQ(label(query.get(), "pages"), "1/1");

    // What the server lets go is removed, and the key lists hear of it.
    ASSERT_TRUE(runQuery("rm:a*", 6));
    toolButton(query.get(), 7)->click();
    ASSERT_TRUE(answerAlert("Ok"));
    ASSERT_TRUE(waitFor([&] { return recorder->removed.size() == 1; }, 20000));
    EXPECT_EQ(recorder->removed.first().size(), 6);
    // The tree reads the key lists again; the stored query runs again behind the count.
    ASSERT_TRUE(waitFor([&] { return log() == "Keys removed: 6 of the 6 found.  0  key founded!"; }, 20000))
        << qPrintable(log());
    EXPECT_TRUE(openAlerts().isEmpty());
    EXPECT_EQ(server().command({"DBSIZE"}), ":6\r\n");
}

// Choosing another database in the tree empties the query screen: its table, its pages
// and the line under the query, which spoke of the database shown before.
TEST_F(KeyTreeAndScreens, ChoosingAnotherDatabaseEmptiesTheQueryAndItsLog)
{
    server().command({"MSET", "k:1", "v", "k:2", "v", "k:3", "v", "k:4", "v"});
    setIn(1, "k:other");
    ASSERT_TRUE(connectTree());
    choose(dbIndex(0));
    ASSERT_TRUE(waitFor([] { return current() != nullptr; }));
    ASSERT_TRUE(runQuery("k:*", 4));
    EXPECT_EQ(label(query.get(), "pages"), "1/1");

    choose(dbIndex(1));
    EXPECT_TRUE(waitFor([&] {
        return query->dataDelegate()->itemCount() == 0 && label(query.get(), "pages") == "0/0" &&
               log().isEmpty();
    })) << qPrintable(log());
}

// A server that stops answering just as a database is chosen, in the tree's two ways
// (its node, or a key of it): the one SELECT waits out the reply time limit once. One
// alert names the limit and says the connection was closed, and it is; no screen reads
// behind the failed SELECT and waits a second time.
TEST_F(KeyTreeAndScreens, ChoosingADatabaseOfAServerThatStoppedAnsweringAlertsOnceAtTheLimit)
{
    ScriptedServer fake;
    ASSERT_TRUE(fake.start());
    const struct
    {
        const char *way;
        std::function<QModelIndex()> row;
    } ways[] = {
        {"a database node", [&] { return dbIndex(2); }},
        {"a key node of another database", [&] { return keyIndex(3, "k"); }},
    };
    for (const auto &w : ways) {
        SCOPED_TRACE(w.way);
        fake.answerSelect(ScriptedServer::Select::Answered);
        ASSERT_TRUE(connectTree(fake.port()));
        // After the first way's failed choice nothing is current until the user chooses.
        choose(dbIndex(0));
        ASSERT_TRUE(waitFor([] { return current() != nullptr; }));
        ASSERT_TRUE(settledAll());
        const auto connection = current()->derazConnection();
        connection->setReplyTimeLimitMs(1000);
        connection->queue()->sync([&] { connection->deraz()->setReplyTimeLimitMs(1000); });
        keys->derazKeysView()->expand(dbIndex(3));
        ASSERT_TRUE(keyIndex(3, "k").isValid());
        fake.answerSelect(ScriptedServer::Select::Unanswered);
        choose(w.row());
        ASSERT_TRUE(waitFor([] { return !openAlerts().isEmpty(); }, 20000));
        EXPECT_EQ(fake.unanswered(), 1) << "one SELECT waited for the server";
        ASSERT_EQ(openAlerts().size(), 1);
        const QString told = openAlerts().first()->informativeText();
        EXPECT_TRUE(told.contains("time limit of 1 s")) << qPrintable(told);
        EXPECT_TRUE(told.contains(Kestrune::L(QStringLiteral("ConnectionClosedAfterFailure"))))
            << qPrintable(told);
        EXPECT_EQ(model()->rowCount(), 0) << "the connection is closed";
        EXPECT_TRUE(browser->progressIndicator()->isHidden()) << "the browser's spinner stays off";
        EXPECT_TRUE(keys->progressIndicator()->isHidden()) << "the tree's spinner stays off";
        closeAlerts();
        // Nothing was waiting behind the failed SELECT.
        ASSERT_TRUE(TestSupport::waitForQueue(*connection->queue()) && TestSupport::waitForMainQueue());
        EXPECT_EQ(fake.unanswered(), 1);
    }
}

// Databases whose SELECT the server refused when the connection read them show as not
// read, never as empty: those of a server with fewer databases than sixteen, and all of
// them for a user who may not select. Choosing one tells the server's refusal once,
// naming the server; the connection stays.
TEST_F(KeyTreeAndScreens, DatabasesThatCouldNotBeReadShowAsNotReadAndChoosingOneNamesTheServer)
{
    TestSupport::RedisServer fewer;
    ASSERT_TRUE(fewer.start({"--databases", "4"})) << qPrintable(fewer.error());
    fewer.command({"SET", "in-db0", "v"});
    TestSupport::RedisServer selectDenied;
    ASSERT_TRUE(selectDenied.start()) << qPrintable(selectDenied.error());
    selectDenied.command({"SET", "hidden", "v"});
    selectDenied.command({"ACL", "SETUSER", "default", "-select"});
    // The rows DB<first> to DB15, as not read.
    const auto notReadFrom = [](int first) {
        QStringList rows;
        for (int i = first; i < 16; ++i)
            rows.append(QStringLiteral("DB%1(not read)").arg(i));
        return rows;
    };
    const struct
    {
        const char *name;
        TestSupport::RedisServer *server;
        QStringList rows;
        int chosen;
        QString refusal;
    } cases[] = {
        {"a server of four databases", &fewer,
         QStringList{"DB0(1)", "DB1(0)", "DB2(0)", "DB3(0)"} + notReadFrom(4), 7,
         QStringLiteral("ERR DB index is out of range")},
        {"a user who may not select", &selectDenied, notReadFrom(0), 0,
         QStringLiteral("NOPERM this user has no permissions to run the 'select' command")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StateTest::forgetSharedConnections();
        keys->dataDelegate()->refresh();
        ASSERT_TRUE(waitFor([&] { return model()->rowCount() == 0; }));
        ASSERT_TRUE(connectTree(c.server->port()));
        QStringList rows;
        for (int i = 0; i < model()->rowCount(model()->index(0, 0)); ++i)
            rows.append(dbIndex(i).data().toString());
        EXPECT_EQ(rows.join(QLatin1Char(' ')).toStdString(), c.rows.join(QLatin1Char(' ')).toStdString());
        ASSERT_TRUE(openAlerts().isEmpty()) << qPrintable(openAlerts().first()->informativeText());

        choose(dbIndex(c.chosen));
        ASSERT_TRUE(waitFor([] { return !openAlerts().isEmpty(); }, 20000));
        ASSERT_TRUE(settledAll());
        ASSERT_EQ(openAlerts().size(), 1);
        EXPECT_EQ(openAlerts().first()->informativeText().toStdString(),
                  (QStringLiteral("%1:%2: ").arg(c.server->host()).arg(c.server->port()) + c.refusal)
                      .toStdString());
        EXPECT_EQ(model()->rowCount(), 1) << "the connection stays";
        closeAlerts();
    }
}

// A console command holds the connection (BLPOP on a key nobody fills) when the user
// chooses a key of DB4 while DB3 is shown: its SELECT waits behind the command. From the
// choice on, no row of DB3 is shown under DB4 and none can be opened or removed (in the
// browser, the query screen, or the tree); the tree's spinner shows the wait. Once the
// connection is free, DB4 shows, the sheet Return asked for in the tree is that of DB4's
// key, DB3 keeps its keys, and the server has read nothing of DB3 since the choice.
TEST_F(KeyTreeAndScreens, AChoiceWaitingBehindABusyConnectionOffersNothingOfTheDatabaseLeft)
{
    commandIn(3, {"HSET", "H", "f", "v"});
    setIn(3, "three");
    setIn(4, "four");
    ASSERT_TRUE(connectTree());
    choose(dbIndex(3));
    ASSERT_TRUE(waitFor([&] { return ProbeTest::shownKeys(browser.get()).size() == 2; }));
    ASSERT_TRUE(runQuery("*", 2));
    keys->derazKeysView()->expand(dbIndex(4));
    const QModelIndex four = keyIndex(4, "four");
    ASSERT_TRUE(four.isValid());
    ASSERT_TRUE(settledAll());

    ASSERT_TRUE(holdConnection());
    ServerMonitor monitor(server());
    ASSERT_TRUE(monitor.started());
    choose(four);
    ASSERT_TRUE(TestSupport::waitForMainQueue());
    EXPECT_EQ(ProbeTest::shownKeys(browser.get()), QByteArrayList()) << "no row of DB3 under DB4";
    EXPECT_EQ(label(browser.get(), "pages"), "0/0");
    EXPECT_EQ(ProbeTest::shownKeys(query.get()), QByteArrayList());
    EXPECT_EQ(current(), nullptr) << "no database is current while the choice waits";
    EXPECT_TRUE(waitFor([&] { return keys->progressIndicator()->isVisible(); })) << "the wait shows";
    actOnEveryRowOffered();
    // The + of the tree and of the browser: the row shows chosen, so neither says that
    // nothing is, and no sheet opens on a database not selected yet.
    for (X3CommonViewController *screen :
         std::initializer_list<X3CommonViewController *>{keys.get(), browser.get()}) {
        toolButton(screen, 1)->click();
        ASSERT_EQ(openAlerts().size(), 1);
        EXPECT_EQ(openAlerts().first()->informativeText(),
                  QStringLiteral("Nothing was done: DB4 of 127.0.0.1:%1 is being chosen, and its server has "
                                 "not answered yet. Try again once its keys show.")
                      .arg(server().port()));
        closeAlerts();
        EXPECT_FALSE(aSheetIsOpen());
    }

    ASSERT_TRUE(releaseConnection());
    ASSERT_TRUE(waitFor([&] { return ProbeTest::shownKeys(browser.get()) == QByteArrayList{"four"}; }));
    ASSERT_TRUE(settledAll());
    EXPECT_EQ(current()->name(), "DB4");
    EXPECT_FALSE(keys->progressIndicator()->isVisible());
    EXPECT_TRUE(openAlerts().isEmpty());
    DerazUpdatePanel *update = keys->derazUpdatePanel();
    ASSERT_TRUE(waitFor([&] { return update->isSheetRunning(); }));
    EXPECT_EQ(update->unit()->key(), "four");
    update->cancel();
    EXPECT_EQ(monitor.commandsIn(3), "") << "DB3 was read after the choice";
    EXPECT_TRUE(existsIn(3, "H"));
    EXPECT_TRUE(existsIn(3, "three"));
}

// A choice of a database whose server does not answer its SELECT, in each way: the
// server is gone (the connection is refused), it answers with bytes that are no reply,
// or it says nothing within the time limit. After the one alert nothing of the database
// left is offered: the screens show no rows, the tree selects nothing, no database is
// current, and what the user then does in the screens reads or removes nothing there.
// Choosing again is followed as usual.
TEST_F(KeyTreeAndScreens, AChoiceWhoseServerDoesNotAnswerLeavesNothingOfTheDatabaseLeft)
{
    TestSupport::RedisServer gone;
    ScriptedServer fake;
    ASSERT_TRUE(fake.start());
    const auto limitReplies = [](const std::shared_ptr<DerazDatabase> &db) {
        const auto connection = db->derazConnection();
        connection->setReplyTimeLimitMs(1000);
        connection->queue()->sync([&] { connection->deraz()->setReplyTimeLimitMs(1000); });
    };
    const struct
    {
        const char *way;
        std::function<int()> start;
        std::function<void(const std::shared_ptr<DerazDatabase> &)> silence;
    } ways[] = {
        {"the server is gone",
         [&] {
             EXPECT_TRUE(gone.start()) << qPrintable(gone.error());
             return gone.port();
         },
         [&](const auto &) { gone.stop(); }},
        {"the server answers with no reply",
         [&] {
             fake.answerSelect(ScriptedServer::Select::Answered);
             return fake.port();
         },
         [&](const auto &) { fake.answerSelect(ScriptedServer::Select::Garbled); }},
        {"the server says nothing within the time limit",
         [&] {
             fake.answerSelect(ScriptedServer::Select::Answered);
             return fake.port();
         },
         [&](const auto &db) {
             limitReplies(db);
             fake.answerSelect(ScriptedServer::Select::Unanswered);
         }},
    };
    for (const auto &w : ways) {
        SCOPED_TRACE(w.way);
        StateTest::forgetSharedConnections();
        keys->dataDelegate()->refresh();
        ASSERT_TRUE(waitFor([&] { return model()->rowCount() == 0; }));
        server().flushAll();
        commandIn(3, {"HSET", "H", "f", "v"});
        setIn(3, "three");
        ASSERT_TRUE(connectTree());
        const QModelIndex otherDB0 = connectSecond(w.start());
        ASSERT_TRUE(otherDB0.isValid());
        const auto other = databaseOf(otherDB0);
        ASSERT_TRUE(other);
        choose(dbIndex(3));
        ASSERT_TRUE(waitFor([&] { return ProbeTest::shownKeys(browser.get()).size() == 2; }));
        ASSERT_TRUE(runQuery("*", 2));
        ASSERT_TRUE(settledAll());
        const auto left = current();
        ServerMonitor monitor(server());
        ASSERT_TRUE(monitor.started());

        w.silence(other);
        choose(otherDB0);
        ASSERT_TRUE(waitFor([] { return !openAlerts().isEmpty(); }, 20000));
        ASSERT_TRUE(waitFor([&] { return model()->rowCount() == 1; })) << "its connection is closed";
        ASSERT_TRUE(TestSupport::waitForMainQueue());
        EXPECT_EQ(openAlerts().size(), 1);
        EXPECT_EQ(ProbeTest::shownKeys(browser.get()), QByteArrayList()) << "no row of the database left";
        EXPECT_EQ(label(browser.get(), "pages"), "0/0");
        EXPECT_EQ(ProbeTest::shownKeys(query.get()), QByteArrayList());
        EXPECT_TRUE(keys->derazKeysView()->selectionModel()->selectedRows().isEmpty());
        EXPECT_EQ(current(), nullptr);
        EXPECT_FALSE(state()->isChoiceWaiting()) << "the view state still waits for a choice given up";
        EXPECT_FALSE(keys->progressIndicator()->isVisible());
        closeAlerts();

        actOnEveryRowOffered();
        ASSERT_TRUE(TestSupport::waitForQueue(*left->derazConnection()->queue()));
        ASSERT_TRUE(TestSupport::waitForMainQueue());
        EXPECT_FALSE(aSheetIsOpen());
        EXPECT_EQ(monitor.commandsIn(3), "") << "the database left was read";
        EXPECT_TRUE(existsIn(3, "H"));
        EXPECT_TRUE(existsIn(3, "three"));
        // Rereads of the server left (as behind saves) select nothing in its place: a node
        // one rebuild picked, the next would select.
        for (int reread = 1; reread <= 2; ++reread) {
            SCOPED_TRACE(reread);
            QSignalSpy reloads(model(), &DerazKeysViewDataDelegate::connectFinished);
            keys->refreshConnectionOf(QString::number(left->connID()));
            ASSERT_TRUE(waitFor([&] { return reloads.size() == 1; }));
            ASSERT_TRUE(TestSupport::waitForMainQueue());
            EXPECT_TRUE(keys->derazKeysView()->selectionModel()->selectedRows().isEmpty())
                << "a row was selected with nothing current";
            EXPECT_EQ(current(), nullptr);
        }

        // The user chooses again: the choice is followed.
        choose(dbIndex(3));
        EXPECT_TRUE(waitFor([&] { return ProbeTest::shownKeys(browser.get()).size() == 2; }));
        EXPECT_EQ(current()->name(), "DB3");
        ASSERT_TRUE(settledAll());
        closeAlerts();
    }
}

// A key of DB3 asked for (a double click in the tree) while a console command holds the
// connection, then DB4 chosen: the key's read and the choice both wait. Once the
// connection is free, DB4 shows and no sheet of DB3's key opens over it.
TEST_F(KeyTreeAndScreens, AKeyAskedForBeforeAnotherDatabaseIsChosenOpensNoSheet)
{
    setIn(3, "three");
    setIn(4, "four");
    ASSERT_TRUE(connectTree());
    keys->derazKeysView()->expand(dbIndex(3));
    const QModelIndex three = keyIndex(3, "three");
    ASSERT_TRUE(three.isValid());
    choose(three);
    ASSERT_TRUE(waitFor([&] { return ProbeTest::shownKeys(browser.get()) == QByteArrayList{"three"}; }));
    ASSERT_TRUE(settledAll());

    ASSERT_TRUE(holdConnection());
    emit keys->derazKeysView()->doubleClicked(three);
    choose(dbIndex(4));
    ASSERT_TRUE(releaseConnection());
    ASSERT_TRUE(waitFor([&] { return ProbeTest::shownKeys(browser.get()) == QByteArrayList{"four"}; }));
    ASSERT_TRUE(settledAll());
    EXPECT_EQ(current()->name(), "DB4");
    EXPECT_FALSE(aSheetIsOpen()) << "DB3's key opened over DB4";
    EXPECT_TRUE(openAlerts().isEmpty());
}

// Two choices wait at once: a database of a server that does not answer, then DB4 of the
// test server behind a console command. The first server's failure comes while DB4 still
// waits: it is the latest choice, and it is followed; the failure of the one the user
// left is not told over it.
TEST_F(KeyTreeAndScreens, TheLatestOfTwoWaitingChoicesIsFollowedWhateverTheFirstsServerDoes)
{
    ScriptedServer fake;
    ASSERT_TRUE(fake.start());
    setIn(4, "four");
    ASSERT_TRUE(connectTree());
    const QModelIndex fakeDB0 = connectSecond(fake.port());
    ASSERT_TRUE(fakeDB0.isValid());
    const auto other = databaseOf(fakeDB0);
    ASSERT_TRUE(other);
    choose(dbIndex(3));
    ASSERT_TRUE(waitFor([] { return current() != nullptr; }));
    ASSERT_TRUE(settledAll());

    ASSERT_TRUE(holdConnection());
    fake.answerSelect(ScriptedServer::Select::Unanswered);
    choose(fakeDB0);
    ASSERT_TRUE(waitFor([&] { return fake.unanswered() == 1; }));
    choose(dbIndex(4));
    fake.stop();
    ASSERT_TRUE(TestSupport::waitForQueue(*other->derazConnection()->queue()));
    ASSERT_TRUE(TestSupport::waitForMainQueue());
    ASSERT_TRUE(releaseConnection());
    EXPECT_TRUE(waitFor([&] { return ProbeTest::shownKeys(browser.get()) == QByteArrayList{"four"}; }));
    ASSERT_TRUE(settledAll());
    const auto now = current();
    EXPECT_NE(now, nullptr) << "nothing is current, the tree selecting DB4";
    EXPECT_EQ(now ? now->name() : QString(), "DB4");
    EXPECT_EQ(keys->derazKeysView()->currentIndex(), dbIndex(4));
    EXPECT_TRUE(openAlerts().isEmpty());
    EXPECT_FALSE(keys->progressIndicator()->isVisible());
    closeAlerts();
}

// A click on another row of the database shown, after a reload made new database objects
// for the same databases (the reload button, or the reread behind a save): the database
// stays current throughout, and the screens keep what they show (the query's results
// and its line); nothing waits for the server.
TEST_F(KeyTreeAndScreens, AClickInTheDatabaseShownAfterAReloadKeepsTheScreens)
{
    setIn(3, "a");
    setIn(3, "b");
    ASSERT_TRUE(connectTree());
    const struct
    {
        const char *road;
        std::function<void()> reload;
        std::function<QModelIndex()> row;
    } roads[] = {
        {"the reload button, then a click on another key", [&] { toolButton(keys.get(), 8)->click(); },
         [&] { return keyIndex(3, "b"); }},
        {"the reread behind a save, then a click on the database's own row",
         [&] { state()->dataStoreDerazKeyChanged(model()->nodeForIndex(dbIndex(3))->url(), "a"); },
         [&] { return dbIndex(3); }},
    };
    for (const auto &r : roads) {
        SCOPED_TRACE(r.road);
        keys->derazKeysView()->expand(dbIndex(3));
        choose(keyIndex(3, "a"));
        ASSERT_TRUE(waitFor([&] { return ProbeTest::shownKeys(browser.get()).size() == 2; }));
        ASSERT_TRUE(runQuery("*", 2));
        ASSERT_TRUE(settledAll());
        const auto before = current();
        r.reload();
        ASSERT_TRUE(waitFor([&] { return current() && current() != before; }));
        ASSERT_TRUE(waitFor([&] { return model()->connectsInFlight() == 0; }));
        ASSERT_TRUE(settledAll());
        keys->derazKeysView()->expand(dbIndex(3));
        const QModelIndex row = r.row();
        ASSERT_TRUE(row.isValid());
        int emptied = 0;
        const QMetaObject::Connection watch = QObject::connect(
            query->logTextView(), &QPlainTextEdit::textChanged, [&] { emptied += log().isEmpty(); });
        choose(row);
        EXPECT_NE(current(), nullptr) << "no database is current after a click in the database shown";
        EXPECT_EQ(keys->database(), current()) << "the tree follows the reloaded database";
        ASSERT_TRUE(waitFor([] { return current() != nullptr; }));
        ASSERT_TRUE(settledAll());
        QObject::disconnect(watch);
        EXPECT_EQ(emptied, 0) << "the query's line was emptied";
        EXPECT_EQ(log(), "2  key founded!");
        // The click runs the query again, and its page is read behind it: wait for them.
        EXPECT_TRUE(waitFor([&] { return query->dataDelegate()->itemCount() == 2; }))
            << query->dataDelegate()->itemCount() << " rows in the query";
        EXPECT_TRUE(waitFor([&] { return ProbeTest::shownKeys(browser.get()).size() == 2; }))
            << ProbeTest::shownKeys(browser.get()).size() << " rows in the browser";
    }
}

// The console follows every choice the tree tells, also one told without a selection
// sent first: a database chosen while its connection's key lists are read again (no
// object stands for it yet), and the database followed, chosen again while a choice of
// another one waits. Until the chosen database can be named the prompt names none (a line
// typed then goes nowhere, never to the database left); then it names the chosen one,
// where the next line goes.
TEST_F(KeyTreeAndScreens, TheConsoleFollowsAChoiceToldWithoutASelection)
{
    DerazConsoleViewController console;
    console.resize(600, 300);
    console.view();
    console.show();
    const struct
    {
        const char *road;
        std::function<void()> choose;
        int chosen;
    } roads[] = {
        {"another database chosen while the key lists are read again",
         [&] {
             toolButton(keys.get(), 8)->click();
             ASSERT_EQ(databaseOf(dbIndex(4)), nullptr) << "the key lists are being read again";
             choose(dbIndex(4));
         },
         4},
        {"the database followed chosen again while another choice waits",
         [&] {
             choose(dbIndex(4));
             ASSERT_EQ(current(), nullptr) << "the choice of DB4 waits";
             choose(dbIndex(3));
         },
         3},
    };
    int n = 0;
    for (const auto &r : roads) {
        SCOPED_TRACE(r.road);
        ASSERT_TRUE(startWithDB3Shown());
        ASSERT_TRUE(waitFor([&] { return console.database() && console.database()->name() == "DB3"; }));
        server().pause();
        r.choose();
        ASSERT_TRUE(TestSupport::waitForMainQueue());
        const auto meanwhile = console.database();
        server().resume();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(!meanwhile || meanwhile->name() == QStringLiteral("DB%1").arg(r.chosen))
            << "the prompt names " << qPrintable(meanwhile->name()) << " while the tree shows DB" << r.chosen;
        ASSERT_TRUE(waitFor([&] { return model()->connectsInFlight() == 0; }, 20000));
        EXPECT_TRUE(waitFor([&] {
            return console.database() && console.database()->name() == QStringLiteral("DB%1").arg(r.chosen);
        })) << "the prompt: "
            << qPrintable(console.textView()->toPlainText());

        const QByteArray key = "typed" + QByteArray::number(++n);
        ASSERT_TRUE(typeSet(console, key));
        EXPECT_TRUE(existsIn(r.chosen, key)) << qPrintable(console.textView()->toPlainText());
        EXPECT_FALSE(existsIn(r.chosen == 3 ? 4 : 3, key));
    }
}

// A click in the database the console already names, after a reload made new objects
// for the same databases, is no new choice for the console: what it shows stays.
TEST_F(KeyTreeAndScreens, AClickInTheConsolesDatabaseAfterAReloadKeepsItsText)
{
    DerazConsoleViewController console;
    console.resize(600, 300);
    console.view();
    console.show();
    ASSERT_TRUE(startWithDB3Shown());
    ASSERT_TRUE(waitFor([&] { return console.database() && console.database()->name() == "DB3"; }));
    ASSERT_TRUE(typeSet(console, "kept"));
    const QString text = console.textView()->toPlainText();
    ASSERT_TRUE(text.contains("SET kept 1")) << qPrintable(text);
    const auto before = current();
    toolButton(keys.get(), 8)->click();
    ASSERT_TRUE(
        waitFor([&] { return current() && current() != before && model()->connectsInFlight() == 0; }));
    keys->derazKeysView()->expand(dbIndex(3));
    ASSERT_TRUE(keyIndex(3, "three").isValid());
    choose(keyIndex(3, "three"));
    ASSERT_TRUE(settledAll());
    EXPECT_EQ(console.textView()->toPlainText(), text);
    EXPECT_EQ(console.database()->name(), "DB3");
}

// The tree hears its own announcement of a choice back (the view state delivers it later,
// posted) after the user moved on with the arrow keys while a console command holds the
// connection: the later choice is followed all the same. Two ways the announcement comes
// before the move: a key of the database shown (told at once), and a database whose
// selection was answered just before the key press was handled.
TEST_F(KeyTreeAndScreens, AnArrowKeyMoveBeforeTheTreeHearsItsLastChoiceIsFollowed)
{
    setIn(3, "a");
    setIn(3, "b");
    setIn(4, "four");
    setIn(5, "five");
    ASSERT_TRUE(connectTree());
    DerazKeysView *tree = keys->derazKeysView();
    const struct
    {
        const char *way;
        bool expandDB3;
        std::function<QModelIndex()> from;
        std::function<void(const std::shared_ptr<DerazConnection> &)> move;
        const char *chosen;
        QByteArrayList shown;
    } ways[] = {
        {"down from the first key to the other key of the database shown, and on to the next database",
         true,
         [&] { return model()->index(0, 0, dbIndex(3)); },
         [&](const auto &) {
             QTest::keyClick(tree, Qt::Key_Down);
             QTest::keyClick(tree, Qt::Key_Down);
         },
         "DB4",
         {"four"}},
        {"down to the next database, and on once its selection is answered",
         false,
         [&] { return dbIndex(3); },
         [&](const auto &connection) {
             QTest::keyClick(tree, Qt::Key_Down);
             // The press is handled right behind the selection's answer, before the tree
             // hears of it from the view state.
             connection->queue()->async(
                 [tree] { Bastwick::mainQueue()->async([tree] { QTest::keyClick(tree, Qt::Key_Down); }); });
         },
         "DB5",
         {"five"}},
    };
    for (const auto &w : ways) {
        SCOPED_TRACE(w.way);
        tree->collapseAll();
        tree->expand(model()->index(0, 0));
        if (w.expandDB3)
            tree->expand(dbIndex(3));
        choose(w.from());
        ASSERT_TRUE(waitFor([&] { return ProbeTest::shownKeys(browser.get()).size() == 2; }));
        ASSERT_TRUE(settledAll());
        const auto connection = current()->derazConnection();
        ASSERT_TRUE(holdConnection());
        w.move(connection);
        ASSERT_TRUE(TestSupport::waitForMainQueue());
        ASSERT_TRUE(releaseConnection());
        EXPECT_TRUE(waitFor([&] { return ProbeTest::shownKeys(browser.get()) == w.shown; }));
        ASSERT_TRUE(TestSupport::waitForQueue(*connection->queue()));
        const auto now = current();
        EXPECT_NE(now, nullptr) << "nothing is current, the tree selecting " << w.chosen;
        EXPECT_EQ(now ? now->name() : QString(), w.chosen);
        EXPECT_EQ(keys->database(), now) << "the tree follows another database than the one current";
        EXPECT_EQ(model()->nodeForIndex(tree->currentIndex())->value(QStringLiteral("name")).toString(),
                  w.chosen);
        EXPECT_FALSE(keys->progressIndicator()->isVisible());
    }
}

// The connection is closed while a choice of one of its databases waits behind a console
// command, on each road: the tree's close action, the close notification, and the close
// action taken once the server answered the selection but before the tree heard that
// answer. Afterwards nothing of the closed connection is current or shown, no alert
// speaks of it, the spinner is gone, and a database of the other connection is chosen
// as usual.
TEST_F(KeyTreeAndScreens, ClosingAConnectionWhileAChoiceOfItsDatabaseWaitsLeavesNothingOfIt)
{
    TestSupport::RedisServer other;
    ASSERT_TRUE(other.start()) << qPrintable(other.error());
    other.command({"SET", "other", "v"});
    const auto closeSelected = [] { ASSERT_TRUE(answerAlert("Ok")) << "the question to close"; };
    const struct
    {
        const char *road;
        // Set going on the held connection before the choice, when the road needs it.
        std::function<void(const std::shared_ptr<DerazConnection> &)> beforeChoice;
        std::function<void()> close;
    } roads[] = {
        {"the tree's close action",
         {},
         [&] {
             keys->closeConnection();
             closeSelected();
         }},
        {"the close notification",
         {},
         [&] {
             Bastwick::NotificationCenter::defaultCenter().post(kCloseConnectionMsg);
             closeSelected();
         }},
        {"the tree's close action, the selection answered but not heard yet",
         [&](const std::shared_ptr<DerazConnection> &connection) {
             // Runs on the main queue right after the console command: once the server
             // has answered the selection queued behind it, and before the tree hears
             // that answer (posted after this), the user closes the connection.
             connection->queue()->async([this, connection] {
                 Bastwick::mainQueue()->async([this, connection] {
                     connection->queue()->sync([] {});
                     keys->closeConnection();
                     EXPECT_TRUE(answerAlert("Ok"));
                 });
             });
         },
         [&] { ASSERT_TRUE(releaseConnection()); }},
    };
    for (const auto &r : roads) {
        SCOPED_TRACE(r.road);
        ASSERT_TRUE(startWithDB3Shown());
        ASSERT_TRUE(connectSecond(other.port()).isValid());
        const auto connection = current()->derazConnection();
        const qint64 closedID = current()->connID();
        ASSERT_TRUE(holdConnection());
        if (r.beforeChoice)
            r.beforeChoice(connection);
        choose(dbIndex(4));
        ASSERT_TRUE(waitFor([&] { return keys->progressIndicator()->isVisible(); })) << "the wait shows";

        r.close();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(waitFor([&] { return model()->rowCount() == 1; })) << "the connection's row goes";
        ASSERT_TRUE(TestSupport::waitForQueue(*connection->queue()) && TestSupport::waitForMainQueue());
        ASSERT_TRUE(waitFor([&] { return model()->connectsInFlight() == 0; }));
        ASSERT_TRUE(TestSupport::waitForMainQueue());
        EXPECT_TRUE(openAlerts().isEmpty()) << qPrintable(openAlerts().first()->informativeText());
        closeAlerts();
        const auto now = current();
        EXPECT_EQ(now, nullptr) << qPrintable(now->name()) << " of connection " << now->connID();
        EXPECT_EQ(state()->currentNodeURL(), QString());
        EXPECT_TRUE(!keys->database() || keys->database()->connID() != closedID)
            << "the tree follows a database of the closed connection";
        EXPECT_EQ(ProbeTest::shownKeys(browser.get()), QByteArrayList());
        EXPECT_EQ(ProbeTest::shownKeys(query.get()), QByteArrayList());
        EXPECT_FALSE(keys->progressIndicator()->isVisible()) << "the spinner turns on";

        const qint64 otherID =
            model()->nodeForIndex(model()->index(0, 0))->value(QStringLiteral("ID")).toLongLong();
        choose(model()->index(0, 0, model()->index(0, 0)));
        EXPECT_TRUE(waitFor([&] { return current() && current()->connID() == otherID; }))
            << "the other connection's database is not chosen";
        EXPECT_TRUE(waitFor([&] { return ProbeTest::shownKeys(browser.get()) == QByteArrayList{"other"}; }));
        ASSERT_TRUE(TestSupport::waitForMainQueue());
        EXPECT_TRUE(openAlerts().isEmpty());
        EXPECT_FALSE(keys->progressIndicator()->isVisible());
    }
}

// A second connection is added to the tree while a choice of the first one's database
// waits behind a console command: through the quick-connect window, and through a
// profile's connect request. Meanwhile the screens show nothing (neither the database
// left nor the new connection's); once its server answers, the waiting choice is
// followed and the screens show the chosen database.
TEST_F(KeyTreeAndScreens, AConnectionAddedWhileAChoiceWaitsLeavesTheChoiceFollowed)
{
    TestSupport::RedisServer other;
    ASSERT_TRUE(other.start()) << qPrintable(other.error());
    other.command({"SET", "other", "v"});
    const struct
    {
        const char *way;
        std::function<void()> connect;
    } ways[] = {
        {"quick connect",
         [&] {
             DerazConnnectionWindowController *quick = keys->derazConnnectionWindowController();
             quick->showWindow();
             quick->hostTextFld()->setText(other.host());
             quick->portTextFld()->setText(QString::number(other.port()));
             quick->connectionAction();
         }},
        {"a profile's connect request",
         [&] {
             Bastwick::NotificationCenter::defaultCenter().post(
                 kDBProfileRequestConnectMsg, QVariant::fromValue(derazProfile(other.port())));
         }},
    };
    for (const auto &w : ways) {
        SCOPED_TRACE(w.way);
        ASSERT_TRUE(startWithDB3Shown());
        const qint64 firstID = current()->connID();
        ASSERT_TRUE(holdConnection());
        choose(dbIndex(4));

        w.connect();
        ASSERT_TRUE(waitFor([&] { return model()->rowCount() == 2; }, 20000));
        ASSERT_TRUE(TestSupport::waitForPostedEvents());
        EXPECT_EQ(ProbeTest::shownKeys(browser.get()), QByteArrayList())
            << "a database is shown while the choice waits";
        EXPECT_EQ(current(), nullptr);

        ASSERT_TRUE(releaseConnection());
        EXPECT_TRUE(waitFor([&] { return ProbeTest::shownKeys(browser.get()) == QByteArrayList{"four"}; }));
        ASSERT_TRUE(TestSupport::waitForMainQueue());
        const auto now = current();
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->name(), "DB4");
        EXPECT_EQ(now->connID(), firstID);
        EXPECT_EQ(keys->database(), now) << "the tree follows another database than the one current";
        EXPECT_EQ(keys->derazKeysView()->currentIndex(), dbIndex(4));
        EXPECT_TRUE(openAlerts().isEmpty());
        EXPECT_FALSE(keys->progressIndicator()->isVisible());
        closeAlerts();
    }
}

// The tree's spinner shows while any of its waits remains: a reload of another server
// that ends while a choice waits behind a console command leaves it on, and so does the
// choice's answer while that other server's reload still waits for it. It goes once
// neither waits.
TEST_F(KeyTreeAndScreens, TheTreesSpinnerStaysWhileAnyOfItsWaitsRemains)
{
    ScriptedServer fake;
    ASSERT_TRUE(fake.start());
    setIn(4, "four");
    ASSERT_TRUE(connectTree());
    const QModelIndex fakeRow = connectSecond(fake.port());
    ASSERT_TRUE(fakeRow.isValid());
    const QString fakeDB0 = model()->nodeForIndex(fakeRow)->url();
    choose(dbIndex(3));
    ASSERT_TRUE(waitFor([] { return current() != nullptr; }));
    ASSERT_TRUE(settledAll());
    QWidget *spinner = keys->progressIndicator();
    ASSERT_FALSE(spinner->isVisible());

    ASSERT_TRUE(holdConnection());
    choose(dbIndex(4));
    ASSERT_TRUE(waitFor([&] { return spinner->isVisible(); })) << "the choice's wait shows";

    QSignalSpy reloads(model(), &DerazKeysViewDataDelegate::connectFinished);
    keys->refreshConnectionOf(fakeDB0);
    ASSERT_TRUE(waitFor([&] { return reloads.size() == 1; }));
    ASSERT_TRUE(TestSupport::waitForMainQueue());
    EXPECT_TRUE(spinner->isVisible()) << "the reload's end hid the wait of the choice";

    fake.answerSelect(ScriptedServer::Select::Unanswered);
    keys->refreshConnectionOf(fakeDB0);
    ASSERT_TRUE(waitFor([&] { return fake.unanswered() > 0; }));
    ASSERT_TRUE(releaseConnection());
    ASSERT_TRUE(waitFor([&] { return ProbeTest::shownKeys(browser.get()) == QByteArrayList{"four"}; }));
    ASSERT_TRUE(settledAll());
    EXPECT_TRUE(spinner->isVisible()) << "the choice's answer hid the wait of the reload";

    fake.stop();
    ASSERT_TRUE(waitFor([&] { return reloads.size() == 2; }));
    ASSERT_TRUE(TestSupport::waitForMainQueue());
    EXPECT_FALSE(spinner->isVisible());
    closeAlerts();
}

// Three servers shown in the tree, the second and third stopped since: choosing a
// database of the second tells of the failure once, in an alert that names that server
// and says its connection was closed, and the connection goes as a failed reload closes
// it. What is then written on the first server, on each road that writes (a save in the
// update sheet, a removal in the tree, an import in the browser), is told about nothing:
// that server's keys are read again, and no other server is tried behind the write, not
// even the third, whose row stays until the user reloads or chooses it.
TEST_F(KeyTreeAndScreens, ADatabaseOfAStoppedServerIsToldOnceAndItsConnectionClosed)
{
    setIn(0, "first");
    setIn(0, "gone");
    TestSupport::RedisServer second;
    ASSERT_TRUE(second.start()) << qPrintable(second.error());
    second.command({"SET", "second", "v"});
    TestSupport::RedisServer third;
    ASSERT_TRUE(third.start()) << qPrintable(third.error());
    ASSERT_TRUE(connectTree());
    keys->connectProfile(derazProfile(second.port()));
    ASSERT_TRUE(waitFor([&] { return model()->rowCount() == 2; }, 20000));
    keys->connectProfile(derazProfile(third.port()));
    ASSERT_TRUE(waitFor([&] { return model()->rowCount() == 3; }, 20000));
    const auto port = [&](int row) {
        return model()->nodeForIndex(model()->index(row, 0))->value(QStringLiteral("port")).toInt();
    };
    ASSERT_EQ(port(1), second.port());
    choose(dbIndex(0));
    ASSERT_TRUE(waitFor([] { return current() != nullptr; }));
    ASSERT_TRUE(settledAll());
    ASSERT_TRUE(openAlerts().isEmpty());

    second.stop();
    third.stop();
    choose(model()->index(0, 0, model()->index(1, 0)));
    ASSERT_TRUE(waitFor([] { return !openAlerts().isEmpty(); }, 20000));
    ASSERT_TRUE(waitFor([&] { return model()->rowCount() == 2; }, 20000)) << "the connection is closed";
    ASSERT_TRUE(TestSupport::waitForPostedEvents());
    ASSERT_EQ(openAlerts().size(), 1);
    const QString told = openAlerts().first()->informativeText();
    EXPECT_EQ(told.count(QStringLiteral("%1:%2").arg(second.host()).arg(second.port())), 1)
        << qPrintable(told);
    EXPECT_TRUE(told.contains(QStringLiteral("Connection refused"))) << qPrintable(told);
    EXPECT_TRUE(told.contains(Kestrune::L(QStringLiteral("ConnectionClosedAfterFailure"))))
        << qPrintable(told);
    EXPECT_EQ(port(0), server().port());
    EXPECT_EQ(port(1), third.port());
    EXPECT_EQ(DataStoreBO::sharedInstance().dataStoreProfiles().size(), 2);
    closeAlerts();

    keys->derazKeysView()->expand(dbIndex(0));
    TestSupport::TempDir dir;
    const struct
    {
        const char *road;
        std::function<void()> write;
        std::function<bool()> landed;
    } roads[] = {
        {"a value saved in the update sheet",
         [&] {
             const QModelIndex key = keyIndex(0, "first");
             ASSERT_TRUE(key.isValid());
             choose(key);
             emit keys->derazKeysView()->doubleClicked(key);
             DerazUpdatePanel *update = keys->derazUpdatePanel();
             ASSERT_TRUE(waitFor([&] { return update->isSheetRunning(); }, 20000));
             ASSERT_TRUE(KeyTreeRows::saveFirstValue(update, QStringLiteral("saved")));
             ASSERT_TRUE(waitFor([&] { return !update->isSheetRunning(); }, 20000)) << "saved";
         },
         [] {
             return commandIn(0, {"GET", "first"}) == "$5\r\nsaved\r\n";
         }},
        {"a key removed in the tree",
         [&] {
             const QModelIndex key = keyIndex(0, "gone");
             ASSERT_TRUE(key.isValid());
             choose(key);
             keys->removeKey();
             ASSERT_TRUE(answerAlert("Ok"));
         },
         [] { return !existsIn(0, "gone"); }},
        {"a file imported in the browser",
         [&] {
             choose(dbIndex(0));
             ASSERT_TRUE(waitFor([&] { return current() && current()->name() == "DB0"; }));
             QFile file(dir.path("in.txt"));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("SET imported v\n");
             file.close();
             browser->exchange()->importDataFromFile(file.fileName());
         },
         [] { return existsIn(0, "imported"); }},
    };
    for (const auto &r : roads) {
        SCOPED_TRACE(r.road);
        QSignalSpy attempts(model(), &DerazKeysViewDataDelegate::connectFinished);
        r.write();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(waitFor([&] { return !attempts.isEmpty() && model()->connectsInFlight() == 0; }, 20000));
        ASSERT_TRUE(TestSupport::waitForPostedEvents());
        EXPECT_TRUE(r.landed());
        for (const QList<QVariant> &attempt : attempts)
            EXPECT_TRUE(attempt.at(0).toBool()) << "only the first server is connected again";
        EXPECT_TRUE(openAlerts().isEmpty()) << "nothing covers the outcome of the write";
        closeAlerts();
        EXPECT_EQ(model()->rowCount(), 2);
        EXPECT_EQ(port(1), third.port());
    }
}

// "<port>/<database>" of a database, or "" for none.
std::string placeOf(const std::shared_ptr<DerazDatabase> &db)
{
    if (!db)
        return "";
    const auto connection = db->derazConnection();
    const auto profile = connection ? connection->profile() : nullptr;
    return QStringLiteral("%1/%2").arg(profile ? profile->port() : -1).arg(db->name()).toStdString();
}

// Where a server ran the SET of the key, as its monitor tells it: "<port>/DB<n>", one a
// run.
std::string whereSet(ServerMonitor &monitor, int port, const QByteArray &key)
{
    std::string where;
    for (const QByteArray &line : monitor.commands()) {
        if (!line.contains("\"SET\" \"" + key + '"'))
            continue;
        const qsizetype open = line.indexOf('[');
        where += QStringLiteral("%1/DB%2 ")
                     .arg(port)
                     .arg(QString::fromLatin1(line.mid(open + 1, line.indexOf(' ', open) - open - 1)))
                     .toStdString();
    }
    return where;
}

// On every road that changes what is current, the tree shows it chosen and nothing else
// is current: the database of the tree's selected row is the current one, or no row is
// selected and none is. What the console then sends reaches that database alone, or no
// server at all. A first connection, through a profile's connect request or the
// quick-connect window, chooses its first database as a click does; a connection added
// later changes nothing chosen, or chooses its own first database when nothing is. A
// close of the chosen connection, a reload or a reread that fails on its stopped server,
// and a failed choice leave nothing current, whatever connection is left: no database
// nobody chose stands in.
TEST_F(KeyTreeAndScreens, WhatIsCurrentIsWhatTheTreeShowsChosenOnEveryRoad)
{
    TestSupport::RedisServer other;
    ASSERT_TRUE(other.start()) << qPrintable(other.error());
    std::unique_ptr<TestSupport::RedisServer> stoppable;
    DerazConsoleViewController console;
    console.resize(600, 300);
    console.view();
    console.show();
    const auto connectRequest = [](int port) {
        Bastwick::NotificationCenter::defaultCenter().post(kDBProfileRequestConnectMsg,
                                                           QVariant::fromValue(derazProfile(port)));
    };
    const auto rowOf = [&](int port) {
        for (int row = 0; row < model()->rowCount(); ++row)
            if (model()->nodeForIndex(model()->index(row, 0))->value(QStringLiteral("port")).toInt() == port)
                return model()->index(row, 0);
        return QModelIndex();
    };
    const auto connectAndWait = [&](int port) {
        connectRequest(port);
        return waitFor([&] { return rowOf(port).isValid(); }, 20000);
    };
    const auto chooseAndWait = [&](int port, int db) {
        choose(model()->index(db, 0, rowOf(port)));
        return waitFor(
            [&] { return placeOf(current()) == QStringLiteral("%1/DB%2").arg(port).arg(db).toStdString(); });
    };
    const std::function<void()> closeThroughTheMenu = [&] {
        // What File > Close Connection does.
        Bastwick::NotificationCenter::defaultCenter().post(kCloseConnectionMsg);
        ASSERT_TRUE(answerAlert("Ok")) << "the question to close";
    };
    const int a = server().port();
    const int b = other.port();
    // The servers a road connects first, in order ("c" is one it may stop), and the
    // database it then chooses in one of them.
    enum Server { A, B, C, None };
    const struct
    {
        const char *road;
        QList<Server> connected;
        Server chooseIn;
        int chooseDB;
        std::function<void()> act;
        // The database chosen afterwards.
        Server chosenIn;
        int chosenDB;
        int alerts;
    } roads[] = {
        {"a first connection, by a profile's connect request", {A}, None, 0, [] {}, A, 0, 0},
        {"a first connection, through the quick-connect window",
         {},
         None,
         0,
         [&] {
             DerazConnnectionWindowController *quick = keys->derazConnnectionWindowController();
             quick->showWindow();
             quick->hostTextFld()->setText(other.host());
             quick->portTextFld()->setText(QString::number(b));
             quick->connectionAction();
             ASSERT_TRUE(waitFor([&] { return rowOf(b).isValid(); }, 20000));
         },
         B,
         0,
         0},
        {"a connection added while a database is chosen",
         {A},
         A,
         3,
         [&] { ASSERT_TRUE(connectAndWait(b)); },
         A,
         3,
         0},
        {"the close of the chosen connection", {A, B}, A, 0, closeThroughTheMenu, None, 0, 0},
        {"the close of another connection than the chosen one",
         {A, B},
         A,
         3,
         [&] {
             choose(rowOf(b));
             closeThroughTheMenu();
         },
         A,
         3,
         0},
        {"a connection added after the chosen one was closed",
         {A, B},
         B,
         0,
         [&] {
             closeThroughTheMenu();
             ASSERT_TRUE(waitFor([&] { return !rowOf(b).isValid() && model()->connectsInFlight() == 0; }));
             ASSERT_TRUE(connectAndWait(b));
         },
         B,
         0,
         0},
        {"the reload button, every server answering",
         {A, B},
         A,
         3,
         [&] { toolButton(keys.get(), 8)->click(); },
         A,
         3,
         0},
        {"the reload button, the chosen server stopped",
         {C, B},
         C,
         0,
         [&] {
             stoppable->stop();
             toolButton(keys.get(), 8)->click();
         },
         None,
         0,
         1},
        {"a reread behind a change, the chosen server stopped",
         {C, B},
         C,
         0,
         [&] {
             stoppable->stop();
             state()->dataStoreDerazKeyChanged(state()->currentNodeURL(), "k");
         },
         None,
         0,
         1},
        {"a failed choice, one connection left",
         {B, C},
         B,
         3,
         [&] {
             const int c = stoppable->port();
             stoppable->stop();
             choose(model()->index(0, 0, rowOf(c)));
         },
         None,
         0,
         1},
    };
    int n = 0;
    for (const auto &r : roads) {
        SCOPED_TRACE(r.road);
        StateTest::forgetSharedConnections();
        keys->dataDelegate()->refresh();
        ASSERT_TRUE(waitFor([&] { return model()->rowCount() == 0; }));
        keys->derazKeysView()->selectionModel()->clearSelection();
        ServerMonitor monitorA(server());
        ServerMonitor monitorB(other);
        ASSERT_TRUE(monitorA.started() && monitorB.started());

        stoppable = std::make_unique<TestSupport::RedisServer>();
        ASSERT_TRUE(stoppable->start()) << qPrintable(stoppable->error());
        const int ports[] = {a, b, stoppable->port()};
        for (const Server server : r.connected)
            ASSERT_TRUE(connectAndWait(ports[server]));
        if (r.chooseIn != None) {
            ASSERT_TRUE(chooseAndWait(ports[r.chooseIn], r.chooseDB));
            // The screens' reads of the database chosen are over: a server stopped while
            // the browser still reads its page fails that read too, and rightly says so.
            ASSERT_TRUE(settledAll());
        }
        r.act();
        ASSERT_FALSE(HasFatalFailure());
        const std::string chosen =
            r.chosenIn == None
                ? ""
                : QStringLiteral("%1/DB%2").arg(ports[r.chosenIn]).arg(r.chosenDB).toStdString();
        if (!chosen.empty()) {
            EXPECT_TRUE(waitFor([&] { return placeOf(current()) == chosen; }));
        }
        ASSERT_TRUE(waitFor(
            [&] {
                return model()->connectsInFlight() == 0 && !keys->progressIndicator()->isVisible() &&
                       int(openAlerts().size()) == r.alerts;
            },
            20000))
            << openAlerts().size() << " alerts: " << qPrintable([] {
                   QStringList texts;
                   for (QMessageBox *box : openAlerts())
                       texts.append(box->text() + QLatin1Char('|') + box->informativeText());
                   return texts.join(QStringLiteral(" // "));
               }());
        ASSERT_TRUE(TestSupport::waitForMainQueue());
        closeAlerts();

        // The tree shows chosen what is current, and nothing else.
        std::string shown;
        for (const QModelIndex &row : keys->derazKeysView()->selectionModel()->selectedRows()) {
            const auto node = model()->nodeForIndex(row);
            const auto db =
                std::dynamic_pointer_cast<DerazDatabase>(DataStoreBO::sharedInstance().databaseByNodeURL(
                    DataStoreBO::dbStoreURLFromNodeURL(node->url())));
            shown +=
                db ? placeOf(db) : "(" + node->value(QStringLiteral("type")).toString().toStdString() + ")";
        }
        EXPECT_EQ(placeOf(current()), chosen);
        EXPECT_EQ(shown, chosen) << "the tree's selection";

        // The console's command reaches the chosen database alone.
        const QByteArray key = "zz_road" + QByteArray::number(++n);
        ASSERT_TRUE(typeSet(console, key));
        ASSERT_TRUE(TestSupport::waitForMainQueue());
        EXPECT_EQ(whereSet(monitorA, a, key) + whereSet(monitorB, b, key), chosen.empty() ? "" : chosen + " ")
            << qPrintable(console.textView()->toPlainText());
        closeAlerts();
    }
}

// Runs a command against one database of the server (each command of the server helper
// is a connection of its own, so the database is chosen inside a script).
QByteArray commandOn(const TestSupport::RedisServer &on, int db, const QList<QByteArray> &args)
{
    QList<QByteArray> eval{"EVAL", "redis.call('select', ARGV[1]); return redis.call(unpack(ARGV, 2))", "0",
                           QByteArray::number(db)};
    eval.append(args);
    return on.command(eval);
}

// The file panel an import asks, made the shared one while this lives: it picks a command
// file that sets zz_imported, after running whilePicking (when set), and keeps the title
// it showed.
struct ImportFilePanel
{
    struct Panel : Corbelan::FilePanel
    {
        std::optional<QStringList> runOpenPanel(const Corbelan::OpenPanelOptions &options) override
        {
            title = options.title;
            if (whilePicking)
                whilePicking();
            return QStringList{path};
        }
        std::optional<QString> runSavePanel(const Corbelan::SavePanelOptions &) override { return {}; }
        std::function<void()> whilePicking;
        QString path;
        QString title;
    };
    ImportFilePanel()
    {
        panel->path = dir.path("in.txt");
        Corbelan::FilePanel::setShared(panel);
    }
    ~ImportFilePanel() { Corbelan::FilePanel::setShared(nullptr); }
    // Whether the file could be written.
    bool written() const
    {
        QFile file(panel->path);
        return file.open(QIODevice::WriteOnly) && file.write("SET zz_imported v\n") > 0;
    }
    TestSupport::TempDir dir;
    std::shared_ptr<Panel> panel = std::make_shared<Panel>();
};

// A's DB3 chosen, then B's connection row clicked: a connection row changes nothing
// current, so every write the screens confirm still goes to A's DB3. Each question (the
// import's panel for an import) names that database with its server, so the user can
// tell where Ok writes before saying it; B receives nothing.
TEST_F(KeyTreeAndScreens, EveryConfirmedWriteNamesTheDatabaseChosenAndItsServer)
{
    TestSupport::RedisServer other;
    ASSERT_TRUE(other.start()) << qPrintable(other.error());
    const int a = server().port();
    const int b = other.port();
    ImportFilePanel importPanel;
    ASSERT_TRUE(importPanel.written());
    const auto panel = importPanel.panel;
    AppPreference::sharedPreference()->setMagicNumbers(5);

    // The keys of DB3 on a server, sorted.
    const auto keysIn = [](const TestSupport::RedisServer &on) {
        QByteArrayList names;
        const QByteArray reply = commandOn(on, 3, {"KEYS", "*"});
        for (const QByteArray &line : reply.split('\n'))
            if (!line.isEmpty() && line.front() != '*' && line.front() != '$')
                names.append(line.trimmed());
        std::sort(names.begin(), names.end());
        return names;
    };
    const QByteArrayList seeded{"k:1", "k:2", "k:3"};
    const QString aDB3 = QStringLiteral("DB3 of 127.0.0.1:%1").arg(a);
    // The text the user is asked, then Ok: the one question's text, or how many were open.
    const auto answerOk = [] {
        const QList<QMessageBox *> alerts = openAlerts();
        if (alerts.size() != 1)
            return QStringLiteral("(%1 questions)").arg(alerts.size());
        const QString text = alerts.first()->informativeText();
        answerAlert("Ok");
        return text;
    };
    // A's DB3 holds exactly these keys.
    const auto holds = [](const QByteArrayList &expected) {
        return [expected](const QByteArrayList &in) { return in == expected; };
    };
    const auto removeFirstRow = [&](DerazKeysPageViewController *screen, qint64 tag) {
        screen->tableView()->sortByColumn(0, Qt::AscendingOrder);
        screen->tableView()->selectRow(0);
        toolButton(screen, tag)->click();
        return answerOk();
    };
    const struct
    {
        const char *action;
        std::function<QString()> ask;
        QString asked;
        // A's DB3 once the write is done.
        std::function<bool(const QByteArrayList &)> written;
    } cases[] = {
        {"sample keys",
         [&] {
             toolButton(browser.get(), 4)->click();
             return answerOk();
         },
         QStringLiteral("Add 5 sample keys to %1?").arg(aDB3),
         [&](const QByteArrayList &in) { return in.size() > 3 && in.size() <= 8; }},
        {"emptying the database",
         [&] {
             toolButton(browser.get(), 7)->click();
             return answerOk();
         },
         QStringLiteral("Remove every key of %1 from the server?").arg(aDB3), holds({})},
        {"removing a key in the browser", [&] { return removeFirstRow(browser.get(), 2); },
         QStringLiteral("Remove the keys k:1 from %1? This cannot be undone.").arg(aDB3),
         holds({"k:2", "k:3"})},
        {"removing a query result",
         [&] {
             EXPECT_TRUE(runQuery(QStringLiteral("k:*"), 3));
             return removeFirstRow(query.get(), 2);
         },
         QStringLiteral("Remove the keys k:1 from %1? This cannot be undone.").arg(aDB3),
         holds({"k:2", "k:3"})},
        {"removing every match",
         [&] {
             EXPECT_TRUE(runQuery(QStringLiteral("k:*"), 3));
             toolButton(query.get(), 7)->click();
             return answerOk();
         },
         QStringLiteral(
             "Remove the keys of %1 that match k:* from the server? Matching keys: 3. This cannot be "
             "undone.")
             .arg(aDB3),
         holds({})},
        {"an import",
         [&] {
             panel->title.clear();
             toolButton(browser.get(), 5)->click();
             return panel->title;
         },
         QStringLiteral("Import into %1").arg(aDB3), holds({"k:1", "k:2", "k:3", "zz_imported"})},
    };
    const auto rowOf = [&](int port) {
        for (int row = 0; row < model()->rowCount(); ++row)
            if (model()->nodeForIndex(model()->index(row, 0))->value(QStringLiteral("port")).toInt() == port)
                return model()->index(row, 0);
        return QModelIndex();
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        // The last case's rereads are over before its connections go.
        ASSERT_TRUE(waitFor([&] { return model()->connectsInFlight() == 0; }, 20000));
        StateTest::forgetSharedConnections();
        keys->dataDelegate()->refresh();
        ASSERT_TRUE(waitFor([&] { return model()->rowCount() == 0 && model()->connectsInFlight() == 0; }));
        for (const TestSupport::RedisServer *on : {&server(), &other}) {
            on->flushAll();
            commandOn(*on, 3, {"MSET", "k:1", "v", "k:2", "v", "k:3", "v"});
        }
        for (const int port : {a, b}) {
            keys->connectProfile(derazProfile(port));
            ASSERT_TRUE(
                waitFor([&] { return rowOf(port).isValid() && model()->connectsInFlight() == 0; }, 20000));
        }
        choose(model()->index(3, 0, rowOf(a)));
        ASSERT_TRUE(waitFor([&] { return ProbeTest::shownKeys(browser.get()).size() == 3; }) && settledAll());
        choose(rowOf(b));
        ASSERT_TRUE(settledAll());
        ASSERT_EQ(placeOf(current()), QStringLiteral("%1/DB3").arg(a).toStdString())
            << "a connection row changes nothing current";
        const QByteArray otherBefore = other.command({"INFO", "keyspace"});

        EXPECT_EQ(c.ask(), c.asked);
        EXPECT_TRUE(waitFor([&] { return c.written(keysIn(server())); }, 20000))
            << keysIn(server()).join(' ').toStdString();
        // The write's rereads are over.
        ASSERT_TRUE(waitFor([&] { return model()->connectsInFlight() == 0 && current(); }, 20000));
        ASSERT_TRUE(settledAll());
        EXPECT_TRUE(openAlerts().isEmpty()) << qPrintable(openAlerts().first()->informativeText());
        closeAlerts();
        EXPECT_EQ(keysIn(other), seeded) << "B's DB3 is as it was";
        EXPECT_EQ(other.command({"INFO", "keyspace"}), otherBefore) << "B received no write";
    }
}

// Every match of a query removed while another database gets chosen: the removal waits
// behind a console command on its connection, and the user chooses a database of
// another server meanwhile. The change is told for the database the removal ran in: the
// key lists of the server that lost the keys are read again (its row shows the new
// count), and no other server's.
TEST_F(KeyTreeAndScreens, RemovingEveryMatchRereadsTheServerThatLostTheKeys)
{
    TestSupport::RedisServer other;
    ASSERT_TRUE(other.start()) << qPrintable(other.error());
    other.command({"SET", "elsewhere", "v"});
    server().command({"MSET", "m:1", "v", "m:2", "v", "m:3", "v", "m:4", "v", "keep:1", "v", "keep:2", "v"});
    ASSERT_TRUE(connectTree());
    ASSERT_TRUE(connectSecond(other.port()).isValid());
    const auto rowOf = [&](int port) {
        for (int row = 0; row < model()->rowCount(); ++row)
            if (model()->nodeForIndex(model()->index(row, 0))->value(QStringLiteral("port")).toInt() == port)
                return model()->index(row, 0);
        return QModelIndex();
    };
    const auto db0Of = [&](int port) { return model()->index(0, 0, rowOf(port)); };
    choose(db0Of(server().port()));
    ASSERT_TRUE(waitFor(
        [&] { return placeOf(current()) == QStringLiteral("%1/DB0").arg(server().port()).toStdString(); }));
    ASSERT_TRUE(settledAll());
    ASSERT_EQ(db0Of(server().port()).data().toString(), "DB0(6)");
    ASSERT_TRUE(runQuery(QStringLiteral("m:*"), 4));

    ASSERT_TRUE(holdConnection());
    toolButton(query.get(), 7)->click();
    ASSERT_TRUE(answerAlert("Ok"));
    choose(db0Of(other.port()));
    ASSERT_TRUE(waitFor(
        [&] { return placeOf(current()) == QStringLiteral("%1/DB0").arg(other.port()).toStdString(); }));
    ASSERT_TRUE(settledAll() && TestSupport::waitForMainQueue());
    QSignalSpy attempts(model(), &DerazKeysViewDataDelegate::connectFinished);
    ASSERT_TRUE(releaseConnection());

    EXPECT_TRUE(waitFor([&] { return db0Of(server().port()).data().toString() == "DB0(2)"; }, 20000))
        << qPrintable(db0Of(server().port()).data().toString());
    ASSERT_TRUE(waitFor([&] { return model()->connectsInFlight() == 0; }, 20000));
    EXPECT_EQ(server().command({"DBSIZE"}), ":2\r\n");
    for (const QList<QVariant> &attempt : attempts)
        EXPECT_EQ(attempt.at(1).value<std::shared_ptr<DBProfile>>()->port(), server().port())
            << "only the server that lost the keys is read again";
    EXPECT_EQ(db0Of(other.port()).data().toString(), "DB0(1)");
    closeAlerts();
}

// An import waits on the chosen connection behind a console command when the user closes
// that connection, and the other server stops once the close's own rebuild has read it
// again. The import, its connection closed for good, sends nothing and says so; its end,
// told of a connection no longer registered, reads no other connection again: no alert
// speaks of the stopped server and its row stays.
TEST_F(KeyTreeAndScreens, AChangeOfAConnectionClosedMeanwhileReadsNoOtherConnectionAgain)
{
    TestSupport::RedisServer other;
    ASSERT_TRUE(other.start()) << qPrintable(other.error());
    ASSERT_TRUE(connectTree());
    ASSERT_TRUE(connectSecond(other.port()).isValid());
    choose(dbIndex(0));
    ASSERT_TRUE(waitFor([&] {
        return current() &&
               current()->connID() ==
                   model()->nodeForIndex(model()->index(0, 0))->value(QStringLiteral("ID")).toLongLong();
    }));
    ASSERT_TRUE(settledAll());
    const auto connection = current()->derazConnection();

    // The console command holds the connection; behind it the connection's queue waits
    // for the test, and the import behind that.
    ASSERT_TRUE(holdConnection());
    auto gate = std::make_shared<std::promise<void>>();
    const struct Open
    {
        std::shared_ptr<std::promise<void>> gate;
        void operator()() const
        {
            try {
                gate->set_value();
            } catch (const std::future_error &) {
            }
        }
        ~Open() { (*this)(); }
    } open{gate};
    connection->queue()->async([wait = gate->get_future().share()] { wait.wait(); });
    TestSupport::TempDir dir;
    QFile file(dir.path("in.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("SET imported v\n");
    file.close();
    QSignalSpy ended(browser->exchange(), &KeyBrowserExchange::importEnded);
    browser->exchange()->importDataFromFile(file.fileName());
    ASSERT_TRUE(browser->exchange()->isImporting());

    choose(dbIndex(0));
    Bastwick::NotificationCenter::defaultCenter().post(kCloseConnectionMsg);
    ASSERT_TRUE(answerAlert("Ok"));
    ASSERT_TRUE(waitFor([&] { return model()->rowCount() == 1 && model()->connectsInFlight() == 0; }, 20000));
    ASSERT_TRUE(TestSupport::waitForMainQueue());
    other.stop();

    QSignalSpy attempts(model(), &DerazKeysViewDataDelegate::connectFinished);
    open();
    ASSERT_TRUE(waitFor([&] { return ended.size() == 1; }, 20000));
    ASSERT_TRUE(TestSupport::waitForMainQueue());
    ASSERT_TRUE(waitFor([&] { return model()->connectsInFlight() == 0; }, 20000));
    ASSERT_TRUE(TestSupport::waitForMainQueue());
    // The import that waited on the closed connection did nothing and says so, naming
    // that connection's server; no alert speaks of the stopped server.
    ASSERT_EQ(openAlerts().size(), 1);
    EXPECT_EQ(openAlerts().first()->informativeText().toStdString(),
              QStringLiteral("%1:%2: The connection was closed, so nothing was sent.")
                  .arg(server().host())
                  .arg(server().port())
                  .toStdString());
    EXPECT_EQ(server().command({"EXISTS", "imported"}), ":0\r\n")
        << "the closed connection's server was written";
    EXPECT_TRUE(attempts.isEmpty()) << "a connection was read again";
    ASSERT_EQ(model()->rowCount(), 1) << "the other connection's row went";
    EXPECT_EQ(model()->nodeForIndex(model()->index(0, 0))->value(QStringLiteral("port")).toInt(),
              other.port());
    closeAlerts();
}

} // namespace

// DB0 chosen, a key of it selected in the tree and a row in the browser; its server holds
// every command while the tree's ↻ reads its key lists again, the tree showing DB0 chosen
// with its spinner turning. Each button the user may press meanwhile says that DB0 is
// being read again rather than that nothing is chosen (or no key selected), and so does
// an import file picked in a panel opened before the ↻. Nothing is written.
TEST_F(KeyTreeAndScreens, DuringARereadEveryButtonSaysTheChosenDatabaseIsBeingReadAgain)
{
    ImportFilePanel importPanel;
    ASSERT_TRUE(importPanel.written());
    const auto panel = importPanel.panel;
    server().command({"MSET", "k:1", "v", "k:2", "v"});
    ASSERT_TRUE(connectTree());
    choose(dbIndex(0));
    ASSERT_TRUE(waitFor([&] { return ProbeTest::shownKeys(browser.get()).size() == 2; }) && settledAll());
    keys->derazKeysView()->expand(dbIndex(0));
    ASSERT_TRUE(keyIndex(0, "k:1").isValid());
    choose(keyIndex(0, "k:1"));
    ASSERT_TRUE(settledAll());
    ASSERT_TRUE(current());
    browser->tableView()->selectRow(0);

    const QString readAgain =
        QStringLiteral(
            "Nothing was done: DB0 of 127.0.0.1:%1 is being read again. Try again once its keys show.")
            .arg(server().port());
    // The server holds every command until the checks are done: the ↻'s reading is still
    // under way meanwhile, however quickly it would answer.
    std::optional<TestSupport::ServerHold> hold;
    const auto reread = [&] {
        hold.emplace(server());
        toolButton(keys.get(), 8)->click();
        ASSERT_EQ(current(), nullptr) << "the reread is under way";
    };
    const struct
    {
        const char *button;
        std::function<void()> press;
    } buttons[] = {
        {"the tree's -", [&] { toolButton(keys.get(), 2)->click(); }},
        {"the browser's remove, a row selected", [&] { toolButton(browser.get(), 2)->click(); }},
        {"the browser's trash", [&] { toolButton(browser.get(), 7)->click(); }},
        {"Add sample keys", [&] { toolButton(browser.get(), 4)->click(); }},
        {"Import", [&] { toolButton(browser.get(), 5)->click(); }},
        {"Export", [&] { toolButton(browser.get(), 6)->click(); }},
        {"an export format chosen", [&] { browser->exportMenu()->actions().first()->trigger(); }},
    };
    // What each said, read while the reread is held and checked once it is over.
    QList<std::pair<std::string, QStringList>> told;
    const auto alertTexts = [] {
        QStringList texts;
        for (QMessageBox *box : openAlerts())
            texts.append(box->informativeText());
        return texts;
    };
    reread();
    ASSERT_FALSE(HasFatalFailure());
    for (const auto &b : buttons) {
        b.press();
        told.append({b.button, alertTexts()});
        closeAlerts();
    }
    EXPECT_EQ(current(), nullptr) << "the buttons were pressed while the reread was under way";
    hold.reset();
    ASSERT_TRUE(waitFor([&] { return current() && model()->connectsInFlight() == 0; }, 20000));
    ASSERT_TRUE(settledAll());

    // An import whose file is picked while the database it was asked for is read again.
    panel->whilePicking = [&] {
        reread();
        ASSERT_FALSE(HasFatalFailure());
    };
    toolButton(browser.get(), 5)->click();
    told.append({"Import, the file picked during the reread", alertTexts()});
    closeAlerts();
    hold.reset();
    ASSERT_TRUE(waitFor([&] { return current() && model()->connectsInFlight() == 0; }, 20000));
    ASSERT_TRUE(settledAll());

    for (const auto &[button, texts] : told)
        EXPECT_EQ(texts, QStringList{readAgain}) << button;
    EXPECT_EQ(server().command({"DBSIZE"}), ":2\r\n") << "nothing was written";
}

// The database asked about, then another one chosen behind the question whose server's
// key lists are being read again (or the database asked about is on that server, and one
// of another server chosen): Ok does nothing and says that the database asked about is no
// longer the one chosen. That another server's reread is under way says nothing about the
// database asked about.
TEST_F(KeyTreeAndScreens, AnotherServersRereadIsNotToldAsTheRereadOfTheDatabaseAskedAbout)
{
    TestSupport::RedisServer other;
    ASSERT_TRUE(other.start()) << qPrintable(other.error());
    const int a = server().port();
    const int b = other.port();
    ASSERT_TRUE(connectTree());
    ASSERT_TRUE(connectSecond(b).isValid());
    const auto row = [&](int port, int db) {
        return model()->index(db, 0, model()->index(port == a ? 0 : 1, 0));
    };
    const auto chooseAndWait = [&](int port, int db) {
        choose(row(port, db));
        return waitFor([&] {
                   return placeOf(current()) == QStringLiteral("%1/DB%2").arg(port).arg(db).toStdString();
               }) &&
               settledAll();
    };
    const struct
    {
        const char *name;
        int askedPort, askedDB, chosenPort, chosenDB;
    } cases[] = {
        {"asked in A's DB0, B's DB2 chosen and B read again", a, 0, b, 2},
        {"asked in B's DB2, A's DB0 chosen and B read again", b, 2, a, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(waitFor([&] { return model()->connectsInFlight() == 0; }, 20000));
        ASSERT_TRUE(chooseAndWait(c.askedPort, c.askedDB));
        toolButton(browser.get(), 4)->click();
        ASSERT_EQ(openAlerts().size(), 1) << "the question for sample keys";
        ASSERT_TRUE(chooseAndWait(c.chosenPort, c.chosenDB));
        const QString bDB2 = model()->nodeForIndex(row(b, 2))->url();
        // B holds every command until the checks are done.
        TestSupport::ServerHold hold(other);
        toolButton(keys.get(), 8)->click();
        // A's own reread, which nothing holds, is over.
        if (c.chosenPort == a) {
            ASSERT_TRUE(waitFor([&] { return current() != nullptr; }, 20000));
        }
        ASSERT_TRUE(DataStoreBO::sharedInstance().isBeingReadAgain(bDB2)) << "B is still being read";
        ASSERT_TRUE(answerAlert("Ok"));
        ASSERT_TRUE(waitFor([&] { return !openAlerts().isEmpty(); }));
        EXPECT_EQ(openAlerts().first()->informativeText(),
                  QStringLiteral("Nothing was done: DB%1 of 127.0.0.1:%2 is no longer the database chosen.")
                      .arg(c.askedDB)
                      .arg(c.askedPort));
        EXPECT_TRUE(DataStoreBO::sharedInstance().isBeingReadAgain(bDB2)) << "B was read again meanwhile";
        closeAlerts();
        hold.release();
        ASSERT_TRUE(waitFor([&] { return current() && model()->connectsInFlight() == 0; }, 20000));
    }
    EXPECT_EQ(server().command({"DBSIZE"}), ":0\r\n");
    EXPECT_EQ(commandOn(other, 2, {"DBSIZE"}), ":0\r\n");
}

// Keys of two servers selected in the tree, and one of the connections closed behind the
// question: Ok removes the other server's keys, and says of the closed one that its
// connection was closed (not that another database is chosen).
TEST_F(KeyTreeAndScreens, TheTreesRemovalSaysWhichConnectionWasClosedBehindItsQuestion)
{
    TestSupport::RedisServer other;
    ASSERT_TRUE(other.start()) << qPrintable(other.error());
    server().command({"SET", "a", "v"});
    other.command({"SET", "b", "v"});
    ASSERT_TRUE(connectTree());
    const QModelIndex bDB0 = connectSecond(other.port());
    ASSERT_TRUE(bDB0.isValid());
    keys->derazKeysView()->expand(dbIndex(0));
    keys->derazKeysView()->expand(bDB0);
    const auto keyIn = [&](const QModelIndex &db) { return model()->index(0, 0, db); };
    ASSERT_EQ(DerazKeysViewDataDelegate::keyOfNode(model()->nodeForIndex(keyIn(dbIndex(0)))), "a");
    ASSERT_EQ(DerazKeysViewDataDelegate::keyOfNode(model()->nodeForIndex(keyIn(bDB0))), "b");
    choose(keyIn(dbIndex(0)));
    ASSERT_TRUE(waitFor([&] {
                    return placeOf(current()) == QStringLiteral("%1/DB0").arg(server().port()).toStdString();
                }) &&
                settledAll());
    keys->derazKeysView()->selectionModel()->select(keyIn(bDB0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const qint64 bConnection =
        model()->nodeForIndex(model()->index(1, 0))->value(QStringLiteral("ID")).toLongLong();

    toolButton(keys.get(), 2)->click();
    ASSERT_EQ(openAlerts().size(), 1);
    QMessageBox *question = openAlerts().first();
    ASSERT_TRUE(question->informativeText().contains(QStringLiteral("127.0.0.1:%1").arg(other.port())))
        << qPrintable(question->informativeText());
    model()->closeConnections({bConnection});
    ASSERT_TRUE(answerAlert("Ok"));
    ASSERT_TRUE(waitFor([&] { return !openAlerts().isEmpty(); }));
    EXPECT_EQ(openAlerts().first()->informativeText(),
              QStringLiteral("Nothing was done in DB0 of 127.0.0.1:%1: its connection has been closed.")
                  .arg(other.port()));
    closeAlerts();
    EXPECT_TRUE(waitFor([&] {
        return server().command({"EXISTS", "a"}) == ":0\r\n";
    })) << "A's key is removed";
    // The removal's reread of A is over.
    ASSERT_TRUE(waitFor([&] { return current() && model()->connectsInFlight() == 0; }) && settledAll());
    EXPECT_EQ(other.command({"EXISTS", "b"}), ":1\r\n") << "the closed connection's key stays";
}

// DB3 of server A chosen and shown; then the user chooses DB4 of A, or DB4 of another
// server B, while a console BLPOP holds that server's connection, so the choice waits for
// its SELECT: the tree shows DB4 selected, its spinner turning, and no database is current.
// Each button the user may press meanwhile says that DB4 of the chosen server is being
// chosen, never that nothing is chosen (or no key selected), nor anything of DB3 of A.
// Nothing is written.
TEST_F(KeyTreeAndScreens, WhileAChoiceWaitsEveryButtonNamesTheDatabaseBeingChosen)
{
    TestSupport::RedisServer other;
    ASSERT_TRUE(other.start()) << qPrintable(other.error());
    const struct
    {
        const char *button;
        std::function<void()> press;
    } buttons[] = {
        {"the tree's +", [&] { toolButton(keys.get(), 1)->click(); }},
        {"the browser's +", [&] { toolButton(browser.get(), 1)->click(); }},
        {"the browser's remove", [&] { toolButton(browser.get(), 2)->click(); }},
        {"the browser's trash", [&] { toolButton(browser.get(), 7)->click(); }},
        {"Add sample keys", [&] { toolButton(browser.get(), 4)->click(); }},
        {"Import", [&] { toolButton(browser.get(), 5)->click(); }},
        {"Export", [&] { toolButton(browser.get(), 6)->click(); }},
        {"an export format chosen", [&] { browser->exportMenu()->actions().first()->trigger(); }},
        {"the query's remove", [&] { toolButton(query.get(), 2)->click(); }},
        {"the query's remove of every match", [&] { toolButton(query.get(), 7)->click(); }},
    };
    const struct
    {
        const char *name;
        TestSupport::RedisServer *chosenOn;
    } cases[] = {
        {"DB4 of the same server chosen", &server()},
        {"DB4 of another server chosen", &other},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(startWithDB3Shown());
        QModelIndex chosenRow = dbIndex(4);
        if (c.chosenOn == &other) {
            const QModelIndex otherDB0 = connectSecond(other.port());
            ASSERT_TRUE(otherDB0.isValid());
            chosenRow = otherDB0.siblingAtRow(4);
        }
        const auto chosen = databaseOf(chosenRow);
        ASSERT_TRUE(chosen);
        ASSERT_TRUE(waitFor([&] { return model()->connectsInFlight() == 0; }, 20000) && settledAll());
        // The chosen server's connection is held: its SELECT waits behind the BLPOP.
        std::optional<DerazReply> held;
        chosen->execCommand("BLPOP nokey 0", [&](const DerazReply &reply) { held = reply; });
        ASSERT_TRUE(waitFor([&] { return c.chosenOn->command({"CLIENT", "LIST"}).contains("cmd=blpop"); }));
        choose(chosenRow);
        ASSERT_TRUE(TestSupport::waitForMainQueue());
        ASSERT_TRUE(state()->isChoiceWaiting());
        ASSERT_EQ(current(), nullptr);

        const QString beingChosen =
            QStringLiteral("Nothing was done: DB4 of 127.0.0.1:%1 is being chosen, and its server has not "
                           "answered yet. Try again once its keys show.")
                .arg(c.chosenOn->port());
        for (const auto &b : buttons) {
            b.press();
            QStringList texts;
            for (QMessageBox *box : openAlerts())
                texts.append(box->informativeText());
            EXPECT_EQ(texts.join(QLatin1Char('\n')).toStdString(), beingChosen.toStdString()) << b.button;
            closeAlerts();
            EXPECT_FALSE(aSheetIsOpen()) << b.button;
        }
        query->queryTextView()->setPlainText(QStringLiteral("*"));
        query->runButton()->click();
        EXPECT_EQ(log().toStdString(), beingChosen.toStdString()) << "the query's Run";
        EXPECT_TRUE(state()->isChoiceWaiting()) << "the buttons were pressed while the choice waited";

        ASSERT_EQ(commandOn(*c.chosenOn, 4, {"RPUSH", "nokey", "x"}), ":1\r\n");
        ASSERT_TRUE(waitFor([&] { return held.has_value(); }));
        ASSERT_TRUE(waitFor([&] {
            return placeOf(current()) == QStringLiteral("%1/DB4").arg(c.chosenOn->port()).toStdString();
        }));
        ASSERT_TRUE(settledAll());
        closeAlerts();
        EXPECT_EQ(commandOn(*c.chosenOn, 4, {"DBSIZE"}), c.chosenOn == &other ? ":0\r\n" : ":1\r\n");
        EXPECT_EQ(commandOn(server(), 3, {"DBSIZE"}), ":1\r\n");
    }
}

// A key of server A's DB0 selected while A's key lists are being read again, and a choice
// of DB4 of another server B waiting for its server: the tree's − names A's DB0 as being
// read again. That B's database is being chosen says nothing about the keys' database.
TEST_F(KeyTreeAndScreens, TheTreesRemovalNamesItsKeysDatabaseNotTheOneBeingChosen)
{
    TestSupport::RedisServer other;
    ASSERT_TRUE(other.start()) << qPrintable(other.error());
    server().command({"SET", "a", "v"});
    ASSERT_TRUE(connectTree());
    ASSERT_TRUE(connectSecond(other.port()).isValid());
    keys->derazKeysView()->expand(dbIndex(0));
    ASSERT_TRUE(keyIndex(0, "a").isValid());
    choose(keyIndex(0, "a"));
    ASSERT_TRUE(waitFor([&] {
                    return placeOf(current()) == QStringLiteral("%1/DB0").arg(server().port()).toStdString();
                }) &&
                settledAll());

    // A holds every command while the tree's ↻ reads both servers again, until the checks
    // are done; B's reading ends.
    TestSupport::ServerHold hold(server());
    toolButton(keys.get(), 8)->click();
    const auto bRow = [&](int db) { return model()->index(db, 0, model()->index(1, 0)); };
    ASSERT_TRUE(waitFor([&] { return model()->rowCount() == 2 && databaseOf(bRow(0)) != nullptr; }, 20000));
    ASSERT_EQ(databaseOf(dbIndex(0)), nullptr) << "A is still being read again";

    // B's connection is held, so that the choice of its DB4 waits for its SELECT.
    const auto bDB0 = databaseOf(bRow(0));
    std::optional<DerazReply> held;
    bDB0->execCommand("BLPOP nokey 0", [&](const DerazReply &reply) { held = reply; });
    ASSERT_TRUE(waitFor([&] { return other.command({"CLIENT", "LIST"}).contains("cmd=blpop"); }));
    choose(bRow(4));
    ASSERT_TRUE(TestSupport::waitForMainQueue());
    ASSERT_TRUE(state()->isChoiceWaiting());
    keys->derazKeysView()->selectionModel()->select(keyIndex(0, "a"),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(databaseOf(dbIndex(0)), nullptr) << "A's reading ended before the removal was asked";

    toolButton(keys.get(), 2)->click();
    QStringList texts;
    for (QMessageBox *box : openAlerts())
        texts.append(box->informativeText());
    closeAlerts();
    EXPECT_EQ(texts.join(QLatin1Char('\n')).toStdString(),
              QStringLiteral(
                  "Nothing was done: DB0 of 127.0.0.1:%1 is being read again. Try again once its keys show.")
                  .arg(server().port())
                  .toStdString());

    hold.release();
    ASSERT_EQ(commandOn(other, 0, {"RPUSH", "nokey", "x"}), ":1\r\n");
    ASSERT_TRUE(waitFor([&] { return held.has_value(); }));
    ASSERT_TRUE(waitFor([&] { return current() && model()->connectsInFlight() == 0; }, 20000) &&
                settledAll());
    closeAlerts();
    EXPECT_EQ(server().command({"EXISTS", "a"}), ":1\r\n") << "nothing was removed";
}

// DB3 chosen and shown, its key in the browser and in the query's results; then the tree
// shows a database chosen for which nothing stands yet: DB3 itself while the tree's ↻
// reads the server's key lists again, DB4 chosen during that reread, or DB4 chosen while
// another command holds the connection, so that its choice waits for its server. A double
// click and Return on the rows of the browser and of the query (on a screen left empty
// once DB4 was chosen, Return and the click on nothing) open no sheet and say what every
// button says. A line typed in the console is not sent and gets the same sentence, behind
// a prompt that does not contradict it: during a reread it names the server read again,
// while a choice waits no database. Once that is over, the console's next line goes to the
// database chosen.
TEST_F(KeyTreeAndScreens, TheRowsAndTheConsoleNameTheChosenDatabaseWhileNothingStandsForIt)
{
    DerazConsoleViewController console;
    console.resize(600, 300);
    console.view();
    console.show();
    const QString serverPrompt = QStringLiteral("127.0.0.1:%1>").arg(server().port());
    const QString readAgain = QStringLiteral(
        "Nothing was done: DB%1 of 127.0.0.1:%2 is being read again. Try again once its keys show.");
    const QString beingChosen =
        QStringLiteral("Nothing was done: DB4 of 127.0.0.1:%1 is being chosen, and its "
                       "server has not answered yet. Try again once its keys show.")
            .arg(server().port());
    const struct
    {
        const char *road;
        // Starts holding the tree's choice, and answers what ends the hold.
        std::function<std::function<void()>()> hold;
        int chosen;
        QString said;
        QString prompt;
    } roads[] = {
        {"the database shown, while the key lists are read again",
         [&]() -> std::function<void()> {
             // The server answers nothing until the checks are done: the ↻'s reading
             // stays under way however quickly it would end.
             auto hold = std::make_shared<TestSupport::ServerHold>(server());
             toolButton(keys.get(), 8)->click();
             return [hold] { hold->release(); };
         },
         3, readAgain.arg(3).arg(server().port()), serverPrompt},
        {"DB4 chosen while the key lists are read again",
         [&]() -> std::function<void()> {
             auto hold = std::make_shared<TestSupport::ServerHold>(server());
             toolButton(keys.get(), 8)->click();
             choose(dbIndex(4));
             return [hold] { hold->release(); };
         },
         4, readAgain.arg(4).arg(server().port()), serverPrompt},
        {"DB4 chosen while another command holds the connection",
         [&]() -> std::function<void()> {
             if (!holdConnection())
                 return {};
             choose(dbIndex(4));
             return [&] { EXPECT_TRUE(releaseConnection()); };
         },
         4, beingChosen, DerazConsoleViewController::kNoDatabasePrompt},
    };
    const auto alertTexts = [] {
        QStringList texts;
        for (QMessageBox *box : openAlerts())
            texts.append(box->informativeText());
        closeAlerts();
        return texts;
    };
    const auto typeLine = [&](const QString &line) {
        console.textView()->moveCursor(QTextCursor::End);
        console.textView()->insertPlainText(line);
        QTest::keyClick(console.textView(), Qt::Key_Return);
    };
    int n = 0;
    for (const auto &r : roads) {
        SCOPED_TRACE(r.road);
        ASSERT_TRUE(startWithDB3Shown());
        ASSERT_TRUE(runQuery(QStringLiteral("*"), 1));
        ASSERT_TRUE(waitFor([&] { return console.database() && console.database()->name() == "DB3"; }));
        console.clearBtnClicked();
        const QByteArray during = "typed_during" + QByteArray::number(++n);
        const QByteArray after = "typed_after" + QByteArray::number(n);
        // What each road to a row's sheet said, and what the console shows, read while the
        // hold lasts and checked once it is over.
        QList<std::pair<std::string, QStringList>> told;
        QString consoleText;
        {
            const std::function<void()> endHold = r.hold();
            ASSERT_TRUE(endHold) << "the connection could not be held";
            // The hold ends however the road ends.
            const auto release = qScopeGuard(endHold);
            ASSERT_TRUE(TestSupport::waitForMainQueue());
            ASSERT_EQ(current(), nullptr) << "nothing stands for the database chosen";
            for (DerazKeysPageViewController *screen :
                 {static_cast<DerazKeysPageViewController *>(browser.get()),
                  static_cast<DerazKeysPageViewController *>(query.get())}) {
                const std::string name = screen == browser.get() ? "the browser's " : "the query's ";
                if (screen->dataDelegate()->itemCount() > 0)
                    screen->tableView()->selectRow(0);
                emit screen->tableView()->doubleClicked(screen->dataDelegate()->index(0, 0));
                told.append({name + "double click", alertTexts()});
                screen->tableView()->findChild<QAction *>(QStringLiteral("openKeyAction"))->trigger();
                told.append({name + "Return", alertTexts()});
                EXPECT_FALSE(aSheetIsOpen()) << name;
            }
            EXPECT_EQ(browser->dataDelegate()->itemCount(), r.chosen == 3 ? 1 : 0) << "the rows shown";
            typeLine(QStringLiteral("SET %1 1").arg(QString::fromLatin1(during)));
            consoleText = console.textView()->toPlainText();
            EXPECT_FALSE(console.isRunning()) << "the line was sent";
        }
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(waitFor(
            [&] {
                return placeOf(current()) ==
                           QStringLiteral("%1/DB%2").arg(server().port()).arg(r.chosen).toStdString() &&
                       model()->connectsInFlight() == 0;
            },
            20000));
        ASSERT_TRUE(settledAll());
        for (const auto &[road, texts] : told)
            EXPECT_EQ(texts.join(QLatin1Char('|')).toStdString(), r.said.toStdString()) << road;
        EXPECT_EQ(consoleText.toStdString(),
                  (r.prompt + QStringLiteral("SET %1 1\n").arg(QString::fromLatin1(during)) + r.said +
                   QLatin1Char('\n') + r.prompt)
                      .toStdString());
        EXPECT_FALSE(existsIn(3, during) || existsIn(4, during)) << "the line typed meanwhile was sent";

        ASSERT_TRUE(typeSet(console, after));
        EXPECT_TRUE(existsIn(r.chosen, after)) << qPrintable(console.textView()->toPlainText());
        EXPECT_FALSE(existsIn(r.chosen == 3 ? 4 : 3, after));
    }
}

// The tree's ↻ keeps the database chosen and the browser keeps the rows it shows while the
// key lists are read again. Asked for a page meanwhile (its own ↻), the browser has no list
// to read it from: its table empties, and shows the page again once the lists are read.
TEST_F(KeyTreeAndScreens, DuringTheTreesRereadTheBrowserKeepsItsRowsUntilItIsAskedForAPage)
{
    server().command({"MSET", "k:1", "v", "k:2", "v"});
    ASSERT_TRUE(connectTree());
    choose(dbIndex(0));
    ASSERT_TRUE(waitFor([&] { return ProbeTest::shownKeys(browser.get()).size() == 2; }) && settledAll());
    {
        TestSupport::ServerHold hold(server());
        toolButton(keys.get(), 8)->click();
        ASSERT_EQ(current(), nullptr) << "the reread is under way";
        EXPECT_EQ(keys->derazKeysView()->currentIndex(), dbIndex(0)) << "the tree keeps the choice";
        EXPECT_EQ(ProbeTest::shownKeys(browser.get()).size(), 2) << "the rows stay through the reread";
        toolButton(browser.get(), 8)->click();
        EXPECT_TRUE(ProbeTest::shownKeys(browser.get()).isEmpty()) << "a page asked for meanwhile";
    }
    ASSERT_TRUE(waitFor([&] { return current() && model()->connectsInFlight() == 0; }, 20000));
    EXPECT_TRUE(waitFor([&] { return ProbeTest::shownKeys(browser.get()).size() == 2; }))
        << "the page shows again once the lists are read";
    EXPECT_EQ(keys->derazKeysView()->currentIndex(), dbIndex(0));
}
