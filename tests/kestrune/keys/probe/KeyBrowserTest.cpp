#include "ProbeTestHelpers.h"

#include <kestrune/AppNotifications.h>
#include <kestrune/data/records/CellText.h>
#include <kestrune/data/records/DerazUnit.h>
#include <kestrune/exchange/KeyBrowserExchange.h>
#include <kestrune/keys/probe/DerazKeysBrowseViewController.h>
#include <kestrune/keys/sheets/DerazKVDataDelegate.h>
#include <kestrune/keys/sheets/DerazKeyEditorViewController.h>
#include <kestrune/keys/sheets/DerazUpdatePanel.h>

#include <pavisade/forms/FormControls.h>
#include <pavisade/forms/XXXSpinningProgressIndicator.h>
#include <pavisade/panels/XXXProgressIndicatorPanel.h>

#include <corbelan/services/FilePanel.h>
#include <corbelan/services/XXXPageManager.h>

#include <bastwick/platform/DispatchQueue.h>
#include <bastwick/platform/NotificationCenter.h>
#include <bastwick/platform/SerialQueue.h>

#include "support/AwkwardKeys.h"
#include "support/Contrast.h"
#include "support/QueueHold.h"
#include "support/TempDir.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QTableView>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

using namespace ProbeTest;

namespace {

// Answers every open and save panel with the path it holds.
class FixedPathPanel : public Corbelan::FilePanel
{
public:
    std::optional<QStringList> runOpenPanel(const Corbelan::OpenPanelOptions &) override
    {
        return QStringList{path};
    }
    std::optional<QString> runSavePanel(const Corbelan::SavePanelOptions &) override { return path; }
    QString path;
};

// Bytes that clients sent to the server on the port and that it has not read yet: with
// the server paused, a request of the application is on its way.
qint64 unreadAtServer(int port)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    qint64 unread = 0;
    table.readLine(); // the column titles
    while (!table.atEnd()) {
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        if (fields.size() < 5 || fields.at(1).split(':').value(1).toInt(nullptr, 16) != port)
            continue;
        unread += fields.at(4).split(':').value(1).toLongLong(nullptr, 16);
    }
    return unread;
}

// Lets a paused server go on when the test ends, also after a failed assertion.
struct ResumeServer
{
    ~ResumeServer() { server().resume(); }
};

class KeyBrowserTest : public ProbeFixture
{
protected:
    void SetUp() override
    {
        ProbeFixture::SetUp();
        browser = std::make_unique<DerazKeysBrowseViewController>();
        browser->view();
        browser->resize(1000, 600);
        browser->show();
        tester = std::make_unique<QAbstractItemModelTester>(
            browser->dataDelegate(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override
    {
        tester.reset();
        browser.reset();
        ProbeFixture::TearDown();
    }

    // Waits until the table shows the label's page.
    bool showsPage(const QString &pages, qsizetype rows)
    {
        return waitFor([&] {
            return label(browser.get(), "pages") == pages && browser->dataDelegate()->itemCount() == rows;
        });
    }

    // Imports a command file of the text into the current database through the browser's
    // exchange; true once it has ended and its outcome is in the message line.
    bool importInto(const QString &path, const QByteArray &text)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
            return false;
        file.close();
        QObject context;
        bool ended = false;
        QObject::connect(browser->exchange(), &KeyBrowserExchange::importEnded, &context,
                         [&] { ended = true; });
        browser->exchange()->importDataFromFile(path);
        return waitFor([&] {
            return ended && browser->exchangeMessageLabel() && browser->exchangeMessageLabel()->isVisible();
        });
    }

    void click(qint64 tag)
    {
        QAbstractButton *button = toolButton(browser.get(), tag);
        ASSERT_TRUE(button) << "no button with tag " << tag;
        button->click();
    }

    std::unique_ptr<DerazKeysBrowseViewController> browser;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(KeyBrowserTest, ToolbarButtonsTellWhatTheyDoInTheShippedTexts)
{
    const struct
    {
        qint64 tag;
        QString tip;
    } cases[] = {{1, "Add a key"},
                 {2, "Remove the selected keys"},
                 {4, "Add sample keys"},
                 {5, "Import commands from a file"},
                 {6, "Export the keys to a file"},
                 {7, "Remove all keys"},
                 {8, "Reload"},
                 {9, "First page"},
                 {10, "Previous page"},
                 {11, "Next page"},
                 {12, "Last page"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tag);
        QAbstractButton *button = toolButton(browser.get(), c.tag);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->toolTip(), c.tip);
    }
}

TEST_F(KeyBrowserTest, PagesThroughTwoHundredFiftyKeysAHundredAtATime)
{
    fillKeys("key:", 250);
    // Nothing is connected yet: no pages, and paging does nothing.
    EXPECT_EQ(label(browser.get(), "pages"), "0/0");
    click(11);
    EXPECT_EQ(browser->dataDelegate()->itemCount(), 0);

    const auto db = connect();
    ASSERT_TRUE(db);
    const QByteArrayList all = db->keys().toList();
    ASSERT_EQ(all.size(), 250);

    ASSERT_TRUE(showsPage("1/3", 100));
    EXPECT_EQ(shownKeys(browser.get()), all.mid(0, 100));

    click(11);
    ASSERT_TRUE(showsPage("2/3", 100));
    EXPECT_EQ(shownKeys(browser.get()), all.mid(100, 100));

    click(12);
    ASSERT_TRUE(showsPage("3/3", 50));
    EXPECT_EQ(shownKeys(browser.get()), all.mid(200));
    click(11); // already on the last page
    ASSERT_TRUE(settled());
    EXPECT_EQ(label(browser.get(), "pages"), "3/3");

    click(10);
    ASSERT_TRUE(showsPage("2/3", 100));
    click(9);
    ASSERT_TRUE(showsPage("1/3", 100));
    EXPECT_EQ(shownKeys(browser.get()), all.mid(0, 100));

    // Rows carry the record: the value, type, size and time to live columns.
    const QAbstractItemModel *model = browser->dataDelegate();
    EXPECT_EQ(model->index(0, 1).data().toString(), "v");
    EXPECT_EQ(model->index(0, 2).data().toString(), "String");
    EXPECT_EQ(model->index(0, 4).data().toLongLong(), -1);

    // A page size of 0 or below gives pages of 20.
    AppPreference::sharedPreference()->setPageSize(0);
    state()->dataStoreConnectCompletion();
    ASSERT_TRUE(showsPage("1/13", 20));
}

TEST_F(KeyBrowserTest, AnotherDatabaseStartsAtItsOwnFirstPage)
{
    fillKeys("big:", 250);
    fillKeys("small:", 30, 1);
    const auto db0 = connect(0);
    ASSERT_TRUE(showsPage("1/3", 100));
    click(12);
    ASSERT_TRUE(showsPage("3/3", 50));

    // The key tree selects DB1: the third page of DB0 means nothing there.
    select(1);
    state()->dataStoreDerazDBChanged(nodeURL(1));
    ASSERT_TRUE(showsPage("1/1", 30));
    const auto db1 = SimpleDBStateManager::sharedInstance().currentDatabase();
    EXPECT_EQ(shownKeys(browser.get()), db1->keys().toList());

    select(0);
    state()->dataStoreDerazDBChanged(nodeURL(0));
    ASSERT_TRUE(showsPage("1/3", 100));
    EXPECT_EQ(shownKeys(browser.get()), db0->keys().toList().mid(0, 100));
}

// The range asked of the data layer stays inside the key source, whatever geometry the
// page manager holds.
TEST_F(KeyBrowserTest, PageRangeNeverReachesPastTheKeys)
{
    struct Case
    {
        const char *what;
        qint64 geometryRows; // -1: no page manager
        qint64 page;
        qsizetype keys;
        qint64 from, length;
    } cases[] = {
        {"no geometry", -1, 0, 250, 0, 0},
        {"first page", 250, 0, 250, 0, 100},
        {"last page", 250, 2, 250, 200, 50},
        {"last page of a longer list", 250, 2, 30, 30, 0},
        {"middle page cut by a shorter list", 250, 1, 150, 100, 50},
        {"no pages: the whole list", 0, 0, 40, 0, 40},
    };
    for (const Case &c : cases) {
        XXXPageManager manager(browser.get());
        if (c.geometryRows >= 0) {
            manager.setPageSize(100);
            manager.setTotalRowNum(c.geometryRows);
            manager.computeNumberOfPages();
            manager.setCurrentPageIndex(c.page);
            browser->setPageManager(&manager);
        } else {
            browser->setPageManager(nullptr);
        }
        const Bastwick::IndexSet range = browser->currentPageIndexes(c.keys);
        EXPECT_EQ(range.count(), c.length) << c.what;
        if (c.length > 0) {
            EXPECT_EQ(range.firstIndex(), c.from) << c.what;
        }
        browser->setPageManager(nullptr);
    }
}

// A server that stopped answering costs one reply time limit: looking at another tab and
// back does not queue a second read of the same page behind the first, and the first
// read's failure shows as soon as it comes.
TEST_F(KeyBrowserTest, AStalledPageReadIsNotQueuedAgainAndItsFailureShows)
{
    fillKeys("key:", 5);
    const auto db = connect();
    ASSERT_TRUE(showsPage("1/1", 5));
    const auto connection = db->derazConnection();
    ASSERT_TRUE(connection);
    // Reads give up after one second instead of one minute, also on a new connect.
    connection->setReplyTimeLimitMs(1000);
    connection->queue()->sync([&] { connection->deraz()->setReplyTimeLimitMs(1000); });

    ResumeServer resume;
    server().pause();
    click(8);
    ASSERT_TRUE(browser->progressIndicator()->isVisible());
    // A marker behind the first read: it comes round right after that read's outcome.
    auto firstReadDone = std::make_shared<std::atomic_bool>(false);
    connection->queue()->async(
        [firstReadDone] { Bastwick::mainQueue()->async([firstReadDone] { *firstReadDone = true; }); });
    // The Query tab, then Browse again.
    browser->dataProbeTabIndexChanged(state().get(), nodeURL(0), 1);
    browser->dataProbeTabIndexChanged(state().get(), nodeURL(0), 0);

    ASSERT_TRUE(waitFor([&] { return firstReadDone->load(); }, 30000));
    ASSERT_EQ(openAlerts().size(), 1) << "the first read's failure is not dropped";
    EXPECT_TRUE(openAlerts().first()->informativeText().contains("time limit of 1 s"))
        << qPrintable(openAlerts().first()->informativeText());
    EXPECT_FALSE(browser->progressIndicator()->isVisible());

    // Nothing else was waiting behind it.
    ASSERT_TRUE(TestSupport::waitForQueue(*connection->queue(), 30000));
    EXPECT_EQ(openAlerts().size(), 1);
    EXPECT_FALSE(browser->progressIndicator()->isVisible());
    closeAlerts();
}

// Paging on while a page is being read: the answer of the older read, which comes while
// the newer one is still on its way, is never shown; the newer page is.
TEST_F(KeyBrowserTest, APageAnswerThatComesAfterANewerReadStartedIsNotShown)
{
    fillKeys("key:", 250);
    const auto db = connect();
    ASSERT_TRUE(showsPage("1/3", 100));
    const QByteArrayList all = db->keys().toList();
    const QSet<QByteArray> secondPage(all.begin() + 100, all.begin() + 200);

    // Every state the table passes through.
    bool secondPageShown = false;
    const auto look = [&] {
        for (const QByteArray &key : shownKeys(browser.get()))
            secondPageShown = secondPageShown || secondPage.contains(key);
    };
    QAbstractItemModel *model = browser->dataDelegate();
    QObject::connect(model, &QAbstractItemModel::modelReset, browser.get(), look);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, browser.get(), look);
    QObject::connect(model, &QAbstractItemModel::dataChanged, browser.get(), look);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, browser.get(), look);

    // Both clicks come before any answer can: the second page's answer comes after the
    // third page's read started.
    click(11);
    click(11);
    ASSERT_TRUE(showsPage("3/3", 50));
    ASSERT_TRUE(TestSupport::waitForQueue(*db->derazConnection()->queue()));
    EXPECT_FALSE(secondPageShown) << "the second page's late answer was shown";
    EXPECT_EQ(shownKeys(browser.get()), all.mid(200));
    EXPECT_FALSE(browser->progressIndicator()->isVisible());
    EXPECT_TRUE(openAlerts().isEmpty());
}

// Closing the connection is the user's doing: no error, an empty table and no pages,
// whether or not a page was being read at that moment.
TEST_F(KeyBrowserTest, ClosingTheConnectionShowsNoErrorAndNoPages)
{
    for (const bool readUnderWay : {false, true}) {
        SCOPED_TRACE(readUnderWay ? "a page read under way" : "no read under way");
        fillKeys("key:", 5);
        const auto db = connect();
        ASSERT_TRUE(showsPage("1/1", 5));
        const auto connection = db->derazConnection();
        ResumeServer resume;
        if (readUnderWay) {
            server().pause();
            click(8);
            ASSERT_TRUE(browser->progressIndicator()->isVisible());
            ASSERT_TRUE(waitFor([] { return unreadAtServer(server().port()) > 0; }))
                << "the page read reached the server";
        }
        // What the key tree does when the user closes the connection of the current
        // database.
        DataStoreBO::sharedInstance().closeDataStoreByConnIDs({m_profile->connID()});
        state()->setCurrentNodeURL(QString());
        state()->dataStoreDerazDBChanged(QString());
        ASSERT_TRUE(TestSupport::waitForQueue(*connection->queue()));
        EXPECT_TRUE(waitFor([&] { return label(browser.get(), "pages") == "0/0"; }));
        ASSERT_TRUE(TestSupport::waitForMainQueue());
        EXPECT_TRUE(openAlerts().isEmpty())
            << qPrintable(openAlerts().isEmpty() ? QString() : openAlerts().first()->informativeText());
        EXPECT_EQ(browser->dataDelegate()->itemCount(), 0);
        EXPECT_EQ(label(browser.get(), "pages"), "0/0");
        EXPECT_FALSE(browser->progressIndicator()->isVisible());
        closeAlerts();
        m_profile.reset();
    }
}

// Every column shows its whole title and the whole values of the page, and all of them
// lie inside the screen, down to the width the browser has in the default window.
TEST_F(KeyBrowserTest, EveryColumnFitsItsTitleAndValuesInsideTheScreen)
{
    server().command({"SET", "big", QByteArray(5 * 1024 * 1024, 'x')});
    server().command({"SET", "later", "v", "EX", "31536000"});
    server().command({"ZADD", "scores", "1", "m"});
    connect();
    ASSERT_TRUE(showsPage("1/1", 3));
    QTableView *table = browser->tableView();
    QHeaderView *header = table->horizontalHeader();
    const auto *cells = static_cast<const QAbstractItemView *>(table);
    for (const int width : {600, 700, 1000}) {
        SCOPED_TRACE(width);
        browser->resize(width, 600);
        ASSERT_TRUE(TestSupport::waitForPostedEvents());
        int right = 0;
        for (int column = 0; column < header->count(); ++column) {
            const QString title = browser->dataDelegate()->headerData(column, Qt::Horizontal).toString();
            EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << qPrintable(title);
            if (column >= 2) { // the key and the value are cut to their columns by design
                EXPECT_GE(header->sectionSize(column), cells->sizeHintForColumn(column)) << qPrintable(title);
            }
            right = qMax(right, header->sectionViewportPosition(column) + header->sectionSize(column));
        }
        EXPECT_LE(right, table->viewport()->width()) << "the last column ends inside the table";
    }
}

// A key's name is drawn in its type's colour, which reads on the table's dark rows by
// the usual rule for text: a contrast of 4.5:1 at least.
TEST_F(KeyBrowserTest, EveryTypesKeyNamesReadOnTheTablesRows)
{
    server().command({"SET", "string", "v"});
    server().command({"HSET", "hash", "f", "v"});
    server().command({"RPUSH", "list", "a"});
    server().command({"SADD", "kite", "a"});
    server().command({"ZADD", "zset", "1", "m"});
    connect();
    ASSERT_TRUE(showsPage("1/1", 5));
    const QPalette palette = browser->tableView()->palette();
    const QAbstractItemModel *model = browser->dataDelegate();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString key = model->index(row, 0).data().toString();
        const QColor text = model->index(row, 0).data(Qt::ForegroundRole).value<QColor>();
        ASSERT_TRUE(text.isValid()) << qPrintable(key);
        const double ratio = TestSupport::contrastRatio(text, palette.color(QPalette::Base));
        EXPECT_GE(ratio, 4.5) << qPrintable(key) << " " << qPrintable(text.name()) << ": " << ratio << ":1";
    }
}

// What an import or export did is read whole: a long message wraps instead of losing its
// middle, and it sits inside the screen between the table and the toolbar.
TEST_F(KeyBrowserTest, AnExchangeMessageIsShownWholeAtTheDefaultWidth)
{
    const QString message =
        QStringLiteral("a-rather-long-file-name-of-commands.txt holds no commands: nothing "
                       "was imported");
    const auto db = connect();
    ASSERT_TRUE(settled());
    for (const int width : {700, 400}) {
        SCOPED_TRACE(width);
        browser->resize(width, 600);
        emit browser->exchange()->exchangeMessageChanged(message, db);
        ASSERT_TRUE(TestSupport::waitForPostedEvents());
        QLabel *shown = nullptr;
        for (QLabel *label : browser->findChildren<QLabel *>()) {
            if (label->isVisible() && label->text().contains(QStringLiteral("nothing")))
                shown = label;
        }
        ASSERT_TRUE(shown) << "the message is on the screen";
        EXPECT_EQ(shown->text(), message) << "the whole text, nothing cut out";
        const QRect area =
            shown->geometry().translated(shown->parentWidget()->mapTo(browser.get(), QPoint()));
        EXPECT_TRUE(browser->rect().contains(area));
        EXPECT_GE(area.width() * area.height(),
                  shown->fontMetrics().boundingRect(message).width() * shown->fontMetrics().height())
            << "the label has room for all of its text";
        EXPECT_LE(browser->tableView()->geometry().bottom(), area.top()) << "the table ends above it";
        EXPECT_LE(area.bottom(), browser->toolBarView()->mapTo(browser.get(), QPoint()).y())
            << "the toolbar starts below it";
    }
}

TEST_F(KeyBrowserTest, RemovalIsAskedOfTheKeyTreeOnlyAfterConfirmation)
{
    fillKeys("key:", 5);
    const auto db = connect();
    ASSERT_TRUE(showsPage("1/1", 5));

    QObject context;
    QList<QVariant> removed, emptied;
    auto &center = Bastwick::NotificationCenter::defaultCenter();
    center.addObserver(&context, kDerazRemoveKeyMsg, [&](const auto &n) { removed.append(n.object); });
    center.addObserver(&context, kDerazRemoveAllKeyInDBMsg, [&](const auto &n) { emptied.append(n.object); });

    // No selection: a warning, nothing asked.
    click(2);
    ASSERT_EQ(openAlerts().size(), 1);
    EXPECT_EQ(openAlerts().first()->informativeText(), "Select the keys to remove first.");
    closeAlerts();

    QTableView *table = browser->tableView();
    table->selectionModel()->select(browser->dataDelegate()->index(3, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table->selectionModel()->select(browser->dataDelegate()->index(1, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QByteArrayList expected{shownKeys(browser.get()).at(1), shownKeys(browser.get()).at(3)};

    click(2);
    ASSERT_EQ(openAlerts().size(), 1);
    EXPECT_EQ(openAlerts().first()->informativeText(),
              QStringLiteral("Remove the keys %1 from DB0 of 127.0.0.1:%2? This cannot be undone.")
                  .arg(QString::fromUtf8(expected.at(0) + ',' + expected.at(1)))
                  .arg(server().port()));
    ASSERT_TRUE(answerAlert("Cancel"));
    EXPECT_TRUE(removed.isEmpty());
    click(2);
    ASSERT_TRUE(answerAlert("Ok"));
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.first().value<QByteArrayList>(), expected);
    EXPECT_EQ(browser->dataDelegate()->itemCount(), 5) << "the browser's rows wait for the key tree";

    click(7);
    ASSERT_EQ(openAlerts().size(), 1);
    EXPECT_EQ(
        openAlerts().first()->informativeText(),
        QStringLiteral("Remove every key of DB0 of 127.0.0.1:%1 from the server?").arg(server().port()));
    ASSERT_TRUE(answerAlert("Ok"));
    ASSERT_EQ(emptied.size(), 1);
    EXPECT_EQ(emptied.first().toString(), nodeURL(0));
}

// Without the mouse, while the table has the focus: Return asks for the update sheet of
// the selected row (as a double click does), Delete asks to remove the selected keys.
TEST_F(KeyBrowserTest, ReturnAsksForTheSelectedKeysSheetAndDeleteForItsRemoval)
{
    fillKeys("key:", 3);
    ASSERT_TRUE(connect());
    ASSERT_TRUE(showsPage("1/1", 3));
    QObject context;
    QList<QByteArray> opened;
    QList<QVariant> removed;
    auto &center = Bastwick::NotificationCenter::defaultCenter();
    center.addObserver(&context, kDerazUpdateKeyMsg,
                       [&](const auto &n) { opened.append(n.object.template value<DerazUnit>().key()); });
    center.addObserver(&context, kDerazRemoveKeyMsg, [&](const auto &n) { removed.append(n.object); });
    QTableView *table = browser->tableView();
    browser->activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == browser.get(); }, 5000));
    table->setFocus();

    const QByteArrayList keys = shownKeys(browser.get());
    table->selectRow(2);
    QTest::keyClick(table, Qt::Key_Return);
    QTest::keyClick(table, Qt::Key_Enter);
    EXPECT_EQ(opened, (QList<QByteArray>{keys.at(2), keys.at(2)}));

    table->selectionModel()->select(browser->dataDelegate()->index(0, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(table, Qt::Key_Delete);
    ASSERT_EQ(openAlerts().size(), 1);
    EXPECT_EQ(openAlerts().first()->informativeText(),
              QStringLiteral("Remove the keys %1 from DB0 of 127.0.0.1:%2? This cannot be undone.")
                  .arg(QString::fromUtf8(keys.at(0) + ',' + keys.at(2)))
                  .arg(server().port()));
    ASSERT_TRUE(answerAlert("Ok"));
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.first().value<QByteArrayList>(), (QByteArrayList{keys.at(0), keys.at(2)}));
}

// A row's update sheet whose save is refused because another client changed the key
// meanwhile: the sheet shows the key as the server holds it, and so does the browser's
// row behind it, read again.
TEST_F(KeyBrowserTest, ASaveRefusedBecauseAnotherClientChangedTheKeyReadsTheRowsAgain)
{
    server().command({"RPUSH", "L", "a", "b", "c"});
    ASSERT_TRUE(connect());
    ASSERT_TRUE(showsPage("1/1", 1));
    DerazKeysBrowseViewDataDelegate *rows = browser->dataDelegate();
    const auto sizeShown = [&] { return rows->index(0, 3).data().toString(); };
    ASSERT_EQ(rows->headerData(3, Qt::Horizontal).toString(), "Size");
    ASSERT_EQ(sizeShown(), "3");

    // The row's sheet, begun on the notification as the key tree begins it.
    QMainWindow window;
    window.show();
    DerazUpdatePanel sheet;
    QObject context;
    Bastwick::NotificationCenter::defaultCenter().addObserver(
        &context, kDerazUpdateKeyMsg, [&](const auto &n) { sheet.beginWithUnit(&window, n.object); });
    QTableView *table = browser->tableView();
    const QRect cell = table->visualRect(rows->index(0, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(sheet.isSheetRunning());
    DerazKeyEditorViewController *editor = sheet.currentViewController();
    ASSERT_EQ(editor->dataDelegate()->itemCount(), 3);

    // Another client pushes a fourth element; the user changes the first one and saves.
    server().command({"RPUSH", "L", "d"});
    int valueColumn = -1;
    for (int column = 0; column < editor->dataDelegate()->columnCount(); ++column)
        if (editor->dataDelegate()->columnIdentifier(column) == u"value")
            valueColumn = column;
    ASSERT_GE(valueColumn, 0);
    editor->dataDelegate()->setData(editor->dataDelegate()->index(0, valueColumn), "A", Qt::EditRole);
    sheet.okButton()->click();
    ASSERT_TRUE(waitFor([] { return !openAlerts().isEmpty(); }, 10000));
    EXPECT_TRUE(openAlerts().first()->informativeText().contains("changed on the server"))
        << qPrintable(openAlerts().first()->informativeText());
    closeAlerts();
    EXPECT_TRUE(sheet.isSheetRunning());
    EXPECT_EQ(editor->dataDelegate()->itemCount(), 4);
    EXPECT_EQ(server().command({"LLEN", "L"}), ":4\r\n");

    EXPECT_TRUE(waitFor([&] { return rows->itemCount() == 1 && sizeShown() == "4"; }))
        << "the row still shows Size " << qPrintable(sizeShown());
    EXPECT_TRUE(rows->index(0, 1).data().toString().contains("d"))
        << qPrintable(rows->index(0, 1).data().toString());
    sheet.cancel();
}

TEST_F(KeyBrowserTest, KeysAndValuesThatAreNotPlainTextShowTheirBytesAsEscapes)
{
    // Each key holds its own name as its value.
    for (const TestSupport::AwkwardKey &key : TestSupport::awkwardKeys())
        server().command({"SET", key.bytes, key.bytes});
    const qsizetype count = TestSupport::awkwardKeys().size();
    ASSERT_TRUE(connect());
    ASSERT_TRUE(showsPage("1/1", count));

    const QByteArrayList rows = shownKeys(browser.get());
    DerazKeysBrowseViewDataDelegate *model = browser->dataDelegate();
    QTableView *table = browser->tableView();
    QStringList shown;
    for (const TestSupport::AwkwardKey &key : TestSupport::awkwardKeys()) {
        const int row = int(rows.indexOf(key.bytes));
        ASSERT_GE(row, 0) << qPrintable(key.shown);
        EXPECT_EQ(model->index(row, 0).data().toString(), key.shown) << "Key column";
        EXPECT_EQ(model->index(row, 1).data().toString(), key.shown) << "Value column";
        table->selectionModel()->select(model->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        shown.append(key.shown);
    }

    // The question names the selected keys in the same form, in selection (row) order.
    click(2);
    ASSERT_EQ(openAlerts().size(), 1);
    const QString question = openAlerts().first()->informativeText();
    for (const QString &name : shown)
        EXPECT_TRUE(question.contains(name)) << qPrintable(name) << " missing in " << qPrintable(question);
    EXPECT_FALSE(question.contains(QChar(0xFFFD))) << qPrintable(question);
    ASSERT_TRUE(answerAlert("Cancel"));
}

// A key name of megabytes shows as its start and its length in the table and in the
// question, and its removal is asked for the whole name.
TEST_F(KeyBrowserTest, AVeryLongKeyNameIsShownBoundedAndRemovedWhole)
{
    const QByteArray name(10 << 20, 'n');
    server().command({"SET", name, "v"});
    server().command({"SET", "neighbour", "v"});
    ASSERT_TRUE(connect());
    ASSERT_TRUE(showsPage("1/1", 2));
    DerazKeysBrowseViewDataDelegate *model = browser->dataDelegate();
    const int row = int(shownKeys(browser.get()).indexOf(name));
    ASSERT_GE(row, 0);
    const QString shown = model->index(row, 0).data().toString();
    EXPECT_LE(shown.size(), 1100);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("nnnnnnnn")));
    EXPECT_TRUE(shown.contains(QStringLiteral("10485760"))) << "the length is shown";
    QTableView *table = browser->tableView();
    EXPECT_LT(static_cast<const QAbstractItemView *>(table)->sizeHintForColumn(0), 20000)
        << "the column is measured on the bounded text";
    browser->grab();

    RemovalRequests requests;
    const QList<QByteArrayList> &posted = requests.posted;
    table->selectionModel()->select(model->index(row, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    click(2);
    ASSERT_EQ(openAlerts().size(), 1);
    const QString question = openAlerts().first()->informativeText();
    EXPECT_LE(question.size(), 1200);
    EXPECT_TRUE(question.contains(QStringLiteral("10485760"))) << qPrintable(question.right(100));
    ASSERT_TRUE(answerAlert("Ok"));
    ASSERT_EQ(posted.size(), 1);
    EXPECT_TRUE(posted.first() == QByteArrayList{name}) << "the whole name";
}

// The key pages join the view state on the state's own queue. With that queue busy when a
// page screen wakes (held here until someone waits for it), a database chosen right after
// the waking still reaches the screen: it waits for its joining step.
TEST_F(KeyBrowserTest, AScreenWokenWhileTheViewStateIsBusyHearsTheNextChoice)
{
    fillKeys("key:", 3);
    const auto db = connect();
    ASSERT_TRUE(db);
    auto *queue = dynamic_cast<Bastwick::SerialQueue *>(state()->moduleQueue());
    ASSERT_TRUE(queue);
    DerazKeysBrowseViewController late;
    {
        TestSupport::QueueHold hold(*queue);
        late.view();
        state()->dataStoreSelectedUnitChanged(nodeURL(0));
    }
    // The joining step has run, and the choice's deliveries with it.
    ASSERT_TRUE(TestSupport::waitForQueue(*queue));
    ASSERT_TRUE(late.showsDatabase(db.get())) << "the screen never heard the choice";
    EXPECT_TRUE(
        waitFor([&] { return label(&late, "pages") == "1/1" && late.dataDelegate()->itemCount() == 3; }));
}

// A click on the Key column's title orders the rows by their names, whatever their length
// and bytes: a long name shows only its start and its length ("… (10000 characters in
// all)"), and bytes that are not text show in a quoted form, neither of which orders them.
TEST_F(KeyBrowserTest, SortingByKeyOrdersTheNamesThemselvesOnBothSidesOfTheShownBound)
{
    const QByteArrayList ascending{
        QByteArray("m"),
        QByteArray(int(Kestrune::kLongText), 'n'),     // shown whole
        QByteArray(int(Kestrune::kLongText) + 1, 'n'), // shown bounded from here on
        QByteArray(5000, 'n'),
        QByteArray(10000, 'n'),
        QByteArray(10000, 'n') + 'a',
        QByteArray("n\xff", 2), // shown as "n\xff", in quotes
        QByteArray("o"),
    };
    for (const QByteArray &name : ascending)
        server().command({"SET", name, "v"});
    ASSERT_TRUE(connect());
    ASSERT_TRUE(showsPage("1/1", ascending.size()));

    // Each name as its start and its length, so a failure prints a line, not megabytes.
    const auto outline = [](const QByteArrayList &names) {
        std::vector<std::string> lines;
        for (const QByteArray &name : names)
            lines.push_back(name.left(2).toHex().toStdString() + " (" + std::to_string(name.size()) + ")");
        return lines;
    };
    QTableView *table = browser->tableView();
    table->sortByColumn(0, Qt::AscendingOrder);
    EXPECT_EQ(outline(shownKeys(browser.get())), outline(ascending));
    table->sortByColumn(0, Qt::DescendingOrder);
    const QByteArrayList descending(ascending.rbegin(), ascending.rend());
    EXPECT_EQ(outline(shownKeys(browser.get())), outline(descending));
}

TEST_F(KeyBrowserTest, ExportAndImportButtonsReachTheExchange)
{
    TestSupport::TempDir dir;
    auto panel = std::make_shared<FixedPathPanel>();
    Corbelan::FilePanel::setShared(panel);
    QStringList revealed;
    browser->setFileRevealer([&](const QString &path) { revealed.append(path); });

    // Keys on the server, but no database is chosen yet: the alert says so (and not that
    // there are no keys).
    fillKeys("key:", 3);
    click(6);
    ASSERT_EQ(openAlerts().size(), 1);
    EXPECT_EQ(openAlerts().first()->informativeText(), "Select a database first.");
    closeAlerts();

    const auto db = connect();
    ASSERT_TRUE(showsPage("1/1", 3));
    click(6);
    ASSERT_TRUE(waitFor([&] { return browser->exportMenu()->isVisible(); }));
    browser->exportMenu()->hide();

    // Command text (tag 1) to the chosen file; the info label tells where it went.
    panel->path = dir.path("keys.txt");
    browser->exchange()->exportDataMenuItemClick(1);
    ASSERT_TRUE(waitFor([&] { return !revealed.isEmpty(); }, 20000));
    EXPECT_EQ(revealed, QStringList{panel->path});
    ASSERT_TRUE(browser->exchangeMessageLabel());
    EXPECT_TRUE(browser->exchangeMessageLabel()->text().contains("keys.txt"));
    QFile exported(panel->path);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    EXPECT_EQ(exported.readAll().count("SET"), 3);

    // Import a command file: its keys arrive and the key tree is told.
    panel->path = dir.path("in.txt");
    QFile in(panel->path);
    ASSERT_TRUE(in.open(QIODevice::WriteOnly));
    in.write("SET imported:1 a\n\nSET imported:2 b\n");
    in.close();
    QObject context;
    int imported = 0;
    Bastwick::NotificationCenter::defaultCenter().addObserver(&context, kDBImportDataNotify,
                                                              [&](const auto &) { ++imported; });
    click(5);
    ASSERT_TRUE(waitFor([&] { return imported == 1; }, 20000));
    EXPECT_EQ(server().command({"GET", "imported:1"}), "$1\r\na\r\n");
    EXPECT_EQ(server().command({"GET", "imported:2"}), "$1\r\nb\r\n");
    Corbelan::FilePanel::setShared(nullptr);
}

// Export while the chosen database is still being selected: the pages were emptied, yet
// the alert says that the database chosen is still being chosen, naming it, never that a
// database holding keys has none; a chosen database without keys is told that it has none.
TEST_F(KeyBrowserTest, ExportSaysWhyItCannotRunDuringAChoice)
{
    struct EndChoice
    {
        ~EndChoice() { state()->giveUpChoice(); }
    } endChoice;
    const struct
    {
        const char *name;
        int keys;
        bool choosing;
        QString alert;
    } cases[] = {
        {"a choice under way", 3, true,
         QStringLiteral("Nothing was done: DB1 of 127.0.0.1:%1 is being chosen, and its server has not "
                        "answered yet. Try again once its keys show.")
             .arg(server().port())},
        {"a database without keys", 0, false, QStringLiteral("There are no keys to export.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server().flushAll();
        fillKeys("key:", c.keys);
        connect();
        ASSERT_TRUE(showsPage(c.keys ? "1/1" : "0/0", c.keys));
        if (c.choosing) {
            // As the key tree starts the user's choice of DB1.
            state()->beginChoiceWait(nodeURL(1));
            state()->dataStoreDerazDBChanged(QString());
            ASSERT_TRUE(showsPage("0/0", 0));
        }
        click(6);
        ASSERT_EQ(openAlerts().size(), 1);
        EXPECT_EQ(openAlerts().first()->informativeText(), c.alert);
        EXPECT_FALSE(browser->exportMenu()->isVisible());
        closeAlerts();
        state()->giveUpChoice();
    }
}

// The export menu opens inside the window: below its button where there is room, else
// above it (the toolbar runs along the window's bottom edge, with screen below it).
TEST_F(KeyBrowserTest, TheExportMenuOpensInsideTheWindow)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    browser->move(screen.topLeft());
    browser->resize(qMin(screen.width(), 1000), screen.height() * 2 / 3);
    fillKeys("key:", 3);
    const auto db = connect();
    ASSERT_TRUE(showsPage("1/1", 3));
    click(6);
    QMenu *menu = browser->exportMenu();
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }));
    const QRect window(browser->mapToGlobal(QPoint(0, 0)), browser->size());
    ASSERT_LT(window.bottom(), screen.bottom()) << "there is screen below the window";
    EXPECT_TRUE(window.contains(menu->geometry()))
        << "menu at " << menu->geometry().top() << ".." << menu->geometry().bottom() << ", window at "
        << window.top() << ".." << window.bottom();
    menu->hide();
}

// What the key tree does once the database node the user picked is selected on its
// server: the view state learns the node and the change is announced; the screens' own
// first read selects the database on its connection again where needed. (The tree's
// choice itself, and what the screens do while it waits, are tested with the tree.)
void choose(const QString &nodeURL)
{
    const auto state = SimpleDBStateManager::sharedInstance().dbViewState();
    state->dataStoreSelectedSchemaChanged(nodeURL);
    ASSERT_TRUE(DataStoreBO::sharedInstance().databaseByNodeURL(nodeURL)) << qPrintable(nodeURL);
    state->dataStoreDerazDBChanged(nodeURL);
}

// Counts what the browser asks of the key tree: update sheets and removals.
struct KeyTreeRequests
{
    KeyTreeRequests()
    {
        auto &center = Bastwick::NotificationCenter::defaultCenter();
        center.addObserver(&context, kDerazUpdateKeyMsg, [this](const auto &) { ++sheets; });
        center.addObserver(&context, kDerazRemoveKeyMsg, [this](const auto &) { ++removals; });
        center.addObserver(&context, kDerazRemoveAllKeyInDBMsg, [this](const auto &) { ++emptyings; });
    }
    QObject context;
    int sheets = 0;
    int removals = 0;
    int emptyings = 0;
};

// The rows, the pages and the message line belong to the database chosen in the key
// tree. Choosing a database of another server whose page read then fails, or whose
// server is gone, leaves none of the first database's rows behind (a double click there
// would open the sheet of a key of the first server on the second), and says why.
TEST_F(KeyBrowserTest, AFailedReadOfTheChosenDatabaseLeavesNoRowsOfAnother)
{
    TestSupport::RedisServer other;
    ASSERT_TRUE(other.start()) << qPrintable(other.error());
    fillKeys("k:", 16, 2);
    server().command({"SET", "s:plain", "here"});
    server().command({"MOVE", "s:plain", "2"});
    other.command({"MSET", "s:plain", "there", "o:1", "x", "o:2", "y"});
    connect(2);
    ASSERT_TRUE(showsPage("1/1", 17));
    TestSupport::TempDir dir;
    ASSERT_TRUE(importInto(dir.path("same.txt"), "SET s:plain here\n"));
    ASSERT_TRUE(browser->exchangeMessageLabel()->isVisible());

    const auto otherProfile = StateTest::derazProfile(other.host(), other.port());
    const auto otherStore = DataStoreBO::sharedInstance().dbStoreWithDBProfile(otherProfile);
    ASSERT_TRUE(otherStore);
    ASSERT_FALSE(StateTest::fetch(otherStore).has_value());
    struct CloseOther
    {
        std::shared_ptr<DBProfile> profile;
        ~CloseOther() { DataStoreBO::sharedInstance().closeDataStoreByConnIDs({profile->connID()}); }
    } closeOther{otherProfile};
    const QString otherDB0 = DataStoreBO::dbNodeURLWithStore(*otherStore, QStringLiteral("DB0"));
    KeyTreeRequests requests;

    const struct
    {
        const char *name;
        std::function<void()> breakOther;
    } cases[] = {
        // Every page read asks the type of each key first: the server now refuses it.
        {"the other server refuses the read",
         [&] {
             other.command({"ACL", "SETUSER", "default", "-type"});
         }},
        {"the other server is shut down", [&] { other.stop(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        choose(nodeURL(2));
        ASSERT_TRUE(showsPage("1/1", 17));
        c.breakOther();
        choose(otherDB0);
        ASSERT_TRUE(waitFor([] { return openAlerts().size() == 1; }, 30000)) << "the failure is said";
        EXPECT_FALSE(openAlerts().first()->informativeText().isEmpty());
        ASSERT_TRUE(TestSupport::waitForMainQueue());
        EXPECT_EQ(shownKeys(browser.get()), QByteArrayList()) << "no row of the first server stays";
        EXPECT_EQ(label(browser.get(), "pages"), "0/0");
        EXPECT_FALSE(browser->progressIndicator()->isVisible());
        EXPECT_FALSE(browser->exchangeMessageLabel()->isVisible()) << "the message was about the first";
        browser->doubleClickRow();
        click(2);
        closeAlerts();
        EXPECT_EQ(requests.sheets, 0);
        EXPECT_EQ(requests.removals, 0);
    }
}

// While the connection waits on a console command, choosing another database of it
// empties the table at once; its own page shows once the connection is free.
TEST_F(KeyBrowserTest, ChoosingAnotherDatabaseWhileTheConnectionWaitsEmptiesTheTable)
{
    fillKeys("zero:", 5, 0);
    fillKeys("one:", 3, 1);
    const auto db0 = connect(0);
    ASSERT_TRUE(showsPage("1/1", 5));
    TestSupport::TempDir dir;
    ASSERT_TRUE(importInto(dir.path("same.txt"), "SET zero:000 v\n"));
    ASSERT_TRUE(browser->exchangeMessageLabel()->isVisible());
    std::optional<DerazReply> blpop;
    db0->execCommand("BLPOP nokey 0", [&](const DerazReply &reply) { blpop = reply; });
    ASSERT_TRUE(waitFor([] {
        return server().command({"CLIENT", "LIST"}).contains("cmd=blpop");
    })) << "the console's command waits on the server";

    choose(nodeURL(1));
    EXPECT_TRUE(waitFor([&] { return shownKeys(browser.get()).isEmpty(); })) << "no row of DB0 under DB1";
    EXPECT_EQ(label(browser.get(), "pages"), "0/0");
    EXPECT_TRUE(browser->progressIndicator()->isVisible()) << "DB1's page is on its way";
    EXPECT_FALSE(browser->exchangeMessageLabel()->isVisible());
    KeyTreeRequests requests;
    browser->doubleClickRow();
    EXPECT_EQ(requests.sheets, 0);

    server().command({"RPUSH", "nokey", "x"});
    ASSERT_TRUE(waitFor([&] { return blpop.has_value(); }));
    ASSERT_TRUE(showsPage("1/1", 3));
    const auto db1 = SimpleDBStateManager::sharedInstance().currentDatabase();
    EXPECT_EQ(shownKeys(browser.get()), db1->keys().toList());
    EXPECT_FALSE(browser->progressIndicator()->isVisible());
    EXPECT_TRUE(openAlerts().isEmpty());
}

// An export goes on after the user chose another database: what it says afterwards is
// about a database no longer shown, and stays out of that database's message line.
TEST_F(KeyBrowserTest, AnExportOfADatabaseNoLongerChosenSaysNothingUnderAnother)
{
    TestSupport::TempDir dir;
    auto panel = std::make_shared<FixedPathPanel>();
    Corbelan::FilePanel::setShared(panel);
    struct RestorePanels
    {
        ~RestorePanels() { Corbelan::FilePanel::setShared(nullptr); }
    } restorePanels;
    QStringList revealed;
    browser->setFileRevealer([&](const QString &path) { revealed.append(path); });
    fillKeys("zero:", 5, 0);
    fillKeys("one:", 3, 1);
    connect(0);
    ASSERT_TRUE(showsPage("1/1", 5));

    // A console command holds the connection: the export waits behind it.
    const auto db0 = SimpleDBStateManager::sharedInstance().currentDatabase();
    std::optional<DerazReply> blpop;
    db0->execCommand("BLPOP nokey 0", [&](const DerazReply &reply) { blpop = reply; });
    ASSERT_TRUE(waitFor([] { return server().command({"CLIENT", "LIST"}).contains("cmd=blpop"); }));
    panel->path = dir.path("keys.txt");
    browser->exchange()->exportDataMenuItemClick(1);
    ASSERT_TRUE(browser->exchangeMessageLabel() && browser->exchangeMessageLabel()->isVisible());
    choose(nodeURL(1));
    ASSERT_TRUE(waitFor([&] { return !browser->exchangeMessageLabel()->isVisible(); }));

    server().command({"RPUSH", "nokey", "x"});
    ASSERT_TRUE(waitFor([&] { return !revealed.isEmpty(); }, 30000)) << "the export ended";
    ASSERT_TRUE(showsPage("1/1", 3));
    ASSERT_TRUE(TestSupport::waitForMainQueue());
    EXPECT_FALSE(browser->exchangeMessageLabel()->isVisible())
        << qPrintable(browser->exchangeMessageLabel()->text());
    QFile exported(panel->path);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    EXPECT_EQ(exported.readAll().count("SET zero:"), 5) << "the export itself went on";
}

// Rows read from one database are never acted on for another: between the key tree's
// choice and its announcement, and while a removal waits for its confirmation.
TEST_F(KeyBrowserTest, RowsOfADatabaseNoLongerChosenOpenNoSheetAndRemoveNothing)
{
    fillKeys("zero:", 5, 0);
    fillKeys("one:", 5, 1);
    connect(0);
    ASSERT_TRUE(showsPage("1/1", 5));
    KeyTreeRequests requests;
    QTableView *table = browser->tableView();
    const auto selectRow = [&](int row) {
        table->selectionModel()->select(browser->dataDelegate()->index(row, 0),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };

    // The key tree chose DB1; its announcement has not come round yet.
    selectRow(0);
    select(1);
    browser->doubleClickRow();
    click(2);
    EXPECT_TRUE(openAlerts().isEmpty() || answerAlert("Ok"));
    closeAlerts();
    EXPECT_EQ(requests.sheets, 0);
    EXPECT_EQ(requests.removals, 0);

    // Back on DB0, with its rows: the removal, or the emptying, is asked, then DB1 becomes
    // current before Ok. Nothing is asked of the key tree, and a warning says so, naming
    // the database confirmed.
    select(0);
    selectRow(1);
    browser->doubleClickRow();
    EXPECT_EQ(requests.sheets, 1) << "the rows of the current database open their sheet";
    const QString told =
        QStringLiteral("Nothing was done: DB0 of 127.0.0.1:%1 is no longer the database chosen.")
            .arg(server().port());
    for (const qint64 tag : {2, 7}) {
        SCOPED_TRACE(tag == 2 ? "removing the selected keys" : "emptying the database");
        select(0);
        ASSERT_TRUE(waitFor([&] {
            const QByteArrayList shown = shownKeys(browser.get());
            return shown.size() == 5 && shown.first().startsWith("zero:");
        }));
        selectRow(1);
        click(tag);
        ASSERT_EQ(openAlerts().size(), 1);
        select(1);
        ASSERT_TRUE(answerAlert("Ok"));
        ASSERT_EQ(openAlerts().size(), 1);
        EXPECT_EQ(openAlerts().first()->informativeText(), told);
        EXPECT_EQ(openAlerts().first()->text(), "Warning");
        closeAlerts();
    }
    // DB0 still chosen, but its connection's key lists are being read again (as after a
    // save) when Ok comes: nothing is asked of the key tree either, and the warning says
    // why, not that another database is chosen.
    {
        SCOPED_TRACE("emptying while the key lists are read again");
        select(0);
        ASSERT_TRUE(waitFor([&] { return shownKeys(browser.get()).size() == 5; }));
        click(7);
        ASSERT_EQ(openAlerts().size(), 1);
        m_store->reload();
        ASSERT_TRUE(answerAlert("Ok"));
        ASSERT_EQ(openAlerts().size(), 1);
        EXPECT_EQ(
            openAlerts().first()->informativeText().toStdString(),
            QStringLiteral("Nothing was done: DB0 of 127.0.0.1:%1 is being read again. Try again once its "
                           "keys show.")
                .arg(server().port())
                .toStdString());
        closeAlerts();
        EXPECT_FALSE(StateTest::fetch(m_store).has_value());
    }
    EXPECT_EQ(requests.removals, 0);
    EXPECT_EQ(requests.emptyings, 0);
}

// Holds the import between its two passes (on the connection's queue) until the test
// lets it go on, so that what the test does happens while the import runs.
class ImportGate
{
public:
    ImportGate()
    {
        DerazDatabase::setImportBetweenPassesHook([this](const QString &) {
            std::unique_lock lock(m_mutex);
            m_reached = true;
            m_changed.notify_all();
            m_changed.wait_for(lock, std::chrono::seconds(60), [this] { return m_open; });
            m_reached = false;
            m_open = false;
        });
    }
    ~ImportGate()
    {
        open();
        DerazDatabase::setImportBetweenPassesHook({});
    }
    bool reached()
    {
        std::lock_guard lock(m_mutex);
        return m_reached;
    }
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_reached = false;
    bool m_open = false;
};

// The import's panel has a Cancel, and the rest of the window takes no input while it
// runs; yet a request to close the window is not lost: it asks what to do. Cancelling
// (from the panel, or by choosing to close) stops the import before its EXEC, so
// nothing of the file is applied; the Cancel says so. Either answer to the close keeps
// the user's wish: the window closes once the import has ended, after saying how a kept
// import failed.
TEST_F(KeyBrowserTest, AnImportCanBeCancelledAndTheWindowClosedMeanwhile)
{
    TestSupport::TempDir dir;
    const QString many = dir.path("keys.txt");
    {
        QFile f(many);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int i = 0; i < 30000; ++i)
            f.write("SET k" + QByteArray::number(i) + " v\n");
    }
    // The second line fails when the transaction runs: k0 holds a string.
    const QString failing = dir.path("failing.txt");
    {
        QFile f(failing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SET k0 v\nLPUSH k0 x\n");
    }
    connect();
    ASSERT_TRUE(settled());
    QObject context;
    int imported = 0;
    Bastwick::NotificationCenter::defaultCenter().addObserver(&context, kDBImportDataNotify,
                                                              [&](const auto &) { ++imported; });
    enum Action { CancelButton, CloseKeepImporting, CloseCancelAndClose };
    const struct
    {
        const char *name;
        QString file;
        Action action;
        const char *dbSize;
        const char *alert; // what the end says before the window closes; "" none
        bool windowOpen;
    } cases[] = {
        {"Cancel on the panel", many, CancelButton, ":0\r\n",
         "The import of keys.txt was cancelled: nothing of it was applied.", true},
        {"close, keep importing", many, CloseKeepImporting, ":30000\r\n", "", false},
        {"close, keep importing a file that fails", failing, CloseKeepImporting, ":1\r\n", "Line 2", false},
        {"close, cancel the import and close", many, CloseCancelAndClose, ":0\r\n", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server().flushAll();
        QMainWindow window;
        auto *button = new QPushButton("Elsewhere", &window);
        window.setCentralWidget(button);
        int pressed = 0;
        QObject::connect(button, &QPushButton::clicked, [&] { ++pressed; });
        window.resize(800, 500);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        browser->setParentWindow(&window);
        XXXProgressIndicatorPanel *panel = browser->progressIndicatorPanel();
        QPushButton *cancel = panel->cancelButton();
        const int before = imported;
        ImportGate gate;

        browser->exchange()->importDataFromFile(c.file);
        ASSERT_TRUE(waitFor([&] { return gate.reached(); }, 20000));
        ASSERT_TRUE(panel->isVisible());
        EXPECT_TRUE(cancel->isVisible() && cancel->isEnabled());
        EXPECT_FALSE(panel->progressBarIndicator()->isHidden());
        // Not modal to the window system, which would swallow a request to close the
        // window; the window's own controls take no input all the same.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(pressed, 0);

        if (c.action == CancelButton) {
            QTest::mouseClick(cancel, Qt::LeftButton);
            EXPECT_FALSE(cancel->isEnabled());
            EXPECT_TRUE(panel->indicatorInfoLabel()->text().contains("Cancelling"));
        } else {
            EXPECT_FALSE(window.close());
            ASSERT_TRUE(window.isVisible());
            ASSERT_EQ(openAlerts().size(), 1);
            const QString question = openAlerts().first()->informativeText();
            EXPECT_TRUE(question.contains("Nothing of the file will be applied")) << qPrintable(question);
            EXPECT_TRUE(question.contains("the window closes once the import has ended"))
                << qPrintable(question);
            ASSERT_TRUE(
                answerAlert(c.action == CloseKeepImporting ? "Keep Importing" : "Cancel Import and Close"));
        }
        QSignalSpy ended(browser->exchange(), &KeyBrowserExchange::importEnded);
        gate.open();
        ASSERT_TRUE(ended.wait(30000));
        ASSERT_TRUE(TestSupport::waitForMainQueue());
        EXPECT_FALSE(panel->isVisible());
        EXPECT_EQ(server().command({"DBSIZE"}), c.dbSize);
        // The key lists are read again only after commands went out.
        EXPECT_EQ(imported, before + (c.action == CloseKeepImporting ? 1 : 0));
        if (*c.alert) {
            // The window waits until the user has read how the import ended.
            ASSERT_TRUE(waitFor([] { return openAlerts().size() == 1; }));
            EXPECT_TRUE(openAlerts().first()->informativeText().contains(c.alert))
                << qPrintable(openAlerts().first()->informativeText());
            // An information looks like one; a failure stays a warning.
            EXPECT_EQ(openAlerts().first()->icon(),
                      c.action == CancelButton ? QMessageBox::Information : QMessageBox::Warning);
            ASSERT_TRUE(TestSupport::waitForPostedEvents());
            EXPECT_TRUE(window.isVisible());
            ASSERT_TRUE(answerAlert(openAlerts().first()->buttons().first()->text()));
        }
        EXPECT_TRUE(waitFor([&] { return window.isVisible() == c.windowOpen; }));
        ASSERT_TRUE(TestSupport::waitForPostedEvents());
        EXPECT_TRUE(openAlerts().isEmpty());
        EXPECT_EQ(window.isVisible(), c.windowOpen);
        closeAlerts();
        // The window takes input again once the import has ended.
        if (window.isVisible()) {
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_EQ(pressed, 1);
        }
        browser->setParentWindow(nullptr);
    }
}

// One import at a time: a file asked for while another one runs is refused with a
// reason, so the Cancel on the panel still reaches the running import and its message
// ("nothing of it was applied") stays true.
TEST_F(KeyBrowserTest, ASecondImportWhileOneRunsIsRefusedAndCancelStillStopsTheFirst)
{
    TestSupport::TempDir dir;
    const QString first = dir.path("first.txt");
    const QString second = dir.path("second.txt");
    for (const QString &path : {first, second}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int i = 0; i < 100; ++i)
            f.write("SET " + QFileInfo(path).baseName().toLatin1() + QByteArray::number(i) + " v\n");
    }
    connect();
    ASSERT_TRUE(settled());
    server().flushAll();
    QObject context;
    int imported = 0;
    Bastwick::NotificationCenter::defaultCenter().addObserver(&context, kDBImportDataNotify,
                                                              [&](const auto &) { ++imported; });
    QMainWindow window;
    window.resize(800, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    browser->setParentWindow(&window);
    XXXProgressIndicatorPanel *panel = browser->progressIndicatorPanel();
    ImportGate gate;

    browser->exchange()->importDataFromFile(first);
    ASSERT_TRUE(waitFor([&] { return gate.reached(); }, 20000));
    browser->exchange()->importDataFromFile(second);
    ASSERT_TRUE(waitFor([] { return !openAlerts().isEmpty(); }));
    EXPECT_TRUE(openAlerts().first()->informativeText().contains("An import is running already"))
        << qPrintable(openAlerts().first()->informativeText());
    closeAlerts();
    ASSERT_TRUE(panel->isVisible());

    QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
    gate.open();
    ASSERT_TRUE(waitFor([&] { return !panel->isVisible() && !openAlerts().isEmpty(); }, 30000));
    gate.open(); // would let a second import through, were one running
    ASSERT_TRUE(TestSupport::waitForMainQueue());
    EXPECT_EQ(server().command({"DBSIZE"}), ":0\r\n") << "nothing of either file was applied";
    EXPECT_EQ(imported, 0) << "nothing was applied, so the key lists are not read again";
    EXPECT_FALSE(panel->isVisible());
    ASSERT_EQ(openAlerts().size(), 1);
    EXPECT_EQ(openAlerts().first()->informativeText(),
              "The import of first.txt was cancelled: nothing of it was applied.");
    closeAlerts();
    browser->setParentWindow(nullptr);
}

} // namespace
