/*
 * Tests the free functions that drive a QTableView from XXXNSTableColumnField definitions.
 * updateColumnsDef builds the model's columns, and the model then answers data, flags, alignment,
 * colour and editors according to each definition and its cell type. Other cases cover how
 * resizeColumns shares free width, the minimum width the header enforces, columns built from plain
 * names, the selection and edit-focus helpers, and how a wrapping cell is painted. TableFixture
 * owns the table and its XXXTableViewDataDelegate. Definitions are applied before wire() attaches
 * the model in some tests and after it in others.
 */
#include <pavisade/PavisadeClasses.h>
#include <pavisade/tables/TableViewExtension.h>
#include <pavisade/tables/XXXTableViewDataDelegate.h>

#include "EditingState.h"
#include "support/TestSetup.h"
#include "support/WaitFor.h"

#include <QtCore/QtMath>
#include <QtTest/QAbstractItemModelTester>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableView>

#include <gtest/gtest.h>

using namespace Pavisade;

namespace {

// The title is the identifier in upper case ("name" becomes "NAME"). A width of 0 leaves the
// column flexible for resizeColumns, and cellType defaults to 1, the type the text columns here
// use.
XXXNSTableColumnField column(const QString &id, double width = 0, double minWidth = 0, int cellType = 1)
{
    XXXNSTableColumnField def;
    def.setIdentifier(id);
    def.setTitle(id.toUpper());
    def.setWidth(width);
    def.setMinWidth(minWidth);
    def.setCellType(cellType);
    return def;
}

// A table of a given width showing a model with a few dictionary rows.
struct TableFixture
{
    explicit TableFixture(int width = 500)
    {
        table.resize(width, 300);
        // Row 1 has no "kind", so a combo-box column falls back to its default value there.
        model.setData({DictionaryRow::create({{"name", "a"}, {"on", 1}, {"kind", "x"}}),
                       DictionaryRow::create({{"name", "b"}, {"on", 0}})});
    }
    void wire()
    {
        model.setOwner(&table);
        // The tester checks the model's later signals and changes for consistency and aborts on
        // the first failure. It is made after setOwner, so the attach step itself goes unchecked.
        tester = std::make_unique<QAbstractItemModelTester>(
            &model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    int viewportWidth() const { return table.viewport()->width(); }

    QTableView table;
    XXXTableViewDataDelegate model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace

TEST(ColumnDefinitions, FreshRecordHasFontSize13AndNothingElse)
{
    // A default-constructed record, with no setters called.
    const XXXNSTableColumnField def;
    EXPECT_EQ(def.fontSize(), 13);
    EXPECT_EQ(def.cellType(), 0);
    EXPECT_FALSE(def.textColor().isValid());
    EXPECT_EQ(def.width(), 0.0);
    EXPECT_FALSE(def.editable());
    EXPECT_TRUE(def.isText());
}

TEST(ColumnDefinitions, CellsFollowTheCellType)
{
    TableFixture f;
    XXXNSTableColumnField text = column("name", 120, 120, 1);
    text.setDataAlignment(XXXNSTableColumnField::kAlignRight);
    text.setHeaderAlignment(XXXNSTableColumnField::kAlignCenter);
    text.setTextColor(Qt::red);
    XXXNSTableColumnField plain = column("name", 80, 80, 0);
    XXXNSTableColumnField check = column("on", 60, 60, 3);
    check.setEditable(true);
    XXXNSTableColumnField titledCheck = check;
    titledCheck.setShowTitleAllowed(true);
    XXXNSTableColumnField combo = column("kind", 90, 90, 2);
    combo.setEditable(true);
    combo.setItems({"x", "y", "z"});
    combo.setDefaultVal("y");
    // Five definitions give five columns, two of which show the same "on" key.
    updateColumnsDef(&f.table, {text, plain, check, titledCheck, combo});
    f.wire();

    const QAbstractItemModel &m = f.model;
    EXPECT_EQ(m.columnCount(), 5);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), "NAME");
    EXPECT_EQ(m.headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
                  Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    // Text cells: value, alignment, colour (none when the definition has none).
    EXPECT_EQ(m.index(0, 0).data().toString(), "a");
    EXPECT_EQ(m.index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    EXPECT_EQ(m.index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(m.index(0, 1).data(Qt::ForegroundRole).isValid());
    // column() leaves editable off, so even a text cell lacks ItemIsEditable.
    EXPECT_FALSE(m.flags(m.index(0, 0)) & Qt::ItemIsEditable);
    // Check boxes: state from 0/1, title "YES" only when allowed, checkable when editable.
    EXPECT_EQ(m.index(0, 2).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(m.index(1, 2).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // A check cell shows no text unless showTitleAllowed is set; with it set, the checked row 0
    // shows "YES".
    EXPECT_EQ(m.index(0, 2).data().toString(), "");
    EXPECT_EQ(m.index(0, 3).data().toString(), "YES");
    EXPECT_TRUE(m.flags(m.index(0, 2)) & Qt::ItemIsUserCheckable);
    // Combo boxes: the default value when the row has none, edited in a combo box of the items.
    EXPECT_EQ(m.index(0, 4).data().toString(), "x");
    // Row 1 has no "kind", so the combo column shows the default "y", while row 0 shows its own
    // "x".
    EXPECT_EQ(m.index(1, 4).data().toString(), "y");
    QStyleOptionViewItem option;
    std::unique_ptr<QWidget> editor(
        f.table.itemDelegateForColumn(4)->createEditor(f.table.viewport(), option, m.index(0, 4)));
    auto *box = qobject_cast<QComboBox *>(editor.get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(2), "z");
    std::unique_ptr<QWidget> textEditor(
        f.table.itemDelegateForColumn(0)->createEditor(f.table.viewport(), option, m.index(0, 0)));
    EXPECT_EQ(qobject_cast<QComboBox *>(textEditor.get()), nullptr);
    // Widths come from the definitions.
    EXPECT_EQ(f.table.horizontalHeader()->sectionSize(0), 120);
    EXPECT_EQ(f.table.horizontalHeader()->sectionSize(4), 90);
}

TEST(ColumnDefinitions, EmptyListKeepsColumnsAndANewListReplacesThem)
{
    TableFixture f;
    f.wire();
    updateColumnsDef(&f.table, {column("name", 100, 100), column("on", 100, 100)});
    // The empty list is ignored, so the two columns and the two stored definitions remain.
    updateColumnsDef(&f.table, {});
    EXPECT_EQ(f.model.columnCount(), 2);
    EXPECT_EQ(columnsDef(&f.table).size(), 2);
    updateColumnsDef(&f.table, {column("kind", 70, 70)});
    ASSERT_EQ(f.model.columnCount(), 1);
    EXPECT_EQ(f.model.headerData(0, Qt::Horizontal).toString(), "KIND");
    EXPECT_EQ(columnsDef(&f.table).size(), 1);
    // Removing every column keeps the stored list.
    removeAllColumns(&f.table);
    EXPECT_EQ(f.model.columnCount(), 0);
    EXPECT_EQ(columnsDef(&f.table).size(), 1);
}

TEST(ColumnDefinitions, ResizeColumnsSharesTheFreeWidth)
{
    struct Case
    {
        const char *name;
        XXXNSTableColumnFieldList defs;
        QList<int> expected; // -1: the table's width; -2: (width - 100) / 2
    };
    // A lone definition fills the viewport whatever its width, and when every definition has a
    // width the free space stays unused. With a viewport 498 wide, for example, each flexible
    // column beside the 100-wide one gets floor((498 − 100) / 2) = 199.
    const QList<Case> cases = {
        {"one definition takes the whole width", {column("a", 80, 80)}, {-1}},
        {"flexible columns share what sized ones leave",
         {column("a", 100, 100), column("b"), column("c")},
         {100, -2, -2}},
        {"only sized definitions change nothing", {column("a", 100, 100), column("b", 150, 150)}, {100, 150}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TableFixture f(500);
        f.wire();
        updateColumnsDef(&f.table, c.defs);
        resizeColumns(&f.table);
        const int width = f.viewportWidth();
        for (int i = 0; i < c.expected.size(); ++i) {
            // The float division and qFloor give the rounding down expected for an odd remainder.
            int want = c.expected.at(i);
            if (want == -1)
                want = width;
            else if (want == -2)
                want = qFloor((float(width) - 100.f) / 2.f);
            EXPECT_EQ(f.table.horizontalHeader()->sectionSize(i), want) << "column " << i;
        }
    }
    // Before any definitions nothing happens.
    TableFixture bare;
    // No definitions have been stored, so resizeColumns has nothing to size and adds no columns.
    bare.wire();
    resizeColumns(&bare.table);
    EXPECT_EQ(bare.model.columnCount(), 0);
}

TEST(ColumnDefinitions, MinimumWidthHoldsWhenAColumnIsResized)
{
    TableFixture f;
    f.wire();
    updateColumnsDef(&f.table, {column("name", 120, 90), column("on")});
    EXPECT_EQ(f.table.horizontalHeader()->sectionSize(0), 120);
    // 40 is below the minimum of 90, so the header snaps back to 90; 200 is above it and is kept.
    f.table.horizontalHeader()->resizeSection(0, 40);
    EXPECT_EQ(f.table.horizontalHeader()->sectionSize(0), 90);
    f.table.horizontalHeader()->resizeSection(0, 200);
    EXPECT_EQ(f.table.horizontalHeader()->sectionSize(0), 200);
    // A column without a minimum takes any width the header allows.
    f.table.horizontalHeader()->resizeSection(1, 30);
    EXPECT_EQ(f.table.horizontalHeader()->sectionSize(1), 30);
}

TEST(ColumnDefinitions, ColumnsMadeFromNames)
{
    // An empty list of names gives no definitions.
    EXPECT_TRUE(tableViewColumnsWithNames({}).isEmpty());
    const XXXNSTableColumnFieldList defs = tableViewColumnsWithNames({"key", "value"});
    ASSERT_EQ(defs.size(), 2);
    // Every name-built definition uses the name as title and identifier. It is 100 wide with a
    // minimum of 100, editable, centred in header and cells, and of cell type 1.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(defs.at(i).title(), i == 0 ? "key" : "value");
        EXPECT_EQ(defs.at(i).identifier(), defs.at(i).title());
        EXPECT_EQ(defs.at(i).width(), 100.0);
        EXPECT_EQ(defs.at(i).minWidth(), 100.0);
        EXPECT_TRUE(defs.at(i).editable());
        EXPECT_EQ(defs.at(i).headerAlignment(), XXXNSTableColumnField::kAlignCenter);
        EXPECT_EQ(defs.at(i).dataAlignment(), XXXNSTableColumnField::kAlignCenter);
        EXPECT_EQ(defs.at(i).cellType(), 1);
    }
    TableFixture f;
    f.wire();
    // An empty list of names leaves the fresh table without columns.
    updateWithColumnNames(&f.table, {});
    EXPECT_EQ(f.model.columnCount(), 0);
    updateWithColumnNames(&f.table, {"name", "kind"});
    EXPECT_EQ(f.model.columnCount(), 2);
    EXPECT_TRUE(f.model.flags(f.model.index(0, 1)) & Qt::ItemIsEditable);
}

TEST(ColumnDefinitions, SelectionAndEditingHelpers)
{
    TableFixture f;
    f.wire();
    updateWithColumnNames(&f.table, {"name"});
    f.table.show();

    // The rows are 0 and 1, so 2 is out of range and nothing is selected.
    setSelectionAtRow(&f.table, 2); // equal to the row count: nothing
    EXPECT_EQ(selectedRow(&f.table), -1);
    setSelectionAtRow(&f.table, 1);
    EXPECT_EQ(selectedRow(&f.table), 1);
    // Dropping edit focus clears the selection.
    setLostEditFoucus(&f.table);
    EXPECT_EQ(selectedRow(&f.table), -1);

    // Setting edit focus at column 0 selects row 1 again and opens an editor there.
    setEditFoucusAtColumn(&f.table, 0);
    EXPECT_EQ(selectedRow(&f.table), 1);
    EXPECT_TRUE(isEditing(f.table));

    // This model has no rows, so there is nothing to select or edit.
    XXXTableViewDataDelegate empty;
    QTableView emptyTable;
    updateWithColumnNames(&emptyTable, {"name"});
    empty.setOwner(&emptyTable);
    setEditFoucusAtColumn(&emptyTable, 0);
    EXPECT_FALSE(isEditing(emptyTable));
    EXPECT_EQ(selectedRow(&emptyTable), -1);
}

// A long list in a wrapping column of one-line rows, as the key browser's Value column
// shows it: the text runs to the column's edge and ends in an ellipsis there, rather than
// stopping after the first member. A taller row wraps.
TEST(ColumnDefinitions, AWrappingCellOfOneLineIsElidedAtTheColumnsEdge)
{
    // "4" followed by 10 through 28 is 1 + 19 × 2 = 39 digits plus 19 commas, 58 characters in
    // all.
    QStringList members{QStringLiteral("4")};
    for (int i = 10; i < 29; ++i)
        members.append(QString::number(i));
    const QString list = members.join(QLatin1Char(','));
    ASSERT_EQ(list.size(), 58);
    for (const quint64 mode :
         {XXXNSTableColumnField::kLineBreakByWordWrapping, XXXNSTableColumnField::kLineBreakByCharWrapping}) {
        SCOPED_TRACE(mode);
        TableFixture f;
        f.model.setData({DictionaryRow::create({{"value", list}})});
        XXXNSTableColumnField def = column("value", 150, 150);
        def.setLinkBreakMode(mode);
        updateColumnsDef(&f.table, {def});
        f.wire();
        f.table.setShowGrid(false);
        f.table.verticalHeader()->hide();
        // One text line plus 8 pixels per row, so the cell holds a single line.
        f.table.verticalHeader()->setDefaultSectionSize(f.table.fontMetrics().height() + 8);
        f.table.setFocusPolicy(Qt::NoFocus); // no focus frame at the cell's edges
        f.table.show();
        const QModelIndex index = f.model.index(0, 0);
        ASSERT_GT(f.table.fontMetrics().horizontalAdvance(list), 150) << "the list is wider than its column";

        // The rightmost painted column of the cell, in view coordinates.
        const auto paintedRight = [&] {
            // Leaves the cell's last two pixel columns out of the scan and takes the bottom-right
            // pixel of what remains as the background.
            const QRect cell = f.table.visualRect(index).adjusted(0, 0, -2, 0);
            const QImage image = f.table.viewport()->grab(cell).toImage();
            const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
            int right = -1;
            for (int x = 0; x < image.width(); ++x)
                for (int y = 0; y < image.height(); ++y)
                    if (image.pixel(x, y) != background)
                        right = x;
            // The largest x holding any non-background pixel, or −1 if the cell is blank.
            return right;
        };
        // 150 * 3 / 4 is 112 in integer arithmetic, so painted text past x 112 shows the text ran
        // on toward the edge.
        EXPECT_GT(paintedRight(), 150 * 3 / 4) << "the text reaches the column's edge";

        // Rows of three lines: the list wraps.
        f.table.verticalHeader()->setDefaultSectionSize(3 * f.table.fontMetrics().lineSpacing() + 8);
        // Rows are now three line spacings plus the same 8 pixels high.
        const QRect tall = f.table.visualRect(index);
        const QImage image = f.table.viewport()->grab(tall).toImage();
        const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
        int lines = 0;
        bool inLine = false;
        for (int y = 0; y < image.height(); ++y) {
            bool inked = false;
            for (int x = 0; x < image.width() && !inked; ++x)
                inked = image.pixel(x, y) != background;
            // Counts each run of inked pixel rows once, so two or more runs mean the text was laid
            // out on at least two lines.
            lines += inked && !inLine;
            inLine = inked;
        }
        EXPECT_GE(lines, 2) << "a taller cell wraps";
    }
}
