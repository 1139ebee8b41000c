#include <corbelan/sqlite/alternative/AltSqliteSupport_p.h>

#include <bastwick/platform/Assert.h>
#include <bastwick/platform/Log.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutexLocker>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Corbelan::AltSqlite {

QString ResourceFolder::path() const
{
    QMutexLocker lock(&m_mutex);
    return m_path;
}

void ResourceFolder::setPath(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    m_path = path;
}

namespace {

QString lastSystemError()
{
    return QString::fromLocal8Bit(strerror(errno));
}

// Writes the seed to a new file beside target, made exclusively with a name of its own
// (mode 0600), and syncs it to the disk. Its path, or an empty text with the reason set.
QString writeTemporaryCopy(const QString &source, const QString &target, QString *reason)
{
    QFile seed(source);
    if (!seed.open(QIODevice::ReadOnly)) {
        *reason = seed.errorString();
        return QString();
    }
    QByteArray name = QFile::encodeName(target) + ".XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        *reason = lastSystemError();
        return QString();
    }
    const QString temporary = QFile::decodeName(name);
    QByteArray block(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 got = seed.read(block.data(), block.size());
        if (got < 0) {
            *reason = seed.errorString();
            break;
        }
        if (got == 0) {
            if (::fsync(fd) != 0)
                *reason = lastSystemError();
            break;
        }
        qint64 written = 0;
        while (written < got) {
            const ssize_t wrote = ::write(fd, block.constData() + written, size_t(got - written));
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0) {
                *reason = lastSystemError();
                break;
            }
            written += wrote;
        }
        if (!reason->isEmpty())
            break;
    }
    if (::close(fd) != 0 && reason->isEmpty())
        *reason = lastSystemError();
    if (reason->isEmpty())
        return temporary;
    ::unlink(name.constData());
    return QString();
}

// Makes a new name in target's folder last across a crash.
void syncFolderOf(const QString &target)
{
    const int folder = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    ::fsync(folder);
    ::close(folder);
}

} // namespace

SeedCopy createFromSeed(const QString &source, const QString &target, QString *problem)
{
    QString reason;
    const QString temporary = writeTemporaryCopy(source, target, &reason);
    if (temporary.isEmpty()) {
        if (problem)
            *problem = reason;
        return SeedCopy::Failed;
    }
    const QByteArray from = QFile::encodeName(temporary);
    const QByteArray to = QFile::encodeName(target);
    int linked = ::link(from.constData(), to.constData());
    // A file system without hard links may still offer a move that refuses to replace.
    if (linked != 0 && (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS))
        linked = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    SeedCopy outcome = SeedCopy::Created;
    if (linked != 0) {
        const int failure = errno;
        reason = QString::fromLocal8Bit(strerror(failure));
        outcome = failure == EEXIST ? SeedCopy::AlreadyThere : SeedCopy::Failed;
        // A link that leads nowhere takes the name without being a file: nothing can be
        // opened there, and opening would make an empty file at the link's end.
        const QFileInfo taken(target);
        if (outcome == SeedCopy::AlreadyThere && taken.isSymLink() && !taken.exists()) {
            outcome = SeedCopy::Failed;
            reason = QStringLiteral("it is a symbolic link to %1, which does not exist")
                         .arg(taken.symLinkTarget());
        }
        if (outcome == SeedCopy::Failed && problem)
            *problem = reason;
    }
    ::unlink(from.constData());
    if (outcome == SeedCopy::Created)
        syncFolderOf(target);
    return outcome;
}

SeedCopy seedIfMissing(const QString &source, const QString &target, const char *function, const char *file,
                       int line, QString *reason)
{
    QString problem;
    const SeedCopy outcome = createFromSeed(source, target, &problem);
    if (reason)
        *reason = problem;
    const QLoggingCategory &category = Bastwick::logCategory(KESTRUNE_LOG_CATEGORY);
    if (outcome == SeedCopy::Created && category.isDebugEnabled())
        Bastwick::logLine(category, QtDebugMsg, function, line, QStringLiteral("\n create database success"));
    else if (outcome == SeedCopy::Failed && category.isCriticalEnabled())
        Bastwick::logLine(category, QtCriticalMsg, function, line,
                          seedCopyFailure(function, file, line, problem));
    return outcome;
}

bool isEmptyPlainFile(const QString &path)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode) &&
           status.st_size == 0;
}

EmptyFile removeIfEmpty(const QString &target, QString *problem)
{
    const QByteArray path = QFile::encodeName(target);
    const auto fail = [&](const QString &reason) {
        if (problem)
            *problem = reason;
        return EmptyFile::Failed;
    };
    if (!QFileInfo(target).isSymLink() && !QFileInfo::exists(target))
        return EmptyFile::Removed;
    if (!isEmptyPlainFile(target))
        return EmptyFile::NotEmpty;
    // A name of its own beside target, made exclusively, that the move takes over.
    QByteArray aside = path + ".empty.XXXXXX";
    const int fd = ::mkostemp(aside.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(lastSystemError());
    ::close(fd);
    if (::rename(path.constData(), aside.constData()) != 0) {
        const int failure = errno;
        ::unlink(aside.constData());
        // Another start moved it first: there is no file now.
        if (failure == ENOENT)
            return EmptyFile::Removed;
        return fail(QString::fromLocal8Bit(strerror(failure)));
    }
    if (isEmptyPlainFile(QFile::decodeName(aside))) {
        ::unlink(aside.constData());
        syncFolderOf(target);
        return EmptyFile::Removed;
    }
    // Written between the look and the move: it goes back, unless its name was taken
    // meanwhile, when it stays where it is, and is named.
    if (::renameat2(AT_FDCWD, aside.constData(), AT_FDCWD, path.constData(), RENAME_NOREPLACE) == 0)
        return EmptyFile::NotEmpty;
    return fail(QStringLiteral("%1 was written while it was being replaced; it is kept as %2")
                    .arg(target, QFile::decodeName(aside)));
}

bool replaceWithSeed(const QString &source, const QString &target, QString *problem)
{
    QString reason;
    const QString temporary = writeTemporaryCopy(source, target, &reason);
    if (!temporary.isEmpty()) {
        if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) == 0) {
            syncFolderOf(target);
            return true;
        }
        reason = lastSystemError();
        QFile::remove(temporary);
    }
    if (problem)
        *problem = reason;
    return false;
}

QString seedCopyFailure(const char *function, const char *file, int line, const QString &problem)
{
    return Bastwick::assertionText("NO", function, file, line,
                                   QStringLiteral("Failed to create writable database file with message '") +
                                       problem + QStringLiteral("'."));
}

} // namespace Corbelan::AltSqlite
