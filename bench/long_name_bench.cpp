// long_name_bench: how long the main thread is held when keys with very long names are
// shown, and what a console reply of a million lines costs. A throwaway redis-server gets
// a key named with 10 MiB and one named with 1 MiB among small keys. The key tree, the key
// browser and the key query (offscreen, painted for real through grab()) show them; a
// 2-ms heartbeat on the main thread measures how long the event loop was held. Then the
// server is filled with a million keys and the console runs KEYS *. Prints, one a line:
//   tree_max_stall_ms      longest stall while the tree expands the database, selects
//                          each key, scrolls and repaints
//   browser_page_ms        from selecting the database to the browser's page painted
//   browser_max_stall_ms   longest stall while the page shows, selects each row and is
//                          sorted by key
//   browser_peak_mb        peak RSS growth while the page shows (RSS high-water mark)
//   query_max_stall_ms     longest stall while the query finds and shows the keys
//   console_reply_ms       from Return to the reply of KEYS * written
//   console_cpu_ms         the main thread's CPU time in that span
//   console_max_stall_ms   longest stall in that span
//   console_rss_mb         RSS after the reply (memory given back) - RSS before
// (each *_cpu figure beside a stall is the main thread's CPU time within it: the rest is
// the machine not running the thread.)
//
//   long_name_bench [--name-mb 10] [--console-keys 1000000] [--shot-tree tree.png]
//                   [--shot-browser browser.png] [--shot-console console.png]
//   (needs redis-server on PATH; runs offscreen by default)

#include <kestrune/data/model/DBStore.h>
#include <kestrune/data/state/DataStoreBO.h>
#include <kestrune/data/state/SimpleDBStateManager.h>
#include <kestrune/data/state/SimpleDBViewState.h>
#include <kestrune/keys/console/DerazConsoleTextView.h>
#include <kestrune/keys/console/DerazConsoleViewController.h>
#include <kestrune/keys/probe/DerazKeysBrowseViewController.h>
#include <kestrune/keys/probe/DerazKeysBrowseViewDataDelegate.h>
#include <kestrune/keys/probe/DerazKeysQueryViewController.h>
#include <kestrune/tree/DerazKeysViewController.h>
#include <kestrune/tree/DerazKeysViewDataDelegate.h>

#include "BenchApp.h"
#include "BenchServer.h"
#include "ProcessMemory.h"
#include "StallMeter.h"
#include "ThreadClock.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

#include <cstdio>
#include <functional>

using KestruneBench::command;
using KestruneBench::mib;
using KestruneBench::runUntil;
using KestruneBench::settledResidentBytes;

namespace {

void printStall(const char *name, const KestruneBench::StallMeter &meter)
{
    std::printf("%s_max_stall_ms %lld\n", name, static_cast<long long>(meter.longest()));
    std::printf("%s_max_stall_cpu_ms %.1f\n", name, meter.longestCpu());
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    KestruneBench::useHome(home.path());
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("name-mb"), QStringLiteral("Length of the longest key name in MiB."),
                      QStringLiteral("N"), QStringLiteral("10")});
    parser.addOption({QStringLiteral("console-keys"), QStringLiteral("Keys for the console's KEYS *."),
                      QStringLiteral("N"), QStringLiteral("1000000")});
    parser.addOption({QStringLiteral("shot-tree"), QStringLiteral("Saves the tree as a PNG file."),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("shot-browser"), QStringLiteral("Saves the browser as a PNG file."),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("shot-console"), QStringLiteral("Saves the console as a PNG file."),
                      QStringLiteral("file")});
    parser.process(app);
    const qint64 nameBytes = parser.value(QStringLiteral("name-mb")).toLongLong() << 20;
    const qint64 consoleKeys = parser.value(QStringLiteral("console-keys")).toLongLong();
    const auto shoot = [&](const QString &option, QWidget *widget) {
        if (parser.isSet(option))
            widget->grab().save(parser.value(option));
    };

    QProcess redis;
    const int port = KestruneBench::startServer(redis, home.path());
    if (port == 0) {
        std::fprintf(stderr, "redis-server did not start\n");
        return 1;
    }
    // The long names go in through the protocol's own length-prefixed form.
    const auto setKey = [port](const QByteArray &key) {
        return KestruneBench::commandArgs(port, {"SET", key, "value"}) == "+OK";
    };
    if (!setKey(QByteArray(nameBytes, 'n')) || !setKey(QByteArray(1 << 20, 'm')) ||
        command(port, "DEBUG POPULATE 20 small 8") != "+OK") {
        std::fprintf(stderr, "could not fill the server\n");
        return 1;
    }

    auto profile = KestruneBench::startApplication(app, port);
    profile->urlFormat();
    KestruneBench::StallMeter meter;

    // The key tree: connect, then expand the database and select every key.
    DerazKeysViewController keys;
    if (!KestruneBench::connectTree(keys, profile, 320))
        return 1;
    auto *model = keys.dataDelegate();
    auto *tree = keys.derazKeysView();
    const QModelIndex db0 = model->index(0, 0, model->index(0, 0));
    meter.start();
    meter.step(tree, [&] { tree->expand(db0); });
    for (int row = 0; row < model->rowCount(db0); ++row)
        meter.step(tree, [&] {
            tree->selectionModel()->setCurrentIndex(
                model->index(row, 0, db0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        });
    QScrollBar *treeScroll = tree->verticalScrollBar();
    for (int value = treeScroll->minimum(); value <= treeScroll->maximum(); value += 5)
        meter.step(tree, [&] { treeScroll->setValue(value); });
    meter.stop();
    shoot(QStringLiteral("shot-tree"), &keys);
    printStall("tree", meter);

    // The key browser: the database selected as a click in the tree does.
    const auto state = SimpleDBStateManager::sharedInstance().dbViewState();
    const std::shared_ptr<DBStore> store = DataStoreBO::sharedInstance().dbStoreWithDBProfile(profile);
    const QString url = DataStoreBO::dbNodeURLWithStore(*store, QStringLiteral("DB0"));
    state->setCurrentNodeURL(url);
    DerazKeysBrowseViewController browser;
    browser.view();
    browser.resize(1100, 700);
    browser.show();
    runUntil([] { return false; }, 300);
    browser.grab();
    auto *page = browser.dataDelegate();
    const qint64 rssBefore = settledResidentBytes();
    KestruneBench::resetPeak();
    meter.start();
    QElapsedTimer clock;
    clock.start();
    state->dataStoreDerazDBChanged(url);
    if (!runUntil([&] { return page->itemCount() == 22; }, 600000)) {
        std::fprintf(stderr, "the page did not show\n");
        return 1;
    }
    browser.grab();
    const qint64 pageMs = clock.elapsed();
    QTableView *table = browser.tableView();
    for (int row = 0; row < page->rowCount(); ++row)
        meter.step(&browser, [&] { table->selectRow(row); });
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder})
        meter.step(&browser, [&] { table->sortByColumn(0, order); });
    meter.stop();
    const qint64 peak = KestruneBench::peakResidentBytes() - rssBefore;
    shoot(QStringLiteral("shot-browser"), &browser);
    std::printf("browser_page_ms %lld\n", static_cast<long long>(pageMs));
    printStall("browser", meter);
    std::printf("browser_peak_mb %.1f\n", mib(peak));

    // The key query: the long names found and shown.
    DerazKeysQueryViewController query;
    query.view();
    query.resize(1100, 700);
    query.show();
    runUntil([] { return false; }, 100);
    meter.start();
    query.queryTextView()->setPlainText(QStringLiteral("*"));
    meter.step(&query, [&] { query.runButton()->click(); });
    if (!runUntil([&] { return query.dataDelegate()->itemCount() == 22; }, 600000)) {
        std::fprintf(stderr, "the query did not show\n");
        return 1;
    }
    meter.step(&query, [] {});
    meter.stop();
    printStall("query", meter);

    // The console: KEYS * on many keys.
    if (command(port, "FLUSHALL") != "+OK" ||
        command(port, "DEBUG POPULATE " + QByteArray::number(consoleKeys) + " key 8") != "+OK") {
        std::fprintf(stderr, "could not fill the server for the console\n");
        return 1;
    }
    DerazConsoleViewController console;
    console.view();
    console.resize(800, 600);
    console.show();
    state->dataStoreDerazDBChanged(url);
    runUntil([&] { return console.textView()->toPlainText().endsWith(QLatin1Char('>')); }, 10000);
    const qint64 consoleBefore = settledResidentBytes();
    console.textView()->moveCursor(QTextCursor::End);
    console.textView()->insertPlainText(QStringLiteral("keys *"));
    const double cpuBefore = KestruneBench::threadCpuMs();
    meter.start();
    clock.restart();
    console.insertNewline(); // what Return does
    if (!runUntil([&] { return !console.isRunning(); }, 600000)) {
        std::fprintf(stderr, "the console's reply did not come\n");
        return 1;
    }
    console.grab();
    const qint64 replyMs = clock.elapsed();
    const double cpu = KestruneBench::threadCpuMs() - cpuBefore;
    meter.stop();
    runUntil([] { return false; }, 200);
    const qint64 consoleAfter = settledResidentBytes();
    shoot(QStringLiteral("shot-console"), &console);
    std::printf("console_reply_ms %lld\n", static_cast<long long>(replyMs));
    std::printf("console_cpu_ms %.1f\n", cpu);
    printStall("console", meter);
    std::printf("console_rss_mb %.1f\n", mib(consoleAfter - consoleBefore));
    std::printf("console_lines %d\n", console.textView()->document()->blockCount());

    redis.terminate();
    redis.waitForFinished(5000);
    return 0;
}
