// Shoots the alerts of the main window for a look by eye (not a test):
//   HOME=<scratch> xvfb-run -a -s '-screen 0 1280x800x24'
//       sh -c 'openbox & sleep 1; kestrune_alert_shots <folder> <port> <secured-port>'
// with keys "user:*" in DB0 of the server at 127.0.0.1:<port> and a server asking for a
// password at 127.0.0.1:<secured-port>. A window manager matters here: alerts are windows
// of their own, and which window is active is its call. Writes, each of the whole screen:
//   alert-wrongpass-at-start.png the alert of a profile connected at start whose
//                            password the server refuses
//   main-active.png          the connected main window after that alert
//   alert-connect-failed.png the alert of a connection to a port nobody listens on
//   alert-wrongpass.png      the alert of a profile whose password the server refuses
//   alert-query-remove.png   the question of "Remove all" after the query "user:*"
//   main-after-sheet.png     the main window alone after that question was cancelled
//   alert-home.png           the Home button where no program opens web pages
//   alert-quick-port.png     the quick-connect window refusing port 72836
//   alert-profile-port.png   the connection manager's form refusing port 72836
//   alert-server-stopped.png a database chosen of a second server stopped since it was
//                            connected (a throwaway redis-server the program starts):
//                            the alert says its connection was closed
//   connection-closed.png    the tree reloaded after that: the stopped server's row is
//                            gone and nothing is told again
//   tree-not-read.png        a server of four databases (another throwaway one): DB4 to
//                            DB15 show as not read
//   alert-select-refused.png DB5 of it chosen: the server's refusal, naming it
//   alert-select-denied.png  DB0 chosen of a server whose user may not run SELECT
//   main-lights-hover.png    the same with the pointer over its traffic lights
//   main-inactive.png        the same behind another window of the application
// and prints the geometry of every alert and of the main window, and which window the
// window manager names active, to the standard error.
#include <kestrune/AppNotifications.h>
#include <kestrune/keys/probe/DerazKeysQueryViewController.h>
#include <kestrune/keys/probe/DerazProbeViewController.h>
#include <kestrune/profiles/DBProfileAdminViewController.h>
#include <kestrune/profiles/DBProfileAdminWindowController.h>
#include <kestrune/profiles/DBProfileDetailViewController.h>
#include <kestrune/profiles/DBProfileListViewController.h>
#include <kestrune/tree/DerazConnnectionWindowController.h>
#include <kestrune/tree/DerazKeysViewController.h>

#include <pavisade/toolbar/XXXButtonToolBar.h>

#include <bastwick/platform/NotificationCenter.h>

#include "../AppShots.h"

#include <QtCore/QProcess>
#include <QtGui/QCursor>
#include <QtGui/QScreen>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

QMessageBox *openAlert()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// The window the window manager names active, as xprop prints it.
QString managerActiveWindow()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    xprop.waitForFinished(5000);
    return QString::fromLocal8Bit(xprop.readAllStandardOutput()).trimmed();
}

void report(const QWidget &window)
{
    const QRect frame = window.frameGeometry();
    std::fprintf(stderr, "  main window frame %d,%d %dx%d, client at %d,%d, id 0x%llx, Qt active %d\n",
                 frame.x(), frame.y(), frame.width(), frame.height(), window.geometry().x(),
                 window.geometry().y(), static_cast<unsigned long long>(window.winId()),
                 window.isActiveWindow() ? 1 : 0);
    if (QMessageBox *box = openAlert()) {
        const QRect g = box->geometry();
        std::fprintf(stderr, "  alert at %d,%d %dx%d, parent %s, modality %d, id 0x%llx, Qt active %d\n",
                     g.x(), g.y(), g.width(), g.height(),
                     box->parentWidget() == &window ? "main window" : "other", int(box->windowModality()),
                     static_cast<unsigned long long>(box->winId()), box->isActiveWindow() ? 1 : 0);
        std::fprintf(stderr, "  alert texts: \"%s\" / \"%s\"\n", qPrintable(box->text()),
                     qPrintable(box->informativeText()));
    }
    std::fprintf(stderr, "  window manager: %s\n", qPrintable(managerActiveWindow()));
}

// The whole screen, so windows of their own (alerts) are in the picture too.
void shoot(const QDir &folder, const QString &name, const QWidget &window)
{
    QTest::qWait(500);
    const bool ok = QGuiApplication::primaryScreen()->grabWindow(0).save(folder.filePath(name));
    std::fprintf(stderr, "%s %s\n", qPrintable(folder.filePath(name)), ok ? "written" : "FAILED");
    report(window);
}

void pressAlertButton(QMessageBox::ButtonRole role)
{
    if (QMessageBox *box = openAlert()) {
        for (QAbstractButton *button : box->buttons()) {
            if (box->buttonRole(button) == role) {
                button->click();
                return;
            }
        }
    }
}

int unusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <folder> <port> <secured-port>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    auto profile = AppShots::startApplication(app, argv[2]);
    const int securedPort = QString::fromLocal8Bit(argv[3]).toInt();
    const auto otherProfile = [](int port, const QString &password) {
        auto other = std::make_shared<DBProfile>();
        other->setName(QStringLiteral("other"));
        other->setScheme(kDerazURLScheme);
        other->setHost(QStringLiteral("127.0.0.1"));
        other->setPort(port);
        other->setPassword(password);
        return other;
    };
    // A second profile connects at start too, with a password the server refuses.
    auto refused = otherProfile(securedPort, QStringLiteral("not-the-password"));
    refused->setAutoLogin(true);
    refused->save();
    AppShots::ConnectedMainWindow shell;
    if (!shell.open(profile))
        return 1;
    KSTMainWindow &window = shell.window;
    (void)QTest::qWaitFor([] { return openAlert() != nullptr; }, 20000);
    shoot(folder, QStringLiteral("alert-wrongpass-at-start.png"), window);
    pressAlertButton(QMessageBox::AcceptRole);
    shell.select(shell.db0);
    shoot(folder, QStringLiteral("main-active.png"), window);

    const auto connectTo = [&](int port, const QString &password) {
        auto other = otherProfile(port, password);
        other->urlFormat();
        Bastwick::NotificationCenter::defaultCenter().post(kDBProfileRequestConnectMsg,
                                                           QVariant::fromValue(other));
        (void)QTest::qWaitFor([] { return openAlert() != nullptr; }, 20000);
    };

    connectTo(unusedPort(), QString());
    shoot(folder, QStringLiteral("alert-connect-failed.png"), window);
    pressAlertButton(QMessageBox::AcceptRole);

    connectTo(securedPort, QStringLiteral("not-the-password"));
    shoot(folder, QStringLiteral("alert-wrongpass.png"), window);
    pressAlertButton(QMessageBox::AcceptRole);

    auto *probe = shell.root->derazProbeViewController();
    probe->tabView()->setCurrentIndex(1);
    auto *query = probe->derazKeysQueryViewController();
    query->queryTextView()->setPlainText(QStringLiteral("user:*"));
    query->runButton()->click();
    (void)QTest::qWaitFor([&] { return query->dataDelegate()->itemCount() > 0; }, 10000);
    for (QAbstractButton *b : query->toolBarView()->findChildren<QAbstractButton *>()) {
        if (b->property("tag").toLongLong() == 7)
            b->click();
    }
    (void)QTest::qWaitFor([] { return openAlert() != nullptr; }, 10000);
    shoot(folder, QStringLiteral("alert-query-remove.png"), window);
    pressAlertButton(QMessageBox::RejectRole);

    shoot(folder, QStringLiteral("main-after-sheet.png"), window);

    Bastwick::NotificationCenter::defaultCenter().post(kHomeMsg);
    (void)QTest::qWaitFor([] { return openAlert() != nullptr; }, 10000);
    shoot(folder, QStringLiteral("alert-home.png"), window);
    pressAlertButton(QMessageBox::AcceptRole);

    // A port no server can listen on, typed in both connection forms.
    DerazConnnectionWindowController *quick = shell.keys->derazConnnectionWindowController();
    quick->showWindow();
    (void)QTest::qWaitFor([&] { return quick->isWindowLoaded() && quick->window()->isVisible(); }, 10000);
    quick->portTextFld()->setText(QStringLiteral("72836"));
    quick->connectionAction();
    (void)QTest::qWaitFor([] { return openAlert() != nullptr; }, 10000);
    shoot(folder, QStringLiteral("alert-quick-port.png"), window);
    pressAlertButton(QMessageBox::AcceptRole);
    quick->cancelAction();

    DBProfileAdminWindowController *manager = shell.delegate.profileAdminWindowController();
    QSignalSpy fetched(manager->profileAdminViewController()->dBProfileListViewController(),
                       &DBProfileListViewController::profilesFetched);
    manager->showWindow();
    DBProfileDetailViewController *form =
        manager->profileAdminViewController()->dBProfileDetailViewController();
    (void)(fetched.count() > 0 || fetched.wait(10000)); // the list shows its first profile
    form->portTextFld()->setText(QStringLiteral("72836"));
    form->connectionBtn()->click();
    (void)QTest::qWaitFor([] { return openAlert() != nullptr; }, 10000);
    shoot(folder, QStringLiteral("alert-profile-port.png"), window);
    pressAlertButton(QMessageBox::AcceptRole);
    manager->window()->close();

    // Throwaway servers, stopped when the program ends.
    std::vector<std::unique_ptr<QProcess>> servers;
    const auto startServer = [&](const QStringList &extra) {
        const int port = unusedPort();
        auto &server = servers.emplace_back(std::make_unique<QProcess>());
        server->start(QStringLiteral("redis-server"),
                      QStringList{QStringLiteral("--port"), QString::number(port), QStringLiteral("--save"),
                                  QString(), QStringLiteral("--appendonly"), QStringLiteral("no")} +
                          extra);
        (void)QTest::qWaitFor(
            [&] {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, quint16(port));
                return probe.waitForConnected(200);
            },
            10000);
        return port;
    };

    // A second server connected beside the first, then stopped: choosing one of its
    // databases, then reloading the tree.
    const int stoppingPort = startServer({});
    QProcess &stopping = *servers.back();
    auto second = otherProfile(stoppingPort, QString());
    second->urlFormat();
    Bastwick::NotificationCenter::defaultCenter().post(kDBProfileRequestConnectMsg,
                                                       QVariant::fromValue(second));
    auto *tree = shell.keys->dataDelegate();
    (void)QTest::qWaitFor([&] { return tree->rowCount() == 2; }, 20000);
    stopping.terminate();
    stopping.waitForFinished(10000);
    shell.select(tree->index(0, 0, tree->index(1, 0)));
    (void)QTest::qWaitFor([] { return openAlert() != nullptr; }, 20000);
    shoot(folder, QStringLiteral("alert-server-stopped.png"), window);
    pressAlertButton(QMessageBox::AcceptRole);
    for (QAbstractButton *b : shell.keys->findChildren<QAbstractButton *>()) {
        if (b->property("tag").toLongLong() == 8 && b->window() == &window)
            b->click();
    }
    (void)QTest::qWaitFor([&] { return tree->connectsInFlight() == 0; }, 20000);
    shoot(folder, QStringLiteral("connection-closed.png"), window);

    // Databases a server refused to select: one of four databases, then one whose user
    // may not run SELECT. Each connection's row is the second; the key browser, which
    // reads the chosen database, is in front.
    probe->tabView()->setCurrentIndex(0);
    const auto connectAndChoose = [&](int port, int db, const QString &treeShot, const QString &alertShot) {
        auto refusing = otherProfile(port, QString());
        refusing->urlFormat();
        Bastwick::NotificationCenter::defaultCenter().post(kDBProfileRequestConnectMsg,
                                                           QVariant::fromValue(refusing));
        (void)QTest::qWaitFor([&] { return tree->rowCount() == 2; }, 20000);
        shell.keys->derazKeysView()->collapse(tree->index(0, 0));
        shell.keys->derazKeysView()->expand(tree->index(1, 0));
        if (!treeShot.isEmpty())
            shoot(folder, treeShot, window);
        shell.select(tree->index(db, 0, tree->index(1, 0)));
        (void)QTest::qWaitFor([] { return openAlert() != nullptr; }, 20000);
        shoot(folder, alertShot, window);
        pressAlertButton(QMessageBox::AcceptRole);
        if (openAlert())
            std::fprintf(stderr, "  another alert after it: \"%s\"\n",
                         qPrintable(openAlert()->informativeText()));
        shell.select(tree->index(1, 0));
        shell.keys->closeConnection();
        pressAlertButton(QMessageBox::AcceptRole);
        (void)QTest::qWaitFor([&] { return tree->rowCount() == 1; }, 20000);
        shell.keys->derazKeysView()->expand(tree->index(0, 0));
    };
    connectAndChoose(startServer({QStringLiteral("--databases"), QStringLiteral("4")}), 5,
                     QStringLiteral("tree-not-read.png"), QStringLiteral("alert-select-refused.png"));
    const int deniedPort = startServer({});
    QProcess::execute(QStringLiteral("redis-cli"),
                      {QStringLiteral("-p"), QString::number(deniedPort), QStringLiteral("ACL"),
                       QStringLiteral("SETUSER"), QStringLiteral("default"), QStringLiteral("-select")});
    connectAndChoose(deniedPort, 0, QString(), QStringLiteral("alert-select-denied.png"));

    // The pointer over the lights, then another window of the application active.
    QCursor::setPos(window.mapToGlobal(QPoint(30, 18)));
    shoot(folder, QStringLiteral("main-lights-hover.png"), window);
    QCursor::setPos(window.mapToGlobal(QPoint(500, 400)));
    QWidget other;
    other.setWindowTitle(QStringLiteral("Another window"));
    other.setGeometry(700, 450, 400, 250);
    other.show();
    other.activateWindow();
    (void)QTest::qWaitForWindowActive(&other);
    shoot(folder, QStringLiteral("main-inactive.png"), window);
    return 0;
}
