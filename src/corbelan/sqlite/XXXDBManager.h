#pragma once

#include <corbelan/CorbelanExport.h>
#include <corbelan/sqlite/XXXRWDatabaseQueue.h>

#include <QtCore/QFlags>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

// The one object of the process that knows the application's SQLite file. On first
// start it copies the seed file that ships with the application (the resource
// ":/<dbName>") into the user's Documents folder, readable and writable by the owner
// only; it opens one database queue on the file (statement caching on) and hands that
// queue to every table data-access object.
//
// Tests point the seed look-up (resourcePath) and the Documents folder (documentsPath)
// elsewhere, on the shared manager or on a manager of their own.
class CORBELAN_EXPORT XXXDBManager
{
public:
    static XXXDBManager *sharedXXXDBManager();

    XXXDBManager();
    virtual ~XXXDBManager(); // closes the queue

    XXXDBManager(const XXXDBManager &) = delete;
    XXXDBManager &operator=(const XXXDBManager &) = delete;

    // How long (seconds) a statement waits for another connection or process that holds
    // the file locked before it fails, so two instances of the program share one file.
    static constexpr double kBusyTimeout = 5.0;

    // Opens the file at path (copying the seed to Documents/<file name> first when that
    // is missing); true when a queue is open afterwards, else false with the reason in
    // error (the file is left as it is). A queue held before is closed. When that copy
    // fails the open fails with it, and nothing is made at the file's name: the next open
    // copies the seed again. The store is never made empty where a seed is to be copied.
    // The store at Documents/<dbName> must hold tables of the seed: one that holds none of
    // them (an empty file behind a symbolic link, a database of other tables) is closed
    // again and refused, with what it is in error (and where a link at path leads); nothing
    // is written to it, nor to the end of a link. One that holds some but not all (made by
    // an earlier seed) is opened as it is, and so is one that lacks columns of the seed's
    // tables, holds no rows where the seed has some, or cannot be written: what it lacks is
    // in shortfall(), found by reading alone.
    bool openDataBaseWithPath(const QString &path, Bastwick::Error *error = nullptr);
    // Opens Documents/<name>.
    bool openDataBaseWithName(const QString &name);

    // The parts of the way to the store's file that keep it from being written.
    enum class ReadOnly {
        File = 0x1,       // the file (the end of a link at the store's name)
        Folder = 0x2,     // the folder it is in, where every change writes a journal first
        FileSystem = 0x4, // the file system it is on (neither of the others is then told)
    };
    Q_DECLARE_FLAGS(ReadOnlyParts, ReadOnly)

    // What the store of the last open lacks against the seed it was made from, found
    // without writing to it; nothing when it lacks nothing, when it is not the seed's
    // store, or when the open failed.
    struct Shortfall
    {
        QStringList missingTables; // the seed's tables it lacks
        // Of the seed's tables it holds, the columns of the seed's that each lacks.
        QMap<QString, QStringList> missingColumns;
        // The seed's tables that hold rows there and none here.
        QStringList tablesWithoutRows;
        ReadOnlyParts readOnly;
        QString folder; // the folder of the store's file, the end of a link at its name

        bool isEmpty() const
        {
            return missingTables.isEmpty() && missingColumns.isEmpty() && tablesWithoutRows.isEmpty() &&
                   !readOnly;
        }
    };
    Shortfall shortfall() const;
    // Closes the held queue, if any; the queue object stays held.
    void closeDataBase();
    // Copies the seed to Documents/<dbName> when no file is there, or when the file there
    // is empty (no bytes: it holds nothing, and a warning says that nothing is lost); a
    // file with bytes in it is left as it is, and so is an empty file when there is no
    // seed. Reports by logging.
    // The copy is made whole beside the file and put in place only while no file is
    // there: a file that another instance of the program made meanwhile is kept. False,
    // with the reason in problem, only when a copy was due and could not be put in place.
    bool createDatabaseIfNeeded(QString *problem = nullptr);
    // Replaces the Documents copy with a fresh copy of the seed; true when copied.
    bool createNewDatabase();
    // Documents/<dbName>.
    QString defaultDBPath() const;

    XXXRWDatabaseQueuePtr queue() const;
    void setQueue(const XXXRWDatabaseQueuePtr &queue);
    QString dbName() const;
    void setDbName(const QString &name);

    // The folder the seed file is looked up in; ":" (the application's resources) unless set.
    QString resourcePath() const;
    void setResourcePath(const QString &path);
    // The Documents folder; the user's (created when missing) unless set.
    QString documentsPath() const;
    void setDocumentsPath(const QString &path);

private:
    enum class SeedUse { CreateOnly, Replace };
    enum class SeedCopy { Placed, NoSeed, Failed };
    SeedCopy copySeed(const char *function, int line, SeedUse use, QString *problem = nullptr);
    // The seed file, looked up in resourcePath.
    QString seedPath() const;
    void setShortfall(const Shortfall &shortfall);

    struct Private;
    std::unique_ptr<Private> d;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(XXXDBManager::ReadOnlyParts)
