// The application as main() starts it, with an export of a server's database 0 running, quit
// the way a user quits while the export is under way; run by QuitDuringExportTest in a
// process of its own, whose end it watches.
//
//   kestrune_quit_during_export <port> <file> stall|run quit|close named|unnamed [screenshot folder]
//
// stall: the export writes its first page, then its next write stalls for good, as a write
// to a device that stopped answering does; the quit comes once it has stalled. As on such a
// device, removing a file of the export's folder then waits for the write, for good too.
// run: the export's writes keep up, on a slow device: the quit comes while the export is
// under way, and the write then in progress takes a fifth of a second more, so the export
// stops, and removes what it wrote, only if the quit waits for it.
// quit: the user presses Ctrl+Q; close: the main window is closed (its close button).
// named: the export's folder makes no unnamed files (O_TMPFILE), as network and FUSE file
// systems, where devices hang, make none: the file is written under a temporary name beside
// the target. unnamed: the local disk's way, a file without a name until it is put in place.
// Before quitting it prints "partial:" and the files of the export's folder; as the quit
// begins, "quit at " and the time of the system's steady clock in nanoseconds. Once the
// application's loop has returned, where main() returns, it prints "returned at " and that
// clock's time, then waits for its standard input to end (the test looks at the server
// meanwhile), as a process whose export is held up in a write to a device that stopped
// answering stays, after main() returned, in the system's wait for that write; then
// "released at " and the time, and main() returns. Given a folder
// for screenshots, it shoots the screen there just before the quit (before-quit.png) and as
// the quit begins (at-quit.png); run it so under Xvfb with QT_QPA_PLATFORM=xcb.

// Before any header: the open64 below stands for the C library's, whatever its headers do.
#undef _FORTIFY_SOURCE

#include <kestrune/data/deraz/DerazConnection.h>
#include <kestrune/data/deraz/DerazDatabase.h>
#include <kestrune/exchange/DerazExportManager.h>
#include <kestrune/exchange/DerazExportOperation.h>
#include <kestrune/shell/AppDelegate.h>
#include <kestrune/shell/KSTMainWindow.h>
#include <kestrune/shell/Startup.h>

#include "kestrune/data/ProfileTestHelpers.h"
#include "kestrune/exchange/ExportTestHelpers.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <future>
#include <string>
#include <thread>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::atomic<bool> refuseUnnamedFiles{false};
// The folder the export writes in, ending in '/', and whether a write of the export is held
// up there, for good.
std::string deviceFolder;
std::atomic<bool> writeHeld{false};

// Blocks the calling thread for good in a write to a pipe whose buffer is full and which
// nobody reads: a system call that does not return, as a write to a hung device.
void writeForever()
{
    int pipe[2];
    if (pipe2(pipe, O_NONBLOCK) != 0)
        return;
    const char block[4096] = {};
    while (write(pipe[1], block, sizeof block) > 0) {
    }
    fcntl(pipe[1], F_SETFL, 0);
    [[maybe_unused]] const auto never = write(pipe[1], block, sizeof block);
}

} // namespace

// Every file Qt opens comes here first (the program's own open64 stands before the C
// library's): unnamed files are refused, once asked, as a file system without them does.
extern "C" __attribute__((visibility("default"))) int open64(const char *path, int flags, ...)
{
    int mode = 0;
    if ((flags & O_CREAT) || (flags & __O_TMPFILE) == __O_TMPFILE) {
        va_list more;
        va_start(more, flags);
        mode = va_arg(more, int);
        va_end(more);
    }
    if (refuseUnnamedFiles && (flags & __O_TMPFILE) == __O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    using Open = int (*)(const char *, int, ...);
    static const auto next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open64"));
    return next(path, flags, mode);
}

// Every file Qt removes goes here first. While the export's write is held up, removing a
// file of its folder waits for that write, as on a device whose writes hold the file and
// which stopped answering: for good.
extern "C" __attribute__((visibility("default"))) int unlink(const char *path)
{
    if (writeHeld && !deviceFolder.empty() &&
        std::strncmp(path, deviceFolder.c_str(), deviceFolder.size()) == 0) {
        std::fprintf(stderr, "removing %s waits for the write held up\n", path);
        writeForever();
    }
    using Unlink = int (*)(const char *);
    static const auto next = reinterpret_cast<Unlink>(dlsym(RTLD_NEXT, "unlink"));
    return next(path);
}

namespace {

// Passes the export's bytes on to its file. At the second write it tells the test that the
// export is under way, then either stalls for good or goes on once the quit has begun.
std::unique_ptr<QIODevice> quitTimeDevice(QIODevice &file, bool stall, std::atomic<bool> &underWay,
                                          std::shared_future<void> quitting)
{
    return ExportTest::passingOn(file, [stall, &underWay, quitting = std::move(quitting)](int write) {
        if (write != 2)
            return;
        underWay = true;
        if (stall) {
            writeHeld = true;
            writeForever();
        } else {
            quitting.wait();
            // The device's own pace, not a wait for anything: the quit's wait must cover it.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
}

// Prints what happens with the time of the system's steady clock, in nanoseconds.
void printNow(const char *what)
{
    std::printf("%s %lld\n", what,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                           std::chrono::steady_clock::now().time_since_epoch())
                                           .count()));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Kestrune::configureApplication(app);
    Kestrune::registerAllClasses();
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 6) {
        std::fprintf(stderr,
                     "usage: %s <port> <file> stall|run quit|close named|unnamed [screenshot folder]\n",
                     argv[0]);
        return 2;
    }
    const int port = args.at(1).toInt();
    const QString path = args.at(2);
    const bool stall = args.at(3) == QLatin1String("stall");
    const bool closeWindow = args.at(4) == QLatin1String("close");
    refuseUnnamedFiles = args.at(5) == QLatin1String("named");
    const QString shots = args.value(6);
    const auto shoot = [&](const char *name) {
        if (!shots.isEmpty())
            QGuiApplication::primaryScreen()->grabWindow(0).save(shots + QLatin1Char('/') +
                                                                 QLatin1String(name));
    };

    // Told first when the quit begins, before the application's own handlers.
    std::promise<void> quitting;
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [&] {
        printNow("quit at");
        shoot("at-quit.png");
        quitting.set_value();
    });

    KSTMainWindow window;
    AppDelegate delegate(&window);
    delegate.awakeFromNib();
    window.show();
    window.activateWindow();

    auto connection = std::make_shared<DerazConnection>(ProfileTest::derazProfile("127.0.0.1", port));
    Bastwick::Error error;
    if (!connection->open(&error)) {
        std::fprintf(stderr, "no connection: %s\n", qPrintable(error.description));
        return 2;
    }
    const auto db = std::dynamic_pointer_cast<DerazDatabase>(connection->takeDatabases().value(0));
    if (!db)
        return 2;
    // The export writes beside the file its target leads to when the target is a link.
    const QFileInfo target(path);
    const QString folder = QFileInfo(target.isSymLink() ? target.canonicalFilePath() : path).absolutePath();
    deviceFolder = QFile::encodeName(folder + QLatin1Char('/')).toStdString();
    std::atomic<bool> underWay{false};
    auto operation = std::make_shared<DerazExportOperation>(db->dbExport(), path);
    operation->setExportType(DBExportTypeJSON);
    operation->setOutputWrapper([&, quit = quitting.get_future().share()](QIODevice &file) {
        return quitTimeDevice(file, stall, underWay, quit);
    });
    DerazExportManager::sharedInstance().AddExportOperation(operation);

    if (!QTest::qWaitForWindowActive(&window) || !QTest::qWaitFor([&] { return underWay.load(); }, 20000)) {
        std::fprintf(stderr, "the window was not active or the export never got under way\n");
        return 2;
    }
    std::printf("partial:");
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        std::printf(" %s", qPrintable(name));
    std::printf("\n");
    std::fflush(stdout);
    shoot("before-quit.png");
    // A modal window (an alert at start) would take the keyboard's Ctrl+Q: say so, not hang.
    if (const QWidget *modal = QApplication::activeModalWidget()) {
        QStringList texts{modal->windowTitle()};
        for (const QLabel *label : modal->findChildren<QLabel *>())
            texts << label->text();
        std::fprintf(stderr, "a modal window stands in front of the main window: %s\n",
                     qPrintable(texts.join(QLatin1String(" | "))));
        return 2;
    }
    if (closeWindow)
        window.close();
    else
        QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_Q));
    const int code = app.exec();
    printNow("returned at");
    while (std::getchar() != EOF) {
    }
    printNow("released at");
    return code;
}
