/*
 * Builds and runs the quick-connect dialog: loadWindow makes the fields, spinner and buttons,
 * windowDidLoad fills the fields from the one kept profile and ties host, user and password edits
 * back to it, and Connect checks the port, starts the spinner and hands the profile to the data
 * delegate. The delegate's connectFinished signal, filtered to this window's own profile, stops
 * the spinner on a failure and arms m_returnWhenUnblocked, which the event filter spends once the
 * blocking alert goes, raising the window again.
 */
#include <kestrune/tree/DerazConnnectionWindowController.h>

#include <kestrune/AppNotifications.h>
#include <kestrune/IntValue.h>
#include <kestrune/Localized.h>
#include <kestrune/PortField.h>
#include <kestrune/data/records/DBProfile.h>
#include <kestrune/tree/DerazKeysViewDataDelegate.h>

#include <pavisade/forms/XXXSpinningProgressIndicator.h>

#include <bastwick/platform/Log.h>
#include <bastwick/platform/NotificationCenter.h>

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <utility>

using Kestrune::L;

DerazConnnectionWindowController::DerazConnnectionWindowController(QObject *parent)
    : XXXWindowCommonController(parent)
{
}

DerazConnnectionWindowController::~DerazConnnectionWindowController() = default;

void DerazConnnectionWindowController::setDbTreeViewDataDelegate(DerazKeysViewDataDelegate *delegate)
{
    // Setting the same delegate again keeps its single connection; any other value first cuts the
    // old connection, so a previous delegate's results no longer reach this window.
    if (m_dataDelegate == delegate)
        return;
    QObject::disconnect(m_finishedConnection);
    m_dataDelegate = delegate;
    if (!delegate)
        return;
    m_finishedConnection =
        QObject::connect(delegate, &DerazKeysViewDataDelegate::connectFinished, this,
                         [this](bool succeeded, const std::shared_ptr<DBProfile> &connected) {
                             // Only a failure of this window's own profile counts, compared by
                             // pointer, so another profile connecting through the same delegate
                             // leaves the spinner and the window alone.
                             if (succeeded || !connected || connected != m_profile)
                                 return;
                             hideActivityView();
                             // The failure's alert, on the main window, holds this
                             // window until it is dismissed; then the keyboard comes
                             // back here for another try.
                             m_returnWhenUnblocked = m_blocked && isWindowLoaded() && window()->isVisible();
                         });
}

std::shared_ptr<DBProfile> DerazConnnectionWindowController::profile()
{
    // Made on the first call only; every later call and every showing of the window share this one
    // object.
    if (!m_profile) {
        m_profile = std::make_shared<DBProfile>();
        m_profile->setHost(QStringLiteral("127.0.0.1"));
        m_profile->setUsername(QStringLiteral("admin"));
        m_profile->setPort(6379);
        m_profile->setScheme(kDerazURLScheme);
    }
    return m_profile;
}

QWidget *DerazConnnectionWindowController::loadWindow()
{
    // The fields, spinner and buttons are children of the dialog; the member pointers are kept
    // only to read and update them.
    auto *window = new QDialog;
    window->setWindowTitle(L(QStringLiteral("New Connection")));
    window->setObjectName(QStringLiteral("DerazConnnectionWindow"));
    auto *form = new QFormLayout;
    m_host = new QLineEdit(window);
    m_user = new QLineEdit(window);
    m_password = new QLineEdit(window);
    m_password->setEchoMode(QLineEdit::Password);
    m_port = new QLineEdit(window);
    form->addRow(L(QStringLiteral("Host")), m_host);
    form->addRow(L(QStringLiteral("User")), m_user);
    form->addRow(L(QStringLiteral("Password")), m_password);
    form->addRow(L(QStringLiteral("Port")), m_port);

    m_indicator = new XXXSpinningProgressIndicator(window);
    m_indicator->setFixedSize(20, 20);
    auto *cancel = new QPushButton(L(QStringLiteral("Cancel")), window);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *connectButton = new QPushButton(L(QStringLiteral("Connect")), window);
    connectButton->setObjectName(QStringLiteral("connectButton"));
    // As the dialog's default button, Connect is pressed by Return in any field.
    connectButton->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { cancelAction(); });
    QObject::connect(connectButton, &QPushButton::clicked, this, [this] { connectionAction(); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_indicator);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(connectButton);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->addLayout(form);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // Width fixed at 360 and height taken from the layout's hint, so the form is not stretched
    // vertically.
    window->resize(360, window->sizeHint().height());
    return window;
}

void DerazConnnectionWindowController::windowDidLoad()
{
    XXXWindowCommonController::windowDidLoad();
    // Closes on every server-status notification, whichever connection it concerns, and stops the
    // spinner even when the window is not loaded.
    Bastwick::NotificationCenter::defaultCenter().addObserver(this, kDBConnectServerStatusMsg,
                                                              [this](const auto &) {
                                                                  if (isWindowLoaded())
                                                                      window()->close();
                                                                  hideActivityView();
                                                              });
    // The fields write through to the profile on every keystroke.
    const auto p = profile();
    m_host->setText(p->host());
    m_user->setText(p->username());
    m_password->setText(p->password());
    // The port field has no edit handler: its text reaches the profile only in formatProfile, when
    // Connect is pressed.
    m_port->setText(QString::number(p->port()));
    QObject::connect(m_host, &QLineEdit::textEdited, this,
                     [this](const QString &t) { profile()->setHost(t); });
    QObject::connect(m_user, &QLineEdit::textEdited, this,
                     [this](const QString &t) { profile()->setUsername(t); });
    QObject::connect(m_password, &QLineEdit::textEdited, this,
                     [this](const QString &t) { profile()->setPassword(t); });
    XXXLog(QStringLiteral("host%1").arg(p->host()));
    // The spinner starts hidden; displayActivityView shows it only while a connect runs.
    hideActivityView();
    // Watching the dialog's own events lets eventFilter see WindowBlocked and WindowUnblocked.
    window()->installEventFilter(this);
}

bool DerazConnnectionWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (isWindowLoaded() && watched == window()) {
        if (event->type() == QEvent::WindowBlocked) {
            m_blocked = true;
        } else if (event->type() == QEvent::WindowUnblocked) {
            m_blocked = false;
            // exchange clears the flag as it reads it, so one dismissal raises the window at most
            // once.
            if (std::exchange(m_returnWhenUnblocked, false)) {
                // After the alert has gone (and with it the window system's choice of
                // the window behind it), so this request is the last.
                QTimer::singleShot(0, this, [this] {
                    // The window may have been closed or hidden during the zero-delay wait.
                    if (!isWindowLoaded() || !window()->isVisible())
                        return;
                    window()->raise();
                    window()->activateWindow();
                });
            }
        }
    }
    // No event is consumed here: the base class still sees every one.
    return XXXWindowCommonController::eventFilter(watched, event);
}

QWidget *DerazConnnectionWindowController::initialFirstResponder() const
{
    return m_host;
}

void DerazConnnectionWindowController::connectionAction()
{
    // A port no server listens on would be narrowed by the connect and reach another one.
    if (m_port && !Kestrune::connectablePortOrWarn(m_port->text(), window()))
        return;
    // The spinner turns from here until the delegate reports this profile's failure or a
    // server-status notification arrives.
    displayActivityView();
    connect();
}

void DerazConnnectionWindowController::cancelAction()
{
    if (isWindowLoaded())
        window()->close();
}

std::shared_ptr<DBProfile> DerazConnnectionWindowController::formatProfile()
{
    const auto p = profile();
    // Without a port field the stored port stays as it is.
    p->setPort(m_port ? Kestrune::intValue(m_port->text()) : p->port());
    // Called after the port is set, so the recomputed URL carries the new port.
    p->urlFormat();
    return p;
}

void DerazConnnectionWindowController::connect()
{
    const auto p = formatProfile();
    XXXLog(QStringLiteral("profile =%1").arg(p->description()));
    if (m_dataDelegate)
        m_dataDelegate->connectToDBStoreWithProfile(p);
}

void DerazConnnectionWindowController::displayActivityView()
{
    // The spinner methods can be reached by notifications or the delegate before loadWindow, so
    // they do nothing without an indicator.
    if (!m_indicator)
        return;
    m_indicator->show();
    m_indicator->startAnimation();
}

void DerazConnnectionWindowController::hideActivityView()
{
    if (!m_indicator)
        return;
    m_indicator->stopAnimation();
    m_indicator->hide();
}
