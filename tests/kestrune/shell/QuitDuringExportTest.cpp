#include "kestrune/exchange/ExportTestHelpers.h"

#include "support/Home.h"
#include "support/RedisServer.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>

namespace {

// What the application promises a user who quits during an export: it ends within about a
// second, whatever the device does. The rest is room for the process's own end on a machine
// whose cores are busy with other work (some tens of milliseconds there), and no more: a wait
// at quit half a second longer than promised must not pass.
constexpr std::chrono::milliseconds kEndsWithin{1000};
constexpr std::chrono::milliseconds kBusyMachine{400};

// The moment the application printed after what ("quit at", "returned at", "released at"),
// in its steady clock's nanoseconds; none when it printed none.
std::optional<std::chrono::nanoseconds> printedMoment(const QByteArray &out, const QByteArray &what)
{
    const QByteArray mark = what + ' ';
    const qsizetype at = out.indexOf(mark);
    if (at < 0)
        return std::nullopt;
    const qsizetype from = at + mark.size();
    const qsizetype end = out.indexOf('\n', from);
    bool ok = false;
    const qlonglong moment = out.mid(from, end < 0 ? -1 : end - from).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return std::chrono::nanoseconds(moment);
}

// The time the process took of its own from the quit to now, its end: all of it but the
// while it was held where main() returns; none when it did not print those moments.
std::optional<std::chrono::milliseconds> sinceQuit(const QByteArray &out)
{
    const auto quit = printedMoment(out, "quit at");
    const auto returned = printedMoment(out, "returned at");
    const auto released = printedMoment(out, "released at");
    if (!quit || !returned || !released)
        return std::nullopt;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now - *quit - (*released - *returned));
}

// The clients of the server other than the one asking, as CLIENT LIST gives them.
QList<QByteArray> otherClients(int port)
{
    ExportTest::Raw raw(port);
    if (!raw.ok())
        return {"no connection to ask the server"};
    const QByteArray own = "id=" + raw.run({"CLIENT", "ID"}) + ' ';
    QList<QByteArray> others;
    for (const QByteArray &line : raw.run({"CLIENT", "LIST"}).split('\n'))
        if (!line.trimmed().isEmpty() && !line.startsWith(own))
            others.append(line.trimmed());
    return others;
}

// Quitting while an export runs, by Ctrl+Q or the main window's close, ends the process within
// the time promised, even while a write of the export is held up for good on a device where
// removing the file waits for that write too. By the time main() returns, the server has no
// connection of the application left: a process held up so lives on after main() returned,
// in the system's wait for the device, and nothing of it may still talk to a server. Nothing
// appears under the name chosen. The part written so far is removed where the device lets
// it; where it is held up it stays under its temporary name. Each run is the application in a
// process of its own (QuitDuringExport.cpp), held where main() returns while the test asks the
// server, then let go; the test waits for its end.
TEST(QuitDuringExport, QuittingEndsPromptlyAndPutsNoFileInPlace)
{
    TestSupport::RedisServer server;
    ASSERT_TRUE(server.start()) << qPrintable(server.error());
    {
        ExportTest::Raw raw(server.port());
        ASSERT_TRUE(raw.ok());
        // Fifty pages: an export that keeps up is still under way when the quit comes.
        for (int start = 0; start < 5000; start += 1000) {
            QList<QByteArray> mset{"MSET"};
            for (int i = start; i < start + 1000; ++i)
                mset << "key:" + QByteArray::number(i) << "value";
            ASSERT_EQ(raw.run(mset), "OK");
        }
    }
    const struct
    {
        const char *name;
        // stall: a write of the export is held up for good, and so is removing a file beside it.
        const char *write;
        const char *how;
        // Whether the folder's file system makes no unnamed files, as network and FUSE file
        // systems do: the export writes under a temporary name beside the target.
        bool named;
        // How many symbolic links lead from the name chosen to an earlier export in another
        // folder: the export writes beside the file the last one leads to, under a temporary
        // name made from its name.
        int links = 0;
    } cases[] = {
        {"Ctrl+Q while a write stalls for good", "stall", "quit", true},
        {"the main window closed while a write stalls for good", "stall", "close", true},
        {"Ctrl+Q while a write to an unnamed file stalls for good", "stall", "quit", false},
        {"Ctrl+Q while the writes keep up", "run", "quit", true},
        {"Ctrl+Q while a write through a symbolic link stalls for good", "stall", "quit", true, 1},
        {"Ctrl+Q while a write through a link to a link stalls for good", "stall", "quit", true, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir;
        const QString path = dir.path(QStringLiteral("exports")) + QStringLiteral("/keys.json");
        const QString earlier = dir.path(QStringLiteral("elsewhere")) + QStringLiteral("/earlier.json");
        // The link the name chosen is, when it leads through a second one.
        const QString middle = dir.path(QStringLiteral("elsewhere")) + QStringLiteral("/middle.json");
        if (c.links > 0) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(earlier).absolutePath()));
            QFile file(earlier);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("earlier\n") == 8);
            file.close();
            if (c.links == 2) {
                ASSERT_TRUE(QFile::link(earlier, middle));
            }
            ASSERT_TRUE(QFile::link(c.links == 2 ? middle : earlier, path));
        }
        // The application in a home of its own: the test binary's home holds what earlier
        // tests stored, profiles of servers gone among them, whose alerts at start would stand
        // in front of the window the quit is typed in.
        TestSupport::TempDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto &[var, value] : TestSupport::homeEnvironment(home.path()))
            environment.insert(QString::fromLatin1(var), QFile::decodeName(value));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral(KESTRUNE_QUIT_DURING_EXPORT),
                    {QString::number(server.port()), path, QString::fromLatin1(c.write),
                     QString::fromLatin1(c.how), QString::fromLatin1(c.named ? "named" : "unnamed")});
        ASSERT_TRUE(child.waitForStarted()) << qPrintable(child.errorString());
        // Generous: the application starts, connects and exports a page first; a process
        // that waits for the stalled write never gets where main() returns.
        QByteArray out;
        const auto gotTo = [&](const char *what) {
            out += child.readAllStandardOutput();
            return out.contains(what);
        };
        const bool returned =
            waitFor([&] { return gotTo("returned at ") || child.state() == QProcess::NotRunning; }, 30000) &&
            gotTo("returned at ");
        EXPECT_TRUE(returned) << "main() did not return after the quit";
        if (returned) {
            QList<QByteArray> others;
            EXPECT_TRUE(waitFor(
                [&] {
                    others = otherClients(server.port());
                    return others.isEmpty();
                },
                5000))
                << "the server still had connections of the application when main() returned:\n"
                << others.join('\n').constData();
        }
        child.closeWriteChannel();
        const bool ended =
            child.state() == QProcess::NotRunning || child.waitForFinished(returned ? 10000 : 1);
        // Timed as soon as it ended.
        out += child.readAllStandardOutput();
        const std::optional<std::chrono::milliseconds> took = sinceQuit(out);
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        // The end of its log, should it not end well.
        const QByteArray log = child.readAllStandardError().right(4000);
        EXPECT_TRUE(ended) << "the process was still there after the quit\n" << log.constData();
        if (ended) {
            EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << log.constData();
            EXPECT_EQ(child.exitCode(), 0) << log.constData();
            ASSERT_TRUE(took) << "the quit never began\n" << out.constData() << log.constData();
            // The figure the README's promise is held to, for whoever reads the run.
            std::printf("quit to the end of the process: %lld ms\n", static_cast<long long>(took->count()));
            EXPECT_LE(took->count(), (kEndsWithin + kBusyMachine).count())
                << "milliseconds from the quit to the end of the process\n"
                << log.constData();
        }
        // The export had written part of its file when the quit came...
        if (c.named) {
            EXPECT_TRUE(
                out.contains(c.links > 0 ? "partial: earlier.json earlier.json." : "partial: keys.json."))
                << out.constData();
        }
        // ...and nothing appears under the name chosen: a link chosen still leads to the earlier
        // file, whole. Where the write is held up, the part written so far stays beside the file
        // the name leads to, under its temporary name; elsewhere it is gone.
        const bool partialStays = c.named && QByteArray(c.write) == "stall";
        const auto files = [](const QString &folder) {
            return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        };
        const QFileInfo writtenBeside(c.links > 0 ? earlier : path);
        QStringList written = files(writtenBeside.absolutePath());
        const QStringList partial = written.filter(QRegularExpression(
            QStringLiteral("^%1\\..+$").arg(QRegularExpression::escape(writtenBeside.fileName()))));
        EXPECT_EQ(partial.size(), partialStays ? 1 : 0) << qPrintable(written.join(QLatin1Char(' ')));
        for (const QString &name : partial)
            written.removeOne(name);
        if (c.links == 0) {
            EXPECT_EQ(written, QStringList()) << "a file under the name chosen";
        } else {
            EXPECT_EQ(files(QFileInfo(path).absolutePath()), QStringList{QStringLiteral("keys.json")});
            const QStringList before =
                c.links == 2 ? QStringList{QStringLiteral("earlier.json"), QStringLiteral("middle.json")}
                             : QStringList{QStringLiteral("earlier.json")};
            EXPECT_EQ(written, before);
            QFile file(earlier);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), "earlier\n");
            EXPECT_EQ(QFileInfo(path).symLinkTarget(), c.links == 2 ? middle : earlier);
        }
    }
}

} // namespace
