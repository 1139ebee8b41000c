// Shoots the add and update sheets for a look by eye, and times the opening of large
// keys (not a test):
//   xvfb-run -a -s '-screen 0 1280x800x24' kestrune_key_sheet_shots <folder>
// The sheets save into DB0 of a throwaway redis-server (on PATH), which their line beside
// the buttons names; add-rereading.png is the add sheet begun while that server's
// databases are being read again (its line says it saves into DB0 once they are read), and
// add-reread.png the same sheet once they are; add-reread-failed.png the sheet begun during a
// reread whose connection was closed before it ended (its line says it saves nothing). It also writes
// add-string.png, add-hash.png, add-reopened.png (the add sheet begun again after Cancel, showing what was
// typed), update-list.png, update-hash-list-segment.png (a hash's sheet after the list's, its List segment
// chosen), update-set.png, update-zset.png, update-hash-100k.png, update-long-name.png (a hash named with
// 100,000 characters: the key field bounded and read-only), update-refused-cell.png (the whole screen after a
// try to edit a 20 MiB string in its cell: the tooltip that says why), add-refused-ttl.png (the whole screen
// after OK with "3OO" as the time to live: the warning that quotes it), add-string-no-key.png (OK on string
// rows without a key), add-untouched-ok.png (the whole screen after OK on an add sheet of blank rows only:
// the sheet has ended, with no warning), add-ttl-without-key.png (the whole screen after
// OK on the hash editor with only a time to live typed: the warning that the key has no
// name),
// update-refused-ttl-cell.png (a string row's TTL cell given "abc"),
// update-broken-quoted-cell.png (the whole screen after Return in a hash value shown as
// "line1\tline2" with a character typed between the backslash and its letter: the
// cell's editor still open with it, and the warning that says what does not read) and
// update-broken-quoted-cell-kept.png (the sheet once the warning is closed: the editor
// still holds what was typed), update-refused-ok.png (the whole screen after a mouse click
// on OK with "a\Mtb" typed in a hash value: the warning), update-refused-cancel-held.png
// (the whole screen once the warning is closed and the mouse is held down on Cancel: no
// warning) and update-refused-cancelled.png (after its release: the sheet has ended, with
// no warning), update-opening-quote-deleted.png (the whole screen after
// Return in a hash value that is the text "a\tb" with its quotes, shown quoted, whose
// opening quote was deleted: the warning) and update-opening-quote-deleted-kept.png (the
// sheet once the warning is closed and "typed" was typed: it went into the editor),
// list-twin.png and list-twin-cleared.png (the
// second list editor on its own, filled, then emptied), and prints how long the update
// sheet takes to open and paint a 5 MB string and a hash of 100,000 fields. Like the key
// tree, it makes each sheet once and begins it again for every opening.
#include <kestrune/data/model/DBStore.h>
#include <kestrune/data/records/DBProfile.h>
#include <kestrune/data/records/DerazUnit.h>
#include <kestrune/data/state/DataStoreBO.h>
#include <kestrune/data/state/SimpleDBStateManager.h>
#include <kestrune/data/state/SimpleDBViewState.h>
#include <kestrune/keys/sheets/DerazAddKeyPanel.h>
#include <kestrune/keys/sheets/DerazAddListViewController.h>
#include <kestrune/keys/sheets/DerazKVDataDelegate.h>
#include <kestrune/keys/sheets/DerazKeyEditorViewController.h>
#include <kestrune/keys/sheets/DerazUpdatePanel.h>
#include <kestrune/shell/Startup.h>

#include "../../ShotFolder.h"
#include "BenchServer.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>

#include <cstdio>

namespace {

void fill(DerazKeyEditorViewController *editor, const QList<QStringList> &rows)
{
    auto *model = editor->dataDelegate();
    for (const QStringList &cells : rows) {
        model->addNewData();
        const int row = int(model->itemCount()) - 1;
        for (int column = 0; column < cells.size(); ++column) {
            if (!cells.at(column).isNull())
                model->setData(model->index(row, column), cells.at(column), Qt::EditRole);
        }
    }
}

DerazUnit unit(const QByteArray &key, int type, qint64 ttl, const QByteArrayList &reply)
{
    DerazUnit u;
    u.setKey(key);
    u.setType(type);
    u.setTtl(ttl);
    switch (type) {
    case 0:
        u.updateStringValues(reply.value(0));
        break;
    case 1:
        u.updateHashValues(reply);
        break;
    case 2:
        u.updateListValues(reply);
        break;
    case 3:
        u.updateSetValues(reply);
        break;
    default:
        u.updateZSetValues(reply);
        break;
    }
    return u;
}

void shoot(QWidget *panel, const QDir &folder, const QString &name)
{
    QTest::qWait(150);
    panel->grab().save(folder.filePath(name));
}

// Saves the whole screen (an alert is a window of its own), then closes every alert.
void shootScreen(const QDir &folder, const QString &name)
{
    QTest::qWait(300);
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder.filePath(name));
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            box->done(0);
    }
    QApplication::processEvents();
}

// Begins the update sheet on the unit and answers the milliseconds until it has painted.
qint64 timeOpening(QMainWindow *window, const DerazUnit &u, DerazUpdatePanel *panel)
{
    QElapsedTimer timer;
    timer.start();
    panel->beginWithUnit(window, QVariant::fromValue(u));
    panel->repaint();
    QApplication::processEvents();
    return timer.elapsed();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const std::optional<QDir> shots = AppShots::shotFolder(argc, argv);
    if (!shots)
        return 2;
    const QDir &folder = *shots;
    QTemporaryDir serverDir;
    QProcess redis;
    const int port = KestruneBench::startServer(redis, serverDir.path());
    if (port == 0) {
        std::fprintf(stderr, "redis-server did not start\n");
        return 1;
    }
    Kestrune::configureApplication(app);
    Kestrune::registerAllClasses();
    auto profile = std::make_shared<DBProfile>();
    profile->setScheme(kDerazURLScheme);
    profile->setHost(QStringLiteral("127.0.0.1"));
    profile->setPort(port);
    profile->urlFormat();
    const std::shared_ptr<DBStore> store = DataStoreBO::sharedInstance().dbStoreWithDBProfile(profile);
    const auto readDatabases = [&] {
        bool read = false;
        store->fetchDatabasesWithCallback([&](const auto &, const auto &, const auto &) { read = true; });
        return KestruneBench::runUntil([&] { return read; }, 20000);
    };
    if (!store || !readDatabases()) {
        std::fprintf(stderr, "could not connect to the server\n");
        return 1;
    }
    const auto state = SimpleDBStateManager::sharedInstance().dbViewState();
    state->setCurrentNodeURL(DataStoreBO::dbNodeURLWithStore(*store, QStringLiteral("DB0")));

    QMainWindow window;
    window.resize(1000, 720);
    window.show();

    DerazAddKeyPanel addSheet;
    DerazAddKeyPanel *add = &addSheet;
    add->beginWithUnit(&window, {});
    fill(add->currentViewController(), {{"user:1", "Ada Lovelace", "-1"},
                                        {"\"bin\\xff\\xfe\"", "\"a\\x00b\\tc\\r\\n\"", "3600"},
                                        {"greeting", "caf\u00e9 \u2615", "-1"}});
    shoot(add, folder, "add-string.png");
    add->keyTypeSegments()->button(1)->click();
    add->currentViewController()->keyTextField()->setText("session:42");
    add->currentViewController()->ttlTextField()->setText("600");
    fill(add->currentViewController(), {{"name", "Grace"}, {"token", "\"\\x00\\x01\\xff\""}, {"empty", ""}});
    shoot(add, folder, "add-hash.png");
    add->cancel();
    QApplication::processEvents();
    add->beginWithUnit(&window, {});
    shoot(add, folder, "add-reopened.png");
    add->currentViewController()->ttlTextField()->setText("3OO");
    add->ok();
    shootScreen(folder, "add-refused-ttl.png");
    add->keyTypeSegments()->button(0)->click();
    add->currentViewController()->dataDelegate()->clearData();
    fill(add->currentViewController(), {{"", "a value without a key"}, {"  ", ""}});
    add->ok();
    shootScreen(folder, "add-string-no-key.png");
    add->currentViewController()->dataDelegate()->clearData();
    fill(add->currentViewController(), {{"", ""}, {"  ", " "}});
    add->ok();
    shootScreen(folder, "add-untouched-ok.png");
    add->beginWithUnit(&window, {});
    add->keyTypeSegments()->button(1)->click();
    add->currentViewController()->reset();
    add->currentViewController()->ttlTextField()->selectAll();
    QTest::keyClicks(add->currentViewController()->ttlTextField(), QStringLiteral("60"));
    add->ok();
    shootScreen(folder, "add-ttl-without-key.png");
    add->cancel();
    QApplication::processEvents();
    // Begun while the server's databases are read again, as a reload reads them.
    store->reload();
    add->beginWithUnit(&window, {});
    shoot(add, folder, "add-rereading.png");
    readDatabases();
    state->dataStoreConnectCompletion();
    KestruneBench::runUntil([&] { return add->database() != nullptr; }, 5000);
    shoot(add, folder, "add-reread.png");
    add->cancel();

    DerazUpdatePanel updateSheet;
    DerazUpdatePanel *panel = &updateSheet;
    timeOpening(&window, unit("queue", 2, -1, {"first", "", "  ", QByteArray("\xff\x00", 2), "first"}),
                panel);
    shoot(panel, folder, "update-list.png");
    panel->cancel();
    // A hash's sheet after the list's, with the List segment chosen: the list editor
    // comes up empty, holding nothing of the list shown before.
    timeOpening(&window, unit("session:7", 1, 300, {"user", "ada", "role", "admin"}), panel);
    panel->keyTypeSegments()->button(2)->click();
    shoot(panel, folder, "update-hash-list-segment.png");
    panel->cancel();
    timeOpening(&window, unit("tags", 3, 86400, {"red", "green", "blue"}), panel);
    shoot(panel, folder, "update-set.png");
    panel->cancel();
    timeOpening(&window,
                unit("scores", 4, -1, {"alice", "1700000000123", "bob", "0.1", "carol", "-inf", "", "2.5"}),
                panel);
    shoot(panel, folder, "update-zset.png");
    panel->cancel();

    const QByteArray big(5 * 1024 * 1024, 'x');
    const qint64 stringMs = timeOpening(&window, unit("big", 0, -1, {big}), panel);
    panel->cancel();
    QByteArrayList fields;
    for (int i = 0; i < 100000; ++i) {
        fields.append("field:" + QByteArray::number(i));
        fields.append("value " + QByteArray::number(i));
    }
    const qint64 hashMs = timeOpening(&window, unit("big-hash", 1, -1, fields), panel);
    QElapsedTimer scroll;
    scroll.start();
    panel->currentViewController()->tableView()->scrollToBottom();
    panel->repaint();
    QApplication::processEvents();
    const qint64 scrollMs = scroll.elapsed();
    shoot(panel, folder, "update-hash-100k.png");
    panel->cancel();
    QApplication::processEvents();

    timeOpening(&window, unit('L' + QByteArray(99999, 'l'), 1, -1, {"field", "value"}), panel);
    shoot(panel, folder, "update-long-name.png");
    panel->cancel();
    QApplication::processEvents();
    timeOpening(&window, unit("greeting", 0, 3600, {"hello"}), panel);
    panel->currentViewController()->dataDelegate()->setData(
        panel->currentViewController()->dataDelegate()->index(0, 2), QStringLiteral("abc"), Qt::EditRole);
    shootScreen(folder, "update-refused-ttl-cell.png");
    panel->cancel();
    QApplication::processEvents();
    timeOpening(&window, unit("note", 1, -1, {"text", "line1\tline2"}), panel);
    DerazKeyEditorViewController *hash = panel->currentViewController();
    const QModelIndex value = hash->dataDelegate()->index(0, 1);
    hash->tableView()->setCurrentIndex(value);
    hash->tableView()->edit(value);
    if (auto *field = qobject_cast<QLineEdit *>(hash->tableView()->indexWidget(value))) {
        field->setCursorPosition(7);
        QTest::keyClicks(field, QStringLiteral("M"));
        QTest::keyClick(field, Qt::Key_Return);
    }
    shootScreen(folder, "update-broken-quoted-cell.png");
    shoot(panel, folder, "update-broken-quoted-cell-kept.png");
    panel->cancel();
    QApplication::processEvents();
    // OK clicked with the mouse over a cell that does not read, then Cancel held and
    // released: the mouse goes through the sheet's window as the window system's does.
    timeOpening(&window, unit("note", 1, -1, {"text", "line1\tline2"}), panel);
    panel->activateWindow();
    (void)QTest::qWaitForWindowActive(panel);
    hash = panel->currentViewController();
    hash->tableView()->setCurrentIndex(value);
    hash->tableView()->edit(value);
    if (auto *field = qobject_cast<QLineEdit *>(hash->tableView()->indexWidget(value))) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral(R"("a\Mtb")"));
    }
    const auto at = [panel](QWidget *button) { return button->mapTo(panel, button->rect().center()); };
    QTest::mousePress(panel->windowHandle(), Qt::LeftButton, {}, at(panel->okButton()));
    QTest::qWait(150);
    QTest::mouseRelease(panel->windowHandle(), Qt::LeftButton, {}, at(panel->okButton()));
    shootScreen(folder, "update-refused-ok.png");
    QTest::qWait(300);
    QTest::mousePress(panel->windowHandle(), Qt::LeftButton, {}, at(panel->cancelButton()));
    QTest::qWait(300);
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder.filePath("update-refused-cancel-held.png"));
    QTest::mouseRelease(panel->windowHandle(), Qt::LeftButton, {}, at(panel->cancelButton()));
    shootScreen(folder, "update-refused-cancelled.png");
    // A value that is itself a quoted text holding an escape, its opening quote deleted;
    // once the warning is closed, keys typed go where the keyboard is.
    timeOpening(&window, unit("note", 1, -1, {"text", "\"a\\tb\""}), panel);
    hash = panel->currentViewController();
    hash->tableView()->setCurrentIndex(value);
    hash->tableView()->edit(value);
    if (auto *field = qobject_cast<QLineEdit *>(hash->tableView()->indexWidget(value))) {
        QTest::keyClick(field, Qt::Key_Home);
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClick(field, Qt::Key_Return);
    }
    shootScreen(folder, "update-opening-quote-deleted.png");
    QTest::qWait(300);
    if (QWidget *keyboard = QApplication::focusWidget())
        QTest::keyClicks(keyboard, QStringLiteral("typed"));
    shoot(panel, folder, "update-opening-quote-deleted-kept.png");
    panel->cancel();
    QApplication::processEvents();
    timeOpening(&window, unit("huge", 0, -1, {QByteArray(20 << 20, 's')}), panel);
    DerazKeyEditorViewController *strings = panel->currentViewController();
    strings->tableView()->edit(strings->dataDelegate()->index(0, 1));
    QTest::qWait(300);
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder.filePath("update-refused-cell.png"));
    panel->cancel();
    QApplication::processEvents();

    DerazAddListViewController twin;
    twin.view();
    twin.resize(520, 320);
    twin.show();
    twin.keyTextField()->setText("queue");
    twin.ttlTextField()->setText("120");
    fill(&twin,
         {{QString(), "first"}, {QString(), "  "}, {QString(), "\"\\xff\\x00\""}, {QString(), "first"}});
    shoot(&twin, folder, "list-twin.png");
    twin.clearData();
    shoot(&twin, folder, "list-twin-cleared.png");

    // Last, as it closes the connection: a sheet begun during a reread that ends with the
    // connection closed says it saves nothing, as Ok would.
    store->reload();
    add->beginWithUnit(&window, {});
    DataStoreBO::sharedInstance().closeDataStoreByProfile(profile);
    state->dataStoreConnectCompletion();
    KestruneBench::runUntil(
        [&] { return add->databaseLabel()->text().startsWith(QStringLiteral("Saves nothing")); }, 5000);
    shoot(add, folder, "add-reread-failed.png");
    add->cancel();

    std::printf("update sheet, 5 MB string: open and paint %lld ms\n", static_cast<long long>(stringMs));
    std::printf("update sheet, 100000-field hash: open and paint %lld ms, scroll to the end %lld ms\n",
                static_cast<long long>(hashMs), static_cast<long long>(scrollMs));
    redis.terminate();
    redis.waitForFinished(5000);
    return 0;
}
