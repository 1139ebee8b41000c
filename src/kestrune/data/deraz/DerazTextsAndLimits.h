#pragma once

#include "kestrune/data/records/CellText.h"

#include <bastwick/platform/Error.h>

#include <QtCore/QString>

// What the database's roads and the wire's neighbours say and bound alike: the texts of a
// connection that could not be made or is missing, the longest time to live a write sends,
// and the words the refusals of a save are written in.
namespace Kestrune {

// The longest time to live, in seconds, that a write sends. The server keeps an expiry
// as a signed 64-bit count of milliseconds from 1970 and refuses one whose seconds times
// 1000, or now plus that, does not fit ("invalid expire time"; older servers wrap it
// round instead, and the key expires at once). 9 x 10^15 seconds (some 285 million
// years) fit beside any clock before the year 7,000,000, so every server takes them. A
// write with a longer time to live is refused before anything is sent. The sheets read a
// typed time to live against the same bound (kLongestTtl).
inline constexpr qint64 kMaxTimeToLive = kLongestTtl;

// "server connect failed!": the session could not be made; and as an error of code 1.
QString connectFailedText();
Bastwick::Error connectFailedError();
// The database has no connection any more (it was closed).
QString noConnectionText();
Bastwick::Error noConnectionError();

// A text of the database's refusals in the database's own words (its translation context).
QString databaseText(const char *text);

} // namespace Kestrune
