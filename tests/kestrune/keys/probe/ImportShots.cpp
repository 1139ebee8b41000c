// Shoots the command-file import of the key browser for a look by eye (not a test):
//   HOME=<scratch> xvfb-run -a -s '-screen 0 1280x800x24' kestrune_import_shots <folder> <port>
// with keys already on the server at 127.0.0.1:<port> and a window manager running.
// Writes import-one-command.png (the message line after a file of one command),
// browser-failed-read.png (DB1 chosen in the key tree while the server refuses the page
// read: no row of DB0 stays, the pager says 0/0 and the alert says why; the server's
// default user is given back every command right after), import-running.png (the
// progress panel with its Cancel while an import runs, held after its commands were
// counted), import-cancelled.png (the message once the import was cancelled),
// import-close-question.png (the question a close of the window asks while an import
// runs) and import-partly-applied.png (the message once a file's line failed while the
// others were applied).
#include <kestrune/data/deraz/DerazDatabase.h>
#include <kestrune/exchange/KeyBrowserExchange.h>
#include <kestrune/keys/probe/DerazKeysBrowseViewController.h>
#include <kestrune/keys/probe/DerazProbeViewController.h>
#include <kestrune/shell/KSTMainWindow.h>

#include <pavisade/panels/XXXProgressIndicatorPanel.h>

#include "../../AppShots.h"

#include <hiredis/hiredis.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <atomic>

namespace {

QMessageBox *openAlert()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            return box;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            return box;
    return nullptr;
}

// The server's default user may (or may no longer) ask the type of a key.
void allowType(int port, bool allowed)
{
    redisContext *c = redisConnect("127.0.0.1", port);
    if (!c || c->err) {
        std::fprintf(stderr, "no server on %d\n", port);
        redisFree(c);
        return;
    }
    auto *reply = static_cast<redisReply *>(
        redisCommand(c, allowed ? "ACL SETUSER default +@all" : "ACL SETUSER default -type"));
    freeReplyObject(reply);
    redisFree(c);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QDir folder;
    AppShots::ConnectedMainWindow shell;
    DerazProbeViewController *probe = AppShots::openProbe(app, argc, argv, shell, &folder);
    if (!probe)
        return 1;
    auto *browser = probe->derazKeysBrowseViewController();

    QTemporaryDir scratch;
    const QString one = scratch.filePath(QStringLiteral("one.txt"));
    QFile oneFile(one);
    if (!oneFile.open(QIODevice::WriteOnly))
        return 1;
    oneFile.write("SET shot:one 1\n");
    oneFile.close();
    bool ended = false;
    QObject::connect(browser->exchange(), &KeyBrowserExchange::importEnded, &app, [&] { ended = true; });
    browser->exchange()->importDataFromFile(one);
    (void)QTest::qWaitFor([&] { return ended; }, 20000);
    // The key tree reads the key lists again after it; the browser shows DB0's first page.
    (void)QTest::qWaitFor([&] { return browser->dataDelegate()->itemCount() > 0; }, 20000);
    bool ok = AppShots::shootScreen(folder, QStringLiteral("import-one-command.png"));

    const int port = QString::fromLocal8Bit(argv[2]).toInt();
    allowType(port, false);
    auto *model = shell.keys->dataDelegate();
    shell.select(model->index(1, 0, model->index(0, 0)));
    (void)QTest::qWaitFor([&] { return openAlert() != nullptr; }, 20000);
    ok = AppShots::shootScreen(folder, QStringLiteral("browser-failed-read.png")) && ok;
    allowType(port, true);
    if (QMessageBox *alert = openAlert())
        alert->done(0);

    const QString path = scratch.filePath(QStringLiteral("keys.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    for (int i = 0; i < 50000; ++i)
        file.write("SET shot:" + QByteArray::number(i) + " v\n");
    file.close();

    // The import waits after counting its commands until it is let go.
    std::atomic_bool reached = false;
    std::atomic_bool go = false;
    DerazDatabase::setImportBetweenPassesHook([&](const QString &) {
        reached = true;
        while (!go)
            QThread::yieldCurrentThread();
        reached = false;
    });

    browser->exchange()->importDataFromFile(path);
    (void)QTest::qWaitFor([&] { return reached.load(); }, 20000);
    ok = AppShots::shootScreen(folder, QStringLiteral("import-running.png")) && ok;

    // A close of the window asks first.
    shell.window.close();
    (void)QTest::qWaitFor([&] { return openAlert() != nullptr; }, 5000);
    ok = AppShots::shootScreen(folder, QStringLiteral("import-close-question.png")) && ok;
    if (QMessageBox *question = openAlert()) {
        for (QAbstractButton *b : question->buttons())
            if (b->text() == QLatin1String("Keep Importing"))
                b->click();
    }

    browser->progressIndicatorPanel()->cancelButton()->click();
    go = true;
    (void)QTest::qWaitFor([&] { return openAlert() != nullptr; }, 20000);
    ok = AppShots::shootScreen(folder, QStringLiteral("import-cancelled.png")) && ok;
    DerazDatabase::setImportBetweenPassesHook({});
    if (QMessageBox *cancelled = openAlert())
        cancelled->accept();
    (void)QTest::qWaitFor([&] { return openAlert() == nullptr; }, 5000);

    // A file whose third line fails when the transaction runs: the others are applied.
    const QString partly = scratch.filePath(QStringLiteral("partly.txt"));
    QFile partlyFile(partly);
    if (!partlyFile.open(QIODevice::WriteOnly))
        return 1;
    partlyFile.write("SET shot:text abc\nRPUSH shot:queue job1\nINCR shot:text\nRPUSH shot:queue job2\n");
    partlyFile.close();
    browser->exchange()->importDataFromFile(partly);
    (void)QTest::qWaitFor([&] { return openAlert() != nullptr; }, 20000);
    ok = AppShots::shootScreen(folder, QStringLiteral("import-partly-applied.png")) && ok;
    return ok ? 0 : 1;
}
