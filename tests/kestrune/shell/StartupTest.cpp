#include <kestrune/AppNotifications.h>
#include <kestrune/data/records/AppPreference.h>
#include <kestrune/data/records/DBProfile.h>
#include <kestrune/data/state/DataBaseBO.h>
#include <kestrune/keys/probe/DerazProbeViewController.h>
#include <kestrune/profiles/DBProfileAdminViewController.h>
#include <kestrune/profiles/DBProfileAdminWindowController.h>
#include <kestrune/profiles/DBProfileDetailViewController.h>
#include <kestrune/profiles/DBProfileListViewController.h>
#include <kestrune/profiles/DBProfileListViewDataDelegate.h>
#include <kestrune/shell/AboutWindowController.h>
#include <kestrune/shell/AppDelegate.h>
#include <kestrune/shell/DerazViewController.h>
#include <kestrune/shell/KSTMainWindow.h>
#include <kestrune/shell/PreferenceWindowController.h>
#include <kestrune/shell/Startup.h>
#include <kestrune/tree/DerazConnnectionWindowController.h>
#include <kestrune/tree/DerazKeysViewController.h>
#include <kestrune/tree/DerazKeysViewDataDelegate.h>

#include <pavisade/sheets/SheetHost.h>

#include <bastwick/platform/NotificationCenter.h>

#include "kestrune/data/StateTestHelpers.h"
#include "support/Alerts.h"
#include "support/FileSizeLimit.h"
#include "support/ForeignDatabase.h"
#include "support/FreshLocalStore.h"
#include "support/LogCapture.h"
#include "support/PermissionBits.h"
#include "support/RedisServer.h"
#include "support/WaitFor.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtGui/QAction>
#include <QtGui/QDesktopServices>
#include <QtGui/QScreen>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabWidget>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

// Each test starts from a fresh local database and an empty registry of connections
// (prepareLocalStore), whatever ran before it in the same process.
namespace {

using TestSupport::openAlerts;

TestSupport::RedisServer &server()
{
    return TestSupport::RedisServer::running();
}

// The local database as a fresh copy of the seed, with the given saved profiles, and no
// connection registered.
void prepareLocalStore(const QList<std::shared_ptr<DBProfile>> &profiles = {})
{
    Kestrune::registerAllClasses();
    StateTest::forgetSharedConnections();
    ASSERT_TRUE(TestSupport::resetLocalStore());
    ASSERT_TRUE(Kestrune::openLocalStore());
    for (const auto &profile : profiles)
        ASSERT_TRUE(profile->save());
    DataBaseBO::sharedInstance().closeDataBase();
}

// A Deraz profile of the test server's host on the given port, marked for automatic
// connection.
std::shared_ptr<DBProfile> markedProfile(const QString &name, int port)
{
    auto profile = std::make_shared<DBProfile>();
    profile->setName(name);
    profile->setScheme(kDerazURLScheme);
    profile->setHost(server().host());
    profile->setPort(port);
    profile->setAutoLogin(true);
    return profile;
}

struct Started
{
    Started()
    {
        delegate.awakeFromNib();
        window.show();
    }
    DerazViewController *root() const
    {
        return qobject_cast<DerazViewController *>(delegate.mainViewController());
    }
    DerazKeysViewController *keys() const { return root()->derazKeysViewController(); }

    KSTMainWindow window;
    AppDelegate delegate{&window};
};

} // namespace

TEST(Startup, ConnectsTheMarkedProfileOnceTheLocalStoreIsOpen)
{
    ASSERT_TRUE(server().isRunning());
    server().flushAll();
    server().command({"SET", "greeting", "hi"});
    prepareLocalStore({markedProfile(QStringLiteral("local"), server().port())});
    AppPreference::sharedPreference()->setPageSize(7);

    Started app;
    ASSERT_TRUE(app.root()) << "the route table made the root screen";
    EXPECT_TRUE(app.delegate.isDataBaseOpen());
    EXPECT_TRUE(app.root()->isViewLoaded());
    EXPECT_EQ(app.root()->controllers().value(0), app.keys());
    // The right pane is the probe container with its four tabs.
    auto *probe = qobject_cast<DerazProbeViewController *>(app.root()->controllers().value(1));
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->tabView()->count(), 4);
    EXPECT_EQ(app.root()->window(), &app.window);
    EXPECT_TRUE(app.root()->isVisible()) << "the root screen fills the title-bar window's body";
    EXPECT_NEAR(app.root()->splitView()->sizes().value(0), app.window.width() / 3.0 - 54.0, 1.0);
    // The tree read the profile from the local store while it woke, so the store was
    // open by then.
    auto *model = app.keys()->dataDelegate();
    ASSERT_TRUE(waitFor([&] { return model->rowCount() == 1; }, 20000));
    EXPECT_EQ(model->rowCount(model->index(0, 0)), 16);
    EXPECT_FALSE(app.keys()->derazConnnectionWindowController()->isWindowLoaded())
        << "no quick connect when a profile connects by itself";
    EXPECT_EQ(AppPreference::sharedPreference()->pageSize(), 100);
    EXPECT_EQ(AppPreference::sharedPreference()->magicNumbers(), 500);
    server().flushAll();
}

TEST(Startup, WithoutMarkedProfilesQuickConnectOpensAndConnects)
{
    ASSERT_TRUE(server().isRunning());
    server().flushAll();
    prepareLocalStore();
    Started app;
    DerazConnnectionWindowController *quick = app.keys()->derazConnnectionWindowController();
    ASSERT_TRUE(quick->isWindowLoaded());
    ASSERT_TRUE(waitFor([&] { return quick->window()->isVisible(); }, 5000));
    EXPECT_EQ(quick->hostTextFld()->text(), "127.0.0.1");
    EXPECT_EQ(quick->userTextFld()->text(), "admin");
    EXPECT_EQ(quick->passwordTextFld()->text(), "");
    EXPECT_EQ(quick->portTextFld()->text(), "6379");

    // A refused connection: one alert, the window stays open for another try.
    auto *model = app.keys()->dataDelegate();
    const int closedPort = TestSupport::RedisServer::freePort();
    quick->portTextFld()->setText(QString::number(closedPort));
    quick->connectionAction();
    ASSERT_TRUE(waitFor([&] { return openAlerts().size() == 1; }, 20000));
    const QString said = openAlerts().first()->informativeText();
    EXPECT_TRUE(said.contains(QStringLiteral("127.0.0.1:%1").arg(closedPort))) << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("refused"), Qt::CaseInsensitive))
        << "the reason is given: " << qPrintable(said);
    EXPECT_EQ(openAlerts().first()->parentWidget(), &app.window) << "a sheet on the main window";
    openAlerts().first()->done(0);
    EXPECT_TRUE(quick->window()->isVisible());
    EXPECT_EQ(model->rowCount(), 0);

    quick->portTextFld()->setText(QString::number(server().port()));
    quick->connectionAction();
    ASSERT_TRUE(waitFor([&] { return model->rowCount() == 1; }, 20000));
    EXPECT_TRUE(waitFor([&] { return !quick->window()->isVisible(); }, 5000));
    EXPECT_TRUE(openAlerts().isEmpty());
}

// A clean start (default settings, no saved profile) has nothing to warn about.
TEST(Startup, ACleanStartLogsNoWarning)
{
    prepareLocalStore();
    TestSupport::LogCapture log;
    Started app;
    DerazConnnectionWindowController *quick = app.keys()->derazConnnectionWindowController();
    ASSERT_TRUE(quick->isWindowLoaded());
    ASSERT_TRUE(waitFor([&] { return quick->window()->isVisible(); }, 5000));
    // The offscreen platform the suite runs on says what it cannot do; a user's does not.
    QStringList warnings = log.warnings();
    warnings.removeIf([](const QString &line) { return line.startsWith("This plugin does not support"); });
    EXPECT_EQ(warnings.join("\n").toStdString(), "");
}

// The first frame is 1000 x 600 cut to the screen's free area (the suite's screen is
// 800 x 600), all of it on the screen, so the title bar and its buttons can be reached.
TEST(Startup, TheMainWindowOpensWithinTheScreensFreeArea)
{
    prepareLocalStore();
    Started app;
    const QRect available = app.window.screen()->availableGeometry();
    EXPECT_EQ(app.window.size(), QSize(1000, 600).boundedTo(available.size()));
    EXPECT_TRUE(available.contains(app.window.frameGeometry()))
        << app.window.frameGeometry().x() << "," << app.window.frameGeometry().y();
}

namespace {
struct QuitCountingDelegate : AppDelegate
{
    using AppDelegate::AppDelegate;
    void terminate() override { ++terminations; }
    int terminations = 0;
};
} // namespace

// File > Quit (Ctrl+Q) ends the application the way closing the main window does.
TEST(Startup, FileQuitClosesTheMainWindowAndEndsTheApplication)
{
    prepareLocalStore();
    KSTMainWindow window;
    QuitCountingDelegate delegate(&window);
    delegate.awakeFromNib();
    window.show();
    auto *file = window.menuBar()->findChild<QMenu *>(QStringLiteral("fileMenu"));
    ASSERT_TRUE(file);
    QAction *quit = file->findChild<QAction *>(QStringLiteral("quit"));
    ASSERT_TRUE(quit);
    ASSERT_TRUE(file->actions().contains(quit));
    EXPECT_EQ(file->actions().last(), quit) << "the last item of the menu";
    EXPECT_EQ(quit->text(), QStringLiteral("Quit"));
    EXPECT_TRUE(quit->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Q)));

    quit->trigger();
    EXPECT_TRUE(waitFor([&] { return delegate.terminations == 1; }));
    EXPECT_FALSE(window.isVisible());
}

namespace {

// The application's windows besides the main one, as the user opens them: the
// quick-connect window first, since it opens by itself at a start without profiles.
struct SecondaryWindow
{
    const char *name;
    std::function<XXXWindowCommonController *()> controller;
    bool hasCloseButton;
};

QList<SecondaryWindow> secondaryWindows(AppDelegate &delegate)
{
    auto *root = qobject_cast<DerazViewController *>(delegate.mainViewController());
    DerazConnnectionWindowController *quick =
        root->derazKeysViewController()->derazConnnectionWindowController();
    return {{"quick connect", [quick] { return quick; }, false},
            {"connection manager", [&delegate] { return delegate.profileAdminWindowController(); }, true},
            {"preferences", [&delegate] { return delegate.preferenceWindowController(); }, true},
            {"about", [&delegate] { return delegate.aboutWindowController(); }, true}};
}

// Shows the window and waits until it is the active one; null when it does not become so.
QWidget *showInFront(XXXWindowCommonController *controller)
{
    controller->showWindow();
    QWidget *shown = controller->window();
    if (!waitFor([&] { return shown->isVisible() && QApplication::activeWindow() == shown; }, 5000))
        return nullptr;
    return shown;
}

// Where a key typed by the user goes: the focused widget of the active window.
QWidget *keyTarget(QWidget *window)
{
    QWidget *focus = QApplication::focusWidget();
    return focus && focus->window() == window ? focus : window;
}

} // namespace

// Every window leaves from the keyboard the platform's way: Ctrl+W and Escape close the
// quick-connect, connection manager, preferences and about windows, and so does the
// Close button of those that have no other button; the application goes on. Ctrl+W on
// the main window closes it, which ends the application.
TEST(Startup, EveryWindowClosesWithCtrlWAndEscape)
{
    prepareLocalStore();
    KSTMainWindow window;
    QuitCountingDelegate delegate(&window);
    delegate.awakeFromNib();
    window.show();
    for (const SecondaryWindow &secondary : secondaryWindows(delegate)) {
        for (const char *way : {"Ctrl+W", "Escape", "Close button"}) {
            SCOPED_TRACE(std::string(secondary.name) + ", " + way);
            const bool button = std::string(way) == "Close button";
            if (button && !secondary.hasCloseButton)
                continue;
            QWidget *shown = showInFront(secondary.controller());
            ASSERT_TRUE(shown);
            if (button) {
                auto *buttons = shown->findChild<QDialogButtonBox *>();
                ASSERT_TRUE(buttons && buttons->button(QDialogButtonBox::Close));
                buttons->button(QDialogButtonBox::Close)->click();
            } else if (std::string(way) == "Ctrl+W") {
                QTest::keyClick(keyTarget(shown), Qt::Key_W, Qt::ControlModifier);
            } else {
                QTest::keyClick(keyTarget(shown), Qt::Key_Escape);
            }
            EXPECT_TRUE(waitFor([&] { return !shown->isVisible(); }));
        }
    }
    ASSERT_TRUE(TestSupport::waitForPostedEvents());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(delegate.terminations, 0);

    window.activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &window; }, 5000));
    QTest::keyClick(keyTarget(&window), Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return delegate.terminations == 1; }));
    EXPECT_FALSE(window.isVisible());
}

// Ctrl+Q ends the application from whichever of its windows is in front, the
// connection manager included, as it does from the main window.
TEST(Startup, CtrlQQuitsFromEveryWindow)
{
    prepareLocalStore();
    KSTMainWindow window;
    QuitCountingDelegate delegate(&window);
    delegate.awakeFromNib();
    window.show();
    int quits = 0;
    for (const SecondaryWindow &secondary : secondaryWindows(delegate)) {
        SCOPED_TRACE(secondary.name);
        QWidget *shown = showInFront(secondary.controller());
        ASSERT_TRUE(shown);
        QTest::keyClick(keyTarget(shown), Qt::Key_Q, Qt::ControlModifier);
        EXPECT_TRUE(waitFor([&] { return delegate.terminations == quits + 1; }));
        quits = delegate.terminations;
        EXPECT_FALSE(window.isVisible()) << "the main window closed, and with it the application";
        // Closing the main window ended the (counted) application; this one goes on.
        shown->close();
        window.show();
    }
    window.activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &window; }, 5000));
    QTest::keyClick(keyTarget(&window), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return delegate.terminations == quits + 1; }));
}

TEST(Startup, QuickConnectOpensInFrontOfTheMainWindowWithTheFocusInItsFirstField)
{
    prepareLocalStore();
    KSTMainWindow window;
    AppDelegate delegate(&window);
    delegate.awakeFromNib();
    auto *root = qobject_cast<DerazViewController *>(delegate.mainViewController());
    ASSERT_TRUE(root);
    DerazConnnectionWindowController *quick =
        root->derazKeysViewController()->derazConnnectionWindowController();
    ASSERT_TRUE(quick->isWindowLoaded());
    QWidget *dialog = quick->window();
    EXPECT_EQ(dialog->parentWidget(), &window) << "owned by the main window";
    EXPECT_TRUE(dialog->isWindow());
    ASSERT_TRUE(TestSupport::waitForPostedEvents());
    EXPECT_FALSE(dialog->isVisible()) << "it waits for the main window to be on screen";

    window.show();
    window.activateWindow();
    ASSERT_TRUE(waitFor([&] { return dialog->isVisible(); }, 5000));
    EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == dialog; }, 5000))
        << "the quick-connect window is the active one, in front of the main window";
    EXPECT_EQ(dialog->focusWidget(), quick->hostTextFld());
}

TEST(Startup, TheDividerStaysWhereItWasPutWhateverTabShowsOrHowTheWindowIsResized)
{
    prepareLocalStore();
    Started app;
    QSplitter *split = app.root()->splitView();
    const int placed = split->sizes().value(0);
    ASSERT_GT(placed, 0);
    auto *probe = qobject_cast<DerazProbeViewController *>(app.root()->controllers().value(1));
    ASSERT_TRUE(probe);
    for (int tab = 0; tab < probe->tabView()->count(); ++tab) {
        probe->tabView()->setCurrentIndex(tab);
        ASSERT_TRUE(TestSupport::waitForPostedEvents());
        EXPECT_EQ(split->sizes().value(0), placed) << "tab " << tab;
    }
    // Narrower than both panes need, then back: the divider returns to its place.
    const QSize size = app.window.size();
    app.window.resize(placed + 200, size.height());
    ASSERT_TRUE(TestSupport::waitForPostedEvents());
    app.window.resize(size);
    ASSERT_TRUE(TestSupport::waitForPostedEvents());
    EXPECT_EQ(split->sizes().value(0), placed);
}

// A marked profile that cannot connect is not tried: the start says why, naming it, on the
// main window, and (no other profile being marked) the quick-connect window opens as when
// no profile connects.
TEST(Startup, AMarkedProfileThatCannotConnectIsRefusedAndQuickConnectOpens)
{
    ASSERT_TRUE(server().isRunning());
    auto noHost = std::make_shared<DBProfile>();
    noHost->setName(QStringLiteral("nohost"));
    noHost->setScheme(kDerazURLScheme);
    noHost->setPort(6379);
    noHost->setAutoLogin(true);
    // Of a kind of server the application does not connect, at the test server's address.
    auto otherKind = markedProfile(QStringLiteral("warehouse"), server().port());
    otherKind->setScheme(kMySQLURLScheme);
    const struct
    {
        const char *name;
        std::shared_ptr<DBProfile> profile;
        const char *said;
    } cases[] = {
        {"without a host", noHost,
         "The profile “nohost” has no host, so it cannot connect at start. Give it a host in the connection "
         "manager."},
        {"of another kind of server", otherKind,
         "The profile “warehouse” is for “mysql” servers, so it cannot connect at start: only Deraz servers "
         "can be connected."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(prepareLocalStore({c.profile}));
        Started app;
        // The alert waits for the main window to be on screen, then opens on it.
        ASSERT_TRUE(waitFor([&] { return openAlerts().size() == 1; }, 5000));
        ASSERT_TRUE(TestSupport::waitForPostedEvents());
        const auto alerts = openAlerts();
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts.first()->parentWidget(), &app.window);
        EXPECT_EQ(alerts.first()->icon(), QMessageBox::Warning);
        EXPECT_EQ(alerts.first()->informativeText().toStdString(), c.said);
        DerazConnnectionWindowController *quick = app.keys()->derazConnnectionWindowController();
        ASSERT_TRUE(quick->isWindowLoaded());
        EXPECT_TRUE(waitFor([&] { return quick->window()->isVisible(); }, 5000));
        ASSERT_TRUE(TestSupport::waitForGlobalQueue()); // the failed attempt and anything it set going
        EXPECT_EQ(app.keys()->dataDelegate()->rowCount(), 0) << "nothing was connected";
        EXPECT_EQ(app.keys()->dataDelegate()->connectsInFlight(), 0);
        EXPECT_TRUE(app.keys()->progressIndicator()->isHidden()) << "no spinner waits for a connect";
        TestSupport::closeAlerts();
    }
}

// Beside a marked profile that cannot connect, one that can: the first is named in an
// alert, the second connects, and the quick-connect window never opens (it would only
// close again once that connection is made).
TEST(Startup, AMarkedProfileThatCannotConnectBesideOneThatConnectsLeavesQuickConnectShut)
{
    ASSERT_TRUE(server().isRunning());
    auto otherKind = markedProfile(QStringLiteral("warehouse"), server().port());
    otherKind->setScheme(kMySQLURLScheme);
    ASSERT_NO_FATAL_FAILURE(
        prepareLocalStore({otherKind, markedProfile(QStringLiteral("local"), server().port())}));

    // Every showing of the quick-connect window, from before the start on.
    struct ShowCounter : QObject
    {
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Show &&
                watched->objectName() == QLatin1String("DerazConnnectionWindow"))
                ++shown;
            return false;
        }
        int shown = 0;
    } quickShown;
    qApp->installEventFilter(&quickShown);
    Started app;
    DerazKeysViewDataDelegate *model = app.keys()->dataDelegate();
    ASSERT_TRUE(waitFor([&] { return model->rowCount() == 1 && model->connectsInFlight() == 0; }, 20000));
    ASSERT_TRUE(waitFor([&] { return openAlerts().size() == 1; }, 5000));
    ASSERT_TRUE(TestSupport::waitForPostedEvents());
    qApp->removeEventFilter(&quickShown);

    const auto alerts = openAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first()->parentWidget(), &app.window);
    EXPECT_EQ(
        alerts.first()->informativeText().toStdString(),
        "The profile “warehouse” is for “mysql” servers, so it cannot connect at start: only Deraz servers "
        "can be connected.");
    EXPECT_EQ(quickShown.shown, 0) << "the quick-connect window opened";
    DerazConnnectionWindowController *quick = app.keys()->derazConnnectionWindowController();
    EXPECT_FALSE(quick->isWindowLoaded() && quick->window()->isVisible());
    EXPECT_TRUE(app.keys()->progressIndicator()->isHidden()) << "no spinner waits for a connect";
    TestSupport::closeAlerts();
}

TEST(Startup, AFailedConnectStopsTheSpinnerThatWaitedForIt)
{
    ASSERT_TRUE(server().isRunning());
    // Two marked profiles the server refuses: the tree's spinner stops once neither is
    // under way any more, and the quick-connect window does not open for them.
    const int refused = TestSupport::RedisServer::freePort();
    prepareLocalStore({markedProfile(QStringLiteral("first"), refused),
                       markedProfile(QStringLiteral("second"), refused + 1)});
    Started app;
    DerazKeysViewController *keys = app.keys();
    auto *model = keys->dataDelegate();
    EXPECT_FALSE(keys->progressIndicator()->isHidden()) << "connecting";
    ASSERT_TRUE(waitFor([&] { return model->connectsInFlight() == 0; }, 20000));
    EXPECT_TRUE(keys->progressIndicator()->isHidden());
    EXPECT_FALSE(openAlerts().isEmpty());
    EXPECT_EQ(model->rowCount(), 0);
    TestSupport::closeAlerts();
    // Both were tried: the quick-connect window stays shut, though neither connected.
    {
        DerazConnnectionWindowController *quick = keys->derazConnnectionWindowController();
        EXPECT_FALSE(quick->isWindowLoaded() && quick->window()->isVisible());
    }

    // The profile form (as the connection manager holds it, on its fresh profile): a
    // refused connect stops its spinner; a good one connects.
    DBProfileDetailViewController *form = app.delegate.profileAdminWindowController()
                                              ->profileAdminViewController()
                                              ->dBProfileDetailViewController();
    form->view();
    ASSERT_EQ(form->currentProfile()->host(), server().host());
    form->portTextFld()->setText(QString::number(refused));
    form->connectionBtn()->click();
    EXPECT_TRUE(form->isConnecting());
    ASSERT_TRUE(waitFor([&] { return !form->isConnecting(); }, 20000));
    EXPECT_EQ(openAlerts().size(), 1);
    TestSupport::closeAlerts();
    form->portTextFld()->setText(QString::number(server().port()));
    form->connectionBtn()->click();
    ASSERT_TRUE(waitFor([&] { return model->rowCount() == 1; }, 20000));
    EXPECT_FALSE(form->isConnecting());

    // The quick-connect window from the menu: the same.
    QAction *open = app.window.findChild<QAction *>(QStringLiteral("openNewConnection"));
    ASSERT_TRUE(open);
    open->trigger();
    DerazConnnectionWindowController *quick = keys->derazConnnectionWindowController();
    ASSERT_TRUE(waitFor([&] { return quick->isWindowLoaded() && quick->window()->isVisible(); }, 20000));
    quick->portTextFld()->setText(QString::number(refused));
    quick->connectionAction();
    EXPECT_FALSE(quick->loadingIndicator()->isHidden());
    ASSERT_TRUE(waitFor([&] { return quick->loadingIndicator()->isHidden(); }, 20000));
    EXPECT_EQ(openAlerts().size(), 1);
    EXPECT_TRUE(quick->window()->isVisible()) << "open for another try";
    TestSupport::closeAlerts();

    // Cancel closes the window at once; the connect under way still adds its node.
    quick->portTextFld()->setText(QString::number(server().port()));
    quick->connectionAction();
    quick->cancelAction();
    EXPECT_FALSE(quick->window()->isVisible());
    EXPECT_TRUE(waitFor([&] { return model->rowCount() == 2; }, 20000));
}

// A quick connect the server refuses: the alert opens on the main window, and its Ok
// gives the keyboard back to the quick-connect window, still open for another try.
TEST(Startup, AfterAFailedQuickConnectsAlertTheKeyboardIsBackInTheQuickConnectWindow)
{
    prepareLocalStore();
    Started app;
    app.window.activateWindow();
    DerazConnnectionWindowController *quick = app.keys()->derazConnnectionWindowController();
    ASSERT_TRUE(waitFor([&] { return quick->isWindowLoaded() && quick->window()->isVisible(); }, 5000));
    QWidget *dialog = quick->window();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == dialog; }, 5000));
    quick->portTextFld()->setFocus();
    quick->portTextFld()->setText(QString::number(TestSupport::RedisServer::freePort()));
    dialog->findChild<QPushButton *>(QStringLiteral("connectButton"))->click();
    ASSERT_TRUE(waitFor([&] { return openAlerts().size() == 1; }, 20000));
    QMessageBox *alert = openAlerts().first();
    EXPECT_EQ(alert->parentWidget(), &app.window);
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == alert; }, 5000));
    QTest::keyClick(alert, Qt::Key_Return); // its Ok
    EXPECT_TRUE(waitFor([&] { return !alert->isVisible(); }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == dialog; }, 5000))
        << "active: "
        << (QApplication::activeWindow() ? qPrintable(QApplication::activeWindow()->objectName()) : "none");
    EXPECT_EQ(QApplication::focusWidget(), quick->portTextFld()) << "the field typed in last";
}

// The connect narrows a port to 16 bits: 65536 above the test server's port would reach
// the test server while the tree named the other port. A saved profile holding such a
// port is refused with the reason at start; the quick-connect window refuses such a port
// (and any text that is no port) before it connects anything.
TEST(Startup, APortNoServerCanListenOnConnectsNothingAndTheAlertSaysWhy)
{
    ASSERT_TRUE(server().isRunning());
    const qint64 wrapping = server().port() + 65536;
    prepareLocalStore({markedProfile(QStringLiteral("wrapping"), int(wrapping))});
    Started app;
    auto *model = app.keys()->dataDelegate();
    ASSERT_TRUE(waitFor([&] { return openAlerts().size() == 1; }, 20000));
    EXPECT_TRUE(openAlerts().first()->informativeText().contains(
        QStringLiteral("%1:%2: the port is not a number from 1 to 65535.")
            .arg(server().host())
            .arg(wrapping)))
        << qPrintable(openAlerts().first()->informativeText());
    TestSupport::closeAlerts();
    ASSERT_TRUE(waitFor([&] { return model->connectsInFlight() == 0; }, 20000));
    EXPECT_EQ(model->rowCount(), 0);

    QAction *open = app.window.findChild<QAction *>(QStringLiteral("openNewConnection"));
    ASSERT_TRUE(open);
    open->trigger();
    DerazConnnectionWindowController *quick = app.keys()->derazConnnectionWindowController();
    ASSERT_TRUE(waitFor([&] { return quick->isWindowLoaded() && quick->window()->isVisible(); }, 20000));
    for (const QString &typed : {QString::number(wrapping), QStringLiteral("65536"), QStringLiteral("0"),
                                 QStringLiteral("-6379"), QStringLiteral("abc")}) {
        quick->portTextFld()->setText(typed);
        quick->connectionAction();
        ASSERT_TRUE(waitFor([&] { return openAlerts().size() == 1; }, 5000)) << qPrintable(typed);
        EXPECT_EQ(openAlerts().first()->informativeText(),
                  QStringLiteral("The port “%1” is not a number from 1 to 65535, so no server can be reached "
                                 "on it. Nothing was connected.")
                      .arg(typed));
        EXPECT_TRUE(quick->loadingIndicator()->isHidden()) << qPrintable(typed);
        EXPECT_EQ(model->connectsInFlight(), 0) << qPrintable(typed);
        TestSupport::closeAlerts();
        EXPECT_TRUE(quick->window()->isVisible()) << "open for another try";
    }
    ASSERT_TRUE(TestSupport::waitForGlobalQueue());
    ASSERT_TRUE(TestSupport::waitForPostedEvents());
    EXPECT_EQ(model->rowCount(), 0) << "nothing reached the server the port wraps to";

    // The highest port is a port: the window connects (and is refused by the system).
    quick->portTextFld()->setText(QStringLiteral("65535"));
    quick->connectionAction();
    EXPECT_FALSE(quick->loadingIndicator()->isHidden());
    ASSERT_TRUE(waitFor([&] { return quick->loadingIndicator()->isHidden(); }, 20000));
    ASSERT_EQ(openAlerts().size(), 1);
    EXPECT_TRUE(openAlerts().first()->informativeText().contains(QStringLiteral("127.0.0.1:65535")))
        << qPrintable(openAlerts().first()->informativeText());
    TestSupport::closeAlerts();
}

// A refused password and an unreachable server: each alert is a sheet of the main
// window, opened at the same place, wide enough for its first line.
TEST(Startup, ARefusedPasswordAlertsWhereAFailedConnectAlerts)
{
    TestSupport::RedisServer secured;
    ASSERT_TRUE(secured.start({"--requirepass", "secret"})) << qPrintable(secured.error());
    auto locked = markedProfile(QStringLiteral("locked"), secured.port());
    locked->setPassword(QStringLiteral("not-the-password"));
    prepareLocalStore({locked});
    Started app;

    const auto checkSheet = [&](const QString &reason) -> QMessageBox * {
        if (!waitFor([&] { return openAlerts().size() == 1; }, 20000))
            return nullptr;
        QMessageBox *alert = openAlerts().first();
        EXPECT_TRUE(alert->informativeText().contains(reason)) << qPrintable(alert->informativeText());
        EXPECT_EQ(alert->parentWidget(), &app.window) << "a sheet of the main window";
        EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
        EXPECT_EQ(alert->pos(), Pavisade::sheetPosition(&app.window, alert->size()));
        // "server connect failed! host:port: reason" on a line of its own, unless it is
        // wider than the widest text an alert shows (600 pixels): then at that width.
        auto *text = alert->findChild<QLabel *>("qt_msgbox_informativelabel");
        EXPECT_TRUE(text && (text->heightForWidth(text->width()) == text->heightForWidth(QWIDGETSIZE_MAX) ||
                             text->width() >= 600))
            << "no line wraps in a narrower alert";
        return alert;
    };
    QMessageBox *refused = checkSheet(QStringLiteral("WRONGPASS"));
    ASSERT_TRUE(refused);
    const QRect first(refused->pos(), refused->size());
    refused->done(0);

    auto unreachable = markedProfile(QStringLiteral("nobody"), TestSupport::RedisServer::freePort());
    unreachable->urlFormat();
    Bastwick::NotificationCenter::defaultCenter().post(kDBProfileRequestConnectMsg,
                                                       QVariant::fromValue(unreachable));
    QMessageBox *failed = checkSheet(QStringLiteral("refused"));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->y(), first.y()) << "under the title bar, as the first";
    EXPECT_NEAR(failed->x() + failed->width() / 2, first.center().x(), 1) << "centred, as the first";
    failed->done(0);
}

namespace {
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};
} // namespace

TEST(Startup, HomeOpensTheShippedPageAndAboutShowsTheAboutWindow)
{
    prepareLocalStore();
    Started app;
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    Bastwick::NotificationCenter::defaultCenter().post(kHomeMsg, QStringLiteral("any object"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.urls.size(), 1);
    QFile page(catcher.urls.first().toLocalFile());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // In the application's data folder, its name said once: ~/.local/share/Kestrune.
    EXPECT_EQ(QFileInfo(page).absolutePath(),
              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Kestrune");
    EXPECT_TRUE(page.readAll().contains("Kestrune"));
    ASSERT_TRUE(TestSupport::waitForPostedEvents());
    EXPECT_TRUE(openAlerts().isEmpty());

    // Where nothing can open a web page (the suite's platform has no such service), the
    // user is told so, and where the page is.
    Bastwick::NotificationCenter::defaultCenter().post(kHomeMsg);
    ASSERT_TRUE(waitFor([] { return openAlerts().size() == 1; }, 5000));
    EXPECT_EQ(openAlerts().first()->informativeText(),
              QStringLiteral(
                  "No program is set up to open web pages, so the home page could not be shown.\nYou can "
                  "open it yourself:\n%1")
                  .arg(catcher.urls.first().toLocalFile()));
    EXPECT_EQ(openAlerts().first()->parentWidget(), &app.window);
    TestSupport::closeAlerts();

    Bastwick::NotificationCenter::defaultCenter().post(kAboutMsg);
    QWidget *about = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("AboutWindow") && w->isVisible())
                    about = w;
            return about != nullptr;
        },
        5000));
    Bastwick::NotificationCenter::defaultCenter().post(kAboutMsg);
    int shown = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        shown += w->objectName() == QLatin1String("AboutWindow");
    EXPECT_EQ(shown, 1) << "asking again shows the same window";

    // Help > About Kestrune, the menu's way to the same window.
    about->hide();
    QAction *aboutItem = nullptr;
    for (QAction *menu : app.window.menuBar()->actions()) {
        if (menu->menu() && menu->text() == QLatin1String("Help")) {
            for (QAction *item : menu->menu()->actions())
                if (item->text() == QLatin1String("About Kestrune"))
                    aboutItem = item;
        }
    }
    ASSERT_TRUE(aboutItem);
    aboutItem->trigger();
    EXPECT_TRUE(waitFor([&] { return about->isVisible(); }));

    // The File menu's connection manager and preferences: one window each, however often
    // they are chosen.
    for (const char *item : {"connectionManager", "preferences"}) {
        QAction *action = app.window.findChild<QAction *>(QString::fromLatin1(item));
        ASSERT_TRUE(action) << item;
        action->trigger();
        action->trigger();
    }
    for (const char *name : {"DBProfileAdminWindow", "PreferenceWindow"}) {
        int windows = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            windows += w->objectName() == QLatin1String(name) && w->isVisible();
        EXPECT_EQ(windows, 1) << name;
    }
}

namespace {

// A local database file that cannot be used (or cannot be made), and the reason the
// warning gives for it.
struct UnusableStore
{
    const char *name;
    std::function<void(const QString &path)> make;
    const char *reason;
    // The start obeys the file's permission bits, as any user but root does.
    bool obeysPermissionBits = false;
    // The start writes no file past this many bytes, as on a full disk (0: no limit).
    rlim_t fileSizeLimit = 0;
    // A file is at the path, and the warning says it was left as it is (a first start
    // whose seed copy failed leaves none).
    bool fileThere = true;
};

void PrintTo(const UnusableStore &store, std::ostream *out)
{
    *out << store.name;
}

// The file a link at the store's name leads to, beside the store.
QString linkedFile(const QString &path)
{
    return path + QStringLiteral(".linked");
}

// Makes the file at linkedFile(path) and a link to it at path.
std::function<void(const QString &path)> linkedTo(std::function<void(const QString &file)> make)
{
    return [make](const QString &path) {
        make(linkedFile(path));
        ASSERT_TRUE(QFile::link(linkedFile(path), path));
    };
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class StartupWithAnUnusableStore : public ::testing::TestWithParam<UnusableStore>
{
protected:
    ~StartupWithAnUnusableStore() override { QFile::remove(linkedFile(appDBPath())); }

    TestSupport::FreshLocalStore m_store;
};

// The file's bytes, or "a folder" for a folder in its place.
QByteArray contentsOf(const QString &path)
{
    if (QFileInfo(path).isDir())
        return QByteArrayLiteral("a folder");
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST_P(StartupWithAnUnusableStore, SaysOnceOnTheMainWindowWhatIsLostAndWhyAndLeavesTheFile)
{
    Kestrune::registerAllClasses();
    const QString path = appDBPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    GetParam().make(path);
    const QByteArray before = contentsOf(path);

    std::optional<TestSupport::PermissionBits> permissionBits;
    if (GetParam().obeysPermissionBits)
        permissionBits.emplace();
    std::optional<TestSupport::FileSizeLimit> fullDisk;
    if (GetParam().fileSizeLimit)
        fullDisk.emplace(GetParam().fileSizeLimit);
    TestSupport::LogCapture log;
    Started app; // opens the local database on this thread
    fullDisk.reset();
    permissionBits.reset();
    EXPECT_FALSE(app.delegate.isDataBaseOpen());
    ASSERT_TRUE(waitFor([] { return !openAlerts().isEmpty(); }, 5000));
    ASSERT_TRUE(TestSupport::waitForPostedEvents());
    QList<QMessageBox *> alerts;
    for (QMessageBox *box : openAlerts())
        if (box->informativeText().contains("Saved connections"))
            alerts.append(box);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first()->parentWidget()->window(), &app.window);
    EXPECT_EQ(alerts.first()->icon(), QMessageBox::Warning);
    const QString text = alerts.first()->informativeText();
    EXPECT_TRUE(text.startsWith("Saved connections cannot be read or stored")) << text.toStdString();
    EXPECT_TRUE(text.contains(path)) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromLatin1(GetParam().reason))) << text.toStdString();
    // A link is named with where it leads.
    if (QFileInfo(path).isSymLink()) {
        EXPECT_TRUE(text.contains(QStringLiteral("symbolic link to ") + QFileInfo(path).symLinkTarget()))
            << text.toStdString();
    }
    // And the log says it once, naming the file and why (the alert's parentheses aside).
    QString reason = QString::fromLatin1(GetParam().reason);
    if (reason.startsWith(u'(') && reason.endsWith(u')'))
        reason = reason.mid(1, reason.size() - 2);
    int logged = 0;
    for (const QString &line : log.warnings())
        logged += line.contains(QStringLiteral("the local database %1 cannot be used: ").arg(path)) &&
                  line.contains(reason);
    EXPECT_EQ(logged, 1) << log.warnings().join(u'\n').toStdString();
    EXPECT_EQ(contentsOf(path), before) << "the file is left as it is";
    EXPECT_EQ(text.endsWith("\nThe file has been left as it is."), GetParam().fileThere)
        << text.toStdString();
    EXPECT_EQ(QFileInfo::exists(path), GetParam().fileThere);

    // Once: showing the window again says nothing more.
    TestSupport::closeAlerts();
    app.window.hide();
    app.window.show();
    ASSERT_TRUE(TestSupport::waitForPostedEvents());
    for (QMessageBox *box : openAlerts())
        EXPECT_FALSE(box->informativeText().contains("Saved connections"))
            << box->informativeText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Files, StartupWithAnUnusableStore,
    ::testing::Values(
        UnusableStore{"NotADatabase",
                      [](const QString &path) {
                          QFile file(path);
                          ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                          file.write(QByteArray(4096, 'x'));
                      },
                      "file is not a database"},
        UnusableStore{"Truncated",
                      [](const QString &path) {
                          ASSERT_TRUE(QFile::copy(QStringLiteral(":/Deraz.sqlite"), path));
                          QFile file(path);
                          ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
                          ASSERT_TRUE(file.resize(file.size() / 2));
                      },
                      "database disk image is malformed"},
        UnusableStore{"AFolderInItsPlace", [](const QString &path) { ASSERT_TRUE(QDir().mkpath(path)); },
                      "(unable to open database file: Is a directory)"},
        UnusableStore{"Unreadable",
                      [](const QString &path) {
                          ASSERT_TRUE(QFile::copy(QStringLiteral(":/Deraz.sqlite"), path));
                          ASSERT_TRUE(QFile::setPermissions(path, {}));
                      },
                      "(unable to open database file: Permission denied)", true},
        // A first start: the seed's copy cannot be written, or its name is
        // taken by a link to no file.
        UnusableStore{"NoRoomForTheSeed", [](const QString &) {},
                      "could not be put in its place: File too large", false, 4096, false},
        // The store opens, but holds none of the application's tables.
        UnusableStore{"ALinkToAnEmptyFile", linkedTo([](const QString &file) { writeBytes(file, {}); }),
                      "an empty file, which lacks the application's tables DBProfile, DerazCommand, "
                      "XXXAppVersion"},
        UnusableStore{"ALinkToAFileThatIsNotADatabase",
                      linkedTo([](const QString &file) { writeBytes(file, QByteArray(4096, 'x')); }),
                      "file is not a database"},
        UnusableStore{
            "ADatabaseOfOtherTables",
            [](const QString &path) { TestSupport::makeDatabaseOfTables(path, {QStringLiteral("mine")}); },
            "it is a database which lacks the application's tables DBProfile, DerazCommand, "
            "XXXAppVersion"},
        UnusableStore{
            "ALinkToNowhere",
            [](const QString &path) { ASSERT_TRUE(QFile::link(path + QStringLiteral(".gone"), path)); },
            "which does not exist", false, 0, false}),
    [](const ::testing::TestParamInfo<UnusableStore> &info) { return std::string(info.param.name); });

namespace {

// The local database as a fresh copy of the seed with one saved profile, "kept", not
// marked for automatic connection.
void prepareLocalStoreWithAProfile()
{
    auto kept = ProfileTest::derazProfile(QStringLiteral("127.0.0.1"), 6379);
    kept->setName(QStringLiteral("kept"));
    kept->setAutoLogin(false);
    prepareLocalStore({kept});
}

// Runs the statements on the local database's file, as another program would.
void runOnLocalStore(const QStringList &statements)
{
    XXXRWDatabaseQueuePtr file = XXXRWDatabaseQueue::databaseQueueWithPath(appDBPath());
    ASSERT_TRUE(file);
    file->inDatabase([&](XXXRWDatabase *db) {
        ASSERT_TRUE(db);
        for (const QString &statement : statements)
            ASSERT_TRUE(db->executeUpdate(statement)) << qPrintable(db->lastErrorMessage());
    });
    file->close();
}

// Waits for the start's warning on the local database: one alert, a warning on the main
// window; its text in text.
void oneLocalStoreWarning(const Started &app, QString *text)
{
    ASSERT_TRUE(waitFor([] { return !openAlerts().isEmpty(); }, 5000));
    ASSERT_TRUE(TestSupport::waitForPostedEvents());
    QList<QMessageBox *> alerts;
    for (QMessageBox *box : openAlerts())
        if (box->informativeText().contains(QStringLiteral("local database")))
            alerts.append(box);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first()->parentWidget()->window(), &app.window);
    EXPECT_EQ(alerts.first()->icon(), QMessageBox::Warning);
    *text = alerts.first()->informativeText();
}

// Once: showing the main window again, with no alert open, says nothing more.
void nothingMoreWhenShownAgain(Started &app)
{
    app.window.hide();
    app.window.show();
    ASSERT_TRUE(TestSupport::waitForPostedEvents());
    for (QMessageBox *box : openAlerts())
        ADD_FAILURE() << box->informativeText().toStdString();
}

} // namespace

// A store made by an earlier version, before a table was added, is the user's store: it
// opens with the profiles it holds, a new profile is saved in it, and the start says
// once, on the main window and in the log, which file lacks which table and what will
// fail without it. No table is made in it.
TEST(Startup, AStoreLackingATableOpensWithItsProfilesAndSaysOnceWhatWillFail)
{
    TestSupport::FreshLocalStore store;
    ASSERT_TRUE(store.hasSeed());
    ASSERT_NO_FATAL_FAILURE(prepareLocalStoreWithAProfile());
    const QString path = appDBPath();
    const auto hasCommandTable = [&] {
        bool held = true;
        XXXRWDatabaseQueuePtr file = XXXRWDatabaseQueue::databaseQueueWithPath(path);
        EXPECT_TRUE(file);
        if (!file)
            return held;
        file->inDatabase(
            [&](XXXRWDatabase *db) { held = db && db->tableExists(QStringLiteral("DerazCommand")); });
        file->close();
        return held;
    };
    ASSERT_NO_FATAL_FAILURE(runOnLocalStore({QStringLiteral("DROP TABLE DerazCommand")}));

    TestSupport::LogCapture log;
    Started app;
    EXPECT_TRUE(app.delegate.isDataBaseOpen());
    QString text;
    ASSERT_NO_FATAL_FAILURE(oneLocalStoreWarning(app, &text));
    EXPECT_EQ(text.toStdString(),
              QStringLiteral("The local database %1 lacks the application’s table DerazCommand, so the "
                             "console’s command help will find no commands. What it holds is used as "
                             "it is; nothing has been added to the file.")
                  .arg(QDir::toNativeSeparators(path))
                  .toStdString());
    int logged = 0;
    for (const QString &line : log.warnings())
        logged += line.contains(path) && line.contains(QStringLiteral("DerazCommand"));
    EXPECT_EQ(logged, 1) << log.warnings().join(u'\n').toStdString();
    TestSupport::closeAlerts();

    // The profiles it holds are shown, and a new one is saved in it.
    DBProfileListViewController *list = app.delegate.profileAdminWindowController()
                                            ->profileAdminViewController()
                                            ->dBProfileListViewController();
    {
        QSignalSpy fetched(list, &DBProfileListViewController::profilesFetched);
        app.delegate.profileAdminWindowController()->showWindow();
        ASSERT_TRUE(fetched.count() > 0 || fetched.wait(5000));
    }
    ASSERT_EQ(list->dataDelegate()->rowCount(), 1);
    EXPECT_EQ(list->dataDelegate()->index(0, 0).data().toString(), QStringLiteral("kept"));
    {
        QSignalSpy fetched(list, &DBProfileListViewController::profilesFetched);
        list->createNewProfile();
        ASSERT_TRUE(fetched.wait(5000));
    }
    EXPECT_EQ(list->dataDelegate()->rowCount(), 2);
    for (QMessageBox *box : openAlerts())
        ADD_FAILURE() << box->informativeText().toStdString();
    TestSupport::closeAlerts();
    app.delegate.profileAdminWindowController()->window()->close();

    ASSERT_NO_FATAL_FAILURE(nothingMoreWhenShownAgain(app));

    DataBaseBO::sharedInstance().closeDataBase();
    EXPECT_FALSE(hasCommandTable()) << "a table was made in the user's file";
}

// The warning names each table the store lacks with what fails without it; a table the
// start knows nothing of is named with what needs it.
TEST(Startup, TheWarningOnATableLackingSaysWhatFailsWithoutEach)
{
    Kestrune::registerAllClasses();
    const struct
    {
        QStringList missing;
        const char *said;
    } cases[] = {
        {{QStringLiteral("DBProfile")},
         "table DBProfile, so saved connections can be neither read nor stored."},
        {{QStringLiteral("DerazCommand"), QStringLiteral("XXXAppVersion")},
         "tables DerazCommand, XXXAppVersion, so the console’s command help will find no commands; the "
         "database’s version can be neither read nor recorded."},
        {{QStringLiteral("Later")}, "table Later, so what needs Later will fail."},
    };
    for (const auto &c : cases) {
        const QString text = Kestrune::localStoreIncompleteText(c.missing);
        EXPECT_TRUE(text.startsWith(QStringLiteral("The local database %1 lacks the application’s ")
                                        .arg(QDir::toNativeSeparators(appDBPath()))))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.said))) << text.toStdString();
    }
}

namespace {

const QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const QFileDevice::Permissions kOwnerFolder = kOwnerFile | QFileDevice::ExeOwner;

// A local database that opens but cannot serve all the application does with it, and the
// warning the start gives on it (%1 the file, %2 its folder).
struct LackingStore
{
    const char *name;
    QStringList statements; // run on the store, a copy of the seed with one profile
    QFileDevice::Permissions file;
    QFileDevice::Permissions folder;
    const char *said;
};

void PrintTo(const LackingStore &store, std::ostream *out)
{
    *out << store.name;
}

// The file's permission bits, without Qt's bits for the user who asks.
QFileDevice::Permissions permissionBitsOf(const QString &path)
{
    return QFile::permissions(path) &
           (kOwnerFolder | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

class StartupWithALackingStore : public ::testing::TestWithParam<LackingStore>
{
protected:
    // Before the store is reset: its folder can be emptied again, whoever runs the test.
    ~StartupWithALackingStore() override
    {
        QFile::setPermissions(QFileInfo(appDBPath()).absolutePath(), kOwnerFolder);
    }

    TestSupport::FreshLocalStore m_store;
};

} // namespace

// A store whose tables lack columns the application writes (an earlier layout), that
// holds none of the rows the application ships, or that cannot be written opens as it
// is, and the start says once, on the main window and in the log, which file it is, what
// it lacks and what will fail. The file is left as it is, its bytes and its permissions.
TEST_P(StartupWithALackingStore, OpensAsItIsAndSaysOnceWhatWillFail)
{
    ASSERT_TRUE(m_store.hasSeed());
    ASSERT_NO_FATAL_FAILURE(prepareLocalStoreWithAProfile());
    const QString path = appDBPath();
    const QString folder = QFileInfo(path).absolutePath();
    ASSERT_NO_FATAL_FAILURE(runOnLocalStore(GetParam().statements));
    ASSERT_TRUE(QFile::setPermissions(path, GetParam().file));
    ASSERT_TRUE(QFile::setPermissions(folder, GetParam().folder));
    const QByteArray before = contentsOf(path);

    std::optional<TestSupport::PermissionBits> obeyed(std::in_place); // as any user but root
    TestSupport::LogCapture log;
    Started app; // opens the local database on this thread
    obeyed.reset();
    EXPECT_TRUE(app.delegate.isDataBaseOpen());
    QString text;
    ASSERT_NO_FATAL_FAILURE(oneLocalStoreWarning(app, &text));
    const QString said =
        QString::fromUtf8(GetParam().said)
            .replace(QStringLiteral("%1"), QDir::toNativeSeparators(path))
            .replace(QStringLiteral("%2"), QDir::toNativeSeparators(QFileInfo(folder).canonicalFilePath()));
    EXPECT_EQ(text.toStdString(), said.toStdString());
    int logged = 0;
    for (const QString &line : log.warnings())
        logged += line.contains(said);
    EXPECT_EQ(logged, 1) << log.warnings().join(u'\n').toStdString();
    EXPECT_EQ(contentsOf(path), before) << "the file was changed";
    EXPECT_EQ(permissionBitsOf(path), GetParam().file);
    EXPECT_EQ(permissionBitsOf(folder), GetParam().folder);

    TestSupport::closeAlerts();
    ASSERT_NO_FATAL_FAILURE(nothingMoreWhenShownAgain(app));
    DataBaseBO::sharedInstance().closeDataBase();
}

INSTANTIATE_TEST_SUITE_P(
    Files, StartupWithALackingStore,
    ::testing::Values(
        LackingStore{"ProfilesWithoutAliasAndScheme",
                     {QStringLiteral("ALTER TABLE DBProfile DROP COLUMN alias"),
                      QStringLiteral("ALTER TABLE DBProfile DROP COLUMN scheme")},
                     kOwnerFile,
                     kOwnerFolder,
                     "The local database %1 lacks the application’s columns DBProfile.alias, "
                     "DBProfile.scheme, so no connection can be saved. What it holds is used as it is; "
                     "nothing has been added to the file."},
        LackingStore{"NoCommandRows",
                     {QStringLiteral("DELETE FROM DerazCommand")},
                     kOwnerFile,
                     kOwnerFolder,
                     "The local database %1 holds none of the rows the application ships in its table "
                     "DerazCommand, so the console’s command help will find no commands. What it holds is "
                     "used as it is; nothing has been added to the file."},
        LackingStore{"ReadOnlyFile",
                     {},
                     QFileDevice::ReadOwner,
                     kOwnerFolder,
                     "The local database %1 cannot be written (the file is read-only), so saved "
                     "connections are shown but none can be added, changed or deleted. What it holds is "
                     "used as it is; nothing has been added to the file."},
        LackingStore{"ReadOnlyFolder",
                     {},
                     kOwnerFile,
                     QFileDevice::ReadOwner | QFileDevice::ExeOwner,
                     "The local database %1 cannot be written (its folder %2 is read-only), so saved "
                     "connections are shown but none can be added, changed or deleted. What it holds is "
                     "used as it is; nothing has been added to the file."},
        LackingStore{"ReadOnlyFileAndFolder",
                     {},
                     QFileDevice::ReadOwner,
                     QFileDevice::ReadOwner | QFileDevice::ExeOwner,
                     "The local database %1 cannot be written (the file is read-only and its folder %2 is "
                     "read-only), so saved connections are shown but none can be added, changed or "
                     "deleted. What it holds is used as it is; nothing has been added to the file."}),
    [](const ::testing::TestParamInfo<LackingStore> &info) { return std::string(info.param.name); });

// A store from before profiles had a scheme (its DBProfile table lacks the columns scheme and
// alias) holds Deraz profiles: one marked for the start connects to its server, after the
// start's one warning on the store, without the quick-connect window; the file is left as
// it is.
TEST(Startup, AMarkedProfileOfAStoreWithoutSchemesConnectsAtStart)
{
    TestSupport::FreshLocalStore store;
    ASSERT_TRUE(store.hasSeed());
    ASSERT_TRUE(server().isRunning());
    server().flushAll();
    server().command({"SET", "greeting", "hi"});
    ASSERT_NO_FATAL_FAILURE(prepareLocalStore({markedProfile(QStringLiteral("earlier"), server().port())}));
    const QString path = appDBPath();
    ASSERT_NO_FATAL_FAILURE(runOnLocalStore({QStringLiteral("ALTER TABLE DBProfile DROP COLUMN alias"),
                                             QStringLiteral("ALTER TABLE DBProfile DROP COLUMN scheme")}));
    const QByteArray before = contentsOf(path);

    Started app;
    QString text;
    ASSERT_NO_FATAL_FAILURE(oneLocalStoreWarning(app, &text));
    EXPECT_TRUE(text.contains(QStringLiteral("so no connection can be saved"))) << text.toStdString();
    auto *model = app.keys()->dataDelegate();
    ASSERT_TRUE(waitFor([&] { return model->rowCount() == 1; }, 20000)) << "the marked profile connected";
    EXPECT_EQ(model->rowCount(model->index(0, 0)), 16) << "the server's databases are shown";
    ASSERT_TRUE(TestSupport::waitForPostedEvents());
    EXPECT_EQ(openAlerts().size(), 1) << "nothing but the warning on the store";
    EXPECT_FALSE(app.keys()->derazConnnectionWindowController()->isWindowLoaded())
        << "no quick connect when a profile connects by itself";
    TestSupport::closeAlerts();
    DataBaseBO::sharedInstance().closeDataBase();
    EXPECT_EQ(contentsOf(path), before) << "the file was changed";
    server().flushAll();
}

// The warning on a store that lacks several things says each once, in one text that
// names the file: why it cannot be written (a read-only file system says all), the
// columns, the rows and the tables it lacks with what fails without each.
TEST(Startup, TheWarningOnALackingStoreSaysEachThingItLacks)
{
    Kestrune::registerAllClasses();
    using ReadOnly = XXXDBManager::ReadOnly;
    const QString path = QDir::toNativeSeparators(appDBPath());
    XXXDBManager::Shortfall everything;
    everything.readOnly = ReadOnly::FileSystem | ReadOnly::File;
    everything.folder = QStringLiteral("/mnt/cd");
    everything.missingColumns = {{QStringLiteral("DBProfile"), {QStringLiteral("alias")}},
                                 {QStringLiteral("XXXAppVersion"), {QStringLiteral("history")}}};
    everything.tablesWithoutRows = {QStringLiteral("DerazCommand"), QStringLiteral("Later")};
    everything.missingTables = {QStringLiteral("Gone")};
    XXXDBManager::Shortfall aColumn;
    aColumn.missingColumns = {{QStringLiteral("DBProfile"), {QStringLiteral("alias")}}};
    const struct
    {
        const char *name;
        XXXDBManager::Shortfall shortfall;
        const char *said; // %1 the file
    } cases[] = {
        {"everything", everything,
         "The local database %1 cannot be written (it is on a read-only file system), so saved connections "
         "are shown but none can be added, changed or deleted. The local database %1 lacks the "
         "application’s columns DBProfile.alias, XXXAppVersion.history, so no connection can be saved; what "
         "reads or writes those columns of XXXAppVersion will fail. The local database %1 holds none of the "
         "rows the application ships in its tables DerazCommand, Later, so the console’s command help will "
         "find no commands; what reads Later will find nothing. The local database %1 lacks the "
         "application’s table Gone, so what needs Gone will fail. What it holds is used as it is; nothing "
         "has been added to the file."},
        {"a column", aColumn,
         "The local database %1 lacks the application’s column DBProfile.alias, so no connection can be "
         "saved. What it holds is used as it is; nothing has been added to the file."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Kestrune::localStoreShortfallText(c.shortfall).toStdString(),
                  QString::fromUtf8(c.said).arg(path).toStdString());
    }
}

#include "StartupTest.moc"
