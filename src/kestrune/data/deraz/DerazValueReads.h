#pragma once

#include "kestrune/data/deraz/DerazRawReply.h"
#include "kestrune/data/deraz/RespWriter.h"
#include "kestrune/data/records/DerazReply.h"
#include "kestrune/data/records/DerazUnit.h"

#include <bastwick/platform/Log.h>

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayList>

#include <array>
#include <optional>
#include <span>

// The reads of a key's type and value that the page reads and the update's compare share.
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

// The command that reads the value of a key of each type: its name, then the key, then
// the words after it.
struct ValueRead
{
    QByteArrayView name;
    std::array<QByteArrayView, 3> after;
    size_t afterCount;
};
inline constexpr ValueRead kValueReads[] = {
    {"GET", {}, 0},
    {"HGETALL", {}, 0},
    {"LRANGE", {"0", "-1"}, 2},
    {"SMEMBERS", {}, 0},
    {"ZREVRANGE", {"0", "-1", "WITHSCORES"}, 3},
};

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
    if (type < 0 || size_t(type) >= std::size(kValueReads))
        return {};
    const ValueRead &read = kValueReads[type];
    DerazArgv argv{read.name.toByteArray(), key};
    for (size_t i = 0; i < read.afterCount; ++i)
        argv.append(read.after[i].toByteArray());
    return argv;
}

// A value reply that fits a string record: bulk text only.
inline std::optional<QByteArray> textValue(const DerazRawReply &reply)
{
    if (reply.kind() == DerazReply::Kind::String)
        return reply.toText();
    return std::nullopt;
}

// A value reply that fits the other records: an array of texts.
inline std::optional<QByteArrayList> listValue(const DerazRawReply &reply)
{
    if (!reply.isArray())
        return std::nullopt;
    const qsizetype n = reply.size();
    QByteArrayList out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const DerazRawReply e = reply.at(i);
        if (!e.isText())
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
    if (unit.type() == 0)
        fillUnit(unit, textValue(reply), std::nullopt);
    else
        fillUnit(unit, std::nullopt, listValue(reply));
}

} // namespace Kestrune
