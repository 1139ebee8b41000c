/*
 * These tests exercise the profile data-access object against a real SQLite file opened through
 * the shared database manager, and check the application preference defaults and its local-file
 * list. Each database test follows the same order: take a fresh local store, point the manager's
 * documents and resource paths at a temporary folder, open the file, and create the profile table
 * by hand. Only then can DBProfileDAO::create succeed. The scheme cases also check that reading
 * old or scheme-less rows yields the Deraz scheme without changing the file's bytes.
 */
#include <kestrune/data/DataClasses.h>
#include <kestrune/data/records/AppPreference.h>
#include <kestrune/data/records/DBProfile.h>
#include <kestrune/data/records/DBProfileDAO.h>

#include <corbelan/sqlite/XXXDBManager.h>
#include <corbelan/sqlite/XXXRWDatabase.h>
#include <corbelan/sqlite/XXXRWDatabaseQueue.h>

#include <bastwick/platform/UserDefaults.h>

#include <support/FreshLocalStore.h>
#include <support/TempDir.h>
#include <support/TestSetup.h>

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace {

// Runs the data-class registration as a setup hook, so every test below can build DBProfile and
// AppPreference objects.
static TestSupport::SetupHook registerClasses([] { Kestrune::registerDataClasses(); });

// Builds a Deraz profile with a fixed password; urlFormat runs last so the stored URL is derived
// from the host and port set just before it.
std::shared_ptr<DBProfile> profile(const QString &name, const QString &host, qint64 port)
{
    auto p = std::make_shared<DBProfile>();
    p->setName(name);
    p->setScheme(kDerazURLScheme);
    p->setHost(host);
    p->setPort(port);
    p->setPassword(QStringLiteral("pw"));
    p->urlFormat();
    return p;
}

TEST(DBProfileDAO, SaveUpdateDeleteAgainstLocalFile)
{
    // The shared manager goes back to the application's folders when the test ends.
    TestSupport::FreshLocalStore store;
    XXXDBManager *manager = XXXDBManager::sharedXXXDBManager();
    // With the manager not yet opened on a file, no DAO can be made and a save reports failure
    // rather than writing anywhere.
    EXPECT_EQ(DBProfileDAO::create(), nullptr); // no local database yet
    EXPECT_FALSE(profile("none", "h", 1)->save());

    TestSupport::TempDir dir;
    ASSERT_TRUE(dir.isValid());
    manager->setDocumentsPath(dir.path());
    manager->setResourcePath(dir.path()); // no seed: a new, empty file
    ASSERT_TRUE(manager->openDataBaseWithPath(QDir(dir.path()).filePath(QStringLiteral("Deraz.sqlite"))));
    // The table is created inside the queue's database block; its column order, with scheme last,
    // is the order the DAO reports and binds below.
    ASSERT_TRUE(manager->queue()->inDatabase([](XXXRWDatabase *db) {
        db->executeUpdate(QStringLiteral(
            "CREATE TABLE DBProfile (ID INTEGER PRIMARY KEY, name TEXT, username TEXT, password TEXT, host "
            "TEXT, "
            "port INTEGER, url TEXT, alias TEXT, path TEXT, database TEXT, autoLogin BOOL, scheme TEXT)"));
    }));

    auto dao = DBProfileDAO::create();
    ASSERT_NE(dao, nullptr);
    EXPECT_EQ(dao->tableName(), QStringLiteral("DBProfile"));
    EXPECT_EQ(dao->keyList(), QStringList{QStringLiteral("ID")});
    // The other columns in table order: statements bind their values in this order.
    EXPECT_EQ(dao->fldExcludeKeyList(), (QStringList{"name", "username", "password", "host", "port", "url",
                                                     "alias", "path", "database", "autoLogin", "scheme"}));

    auto a = profile("a", "127.0.0.1", 6379);
    auto b = profile("b", "10.0.0.2", 6380);
    // connID lives only on the object: the save does not store it, so the row read back has 0
    // while the saved object keeps 99.
    a->setConnID(99); // never written: the row key stays the table's own
    ASSERT_TRUE(a->save());
    ASSERT_TRUE(b->save());
    // Row keys come from the table on the first save and grow in insertion order, which is also
    // the order findAllProfiles returns them.
    EXPECT_GT(a->ID(), 0);
    EXPECT_GT(b->ID(), a->ID());
    EXPECT_EQ(a->connID(), 99);

    auto all = dao->findAllProfiles();
    ASSERT_EQ(all.size(), 2);
    EXPECT_TRUE(all[0]->isEqual(*a));
    EXPECT_TRUE(all[1]->isEqual(*b));
    EXPECT_EQ(all[0]->connID(), 0);

    // Saving again updates the row instead of adding one.
    a->setAlias(QStringLiteral("renamed"));
    ASSERT_TRUE(a->save());
    b->setAutoLogin(true);
    // update, like a second save, rewrites the existing row, so the count stays at two.
    ASSERT_TRUE(b->update());
    all = dao->findAllProfiles();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0]->alias(), QStringLiteral("renamed"));
    EXPECT_TRUE(all[1]->autoLogin());

    ASSERT_TRUE(a->deleteProfile());
    all = dao->findAllProfiles();
    ASSERT_EQ(all.size(), 1);
    EXPECT_TRUE(all[0]->isEqual(*b));

    // Closing here lets the fresh store put the shared manager back with no file left open.
    manager->closeDataBase();
}

// A profile stored without a scheme (by a version whose table had no such column, or in a
// row that holds none) is a Deraz profile, the one kind the application connects; one of
// another kind keeps its own. Reading it writes nothing to the file.
TEST(DBProfileDAO, AProfileStoredWithoutASchemeReadsAsADerazProfile)
{
    const QString earlierTable = QStringLiteral(
        "CREATE TABLE DBProfile (ID INTEGER PRIMARY KEY, name TEXT, username TEXT, password TEXT, host TEXT, "
        "port INTEGER, url TEXT, path TEXT, database TEXT, autoLogin BOOL)");
    const QString table = QStringLiteral(
        "CREATE TABLE DBProfile (ID INTEGER PRIMARY KEY, name TEXT, username TEXT, password TEXT, host TEXT, "
        "port INTEGER, url TEXT, alias TEXT, path TEXT, database TEXT, autoLogin BOOL, scheme TEXT)");
    // One case per storage shape; a null scheme pointer means the older table, which has no scheme
    // column, so the insert leaves it out.
    const struct
    {
        const char *name;
        QString table;
        const char *scheme; // the stored value, as SQL
        // The scheme the DAO is expected to report once the row is read.
        const char *read;
    } cases[] = {
        {"a table without the column", earlierTable, nullptr, "deraz"},
        {"a null scheme", table, "NULL", "deraz"},
        {"an empty scheme", table, "''", "deraz"},
        {"a Deraz profile", table, "'deraz'", "deraz"},
        {"a profile of another kind", table, "'mysql'", "mysql"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::FreshLocalStore store;
        XXXDBManager *manager = XXXDBManager::sharedXXXDBManager();
        TestSupport::TempDir dir;
        ASSERT_TRUE(dir.isValid());
        manager->setDocumentsPath(dir.path());
        manager->setResourcePath(dir.path()); // no seed: a new, empty file
        const QString path = QDir(dir.path()).filePath(QStringLiteral("Deraz.sqlite"));
        ASSERT_TRUE(manager->openDataBaseWithPath(path));
        // %1 takes the raw SQL literal, so NULL, '' and a quoted name remain three distinct stored
        // values.
        const QString insert =
            c.scheme ? QStringLiteral("INSERT INTO DBProfile (name, host, port, autoLogin, scheme) VALUES "
                                      "('kept', '127.0.0.1', 6379, 1, %1)")
                           .arg(QLatin1String(c.scheme))
                     : QStringLiteral("INSERT INTO DBProfile (name, host, port, autoLogin) VALUES "
                                      "('kept', '127.0.0.1', 6379, 1)");
        ASSERT_TRUE(manager->queue()->inDatabase([&](XXXRWDatabase *db) {
            ASSERT_TRUE(db->executeUpdate(c.table)) << qPrintable(db->lastErrorMessage());
            ASSERT_TRUE(db->executeUpdate(insert)) << qPrintable(db->lastErrorMessage());
        }));
        const auto bytes = [&] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        // The snapshot is taken after the setup writes and before the DAO reads, so any write made
        // by the read changes the bytes.
        const QByteArray before = bytes();

        auto dao = DBProfileDAO::create();
        ASSERT_NE(dao, nullptr);
        const auto all = dao->findAllProfiles();
        ASSERT_EQ(all.size(), 1);
        EXPECT_EQ(all[0]->name(), QStringLiteral("kept"));
        EXPECT_EQ(all[0]->scheme().toStdString(), c.read);
        EXPECT_TRUE(all[0]->autoLogin());
        // The database is closed before the second snapshot, so any write still held by the open
        // connection would already be in the file.
        manager->closeDataBase();
        EXPECT_EQ(bytes(), before) << "the file was written";
    }
}

TEST(AppPreference, DefaultsAndFileList)
{
    TestSupport::TempDir dir;
    // Preferences are backed by an ini file in the temporary folder, so the defaults read below
    // are not affected by the user's own settings.
    Bastwick::UserDefaults defaults(QDir(dir.path()).filePath(QStringLiteral("prefs.ini")));
    AppPreference preference(&defaults);
    XXXPreference::prepareSharedInstance(&preference);
    EXPECT_EQ(preference.pageSize(), 100);
    EXPECT_EQ(preference.magicNumbers(), 20);
    EXPECT_TRUE(preference.allowAutoLogin());
    EXPECT_TRUE(preference.allowRemberPassword());
    EXPECT_FALSE(preference.allowShowSysTables());
    EXPECT_EQ(preference.mgPort(), 27017);
    EXPECT_TRUE(preference.mgIP().isEmpty());
    EXPECT_EQ(preference.defaultKVDataConfig().size(), 10);

    preference.setPageSize(50);
    EXPECT_EQ(preference.pageSize(), 50);

    // Adding a list appends it as given, duplicates included. The single "/a" and the non-string
    // value that follow leave the list unchanged.
    preference.addDBFile(QStringList{QStringLiteral("/a"), QStringLiteral("/a")});
    EXPECT_EQ(preference.localDBFileList(), (QStringList{"/a", "/a"}));
    preference.addDBFile(QStringLiteral("/a"));
    preference.addDBFile(QVariant(5));
    EXPECT_EQ(preference.localDBFileList(), (QStringList{"/a", "/a"}));
    preference.addDBFile(QStringLiteral("/b"));
    // Removing "/a" drops both copies, leaving only "/b".
    preference.removeDBFile(QStringLiteral("/a"));
    EXPECT_EQ(preference.localDBFileList(), QStringList{"/b"});
    preference.removeAllDBFiles();
    EXPECT_TRUE(preference.localDBFileList().isEmpty());
}

} // namespace
