#pragma once

#include <bastwick/platform/Error.h>

#include <QtCore/QString>

// What the database's roads and the wire's neighbours say alike: the texts of a
// connection that could not be made or is missing, and the words the refusals of a save
// are written in. (The longest time to live a write sends is kLongestTtl, in CellText.h.)
namespace Kestrune {

// "server connect failed!": the session could not be made; and as an error of code 1.
QString connectFailedText();
Bastwick::Error connectFailedError();
// The database has no connection any more (it was closed).
QString noConnectionText();
Bastwick::Error noConnectionError();

// A text of the database's refusals in the database's own words (its translation context).
QString databaseText(const char *text);

} // namespace Kestrune
