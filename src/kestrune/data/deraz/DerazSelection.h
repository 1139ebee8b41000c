#pragma once

#include "kestrune/data/deraz/HiredisClient.h"

#include <bastwick/platform/Error.h>

#include <QtCore/QByteArray>

#include <optional>

// The selection of a logical database on the session, which every road of a database
// makes before its own commands.
namespace Kestrune {

// Sends word (SELECT in either spelling) with the number as its own round trip. Only an
// OK makes the number the tracked database; a lost connection leaves it unknown. Any
// other answer, whatever its kind, is a failed selection of code 1 naming the server,
// which the caller's completion reports (a selection writes no log line). answered, when
// given, tells whether the server answered at all.
std::optional<Bastwick::Error> selectDatabase(HiredisClient &client, qint64 number, const QByteArray &word,
                                              bool *answered = nullptr);
// Selects the database number on the session unless it is the one selected already.
std::optional<Bastwick::Error> ensureSelected(HiredisClient &client, qint64 number);

} // namespace Kestrune
