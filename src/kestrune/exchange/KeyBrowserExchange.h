#pragma once

#include <kestrune/exchange/DerazExportOperation.h>

#include <bastwick/platform/Error.h>

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class DerazDatabase;
class QMenu;
class QWidget;
class XXXOpenFileManager;

namespace Corbelan {
class FilePanel;
}

// The key browser's import and export: the export format menu (tag 0 JSON lines with the
// extension "json", any other tag command text with "txt"), the save panel, the hand-over
// of the export to the export queue and its outcome, and the import of a command file.
// The screen shows what this asks for through its signals: warnings and errors as alerts,
// the import's progress sheet, and an export's progress in its info text and spinner
// (no modal sheet, so the screen stays usable while a long export runs).
//
// Lives on the main thread.
class KeyBrowserExchange : public QObject, public DerazExportOperationDelegate
{
    Q_OBJECT
public:
    using DatabaseProvider = std::function<std::shared_ptr<DerazDatabase>()>;

    // Tests pass the file panel to use and where the current database comes from; by
    // default the shared panels and the view state's current database.
    explicit KeyBrowserExchange(QObject *parent = nullptr,
                                std::shared_ptr<Corbelan::FilePanel> panel = nullptr,
                                DatabaseProvider currentDatabase = nullptr);
    ~KeyBrowserExchange() override;

    static int exportFromIndex(qint64 tag);
    static qint64 exportTypeAsindex(qint64 type);
    static QString saveMessage(int type);
    static QString fileExtension(int type);
    // Where the save panel of an export starts: the preferences' export folder when it
    // is one, else the Documents folder.
    static QString exportFolder();

    // The export format menu (made once), its items tagged 0 and 1.
    QMenu *exportMenu();
    int dataExportType() const { return m_dataExportType; }

    // Export button: with no current database (none chosen yet, the chosen one still
    // being selected, or its key lists being read again) the warning of Kestrune::noCurrentDatabaseText(),
    // whatever the pages; with no page,
    // "ExportDataNil"; else the format menu pops up at the point (in global coordinates,
    // the screen passes its button's corner).
    void exportBtnClicked(qint64 pageTotalNum, const QPoint &globalPosition);
    // A format chosen: with no current database, the warning of Kestrune::noCurrentDatabaseText() and no
    // panel. Otherwise its type is kept, then the save panel asks for the file, into which
    // the keys of the database current at the choice are exported, only while it is still
    // the current one: else nothing is exported and a warning says so, naming it.
    void exportDataMenuItemClick(qint64 tag);
    // Starts the export of the current database to the path (nothing without one).
    void saveFileAtPath(const QString &path, int type);

    // Import button: with no current database, the warning of Kestrune::noCurrentDatabaseText() and no
    // panel. Otherwise the open panel for a command file, titled with the database it goes
    // into, starting in the export folder; the file chosen is imported into the database
    // current at the click, only while it is still the current one (the panel is modal,
    // but connections complete behind it): else nothing is imported and a warning says
    // so, naming it.
    void importBtnClicked();
    // With no current database, the warning of Kestrune::noCurrentDatabaseText(). A JSON-lines file is
    // refused (it carries no type or time to live). Otherwise the file's lines run as
    // commands; errors are shown, and when the import may have changed the server (it
    // was applied, partly applied, or its outcome is unknown) "DBImportDataNotify" is
    // posted with the database; a file refused or cancelled before anything of it was
    // applied posts nothing.
    void importDataFromFile(const QString &path);
    // Whether an import runs (from its start until its outcome was told).
    bool isImporting() const { return bool(m_importCancel); }
    // Stops the running import before its transaction is sent in full, so nothing of
    // the file is applied, and says so when it ends ("importCancelled"). An import whose
    // commands all went out already runs to its end and says how it went. Nothing when no
    // import runs.
    void cancelImport();

    // DerazExportOperationDelegate
    void operationDidFinishWithError(DerazExportOperation *operation,
                                     const std::optional<Bastwick::Error> &error,
                                     const std::shared_ptr<DBDatabase> &database) override;
    void operationProgress(DerazExportOperation *operation, qint64 written, qint64 total) override;

signals:
    // A warning alert with the text (looked up already: "Select a database first.", ...).
    void warningRequested(const QString &text);
    // An error alert with a message.
    void errorRequested(const QString &message);
    // The import's progress sheet opens with a text, and closes.
    void importStarted(const QString &text);
    void importEnded();
    // The running import was asked to stop; it ends soon with importEnded().
    void importCancelling();
    // A message for the user that is no error (an import stopped on request).
    void infoRequested(const QString &message);
    // An export runs (spinner on) or none does (off).
    void exportBusyChanged(bool busy);
    // The line that tells what an export or an import of the database is doing or how it
    // ended ("Exporting 250 keys to keys.txt", "Import of keys.txt failed").
    void exchangeMessageChanged(const QString &text, const std::shared_ptr<DerazDatabase> &database);
    // A finished export's file, to be shown in the file manager.
    void exportFileReady(const QString &path);

private:
    std::shared_ptr<DerazDatabase> currentDatabase() const;
    // Whether db is the database currentDatabase() answers: this exchange's one question
    // for it (null is never current).
    bool isCurrent(const DerazDatabase *db) const;
    // What a panel's answer does: act runs while the database the panel was opened for
    // is still the current one; otherwise nothing runs and a warning says that nothing
    // was done, naming that database.
    void actIfStillCurrent(const std::function<void()> &act);
    XXXOpenFileManager &openImportFileManager();
    XXXOpenFileManager &openExportFileManager();

    std::shared_ptr<Corbelan::FilePanel> m_panel;
    DatabaseProvider m_currentDatabase;
    std::unique_ptr<XXXOpenFileManager> m_openImportFileManager;
    std::unique_ptr<XXXOpenFileManager> m_openExportFileManager;
    QMenu *m_exportMenu = nullptr;
    int m_dataExportType = DBExportTypeJSON;
    int m_runningExports = 0;
    // Set while an import runs; the import stops when it becomes true.
    std::shared_ptr<std::atomic_bool> m_importCancel;
    // The database current when the import button or an export format was clicked,
    // while the panel asking for the file runs.
    std::shared_ptr<DerazDatabase> m_panelTarget;
};
