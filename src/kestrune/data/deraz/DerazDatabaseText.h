#pragma once

#include <QtCore/QString>

class DBProfile;

// derazDatabaseText's form (DerazDatabaseIdentity.h) for the database of that name of the
// profile's server, where no object stands for the database yet (its connection's
// databases being read again): "DB3 of 127.0.0.1:7350"; the name alone without a profile.
QString derazDatabaseText(const QString &name, const DBProfile *profile);
