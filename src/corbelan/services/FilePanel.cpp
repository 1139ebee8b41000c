/*
 * Holds the process-wide FilePanel, created lazily as a FileDialogPanel, and runs modal
 * QFileDialog open and save panels from the option structs. shared and setShared guard the single
 * pointer with a mutex. Setting null makes the next shared call create a new FileDialogPanel. Each
 * run builds a dialog parented to the active window, applies only the options that are not empty,
 * runs exec(), and turns the selected URLs into local paths.
 */
#include <corbelan/services/FilePanel.h>

#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QUrl>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

namespace Corbelan {

namespace {

QMutex g_panelMutex;
std::shared_ptr<FilePanel> g_panel;

QString nameFilter(const QStringList &types)
{
    // Each extension becomes a glob pattern inside one filter: {"png","jpg"} gives "*.png *.jpg".
    QStringList patterns;
    for (const QString &type : types)
        patterns.append(QStringLiteral("*.") + type);
    return patterns.join(QLatin1Char(' '));
}

} // namespace

FilePanel::~FilePanel() = default;

std::shared_ptr<FilePanel> FilePanel::shared()
{
    QMutexLocker lock(&g_panelMutex);
    // This also runs after setShared(nullptr), which is how null restores the default panels.
    if (!g_panel)
        g_panel = std::make_shared<FileDialogPanel>();
    return g_panel;
}

void FilePanel::setShared(std::shared_ptr<FilePanel> panel)
{
    QMutexLocker lock(&g_panelMutex);
    g_panel = std::move(panel);
}

std::optional<QStringList> FileDialogPanel::runOpenPanel(const OpenPanelOptions &options)
{
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Directory mode needs directories allowed and files not allowed; with both allowed, or
    // neither, the panel picks files.
    if (options.canChooseDirectories && !options.canChooseFiles) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
    } else {
        dialog.setFileMode(options.allowsMultipleSelection ? QFileDialog::ExistingFiles
                                                           : QFileDialog::ExistingFile);
    }
    if (!options.allowedFileTypes.isEmpty())
        dialog.setNameFilter(nameFilter(options.allowedFileTypes));
    if (!options.directory.isEmpty())
        dialog.setDirectory(options.directory);
    if (!options.title.isEmpty())
        dialog.setWindowTitle(options.title);
    // Cancel, or closing the dialog, gives nothing; only OK produces a result.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QStringList paths;
    // OK with nothing selected gives an empty list, not nothing.
    for (const QUrl &url : dialog.selectedUrls())
        paths.append(url.toLocalFile());
    return paths;
}

std::optional<QString> FileDialogPanel::runSavePanel(const SavePanelOptions &options)
{
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!options.title.isEmpty())
        dialog.setWindowTitle(options.title);
    if (!options.message.isEmpty()) {
        // The message sits in a row of its own below the panel's controls.
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
            grid->addWidget(new QLabel(options.message, &dialog), grid->rowCount(), 0, 1, -1);
    }
    if (!options.allowedFileTypes.isEmpty()) {
        dialog.setNameFilter(nameFilter(options.allowedFileTypes));
        // The first extension is appended when the typed name has none: "report" with {"txt","md"}
        // saves as report.txt.
        dialog.setDefaultSuffix(options.allowedFileTypes.first());
    }
    if (!options.directory.isEmpty())
        dialog.setDirectory(options.directory);
    if (!options.fileName.isEmpty())
        dialog.selectFile(options.fileName);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QList<QUrl> urls = dialog.selectedUrls();
    // Accepted with no selection is treated like a cancel.
    if (urls.isEmpty())
        return std::nullopt;
    return urls.first().toLocalFile();
}

} // namespace Corbelan
