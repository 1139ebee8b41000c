/*
 * Builds DerazReply values through factories and reads them back. Each factory starts from a
 * default no-reply value and sets only the kind and payload. Reading back covers bounds-checked
 * element access, a length-limited description for logs, equality, and the mapping from a reply to
 * an error of the Deraz domain. The mapping checks the kind before the text, so an error reply
 * reading "OK" still counts as a failure.
 */
#include "kestrune/data/records/DerazReply.h"

#include <bastwick/platform/Text.h>

const QString DerazErrorDomain = QStringLiteral("com.fenwarp.Deraz.error");

Bastwick::Error derazError(qint64 code, const QString &description)
{
    return Bastwick::Error(DerazErrorDomain, code, description);
}

QString refusalText(QByteArrayView text)
{
    // An empty refusal gets a fixed sentence, so the message shown for it is never blank.
    return text.isEmpty() ? QStringLiteral("the server refused without giving a reason")
                          : QString::fromUtf8(text);
}

DerazReply DerazReply::noReply(const QString &error, bool outcomeUnknown)
{
    DerazReply r;
    r.m_errorText = error;
    r.m_outcomeUnknown = outcomeUnknown;
    return r;
}

DerazReply DerazReply::nil()
{
    DerazReply r;
    r.m_kind = Kind::Nil;
    return r;
}

DerazReply DerazReply::string(const QByteArray &bytes)
{
    DerazReply r;
    r.m_kind = Kind::String;
    r.m_text = bytes;
    return r;
}

DerazReply DerazReply::status(const QByteArray &bytes)
{
    // Status and error reuse string() to store the bytes, then change only the kind, so all three
    // text kinds keep their bytes in the same field.
    DerazReply r = string(bytes);
    r.m_kind = Kind::Status;
    return r;
}

DerazReply DerazReply::error(const QByteArray &bytes)
{
    DerazReply r = string(bytes);
    r.m_kind = Kind::Error;
    return r;
}

DerazReply DerazReply::integer(qint64 value)
{
    DerazReply r;
    r.m_kind = Kind::Integer;
    r.m_integer = value;
    return r;
}

DerazReply DerazReply::array(QList<DerazReply> elements)
{
    DerazReply r;
    r.m_kind = Kind::Array;
    r.m_elements = std::move(elements);
    return r;
}

bool DerazReply::isOK() const
{
    return (m_kind == Kind::Status || m_kind == Kind::String) && m_text == "OK";
}

const DerazReply &DerazReply::at(qsizetype i) const
{
    // A default-constructed static is a no-reply value. Any out-of-range index, negative ones
    // included, gets a reference that stays valid after the call instead of a temporary.
    static const DerazReply outside;
    if (i < 0 || i >= m_elements.size())
        return outside;
    return m_elements.at(i);
}

QString DerazReply::describe(qsizetype limit) const
{
    QString out;
    appendDescription(out, limit);
    return out;
}

void DerazReply::appendDescription(QString &out, qsizetype limit) const
{
    // Text of at most `room` more characters needs at most 4 bytes a character.
    auto textOf = [&](const QByteArray &bytes) {
        // The +1 lets a text run one character past the limit, so the array loop sees out.size() >
        // limit and stops. Example: with limit 10 and 8 characters already written, room is 3, so
        // 12 bytes are decoded and at most 3 characters kept, giving 11.
        const qsizetype room = limit < 0 ? bytes.size() : qMax<qsizetype>(0, limit - out.size() + 1);
        return QString::fromUtf8(bytes.left(room * 4)).left(limit < 0 ? bytes.size() : room);
    };
    switch (m_kind) {
    case Kind::NoReply:
        out += m_errorText.isEmpty() ? QStringLiteral("(no reply)")
                                     : QStringLiteral("(no reply: %1)").arg(m_errorText);
        return;
    case Kind::Nil:
        out += QStringLiteral("(nil)");
        return;
    case Kind::String:
    case Kind::Status:
        out += textOf(m_text);
        return;
    case Kind::Error:
        out += QStringLiteral("(error) ");
        out += textOf(m_text);
        return;
    case Kind::Integer:
        out += QStringLiteral("(integer) %1").arg(m_integer);
        return;
    case Kind::Array:
        out += QLatin1Char('[');
        for (qsizetype i = 0; i < m_elements.size(); ++i) {
            // Checked before each element, so a huge array stops being walked once the text passes
            // the limit. The closing bracket is then left off.
            if (limit >= 0 && out.size() > limit)
                return; // cut: the caller marks it
            if (i > 0)
                out += QStringLiteral(", ");
            m_elements.at(i).appendDescription(out, limit);
        }
        out += QLatin1Char(']');
        return;
    }
}

bool DerazReply::operator==(const DerazReply &other) const
{
    // The error text and outcomeUnknown are not compared, so two no-reply values with different
    // reasons are equal.
    return m_kind == other.m_kind && m_text == other.m_text && m_integer == other.m_integer &&
           m_elements == other.m_elements;
}

std::optional<Bastwick::Error> derazReplyError(const DerazReply &reply)
{
    switch (reply.kind()) {
    case DerazReply::Kind::NoReply:
        // Code 5 only when a command that may write had gone out; any other missing reply is a
        // plain failure of code 1.
        return derazError(reply.outcomeUnknown() ? kDerazOutcomeUnknownCode : 1,
                          reply.errorText().isEmpty() ? QStringLiteral("no reply from the server")
                                                      : reply.errorText());
    case DerazReply::Kind::Error:
        // The server's refusal, whatever its words: an error that reads "OK" is no success.
        return derazError(kDerazFailedCode, refusalText(reply.text()));
    case DerazReply::Kind::String:
    case DerazReply::Kind::Status:
        if (reply.text() == "OK")
            return std::nullopt;
        return derazError(kDerazFailedCode, QString::fromUtf8(reply.text()));
    case DerazReply::Kind::Integer:
        // Only 1 is success. Any other integer, 0 included, becomes an error with that code and
        // its decimal text: 0 gives code 0 and "0".
        if (reply.integer() == 1)
            return std::nullopt;
        return derazError(reply.integer(), QString::number(reply.integer()));
    case DerazReply::Kind::Array:
    // Elements are not inspected, so an error reply inside an array does not surface here.
    case DerazReply::Kind::Nil:
        return std::nullopt;
    }
    return std::nullopt;
}
