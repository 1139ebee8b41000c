#include <kestrune/shell/Startup.h>

#include <bastwick/platform/ClassRegistry.h>
#include <bastwick/platform/Error.h>
#include <bastwick/platform/Log.h>
#include <corbelan/CorbelanClasses.h>
#include <corbelan/sqlite/XXXDBManager.h>
#include <kestrune/Localized.h>
#include <kestrune/chrome/ChromeClasses.h>
#include <kestrune/data/DataClasses.h>
#include <kestrune/data/records/AppPreference.h>
#include <kestrune/data/state/DataBaseBO.h>
#include <kestrune/exchange/ExchangeClasses.h>
#include <kestrune/shell/DerazViewController.h>
#include <pavisade/PavisadeClasses.h>
#include <tolmere/TolmereClasses.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>

namespace Kestrune {

void configureApplication(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("Kestrune"));
    QApplication::setOrganizationName(QStringLiteral("Kestrune"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kestrune"));
    Q_UNUSED(app);
}

void registerAllClasses()
{
    Bastwick::registerBastwickClasses();
    Corbelan::registerCorbelanClasses();
    Pavisade::registerPavisadeClasses();
    Tolmere::registerTolmereClasses();
    Kestrune::registerDataClasses();
    registerShellClasses();
    Kestrune::registerExchangeClasses();
    Kestrune::registerChromeClasses();
}

bool openLocalStore(Bastwick::Error *error, QString *warning)
{
    Bastwick::Error failure;
    const bool opened = DataBaseBO::sharedInstance().openDataBase(&failure);
    if (!opened) {
        XXXLogError(
            QStringLiteral("the local database %1 cannot be used: %2").arg(appDBPath(), failure.description));
        Bastwick::setError(error, failure);
        return false;
    }
    // The shared instance opens through the shared manager.
    const QStringList missing = XXXDBManager::sharedXXXDBManager()->missingTables();
    if (!missing.isEmpty()) {
        const QString text = localStoreIncompleteText(missing);
        XXXLogWarning(text);
        if (warning)
            *warning = text;
    }
    return true;
}

QString localStoreIncompleteText(const QStringList &missing)
{
    QStringList failing;
    for (const QString &table : missing) {
        // What fails without a table the start knows of; a table it does not know of is
        // named with what uses it.
        const QString key = QStringLiteral("LocalStoreWithout") + table;
        const QString known = L(key);
        failing.append(known != key ? known
                                    : fillPlaceholder(L(QStringLiteral("LocalStoreWithoutTable")), table));
    }
    return L(missing.size() == 1 ? QStringLiteral("LocalStoreLacksATableMessage")
                                 : QStringLiteral("LocalStoreLacksTablesMessage"))
        .arg(QDir::toNativeSeparators(appDBPath()), missing.join(QStringLiteral(", ")),
             failing.join(QStringLiteral("; ")));
}

QString localStoreUnusableText(const Bastwick::Error &error)
{
    const QString path = appDBPath();
    const QString reason = error.description.isEmpty() ? QString::number(error.code) : error.description;
    QString text = L(QStringLiteral("LocalStoreUnusableMessage")).arg(QDir::toNativeSeparators(path), reason);
    // A first start whose seed copy failed leaves no file behind (nor does a link to no
    // file count as one): the file is spoken of only when there is one.
    if (QFileInfo::exists(path))
        text += u'\n' + L(QStringLiteral("LocalStoreLeftAsItIsMessage"));
    return text;
}

void setStartPreferences()
{
    AppPreference *preference = AppPreference::sharedPreference();
    preference->setPageSize(100);
    preference->setMagicNumbers(500);
}

void registerShellClasses()
{
    installAppTranslations();
    Bastwick::ClassRegistry &registry = Bastwick::ClassRegistry::instance();
    // The root screen is opened through its route, which makes it by class name.
    registry.registerClass<DerazViewController>();
}

} // namespace Kestrune
