#include <kestrune/exchange/KeyBrowserExchange.h>

#include <kestrune/exchange/DerazExportManager.h>

#include <kestrune/AppNotifications.h>
#include <kestrune/Localized.h>

#include <kestrune/data/deraz/DerazDatabase.h>
#include <kestrune/data/deraz/DerazDatabaseIdentity.h>
#include <kestrune/data/deraz/WriteOutcome.h>
#include <kestrune/data/model/DBExport.h>
#include <kestrune/data/records/AppPreference.h>
#include <kestrune/data/state/SimpleDBStateManager.h>

#include <corbelan/services/XXXOpenFileManager.h>

#include <bastwick/FileManagerAdditions.h>
#include <bastwick/platform/NotificationCenter.h>

#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtWidgets/QMenu>

KeyBrowserExchange::KeyBrowserExchange(QObject *parent, std::shared_ptr<Corbelan::FilePanel> panel,
                                       DatabaseProvider currentDatabase)
    : QObject(parent)
    , m_panel(std::move(panel))
    , m_currentDatabase(std::move(currentDatabase))
{
}

KeyBrowserExchange::~KeyBrowserExchange()
{
    delete m_exportMenu;
}

int KeyBrowserExchange::exportFromIndex(qint64 tag)
{
    return tag == 0 ? DBExportTypeJSON : DBExportTypeDerazCommand;
}

qint64 KeyBrowserExchange::exportTypeAsindex(qint64 type)
{
    return type == DBExportTypeJSON ? 0 : 1;
}

QString KeyBrowserExchange::saveMessage(int type)
{
    return exportTypeAsindex(type) == 0 ? tr("Save As JSON Format File") : tr("Save As Deraz Command File");
}

QString KeyBrowserExchange::fileExtension(int type)
{
    return exportTypeAsindex(type) == 0 ? QStringLiteral("json") : QStringLiteral("txt");
}

QString KeyBrowserExchange::exportFolder()
{
    const QString chosen = AppPreference::sharedPreference()->exportFolder();
    if (!chosen.isEmpty() && QFileInfo(chosen).isDir())
        return chosen;
    return Bastwick::appPath();
}

std::shared_ptr<DerazDatabase> KeyBrowserExchange::currentDatabase() const
{
    return m_currentDatabase ? m_currentDatabase() : SimpleDBStateManager::sharedInstance().currentDatabase();
}

QMenu *KeyBrowserExchange::exportMenu()
{
    if (!m_exportMenu) {
        m_exportMenu = new QMenu;
        const struct
        {
            qint64 tag;
            QString title;
        } items[] = {{0, tr("JSON Lines")}, {1, tr("Deraz Command Text")}};
        for (const auto &item : items) {
            QAction *action = m_exportMenu->addAction(item.title);
            action->setData(item.tag);
            const qint64 tag = item.tag;
            connect(action, &QAction::triggered, this, [this, tag] { exportDataMenuItemClick(tag); });
        }
    }
    return m_exportMenu;
}

XXXOpenFileManager &KeyBrowserExchange::openImportFileManager()
{
    if (!m_openImportFileManager) {
        m_openImportFileManager =
            m_panel ? std::make_unique<XXXOpenFileManager>(m_panel) : std::make_unique<XXXOpenFileManager>();
        m_openImportFileManager->fileTypes = {QStringLiteral("txt"), QStringLiteral("string"),
                                              QStringLiteral("json"), QStringLiteral("deraz")};
        m_openImportFileManager->canChooseFiles = true;
        m_openImportFileManager->allowsMultipleSelection = false;
        m_openImportFileManager->canChooseDirectories = false;
    }
    return *m_openImportFileManager;
}

XXXOpenFileManager &KeyBrowserExchange::openExportFileManager()
{
    if (!m_openExportFileManager) {
        m_openExportFileManager =
            m_panel ? std::make_unique<XXXOpenFileManager>(m_panel) : std::make_unique<XXXOpenFileManager>();
        m_openExportFileManager->saveTitle = tr("Data Export");
        m_openExportFileManager->saveMessage = tr("Save As Deraz File");
        m_openExportFileManager->saveFileExtensions = {QStringLiteral("deraz")};
    }
    return *m_openExportFileManager;
}

void KeyBrowserExchange::exportBtnClicked(qint64 pageTotalNum, const QPoint &globalPosition)
{
    // Without a database (none chosen, or the chosen one still being selected) the
    // screen's pages are emptied too: they say nothing of the keys the server holds.
    if (!currentDatabase()) {
        emit warningRequested(Kestrune::noCurrentDatabaseText());
        return;
    }
    if (pageTotalNum == 0) {
        emit warningRequested(Kestrune::L(QStringLiteral("ExportDataNil")));
        return;
    }
    exportMenu()->popup(globalPosition);
}

void KeyBrowserExchange::exportDataMenuItemClick(qint64 tag)
{
    // The keys written are those of the database the format was chosen in, or none.
    const auto target = currentDatabase();
    if (!target) {
        emit warningRequested(Kestrune::noCurrentDatabaseText());
        return;
    }
    const int type = exportFromIndex(tag);
    XXXOpenFileManager &manager = openExportFileManager();
    if (!manager.saveCallback) {
        QPointer<KeyBrowserExchange> self(this);
        // The type is read when the path arrives: the one chosen last.
        manager.saveCallback = [self](const QString &path) {
            if (self && !path.isEmpty())
                self->actIfStillCurrent([&] { self->saveFileAtPath(path, self->m_dataExportType); });
        };
    }
    m_dataExportType = type;
    manager.saveDirectory = exportFolder();
    manager.saveMessage = saveMessage(type);
    manager.saveFileExtensions = {fileExtension(type)};
    m_panelTarget = target;
    manager.showSavePanel();
    m_panelTarget.reset();
}

bool KeyBrowserExchange::isCurrent(const DerazDatabase *db) const
{
    // SimpleDBStateManager::isCurrentDatabase, put to this exchange's source of the
    // current database (the view state's unless a test gave another).
    return sameDerazDatabase(db, currentDatabase().get());
}

void KeyBrowserExchange::actIfStillCurrent(const std::function<void()> &act)
{
    // While a modal panel was open a connection may have been closed, or added and its
    // first database chosen: another database than the one clicked in may be current.
    if (isCurrent(m_panelTarget.get()))
        act();
    else if (m_panelTarget)
        emit warningRequested(SimpleDBStateManager::sharedInstance().droppedActionText(*m_panelTarget));
}

void KeyBrowserExchange::saveFileAtPath(const QString &path, int type)
{
    const auto db = currentDatabase();
    if (!db)
        return;
    auto operation = std::make_shared<DerazExportOperation>(db->dbExport(), path);
    operation->setDelegate(this);
    operation->setExportType(type);
    // A database without keys writes no file and tells nobody: the spinner stops when
    // the operation ends.
    QPointer<KeyBrowserExchange> self(this);
    // The database lives as long as its operation (a reconnect meanwhile makes new
    // database objects): the messages name it until the end.
    connect(
        operation.get(), &Bastwick::Operation::finished, this,
        [self, db] {
            Q_UNUSED(db);
            if (self && self->m_runningExports > 0 && --self->m_runningExports == 0)
                emit self->exportBusyChanged(false);
        },
        Qt::QueuedConnection);
    if (m_runningExports++ == 0)
        emit exportBusyChanged(true);
    emit exchangeMessageChanged(
        tr("Exporting %1 keys to %2")
            .arg(QLocale().toString(qint64(db->numberOfKeys())), QFileInfo(path).fileName()),
        db);
    DerazExportManager::sharedInstance().AddExportOperation(operation);
}

namespace {

std::shared_ptr<DerazDatabase> databaseOf(const DerazExportOperation &operation)
{
    const auto exportor = operation.exportor();
    return std::dynamic_pointer_cast<DerazDatabase>(exportor ? exportor->database() : nullptr);
}

} // namespace

void KeyBrowserExchange::operationProgress(DerazExportOperation *operation, qint64 written, qint64 total)
{
    emit exchangeMessageChanged(tr("Exported %1 of %2 keys to %3")
                                    .arg(written)
                                    .arg(total)
                                    .arg(QFileInfo(operation->filePath()).fileName()),
                                databaseOf(*operation));
}

void KeyBrowserExchange::operationDidFinishWithError(DerazExportOperation *operation,
                                                     const std::optional<Bastwick::Error> &error,
                                                     const std::shared_ptr<DBDatabase> &database)
{
    auto db = std::dynamic_pointer_cast<DerazDatabase>(database);
    if (!db)
        db = databaseOf(*operation);
    if (error) {
        emit exchangeMessageChanged(tr("Export failed"), db);
        // The alert tells the whole of it, also when the screen no longer shows the database
        // and so not the line above (its connection closed, another one chosen). A failed
        // export leaves no file: what it wrote went to a temporary file, removed again.
        emit errorRequested(tr("The export of %1 ended and no file was written.\n%2")
                                .arg(db ? derazDatabaseText(*db) : tr("the database"), error->description));
        return;
    }
    const QString name = QFileInfo(operation->filePath()).fileName();
    const QString leftOut = operation->leftOut().text();
    emit exchangeMessageChanged(
        leftOut.isEmpty() ? tr("Exported to %1").arg(name) : tr("Exported to %1; %2").arg(name, leftOut), db);
    emit exportFileReady(operation->filePath());
}

void KeyBrowserExchange::importBtnClicked()
{
    // The file goes into the database the user clicked Import in, or nowhere.
    const auto target = currentDatabase();
    if (!target) {
        emit warningRequested(Kestrune::noCurrentDatabaseText());
        return;
    }
    XXXOpenFileManager &manager = openImportFileManager();
    if (!manager.openCallback) {
        QPointer<KeyBrowserExchange> self(this);
        manager.openCallback = [self](const QVariant &paths) {
            const QString path = paths.metaType() == QMetaType::fromType<QStringList>()
                                     ? paths.toStringList().value(0)
                                     : paths.toString();
            if (self && !path.isEmpty())
                self->actIfStillCurrent([&] { self->importDataFromFile(path); });
        };
    }
    // Files come back from where exports go.
    manager.openDirectory = exportFolder();
    // The panel names the database the file goes into, with its server.
    manager.openTitle = tr("Import into %1").arg(derazDatabaseText(*target));
    m_panelTarget = target;
    manager.showOpenPanel();
    m_panelTarget.reset();
}

void KeyBrowserExchange::importDataFromFile(const QString &path)
{
    const auto db = currentDatabase();
    if (!db) {
        emit warningRequested(Kestrune::noCurrentDatabaseText());
        return;
    }
    if (QFileInfo(path).suffix().compare(QLatin1String("json"), Qt::CaseInsensitive) == 0) {
        emit errorRequested(
            tr("%1 holds JSON lines, which keep neither the keys' types nor their time to live, "
               "so they cannot be imported. Import a Deraz command file instead.")
                .arg(QFileInfo(path).fileName()));
        return;
    }
    if (isImporting()) {
        emit errorRequested(tr("An import is running already: wait until it ends, or cancel it."));
        return;
    }
    auto cancel = std::make_shared<std::atomic_bool>(false);
    m_importCancel = cancel;
    emit importStarted(tr("Importing data..."));
    QPointer<KeyBrowserExchange> self(this);
    const QString name = QFileInfo(path).fileName();
    db->importCommands(
        path,
        [self, db, name, cancel](qsizetype commands, const WriteOutcome &outcome) {
            if (self) {
                if (self->m_importCancel == cancel)
                    self->m_importCancel.reset();
                emit self->importEnded();
                // The message line says how the import ended; an alert says more where
                // the user must learn it (a cancellation, a failure).
                switch (outcome.kind()) {
                case WriteOutcome::Kind::Cancelled:
                    emit self->exchangeMessageChanged(tr("Import of %1 cancelled").arg(name), db);
                    emit self->infoRequested(
                        tr("The import of %1 was cancelled: nothing of it was applied.").arg(name));
                    break;
                // A transaction is not rolled back: the alert names the failed line and
                // says whether the other commands were applied. An EXEC that outlived the
                // reply time limit may have been applied all the same.
                case WriteOutcome::Kind::AppliedInPart:
                    emit self->exchangeMessageChanged(tr("Import of %1 partly applied").arg(name), db);
                    emit self->errorRequested(outcome.reason());
                    break;
                case WriteOutcome::Kind::OutcomeUnknown:
                    emit self->exchangeMessageChanged(tr("Import of %1 outcome unknown").arg(name), db);
                    emit self->errorRequested(outcome.reason());
                    break;
                case WriteOutcome::Kind::Refused:
                case WriteOutcome::Kind::ChangedByAnotherClient:
                    emit self->exchangeMessageChanged(tr("Import of %1 failed").arg(name), db);
                    emit self->errorRequested(outcome.reason());
                    break;
                case WriteOutcome::Kind::NothingToSend:
                    emit self->exchangeMessageChanged(
                        tr("%1 holds no commands: nothing was imported").arg(name), db);
                    break;
                case WriteOutcome::Kind::Written:
                    emit self->exchangeMessageChanged(
                        commands == 1 ? tr("Imported 1 command from %1").arg(name)
                                      : tr("Imported %1 commands from %2")
                                            .arg(QLocale().toString(qint64(commands)), name),
                        db);
                    // Asked to stop too late: the whole file had gone to the server.
                    if (*cancel)
                        emit self->infoRequested(tr("The import of %1 could not be cancelled any more: all "
                                                    "its commands had been sent, and they were applied.")
                                                     .arg(name));
                    break;
                }
            }
            // The key tree reads the key lists of the import's own server again: worth it
            // only when the server may differ from what the lists show (the import applied,
            // partly applied, or of unknown outcome), not after a file refused or cancelled
            // before anything of it was applied.
            if (outcome.keyListsMustBeReadAgain())
                Bastwick::NotificationCenter::defaultCenter().post(kDBImportDataNotify,
                                                                   QVariant::fromValue(db));
        },
        cancel);
}

void KeyBrowserExchange::cancelImport()
{
    if (!m_importCancel || m_importCancel->exchange(true))
        return;
    emit importCancelling();
}
