#include <kestrune/data/records/DerazCommandLine.h>

#include <kestrune/data/records/ByteWriter.h>

#include <bastwick/ByteText.h>
#include <bastwick/platform/Log.h>

#include <array>
#include <cstring>

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes a quoted token starting at line[start] == '"', appending the argument to
// scratch. On success sets end to the position just after the closing quote and answers
// true. Answers false, with scratch as it was, when the token has an unknown escape, no
// closing quote, or a closing quote that is followed by something other than a blank or
// the end of the line. The argument is never longer than the token.
bool decodeQuoted(QByteArrayView line, qsizetype start, std::string &scratch, qsizetype *end)
{
    const size_t before = scratch.size();
    const DerazCommandLine::QuotedPart part = DerazCommandLine::readQuotedPart(line, start, &scratch);
    if (part.close < 0 || (part.close + 1 < line.size() && line[part.close + 1] != ' ')) {
        scratch.resize(before);
        return false;
    }
    *end = part.close + 1;
    return true;
}

// Length of the valid UTF-8 sequence at s[i] (1 for ASCII), or 0 when the bytes there are
// not one (overlong forms, encoded surrogates, code points above U+10FFFF, truncated
// sequences): the same rules as the lossless decoding.
int utf8SequenceLength(const uchar *s, qsizetype i, qsizetype n, uint *codePoint)
{
    if (s[i] < 0x80) {
        *codePoint = s[i];
        return 1;
    }
    char32_t cp = 0;
    const int len = Bastwick::utf8SequenceLength(s + i, s + n, &cp);
    *codePoint = uint(cp);
    return len;
}

bool isWhiteSpace(uint codePoint)
{
    return QChar::isSpace(char32_t(codePoint));
}

// The bytes that stand as they are anywhere in an argument: printable ASCII other than the
// blank, the quote and the backslash. Most arguments are made of nothing else, so a run of
// them is skipped with one look-up a byte.
constexpr std::array<bool, 256> kPlainByte = [] {
    std::array<bool, 256> plain{};
    for (int c = '!'; c < 0x7F; ++c)
        plain[size_t(c)] = c != '"' && c != '\\';
    return plain;
}();

// Whether the argument is written as it stands: not empty, no blank, quote, backslash or
// control character, valid UTF-8, and no white space at either end.
bool standsPlain(QByteArrayView argument)
{
    const auto *s = reinterpret_cast<const uchar *>(argument.data());
    const qsizetype n = argument.size();
    if (n == 0)
        return false;
    bool first = true;
    uint lastCodePoint = 0;
    for (qsizetype i = 0; i < n;) {
        if (kPlainByte[s[i]]) {
            do
                ++i;
            while (i < n && kPlainByte[s[i]]);
            first = false;
            lastCodePoint = s[i - 1];
            continue;
        }
        uint cp = 0;
        const int len = utf8SequenceLength(s, i, n, &cp);
        if (len == 0 || cp < 0x20 || cp == 0x7F || cp == ' ' || cp == '"' || cp == '\\' ||
            (first && isWhiteSpace(cp)))
            return false;
        first = false;
        lastCodePoint = cp;
        i += len;
    }
    return !isWhiteSpace(lastCodePoint);
}

} // namespace

namespace DerazCommandLine {

QuotedPart readQuotedPart(QByteArrayView text, qsizetype start, std::string *decoded)
{
    const qsizetype n = text.size();
    const char *s = text.data();
    const size_t before = decoded ? decoded->size() : 0;
    QuotedPart part;
    const auto refuse = [&](qsizetype stop) {
        if (decoded)
            decoded->resize(before);
        part.close = -1;
        part.stop = stop;
        return part;
    };
    const auto add = [&](const char *bytes, size_t size) {
        if (decoded)
            decoded->append(bytes, size);
    };
    qsizetype i = start + 1;
    while (i < n) {
        // Plain bytes up to the next quote or backslash go in as one run.
        qsizetype run = i;
        while (run < n && s[run] != '"' && s[run] != '\\')
            ++run;
        add(s + i, size_t(run - i));
        i = run;
        if (i >= n)
            break;
        if (s[i] == '"') {
            part.close = i;
            part.stop = i + 1;
            return part;
        }
        const qsizetype escape = i;
        if (i + 1 >= n)
            return refuse(escape);
        char byte = s[++i];
        switch (byte) {
        case '"':
        case '\\':
            break;
        case 'n':
            byte = '\n';
            break;
        case 'r':
            byte = '\r';
            break;
        case 't':
            byte = '\t';
            break;
        case 'x': {
            const int hi = i + 2 < n ? hexValue(s[i + 1]) : -1;
            const int lo = i + 2 < n ? hexValue(s[i + 2]) : -1;
            if (hi < 0 || lo < 0)
                return refuse(escape);
            byte = char(hi * 16 + lo);
            i += 2;
            break;
        }
        default:
            return refuse(escape);
        }
        add(&byte, 1);
        part.hasEscape = true;
        ++i;
    }
    return refuse(n);
}

void splitInPlace(QByteArrayView line, std::vector<QByteArrayView> &arguments, std::string &scratch,
                  qsizetype most)
{
    arguments.clear();
    scratch.clear();
    if (line.isEmpty() || most == 0)
        return;
    // Decoded arguments are never longer than their tokens: with room for the whole line,
    // scratch never moves, so the views into it stay valid.
    scratch.reserve(size_t(line.size()));
    const qsizetype n = line.size();
    const char *s = line.data();
    qsizetype pos = 0;
    while (true) {
        qsizetype end = -1;
        const size_t decoded = scratch.size();
        if (s[pos] == '"' && decodeQuoted(line, pos, scratch, &end)) {
            arguments.emplace_back(scratch.data() + decoded, qsizetype(scratch.size() - decoded));
        } else {
            const void *blank = std::memchr(s + pos, ' ', size_t(n - pos));
            end = blank ? static_cast<const char *>(blank) - s : n;
            arguments.emplace_back(s + pos, end - pos);
        }
        // end is at a blank or at the end of the line.
        if (end >= n || qsizetype(arguments.size()) == most)
            break;
        pos = end + 1;
        if (pos >= n) {
            arguments.emplace_back(); // a trailing blank ends one more, empty argument
            break;
        }
    }
}

QList<QByteArray> split(const QByteArray &line)
{
    std::vector<QByteArrayView> views;
    std::string scratch;
    splitInPlace(line, views, scratch);
    QList<QByteArray> arguments;
    arguments.reserve(qsizetype(views.size()));
    for (const QByteArrayView view : views)
        arguments.append(view.toByteArray());
    return arguments;
}

} // namespace DerazCommandLine

namespace {

// Writes the quoted form of an argument piece by piece: the quotes and escapes through
// sink.escape (ASCII), every character kept as it is through sink.character (one valid
// UTF-8 sequence).
template <class Sink> void writeQuoted(QByteArrayView argument, Sink &sink)
{
    const auto *s = reinterpret_cast<const uchar *>(argument.data());
    const qsizetype n = argument.size();
    static const char hex[] = "0123456789abcdef";
    sink.escape("\"", 1);
    for (qsizetype i = 0; i < n;) {
        uint cp = 0;
        const int len = utf8SequenceLength(s, i, n, &cp);
        if (len == 0) {
            const char escape[] = {'\\', 'x', hex[s[i] >> 4], hex[s[i] & 0xF]};
            sink.escape(escape, 4);
            ++i;
            continue;
        }
        switch (cp) {
        case '"':
            sink.escape("\\\"", 2);
            break;
        case '\\':
            sink.escape("\\\\", 2);
            break;
        case '\n':
            sink.escape("\\n", 2);
            break;
        case '\r':
            sink.escape("\\r", 2);
            break;
        case '\t':
            sink.escape("\\t", 2);
            break;
        default:
            if (cp < 0x20 || cp == 0x7F) {
                const char escape[] = {'\\', 'x', hex[cp >> 4], hex[cp & 0xF]};
                sink.escape(escape, 4);
            } else {
                sink.character(reinterpret_cast<const char *>(s + i), len);
            }
        }
        i += len;
    }
    sink.escape("\"", 1);
}

// Writes every piece.
struct WriterSink
{
    ByteWriter &out;
    void escape(const char *piece, qsizetype size) { out.put(piece, size); }
    void character(const char *piece, qsizetype size) { out.put(piece, size); }
};

// Appends the pieces up to the first that does not fit in maxBytes, and counts the
// length as text (UTF-16 code units) of them all.
struct StartSink
{
    QByteArray &out;
    qsizetype maxBytes;
    qsizetype length = 0;
    bool full = false;
    void escape(const char *piece, qsizetype size)
    {
        length += size;
        add(piece, size);
    }
    void character(const char *piece, qsizetype size)
    {
        // A four-byte character is a surrogate pair as text.
        length += size == 4 ? 2 : 1;
        add(piece, size);
    }
    void add(const char *piece, qsizetype size)
    {
        full = full || out.size() + size > maxBytes;
        if (!full)
            out.append(piece, size);
    }
};

} // namespace

namespace DerazCommandLine {

void appendQuoted(ByteWriter &out, QByteArrayView argument)
{
    if (standsPlain(argument)) {
        out.put(argument);
        return;
    }
    WriterSink sink{out};
    writeQuoted(argument, sink);
}

QByteArray quotedStart(QByteArrayView argument, qsizetype maxBytes, qsizetype *textLength)
{
    QByteArray out;
    StartSink sink{out, maxBytes};
    writeQuoted(argument, sink);
    if (textLength)
        *textLength = sink.length;
    return out;
}

QByteArray quote(const QByteArray &argument)
{
    QByteArray out;
    ByteWriter writer(out);
    appendQuoted(writer, argument);
    writer.finish();
    return out;
}

void appendLine(ByteWriter &out, std::initializer_list<QByteArrayView> arguments)
{
    bool first = true;
    for (const QByteArrayView argument : arguments) {
        if (!first)
            out.put(' ');
        first = false;
        appendQuoted(out, argument);
    }
    out.put('\n');
}

QByteArray joinLine(const QList<QByteArray> &arguments)
{
    QByteArray line;
    ByteWriter writer(line);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            writer.put(' ');
        appendQuoted(writer, arguments[i]);
    }
    writer.finish();
    return line;
}

} // namespace DerazCommandLine

QString DerazCommandLine::logSummary(const QList<QByteArray> &arguments)
{
    if (arguments.isEmpty())
        return QStringLiteral("(empty command)");
    constexpr int kWordLimit = 40;
    const qsizetype rest = arguments.size() - 1;
    return QStringLiteral("%1 + %2 argument%3")
        .arg(Bastwick::logText(arguments.constFirst(), kWordLimit))
        .arg(rest)
        .arg(rest == 1 ? QString() : QStringLiteral("s"));
}

bool DerazCommandLine::replyMayHoldPassword(QByteArrayView name)
{
    return name.compare("CONFIG", Qt::CaseInsensitive) == 0 || name.compare("ACL", Qt::CaseInsensitive) == 0;
}
