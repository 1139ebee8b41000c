/*
 * Selects a logical database on the session and keeps the client's tracked number in step.
 * selectDatabase records the number only on OK and forgets it when no reply came. ensureSelected
 * skips the round trip while the tracked number already matches.
 */
#include "kestrune/data/deraz/DerazSelection.h"

#include "kestrune/data/deraz/DerazTransactions.h"
#include "kestrune/data/records/DerazReply.h"

namespace Kestrune {

std::optional<Bastwick::Error> selectDatabase(HiredisClient &client, qint64 number, const QByteArray &word,
                                              bool *answered)
{
    const DerazReply reply = client.commandArgv({word, QByteArray::number(number)});
    if (answered)
        *answered = !reply.isNoReply();
    if (reply.isOK()) {
        client.setSelectedDatabase(number);
        return std::nullopt;
    }
    // The server may or may not have switched, so the tracked number is cleared and the next
    // ensureSelected sends SELECT again.
    if (reply.isNoReply())
        client.setSelectedDatabase(std::nullopt);
    // The client's own reasons for no reply name the server already.
    if (reply.isNoReply() && !reply.errorText().isEmpty())
        return derazError(kDerazFailedCode, reply.errorText());
    // An error becomes its refusal text and other text is shown as is. Integers, nils and arrays
    // are described with the number ("SELECT 3 answered ..."); the server's name is added to each.
    return derazError(
        kDerazFailedCode,
        client.atServer(reply.isError() ? refusalText(reply.text())
                        : reply.isText()
                            ? QString::fromUtf8(reply.text())
                            : QStringLiteral("SELECT %1 answered %2").arg(number).arg(logReply(reply))));
}

std::optional<Bastwick::Error> ensureSelected(HiredisClient &client, qint64 number)
{
    if (client.selectedDatabase() == number)
        return std::nullopt;
    return selectDatabase(client, number, QByteArrayLiteral("SELECT"));
}

} // namespace Kestrune
