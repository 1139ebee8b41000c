#pragma once

// Helpers shared by the database managers and the alternative SQLite stacks; internal
// to the library.

#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QVariant>

namespace Corbelan::AltSqlite {

// The folder a seed database is looked up in: ":/" (the application's resources) until
// set. Set by tests, read from any thread.
class ResourceFolder
{
public:
    QString path() const;
    void setPath(const QString &path);

private:
    mutable QMutex m_mutex;
    QString m_path = QStringLiteral(":/");
};

// Both ways of putting a copy of a seed file at target first write the whole copy to a
// temporary file of its own beside target (created exclusively, readable and writable by
// its owner only, and synced), so that target never holds half a copy and two processes
// never write to the same temporary.

// How putting a seed copy in place went.
enum class SeedCopy {
    Created,      // target is the new copy
    AlreadyThere, // a file appeared at target meanwhile (another process made it): kept
    Failed,
};

// Puts a copy of the seed at target unless a file is there, and never replaces one: the
// finished copy is linked to target's name, which fails when that name is taken. Two
// processes starting together on a fresh folder thus make one file and both use it.
// Failed comes with the reason in problem; a symbolic link at target that leads to no
// file is a failure too (there is no file to use, and none is made at its end).
SeedCopy createFromSeed(const QString &source, const QString &target, QString *problem);
// createFromSeed, logged as the database managers log their seeding, under the caller's
// function and line: "\n create database success" once made, seedCopyFailure's line
// (naming file) when the copy failed, nothing when another process made target first.
// A failure's reason also goes to reason when given.
SeedCopy seedIfMissing(const QString &source, const QString &target, const char *function, const char *file,
                       int line, QString *reason = nullptr);
// What was at target when a store that holds nothing was looked for there.
enum class EmptyFile {
    NotEmpty, // a file with bytes in it (or not a plain file): left as it is
    Removed,  // a file of no bytes, removed; or no file at all
    Failed,   // an empty file that could not be removed
};

// Whether path names a plain file of no bytes itself (a symbolic link is not one,
// whatever it leads to).
bool isEmptyPlainFile(const QString &path);
// Removes the file at target when it is a plain file of no bytes (what an open that
// made the file, and never wrote to it, leaves): it holds nothing, so nothing is lost
// and a seed can take its place. It is first moved out of the way in one step, which
// one process alone can make: two starts that both find it empty both go on as if no
// file were there, and a file that was written meanwhile is moved back. Failed comes
// with the reason in problem.
EmptyFile removeIfEmpty(const QString &target, QString *problem);
// Replaces target (or makes it) with a fresh copy of the seed, moved over it in one step,
// so a failure leaves target as it was. False, with the reason in problem, on failure.
bool replaceWithSeed(const QString &source, const QString &target, QString *problem);
// The assertion line a database manager logs when its seed copy failed.
QString seedCopyFailure(const char *function, const char *file, int line, const QString &problem);

} // namespace Corbelan::AltSqlite
