#pragma once

#include <bastwick/BastwickExport.h>

#include <QtCore/QString>

namespace Bastwick {

// The text with the password of every URL in it replaced by "***"
// ("deraz://alice:***@host:6379"): the one form in which a URL may reach a log line, a
// window title, an alert or an error text. Profile URLs carry the password as it was
// typed, unescaped, so it may hold ":", "/", "@" or blanks: everything from the first ":"
// after the user name up to the last "@" of the text is masked (a later "@" masks more,
// never less). Texts without "scheme://user:password@" come back unchanged.
BASTWICK_EXPORT QString maskedURL(const QString &text);

} // namespace Bastwick
