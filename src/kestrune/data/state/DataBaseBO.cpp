/*
 * Opens and closes the application's SQLite file in the app folder through a database manager.
 * That manager is the one given at construction, or else the shared one. After opening, the file's
 * rights are cut down to owner read and write. The application's target version and the version
 * stored in the file are also reported.
 */
#include <kestrune/data/state/DataBaseBO.h>

#include <kestrune/data/state/XXXAppVersion.h>
#include <kestrune/data/state/XXXAppVersionDAO.h>

#include <corbelan/services/FileManager.h>
#include <corbelan/sqlite/XXXDBManager.h>

#include <bastwick/platform/Log.h>
#include <bastwick/platform/Text.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

const QString kAppDBName = QStringLiteral("Deraz.sqlite");

QString appDBPath()
{
    return QDir(FileManager::appPath()).filePath(kAppDBName);
}

DataBaseBO &DataBaseBO::sharedInstance()
{
    static DataBaseBO instance;
    return instance;
}

DataBaseBO::DataBaseBO(XXXDBManager *manager)
    : m_manager(manager)
{
}

XXXDBManager *DataBaseBO::manager() const
{
    // A null manager given at construction falls back to the shared manager on every call.
    return m_manager ? m_manager : XXXDBManager::sharedXXXDBManager();
}

bool DataBaseBO::openDataBase(Bastwick::Error *error)
{
    const QString path = appDBPath();
    const bool opened = manager()->openDataBaseWithPath(path, error);
    // The file holds saved connections with their passwords: owner only. Rights are only
    // taken away: a read-only file stays read-only.
    const QFileDevice::Permissions now = QFile::permissions(path);
    const QFileDevice::Permissions beyondOwner =
        QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Rights are changed only when opening succeeded and some right beyond owner read and write is
    // set, so 0644 becomes 0600. A failure only logs a warning and leaves the result unchanged.
    if (opened && (now & beyondOwner) &&
        !QFile::setPermissions(path, now & (QFileDevice::ReadOwner | QFileDevice::WriteOwner)))
        XXXLogWarning(Bastwick::format("cannot restrict the permissions of %@", path));
    return opened;
}

void DataBaseBO::closeDataBase()
{
    manager()->closeDataBase();
}

QString DataBaseBO::appNewVersion() const
{
    return QStringLiteral("2.0");
}

QString DataBaseBO::hisVersion() const
{
    const auto dao = XXXAppVersionDAO::create();
    // Without a DAO, or with no stored versions, version 1.0 is assumed.
    if (!dao)
        return QStringLiteral("1.0");
    const auto versions = dao->findAllVersions();
    if (versions.isEmpty())
        return QStringLiteral("1.0");
    // The first of the found versions counts.
    return versions.first()->versionNO();
}
