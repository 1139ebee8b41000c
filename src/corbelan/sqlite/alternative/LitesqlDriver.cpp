/*
 * Wraps one SQLite connection to a file in the application's "DirOV" folder. The first time that
 * file is missing, it is seeded from a resource folder shared by every driver. create builds and
 * opens a driver, or gives null when sqlite3_open fails. querySql prepares the SQL, binds each
 * value as text and steps through all rows, turning every column into a string. It returns the
 * rows with the last SQLite code it saw. The destructor closes the handle.
 */
#include <corbelan/sqlite/alternative/LitesqlDriver.h>

#include <corbelan/sqlite/alternative/AltSqliteSupport_p.h>

#include <bastwick/ByteText.h>
#include <bastwick/FileManagerAdditions.h>
#include <bastwick/platform/Text.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <sqlite3.h>

namespace {

Corbelan::AltSqlite::ResourceFolder &resources()
{
    // A function-local static, built on first use and shared by all drivers; ResourceFolder's
    // mutex makes reading and setting it from any thread consistent.
    static Corbelan::AltSqlite::ResourceFolder folder;
    return folder;
}

} // namespace

QString LitesqlDriver::resourceDirectory()
{
    return resources().path();
}

void LitesqlDriver::setResourceDirectory(const QString &directory)
{
    resources().setPath(directory);
}

std::unique_ptr<LitesqlDriver> LitesqlDriver::create(const QString &fileName)
{
    std::unique_ptr<LitesqlDriver> driver(new LitesqlDriver());
    // When the open fails, the unique_ptr frees the unfinished driver as null is returned.
    if (!driver->initWithDatabase(fileName))
        return nullptr;
    return driver;
}

bool LitesqlDriver::initWithDatabase(const QString &fileName)
{
    const QString folder = Bastwick::appPath() + QStringLiteral("/DirOV/");
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
    // folder already ends in a slash, so cleanPath turns ".../DirOV//a.db" into ".../DirOV/a.db".
    m_databasePath = QDir::cleanPath(folder + QLatin1Char('/') + fileName);
    checkAndCreateDatabase(fileName);

    sqlite3 *handle = nullptr;
    if (sqlite3_open(m_databasePath.toUtf8().constData(), &handle) != SQLITE_OK) {
        // sqlite3_open can hand back a handle even when it fails, and that handle still has to be
        // closed; passing null to sqlite3_close_v2 does nothing.
        sqlite3_close_v2(handle);
        return false;
    }
    m_dbHandler = handle;
    return true;
}

LitesqlDriver::~LitesqlDriver()
{
    if (m_dbHandler)
        sqlite3_close_v2(m_dbHandler);
    m_dbHandler = nullptr;
}

void LitesqlDriver::checkAndCreateDatabase(const QString &fileName)
{
    if (QFileInfo::exists(m_databasePath))
        return;
    // The outcome is not reported: without a seed SQLite makes an empty file.
    Corbelan::AltSqlite::createFromSeed(QDir::cleanPath(resourceDirectory() + QLatin1Char('/') + fileName),
                                        m_databasePath, nullptr);
}

LitesqlResult LitesqlDriver::querySql(const QString &sql)
{
    return querySql(sql, QVariantList());
}

LitesqlResult LitesqlDriver::querySql(const QString &sql, const QVariantList &bind)
{
    LitesqlResult result;
    sqlite3_stmt *statement = nullptr;
    // A length of -1 makes SQLite read up to the terminator. The code from prepare goes into the
    // result first, so a preparing error comes back with its own code and message.
    const int prepared = sqlite3_prepare_v2(m_dbHandler, sql.toUtf8().constData(), -1, &statement, nullptr);
    result.setCode(prepared);
    if (prepared != SQLITE_OK) {
        result.setMsg(QString::fromUtf8(sqlite3_errmsg(m_dbHandler)));
        sqlite3_finalize(statement);
        return result;
    }
    if (!statement) {
        // Only white space or a comment: there is no statement to run, which SQLite
        // answers as a misuse.
        result.setCode(SQLITE_MISUSE);
        return result;
    }

    for (int i = 0; i < bind.size(); ++i) {
        const QByteArray text = Bastwick::bytesFromText(Bastwick::describe(bind.at(i)));
        // SQLite numbers parameters from 1, hence i + 1. SQLITE_TRANSIENT makes SQLite copy the
        // bytes, because text is gone at the end of each pass.
        sqlite3_bind_text(statement, i + 1, text.constData(), text.size(), SQLITE_TRANSIENT);
    }

    for (;;) {
        const int stepped = sqlite3_step(statement);
        // After the loop the code is SQLITE_DONE when every row was read, or the error that
        // stopped stepping; SQLITE_ROW is only seen inside the loop.
        result.setCode(stepped);
        if (stepped != SQLITE_ROW)
            break;
        const int columns = sqlite3_column_count(statement);
        QStringList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            // A NULL column gives a null pointer and is stored as an empty string, so NULL and ''
            // look the same in a row. Asking for the byte count after the text gives the UTF-8
            // length.
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, c));
            if (text)
                row.append(Bastwick::textFromBytes(text, sqlite3_column_bytes(statement, c)));
            else
                row.append(QString(QLatin1String("")));
        }
        result.data().append(row);
    }
    sqlite3_finalize(statement);
    return result;
}
