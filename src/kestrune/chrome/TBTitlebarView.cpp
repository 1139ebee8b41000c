/*
 * Paints a TBWindow's title bar and handles double clicks on it. Painting clips to a path with
 * rounded top corners. It then runs the window's own drawing block, or fills a gradient (or the
 * textured window colour) with an accent line, a baseline separator and a pattern overlay. Last it
 * draws the title over a one-pixel shadow. titleLayout places the title between the window's
 * buttons, and colours, fonts and gradients fall back to defaults for the main and inactive
 * states. A left double click whose release follows with no move in between miniaturizes the
 * window when the user default asks for it.
 */
#include <kestrune/chrome/TBTitlebarView.h>

#include <kestrune/chrome/ChromeMetrics.h>
#include <kestrune/chrome/TBWindow.h>

#include <pavisade/toolbar/XXXToolBar.h>

#include <bastwick/platform/Log.h>
#include <bastwick/platform/UserDefaults.h>

#include <QtCore/QLibrary>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolBar>

#include <algorithm>
#include <cmath>

using namespace Kestrune;

namespace {

// The user default read on a title-bar double click; when it is true, the window miniaturizes.
const QString kMiniaturizeOnDoubleClickKey = QStringLiteral("AppleMiniaturizeOnDoubleClick");

// The window system's own title-bar renderer is the "CUIDraw" entry of its "CoreUI"
// library. Looked up once for the process; where it is missing (every system we run on,
// so nothing has failed) the bars are drawn by this view, as the debug log says.
bool lookUpNativeRenderer()
{
    QLibrary coreUI(QStringLiteral("CoreUI"));
    const bool found = coreUI.load() && coreUI.resolve("CUIDraw") != nullptr;
    if (!found)
        XXXLog(QStringLiteral("Title bars are drawn by the application itself"));
    return found;
}

// Turns a y of the bar measured upwards from its bottom edge into the top of a box of
// height h measured downwards from its top edge.
double topFromBottomUp(double viewHeight, double yUp, double h)
{
    // For example, viewHeight 40, yUp 10 and h 16 give a top of 14.
    return viewHeight - yUp - h;
}

double rightEdge(const QAbstractButton *button)
{
    // x + width is one past QRect::right(). A missing button counts as 0, so it never wins the
    // max.
    return button ? button->geometry().x() + button->geometry().width() : 0.0;
}

} // namespace

TBTitlebarView::TBTitlebarView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TBTitlebarView"));
    // Calling it here does the one-time lookup, and writes its log line, when the first bar is
    // built rather than at the first paint.
    usesNativeRenderer();
}

bool TBTitlebarView::usesNativeRenderer()
{
    static const bool native = lookUpNativeRenderer();
    return native;
}

TBWindow *TBTitlebarView::tbWindow() const
{
    // Null when the top-level window is not a TBWindow; paintEvent and titleLayout then return
    // early.
    return qobject_cast<TBWindow *>(window());
}

QRectF TBTitlebarView::drawingRect() const
{
    QRectF rect(QPointF(0, 0), QSizeF(size()));
    // The drawing area reaches below this view by the toolbar's height, e.g. a view 22 high with a
    // toolbar of 38 gives 60.
    if (const TBWindow *w = tbWindow())
        rect.setHeight(rect.height() + w->toolbarHeight());
    return rect;
}

QPainterPath TBTitlebarView::clippingPath(const QRectF &rect)
{
    // The path starts at the bottom-left, rises to the top-left arc (180° to 90°), runs along the
    // top to the top-right arc (90° to 0°), drops to the bottom-right and closes along the bottom,
    // so only the top corners are rounded.
    const double r = kTBCornerClipRadius;
    QPainterPath path;
    path.moveTo(rect.left(), rect.bottom());
    path.lineTo(rect.left(), rect.top() + r);
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * r, 2 * r), 180.0, -90.0);
    path.lineTo(rect.right() - r, rect.top());
    path.arcTo(QRectF(rect.right() - 2 * r, rect.top(), 2 * r, 2 * r), 90.0, -90.0);
    path.lineTo(rect.right(), rect.bottom());
    path.closeSubpath();
    return path;
}

QRectF TBTitlebarView::accentLineFrameForRect(const QRectF &rect)
{
    // The top row of the rect, one pixel high; it always starts at x 0 rather than at rect.left().
    return QRectF(0, rect.top(), rect.width(), 1);
}

QRectF TBTitlebarView::baselineSeparatorFrameForRect(const QRectF &rect)
{
    // The last row inside the rect, e.g. y 59 for a rect at top 0 that is 60 high.
    return QRectF(0, rect.bottom() - 1, rect.width(), 1);
}

QImage TBTitlebarView::patternOverlayImage()
{
    static const QImage pattern = [] {
        // The @2x image is used from a ratio of 1.5 when it loads, and the 1x one otherwise. The
        // choice is made once, at the first call, so a later ratio change does not switch images.
        if (qApp && qApp->devicePixelRatio() >= 1.5) {
            QImage image(QStringLiteral(":/images/titlebar-pattern@2x.png"));
            if (!image.isNull()) {
                image.setDevicePixelRatio(2.0);
                return image;
            }
        }
        return QImage(QStringLiteral(":/images/titlebar-pattern.png"));
    }();
    return pattern;
}

QRect TBTitlebarView::convertedFrame(const QWidget *widget) const
{
    // Maps the widget's position from its parent into this view's coordinates; mapFrom needs that
    // parent to be an ancestor of this view.
    return QRect(mapFrom(widget->parentWidget(), widget->pos()), widget->size());
}

TBTitlebarView::TitleLayout TBTitlebarView::titleLayout() const
{
    TitleLayout layout;
    const TBWindow *w = tbWindow();
    if (!w)
        return layout;
    const bool main = w->drawsAsMainWindow();
    const auto &shadow = main ? w->titleTextShadow : w->inactiveTitleTextShadow;
    layout.shadowColor = shadow.value_or(QColor::fromRgbF(1, 1, 1, 0.5));
    const auto &color = main ? w->titleTextColor : w->inactiveTitleTextColor;
    layout.color = color.value_or(TBWindow::defaultTitleTextColor(main));
    if (w->titleFont) {
        layout.font = *w->titleFont;
    } else {
        layout.font = QApplication::font();
        // With no title font set, the application's font is used at 13 pixels.
        layout.font.setPixelSize(13);
    }

    const QFontMetricsF metrics(layout.font);
    const QString title = w->windowTitle();
    // Width and height are rounded up to whole pixels before any placement.
    double width = std::ceil(metrics.horizontalAdvance(title));
    const double height = std::ceil(metrics.height());
    const double midX = this->width() / 2.0;
    double x = midX - width / 2.0;

    const QAbstractButton *document = w->standardWindowButton(TBWindow::DocumentIconButton);
    const QAbstractButton *versions = w->standardWindowButton(TBWindow::DocumentVersionsButton);
    const QAbstractButton *close = w->closeButtonToLayout();
    const QAbstractButton *minimize = w->minimizeButtonToLayout();
    const QAbstractButton *zoom = w->zoomButtonToLayout();
    // Placement comes in order of priority: right of the document icon; else ending at the
    // versions button; else centred but never left of the rightmost window button plus margin. For
    // example, with width 100 in a 400-wide view, x is 150; if the buttons end at 160 with a
    // margin of 10, x becomes 170.
    if (document) {
        x = convertedFrame(document).right() + 1 + kTBTitleDocumentButtonOffset;
    } else if (versions) {
        // Puts the title's right end at the versions button's left edge, shifted by the offsets.
        x = convertedFrame(versions).x() - width + kTBTitleVersionsButtonXOffset;
        if (w->documentHasEditStatus())
            x += kTBTitleDocumentStatusXOffset;
    } else if (close || minimize || zoom) {
        const double m = std::max({rightEdge(close), rightEdge(minimize), rightEdge(zoom)});
        x = std::max(m + kTBTitleHorizontalMargin, midX - width / 2.0);
    }
    if (versions) {
        // The edit-status separator ("—") of the window, when there is one, bounds the
        // title before the button does.
        QRect limit = convertedFrame(versions);
        // Only the window's direct children are searched, and the first label whose whole text is
        // the dash wins.
        for (const QLabel *field : w->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
            if (field->text() == QString(QChar(0x2014))) {
                limit = convertedFrame(field);
                break;
            }
        // Shortens the title so it stops one margin before the limit; x stays where it is.
        if (x + width > limit.x())
            width = limit.x() - x - kTBTitleHorizontalMargin;
    }
    if (const QAbstractButton *fullScreen = w->fullScreenButtonToLayout()) {
        const double f = fullScreen->geometry().x();
        // For example, x 100, width 300, f 350 and margin 8 give an overlap of 50, so width
        // becomes 242 and the title ends at 342, which is f minus the margin.
        if (x + width > f - kTBTitleHorizontalMargin)
            width -= (x + width - f) + kTBTitleHorizontalMargin;
    }
    // A width pushed below zero becomes zero.
    layout.frame = QRectF(x, kTBTitleTopMargin, std::max(0.0, width), height);
    return layout;
}

void TBTitlebarView::paintEvent(QPaintEvent *)
{
    TBWindow *w = tbWindow();
    if (!w)
        return;
    QPainter painter(this);
    const bool main = w->drawsAsMainWindow();
    // In full screen, black goes under everything else first.
    if (w->isInFullScreen())
        painter.fillRect(rect(), Qt::black);

    const QRectF drawing = drawingRect();
    const QPainterPath clip = clippingPath(drawing);
    if (w->titleBarDrawingBlock) {
        painter.save();
        // The block gets the painter, the main state, the drawing rect and the clip; save and
        // restore keep its pen and clip changes from reaching the title drawing.
        w->titleBarDrawingBlock(painter, main, drawing, clip);
        painter.restore();
        // Our own drawing clips the title to the bar as well.
        painter.setClipPath(clip);
    } else {
        drawWindowBackgroundGradient(painter, drawing, w->showsBaselineSeparator(), clip);
    }

    // The background is painted even when no title is drawn.
    if (!w->showsTitle() || (w->isInFullScreen() && !w->showsTitleInFullscreen()))
        return;
    TitleLayout title = titleLayout();
    if (w->verticallyCenterTitle()) {
        // Centred on the drawing rectangle, measured upwards from the bar's bottom edge.
        const double midUp = (height() - w->toolbarHeight()) / 2.0;
        // For example, height 22 with no toolbar gives midUp 11; a 16-high frame gives yUp
        // floor(11 − 8 + 1) = 4 and a top of 22 − 4 − 16 = 2.
        const double yUp = std::floor(midUp - title.frame.height() / 2.0 + 1.0);
        title.frame.moveTop(topFromBottomUp(height(), yUp, title.frame.height()));
    }
    painter.setFont(title.font);
    const QString text =
        QFontMetricsF(title.font).elidedText(w->windowTitle(), Qt::ElideRight, title.frame.width());
    painter.setPen(title.shadowColor);
    // The shadow goes one pixel lower and first, so the text in its own colour lies on top.
    painter.drawText(title.frame.translated(0, 1), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    painter.setPen(title.color);
    painter.drawText(title.frame, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

void TBTitlebarView::drawWindowBackgroundGradient(QPainter &painter, const QRectF &rect,
                                                  bool showsBaselineSeparator, const QPainterPath &clip) const
{
    const TBWindow *w = tbWindow();
    painter.setClipPath(clip);
    // A textured window gets only the palette's window colour, plus a separator when the argument
    // asks for one; there is no gradient, accent line or pattern.
    if (w->styleMask() & TBWindow::TexturedBackground) {
        painter.fillRect(rect, w->palette().window());
        if (showsBaselineSeparator)
            drawBaselineSeparator(painter, baselineSeparatorFrameForRect(rect));
        return;
    }
    const bool main = w->drawsAsMainWindow();
    const auto &stops = main ? w->titleBarGradient : w->inactiveTitleBarGradient;
    // The gradient's first colour lies at the bottom of the bar.
    QLinearGradient gradient(rect.bottomLeft(), rect.topLeft());
    // Stops that are not set fall back to the default gradient for the main or inactive state.
    gradient.setStops(stops.value_or(TBWindow::defaultTitleBarGradient(main)));
    painter.fillRect(rect, gradient);
    drawWindowBorderAccentLineInRect(painter, accentLineFrameForRect(rect));
    // A window with a toolbar: the toolbar's own setting decides; otherwise the window's.
    const XXXToolBar *toolbar = XXXToolBar::ofWindow(w);
    if (toolbar ? toolbar->showsBaselineSeparator() : w->showsBaselineSeparator())
        drawBaselineSeparator(painter, baselineSeparatorFrameForRect(rect));
    drawWindowPatternOverlayInRect(painter, rect);
}

void TBTitlebarView::drawBaselineSeparator(QPainter &painter, const QRectF &rect) const
{
    const TBWindow *w = tbWindow();
    const bool main = w->drawsAsMainWindow();
    const auto &color = main ? w->baselineSeparatorColor : w->inactiveBaselineSeparatorColor;
    // The separator takes its colour for the current state. The highlight row is the rect moved up
    // by its own height, then trimmed to one pixel high.
    painter.fillRect(rect, color.value_or(TBWindow::defaultBaselineSeparatorColor(main)));
    // A faint highlight on the row above the separator.
    painter.fillRect(rect.translated(0, -rect.height()).adjusted(0, 0, 0, 1 - rect.height()),
                     QColor::fromRgbF(1, 1, 1, 0.12));
}

void TBTitlebarView::drawWindowBorderAccentLineInRect(QPainter &painter, const QRectF &rect)
{
    painter.save();
    painter.setOpacity(0.4);
    // Screen blending at 40% lightens the row underneath it rather than covering it with flat
    // white.
    painter.setCompositionMode(QPainter::CompositionMode_Screen);
    painter.fillRect(rect, Qt::white);
    painter.restore();
}

void TBTitlebarView::drawWindowPatternOverlayInRect(QPainter &painter, const QRectF &rect) const
{
    const QImage pattern = patternOverlayImage();
    if (pattern.isNull())
        return;
    painter.save();
    painter.setOpacity(0.3);
    // Overlay blending at 30% lets the gradient show through the pattern.
    painter.setCompositionMode(QPainter::CompositionMode_Overlay);
    // The pattern starts 5 pixels left of the window's top-left corner.
    QBrush brush(pattern);
    // Moving up by this view's y in the window lines the pattern up with the window's top edge, so
    // it stays continuous across the views that draw it.
    brush.setTransform(QTransform::fromTranslate(-5, -mapTo(window(), QPoint(0, 0)).y()));
    painter.fillRect(rect, brush);
    painter.restore();
}

void TBTitlebarView::mousePressEvent(QMouseEvent *event)
{
    // Presses go on to the container, which moves the window.
    m_doubleClickPending = false;
    // An ignored event goes on to the parent widget.
    event->ignore();
}

void TBTitlebarView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The double click is accepted and held; the release that follows decides whether it counts.
    m_doubleClickPending = true;
    event->accept();
}

void TBTitlebarView::mouseMoveEvent(QMouseEvent *event)
{
    // A drag after the second press is no double click.
    m_doubleClickPending = false;
    event->ignore();
}

void TBTitlebarView::mouseReleaseEvent(QMouseEvent *event)
{
    // The flag is read and then cleared, so every release ends the pending state, whichever way it
    // goes on.
    const bool doubleClick = m_doubleClickPending;
    m_doubleClickPending = false;
    event->accept();
    if (!doubleClick || event->button() != Qt::LeftButton)
        return;
    // The window miniaturizes only when the user default is true.
    if (Bastwick::UserDefaults::standard().boolForKey(kMiniaturizeOnDoubleClickKey))
        if (TBWindow *w = tbWindow())
            w->performMiniaturize();
}
