#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QList>
#include <QtCore/QString>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

class ByteWriter;

// The command text of the import file, the console and the key query, read and written
// byte for byte.
//
// Reading splits a line at every single blank (two blanks in a row give an empty
// argument). One addition: a token that begins with a double quote and whose first
// unescaped closing double quote is followed by a blank or the end of the line is one
// argument, decoded with the escapes \" \\ \n \r \t and \xHH; blanks inside it do not
// split. A token with an unknown escape or without such a closing quote is literal, so
// `SET k {"a":1}` reads as three arguments exactly as written.
//
// Writing leaves every argument that reads back unchanged as it is, and writes the rest
// (empty, white space at either end, a blank, a double quote, a backslash, a control
// byte, or bytes that are not valid UTF-8) in double quotes with those escapes, so a
// line written by joinLine() always splits back into the same arguments.
namespace DerazCommandLine {

// The arguments of one line. An empty line has no arguments. The caller trims the line
// first when it should (the console and the import do).
QList<QByteArray> split(const QByteArray &line);

// The same arguments without copying the line: each is a view into the line, or, for a
// quoted argument, into scratch, which receives the decoded ones. Both containers are
// cleared first and keep their room, so a caller that splits line after line with the
// same ones allocates nothing once they are large enough. The views stay valid while the
// line's bytes and scratch are left alone. With most >= 0, only the first most arguments
// are read (a caller that looks at the command's name reads no further).
void splitInPlace(QByteArrayView line, std::vector<QByteArrayView> &arguments, std::string &scratch,
                  qsizetype most = -1);

// Whether the line's arguments are its words split at every blank (so they can be written
// out without splitting the line first): true for a line without a double quote, which is
// the only thing that opens a quoted argument.
inline bool splitsAtEveryBlank(QByteArrayView line)
{
    return line.isEmpty() || !std::memchr(line.data(), '"', size_t(line.size()));
}

// A quoted part as it may stand anywhere in a text: the double quote at text[start], then
// bytes and the escapes above, up to the first unescaped double quote, whatever follows
// that. close is the closing quote's position, or -1 when the part has an unknown escape
// or no closing quote (stop is then where reading stopped: the bad escape's backslash or
// the end of the text); hasEscape says whether it holds an escape. The decoded bytes are
// appended to decoded when one is given (nothing is appended when there is no part).
struct QuotedPart
{
    qsizetype close = -1;
    qsizetype stop = 0;
    bool hasEscape = false;
};
QuotedPart readQuotedPart(QByteArrayView text, qsizetype start, std::string *decoded = nullptr);

// One argument as command text: unchanged when it reads back as itself, else quoted.
QByteArray quote(const QByteArray &argument);

// The same, written to out.
void appendQuoted(ByteWriter &out, QByteArrayView argument);

// The start of the argument in the quoted form (in double quotes, with escapes, as
// quote() writes an argument that does not read back as itself): at most maxBytes bytes
// of it, whole characters and escapes only; textLength receives the length as text
// (UTF-16 code units) of the whole form. How a very long argument is shown without
// making all of its quoted form.
QByteArray quotedStart(QByteArrayView argument, qsizetype maxBytes, qsizetype *textLength);

// The arguments quoted and joined by single blanks, with no line end.
QByteArray joinLine(const QList<QByteArray> &arguments);

// The same followed by "\n", written to out.
void appendLine(ByteWriter &out, std::initializer_list<QByteArrayView> arguments);

// What a log line may show of a command: its first word and how many arguments follow
// it ("SET + 2 arguments"), never the arguments themselves (they may hold a password).
QString logSummary(const QList<QByteArray> &arguments);

// Whether the reply to a command of that name may hold a password, so a log line shows
// only its shape: CONFIG (CONFIG GET requirepass, masterauth) and ACL (ACL GENPASS, and
// the users' password hashes of ACL LIST and ACL GETUSER), in any letter case.
bool replyMayHoldPassword(QByteArrayView name);

} // namespace DerazCommandLine
