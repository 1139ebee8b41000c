// Shoots the main window at its default size (1000 x 600) for a look by eye (not a test):
//   HOME=<scratch> xvfb-run -a -s '-screen 0 1280x800x24' kestrune_screens_shots <folder> <port>
// with keys already in DB0 of the server at 127.0.0.1:<port> (a large string, a key that
// expires, a key named with emoji). Writes screens-browse.png (the key browser, with the
// message of an import that found nothing), screens-command.png (the
// command reference), screens-console.png (a pasted line of a megabyte, sent, and the
// same megabyte read back), screens-refused-update.png (the whole screen after the update
// sheet of the list "shots:queue", opened from its browser row at three elements, saved
// an edit while a fourth had been pushed meanwhile: the warning over the sheet that now
// shows four elements, and the browser row behind it read again, Size 4).
#include <kestrune/data/deraz/DerazDatabase.h>
#include <kestrune/data/records/DerazKV.h>
#include <kestrune/data/records/DerazType.h>
#include <kestrune/data/state/SimpleDBStateManager.h>
#include <kestrune/data/state/SimpleDBViewState.h>
#include <kestrune/exchange/KeyBrowserExchange.h>
#include <kestrune/keys/console/DerazConsoleTextView.h>
#include <kestrune/keys/console/DerazConsoleViewController.h>
#include <kestrune/keys/probe/DerazKeysBrowseViewController.h>
#include <kestrune/keys/probe/DerazProbeViewController.h>
#include <kestrune/keys/sheets/DerazKVDataDelegate.h>
#include <kestrune/keys/sheets/DerazKeyEditorViewController.h>
#include <kestrune/keys/sheets/DerazUpdatePanel.h>

#include "../../AppShots.h"

#include <QtCore/QDir>
#include <QtGui/QClipboard>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTabWidget>

#include <cstdio>

namespace {

void shoot(QWidget &window, const QDir &folder, const QString &name)
{
    QTest::qWait(500);
    const bool ok = window.grab().save(folder.filePath(name));
    std::fprintf(stderr, "%s %s\n", qPrintable(folder.filePath(name)), ok ? "written" : "FAILED");
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    AppShots::ConnectedMainWindow shell;
    QDir folder;
    DerazProbeViewController *probe = AppShots::openProbe(app, argc, argv, shell, &folder);
    if (!probe)
        return 1;
    auto *browser = probe->derazKeysBrowseViewController();
    // The message an import of a file without commands leaves.
    emit browser->exchange()->exchangeMessageChanged(
        QStringLiteral("an-empty-file-of-commands.txt holds no commands: nothing was imported"),
        SimpleDBStateManager::sharedInstance().currentDatabase());
    shoot(shell.window, folder, QStringLiteral("screens-browse.png"));

    probe->tabView()->setCurrentIndex(3);
    shoot(shell.window, folder, QStringLiteral("screens-command.png"));

    probe->tabView()->setCurrentIndex(2);
    QTest::qWait(300);
    auto *console = probe->derazConsoleViewController();
    QPlainTextEdit *text = console->textView();
    text->moveCursor(QTextCursor::End);
    QGuiApplication::clipboard()->setText(QStringLiteral("set pasted ") + QString(1 << 20, QLatin1Char('p')));
    text->paste();
    QTest::keyClick(text, Qt::Key_Return);
    (void)QTest::qWaitFor([&] { return !console->isRunning(); }, 20000);
    // Typed into the console itself: without a window manager no window is active, and
    // there is no focus widget to type into.
    QTest::keyClicks(text, QStringLiteral("strlen pasted"));
    QTest::keyClick(text, Qt::Key_Return);
    (void)QTest::qWaitFor([&] { return !console->isRunning(); }, 20000);
    QTest::keyClicks(text, QStringLiteral("get pasted"));
    QTest::keyClick(text, Qt::Key_Return);
    (void)QTest::qWaitFor([&] { return !console->isRunning(); }, 20000);
    shoot(shell.window, folder, QStringLiteral("screens-console.png"));

    // A save refused because the key changed meanwhile. The application's own connection
    // stands in for the other client: it writes past the sheet, which holds the key as
    // the browser row showed it.
    probe->tabView()->setCurrentIndex(0);
    const std::shared_ptr<DerazDatabase> db = SimpleDBStateManager::sharedInstance().currentDatabase();
    const auto push = [&](const QByteArrayList &elements) {
        DerazListKV list;
        list.setKey(QByteArrayLiteral("shots:queue"));
        list.setValues(elements);
        bool pushed = false;
        db->saveKVs({QVariant::fromValue(list)}, DerazKeyTypeList, -1,
                    [&](const WriteOutcome &) { pushed = true; });
        (void)QTest::qWaitFor([&] { return pushed; }, 20000);
    };
    push({"job1", "job2", "job3"});
    // Told as a sheet tells a saved key: the tree reads the key lists again, and the
    // browser its page.
    SimpleDBStateManager::sharedInstance().dbViewState()->dataStoreDerazKVChanged(QVariantList());
    int row = -1;
    (void)QTest::qWaitFor(
        [&] {
            for (int r = 0; r < browser->dataDelegate()->itemCount(); ++r)
                if (const auto unit = browser->dataDelegate()->unitOfRow(r);
                    unit && unit->key() == "shots:queue")
                    row = r;
            return row >= 0;
        },
        20000);
    browser->tableView()->selectRow(row);
    browser->doubleClickRow();
    DerazUpdatePanel *sheet = shell.keys->derazUpdatePanel();
    (void)QTest::qWaitFor([&] { return sheet->isVisible(); }, 20000);
    push({"job4"});
    auto *editor = sheet->currentViewController()->dataDelegate();
    for (int column = 0; column < editor->columnCount(); ++column)
        if (editor->columnIdentifier(column) == u"value")
            editor->setData(editor->index(0, column), QStringLiteral("job1, edited"), Qt::EditRole);
    sheet->ok();
    (void)QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 20000);
    (void)QTest::qWaitFor(
        [&] {
            const auto unit = browser->dataDelegate()->unitOfRow(row);
            return unit && unit->key() == "shots:queue" && unit->size() == 4;
        },
        5000);
    AppShots::shootScreen(folder, QStringLiteral("screens-refused-update.png"));
    return 0;
}
