#include <kestrune/Localized.h>
#include <kestrune/data/DataClasses.h>
#include <kestrune/data/deraz/DerazConnection.h>
#include <kestrune/data/deraz/DerazDatabase.h>
#include <kestrune/data/model/DBStore.h>
#include <kestrune/data/records/DBProfile.h>
#include <kestrune/data/records/DerazCommandLine.h>
#include <kestrune/data/state/DataStoreBO.h>
#include <kestrune/data/state/SimpleDBStateManager.h>
#include <kestrune/data/state/SimpleDBViewState.h>
#include <kestrune/keys/console/DerazConsoleTextView.h>
#include <kestrune/keys/console/DerazConsoleViewController.h>

#include <bastwick/ByteText.h>

#include "../../data/StateTestHelpers.h"
#include "support/AwkwardKeys.h"
#include "support/DatabasesHolding.h"
#include "support/FakeDerazServer.h"
#include "support/Ipv6Loopback.h"
#include "support/LogCapture.h"
#include "support/Needs.h"
#include "support/ProcessMemory.h"
#include "support/RedisServer.h"
#include "support/TestSetup.h"
#include "support/WaitFor.h"

#include <QtGui/QClipboard>
#include <QtGui/QFontInfo>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <map>
#include <mutex>

namespace {

using Kestrune::L;

static TestSupport::SetupHook registerClasses([] { Kestrune::registerDataClasses(); });

TestSupport::RedisServer &server()
{
    return TestSupport::RedisServer::running();
}

// The server's raw reply to GET of a key holding these bytes.
QByteArray bulk(const QByteArray &bytes)
{
    return '$' + QByteArray::number(bytes.size()) + "\r\n" + bytes + "\r\n";
}

// What the console writes under a reply for a line queued behind it and not sent, since
// the database it was typed for (named with its server) is no longer the one chosen.
QString notSentNote(const QString &database, const QString &command)
{
    return QStringLiteral("Not sent, typed for %1, which is no longer the database chosen: %2")
        .arg(database, command);
}

// A console over a registry and view state of its own, connected to the test server.
class ConsoleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server().isRunning()) << qPrintable(server().error());
        server().flushAll();
        // The texts the user sees: the shipped table, loaded as start-up does.
        Kestrune::installAppTranslations();
        console.setDataSources(&registry, &states);
        console.resize(600, 400);
        console.view();
        console.show();
    }
    void TearDown() override { server().flushAll(); }

    // Connects to the server; answers the node URL of the database.
    QString connect(const QString &dbName = QStringLiteral("DB0"))
    {
        if (!store) {
            auto profile = StateTest::derazProfile(server().host(), server().port());
            store = registry.dbStoreWithDBProfile(profile);
            EXPECT_NE(store, nullptr);
            EXPECT_FALSE(StateTest::fetch(store).has_value());
        }
        return DataStoreBO::dbNodeURLWithStore(*store, dbName);
    }

    // Selects the database as the key tree does: current node, then the announcement.
    void select(const QString &nodeURL)
    {
        states.dbViewState()->setCurrentNodeURL(nodeURL);
        states.dbViewState()->dataStoreDerazDBChanged(nodeURL);
    }

    QString prompt() const { return QStringLiteral("127.0.0.1:%1>").arg(server().port()); }
    QString text() const { return console.textView()->toPlainText(); }

    void type(const QString &line)
    {
        console.textView()->moveCursor(QTextCursor::End);
        // Inserted as typing would (key clicks cannot carry text beyond ASCII).
        console.textView()->insertPlainText(line);
        QTest::keyClick(console.textView(), Qt::Key_Return);
    }

    // Types the command behind the last prompt and answers what the console wrote
    // between the command line and the next prompt (the test server's, unless given).
    QString run(const QString &command, const QString &nextPrompt = {})
    {
        const QString before = text() + command;
        type(command);
        const QString tail = QLatin1Char('\n') + (nextPrompt.isEmpty() ? prompt() : nextPrompt);
        EXPECT_TRUE(
            waitFor([&] { return text().size() > before.size() + 1 && text().endsWith(tail); }, 10000))
            << qPrintable(command);
        const QString all = text();
        if (!all.startsWith(before + QLatin1Char('\n')))
            return QStringLiteral("<unexpected text: %1>").arg(all);
        return all.mid(before.size() + 1).chopped(tail.size());
    }

    StateTest::Preferences preferences;
    DataStoreBO registry{&preferences.preference};
    SimpleDBStateManager states{&registry};
    std::shared_ptr<DBStore> store;
    DerazConsoleViewController console;
};

TEST_F(ConsoleTest, PromptFollowsTheSelectedDatabase)
{
    const QString db0 = connect();
    const QString db3 = connect(QStringLiteral("DB3"));
    states.dbViewState()->setCurrentNodeURL(db0);

    // The console tab shown while the text is empty and no database was announced: the
    // prompt already names the server the next command goes to.
    states.dbViewState()->dataProbeTabIndexChanged(2);
    ASSERT_TRUE(waitFor([&] { return !text().isEmpty(); }));
    EXPECT_EQ(text(), prompt());

    // Selecting a database replaces everything by its prompt; the same one again keeps
    // what was typed, as does showing the tab again.
    select(db0);
    ASSERT_TRUE(waitFor([&] { return text() == prompt(); }));
    QTest::keyClicks(console.textView(), QStringLiteral("get"));
    select(db0);
    states.dbViewState()->dataProbeTabIndexChanged(2);
    ASSERT_TRUE(StateTest::waitForDatabaseWork(*console.database(), *states.dbViewState()));
    EXPECT_EQ(text(), prompt() + QStringLiteral("get"));
    select(db3);
    ASSERT_TRUE(waitFor([&] { return text() == prompt(); }));
    EXPECT_EQ(console.database()->name(), QStringLiteral("DB3"));

    // Clear leaves exactly the prompt.
    QTest::keyClicks(console.textView(), QStringLiteral("xy"));
    QTest::mouseClick(console.clearButton(), Qt::LeftButton);
    EXPECT_EQ(text(), prompt());
    EXPECT_EQ(console.textView()->palette().color(QPalette::Text), DerazConsoleViewController::kTextColor);
    const QFontInfo font(console.textView()->font());
    EXPECT_TRUE(font.fixedPitch()) << qPrintable(font.family());
    EXPECT_EQ(font.pixelSize(), 13);
}

TEST_F(ConsoleTest, PromptNamesTheDatabaseSelectedBeforeTheConsoleWasFirstShown)
{
    const QString db3 = connect(QStringLiteral("DB3"));
    // A console whose view is not made yet hears nothing of the selection.
    DerazConsoleViewController later;
    later.setDataSources(&registry, &states);
    select(db3);
    ASSERT_TRUE(TestSupport::waitForPostedEvents());

    later.resize(600, 400);
    later.view();
    later.show();
    states.dbViewState()->dataProbeTabIndexChanged(2);
    const auto shown = [&] { return later.textView()->toPlainText(); };
    ASSERT_TRUE(waitFor([&] { return !shown().isEmpty(); }));
    EXPECT_EQ(shown(), prompt());
    ASSERT_TRUE(later.database());
    EXPECT_EQ(later.database()->name(), QStringLiteral("DB3"));

    // And the next command goes there.
    later.textView()->moveCursor(QTextCursor::End);
    QTest::keyClicks(later.textView(), QStringLiteral("set here 1"));
    QTest::keyClick(later.textView(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return shown().endsWith(QStringLiteral("OK\n") + prompt()); }, 10000))
        << qPrintable(shown());
    EXPECT_EQ(server().command({"EVAL", "redis.call('select', 3); return redis.call('exists', 'here')", "0"}),
              ":1\r\n");
}

TEST_F(ConsoleTest, ACommandTypedWhileAReplyIsComingIsSentAfterIt)
{
    select(connect());
    ASSERT_TRUE(waitFor([&] { return text() == prompt(); }));
    server().command({"SET", "k", "v"});

    // The first command waits for the server; the status says so.
    type(QStringLiteral("blpop q 0"));
    ASSERT_TRUE(waitFor([] { return server().command({"CLIENT", "LIST"}).contains("cmd=blpop"); }, 10000));
    EXPECT_TRUE(console.isRunning());
    EXPECT_FALSE(console.statusLabel()->text().isEmpty());

    // Two lines typed meanwhile wait in the queue, named in the status, off the text.
    type(QStringLiteral("get k"));
    type(QStringLiteral("incr n"));
    EXPECT_EQ(console.queuedCommands(), (QStringList{"get k", "incr n"}));
    EXPECT_TRUE(console.statusLabel()->text().contains(QStringLiteral("get k")))
        << qPrintable(console.statusLabel()->text());
    EXPECT_EQ(text(), prompt() + QStringLiteral("blpop q 0\n"));
    EXPECT_EQ(server().command({"EXISTS", "n"}), ":0\r\n") << "a queued command went before the reply";

    // The reply comes: each queued command follows behind its own prompt, with its reply.
    server().command({"RPUSH", "q", "x"});
    const QString expected = prompt() + QStringLiteral("blpop q 0\nq\nx\n") + prompt() +
                             QStringLiteral("get k\nv\n") + prompt() + QStringLiteral("incr n\n1\n") +
                             prompt();
    ASSERT_TRUE(waitFor([&] { return text() == expected; }, 10000)) << qPrintable(text());
    EXPECT_FALSE(console.isRunning());
    EXPECT_TRUE(console.statusLabel()->text().isEmpty());
    EXPECT_TRUE(console.queuedCommands().isEmpty());
}

TEST_F(ConsoleTest, KeysThatAreNotPlainTextShowTheirBytesAsEscapes)
{
    select(connect());
    ASSERT_TRUE(waitFor([&] { return text() == prompt(); }));
    QStringList expected;
    for (const TestSupport::AwkwardKey &key : TestSupport::awkwardKeys()) {
        server().command({"SET", key.bytes, key.bytes});
        expected.append(key.shown);
    }

    // One line per key, each naming its bytes; the CR LF key stays on one line.
    QStringList lines = run(QStringLiteral("keys *")).split(QLatin1Char('\n'));
    lines.sort();
    expected.sort();
    EXPECT_EQ(lines, expected);
    for (const TestSupport::AwkwardKey &key : TestSupport::awkwardKeys()) {
        // Typed as command text, the key reaches the server as its bytes; its value (the
        // same bytes) reads as the key did.
        const QString typed = Bastwick::textFromBytes(DerazCommandLine::quote(key.bytes));
        EXPECT_EQ(run(QStringLiteral("get ") + typed), key.shown) << qPrintable(key.shown);
    }
}

TEST_F(ConsoleTest, RepliesOfEachKind)
{
    select(connect());
    ASSERT_TRUE(waitFor([&] { return text() == prompt(); }));
    server().command({"SET", "n", "4"});
    server().command({"RPUSH", "l", "a", "b c", "d"});
    server().command({"SET", "crlf", "one\r\ntwo"});

    struct Case
    {
        const char *command;
        QString reply;
    };
    const Case cases[] = {
        {"get absent", QStringLiteral("(nil)")},
        {"set k v", QStringLiteral("OK")},
        {"incr n", QStringLiteral("5")},
        {"lrange l 0 -1", QStringLiteral("a\nb c\nd")},
        {"lrange absent 0 -1", QString()},
        // A line break inside an element is an escape, never a second line.
        {"get crlf", QStringLiteral(R"("one\r\ntwo")")},
        {"set empty \"\"", QStringLiteral("OK")},
        {"get empty", QStringLiteral(R"("")")},
        {"rpush l2 \"a\\r\\nb\" \"\"", QStringLiteral("2")},
        {"lrange l2 0 -1", QStringLiteral("\"a\\r\\nb\"\n\"\"")},
        {"eval \"return {1,{2,'x'}}\" 0", QStringLiteral("1\n(2, x)")},
        {"hget k", QStringLiteral("ERR wrong number of arguments for 'hget' command")},
        {"lpush k x", QStringLiteral("WRONGTYPE Operation against a key holding the wrong kind of value")},
        // Quoted tokens hold blanks; a second ">" belongs to the command.
        {"set \"my key\" \"a b\"", QStringLiteral("OK")},
        {"get \"my key\"", QStringLiteral("a b")},
        {"set gt >v", QStringLiteral("OK")},
        // Bytes that are not text go in escaped and come back escaped.
        {"set bin \"\\xff\\x00a\\n\"", QStringLiteral("OK")},
        {"get bin", QStringLiteral("\"\\xff\\x00a\\n\"")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(run(QString::fromUtf8(c.command)), c.reply) << c.command;

    // A server report keeps its lines, its last line end included: the prompt's own line
    // break follows it.
    const QString report = run(QStringLiteral("info keyspace"));
    EXPECT_TRUE(report.startsWith(QStringLiteral("# Keyspace\ndb0:keys="))) << qPrintable(report);
    EXPECT_TRUE(report.endsWith(QLatin1Char('\n'))) << qPrintable(report);
    EXPECT_FALSE(report.contains(QLatin1Char('\r')) || report.contains(QLatin1Char('"')))
        << qPrintable(report);

    EXPECT_EQ(server().command({"GET", "my key"}), bulk("a b"));
    EXPECT_EQ(server().command({"GET", "gt"}), bulk(">v"));
    const QByteArray bin("\xff\0a\n", 4);
    EXPECT_EQ(server().command({"GET", "bin"}), bulk(bin));
}

TEST_F(ConsoleTest, RefusedAndUnsentLines)
{
    select(connect());
    ASSERT_TRUE(waitFor([&] { return text() == prompt(); }));
    server().command({"SET", "k", "v"});

    // Commands that would change the shared connection's state are refused with a reason
    // and never reach the server.
    for (const char *command :
         {"select 2", "multi", "subscribe news", "client reply off", "Client Kill SKIPME no", "reset"}) {
        const QString reply = run(QString::fromLatin1(command));
        EXPECT_TRUE(reply.contains(QStringLiteral("not sent from the console")))
            << command << ": " << qPrintable(reply);
    }
    EXPECT_EQ(run(QStringLiteral("get k")), QStringLiteral("v"));

    // Fewer than two characters behind the prompt: a fresh prompt, nothing sent, and the
    // Return inserts no newline of its own.
    const QString before = text();
    type(QStringLiteral("a"));
    EXPECT_EQ(text(), before + QStringLiteral("a\n") + prompt());

    // A command ending with ">" consumes the Return: the reply follows on the same line.
    const QString line = text() + QStringLiteral("echo ab>");
    type(QStringLiteral("echo ab>"));
    ASSERT_TRUE(waitFor([&] { return text() == line + QStringLiteral("ab>\n") + prompt(); }, 10000))
        << qPrintable(text());
}

TEST_F(ConsoleTest, NothingIsSentWithoutACurrentDatabase)
{
    states.dbViewState()->setCurrentNodeURL(QStringLiteral("1/DB0"));
    states.dbViewState()->dataProbeTabIndexChanged(2);
    const QString none = DerazConsoleViewController::kNoDatabasePrompt;
    ASSERT_TRUE(waitFor([&] { return text() == none; }));
    // The prompt names no server: nobody is connected.
    EXPECT_FALSE(none.contains(QLatin1Char(':'))) << qPrintable(none);
    type(QStringLiteral("set k v"));
    ASSERT_TRUE(TestSupport::waitForQueue(*states.dbViewState()->moduleQueue()));
    // The line is not sent, and the console says why under it.
    EXPECT_EQ(text(), none + QStringLiteral("set k v\n") + L(QStringLiteral("ConsoleNotSentNoDatabase")) +
                          QLatin1Char('\n') + none);
    EXPECT_EQ(server().command({"EXISTS", "k"}), QByteArray(":0\r\n"));
}

// An announcement of no database while the console follows none is no new choice: what
// the console shows stays, as it does when the same database is announced again. Both
// the first announcement (nothing chosen when the console was shown) and a second one in
// a row (a choice under way, then its connection closed) keep it.
TEST_F(ConsoleTest, AnnouncingNoDatabaseAgainKeepsTheText)
{
    const QString none = DerazConsoleViewController::kNoDatabasePrompt;
    console.clearButton()->click();
    ASSERT_EQ(text(), none);
    for (const char *road : {"first announcement", "second announcement in a row"}) {
        SCOPED_TRACE(road);
        // A line answered by the console's note, and one typed but not yet sent.
        type(QStringLiteral("set k v"));
        QTest::keyClicks(console.textView(), QStringLiteral("get"));
        const QString shown = text();
        ASSERT_TRUE(shown.endsWith(L(QStringLiteral("ConsoleNotSentNoDatabase")) + QLatin1Char('\n') + none +
                                   QStringLiteral("get")))
            << qPrintable(shown);
        states.dbViewState()->dataStoreDerazDBChanged(QString());
        ASSERT_TRUE(TestSupport::waitForQueue(*states.dbViewState()->moduleQueue()));
        EXPECT_EQ(text(), shown) << qPrintable(text());
        EXPECT_FALSE(console.database());
        // Return sends the typed line, which the console then refuses too.
        QTest::keyClick(console.textView(), Qt::Key_Return);
    }
}

using TestSupport::databasesHolding;

// The console over two servers, A (the shared test server) and B (its own).
class TwoServersConsoleTest : public ConsoleTest
{
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        ASSERT_TRUE(b.start()) << qPrintable(b.error());
        auto store = registry.dbStoreWithDBProfile(StateTest::derazProfile(b.host(), b.port()));
        ASSERT_NE(store, nullptr);
        ASSERT_FALSE(StateTest::fetch(store).has_value());
        storeB = store;
    }
    QString nodeB(int db) const
    {
        return DataStoreBO::dbNodeURLWithStore(*storeB, QStringLiteral("DB%1").arg(db));
    }
    QString promptB() const { return QStringLiteral("127.0.0.1:%1>").arg(b.port()); }

    // Announces what the key tree announces when the user's choice starts (or the
    // connection followed is closed): no database.
    void announceNone()
    {
        states.dbViewState()->beginChoiceWait(nodeB(1));
        states.dbViewState()->dataStoreDerazDBChanged(QString());
        ASSERT_TRUE(waitFor([&] { return !console.database(); }));
    }
    // And when the choice is told: the chosen database.
    void announce(const QString &nodeURL)
    {
        states.dbViewState()->dataStoreSelectedSchemaChanged(nodeURL);
        states.dbViewState()->dataStoreDerazDBChanged(nodeURL);
        ASSERT_TRUE(waitFor([&] { return console.database() == registry.databaseByNodeURL(nodeURL); }));
    }

    TestSupport::RedisServer b;
    std::shared_ptr<DBStore> storeB;
};

// A line goes to the database its prompt names, whatever the view state holds as
// current when it is sent; once no database is announced (a choice under way, the
// connection closed), the prompt says so at once, and a line goes nowhere: while the
// choice waits the console says which database is being chosen, as every screen does.
TEST_F(TwoServersConsoleTest, ALineGoesWhereItsPromptSaysOrNowhere)
{
    select(connect());
    ASSERT_TRUE(waitFor([&] { return text() == prompt(); }));

    // The view state's current node moved to B, but nothing was announced: the prompt
    // still names A, and so does the line.
    states.dbViewState()->setCurrentNodeURL(nodeB(0));
    EXPECT_EQ(run(QStringLiteral("SET to_prompt 1")), QStringLiteral("OK"));
    EXPECT_EQ(databasesHolding(server(), "to_prompt"), QList<int>{0});
    EXPECT_EQ(databasesHolding(b, "to_prompt"), QList<int>{});

    const QString none = DerazConsoleViewController::kNoDatabasePrompt;
    const QString notSent = L(QStringLiteral("ConsoleNotSentNoDatabase"));
    for (const bool choosing : {true, false}) {
        SCOPED_TRACE(choosing ? "choice under way" : "connection closed");
        const QString a0 = connect();
        select(a0);
        ASSERT_TRUE(waitFor([&] { return console.database() != nullptr; }));
        console.clearButton()->click();
        ASSERT_EQ(text(), prompt());
        if (choosing) {
            announceNone();
        } else {
            // The connection closed; the view state is left on B (as a tree that does not
            // tell the closing would leave it), and no database is announced.
            registry.closeDataStoreByConnIDs({DataStoreBO::connIDByNodeURL(a0)});
            store.reset();
            states.dbViewState()->setCurrentNodeURL(nodeB(0));
            states.dbViewState()->dataStoreDerazDBChanged(QString());
        }
        // At once, before any line is typed.
        ASSERT_TRUE(waitFor([&] { return text() == none; })) << qPrintable(text());
        type(QStringLiteral("SET zz_close 1"));
        const QString why =
            choosing
                ? QStringLiteral("Nothing was done: DB1 of 127.0.0.1:%1 is being chosen, and its server has "
                                 "not answered yet. Try again once its keys show.")
                      .arg(b.port())
                : notSent;
        EXPECT_EQ(text(), none + QStringLiteral("SET zz_close 1\n") + why + QLatin1Char('\n') + none);
        EXPECT_FALSE(console.isRunning());
        states.dbViewState()->giveUpChoice();
    }
    EXPECT_EQ(databasesHolding(server(), "zz_close"), QList<int>{});
    EXPECT_EQ(databasesHolding(b, "zz_close"), QList<int>{});
}

// A command held by the server (BLPOP) while the user chooses another database: its
// reply, once another client frees it, is shown under the line it answers, and the
// prompt that follows names the database chosen. The lines queued behind it keep the
// database they were typed for: one typed for the database left goes nowhere, and the
// console says so naming that server and database; one typed after the choice goes to
// the database chosen.
TEST_F(TwoServersConsoleTest, AQueuedLineGoesToTheDatabaseItWasTypedForOrNowhere)
{
    const struct
    {
        const char *name;
        bool otherServer;
        // The reply comes while the choice is still under way (on one server, the choice
        // waits behind the held command on the same connection).
        bool replyDuringChoice;
    } cases[] = {
        {"another server", true, false},
        {"another database of the same server", false, true},
        {"another server, reply during the choice", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server().flushAll();
        b.flushAll();
        const QString a0 = connect();
        select(a0);
        ASSERT_TRUE(waitFor([&] { return text() == prompt(); }));
        const QString chosen = c.otherServer ? nodeB(1) : connect(QStringLiteral("DB1"));
        const QString chosenPrompt = c.otherServer ? promptB() : prompt();
        const TestSupport::RedisServer &chosenServer = c.otherServer ? b : server();

        type(QStringLiteral("BLPOP nokeyq 0"));
        ASSERT_TRUE(waitFor([] { return server().command({"CLIENT", "LIST"}).contains("cmd=blpop"); }));
        type(QStringLiteral("SET queued_for_a0 1"));
        ASSERT_EQ(console.queuedCommands(), QStringList{"SET queued_for_a0 1"});

        announceNone();
        // The status says at once that the line will not be sent, and why, as its note will.
        const QString left = QStringLiteral("DB0 of 127.0.0.1:%1").arg(server().port());
        const QString running = QStringLiteral("A command is running: waiting for its reply.");
        const QString notForLeft =
            QStringLiteral("Not to be sent, typed for %1, which is no longer the database chosen: "
                           "SET queued_for_a0 1")
                .arg(left);
        EXPECT_EQ(console.statusLabel()->text(), running + QLatin1Char(' ') + notForLeft);
        const QString expectedStart = prompt() + QStringLiteral("BLPOP nokeyq 0\nnokeyq\nx\n") +
                                      notSentNote(left, QStringLiteral("SET queued_for_a0 1")) +
                                      QLatin1Char('\n');
        QString expected;
        if (c.replyDuringChoice) {
            // Typed while no database is chosen: for none, and the status and the note say
            // so, not that it was typed for a database.
            type(QStringLiteral("SET typed_meanwhile 1"));
            EXPECT_EQ(console.statusLabel()->text(),
                      running + QLatin1Char(' ') + notForLeft +
                          QStringLiteral(
                              " Not to be sent, typed while no database was chosen: SET typed_meanwhile 1"));
            server().command({"RPUSH", "nokeyq", "x"});
            ASSERT_TRUE(waitFor([&] { return !console.isRunning(); }));
            announce(chosen);
            expected =
                expectedStart +
                QStringLiteral("Not sent, typed while no database was chosen: SET typed_meanwhile 1\n") +
                chosenPrompt;
        } else {
            announce(chosen);
            // Typed once the choice was told: for the database chosen.
            type(QStringLiteral("SET typed_meanwhile 1"));
            server().command({"RPUSH", "nokeyq", "x"});
            expected =
                expectedStart + chosenPrompt + QStringLiteral("SET typed_meanwhile 1\nOK\n") + chosenPrompt;
        }
        ASSERT_TRUE(waitFor([&] { return text() == expected; }, 10000)) << qPrintable(text());
        EXPECT_FALSE(console.isRunning());
        EXPECT_TRUE(console.queuedCommands().isEmpty());
        EXPECT_TRUE(console.statusLabel()->text().isEmpty());
        EXPECT_EQ(databasesHolding(server(), "queued_for_a0"), QList<int>{});
        EXPECT_EQ(databasesHolding(b, "queued_for_a0"), QList<int>{});
        EXPECT_EQ(databasesHolding(server(), "typed_meanwhile"),
                  c.replyDuringChoice || c.otherServer ? QList<int>{} : QList<int>{1});
        EXPECT_EQ(databasesHolding(b, "typed_meanwhile"),
                  c.replyDuringChoice || !c.otherServer ? QList<int>{} : QList<int>{1});

        // The next line goes to the database chosen.
        EXPECT_EQ(run(QStringLiteral("SET after_choice 1"), chosenPrompt), QStringLiteral("OK"));
        EXPECT_EQ(databasesHolding(chosenServer, "after_choice"), QList<int>{1});
        EXPECT_EQ(databasesHolding(c.otherServer ? server() : b, "after_choice"), QList<int>{});
    }
}

TEST_F(ConsoleTest, ClosingTheConnectionEndsABlockedLine)
{
    const QString node = connect();
    select(node);
    ASSERT_TRUE(waitFor([&] { return text() == prompt(); }));

    // No reply time limit: the line waits as long as the server does.
    const QString line = prompt() + QStringLiteral("blpop nothing 0\n");
    type(QStringLiteral("blpop nothing 0"));
    // Sitting at the server, which holds it for good: the console gives it no time limit.
    ASSERT_TRUE(waitFor([&] { return server().command({"INFO", "clients"}).contains("blocked_clients:1"); }));
    EXPECT_EQ(text(), line);

    // A line queued behind it is for this connection.
    type(QStringLiteral("SET queued_before_close 1"));
    ASSERT_EQ(console.queuedCommands(), QStringList{"SET queued_before_close 1"});

    // Closed as the key tree closes a connection (here without telling the console): the
    // reply says so, the queued line is not sent (that would open the connection again),
    // and the prompt names no database.
    registry.closeDataStoreByConnIDs({DataStoreBO::connIDByNodeURL(node)});
    const QString none = DerazConsoleViewController::kNoDatabasePrompt;
    ASSERT_TRUE(waitFor([&] { return !console.isRunning() && text().endsWith(none); }, 10000))
        << qPrintable(text());
    const QString notSent = notSentNote(QStringLiteral("DB0 of 127.0.0.1:%1").arg(server().port()),
                                        QStringLiteral("SET queued_before_close 1"));
    ASSERT_TRUE(text().endsWith(QLatin1Char('\n') + notSent + QLatin1Char('\n') + none))
        << qPrintable(text());
    const QString reply = text().mid(line.size()).chopped(notSent.size() + none.size() + 2);
    EXPECT_FALSE(reply.isEmpty());
    EXPECT_NE(reply, QStringLiteral("(nil)")) << "a closed connection must not read as an empty reply";
    EXPECT_TRUE(waitFor([] {
        return !server().command({"CLIENT", "LIST"}).contains("cmd=blpop");
    })) << "the server still holds the line";

    // A line typed now goes nowhere either.
    type(QStringLiteral("SET typed_after_close 1"));
    EXPECT_TRUE(text().endsWith(QStringLiteral("SET typed_after_close 1\n") +
                                L(QStringLiteral("ConsoleNotSentNoDatabase")) + QLatin1Char('\n') + none));
    ASSERT_TRUE(TestSupport::waitForMainQueue());
    EXPECT_EQ(server().command({"EXISTS", "queued_before_close"}), ":0\r\n");
    EXPECT_EQ(server().command({"EXISTS", "typed_after_close"}), ":0\r\n");
}

// A server of an IPv6 address is named as every text names a server, its address in
// brackets so that the port stays apart from it: in the prompt, and in the note of a
// queued line not sent, which names the database it was typed for with its server.
TEST_F(ConsoleTest, AnIPv6ServerIsNamedWithItsAddressInBrackets)
{
    KESTRUNE_NEEDS(TestSupport::ipv6LoopbackMissing());
    TestSupport::RedisServer v6;
    // Also on 127.0.0.1, where the checks talk to it.
    ASSERT_TRUE(v6.start({"--bind", "127.0.0.1", "::1"})) << qPrintable(v6.error());
    auto v6Store = registry.dbStoreWithDBProfile(StateTest::derazProfile(QStringLiteral("::1"), v6.port()));
    ASSERT_NE(v6Store, nullptr);
    ASSERT_FALSE(StateTest::fetch(v6Store).has_value());
    const QString v6Prompt = QStringLiteral("[::1]:%1>").arg(v6.port());
    select(DataStoreBO::dbNodeURLWithStore(*v6Store, QStringLiteral("DB0")));
    ASSERT_TRUE(waitFor([&] { return console.database() != nullptr; }));
    EXPECT_EQ(text(), v6Prompt) << qPrintable(text());

    type(QStringLiteral("BLPOP held 0"));
    ASSERT_TRUE(waitFor([&] { return v6.command({"CLIENT", "LIST"}).contains("cmd=blpop"); }));
    type(QStringLiteral("SET queued 1"));
    ASSERT_EQ(console.queuedCommands(), QStringList{"SET queued 1"});
    select(DataStoreBO::dbNodeURLWithStore(*v6Store, QStringLiteral("DB1")));
    v6.command({"RPUSH", "held", "x"});
    ASSERT_TRUE(waitFor([&] { return !console.isRunning() && console.queuedCommands().isEmpty(); }, 10000));
    const QString note =
        notSentNote(QStringLiteral("DB0 of [::1]:%1").arg(v6.port()), QStringLiteral("SET queued 1"));
    EXPECT_TRUE(text().contains(QLatin1Char('\n') + note + QLatin1Char('\n'))) << qPrintable(text());
    EXPECT_TRUE(
        text().endsWith(QStringLiteral("BLPOP held 0\nheld\nx\n") + note + QLatin1Char('\n') + v6Prompt))
        << qPrintable(text());
    EXPECT_EQ(databasesHolding(v6, "queued"), QList<int>{});
}

// A server that sends bytes nobody asked for after each answer to SELECT: the session
// that carried them is closed, and the reconnect's own SELECT brings them again, so no
// command goes out and each line says why instead of showing those bytes as its reply.
TEST_F(ConsoleTest, BytesNobodyAskedForAfterAReconnectAreNeverShownAsAReply)
{
    using Fake = TestSupport::FakeDerazServer;
    Fake fake;
    std::mutex lock;
    std::map<int, bool> inTransaction;
    ASSERT_TRUE(fake.start([&](const Fake::Command &command, int connection) {
        std::lock_guard<std::mutex> guard(lock);
        const QByteArray name = command.first().toUpper();
        bool &queuing = inTransaction[connection];
        if (name == "MULTI") {
            queuing = true;
            return Fake::Action{Fake::ok()};
        }
        // Only the load's transactions run: each database without keys.
        if (name == "EXEC") {
            queuing = false;
            return Fake::Action{Fake::array({Fake::ok(), Fake::array({})})};
        }
        if (queuing)
            return Fake::Action{Fake::status("QUEUED")};
        if (name == "SELECT")
            return Fake::Action{Fake::ok() + Fake::status("SURPRISE")};
        return Fake::Action{name == "PING" ? Fake::status("PONG") : Fake::nil()};
    }));
    auto fakeStore = registry.dbStoreWithDBProfile(StateTest::derazProfile(fake.host(), fake.port()));
    ASSERT_NE(fakeStore, nullptr);
    ASSERT_FALSE(StateTest::fetch(fakeStore).has_value());
    select(DataStoreBO::dbNodeURLWithStore(*fakeStore, QStringLiteral("DB3")));
    const QString fakePrompt = QStringLiteral("127.0.0.1:%1>").arg(fake.port());
    ASSERT_TRUE(waitFor([&] { return text() == fakePrompt; }));

    for (const QString &command : {QStringLiteral("GET a"), QStringLiteral("PING")}) {
        const QString before = text() + command + QLatin1Char('\n');
        type(command);
        ASSERT_TRUE(
            waitFor([&] { return text().size() > before.size() && text().endsWith(fakePrompt); }, 10000))
            << qPrintable(command);
        const QString reply = text().mid(before.size()).chopped(fakePrompt.size() + 1);
        EXPECT_FALSE(reply.contains(QLatin1String("SURPRISE")))
            << qPrintable(command) << ": " << qPrintable(reply);
        EXPECT_TRUE(reply.contains(QLatin1String("bytes nobody asked for")))
            << qPrintable(command) << ": " << qPrintable(reply);
    }
    for (const Fake::Command &received : fake.received())
        EXPECT_NE(received.first().toUpper(), "GET")
            << "GET went out on a session that was not to be trusted";
}

// A megabyte pasted as one line goes to the server whole, while the console shows it (and
// the megabyte that comes back) as a bounded start and its length: Qt lays a wrapped
// line out whole, and a line of that size would hold the window for a minute and more.
TEST_F(ConsoleTest, AVeryLongLineIsSentWholeAndShownBounded)
{
    select(connect());
    ASSERT_TRUE(waitFor([&] { return text() == prompt(); }));
    // Far below the megabyte, far above any line laid out in a blink.
    const qsizetype kBounded = 10000;
    const QString value(1 << 20, QLatin1Char('v'));
    const QString command = QStringLiteral("set big ") + value;

    console.textView()->moveCursor(QTextCursor::End);
    QGuiApplication::clipboard()->setText(command);
    ASSERT_EQ(QGuiApplication::clipboard()->text().size(), command.size());
    console.textView()->paste();
    const auto longestLine = [&] {
        qsizetype longest = 0;
        for (const QString &line : text().split(QLatin1Char('\n')))
            longest = qMax(longest, line.size());
        return longest;
    };
    EXPECT_LE(longestLine(), kBounded);
    EXPECT_TRUE(text().contains(QString::number(command.size()))) << "the line's length is shown";
    EXPECT_TRUE(text().startsWith(prompt() + QStringLiteral("set big vvv")));

    QTest::keyClick(console.textView(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return text().endsWith(QStringLiteral("\nOK\n") + prompt()); }, 20000))
        << qPrintable(text().right(200));
    EXPECT_EQ(server().command({"STRLEN", "big"}), ":1048576\r\n") << "the value reached the server whole";
    EXPECT_EQ(server().command({"GET", "big"}), bulk(value.toLatin1()));

    // The reply of the same size is shown bounded too.
    const QString before = text();
    type(QStringLiteral("get big"));
    ASSERT_TRUE(
        waitFor([&] { return text().size() > before.size() + 8 && text().endsWith(prompt()); }, 20000));
    EXPECT_LE(longestLine(), kBounded);
    EXPECT_TRUE(text().contains(QStringLiteral("(1048576 "))) << qPrintable(text().right(200));

    // Pasted lines of an ordinary length stay as they are.
    console.textView()->moveCursor(QTextCursor::End);
    QGuiApplication::clipboard()->setText(QStringLiteral("set small abc"));
    console.textView()->paste();
    EXPECT_TRUE(text().endsWith(prompt() + QStringLiteral("set small abc")));
    QTest::keyClick(console.textView(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return text().endsWith(QStringLiteral("abc\nOK\n") + prompt()); }));

    // Pasted while a reply is still coming: the line waits whole in the queue, the status
    // names it bounded, and it goes whole once the reply came, shown bounded behind its
    // prompt.
    type(QStringLiteral("blpop q 0"));
    ASSERT_TRUE(waitFor([] { return server().command({"CLIENT", "LIST"}).contains("cmd=blpop"); }));
    const QString queued = QStringLiteral("set queued ") + value;
    console.textView()->moveCursor(QTextCursor::End);
    QGuiApplication::clipboard()->setText(queued);
    console.textView()->paste();
    QTest::keyClick(console.textView(), Qt::Key_Return);
    ASSERT_EQ(console.queuedCommands().size(), 1);
    EXPECT_TRUE(console.queuedCommands().first() == queued) << "the queue holds the whole line";
    EXPECT_LE(console.statusLabel()->text().size(), kBounded);
    EXPECT_TRUE(console.statusLabel()->text().contains(QString::number(queued.size())));
    server().command({"RPUSH", "q", "x"});
    ASSERT_TRUE(waitFor([&] { return !console.isRunning() && console.queuedCommands().isEmpty(); }));
    ASSERT_TRUE(waitFor([&] { return text().endsWith(QStringLiteral("\nOK\n") + prompt()); }));
    EXPECT_LE(longestLine(), kBounded);
    EXPECT_EQ(server().command({"STRLEN", "queued"}), ":1048576\r\n")
        << "the queued value reached the server whole";
}

// A reply of many lines shows its first lines and their count, a nested array of many
// elements its first elements and their count, and the text keeps only its last lines
// however many replies come.
TEST_F(ConsoleTest, AReplyOfManyLinesShowsItsFirstLinesAndTheCount)
{
    select(connect());
    ASSERT_TRUE(waitFor([&] { return text() == prompt(); }));
    const qsizetype keys = 3000;
    QList<QByteArray> mset{"MSET"};
    for (qsizetype i = 0; i < keys; ++i)
        mset << "key:" + QByteArray::number(i) << "v";
    server().command(mset);

    const QStringList lines = run(QStringLiteral("keys *")).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), DerazConsoleViewController::kReplyLines + 1);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("key:")));
    EXPECT_EQ(lines.last(), QStringLiteral("\u2026 (3000 lines in all)"));

    const QStringList scan = run(QStringLiteral("scan 0 count 100000")).split(QLatin1Char('\n'));
    ASSERT_EQ(scan.size(), 2);
    EXPECT_EQ(scan.first(), QStringLiteral("0"));
    EXPECT_LE(scan.last().size(), 1200);
    EXPECT_TRUE(scan.last().startsWith(QStringLiteral("(key:"))) << qPrintable(scan.last());
    EXPECT_TRUE(scan.last().endsWith(QStringLiteral(", \u2026) (3000 elements in all)")))
        << qPrintable(scan.last().right(60));

    // Replies past the text's bound push its first lines out (so the text no longer
    // starts with what run() knows).
    const auto answered = [&](const QString &command) {
        type(command);
        return waitFor([&] { return !console.isRunning() && text().endsWith(QLatin1Char('\n') + prompt()); },
                       10000);
    };
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(answered(QStringLiteral("keys *")));
    EXPECT_LE(console.textView()->document()->blockCount(), DerazConsoleViewController::kMaxLines);
    EXPECT_TRUE(text().endsWith(QStringLiteral("\u2026 (3000 lines in all)\n") + prompt()));
    ASSERT_TRUE(answered(QStringLiteral("dbsize")));
    EXPECT_TRUE(text().endsWith(QStringLiteral("dbsize\n3000\n") + prompt())) << "the console still answers";
}

// A typed line reaches the log as its first word and argument count; a reply is logged
// (cut to 200 characters) unless it may hold a password, as CONFIG's may.
TEST_F(ConsoleTest, TypedArgumentsAndConfigRepliesStayOutOfTheLog)
{
    select(connect());
    ASSERT_TRUE(waitFor([&] { return text() == prompt(); }));
    server().command({"SET", "vault", "reply-secret-123"});

    TestSupport::LogCapture log;
    EXPECT_EQ(run(QStringLiteral("set typed typed-secret-456")), QStringLiteral("OK"));
    EXPECT_EQ(run(QStringLiteral("get vault")), QStringLiteral("reply-secret-123"));
    EXPECT_EQ(run(QStringLiteral("config get maxmemory-policy")),
              QStringLiteral("maxmemory-policy\nnoeviction"));

    // Errors that quote what was typed: the console shows the server's words, the log
    // keeps their code word and the command's name only.
    const struct
    {
        const char *typed;
        bool quoted; // the server's text quotes an argument
        const char *logged;
    } errors[] = {
        {"AUTHH typed-secret-1", true,
         "(error) ERR unknown command 'AUTHH', with args beginning with: (16 bytes)"},
        {"AUTH typed-secret-2 typed-secret-3 typed-secret-4", false, nullptr}, // not sent from the console
        {"SET typed-secret-5", false, "(error) ERR wrong number of arguments for 'set' command"},
        {"CONFIG typed-secret-6", true, "(error) ERR unknown subcommand '(14 bytes)'. Try CONFIG HELP."},
        {"CONFIG \"x' typed-secret-7 'y\"", true,
         "(error) ERR unknown subcommand '(20 bytes)'. Try CONFIG HELP."},
        {"authh \"a'b' typed-secret-8\" 'c' typed-secret-9", true,
         "(error) ERR unknown command 'authh', with args beginning with: (44 bytes)"},
    };
    for (const auto &e : errors) {
        SCOPED_TRACE(e.typed);
        const QString shown = run(QString::fromLatin1(e.typed));
        EXPECT_EQ(shown.contains(QStringLiteral("typed-secret")), e.quoted) << qPrintable(shown);
        if (e.logged) {
            EXPECT_TRUE(
                log.contains(QStringLiteral("execCommandArray status %1 ").arg(QLatin1String(e.logged))))
                << qPrintable(log.lines().join('\n'));
        }
    }

    EXPECT_FALSE(log.lines().isEmpty()) << "the console's debug lines are expected on";
    EXPECT_TRUE(log.contains(QStringLiteral("execCommandArray status reply-secret-123 ")));
    for (const char *secret : {"typed-secret", "noeviction"})
        EXPECT_FALSE(log.contains(QString::fromLatin1(secret))) << secret << " reached the log:\n"
                                                                << qPrintable(log.lines().join('\n'));
}

} // namespace

// A reply of many lines costs memory while it is read and shown (KEYS * on 10^6 keys took
// the application from 95 MB to 317 MB); once its text is gone the process gives that
// back to the system, round after round, instead of keeping most of the peak.
TEST_F(ConsoleTest, TheMemoryOfABigReplyIsGivenBackOnceTheTextIsCleared)
{
    const int keys = 300000;
    ASSERT_EQ(
        server().command({"EVAL", "for i = 1, tonumber(ARGV[1]) do redis.call('SET', 'key:' .. i, 'v') end",
                          "0", QByteArray::number(keys)}),
        "$-1\r\n");
#ifdef __GLIBC__
    // What the heap keeps at the top of a thread's arena depends on the largest block
    // freed so far in the process (by earlier tests too): a fixed bound keeps the figure
    // this test's own.
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
    select(connect());
    ASSERT_TRUE(waitFor([&] { return text() == prompt(); }));
    // The connection's thread and buffers are made by a first command.
    run(QStringLiteral("dbsize"));
    console.clearButton()->click();

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const qint64 before = TestSupport::residentBytes();
        TestSupport::MemoryGrowth growth;
        type(QStringLiteral("keys *"));
        ASSERT_TRUE(waitFor(
            [&] {
                growth.sample();
                return !console.isRunning() && text().endsWith(QLatin1Char('\n') + prompt());
            },
            60000));
        EXPECT_TRUE(text().contains(QStringLiteral("(%1 lines in all)").arg(keys)));
        EXPECT_GT(growth.resident, 16 << 20) << "the reply took memory while it came";
        console.clearButton()->click();
        EXPECT_EQ(text(), prompt());
#ifndef __SANITIZE_ADDRESS__
        // (The address sanitizer's allocator keeps what is freed for a while.)
        // Of some 70 MB, it kept 40 MB; it keeps a few now.
        const auto kept = [&] { return TestSupport::residentBytes() - before; };
        EXPECT_TRUE(waitFor([&] { return kept() < (16 << 20); }, 10000))
            << "kept " << kept() / 1024 << " KiB of a peak of " << growth.resident / 1024 << " KiB";
#endif
    }
}
