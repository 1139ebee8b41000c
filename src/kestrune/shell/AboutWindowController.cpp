/*
 * Builds the About dialog as one centred column: the application icon at 96 by 96 pixels, the
 * display name in a larger bold font, a version line and the shared close buttons. Its width is
 * fixed, and its height comes from the layout.
 */
#include <kestrune/shell/AboutWindowController.h>

#include <pavisade/viewcontrollers/Localization.h>

#include <QtGui/QIcon>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

QWidget *AboutWindowController::loadWindow()
{
    auto *window = new QDialog;
    window->setObjectName(QStringLiteral("AboutWindow"));
    window->setWindowTitle(Pavisade::localizedString(QStringLiteral("About")));
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(32, 24, 32, 24);
    auto *icon = new QLabel(window);
    icon->setPixmap(QIcon(QStringLiteral(":/images/AppIcon.svg")).pixmap(96, 96));
    icon->setAlignment(Qt::AlignCenter);
    auto *name = new QLabel(QApplication::applicationDisplayName(), window);
    name->setObjectName(QStringLiteral("appName"));
    QFont big = name->font();
    // Scales whatever size the label starts with, so a 10-point default becomes 16 points.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    name->setFont(big);
    name->setAlignment(Qt::AlignCenter);
    // With no application version set, the label stays empty instead of showing "Version " with
    // nothing after it.
    const QString versionText =
        QApplication::applicationVersion().isEmpty()
            ? QString()
            : Pavisade::localizedString(QStringLiteral("Version %1")).arg(QApplication::applicationVersion());
    auto *version = new QLabel(versionText, window);
    version->setObjectName(QStringLiteral("appVersion"));
    version->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    layout->addWidget(name);
    layout->addWidget(version);
    layout->addWidget(makeCloseButtons(window));
    // Runs after every widget is added, so the size hint covers all four rows. The width is held
    // at 300.
    window->setFixedSize(300, window->sizeHint().height());
    return window;
}
