#include <kestrune/Localized.h>
#include <kestrune/data/deraz/DerazDatabase.h>
#include <kestrune/data/deraz/HiredisClient.h>
#include <kestrune/data/records/CellText.h>
#include <kestrune/data/records/DerazType.h>
#include <kestrune/data/state/DataStoreBO.h>
#include <kestrune/data/state/SimpleDBStateManager.h>
#include <kestrune/data/state/SimpleDBViewState.h>
#include <kestrune/keys/sheets/DerazAddKeyPanel.h>
#include <kestrune/keys/sheets/DerazKVDataDelegate.h>
#include <kestrune/keys/sheets/DerazKeyEditorViewController.h>
#include <kestrune/keys/sheets/DerazUpdatePanel.h>

#include <pavisade/forms/XXXSpinningProgressIndicator.h>
#include <pavisade/tables/TableViewExtension.h>

#include <bastwick/platform/DispatchQueue.h>

#include "../../data/ScriptedKeys.h"
#include "../../data/StateTestHelpers.h"
#include "SheetCells.h"
#include "support/Alerts.h"
#include "support/MultiDenied.h"
#include "support/RedisServer.h"
#include "support/WaitFor.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtGui/QWindow>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolTip>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace {

using SheetCells::addRow;
using SheetCells::cell;
using SheetCells::column;
using SheetCells::setCell;
using TestSupport::closeAlerts;
using TestSupport::openAlerts;

TestSupport::RedisServer &server()
{
    return TestSupport::RedisServer::running();
}

QByteArray raw(const QList<QByteArray> &args)
{
    return server().command(args);
}

// The elements of a raw array reply of bulk strings (nil elements as null arrays).
QByteArrayList arrayItems(const QByteArray &reply)
{
    QByteArrayList items;
    if (!reply.startsWith('*'))
        return items;
    qsizetype pos = reply.indexOf("\r\n") + 2;
    const int count = reply.mid(1, reply.indexOf("\r\n") - 1).toInt();
    for (int i = 0; i < count; ++i) {
        const qsizetype end = reply.indexOf("\r\n", pos);
        const int length = reply.mid(pos + 1, end - pos - 1).toInt();
        pos = end + 2;
        if (length < 0) {
            items.append(QByteArray());
            continue;
        }
        items.append(reply.mid(pos, length));
        pos += length + 2;
    }
    return items;
}

QByteArrayList sorted(QByteArrayList items)
{
    std::sort(items.begin(), items.end());
    return items;
}

qint64 ttlOf(const QByteArray &key)
{
    return raw({"TTL", key}).mid(1).trimmed().toLongLong();
}

// The server's count of changes made to its data: every write adds to it (a field set, a
// key deleted, an expiry set), so an unchanged count means nothing was written.
qint64 serverChanges()
{
    const QByteArray info = raw({"INFO", "persistence"});
    const QByteArray name = "rdb_changes_since_last_save:";
    const qsizetype at = info.indexOf(name) + name.size();
    return info.mid(at, info.indexOf('\r', at) - at).toLongLong();
}

// The commands the server ran since the last call, by name (INFO and CONFIG, which the
// test itself sends, left out); the first call only starts the count.
QStringList commandsRun(const TestSupport::RedisServer &on = server())
{
    const QByteArray info = on.command({"INFO", "commandstats"});
    on.command({"CONFIG", "RESETSTAT"});
    QStringList names;
    for (const QByteArray &line : info.split('\n')) {
        if (!line.startsWith("cmdstat_"))
            continue;
        const QString name = QString::fromLatin1(line.mid(8, line.indexOf(':') - 8));
        if (name != u"info" && !name.startsWith(u"config"))
            names.append(name);
    }
    return names;
}

// The key's time to live is the expected one (-1: none), give or take the seconds a test
// takes.
void expectTtl(const QByteArray &key, qint64 expected)
{
    const qint64 ttl = ttlOf(key);
    if (expected < 0) {
        EXPECT_EQ(ttl, -1) << key.constData();
    } else {
        EXPECT_LE(ttl, expected) << key.constData();
        EXPECT_GT(ttl, expected - 10) << key.constData();
    }
}

// The row of an editor whose column holds the text, or -1.
int rowOf(DerazKeyEditorViewController *editor, const QString &identifier, const QString &text);

int rowOf(DerazKeyEditorViewController *editor, const QString &identifier, const QString &text)
{
    for (int row = 0; row < editor->dataDelegate()->itemCount(); ++row)
        if (cell(editor, row, identifier) == text)
            return row;
    ADD_FAILURE() << "no row with " << qPrintable(text);
    return -1;
}

// Opens the cell's editor as a double click does, lets type work in it, and commits it
// with Return; answers the text the editor started from, or nothing when no editor
// opened. The sheet lays itself out (its columns built again) before Return, as it has
// long done by the time a user presses it.
std::optional<QString> editCellWith(DerazKeyEditorViewController *editor, int row, const QString &identifier,
                                    const std::function<void(QLineEdit *)> &type)
{
    QTableView *table = editor->tableView();
    const QModelIndex index = editor->dataDelegate()->index(row, column(editor, identifier));
    table->setCurrentIndex(index);
    table->edit(index);
    auto *field = qobject_cast<QLineEdit *>(table->indexWidget(index));
    if (!field)
        return std::nullopt;
    const QString started = field->text();
    type(field);
    EXPECT_TRUE(TestSupport::waitForPostedEvents());
    EXPECT_EQ(table->indexWidget(index), field) << "the editor is still open";
    QTest::keyClick(field, Qt::Key_Return);
    // Return stores the edit at once; the editor widget goes away on a later turn of the event loop.
    EXPECT_TRUE(waitFor([&] { return !table->indexWidget(index); }));
    return started;
}

// The same, after setting the editor's text when one is given.
std::optional<QString> editCell(DerazKeyEditorViewController *editor, int row, const QString &identifier,
                                const std::optional<QString> &typed = std::nullopt)
{
    return editCellWith(editor, row, identifier, [&](QLineEdit *field) {
        if (typed)
            field->setText(*typed);
    });
}

QByteArray bulk(const QByteArray &value)
{
    return '$' + QByteArray::number(value.size()) + "\r\n" + value + "\r\n";
}

// The sheets of the tests of refused cells, each opened with a cell's editor holding the
// keyboard: the update sheet of hash "k" = {f: v} (the value's cell) and the add sheet's
// hash editor (key "new", the first cell of a new row).
enum class SheetKind { Update, Add };

const char *sheetName(SheetKind kind)
{
    return kind == SheetKind::Update ? "the update sheet" : "the add sheet";
}

// A sheet whose cell's editor holds a text that does not read, typed there; the server
// before the sheet did anything.
struct BrokenCell
{
    DerazKeyPanel *panel = nullptr;
    DerazKeyEditorViewController *editor = nullptr;
    QTableView *table = nullptr;
    QModelIndex edited;
    QPointer<QLineEdit> field;
    qint64 changes = 0;
};

const QString kBroken = QStringLiteral(R"("a\Mtb")");

class KVRecorder : public QObject, public SimpleDBStateDelegate
{
public:
    QList<QVariantList> saved;
    QStringList nodeURLs; // of each announcement
    void dataStoreDerazKVChanged(SimpleDBViewState *, const QString &nodeURL,
                                 const QVariantList &kvs) override
    {
        saved.append(kvs);
        nodeURLs.append(nodeURL);
    }
};

// The sheets on a window, saving into DB0 of the test server through a registry and
// view state of their own. Every editor model is checked by the model tester.
class KeySheetsTest : public ::testing::Test
{
protected:
    // The texts the user sees: the shipped table, loaded as start-up does.
    static void SetUpTestSuite() { Kestrune::installAppTranslations(); }

    void SetUp() override
    {
        ASSERT_TRUE(server().isRunning()) << qPrintable(server().error());
        server().flushAll();
        window.resize(900, 700);
        window.show();
        const auto store =
            registry.dbStoreWithDBProfile(StateTest::derazProfile(server().host(), server().port()));
        ASSERT_TRUE(store);
        ASSERT_FALSE(StateTest::fetch(store));
        states.dbViewState()->setCurrentNodeURL(
            DataStoreBO::dbNodeURLWithStore(*store, QStringLiteral("DB0")));
        database = states.currentDatabase();
        ASSERT_TRUE(database);
        states.dbViewState()->addDelegate<SimpleDBStateDelegate>(&recorder, Bastwick::mainQueue());
        states.dbViewState()->deactivate(); // the addition has run
    }
    void TearDown() override
    {
        closeAlerts();
        for (const auto &panel : panels)
            delete panel.data();
        server().flushAll();
    }

    template <class Panel> Panel *make()
    {
        auto *panel = new Panel;
        panel->setDataSources(&registry, &states);
        for (DerazKeyEditorViewController *editor : panel->controllers())
            new QAbstractItemModelTester(editor->dataDelegate(),
                                         QAbstractItemModelTester::FailureReportingMode::Fatal,
                                         editor->dataDelegate());
        QObject::connect(panel, &XSheet::sheetEnded, panel, [this](qint64 code) { ended.append(code); });
        panels.append(panel);
        return panel;
    }

    // Begins the panel's sheet on the window, as the key tree does for every opening.
    template <class Panel> Panel *begin(Panel *panel, const QVariant &unit = {})
    {
        panel->beginWithUnit(&window, unit);
        return panel;
    }

    template <class Panel> Panel *open(const QVariant &unit = {}) { return begin(make<Panel>(), unit); }

    QVariant unitOf(const QByteArray &key)
    {
        const std::optional<DerazUnit> unit = database->derazUnitFromKey(key);
        EXPECT_TRUE(unit) << key.constData();
        return unit ? QVariant::fromValue(*unit) : QVariant();
    }

    DerazUpdatePanel *openUpdate(const QByteArray &key) { return open<DerazUpdatePanel>(unitOf(key)); }

    // The update sheet of hash "h" = {f: v}, made anew to expire in 1000 seconds.
    DerazUpdatePanel *openExpiringHash()
    {
        raw({"DEL", "h"});
        raw({"HSET", "h", "f", "v"});
        raw({"EXPIRE", "h", "1000"});
        return openUpdate("h");
    }

    DerazAddKeyPanel *openAdd(int type)
    {
        auto *panel = open<DerazAddKeyPanel>();
        panel->keyTypeSegments()->button(type)->click();
        EXPECT_EQ(panel->lastViewIndex(), type);
        return panel;
    }

    // OK, then waits for the save to finish (the sheet ends, or stays with an alert).
    void okAndWait(DerazKeyPanel *panel)
    {
        const qsizetype before = ended.size();
        panel->okButton()->click();
        EXPECT_TRUE(waitFor([&] { return ended.size() > before || !openAlerts().isEmpty(); }, 10000));
    }

    // The text of the one alert that opens, which is then closed; "" when none opens.
    QString takeAlert()
    {
        if (!waitFor([] { return !openAlerts().isEmpty(); })) {
            ADD_FAILURE() << "no alert";
            return {};
        }
        EXPECT_EQ(openAlerts().size(), 1);
        const QString text = openAlerts().first()->informativeText();
        closeAlerts();
        return text;
    }

    // Opens the sheet on the active window and types a text that does not read into its
    // cell's editor, by the keyboard; the server's count of changes is taken after.
    void openWithBrokenCell(SheetKind kind, BrokenCell &cell)
    {
        if (kind == SheetKind::Update) {
            raw({"HSET", "k", "f", "v"});
            cell.panel = openUpdate("k");
            cell.editor = cell.panel->currentViewController();
            const QModelIndex value = cell.editor->dataDelegate()->index(0, column(cell.editor, "value"));
            cell.editor->tableView()->setCurrentIndex(value);
            cell.editor->tableView()->edit(value);
        } else {
            cell.panel = openAdd(DerazKeyTypeHash);
            cell.editor = cell.panel->currentViewController();
            cell.editor->keyTextField()->setText(QStringLiteral("new"));
            cell.editor->addNewKVPair(); // opens the new row's first cell
        }
        cell.panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(cell.panel));
        cell.table = cell.editor->tableView();
        cell.edited = cell.table->currentIndex();
        cell.field = qobject_cast<QLineEdit *>(cell.table->indexWidget(cell.edited));
        ASSERT_TRUE(cell.field);
        cell.field->setFocus();
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == cell.field.data(); }));
        cell.field->selectAll();
        QTest::keyClicks(cell.field, kBroken);
        cell.changes = serverChanges();
        commandsRun();
    }

    StateTest::Preferences preferences;
    DataStoreBO registry{&preferences.preference};
    SimpleDBStateManager states{&registry};
    std::shared_ptr<DerazDatabase> database;
    KVRecorder recorder;
    QMainWindow window;
    QList<QPointer<DerazKeyPanel>> panels;
    QList<qint64> ended;
};

// New rows are written when they name something: a string row or hash field by its key
// (whatever its value: an empty value is written as one), a list element, set member or
// sorted-set member by its value. The rows that name nothing are left out, and the
// message after the save says how many.
TEST_F(KeySheetsTest, AddWritesEveryTypeByteForByteAndTellsTheRowsItLeftOut)
{
    // String: several keys at once, each with its own time to live.
    auto *panel = openAdd(0);
    auto *editor = panel->currentViewController();
    addRow(editor, {{"key", "\"k\\xff\""}, {"value", "\"a\\x00b\""}});
    addRow(editor, {{"key", "  "}, {"value", "lost"}});
    addRow(editor, {{"key", "s2"}, {"value", " b "}, {"ttl", "100"}});
    addRow(editor, {{"key", "empty"}, {"value", ""}, {"ttl", "100"}});
    addRow(editor, {{"key", "blank"}, {"value", "  "}});
    okAndWait(panel);
    ASSERT_EQ(ended, QList<qint64>{1});
    EXPECT_EQ(takeAlert(), "1 row with no key was left out. The other rows were saved.");
    EXPECT_EQ(raw({"GET", QByteArray("k\xff", 2)}), QByteArray("$3\r\na\0b\r\n", 9));
    EXPECT_EQ(raw({"GET", "s2"}), "$3\r\n b \r\n");
    EXPECT_EQ(raw({"GET", "empty"}), "$0\r\n\r\n");
    EXPECT_EQ(raw({"GET", "blank"}), "$2\r\n  \r\n");
    EXPECT_EQ(ttlOf(QByteArray("k\xff", 2)), -1);
    for (const QByteArray key : {"s2", "empty"}) {
        EXPECT_GT(ttlOf(key), 0) << key.constData();
        EXPECT_LE(ttlOf(key), 100) << key.constData();
    }
    EXPECT_EQ(raw({"DBSIZE"}), ":4\r\n");
    ASSERT_TRUE(waitFor([&] { return recorder.saved.size() == 1; }));
    EXPECT_EQ(recorder.saved.first().size(), 4);

    // Hash: a field with an empty or blank value is written; a row without a field is not.
    panel = openAdd(1);
    editor = panel->currentViewController();
    editor->keyTextField()->setText("h");
    editor->ttlTextField()->setText("-1");
    addRow(editor, {{"key", "f1"}, {"value", "v1"}});
    addRow(editor, {{"key", "\"\\xfe\""}, {"value", "\"x\\ty\""}});
    addRow(editor, {{"key", "blank value"}, {"value", " "}});
    addRow(editor, {{"key", "no value"}});
    addRow(editor, {{"key", " "}, {"value", "no field"}});
    addRow(editor, {});
    okAndWait(panel);
    EXPECT_EQ(takeAlert(), "2 rows with no field name were left out. The other rows were saved.");
    EXPECT_EQ(arrayItems(raw({"HGETALL", "h"})),
              (QByteArrayList{"f1", "v1", "\xfe", "x\ty", "blank value", " ", "no value", ""}));

    // List: order and duplicates kept.
    panel = openAdd(2);
    editor = panel->currentViewController();
    editor->keyTextField()->setText("l");
    for (const char *value : {"a", "  ", "\"\\x00\"", "a"})
        addRow(editor, {{"value", value}});
    EXPECT_EQ(cell(editor, 3, "ID"), "3");
    okAndWait(panel);
    EXPECT_EQ(takeAlert(), "1 row with no value was left out. The other rows were saved.");
    EXPECT_EQ(arrayItems(raw({"LRANGE", "l", "0", "-1"})), (QByteArrayList{"a", QByteArray("\0", 1), "a"}));

    // Set: a member with blanks around a letter keeps them.
    panel = openAdd(3);
    editor = panel->currentViewController();
    editor->keyTextField()->setText("s");
    for (const char *value : {"m", " x ", "\"\\xff\"", "\t", ""})
        addRow(editor, {{"value", value}});
    okAndWait(panel);
    EXPECT_EQ(takeAlert(), "2 rows with no value were left out. The other rows were saved.");
    EXPECT_EQ(sorted(arrayItems(raw({"SMEMBERS", "s"}))), (QByteArrayList{" x ", "m", "\xff"}));

    // Sorted set: scores exactly as typed, an untouched score is 0.
    panel = openAdd(4);
    editor = panel->currentViewController();
    editor->keyTextField()->setText("z");
    addRow(editor, {{"score", "0.1"}, {"value", "tenth"}});
    addRow(editor, {{"score", "1700000000123"}, {"value", "\"\\x00\""}});
    addRow(editor, {{"value", "zero"}});
    addRow(editor, {{"score", "5"}});
    okAndWait(panel);
    EXPECT_EQ(takeAlert(), "1 row with no value was left out. The other rows were saved.");
    EXPECT_EQ(raw({"ZSCORE", "z", "tenth"}).split('\n').value(1).trimmed().toDouble(), 0.1);
    EXPECT_EQ(raw({"ZSCORE", "z", QByteArray("\0", 1)}).split('\n').value(1).trimmed().toDouble(),
              1700000000123.0);
    EXPECT_EQ(raw({"ZSCORE", "z", "zero"}), "$1\r\n0\r\n");
    EXPECT_EQ(ended, (QList<qint64>{1, 1, 1, 1, 1}));
    EXPECT_TRUE(openAlerts().isEmpty());
}

// The update sheet opened on a key and confirmed without a change leaves the key's
// content identical, byte for byte, with the time to live it showed.
TEST_F(KeySheetsTest, AnUnchangedOkLeavesEveryTypeIdentical)
{
    raw({"SET", QByteArray("str\xff", 4), QByteArray("v\0\xfe\r\n", 5)});
    raw({"EXPIRE", QByteArray("str\xff", 4), "1000"});
    raw({"SET", "empty", ""});
    raw({"HSET", "hash", "f", "", "\xff", QByteArray("\0", 1), " ", "x", "a", "1"});
    raw({"RPUSH", "list", "x", "", " ", "\xff", "x"});
    raw({"SADD", "set", "", " ", "m", "\xfe"});
    raw({"EXPIRE", "set", "500"});
    raw({"ZADD", "zset", "0.1", "a", "1e-300", "", "-inf", QByteArray("\0", 1), "2.5", " ", "1700000000123",
         "\xff"});

    const QByteArrayList keys = {QByteArray("str\xff", 4), "empty", "hash", "list", "set", "zset"};
    for (const QByteArray &key : keys) {
        SCOPED_TRACE(key.constData());
        const bool isSet = key == "set";
        const QByteArray before = isSet ? QByteArray() : raw({"DUMP", key});
        const QByteArrayList membersBefore = sorted(arrayItems(raw({"SMEMBERS", key})));
        const qint64 ttlBefore = ttlOf(key);
        auto *panel = openUpdate(key);
        okAndWait(panel);
        ASSERT_EQ(ended.last(), 1);
        if (isSet)
            EXPECT_EQ(sorted(arrayItems(raw({"SMEMBERS", key}))), membersBefore);
        else
            EXPECT_EQ(raw({"DUMP", key}), before);
        if (ttlBefore < 0) {
            EXPECT_EQ(ttlOf(key), -1);
        } else {
            EXPECT_LE(ttlOf(key), ttlBefore);
            EXPECT_GE(ttlOf(key), ttlBefore - 3);
        }
    }
    EXPECT_TRUE(openAlerts().isEmpty());
    EXPECT_EQ(raw({"DBSIZE"}), ":6\r\n");
}

// Ok on an update sheet left as it was writes nothing: no DEL, no rewrite, no EXPIRE, and
// nothing is announced (which would read every key list again).
TEST_F(KeySheetsTest, AnUnchangedOkWritesNothing)
{
    raw({"SET", "str", "v", "EX", "1000"});
    raw({"HSET", "hash", "f", "v", "g", "w"});
    raw({"EXPIRE", "hash", "1000"});
    raw({"RPUSH", "list", "x", "y"});
    raw({"SADD", "set", "m", "n"});
    raw({"ZADD", "zset", "1.5", "a", "2", "b"});
    for (const QByteArray key : {"str", "hash", "list", "set", "zset"}) {
        SCOPED_TRACE(key.constData());
        auto *panel = openUpdate(key);
        const qint64 changes = serverChanges();
        okAndWait(panel);
        ASSERT_EQ(ended.last(), 1);
        EXPECT_EQ(serverChanges(), changes) << "nothing written";
    }
    EXPECT_TRUE(openAlerts().isEmpty());
    ASSERT_TRUE(StateTest::waitForDatabaseWork(*database, *states.dbViewState()));
    EXPECT_TRUE(recorder.saved.isEmpty());
}

// One field, element or member edited: that one is written and nothing else.
TEST_F(KeySheetsTest, AnEditWritesOnlyWhatTheUserChanged)
{
    raw({"HSET", "h", "a", "1", "b", "2", "c", "3"});
    raw({"RPUSH", "l", "x", "y", "z"});
    raw({"SADD", "s", "m", "n", "o"});
    raw({"ZADD", "z", "1", "a", "2", "b"});
    struct Case
    {
        QByteArray key;
        std::function<void(DerazKeyEditorViewController *)> edit;
        DerazArgv read;
        QByteArrayList expected; // sorted
    };
    const QList<Case> cases = {
        {"h",
         [](auto *e) { setCell(e, rowOf(e, "key", "b"), "value", "20"); },
         {"HGETALL", "h"},
         {"1", "20", "3", "a", "b", "c"}},
        {"l", [](auto *e) { setCell(e, 1, "value", "Y"); }, {"LRANGE", "l", "0", "-1"}, {"Y", "x", "z"}},
        {"s",
         [](auto *e) {
             Pavisade::setSelectionAtRow(e->tableView(), rowOf(e, "value", "n"));
             e->removeKVPair();
         },
         {"SMEMBERS", "s"},
         {"m", "o"}},
        {"z", [](auto *e) { setCell(e, rowOf(e, "value", "a"), "score", "5"); }, {"ZSCORE", "z", "a"}, {"5"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.constData());
        auto *panel = openUpdate(c.key);
        c.edit(panel->currentViewController());
        const qint64 changes = serverChanges();
        okAndWait(panel);
        ASSERT_EQ(ended.last(), 1);
        EXPECT_EQ(serverChanges(), changes + 1) << "one field, element or member written";
        const QByteArray reply = raw(c.read);
        EXPECT_EQ(reply.startsWith('*') ? sorted(arrayItems(reply))
                                        : QByteArrayList{reply.split('\n').value(1).trimmed()},
                  c.expected);
    }
    EXPECT_TRUE(openAlerts().isEmpty());
    EXPECT_TRUE(waitFor([&] { return recorder.saved.size() == cases.size(); }));
}

// Another client changed the key after the sheet read it: Ok writes nothing, says so, and
// the sheet shows the key as the server holds it now. Unchanged, Ok just closes.
TEST_F(KeySheetsTest, AKeyChangedByAnotherClientIsNeitherOverwrittenNorRevived)
{
    raw({"HSET", "H", "f1", "one", "f2", "two"});
    const QByteArrayList theirs = {"TWO", "f1", "f2", "f3", "one", "three"};
    // Untouched: the other client's write stays.
    auto *panel = openUpdate("H");
    raw({"HSET", "H", "f3", "three", "f2", "TWO"});
    okAndWait(panel);
    EXPECT_EQ(ended.last(), 1);
    EXPECT_EQ(sorted(arrayItems(raw({"HGETALL", "H"}))), theirs);
    EXPECT_TRUE(openAlerts().isEmpty());

    // Edited: nothing is written, the user is told, and the sheet shows the key anew.
    raw({"DEL", "H"});
    raw({"HSET", "H", "f1", "one", "f2", "two"});
    panel = openUpdate("H");
    auto *editor = panel->currentViewController();
    raw({"HSET", "H", "f3", "three", "f2", "TWO"});
    setCell(editor, rowOf(editor, "key", "f1"), "value", "mine");
    okAndWait(panel);
    EXPECT_EQ(sorted(arrayItems(raw({"HGETALL", "H"}))), theirs);
    ASSERT_EQ(openAlerts().size(), 1);
    EXPECT_TRUE(openAlerts().first()->informativeText().contains("changed on the server"))
        << qPrintable(openAlerts().first()->informativeText());
    closeAlerts();
    EXPECT_TRUE(panel->isSheetRunning());
    EXPECT_TRUE(panel->okButton()->isEnabled());
    EXPECT_TRUE(panel->loadingIndicator()->isHidden());
    ASSERT_EQ(editor->dataDelegate()->itemCount(), 3);
    EXPECT_EQ(cell(editor, rowOf(editor, "key", "f2"), "value"), "TWO");
    // The key lists no longer show what the server holds: they are read again.
    ASSERT_TRUE(StateTest::waitForDatabaseWork(*database, *states.dbViewState()));
    EXPECT_EQ(recorder.saved.size(), 1);
    // Edited again on what it shows now, it saves.
    setCell(editor, rowOf(editor, "key", "f1"), "value", "mine");
    okAndWait(panel);
    EXPECT_EQ(ended.last(), 1);
    EXPECT_EQ(sorted(arrayItems(raw({"HGETALL", "H"}))),
              (QByteArrayList{"TWO", "f1", "f2", "f3", "mine", "three"}));

    // A list used as a queue keeps the job pushed while its sheet was open.
    raw({"RPUSH", "q", "job1"});
    panel = openUpdate("q");
    raw({"RPUSH", "q", "job2"});
    addRow(panel->currentViewController(), {{"value", "note"}});
    okAndWait(panel);
    EXPECT_EQ(arrayItems(raw({"LRANGE", "q", "0", "-1"})), (QByteArrayList{"job1", "job2"}));
    EXPECT_EQ(openAlerts().size(), 1);
    closeAlerts();
    panel->cancelButton()->click();

    // A key deleted meanwhile does not come back; the sheet ends, and the window says why.
    raw({"SET", "gone", "v"});
    panel = openUpdate("gone");
    raw({"DEL", "gone"});
    setCell(panel->currentViewController(), 0, "value", "w");
    const qsizetype before = ended.size();
    panel->okButton()->click();
    ASSERT_TRUE(waitFor([&] { return ended.size() > before; }, 10000));
    EXPECT_EQ(ended.last(), 0);
    EXPECT_EQ(raw({"EXISTS", "gone"}), ":0\r\n");
    ASSERT_EQ(openAlerts().size(), 1);
    EXPECT_TRUE(openAlerts().first()->informativeText().contains("deleted"))
        << qPrintable(openAlerts().first()->informativeText());
}

// The time-to-live field left as it was shown leaves the expiry where the server has it
// when Ok is pressed, whatever other clients did to it meanwhile.
TEST_F(KeySheetsTest, AnUntouchedTimeToLiveLeavesTheServersExpiry)
{
    struct Case
    {
        const char *name;
        DerazArgv meanwhile;
        qint64 atMost; // the time to live after Ok (-1: none)
    };
    const QList<Case> cases = {
        {"shortened", {"EXPIRE", "h", "30"}, 30},
        {"removed", {"PERSIST", "h"}, -1},
        {"left alone", {"TTL", "h"}, 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *panel = openExpiringHash();
        auto *editor = panel->currentViewController();
        EXPECT_GT(editor->ttlTextField()->text().toLongLong(), 990);
        raw(c.meanwhile);
        setCell(editor, 0, "value", "edited");
        okAndWait(panel);
        ASSERT_EQ(ended.last(), 1);
        EXPECT_EQ(arrayItems(raw({"HGETALL", "h"})), (QByteArrayList{"f", "edited"}));
        if (c.atMost < 0) {
            EXPECT_EQ(ttlOf("h"), -1);
        } else {
            EXPECT_LE(ttlOf("h"), c.atMost);
            EXPECT_GT(ttlOf("h"), c.atMost - 10);
        }
    }
}

// The update sheet is reused: after a list's sheet, a hash's sheet shows its List editor
// empty, and that editor never writes to the earlier list, nor to the hash itself.
TEST_F(KeySheetsTest, AnotherTypesEditorNeverHoldsAnEarlierKey)
{
    raw({"RPUSH", "t_list", "a"});
    raw({"HSET", "hu", "f", "v"});
    auto *panel = make<DerazUpdatePanel>();
    begin(panel, unitOf("t_list"));
    auto *list = panel->currentViewController();
    panel->cancelButton()->click();
    begin(panel, unitOf("hu"));
    panel->keyTypeSegments()->button(2)->click();
    ASSERT_EQ(panel->currentViewController(), list);
    EXPECT_EQ(list->keyTextField()->text(), "");
    EXPECT_EQ(list->dataDelegate()->itemCount(), 0);
    addRow(list, {{"value", "x"}});
    okAndWait(panel);
    ASSERT_EQ(openAlerts().size(), 1) << "no key name";
    closeAlerts();

    list->keyTextField()->setText("hu");
    okAndWait(panel);
    ASSERT_EQ(openAlerts().size(), 1) << "the sheet does not change the key's type";
    EXPECT_TRUE(openAlerts().first()->informativeText().contains("not its type"))
        << qPrintable(openAlerts().first()->informativeText());
    closeAlerts();
    EXPECT_EQ(arrayItems(raw({"HGETALL", "hu"})), (QByteArrayList{"f", "v"}));
    EXPECT_EQ(arrayItems(raw({"LRANGE", "t_list", "0", "-1"})), QByteArrayList{"a"});
    EXPECT_TRUE(panel->isSheetRunning());
}

TEST_F(KeySheetsTest, AnUpdateChangesTheKeyAndARenamedKeyIsAddedBesideTheOldOne)
{
    raw({"HSET", "h", "a", "1", "b", "2", "c", "3"});
    auto *panel = openUpdate("h");
    auto *editor = panel->currentViewController();
    EXPECT_EQ(panel->lastViewIndex(), 1);
    EXPECT_EQ(panel->keyTypeSegments()->checkedId(), 1);
    EXPECT_EQ(editor->keyTextField()->text(), "h");
    EXPECT_EQ(editor->ttlTextField()->text(), "-1");
    Pavisade::setSelectionAtRow(editor->tableView(), 1);
    editor->removeKVPair();
    setCell(editor, 0, "value", "10");
    okAndWait(panel);
    EXPECT_EQ(arrayItems(raw({"HGETALL", "h"})), (QByteArrayList{"a", "10", "c", "3"}));

    raw({"RPUSH", "l", "x", "y", "z"});
    panel = openUpdate("l");
    editor = panel->currentViewController();
    Pavisade::setSelectionAtRow(editor->tableView(), 0);
    editor->removeKVPair();
    EXPECT_TRUE(waitFor([&] { return cell(editor, 0, "ID") == "0" && cell(editor, 1, "ID") == "1"; }))
        << "positions close up";
    EXPECT_FALSE(editor->dataDelegate()->flags(editor->dataDelegate()->index(0, 0)) & Qt::ItemIsEditable);
    editor->keyTextField()->setText("l2");
    okAndWait(panel);
    EXPECT_EQ(arrayItems(raw({"LRANGE", "l", "0", "-1"})), (QByteArrayList{"x", "y", "z"}));
    EXPECT_EQ(arrayItems(raw({"LRANGE", "l2", "0", "-1"})), (QByteArrayList{"y", "z"}));

    // Every row removed: the key is not replaced by nothing.
    panel = openUpdate("h");
    editor = panel->currentViewController();
    while (editor->dataDelegate()->itemCount() > 0) {
        Pavisade::setSelectionAtRow(editor->tableView(), 0);
        editor->removeKVPair();
    }
    okAndWait(panel);
    EXPECT_EQ(openAlerts().size(), 1);
    EXPECT_TRUE(panel->isSheetRunning());
    EXPECT_EQ(arrayItems(raw({"HGETALL", "h"})), (QByteArrayList{"a", "10", "c", "3"}));
}

TEST_F(KeySheetsTest, EmptyZeroOrNegativeTimeToLiveMeansNoExpiry)
{
    const struct
    {
        const char *typed;
        bool expires;
    } cases[] = {{"", false}, {"0", false}, {"-5", false}, {"100", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        auto *panel = openExpiringHash();
        EXPECT_NEAR(panel->currentViewController()->ttlTextField()->text().toLongLong(), ttlOf("h"), 2);
        panel->currentViewController()->ttlTextField()->setText(c.typed);
        okAndWait(panel);
        ASSERT_EQ(ended.last(), 1);
        if (c.expires) {
            EXPECT_GT(ttlOf("h"), 0);
            EXPECT_LE(ttlOf("h"), 100);
        } else {
            EXPECT_EQ(ttlOf("h"), -1);
        }
    }
    // A string row's own time to live follows the same rule.
    raw({"SET", "s", "v", "EX", "1000"});
    auto *panel = openUpdate("s");
    EXPECT_EQ(panel->currentViewController()->dataDelegate()->itemCount(), 1);
    setCell(panel->currentViewController(), 0, "ttl", "0");
    okAndWait(panel);
    EXPECT_EQ(ttlOf("s"), -1);
    EXPECT_EQ(raw({"GET", "s"}), "$1\r\nv\r\n");
}

// A time to live is a whole number of seconds that every server takes, in ASCII digits
// with a sign and blanks around it allowed. Anything else is refused in the sheet, quoted,
// and nothing at all is sent: no expiry made of its leading digits, no PERSIST for a text
// without digits, and not the rest of the edit either. A string row's cell refuses it
// the same way and keeps the row's time to live.
TEST_F(KeySheetsTest, ATimeToLiveThatIsNotAWholeNumberInRangeIsRefusedAndNothingIsSent)
{
    const struct
    {
        QString typed;
        std::optional<qint64> ttl; // nothing: refused; -1: no expiry
    } cases[] = {
        {"3OO", std::nullopt},
        {"abc", std::nullopt},
        {QStringLiteral("\u0666\u0660"), std::nullopt}, // 60 in Arabic-Indic digits
        {"99999999999999999999", std::nullopt},
        {"1e3", std::nullopt},
        {QString::number(Kestrune::kLongestTtl + 1), std::nullopt},
        {" 60 ", 60},
        {"+60", 60},
        {"-1", -1},
        {"0", -1},
        {"", -1},
        {QString::number(Kestrune::kLongestTtl), Kestrune::kLongestTtl},
    };
    const QString bound = QStringLiteral("9,000,000,000,000,000");
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable("typed: \"" + c.typed + '"'));
        const QString refusal = "The time to live \"" + c.typed +
                                "\" is not a whole number of seconds up to " + bound +
                                " (0 or less: no expiry).";

        // OK with the typed time to live: refused, the sheet stays open having sent nothing
        // (and is cancelled); accepted, it ends without a message.
        const auto confirm = [&](DerazKeyPanel *panel) {
            commandsRun();
            okAndWait(panel);
            if (!c.ttl) {
                EXPECT_EQ(takeAlert(), refusal + " Nothing was saved.");
                EXPECT_TRUE(panel->isSheetRunning());
                EXPECT_EQ(commandsRun(), QStringList());
                panel->cancel();
            } else {
                EXPECT_EQ(ended.last(), 1);
                EXPECT_TRUE(openAlerts().isEmpty());
            }
        };

        // The update sheet of a hash that expires in 1000 seconds, its value edited too.
        DerazKeyPanel *panel = openExpiringHash();
        auto *editor = panel->currentViewController();
        setCell(editor, 0, "value", "edited");
        editor->ttlTextField()->setText(c.typed);
        confirm(panel);
        if (!c.ttl) {
            EXPECT_EQ(raw({"HGET", "h", "f"}), "$1\r\nv\r\n");
            EXPECT_GT(ttlOf("h"), 990);
        } else {
            EXPECT_EQ(raw({"HGET", "h", "f"}), "$6\r\nedited\r\n");
            expectTtl("h", *c.ttl);
        }

        // The add sheet, a new list.
        raw({"DEL", "n"});
        panel = openAdd(2);
        editor = panel->currentViewController();
        editor->keyTextField()->setText("n");
        editor->ttlTextField()->setText(c.typed);
        addRow(editor, {{"value", "x"}});
        confirm(panel);
        if (!c.ttl) {
            EXPECT_EQ(raw({"EXISTS", "n"}), ":0\r\n");
        } else {
            EXPECT_EQ(arrayItems(raw({"LRANGE", "n", "0", "-1"})), QByteArrayList{"x"});
            expectTtl("n", *c.ttl);
        }

        // A string row's own time to live, typed into its cell in the update sheet.
        raw({"SET", "s", "v", "EX", "1000"});
        panel = openUpdate("s");
        editor = panel->currentViewController();
        const QString shown = cell(editor, 0, "ttl");
        setCell(editor, 0, "ttl", c.typed);
        if (!c.ttl) {
            EXPECT_EQ(takeAlert(), refusal + " The row keeps its time to live.");
            EXPECT_EQ(cell(editor, 0, "ttl"), shown);
        }
        commandsRun();
        okAndWait(panel);
        EXPECT_EQ(ended.last(), 1);
        EXPECT_TRUE(openAlerts().isEmpty());
        if (!c.ttl) {
            EXPECT_EQ(commandsRun(), QStringList());
            EXPECT_GT(ttlOf("s"), 990);
        } else {
            expectTtl("s", *c.ttl);
        }
        EXPECT_EQ(raw({"GET", "s"}), "$1\r\nv\r\n");
    }
}

TEST_F(KeySheetsTest, CancelLeavesTheKeyAndItsRecordUntouched)
{
    raw({"ZADD", "z", "1.5", "a", "2", "b"});
    const QByteArray before = raw({"DUMP", "z"});
    const std::optional<DerazUnit> unit = database->derazUnitFromKey("z");
    ASSERT_TRUE(unit);
    auto *panel = open<DerazUpdatePanel>(QVariant::fromValue(*unit));
    auto *editor = panel->currentViewController();
    setCell(editor, 0, "score", "9");
    setCell(editor, 0, "value", "changed");
    Pavisade::setSelectionAtRow(editor->tableView(), 1);
    editor->removeKVPair();
    addRow(editor, {{"score", "3"}, {"value", "new"}});
    panel->cancelButton()->click();
    ASSERT_EQ(ended, QList<qint64>{0});
    EXPECT_EQ(raw({"DUMP", "z"}), before);
    ASSERT_TRUE(StateTest::waitForDatabaseWork(*database, *states.dbViewState()));
    EXPECT_TRUE(recorder.saved.isEmpty());
    ASSERT_EQ(unit->rows().size(), 2);
    EXPECT_EQ(unit->rows().at(0).value(), "b");
    EXPECT_EQ(unit->rows().at(0).score(), 2.0);

    // The panel stays for the next opening, with the cancelled edits in its editor.
    ASSERT_TRUE(TestSupport::waitForPostedEvents());
    ASSERT_FALSE(panels.last().isNull());
    EXPECT_FALSE(panel->isSheetRunning());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(editor->dataDelegate()->itemCount(), 2);
}

// Each panel is begun again for every opening. The add sheet keeps whatever an earlier
// opening left in its editors (a Cancel, or an OK with nothing to save) until a save
// clears the editor it saved from; the update sheet clears the editor it left on show
// before it shows the next key.
TEST_F(KeySheetsTest, AReusedSheetShowsWhatWasCancelledAndASaveClearsItsEditor)
{
    auto *add = make<DerazAddKeyPanel>();
    begin(add);
    add->keyTypeSegments()->button(1)->click();
    auto *hash = add->currentViewController();
    hash->keyTextField()->setText("typed");
    hash->ttlTextField()->setText("60");
    addRow(hash, {{"key", "f"}, {"value", "v"}});
    add->cancelButton()->click();
    ASSERT_EQ(ended, QList<qint64>{0});

    begin(add);
    EXPECT_TRUE(add->isSheetRunning());
    EXPECT_TRUE(add->isVisible());
    EXPECT_EQ(add->currentViewController(), hash) << "the editor on show stays the same";
    EXPECT_EQ(add->keyTypeSegments()->checkedId(), 1);
    EXPECT_EQ(hash->keyTextField()->text(), "typed");
    EXPECT_EQ(hash->ttlTextField()->text(), "60");
    ASSERT_EQ(hash->dataDelegate()->itemCount(), 1);
    EXPECT_EQ(cell(hash, 0, "key"), "f");

    // Another editor's content survives a switch and a save from this one.
    add->keyTypeSegments()->button(3)->click();
    auto *set = add->currentViewController();
    set->keyTextField()->setText("members");
    addRow(set, {{"value", "m"}});
    add->keyTypeSegments()->button(1)->click();
    EXPECT_EQ(hash->dataDelegate()->itemCount(), 1);
    okAndWait(add);
    ASSERT_EQ(ended.last(), 1);
    EXPECT_EQ(arrayItems(raw({"HGETALL", "typed"})), (QByteArrayList{"f", "v"}));
    EXPECT_EQ(raw({"EXISTS", "members"}), ":0\r\n");

    begin(add);
    EXPECT_EQ(add->currentViewController(), hash);
    EXPECT_EQ(hash->dataDelegate()->itemCount(), 0) << "cleared by the save";
    EXPECT_EQ(hash->ttlTextField()->text(), "-1");
    add->keyTypeSegments()->button(3)->click();
    EXPECT_EQ(set->keyTextField()->text(), "members");
    EXPECT_EQ(set->dataDelegate()->itemCount(), 1);
    add->cancelButton()->click();

    // The update sheet: the key's editor filled from the key; the next key, of another
    // type, finds the editor of the first one cleared.
    raw({"HSET", "h", "a", "1"});
    raw({"RPUSH", "l", "x", "y"});
    auto *update = make<DerazUpdatePanel>();
    begin(update, unitOf("h"));
    auto *hashEditor = update->currentViewController();
    EXPECT_EQ(hashEditor->dataDelegate()->itemCount(), 1);
    update->cancelButton()->click();
    begin(update, unitOf("l"));
    EXPECT_EQ(update->lastViewIndex(), 2);
    EXPECT_EQ(update->currentViewController()->dataDelegate()->itemCount(), 2);
    EXPECT_EQ(hashEditor->dataDelegate()->itemCount(), 0);
    okAndWait(update);
    begin(update, unitOf("l"));
    EXPECT_EQ(update->currentViewController()->dataDelegate()->itemCount(), 2)
        << "filled again after the save cleared it";
    EXPECT_EQ(panels.size(), 2);
    EXPECT_TRUE(openAlerts().isEmpty());
}

TEST_F(KeySheetsTest, AScoreThatIsNotANumberIsRefusedAndTheRowKeepsItsScore)
{
    raw({"ZADD", "z", "1.5", "m"});
    auto *panel = openUpdate("z");
    auto *editor = panel->currentViewController();
    for (const char *typed : {"abc", "", "nan", "1.5x"}) {
        SCOPED_TRACE(typed);
        setCell(editor, 0, "score", typed);
        EXPECT_TRUE(waitFor([] { return openAlerts().size() == 1; }));
        if (!openAlerts().isEmpty()) {
            EXPECT_TRUE(openAlerts().first()->informativeText().contains("not a number"));
        }
        closeAlerts();
        EXPECT_EQ(cell(editor, 0, "score"), "1.5");
    }
    setCell(editor, 0, "score", "-inf");
    EXPECT_EQ(cell(editor, 0, "score"), "-inf");
    setCell(editor, 0, "score", "2.25");
    EXPECT_TRUE(openAlerts().isEmpty());
    okAndWait(panel);
    EXPECT_EQ(arrayItems(raw({"ZRANGE", "z", "0", "-1", "WITHSCORES"})), (QByteArrayList{"m", "2.25"}));
}

// A sheet without a database to save into could never save: with no database current
// neither sheet begins, and the window says why.
TEST_F(KeySheetsTest, WithoutACurrentDatabaseNoSheetBeginsAndTheWindowSaysWhy)
{
    DataStoreBO emptyRegistry{&preferences.preference};
    SimpleDBStateManager noDatabase{&emptyRegistry};
    raw({"HSET", "h", "f", "v"});
    const QVariant unit = unitOf("h");
    for (DerazKeyPanel *panel : QList<DerazKeyPanel *>{make<DerazAddKeyPanel>(), make<DerazUpdatePanel>()}) {
        SCOPED_TRACE(panel->metaObject()->className());
        panel->setDataSources(&emptyRegistry, &noDatabase);
        begin(panel, unit);
        EXPECT_FALSE(panel->isSheetRunning());
        EXPECT_FALSE(panel->isVisible());
        EXPECT_EQ(takeAlert(), "Select a database first.");
    }
    EXPECT_EQ(raw({"DBSIZE"}), ":1\r\n");
}

// A second server beside the test's, registered in the same registry: the user's other
// connection. Both hold a string "c1_k1", and so does the test server's DB1, each with a
// value of its own.
class KeySheetsOnTwoServersTest : public KeySheetsTest
{
protected:
    void SetUp() override
    {
        KeySheetsTest::SetUp();
        ASSERT_TRUE(other.start()) << qPrintable(other.error());
    }

    void putKeys()
    {
        server().flushAll();
        other.flushAll();
        raw({"SET", "c1_k1", "db1"});
        raw({"MOVE", "c1_k1", "1"});
        raw({"SET", "c1_k1", "mine"});
        other.command({"SET", "c1_k1", "other server"});
    }

    // The node URL of the server's database, its connection registered (a new one after a
    // close) and loaded.
    QString connect(const TestSupport::RedisServer &to, const QString &name = QStringLiteral("DB0"))
    {
        const auto store = registry.dbStoreWithDBProfile(StateTest::derazProfile(to.host(), to.port()));
        EXPECT_TRUE(store);
        if (!store)
            return {};
        EXPECT_FALSE(StateTest::fetch(store));
        return DataStoreBO::dbNodeURLWithStore(*store, name);
    }

    std::shared_ptr<DerazDatabase> databaseAt(const QString &nodeURL) const
    {
        return std::dynamic_pointer_cast<DerazDatabase>(registry.databaseByNodeURL(nodeURL));
    }

    // The user chooses the node: its database is current (none for no node).
    void choose(const QString &nodeURL)
    {
        states.dbViewState()->setCurrentNodeURL(nodeURL);
        EXPECT_EQ(states.currentDatabase(), databaseAt(nodeURL)) << qPrintable(nodeURL);
    }

    // The sheet opened on the test server's DB0, current then, and edited: the update
    // sheet of "c1_k1" with a new value, or the add sheet with a string row "added".
    DerazKeyPanel *openEdited(SheetKind kind)
    {
        ownURL = connect(server());
        choose(ownURL);
        if (kind == SheetKind::Update) {
            auto *panel = open<DerazUpdatePanel>(unitIn(ownURL, "c1_k1"));
            setCell(panel->currentViewController(), 0, "value", kEdit);
            return panel;
        }
        auto *panel = openAdd(DerazKeyTypeString);
        addRow(panel->currentViewController(), {{"key", "added"}, {"value", kEdit}});
        return panel;
    }

    QVariant unitIn(const QString &nodeURL, const QByteArray &key)
    {
        const auto db = databaseAt(nodeURL);
        const std::optional<DerazUnit> unit = db ? db->derazUnitFromKey(key) : std::nullopt;
        EXPECT_TRUE(unit) << qPrintable(nodeURL);
        return unit ? QVariant::fromValue(*unit) : QVariant();
    }

    static inline const QString kEdit = QStringLiteral("EDIT_FOR_7360");
    TestSupport::RedisServer other;
    QString ownURL; // of the database the sheet was opened on
};

// OK writes into the database the sheet was opened on, whatever the user has chosen
// since: another server's database, another database of the same server, or none. Those
// receive nothing, and the save is announced with the sheet's database, whose key lists
// are the ones to read again. A refresh of the sheet's connection (its databases read
// again, as new objects) leaves the connection the sheet writes on, and OK writes.
TEST_F(KeySheetsOnTwoServersTest, OkWritesIntoTheDatabaseTheSheetWasOpenedOn)
{
    struct Road
    {
        const char *chosen;
        std::function<QString()> nodeURL;
    };
    const QList<Road> roads = {
        {"another server's database", [this] { return connect(other); }},
        {"another database of the same server", [this] { return connect(server(), QStringLiteral("DB1")); }},
        {"no database", [] { return QString(); }},
        {"its own database, refreshed",
         [this] {
             const auto store = registry.dbStoreByNodeURL(ownURL);
             const auto before = databaseAt(ownURL);
             store->reload();
             EXPECT_FALSE(StateTest::fetch(store));
             EXPECT_NE(databaseAt(ownURL), before) << "the refresh made new objects";
             return ownURL;
         }},
    };
    // Each road reports on its own: a failed assertion ends its road, not the test.
    const auto check = [&](SheetKind kind, const Road &road) {
        closeAlerts();
        putKeys();
        auto *panel = openEdited(kind);
        const QString chosen = road.nodeURL();
        choose(chosen);
        commandsRun(other);
        const qsizetype announced = recorder.nodeURLs.size();
        const qsizetype endings = ended.size();
        okAndWait(panel);
        EXPECT_TRUE(openAlerts().isEmpty()) << qPrintable(openAlerts().value(0)->informativeText());
        closeAlerts();
        EXPECT_EQ(ended.mid(endings), QList<qint64>{1});
        const QByteArray written = bulk(kEdit.toLatin1());
        EXPECT_EQ(raw({"GET", kind == SheetKind::Update ? "c1_k1" : "added"}), written);
        EXPECT_EQ(commandsRun(other), QStringList()) << "the other server received nothing";
        EXPECT_EQ(other.command({"GET", "c1_k1"}), bulk("other server"));
        EXPECT_EQ(other.command({"EXISTS", "added"}), ":0\r\n");
        const auto db1 = databaseAt(connect(server(), QStringLiteral("DB1")));
        ASSERT_TRUE(db1);
        EXPECT_EQ(db1->derazUnitFromKey("c1_k1").value_or(DerazUnit()).values(), QByteArrayList{"db1"});
        EXPECT_FALSE(db1->derazUnitFromKey("added"));
        ASSERT_TRUE(waitFor([&] { return recorder.nodeURLs.size() > announced; }));
        EXPECT_EQ(recorder.nodeURLs.last(), ownURL);
    };
    for (const SheetKind kind : {SheetKind::Update, SheetKind::Add}) {
        for (const Road &road : roads) {
            SCOPED_TRACE(std::string(sheetName(kind)) + ", then chosen: " + road.chosen);
            check(kind, road);
        }
    }
}

// Both sheets name the database they save into and its server, in the one form every
// text uses: the one current when they began, whichever server it is on.
TEST_F(KeySheetsOnTwoServersTest, BothSheetsNameTheDatabaseTheySaveIntoWithItsServer)
{
    putKeys();
    for (const TestSupport::RedisServer *on : {&server(), &other}) {
        choose(connect(*on, QStringLiteral("DB0")));
        const QString expected = QStringLiteral("Saves into DB0 of 127.0.0.1:%1").arg(on->port());
        for (DerazKeyPanel *panel : QList<DerazKeyPanel *>{
                 open<DerazAddKeyPanel>(),
                 open<DerazUpdatePanel>(unitIn(states.dbViewState()->currentNodeURL(), "c1_k1"))}) {
            SCOPED_TRACE(std::string(panel->metaObject()->className()) + " on " + std::to_string(on->port()));
            EXPECT_TRUE(panel->isSheetRunning());
            EXPECT_EQ(panel->databaseLabel()->text(), expected);
            EXPECT_TRUE(panel->databaseLabel()->isVisible());
            panel->cancel();
        }
    }
}

// The connection of the sheet's database was closed behind the open sheet (and, on one
// road, connected again: another connection, whose databases are other objects): OK is
// refused with a warning naming the database and its server. Nothing is sent to either
// server, whichever database is current now, and the sheet stays open as it was.
TEST_F(KeySheetsOnTwoServersTest, OkOnADatabaseWhoseConnectionClosedIsRefusedNamingItsServer)
{
    struct Road
    {
        const char *name;
        bool connectedAgain;
    };
    const QList<Road> roads = {{"closed, another server's database chosen", false},
                               {"closed, connected again and chosen", true}};
    const QString told =
        QStringLiteral("This sheet saves into DB0 of 127.0.0.1:%1, and that connection has been "
                       "closed since the sheet opened. Nothing was saved.")
            .arg(server().port());
    // Each road reports on its own: a failed assertion ends its road, not the test.
    const auto check = [&](SheetKind kind, const Road &road) {
        closeAlerts();
        putKeys();
        auto *panel = openEdited(kind);
        const std::shared_ptr<DerazDatabase> own = panel->database();
        ASSERT_TRUE(own);
        registry.closeDataStoreByConnIDs({own->connID()});
        choose(road.connectedAgain ? connect(server()) : connect(other));
        ASSERT_TRUE(states.currentDatabase());
        commandsRun();
        commandsRun(other);
        const qsizetype endings = ended.size();
        panel->okButton()->click();
        EXPECT_EQ(takeAlert(), told);
        EXPECT_TRUE(panel->isSheetRunning());
        EXPECT_EQ(ended.size(), endings);
        EXPECT_TRUE(panel->okButton()->isEnabled());
        EXPECT_TRUE(panel->loadingIndicator()->isHidden());
        EXPECT_EQ(cell(panel->currentViewController(), 0, "value"), kEdit);
        ASSERT_TRUE(StateTest::waitForDatabaseWork(*own, *states.dbViewState()));
        ASSERT_TRUE(StateTest::waitForDatabaseWork(*states.currentDatabase(), *states.dbViewState()));
        EXPECT_EQ(commandsRun(), QStringList()) << "the sheet's server received nothing";
        EXPECT_EQ(commandsRun(other), QStringList()) << "the other server received nothing";
        EXPECT_EQ(raw({"GET", "c1_k1"}), bulk("mine"));
        EXPECT_EQ(other.command({"GET", "c1_k1"}), bulk("other server"));
        for (const TestSupport::RedisServer *on : {&server(), &other})
            EXPECT_EQ(on->command({"EXISTS", "added"}), ":0\r\n");
        panel->cancelButton()->click();
        EXPECT_EQ(ended.mid(endings), QList<qint64>{0});
    };
    for (const SheetKind kind : {SheetKind::Update, SheetKind::Add}) {
        for (const Road &road : roads) {
            SCOPED_TRACE(std::string(sheetName(kind)) + ", " + road.name);
            check(kind, road);
        }
    }
}

TEST_F(KeySheetsTest, OkIsDisabledWhileSavingAndAFailedSaveKeepsTheSheetAsItWas)
{
    auto *panel = openAdd(1);
    auto *editor = panel->currentViewController();
    editor->keyTextField()->setText("h");
    addRow(editor, {{"key", "f"}, {"value", "v"}});
    server().pause();
    panel->okButton()->click();
    EXPECT_TRUE(panel->isSaving());
    EXPECT_FALSE(panel->okButton()->isEnabled());
    EXPECT_FALSE(panel->loadingIndicator()->isHidden());
    panel->ok(); // Enter while saving: nothing more is sent
    // The rows are cleared once the save has finished.
    auto *rows = editor->dataDelegate();
    qint64 rowsLeft = -1;
    QObject::connect(rows, &QAbstractItemModel::rowsRemoved, rows, [&] { rowsLeft = rows->itemCount(); });
    server().resume();
    EXPECT_TRUE(waitFor([&] { return !ended.isEmpty(); }, 10000));
    EXPECT_EQ(ended, QList<qint64>{1});
    EXPECT_TRUE(waitFor([&] { return recorder.saved.size() == 1; }));
    EXPECT_EQ(rowsLeft, 0) << "cleared after the save";

    // A save the server refuses: the sheet stays open with its content, and a second OK
    // retries with what was corrected.
    raw({"SET", "taken", "a string"});
    panel = openAdd(3);
    editor = panel->currentViewController();
    editor->keyTextField()->setText("taken");
    addRow(editor, {{"value", "m"}});
    okAndWait(panel);
    ASSERT_EQ(openAlerts().size(), 1);
    EXPECT_TRUE(openAlerts().first()->informativeText().contains("The key taken holds a string"))
        << qPrintable(openAlerts().first()->informativeText());
    closeAlerts();
    EXPECT_TRUE(panel->isSheetRunning());
    EXPECT_TRUE(panel->loadingIndicator()->isHidden());
    EXPECT_EQ(editor->dataDelegate()->itemCount(), 1);
    EXPECT_EQ(editor->keyTextField()->text(), "taken");
    editor->keyTextField()->setText("free");
    okAndWait(panel);
    EXPECT_EQ(ended.last(), 1);
    EXPECT_EQ(arrayItems(raw({"SMEMBERS", "free"})), QByteArrayList{"m"});
}

// The user loses the right to MULTI while the sheet is open (an administrator's ACL
// SETUSER default -multi, after which the server would run every command at once): OK on
// an add sheet of two strings writes neither of them, since the save sends nothing after
// its refused MULTI, and the sheet stays open with its rows, saying why. Nothing reloads.
TEST_F(KeySheetsTest, ASaveWhoseMultiIsRefusedWritesNothingAndTheSheetSaysWhy)
{
    auto *panel = openAdd(0);
    auto *editor = panel->currentViewController();
    addRow(editor, {{"key", "ja"}, {"value", "1"}});
    addRow(editor, {{"key", "jb"}, {"value", "x"}});
    {
        const TestSupport::MultiDenied denied(server());
        okAndWait(panel);
    }
    ASSERT_EQ(openAlerts().size(), 1);
    const QString told = openAlerts().first()->informativeText();
    EXPECT_TRUE(
        told.contains(QStringLiteral("%1: MULTI was refused (NOPERM this user has no permissions to run "
                                     "the 'multi' command); nothing was written.")
                          .arg(HiredisClient::serverAddress(server().host(), server().port()))))
        << qPrintable(told);
    closeAlerts();
    EXPECT_TRUE(panel->isSheetRunning());
    EXPECT_EQ(editor->dataDelegate()->itemCount(), 2);
    EXPECT_EQ(raw({"EXISTS", "ja", "jb"}), ":0\r\n") << "a write of the save ran outside its transaction";
    ASSERT_TRUE(StateTest::waitForDatabaseWork(*database, *states.dbViewState()));
    EXPECT_TRUE(recorder.saved.isEmpty()) << "nothing reloads after a save that wrote nothing";
}

// A save to a name that another client holds as another type is refused before anything
// is sent: the other client's key keeps its value and gets no expiry, the sheet stays
// open, and since nothing changed on the server the key lists are not read again. Add Key
// with a hash named like a string, and the update sheet's list saved under that name.
TEST_F(KeySheetsTest, ASaveToAKeyOfAnotherTypeWritesNothingAndReloadsNothing)
{
    raw({"SET", "keepme", "theirs"});
    const auto expectRefused = [&](DerazKeyPanel *panel) {
        okAndWait(panel);
        ASSERT_EQ(openAlerts().size(), 1);
        EXPECT_TRUE(openAlerts().first()->informativeText().contains(
            "The key keepme holds a string; nothing was saved"))
            << qPrintable(openAlerts().first()->informativeText());
        closeAlerts();
        EXPECT_TRUE(panel->isSheetRunning());
        EXPECT_EQ(raw({"GET", "keepme"}), bulk("theirs"));
        EXPECT_EQ(ttlOf("keepme"), -1);
    };
    auto *add = openAdd(1);
    auto *editor = add->currentViewController();
    editor->keyTextField()->setText("keepme");
    editor->ttlTextField()->setText("300");
    addRow(editor, {{"key", "f"}, {"value", "v"}});
    expectRefused(add);
    add->cancelButton()->click();

    raw({"RPUSH", "L", "a", "b"});
    auto *update = openUpdate("L");
    editor = update->currentViewController();
    editor->keyTextField()->setText("keepme");
    editor->ttlTextField()->setText("60");
    expectRefused(update);
    EXPECT_EQ(arrayItems(raw({"LRANGE", "L", "0", "-1"})), (QByteArrayList{"a", "b"}));
    EXPECT_EQ(ttlOf("L"), -1);

    ASSERT_TRUE(StateTest::waitForDatabaseWork(*database, *states.dbViewState()));
    EXPECT_TRUE(recorder.saved.isEmpty()) << "nothing reloads after a refusal";
}

// The list a b c edited to a B c d with a time to live no server can take: nothing is
// sent, the sheet stays open and says which time to live it refused, and nothing reloads.
TEST_F(KeySheetsTest, AnUpdateWithATimeToLiveTheServerCannotTakeSavesNothing)
{
    raw({"RPUSH", "L", "a", "b", "c"});
    auto *panel = openUpdate("L");
    auto *editor = panel->currentViewController();
    setCell(editor, 1, "value", "B");
    addRow(editor, {{"value", "d"}});
    editor->ttlTextField()->setText("10000000000000000");
    const qint64 changes = serverChanges();
    okAndWait(panel);
    ASSERT_EQ(openAlerts().size(), 1);
    EXPECT_TRUE(openAlerts().first()->informativeText().contains("10000000000000000"))
        << qPrintable(openAlerts().first()->informativeText());
    closeAlerts();
    EXPECT_TRUE(panel->isSheetRunning());
    EXPECT_EQ(serverChanges(), changes);
    EXPECT_EQ(arrayItems(raw({"LRANGE", "L", "0", "-1"})), (QByteArrayList{"a", "b", "c"}));
    EXPECT_EQ(ttlOf("L"), -1);
    ASSERT_TRUE(StateTest::waitForDatabaseWork(*database, *states.dbViewState()));
    EXPECT_TRUE(recorder.saved.isEmpty());
}

// A save the server applied only in part (a scripted server fails the expiry when the
// transaction runs) changed the server: it is told as such, with what was applied and
// what failed, the update sheet shows the key as the server holds it afterwards, and the
// key lists are read again, after the update sheet's save and the add sheet's alike. So
// are they after a save whose outcome is unknown (its EXEC never answered).
TEST_F(KeySheetsTest, ASaveThatMayHaveChangedTheServerIsToldAsSuchAndReloads)
{
    using Fake = TestSupport::FakeDerazServer;
    DerazTest::ScriptedKeys scripted;
    scripted.types = {{"L", "list"}};
    scripted.values = {{"L", Fake::array({Fake::bulk("a"), Fake::bulk("b"), Fake::bulk("c")})}};
    DataStoreBO scriptedRegistry{&preferences.preference};
    SimpleDBStateManager scriptedStates{&scriptedRegistry};
    const auto store = scriptedRegistry.dbStoreWithDBProfile(
        StateTest::derazProfile(scripted.fake().host(), scripted.fake().port()));
    ASSERT_TRUE(store);
    ASSERT_FALSE(StateTest::fetch(store));
    scriptedStates.dbViewState()->setCurrentNodeURL(
        DataStoreBO::dbNodeURLWithStore(*store, QStringLiteral("DB0")));
    const std::shared_ptr<DerazDatabase> scriptedDatabase = scriptedStates.currentDatabase();
    ASSERT_TRUE(scriptedDatabase);
    KVRecorder reloads;
    scriptedStates.dbViewState()->addDelegate<SimpleDBStateDelegate>(&reloads, Bastwick::mainQueue());
    scriptedStates.dbViewState()->deactivate();
    scripted.failWhenRun = {{"EXPIRE", "ERR invalid expire time in 'expire' command"}};

    auto *update = make<DerazUpdatePanel>();
    update->setDataSources(&scriptedRegistry, &scriptedStates);
    const std::optional<DerazUnit> loaded = scriptedDatabase->derazUnitFromKey("L");
    ASSERT_TRUE(loaded);
    begin(update, QVariant::fromValue(*loaded));
    auto *editor = update->currentViewController();
    setCell(editor, 1, "value", "B");
    addRow(editor, {{"value", "d"}});
    editor->ttlTextField()->setText("100");
    scripted.valuesAfterWrite = {
        {"L", Fake::array({Fake::bulk("a"), Fake::bulk("B"), Fake::bulk("c"), Fake::bulk("d")})}};
    okAndWait(update);
    ASSERT_EQ(openAlerts().size(), 1);
    QString told = openAlerts().first()->informativeText();
    EXPECT_TRUE(told.contains("saved only in part")) << qPrintable(told);
    EXPECT_TRUE(told.contains("Command 3 of 3 (EXPIRE) failed (ERR invalid expire time in 'expire' command); "
                              "the other 2 commands were applied."))
        << qPrintable(told);
    closeAlerts();
    EXPECT_TRUE(update->isSheetRunning());
    EXPECT_TRUE(update->okButton()->isEnabled());
    ASSERT_EQ(editor->dataDelegate()->itemCount(), 4);
    EXPECT_EQ(cell(editor, 1, "value"), "B");
    EXPECT_EQ(cell(editor, 3, "value"), "d");
    EXPECT_TRUE(waitFor([&] { return reloads.saved.size() == 1; }));
    update->cancelButton()->click();

    auto *add = make<DerazAddKeyPanel>();
    add->setDataSources(&scriptedRegistry, &scriptedStates);
    begin(add);
    add->keyTypeSegments()->button(1)->click();
    editor = add->currentViewController();
    editor->keyTextField()->setText("h");
    editor->ttlTextField()->setText("100");
    addRow(editor, {{"key", "f"}, {"value", "v"}});
    okAndWait(add);
    ASSERT_EQ(openAlerts().size(), 1);
    told = openAlerts().first()->informativeText();
    EXPECT_TRUE(told.contains("Command 2 of 2 (EXPIRE) failed")) << qPrintable(told);
    closeAlerts();
    EXPECT_TRUE(waitFor([&] { return reloads.saved.size() == 2; }));

    const auto connection = scriptedDatabase->derazConnection();
    connection->queue()->sync([&] { connection->deraz()->setReplyTimeLimitMs(1000); });
    scripted.hangWrites = true;
    okAndWait(add);
    ASSERT_EQ(openAlerts().size(), 1);
    told = openAlerts().first()->informativeText();
    EXPECT_TRUE(told.contains("outcome is unknown")) << qPrintable(told);
    closeAlerts();
    EXPECT_TRUE(waitFor([&] { return reloads.saved.size() == 3; }));

    // The server stops answering after the save's WATCH and TYPE: nothing that writes
    // went out, so the save is told as failed, and nothing reloads.
    scripted.hangWrites = false;
    scripted.unanswered = {"TYPE"};
    okAndWait(add);
    ASSERT_EQ(openAlerts().size(), 1);
    told = openAlerts().first()->informativeText();
    EXPECT_FALSE(told.contains("outcome is unknown")) << qPrintable(told);
    EXPECT_TRUE(told.contains("time limit")) << qPrintable(told);
    closeAlerts();
    EXPECT_TRUE(add->isSheetRunning());
    ASSERT_TRUE(StateTest::waitForDatabaseWork(*scriptedDatabase, *scriptedStates.dbViewState()));
    EXPECT_EQ(reloads.saved.size(), 3) << "nothing reloads after a save that wrote nothing";
    ASSERT_TRUE(StateTest::waitForDatabaseWork(*database, *states.dbViewState()));
    EXPECT_TRUE(recorder.saved.isEmpty()) << "the other connection's lists stay";
}

// OK on an add sheet the user put nothing into (no rows, or only blank ones; its key
// field blank) ends the sheet as OK: nothing is sent, nothing reloads, the blank rows
// stay. A value typed without a key is refused with a warning and the sheet stays open,
// for every type.
TEST_F(KeySheetsTest, AnUntouchedAddSheetClosesAndAValueWithoutAKeyIsRefused)
{
    using Cells = QList<std::pair<QString, QString>>;
    struct Case
    {
        int type;
        // A row of blanks, beside one left empty.
        Cells blankRow;
        Cells valueWithoutKey;
        QString warning;
    };
    const QString noName = "The key has no name; nothing was saved.";
    const QList<Case> cases = {
        {0,
         {{"key", " "}, {"value", ""}},
         {{"key", " "}, {"value", "v"}},
         "No row has a key; nothing was saved."},
        {1, {{"key", " "}, {"value", " "}}, {{"key", "f"}, {"value", "v"}}, noName},
        {2, {{"value", "  "}}, {{"value", "v"}}, noName},
        {3, {{"value", "  "}}, {{"value", "v"}}, noName},
        {4, {{"value", "  "}}, {{"score", "2"}, {"value", "m"}}, noName},
    };
    commandsRun();
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(DerazType(quint32(c.type))));
        DerazKeyPanel *panel = openAdd(c.type);
        DerazKeyEditorViewController *editor = panel->currentViewController();
        // No rows at all, then blank rows only.
        for (const bool blankRows : {false, true}) {
            if (!panel->isSheetRunning())
                begin(panel);
            if (blankRows) {
                addRow(editor, {});
                addRow(editor, c.blankRow);
            }
            const qsizetype before = ended.size();
            okAndWait(panel);
            ASSERT_EQ(ended.size(), before + 1);
            EXPECT_EQ(ended.last(), 1);
            EXPECT_TRUE(openAlerts().isEmpty());
            EXPECT_FALSE(panel->isSheetRunning());
        }
        EXPECT_EQ(editor->dataDelegate()->itemCount(), 2) << "the blank rows stay";
        EXPECT_EQ(commandsRun(), QStringList()) << "nothing was sent";
        ASSERT_TRUE(StateTest::waitForDatabaseWork(*database, *states.dbViewState()));
        EXPECT_TRUE(recorder.saved.isEmpty()) << "nothing reloads";

        // Typed content the save would drop.
        begin(panel);
        addRow(editor, c.valueWithoutKey);
        const qsizetype before = ended.size();
        okAndWait(panel);
        EXPECT_EQ(takeAlert(), c.warning);
        EXPECT_EQ(ended.size(), before);
        EXPECT_TRUE(panel->isSheetRunning());
        EXPECT_EQ(commandsRun(), QStringList());
        panel->cancelButton()->click();
    }
    EXPECT_EQ(raw({"DBSIZE"}), ":0\r\n");
}

// A time to live typed without a key is content the save would drop: OK keeps the sheet
// open and warns as for a value without a key, in every editor, and sends nothing. A time
// to live typed back to the one shown is no content.
TEST_F(KeySheetsTest, ATimeToLiveTypedWithoutAKeyIsRefusedWithAWarning)
{
    commandsRun();
    for (int type = 0; type < 5; ++type) {
        SCOPED_TRACE(qPrintable(DerazType(quint32(type))));
        DerazKeyPanel *panel = openAdd(type);
        DerazKeyEditorViewController *editor = panel->currentViewController();
        const auto typeTtl = [&](const char *ttl) {
            if (QLineEdit *field = editor->ttlTextField()) {
                field->selectAll();
                QTest::keyClicks(field, QString::fromLatin1(ttl));
            } else {
                setCell(editor, 0, "ttl", QString::fromLatin1(ttl));
            }
        };
        if (!editor->ttlTextField())
            addRow(editor, {});
        typeTtl("60");
        okAndWait(panel);
        EXPECT_EQ(takeAlert(), type == 0 ? "No row has a key; nothing was saved."
                                         : "The key has no name; nothing was saved.");
        EXPECT_TRUE(panel->isSheetRunning());
        EXPECT_TRUE(ended.isEmpty());

        typeTtl("-1");
        okAndWait(panel);
        EXPECT_EQ(ended, QList<qint64>{1});
        EXPECT_TRUE(openAlerts().isEmpty());
        ended.clear();
    }
    EXPECT_EQ(commandsRun(), QStringList()) << "nothing was sent";
}

// OK with content a save would drop (a string row with a value but no key, a key without
// a name, a key whose rows are all blank) sends nothing, keeps the sheet open and says
// why.
TEST_F(KeySheetsTest, ContentTheSaveWouldDropIsRefusedWithAWarningAndTheSheetStaysOpen)
{
    DerazKeyPanel *panel = openAdd(0);
    addRow(panel->currentViewController(), {{"key", " "}, {"value", "v"}});
    addRow(panel->currentViewController(), {});
    okAndWait(panel);
    EXPECT_EQ(takeAlert(), "No row has a key; nothing was saved.");
    EXPECT_TRUE(ended.isEmpty());
    EXPECT_TRUE(panel->isSheetRunning());

    panel = openAdd(2);
    auto *editor = panel->currentViewController();
    addRow(editor, {{"value", "v"}});
    okAndWait(panel);
    EXPECT_EQ(takeAlert(), "The key has no name; nothing was saved.");
    editor->keyTextField()->setText("l");
    setCell(editor, 0, "value", "   ");
    addRow(editor, {});
    okAndWait(panel);
    EXPECT_EQ(takeAlert(), "A List key needs at least one filled-in row; nothing was saved.");
    EXPECT_TRUE(panel->isSheetRunning());
    EXPECT_EQ(raw({"DBSIZE"}), ":0\r\n");

    // An update whose only new rows are blank writes nothing and says what it left out.
    raw({"RPUSH", "l", "a"});
    panel = openUpdate("l");
    addRow(panel->currentViewController(), {{"value", " "}});
    commandsRun();
    okAndWait(panel);
    EXPECT_EQ(takeAlert(),
              "1 row with no value was left out. Nothing else had changed: nothing was written.");
    EXPECT_FALSE(panel->isSheetRunning());
    EXPECT_EQ(commandsRun(), QStringList());
    EXPECT_EQ(arrayItems(raw({"LRANGE", "l", "0", "-1"})), QByteArrayList{"a"});
}

// The key tree begins the update sheet with the key to edit.
TEST_F(KeySheetsTest, TheUpdateSheetShowsTheKeyItBeganWithInItsEditor)
{
    raw({"SADD", "s", "b", "a"});
    raw({"EXPIRE", "s", "60"});
    const std::optional<DerazUnit> unit = database->derazUnitFromKey("s");
    ASSERT_TRUE(unit);
    auto *panel = new DerazUpdatePanel;
    panel->setDataSources(nullptr, &states);
    panels.append(panel);
    QWidget keyTree(&window); // the opener makes itself the panel's parent
    panel->setParent(&keyTree);
    panel->beginWithUnit(&window, QVariant::fromValue(*unit));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->isWindow()) << "a sheet, not a widget inside the key tree";
    EXPECT_EQ(panel->lastViewIndex(), 3);
    auto *editor = panel->currentViewController();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->dataDelegate()->itemCount(), 2);
    EXPECT_NEAR(editor->ttlTextField()->text().toLongLong(), ttlOf("s"), 2);
    EXPECT_FALSE(panel->keyTypeImageView()->pixmap().isNull());

    // Another type chosen: its editor shows, empty.
    panel->keyTypeSegments()->button(1)->click();
    EXPECT_EQ(panel->lastViewIndex(), 1);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(panel->currentViewController()->dataDelegate()->itemCount(), 0);
}

// The editor's table with the keyboard alone: Insert adds a row and opens its first
// cell; Tab keeps what was typed and opens the next cell, and past the last one leaves
// the table, so that the row buttons and the sheet's own buttons are reached; Shift+Tab
// goes back the same way; Ctrl+Tab, Ctrl+Shift+Tab and the arrows move between the cells
// without opening them; Delete removes the selected row.
TEST_F(KeySheetsTest, TheKeyboardAddsAndRemovesRowsAndTabGoesThroughTheCells)
{
    auto *panel = openAdd(1); // the hash editor: field and value columns
    DerazKeyEditorViewController *editor = panel->currentViewController();
    QTableView *table = editor->tableView();
    panel->activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == panel; }, 5000));
    const auto focused = [] { return QApplication::focusWidget(); };
    const auto editing = [&] { return focused() && focused()->parentWidget() == table->viewport(); };

    table->setFocus();
    QTest::keyClick(table, Qt::Key_Insert);
    ASSERT_EQ(editor->dataDelegate()->itemCount(), 1);
    ASSERT_TRUE(editing()) << "the new row's cell is open";
    QTest::keyClicks(focused(), "f1");
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_EQ(cell(editor, 0, "key"), "f1");
    ASSERT_TRUE(editing()) << "Tab opens the next cell";
    EXPECT_EQ(table->currentIndex().column(), column(editor, "value"));
    QTest::keyClicks(focused(), "v1");
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_EQ(cell(editor, 0, "value"), "v1") << "what was typed is kept";
    EXPECT_EQ(focused(), editor->addButton()) << "Tab left the table past its last cell";

    // Every button of the sheet is reached with Tab.
    QSet<QWidget *> reached;
    for (int i = 0; i < 20 && focused(); ++i) {
        reached.insert(focused());
        QTest::keyClick(focused(), Qt::Key_Tab);
    }
    for (QWidget *button : std::initializer_list<QWidget *>{editor->addButton(), editor->removeButton(),
                                                            panel->okButton(), panel->cancelButton()})
        EXPECT_TRUE(reached.contains(button)) << qPrintable(button->objectName() + button->toolTip());

    // Ctrl+Tab, Ctrl+Shift+Tab and the arrows move between the cells and open none.
    table->setFocus();
    table->setCurrentIndex(editor->dataDelegate()->index(0, column(editor, "key")));
    QTest::keyClick(table, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(table->currentIndex().column(), column(editor, "value"));
    QTest::keyClick(table, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(table->currentIndex().column(), column(editor, "key"));
    QTest::keyClick(table, Qt::Key_Right);
    EXPECT_EQ(table->currentIndex().column(), column(editor, "value"));
    EXPECT_FALSE(editing());
    // Tab from the last cell leaves; Shift+Tab opens the cell before, and before the
    // first cell leaves backwards, with nothing open and the text kept.
    QTest::keyClick(table, Qt::Key_Tab);
    EXPECT_EQ(focused(), editor->addButton());
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(editing()) << "Shift+Tab opens the cell before";
    EXPECT_EQ(table->currentIndex().column(), column(editor, "key"));
    QTest::keyClick(focused(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(focused(), table);
    EXPECT_FALSE(editing()) << "no cell was opened";
    EXPECT_EQ(cell(editor, 0, "key"), "f1");

    table->setFocus();
    table->selectRow(0);
    QTest::keyClick(table, Qt::Key_Delete);
    EXPECT_EQ(editor->dataDelegate()->itemCount(), 0);
    panel->cancel();
}

// Typing a sheet's rows with Tab between the cells, row after row, and Ok: the server
// gets every name and value as typed. Read-only cells are passed over.
TEST_F(KeySheetsTest, RowsTypedWithTabBetweenTheirCellsAreSavedWhole)
{
    auto *panel = openAdd(0); // the string editor: key, value and time to live
    DerazKeyEditorViewController *editor = panel->currentViewController();
    QTableView *table = editor->tableView();
    panel->activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == panel; }, 5000));
    const auto type = [](const QString &text) {
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    };

    editor->addButton()->click();
    editor->addButton()->click();
    ASSERT_EQ(editor->dataDelegate()->itemCount(), 2);
    table->setFocus();
    table->setCurrentIndex(editor->dataDelegate()->index(0, column(editor, "key")));
    table->edit(table->currentIndex());
    type("kite");
    type("high");
    type("600");
    ASSERT_EQ(table->currentIndex(), editor->dataDelegate()->index(1, column(editor, "key")))
        << "Tab after a row's last cell opens the next row";
    type("storm");
    QTest::keyClicks(QApplication::focusWidget(), "grey");
    // A click on Ok, which takes the focus from the cell still open.
    const qsizetype before = ended.size();
    QTest::mouseClick(panel->okButton(), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return ended.size() > before || !openAlerts().isEmpty(); }, 10000));
    EXPECT_TRUE(openAlerts().isEmpty());
    EXPECT_EQ(raw({"GET", "kite"}), bulk("high"));
    expectTtl("kite", 600);
    EXPECT_EQ(raw({"GET", "storm"}), bulk("grey")) << "the cell still open at Ok is saved too";

    // The list editor's first column (the index) cannot be edited: Tab skips it.
    raw({"RPUSH", "l", "a", "b"});
    DerazUpdatePanel *update = openUpdate("l");
    editor = update->currentViewController();
    table = editor->tableView();
    update->activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == update; }, 5000));
    table->setFocus();
    table->setCurrentIndex(editor->dataDelegate()->index(0, column(editor, "value")));
    table->edit(table->currentIndex());
    QTest::keyClicks(QApplication::focusWidget(), "A");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(table->currentIndex(), editor->dataDelegate()->index(1, column(editor, "value")));
    type("B");
    okAndWait(update);
    EXPECT_EQ(arrayItems(raw({"LRANGE", "l", "0", "-1"})), (QByteArrayList{"A", "B"}));
}

// No editor cuts or changes what it was given: a value or a key name of any length is
// saved as the user left it, and a text too long to edit in place is refused there
// (with the reason) and kept whole.
TEST_F(KeySheetsTest, TextsOfAnyLengthAreSavedAsTheUserLeftThem)
{
    const QByteArray longValue(40000, 'v');
    const QByteArray notText(10000, '\xff');
    const QByteArray big(20 << 20, 's');
    const QByteArray longName = 'H' + QByteArray(39999, 'h');
    const QByteArray tooLongName = 'L' + QByteArray(99999, 'l');
    raw({"HSET", "h", "f", longValue});
    raw({"SET", "ff", notText});
    raw({"SET", "big", big});
    raw({"HSET", longName, "f", "1"});
    raw({"HSET", tooLongName, "f", "1"});

    // A hash value of 40,000 characters, its cell committed unchanged.
    auto *panel = openUpdate("h");
    EXPECT_EQ(editCell(panel->currentViewController(), 0, "value").value_or(QString()).size(), 40000);
    okAndWait(panel);
    EXPECT_EQ(raw({"HGET", "h", "f"}), bulk(longValue));

    // 10,000 bytes that are not text, shown as 40,002 characters of escapes.
    panel = openUpdate("ff");
    EXPECT_EQ(editCell(panel->currentViewController(), 0, "value").value_or(QString()).size(), 40002);
    okAndWait(panel);
    EXPECT_EQ(raw({"GET", "ff"}), bulk(notText));

    // A string of 20 MiB: no editor opens, the reason shows where the user tried, and
    // the value is saved whole.
    panel = openUpdate("big");
    DerazKeyEditorViewController *editor = panel->currentViewController();
    EXPECT_FALSE(editCell(editor, 0, "value")) << "too long to edit in its cell";
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("20971520"))) << qPrintable(QToolTip::text());
    EXPECT_LE(editor->dataDelegate()->index(0, column(editor, "value")).data().toString().size(), 1100)
        << "the cell shows it bounded";
    okAndWait(panel);
    EXPECT_EQ(raw({"STRLEN", "big"}), ":20971520\r\n");
    EXPECT_EQ(raw({"GET", "big"}), bulk(big));

    // A hash named with 40,000 characters, a value edited: the key keeps its whole name.
    panel = openUpdate(longName);
    editor = panel->currentViewController();
    EXPECT_EQ(editor->keyTextField()->text().size(), 40000);
    EXPECT_TRUE(editCell(editor, 0, "value", QStringLiteral("2")));
    okAndWait(panel);
    EXPECT_EQ(raw({"HGET", longName, "f"}), bulk("2"));

    // A name past what a field edits in place: shown bounded in a read-only field that
    // says why, and the key keeps its whole name.
    panel = openUpdate(tooLongName);
    editor = panel->currentViewController();
    EXPECT_TRUE(editor->keyTextField()->isReadOnly());
    EXPECT_LE(editor->keyTextField()->text().size(), 1100);
    EXPECT_TRUE(editor->keyTextField()->text().contains(QStringLiteral("100000")));
    EXPECT_TRUE(editor->keyTextField()->toolTip().contains(QStringLiteral("100000")));
    EXPECT_TRUE(editCell(editor, 0, "value", QStringLiteral("3")));
    okAndWait(panel);
    EXPECT_EQ(raw({"HGET", tooLongName, "f"}), bulk("3"));

    EXPECT_EQ(raw({"DBSIZE"}), ":5\r\n") << "no key written under a cut name";
    EXPECT_TRUE(openAlerts().isEmpty());
}

// A value shown in the quoted form and typed into before or after its quotes: the typed
// text is added to the value's bytes, never the escapes saved in their place; a value
// left as shown keeps its bytes, and plain text typed is saved as typed.
TEST_F(KeySheetsTest, TextTypedNextToAQuotedValueIsAddedToItsBytes)
{
    const auto typeAt = [](Qt::Key where, const char *text) {
        return [where, text](QLineEdit *field) {
            QTest::keyClick(field, where);
            QTest::keyClicks(field, QString::fromLatin1(text));
        };
    };
    const auto deleteLast = [](QLineEdit *field) {
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClick(field, Qt::Key_Backspace);
    };
    const auto replaceWith = [](const char *text) {
        return [text](QLineEdit *field) {
            field->selectAll();
            QTest::keyClicks(field, QString::fromLatin1(text));
        };
    };
    const struct
    {
        const char *name;
        int type;
        QByteArray value;
        std::function<void(QLineEdit *)> edit;
        QByteArray saved;
    } cases[] = {
        {"a line break, ! at the end", DerazKeyTypeHash, "line1\nline2", typeAt(Qt::Key_End, "!"),
         "line1\nline2!"},
        {"10,000 bytes 0xFF, Z at the end", DerazKeyTypeString, QByteArray(10000, '\xff'),
         typeAt(Qt::Key_End, "Z"), QByteArray(10000, '\xff') + 'Z'},
        {"a tab, > at the start", DerazKeyTypeHash, "a\tb", typeAt(Qt::Key_Home, ">"), ">a\tb"},
        {"CR LF, more at the end", DerazKeyTypeString, "line\r\n", typeAt(Qt::Key_End, " more"),
         "line\r\n more"},
        {"a quoted text, left as shown", DerazKeyTypeHash, "\"abc\"", [](QLineEdit *) {}, "\"abc\""},
        {"a quoted text, ! at the end", DerazKeyTypeHash, "\"abc\"", typeAt(Qt::Key_End, "!"), "\"abc\"!"},
        {"plain text typed with quotes and escapes", DerazKeyTypeHash, "old",
         replaceWith(R"({"a":"x\ny"} or say "hi")"), R"({"a":"x\ny"} or say "hi")"},
        // A value shown as plain text, edited at an end so that it ends in a quoted part:
        // still plain text, its escapes their own characters.
        {"plain JSON, its last character deleted", DerazKeyTypeHash, R"({"a":"x\ny"})", deleteLast,
         R"({"a":"x\ny")"},
        {"plain text, a closing quote typed at its end", DerazKeyTypeString, R"(say "a\tb)",
         typeAt(Qt::Key_End, "\""), R"(say "a\tb")"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        raw({"DEL", "k"});
        if (c.type == DerazKeyTypeString)
            raw({"SET", "k", c.value});
        else
            raw({"HSET", "k", "f", c.value});
        auto *panel = openUpdate("k");
        DerazKeyEditorViewController *editor = panel->currentViewController();
        const std::optional<QString> started = editCellWith(editor, 0, "value", c.edit);
        ASSERT_TRUE(started);
        EXPECT_EQ(Kestrune::bytesFromCellText(*started), std::optional(c.value))
            << "the cell showed the value";
        okAndWait(panel);
        ASSERT_FALSE(ended.isEmpty());
        EXPECT_EQ(ended.last(), 1) << "saved";
        EXPECT_EQ(raw(c.type == DerazKeyTypeString ? DerazArgv{"GET", "k"} : DerazArgv{"HGET", "k", "f"}),
                  bulk(c.saved));
        EXPECT_TRUE(openAlerts().isEmpty());
        closeAlerts();
    }

    // The same in the key field of the update sheet: a key shown as plain text with its
    // last character deleted is renamed to what was typed.
    raw({"DEL", "k"});
    raw({"HSET", R"({"a":"x\ny"})", "f", "v"});
    auto *panel = openUpdate(R"({"a":"x\ny"})");
    QLineEdit *keyField = panel->currentViewController()->keyTextField();
    ASSERT_EQ(keyField->text(), QStringLiteral(R"({"a":"x\ny"})"));
    keyField->end(false);
    QTest::keyClick(keyField, Qt::Key_Backspace);
    okAndWait(panel);
    EXPECT_EQ(raw({"HGET", R"({"a":"x\ny")", "f"}), bulk("v"));
    closeAlerts();
}

// An edit that breaks a value's quoted form (a character typed inside an escape or
// between the backslash and its letter, the closing quote deleted) is refused where the
// edit ends: the cell's editor stays open with what was typed, a message says what does
// not read and how bytes are written, and OK sends nothing, so the escapes are never saved
// as the value. Once the text reads again it is saved as the user meant.
TEST_F(KeySheetsTest, AnEditThatBreaksAQuotedValueIsRefusedAndNothingIsSent)
{
    const auto keys = [](std::initializer_list<Qt::Key> moves, const char *typed) {
        return [moves = QList<Qt::Key>(moves), typed](QLineEdit *field) {
            for (const Qt::Key key : moves)
                QTest::keyClick(field, key);
            QTest::keyClicks(field, QString::fromLatin1(typed));
        };
    };
    const QByteArray ff(10000, '\xff');
    const struct
    {
        const char *name;
        DerazArgv fill;
        const char *column;
        DerazArgv read;
        std::function<void(QLineEdit *)> breakIt;
        const char *names;
        std::function<void(QLineEdit *)> mend;
        QByteArrayList saved;
    } cases[] = {
        {"a hash value, its closing quote deleted",
         {"HSET", "k", "f", "line1\nline2"},
         "value",
         {"HVALS", "k"},
         keys({Qt::Key_End, Qt::Key_Backspace}, ""),
         "never closed",
         keys({}, "!\""),
         {"line1\nline2!"}},
        {"10,000 bytes 0xFF, a character typed inside the first escape",
         {"SET", "k", ff},
         "value",
         {"GET", "k"},
         keys({Qt::Key_Home, Qt::Key_Right, Qt::Key_Right}, "M"),
         R"("\M" at character 2)",
         keys({Qt::Key_Backspace, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right}, "M"),
         {QByteArray(1, '\xff') + 'M' + QByteArray(9999, '\xff')}},
        {"a list element, a character between the backslash and its letter",
         {"RPUSH", "k", "a\tb"},
         "value",
         {"LRANGE", "k", "0", "-1"},
         keys({Qt::Key_Home, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right}, "M"),
         R"("\M" at character 3)",
         keys({Qt::Key_Backspace, Qt::Key_Right}, "M"),
         {"a\tMb"}},
        {"a set member",
         {"SADD", "k", "x\ty"},
         "value",
         {"SMEMBERS", "k"},
         keys({Qt::Key_Home, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right}, "q"),
         R"("\q" at character 3)",
         keys({Qt::Key_Backspace}, ""),
         {"x\ty"}},
        {"a sorted-set member",
         {"ZADD", "k", "1", "x\ny"},
         "value",
         {"ZRANGE", "k", "0", "-1"},
         keys({Qt::Key_End, Qt::Key_Backspace}, ""),
         "never closed",
         keys({}, "\""),
         {"x\ny"}},
        {"a hash field",
         {"HSET", "k", "f\r", "v"},
         "key",
         {"HKEYS", "k"},
         keys({Qt::Key_End, Qt::Key_Backspace}, ""),
         "never closed",
         keys({}, "2\""),
         {"f\r2"}},
        {"a hash value that is a quoted text holding an escape, its opening quote deleted",
         {"HSET", "k", "f", R"("a\tb")"},
         "value",
         {"HVALS", "k"},
         keys({Qt::Key_Home, Qt::Key_Delete}, ""),
         "closes nothing",
         keys({Qt::Key_Home}, "\""),
         {R"("a\tb")"}},
        {"a list element, a quote typed inside",
         {"RPUSH", "k", "line1\nline2"},
         "value",
         {"LRANGE", "k", "0", "-1"},
         keys({Qt::Key_Home, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right,
               Qt::Key_Right, Qt::Key_Right, Qt::Key_Right},
              "\""),
         "closes nothing",
         keys({Qt::Key_Backspace}, "-"),
         {"line1\n-line2"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ended.clear();
        raw({"DEL", "k"});
        raw(c.fill);
        const QByteArray before = raw(c.read);
        auto *panel = openUpdate("k");
        DerazKeyEditorViewController *editor = panel->currentViewController();
        QTableView *table = editor->tableView();
        const QModelIndex index = editor->dataDelegate()->index(0, column(editor, c.column));
        const QString shown = index.data(Qt::EditRole).toString();
        table->setCurrentIndex(index);
        table->edit(index);
        const QPointer<QLineEdit> field = qobject_cast<QLineEdit *>(table->indexWidget(index));
        ASSERT_TRUE(field);
        c.breakIt(field);
        const QString broken = field->text();
        ASSERT_NE(broken, shown);

        // Return, Tab and OK each meet the refusal; the editor keeps what was typed.
        const qint64 changes = serverChanges();
        const auto refused = [&](const char *how) {
            SCOPED_TRACE(how);
            const QString message = takeAlert();
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.names))) << qPrintable(message);
            for (const char *way : {R"(\xNN)", R"(\\)", R"(\")"})
                EXPECT_TRUE(message.contains(QLatin1String(way))) << qPrintable(message);
            EXPECT_EQ(index.data(Qt::EditRole).toString(), shown) << "the row keeps its value";
            EXPECT_EQ(table->indexWidget(index), field.data()) << "the editor is still open";
            if (!field)
                return false;
            EXPECT_EQ(field->text(), broken);
            EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == field.data(); }))
                << "the keyboard is back in the editor";
            return true;
        };
        QTest::keyClick(field, Qt::Key_Return);
        if (refused("Return")) {
            QTest::keyClick(field, Qt::Key_Tab);
            refused("Tab");
        }
        panel->okButton()->click();
        const bool stillOpen = refused("OK");
        EXPECT_TRUE(panel->isSheetRunning());
        EXPECT_TRUE(ended.isEmpty());
        EXPECT_EQ(serverChanges(), changes) << "nothing was written";
        EXPECT_EQ(raw(c.read), before);
        if (!stillOpen) {
            closeAlerts();
            continue;
        }

        // Mended, the edit is stored and saved as meant.
        c.mend(field);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(waitFor([&] { return !table->indexWidget(index); }));
        EXPECT_TRUE(openAlerts().isEmpty()) << qPrintable(openAlerts().value(0)->informativeText());
        okAndWait(panel);
        EXPECT_EQ(ended, QList<qint64>{1});
        const QByteArray after = raw(c.read);
        EXPECT_EQ(after.startsWith('$') ? QByteArrayList{after.mid(after.indexOf('\n') + 1).chopped(2)}
                                        : arrayItems(after),
                  c.saved);
        closeAlerts();
    }

    // The key field is read when the sheet saves: a key whose quoted form no longer reads
    // is refused there, and nothing is written.
    raw({"HSET", "a\tb", "f", "v"});
    auto *panel = openUpdate("a\tb");
    QLineEdit *keyField = panel->currentViewController()->keyTextField();
    ASSERT_EQ(keyField->text(), QStringLiteral(R"("a\tb")"));
    keyField->setText(QStringLiteral(R"("a\Mtb")"));
    const qint64 changes = serverChanges();
    panel->okButton()->click();
    const QString message = takeAlert();
    EXPECT_TRUE(message.contains(QStringLiteral("The key"))) << qPrintable(message);
    EXPECT_TRUE(message.contains(QStringLiteral(R"("\M" at character 3)"))) << qPrintable(message);
    EXPECT_TRUE(panel->isSheetRunning());
    EXPECT_EQ(keyField->text(), QStringLiteral(R"("a\Mtb")"));
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == keyField; }))
        << "the keyboard is back in the key field";
    EXPECT_EQ(serverChanges(), changes);
    EXPECT_EQ(raw({"DBSIZE"}), ":2\r\n");
}

// A sheet cancelled while a refused cell's editor holds the keyboard ends with no
// message: the edit goes with the sheet, and nothing is told over a sheet no longer shown.
TEST_F(KeySheetsTest, ASheetCancelledWithARefusedCellEndsWithoutAMessage)
{
    raw({"HSET", "k", "f", "line1\nline2"});
    auto *panel = openUpdate("k");
    DerazKeyEditorViewController *editor = panel->currentViewController();
    QTableView *table = editor->tableView();
    const QModelIndex index = editor->dataDelegate()->index(0, column(editor, "value"));
    table->setCurrentIndex(index);
    table->edit(index);
    const QPointer<QLineEdit> field = qobject_cast<QLineEdit *>(table->indexWidget(index));
    ASSERT_TRUE(field);
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(takeAlert().contains("never closed"));
    field->setFocus();
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == field.data(); }));

    const qint64 changes = serverChanges();
    panel->cancelButton()->click();
    EXPECT_EQ(ended, QList<qint64>{0});
    EXPECT_TRUE(TestSupport::waitForPostedEvents());
    EXPECT_TRUE(openAlerts().isEmpty()) << qPrintable(openAlerts().value(0)->informativeText());
    EXPECT_EQ(serverChanges(), changes);
}

// A press of the left button on the widget (at its middle unless a point is given),
// delivered as the window system delivers it: through the widget's window, so that it
// gives the keyboard as focus policies say and a modal message keeps it from the sheet.
void pressAsAUser(QWidget *target, std::optional<QPoint> at = std::nullopt)
{
    const QPoint point = target->mapTo(target->window(), at.value_or(target->rect().center()));
    QTest::mousePress(target->window()->windowHandle(), Qt::LeftButton, {}, point);
}

void releaseAsAUser(QWidget *target, std::optional<QPoint> at = std::nullopt)
{
    const QPoint point = target->mapTo(target->window(), at.value_or(target->rect().center()));
    QTest::mouseRelease(target->window()->windowHandle(), Qt::LeftButton, {}, point);
}

// A press and a release, with what the press set off delivered in between, as it is
// while a user holds the button.
void clickAsAUser(QWidget *target, std::optional<QPoint> at = std::nullopt)
{
    pressAsAUser(target, at);
    EXPECT_TRUE(TestSupport::waitForPostedEvents());
    releaseAsAUser(target, at);
    EXPECT_TRUE(TestSupport::waitForPostedEvents());
}

// Whatever made the refused editor lose the keyboard, its message says what does not
// read, the sheet stays open and the editor keeps the text and gets the keyboard back.
void expectRefused(const BrokenCell &cell, const QString &message)
{
    EXPECT_TRUE(message.contains(QStringLiteral(R"("\M" at character 3)"))) << qPrintable(message);
    EXPECT_TRUE(cell.panel->isSheetRunning());
    ASSERT_EQ(cell.table->indexWidget(cell.edited), cell.field.data()) << "the editor is still open";
    EXPECT_EQ(cell.field->text(), kBroken);
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == cell.field.data(); }))
        << "the keyboard is back in the editor";
}

// A refused cell's editor that loses the keyboard to a click anywhere else in the sheet
// (OK, another cell, the key field, Cancel pressed but released off it) meets the refusal
// again and keeps what was typed, the sheet stays open, and the keyboard goes back to that
// editor, a click on another cell (which made that one current) included.
TEST_F(KeySheetsTest, ARefusedCellClickedAwayFromIsRefusedAgainAndGetsTheKeyboardBack)
{
    for (const SheetKind kind : {SheetKind::Update, SheetKind::Add}) {
        SCOPED_TRACE(sheetName(kind));
        ended.clear();
        BrokenCell cell;
        openWithBrokenCell(kind, cell);
        if (HasFatalFailure())
            return;
        const int other =
            column(cell.editor, cell.edited.column() == column(cell.editor, "key") ? "value" : "key");
        const QModelIndex otherCell = cell.editor->dataDelegate()->index(cell.edited.row(), other);
        const QList<std::pair<const char *, std::function<void()>>> elsewhere = {
            {"OK", [&] { clickAsAUser(cell.panel->okButton()); }},
            {"another cell",
             [&] { clickAsAUser(cell.table->viewport(), cell.table->visualRect(otherCell).center()); }},
            {"the key field", [&] { clickAsAUser(cell.editor->keyTextField()); }},
            {"OK again", [&] { clickAsAUser(cell.panel->okButton()); }},
            // Held, Cancel keeps the refusal from showing; pressed off it, it shows.
            {"Cancel pressed and released off it",
             [&] {
                 QAbstractButton *cancel = cell.panel->cancelButton();
                 pressAsAUser(cancel);
                 EXPECT_TRUE(TestSupport::waitForPostedEvents());
                 EXPECT_TRUE(openAlerts().isEmpty());
                 const QPoint off = cancel->mapTo(cell.panel, QPoint(-cancel->width(), cancel->height() / 2));
                 QTest::mouseMove(cell.panel->windowHandle(), off);
                 QTest::mouseRelease(cell.panel->windowHandle(), Qt::LeftButton, {}, off);
             }},
        };
        for (const auto &[where, click] : elsewhere) {
            SCOPED_TRACE(where);
            click();
            expectRefused(cell, takeAlert());
            if (HasFatalFailure())
                return;
        }
        EXPECT_TRUE(ended.isEmpty());
        EXPECT_EQ(serverChanges(), cell.changes);
        EXPECT_EQ(commandsRun(), QStringList()) << "nothing was sent";
        cell.panel->cancel();
    }
}

// Cancel clicked with the mouse and Escape end a sheet as Cancel whatever its cell holds:
// after OK was refused for a cell's text that does not read, the sheet ends with nothing
// saved and no message, though the press on Cancel takes the keyboard from the refused
// editor before its release. The update sheet and the add sheet.
TEST_F(KeySheetsTest, CancelAndEscapeEndASheetWhateverItsRefusedCellHolds)
{
    enum class End { CancelClicked, Escape };
    for (const SheetKind kind : {SheetKind::Update, SheetKind::Add}) {
        for (const End end : {End::CancelClicked, End::Escape}) {
            SCOPED_TRACE(sheetName(kind));
            SCOPED_TRACE(end == End::CancelClicked ? "Cancel clicked" : "Escape");
            ended.clear();
            server().flushAll();
            raw({"HSET", "k", "f", "v"});
            const QByteArray before = raw({"DUMP", "k"});
            BrokenCell cell;
            openWithBrokenCell(kind, cell);
            if (HasFatalFailure())
                return;
            clickAsAUser(cell.panel->okButton());
            expectRefused(cell, takeAlert());
            if (HasFatalFailure())
                return;

            DerazKeyPanel *panel = cell.panel;
            if (end == End::CancelClicked) {
                pressAsAUser(panel->cancelButton());
                EXPECT_EQ(QApplication::focusWidget(), panel->cancelButton())
                    << "the press took the keyboard from the refused editor";
                EXPECT_TRUE(TestSupport::waitForPostedEvents());
                EXPECT_TRUE(openAlerts().isEmpty()) << "nothing shows while Cancel is held";
                releaseAsAUser(panel->cancelButton());
            } else {
                QTest::keyClick(panel->windowHandle(), Qt::Key_Escape);
            }
            EXPECT_TRUE(waitFor([&] { return !ended.isEmpty(); }, 2000));
            EXPECT_EQ(ended, QList<qint64>{0});
            EXPECT_FALSE(panel->isVisible());
            EXPECT_TRUE(TestSupport::waitForPostedEvents());
            EXPECT_TRUE(openAlerts().isEmpty()) << qPrintable(openAlerts().value(0)->informativeText());
            EXPECT_EQ(serverChanges(), cell.changes);
            EXPECT_EQ(commandsRun(), QStringList()) << "nothing was sent";
            EXPECT_EQ(raw({"DUMP", "k"}), before);
            EXPECT_EQ(raw({"DBSIZE"}), ":1\r\n");
            closeAlerts();
            if (panel->isSheetRunning())
                panel->cancel();
        }
    }
}

// Return in a cell's editor stores what was typed and ends the edit only: the sheet's
// default button never saves the value from before the edit.
TEST_F(KeySheetsTest, ReturnInACellStoresTheEditAndLeavesTheSheetOpen)
{
    raw({"HSET", "h", "f", "old"});
    auto *panel = openUpdate("h");
    DerazKeyEditorViewController *editor = panel->currentViewController();
    const qsizetype before = ended.size();
    EXPECT_EQ(editCell(editor, 0, "value", QStringLiteral("new")), QStringLiteral("old"));
    EXPECT_EQ(cell(editor, 0, "value"), "new");
    EXPECT_TRUE(panel->isSheetRunning());
    EXPECT_EQ(ended.size(), before);
    EXPECT_EQ(raw({"HGET", "h", "f"}), bulk("old")) << "nothing saved yet";
    okAndWait(panel);
    EXPECT_EQ(raw({"HGET", "h", "f"}), bulk("new"));
}

TEST_F(KeySheetsTest, EscapeEndsAKeySheetAsCancelWhereverTheFocusIs)
{
    raw({"HSET", "h", "f", "v"});
    const QByteArray before = raw({"DUMP", "h"});
    // Escape pressed in each kind of control of the sheet: its fields, its table, its
    // buttons.
    auto *probe = openUpdate("h");
    ASSERT_TRUE(probe);
    QStringList kinds;
    for (QWidget *w : probe->findChildren<QWidget *>())
        if (w->isVisible() && w->focusPolicy() != Qt::NoFocus &&
            !kinds.contains(w->metaObject()->className()))
            kinds.append(w->metaObject()->className());
    probe->cancelButton()->click();
    ASSERT_FALSE(kinds.isEmpty());
    for (const QString &kind : kinds) {
        ended.clear();
        auto *panel = openUpdate("h");
        QWidget *target = nullptr;
        for (QWidget *w : panel->findChildren<QWidget *>())
            if (!target && w->isVisible() && w->focusPolicy() != Qt::NoFocus &&
                kind == QLatin1String(w->metaObject()->className()))
                target = w;
        ASSERT_TRUE(target) << qPrintable(kind);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_TRUE(waitFor([&] { return ended == QList<qint64>{0}; }, 2000))
            << "Escape in a " << qPrintable(kind) << " ends the sheet as Cancel";
        EXPECT_FALSE(panel->isVisible()) << qPrintable(kind);
        if (panel->isVisible())
            panel->cancelButton()->click();
    }
    EXPECT_EQ(raw({"DUMP", "h"}), before);
}

} // namespace
