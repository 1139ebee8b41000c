/*
 * Tests the table screen controllers. X3TableViewController runs its configuration hooks in a
 * fixed order and lays out the table and an optional toolbar strip, while X3TableViewXibController
 * builds its columns again from tableColumnsDef on each resize pass. Such a pass must keep an open
 * cell edit, or store it first when the columns change. Other cases cover scrollToTop, header
 * sorting, and the empty-area double click of NSTableViewEX and the double-edit screen. Typed
 * tests run over four paged controller classes, paging through an XXXPageManager and showing
 * "current/total" in a toolbar label.
 */
#include <pavisade/PavisadeClasses.h>
#include <pavisade/forms/FormControls.h>
#include <pavisade/older/XXXTableViewPageControllerViewController.h>
#include <pavisade/older/XXXTableViewXibPageController.h>
#include <pavisade/sheets/XSheet.h>
#include <pavisade/tables/NSTableViewEX.h>
#include <pavisade/tables/ScrollViewPosition.h>
#include <pavisade/tables/TableViewExtension.h>
#include <pavisade/tables/X3DoubleEidtTableViewController.h>
#include <pavisade/tables/X3TableViewPageController.h>
#include <pavisade/tables/X3TableViewXibController.h>
#include <pavisade/tables/X3TableViewXibPageController.h>
#include <pavisade/tables/XXXTableViewDataDelegate.h>
#include <pavisade/toolbar/XXXButtonToolBar.h>

#include <bastwick/platform/ClassRegistry.h>

#include "support/LogCapture.h"
#include "support/TestSetup.h"
#include "support/WaitFor.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

using namespace Pavisade;

namespace {

// Hands class registration to the test support's setup hook; the registry check in the paged tests
// expects the classes to be registered.
static TestSupport::SetupHook hook([] { Pavisade::registerPavisadeClasses(); });

// A list screen that records its hooks and shows two rows.
class ListScreen : public X3TableViewController
{
public:
    // Hook names, in the order the hooks ran.
    QStringList calls;
    XXXTableViewDataDelegate model;
    // When false, tableColumnsDef returns no definitions, and the model is left without columns.
    bool withColumns = true;

    void tableViewStyleConfig() override { calls.append("style"); }
    XXXNSTableColumnFieldList tableColumnsDef() const override
    {
        return withColumns ? tableViewColumnsWithNames({"name"}) : XXXNSTableColumnFieldList();
    }
    void tableViewColumnConfig() override
    {
        calls.append("columns");
        X3TableViewController::tableViewColumnConfig();
    }
    void tableViewDelegateConfig() override
    {
        calls.append("delegate");
        // "b" comes before "a", so sorting visibly reorders the rows.
        model.setData({DictionaryRow::create({{"name", "b"}}), DictionaryRow::create({{"name", "a"}})});
        // The model is attached here because this hook runs after the columns are configured.
        model.setOwner(tableView());
    }
    void tableViewSizeConfig() override
    {
        calls.append("size");
        // Calls the base so the table is still laid out to the screen's size.
        X3TableViewController::tableViewSizeConfig();
    }
};

// Receives the empty-area action of a table.
class ActionTarget : public QObject
{
    Q_OBJECT

public:
    int calls = 0;
    // Invokable, so the table can call it by the name "addRow" set as its empty-area action.
    Q_INVOKABLE void addRow(QObject *sender)
    {
        Q_UNUSED(sender);
        ++calls;
    }
};

// A screen of the interface variant, whose every resize pass builds its columns again
// from its definitions, showing the rows it is given.
class EditScreen : public X3TableViewXibController
{
public:
    XXXTableViewDataDelegate model;
    // Read on every resize pass, so a test can change it between passes to bring in new columns.
    XXXNSTableColumnFieldList defs;

    XXXNSTableColumnFieldList tableColumnsDef() const override { return defs; }
    void tableViewDelegateConfig() override { model.setOwner(tableView()); }
};

XXXNSTableColumnField editableColumn(const QString &identifier,
                                     int cellType = XXXNSTableColumnField::kTextCell)
{
    // Starts from a name-built definition, which is editable and 100 wide.
    XXXNSTableColumnField def = tableViewColumnsWithNames({identifier}).constFirst();
    def.setCellType(cellType);
    // A combo cell needs its choices; the rows' "x" is one of them.
    if (cellType == XXXNSTableColumnField::kComboBoxCell)
        def.setItems({"x", "y"});
    return def;
}

// The line where an editor takes typed text (a combo box's own line edit).
QLineEdit *lineOf(QWidget *editor)
{
    // lineEdit() is null for a combo box that is not editable, which the callers' ASSERT on the
    // result would catch.
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        return combo->lineEdit();
    return qobject_cast<QLineEdit *>(editor);
}

class CountingModel : public XXXTableViewDataDelegate
{
public:
    int added = 0;
    // Counts instead of adding, so the test can see that the screen's action reached the model.
    void addEmptyRow(QObject *sender) override
    {
        Q_UNUSED(sender);
        ++added;
    }
};

} // namespace

TEST(TableScreen, HooksRunInOrderAndTheTableFillsTheScreen)
{
    ListScreen screen;
    screen.resize(300, 400);
    screen.view();
    screen.show();
    EXPECT_EQ(screen.calls, QStringList({"style", "columns", "delegate", "size"}));
    EXPECT_EQ(screen.tableView()->parentWidget(), &screen);
    // The table fills the 300 × 400 screen, and the screen's scroll view is the table itself.
    EXPECT_EQ(screen.tableView()->geometry(), QRect(0, 0, 300, 400));
    EXPECT_EQ(screen.tableView()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(screen.tableViewScrollView(), screen.tableView());
    EXPECT_EQ(screen.model.columnCount(), 1);
    // One definition takes the whole width (laid out again once shown, as a window resize does).
    screen.resizeUI();
    EXPECT_EQ(screen.tableView()->horizontalHeader()->sectionSize(0),
              screen.tableView()->viewport()->width());

    // No definitions: the columns stay as they are.
    ListScreen bare;
    bare.withColumns = false;
    bare.view();
    EXPECT_EQ(bare.model.columnCount(), 0);
}

TEST(TableScreen, ToolbarStripLayoutIsTheSameAtEveryResize)
{
    ListScreen screen;
    screen.resize(300, 400);
    screen.view();
    screen.show();
    screen.setUpToolBarConfig();
    for (int pass = 0; pass < 2; ++pass) {
        screen.tableViewSizeConfig();
        // 400 − 24 = 376: the 24-high strip sits at the bottom and the table takes the rest, and a
        // second pass gives the same frames.
        EXPECT_EQ(screen.toolBarView()->geometry(), QRect(0, 376, 300, 24));
        EXPECT_EQ(screen.tableView()->geometry(), QRect(0, 0, 300, 376));
    }
    screen.resize(500, 200);
    // Resizing the screen lays it out again: 200 − 24 = 176.
    EXPECT_EQ(screen.toolBarView()->geometry(), QRect(0, 176, 500, 24));
    EXPECT_EQ(screen.tableView()->geometry(), QRect(0, 0, 500, 176));

    // The interface variant centres the toolbar in its strip and leaves the table alone.
    X3TableViewXibController xib;
    xib.resize(300, 400);
    xib.view();
    xib.show();
    xib.updateToolbarParentViewHeight(30);
    xib.setUpToolBarConfig();
    xib.layoutToolBar();
    // The strip of 30 starts at 400 − 30 = 370, and the 24-high toolbar is centred in it at 370 +
    // (30 − 24) / 2 = 373. The table ends at the strip's top.
    EXPECT_EQ(xib.toolBarView()->geometry(), QRect(0, 373, 300, 24));
    EXPECT_EQ(xib.tableView()->geometry(), QRect(0, 0, 300, 370));
}

// A resize pass while a cell is being edited leaves the editor open and working: Return
// then stores what was typed. A table of one cell, whose model would load its editor with
// the stored text again were the columns announced anew, is among the cases.
TEST(TableScreen, AResizePassKeepsTheOpenEditAndReturnStoresIt)
{
    const struct
    {
        const char *name;
        XXXNSTableColumnFieldList defs;
        int rows;
        int column;
    } cases[] = {
        {"one text cell", {editableColumn("name")}, 1, 0},
        {"a text cell beside a combo box",
         {editableColumn("name"), editableColumn("kind", XXXNSTableColumnField::kComboBoxCell)},
         2,
         0},
        {"a combo-box cell",
         {editableColumn("name"), editableColumn("kind", XXXNSTableColumnField::kComboBoxCell)},
         2,
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EditScreen screen;
        screen.defs = c.defs;
        screen.resize(400, 300);
        screen.view();
        XXXTableViewDataDelegate::RowList rows;
        for (int i = 0; i < c.rows; ++i)
            rows.append(DictionaryRow::create({{"name", "old"}, {"kind", "x"}}));
        screen.model.setData(rows);
        screen.show();
        ASSERT_TRUE(TestSupport::waitForPostedEvents());

        QTableView *table = screen.tableView();
        // The last row, so the one-row case edits row 0.
        const QModelIndex index = screen.model.index(c.rows - 1, c.column);
        table->setCurrentIndex(index);
        table->edit(index);
        QWidget *editor = table->indexWidget(index);
        ASSERT_TRUE(lineOf(editor));
        // Selecting everything first makes the typed text replace "old" or "x".
        lineOf(editor)->selectAll();
        QTest::keyClicks(lineOf(editor), QStringLiteral("typed"));

        // A resize pass followed by a real resize, each of which builds the columns again from
        // defs.
        screen.resizeUI();
        screen.resize(500, 300);
        ASSERT_TRUE(TestSupport::waitForPostedEvents());
        // The same editor widget must still be there, not a new one loaded with the stored value.
        ASSERT_EQ(table->indexWidget(index), editor) << "the editor stays open";
        EXPECT_EQ(lineOf(editor)->text(), QStringLiteral("typed"));

        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(index.data(Qt::EditRole).toString(), QStringLiteral("typed"));
        // Polled, since the editor may close after the key event returns.
        EXPECT_TRUE(waitFor([&] { return !table->indexWidget(index); })) << "Return closes the editor";
    }
}

// A resize pass that brings new column definitions while a cell is being edited: the
// edit is stored before the cell is replaced, and the editor closes.
TEST(TableScreen, NewColumnsStoreTheOpenEditFirst)
{
    EditScreen screen;
    screen.defs = {editableColumn("name"), editableColumn("kind")};
    screen.resize(400, 300);
    screen.view();
    screen.model.setData({DictionaryRow::create({{"name", "old"}, {"kind", "x"}})});
    screen.show();
    QTableView *table = screen.tableView();
    const QModelIndex index = screen.model.index(0, 0);
    table->setCurrentIndex(index);
    table->edit(index);
    ASSERT_TRUE(lineOf(table->indexWidget(index)));
    lineOf(table->indexWidget(index))->setText(QStringLiteral("typed"));

    // A changed title makes the next pass bring in new definitions.
    screen.defs.first().setTitle(QStringLiteral("Name"));
    screen.resizeUI();
    EXPECT_EQ(screen.model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    // The typed text reached the model before the columns were replaced.
    EXPECT_EQ(screen.model.itemOfRow(0)->valueForKey("name"), QVariant("typed"));
    EXPECT_TRUE(waitFor([&] { return !table->indexWidget(index); }));
}

TEST(ScrollViewPosition, ScrollToTopShowsTheTopOfTheDocument)
{
    // A document 1000 high in a clip 300 high, scrolled to its far corner.
    QScrollArea area;
    area.setFrameShape(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.resize(300, 300);
    auto *document = new QWidget;
    document->setFixedSize(500, 1000);
    area.setWidget(document);
    area.show();
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    area.horizontalScrollBar()->setValue(area.horizontalScrollBar()->maximum());
    // With no frame and no scroll bars the viewport is 300 × 300, so the maximum offsets are 500 −
    // 300 = 200 and 1000 − 300 = 700.
    ASSERT_EQ(document->mapTo(area.viewport(), QPoint(0, 0)), QPoint(-200, -700));

    scrollToTop(&area);
    // Both offsets return to 0, not only the vertical one.
    EXPECT_EQ(document->mapTo(area.viewport(), QPoint(0, 0)), QPoint(0, 0));

    // A list screen's scroll view: its first row comes to the top.
    ListScreen screen;
    screen.resize(300, 200);
    screen.view();
    screen.show();
    XXXTableViewDataDelegate::RowList rows;
    for (int i = 0; i < 100; ++i)
        rows.append(DictionaryRow::create({{"name", QString::number(i)}}));
    screen.model.setData(rows);
    screen.tableView()->scrollToBottom();
    // 100 rows overflow the 200-high screen, so scrolling to the bottom moves row 0 out of view.
    ASSERT_GT(screen.tableView()->rowAt(0), 0);
    scrollToTop(screen.tableViewScrollView());
    EXPECT_EQ(screen.tableView()->rowAt(0), 0);

    // A null view is accepted and nothing happens.
    scrollToTop(nullptr); // nothing to scroll
}

TEST(TableScreen, SortingAColumnOrdersTheRows)
{
    ListScreen screen;
    screen.view();
    // Sorting is switched on before the header's sort indicator is expected to reorder the rows.
    screen.setSortColumns();
    // The rows were set as "b", "a"; ascending order puts "a" first, and descending puts "b"
    // first.
    screen.tableView()->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    EXPECT_EQ(screen.model.itemOfRow(0)->valueForKey("name"), QVariant("a"));
    screen.tableView()->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    EXPECT_EQ(screen.model.itemOfRow(0)->valueForKey("name"), QVariant("b"));
}

TEST(NSTableViewEX, EmptyAreaDoubleClickSendsTheAction)
{
    QMainWindow window;
    auto *table = new NSTableViewEX;
    window.setCentralWidget(table);
    window.resize(400, 300);
    XXXTableViewDataDelegate model;
    updateWithColumnNames(table, {"name"});
    model.setOwner(table);
    model.setData({DictionaryRow::create({{"name", "a"}})});
    ActionTarget target;
    table->setEmptyDoubleClickTarget(&target);
    table->setEmptyDoubleClickAction("addRow");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QPoint onRow = table->visualRect(model.index(0, 0)).center();
    // With a single row, a point 10 pixels above the viewport's bottom lies in the empty area.
    const QPoint below(10, table->viewport()->height() - 10);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, onRow);
    EXPECT_EQ(target.calls, 0);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(target.calls, 1);
    // After an empty-area double click, no row or column is recorded as clicked.
    EXPECT_EQ(table->clickedRow(), -1);
    EXPECT_EQ(table->clickedColumn(), -1);

    // While a sheet is up on the window, nothing.
    XSheet sheet;
    // The sheet's completion callback is not used here.
    sheet.beginOnWindow(&window, [](qint64) {});
    ASSERT_TRUE(waitFor([&] { return sheet.isVisible(); }));
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, below);
    // The double click is blocked while the sheet is up; after cancel the action is sent again.
    EXPECT_EQ(target.calls, 1);
    sheet.cancel();
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(target.calls, 2);
}

TEST(NSTableViewEX, DoubleEditScreenAddsARowThroughTheModel)
{
    struct Screen : X3DoubleEidtTableViewController
    {
        CountingModel model;
        XXXNSTableColumnFieldList tableColumnsDef() const override
        {
            return tableViewColumnsWithNames({"name"});
        }
        void tableViewDelegateConfig() override { model.setOwner(tableView()); }
    };
    QMainWindow window;
    auto *screen = new Screen;
    window.setCentralWidget(screen);
    window.resize(400, 300);
    screen->view();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_NE(screen->editTableView(), nullptr);
    // The double-edit screen's edit table is its main table, with "addEmptyRow" as its empty-area
    // action.
    EXPECT_EQ(screen->tableView(), screen->editTableView());
    EXPECT_EQ(screen->editTableView()->emptyDoubleClickAction(), "addEmptyRow");
    // With no rows, (10, 100) is empty area, so the action reaches the model's addEmptyRow once.
    QTest::mouseDClick(screen->editTableView()->viewport(), Qt::LeftButton, {}, QPoint(10, 100));
    EXPECT_EQ(screen->model.added, 1);
}

namespace {

// A paged table screen whose toolbar carries the "pages" label.
template <class Base> class PagedTableScreen : public Base
{
public:
    // One label item named "pages", where the screen writes "current/total".
    QList<XXXButtonToolBarItem> toolbarItemsConfig() const override
    {
        XXXButtonToolBarItem pages;
        pages.toolBarItemType = XXXButtonToolBarItem::TypeLabel;
        pages.identifier = "pages";
        return {pages};
    }
    QString pagesLabel()
    {
        // this-> is needed because toolBarView belongs to the dependent base class.
        auto *label = qobject_cast<XXXLabel *>(this->toolBarView()->buttonWithIdentifier("pages"));
        // A missing label gives a text no page label would hold, so the comparison fails visibly.
        return label ? label->text() : QString("<no label>");
    }
};

template <class Base> class PagedTableScreenTest : public testing::Test
{
};
using PagedTableScreens =
    testing::Types<X3TableViewXibPageController, X3TableViewPageController, XXXTableViewXibPageController,
                   XXXTableViewPageControllerViewController>;
TYPED_TEST_SUITE(PagedTableScreenTest, PagedTableScreens);

// Satisfied by a screen class that has goFirstPage and goLastPage.
template <class Screen>
concept PagesToEnds = requires(Screen &screen)
{
    screen.goFirstPage();
    screen.goLastPage();
};

// Only the current paged screens jump to the ends; the older ones get there through
// goPage.
static_assert(PagesToEnds<X3TableViewXibPageController> && PagesToEnds<X3TableViewPageController>);
static_assert(!PagesToEnds<XXXTableViewXibPageController> &&
              !PagesToEnds<XXXTableViewPageControllerViewController>);

template <class Screen> bool toLastPage(Screen &screen)
{
    // if constexpr leaves the untaken branch uninstantiated, so classes lacking goLastPage still
    // compile.
    if constexpr (PagesToEnds<Screen>)
        return screen.goLastPage();
    else
        return screen.goPage(screen.pageTotalNum() - 1);
}

template <class Screen> bool toFirstPage(Screen &screen)
{
    if constexpr (PagesToEnds<Screen>)
        return screen.goFirstPage();
    else
        return screen.goPage(0);
}

} // namespace

TYPED_TEST(PagedTableScreenTest, PagesThroughTheManagerAndShowsThePageInTheToolbar)
{
    // Each paged class is expected in the class registry under its meta-object class name.
    EXPECT_TRUE(Bastwick::ClassRegistry::instance().contains(TypeParam::staticMetaObject.className()));

    PagedTableScreen<TypeParam> screen;
    screen.view();
    screen.setUpToolBarConfig();

    // Without a manager nothing pages and the label reads "0/0".
    EXPECT_EQ(screen.pageTotalNum(), 0);
    EXPECT_FALSE(screen.nextPage());
    EXPECT_FALSE(toFirstPage(screen));
    EXPECT_FALSE(screen.isLastPage());
    EXPECT_EQ(screen.currentPageIndex(), 0);
    screen.updatePageInfo();
    EXPECT_EQ(screen.pagesLabel(), "0/0");

    auto *manager = new XXXPageManager;
    // The manager is reparented to the screen, which deletes it as a child; the test never does.
    screen.setPageManager(manager);
    EXPECT_EQ(manager->parent(), &screen);
    manager->setPageSize(30);
    manager->setTotalRowNum(0);
    screen.updatePageInfo();
    EXPECT_EQ(screen.pagesLabel(), "0/0") << "no rows, first page";

    // 61 rows at 30 per page are 30 + 30 + 1, which makes three pages.
    manager->setTotalRowNum(61);
    screen.updatePageInfo();
    EXPECT_EQ(manager->pageTotalNum(), 3) << "61 rows of 30 make three pages, stored in the manager";
    EXPECT_EQ(screen.pagesLabel(), "1/3");
    EXPECT_TRUE(screen.isFirstPage());
    EXPECT_FALSE(screen.prePage());

    // Each step moves, checks whether it moved, then checks the label after updatePageInfo.
    // nextPage on the last page fails, and so does goPage(3), which is past indices 0 to 2; both
    // leave the page where it was.
    const struct
    {
        std::function<bool()> move;
        bool moved;
        QString label;
    } steps[] = {
        // clang-format off
        {[&] { return screen.nextPage(); }, true, "2/3"},
        {[&] { return toLastPage(screen); }, true, "3/3"},
        {[&] { return screen.nextPage(); }, false, "3/3"},
        {[&] { return screen.goPage(3); }, false, "3/3"},
        {[&] { return screen.prePage(); }, true, "2/3"},
        {[&] { return toFirstPage(screen); }, true, "1/3"},
        // clang-format on
    };
    for (const auto &step : steps) {
        EXPECT_EQ(step.move(), step.moved) << step.label.toStdString();
        screen.updatePageInfo();
        EXPECT_EQ(screen.pagesLabel(), step.label);
    }
    // The screen reports the manager's page index, page size and row count.
    EXPECT_EQ(manager->currentPageIndex(), screen.currentPageIndex());
    EXPECT_EQ(screen.pageSize(), 30);
    EXPECT_EQ(screen.totalRowNum(), 61);
}

TYPED_TEST(PagedTableScreenTest, PageSizeOfZeroOrLessShowsEveryRowOnOnePage)
{
    PagedTableScreen<TypeParam> screen;
    screen.view();
    screen.setUpToolBarConfig();
    auto *manager = new XXXPageManager;
    screen.setPageManager(manager);
    // Non-positive page sizes put all 5 rows on one page; with no rows there are no pages and the
    // label reads "0/0".
    const struct
    {
        qint64 rows, pageSize, pages;
        QString label;
    } cases[] = {{5, 0, 1, "1/1"}, {5, -3, 1, "1/1"}, {0, 0, 0, "0/0"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, page size " << c.pageSize);
        manager->setTotalRowNum(c.rows);
        manager->setPageSize(c.pageSize);
        // Captures the log only for the updatePageInfo call below.
        TestSupport::LogCapture log;
        screen.updatePageInfo();
        EXPECT_EQ(screen.pageTotalNum(), c.pages);
        EXPECT_EQ(screen.pagesLabel(), c.label);
        // The "one page holds all" message is logged only when there are rows to put on that page.
        EXPECT_EQ(log.contains("one page holds all"), c.rows > 0);
        EXPECT_FALSE(screen.nextPage()) << "a single page has no next one";
    }
}

template <class Screen> class PagedDoubleEditScreenTest : public testing::Test
{
};
using PagedDoubleEditScreens =
    testing::Types<X3TableViewPageController, XXXTableViewPageControllerViewController>;
TYPED_TEST_SUITE(PagedDoubleEditScreenTest, PagedDoubleEditScreens);

TYPED_TEST(PagedDoubleEditScreenTest, StillAddsRowsOnTheEmptyArea)
{
    TypeParam screen;
    screen.view();
    // These paged classes also keep the double-edit table and its add-row action.
    EXPECT_EQ(screen.tableView(), screen.editTableView());
    EXPECT_EQ(screen.editTableView()->emptyDoubleClickAction(), "addEmptyRow");
}

#include "TableScreenTest.moc"
