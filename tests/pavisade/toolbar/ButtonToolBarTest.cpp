/*
 * Tests of the button toolbar: lists of items become image buttons and labels, which are laid out
 * in a 24 px strip across the parent's width, relabelled by identifier, reconfigured, and drawn
 * with hover and pressed states. Most tests use Strip, which sizes a parent, places the bar and
 * runs configToolbarWithItems before layoutToolBarItem. A table test fixes the positions, widths
 * and tags for each mix of items. The other tests cover label text, the button's look, click
 * signals, the default and older filling paths, and relayout after resizes anywhere in the
 * process.
 */
#include <pavisade/forms/FormControls.h>
#include <pavisade/toolbar/XXXButtonToolBar.h>

#include "support/Contrast.h"
#include "support/LogCapture.h"
#include "support/WaitFor.h"

#include <QtGui/QCursor>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace {

// An image button with the "AddTemplate" image. A tag of 0 leaves the button untagged, and the
// layout table then expects a running number in its place.
XXXButtonToolBarItem button(qint64 tag = 0, const QString &identifier = QString())
{
    XXXButtonToolBarItem item;
    item.toolBarItemType = XXXButtonToolBarItem::TypeImageButton;
    item.image = "AddTemplate";
    item.tag = tag;
    item.identifier = identifier;
    return item;
}

// A label titled "1/3". A width of 0 makes it share the free width with the other labels that have
// no width.
XXXButtonToolBarItem label(qint64 width = 0, const QString &identifier = QString(), qint64 alignment = 0)
{
    XXXButtonToolBarItem item;
    item.toolBarItemType = XXXButtonToolBarItem::TypeLabel;
    item.title = "1/3";
    item.width = width;
    item.identifier = identifier;
    item.alignment = alignment;
    return item;
}

// An item type that the tests expect to get no view at all.
XXXButtonToolBarItem otherKind()
{
    XXXButtonToolBarItem item;
    item.toolBarItemType = 3;
    return item;
}

// A toolbar inside a parent of the given width, configured and laid out.
struct Strip
{
    // Declared before bar, so it already exists when bar's initializer takes its address;
    // destroying it also deletes the bar through Qt parenting.
    QWidget parent;
    XXXButtonToolBar *bar = new XXXButtonToolBar(&parent);

    Strip(int width, const QList<XXXButtonToolBarItem> &items)
    {
        parent.resize(width, 100);
        // The bar sits in the bottom 24 px of the 100 px parent, and every expected item y and
        // height is measured against those 24 px.
        bar->setGeometry(0, 76, width, 24);
        bar->configToolbarWithItems(items);
        bar->layoutToolBarItem();
    }
    // Gives an empty rect for an item without a view, so frames can be compared without a null
    // check.
    QRect frame(int i) const { return bar->itemView(i) ? bar->itemView(i)->geometry() : QRect(); }
};

// One row of the layout table: the parent width, the items, and for each item the expected x,
// width and "tag" property of its view.
struct LayoutCase
{
    const char *name;
    int parentWidth;
    QList<XXXButtonToolBarItem> items;
    QList<int> xs;     // per item; -1 for an item without a view
    QList<int> widths; // per item
    QList<qint64> tags;
};

// With button, button, label, button in 300 px, each button takes 32 px. The label runs from x 64
// to 300 - 32 - 1 = 267, so it has 204 px for a text much wider than that.
TEST(ButtonToolBar, ALongTextInASharedLabelStaysOnOneLineInsideItsPlace)
{
    Strip strip(300, {button(), button(), label(0, "info", 2), button()});
    auto *info = qobject_cast<XXXLabel *>(strip.bar->itemView(2));
    ASSERT_TRUE(info);
    const QString progress =
        QStringLiteral("Exported 123456 of 1000000 keys to a-rather-long-file-name-for-a-dump.txt");
    strip.bar->updateLabelWithIdentifier("info", progress);
    EXPECT_EQ(info->geometry().left(), 64) << "after the second button";
    EXPECT_EQ(info->geometry().right(), 300 - 32 - 1) << "before the last button";
    EXPECT_GE(info->y(), 0) << "one line: nothing cut off at the top";
    EXPECT_LE(info->y() + info->height(), 24) << "nor at the bottom";
    EXPECT_LE(info->fontMetrics().horizontalAdvance(info->text()), info->width()) << "nor at the sides";
    EXPECT_TRUE(info->text().startsWith("Exported")) << qPrintable(info->text());
    EXPECT_TRUE(info->text().endsWith(".txt")) << "shortened in the middle: " << qPrintable(info->text());
    EXPECT_EQ(info->toolTip(), progress) << "the whole text is at hand";

    // After the parent widens to 900 and the same text is set again, the text fits, so it is shown
    // whole and the tooltip is cleared.
    strip.parent.resize(900, 100);
    strip.bar->updateLabelWithIdentifier("info", progress);
    EXPECT_EQ(info->text(), progress) << "shown whole where it fits";
    EXPECT_TRUE(info->toolTip().isEmpty());
}

// A white 8x8 square sits in a 16x16 icon, centred in a 32 px button on a dark grey strip. The
// centre pixel falls inside the square, and x 6 lies left of the icon, which starts at x 8, so
// that pixel shows the button's background.
TEST(ButtonToolBar, HoverAndPressedKeepTheLightIconVisibleOnADarkStripAndNoStateSticks)
{
    QWidget strip;
    strip.setAutoFillBackground(true);
    QPalette palette = strip.palette();
    palette.setColor(QPalette::Window, QColor(0x3a, 0x3a, 0x3a));
    strip.setPalette(palette);
    strip.resize(64, 32);
    auto *button = new XXXToolBarButton(&strip);
    QPixmap icon(16, 16);
    icon.fill(Qt::transparent);
    {
        QPainter p(&icon);
        p.fillRect(QRect(4, 4, 8, 8), Qt::white);
    }
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(16, 16));
    button->setGeometry(16, 4, 32, 24);
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    const QPoint inside = button->mapToGlobal(button->rect().center());
    const QPoint outside = strip.mapToGlobal(QPoint(2, 2)) + QPoint(500, 500);

    const struct
    {
        const char *name;
        bool hovered;
        bool pressed;
    } states[] = {{"normal", false, false}, {"hovered", true, false}, {"pressed", true, true}};
    QColor normalAround;
    for (const auto &state : states) {
        QCursor::setPos(state.hovered ? inside : outside);
        button->setAttribute(Qt::WA_UnderMouse, state.hovered);
        button->setDown(state.pressed);
        const QImage shot = button->grab().toImage();
        const QColor iconPixel = shot.pixelColor(shot.width() / 2, shot.height() / 2);
        const QColor around = shot.pixelColor(6, shot.height() / 2);
        // Every state must keep at least 4.5:1 contrast between the icon and its surround, and the
        // icon itself must stay light.
        EXPECT_GE(TestSupport::contrastRatio(iconPixel, around), 4.5)
            << state.name << ": the icon stays visible";
        EXPECT_GT(iconPixel.lightness(), 200) << state.name;
        // Normal comes first in states, so normalAround is set before the hovered and pressed
        // surrounds are compared against it.
        if (!state.hovered && !state.pressed)
            normalAround = around;
        else
            EXPECT_GT(around.lightness(), normalAround.lightness()) << state.name << ": the state shows";
        // Releases the button so that a pressed state does not carry into the next grab.
        button->setDown(false);
    }

    // A click whose handler ran a panel, after which the pointer is elsewhere: the button
    // does not stay hovered.
    QObject::connect(button, &QAbstractButton::clicked, button, [&] { QCursor::setPos(outside); });
    // The click handler moves the pointer off the button before the click completes; afterwards
    // neither hover nor down may remain.
    QCursor::setPos(inside);
    button->setAttribute(Qt::WA_UnderMouse, true);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(button->isHovered());
    EXPECT_FALSE(button->isDown());
}

} // namespace

// Each case builds a fresh strip. At 300 px one button leaves 268 px, split 134 and 134, so the
// button sits at 134 and the second label at 166. At 101 px three labels get 33.67 each, so the
// edges round to 0, 34, 67 and 101, giving widths 34, 33 and 34. Untagged buttons are numbered by
// their order among buttons; in the other-kind case the last button is the second, so its tag is
// 1. In a 50 px parent, 64 px of buttons leave the label 0 px rather than a negative width.
TEST(ButtonToolBar, LayoutTable)
{
    const QList<LayoutCase> cases = {
        {"three untagged buttons", 400, {button(), button(), button()}, {0, 32, 64}, {32, 32, 32}, {0, 1, 2}},
        {"a tagged button keeps the running number going",
         400,
         {button(), button(5), button()},
         {0, 32, 64},
         {32, 32, 32},
         {0, 5, 2}},
        {"a label with a width is fixed", 1000, {label(120)}, {0}, {120}, {0}},
        {"labels without a width share the free width",
         300,
         {label(), button(), label()},
         {0, 134, 166},
         {134, 32, 134},
         {0, 0, 0}},
        {"the worked example", 400, {button(), button(), label()}, {0, 32, 64}, {32, 32, 336}, {0, 1, 0}},
        {"odd shares are rounded once, after the arithmetic",
         101,
         {label(), label(), label()},
         {0, 34, 67},
         {34, 33, 34},
         {0, 0, 0}},
        {"an item of another kind has no view and shifts nothing",
         400,
         {button(), otherKind(), label(100), button()},
         {0, -1, 32, 132},
         {32, 0, 100, 32},
         {0, 0, 0, 1}},
        {"fixed items wider than the parent leave labels no width",
         50,
         {button(), button(), label()},
         {0, 32, 64},
         {32, 32, 0},
         {0, 1, 0}},
    };
    for (const LayoutCase &c : cases) {
        SCOPED_TRACE(c.name);
        Strip strip(c.parentWidth, c.items);
        for (int i = 0; i < c.items.size(); ++i) {
            SCOPED_TRACE(i);
            QWidget *view = strip.bar->itemView(i);
            // A negative expected x marks an item that must have no view.
            if (c.xs.at(i) < 0) {
                EXPECT_EQ(view, nullptr);
                continue;
            }
            ASSERT_TRUE(view);
            EXPECT_EQ(view->x(), c.xs.at(i));
            EXPECT_EQ(view->width(), c.widths.at(i));
            EXPECT_EQ(view->property("tag").toLongLong(), c.tags.at(i));
            // Image buttons take a full 32x24 cell at the top of the strip.
            if (c.items.at(i).toolBarItemType == XXXButtonToolBarItem::TypeImageButton) {
                EXPECT_EQ(view->geometry(), QRect(c.xs.at(i), 0, 32, 24));
            }
        }
    }
}

// The item's text colour reaches the label's palette and its font is 12 px. Sharing the 300 px
// less the 32 px button, the label is 268 px wide; once the shown parent grows to 500 it is laid
// out again to 468.
TEST(ButtonToolBar, LabelsAreCentredVerticallyAlignedAndFollowTheParentWidth)
{
    XXXButtonToolBarItem coloured = label(0, "pages", 2);
    coloured.textColor = Qt::red;
    Strip strip(300, {button(), coloured});
    auto *pages = qobject_cast<XXXLabel *>(strip.bar->itemView(1));
    ASSERT_TRUE(pages);
    EXPECT_TRUE(pages->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(pages->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(pages->font().pixelSize(), 12);
    EXPECT_GT(pages->height(), 0);
    EXPECT_LT(pages->height(), 24);
    // Twice the top plus the height equals 24 when the label is centred; the tolerance of 1
    // absorbs an odd leftover pixel.
    EXPECT_LE(std::abs(pages->y() * 2 + pages->height() - 24), 1) << "centred in the 24 px strip";
    EXPECT_EQ(pages->width(), 268);

    strip.parent.show();
    strip.parent.resize(500, 100);
    EXPECT_EQ(pages->width(), 468) << "a label without a width shares the free width at every layout";

    strip.bar->updateLabelWithIdentifier("pages", "2/3");
    EXPECT_EQ(pages->text(), "2/3");
    // An unknown identifier changes nothing. buttonWithIdentifier finds labels as well as buttons,
    // and returns null for an unknown identifier.
    strip.bar->updateLabelWithIdentifier("nothing", "x");
    EXPECT_EQ(strip.bar->buttonWithIdentifier("pages"), pages);
    EXPECT_EQ(strip.bar->buttonWithIdentifier("nothing"), nullptr);

    // A label laid out while empty takes the height of the text it is given later.
    XXXButtonToolBarItem empty = label(0, "info");
    empty.title.clear();
    Strip later(300, {button(), empty});
    auto *info = qobject_cast<XXXLabel *>(later.bar->itemView(1));
    ASSERT_TRUE(info);
    later.bar->updateLabelWithIdentifier("info", "Exported 100 of 250 keys");
    EXPECT_GT(info->height(), 0);
    EXPECT_LE(std::abs(info->y() * 2 + info->height() - 24), 1);
}

// A click on the tipped button emits buttonClicked with the button itself and writes a
// "buttonCallback" log line; the untipped button has no tooltip.
TEST(ButtonToolBar, ClicksReportTheButtonAndASecondConfigurationReplacesTheViews)
{
    XXXButtonToolBarItem tipped = button(8);
    tipped.tooltips = "Reload";
    Strip strip(400, {button(1), tipped});
    QSignalSpy clicks(strip.bar, &XXXButtonToolBar::buttonClicked);
    auto *reload = qobject_cast<QAbstractButton *>(strip.bar->itemView(1));
    ASSERT_TRUE(reload);
    EXPECT_EQ(reload->toolTip(), "Reload");
    EXPECT_TRUE(strip.bar->itemView(0)->toolTip().isEmpty());

    TestSupport::LogCapture log;
    reload->click();
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).value<QAbstractButton *>(), reload);
    EXPECT_TRUE(log.contains("buttonCallback"));

    // A second configuration replaces the views. Once events are processed, the single 50 px label
    // at x 0 is the bar's only direct child, and an empty list leaves none.
    strip.bar->configToolbarWithItems({label(50, "only")});
    strip.bar->layoutToolBarItem();
    QApplication::processEvents();
    EXPECT_EQ(strip.bar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_EQ(strip.frame(0), QRect(0, strip.frame(0).y(), 50, strip.frame(0).height()));

    strip.bar->configToolbarWithItems({});
    strip.bar->layoutToolBarItem();
    EXPECT_EQ(strip.bar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 0);
}

// setUpDefaultToolbarConfig gives three image buttons whose images all resolve to icons, with
// element frames at x 0, 32 and 64. The older setItems path builds buttons from image names, tags
// them 0 and 1, sizes them 32x24 and leaves buttonItems empty.
TEST(ButtonToolBar, DefaultsAndTheOlderFilling)
{
    QWidget parent;
    parent.resize(200, 50);
    auto *bar = new XXXButtonToolBar(&parent);
    bar->setUpDefaultToolbarConfig();
    bar->layoutToolBarItem();
    ASSERT_EQ(bar->buttonItems().size(), 3);
    for (int i = 0; i < 3; ++i) {
        auto *b = qobject_cast<QAbstractButton *>(bar->itemView(i));
        ASSERT_TRUE(b);
        EXPECT_FALSE(b->icon().isNull()) << "the add, remove and refresh images are found";
        EXPECT_EQ(bar->elementFrameAtIndex(i), QRectF(32.0 * i, 0, 32, 24));
    }

    XXXButtonToolBar older;
    older.setItems({"AddTemplate", "RemoveTemplate"});
    const auto buttons = older.findChildren<XXXToolBarButton *>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons.at(0)->tag(), 0);
    EXPECT_EQ(buttons.at(1)->tag(), 1);
    EXPECT_EQ(buttons.at(1)->size(), QSize(32, 24));
    EXPECT_TRUE(older.buttonItems().isEmpty());
}

// addToolBarItemToView2 places the views without a layoutToolBarItem call. It ignores the item's
// tag, identifier and tooltip, and skips the other-kind item without leaving a gap, so the label
// follows the two buttons at x 64.
TEST(ButtonToolBar, TheOlderItemViewsArePlacedAtOnceAndTaggedByRunningNumber)
{
    QWidget parent;
    parent.resize(300, 50);
    auto *bar = new XXXButtonToolBar(&parent);
    XXXButtonToolBarItem tipped = button(9, "named");
    tipped.tooltips = "Tip";
    bar->setButtonItems({button(), tipped, otherKind(), label(0, "pages")});
    bar->addToolBarItemToView2();
    auto *first = qobject_cast<XXXToolBarButton *>(bar->itemView(0));
    auto *second = qobject_cast<XXXToolBarButton *>(bar->itemView(1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->geometry(), QRect(0, 0, 32, 24));
    EXPECT_EQ(second->geometry(), QRect(32, 0, 32, 24));
    EXPECT_EQ(second->tag(), 1) << "the running number, whatever the item's tag";
    EXPECT_TRUE(second->objectName().isEmpty());
    EXPECT_TRUE(second->toolTip().isEmpty());
    EXPECT_EQ(bar->itemView(2), nullptr);
    auto *pages = qobject_cast<XXXLabel *>(bar->itemView(3));
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->x(), 64);
    EXPECT_EQ(pages->tag(), 0);
}

// Widths may come from views anywhere, so a resize of any widget in the process, not only
// of the toolbar or its parent, lays the items out again (on the next turn).
TEST(ButtonToolBar, AnyResizeInTheProcessLaysTheItemsOutAgain)
{
    Strip strip(300, {button(), button()});
    const QRect placed = strip.frame(1);
    struct Trigger
    {
        const char *name;
        std::function<void()> resize;
    };
    // Hidden widgets keep their resize events until shown.
    strip.parent.show();
    QWidget elsewhere;
    elsewhere.resize(50, 50);
    elsewhere.show();
    const Trigger triggers[] = {
        {"an unrelated window", [&] { elsewhere.resize(elsewhere.width() + 10, 60); }},
        {"an item view", [&] { strip.bar->itemView(0)->resize(33, 24); }},
    };
    for (const Trigger &trigger : triggers) {
        SCOPED_TRACE(trigger.name);
        // A move without a resize puts the second view out of place, so only a relayout set off by
        // the trigger can bring it back; waitFor lets the next turn of the event loop run.
        strip.bar->itemView(1)->move(200, 0); // out of place, without a resize
        trigger.resize();
        EXPECT_TRUE(waitFor([&] { return strip.frame(1).x() != 200; }));
    }
    // After the first view was resized to 33, the second item ends up directly after the first and
    // keeps its earlier width.
    EXPECT_EQ(strip.frame(1).x(), strip.frame(0).right() + 1) << "the second item follows the first";
    EXPECT_EQ(strip.frame(1).width(), placed.width());
}
