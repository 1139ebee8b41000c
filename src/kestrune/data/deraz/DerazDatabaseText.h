#pragma once

#include <QtCore/QString>

class DBProfile;
class DerazDatabase;

// How the user is told of a server and of a database. Every question, sheet, prompt,
// alert and row that names one uses these, so a server reads the same wherever it shows.

// A server: "127.0.0.1:7350", an IPv6 address in brackets so that the port stays apart
// from it ("[::1]:7350"), a long host name cut short.
QString derazServerText(const QString &host, qint64 port);

// The database with its server: "DB3 of 127.0.0.1:7350" ("DB3 of [::1]:7350"). Every
// text that names the database a write goes to uses this one form.
QString derazDatabaseText(const DerazDatabase &db);
// The same for the database of that name of the profile's server, where no object stands
// for the database yet (its connection's databases being read again); the name alone
// without a profile.
QString derazDatabaseText(const QString &name, const DBProfile *profile);
