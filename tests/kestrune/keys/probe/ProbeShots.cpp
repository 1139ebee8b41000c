// Shoots the probe tabs inside the main window for a look by eye (not a test):
//   HOME=<scratch> xvfb-run -a -s '-screen 0 1280x800x24' kestrune_probe_shots <folder> <port>
// with keys already on the server at 127.0.0.1:<port>. Connects as the application does,
// selects DB0 in the key tree and writes probe-browse.png (the key browser's first page),
// probe-query.png (the query "user:*" run, its second page), probe-query-refused.png (the
// whole screen once the server refused "Remove all" of that query: its alert, the reason
// under the query, the rows kept; the server's default user may read every key but
// remove none meanwhile, and gets every key back right after), probe-query-refused-log.png
// (the window once that alert is closed), probe-query-failed.png (a query the server
// refused: its reason in the log, no rows), probe-query-other-db.png
// (DB1 chosen in the key tree: the query's table, pages and log emptied),
// probe-query-being-chosen.png (DB2 chosen while its server holds every command, then Run:
// the log says the choice waits for its server), probe-browse-reread.png (DB0 shown, the
// key tree's reload while the server holds every command, then a double click on a row:
// the whole screen with the alert that says DB0 is being read again), and, for the
// probe screens behind a segmented control in a window of their own,
// probe-segmented-browse.png and probe-segmented-console.png.
#include <kestrune/chrome/hud/HUDSegmentedCell.h>
#include <kestrune/data/records/DBProfile.h>
#include <kestrune/data/state/DataBaseBO.h>
#include <kestrune/keys/probe/DerazDetailViewController.h>
#include <kestrune/keys/probe/DerazKeysBrowseViewController.h>
#include <kestrune/keys/probe/DerazKeysQueryViewController.h>
#include <kestrune/keys/probe/DerazProbeViewController.h>
#include <kestrune/shell/AppDelegate.h>
#include <kestrune/shell/DerazViewController.h>
#include <kestrune/shell/KSTMainWindow.h>
#include <kestrune/shell/Startup.h>
#include <kestrune/tree/DerazKeysViewController.h>
#include <kestrune/tree/DerazKeysViewDataDelegate.h>

#include <pavisade/toolbar/XXXButtonToolBar.h>

#include "../../AppShots.h"

#include <hiredis/hiredis.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <folder> <port>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    auto profile = AppShots::startApplication(app, argv[2]);
    AppShots::ConnectedMainWindow shell;
    if (!shell.open(profile))
        return 1;
    KSTMainWindow &window = shell.window;
    DerazViewController *root = shell.root;
    shell.select(shell.db0);
    DerazProbeViewController *probe = root->derazProbeViewController();
    if (!probe) {
        std::fprintf(stderr, "no probe container\n");
        return 1;
    }
    auto *browser = probe->derazKeysBrowseViewController();
    (void)QTest::qWaitFor([&] { return browser->dataDelegate()->itemCount() > 0; }, 10000);
    QTest::qWait(400);
    window.grab().save(folder.filePath(QStringLiteral("probe-browse.png")));

    probe->tabView()->setCurrentIndex(1);
    auto *query = probe->derazKeysQueryViewController();
    query->queryTextView()->setPlainText(QStringLiteral("user:*"));
    query->runButton()->click();
    (void)QTest::qWaitFor([&] { return query->dataDelegate()->itemCount() > 0; }, 10000);
    for (QAbstractButton *b : query->toolBarView()->findChildren<QAbstractButton *>()) {
        if (b->property("tag").toLongLong() == 11)
            b->click();
    }
    QTest::qWait(600);
    window.grab().save(folder.filePath(QStringLiteral("probe-query.png")));

    const int port = QString::fromLocal8Bit(argv[2]).toInt();
    const auto keysOfDefaultUser = [port](const char *command) {
        redisContext *c = redisConnect("127.0.0.1", port);
        if (c && !c->err)
            freeReplyObject(redisCommand(c, command));
        redisFree(c);
    };
    keysOfDefaultUser("ACL SETUSER default resetkeys %%R~*");
    for (QAbstractButton *b : query->toolBarView()->findChildren<QAbstractButton *>()) {
        if (b->property("tag").toLongLong() == 7)
            b->click();
    }
    const auto openAlert = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                return box;
        return static_cast<QMessageBox *>(nullptr);
    };
    if (QMessageBox *question = openAlert()) {
        for (QAbstractButton *button : question->buttons())
            if (question->buttonRole(button) == QMessageBox::AcceptRole)
                button->click();
    }
    (void)QTest::qWaitFor([&] { return openAlert() != nullptr; }, 20000);
    AppShots::shootScreen(folder, QStringLiteral("probe-query-refused.png"));
    keysOfDefaultUser("ACL SETUSER default resetkeys ~*");
    if (QMessageBox *alert = openAlert())
        alert->done(0);
    QTest::qWait(400);
    window.grab().save(folder.filePath(QStringLiteral("probe-query-refused-log.png")));

    query->queryTextView()->setPlainText(QStringLiteral("keys user:* extra"));
    query->runButton()->click();
    (void)QTest::qWaitFor([&] { return query->dataDelegate()->itemCount() == 0; }, 10000);
    QTest::qWait(400);
    window.grab().save(folder.filePath(QStringLiteral("probe-query-failed.png")));

    auto *model = shell.keys->dataDelegate();
    shell.select(model->index(1, 0, model->index(0, 0)));
    (void)QTest::qWaitFor([&] { return query->dataDelegate()->itemCount() == 0; }, 10000);
    QTest::qWait(600);
    window.grab().save(folder.filePath(QStringLiteral("probe-query-other-db.png")));

    // DB2 chosen while the server holds every command: the choice waits for its SELECT,
    // and Run then says so in the log.
    keysOfDefaultUser("CLIENT PAUSE 3000 ALL");
    shell.select(model->index(2, 0, model->index(0, 0)));
    QTest::qWait(300);
    query->queryTextView()->setPlainText(QStringLiteral("user:*"));
    query->runButton()->click();
    QTest::qWait(400);
    window.grab().save(folder.filePath(QStringLiteral("probe-query-being-chosen.png")));
    QTest::qWait(3000);

    // DB0 shown in the browser, then the key tree's reload while the server holds every
    // command: a double click on a row says that DB0 is being read again.
    probe->tabView()->setCurrentIndex(0);
    shell.select(shell.db0);
    (void)QTest::qWaitFor([&] { return browser->dataDelegate()->itemCount() > 0; }, 10000);
    QTest::qWait(400);
    keysOfDefaultUser("CLIENT PAUSE 3000 ALL");
    for (QAbstractButton *b : shell.keys->toolBarView()->findChildren<QAbstractButton *>()) {
        if (b->property("tag").toLongLong() == 8)
            b->click();
    }
    QTest::qWait(300);
    browser->tableView()->selectRow(0);
    emit browser->tableView()->doubleClicked(browser->dataDelegate()->index(0, 0));
    (void)QTest::qWaitFor([&] { return openAlert() != nullptr; }, 5000);
    QTest::qWait(400);
    AppShots::shootScreen(folder, QStringLiteral("probe-browse-reread.png"));
    if (QMessageBox *alert = openAlert())
        alert->done(0);
    QTest::qWait(3000);

    DerazDetailViewController *detail = root->derazDetailViewController();
    if (!detail) {
        std::fprintf(stderr, "no segmented container\n");
        return 1;
    }
    detail->setParent(nullptr);
    detail->view();
    detail->resize(1000, 640);
    detail->show();
    auto *detailBrowser = detail->derazKeysBrowseViewController();
    detailBrowser->refreshChosenDatabase();
    (void)QTest::qWaitFor([&] { return detailBrowser->dataDelegate()->itemCount() > 0; }, 10000);
    QTest::qWait(400);
    detail->grab().save(folder.filePath(QStringLiteral("probe-segmented-browse.png")));
    detail->segmentedControl()->setSelectedSegment(2);
    QTest::qWait(600);
    detail->grab().save(folder.filePath(QStringLiteral("probe-segmented-console.png")));
    delete detail;
    return 0;
}
