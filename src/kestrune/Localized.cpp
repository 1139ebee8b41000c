/*
 * Thin layer over Pavisade: L looks keys up, the two warning helpers build sheets whose button
 * texts are looked up too, and the not-ready texts ask SimpleDBStateManager before they fall back
 * to a key's text.
 */
#include <kestrune/Localized.h>

#include <kestrune/data/state/SimpleDBStateManager.h>

#include <pavisade/sheets/AlertSheet.h>
#include <pavisade/viewcontrollers/Localization.h>

#include <bastwick/platform/Translations.h>

namespace Kestrune {

QString noDatabaseTextAt(const QString &nodeURL, const QString &noneKey)
{
    const QString text = SimpleDBStateManager::sharedInstance().notReadyText(nodeURL);
    // Only a null text picks the fallback; an empty, non-null text from the state manager is shown
    // as it is.
    return text.isNull() ? L(noneKey) : text;
}

QString noCurrentDatabaseText(const QString &noneKey)
{
    return noDatabaseTextAt(SimpleDBStateManager::sharedInstance().chosenDatabaseNotReady(), noneKey);
}

QString L(const QString &key)
{
    return Pavisade::localizedString(key);
}

QString fillPlaceholder(const QString &text, const QString &argument)
{
    QString filled = text;
    // "%@" is tried before "%1", and only the first one found is filled. For example, "Port %1
    // bad" with "70000" gives "Port 70000 bad", and "Bad port" gives "Bad port 70000".
    for (const QLatin1String placeholder : {QLatin1String("%@"), QLatin1String("%1")}) {
        const qsizetype at = filled.indexOf(placeholder);
        // Replacing in place never scans the argument, so a "%1" inside it stays as written.
        if (at >= 0)
            return filled.replace(at, placeholder.size(), argument);
    }
    return filled + QLatin1Char(' ') + argument;
}

void installAppTranslations()
{
    Bastwick::installTranslationsOnce(QStringLiteral(":/i18n/kestrune_shell_en.qm"));
}

QMessageBox *confirmWarning(QWidget *window, const QString &text, const std::function<void(qint64)> &onOk,
                            const std::function<void()> &onCancel)
{
    return Pavisade::showConfirmSheetModalForWindow(window, L(QStringLiteral("Warning")), text,
                                                    Pavisade::AlertStyleWarning, L(QStringLiteral("Cancel")),
                                                    L(QStringLiteral("Ok")), onOk, onCancel);
}

void showWarning(QWidget *window, const QString &text)
{
    Pavisade::showSheetModalForWindow(window, L(QStringLiteral("Warning")), text, Pavisade::AlertStyleWarning,
                                      L(QStringLiteral("Ok")));
}

} // namespace Kestrune
