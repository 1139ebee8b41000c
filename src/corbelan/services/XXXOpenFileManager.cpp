/*
 * Turns the manager's public fields into panel options, runs the panel it was given or the shared
 * FilePanel, and passes the answer to whichever callbacks are set.
 */
#include <corbelan/services/XXXOpenFileManager.h>

#include <bastwick/platform/Log.h>

XXXOpenFileManager::XXXOpenFileManager() = default;

XXXOpenFileManager::XXXOpenFileManager(std::shared_ptr<Corbelan::FilePanel> panel)
    : m_panel(std::move(panel))
{
}

std::shared_ptr<Corbelan::FilePanel> XXXOpenFileManager::panel() const
{
    // Resolved on every call, so a later FilePanel::setShared also reaches a manager built without
    // its own panel.
    return m_panel ? m_panel : Corbelan::FilePanel::shared();
}

void XXXOpenFileManager::showOpenPanel()
{
    Corbelan::OpenPanelOptions options;
    options.canChooseFiles = canChooseFiles;
    options.canChooseDirectories = canChooseDirectories;
    options.allowsMultipleSelection = allowsMultipleSelection;
    options.directory = openDirectory;
    options.title = openTitle;
    if (!fileTypes.isEmpty())
        options.allowedFileTypes = fileTypes;

    const std::optional<QStringList> chosen = panel()->runOpenPanel(options);
    if (!chosen)
        return;
    QStringList paths;
    for (const QString &path : *chosen) {
        // Each chosen path is logged in its file URL form.
        XXXLog(QStringLiteral("showOpenPanel patn ") + QUrl::fromLocalFile(path).toString());
        paths.append(path);
    }
    // OK with no path, or with no open callback set, calls nothing.
    if (paths.isEmpty() || !openCallback)
        return;
    // The QVariant holds a QStringList in multiple-selection mode and a single QString otherwise,
    // so receivers must check which one they got.
    if (allowsMultipleSelection)
        openCallback(QVariant(paths));
    else
        openCallback(QVariant(paths.first()));
}

void XXXOpenFileManager::showSavePanel()
{
    Corbelan::SavePanelOptions options;
    options.title = saveTitle;
    options.message = saveMessage;
    options.allowedFileTypes = saveFileExtensions;
    options.fileName = fileName;
    options.directory = saveDirectory;

    const std::optional<QString> chosen = panel()->runSavePanel(options);
    if (!chosen)
        return;
    if (saveCallback)
        saveCallback(*chosen);
    if (saveURLCallback) {
        const QUrl url = QUrl::fromLocalFile(*chosen);
        // A URL that is not valid passes empty bookmark bytes alongside it.
        saveURLCallback(url, url.isValid() ? url.toEncoded() : QByteArray());
    }
}
