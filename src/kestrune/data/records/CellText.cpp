#include <kestrune/data/records/CellText.h>

#include <kestrune/data/records/DerazCommandLine.h>

#include <bastwick/ByteText.h>

#include <QtCore/QCoreApplication>

#include <limits>
#include <string>

namespace Kestrune {

namespace {

// Where the quoted parts of a typed text lie that stand for bytes: the part that makes the
// whole text, or else the parts that begin and end it when they hold an escape, as the
// quoted form a cell shows does, with text typed before or after it. The rest of the
// text is taken as it stands: a quoted part elsewhere, or one without an escape ("a" b,
// {"a":"x\ny"}), is text like any other.
struct QuotedEnds
{
    qsizetype headEnd = 0;   // the head part is [0, headEnd); 0 when there is none
    qsizetype tailStart = 0; // the tail part is [tailStart, size); size when there is none
    qsizetype size = 0;

    bool none() const { return headEnd == 0 && tailStart == size; }
};

QuotedEnds quotedEnds(QByteArrayView typed)
{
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
        if (head.close >= 0 && head.hasEscape)
            ends.headEnd = from = head.close + 1;
    }
    if (typed.back() != '"')
        return ends;
    // The tail part opens at the first quote from which a part runs to the end. A part
    // read from a quote escaped inside another ends where that one does, so the next
    // quote worth trying is the closing one, or the first after a failed part's stop:
    // every byte is read once.
    qsizetype open = typed.indexOf('"', from);
    while (open >= 0 && open < n - 1) {
        const DerazCommandLine::QuotedPart part = DerazCommandLine::readQuotedPart(typed, open);
        if (part.close == n - 1) {
            if (part.hasEscape)
                ends.tailStart = open;
            break;
        }
        if (part.close >= 0)
            open = part.close;
        else if (part.stop < n)
            open = typed.indexOf('"', part.stop + 1);
        else
            break;
    }
    return ends;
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
    return quotedEnds(bytes).none();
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

QString displayText(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QStringLiteral("\"\"");
    // Every character of the display form comes from at most three bytes (four for a
    // surrogate pair): more bytes than this always make a text past the bound.
    constexpr qsizetype kShortBytes = 3 * kLongText;
    if (bytes.size() <= kShortBytes)
        return boundedText(cellText(bytes));
    // Enough bytes for the shown start in either form (an escape is four characters
    // for one byte, a character at most four bytes).
    constexpr qsizetype kStartBytes = 4 * kLongTextPrefix;
    qsizetype length = 0;
    if (isPlainText(bytes)) {
        qsizetype take = kStartBytes;
        // The start ends before a character's first byte, so no character is cut.
        while (take > 0 && (uchar(bytes.at(take)) & 0xC0) == 0x80)
            --take;
        length = Bastwick::textLength(bytes);
        return longTextForm(Bastwick::textFromBytes(bytes.constData(), take), length);
    }
    const QByteArray start = DerazCommandLine::quotedStart(bytes, kStartBytes, &length);
    return longTextForm(Bastwick::textFromBytes(start), length);
}

QByteArray bytesFromCellText(const QString &text)
{
    const QByteArray typed = Bastwick::bytesFromText(text);
    const QuotedEnds ends = quotedEnds(typed);
    if (ends.none())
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
