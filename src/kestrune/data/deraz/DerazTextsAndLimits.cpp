/*
 * Fixed texts for a connection that failed or is gone, each also as an error of kDerazFailedCode,
 * and the refusal texts in DerazDatabase's translation context.
 */
#include "kestrune/data/deraz/DerazTextsAndLimits.h"

#include "kestrune/data/records/DerazReply.h"

#include <QtCore/QCoreApplication>

namespace Kestrune {

QString connectFailedText()
{
    return QStringLiteral("server connect failed!");
}

Bastwick::Error connectFailedError()
{
    return derazError(kDerazFailedCode, connectFailedText());
}

QString noConnectionText()
{
    return QStringLiteral("no connection");
}

Bastwick::Error noConnectionError()
{
    return derazError(kDerazFailedCode, noConnectionText());
}

QString databaseText(const char *text)
{
    // A text with no translation comes back unchanged.
    return QCoreApplication::translate("DerazDatabase", text);
}

} // namespace Kestrune
