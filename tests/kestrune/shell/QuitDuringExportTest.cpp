#include "kestrune/exchange/ExportTestHelpers.h"

#include "support/Home.h"
#include "support/RedisServer.h"
#include "support/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>

#include <gtest/gtest.h>

namespace {

// Quitting while an export runs ends the process promptly, by Ctrl+Q or the main window's close, and
// leaves nothing of the export: not its partial file under the temporary name, nor a file
// under the name chosen. Each run is the application in a process of its own
// (QuitDuringExport.cpp), whose end the test waits for.
TEST(QuitDuringExport, QuittingEndsPromptlyAndLeavesNoPartialFile)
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
        // that waits for the stalled write never ends.
        const bool ended = child.waitForFinished(30000);
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        const QByteArray out = child.readAllStandardOutput();
        // The end of its log, should it not end well.
        const QByteArray log = child.readAllStandardError().right(4000);
        EXPECT_TRUE(ended) << "the process was still there after the quit\n" << log.constData();
        if (ended) {
            EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << log.constData();
            EXPECT_EQ(child.exitCode(), 0) << log.constData();
        }
        // The export had written part of its file when the quit came...
        if (c.named) {
            EXPECT_TRUE(
                out.contains(c.links > 0 ? "partial: earlier.json earlier.json." : "partial: keys.json."))
                << out.constData();
        }
        // ...and nothing of it is left: a link chosen still leads to the earlier file, whole.
        const auto files = [](const QString &folder) {
            return QDir(folder)
                .entryList(QDir::Files | QDir::Hidden | QDir::System)
                .join(QLatin1Char(' '))
                .toStdString();
        };
        EXPECT_EQ(files(QFileInfo(path).absolutePath()), c.links > 0 ? "keys.json" : "");
        if (c.links > 0) {
            EXPECT_EQ(files(QFileInfo(earlier).absolutePath()),
                      c.links == 2 ? "earlier.json middle.json" : "earlier.json");
            QFile file(earlier);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), "earlier\n");
            EXPECT_EQ(QFileInfo(path).symLinkTarget(), c.links == 2 ? middle : earlier);
        }
    }
}

} // namespace
