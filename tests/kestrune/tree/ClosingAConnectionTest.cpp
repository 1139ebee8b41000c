// The key tree, the console and the key browser as the main window holds them, against a
// real server of the test's own. File > Close Connection ends every connection the
// application made to that server for the connection closed, also those that work begun
// before a reread of its key lists still holds, and one a reread is still opening: the
// server's client list shows what is left. A change told without a database reads no
// connection again.

#include <kestrune/AppNotifications.h>
#include <kestrune/data/deraz/DerazDatabase.h>
#include <kestrune/data/state/DataStoreBO.h>
#include <kestrune/data/state/SimpleDBStateManager.h>
#include <kestrune/data/state/SimpleDBViewState.h>
#include <kestrune/exchange/KeyBrowserExchange.h>
#include <kestrune/keys/console/DerazConsoleTextView.h>
#include <kestrune/keys/console/DerazConsoleViewController.h>
#include <kestrune/keys/probe/DerazKeysBrowseViewController.h>
#include <kestrune/shell/Startup.h>
#include <kestrune/tree/DerazKeysViewController.h>
#include <kestrune/tree/DerazKeysViewDataDelegate.h>

#include <bastwick/platform/NotificationCenter.h>

#include "KeyTreeRows.h"
#include "kestrune/ShellTestHelpers.h"
#include "kestrune/ShownScreens.h"
#include "kestrune/data/StateTestHelpers.h"
#include "kestrune/keys/probe/ProbeTestHelpers.h"
#include "support/RedisServer.h"
#include "support/ServerHold.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

#include <QtCore/QFile>
#include <QtGui/QTextCursor>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

using ProbeTest::answerAlert;
using ProbeTest::server;
using ProbeTest::toolButton;
using TestSupport::closeAlerts;
using TestSupport::openAlerts;

class TreeConsoleAndBrowser : public ProbeTest::ProbeFixture
{
protected:
    void SetUp() override
    {
        ProbeFixture::SetUp();
        ASSERT_TRUE(own.start()) << qPrintable(own.error());
        ScreensTest::startAfresh();
        keys = ScreensTest::shownKeyTree();
        browser = ScreensTest::shownScreen<DerazKeysBrowseViewController>();
        console = ScreensTest::shownScreen<DerazConsoleViewController>(QSize(600, 300));
    }
    void TearDown() override
    {
        closeAlerts();
        console.reset();
        browser.reset();
        keys.reset();
        StateTest::forgetSharedConnections();
        ProbeFixture::TearDown();
    }

    DerazKeysViewDataDelegate *model() { return keys->dataDelegate(); }
    QString consoleText() const { return console->textView()->toPlainText(); }

    // The tree shows the test's server, DB0 is chosen and the console names it.
    bool connectAndChooseDB0()
    {
        keys->connectProfile(ShellTest::derazProfile(own.port()));
        if (!waitFor([&] { return model()->rowCount() == 1; }))
            return false;
        keys->derazKeysView()->selectionModel()->setCurrentIndex(KeyTreeRows::databaseRow(model(), 0),
                                                                 QItemSelectionModel::ClearAndSelect |
                                                                     QItemSelectionModel::Rows);
        return waitFor([&] { return console->database() && console->database()->name() == "DB0"; }) &&
               settled() && TestSupport::waitForMainQueue();
    }
    // Types the line behind the console's prompt and presses Return.
    void type(const QString &line)
    {
        console->textView()->moveCursor(QTextCursor::End);
        console->textView()->insertPlainText(line);
        QTest::keyClick(console->textView(), Qt::Key_Return);
    }
    // "BLPOP qq 0" in the console, waiting at the server for an element of qq.
    bool consoleWaitsForQQ()
    {
        type(QStringLiteral("BLPOP qq 0"));
        return waitFor([&] { return own.command({"CLIENT", "LIST"}).contains("cmd=blpop"); });
    }
    // The tree's reload button: the connection's key lists are read again on a new
    // connection of its store.
    void reread() { toolButton(keys.get(), 8)->click(); }
    bool rereadDone()
    {
        return waitFor([&] {
            return model()->connectsInFlight() == 0 &&
                   DataStoreBO::sharedInstance().databaseByNodeURL(
                       model()->nodeForIndex(KeyTreeRows::databaseRow(model(), 0))->url()) != nullptr;
        });
    }
    // File > Close Connection, Ok.
    void closeThroughTheMenu()
    {
        Bastwick::NotificationCenter::defaultCenter().post(kCloseConnectionMsg);
        ASSERT_TRUE(answerAlert("Ok")) << "the question to close";
    }
    // The clients of the server but the one asking.
    QByteArrayList clientsOfOurs() const
    {
        QByteArrayList ours;
        for (const QByteArray &line : own.command({"CLIENT", "LIST"}).split('\n'))
            if (line.contains("id=") && !line.contains("cmd=client|list"))
                ours.append(line.trimmed());
        return ours;
    }
    // Once no client of ours is left, an element pushed by another client stays in qq.
    void nothingOfOursIsLeftAndAPushStays()
    {
        EXPECT_TRUE(waitFor([&] { return clientsOfOurs().isEmpty(); }))
            << "still connected: " << clientsOfOurs().join(" | ").toStdString();
        own.command({"LPUSH", "qq", "precious"});
        EXPECT_EQ(own.command({"LLEN", "qq"}), ":1\r\n") << "a closed connection took the element";
        ASSERT_TRUE(TestSupport::waitForMainQueue());
        EXPECT_FALSE(consoleText().contains(QStringLiteral("precious"))) << qPrintable(consoleText());
    }
    QString cutText() const
    {
        return QStringLiteral("127.0.0.1:%1: The connection was closed before the reply came.")
            .arg(own.port());
    }

    TestSupport::RedisServer own;
    std::unique_ptr<DerazKeysViewController> keys;
    std::unique_ptr<DerazKeysBrowseViewController> browser;
    std::unique_ptr<DerazConsoleViewController> console;
};

using ClosingAConnection = TreeConsoleAndBrowser;
using AChangeNotice = TreeConsoleAndBrowser;

// The console's BLPOP waits on the connection made before a reread; the close after the
// reread ends it at once, and says so under the line, as a close without a reread does.
TEST_F(ClosingAConnection, EndsTheConsolesLineBegunBeforeAReread)
{
    ASSERT_TRUE(connectAndChooseDB0());
    ASSERT_TRUE(consoleWaitsForQQ());
    reread();
    ASSERT_TRUE(rereadDone());
    ASSERT_TRUE(console->isRunning());

    closeThroughTheMenu();
    ASSERT_TRUE(waitFor([&] { return model()->rowCount() == 0 && model()->connectsInFlight() == 0; }));
    EXPECT_TRUE(waitFor([&] { return !console->isRunning(); })) << "the line still waits for its reply";
    EXPECT_TRUE(consoleText().contains(QStringLiteral("BLPOP qq 0\n") + cutText()))
        << qPrintable(consoleText());
    nothingOfOursIsLeftAndAPushStays();
    EXPECT_TRUE(openAlerts().isEmpty());
}

// An export that waits for the connection made before a reread (behind the console's
// line) fails once the connection is closed, saying so; it writes no file.
TEST_F(ClosingAConnection, EndsAnExportBegunBeforeAReread)
{
    own.command({"MSET", "a", "1", "b", "2", "c", "3"});
    ASSERT_TRUE(connectAndChooseDB0());
    ASSERT_TRUE(consoleWaitsForQQ());
    KeyBrowserExchange *exchange = browser->exchange();
    QSignalSpy busy(exchange, &KeyBrowserExchange::exportBusyChanged);
    QSignalSpy errors(exchange, &KeyBrowserExchange::errorRequested);
    QSignalSpy ready(exchange, &KeyBrowserExchange::exportFileReady);
    TestSupport::TempDir dir;
    const QString path = dir.path(QStringLiteral("keys.txt"));
    exchange->saveFileAtPath(path, KeyBrowserExchange::exportFromIndex(1));
    ASSERT_EQ(busy.size(), 1) << "the export began";
    reread();
    ASSERT_TRUE(rereadDone());

    closeThroughTheMenu();
    EXPECT_TRUE(waitFor([&] { return busy.size() == 2; })) << "the export still waits for its connection";
    ASSERT_EQ(errors.size(), 1);
    const QString told = errors.first().at(0).toString();
    EXPECT_TRUE(told.contains(QStringLiteral("127.0.0.1:%1: The connection was closed").arg(own.port())))
        << qPrintable(told);
    EXPECT_TRUE(ready.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    nothingOfOursIsLeftAndAPushStays();
}

// A close while the reread waits for a server that holds every command: the console's
// line ends at once, the reread's own connection is closed as it opens and never used,
// and once the server answers again nothing of ours is left on it, the tree shows
// nothing, and nothing was written.
TEST_F(ClosingAConnection, ACloseDuringARereadHeldByTheServerEndsEverything)
{
    ASSERT_TRUE(connectAndChooseDB0());
    ASSERT_TRUE(consoleWaitsForQQ());
    type(QStringLiteral("SET queued 1"));
    ASSERT_EQ(console->queuedCommands(), QStringList{QStringLiteral("SET queued 1")});

    TestSupport::ServerHold hold(own);
    reread();
    closeThroughTheMenu();
    EXPECT_TRUE(waitFor([&] { return !console->isRunning(); })) << "the line waits for the server";
    EXPECT_TRUE(consoleText().contains(QStringLiteral("BLPOP qq 0\n") + cutText()))
        << qPrintable(consoleText());

    // The server answers again.
    hold.release();
    ASSERT_EQ(own.command({"PING"}), "+PONG\r\n");
    ASSERT_TRUE(waitFor([&] { return model()->connectsInFlight() == 0; }));
    ASSERT_TRUE(TestSupport::waitForMainQueue());
    EXPECT_EQ(model()->rowCount(), 0) << "the closed connection shows again";
    nothingOfOursIsLeftAndAPushStays();
    EXPECT_EQ(own.command({"EXISTS", "queued"}), ":0\r\n");
    EXPECT_TRUE(openAlerts().isEmpty());
}

// After a failed choice no database is current, so what the screens then announce (a
// key changed, keys removed, values saved) names none, and an import's end may name no
// database either: none of them reads a connection again (the connection left is not
// read over a change that was none of its).
TEST_F(AChangeNotice, WithoutADatabaseReadsNoConnectionAgain)
{
    keys->connectProfile(ShellTest::derazProfile(server().port()));
    ASSERT_TRUE(waitFor([&] { return model()->rowCount() == 1; }));
    keys->connectProfile(ShellTest::derazProfile(own.port()));
    ASSERT_TRUE(waitFor([&] { return model()->rowCount() == 2 && model()->connectsInFlight() == 0; }));
    const QModelIndex ownRow = model()->index(1, 0);
    ASSERT_EQ(model()->nodeForIndex(ownRow)->value(QStringLiteral("port")).toInt(), own.port());
    own.stop();
    keys->derazKeysView()->selectionModel()->setCurrentIndex(
        model()->index(0, 0, ownRow), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_TRUE(waitFor([&] { return model()->rowCount() == 1 && model()->connectsInFlight() == 0; }))
        << "the failed choice closes the stopped server's connection";
    ASSERT_TRUE(TestSupport::waitForMainQueue());
    closeAlerts();
    ASSERT_TRUE(state()->currentNodeURL().isEmpty());
    // The connections the shared server accepted, the one asking included.
    const auto connections = [] {
        const QByteArray stats = server().command({"INFO", "stats"});
        const QByteArray name = "total_connections_received:";
        return stats.mid(stats.indexOf(name) + name.size()).split('\r').first().toLongLong();
    };
    const qint64 before = connections();

    QSignalSpy reads(model(), &DerazKeysViewDataDelegate::connectFinished);
    state()->dataStoreDerazKeyChanged(QByteArray("k"));
    state()->dataStoreDerazKeyRemoved(QByteArrayList{"k"});
    state()->dataStoreDerazKVChanged(QVariantList{});
    Bastwick::NotificationCenter::defaultCenter().post(kDBImportDataNotify,
                                                       QVariant::fromValue(std::shared_ptr<DerazDatabase>()));
    ASSERT_TRUE(TestSupport::waitForQueue(*state()->moduleQueue()));
    ASSERT_TRUE(TestSupport::waitForMainQueue());
    ASSERT_TRUE(waitFor([&] { return model()->connectsInFlight() == 0; }));
    ASSERT_TRUE(TestSupport::waitForMainQueue());
    EXPECT_TRUE(reads.isEmpty()) << "a connection was read again";
    EXPECT_EQ(connections(), before + 1) << "a connection was made again";
    EXPECT_EQ(model()->rowCount(), 1);
    EXPECT_TRUE(openAlerts().isEmpty());
}

} // namespace
