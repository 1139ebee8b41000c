// The database manager: first start, second start, a missing or broken seed, and the
// seed database the build produces.

#include <corbelan/sqlite/XXXDBManager.h>
#include <corbelan/sqlite/XXXRWResultSet.h>

#include "support/FileSizeLimit.h"
#include "support/ForeignDatabase.h"
#include "support/LogCapture.h"
#include "support/PermissionBits.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using TestSupport::LogCapture;
using TestSupport::TempDir;

namespace {

const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                         QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                         QFileDevice::WriteOther | QFileDevice::ExeOther;

bool run(XXXDBManager &manager, const std::function<void(XXXRWDatabase *)> &fn)
{
    return manager.queue() && manager.queue()->inDatabase([&](XXXRWDatabase *db) {
        ASSERT_TRUE(db);
        fn(db);
    });
}

void writeJunk(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(2048, 'x'));
}

// In a temporary folder, a Documents folder with the store's name in it, and another
// folder where a link at that name may lead.
struct StoreFolders
{
    TempDir tmp;
    const QString docs = tmp.path(QStringLiteral("Documents"));
    const QString elsewhere = tmp.path(QStringLiteral("elsewhere"));
    const QString store = QDir(docs).filePath(QStringLiteral("Deraz.sqlite"));
    const QString linkedFile = QDir(elsewhere).filePath(QStringLiteral("kept.sqlite"));

    bool made() const { return QDir().mkpath(docs) && QDir().mkpath(elsewhere); }
};

// Puts a copy of the seed at file, owner only, and runs the statements on it, as an
// earlier seed or layout made the store.
void copySeedThen(const QString &file, const QStringList &statements)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/Deraz.sqlite"), file));
    ASSERT_TRUE(QFile::setPermissions(file, kOwnerOnly));
    XXXRWDatabaseQueuePtr made = XXXRWDatabaseQueue::databaseQueueWithPath(file);
    ASSERT_TRUE(made);
    made->inDatabase([&](XXXRWDatabase *db) {
        for (const QString &statement : statements)
            ASSERT_TRUE(db->executeUpdate(statement)) << qPrintable(db->lastErrorMessage());
    });
    made->close();
}

// The number of the system call the thread (a kernel thread id of this process) is in,
// and the kernel function it waits in; -1 and empty when it runs or is gone.
std::pair<long, QByteArray> systemCallOf(pid_t tid)
{
    QFile call(QStringLiteral("/proc/self/task/%1/syscall").arg(tid));
    QFile wchan(QStringLiteral("/proc/self/task/%1/wchan").arg(tid));
    if (!call.open(QIODevice::ReadOnly) || !wchan.open(QIODevice::ReadOnly))
        return {-1, QByteArray()};
    bool ok = false;
    const long number = call.readAll().split(' ').value(0).toLong(&ok);
    return {ok ? number : -1, wchan.readAll().trimmed()};
}

// Whether the thread is asleep in a timed wait, as SQLite's busy handler is between its
// tries for a locked file.
bool asleepInATimedWait(pid_t tid)
{
    const long number = systemCallOf(tid).first;
    return number == SYS_clock_nanosleep || number == SYS_nanosleep;
}

// Whether the thread waits in opening a named pipe for a writer to come.
bool openingAPipe(pid_t tid)
{
    const auto [number, waitsIn] = systemCallOf(tid);
    return (number == SYS_openat || number == SYS_open) && waitsIn == "wait_for_partner";
}

} // namespace

// The build's seed holds the application's three tables, with the profile columns.
TEST(XXXDBManager, firstAndSecondStartWithTheShippedSeed)
{
    ASSERT_TRUE(QFile::exists(QStringLiteral(":/Deraz.sqlite")));
    TempDir tmp;
    const QString docs = tmp.path(QStringLiteral("home/Documents")); // missing: created
    {
        XXXDBManager manager;
        manager.setDocumentsPath(docs);
        LogCapture log;
        ASSERT_TRUE(manager.openDataBaseWithName(QStringLiteral("Deraz.sqlite")));
        EXPECT_TRUE(log.contains(QStringLiteral("create database success")));
        EXPECT_EQ(manager.defaultDBPath(), QDir(docs).filePath(QStringLiteral("Deraz.sqlite")));
        const QFileDevice::Permissions perms = QFile::permissions(manager.defaultDBPath());
        EXPECT_EQ(perms & kOwnerOnly, kOwnerOnly);
        EXPECT_EQ(perms & kOthers, QFileDevice::Permissions());
        run(manager, [](XXXRWDatabase *db) {
            for (const char *table : {"DBProfile", "DerazCommand", "XXXAppVersion"})
                EXPECT_TRUE(db->tableExists(QString::fromLatin1(table))) << table;
            for (const char *column : {"ID", "name", "username", "password", "host", "port", "url", "alias",
                                       "path", "database", "autoLogin", "scheme"})
                EXPECT_TRUE(db->columnExists(QString::fromLatin1(column), QStringLiteral("DBProfile")))
                    << column;
            for (const char *column : {"ID", "command", "args", "desc", "groupName", "href"})
                EXPECT_TRUE(db->columnExists(QString::fromLatin1(column), QStringLiteral("DerazCommand")))
                    << column;
            for (const char *column : {"versionID", "versionNO", "history"})
                EXPECT_TRUE(db->columnExists(QString::fromLatin1(column), QStringLiteral("XXXAppVersion")))
                    << column;
            EXPECT_TRUE(db->shouldCacheStatements());
            EXPECT_TRUE(
                db->executeUpdate(QStringLiteral("INSERT INTO DBProfile (ID, name) VALUES (1, 'kept')")));
        });
        manager.closeDataBase();
        manager.closeDataBase(); // twice is harmless
    }
    {
        XXXDBManager manager;
        manager.setDocumentsPath(docs);
        LogCapture log;
        ASSERT_TRUE(manager.openDataBaseWithPath(QDir(docs).filePath(QStringLiteral("Deraz.sqlite"))));
        EXPECT_TRUE(log.contains(QStringLiteral("database exists!")));
        EXPECT_FALSE(log.contains(QStringLiteral("create database success")));
        run(manager, [](XXXRWDatabase *db) {
            EXPECT_EQ(db->stringForQuery(QStringLiteral("SELECT name FROM DBProfile WHERE ID = 1")),
                      QStringLiteral("kept"));
        });
    }
}

TEST(XXXDBManager, missingSeedBadFilesAndPathsElsewhere)
{
    TempDir tmp;
    const QString docs = tmp.path(QStringLiteral("Documents"));
    const QString seeds = tmp.path(QStringLiteral("seeds"));
    ASSERT_TRUE(QDir().mkpath(seeds));

    // No seed: logged; the open makes an empty database.
    {
        XXXDBManager manager;
        manager.setDocumentsPath(docs);
        manager.setResourcePath(seeds);
        LogCapture log;
        EXPECT_TRUE(manager.openDataBaseWithName(QStringLiteral("Empty.sqlite")));
        EXPECT_TRUE(log.contains(QStringLiteral("bundle database doesnot exists!")));
        run(manager, [](XXXRWDatabase *db) { EXPECT_FALSE(db->tableExists(QStringLiteral("DBProfile"))); });
    }

    // An empty file and no seed: nothing can take its place, and it is no store that
    // exists already. It opens as a database without tables, as a missing file does, and
    // the log says so once; without a seed there are no tables it ought to hold, so it is
    // no warning.
    {
        const QString blank = QDir(docs).filePath(QStringLiteral("Blank.sqlite"));
        QFile file(blank);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        XXXDBManager manager;
        manager.setDocumentsPath(docs);
        manager.setResourcePath(seeds);
        LogCapture log;
        EXPECT_TRUE(manager.openDataBaseWithPath(blank));
        EXPECT_FALSE(log.contains(QStringLiteral("database exists!"))) << qPrintable(log.lines().join(u'\n'));
        EXPECT_EQ(log.count(QStringLiteral("The local database %1 is an empty file, and no copy ships to "
                                           "take its place: it opens as an empty database.")
                                .arg(blank)),
                  1)
            << qPrintable(log.lines().join(u'\n'));
        for (const QString &line : log.warnings())
            EXPECT_FALSE(line.contains(QStringLiteral("empty file")) ||
                         line.contains(QStringLiteral("tables")))
                << qPrintable(line);
        EXPECT_TRUE(manager.shortfall().missingTables.isEmpty());
        EXPECT_TRUE(log.contains(QStringLiteral("bundle database doesnot exists!")));
    }

    // A folder that does not exist: no queue.
    {
        XXXDBManager manager;
        manager.setDocumentsPath(docs);
        manager.setResourcePath(seeds);
        LogCapture log;
        EXPECT_FALSE(manager.openDataBaseWithPath(tmp.path(QStringLiteral("no/such/folder/x.sqlite"))));
        EXPECT_TRUE(log.contains(QStringLiteral("error opening the database with queue!")));
        EXPECT_EQ(manager.queue(), nullptr);
    }

    // A file that is not a database: refused and left untouched.
    {
        const QString junk = QDir(docs).filePath(QStringLiteral("Junk.sqlite"));
        writeJunk(junk);
        XXXDBManager manager;
        manager.setDocumentsPath(docs);
        LogCapture log;
        EXPECT_FALSE(manager.openDataBaseWithName(QStringLiteral("Junk.sqlite")));
        EXPECT_EQ(manager.queue(), nullptr);
        EXPECT_EQ(QFileInfo(junk).size(), 2048);
    }

    // A path outside Documents: the seed still goes to Documents/<name>, the queue opens the path.
    {
        const QString elsewhere = tmp.path(QStringLiteral("elsewhere"));
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        XXXDBManager manager;
        manager.setDocumentsPath(docs);
        ASSERT_TRUE(manager.openDataBaseWithPath(QDir(elsewhere).filePath(QStringLiteral("Deraz.sqlite"))));
        EXPECT_TRUE(QFile::exists(QDir(docs).filePath(QStringLiteral("Deraz.sqlite"))));
        run(manager, [](XXXRWDatabase *db) { EXPECT_FALSE(db->tableExists(QStringLiteral("DBProfile"))); });
    }
}

// A first start whose seed cannot be put in place (the disk is full, or the store's name
// is a link to nowhere) fails to open, says why, and leaves nothing under the store's
// name; once the cause is gone the next start copies the seed and the store works.
TEST(XXXDBManager, aFailedSeedFailsTheOpenAndTheNextStartSeedsTheStore)
{
    struct Case
    {
        const char *name;
        // Makes the seed fail for the store at path; undone by the next start's cause gone.
        std::function<void(const QString &path)> make;
        std::function<void(const QString &path)> undo;
        bool diskFull;
        const char *reason;
    };
    // The link's end: a file that is not there, in a folder that is.
    const QString nowhere = QStringLiteral("elsewhere/Deraz.sqlite");
    const Case cases[] = {
        {"full disk", [](const QString &) {}, [](const QString &) {}, true, "File too large"},
        {"link to nowhere",
         [&](const QString &path) {
             ASSERT_TRUE(
                 QFile::link(QFileInfo(path).absoluteDir().filePath(QStringLiteral("../") + nowhere), path));
         },
         [](const QString &path) { ASSERT_TRUE(QFile::remove(path)); }, false, "is a symbolic link to "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const QString docs = tmp.path(QStringLiteral("Documents"));
        ASSERT_TRUE(QDir().mkpath(docs));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(tmp.path(nowhere)).absolutePath()));
        const QString store = QDir(docs).filePath(QStringLiteral("Deraz.sqlite"));
        c.make(store);
        const auto entries = [&] { return QDir(docs).entryList(QDir::Files | QDir::Hidden | QDir::System); };
        const QStringList before = entries(); // the link, if any
        {
            XXXDBManager manager;
            manager.setDocumentsPath(docs);
            LogCapture log;
            Bastwick::Error error;
            bool opened = true;
            {
                std::optional<TestSupport::FileSizeLimit> limit;
                if (c.diskFull) {
                    limit.emplace(4096); // the seed is larger
                    ASSERT_TRUE(limit->isActive());
                }
                opened = manager.openDataBaseWithPath(store, &error);
            }
            EXPECT_FALSE(opened);
            EXPECT_EQ(manager.queue(), nullptr);
            EXPECT_TRUE(error.description.contains(QString::fromLatin1(c.reason)))
                << qPrintable(error.toString());
            EXPECT_TRUE(
                log.contains(QStringLiteral("Failed to create writable database file with message '")))
                << qPrintable(log.lines().join(u'\n'));
            EXPECT_FALSE(QFileInfo::exists(store)) << "something was left under the store's name";
            EXPECT_FALSE(QFileInfo::exists(tmp.path(nowhere))) << "a file was made at the link's end";
            // Nor is a half-written copy left beside it.
            EXPECT_EQ(entries(), before) << qPrintable(entries().join(u' '));
        }
        c.undo(store);
        {
            XXXDBManager manager;
            manager.setDocumentsPath(docs);
            LogCapture log;
            ASSERT_TRUE(manager.openDataBaseWithPath(store));
            EXPECT_TRUE(log.contains(QStringLiteral("create database success")));
            run(manager, [](XXXRWDatabase *db) {
                EXPECT_TRUE(
                    db->executeUpdate(QStringLiteral("INSERT INTO DBProfile (ID, name) VALUES (1, 'kept')")))
                    << qPrintable(db->lastErrorMessage());
            });
        }
    }
}

// What an earlier start may have left at the store's name, and what a start makes of it.
// A file of no bytes (an open that made the file after a failed seed left one) holds
// nothing: it is seeded as a missing store is, with a warning that nothing was lost. A
// file with bytes in it is never replaced: one that is not a database, and a database
// of other tables, are refused and kept byte for byte.
TEST(XXXDBManager, anEmptyFileAtTheStoresNameIsSeededAndNoOtherFileIsReplaced)
{
    struct Case
    {
        const char *name;
        std::function<void(const QString &store)> make;
        bool seeded; // and opened; a file that is not seeded is refused
    };
    const Case cases[] = {
        {"a file of no bytes",
         [](const QString &store) {
             QFile f(store);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         },
         true},
        {"a file that is not a database", [](const QString &store) { writeJunk(store); }, false},
        {"a database of other tables",
         [](const QString &store) { TestSupport::makeDatabaseOfTables(store, {QStringLiteral("mine")}); },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const QString docs = tmp.path(QStringLiteral("Documents"));
        ASSERT_TRUE(QDir().mkpath(docs));
        const QString store = QDir(docs).filePath(QStringLiteral("Deraz.sqlite"));
        c.make(store);
        const QByteArray before = [&] {
            QFile f(store);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        XXXDBManager manager;
        manager.setDocumentsPath(docs);
        LogCapture log;
        EXPECT_EQ(manager.openDataBaseWithPath(store), c.seeded);
        EXPECT_EQ(log.contains(QStringLiteral("create database success")), c.seeded)
            << qPrintable(log.lines().join(u'\n'));
        EXPECT_EQ(log.contains(QStringLiteral("was an empty file: it held nothing, so nothing is lost")),
                  c.seeded)
            << qPrintable(log.lines().join(u'\n'));
        if (c.seeded) {
            run(manager, [](XXXRWDatabase *db) {
                EXPECT_TRUE(
                    db->executeUpdate(QStringLiteral("INSERT INTO DBProfile (ID, name) VALUES (1, 'kept')")))
                    << qPrintable(db->lastErrorMessage());
            });
        } else {
            QFile f(store);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_TRUE(f.readAll() == before) << "the file at the store's name was changed";
        }
        manager.closeDataBase();
        // Nothing is left beside the store.
        for (const QString &name : QDir(docs).entryList(QDir::Files | QDir::Hidden))
            EXPECT_TRUE(name == QStringLiteral("Deraz.sqlite") ||
                        name.startsWith(QStringLiteral("Deraz.sqlite-")))
                << qPrintable(name);
    }
}

// A store that opens but holds none of the seed's tables, or is no database, cannot be
// used: it is refused, saying what it is and where a link at the store's name leads,
// every time it is opened. One that holds some of them (made by an earlier seed, before a
// table was added) is the user's store: it opens, naming the tables it lacks, and what it
// holds is read and written. Either is left as it is by the open: a link is never
// replaced, no table is made, nothing is written at its end, and nothing is made beside
// either. A link to a store that holds the tables is the store.
TEST(XXXDBManager, aStoreWithoutTheApplicationsTablesIsRefusedSayingWhatItIsAndLeftAsItIs)
{
    const auto database = [](const QStringList &tables) {
        return [tables](const QString &file) { TestSupport::makeDatabaseOfTables(file, tables); };
    };
    const auto seedThen = [](const QStringList &statements) {
        return [statements](const QString &file) { copySeedThen(file, statements); };
    };
    struct Case
    {
        const char *name;
        bool linked; // the store's name is a link to the file made, in another folder
        std::function<void(const QString &file)> make;
        // What the refusal says after "it is a symbolic link to <file>" when linked; none
        // when the store opens.
        QString reason;
        QStringList missing = {}; // the tables an opened store lacks
    };
    const QString tables = QStringLiteral("the application's tables DBProfile, DerazCommand, XXXAppVersion");
    const Case cases[] = {
        {"a link to an empty file", true,
         [](const QString &file) {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         },
         QStringLiteral(", an empty file, which lacks ") + tables},
        {"a link to a file that is not a database", true, writeJunk,
         QStringLiteral(": file is not a database")},
        {"a database of other tables", false, database({QStringLiteral("mine")}),
         QStringLiteral("it is a database which lacks ") + tables},
        // Table names are matched as SQLite matches them, whatever their case.
        {"a link to a database without one of the tables", true,
         seedThen({QStringLiteral("DROP TABLE XXXAppVersion"),
                   QStringLiteral("ALTER TABLE DBProfile RENAME TO moved"),
                   QStringLiteral("ALTER TABLE moved RENAME TO dbprofile")}),
         QString(), QStringList{QStringLiteral("XXXAppVersion")}},
        {"a database with only one of the tables", false,
         seedThen({QStringLiteral("DROP TABLE DerazCommand"), QStringLiteral("DROP TABLE XXXAppVersion")}),
         QString(), QStringList{QStringLiteral("DerazCommand"), QStringLiteral("XXXAppVersion")}},
        {"a link to a copy of the seed", true, seedThen({}), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const StoreFolders folders;
        ASSERT_TRUE(folders.made());
        const QString &docs = folders.docs, &elsewhere = folders.elsewhere, &store = folders.store;
        const QString file = c.linked ? folders.linkedFile : store;
        c.make(file);
        if (c.linked) {
            ASSERT_TRUE(QFile::link(file, store));
        }
        const auto contents = [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const auto entries = [](const QString &folder) {
            return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                          QDir::NoDotAndDotDot);
        };
        const QString expected = c.linked && !c.reason.isEmpty()
                                     ? QStringLiteral("it is a symbolic link to ") + file + c.reason
                                     : c.reason;
        // A second start finds the same store, and says the same.
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start);
            const QByteArray before = contents();
            const QStringList docsBefore = entries(docs), elsewhereBefore = entries(elsewhere);
            XXXDBManager manager;
            manager.setDocumentsPath(docs);
            LogCapture log;
            Bastwick::Error error;
            const bool opened = manager.openDataBaseWithPath(store, &error);
            EXPECT_FALSE(log.contains(QStringLiteral("create database success")));
            EXPECT_EQ(QFileInfo(store).isSymLink(), c.linked);
            if (c.linked) {
                EXPECT_EQ(QFileInfo(store).symLinkTarget(), file);
            }
            EXPECT_EQ(manager.shortfall().missingTables, c.missing);
            if (c.reason.isEmpty()) {
                ASSERT_TRUE(opened) << qPrintable(error.toString());
                EXPECT_TRUE(contents() == before) << "the open changed the file";
                run(manager, [&](XXXRWDatabase *db) {
                    for (const QString &table : c.missing)
                        EXPECT_FALSE(db->tableExists(table)) << qPrintable(table);
                    EXPECT_TRUE(db->executeUpdate(
                        QStringLiteral("INSERT INTO DBProfile (ID, name) VALUES (NULL, 'kept')")))
                        << qPrintable(db->lastErrorMessage());
                    EXPECT_EQ(db->intForQuery(QStringLiteral("SELECT count(*) FROM DBProfile")), start);
                });
                continue;
            }
            EXPECT_FALSE(opened);
            EXPECT_EQ(manager.queue(), nullptr);
            EXPECT_EQ(error.description, expected);
            EXPECT_TRUE(contents() == before) << "the file was changed";
            EXPECT_EQ(entries(docs), docsBefore);
            EXPECT_EQ(entries(elsewhere), elsewhereBefore);
        }
    }
}

// A store that holds the seed's tables but lacks some of their columns (made by an
// earlier layout), holds none of the rows the seed ships, or cannot be written (the file
// or the folder its journal goes to is read-only, also at the end of a link) opens as it
// is, saying what it lacks; the open reads it and writes nothing. What it says is true: a
// profile written as the application writes one is refused exactly when the store
// lacks a profile column or cannot be written, and is kept otherwise.
TEST(XXXDBManager, aStoreThatLacksColumnsRowsOrWritingOpensAsItIsSayingWhat)
{
    using ReadOnly = XXXDBManager::ReadOnly;
    const QFileDevice::Permissions readOnlyFile = QFileDevice::ReadOwner;
    const QFileDevice::Permissions readOnlyFolder = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    struct Case
    {
        const char *name;
        QStringList statements; // run on a copy of the seed
        bool linked = false;    // the store's name is a link to the file, in another folder
        QFileDevice::Permissions file = kOwnerOnly;
        QFileDevice::Permissions folder = kOwnerOnly | QFileDevice::ExeOwner;      // the file's folder
        QFileDevice::Permissions storeFolder = kOwnerOnly | QFileDevice::ExeOwner; // of the link
        QMap<QString, QStringList> missingColumns = {};
        QStringList withoutRows = {};
        XXXDBManager::ReadOnlyParts readOnly = {};
    };
    const Case cases[] = {
        {"profiles without alias and scheme",
         {QStringLiteral("ALTER TABLE DBProfile DROP COLUMN alias"),
          QStringLiteral("ALTER TABLE DBProfile DROP COLUMN scheme")},
         false,
         kOwnerOnly,
         kOwnerOnly | QFileDevice::ExeOwner,
         kOwnerOnly | QFileDevice::ExeOwner,
         {{QStringLiteral("DBProfile"), {QStringLiteral("alias"), QStringLiteral("scheme")}}}},
        {"commands without a column and versions without theirs",
         {QStringLiteral("ALTER TABLE DerazCommand DROP COLUMN href"),
          QStringLiteral("DROP TABLE XXXAppVersion"),
          QStringLiteral("CREATE TABLE XXXAppVersion (versionID)")},
         false,
         kOwnerOnly,
         kOwnerOnly | QFileDevice::ExeOwner,
         kOwnerOnly | QFileDevice::ExeOwner,
         {{QStringLiteral("DerazCommand"), {QStringLiteral("href")}},
          {QStringLiteral("XXXAppVersion"), {QStringLiteral("versionNO"), QStringLiteral("history")}}}},
        // Column names are matched as SQLite matches them, whatever their case.
        {"columns named in another case",
         {QStringLiteral("ALTER TABLE DBProfile RENAME COLUMN alias TO ALIAS")}},
        {"no command rows",
         {QStringLiteral("DELETE FROM DerazCommand")},
         false,
         kOwnerOnly,
         kOwnerOnly | QFileDevice::ExeOwner,
         kOwnerOnly | QFileDevice::ExeOwner,
         {},
         {QStringLiteral("DerazCommand")}},
        {"a read-only file",
         {},
         false,
         readOnlyFile,
         kOwnerOnly | QFileDevice::ExeOwner,
         kOwnerOnly | QFileDevice::ExeOwner,
         {},
         {},
         ReadOnly::File},
        {"a read-only folder",
         {},
         false,
         kOwnerOnly,
         readOnlyFolder,
         readOnlyFolder,
         {},
         {},
         ReadOnly::Folder},
        {"a read-only file in a read-only folder",
         {},
         false,
         readOnlyFile,
         readOnlyFolder,
         readOnlyFolder,
         {},
         {},
         ReadOnly::File | ReadOnly::Folder},
        // The journal goes beside the file a link leads to: that folder is the one looked at.
        {"a link to a read-only file in a read-only folder",
         {},
         true,
         readOnlyFile,
         readOnlyFolder,
         kOwnerOnly | QFileDevice::ExeOwner,
         {},
         {},
         ReadOnly::File | ReadOnly::Folder},
        {"a link in a read-only folder to a file elsewhere",
         {},
         true,
         kOwnerOnly,
         kOwnerOnly | QFileDevice::ExeOwner,
         readOnlyFolder},
        {"a copy of the seed", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const StoreFolders folders;
        ASSERT_TRUE(folders.made());
        const QString &docs = folders.docs, &store = folders.store;
        const QString file = c.linked ? folders.linkedFile : store;
        ASSERT_NO_FATAL_FAILURE(copySeedThen(file, c.statements));
        if (c.linked) {
            ASSERT_TRUE(QFile::link(file, store));
        }
        const QString folder = QFileInfo(file).absolutePath();
        ASSERT_TRUE(QFile::setPermissions(file, c.file));
        ASSERT_TRUE(QFile::setPermissions(folder, c.folder));
        ASSERT_TRUE(QFile::setPermissions(docs, c.storeFolder));
        // The folders can be emptied again, whoever runs the test.
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(docs, kOwnerOnly | QFileDevice::ExeOwner);
            QFile::setPermissions(folder, kOwnerOnly | QFileDevice::ExeOwner);
        });
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();

        TestSupport::PermissionBits obeyed; // as any user but root
        XXXDBManager manager;
        manager.setDocumentsPath(docs);
        Bastwick::Error error;
        ASSERT_TRUE(manager.openDataBaseWithPath(store, &error)) << qPrintable(error.toString());
        const XXXDBManager::Shortfall found = manager.shortfall();
        EXPECT_EQ(found.missingTables, QStringList());
        EXPECT_EQ(found.missingColumns, c.missingColumns);
        EXPECT_EQ(found.tablesWithoutRows, c.withoutRows);
        EXPECT_EQ(found.readOnly, c.readOnly);
        EXPECT_EQ(found.folder, QFileInfo(folder).canonicalFilePath());
        EXPECT_EQ(found.isEmpty(), c.missingColumns.isEmpty() && c.withoutRows.isEmpty() && !c.readOnly);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll() == before) << "the open changed the file";
        f.close();
        EXPECT_EQ(QFile::permissions(file) & (kOwnerOnly | QFileDevice::ExeOwner | kOthers), c.file);

        const bool writable = !c.readOnly && !c.missingColumns.contains(QStringLiteral("DBProfile"));
        run(manager, [&](XXXRWDatabase *db) {
            EXPECT_EQ(db->executeUpdate(QStringLiteral("INSERT INTO DBProfile (ID, name, alias, scheme) "
                                                       "VALUES (NULL, 'kept', 'a', 'deraz')")),
                      writable)
                << qPrintable(db->lastErrorMessage());
        });
    }
}

// Once the seed is in place the store is opened without making a file: a store that is
// gone again by then (removed by hand, or by another program) fails the open, instead of
// an empty database standing in for it that has none of the application's tables. The
// test holds the manager's previous queue, which the open closes between its seed and
// its open, and removes the store meanwhile; the next start seeds it again.
TEST(XXXDBManager, aStoreGoneBetweenItsSeedAndItsOpenIsNotMadeAnew)
{
    TempDir tmp;
    const QString docs = tmp.path(QStringLiteral("Documents"));
    ASSERT_TRUE(QDir().mkpath(docs));
    const QString store = QDir(docs).filePath(QStringLiteral("Deraz.sqlite"));
    XXXDBManager manager;
    manager.setDocumentsPath(docs);
    XXXRWDatabaseQueuePtr previous =
        XXXRWDatabaseQueue::databaseQueueWithPath(tmp.path(QStringLiteral("previous.sqlite")));
    ASSERT_TRUE(previous);
    manager.setQueue(previous);

    std::atomic_bool holding = false;
    QSemaphore release;
    std::unique_ptr<QThread> holder(QThread::create([&] {
        previous->inDatabase([&](XXXRWDatabase *) {
            holding = true;
            release.acquire();
        });
    }));
    std::unique_ptr<QThread> opener;
    bool letGo = false;
    // The threads end whatever the test found.
    const auto end = qScopeGuard([&] {
        if (!letGo)
            release.release();
        holder->wait();
        if (opener)
            opener->wait();
    });
    holder->start();
    ASSERT_TRUE(waitFor([&] { return holding.load(); }));
    std::atomic<int> opened{-1};
    Bastwick::Error error;
    opener.reset(QThread::create([&] { opened = manager.openDataBaseWithPath(store, &error) ? 1 : 0; }));
    opener->start();
    // The seed is in place; the open waits for the previous queue to close.
    const bool seeded = waitFor([&] { return QFileInfo::exists(store); });
    EXPECT_TRUE(seeded);
    EXPECT_EQ(opened.load(), -1);
    EXPECT_TRUE(QFile::remove(store));
    release.release();
    letGo = true;
    ASSERT_TRUE(holder->wait(QDeadlineTimer(60000)));
    ASSERT_TRUE(opener->wait(QDeadlineTimer(60000)));
    ASSERT_TRUE(seeded);

    EXPECT_EQ(opened.load(), 0);
    EXPECT_EQ(manager.queue(), nullptr);
    EXPECT_FALSE(error.description.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(store)) << "an empty database was made in the store's place";

    LogCapture log;
    ASSERT_TRUE(manager.openDataBaseWithPath(store));
    EXPECT_TRUE(log.contains(QStringLiteral("create database success")));
    run(manager, [](XXXRWDatabase *db) {
        EXPECT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO DBProfile (ID, name) VALUES (1, 'kept')")))
            << qPrintable(db->lastErrorMessage());
    });
}

// A fresh copy replaces the Documents file only once the copy is ready; without a
// seed the file that is there stays.
TEST(XXXDBManager, createNewDatabaseNeverLosesTheExistingFile)
{
    TempDir tmp;
    XXXDBManager manager;
    manager.setDocumentsPath(tmp.path(QStringLiteral("Documents")));
    ASSERT_TRUE(manager.openDataBaseWithName(QStringLiteral("Deraz.sqlite")));
    run(manager, [](XXXRWDatabase *db) {
        EXPECT_TRUE(db->executeUpdate(
            QStringLiteral("INSERT INTO DerazCommand (ID, command) VALUES (100000, 'MINE')")));
    });
    manager.closeDataBase();

    manager.setResourcePath(tmp.path(QStringLiteral("nowhere")));
    EXPECT_FALSE(manager.createNewDatabase());
    ASSERT_TRUE(manager.openDataBaseWithPath(manager.defaultDBPath()));
    run(manager, [](XXXRWDatabase *db) {
        EXPECT_EQ(db->intForQuery(QStringLiteral("SELECT count(*) FROM DerazCommand WHERE ID = 100000")), 1);
    });
    manager.closeDataBase();

    manager.setResourcePath(QStringLiteral(":"));
    EXPECT_TRUE(manager.createNewDatabase());
    ASSERT_TRUE(manager.openDataBaseWithPath(manager.defaultDBPath()));
    run(manager, [](XXXRWDatabase *db) {
        EXPECT_EQ(db->intForQuery(QStringLiteral("SELECT count(*) FROM DerazCommand WHERE ID = 100000")), 0);
    });
    const QFileDevice::Permissions perms = QFile::permissions(manager.defaultDBPath());
    EXPECT_EQ(perms & kOthers, QFileDevice::Permissions());
}

// Two instances of the program starting together on a fresh Documents folder. The first
// finds no store and is held while it copies the seed (its seed is a pipe that the test
// fills later); meanwhile the second makes the store and saves profiles in it. The first
// then keeps that store instead of putting its own copy in its place: both save every
// profile into the one file, and neither holds a file that is no longer there.
TEST(XXXDBManager, twoFirstStartsTogetherKeepOneStore)
{
    TempDir tmp;
    const QString docs = tmp.path(QStringLiteral("Documents"));
    const QString heldSeeds = tmp.path(QStringLiteral("held"));
    ASSERT_TRUE(QDir().mkpath(heldSeeds));
    const QString pipe = QDir(heldSeeds).filePath(QStringLiteral("Deraz.sqlite"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString store = QDir(docs).filePath(QStringLiteral("Deraz.sqlite"));
    XXXDBManager held, quick;
    held.setDocumentsPath(docs);
    held.setResourcePath(heldSeeds);
    quick.setDocumentsPath(docs); // the shipped seed

    std::atomic<pid_t> tid{0};
    std::atomic<int> heldOpened{-1};
    std::unique_ptr<QThread> first(QThread::create([&] {
        tid = pid_t(syscall(SYS_gettid));
        heldOpened = held.openDataBaseWithPath(store) ? 1 : 0;
    }));
    first->start();
    // The first has found no store and waits for its seed to be written.
    ASSERT_TRUE(waitFor([&] { return tid != 0 && openingAPipe(tid); }));

    int nextID = 1;
    const auto saveProfiles = [&](XXXDBManager &manager, int count) {
        for (int i = 0; i < count; ++i, ++nextID)
            run(manager, [&](XXXRWDatabase *db) {
                EXPECT_TRUE(
                    db->executeUpdate(QStringLiteral("INSERT INTO DBProfile (ID, name) VALUES (?, ?)"),
                                      {nextID, QStringLiteral("p%1").arg(nextID)}))
                    << qPrintable(db->lastErrorMessage());
            });
    };
    ASSERT_TRUE(quick.openDataBaseWithPath(store));
    saveProfiles(quick, 5);

    // The first's seed arrives whole and its start goes on. (A reader that goes away early
    // makes a failed write, not the end of the test binary.)
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &previous), 0);
    const auto restore = qScopeGuard([&] { ::sigaction(SIGPIPE, &previous, nullptr); });
    QFile seed(QStringLiteral(":/Deraz.sqlite"));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    const QByteArray bytes = seed.readAll();
    const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    for (qsizetype sent = 0; sent < bytes.size();) {
        const ssize_t wrote = ::write(writer, bytes.constData() + sent, size_t(bytes.size() - sent));
        if (wrote <= 0) {
            ADD_FAILURE() << "the first stopped reading its seed after " << sent << " bytes";
            break;
        }
        sent += wrote;
    }
    ::close(writer);
    ASSERT_TRUE(first->wait(QDeadlineTimer(60000)));
    ASSERT_EQ(heldOpened.load(), 1);

    for (int round = 0; round < 5; ++round) {
        saveProfiles(held, 1);
        saveProfiles(quick, 1);
    }
    for (XXXDBManager *manager : {&held, &quick})
        run(*manager, [](XXXRWDatabase *db) {
            EXPECT_EQ(db->intForQuery(QStringLiteral("SELECT count(*) FROM DBProfile")), 15);
        });

    // Each connection has the store open, not a file that was put out of its way.
    const QByteArray storePath = QFile::encodeName(QFileInfo(store).canonicalFilePath());
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    int onTheStore = 0;
    for (const QString &fd : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t length =
            ::readlink(QFile::encodeName(descriptors.filePath(fd)).constData(), target, sizeof target);
        const QByteArray opened(target, length > 0 ? length : 0);
        EXPECT_NE(opened.toStdString(), (storePath + " (deleted)").toStdString());
        onTheStore += opened == storePath ? 1 : 0;
    }
    EXPECT_GE(onTheStore, 2);
    // Nothing but the store and SQLite's own files is left in the folder.
    for (const QString &name : QDir(docs).entryList(QDir::Files))
        EXPECT_TRUE(name == QStringLiteral("Deraz.sqlite") ||
                    name.startsWith(QStringLiteral("Deraz.sqlite-")))
            << qPrintable(name);
    const QFileDevice::Permissions perms = QFile::permissions(store);
    EXPECT_EQ(perms & kOthers, QFileDevice::Permissions());
}

// Two managers on one file, as two instances of the program: while the first holds a
// write transaction, the second's open and the second's writes wait for it instead of
// failing with "database is locked".
TEST(XXXDBManager, aSecondManagerWaitsForTheFirstOnesWrite)
{
    TempDir tmp;
    const QString docs = tmp.path(QStringLiteral("Documents"));
    const QString seeds = tmp.path(QStringLiteral("seeds"));
    ASSERT_TRUE(QDir().mkpath(seeds));
    const QString path = QDir(docs).filePath(QStringLiteral("Shared.sqlite"));
    XXXDBManager first, second;
    for (XXXDBManager *manager : {&first, &second}) {
        manager->setDocumentsPath(docs);
        manager->setResourcePath(seeds);
    }
    ASSERT_TRUE(first.openDataBaseWithPath(path));
    run(first,
        [](XXXRWDatabase *db) { ASSERT_TRUE(db->executeUpdate(QStringLiteral("CREATE TABLE t (v)"))); });

    const auto secondWrites = [&] {
        bool ok = false;
        run(second,
            [&](XXXRWDatabase *db) { ok = db->executeUpdate(QStringLiteral("INSERT INTO t VALUES (2)")); });
        return ok;
    };
    struct Case
    {
        const char *what;
        std::function<bool()> action;
    };
    const Case cases[] = {
        {"opening", [&] { return second.openDataBaseWithPath(path); }},
        {"writing", secondWrites},
        // The queue opens its connection again after a close, with the same patience.
        {"writing after a close",
         [&] {
             second.closeDataBase();
             return secondWrites();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        run(first, [](XXXRWDatabase *db) {
            ASSERT_TRUE(db->beginTransaction());
            ASSERT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO t VALUES (1)")));
        });
        std::atomic<pid_t> tid{0};
        std::atomic<int> outcome{-1};
        std::unique_ptr<QThread> thread(QThread::create([&] {
            tid = pid_t(syscall(SYS_gettid));
            outcome = c.action() ? 1 : 0;
        }));
        thread->start();
        // The first commits once the second is seen waiting (or has given up).
        EXPECT_TRUE(waitFor([&] { return outcome != -1 || (tid != 0 && asleepInATimedWait(tid)); }, 20000));
        EXPECT_EQ(outcome.load(), -1) << "the second gave up while the first was writing";
        run(first, [](XXXRWDatabase *db) { ASSERT_TRUE(db->commit()); });
        ASSERT_TRUE(thread->wait(QDeadlineTimer(60000)));
        EXPECT_EQ(outcome.load(), 1);
    }
    run(second,
        [](XXXRWDatabase *db) { EXPECT_EQ(db->intForQuery(QStringLiteral("SELECT count(*) FROM t")), 5); });
}
