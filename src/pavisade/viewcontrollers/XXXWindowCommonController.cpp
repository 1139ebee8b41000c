/*
 * Builds a secondary window on first demand and keeps it: loadWindow makes it, window() gives it
 * to the owner window as a top-level child, and closeFromTheKeyboard attaches Ctrl+W/Escape
 * closing. windowDidLoad then runs the virtual set-up steps. These steps share state through
 * m_osxMainWindow and m_osxToolBar: an earlier step sets each one and a later step reads it, so
 * their order matters. showWindow shows the window through showNow, which
 * Pavisade::whenWindowShown calls. The destructor deletes the window the controller made; all four
 * QPointer fields turn null if their widget is destroyed elsewhere.
 */
#include <pavisade/viewcontrollers/XXXWindowCommonController.h>

#include <pavisade/sheets/SheetHost.h>
#include <pavisade/viewcontrollers/ChildScreens.h>
#include <pavisade/viewcontrollers/DocumentWindow.h>
#include <pavisade/viewcontrollers/Localization.h>
#include <pavisade/viewcontrollers/ScreenStack.h>
#include <pavisade/viewcontrollers/ToolBarActions_p.h>
#include <pavisade/viewcontrollers/X3CommonViewController.h>
#include <pavisade/viewcontrollers/XXXAppDelegate.h>

#include <bastwick/platform/Log.h>
#include <corbelan/services/XXXCommonImageCache.h>

#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>

namespace Pavisade {

// Scans the actions in toolbar order, so with duplicate object names the first one wins; a null
// toolbar or no match gives null.
QAction *itemWithIdentifer(const QToolBar *toolBar, const QString &identifier)
{
    if (!toolBar)
        return nullptr;
    const QList<QAction *> actions = toolBar->actions();
    for (QAction *action : actions) {
        if (action->objectName() == identifier)
            return action;
    }
    return nullptr;
}

} // namespace Pavisade

XXXWindowCommonController::XXXWindowCommonController(QObject *parent)
    : QObject(parent)
{
}

XXXWindowCommonController::~XXXWindowCommonController()
{
    // m_window is a QPointer, so a window already destroyed elsewhere gives null here, and
    // deleting null does nothing.
    delete m_window.data();
}

QString XXXWindowCommonController::windowNibName() const
{
    // The class name comes from the runtime meta-object, so a subclass declaring Q_OBJECT gets its
    // own name; loadWindow uses it as the window's object name.
    return QString::fromLatin1(metaObject()->className());
}

QWidget *XXXWindowCommonController::window()
{
    // Only a missing window is built. If the window was destroyed, the QPointer is null and the
    // next call builds a new window and runs the whole set-up again.
    if (!m_window) {
        m_window = loadWindow();
        // Reparenting a widget without Qt::Window would embed it inside the owner, so the flag is
        // added when missing to keep it a separate top-level window.
        if (m_window && m_ownerWindow && m_window->parentWidget() != m_ownerWindow) {
            const Qt::WindowFlags flags = m_window->windowFlags();
            m_window->setParent(m_ownerWindow, flags & Qt::Window ? flags : flags | Qt::Window);
        }
        // Both steps dereference m_window, so they run only when loadWindow returned a window.
        if (m_window) {
            closeFromTheKeyboard();
            windowDidLoad();
        }
    }
    return m_window;
}

void XXXWindowCommonController::showWindow()
{
    if (!window())
        return;
    Pavisade::whenWindowShown(m_ownerWindow, this, [this] { showNow(); });
}

void XXXWindowCommonController::showNow()
{
    // Checked again because the window may have been destroyed between showWindow and this
    // deferred call.
    QWidget *w = m_window;
    if (!w)
        return;
    // Read before show(), so the focus moves only when a hidden window opens; re-showing a visible
    // window leaves the user's focus alone.
    const bool opening = !w->isVisible();
    w->show();
    w->raise();
    w->activateWindow();
    if (QWidget *first = initialFirstResponder(); first && opening)
        first->setFocus(Qt::ActiveWindowFocusReason);
}

void XXXWindowCommonController::closeFromTheKeyboard()
{
    // Parented to the window, so the action is deleted with it and is never added twice to the
    // same window.
    auto *close = new QAction(m_window);
    close->setObjectName(QStringLiteral("closeWindow"));
    // The platform may bind no key to Close, hence the Ctrl+W fallback. WindowShortcut limits the
    // action to when this window is active.
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Close);
    if (keys.isEmpty())
        keys.append(QKeySequence(Qt::CTRL | Qt::Key_W));
    close->setShortcuts(keys);
    close->setShortcutContext(Qt::WindowShortcut);
    // The window is the connection's context, so the connection ends with the window; the captured
    // QPointer adds a null check.
    QPointer<QWidget> window = m_window;
    connect(close, &QAction::triggered, m_window, [window] {
        if (window)
            window->close();
    });
    m_window->addAction(close);
    // A dialog already leaves on Escape; any other window hears the Escape that its
    // widgets passed up.
    if (!qobject_cast<QDialog *>(m_window.data()))
        m_window->installEventFilter(this);
}

bool XXXWindowCommonController::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on the window itself. It sees key presses sent to the window, including
    // unaccepted ones passed up from its widgets. Escape with any modifier held falls through to
    // the base filter.
    if (watched == m_window.data() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            m_window->close();
            // Returning true consumes the Escape so nothing else handles it after the window
            // closes.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

QDialogButtonBox *XXXWindowCommonController::makeCloseButtons(QWidget *parent)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, parent);
    buttons->setObjectName(QStringLiteral("closeButtons"));
    // The Close button has the reject role, so rejected fires on click. The lambda reads m_window
    // at click time and does nothing if the window is gone.
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        if (m_window)
            m_window->close();
    });
    return buttons;
}

QWidget *XXXWindowCommonController::loadWindow()
{
    // Created without a parent; window() reparents it under the owner. The size is only a default,
    // and windowDidLoad centres it.
    auto *window = new QMainWindow;
    window->setObjectName(windowNibName());
    window->resize(480, 320);
    return window;
}

void XXXWindowCommonController::windowDidLoad()
{
    // With no primary screen (for example headless), centring is skipped.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        Pavisade::centerWindowInArea(m_window, screen->availableGeometry());
    // osxMainWindowConfig must run first: toolBarConfig needs m_osxMainWindow to attach the
    // toolbar, and toolBarActionConfig needs m_osxToolBar. i18Location runs last so it translates
    // titles already set.
    osxMainWindowConfig();
    toolBarConfig();
    toolBarConfig();
    toolBarActionConfig();
    windowTitleConfig();
    i18Location();
}

void XXXWindowCommonController::osxMainWindowConfig()
{
    m_osxMainWindow = mainWindow();
}

void XXXWindowCommonController::toolBarConfig()
{
    m_osxToolBar = mainToolBar();
    // The toolbar is added only when the main window is not already its parent, so running this
    // again does not re-add it.
    if (m_osxMainWindow && m_osxToolBar && m_osxToolBar->parentWidget() != m_osxMainWindow)
        m_osxMainWindow->addToolBar(m_osxToolBar);
}

void XXXWindowCommonController::toolBarActionConfig()
{
    Pavisade::bindToolBarActions(this, m_osxToolBar, toolBarIditifers(),
                                 [this](QAction *item) { return identifierToolbar(item); });
}

void XXXWindowCommonController::windowTitleConfig()
{
    if (m_osxMainWindow) {
        m_osxMainWindow->setWindowTitle(appDisplayName());
        QScreen *screen = QGuiApplication::primaryScreen();
        // With no primary screen the main window gets an empty QRect, and the log shows four
        // zeros.
        const QRect available = screen ? screen->availableGeometry() : QRect();
        m_osxMainWindow->setGeometry(available);
        XXXLog(QStringLiteral("mainScreen = {{%1, %2}, {%3, %4}} ")
                   .arg(available.x())
                   .arg(available.y())
                   .arg(available.width())
                   .arg(available.height()));
        Pavisade::setRepresentedURL(m_osxMainWindow, QUrl(QStringLiteral("WindowTitle")));
    }
    // The shared image cache is refreshed before its title image is read below; this runs even
    // when there is no main window.
    windowTitleIconConfig();
    if (m_osxMainWindow)
        Pavisade::setDocumentIconImage(m_osxMainWindow,
                                       XXXCommonImageCache::sharedInstance().windowTitleImage());
}

void XXXWindowCommonController::windowTitleIconConfig()
{
    XXXCommonImageCache::sharedInstance().upDateWindowTitleImage(QStringLiteral("velderhopIcon29x29"));
}

void XXXWindowCommonController::i18Location()
{
    // The window's current title is itself the lookup key, so this must follow whatever set that
    // title.
    if (m_window)
        m_window->setWindowTitle(Pavisade::localizedString(m_window->windowTitle()));
    toolBarGLocation();
    buttonGLocation();
    lableGLocation();
    menuGLocation();
}

QWidget *XXXWindowCommonController::body() const
{
    // Returns the main window's central widget when one exists, otherwise the window itself, so
    // translation and placement work on the content area.
    auto *main = qobject_cast<QMainWindow *>(m_window.data());
    if (main && main->centralWidget())
        return main->centralWidget();
    return m_window;
}

void XXXWindowCommonController::buttonGLocation()
{
    Pavisade::buttonGLocation(body());
}

QString XXXWindowCommonController::toolBarActionNamePrefix(const QString &identifier) const
{
    return Pavisade::toolBarActionNamePrefix(toolBarIditifers(), identifier);
}

void XXXWindowCommonController::_defaultToolBarItemClick(QAction *sender)
{
    XXXLog(QStringLiteral("identifier=%1").arg(sender ? sender->objectName() : QString()));
}

void XXXWindowCommonController::showViewController(X3CommonViewController *controller)
{
    if (!controller) {
        XXXLog(QStringLiteral("hi,mainViewController not config!"));
        return;
    }
    QWidget *view = controller->view();
    QWidget *w = window();
    // A ScreenStack attached to the main window takes the view; any other window, or one without a
    // stack, gets it through placeInto.
    if (auto *main = qobject_cast<QMainWindow *>(w)) {
        if (ScreenStack *stack = ScreenStack::of(main)) {
            stack->showScreen(view);
            return;
        }
    }
    Pavisade::placeInto(w, view);
}
