#pragma once

#include <corbelan/sqlite/XXXDBManager.h>

#include <QtCore/QString>
#include <QtCore/QStringList>

class QApplication;
namespace Bastwick {
struct Error;
}

namespace Kestrune {

// Application identity and the explicit class registration of every library,
// in library order. Called once by main() before any window is made.
void configureApplication(QApplication &app);
void registerAllClasses();

// Opens the local database ("Deraz.sqlite" in the Documents folder, copied from the
// shipped seed when missing). Answers whether the database is open; when it is not, the
// reason is in error and the file is left as it is. A database that opens but lacks some
// of the application's tables (made by an earlier version), columns of them or the rows
// they ship with, or that cannot be written, stays open as it is, and warning says what
// it lacks and what will fail without it (localStoreShortfallText); both failures are
// logged once.
bool openLocalStore(Bastwick::Error *error = nullptr, QString *warning = nullptr);
// What the user is told when the local database lacks the given tables of the
// application: the file, the tables, what fails without each, and that nothing has been
// added to it.
QString localStoreIncompleteText(const QStringList &missing);
// What the user is told, in one text, of all a local database that opened lacks: why it
// cannot be written, the columns, rows and tables it lacks with what fails without each,
// and that nothing has been added to the file.
QString localStoreShortfallText(const XXXDBManager::Shortfall &shortfall);
// What the user is told when the local database cannot be used: saved connections
// can be neither read nor stored, the file, and the reason; and, when a file is at its
// path (not after a failed first copy), that the file has been left as it is.
QString localStoreUnusableText(const Bastwick::Error &error);
// The preferences every start sets, whatever the user stored: page size 100, sample
// data count 500.
void setStartPreferences();
// Registers the shell's screens, so the route table can make them by name.
void registerShellClasses();

} // namespace Kestrune
