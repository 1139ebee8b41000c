#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QList>

#include <span>
#include <string>

// One command as an argument vector: bytes, sent with their lengths.
using DerazArgv = QList<QByteArray>;

// Writes commands in the protocol's form, into bytes that go out as they are: an array
// header (*<count>), then per argument its length header ($<length>) and its bytes, each
// line ended by CR LF. Arguments are bytes of any value (empty, binary, CR LF within);
// nothing here knows of a socket.
//
// Each command is sized first and written in one pass: hiredis's own formatter goes
// through a printf-like routine for every argument, which a page read pays for on each
// of its hundreds of commands, and an import on each line.
class RespWriter
{
public:
    RespWriter() = delete;

    // Appends one command, its arguments given as views.
    static void appendCommand(std::string &bytes, std::span<const QByteArrayView> arguments);
    // Appends one argument vector.
    static void appendCommand(std::string &bytes, const DerazArgv &argv);
    // The same for the words of a line that is not empty, split at every blank (two
    // blanks in a row or a blank at either end make an empty argument), without building
    // the views first.
    static void appendBlankSeparatedCommand(std::string &bytes, QByteArrayView line);
    // The longest line writeShortBlankSeparated takes, and the most bytes it writes for one.
    static constexpr qsizetype kShortLine = 64;
    static constexpr size_t kShortCommandRoom = 5 + size_t(kShortLine) + 7 * (size_t(kShortLine) + 1) + 8;
    // appendBlankSeparatedCommand's bytes for a line of at most kShortLine bytes whose blanks
    // are known (bit i set where byte i is one), written at out, which has room for
    // kShortCommandRoom bytes; answers where they end.
    static char *writeShortBlankSeparated(char *out, QByteArrayView line, quint64 blanks);

    // A command whose arguments are all fixed but the second, a key: its bytes before and
    // after the key are made once, so writing it for a key is a few copies (a page read
    // writes hundreds: the TYPE, ttl and value command of every key).
    class KeyCommand
    {
    public:
        // The command `name key after...`.
        explicit KeyCommand(QByteArrayView name, std::span<const QByteArrayView> after = {});
        // Appends the command for key, as appendCommand would.
        void append(std::string &bytes, QByteArrayView key) const;

    private:
        std::string m_before;
        std::string m_after;
    };
};
