// The key tree and the probe screens together, as the main window holds them: what the
// user chooses in the tree and what the screens do meanwhile, against a real server (or,
// where a server must stop answering at a chosen moment, a scripted one).

#include <kestrune/Localized.h>
#include <kestrune/data/deraz/DerazConnection.h>
#include <kestrune/data/deraz/DerazDatabase.h>
#include <kestrune/data/deraz/HiredisClient.h>
#include <kestrune/data/records/AppPreference.h>
#include <kestrune/data/state/DataStoreBO.h>
#include <kestrune/data/state/SimpleDBStateManager.h>
#include <kestrune/data/state/SimpleDBViewState.h>
#include <kestrune/exchange/KeyBrowserExchange.h>
#include <kestrune/keys/probe/DerazKeysBrowseViewController.h>
#include <kestrune/keys/probe/DerazKeysQueryViewController.h>
#include <kestrune/keys/sheets/DerazUpdatePanel.h>
#include <kestrune/shell/Startup.h>
#include <kestrune/tree/DerazKeysViewController.h>
#include <kestrune/tree/DerazKeysViewDataDelegate.h>

#include <pavisade/forms/XXXSpinningProgressIndicator.h>
#include <pavisade/toolbar/XXXButtonToolBar.h>

#include "KeyTreeRows.h"
#include "kestrune/ShellTestHelpers.h"
#include "kestrune/data/StateTestHelpers.h"
#include "kestrune/keys/probe/ProbeTestHelpers.h"
#include "support/FakeDerazServer.h"
#include "support/RedisServer.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

#include <QtCore/QFile>
#include <QtGui/QTextCursor>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <gtest/gtest.h>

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

class KeyTreeAndScreens : public ProbeTest::ProbeFixture
{
protected:
    void SetUp() override
    {
        ProbeFixture::SetUp();
        StateTest::forgetSharedConnections();
        Kestrune::registerAllClasses();
        keys = std::make_unique<DerazKeysViewController>();
        keys->setParentWindow(keys.get());
        keys->view();
        keys->resize(320, 700);
        keys->show();
        browser = std::make_unique<DerazKeysBrowseViewController>();
        query = std::make_unique<DerazKeysQueryViewController>();
        for (DerazKeysPageViewController *screen :
             {static_cast<DerazKeysPageViewController *>(browser.get()),
              static_cast<DerazKeysPageViewController *>(query.get())}) {
            screen->view();
            screen->resize(1000, 600);
            screen->show();
        }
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

    std::unique_ptr<DerazKeysViewController> keys;
    std::unique_ptr<DerazKeysBrowseViewController> browser;
    std::unique_ptr<DerazKeysQueryViewController> query;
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
    // A server of sixteen databases, a key "k" in DB3, that answers SELECT until told not to.
    struct Script
    {
        std::mutex lock;
        std::map<int, QList<TestSupport::FakeDerazServer::Command>> queued; // open transactions
        std::map<int, QByteArray> selected;
        bool answering = true;
        int unanswered = 0;
    } script;
    using Fake = TestSupport::FakeDerazServer;
    Fake fake;
    ASSERT_TRUE(fake.start([&script](const Fake::Command &command, int connection) -> Fake::Action {
        std::lock_guard guard(script.lock);
        const QByteArray name = command.value(0).toUpper();
        if (name == "SELECT")
            script.selected[connection] = command.value(1);
        if (name == "MULTI") {
            script.queued[connection] = {};
            return {Fake::ok()};
        }
        if (script.queued.count(connection)) {
            if (name != "EXEC") {
                script.queued[connection].append(command);
                return {Fake::status("QUEUED")};
            }
            QList<QByteArray> results;
            for (const Fake::Command &c : script.queued[connection]) {
                const QByteArray n = c.value(0).toUpper();
                if (n == "KEYS")
                    results.append(Fake::array(script.selected[connection] == "3"
                                                   ? QList<QByteArray>{Fake::bulk("k")}
                                                   : QList<QByteArray>{}));
                else
                    results.append(Fake::ok());
            }
            script.queued.erase(connection);
            return {Fake::array(results)};
        }
        if (name == "SELECT" && !script.answering) {
            ++script.unanswered;
            return {{}, false, true};
        }
        return {Fake::ok()};
    }));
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
        {
            std::lock_guard guard(script.lock);
            script.answering = true;
        }
        ASSERT_TRUE(connectTree(fake.port()));
        ASSERT_TRUE(waitFor([] { return current() != nullptr; }));
        ASSERT_TRUE(settledAll());
        const auto connection = current()->derazConnection();
        connection->setReplyTimeLimitMs(1000);
        connection->queue()->sync([&] { connection->deraz()->setReplyTimeLimitMs(1000); });
        keys->derazKeysView()->expand(dbIndex(3));
        ASSERT_TRUE(keyIndex(3, "k").isValid());
        {
            std::lock_guard guard(script.lock);
            script.answering = false;
            script.unanswered = 0;
        }
        choose(w.row());
        ASSERT_TRUE(waitFor([] { return !openAlerts().isEmpty(); }, 20000));
        {
            std::lock_guard guard(script.lock);
            EXPECT_EQ(script.unanswered, 1) << "one SELECT waited for the server";
        }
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
        std::lock_guard guard(script.lock);
        EXPECT_EQ(script.unanswered, 1);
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

} // namespace
