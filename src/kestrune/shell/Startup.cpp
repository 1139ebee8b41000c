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
    const XXXDBManager::Shortfall shortfall = XXXDBManager::sharedXXXDBManager()->shortfall();
    if (!shortfall.isEmpty()) {
        const QString text = localStoreShortfallText(shortfall);
        XXXLogWarning(text);
        if (warning)
            *warning = text;
    }
    return true;
}

namespace {

// What fails for a table of the application, from the entry <kind><table>; a table the
// start does not know of is named in the entry <kind>Table.
QString failingFor(const QString &kind, const QString &table)
{
    const QString key = kind + table;
    const QString known = L(key);
    return known != key ? known : fillPlaceholder(L(kind + QStringLiteral("Table")), table);
}

// One sentence of the warning on the local database: the file, the things it lacks
// (entry one for a single one, else many), and what fails, table by table.
QString shortfallSentence(const QString &one, const QString &many, const QStringList &lacking,
                          const QStringList &failing)
{
    return L(lacking.size() == 1 ? one : many)
        .arg(QDir::toNativeSeparators(appDBPath()), lacking.join(QStringLiteral(", ")),
             failing.join(QStringLiteral("; ")));
}

// Why the local database cannot be written, from what keeps it so.
QString readOnlyReason(const XXXDBManager::Shortfall &shortfall)
{
    if (shortfall.readOnly & XXXDBManager::ReadOnly::FileSystem)
        return L(QStringLiteral("LocalStoreReadOnlyFileSystem"));
    QStringList parts;
    if (shortfall.readOnly & XXXDBManager::ReadOnly::File)
        parts.append(L(QStringLiteral("LocalStoreReadOnlyFile")));
    if (shortfall.readOnly & XXXDBManager::ReadOnly::Folder)
        parts.append(fillPlaceholder(L(QStringLiteral("LocalStoreReadOnlyFolder")),
                                     QDir::toNativeSeparators(shortfall.folder)));
    return parts.join(L(QStringLiteral("LocalStoreReadOnlyAnd")));
}

} // namespace

QString localStoreIncompleteText(const QStringList &missing)
{
    QStringList failing;
    for (const QString &table : missing)
        failing.append(failingFor(QStringLiteral("LocalStoreWithout"), table));
    return shortfallSentence(QStringLiteral("LocalStoreLacksATableMessage"),
                             QStringLiteral("LocalStoreLacksTablesMessage"), missing, failing);
}

QString localStoreShortfallText(const XXXDBManager::Shortfall &shortfall)
{
    QStringList sentences;
    if (shortfall.readOnly)
        sentences.append(L(QStringLiteral("LocalStoreReadOnlyMessage"))
                             .arg(QDir::toNativeSeparators(appDBPath()), readOnlyReason(shortfall)));
    if (!shortfall.missingColumns.isEmpty()) {
        QStringList columns, failing;
        for (auto table = shortfall.missingColumns.cbegin(); table != shortfall.missingColumns.cend();
             ++table) {
            for (const QString &column : table.value())
                columns.append(table.key() + u'.' + column);
            failing.append(failingFor(QStringLiteral("LocalStoreColumnsOf"), table.key()));
        }
        sentences.append(shortfallSentence(QStringLiteral("LocalStoreLacksAColumnMessage"),
                                           QStringLiteral("LocalStoreLacksColumnsMessage"), columns,
                                           failing));
    }
    if (!shortfall.tablesWithoutRows.isEmpty()) {
        QStringList failing;
        for (const QString &table : shortfall.tablesWithoutRows)
            failing.append(failingFor(QStringLiteral("LocalStoreNoRowsIn"), table));
        sentences.append(shortfallSentence(QStringLiteral("LocalStoreNoRowsInATableMessage"),
                                           QStringLiteral("LocalStoreNoRowsInTablesMessage"),
                                           shortfall.tablesWithoutRows, failing));
    }
    // The sentence on missing tables closes with what was done with the file; without it,
    // the closing stands on its own.
    sentences.append(shortfall.missingTables.isEmpty() ? L(QStringLiteral("LocalStoreUsedAsItIsMessage"))
                                                       : localStoreIncompleteText(shortfall.missingTables));
    return sentences.join(u' ');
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
