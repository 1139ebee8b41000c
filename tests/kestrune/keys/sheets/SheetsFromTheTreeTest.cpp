// The add sheet as the user opens it, with the + of the key tree and of the key browser,
// while two servers are connected in the tree: which database it names and saves into,
// checked on both servers.

#include <kestrune/AppNotifications.h>
#include <kestrune/data/deraz/DerazDatabase.h>
#include <kestrune/data/records/DerazType.h>
#include <kestrune/data/state/DataStoreBO.h>
#include <kestrune/data/state/SimpleDBStateManager.h>
#include <kestrune/keys/probe/DerazKeysBrowseViewController.h>
#include <kestrune/keys/sheets/DerazAddKeyPanel.h>
#include <kestrune/keys/sheets/DerazKeyEditorViewController.h>
#include <kestrune/shell/Startup.h>
#include <kestrune/tree/DerazKeysViewController.h>
#include <kestrune/tree/DerazKeysViewDataDelegate.h>

#include <bastwick/platform/NotificationCenter.h>

#include "SheetCells.h"
#include "kestrune/ShellTestHelpers.h"
#include "kestrune/ShownScreens.h"
#include "kestrune/keys/probe/ProbeTestHelpers.h"
#include "support/DatabasesHolding.h"
#include "support/RedisServer.h"
#include "support/ServerHold.h"
#include "support/WaitFor.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using ProbeTest::answerAlert;
using ProbeTest::toolButton;
using ShellTest::derazProfile;
using ShellTest::server;
using TestSupport::closeAlerts;
using TestSupport::databasesHolding;
using TestSupport::openAlerts;

// The text of the first alert open, or "".
std::string alertText()
{
    const QList<QMessageBox *> alerts = openAlerts();
    return alerts.isEmpty() ? std::string() : alerts.first()->informativeText().toStdString();
}

// The key tree and the key browser, as the main window holds them, with the suite's
// server ("A") and another one ("B") connected in the tree.
class SheetsFromTheTree : public ProbeTest::ProbeFixture
{
protected:
    void SetUp() override
    {
        ProbeFixture::SetUp();
        ASSERT_TRUE(other.start()) << qPrintable(other.error());
        ScreensTest::startAfresh();
        keys = ScreensTest::shownKeyTree();
        browser = ScreensTest::shownScreen<DerazKeysBrowseViewController>();
        for (const int port : {server().port(), other.port()}) {
            keys->connectProfile(derazProfile(port));
            ASSERT_TRUE(waitFor([&] { return rowOf(port).isValid(); }, 20000));
        }
        ASSERT_TRUE(waitFor([&] { return keys->dataDelegate()->connectsInFlight() == 0; }));
        closeAlerts(); // the quick-connect window's, when no profile connects at start
    }
    void TearDown() override
    {
        closeAlerts();
        if (auto *sheet = keys ? keys->derazAddKeyPanel() : nullptr; sheet && sheet->isSheetRunning())
            sheet->cancel();
        browser.reset();
        keys.reset();
        StateTest::forgetSharedConnections();
        other.flushAll();
        ProbeFixture::TearDown();
    }

    DerazKeysViewDataDelegate *model() { return keys->dataDelegate(); }
    QModelIndex rowOf(int port)
    {
        for (int row = 0; row < model()->rowCount(); ++row)
            if (model()->nodeForIndex(model()->index(row, 0))->value(QStringLiteral("port")).toInt() == port)
                return model()->index(row, 0);
        return {};
    }
    // Chooses the row in the tree, as a click does.
    void choose(const QModelIndex &index)
    {
        keys->derazKeysView()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                            QItemSelectionModel::Rows);
    }
    // Chooses database db of the server on the port, and waits until it is current.
    bool chooseDatabase(int port, int db)
    {
        if (!waitFor([&] { return model()->connectsInFlight() == 0; }, 20000))
            return false;
        choose(model()->index(db, 0, rowOf(port)));
        return waitFor([&] {
            const auto current = SimpleDBStateManager::sharedInstance().currentDatabase();
            return current && current->name() == QStringLiteral("DB%1").arg(db) &&
                   current->connID() ==
                       model()->nodeForIndex(rowOf(port))->value(QStringLiteral("ID")).toLongLong();
        });
    }
    DerazAddKeyPanel *sheet() { return keys->derazAddKeyPanel(); }
    std::string line() { return sheet()->databaseLabel()->text().toStdString(); }
    // Types a string row "added" = "v" into the sheet.
    void typeRow()
    {
        sheet()->keyTypeSegments()->button(DerazKeyTypeString)->click();
        SheetCells::addRow(sheet()->currentViewController(), {{"key", "added"}, {"value", "v"}});
    }
    // Clicks Ok and waits for the sheet to end.
    bool okAndEnd()
    {
        sheet()->okButton()->click();
        return waitFor([&] { return !sheet()->isSheetRunning() || !openAlerts().isEmpty(); }, 20000) &&
               !sheet()->isSheetRunning();
    }
    // The reload button of the tree (every connection's databases read again), then the +
    // of the tree or of the browser, in one go: the sheet opens while they are read. The
    // server on the port holds every command until the answered hold is released, so its
    // databases are still being read when the sheet opens, however quickly it would answer.
    [[nodiscard]] TestSupport::ServerHold reloadThenAdd(int port, const std::function<void()> &add)
    {
        TestSupport::ServerHold hold(port == server().port() ? server() : other);
        toolButton(keys.get(), 8)->click();
        add();
        return hold;
    }
    static std::string savesInto(const char *db, int port)
    {
        return QStringLiteral("Saves into %1 of 127.0.0.1:%2").arg(QLatin1String(db)).arg(port).toStdString();
    }
    static inline const std::string kOnceRead = " once its server's databases have been read again";

    TestSupport::RedisServer other;
    std::unique_ptr<DerazKeysViewController> keys;
    std::unique_ptr<DerazKeysBrowseViewController> browser;
    // The + of the tree's toolbar and of the browser's.
    const QList<std::pair<const char *, std::function<void()>>> adds = {
        {"the tree's +", [this] { toolButton(keys.get(), 1)->click(); }},
        {"the browser's +", [this] { toolButton(browser.get(), 1)->click(); }},
    };
};

// With both servers connected and no database chosen (the chosen connection was closed),
// neither + opens a sheet: the click says why, and neither server receives a write.
TEST_F(SheetsFromTheTree, WithNoDatabaseChosenNoSheetOpensAndTheClickSaysWhy)
{
    ASSERT_TRUE(chooseDatabase(server().port(), 3));
    choose(rowOf(server().port()));
    Bastwick::NotificationCenter::defaultCenter().post(kCloseConnectionMsg);
    ASSERT_TRUE(answerAlert("Ok")) << "the question to close";
    ASSERT_TRUE(waitFor([&] { return !rowOf(server().port()).isValid(); }));
    ASSERT_FALSE(SimpleDBStateManager::sharedInstance().currentDatabase());
    for (const auto &[name, add] : adds) {
        SCOPED_TRACE(name);
        closeAlerts();
        add();
        EXPECT_FALSE(sheet()->isVisible());
        ASSERT_EQ(openAlerts().size(), 1);
        EXPECT_EQ(openAlerts().first()->informativeText(), "Select a database first.");
        closeAlerts();
    }
    for (const TestSupport::RedisServer *on : {&server(), &other})
        EXPECT_EQ(on->command({"DBSIZE"}), ":0\r\n");
}

// A + clicked while the tree's connections have their databases read again (the reload
// button) opens the sheet on the database the tree shows chosen, which the sheet names
// with its server at once; once they are read, Ok writes there and nowhere else, on
// either server.
TEST_F(SheetsFromTheTree, ASheetOpenedDuringARereadSavesIntoTheDatabaseTheTreeShowsChosen)
{
    for (const int port : {server().port(), other.port()}) {
        for (const auto &[name, add] : adds) {
            SCOPED_TRACE(std::string(name) + ", DB3 of the server on " + std::to_string(port) + " chosen");
            [&] {
                server().flushAll();
                other.flushAll();
                ASSERT_TRUE(chooseDatabase(port, 3));
                TestSupport::ServerHold hold = reloadThenAdd(port, add);
                ASSERT_TRUE(sheet()->isVisible());
                EXPECT_EQ(line(), savesInto("DB3", port) + kOnceRead);
                typeRow();
                hold.release();
                ASSERT_TRUE(waitFor([&] { return line() == savesInto("DB3", port); }, 20000)) << line();
                ASSERT_TRUE(okAndEnd()) << alertText();
                const TestSupport::RedisServer &chosen = port == server().port() ? server() : other;
                const TestSupport::RedisServer &left = port == server().port() ? other : server();
                EXPECT_EQ(databasesHolding(chosen, "added"), QList<int>{3});
                EXPECT_EQ(databasesHolding(left, "added"), QList<int>{});
            }();
            closeAlerts();
            if (sheet()->isSheetRunning())
                sheet()->cancel();
        }
    }
}

// The user chooses another database, of the other server, once a sheet opened during a
// reread is open: before the reread ends, or after the sheet named its database. Ok still
// writes into the database the tree showed chosen when the sheet opened, which the sheet
// named, and the database chosen since receives nothing.
TEST_F(SheetsFromTheTree, ADatabaseChosenAfterASheetOpenedDuringARereadIsNotTheOneItSavesInto)
{
    const int a = server().port();
    const int b = other.port();
    const QList<std::pair<const char *, bool>> roads = {{"chosen during the reread", false},
                                                        {"chosen once the sheet named its database", true}};
    for (const auto &[road, afterNaming] : roads) {
        SCOPED_TRACE(road);
        [&] {
            server().flushAll();
            other.flushAll();
            ASSERT_TRUE(chooseDatabase(a, 3));
            TestSupport::ServerHold hold = reloadThenAdd(a, adds.first().second);
            ASSERT_TRUE(sheet()->isVisible());
            EXPECT_EQ(line(), savesInto("DB3", a) + kOnceRead);
            typeRow();
            const auto named = [&] { return waitFor([&] { return line() == savesInto("DB3", a); }, 20000); };
            if (afterNaming) {
                hold.release();
                ASSERT_TRUE(named()) << line();
            }
            choose(model()->index(5, 0, rowOf(b)));
            hold.release();
            ASSERT_TRUE(chooseDatabase(b, 5));
            EXPECT_TRUE(named()) << line();
            ASSERT_TRUE(okAndEnd()) << alertText();
            EXPECT_EQ(databasesHolding(server(), "added"), QList<int>{3});
            EXPECT_EQ(databasesHolding(other, "added"), QList<int>{});
        }();
        closeAlerts();
        if (sheet()->isSheetRunning())
            sheet()->cancel();
    }
}

// A sheet waiting for its database's connection to be read again: Ok before then saves
// nothing and says so; when the reread fails (the server went away) and the tree closes
// that connection, the sheet's line says it saves nothing because that connection was
// closed (not where it saves, the cue it was waiting for), and Ok says so. The sheet
// stays open, and nothing is written anywhere.
TEST_F(SheetsFromTheTree, OkOnASheetStillWaitingForItsDatabaseSaysWhyAndSavesNothing)
{
    const int b = other.port();
    ASSERT_TRUE(chooseDatabase(b, 3));
    // The hold ends with the server itself, stopped below.
    const TestSupport::ServerHold hold = reloadThenAdd(b, adds.first().second);
    ASSERT_TRUE(sheet()->isVisible());
    typeRow();
    const QString db3 = QStringLiteral("DB3 of 127.0.0.1:%1").arg(b);
    sheet()->okButton()->click();
    ASSERT_TRUE(waitFor([] { return !openAlerts().isEmpty(); }));
    EXPECT_EQ(alertText(),
              QStringLiteral("Nothing was saved: %1 is still being read again. Press Ok again once "
                             "this sheet says it saves into it.")
                  .arg(db3)
                  .toStdString());
    closeAlerts();
    other.stop();
    ASSERT_TRUE(waitFor([&] { return !rowOf(b).isValid(); }, 20000)) << "the tree closes the connection";
    ASSERT_TRUE(waitFor([] { return !openAlerts().isEmpty(); })) << "the tree tells the failure";
    closeAlerts();
    const std::string closed =
        QStringLiteral("Saves nothing: the connection of %1 has been closed.").arg(db3).toStdString();
    EXPECT_TRUE(waitFor([&] { return line() == closed; })) << line();
    sheet()->okButton()->click();
    ASSERT_TRUE(waitFor([] { return !openAlerts().isEmpty(); }));
    EXPECT_EQ(alertText(),
              QStringLiteral("This sheet saves into %1, and that connection has been closed since "
                             "the sheet opened. Nothing was saved.")
                  .arg(db3)
                  .toStdString());
    closeAlerts();
    EXPECT_TRUE(sheet()->isSheetRunning());
    EXPECT_EQ(databasesHolding(server(), "added"), QList<int>{});
}

} // namespace
