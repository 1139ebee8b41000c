#include "ProbeTestHelpers.h"

#include <kestrune/AppNotifications.h>
#include <kestrune/keys/probe/DerazKeysQueryViewController.h>

#include <bastwick/platform/NotificationCenter.h>

#include "support/Contrast.h"

#include <QtTest/QTest>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTableView>

using namespace ProbeTest;

namespace {

// Hears the removals the view state announces.
class RemovalRecorder : public SimpleDBStateDelegate
{
public:
    void dataStoreDerazKeyRemoved(SimpleDBViewState *, const QString &, const QByteArrayList &keys) override
    {
        removed.append(keys);
    }
    QList<QByteArrayList> removed;
};

class KeyQueryTest : public ProbeFixture
{
protected:
    void SetUp() override
    {
        ProbeFixture::SetUp();
        screen = std::make_unique<DerazKeysQueryViewController>();
        screen->view();
        screen->resize(1000, 600);
        screen->show();
        tester = std::make_unique<QAbstractItemModelTester>(
            screen->dataDelegate(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override
    {
        tester.reset();
        screen.reset();
        ProbeFixture::TearDown();
    }

    QString log() const { return screen->logTextView()->toPlainText(); }

    // Runs the text and waits for its log line.
    bool run(const QString &text)
    {
        screen->queryTextView()->setPlainText(text);
        screen->runButton()->click();
        return waitFor([&] { return !log().isEmpty(); }, 10000);
    }

    bool showsPage(const QString &pages, qsizetype rows)
    {
        return waitFor([&] {
            return label(screen.get(), "pages") == pages && screen->dataDelegate()->itemCount() == rows;
        });
    }

    void click(qint64 tag) { toolButton(screen.get(), tag)->click(); }

    void selectRows(std::initializer_list<int> rows)
    {
        for (int row : rows)
            screen->tableView()->selectionModel()->select(screen->dataDelegate()->index(row, 0),
                                                          QItemSelectionModel::Select |
                                                              QItemSelectionModel::Rows);
    }

    std::unique_ptr<DerazKeysQueryViewController> screen;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(KeyQueryTest, PatternsRunAsKeysCommandsAndCountWhatTheyFind)
{
    fillKeys("user:", 230);
    fillKeys("misc:", 20);
    ASSERT_TRUE(connect());

    const struct
    {
        const char *text;
        int found;
        const char *pages;
        int rows;
    } cases[] = {
        {"user:*", 230, "1/3", 100},          // "keys " is put in front
        {"  KEYS user:*\n", 230, "1/3", 100}, // already a keys command, any case, trimmed
        {"nothing:*", 0, "0/0", 0},
        {"keysmisc:*", 0, "0/0", 0}, // only a first word keys is the command
        {"keys misc:*", 20, "1/1", 20},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(run(QString::fromLatin1(c.text))) << c.text;
        EXPECT_EQ(log(), QStringLiteral("%1  key founded!").arg(c.found)) << c.text;
        EXPECT_TRUE(showsPage(QString::fromLatin1(c.pages), c.rows)) << c.text;
    }

    // Text whose first word is keys is sent as it stands: here a command the server
    // refuses. Its error goes to the log, and the rows of the query before go with the
    // results it replaced: nothing found, nothing listed, and nothing to ask to remove.
    ASSERT_TRUE(run("keys misc:* extra"));
    EXPECT_TRUE(log().contains("wrong number of arguments", Qt::CaseInsensitive)) << qPrintable(log());
    EXPECT_EQ(screen->query(), "keys misc:* extra");
    EXPECT_TRUE(showsPage("0/0", 0));
    click(7);
    ASSERT_EQ(openAlerts().size(), 1);
    EXPECT_EQ(
        openAlerts().first()->informativeText(),
        "There is nothing to remove: no keys were found. Run a query that finds the keys to remove first.");
    closeAlerts();
    EXPECT_TRUE(log().contains("wrong number of arguments", Qt::CaseInsensitive)) << qPrintable(log());
    EXPECT_EQ(server().command({"EXISTS", "misc:000"}), ":1\r\n");

    // Return (and the keypad's Enter) runs the query and leaves the field as it was: a
    // pattern is one line.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        ASSERT_TRUE(run("misc:*"));
        ASSERT_TRUE(showsPage("1/1", 20));
        screen->queryTextView()->setPlainText("user:*");
        screen->queryTextView()->moveCursor(QTextCursor::End);
        screen->logTextView()->clear();
        QTest::keyClick(screen->queryTextView(), key);
        ASSERT_TRUE(showsPage("1/3", 100)) << key;
        EXPECT_EQ(screen->queryTextView()->toPlainText(), "user:*") << key;
        EXPECT_EQ(screen->queryTextView()->document()->blockCount(), 1) << key;
    }
    click(12);
    ASSERT_TRUE(showsPage("3/3", 30));

    // Tab is typed into the field like any other key (the run trims it away).
    screen->queryTextView()->setPlainText("user:*");
    screen->queryTextView()->moveCursor(QTextCursor::End);
    QTest::keyClick(screen->queryTextView(), Qt::Key_Tab);
    EXPECT_EQ(screen->queryTextView()->toPlainText(), "user:*\t");
}

// While the chosen database is still being selected, or after its selection failed, no
// database is current: Run sends nothing and the log says why (the database being chosen,
// named, or none chosen), and the log no longer counts what the database left held. Once
// the choice is told, Run runs there.
TEST_F(KeyQueryTest, RunWithoutAChosenDatabaseSaysSoAndSendsNothing)
{
    struct EndChoice
    {
        ~EndChoice() { state()->giveUpChoice(); }
    } endChoice;
    const auto keysCalls = [] {
        const QByteArray stats = server().command({"INFO", "commandstats"});
        const qsizetype at = stats.indexOf("cmdstat_keys:calls=");
        return at < 0 ? 0 : stats.mid(at + 19, stats.indexOf(',', at) - at - 19).toInt();
    };
    fillKeys("user:", 5);
    ASSERT_TRUE(connect());
    for (const bool failed : {false, true}) {
        SCOPED_TRACE(failed ? "the choice failed" : "the choice under way");
        ASSERT_TRUE(run("user:*"));
        ASSERT_EQ(log(), QStringLiteral("5  key founded!"));
        ASSERT_TRUE(showsPage("1/1", 5));

        // As the key tree starts the user's choice (and drops it when it failed).
        state()->beginChoiceWait(nodeURL(0));
        state()->dataStoreDerazDBChanged(QString());
        if (failed)
            state()->giveUpChoice();
        ASSERT_TRUE(showsPage("0/0", 0));
        EXPECT_EQ(log(), QString()) << "the log still counts the keys of the database left";

        server().command({"CONFIG", "RESETSTAT"});
        screen->queryTextView()->setPlainText("user:*");
        screen->runButton()->click();
        EXPECT_EQ(log(),
                  failed ? Kestrune::L(QStringLiteral("NoDatabaseChosenYet"))
                         : QStringLiteral("Nothing was done: DB0 of 127.0.0.1:%1 is being chosen, and its "
                                          "server has not answered yet. Try again once its keys show.")
                               .arg(server().port()));
        ASSERT_TRUE(TestSupport::waitForMainQueue());
        EXPECT_EQ(keysCalls(), 0);
        EXPECT_EQ(screen->dataDelegate()->itemCount(), 0);

        // The choice told: Run runs in the database chosen.
        state()->dataStoreSelectedSchemaChanged(nodeURL(0));
        state()->dataStoreDerazDBChanged(nodeURL(0));
        ASSERT_TRUE(run("user:*"));
        EXPECT_TRUE(waitFor([&] { return log() == QStringLiteral("5  key founded!"); })) << qPrintable(log());
        EXPECT_GE(keysCalls(), 1);
        EXPECT_TRUE(showsPage("1/1", 5));
    }
}

TEST_F(KeyQueryTest, RemovingSelectedRowsAfterASortRemovesThoseRows)
{
    fillKeys("k:", 5);
    ASSERT_TRUE(connect());
    ASSERT_TRUE(run("k:*"));
    ASSERT_TRUE(showsPage("1/1", 5));

    // Descending by key: the two rows on top are k:004 and k:003.
    screen->tableView()->sortByColumn(0, Qt::DescendingOrder);
    ASSERT_EQ(shownKeys(screen.get()).mid(0, 2), (QByteArrayList{"k:004", "k:003"}));
    selectRows({0, 1});

    RemovalRequests requests;
    const QList<QByteArrayList> &posted = requests.posted;
    click(2);
    ASSERT_TRUE(answerAlert("Ok"));
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted.first(), (QByteArrayList{"k:004", "k:003"}));
    QByteArrayList left = shownKeys(screen.get());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (QByteArrayList{"k:000", "k:001", "k:002"}));
}

// A key name of megabytes found by a query shows as its start and its length, and its
// removal is asked for the whole name.
TEST_F(KeyQueryTest, AVeryLongKeyNameFoundIsShownBoundedAndRemovedWhole)
{
    const QByteArray name(10 << 20, 'n');
    server().command({"SET", name, "v"});
    ASSERT_TRUE(connect());
    ASSERT_TRUE(run("n*"));
    ASSERT_TRUE(showsPage("1/1", 1));
    const QString shown = screen->dataDelegate()->index(0, 0).data().toString();
    EXPECT_LE(shown.size(), 1100);
    EXPECT_TRUE(shown.contains(QStringLiteral("10485760"))) << "the length is shown";
    screen->grab();

    RemovalRequests requests;
    const QList<QByteArrayList> &posted = requests.posted;
    selectRows({0});
    click(2);
    ASSERT_EQ(openAlerts().size(), 1);
    EXPECT_LE(openAlerts().first()->informativeText().size(), 1200);
    ASSERT_TRUE(answerAlert("Ok"));
    ASSERT_EQ(posted.size(), 1);
    EXPECT_TRUE(posted.first() == QByteArrayList{name}) << "the whole name";
}

TEST_F(KeyQueryTest, RemoveAllDeletesTheResultsOnTheServer)
{
    fillKeys("gone:", 3);
    fillKeys("kept:", 2);
    const auto db = connect();
    ASSERT_TRUE(db);
    auto recorder = std::make_shared<RemovalRecorder>();
    state()->addDelegate<SimpleDBStateDelegate>(recorder, Bastwick::mainQueue());

    ASSERT_TRUE(run("gone:*"));
    ASSERT_TRUE(showsPage("1/1", 3));
    // The question names what goes: the matches of the pattern and their number, not the
    // whole database.
    click(7);
    ASSERT_EQ(openAlerts().size(), 1);
    EXPECT_EQ(
        openAlerts().first()->informativeText(),
        QStringLiteral("Remove the keys of DB0 of 127.0.0.1:%1 that match gone:* from the server? Matching "
                       "keys: 3. This cannot be undone.")
            .arg(server().port()));
    // One match goes meanwhile: the log counts what the server removed.
    server().command({"DEL", "gone:001"});
    ASSERT_TRUE(answerAlert("Ok"));
    ASSERT_TRUE(waitFor([&] { return !recorder->removed.isEmpty(); }, 10000));
    QByteArrayList keys = recorder->removed.first();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (QByteArrayList{"gone:000", "gone:001", "gone:002"}));
    EXPECT_EQ(server().command({"EXISTS", "gone:000", "gone:001", "gone:002"}), ":0\r\n");
    EXPECT_EQ(server().command({"EXISTS", "kept:000", "kept:001"}), ":2\r\n");
    EXPECT_EQ(screen->dataDelegate()->itemCount(), 0);
    EXPECT_EQ(log(), "Keys removed: 2 of the 3 found.");
    // The key tree reloads after a removal, and the stored query runs again: the count
    // stays in view.
    state()->dataStoreConnectCompletion();
    ASSERT_TRUE(waitFor([&] { return log().endsWith("0  key founded!"); }, 10000)) << qPrintable(log());
    EXPECT_EQ(log(), "Keys removed: 2 of the 3 found.  0  key founded!");
    // The last page's geometry now describes a list that is gone: reloading asks for nothing.
    click(8);
    ASSERT_TRUE(settled());
    EXPECT_EQ(screen->dataDelegate()->itemCount(), 0);

    // The server refuses the deletion: an alert and the log say why, the rows stay, and
    // no removal is announced.
    ASSERT_TRUE(run("kept:*"));
    ASSERT_TRUE(showsPage("1/1", 2));
    server().command({"ACL", "SETUSER", "default", "-del"});
    const struct Restore
    {
        ~Restore() { server().command({"ACL", "SETUSER", "default", "+del"}); }
    } restore;
    recorder->removed.clear();
    click(7);
    ASSERT_TRUE(answerAlert("Ok"));
    ASSERT_TRUE(waitFor([&] { return openAlerts().size() == 1; }, 10000));
    EXPECT_TRUE(openAlerts().first()->informativeText().contains("nothing was applied"))
        << qPrintable(openAlerts().first()->informativeText());
    EXPECT_EQ(log(), openAlerts().first()->informativeText());
    closeAlerts();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(recorder->removed.isEmpty());
    EXPECT_EQ(screen->dataDelegate()->itemCount(), 2);
    EXPECT_EQ(server().command({"EXISTS", "kept:000", "kept:001"}), ":2\r\n");
    state()->removeDelegate(recorder);
}

// The removal of the selected results (asked of the key tree, which removes from the
// database current at Ok) and the removal of every match happen in the database the
// question named, only while it is still the one shown and current: not after another
// database became current behind the question, nor after its connection was closed (a
// removal would open it again). Nothing is removed, the rows stay, and a warning names
// the database asked about.
TEST_F(KeyQueryTest, RemovalsConfirmedAfterTheChoiceChangedRemoveNothing)
{
    const struct
    {
        const char *name;
        qint64 tag;
    } removals[] = {{"the selected results", 2}, {"every match", 7}};
    const struct
    {
        const char *name;
        std::function<void(const DerazDatabase &)> behindTheQuestion;
        // The screen keeps its rows (those of a closed connection go with it).
        bool rowsStay;
    } cases[] = {
        {"another database current", [&](const DerazDatabase &) { select(1); }, true},
        {"its connection closed",
         [&](const DerazDatabase &db) {
             DataStoreBO::sharedInstance().closeDataStoreByConnIDs({db.connID()});
         },
         false},
    };
    for (const auto &r : removals) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(r.name) + ", " + c.name);
            server().flushAll();
            fillKeys("gone:", 3);
            const auto db = connect();
            ASSERT_TRUE(db);
            ASSERT_TRUE(run("gone:*"));
            ASSERT_TRUE(showsPage("1/1", 3));
            selectRows({0});

            RemovalRequests requests;
            click(r.tag);
            ASSERT_EQ(openAlerts().size(), 1);
            c.behindTheQuestion(*db);
            ASSERT_TRUE(answerAlert("Ok"));
            if (c.rowsStay) {
                EXPECT_EQ(screen->dataDelegate()->itemCount(), 3);
            }
            const auto alerts = openAlerts();
            ASSERT_EQ(alerts.size(), 1);
            EXPECT_EQ(
                alerts.first()->informativeText(),
                QStringLiteral("Nothing was done: DB0 of 127.0.0.1:%1 is no longer the database chosen.")
                    .arg(server().port()));
            EXPECT_EQ(alerts.first()->text(), "Warning");
            closeAlerts();
            ASSERT_TRUE(StateTest::waitForDatabaseWork(*db, *state()));
            EXPECT_TRUE(requests.posted.isEmpty()) << "a removal was asked of the key tree";
            EXPECT_EQ(server().command({"EXISTS", "gone:000", "gone:001", "gone:002"}), ":3\r\n");
        }
    }
}

TEST_F(KeyQueryTest, AReconnectRunsTheStoredQueryAgain)
{
    fillKeys("a:", 4);
    ASSERT_TRUE(connect());
    // No stored query: a completion runs nothing.
    state()->dataStoreConnectCompletion();
    ASSERT_TRUE(settled());
    EXPECT_EQ(log(), "");

    ASSERT_TRUE(run("a:*"));
    ASSERT_TRUE(showsPage("1/1", 4));
    screen->clearButton()->click();
    EXPECT_EQ(screen->queryTextView()->toPlainText(), "");
    EXPECT_EQ(screen->dataDelegate()->itemCount(), 4) << "clear empties the field only";

    fillKeys("a:1", 2); // a:1000, a:1001
    screen->logTextView()->clear();
    state()->dataStoreConnectCompletion();
    ASSERT_TRUE(waitFor([&] { return log() == "6  key founded!"; }, 10000));
    EXPECT_TRUE(showsPage("1/1", 6));
}

TEST_F(KeyQueryTest, ThePatternFieldsPlaceholderIsReadableOnItsDarkBackground)
{
    QPlainTextEdit *field = screen->queryTextView();
    ASSERT_FALSE(field->placeholderText().isEmpty());
    const QPalette palette = field->palette();
    const double ratio =
        TestSupport::contrastRatio(palette.color(QPalette::PlaceholderText), palette.color(QPalette::Base));
    EXPECT_GE(ratio, 4.5) << "contrast " << ratio << ":1";
    EXPECT_LT(ratio, TestSupport::contrastRatio(palette.color(QPalette::Text), palette.color(QPalette::Base)))
        << "still told apart from typed text";
}

} // namespace
