/*
 * Exercises TBWindow's custom title bar through its public setters and through synthetic Qt mouse
 * and key events. The areas covered are button layout, bar height, sheet placement, dragging the
 * window by its bar, full screen, edge grips, activation state and replacement buttons. Each test
 * builds its own window, changes a few settings and compares pixel geometry with values derived
 * from 14 by 14 buttons, a 7 pixel left margin and a 3 pixel top margin. Placement that settles
 * later is polled with waitFor, while geometry that setters change at once is checked straight
 * after the call. The last test uses a bare TBWindow, so the window system's focus rather than the
 * fixture decides activation.
 */
#include "ChromeTestHelpers.h"

#include <kestrune/chrome/ChromeMetrics.h>
#include <kestrune/chrome/TBTitlebarContainer.h>
#include <pavisade/sheets/SheetHost.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>
#include <gtest/gtest.h>

using namespace ChromeTest;

TEST(TitleBarWindow, LaysTheStandardButtonsOutInARowOrAColumn)
{
    // One row of expectations: a bar height and layout flags, and the top-left corner each button
    // must reach.
    struct Case
    {
        double barHeight;
        bool vertical;
        bool centred;
        double separation;
        QPoint close, minimize, zoom; // top-left corners, in window coordinates
    };
    // 14 x 14 buttons, left margin 7, top margin 3.
    const Case cases[] = {
        {22, false, true, 6, {7, 4}, {27, 4}, {47, 4}},
        {36, false, true, 6, {7, 11}, {27, 11}, {47, 11}},
        {36, false, false, 6, {7, 3}, {27, 3}, {47, 3}},
        {36, false, true, 10, {7, 11}, {31, 11}, {55, 11}},
        // Column of height 14 * 3 + 2 * (6 - 2) = 50, centred in 80: close on top, gaps of 4.
        {80, true, true, 6, {7, 15}, {7, 33}, {7, 51}},
        {80, true, false, 6, {7, 3}, {7, 21}, {7, 39}},
    };
    // A fresh window per case, so no setting from an earlier case leaks into the next.
    for (const Case &c : cases) {
        ShownWindow shown;
        TBWindow &w = shown.window;
        // Every setter runs before the checks, so the positions reflect all four settings together
        // rather than an intermediate layout.
        w.setTitleBarHeight(c.barHeight);
        w.setVerticalTrafficLightButtons(c.vertical);
        w.setCenterTrafficLightButtons(c.centred);
        w.setTrafficLightSeparation(c.separation);
        SCOPED_TRACE(testing::Message()
                     << c.barHeight << (c.vertical ? " column" : " row") << " sep " << c.separation);
        // Worked example for the fourth case: a row centred in 36 gives y = (36 - 14) / 2 = 11,
        // and a separation of 10 gives x = 7, 7 + 14 + 10 = 31 and 31 + 24 = 55.
        EXPECT_EQ(w.closeButtonToLayout()->pos(), c.close);
        EXPECT_EQ(w.minimizeButtonToLayout()->pos(), c.minimize);
        EXPECT_EQ(w.zoomButtonToLayout()->pos(), c.zoom);
    }
}

// The default bar height is 22, as the content's starting y shows.
TEST(TitleBarWindow, ATallerBarKeepsTheTopEdgeAndTheContentSize)
{
    ShownWindow shown;
    TBWindow &w = shown.window;
    EXPECT_EQ(w.titleBarHeight(), Kestrune::kTBStandardTitleBarHeight);
    const QRect before = w.geometry();
    const QSize content = w.centralWidget()->size();
    EXPECT_EQ(w.centralWidget()->y(), 22);

    w.setTitleBarHeight(36);
    EXPECT_EQ(w.geometry().top(), before.top());
    // The window grows by exactly the extra bar height, 36 - 22 = 14, downward from a fixed top
    // edge, so the central widget keeps its size.
    EXPECT_EQ(w.geometry().height(), before.height() + 14);
    EXPECT_TRUE(waitFor([&] { return w.centralWidget()->y() == 36; }));
    EXPECT_EQ(w.centralWidget()->size(), content);
    EXPECT_EQ(w.titleBarContainer()->geometry(), QRect(0, 0, w.width(), 36));
    EXPECT_EQ(w.contentViewFrame(), QRect(0, 36, w.width(), w.height() - 36));

    // The same height again changes nothing.
    const QRect after = w.geometry();
    // Setting an unchanged height must be a no-op rather than growing the window by another 14.
    w.setTitleBarHeight(36);
    EXPECT_EQ(w.geometry(), after);
}

TEST(TitleBarWindow, AToolbarBringsTheStandardHeightAndSheetsHangBelowIt)
{
    ShownWindow shown;
    TBWindow &w = shown.window;
    w.setTitleBarHeight(36);
    // Worked example: with a 36 pixel bar, a 300 wide sheet is centred horizontally and its top
    // sits at window y 36, mapped to global coordinates.
    const QSize sheet(300, 200);
    // Centred, its top at the bottom of the bar, found through the screen framework.
    EXPECT_EQ(Pavisade::sheetPosition(&w, sheet), w.mapToGlobal(QPoint((w.width() - 300) / 2, 36)));

    // The window takes ownership of the toolbar through addToolBar, so the raw new is not leaked.
    auto *toolbar = new QToolBar(QStringLiteral("main"));
    toolbar->addAction(QStringLiteral("Connect"));
    w.addToolBar(Qt::TopToolBarArea, toolbar);
    // With a toolbar the bar height falls back to the standard 22, and the next check shows that
    // later setTitleBarHeight calls are ignored while it is present.
    EXPECT_EQ(w.titleBarHeight(), 22.0);
    w.setTitleBarHeight(50);
    EXPECT_EQ(w.titleBarHeight(), 22.0);
    // The toolbar is laid out later, so its height is read only once it is visible and the window
    // reports a non-zero toolbar height.
    ASSERT_TRUE(waitFor([&] { return toolbar->isVisible() && w.toolbarHeight() > 0; }));
    EXPECT_EQ(w.toolbarHeight(), toolbar->height());
    EXPECT_EQ(Pavisade::sheetPosition(&w, sheet),
              w.mapToGlobal(QPoint((w.width() - 300) / 2, 22 + toolbar->height())));
    EXPECT_EQ(w.centralWidget()->y(), 22 + toolbar->height());
}

namespace {
// Test delegate that shifts the window's proposed sheet rectangle 40 pixels down, so the result
// shows whether the delegate was consulted.
struct PlacingDelegate : QObject, TBWindowDelegate
{
    std::optional<QRect> windowWillPositionSheet(TBWindow *, const QRect &proposed) override
    {
        return proposed.translated(0, 40);
    }
};
} // namespace

TEST(TitleBarWindow, ADelegateThatPlacesSheetsDecides)
{
    ShownWindow shown;
    TBWindow &w = shown.window;
    PlacingDelegate delegate;
    w.setDelegate(&delegate);
    // The default proposal is centred at y 22, and the delegate adds 40, giving 62.
    EXPECT_EQ(w.sheetPosition(QSize(100, 50)), w.mapToGlobal(QPoint((w.width() - 100) / 2, 22 + 40)));
    // A delegate that goes away leaves the window's own placement.
    {
        QObject shortLived;
        // shortLived is destroyed at the closing brace, so the window must stop using it as a
        // delegate instead of calling into a dead object.
        w.setDelegate(&shortLived);
    }
    EXPECT_EQ(w.sheetPosition(QSize(100, 50)), w.mapToGlobal(QPoint((w.width() - 100) / 2, 22)));
}

TEST(TitleBarWindow, DraggingTheBarMovesTheWindowOnceTheThresholdIsReached)
{
    ShownWindow shown;
    TBWindow &w = shown.window;
    TBTitlebarContainer *bar = w.titleBarContainer();
    // The threshold is compared per axis, as the moves below show: 4 and 1 pixels do not start a
    // drag, 6 pixels in x does.
    w.setMouseDragDetectionThreshold(5.0);
    const QPoint start = w.pos();

    sendMouse(bar, QEvent::MouseButtonPress, QPointF(200, 10));
    sendMouse(bar, QEvent::MouseMove, QPointF(202, 10));
    sendMouse(bar, QEvent::MouseMove, QPointF(204, 11));
    EXPECT_EQ(w.pos(), start) << "below the threshold on both axes";
    EXPECT_FALSE(bar->isDragging());
    // Crossing the threshold applies the whole accumulated offset (6, 1) in one step, not just the
    // part beyond 5.
    sendMouse(bar, QEvent::MouseMove, QPointF(206, 11));
    EXPECT_EQ(w.pos(), start + QPoint(6, 1)) << "the whole sum at once";
    EXPECT_TRUE(bar->isDragging());
    // The bar moved with the window, so the same local point is a new global one.
    sendMouse(bar, QEvent::MouseMove, QPointF(206, 21));
    // Worked example: the press was at global start + (200, 10). After the window moved by (6, 1),
    // local (206, 21) is global start + (212, 22), so the window moves by (12, 12) in total.
    EXPECT_EQ(w.pos(), start + QPoint(12, 12));
    sendMouse(bar, QEvent::MouseButtonRelease, QPointF(206, 21), Qt::NoButton);

    // In full screen the bar does not move the window.
    w.toggleFullScreen();
    // In full screen the window's position is read after toggling, and a 60 by 30 drag must leave
    // it unchanged.
    const QPoint full = w.pos();
    sendMouse(bar, QEvent::MouseButtonPress, QPointF(200, 10));
    sendMouse(bar, QEvent::MouseMove, QPointF(260, 40));
    sendMouse(bar, QEvent::MouseButtonRelease, QPointF(260, 40), Qt::NoButton);
    EXPECT_EQ(w.pos(), full);
}

TEST(TitleBarWindow, FullScreenStateMachine)
{
    // Both runs must end with the same normal-mode state, whether or not the bar was hidden in
    // full screen.
    for (const bool hideBar : {false, true}) {
        SCOPED_TRACE(hideBar ? "bar hidden in full screen" : "bar kept");
        ShownWindow shown;
        TBWindow &w = shown.window;
        w.setTitleBarHeight(36);
        w.setHideTitleBarInFullScreen(hideBar);
        const QRect normal = w.geometry();
        QStringList order;
        // Only three notifications are recorded, and their order is compared at the end of the
        // run.
        QObject::connect(&w, &TBWindow::willEnterFullScreen, [&] { order << "will-enter"; });
        QObject::connect(&w, &TBWindow::willExitFullScreen, [&] { order << "will-exit"; });
        QObject::connect(&w, &TBWindow::didExitFullScreen, [&] { order << "did-exit"; });

        w.toggleFullScreen();
        EXPECT_TRUE(w.isInFullScreen());
        EXPECT_TRUE(w.styleMask() & TBWindow::FullScreen);
        EXPECT_EQ(w.geometry(), w.screen()->geometry());
        // Hiding the bar in full screen reports a height of 0; keeping it preserves the 36 set
        // before entry.
        EXPECT_EQ(w.titleBarHeight(), hideBar ? 0.0 : 36.0);
        EXPECT_EQ(w.titleBarView()->isVisible(), !hideBar);
        // The content takes the whole window, and nothing of the bar lies over it: the
        // bar and its buttons wait above the window's top edge.
        EXPECT_FALSE(w.isTitleBarShown());
        // No top margin is reserved, otherwise the content would start below y 0 even though the
        // bar is off screen.
        EXPECT_EQ(w.contentsMargins().top(), 0);
        EXPECT_EQ(w.contentViewFrame(), w.rect());
        EXPECT_TRUE(waitFor([&] { return w.centralWidget()->geometry() == w.rect(); }));
        EXPECT_LE(w.titleBarContainer()->geometry().bottom(), 0);
        for (QAbstractButton *button : {w.closeButtonToLayout(), w.minimizeButtonToLayout(),
                                        w.zoomButtonToLayout(), w.fullScreenButtonToLayout()})
            EXPECT_LE(button->geometry().bottom(), 0) << button->accessibleName().toStdString();

        // Leaving full screen must restore the exact saved geometry, the 36 pixel bar and the
        // content offset.
        w.toggleFullScreen();
        EXPECT_FALSE(w.isInFullScreen());
        EXPECT_FALSE(w.styleMask() & TBWindow::FullScreen);
        EXPECT_EQ(w.geometry(), normal);
        EXPECT_EQ(w.titleBarHeight(), 36.0);
        EXPECT_TRUE(w.titleBarView()->isVisible());
        EXPECT_TRUE(w.isTitleBarShown());
        EXPECT_EQ(w.titleBarContainer()->geometry(), QRect(0, 0, w.width(), 36));
        EXPECT_TRUE(waitFor([&] { return w.centralWidget()->y() == 36; })) << "below the bar again";
        // The will-enter, will-exit, did-exit order is checked once per run on a fresh window, so
        // entries from the other run cannot mix in.
        EXPECT_EQ(order, QStringList({"will-enter", "will-exit", "did-exit"}));
    }
}

TEST(TitleBarWindow, InFullScreenThePointerAtTheTopEdgeBringsTheBarBackAboveTheContent)
{
    ShownWindow shown;
    TBWindow &w = shown.window;
    w.setTitleBarHeight(36);
    w.menuBar()->addMenu(QStringLiteral("File"));
    w.toggleFullScreen();
    // The spy is created after entering full screen, so only changes caused by the pointer are
    // counted.
    QSignalSpy revealed(&w, &TBWindow::titleBarRevealedChanged);
    ASSERT_TRUE(waitFor([&] { return w.menuBar()->isVisible() && w.menuBar()->y() == 0; }));
    const int menuHeight = w.menuBar()->height();

    // The pointer starts well below the edge, so the next move is an arrival at y 0.
    movePointer(&w, QPointF(300, 200));
    // A move with the left button held counts as a drag, which the window must not take as a
    // request to reveal the bar.
    movePointer(&w, QPointF(300, 0), Qt::LeftButton);
    EXPECT_FALSE(w.isTitleBarShown()) << "a drag that reaches the edge leaves the bar hidden";

    movePointer(&w, QPointF(300, 0));
    EXPECT_TRUE(w.isTitleBarShown());
    // Revealing emits titleBarRevealedChanged exactly once.
    EXPECT_EQ(revealed.size(), 1);
    EXPECT_EQ(w.titleBarContainer()->geometry(), QRect(0, 0, w.width(), 36));
    // The bar's buttons come back inside it, the full-screen button among them.
    for (QAbstractButton *button : {w.closeButtonToLayout(), w.fullScreenButtonToLayout()})
        EXPECT_TRUE(QRect(0, 0, w.width(), 36).contains(button->geometry()))
            << button->accessibleName().toStdString();
    // The menu bar and the content move down below it rather than under it.
    EXPECT_TRUE(waitFor([&] { return w.menuBar()->y() == 36; }));
    EXPECT_TRUE(waitFor([&] { return w.centralWidget()->y() == 36 + menuHeight; }));
    EXPECT_EQ(w.contentViewFrame().top(), 36 + menuHeight);
    EXPECT_EQ(Pavisade::sheetPosition(&w, QSize(300, 200)).y(),
              w.mapToGlobal(QPoint(0, 36 + menuHeight)).y());

    // Over the menu bar it brought down the bar stays; below it, the bar goes again.
    movePointer(&w, QPointF(300, 36 + menuHeight / 2));
    // The pointer is halfway down the menu bar, which is now below the revealed bar, so the bar
    // must stay shown.
    EXPECT_TRUE(w.isTitleBarShown());
    movePointer(&w, QPointF(300, 36 + menuHeight + 20));
    EXPECT_FALSE(w.isTitleBarShown());
    // Hiding the bar emits the second change, and the menu bar and content then move back up by
    // 36.
    EXPECT_EQ(revealed.size(), 2);
    EXPECT_TRUE(waitFor([&] { return w.menuBar()->y() == 0 && w.centralWidget()->y() == menuHeight; }));

    // Out of full screen the pointer has no say.
    w.toggleFullScreen();
    // After leaving full screen the bar is always shown, and pointer moves emit no more reveal
    // changes.
    movePointer(&w, QPointF(300, 200));
    EXPECT_TRUE(w.isTitleBarShown());
    EXPECT_EQ(revealed.size(), 2);
}

TEST(TitleBarWindow, F11AndEscapeLeaveFullScreen)
{
    ShownWindow shown;
    TBWindow &w = shown.window;
    w.activateWindow();
    // Key clicks reach the window only when it is active, so the test stops here if activation
    // never arrives.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const QRect normal = w.geometry();
    for (const Qt::Key key : {Qt::Key_F11, Qt::Key_Escape}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        w.toggleFullScreen();
        ASSERT_TRUE(w.isInFullScreen());
        // Sent where the keyboard is, the window's body, which takes neither key itself.
        QTest::keyClick(w.centralWidget(), key);
        // Both keys must restore the geometry saved before entering full screen.
        EXPECT_FALSE(w.isInFullScreen());
        EXPECT_EQ(w.geometry(), normal);
    }
    // Escape outside full screen is not the window's; F11 goes into full screen.
    QTest::keyClick(w.centralWidget(), Qt::Key_Escape);
    EXPECT_FALSE(w.isInFullScreen());
    // Outside full screen F11 toggles into full screen, while the Escape just before it was
    // ignored.
    QTest::keyClick(w.centralWidget(), Qt::Key_F11);
    EXPECT_TRUE(w.isInFullScreen());
}

TEST(TitleBarWindow, EdgeDragsKeepTheOppositeEdgesAndTheMinimumSize)
{
    const QRect start(100, 100, 800, 500);
    const QSize minimum(480, 300);
    struct Case
    {
        Qt::Edges edges;
        QPoint delta;
        QRect expected;
    };
    // Worked examples against 800 by 500 at (100, 100) with a minimum of 480 by 300: a right-edge
    // drag ignores the y delta; a left drag of 50 keeps the right edge at 900; a bottom-right drag
    // of (-600, -400) clamps to 480 by 300; a top-left drag of (700, 700) clamps to 480 by 300 and
    // keeps the right and bottom edges at 900 and 600, giving (420, 300).
    const Case cases[] = {
        {Qt::RightEdge, {50, 30}, QRect(100, 100, 850, 500)},
        {Qt::LeftEdge, {50, 0}, QRect(150, 100, 750, 500)},
        {Qt::TopEdge | Qt::LeftEdge, {-20, -10}, QRect(80, 90, 820, 510)},
        {Qt::BottomEdge | Qt::RightEdge, {-600, -400}, QRect(100, 100, 480, 300)},
        {Qt::LeftEdge | Qt::TopEdge, {700, 700}, QRect(420, 300, 480, 300)},
    };
    // geometryForEdgeDrag is static, so these cases need no shown window.
    for (const Case &c : cases)
        EXPECT_EQ(TBWindow::geometryForEdgeDrag(start, c.edges, c.delta, minimum), c.expected) << c.delta.x();

    // Offscreen there is no window-system resize: the grip changes the geometry itself.
    ShownWindow shown;
    TBWindow &w = shown.window;
    // The bottom-right grip is found by its edges, since the window's children are searched
    // without relying on their order.
    TBWindowGrip *corner = nullptr;
    for (TBWindowGrip *grip : w.findChildren<TBWindowGrip *>())
        if (grip->edges() == (Qt::BottomEdge | Qt::RightEdge))
            corner = grip;
    ASSERT_NE(corner, nullptr);
    // The corner grip is 6 by 6 and flush with the window's bottom-right corner.
    EXPECT_EQ(corner->geometry(), QRect(w.width() - 6, w.height() - 6, 6, 6));
    const QRect before = w.geometry();
    sendMouse(corner, QEvent::MouseButtonPress, QPointF(3, 3));
    // Moving from local (3, 3) to (43, 23) grows the window by (40, 20) and keeps its top-left
    // corner.
    sendMouse(corner, QEvent::MouseMove, QPointF(43, 23));
    sendMouse(corner, QEvent::MouseButtonRelease, QPointF(43, 23), Qt::NoButton);
    EXPECT_EQ(w.geometry(), QRect(before.topLeft(), before.size() + QSize(40, 20)));

    // Without the window system's frame nothing else bounds a drag: however far the
    // corner goes, the window keeps the size that leaves its bar and grips usable.
    sendMouse(corner, QEvent::MouseButtonPress, QPointF(3, 3));
    // A huge negative drag clamps to kTBWindowMinimumSize rather than producing a negative size.
    sendMouse(corner, QEvent::MouseMove, QPointF(-3000, -3000));
    sendMouse(corner, QEvent::MouseButtonRelease, QPointF(-3000, -3000), Qt::NoButton);
    EXPECT_EQ(w.geometry(), QRect(before.topLeft(), Kestrune::kTBWindowMinimumSize));

    // A window that may not be resized has no grips.
    w.setStyleMask(TBWindow::Titled | TBWindow::Closable);
    // A style mask without a resizable flag hides the grips.
    EXPECT_FALSE(corner->isVisible());
}

TEST(TitleBarWindow, FrameRequestsWhileTheStyleChangesAreDropped)
{
    ShownWindow shown;
    TBWindow &w = shown.window;
    const QRect before = w.geometry();
    // The content's paint during the style change asks for another frame.
    struct Asker : QObject
    {
        TBWindow *window = nullptr;
        int asked = 0;
        // Issues setFrame on the first paint only, so at most one request can be dropped.
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && asked == 0) {
                ++asked;
                // The request is made from inside setStyleMask's synchronous repaint, which is the
                // window the test expects to drop it.
                window->setFrame(QRect(10, 10, 300, 200), true);
            }
            return false;
        }
    } asker;
    asker.window = &w;
    w.centralWidget()->installEventFilter(&asker);
    // The filter is removed straight after the style change, so later paints cannot issue more
    // requests.
    w.setStyleMask(TBWindow::Titled | TBWindow::Closable | TBWindow::Miniaturizable);
    w.centralWidget()->removeEventFilter(&asker);
    EXPECT_EQ(asker.asked, 1) << "the style change displays the content at once";
    QApplication::processEvents();
    // Pending events are processed first, so a deferred resize would show up before the geometry
    // is compared.
    EXPECT_EQ(w.geometry(), before);

    // Outside a style change the same request is carried out.
    w.setFrame(QRect(before.topLeft(), QSize(640, 420)), true);
    // The identical call outside a style change applies at once.
    EXPECT_EQ(w.geometry(), QRect(before.topLeft(), QSize(640, 420)));
}

TEST(TitleBarWindow, BarControlsFollowTheActivationHook)
{
    ShownWindow shown;
    TBWindow &w = shown.window;
    // A direct child of the bar view is one of the bar's own controls, and its enabled state
    // follows activation.
    auto *control = new QPushButton(QStringLiteral("x"), w.titleBarView());
    // Nested one widget deeper, this button keeps its enabled state but still reports the window's
    // main state.
    auto *nested = new QPushButton(QStringLiteral("y"), new QWidget(w.titleBarView()));
    QSignalSpy changes(&w, &TBWindow::activationStateChanged);

    // shown.main is what the activation hook reports, and the window reads it when
    // activationStateDidChange is called.
    shown.main = false;
    // The second call sees no change, which the count of two signals below relies on.
    w.activationStateDidChange();
    w.activationStateDidChange();
    EXPECT_FALSE(control->isEnabled());
    EXPECT_TRUE(nested->isEnabled()) << "only the bar's own controls";
    EXPECT_FALSE(Kestrune::windowDrawsAsMain(nested));

    shown.main = true;
    w.activationStateDidChange();
    EXPECT_TRUE(control->isEnabled());
    EXPECT_TRUE(Kestrune::windowDrawsAsMain(nested));
    ASSERT_EQ(changes.count(), 2) << "one signal per change";
    EXPECT_FALSE(changes.at(0).at(0).toBool());
    EXPECT_TRUE(changes.at(1).at(0).toBool());
}

TEST(TitleBarWindow, FullScreenButtonAndReplacementButtons)
{
    ShownWindow shown;
    TBWindow &w = shown.window;
    QAbstractButton *fullScreen = w.fullScreenButtonToLayout();
    // The measured margin of the standard button, then a margin of our own, centred.
    EXPECT_EQ(w.fullScreenButtonRightMargin(), Kestrune::kTBStandardFullScreenButtonRightMargin);
    // The standard button is 14 wide at x = width - 18, which leaves a 4 pixel right margin, and
    // it sits at the 3 pixel top margin.
    EXPECT_EQ(fullScreen->geometry(), QRect(w.width() - 18, 3, 14, 14));
    w.setTitleBarHeight(36);
    w.setCenterFullScreenButton(true);
    w.setFullScreenButtonRightMargin(10);
    // Worked example: a margin of 10 puts the button at x = width - 10 - 14, and centring in 36
    // gives y = (36 - 14) / 2 = 11.
    EXPECT_EQ(fullScreen->geometry(), QRect(w.width() - 24, 11, 14, 14));
    fullScreen->click();
    EXPECT_TRUE(w.isInFullScreen());
    fullScreen->click();
    EXPECT_FALSE(w.isInFullScreen());

    // A replacement takes the standard button's place and sends its action.
    QAbstractButton *standardClose = w.standardWindowButton(TBWindow::CloseButton);
    // A 20 by 20 button replaces the standard close button, with the minimize button laid out
    // after it.
    auto *replacement = new ImageButton(QRect(0, 0, 20, 20), QImage());
    w.setCloseButton(replacement);
    w.layoutTrafficLightsAndContent();
    EXPECT_EQ(w.closeButtonToLayout(), replacement);
    EXPECT_TRUE(standardClose->isHidden());
    EXPECT_EQ(replacement->pos(), QPoint(7, 8)) << "20 high, centred in 36";
    // The next button shifts right by the replacement's 20 pixel width plus the 6 pixel
    // separation, giving x = 33.
    EXPECT_EQ(w.minimizeButtonToLayout()->x(), 7 + 20 + 6);
    replacement->click();
    // The replacement sends the close action, so the window ends up hidden.
    EXPECT_FALSE(w.isVisible());
}

TEST(TitleBarWindow, WithoutAHookTheWindowSystemsActiveWindowDecides)
{
    // No ShownWindow here, so activation comes only from the window system.
    TBWindow w;
    w.resize(600, 400);
    QWidget other;
    other.resize(200, 100);
    QSignalSpy changes(&w, &TBWindow::activationStateChanged);
    w.show();
    w.activateWindow();
    // Up to five seconds are allowed because focus changes arrive asynchronously from the window
    // system.
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == w.windowHandle(); }, 5000));
    EXPECT_TRUE(waitFor([&] { return w.drawsAsMainWindow(); }, 5000));
    EXPECT_TRUE(!changes.isEmpty() && changes.last().at(0).toBool()) << "the bar heard of it";

    // A window it owns (an alert, the quick-connect window) keeps it the main window.
    QDialog owned(&w);
    owned.show();
    owned.activateWindow();
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == owned.windowHandle(); }, 5000));
    // A dialog owned by the window takes focus without taking away the window's main look.
    EXPECT_TRUE(w.drawsAsMainWindow());
    owned.hide();

    // Another window of the application takes it away.
    other.show();
    other.activateWindow();
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == other.windowHandle(); }, 5000));
    // Focus moving to an unrelated top-level window clears the main look, and the last signal
    // carries false.
    EXPECT_TRUE(waitFor([&] { return !w.drawsAsMainWindow(); }, 5000));
    EXPECT_FALSE(changes.last().at(0).toBool());
}
