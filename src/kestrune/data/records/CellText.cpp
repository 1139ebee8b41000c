#include <kestrune/data/records/CellText.h>

#include <kestrune/data/records/DerazCommandLine.h>

#include <bastwick/ByteText.h>

#include <QtCore/QCoreApplication>

#include <cctype>
#include <limits>
#include <string>

namespace Kestrune {

namespace {

// Where the quoted parts of a typed text lie that stand for bytes: the part that makes the
// whole text, or else the parts that begin and end it when they hold an escape, as the
// quoted form a cell shows does, with text typed before or after it. The rest of the
// text is taken as it stands: a quoted part elsewhere, or one without an escape ("a" b,
// {"a":"x\ny"}), is text like any other.
//
// Quotes are read from the left, as in the quoted form: a backslash goes with the
// character after it (so the quote of \" opens nothing), and a quote that closes a part
// opens no other. The part that ends the text is the one that a quote so found opens
// and the last quote closes.
//
// A text that begins or ends as the quoted form does but no longer reads as one is
// refused rather than taken as it stands, since taking it would save the escapes of a
// shown value as its bytes, or move its bytes about. Every quoted form a cell shows holds
// an escape, so only a text with a backslash where a quoted part would stand, or with a
// part read at its start, is refused:
//   - it begins with a quote whose part stops at a backslash that starts no escape
//     ("a\Mtb", "\Mxff\xff", "\xf"), or runs to the end without its closing quote
//     though it holds an escape: "line1\nline2 (the closing quote deleted);
//   - it ends with a quote, and reading a part towards it from an earlier quote stopped
//     at a backslash that starts no escape: >"a\Mtb";
//   - it ends with a quote that closes no part, after an escape or after a part read at
//     its start: line1\nline2" and \"a\\tb\"" (the opening quote deleted), "a\n"b" (a
//     quote typed inside).
// A quote that neither begins nor ends the text, a part without an escape, and a text
// without a backslash are never refused ({"a":"x\ny"}, say "hi", "open, a "b" c").
struct QuotedEnds
{
    enum class Broken { No, BadEscape, NoClosingQuote, NoOpeningQuote };

    qsizetype headEnd = 0;   // the head part is [0, headEnd); 0 when there is none
    qsizetype tailStart = 0; // the tail part is [tailStart, size); size when there is none
    qsizetype size = 0;
    Broken broken = Broken::No;
    qsizetype brokenAt = -1; // the bad escape's backslash, or the quote left alone

    bool none() const { return headEnd == 0 && tailStart == size; }
    bool whole() const { return headEnd == size && size > 0; }
};

QuotedEnds refused(QuotedEnds ends, QuotedEnds::Broken broken, qsizetype at)
{
    ends.headEnd = 0;
    ends.tailStart = ends.size;
    ends.broken = broken;
    ends.brokenAt = at;
    return ends;
}

// Whether the bytes hold one of the escapes the quoted form writes.
bool holdsEscape(QByteArrayView bytes)
{
    const auto isHex = [](char c) { return std::isxdigit(uchar(c)) != 0; };
    for (qsizetype i = bytes.indexOf('\\'); i >= 0 && i + 1 < bytes.size(); i = bytes.indexOf('\\', i + 2)) {
        const char next = bytes.at(i + 1);
        if (next == '\\' || next == '"' || next == 'n' || next == 'r' || next == 't')
            return true;
        if (next == 'x' && i + 3 < bytes.size() && isHex(bytes.at(i + 2)) && isHex(bytes.at(i + 3)))
            return true;
    }
    return false;
}

// The first quote from `from` on that is not the second character of a backslash pair;
// -1 when there is none.
qsizetype nextQuote(QByteArrayView typed, qsizetype from)
{
    for (qsizetype i = from; i < typed.size(); ++i) {
        if (typed.at(i) == '\\')
            ++i;
        else if (typed.at(i) == '"')
            return i;
    }
    return -1;
}

QuotedEnds quotedEnds(QByteArrayView typed)
{
    using Broken = QuotedEnds::Broken;
    const qsizetype n = typed.size();
    QuotedEnds ends{0, n, n};
    if (n < 2 || (typed.front() != '"' && typed.back() != '"'))
        return ends;
    qsizetype from = 0;
    if (typed.front() == '"') {
        const DerazCommandLine::QuotedPart head = DerazCommandLine::readQuotedPart(typed, 0);
        if (head.close == n - 1) {
            ends.headEnd = n;
            return ends;
        }
        if (head.close < 0 && head.stop < n)
            return refused(ends, Broken::BadEscape, head.stop);
        if (head.close < 0 && head.hasEscape)
            return refused(ends, Broken::NoClosingQuote, 0);
        if (head.close < 0)
            return ends;
        if (head.hasEscape)
            ends.headEnd = head.close + 1;
        from = head.close + 1;
    }
    if (typed.back() != '"')
        return ends;
    // Each quote is read once: a part that closes early hands on to the quote after its
    // closing one, a failed part to the first quote after its stop.
    qsizetype badEscape = -1;
    qsizetype open = nextQuote(typed, from);
    while (open >= 0 && open < n - 1) {
        const DerazCommandLine::QuotedPart part = DerazCommandLine::readQuotedPart(typed, open);
        if (part.close == n - 1) {
            if (part.hasEscape)
                ends.tailStart = open;
            return ends;
        }
        if (part.close >= 0) {
            open = nextQuote(typed, part.close + 1);
        } else if (part.stop < n) {
            if (badEscape < 0)
                badEscape = part.stop;
            open = nextQuote(typed, part.stop);
        } else {
            // The last quote is escaped inside this part: the text ends with no quote of
            // its own.
            open = -1;
        }
    }
    if (badEscape >= 0)
        return refused(ends, Broken::BadEscape, badEscape);
    if (open == n - 1 && (ends.headEnd > 0 || holdsEscape(typed.sliced(from, n - 1 - from))))
        return refused(ends, Broken::NoOpeningQuote, n - 1);
    return ends;
}

// Why the typed text is refused (see quotedEnds), naming what does not read and where.
QString brokenText(const QString &text, QByteArrayView typed, const QuotedEnds &ends)
{
    // Positions are counted in characters from 1, as the user sees them.
    const qsizetype at = Bastwick::textFromBytes(typed.data(), ends.brokenAt).size();
    QString what;
    switch (ends.broken) {
    case QuotedEnds::Broken::BadEscape: {
        const bool hex = at + 1 < text.size() && text.at(at + 1) == u'x';
        what = QCoreApplication::translate("CellText", "\"%1\" at character %2 is not an escape")
                   .arg(text.mid(at, hex ? 4 : 2), QString::number(at + 1));
        break;
    }
    case QuotedEnds::Broken::NoClosingQuote:
        what = QCoreApplication::translate("CellText", "the double quote that begins it is never closed");
        break;
    case QuotedEnds::Broken::NoOpeningQuote:
        what = QCoreApplication::translate("CellText", "the double quote that ends it closes nothing");
        break;
    case QuotedEnds::Broken::No:
        break;
    }
    return QCoreApplication::translate("CellText",
                                       "It is written as bytes in double quotes, but %1. In double quotes, "
                                       "write a byte as \\xNN (two hex digits), a backslash as \\\\ and a "
                                       "double quote as \\\".")
        .arg(what);
}

bool isPlainText(const QByteArray &bytes)
{
    if (!Bastwick::isValidUtf8(bytes))
        return false;
    for (const char c : bytes) {
        const auto u = uchar(c);
        if (u < 0x20 || u == 0x7F)
            return false;
    }
    // A text that would be refused as typed is shown quoted too.
    const QuotedEnds ends = quotedEnds(bytes);
    return ends.none() && ends.broken == QuotedEnds::Broken::No;
}

// Whether a cell or field that shows this text shows its bytes as they are, rather than
// in the quoted form (or nothing at all).
bool showsAsItIs(const QString &shown)
{
    return !shown.isEmpty() && !quotedEnds(Bastwick::bytesFromText(shown)).whole();
}

} // namespace

QString cellText(const QByteArray &bytes)
{
    if (isPlainText(bytes))
        return Bastwick::textFromBytes(bytes);
    return Bastwick::textFromBytes(DerazCommandLine::quote(bytes));
}

QString longTextForm(QStringView start, qsizetype length)
{
    qsizetype prefix = qMin(start.size(), kLongTextPrefix);
    // A surrogate pair stays whole or goes whole.
    if (prefix > 0 && start.at(prefix - 1).isHighSurrogate())
        --prefix;
    return QCoreApplication::translate("CellText", "%1\u2026 (%2 characters in all)")
        .arg(start.left(prefix).toString(), QString::number(length));
}

QString boundedText(const QString &text)
{
    return text.size() <= kLongText ? text : longTextForm(text, text.size());
}

QString displayText(const QByteArray &bytes, qsizetype *length)
{
    qsizetype ignored = 0;
    qsizetype &textLength = length ? *length : ignored;
    textLength = 0;
    if (bytes.isEmpty())
        return QStringLiteral("\"\"");
    // Every character of the display form comes from at most three bytes (four for a
    // surrogate pair): more bytes than this always make a text past the bound.
    constexpr qsizetype kShortBytes = 3 * kLongText;
    if (bytes.size() <= kShortBytes) {
        const QString text = cellText(bytes);
        textLength = text.size();
        return boundedText(text);
    }
    // Enough bytes for the shown start in either form (an escape is four characters
    // for one byte, a character at most four bytes).
    constexpr qsizetype kStartBytes = 4 * kLongTextPrefix;
    if (isPlainText(bytes)) {
        qsizetype take = kStartBytes;
        // The start ends before a character's first byte, so no character is cut.
        while (take > 0 && (uchar(bytes.at(take)) & 0xC0) == 0x80)
            --take;
        textLength = Bastwick::textLength(bytes);
        return longTextForm(Bastwick::textFromBytes(bytes.constData(), take), textLength);
    }
    const QByteArray start = DerazCommandLine::quotedStart(bytes, kStartBytes, &textLength);
    return longTextForm(Bastwick::textFromBytes(start), textLength);
}

std::optional<QByteArray> bytesFromCellText(const QString &text, QString *why)
{
    return bytesFromCellText(text, QString(), why);
}

std::optional<QByteArray> bytesFromCellText(const QString &text, const QString &shown, QString *why)
{
    const QByteArray typed = Bastwick::bytesFromText(text);
    const QuotedEnds ends = quotedEnds(typed);
    if (ends.broken != QuotedEnds::Broken::No) {
        if (why)
            *why = brokenText(text, typed, ends);
        return std::nullopt;
    }
    if (ends.none() || (!ends.whole() && showsAsItIs(shown)))
        return nonNullBytes(typed);
    std::string bytes;
    bytes.reserve(size_t(typed.size()));
    if (ends.headEnd > 0)
        DerazCommandLine::readQuotedPart(typed, 0, &bytes);
    bytes.append(typed.constData() + ends.headEnd, size_t(ends.tailStart - ends.headEnd));
    if (ends.tailStart < ends.size)
        DerazCommandLine::readQuotedPart(typed, ends.tailStart, &bytes);
    return nonNullBytes(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

std::optional<qint64> ttlFromText(const QString &text)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return -1;
    qsizetype i = 0;
    const bool negative = typed.at(0) == u'-';
    if (negative || typed.at(0) == u'+')
        ++i;
    if (i == typed.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < typed.size(); ++i) {
        const QChar c = typed.at(i);
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        if (value > kLongestTtl)
            return std::nullopt;
    }
    return negative ? -value : value;
}

bool isBlank(const QByteArray &bytes)
{
    return Bastwick::textFromBytes(bytes).trimmed().isEmpty();
}

QByteArray nonNullBytes(const QByteArray &bytes)
{
    return bytes.isNull() ? QByteArray("") : bytes;
}

} // namespace Kestrune
