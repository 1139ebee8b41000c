#include <kestrune/data/records/DerazUnit.h>

#include <kestrune/data/records/ByteWriter.h>
#include <kestrune/data/records/CellText.h>
#include <kestrune/data/records/DerazCommandLine.h>
#include <kestrune/data/records/DerazReply.h>
#include <kestrune/data/records/DerazType.h>

#include <bastwick/ByteText.h>
#include <bastwick/ValueAdditions.h>
#include <bastwick/platform/Text.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QVarLengthArray>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

const QString DerazUnit::kDescriptionEllipsis = QStringLiteral("\u2026");

namespace {

// The Value column's text of one record, built entry by entry up to its bounds.
class BoundedDescription
{
public:
    // Starts the next entry of a collection (a comma before all but the first); false
    // when the bounds leave no room for it, which marks the text as cut.
    bool beginEntry()
    {
        if (m_entries == DerazUnit::kDescriptionMaxEntries || (m_entries > 0 && room() <= 0)) {
            m_cut = true;
            return false;
        }
        if (m_entries++ > 0)
            appendText(QStringLiteral(","));
        return true;
    }

    // The display form of content bytes (escapes for bytes that are not text, "" for
    // none), as far as it fits. Only a prefix of the bytes is shown: every character of
    // the display form comes from at most four bytes.
    void append(const QByteArray &bytes)
    {
        qsizetype take = qMin(bytes.size(), 4 * (qMax<qsizetype>(room(), 0) + 1));
        if (take < bytes.size())
            take = characterBoundary(bytes, take);
        const QByteArrayView shown(bytes.constData(), take);
        if (isShownAsIs(shown))
            appendLatin1(shown);
        else
            appendText(Kestrune::displayText(shown.toByteArray()));
        if (take < bytes.size())
            m_cut = true;
    }

    void appendText(QStringView text)
    {
        qsizetype fits = qMin(text.size(), qMax<qsizetype>(room(), 0));
        // A surrogate pair stays whole or goes whole.
        if (fits > 0 && fits < text.size() && text.at(fits - 1).isHighSurrogate())
            --fits;
        m_text.append(text.data(), fits);
        if (fits < text.size())
            m_cut = true;
    }

    // Text that is Latin-1 bytes (ASCII: a score's label), as far as it fits.
    void appendLatin1(QByteArrayView bytes)
    {
        const qsizetype fits = qMin(bytes.size(), qMax<qsizetype>(room(), 0));
        for (qsizetype i = 0; i < fits; ++i)
            m_text.append(QChar::fromLatin1(bytes[i]));
        if (fits < bytes.size())
            m_cut = true;
    }

    QString text() const
    {
        // Made in the caller's string: no copy of a string made here.
        if (!m_cut)
            return QString(m_text.constData(), m_text.size());
        QString out(m_text.constData(), m_text.size());
        return out + DerazUnit::kDescriptionEllipsis;
    }

private:
    qsizetype room() const { return DerazUnit::kDescriptionMaxLength - m_text.size(); }

    // The end of a prefix of at most take bytes that cuts no character in two, so a cut
    // character does not make the prefix look like bytes that are not text. A character
    // has at most three bytes after its first, so the prefix loses at most three; bytes
    // that are no character's (a run of continuation bytes) are cut where they are.
    static qsizetype characterBoundary(const QByteArray &bytes, qsizetype take)
    {
        const auto *s = reinterpret_cast<const uchar *>(bytes.constData());
        for (qsizetype first = take - 1; first >= 0 && first >= take - 3; --first) {
            if ((s[first] & 0xC0) == 0x80)
                continue;
            if (s[first] < 0x80)
                return take;
            char32_t codePoint = 0;
            const int length = Bastwick::utf8SequenceLength(s + first, s + bytes.size(), &codePoint);
            return length > 0 && first + length > take ? first : take;
        }
        return take;
    }

    // Whether the display form of the bytes is the bytes themselves, read as Latin-1:
    // printable ASCII that neither starts nor ends with a quote (which may make a quoted
    // form), short of the long-text bound. Most values are such, and need no text of
    // their own on the way in.
    static bool isShownAsIs(QByteArrayView bytes)
    {
        if (bytes.isEmpty() || bytes.size() > Kestrune::kLongText || bytes.front() == '"' ||
            bytes.back() == '"')
            return false;
        return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    }

    // Never longer than the bound, so it stays on the stack.
    QVarLengthArray<QChar, DerazUnit::kDescriptionMaxLength> m_text;
    qsizetype m_entries = 0;
    bool m_cut = false;
};

// A score in the Value column appended to text: two decimals and a dash ("1.50-"), the
// same text as printf's %.2f (inf, -inf and nan included), made without a format string
// or a string of its own since a page may show thousands of scores.
void appendScoreLabel(BoundedDescription &text, double score)
{
    // The largest double takes 309 digits before the point.
    char buffer[330];
    char *end = buffer;
    // Most scores are whole or have at most two decimals (1, 2.5, 1700000000123): when
    // score x 100 comes out whole, below 2^52 its rounding error is at most a quarter, so
    // the label's digits are those of that whole number, written without the general
    // conversion. Any other score (halves of a cent included) takes it.
    const double hundredths = score * 100.0;
    if (hundredths == std::trunc(hundredths) && std::fabs(hundredths) < 1e15) {
        auto whole = quint64(std::fabs(hundredths));
        if (std::signbit(score))
            *end++ = '-';
        end = std::to_chars(end, buffer + sizeof buffer, whole / 100).ptr;
        *end++ = '.';
        *end++ = char('0' + whole % 100 / 10);
        *end++ = char('0' + whole % 10);
    } else {
        end = std::to_chars(buffer, buffer + sizeof buffer - 1, score, std::chars_format::fixed, 2).ptr;
    }
    *end++ = '-';
    text.appendLatin1(QByteArrayView(buffer, end - buffer));
}

} // namespace

QString DerazUnit::keyText() const
{
    return Bastwick::textFromBytes(m_key);
}

void DerazUnit::setKeyText(const QString &text)
{
    m_key = Bastwick::bytesFromText(text);
}

QVariantList DerazUnit::valuesVariant() const
{
    QVariantList out;
    if (m_type == DerazKeyTypeHash || m_type == DerazKeyTypeZSet) {
        out.reserve(m_rows.size());
        for (const DerazKV &row : m_rows)
            out.append(QVariant::fromValue(row));
    } else {
        out.reserve(m_values.size());
        for (const QByteArray &v : m_values)
            out.append(Bastwick::textFromBytes(v));
    }
    return out;
}

void DerazUnit::updateStringValues(const std::optional<QByteArray> &reply)
{
    if (!reply)
        return;
    m_values = QByteArrayList{*reply};
    m_hasValues = true;
    // The length as text: UTF-16 code units of the lossless decoding.
    m_size = Bastwick::textLength(*reply);
    if (m_describesValues)
        m_valuesDescription = describeValues();
}

void DerazUnit::updateHashValues(const std::optional<QByteArrayList> &reply)
{
    std::optional<QList<DerazKV>> rows;
    if (reply) {
        const QByteArrayList &items = *reply;
        rows.emplace();
        rows->reserve(items.size() / 2);
        // A trailing field without a value is dropped.
        for (qsizetype i = 0; i + 1 < items.size(); i += 2)
            rows->append(DerazKV(items[i], items[i + 1]));
    }
    updateRows(rows);
}

void DerazUnit::updateRows(const std::optional<QList<DerazKV>> &rows)
{
    m_rows = rows.value_or(QList<DerazKV>());
    m_hasValues = true;
    m_size = m_rows.size();
    if (m_describesValues)
        m_valuesDescription = describeValues();
}

void DerazUnit::updateListValues(const std::optional<QByteArrayList> &reply)
{
    if (!reply)
        return;
    m_values = *reply;
    m_hasValues = true;
    m_size = m_values.size();
    if (m_describesValues)
        m_valuesDescription = describeValues();
}

void DerazUnit::updateSetValues(const std::optional<QByteArrayList> &reply)
{
    updateListValues(reply);
}

void DerazUnit::updateZSetValues(const std::optional<QByteArrayList> &reply)
{
    std::optional<QList<DerazKV>> rows;
    if (reply) {
        const QByteArrayList &items = *reply;
        rows.emplace();
        rows->reserve((items.size() + 1) / 2);
        for (qsizetype i = 0; i < items.size(); i += 2) {
            DerazKV row;
            row.setValue(items[i]);
            // A member without a following score gets 0.
            row.setScore(i + 1 < items.size() ? scoreFromText(items[i + 1]) : 0.0);
            rows->append(row);
        }
    }
    updateRows(rows);
}

static std::optional<QByteArray> replyText(const DerazReply &reply)
{
    if (reply.isText())
        return reply.text();
    if (reply.isInteger())
        return QByteArray::number(reply.integer());
    return std::nullopt;
}

void DerazUnit::updateValues(const DerazReply &reply)
{
    if (m_type == DerazKeyTypeString) {
        updateStringValues(replyText(reply));
        return;
    }
    std::optional<QByteArrayList> items;
    if (reply.isArray()) {
        items.emplace();
        items->reserve(reply.size());
        for (const DerazReply &element : reply.elements()) {
            const std::optional<QByteArray> text = replyText(element);
            if (!text)
                break;
            items->append(*text);
        }
    }
    switch (m_type) {
    case DerazKeyTypeHash:
        updateHashValues(items);
        break;
    case DerazKeyTypeList:
        updateListValues(items);
        break;
    case DerazKeyTypeSet:
        updateSetValues(items);
        break;
    case DerazKeyTypeZSet:
        updateZSetValues(items);
        break;
    default:
        break;
    }
}

QString DerazUnit::describeValues() const
{
    BoundedDescription text;
    switch (m_type) {
    case DerazKeyTypeString:
        if (!m_values.isEmpty())
            text.append(m_values.first());
        break;
    case DerazKeyTypeHash:
        for (const DerazKV &row : m_rows) {
            if (!text.beginEntry())
                break;
            text.append(row.key());
            text.appendText(QStringLiteral("-"));
            text.append(row.value());
        }
        break;
    case DerazKeyTypeList:
    case DerazKeyTypeSet:
        for (const QByteArray &value : m_values) {
            if (!text.beginEntry())
                break;
            text.append(value);
        }
        break;
    case DerazKeyTypeZSet:
        for (const DerazKV &row : m_rows) {
            if (!text.beginEntry())
                break;
            appendScoreLabel(text, row.score());
            text.append(row.value());
        }
        break;
    default:
        break;
    }
    return text.text();
}

QString DerazUnit::typeDescription() const
{
    return DerazType(quint32(m_type));
}

static QVariant scoreVariant(double score)
{
    if (std::isinf(score))
        return score > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    return score;
}

QVariantMap DerazUnit::json() const
{
    QVariantMap d;
    const QString key = keyText();
    switch (m_type) {
    case DerazKeyTypeString:
        if (!m_values.isEmpty())
            d.insert(key, Bastwick::textFromBytes(m_values.first()));
        break;
    case DerazKeyTypeHash: {
        QVariantMap h;
        for (const DerazKV &row : m_rows)
            h.insert(row.keyText(), row.valueText());
        d.insert(key, h);
        break;
    }
    case DerazKeyTypeList:
    case DerazKeyTypeSet: {
        // A record without values gets no entry (the safe setter logs the absent value).
        QVariant elements;
        if (m_hasValues) {
            QVariantList texts;
            texts.reserve(m_values.size());
            for (const QByteArray &v : m_values)
                texts.append(Bastwick::textFromBytes(v));
            elements = texts;
        }
        Bastwick::setSafeValue(d, elements, key);
        break;
    }
    case DerazKeyTypeZSet: {
        // member -> score, so repeated scores lose no member.
        QVariantMap z;
        for (const DerazKV &row : m_rows)
            z.insert(row.valueText(), scoreVariant(row.score()));
        d.insert(key, z);
        break;
    }
    default:
        break;
    }
    return d;
}

QByteArray DerazUnit::jsonText() const
{
    const QVariantMap map = json();
    if (map.isEmpty())
        return {};
    return QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact);
}

namespace {

// DerazUnit::scoreText() of a score, on the stack but for a score with a fraction or an
// exponent, so that most lines of a sorted set need no array of their own for it.
class ScoreText
{
public:
    explicit ScoreText(double score)
    {
        if (std::isinf(score)) {
            m_text = score > 0 ? "inf" : "-inf";
        } else if (std::isnan(score)) {
            m_text = "0";
        } else if (score == std::trunc(score) && std::fabs(score) < 1e15) {
            // Whole numbers of up to 15 digits as integers (1700000000123, not
            // 1.700000000123e+12).
            const char *end = std::to_chars(m_digits, m_digits + sizeof m_digits, qint64(score)).ptr;
            m_text = QByteArrayView(m_digits, end - m_digits);
        } else {
            m_other = QByteArray::number(score, 'g', QLocale::FloatingPointShortest);
            m_text = m_other;
        }
    }
    ScoreText(const ScoreText &) = delete;
    ScoreText &operator=(const ScoreText &) = delete;

    QByteArrayView text() const { return m_text; }

private:
    char m_digits[24];
    QByteArray m_other;
    QByteArrayView m_text;
};

} // namespace

QByteArray DerazUnit::cmd() const
{
    QByteArray out;
    appendCmd(out);
    return out;
}

void DerazUnit::appendCmd(QByteArray &out) const
{
    ByteWriter writer(out);
    appendCmd(writer);
}

namespace {

// The lines of a key's elements, each beginning with the same command and key: that
// beginning is quoted once and copied to the lines after the first.
class LinesOfKey
{
public:
    LinesOfKey(ByteWriter &writer, QByteArrayView command, QByteArrayView key)
        : m_writer(writer)
        , m_command(command)
        , m_key(key)
    {
    }

    // A line of the key: its beginning, then the arguments quoted.
    void line(std::initializer_list<QByteArrayView> arguments)
    {
        if (m_beginSize < 0) {
            m_beginAt = m_writer.size();
            DerazCommandLine::appendQuoted(m_writer, m_command);
            m_writer.put(' ');
            DerazCommandLine::appendQuoted(m_writer, m_key);
            m_beginSize = m_writer.size() - m_beginAt;
        } else {
            m_writer.repeat(m_beginAt, m_beginSize);
        }
        for (const QByteArrayView argument : arguments) {
            m_writer.put(' ');
            DerazCommandLine::appendQuoted(m_writer, argument);
        }
        m_writer.put('\n');
    }

private:
    ByteWriter &m_writer;
    QByteArrayView m_command;
    QByteArrayView m_key;
    qsizetype m_beginAt = 0;
    qsizetype m_beginSize = -1;
};

} // namespace

void DerazUnit::appendCmd(ByteWriter &writer) const
{
    using DerazCommandLine::appendLine;
    switch (m_type) {
    case DerazKeyTypeString:
        if (!m_values.isEmpty())
            appendLine(writer, {"SET", m_key, m_values.first()});
        break;
    case DerazKeyTypeHash: {
        LinesOfKey lines(writer, "HSET", m_key);
        for (const DerazKV &row : m_rows)
            lines.line({row.key(), row.value()});
        break;
    }
    case DerazKeyTypeList: {
        LinesOfKey lines(writer, "RPUSH", m_key);
        for (const QByteArray &v : m_values)
            lines.line({v});
        break;
    }
    case DerazKeyTypeSet: {
        LinesOfKey lines(writer, "SADD", m_key);
        for (const QByteArray &v : m_values)
            lines.line({v});
        break;
    }
    case DerazKeyTypeZSet: {
        LinesOfKey lines(writer, "ZADD", m_key);
        for (const DerazKV &row : m_rows)
            lines.line({ScoreText(row.score()).text(), row.value()});
        break;
    }
    default:
        break;
    }
}

namespace {

// The UTF-16 units of textFromBytes(bytes), one at a time, without making the text.
class Utf16Units
{
public:
    Utf16Units(const uchar *p, const uchar *end)
        : m_p(p)
        , m_end(end)
    {
    }

    // The next unit; false at the end.
    bool next(char16_t &unit)
    {
        if (m_low) {
            unit = m_low;
            m_low = 0;
            return true;
        }
        if (m_p == m_end)
            return false;
        const uchar b = *m_p;
        if (b < 0x80) {
            unit = b;
            ++m_p;
            return true;
        }
        char32_t codePoint = 0;
        const int length = Bastwick::utf8SequenceLength(m_p, m_end, &codePoint);
        if (length == 0) {
            unit = char16_t(0xDC00 + b);
            ++m_p;
        } else if (codePoint >= 0x10000) {
            unit = QChar::highSurrogate(codePoint);
            m_low = QChar::lowSurrogate(codePoint);
            m_p += length;
        } else {
            unit = char16_t(codePoint);
            m_p += length;
        }
        return true;
    }

private:
    const uchar *m_p;
    const uchar *m_end;
    char16_t m_low = 0;
};

// textFromBytes(a) < textFromBytes(b), as QString compares them (by UTF-16 unit): the
// order of the names of a JSON object.
bool textLess(QByteArrayView a, QByteArrayView b)
{
    const auto *pa = reinterpret_cast<const uchar *>(a.data());
    const auto *pb = reinterpret_cast<const uchar *>(b.data());
    const qsizetype common = qMin(a.size(), b.size());
    qsizetype i = 0;
    while (i < common && pa[i] == pb[i])
        ++i;
    if (i == a.size() && i == b.size())
        return false;
    // Both decode the same up to a byte that starts a character in both (one that is not a
    // continuation byte, or the start): go back to the last one before the difference. A
    // shorter one that is the other's start in bytes need not be its start in text: its
    // last bytes may be a sequence the other completes.
    qsizetype from = i;
    while (from > 0 && (from == i || (pa[from] & 0xC0) == 0x80))
        --from;
    Utf16Units ua(pa + from, pa + a.size());
    Utf16Units ub(pb + from, pb + b.size());
    for (;;) {
        char16_t x = 0;
        char16_t y = 0;
        const bool hasX = ua.next(x);
        const bool hasY = ub.next(y);
        if (!hasX || !hasY)
            return !hasX && hasY;
        if (x != y)
            return x < y;
    }
}

// "\uXXXX" for one UTF-16 unit, in lower-case hex as QJsonDocument writes it.
void appendUnicodeEscape(ByteWriter &out, char16_t unit)
{
    static const char hex[] = "0123456789abcdef";
    const char escape[] = {
        '\\', 'u', hex[unit >> 12], hex[(unit >> 8) & 0xF], hex[(unit >> 4) & 0xF], hex[unit & 0xF]};
    out.put(escape, sizeof escape);
}

// The bytes a JSON string holds as they are: ASCII from the blank up, but for the quote and
// the backslash. Most texts are made of nothing else, so a run of them is skipped with one
// look-up a byte.
constexpr std::array<bool, 256> kJsonPlainByte = [] {
    std::array<bool, 256> plain{};
    for (int c = ' '; c < 0x80; ++c)
        plain[size_t(c)] = c != '"' && c != '\\';
    return plain;
}();

// Bytes as a JSON string of their lossless text: the escapes of QJsonDocument's compact
// form (\" \\ \b \f \n \r \t, \u00XX for the other control characters, \udcXX for a
// byte that is not UTF-8), and \u2028, \u2029, \u0085 for the characters that end
// lines for some readers.
void appendJsonString(ByteWriter &out, QByteArrayView bytes)
{
    // The bytes that have a two-character escape, and the letters after the backslash.
    static constexpr char kShortEscaped[] = "\"\\\b\f\n\r\t";
    static constexpr char kShortEscapeLetters[] = "\"\\bfnrt";
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const uchar *const end = p + bytes.size();
    out.put('"');
    while (p < end) {
        const uchar *run = p;
        while (p < end && kJsonPlainByte[*p])
            ++p;
        if (p > run)
            out.put(reinterpret_cast<const char *>(run), p - run);
        if (p == end)
            break;
        const uchar b = *p;
        if (b < 0x80) {
            const auto *shortEscaped =
                static_cast<const char *>(std::memchr(kShortEscaped, b, sizeof kShortEscaped - 1));
            if (shortEscaped) {
                const char escape[] = {'\\', kShortEscapeLetters[shortEscaped - kShortEscaped]};
                out.put(escape, sizeof escape);
            } else {
                appendUnicodeEscape(out, b);
            }
            ++p;
            continue;
        }
        char32_t codePoint = 0;
        const int length = Bastwick::utf8SequenceLength(p, end, &codePoint);
        if (length == 0) {
            // A byte that is not UTF-8 stands alone in the text, as U+DC00 + byte.
            appendUnicodeEscape(out, char16_t(0xDC00 + b));
            ++p;
            continue;
        }
        if (codePoint == 0x2028 || codePoint == 0x2029 || codePoint == 0x85)
            appendUnicodeEscape(out, char16_t(codePoint));
        else
            out.put(reinterpret_cast<const char *>(p), length);
        p += length;
    }
    out.put('"');
}

// A score as a JSON value: a number as QJsonDocument writes one (whole numbers up to 2^53
// as integers, others in the shortest form that reads back), "inf" and "-inf" as texts.
void appendJsonScore(ByteWriter &out, double score)
{
    if (std::isinf(score)) {
        if (score > 0)
            out.putLiteral("\"inf\"");
        else
            out.putLiteral("\"-inf\"");
        return;
    }
    if (std::isnan(score)) {
        out.putLiteral("null");
        return;
    }
    constexpr double kWholeLimit = 9007199254740992.0; // 2^53
    if (score == std::trunc(score) && std::fabs(score) <= kWholeLimit) {
        char buffer[24];
        const char *end = std::to_chars(buffer, buffer + sizeof buffer, qint64(score)).ptr;
        out.put(buffer, end - buffer);
        return;
    }
    out.put(QByteArray::number(score, 'g', QLocale::FloatingPointShortest));
}

// The rows of a hash or sorted set as the members of a JSON object: in the order of their
// names' texts, a repeated name written once with its last value.
template <class Name, class Value>
void appendJsonObject(ByteWriter &out, const QList<DerazKV> &rows, Name name, Value appendValue)
{
    out.put('{');
    QVarLengthArray<qsizetype, 16> order(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        order[i] = i;
    // Equal names (equal bytes, as the text is lossless) stay in the order of their rows, so
    // the last of a repeated name comes last; std::sort needs no buffer of its own.
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const QByteArray &x = name(rows[a]);
        const QByteArray &y = name(rows[b]);
        return x == y ? a < b : textLess(x, y);
    });
    bool first = true;
    for (qsizetype k = 0; k < order.size(); ++k) {
        const DerazKV &row = rows[order[k]];
        if (k + 1 < order.size() && name(rows[order[k + 1]]) == name(row))
            continue;
        if (!first)
            out.put(',');
        first = false;
        appendJsonString(out, name(row));
        out.put(':');
        appendValue(out, row);
    }
    out.put('}');
}

} // namespace

void DerazUnit::appendJsonLine(QByteArray &out) const
{
    ByteWriter writer(out);
    appendJsonLine(writer);
}

void DerazUnit::appendJsonLine(ByteWriter &writer) const
{
    switch (m_type) {
    case DerazKeyTypeString:
        if (m_values.isEmpty())
            return;
        writer.put('{');
        appendJsonString(writer, m_key);
        writer.put(':');
        appendJsonString(writer, m_values.first());
        break;
    case DerazKeyTypeHash:
        writer.put('{');
        appendJsonString(writer, m_key);
        writer.put(':');
        appendJsonObject(
            writer, m_rows, [](const DerazKV &row) -> const QByteArray & { return row.key(); },
            [](ByteWriter &o, const DerazKV &row) { appendJsonString(o, row.value()); });
        break;
    case DerazKeyTypeList:
    case DerazKeyTypeSet: {
        if (!m_hasValues)
            return;
        writer.put('{');
        appendJsonString(writer, m_key);
        writer.putLiteral(":[");
        bool first = true;
        for (const QByteArray &v : m_values) {
            if (!first)
                writer.put(',');
            first = false;
            appendJsonString(writer, v);
        }
        writer.put(']');
        break;
    }
    case DerazKeyTypeZSet:
        writer.put('{');
        appendJsonString(writer, m_key);
        writer.put(':');
        appendJsonObject(
            writer, m_rows, [](const DerazKV &row) -> const QByteArray & { return row.value(); },
            [](ByteWriter &o, const DerazKV &row) { appendJsonScore(o, row.score()); });
        break;
    default:
        return;
    }
    writer.putLiteral("}\n");
}

QString DerazUnit::description() const
{
    return Bastwick::format("key(%@) type %d ttl %ld", keyText(), m_type, m_ttl);
}

QByteArray DerazUnit::scoreText(double score)
{
    return ScoreText(score).text().toByteArray();
}

double DerazUnit::scoreFromText(QByteArrayView text, bool *ok)
{
    // The usual score text, a decimal number ("1.5", "-3", "1.0000000000000001e+300"), is
    // read in place: from_chars rounds correctly as the text conversion below does, so both
    // give the same double for every such text. Anything else (a sign '+', infinities,
    // blanks, a number out of range, a text longer than any the server writes) takes the
    // text conversion.
    const bool decimal =
        !text.isEmpty() && text.size() <= 64 && text.front() != '+' &&
        std::all_of(text.begin(), text.end(), [](char c) {
            return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
        });
    if (decimal) {
        double value = 0;
        const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (failure == std::errc() && end == text.data() + text.size()) {
            if (ok)
                *ok = true;
            return value;
        }
    }
    // Only a text with blanks around it or capitals in it is trimmed and lowered.
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    const bool plain = (text.isEmpty() || (!blank(text.front()) && !blank(text.back()))) &&
                       std::none_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    const QByteArray t = plain ? text.toByteArray() : text.toByteArray().trimmed().toLower();
    double value = 0;
    bool good = true;
    if (t == "inf" || t == "+inf" || t == "infinity" || t == "+infinity") {
        value = std::numeric_limits<double>::infinity();
    } else if (t == "-inf" || t == "-infinity") {
        value = -std::numeric_limits<double>::infinity();
    } else {
        value = t.toDouble(&good);
        if (!good)
            value = 0;
    }
    if (ok)
        *ok = good;
    return value;
}
