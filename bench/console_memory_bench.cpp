// console_memory_bench: what the console keeps of a reply of a million lines once its text
// is cleared. A throwaway redis-server is filled with a million keys; the key tree connects
// to it (as the application does), the console runs KEYS * and the Clear button empties
// it, several rounds over. The figures up to round_N_heap_mb are what the system sees of
// the process, as a user watching it would (nothing here trims the C heap before them).
// Prints, one a line per round:
//   round_N_before_mb      RSS before the command
//   round_N_peak_mb        RSS high-water mark from the command to the cleared text
//   round_N_after_mb       RSS once the text is cleared and the events have settled
//   round_N_heap_before_mb C heap in use before the command (blocks handed out, not freed)
//   round_N_heap_mb        C heap in use once the text is cleared
//   round_N_trimmed_mb     RSS after malloc_trim(0) here (what was free but not given back;
//                          the next round starts from it)
//   round_N_trim_ms        how long that malloc_trim(0) took
//
//   console_memory_bench [--keys 1000000] [--rounds 3]
//   (needs redis-server on PATH; runs offscreen by default)

#include <kestrune/data/model/DBStore.h>
#include <kestrune/data/state/DataStoreBO.h>
#include <kestrune/data/state/SimpleDBStateManager.h>
#include <kestrune/data/state/SimpleDBViewState.h>
#include <kestrune/keys/console/DerazConsoleTextView.h>
#include <kestrune/keys/console/DerazConsoleViewController.h>
#include <kestrune/tree/DerazKeysViewController.h>
#include <kestrune/tree/DerazKeysViewDataDelegate.h>

#include "BenchApp.h"
#include "BenchServer.h"
#include "ProcessMemory.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include <cstdio>

using KestruneBench::command;
using KestruneBench::mib;
using KestruneBench::residentBytes;
using KestruneBench::runUntil;

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    KestruneBench::useHome(home.path());
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("keys"), QStringLiteral("Keys the server holds."), QStringLiteral("N"),
                      QStringLiteral("1000000")});
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("Times KEYS * runs and is cleared."),
                      QStringLiteral("N"), QStringLiteral("3")});
    parser.process(app);
    const qint64 keys = parser.value(QStringLiteral("keys")).toLongLong();
    const int rounds = parser.value(QStringLiteral("rounds")).toInt();

    QProcess redis;
    const int port = KestruneBench::startFilledServer(redis, home.path(), keys);
    if (port == 0)
        return 1;

    auto profile = KestruneBench::startApplication(app, port);
    profile->urlFormat();
    DerazKeysViewController tree;
    if (!KestruneBench::connectTree(tree, profile, 320))
        return 1;
    const auto state = SimpleDBStateManager::sharedInstance().dbViewState();
    const std::shared_ptr<DBStore> store = DataStoreBO::sharedInstance().dbStoreWithDBProfile(profile);
    const QString url = DataStoreBO::dbNodeURLWithStore(*store, QStringLiteral("DB0"));
    state->setCurrentNodeURL(url);

    DerazConsoleViewController console;
    console.view();
    console.resize(800, 600);
    console.show();
    state->dataStoreDerazDBChanged(url);
    if (!runUntil([&] { return console.textView()->toPlainText().endsWith(QLatin1Char('>')); }, 10000)) {
        std::fprintf(stderr, "the console shows no prompt\n");
        return 1;
    }
    runUntil([] { return false; }, 500);

    for (int round = 1; round <= rounds; ++round) {
        const qint64 before = residentBytes();
        const qint64 heapBefore = KestruneBench::heapBytes();
        KestruneBench::resetPeak();
        console.textView()->moveCursor(QTextCursor::End);
        console.textView()->insertPlainText(QStringLiteral("keys *"));
        console.insertNewline(); // what Return does
        if (!runUntil([&] { return !console.isRunning(); }, 600000)) {
            std::fprintf(stderr, "the console's reply did not come\n");
            return 1;
        }
        console.grab();
        console.clearButton()->click();
        console.grab();
        runUntil([] { return false; }, 500);
        const qint64 peak = KestruneBench::peakResidentBytes();
        const qint64 after = residentBytes();
        const qint64 heap = KestruneBench::heapBytes();
        QElapsedTimer trimClock;
        trimClock.start();
        const qint64 trimmed = KestruneBench::settledResidentBytes();
        const qint64 trimMs = trimClock.elapsed();
        std::printf("round_%d_before_mb %.1f\n", round, mib(before));
        std::printf("round_%d_peak_mb %.1f\n", round, mib(peak));
        std::printf("round_%d_after_mb %.1f\n", round, mib(after));
        std::printf("round_%d_heap_before_mb %.1f\n", round, mib(heapBefore));
        std::printf("round_%d_heap_mb %.1f\n", round, mib(heap));
        std::printf("round_%d_trimmed_mb %.1f\n", round, mib(trimmed));
        std::printf("round_%d_trim_ms %lld\n", round, static_cast<long long>(trimMs));
        std::fflush(stdout);
    }

    redis.terminate();
    redis.waitForFinished(5000);
    return 0;
}
