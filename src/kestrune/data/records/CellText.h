#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

// How the key editors show key and value bytes in their cells and fields, and read back
// what the user typed; and the same form wherever else such bytes are shown.
//
// Bytes that are plain text (valid UTF-8 without control characters) are shown as they
// are. Anything else (bytes that are not UTF-8, NUL, tab, CR, LF and the other control
// bytes) is shown in the quoted form of command text, `"\xff\x00a"`, so no byte is ever
// hidden or replaced.
//
// Typed text is read back thus. A quoted part (a double quote, text with the escapes \"
// \\ \n \r \t \xHH, the closing double quote) that makes the whole text stands for the
// bytes it encodes; so does one that begins or ends the text and holds an escape, so
// that text typed before or after a shown quoted form adds to its bytes instead of
// saving its escapes (`"a\tb"!` is a, a tab, b and !), unless the text was typed over
// plain text shown as it is. Everything else is taken as it stands: `{"a":"x\ny"}` and
// `say "hi"` are their own bytes. A text that begins or ends as the quoted form does but
// no longer reads as one (a character typed inside an escape, `"a\Mtb"`, a closing
// quote deleted, `"line1\nline2`, an opening one deleted, `\"a\\tb\""`) stands for no
// bytes at all: it is refused, never saved as its escapes (the exact rule is beside
// quotedEnds in CellText.cpp). A value that is plain text but would itself read otherwise
// or be refused (`"abc"`, `x="\t"`, `"a\Mtb"`) is shown quoted too, so showing and
// reading back always give the same bytes.
namespace Kestrune {

QString cellText(const QByteArray &bytes);
// The bytes the typed text stands for, never null; nothing when it is refused, and then
// why in *why: what does not read, where, and how bytes are written in double quotes.
std::optional<QByteArray> bytesFromCellText(const QString &text, QString *why = nullptr);
// The same for a text typed over what a cell or field showed. When that was plain text
// shown as it is, a quoted part at either end of the text is text like the rest (with
// the last character of {"a":"x\ny"} deleted, the \n stays a backslash and an n), and
// only a text that is one quoted part as a whole stands for the bytes it encodes. The
// same texts are refused whatever was shown.
std::optional<QByteArray> bytesFromCellText(const QString &text, const QString &shown,
                                            QString *why = nullptr);

// Every text shown rather than typed into is bounded, since laying out a line costs in
// proportion to its length (a megabyte takes the window away for a good part of a
// second): a text of more than kLongText characters shows as its first kLongTextPrefix
// characters, an ellipsis and its length, "abc… (10485760 characters in all)".
inline constexpr qsizetype kLongText = 4096;
inline constexpr qsizetype kLongTextPrefix = 1000;

// The text, bounded as above.
QString boundedText(const QString &text);

// The bounded form of a text of the given length that starts with start (of which the
// first kLongTextPrefix characters are shown, a surrogate pair never split).
QString longTextForm(QStringView start, qsizetype length);

// How key, field, member and value bytes read wherever they are shown rather than typed
// into (the key tree, the key browser's and the query's cells, the questions that name
// keys, the console's replies): the cell text, except that empty bytes show as "", so an
// empty name or value is seen, and bounded as above. Texts within the bound never read
// the same for different bytes. A long text is made from the start of the bytes only:
// what it costs to show grows with the bytes by no more than a few passes over them.
// length, when given, receives the length of cellText(bytes), found in the same passes.
QString displayText(const QByteArray &bytes, qsizetype *length = nullptr);

// The longest time to live, in seconds, that a write sends. The server keeps an expiry
// as a signed 64-bit count of milliseconds since 1970 and refuses one whose seconds times
// 1000, or now plus that, does not fit ("invalid expire time"; older servers let it wrap
// round, and the key expires at once); 9 x 10^15 seconds (some 285 million years) fit
// beside any clock before the year 7,000,000, so every server takes every time to live
// up to this one. A write with a longer one is refused before anything is sent, and the
// sheets read a typed time to live against the same bound.
inline constexpr qint64 kLongestTtl = 9'000'000'000'000'000;

// A time to live as typed, in seconds: a whole number in ASCII digits with an optional
// sign, blanks around it allowed, from -kLongestTtl to kLongestTtl; blank text is -1 (no
// expiry). Anything else (letters, digits of other scripts, a fraction, an exponent, a
// number past the bound) is no time to live: nothing.
std::optional<qint64> ttlFromText(const QString &text);

// True when the bytes are empty or only white space and line breaks.
bool isBlank(const QByteArray &bytes);

// A non-null copy, so that an empty value is written as an empty value and not taken
// for a missing one.
QByteArray nonNullBytes(const QByteArray &bytes);

} // namespace Kestrune
