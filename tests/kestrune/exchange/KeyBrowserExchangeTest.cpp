#include "ExportTestHelpers.h"

#include <kestrune/Localized.h>
#include <kestrune/data/records/AppPreference.h>
#include <kestrune/exchange/KeyBrowserExchange.h>
#include <kestrune/shell/Startup.h>
#include <kestrune/tree/DerazKeysViewController.h>
#include <kestrune/tree/DerazKeysViewDataDelegate.h>

#include <corbelan/services/FilePanel.h>

#include <bastwick/platform/NotificationCenter.h>

#include "kestrune/data/StateTestHelpers.h"
#include "support/TempDir.h"

#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QMenu>

using namespace ExportTest;

namespace {

// Answers every panel with the next path given to it, and keeps the options it saw.
class ScriptedPanel : public Corbelan::FilePanel
{
public:
    std::optional<QStringList> runOpenPanel(const Corbelan::OpenPanelOptions &options) override
    {
        openTypes = options.allowedFileTypes;
        openOptions.append(options);
        if (whileOpen)
            whileOpen();
        return QStringList{paths.value(0)};
    }
    std::optional<QString> runSavePanel(const Corbelan::SavePanelOptions &options) override
    {
        saveOptions.append(options);
        if (whileSaveOpen)
            whileSaveOpen();
        return paths.isEmpty() ? std::nullopt : std::optional<QString>(paths.takeFirst());
    }
    QStringList paths;
    // What happens behind the open and the save panel while the user picks the file.
    std::function<void()> whileOpen;
    std::function<void()> whileSaveOpen;
    QStringList openTypes;
    QList<Corbelan::OpenPanelOptions> openOptions;
    QList<Corbelan::SavePanelOptions> saveOptions;
};

class KeyBrowserExchangeTest : public DerazTest::ServerTest
{
protected:
    void SetUp() override
    {
        DerazTest::ServerTest::SetUp();
        Raw raw(DerazTest::redis().port());
        raw.run({"SET", "s", "v"});
        raw.run({"RPUSH", "l", "a", "b"});
        connected = DerazTest::connectTo(DerazTest::redis().host(), DerazTest::redis().port());
        db = connected.db(0);
        ASSERT_TRUE(db);
        panel = std::make_shared<ScriptedPanel>();
        exchange = std::make_unique<KeyBrowserExchange>(nullptr, panel, [this] { return current; });
        current = db;
    }

    // Imports a command file of the text; true once the import has ended.
    bool importText(const QByteArray &text, const QString &name = QStringLiteral("import.txt"))
    {
        QFile f(dir.path(name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
            return false;
        f.close();
        QSignalSpy ended(exchange.get(), &KeyBrowserExchange::importEnded);
        exchange->importDataFromFile(f.fileName());
        return ended.wait(20000);
    }

    // Imports the text while the server does not answer: the transaction goes out, and the
    // import waits out a reply time limit of one second; the server then resumes and
    // applies what it had received. True once the import has ended.
    bool importWhilePaused(const QByteArray &text)
    {
        const auto connection = db->derazConnection();
        const auto limit = [&](int ms) {
            connection->queue()->sync([&] { connection->deraz()->setReplyTimeLimitMs(ms); });
        };
        // The database is selected first: the transaction itself is what waits.
        if (DerazTest::await([&](auto done) { db->selectSelf(done); }))
            return false;
        limit(1000);
        // Writes held back: the transaction's MULTI is answered, its commands and its EXEC
        // go out and wait.
        DerazTest::redis().command({"CLIENT", "PAUSE", "60000", "WRITE"});
        const bool ended = importText(text);
        DerazTest::redis().command({"CLIENT", "UNPAUSE"});
        limit(DerazConnection::kReplyTimeLimitMs);
        return ended;
    }

    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    DerazTest::Connected connected;
    std::shared_ptr<DerazDatabase> db;
    std::shared_ptr<DerazDatabase> current;
    std::shared_ptr<ScriptedPanel> panel;
    std::unique_ptr<KeyBrowserExchange> exchange;
    TestSupport::TempDir dir;
};

TEST(KeyBrowserExchangeMenu, TagsGiveTypesAndExtensions)
{
    const struct
    {
        qint64 tag;
        int type;
        const char *ext;
    } cases[] = {{0, 8, "json"}, {1, 14, "txt"}, {7, 14, "txt"}};
    for (const auto &c : cases) {
        EXPECT_EQ(KeyBrowserExchange::exportFromIndex(c.tag), c.type);
        EXPECT_EQ(KeyBrowserExchange::fileExtension(c.type), c.ext);
    }
    KeyBrowserExchange exchange(nullptr, nullptr, [] { return std::shared_ptr<DerazDatabase>(); });
    const QList<QAction *> actions = exchange.exportMenu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions.at(0)->data().toLongLong(), 0);
    EXPECT_EQ(actions.at(1)->data().toLongLong(), 1);

    // Without a database the pages say nothing of the keys: export and import give the
    // one answer, whatever the count of pages.
    Kestrune::installAppTranslations();
    QSignalSpy warnings(&exchange, &KeyBrowserExchange::warningRequested);
    exchange.exportBtnClicked(0, QPoint());
    exchange.exportBtnClicked(3, QPoint());
    exchange.exportDataMenuItemClick(1);
    exchange.importBtnClicked();
    exchange.importDataFromFile(QStringLiteral("/tmp/x.txt"));
    ASSERT_EQ(warnings.size(), 5);
    for (const QList<QVariant> &warning : warnings)
        EXPECT_EQ(warning.at(0).toString(), "Select a database first.");
}

TEST_F(KeyBrowserExchangeTest, EachChosenFormatExportsItsOwnFile)
{
    QSignalSpy busy(exchange.get(), &KeyBrowserExchange::exportBusyChanged);
    QSignalSpy ready(exchange.get(), &KeyBrowserExchange::exportFileReady);
    QSignalSpy info(exchange.get(), &KeyBrowserExchange::exchangeMessageChanged);
    panel->paths = {dir.path("keys.json"), dir.path("keys.txt")};
    exchange->exportMenu()->actions().at(0)->trigger();
    exchange->exportMenu()->actions().at(1)->trigger();
    ASSERT_TRUE(waitFor([&] { return ready.size() == 2 && busy.size() == 2; }, 20000));
    EXPECT_TRUE(busy.at(0).at(0).toBool());
    EXPECT_FALSE(busy.at(1).at(0).toBool());
    EXPECT_FALSE(info.isEmpty());

    ASSERT_EQ(panel->saveOptions.size(), 2);
    EXPECT_EQ(panel->saveOptions.at(0).title, "Data Export") << "the panel's title, no blank before it";
    EXPECT_EQ(panel->saveOptions.at(0).allowedFileTypes, QStringList{"json"});
    EXPECT_EQ(panel->saveOptions.at(1).allowedFileTypes, QStringList{"txt"});
    EXPECT_TRUE(readFile(dir.path("keys.json")).contains("{\"s\":\"v\"}\n"));
    EXPECT_TRUE(readFile(dir.path("keys.txt")).contains("RPUSH l a\nRPUSH l b\n"));

    // A cancelled panel starts nothing.
    exchange->exportDataMenuItemClick(1);
    ASSERT_TRUE(TestSupport::waitForGlobalQueue()); // an export started would have run
    EXPECT_EQ(ready.size(), 2);
}

// A stream cannot go into the file: the export still writes the other keys, and its
// message line says what it left out.
TEST_F(KeyBrowserExchangeTest, AnExportThatLeftAKeyOutSaysSoInItsMessage)
{
    Raw raw(DerazTest::redis().port());
    ASSERT_FALSE(raw.run({"XADD", "events", "*", "what", "login"}).startsWith("ERR:"));
    connected = DerazTest::connectTo(DerazTest::redis().host(), DerazTest::redis().port());
    current = connected.db(0);
    ASSERT_TRUE(current);
    ASSERT_EQ(current->numberOfKeys(), 3);

    QSignalSpy ready(exchange.get(), &KeyBrowserExchange::exportFileReady);
    QSignalSpy info(exchange.get(), &KeyBrowserExchange::exchangeMessageChanged);
    panel->paths = {dir.path("keys.json")};
    exchange->exportMenu()->actions().at(0)->trigger();
    ASSERT_TRUE(ready.wait(20000));
    EXPECT_EQ(info.last().at(0).toString(), "Exported to keys.json; 1 key of type stream cannot be exported");
    const QByteArray file = readFile(dir.path("keys.json"));
    EXPECT_EQ(file.count('\n'), 2);
    EXPECT_FALSE(file.contains("events"));
}

// Exports and imports go to and come from the same place: both panels start in the
// export folder.
TEST_F(KeyBrowserExchangeTest, TheSaveAndOpenPanelsStartInTheExportFolderOrDocuments)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const struct
    {
        const char *name;
        QString preference;
        QString expected;
    } cases[] = {
        {"a folder chosen in the preferences", dir.path(), dir.path()},
        {"a folder that is gone", dir.path("gone"), documents},
    };
    for (const auto &c : cases) {
        AppPreference::sharedPreference()->setExportFolder(c.preference);
        panel->saveOptions.clear();
        panel->openOptions.clear();
        exchange->exportDataMenuItemClick(1); // no path: cancelled
        panel->paths.clear();
        exchange->importBtnClicked(); // no path: nothing imported
        ASSERT_EQ(panel->saveOptions.size(), 1) << c.name;
        EXPECT_EQ(panel->saveOptions.first().directory, c.expected) << c.name;
        ASSERT_EQ(panel->openOptions.size(), 1) << c.name;
        EXPECT_EQ(panel->openOptions.first().directory, c.expected) << c.name;
    }
}

TEST_F(KeyBrowserExchangeTest, ImportRunsCommandFilesAndRefusesJsonLines)
{
    QSignalSpy errors(exchange.get(), &KeyBrowserExchange::errorRequested);
    QSignalSpy started(exchange.get(), &KeyBrowserExchange::importStarted);
    QSignalSpy ended(exchange.get(), &KeyBrowserExchange::importEnded);
    int notified = 0;
    QObject context;
    Bastwick::NotificationCenter::defaultCenter().addObserver(
        &context, QStringLiteral("DBImportDataNotify"), [&](const Bastwick::Notification &n) {
            EXPECT_EQ(n.object.value<std::shared_ptr<DerazDatabase>>(), db);
            ++notified;
        });

    const QString json = dir.path("keys.json");
    QFile(json).open(QIODevice::WriteOnly);
    exchange->importDataFromFile(json);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.at(0).at(0).toString().contains("cannot be imported"));
    EXPECT_TRUE(started.isEmpty());

    const QString commands = dir.path("keys.deraz");
    {
        QFile f(commands);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SET a 1\n\n\nHSET h f v\n");
    }
    panel->paths = {commands};
    exchange->importBtnClicked();
    EXPECT_EQ(panel->openTypes, (QStringList{"txt", "string", "json", "deraz"}));
    ASSERT_TRUE(waitFor([&] { return notified == 1; }, 20000));
    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(ended.size(), 1);
    EXPECT_EQ(errors.size(), 1);
    Raw raw(DerazTest::redis().port());
    EXPECT_EQ(raw.run({"GET", "a"}), "1");
    EXPECT_EQ(raw.run({"HGET", "h", "f"}), "v");

    // A file the server refuses: the error is shown.
    {
        QFile f(commands);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("HSET onlykey\n");
    }
    exchange->importDataFromFile(commands);
    ASSERT_TRUE(waitFor([&] { return ended.size() == 2; }, 20000));
    EXPECT_EQ(errors.size(), 2);
}

// An import goes into the database the user clicked Import in, and an export writes the
// keys of the database its format was chosen in, or nothing: without a database no panel
// opens, and when another database (or none) is current once the file is chosen (a
// connection closed, or one added and its first database chosen, behind the modal
// panel), nothing is sent and nothing written.
TEST_F(KeyBrowserExchangeTest, ImportAndExportActOnTheDatabaseClickedInOrNothing)
{
    const QString file = dir.path("keys.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SET imported 1\n");
    }
    const QString exported = dir.path("out.txt");
    const auto other = connected.db(1);
    ASSERT_TRUE(other);
    const struct
    {
        const char *name;
        std::function<void()> click;
        QString path;
    } actions[] = {
        {"import", [&] { exchange->importBtnClicked(); }, file},
        {"export", [&] { exchange->exportDataMenuItemClick(1); }, exported},
    };
    Kestrune::installAppTranslations();
    const QString withoutDatabase = QStringLiteral("Select a database first.");
    const QString refused = QStringLiteral("Nothing was done: DB0 of %1:%2 is no longer the database chosen.")
                                .arg(DerazTest::redis().host())
                                .arg(DerazTest::redis().port());
    const struct
    {
        const char *name;
        std::shared_ptr<DerazDatabase> atClick;
        std::shared_ptr<DerazDatabase> whenChosen;
    } cases[] = {
        {"no database at the click", nullptr, nullptr},
        {"another database current once the file is chosen", db, other},
        {"none current once the file is chosen", db, nullptr},
    };
    Raw raw(DerazTest::redis().port());
    for (const auto &a : actions) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(a.name) + ", " + c.name);
            QSignalSpy warnings(exchange.get(), &KeyBrowserExchange::warningRequested);
            QSignalSpy errors(exchange.get(), &KeyBrowserExchange::errorRequested);
            QSignalSpy started(exchange.get(), &KeyBrowserExchange::importStarted);
            QSignalSpy busy(exchange.get(), &KeyBrowserExchange::exportBusyChanged);
            panel->openOptions.clear();
            panel->saveOptions.clear();
            panel->paths = {a.path};
            current = c.atClick;
            panel->whileOpen = [&] { current = c.whenChosen; };
            panel->whileSaveOpen = panel->whileOpen;
            a.click();
            EXPECT_EQ(panel->openOptions.size() + panel->saveOptions.size(), c.atClick ? 1 : 0);
            const auto texts = [](const QSignalSpy &spy) {
                QStringList all;
                for (const QList<QVariant> &signal : spy)
                    all.append(signal.at(0).toString());
                return all;
            };
            EXPECT_EQ(texts(warnings), QStringList{c.atClick ? refused : withoutDatabase});
            EXPECT_EQ(texts(errors), QStringList());
            EXPECT_TRUE(started.isEmpty()) << "an import began";
            EXPECT_TRUE(busy.isEmpty()) << "an export began";
        }
    }
    ASSERT_TRUE(TestSupport::waitForGlobalQueue()); // an export started would have run
    EXPECT_FALSE(QFile::exists(exported));
    EXPECT_EQ(raw.run({"EXISTS", "imported"}), "0");
    raw.run({"SELECT", "1"});
    EXPECT_EQ(raw.run({"EXISTS", "imported"}), "0");
}

TEST_F(KeyBrowserExchangeTest, ImportSaysHowItWentNamingTheFailedLine)
{
    QSignalSpy errors(exchange.get(), &KeyBrowserExchange::errorRequested);
    QSignalSpy info(exchange.get(), &KeyBrowserExchange::exchangeMessageChanged);
    const struct
    {
        const char *name;
        QByteArray text;
        QString infoPart;
        QStringList errorParts; // empty: no error
        QByteArray untouched;   // a key the failed file would have written
        QByteArray applied;     // a key the partly applied file wrote
        bool paused = false;    // the server holds writes back until the import has ended
    } cases[] = {
        {"three commands", "SET i:a 1\n\nSET i:b 2\nRPUSH i:l x\n", "Imported 3 commands", {}, {}, {}},
        {"empty file", "", "holds no commands", {}, {}, {}},
        {"blank lines only", "\n\n  \n", "holds no commands", {}, {}, {}},
        {"a syntax error on line 3",
         "SET e:a 1\n\nSET e:b\nSET e:c 3\n",
         "Import of import.txt failed",
         {"Line 3 was refused (ERR wrong number of arguments", "); nothing was applied."},
         "e:a",
         {}},
        {"a command that fails when it runs, on line 4",
         "SET w:a 1\n\n\nLPUSH w:a x\nSET w:b 2\n",
         "Import of import.txt partly applied",
         {"Line 4 failed (WRONGTYPE", "); the other 2 commands were applied."},
         {},
         "w:b"},
        // MULTI/EXEC does not roll back: three of the four lines are applied.
        {"a text value incremented on line 2",
         "RPUSH q job1\nINCR s\nRPUSH q job2\nSET after 1\n",
         "Import of import.txt partly applied",
         {"Line 2 failed (ERR value is not an integer or out of range); the other 3 commands were applied."},
         {},
         "after"},
        {"not a command file",
         "Dear reader,\nthis is a letter.\n",
         "failed",
         {"does not look like a command file", "Line 1 was refused (", "unknown command",
          "nothing was applied"},
         {},
         {}},
        // The server got the transaction and holds it past the time limit, which ended the
        // wait (and the connection, with which the server drops it).
        {"an EXEC that outlives the reply time limit",
         "SET u:a 1\n",
         "Import of import.txt outcome unknown",
         {"time limit of 1 s", "outcome is unknown"},
         {},
         {},
         true},
    };
    for (const auto &c : cases) {
        errors.clear();
        info.clear();
        ASSERT_TRUE(c.paused ? importWhilePaused(c.text) : importText(c.text)) << c.name;
        ASSERT_FALSE(info.isEmpty()) << c.name;
        const QString said = info.last().at(0).toString();
        EXPECT_TRUE(said.contains(c.infoPart)) << c.name << ": " << qPrintable(said);
        EXPECT_FALSE(said.contains("Exported")) << c.name;
        if (c.errorParts.isEmpty()) {
            EXPECT_TRUE(errors.isEmpty()) << c.name;
        } else {
            ASSERT_EQ(errors.size(), 1) << c.name;
            const QString error = errors.at(0).at(0).toString();
            for (const QString &part : c.errorParts)
                EXPECT_TRUE(error.contains(part)) << c.name << ": " << qPrintable(error);
        }
        if (!c.untouched.isEmpty()) {
            Raw raw(DerazTest::redis().port());
            EXPECT_EQ(raw.run({"EXISTS", c.untouched}), "0")
                << c.name << ": nothing of a refused file is applied";
        }
        if (!c.applied.isEmpty()) {
            Raw raw(DerazTest::redis().port());
            EXPECT_TRUE(waitFor([&] {
                return raw.run({"EXISTS", c.applied}) == "1";
            })) << c.name
                << ": the lines that did not fail are applied";
        }
    }
    Raw raw(DerazTest::redis().port());
    EXPECT_EQ(raw.list({"LRANGE", "i:l", "0", "-1"}), QByteArrayList{"x"});
    EXPECT_EQ(raw.list({"LRANGE", "q", "0", "-1"}), (QByteArrayList{"job1", "job2"}));
}

// What the message line says of a file of one command, and of more.
TEST_F(KeyBrowserExchangeTest, TheImportCountsItsCommandsInWords)
{
    QSignalSpy info(exchange.get(), &KeyBrowserExchange::exchangeMessageChanged);
    const struct
    {
        QByteArray text;
        QString said;
    } cases[] = {
        {"\nSET one 1\n", "Imported 1 command from commands.txt"},
        {"SET one 1\nSET two 2\n", "Imported 2 commands from commands.txt"},
    };
    for (const auto &c : cases) {
        info.clear();
        ASSERT_TRUE(importText(c.text, QStringLiteral("commands.txt")));
        ASSERT_FALSE(info.isEmpty());
        EXPECT_EQ(info.last().at(0).toString(), c.said);
    }
}

// The key tree reads the key lists of all sixteen databases again after an import that
// may have changed the server: one applied whole or in part, or one whose outcome is
// unknown. A file refused (by the server while queuing, or before anything went out), one
// without commands and a cancelled import changed nothing and leave the key lists alone.
TEST_F(KeyBrowserExchangeTest, OnlyAnImportThatMayHaveChangedTheServerReloadsTheKeyLists)
{
    Kestrune::registerAllClasses();
    // The key tree's connection is the shared registry's: closed again however the test ends.
    struct ForgetConnections
    {
        ~ForgetConnections() { StateTest::forgetSharedConnections(); }
    } forget;
    DerazKeysViewController keys;
    keys.setParentWindow(&keys);
    keys.view();
    QSignalSpy connects(keys.dataDelegate(), &DerazKeysViewDataDelegate::connectFinished);
    keys.connectProfile(DerazTest::profileFor(DerazTest::redis().host(), DerazTest::redis().port()));
    ASSERT_TRUE(waitFor([&] { return connects.size() == 1; }, 20000));
    // The imports go to the tree's own connection, whose key lists they may change.
    ASSERT_TRUE(waitFor([] { return SimpleDBStateManager::sharedInstance().currentDatabase() != nullptr; }));
    current = db = SimpleDBStateManager::sharedInstance().currentDatabase();
    int notified = 0;
    QObject context;
    Bastwick::NotificationCenter::defaultCenter().addObserver(
        &context, QStringLiteral("DBImportDataNotify"), [&](const Bastwick::Notification &) { ++notified; });
    const auto keysRead = [] {
        Raw raw(DerazTest::redis().port());
        const QByteArray stats = raw.run({"INFO", "commandstats"});
        const qsizetype at = stats.indexOf("cmdstat_keys:calls=");
        return at < 0 ? 0 : stats.mid(at + 19).split(',').first().toLongLong();
    };

    enum class Run { Plain, Cancelled, Paused };
    const struct
    {
        const char *name;
        QByteArray text;
        Run run;
        bool reloads;
        QByteArray written; // a key the import leaves on the server
    } cases[] = {
        {"applied", "SET a 1\n", Run::Plain, true, "a"},
        {"refused by the server while queuing", "SET b 1\nHSET onlykey\n", Run::Plain, false, {}},
        {"refused before anything is sent", "SET b 1\nSELECT 2\nSET c 1\n", Run::Plain, false, {}},
        {"no commands", "\n  \n", Run::Plain, false, {}},
        {"cancelled before anything is sent", "SET d 1\n", Run::Cancelled, false, {}},
        {"partly applied", "SET p 1\nLPUSH p x\n", Run::Plain, true, "p"},
        {"of unknown outcome", "SET u 1\n", Run::Paused, true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 readBefore = keysRead();
        const int notifiedBefore = notified;
        if (c.run == Run::Cancelled)
            QObject::connect(exchange.get(), &KeyBrowserExchange::importStarted, &context,
                             [&] { exchange->cancelImport(); });
        ASSERT_TRUE(c.run == Run::Paused ? importWhilePaused(c.text) : importText(c.text));
        QObject::disconnect(exchange.get(), &KeyBrowserExchange::importStarted, &context, nullptr);
        ASSERT_TRUE(TestSupport::waitForMainQueue());
        EXPECT_EQ(notified - notifiedBefore, c.reloads ? 1 : 0);
        // A reload reads the key list of every database once more.
        ASSERT_TRUE(waitFor([&] { return connects.size() == 1 + notified; }, 20000));
        ASSERT_TRUE(TestSupport::waitForMainQueue());
        EXPECT_EQ(keysRead() - readBefore, c.reloads ? 16 : 0);
        Raw raw(DerazTest::redis().port());
        if (!c.written.isEmpty()) {
            EXPECT_TRUE(waitFor([&] { return raw.run({"EXISTS", c.written}) == "1"; }));
        }
    }
    Raw raw(DerazTest::redis().port());
    for (const char *key : {"b", "c", "d"})
        EXPECT_EQ(raw.run({"EXISTS", key}), "0") << key;
}

} // namespace
