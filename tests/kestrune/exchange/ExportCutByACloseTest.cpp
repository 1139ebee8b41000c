// The key tree and the key browser as the main window holds them, against the test server:
// an export that waits for its connection behind another command when the user closes that
// connection ends without writing its file, and says so itself. The browser shows that
// database no more, so the alert is all the user learns of it.

#include <kestrune/AppNotifications.h>
#include <kestrune/data/deraz/DerazDatabase.h>
#include <kestrune/data/records/DerazReply.h>
#include <kestrune/data/state/SimpleDBStateManager.h>
#include <kestrune/exchange/KeyBrowserExchange.h>
#include <kestrune/keys/probe/DerazKeysBrowseViewController.h>
#include <kestrune/tree/DerazKeysViewController.h>
#include <kestrune/tree/DerazKeysViewDataDelegate.h>

#include <corbelan/services/FilePanel.h>

#include <bastwick/platform/NotificationCenter.h>

#include "kestrune/ShellTestHelpers.h"
#include "kestrune/ShownScreens.h"
#include "kestrune/data/StateTestHelpers.h"
#include "kestrune/keys/probe/ProbeTestHelpers.h"
#include "kestrune/tree/KeyTreeRows.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QMenu>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using ProbeTest::answerAlert;
using ProbeTest::server;
using TestSupport::openAlerts;

// Answers every save panel with one path, as a user choosing it would.
class SavePanel : public Corbelan::FilePanel
{
public:
    explicit SavePanel(QString path)
        : m_path(std::move(path))
    {
    }
    std::optional<QStringList> runOpenPanel(const Corbelan::OpenPanelOptions &) override { return {}; }
    std::optional<QString> runSavePanel(const Corbelan::SavePanelOptions &) override { return m_path; }

private:
    QString m_path;
};

using AnExportCutByAClose = ProbeTest::ProbeFixture;

// The file the user chose holds an earlier export: it keeps it, and nothing else is left
// in its folder (the export writes a file of its own and puts it in place only at its end).
TEST_F(AnExportCutByAClose, SaysThatItEndedAndThatNoFileWasWritten)
{
    // Whatever the test leaves goes with it, once the screens are gone: its alerts, the
    // save panel and the connections.
    const auto cleanUp = qScopeGuard([] {
        TestSupport::closeAlerts();
        Corbelan::FilePanel::setShared(nullptr);
        StateTest::forgetSharedConnections();
    });
    ScreensTest::startAfresh();
    const auto keys = ScreensTest::shownKeyTree();
    const auto browser = ScreensTest::shownScreen<DerazKeysBrowseViewController>();
    server().command({"MSET", "a", "1", "b", "2", "c", "3"});
    keys->connectProfile(ShellTest::derazProfile());
    auto *model = keys->dataDelegate();
    ASSERT_TRUE(waitFor([&] { return model->rowCount() == 1; }, 20000));
    keys->derazKeysView()->selectionModel()->setCurrentIndex(
        KeyTreeRows::databaseRow(model, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_TRUE(waitFor([&] { return ProbeTest::shownKeys(browser.get()).size() == 3; }) && settled());
    const auto db = SimpleDBStateManager::sharedInstance().currentDatabase();
    ASSERT_TRUE(db);

    // Another command holds the connection: the export waits behind it.
    const auto held = std::make_shared<std::optional<DerazReply>>();
    db->execCommand("BLPOP nokey 0", [held](const DerazReply &reply) { *held = reply; });
    ASSERT_TRUE(waitFor([] { return server().command({"CLIENT", "LIST"}).contains("cmd=blpop"); }));
    TestSupport::TempDir dir;
    const QString path = dir.path(QStringLiteral("keys.txt"));
    const QByteArray earlier = "SET earlier 1\n";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
    }
    Corbelan::FilePanel::setShared(std::make_shared<SavePanel>(path));
    QSignalSpy busy(browser->exchange(), &KeyBrowserExchange::exportBusyChanged);
    browser->exportMenu()->actions().at(1)->trigger();
    ASSERT_EQ(busy.size(), 1) << "the export began";

    // File > Close Connection, Ok.
    Bastwick::NotificationCenter::defaultCenter().post(kCloseConnectionMsg);
    ASSERT_TRUE(answerAlert("Ok")) << "the question to close";
    ASSERT_TRUE(waitFor([&] { return busy.size() == 2 && !openAlerts().isEmpty(); }))
        << "the export still waits for its connection";
    QStringList told;
    for (QMessageBox *box : openAlerts())
        told.append(box->informativeText());
    EXPECT_EQ(told.join(QLatin1Char('|')).toStdString(),
              QStringLiteral("The export of DB0 of 127.0.0.1:%1 ended and no file was written.\n"
                             "127.0.0.1:%1: The connection was closed, so nothing was sent.")
                  .arg(server().port())
                  .toStdString());
    EXPECT_TRUE(held->has_value()) << "the command that held the connection still waits";
    EXPECT_TRUE(ProbeTest::shownKeys(browser.get()).isEmpty()) << "the browser shows the closed connection";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), earlier);
    const auto files = [&] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); };
    EXPECT_TRUE(waitFor([&] { return files() == QStringList{"keys.txt"}; }))
        << qPrintable(files().join(QLatin1Char(' ')));
}

} // namespace
