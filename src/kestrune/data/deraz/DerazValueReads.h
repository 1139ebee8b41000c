#pragma once

#include "kestrune/data/deraz/DerazRawReply.h"
#include "kestrune/data/deraz/DerazTransactions.h"
#include "kestrune/data/deraz/HiredisClient.h"
#include "kestrune/data/deraz/RespWriter.h"
#include "kestrune/data/records/DerazReply.h"
#include "kestrune/data/records/DerazUnit.h"

#include <bastwick/platform/Log.h>

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayList>

#include <array>
#include <optional>
#include <span>

// The reads of a key's type and value that the page reads and the update's compare share,
// and the judge of a list of key names that the query and the connection's load share.
namespace Kestrune {

// The type code of a TYPE answer's text, compared in place, or -1.
inline int typeCodeOfView(QByteArrayView text)
{
    static constexpr QByteArrayView names[] = {"string", "hash", "list", "set", "zset"};
    for (int i = 0; i < 5; ++i)
        if (text == names[i])
            return i;
    return -1;
}

// The text of a TYPE reply, or nothing when the reply is no text.
inline std::optional<QByteArray> typeText(const DerazReply &reply)
{
    if (reply.isStatus() || reply.kind() == DerazReply::Kind::String)
        return reply.text();
    return std::nullopt;
}

inline std::optional<QByteArray> typeText(const DerazRawReply &reply)
{
    const DerazReply::Kind kind = reply.kind();
    if (kind == DerazReply::Kind::Status || kind == DerazReply::Kind::String)
        return reply.toText();
    return std::nullopt;
}

// The type code of a TYPE reply, or -1.
template <typename Reply> inline int typeCode(const Reply &reply)
{
    const std::optional<QByteArray> text = typeText(reply);
    return text ? typeCodeOfView(*text) : -1;
}

// The error of a key held as none of the five types, naming the type the server gave.
inline Bastwick::Error otherTypeError(const QByteArray &type)
{
    const QString name = type.isEmpty() ? QStringLiteral("unknown") : Bastwick::logText(type, 64);
    return derazError(kDerazFailedCode,
                      QStringLiteral("This key is of type %1, which cannot be shown or edited here: "
                                     "only strings, hashes, lists, sets and sorted sets can.")
                          .arg(name));
}

// What a value read answers for a key that holds a value: a text (nil once the key is
// gone), a list of texts, or a list of texts in pairs (field and value, member and score);
// a list is empty once the key is gone.
enum class ValueAnswer { Text, List, Pairs };

// The command that reads the value of a key of each type: its name, then the key, then
// the words after it, and the shape of its answer.
struct ValueRead
{
    QByteArrayView name;
    std::array<QByteArrayView, 3> after;
    size_t afterCount;
    ValueAnswer answer;
};
inline constexpr ValueRead kValueReads[] = {
    {"GET", {}, 0, ValueAnswer::Text},
    {"HGETALL", {}, 0, ValueAnswer::Pairs},
    {"LRANGE", {"0", "-1"}, 2, ValueAnswer::List},
    {"SMEMBERS", {}, 0, ValueAnswer::List},
    {"ZREVRANGE", {"0", "-1", "WITHSCORES"}, 3, ValueAnswer::Pairs},
};

// The value read of a key of that type, or null for no type.
inline const ValueRead *valueReadOf(int type)
{
    return type >= 0 && size_t(type) < std::size(kValueReads) ? &kValueReads[size_t(type)] : nullptr;
}

// That command for the page reads, made once per type (null for no type).
inline const RespWriter::KeyCommand *valueKeyCommand(int type)
{
    static const std::vector<RespWriter::KeyCommand> commands = [] {
        std::vector<RespWriter::KeyCommand> made;
        for (const ValueRead &read : kValueReads)
            made.emplace_back(read.name, std::span(read.after).first(read.afterCount));
        return made;
    }();
    return type >= 0 && size_t(type) < commands.size() ? &commands[size_t(type)] : nullptr;
}

// The same as an argument vector (empty for no type).
inline DerazArgv valueCommand(int type, const QByteArray &key)
{
    const ValueRead *const of = valueReadOf(type);
    if (!of)
        return {};
    const ValueRead &read = *of;
    DerazArgv argv{read.name.toByteArray(), key};
    for (size_t i = 0; i < read.afterCount; ++i)
        argv.append(read.after[i].toByteArray());
    return argv;
}

// The error of an answer a read's command cannot give: "<host>:<port>: unexpected reply to
// COMMAND: <what it answered>". Its caller cannot tell what the server holds, so the read
// fails rather than show something else.
inline Bastwick::Error unexpectedReadError(const HiredisClient &client, QByteArrayView command,
                                           const QString &answered)
{
    return derazError(kDerazFailedCode, unexpectedReplyText(client, command, answered));
}

// The answer to the read of a key's value (kValueReads) judged by what its command can
// answer, a part at a time: the reply itself (answer()), then each element of a list
// (element()), so a page's replies are judged as they arrive. GET answers a text, or nil
// once the key is gone; the others answer a list of texts, empty once the key is gone, of
// pairs for HGETALL and ZREVRANGE WITHSCORES. An error reply is the server's and is judged
// apart (WRONGTYPE: the key's type changed since it was read). Anything else is an answer
// the command cannot give: the first such part is kept, and fails the read.
class ValueAnswerCheck
{
public:
    explicit ValueAnswerCheck(int type)
        : ValueAnswerCheck(valueReadOf(type) ? valueReadOf(type)->name : QByteArrayView(),
                           valueReadOf(type) ? valueReadOf(type)->answer : ValueAnswer::List)
    {
    }
    // The answer to another command of that shape.
    ValueAnswerCheck(QByteArrayView command, ValueAnswer shape)
        : m_command(command)
        , m_shape(shape)
    {
    }

    // The reply itself: its kind, its text, its integer or number of elements.
    void answer(DerazReply::Kind kind, QByteArrayView text, qint64 integer)
    {
        const bool string = m_shape == ValueAnswer::Text;
        switch (kind) {
        case DerazReply::Kind::Error:
            return;
        case DerazReply::Kind::String:
        case DerazReply::Kind::Nil:
            if (string)
                return;
            break;
        case DerazReply::Kind::Array:
            if (string)
                break;
            if (m_shape == ValueAnswer::Pairs && integer % 2 != 0) {
                note(listOfElements(integer) + QStringLiteral(", not of pairs"));
                return;
            }
            return;
        case DerazReply::Kind::Status:
        case DerazReply::Kind::Integer:
        case DerazReply::Kind::NoReply:
            break;
        }
        note(describeReplyPart(kind, text, integer));
    }
    // Element index (from 0) of a list answer: a text.
    void element(qsizetype index, DerazReply::Kind kind, QByteArrayView text, qint64 integer)
    {
        if (kind != DerazReply::Kind::String)
            note(QStringLiteral("a list whose element %1 is %2")
                     .arg(index + 1)
                     .arg(describeReplyPart(kind, text, integer)));
    }
    // The whole reply, read: the reply itself and each element of a list.
    void reply(const DerazRawReply &reply)
    {
        answer(reply.kind(), reply.text(), reply.isArray() ? reply.size() : reply.integer());
        if (!reply.isArray() || m_unexpected)
            return;
        for (qsizetype i = 0; i < reply.size() && !m_unexpected; ++i) {
            const DerazRawReply e = reply.at(i);
            element(i, e.kind(), e.text(), e.isArray() ? e.size() : e.integer());
        }
    }

    // Whether an answer the command cannot give came.
    bool isUnexpected() const { return m_unexpected.has_value(); }
    // Its error, naming the server.
    Bastwick::Error error(const HiredisClient &client) const
    {
        return unexpectedReadError(client, m_command, m_unexpected.value_or(QString()));
    }

private:
    void note(const QString &answered)
    {
        if (!m_unexpected)
            m_unexpected = answered;
    }

    QByteArrayView m_command;
    ValueAnswer m_shape;
    std::optional<QString> m_unexpected;
};

// The judge of KEYS's answer, whoever reads it (the query, the connection's load of every
// database's keys): a list of key names, each a bulk text. An error is the server's
// refusal, judged apart; nil, a status, a number, a text, and a list holding anything but
// bulk texts (an error, nil, a number, a status, a list) are no key list, so no key is
// dropped from what is shown and no status is taken for a key's name.
inline ValueAnswerCheck keyListCheck()
{
    return ValueAnswerCheck("KEYS", ValueAnswer::List);
}

// The error of the whole answer to a key's value read, none when it gives the record its
// values, or leaves it without them because the key's type changed since it was read
// (WRONGTYPE) and wrongTypeIsResult: the server's refusal for any other error, and an
// answer the command cannot give, each told with the server's name.
inline std::optional<Bastwick::Error> valueReadError(const HiredisClient &client, int type,
                                                     const DerazRawReply &reply, bool wrongTypeIsResult)
{
    if (reply.isError()) {
        if (wrongTypeIsResult && isWrongType(reply))
            return std::nullopt;
        return derazError(kDerazFailedCode, client.atServer(refusalText(reply.text())));
    }
    ValueAnswerCheck check(type);
    check.reply(reply);
    if (check.isUnexpected())
        return check.error(client);
    return std::nullopt;
}

// A value reply that fits a string record: bulk text only.
inline std::optional<QByteArray> textValue(const DerazRawReply &reply)
{
    if (reply.kind() == DerazReply::Kind::String)
        return reply.toText();
    return std::nullopt;
}

// A value reply that fits the other records: an array of bulk texts.
inline std::optional<QByteArrayList> listValue(const DerazRawReply &reply)
{
    if (!reply.isArray())
        return std::nullopt;
    const qsizetype n = reply.size();
    QByteArrayList out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const DerazRawReply e = reply.at(i);
        if (e.kind() != DerazReply::Kind::String)
            return std::nullopt;
        out.append(e.toText());
    }
    return out;
}

// Fills the record from the answer of its type's read command: the text of a string, the
// element texts of the other types (nothing: the answer was not of that shape).
inline void fillUnit(DerazUnit &unit, const std::optional<QByteArray> &text,
                     const std::optional<QByteArrayList> &list)
{
    switch (unit.type()) {
    case 0:
        unit.updateStringValues(text);
        break;
    case 1:
        unit.updateHashValues(list);
        break;
    case 2:
        unit.updateListValues(list);
        break;
    case 3:
        unit.updateSetValues(list);
        break;
    case 4:
        unit.updateZSetValues(list);
        break;
    }
}

// Fills the record from the raw reply of its type's read command, copying each element's
// bytes once (a page may hold values of millions of elements).
inline void updateUnit(DerazUnit &unit, const DerazRawReply &reply)
{
    const ValueRead *const read = valueReadOf(unit.type());
    if (read && read->answer == ValueAnswer::Text)
        fillUnit(unit, textValue(reply), std::nullopt);
    else
        fillUnit(unit, std::nullopt, listValue(reply));
}

} // namespace Kestrune
