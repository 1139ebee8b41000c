/*
 * Turns table values into the text of SQL, CSV, JSON and property-list files, and reads CSV and
 * property lists back. Text becomes bytes through fileBytes and text again through fileText, so
 * raw bytes carried as U+DC80..U+DCFF keep their values in SQL and CSV files. The XML writers
 * first test a text with xmlCanHold and otherwise write the Base64 of those bytes, which
 * textFromBase64 reads back. The XML readers count element depth against kMaxNesting, elementText
 * with a counter and readPlistValue through its recursion, and stop deeper input with the reader's
 * error.
 */
#include <kestrune/exchange/FileFormats_p.h>

#include <bastwick/ByteText.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QXmlStreamReader>

#include <algorithm>

namespace FileFormats {

bool isNull(const QVariant &value)
{
    // An invalid variant, a null one and one holding std::nullptr_t all count as the null marker.
    return !value.isValid() || value.isNull() || value.metaType() == QMetaType::fromType<std::nullptr_t>();
}

QString valueText(const QVariant &value)
{
    if (isNull(value))
        return QString();
    if (value.metaType() == QMetaType::fromType<bool>())
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    // Seventeen significant digits are enough to read back the same double, while 'g' keeps short
    // values short: 0.5 gives "0.5".
    if (value.metaType() == QMetaType::fromType<double>() || value.metaType() == QMetaType::fromType<float>())
        return QString::number(value.toDouble(), 'g', 17);
    return value.toString();
}

QString sqlQuoted(const QString &text, const QString &quote)
{
    QString inner = text;
    // With an empty quote the text is only wrapped in two empty strings, so it comes back
    // unchanged.
    if (!quote.isEmpty())
        inner.replace(quote, quote + quote);
    return quote + inner + quote;
}

QString sqlText(const QString &text, const QString &quote)
{
    QStringList parts;
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // Only U+0000 and the carriage return break the text into runs; every other character
        // stays inside a quoted run.
        if (c != 0 && c != '\r')
            continue;
        if (i > run)
            parts.append(sqlQuoted(text.mid(run, i - run), quote));
        parts.append(QStringLiteral("char(%1)").arg(int(c)));
        run = i + 1;
    }
    // Nothing was split out, so the whole text is one quoted literal: "it's" with quote ' gives
    // 'it''s', and an empty text gives ''.
    if (parts.isEmpty())
        return sqlQuoted(text, quote);
    // A text that ends on a split character needs no closing run. For example "a\rb" gives
    // 'a'||char(13)||'b', and "\r" alone gives char(13).
    if (run < text.size())
        parts.append(sqlQuoted(text.mid(run), quote));
    return parts.join(QLatin1String("||"));
}

QByteArray fileBytes(const QString &text)
{
    return Bastwick::bytesFromText(text);
}

QString fileText(const QByteArray &bytes)
{
    return Bastwick::textFromBytes(bytes);
}

bool survivesAsBytes(const QString &text)
{
    // fileBytes writes only surrogates in a special way, so a text without any of them is taken to
    // survive without the round trip.
    const bool plain = std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate(); });
    return plain || Bastwick::textFromBytes(Bastwick::bytesFromText(text)) == text;
}

bool xmlCanHold(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // Tab, line feed and carriage return are the only C0 controls that XML 1.0 allows.
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return false;
        if (c == 0xFFFE || c == 0xFFFF)
            return false;
        // A high surrogate passes only with a low one right after it; the pair is skipped
        // together, so any low surrogate reached on its own is lone.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

QString xmlEscaped(const QString &text, bool attribute)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        // A carriage return is escaped even in element text, where tab and line feed are written
        // as they are.
        case '\r':
            out += QLatin1String("&#13;");
            break;
        case '\'':
            out += attribute ? QLatin1String("&apos;") : QLatin1String("'");
            break;
        case '\t':
            out += attribute ? QLatin1String("&#9;") : QLatin1String("\t");
            break;
        case '\n':
            out += attribute ? QLatin1String("&#10;") : QLatin1String("\n");
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::optional<QString> textFromBase64(const QString &base64)
{
    QByteArray ascii = base64.toLatin1();
    // Blanks and line breaks are dropped first, so Base64 wrapped over several lines still
    // decodes.
    ascii.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
    // With AbortOnBase64DecodingErrors any character outside Base64 makes the decode fail, and the
    // caller gets nothing instead of partial text.
    const auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return Bastwick::textFromBytes(*decoded);
}

QString nestingError()
{
    return QStringLiteral("elements nested more than %1 levels deep").arg(kMaxNesting);
}

std::optional<QString> elementText(QXmlStreamReader &r)
{
    QString text;
    // The depth starts at 1 for the element the reader stands on, and the loop ends when its own
    // end element brings the depth to 0.
    int depth = 1;
    while (depth > 0 && !r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > kMaxNesting) {
                r.raiseError(nestingError());
                return std::nullopt;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            text += r.text();
            break;
        default:
            break;
        }
    }
    if (r.hasError())
        return std::nullopt;
    return text;
}

namespace {

// Whether a field that starts with c could open a file with the bytes of a byte-order
// mark, which the reader takes for the file's encoding: U+FEFF (EF BB BF), the raw bytes
// FF and FE (the UTF-16 and UTF-32 marks) and U+0000 (the 00 00 of 00 00 FE FF).
bool opensLikeAMark(QChar c)
{
    return c == QChar(0xFEFF) || c == QChar(0xDCFF) || c == QChar(0xDCFE) || c.isNull();
}

} // namespace

QByteArray csvRecord(const QStringList &fields)
{
    QByteArray out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i)
            out += ',';
        const QString &f = fields.at(i);
        // A field with a leading or trailing blank is quoted so that a reader that trims fields
        // keeps the blanks. For example {"a,b", "c"} gives "a,b",c followed by a line feed.
        const bool quote =
            f.contains(QLatin1Char(',')) || f.contains(QLatin1Char('"')) || f.contains(QLatin1Char('\n')) ||
            f.contains(QLatin1Char('\r')) ||
            (!f.isEmpty() && (f.front().isSpace() || f.back().isSpace() || opensLikeAMark(f.front())));
        if (quote) {
            QString inner = f;
            inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
            // Quotes are doubled before the bytes are made: say "hi" becomes "say ""hi""".
            out += '"' + fileBytes(inner) + '"';
        } else {
            out += fileBytes(f);
        }
    }
    out += '\n';
    return out;
}

QList<QStringList> csvRecords(const QByteArray &bytes)
{
    const QString text = fileText(bytes);
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    bool any = false;
    // This is a single pass with two states: inside quotes, a doubled quote adds one quote and a
    // single quote leaves the quoted state; every other character is kept as it is.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"'))
                    field += text.at(++i);
                else
                    quoted = false;
            } else {
                field += c;
            }
            continue;
        }
        // A quote may open at any point of a field, and the text before it stays part of that
        // field.
        if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            record.append(field);
            field.clear();
            any = true;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // CR LF counts as one line break, and a lone CR or a lone LF also ends the record.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            record.append(field);
            records.append(record);
            record.clear();
            field.clear();
            // After a line break any is cleared, so a file that ends with a line break gives no
            // empty last record. An empty line in the middle gives a record of one empty field.
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    // A last line without a line break still gives its record: both "a,b" and "a,b\n" give
    // [["a","b"]], and an empty text gives no records.
    if (any || !field.isEmpty() || !record.isEmpty()) {
        record.append(field);
        records.append(record);
    }
    return records;
}

QByteArray jsonText(const QVariant &value)
{
    const QJsonValue json = QJsonValue::fromVariant(value);
    QByteArray text;
    // Only arrays and objects are written; for any other value the text stays empty.
    if (json.isArray())
        text = QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact);
    else if (json.isObject())
        text = QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact);
    // Qt's writer leaves U+FEFF as its UTF-8 bytes, which stand for nothing else; outside a
    // string the text holds none.
    return text.replace("\xEF\xBB\xBF", "\\ufeff");
}

namespace {

void writePlistText(QByteArray &out, const char *element, const QString &text, int depth)
{
    out += QByteArray(depth, '\t');
    // When XML cannot hold the text it goes in as <data>, whatever element was asked for.
    if (xmlCanHold(text)) {
        out += QByteArray("<") + element + '>' + xmlEscaped(text).toUtf8() + "</" + element + ">\n";
    } else {
        // Raw bytes and controls that XML cannot hold go in as data.
        out += "<data>" + fileBytes(text).toBase64() + "</data>\n";
    }
}

void writePlistValue(QByteArray &out, const QVariant &value, int depth)
{
    const QByteArray indent(depth, '\t');
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<QVariantMap>()) {
        const QVariantMap map = value.toMap();
        out += indent + "<dict>\n";
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // Members with null values are left out together with their keys; the QVariantMap
            // gives the keys in sorted order.
            if (isNull(it.value()))
                continue;
            writePlistText(out, "key", it.key(), depth + 1);
            writePlistValue(out, it.value(), depth + 1);
        }
        out += indent + "</dict>\n";
    } else if (type == QMetaType::fromType<QVariantList>() || type == QMetaType::fromType<QStringList>()) {
        out += indent + "<array>\n";
        for (const QVariant &item : value.toList())
            if (!isNull(item))
                writePlistValue(out, item, depth + 1);
        out += indent + "</array>\n";
    } else if (type == QMetaType::fromType<bool>()) {
        out += indent + (value.toBool() ? "<true/>\n" : "<false/>\n");
    } else if (type == QMetaType::fromType<double>() || type == QMetaType::fromType<float>()) {
        // Reals use 17 significant digits, the same as valueText, so a double reads back
        // unchanged.
        out += indent + "<real>" + QByteArray::number(value.toDouble(), 'g', 17) + "</real>\n";
    } else if (type.flags() & QMetaType::IsEnumeration || type == QMetaType::fromType<int>() ||
               type == QMetaType::fromType<qint64>() || type == QMetaType::fromType<uint>() ||
               type == QMetaType::fromType<quint64>() || type == QMetaType::fromType<short>() ||
               type == QMetaType::fromType<long>()) {
        out += indent + "<integer>" + value.toString().toUtf8() + "</integer>\n";
    } else {
        // Any type not named above is written as the text of its toString.
        writePlistText(out, "string", value.toString(), depth);
    }
}

std::optional<QVariant> readPlistValue(QXmlStreamReader &r, int depth)
{
    // The depth grows by one with each nested dict or array, so a file nested past kMaxNesting
    // stops here instead of recursing further.
    if (depth > kMaxNesting) {
        r.raiseError(nestingError());
        return std::nullopt;
    }
    const QString name = r.name().toString();
    if (name == QLatin1String("dict")) {
        QVariantMap map;
        QString key;
        while (r.readNextStartElement()) {
            if (r.name() == QLatin1String("key")) {
                // A key element sets the name for the value that follows it; a value that comes
                // before any key is stored under an empty name.
                key = r.readElementText();
            } else {
                auto value = readPlistValue(r, depth + 1);
                if (!value)
                    return std::nullopt;
                map.insert(key, *value);
            }
        }
        return map;
    }
    if (name == QLatin1String("array")) {
        QVariantList list;
        while (r.readNextStartElement()) {
            auto value = readPlistValue(r, depth + 1);
            if (!value)
                return std::nullopt;
            list.append(*value);
        }
        return list;
    }
    if (name == QLatin1String("true") || name == QLatin1String("false")) {
        r.skipCurrentElement();
        return QVariant(name == QLatin1String("true"));
    }
    // readElementText leaves the reader on the element's end, which the callers'
    // readNextStartElement loops rely on.
    const QString text = r.readElementText();
    if (name == QLatin1String("integer"))
        return QVariant(text.toLongLong());
    if (name == QLatin1String("real"))
        return QVariant(text.toDouble());
    // A date is kept as its text.
    if (name == QLatin1String("string") || name == QLatin1String("date"))
        return QVariant(text);
    // Data is read back as text through fileText, matching the way writePlistText wrote a text
    // that XML cannot hold.
    if (name == QLatin1String("data")) {
        if (auto decoded = textFromBase64(text))
            return QVariant(*decoded);
        r.raiseError(QStringLiteral("the data element does not hold Base64"));
    }
    return std::nullopt;
}

} // namespace

QByteArray plistText(const QVariant &root)
{
    QByteArray out("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                   "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                   "<plist version=\"1.0\">\n");
    writePlistValue(out, root, 1);
    return out + "</plist>\n";
}

std::optional<QVariant> plistObject(const QByteArray &text, QString *error)
{
    QXmlStreamReader r(text);
    // The file must open with a plist element that has a child element; that child is the root
    // object.
    if (!r.readNextStartElement() || r.name() != QLatin1String("plist") || !r.readNextStartElement()) {
        if (error)
            *error = QStringLiteral("not a property list");
        return std::nullopt;
    }
    auto value = readPlistValue(r, 1);
    // An unknown element returns nothing without raising an error on the reader, so that case gets
    // its own message.
    if (!value || r.hasError()) {
        if (error)
            *error = r.hasError() ? r.errorString() : QStringLiteral("unknown element in the property list");
        return std::nullopt;
    }
    return value;
}

} // namespace FileFormats
