// update_sheet_bench: how long the main thread is held while the update sheet opens on a
// key whose name is very long, as the key tree opens it (a double click on the key's row),
// and while that sheet is confirmed unchanged. A throwaway redis-server gets a string and
// a hash each named with --name-mb MiB, and a string and a hash with short names beside
// them. The key tree connects, DB0 is chosen and expanded; then, for each key, its row is
// double-clicked, the sheet opens and is painted (offscreen, for real through grab()), and
// Ok ends it. A 2-ms heartbeat on the main thread measures how long the event loop was
// held. Prints, one a line, for each key (long_string, long_hash, short_string,
// short_hash):
//   <key>_open_ms             from the double click to the sheet painted
//   <key>_double_click_ms     the key tree's own part of it: the double click's call,
//                             before the key is read
//   <key>_open_max_stall_ms   longest hold from the double click's return to the sheet
//                             painted: the read key handed to the sheet, the sheet begun
//                             and painted
//   <key>_ok_max_stall_ms     longest hold from Ok to the sheet's end
// each stall with its main-thread CPU time (<...>_cpu_ms; the rest is the machine not
// running the thread), and last
//   max_stall_ms              the longest hold of all
//
//   update_sheet_bench [--name-mb 10] [--rounds 5] [--shot sheet.png]
//   (needs redis-server on PATH; runs offscreen by default; every figure is the longest
//   of its rounds)

#include <kestrune/data/state/SimpleDBStateManager.h>
#include <kestrune/keys/sheets/DerazUpdatePanel.h>
#include <kestrune/tree/DerazKeysViewController.h>
#include <kestrune/tree/DerazKeysViewDataDelegate.h>

#include "BenchApp.h"
#include "BenchServer.h"
#include "StallMeter.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <cstdio>

using KestruneBench::runUntil;

namespace {

struct Figures
{
    qint64 openMs = 0;
    qint64 doubleClickMs = 0;
    qint64 openStall = 0;
    double openStallCpu = 0;
    qint64 okStall = 0;
    double okStallCpu = 0;
};

void keepLongest(qint64 stall, double cpu, qint64 *longest, double *longestCpu)
{
    if (stall >= *longest) {
        *longest = stall;
        *longestCpu = cpu;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    KestruneBench::useHome(home.path());
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("name-mb"), QStringLiteral("Length of the long key names in MiB."),
                      QStringLiteral("N"), QStringLiteral("10")});
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("Openings of each key's sheet."),
                      QStringLiteral("N"), QStringLiteral("5")});
    parser.addOption({QStringLiteral("shot"),
                      QStringLiteral("Saves the long-named hash's sheet as a PNG file."),
                      QStringLiteral("file")});
    parser.process(app);
    const qint64 nameBytes = parser.value(QStringLiteral("name-mb")).toLongLong() << 20;
    const int rounds = std::max(1, parser.value(QStringLiteral("rounds")).toInt());

    QProcess redis;
    const int port = KestruneBench::startServer(redis, home.path());
    if (port == 0) {
        std::fprintf(stderr, "redis-server did not start\n");
        return 1;
    }
    struct Key
    {
        const char *name;
        QByteArray key;
        bool hash;
    };
    const QList<Key> keys = {{"long_string", QByteArray(nameBytes, 's'), false},
                             {"long_hash", QByteArray(nameBytes, 'h'), true},
                             {"short_string", "short:string", false},
                             {"short_hash", "short:hash", true}};
    for (const Key &k : keys) {
        const QByteArray reply = KestruneBench::commandArgs(
            port, k.hash ? QList<QByteArray>{"HSET", k.key, "field", "value", "other", "value 2"}
                         : QList<QByteArray>{"SET", k.key, "value"});
        if (reply.isEmpty() || reply.startsWith('-')) {
            std::fprintf(stderr, "could not fill the server\n");
            return 1;
        }
    }

    auto profile = KestruneBench::startApplication(app, port);
    profile->urlFormat();

    DerazKeysViewController tree;
    if (!KestruneBench::connectTree(tree, profile, 900))
        return 1;
    auto *model = tree.dataDelegate();
    const QModelIndex db0 = model->index(0, 0, model->index(0, 0));
    tree.derazKeysView()->selectionModel()->setCurrentIndex(db0, QItemSelectionModel::ClearAndSelect |
                                                                     QItemSelectionModel::Rows);
    tree.derazKeysView()->expand(db0);
    if (!runUntil([] { return SimpleDBStateManager::sharedInstance().currentDatabase() != nullptr; },
                  60000) ||
        !runUntil([&] { return model->rowCount(db0) == int(keys.size()); }, 60000)) {
        std::fprintf(stderr, "DB0 was not chosen\n");
        return 1;
    }
    const auto rowOf = [&](const QByteArray &key) {
        for (int row = 0; row < model->rowCount(db0); ++row)
            if (DerazKeysViewDataDelegate::keyOfNode(model->nodeForIndex(model->index(row, 0, db0))) == key)
                return model->index(row, 0, db0);
        return QModelIndex();
    };

    KestruneBench::StallMeter meter;
    qint64 longest = 0;
    double longestCpu = 0;
    for (const Key &k : keys) {
        Figures figures;
        for (int round = 0; round < rounds; ++round) {
            const QModelIndex row = rowOf(k.key);
            if (!row.isValid()) {
                std::fprintf(stderr, "no row for %s\n", k.name);
                return 1;
            }
            runUntil([] { return false; }, 50);
            QElapsedTimer clock;
            clock.start();
            tree.doubleClickRow(row);
            figures.doubleClickMs = std::max(figures.doubleClickMs, clock.elapsed());
            meter.start();
            DerazUpdatePanel *sheet = tree.derazUpdatePanel();
            if (!runUntil([&] { return sheet->isVisible(); }, 600000)) {
                std::fprintf(stderr, "the sheet of %s did not open\n", k.name);
                return 1;
            }
            sheet->grab();
            const qint64 openMs = clock.elapsed();
            runUntil([] { return false; }, 20);
            meter.stop();
            figures.openMs = std::max(figures.openMs, openMs);
            keepLongest(meter.longest(), meter.longestCpu(), &figures.openStall, &figures.openStallCpu);
            if (round == 0 && k.hash && k.key.size() > 1024 && parser.isSet(QStringLiteral("shot")))
                sheet->grab().save(parser.value(QStringLiteral("shot")));

            meter.start();
            sheet->okButton()->click();
            if (!runUntil([&] { return !sheet->isVisible(); }, 600000)) {
                std::fprintf(stderr, "the sheet of %s did not end\n", k.name);
                return 1;
            }
            runUntil([] { return false; }, 20);
            meter.stop();
            keepLongest(meter.longest(), meter.longestCpu(), &figures.okStall, &figures.okStallCpu);
        }
        std::printf("%s_open_ms %lld\n", k.name, static_cast<long long>(figures.openMs));
        std::printf("%s_double_click_ms %lld\n", k.name, static_cast<long long>(figures.doubleClickMs));
        std::printf("%s_open_max_stall_ms %lld\n", k.name, static_cast<long long>(figures.openStall));
        std::printf("%s_open_max_stall_cpu_ms %.1f\n", k.name, figures.openStallCpu);
        std::printf("%s_ok_max_stall_ms %lld\n", k.name, static_cast<long long>(figures.okStall));
        std::printf("%s_ok_max_stall_cpu_ms %.1f\n", k.name, figures.okStallCpu);
        keepLongest(figures.openStall, figures.openStallCpu, &longest, &longestCpu);
        keepLongest(figures.okStall, figures.okStallCpu, &longest, &longestCpu);
    }
    std::printf("max_stall_ms %lld\n", static_cast<long long>(longest));
    std::printf("max_stall_cpu_ms %.1f\n", longestCpu);

    redis.terminate();
    redis.waitForFinished(5000);
    return 0;
}
