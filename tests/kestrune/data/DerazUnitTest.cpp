/*
 * Tests for DerazUnit records filled from server replies of the string, hash, list, set and
 * sorted-set types. Each test builds a record with unit(), fills it through an update method or
 * updateValues, and checks what the record derives: size, the bounded Value column text, the
 * command text, the JSON forms and score conversion. Command text is read back through
 * DerazCommandLine::split, and JSON lines are compared with QJsonDocument's serialisation of
 * json(). DerazType lookups by code are tested at the end. Random inputs come from fixed seeds, so
 * every run sees the same cases.
 */
#include <kestrune/data/records/CellText.h>
#include <kestrune/data/records/DerazCommandLine.h>
#include <kestrune/data/records/DerazKV.h>
#include <kestrune/data/records/DerazReply.h>
#include <kestrune/data/records/DerazType.h>
#include <kestrune/data/records/DerazUnit.h>

#include <bastwick/ByteText.h>
#include <bastwick/platform/KeyValue.h>

#include <support/LogCapture.h>
#include <support/SeededRandom.h>

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRandomGenerator>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

using Items = std::optional<QByteArrayList>;

// Gives a record its key, type and ttl but no values. Most tests keep the default key "k", which
// is why the expected command and JSON texts name "k". The default ttl of -1 differs from the 0
// that a default-constructed record holds.
DerazUnit unit(int type, const QByteArray &key = "k", qint64 ttl = -1)
{
    DerazUnit u;
    u.setKey(key);
    u.setType(type);
    u.setTtl(ttl);
    return u;
}

// Runs the lines of cmd() through the splitter, as the import does.
QList<QList<QByteArray>> commandsOf(const QByteArray &text)
{
    QList<QList<QByteArray>> out;
    for (const QByteArray &line : text.split('\n')) {
        // cmd() ends every command with '\n', so splitting leaves an empty last piece; skipping
        // empty lines drops it. Trimming removes blanks around a line before the splitter reads
        // its quotes and escapes.
        if (!line.isEmpty())
            out.append(DerazCommandLine::split(line.trimmed()));
    }
    return out;
}

TEST(DerazUnit, NewRecordIsEmpty)
{
    // Before any update the key is null, type and ttl are 0 and hasValues is false. The helper
    // above differs: it sets ttl to -1.
    DerazUnit u;
    EXPECT_TRUE(u.key().isNull());
    EXPECT_EQ(u.type(), 0);
    EXPECT_EQ(u.ttl(), 0);
    EXPECT_EQ(u.size(), 0);
    EXPECT_FALSE(u.hasValues());
}

TEST(DerazUnit, StringReplyKeepsBytes)
{
    // The explicit length keeps the embedded NUL, where constructing from a plain C string would
    // stop at it. The key likewise carries a NUL and a byte that is not UTF-8.
    const QByteArray value("a\0b\xff", 4);
    DerazUnit u = unit(DerazKeyTypeString, QByteArray("k\0\xfe", 3));
    u.updateStringValues(value);
    ASSERT_EQ(u.values(), QByteArrayList{value});
    EXPECT_EQ(u.size(), 4); // a, NUL, b and one lone surrogate
    // The Value column names the bytes: NUL and the byte that is not UTF-8 as escapes.
    EXPECT_EQ(u.valuesDescription(), QStringLiteral("\"a\\x00b\\xff\""));

    // Key-value access sees lossless text that goes back to the same bytes.
    const QVariant key = Bastwick::gadgetValueForKey(u, QStringLiteral("key"));
    // Key-value access hands out the key as text; bytesFromText turning it back into the original
    // three bytes shows that neither the NUL nor the stray byte was lost.
    EXPECT_EQ(Bastwick::bytesFromText(key.toString()), QByteArray("k\0\xfe", 3));
    EXPECT_EQ(Bastwick::gadgetValueForKey(u, QStringLiteral("size")).toLongLong(), 4);
    EXPECT_EQ(Bastwick::gadgetValueForKey(u, QStringLiteral("typeDescription")).toString(),
              QStringLiteral("String"));
}

TEST(DerazUnit, AbsentRepliesLeaveNoValues)
{
    // A nil reply for string, list or set leaves the record without values: no size, no Value
    // column text, no command text and no JSON.
    for (int type : {DerazKeyTypeString, DerazKeyTypeList, DerazKeyTypeSet}) {
        DerazUnit u = unit(type);
        u.updateValues(DerazReply::nil());
        EXPECT_FALSE(u.hasValues()) << type;
        EXPECT_EQ(u.size(), 0) << type;
        EXPECT_EQ(u.valuesDescription(), QString()) << type;
        EXPECT_TRUE(u.cmd().isEmpty()) << type;
        // LogCapture collects log output only while it is in scope, so the count below covers the
        // json() call alone.
        TestSupport::LogCapture log;
        EXPECT_TRUE(u.json().isEmpty()) << type;
        // A list or set without values is an absent value for the JSON form, and says so.
        EXPECT_EQ(log.count(QStringLiteral("setSafeValue Error : key =k value null!")),
                  type == DerazKeyTypeString ? 0 : 1)
            << type;
    }
    // Hash and sorted set keep rows rather than a value list; a reply that never arrived, carrying
    // only an error text, leaves no rows.
    for (int type : {DerazKeyTypeHash, DerazKeyTypeZSet}) {
        DerazUnit u = unit(type);
        u.updateValues(DerazReply::noReply(QStringLiteral("Connection reset")));
        EXPECT_TRUE(u.rows().isEmpty()) << type;
        EXPECT_EQ(u.size(), 0) << type;
        EXPECT_TRUE(u.cmd().isEmpty()) << type;
    }
}

// One row of the parameterised table. The type chooses the update method, items is the reply, and
// the last three fields are the expected size, Value column text and command text.
struct ReplyCase
{
    const char *name;
    int type;
    Items items;
    qint64 size;
    QString description;
    QByteArray cmd;
};

// GoogleTest prints a failing parameter through PrintTo; printing the name keeps the message short
// instead of dumping the whole reply.
void PrintTo(const ReplyCase &c, std::ostream *os)
{
    *os << c.name;
}

class DerazUnitReply : public ::testing::TestWithParam<ReplyCase>
{
};

TEST_P(DerazUnitReply, FillsAndDescribes)
{
    const ReplyCase &c = GetParam();
    DerazUnit u = unit(c.type);
    // Each type calls its typed update method directly instead of updateValues. A type outside
    // these four cases would leave the record unfilled.
    switch (c.type) {
    case DerazKeyTypeHash:
        u.updateHashValues(c.items);
        break;
    case DerazKeyTypeList:
        u.updateListValues(c.items);
        break;
    case DerazKeyTypeSet:
        u.updateSetValues(c.items);
        break;
    case DerazKeyTypeZSet:
        u.updateZSetValues(c.items);
        break;
    }
    EXPECT_EQ(u.size(), c.size) << c.name;
    EXPECT_EQ(u.valuesDescription(), c.description) << c.name;
    EXPECT_EQ(u.cmd(), c.cmd) << c.name;
}

// Worked rows: in "hash with trailing field" the three items make one pair, and the lone "g" is
// dropped, so size is 1. In "sorted set member without score", "b" has no score and gets 0, shown
// as 0.00-b and written as ZADD k 0 b. Scores appear with two decimals in the Value column, but
// the command text writes the reply's own text (1.5, not 1.50). A value holding a blank is quoted
// in the command text but shown bare in the column.
INSTANTIATE_TEST_SUITE_P(
    Table, DerazUnitReply,
    ::testing::Values(
        ReplyCase{"hash pairs", DerazKeyTypeHash, QByteArrayList{"f1", "v1", "f2", "v2"}, 2, "f1-v1,f2-v2",
                  "HSET k f1 v1\nHSET k f2 v2\n"},
        ReplyCase{"hash with trailing field", DerazKeyTypeHash, QByteArrayList{"f", "v", "g"}, 1, "f-v",
                  "HSET k f v\n"},
        ReplyCase{"empty hash", DerazKeyTypeHash, QByteArrayList{}, 0, "", ""},
        ReplyCase{"list in order", DerazKeyTypeList, QByteArrayList{"x", "y"}, 2, "x,y",
                  "RPUSH k x\nRPUSH k y\n"},
        ReplyCase{"set", DerazKeyTypeSet, QByteArrayList{"m"}, 1, "m", "SADD k m\n"},
        ReplyCase{"sorted set", DerazKeyTypeZSet, QByteArrayList{"a", "1.5", "b", "1"}, 2, "1.50-a,1.00-b",
                  "ZADD k 1.5 a\nZADD k 1 b\n"},
        ReplyCase{"sorted set member without score", DerazKeyTypeZSet, QByteArrayList{"a", "2", "b"}, 2,
                  "2.00-a,0.00-b", "ZADD k 2 a\nZADD k 0 b\n"},
        ReplyCase{"sorted set with large and infinite scores", DerazKeyTypeZSet,
                  QByteArrayList{"ts", "1700000000123", "top", "inf", "low", "-inf", "tiny", "0.1"}, 4,
                  "1700000000123.00-ts,inf-top,-inf-low,0.10-tiny",
                  "ZADD k 1700000000123 ts\nZADD k inf top\nZADD k -inf low\nZADD k 0.1 tiny\n"},
        ReplyCase{"value with blank is quoted", DerazKeyTypeList, QByteArrayList{"a b"}, 1, "a b",
                  "RPUSH k \"a b\"\n"},
        ReplyCase{"bytes that are not text and empty values show escaped", DerazKeyTypeSet,
                  QByteArrayList{"\xff", "", "a\tb", "one\r\ntwo"}, 4, R"("\xff","","a\tb","one\r\ntwo")",
                  "SADD k \"\\xff\"\nSADD k \"\"\nSADD k \"a\\tb\"\nSADD k \"one\\r\\ntwo\"\n"},
        ReplyCase{"hash names and values show escaped", DerazKeyTypeHash, QByteArrayList{"f\x01", ""}, 1,
                  R"("f\x01"-"")", "HSET k \"f\\x01\" \"\"\n"}));

// The elements "<prefix>0", "<prefix>1", ... (count of them).
QByteArrayList numbered(const QByteArray &prefix, qsizetype count)
{
    QByteArrayList items;
    items.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        items.append(prefix + QByteArray::number(i));
    return items;
}

// Field/value or member/score pairs: "f<i>", "v<i>" (or the score i).
QByteArrayList pairs(qsizetype count, bool scores = false)
{
    QByteArrayList items;
    // Each pair adds two items, so room for 2 * count avoids growing the list.
    items.reserve(2 * count);
    for (qsizetype i = 0; i < count; ++i) {
        items.append("f" + QByteArray::number(i));
        items.append(scores ? QByteArray::number(i) : "v" + QByteArray::number(i));
    }
    return items;
}

// Bytes 0x80-0xBF in turn: every one continues a character, none starts one.
QByteArray continuationBytes(qsizetype count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    for (qsizetype i = 0; i < count; ++i)
        bytes[i] = char(0x80 + i % 0x40);
    return bytes;
}

TEST(DerazUnit, ValueColumnTextIsBoundedWhateverTheSize)
{
    // max bounds the characters shown and maxEntries bounds the elements shown. The cases sit
    // exactly at, one past and far past each bound.
    const qsizetype max = DerazUnit::kDescriptionMaxLength;
    const qsizetype maxEntries = DerazUnit::kDescriptionMaxEntries;
    const QByteArray emoji("\xf0\x9f\x98\x80"); // two UTF-16 units
    const struct
    {
        const char *name;
        int type;
        Items items;
        // For strings, size counts UTF-16 units of the decoded text, with each stray byte counted
        // as one, not bytes. The two-byte case holds 8001 bytes yet expects 4001, and 200
        // four-byte characters count 400. For lists and sets it counts elements, and for hashes
        // and sorted sets it counts pairs.
        qint64 size;
        QString start;   // what the text starts with
        qsizetype shown; // characters before the marker
        // -1 skips the entry count at the check below; the hash and sorted-set cases use it.
        qsizetype entries;
        bool cut;
    } cases[] = {
        {"short string", DerazKeyTypeString, QByteArrayList{"abc"}, 3, "abc", 3, 1, false},
        {"string of the bound", DerazKeyTypeString, QByteArrayList{QByteArray(max, 'a')}, max, "aaa", max, 1,
         false},
        {"string one past the bound", DerazKeyTypeString, QByteArrayList{QByteArray(max + 1, 'a')}, max + 1,
         "aaa", max, 1, true},
        {"8 MiB string", DerazKeyTypeString, QByteArrayList{QByteArray(8 << 20, 'b')}, 8 << 20, "bbb", max, 1,
         true},
        {"two-byte characters", DerazKeyTypeString,
         QByteArrayList{"a" + QByteArray(4000, 'x').replace("x", "\xc3\xa9")}, 1 + 4000, "a\u00e9\u00e9", max,
         1, true},
        {"surrogate pair at the bound stays whole", DerazKeyTypeString,
         QByteArrayList{"a" + emoji.repeated(200)}, 1 + 400, "a\U0001F600", max - 1, 1, true},
        {"a letter and continuation bytes", DerazKeyTypeString,
         QByteArrayList{"A" + QByteArray(5000, '\x80')}, 5001, R"("A\x80\x80\x80)", max, 1, true},
        {"a run of continuation bytes", DerazKeyTypeString, QByteArrayList{continuationBytes(5000)}, 5000,
         R"("\x80\x81\x82)", max, 1, true},
        {"a character across the cut after continuation bytes", DerazKeyTypeString,
         QByteArrayList{QByteArray(63, '\x80') + emoji.repeated(200)}, 63 + 400, R"("\x80\x80)", max - 1, 1,
         true},
        {"short list", DerazKeyTypeList, numbered("e", 3), 3, "e0,e1,e2", 8, 3, false},
        {"list of the entry bound", DerazKeyTypeList, QByteArrayList(maxEntries, "x"), maxEntries, "x,x,x",
         2 * maxEntries - 1, maxEntries, false},
        {"list one past the entry bound", DerazKeyTypeList, QByteArrayList(maxEntries + 1, "x"),
         maxEntries + 1, "x,x,x", 2 * maxEntries - 1, maxEntries, true},
        {"20,000-element list", DerazKeyTypeList, numbered("e", 20000), 20000, "e0,e1,e2,e3",
         10 * 2 + 54 * 3 + 63, maxEntries, true},
        {"long elements", DerazKeyTypeSet, QByteArrayList(3, QByteArray(200, 'm')), 3, "mmm", max, 2, true},
        {"elements of continuation bytes", DerazKeyTypeSet, QByteArrayList(3, continuationBytes(3000)), 3,
         R"("\x80\x81)", max, 1, true},
        {"empty elements shown as \"\"", DerazKeyTypeSet, QByteArrayList(20000, ""), 20000, "\"\",\"\",\"\"",
         3 * maxEntries - 1, maxEntries, true},
        {"20,000-field hash", DerazKeyTypeHash, pairs(20000), 20000, "f0-v0,f1-v1,f2-v2", max, -1, true},
        {"long hash value", DerazKeyTypeHash, QByteArrayList{"f", QByteArray(1 << 20, 'v'), "g", "w"}, 2,
         "f-vvv", max, 1, true},
        {"20,000-member sorted set", DerazKeyTypeZSet, pairs(20000, true), 20000, "0.00-f0,1.00-f1,2.00-f2",
         max, -1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DerazUnit u = unit(c.type);
        if (c.type == DerazKeyTypeString)
            u.updateStringValues(c.items->first());
        else
            u.updateValues(DerazReply::array([&] {
                QList<DerazReply> elements;
                for (const QByteArray &item : *c.items)
                    elements.append(DerazReply::string(item));
                return elements;
            }()));
        EXPECT_EQ(u.size(), c.size);
        const QString text = u.valuesDescription();
        // Only the first 40 characters print on failure, since the text may run to thousands.
        EXPECT_TRUE(text.startsWith(c.start)) << text.left(40).toStdString();
        EXPECT_EQ(text.endsWith(DerazUnit::kDescriptionEllipsis), c.cut);
        const QString shown = c.cut ? text.chopped(DerazUnit::kDescriptionEllipsis.size()) : text;
        // Worked number for the 20,000-element list: e0 to e9 take 2 characters each, e10 to e63
        // take 3 each, and 63 commas separate them. That is 64 entries, which the same case
        // requires to equal maxEntries.
        EXPECT_EQ(shown.size(), c.shown);
        // U+FFFD appearing would mean a byte was replaced by lossy decoding; bytes that are not
        // UTF-8 must appear as \x escapes instead.
        EXPECT_FALSE(shown.contains(QChar(0xFFFD)));
        if (c.entries >= 0) {
            // A string counts as one entry whatever commas it holds; other types count commas plus
            // one.
            EXPECT_EQ(c.type == DerazKeyTypeString ? 1 : shown.count(QLatin1Char(',')) + 1, c.entries);
        }
        if (!shown.isEmpty()) {
            // A trailing high surrogate would be half a character. The surrogate-pair cases expect
            // max - 1 because the cut backs off one unit rather than split a pair.
            EXPECT_FALSE(shown.back().isHighSurrogate());
        }
    }
}

// Values the Value column may copy as they stand and values next to them that need their
// display form (quoted, escaped, not ASCII): each element reads as the cell shows it.
TEST(DerazUnit, ValueColumnShowsEachElementInItsDisplayForm)
{
    // Values on both sides of the line between copied as they stand and needing quotes or escapes.
    // Each must appear in its cell display form in both list and hash descriptions.
    const QByteArray values[] = {
        "a",    " ",           "~plain text~", "\"a\"",     "\"",    "a\"b",     "tab\there", "del\x7f",
        "\x1f", "caf\xc3\xa9", "bad\xff",      "a b \"c\"", "\\x41", "'single'", "x=\"\\t\"", "say \"hi\""};
    for (const QByteArray &value : values) {
        SCOPED_TRACE(value.toStdString());
        DerazUnit list = unit(DerazKeyTypeList);
        list.updateListValues(QByteArrayList{value, value});
        const QString shown = Kestrune::displayText(value);
        // The list joins elements with a comma, and the hash joins field and value with a dash.
        EXPECT_EQ(list.valuesDescription(), shown + QLatin1Char(',') + shown);
        DerazUnit hash = unit(DerazKeyTypeHash);
        hash.updateHashValues(QByteArrayList{value, value});
        EXPECT_EQ(hash.valuesDescription(), shown + QLatin1Char('-') + shown);
    }
    // A plain value past the bound is cut at the bound, character for character.
    DerazUnit string = unit(DerazKeyTypeString);
    // longValue is max + 1 characters long, so the cut keeps max - 1 'x's and the 'y', drops the
    // 'z' and adds the ellipsis.
    const QByteArray longValue = QByteArray(DerazUnit::kDescriptionMaxLength - 1, 'x') + "yz";
    string.updateStringValues(longValue);
    EXPECT_EQ(string.valuesDescription(),
              QString::fromLatin1(longValue.left(DerazUnit::kDescriptionMaxLength)) +
                  DerazUnit::kDescriptionEllipsis);
}

TEST(DerazUnit, ScoresKeepDoublePrecision)
{
    DerazUnit u = unit(DerazKeyTypeZSet);
    // Both score texts carry more digits than the description's two decimals, yet the rows must
    // keep the full double.
    u.updateZSetValues(QByteArrayList{"m", "1700000000123.25", "n", "0.30000000000000004"});
    ASSERT_EQ(u.rows().size(), 2);
    EXPECT_EQ(u.rows()[0].score(), 1700000000123.25);
    EXPECT_EQ(u.rows()[1].score(), 0.30000000000000004);
    // Writing a score with scoreText and reading it with scoreFromText must give back the
    // identical double.
    for (const DerazKV &row : u.rows())
        EXPECT_EQ(DerazUnit::scoreFromText(DerazUnit::scoreText(row.score())), row.score());
}

// Score texts as the server writes them and as a user may type them: each reads as the
// text conversion (QByteArray::toDouble, 0 when it fails; infinities by name) reads it,
// to the bit, whether it is read in place or converted.
TEST(DerazUnit, ScoreTextsReadAsTheTextConversionReadsThem)
{
    const auto converted = [](const QByteArray &text) {
        const QByteArray t = text.trimmed().toLower();
        if (t == "inf" || t == "+inf" || t == "infinity" || t == "+infinity")
            return std::numeric_limits<double>::infinity();
        if (t == "-inf" || t == "-infinity")
            return -std::numeric_limits<double>::infinity();
        bool good = false;
        const double value = t.toDouble(&good);
        return good ? value : 0.0;
    };
    // The texts cover subnormals, overflow to infinity, underflow, optional signs and dots,
    // exponents in several spellings, surrounding blanks, malformed forms, and digit runs longer
    // than a double holds.
    const QByteArray texts[] = {"0",
                                "-0",
                                "1",
                                "-3",
                                "2.5",
                                "0.30000000000000004",
                                "1700000000123.25",
                                "12345678901234567",
                                "1.0000000000000001e+300",
                                "1e-05",
                                "1E5",
                                "1e+5",
                                "5e-324",
                                "4.9406564584124654e-324",
                                "2.2250738585072009e-308",
                                "1.7976931348623157e+308",
                                "1.7976931348623159e308",
                                "1e400",
                                "-1e400",
                                "1e-400",
                                "2.4703282292062327e-324",
                                "1.",
                                ".5",
                                "-.5",
                                "00012",
                                "+1",
                                "+2.5e3",
                                "inf",
                                "-inf",
                                "+inf",
                                "INF",
                                "Infinity",
                                "-infinity",
                                " 1.5",
                                "1.5 ",
                                "nan",
                                "-nan",
                                "",
                                "-",
                                ".",
                                "e5",
                                "1e",
                                "1e+",
                                "--1",
                                "1-",
                                "0x10",
                                "1_0",
                                "abc",
                                QByteArray(80, '1'),
                                "0." + QByteArray(70, '0') + "1"};
    for (const QByteArray &text : texts) {
        bool ok = false;
        const double score = DerazUnit::scoreFromText(text, &ok);
        const double expected = converted(text);
        // NaN never compares equal, even to itself, so here both readings need only be NaN.
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(score)) << text.constData();
            continue;
        }
        // EXPECT_EQ counts 0 and -0 as equal; comparing the sign bits keeps "-0" from reading as
        // positive zero.
        EXPECT_EQ(std::signbit(score), std::signbit(expected)) << text.constData();
        EXPECT_EQ(score, expected) << text.constData();
        // Read from a view into a longer text, as a page read does: only the view's bytes count.
        const QByteArray longer = text + "9e9";
        EXPECT_EQ(DerazUnit::scoreFromText(QByteArrayView(longer).first(text.size())), score)
            << text.constData();
    }
    // Every double survives the server's two text forms (17 significant digits, shortest).
    QRandomGenerator random(7);
    for (int i = 0; i < 20000; ++i) {
        const quint64 bits = random.generate64();
        double value = 0;
        // Random 64-bit patterns taken as doubles reach every exponent, including subnormals.
        // Infinities and NaNs are skipped because their texts are tested above.
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value))
            continue;
        // 'g' with 17 digits, and the shortest form that reads back exactly.
        const QByteArray forms[] = {QByteArray::number(value, 'g', 17),
                                    QByteArray::number(value, 'g', QLocale::FloatingPointShortest)};
        for (const QByteArray &form : forms)
            EXPECT_EQ(DerazUnit::scoreFromText(form), converted(form)) << form.constData();
    }
}

// A score's label in the Value column is printf's %.2f and a dash, for whole scores,
// scores of two decimals and all others alike (halves of a cent, negative zero, huge
// and tiny ones, infinities).
TEST(DerazUnit, ScoreLabelsArePrintfsTwoDecimals)
{
    // 0.125 and 0.375 lie exactly halfway between two-decimal values, and 1.005 lies just off
    // halfway in binary, so the rounding rule decides their second decimal. That rule is why the
    // expected label comes from printf.
    QList<double> scores{0.0,
                         -0.0,
                         1.0,
                         -3.0,
                         2.5,
                         0.125,
                         0.375,
                         1.005,
                         0.285,
                         0.07,
                         -0.001,
                         -0.005,
                         1e15,
                         -1e15,
                         4.5e15,
                         1e300,
                         1e-300,
                         5e-324,
                         0.29,
                         1700000000123.25,
                         12345678901234567.0,
                         9007199254740993.0};
    scores.append(std::numeric_limits<double>::infinity());
    scores.append(-std::numeric_limits<double>::infinity());
    QRandomGenerator random(11);
    for (int i = 0; i < 3000; ++i) {
        // Random whole cents from -10000.00 to 9999.99. The next line draws thousandths from
        // -10.000 to 9.999, whose third decimal must be rounded away.
        scores.append(double(qint64(random.generate64() % 2000000) - 1000000) / 100.0);
        scores.append(double(qint64(random.generate64() % 20000) - 10000) / 1000.0);
        const quint64 bits = random.generate64();
        double any = 0;
        std::memcpy(&any, &bits, sizeof any);
        if (std::isfinite(any))
            scores.append(any);
    }
    for (const double score : scores) {
        DerazUnit u = unit(DerazKeyTypeZSet);
        // updateRows takes rows directly, with no text parsing, so each label is built from the
        // exact double.
        u.updateRows(QList<DerazKV>{[&] {
            DerazKV row;
            row.setValue("m");
            row.setScore(score);
            return row;
        }()});
        // The C library's printf (Qt's own formatter rounds halves otherwise).
        char printed[400];
        // The 400-byte buffer holds the longest %.2f label: the largest finite double prints 309
        // digits, plus sign, ".00", the dash and the terminator.
        std::snprintf(printed, sizeof printed, "%.2f-", score);
        const QString label = QString::fromLatin1(printed);
        // The label plus "m" is cut at the bound, and the ellipsis is added only when it ran past.
        // A score like 1e300 gives a label hundreds of characters long.
        EXPECT_EQ(u.valuesDescription(),
                  (label + QLatin1Char('m')).left(DerazUnit::kDescriptionMaxLength) +
                      (label.size() + 1 > DerazUnit::kDescriptionMaxLength ? DerazUnit::kDescriptionEllipsis
                                                                           : QString()))
            << score;
    }
}

TEST(DerazUnit, CommandTextRebuildsBinaryContent)
{
    // 16 bytes including a blank, a newline and a byte that is not UTF-8, so the key itself must
    // be quoted and escaped on every line.
    const QByteArray key("key with blank\n\xff", 16);
    const QByteArrayList values{QByteArray("\0", 1), "",         " lead",     "trail ",
                                "q\"u\\o",           "\xc3\xa9", "{\"a\":1}", QByteArray("\x80\x81")};
    DerazUnit u = unit(DerazKeyTypeList, key);
    u.updateListValues(values);
    // Reading the command text back must give exactly RPUSH, the key and the value on each line,
    // so quoting loses nothing: NUL, empty values, edge blanks, quotes and backslashes included.
    const auto commands = commandsOf(u.cmd());
    ASSERT_EQ(commands.size(), values.size());
    for (qsizetype i = 0; i < values.size(); ++i)
        EXPECT_EQ(commands[i], (QList<QByteArray>{"RPUSH", key, values[i]})) << i;

    DerazUnit h = unit(DerazKeyTypeHash, "h");
    h.updateHashValues(QByteArrayList{"field one", QByteArray("v\r\n", 3)});
    EXPECT_EQ(commandsOf(h.cmd()),
              (QList<QList<QByteArray>>{{"HSET", "h", "field one", QByteArray("v\r\n", 3)}}));
}

TEST(DerazUnit, JsonForms)
{
    DerazUnit s = unit(DerazKeyTypeString);
    s.updateStringValues(QByteArray("v"));
    // The JSON form is an object with the key as its one name and the value under it.
    EXPECT_EQ(s.jsonText(), QByteArray(R"({"k":"v"})"));

    DerazUnit h = unit(DerazKeyTypeHash);
    h.updateHashValues(QByteArrayList{"f", "v"});
    EXPECT_EQ(h.jsonText(), QByteArray(R"({"k":{"f":"v"}})"));

    DerazUnit emptyHash = unit(DerazKeyTypeHash);
    emptyHash.updateHashValues(QByteArrayList{});
    // An empty hash still writes an empty object under the key.
    EXPECT_EQ(emptyHash.jsonText(), QByteArray(R"({"k":{}})"));

    DerazUnit l = unit(DerazKeyTypeList);
    l.updateListValues(QByteArrayList{"x", "y"});
    EXPECT_EQ(l.jsonText(), QByteArray(R"({"k":["x","y"]})"));
    DerazUnit set = unit(DerazKeyTypeSet);
    set.updateSetValues(QByteArrayList{"x", "y"});
    // Lists and sets share the array form, so equal elements give equal text.
    EXPECT_EQ(set.jsonText(), l.jsonText());

    // Type 7 has no name in the type table, so the record has no JSON form even with a value.
    DerazUnit other = unit(7);
    other.updateStringValues(QByteArray("v"));
    EXPECT_TRUE(other.json().isEmpty());
    EXPECT_TRUE(other.jsonText().isEmpty());
}

TEST(DerazUnit, SortedSetJsonKeepsEveryMember)
{
    // Repeated and nearly equal scores must not lose members; infinities are texts.
    DerazUnit z = unit(DerazKeyTypeZSet);
    // a and b share the score 2. Since the object is keyed by member, both must stay, and
    // infinities are written as strings because JSON has no number for them.
    z.updateZSetValues(
        QByteArrayList{"a", "2", "b", "2", "c", "2.001", "d", "inf", "e", "-inf", "f", "1700000000123"});
    const QJsonObject doc = QJsonDocument::fromJson(z.jsonText()).object();
    const QJsonObject members = doc.value(QStringLiteral("k")).toObject();
    ASSERT_EQ(members.size(), 6);
    EXPECT_EQ(members.value(QStringLiteral("a")).toDouble(), 2.0);
    EXPECT_EQ(members.value(QStringLiteral("b")).toDouble(), 2.0);
    EXPECT_EQ(members.value(QStringLiteral("c")).toDouble(), 2.001);
    EXPECT_EQ(members.value(QStringLiteral("d")).toString(), QStringLiteral("inf"));
    EXPECT_EQ(members.value(QStringLiteral("e")).toString(), QStringLiteral("-inf"));
    EXPECT_EQ(members.value(QStringLiteral("f")).toDouble(), 1700000000123.0);
}

TEST(DerazUnit, JsonEscapesBytesThatAreNotText)
{
    // Both the key and the value hold bytes that are not UTF-8, next to a valid two-byte character
    // that must stay as it is.
    DerazUnit u = unit(DerazKeyTypeString, QByteArray("k\x80"));
    u.updateStringValues(QByteArray("\xff"
                                    "a\xc3\xa9"));
    const QByteArray text = u.jsonText();
    // The file stays valid UTF-8 and the bytes come back through the lossless decoding.
    EXPECT_TRUE(Bastwick::isValidUtf8(text)) << text.constData();
    EXPECT_TRUE(text.contains("\\udc80")) << text.constData();
    EXPECT_TRUE(text.contains("\\udcff")) << text.constData();
    EXPECT_TRUE(text.contains("a\xc3\xa9")) << text.constData();
    QJsonParseError error;
    const QJsonObject doc = QJsonDocument::fromJson(text, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    ASSERT_EQ(doc.size(), 1);
    EXPECT_EQ(Bastwick::bytesFromText(doc.begin().key()), QByteArray("k\x80"));
    EXPECT_EQ(Bastwick::bytesFromText(doc.begin().value().toString()), QByteArray("\xff"
                                                                                  "a\xc3\xa9"));
}

TEST(DerazUnit, ValuesFromConvertedReplies)
{
    DerazUnit z = unit(DerazKeyTypeZSet);
    // Three elements: "m" pairs with "3", and the lone "n" still becomes a row, with score 0.
    z.updateValues(
        DerazReply::array({DerazReply::string("m"), DerazReply::string("3"), DerazReply::string("n")}));
    ASSERT_EQ(z.rows().size(), 2);
    EXPECT_EQ(z.rows()[0].value(), QByteArray("m"));
    EXPECT_EQ(z.rows()[0].score(), 3.0);
    EXPECT_EQ(z.rows()[1].score(), 0.0);

    DerazUnit s = unit(DerazKeyTypeString);
    s.updateValues(DerazReply::string(QByteArray("\0", 1)));
    EXPECT_EQ(s.values(), QByteArrayList{QByteArray("\0", 1)});
    EXPECT_EQ(s.size(), 1);

    DerazUnit l = unit(DerazKeyTypeList);
    // An empty array differs from nil: the record has values, but there are none of them.
    l.updateValues(DerazReply::array({}));
    EXPECT_TRUE(l.hasValues());
    EXPECT_EQ(l.size(), 0);
}

TEST(DerazUnit, Descriptions)
{
    DerazUnit u = unit(DerazKeyTypeList, "k", 30);
    // The description prints the type as its numeric code; List is code 2 in the lookup table
    // tested below.
    EXPECT_EQ(u.description(), QStringLiteral("key(k) type 2 ttl 30"));
    DerazKV kv("a", "b", -1);
    EXPECT_EQ(kv.description(), QStringLiteral("key(a) value(b) ttl -1"));
}

TEST(DerazType, LookupsByCode)
{
    // Names and colours for codes 0 to 4, in code order.
    const QStringList names{"String", "Hash", "List", "Set", "ZSet"};
    const QList<QColor> colors{QColor(255, 100, 170), QColor(243, 152, 0), QColor(0, 160, 233),
                               QColor(205, 130, 235), QColor(19, 174, 103)};
    for (quint32 code = 0; code < 5; ++code) {
        EXPECT_EQ(DerazType(code), names[code]);
        EXPECT_EQ(DerazTypeColor(code).rgb(), colors[code].rgb());
        const QIcon icon = DerazTypeImage(code);
        ASSERT_FALSE(icon.isNull()) << code;
        // Rendering a 16x16 pixmap checks that the icon has real image data, not just a non-null
        // handle.
        EXPECT_FALSE(icon.pixmap(16, 16).isNull()) << code;
    }
    // Code 5 is past the table: null name, invalid colour, null icon.
    EXPECT_TRUE(DerazType(5).isNull());
    EXPECT_FALSE(DerazTypeColor(5).isValid());
    EXPECT_TRUE(DerazTypeImage(5).isNull());
    // Reply texts map to codes; "none" gives -1.
    EXPECT_EQ(DerazTypeCodeFromReply("zset"), 4);
    EXPECT_EQ(DerazTypeCodeFromReply("none"), -1);
}

} // namespace

namespace {

// The JSON line as the JSON form serialised by QJsonDocument gives it, with the characters
// that end lines for some readers escaped: what the line written from the bytes must equal.
QByteArray jsonLineThroughDocument(const DerazUnit &u)
{
    // Reference line: jsonText, then the three line-ending characters escaped, then the newline
    // each line ends with. An empty JSON form gives an empty line, with no newline.
    QByteArray text = u.jsonText();
    if (text.isEmpty())
        return text;
    // QJsonDocument writes these characters raw. The line writer escapes them, so the reference
    // must too before the two are compared.
    text.replace("\xe2\x80\xa8", "\\u2028");
    text.replace("\xe2\x80\xa9", "\\u2029");
    text.replace("\xc2\x85", "\\u0085");
    return text + '\n';
}

// Bytes with everything but printable ASCII as \xHH, so that a failure shows where two
// texts differ.
std::string visible(const QByteArray &bytes)
{
    std::string out;
    for (const char c : bytes) {
        // Backslash is escaped as well, so a literal "\x" in the data cannot pass for an escape.
        // Bytes from 0x80 up fail the range test whether char is signed or not, and are escaped.
        if (c >= ' ' && c < 0x7F && c != '\\')
            out += c;
        else
            out += "\\x" + QByteArray(1, c).toHex().toStdString();
    }
    return out;
}

QByteArray jsonLine(const DerazUnit &u)
{
    // Writing after "before|" checks that appendJsonLine appends, keeping what was there; mid(7)
    // then removes the seven prefix bytes.
    QByteArray out("before|");
    u.appendJsonLine(out);
    EXPECT_TRUE(out.startsWith("before|")) << "appends, keeping what was there";
    return out.mid(7);
}

// Byte strings made of pieces that each take another path through a JSON writer: plain
// text, escapes, control bytes, the three line-ending characters, characters of two to
// four bytes on both sides of the surrogate range (their UTF-16 order differs from their
// byte order), and bytes that are not UTF-8 (lone, truncated, overlong, encoded surrogate).
class AwkwardBytes
{
public:
    // A fixed seed gives the same sequence on every run.
    explicit AwkwardBytes(quint32 seed)
        : m_random(TestSupport::seededRandom(seed))
    {
    }

    QByteArray next(int maxPieces = 4)
    {
        static const QByteArrayList pieces{
            "a",
            "Zz",
            "key:0001",
            " ",
            "\"",
            "\\",
            "/",
            QByteArray(1, '\0'),
            "\x01",
            "\x08",
            "\t",
            "\n",
            "\x0c",
            "\r",
            "\x1f",
            "\x7f",
            "\xc2\x80",
            "\xc2\x85",
            "\xc3\xa9",
            "\xdf\xbf",
            "\xe2\x80\xa8",
            "\xe2\x80\xa9",
            "\xe0\xa0\x80",
            "\xed\x9f\xbf",
            "\xee\x80\x80",
            "\xef\xbf\xbd",
            "\xef\xbf\xbf",
            "\xf0\x90\x80\x80",
            "\xf0\x9f\x98\x80",
            "\xf4\x8f\xbf\xbf",
            "\x80",
            "\xbf",
            "\xc3",
            "\xe2\x80",
            "\xf0\x9f\x98",
            "\xc0\x80",
            "\xed\xa0\x80",
            "\xf5\x80\x80\x80",
            "\xfe",
            "\xff",
        };
        QByteArray out;
        // The piece count ranges from 0 to maxPieces, so empty byte strings come up too.
        const int count = int(m_random.bounded(maxPieces + 1));
        for (int i = 0; i < count; ++i)
            out.append(pieces.at(m_random.bounded(int(pieces.size()))));
        return out;
    }

    // A score text as a server may send it: whole numbers on both sides of 2^53, ones that
    // print shorter with an exponent, -0, the infinities and nan.
    QByteArray scoreText()
    {
        static const QByteArrayList texts{
            "0",
            "-0",
            "0.1",
            "1.5",
            "-3",
            "2.5e-300",
            "1e-7",
            "123456789.125",
            "1e15",
            "9007199254740992",
            "9007199254740994",
            "-9007199254740992",
            "1e16",
            "1e20",
            "123456789012345678",
            "1e300",
            "5e-324",
            "inf",
            "-inf",
            "+inf",
            "nan",
        };
        return texts.at(m_random.bounded(int(texts.size())));
    }

    // Lets the test draw loop counts from the same seeded sequence.
    int bounded(int n) { return int(m_random.bounded(n)); }

private:
    QRandomGenerator m_random;
};

TEST(DerazUnit, JsonLineWrittenFromTheBytesEqualsTheDocumentsText)
{
    // 400 rounds, each making five records (string, hash, list, set, sorted set) that share one
    // random key.
    AwkwardBytes bytes(20261211);
    for (int round = 0; round < 400; ++round) {
        const QByteArray key = bytes.next();
        QList<DerazUnit> units;

        DerazUnit s = unit(DerazKeyTypeString, key);
        s.updateStringValues(bytes.next(8));
        units.append(s);

        // Fields that sort differently as bytes and as text, repeated fields among them: a
        // few, or more than a sort does by insertion.
        QByteArrayList hashItems;
        // Up to 23 field/value pairs.
        for (int i = bytes.bounded(24); i > 0; --i)
            hashItems << bytes.next() << bytes.next();
        if (hashItems.size() >= 2)
            hashItems << hashItems.at(2 * bytes.bounded(int(hashItems.size() / 2))) << bytes.next();
        DerazUnit h = unit(DerazKeyTypeHash, key);
        h.updateHashValues(hashItems);
        units.append(h);

        // Both the list and the set are filled through updateListValues; only the type differs.
        for (const int type : {int(DerazKeyTypeList), int(DerazKeyTypeSet)}) {
            QByteArrayList elements;
            for (int i = bytes.bounded(6); i > 0; --i)
                elements << bytes.next();
            DerazUnit l = unit(type, key);
            l.updateListValues(elements);
            units.append(l);
        }

        // Members with every kind of score, set through the record as the read does it.
        QByteArrayList zsetItems;
        // Up to 9 members, each with a score text drawn from the server-like forms above.
        for (int i = bytes.bounded(10); i > 0; --i)
            zsetItems << bytes.next() << bytes.scoreText();
        DerazUnit z = unit(DerazKeyTypeZSet, key);
        z.updateZSetValues(zsetItems);
        units.append(z);

        for (const DerazUnit &u : std::as_const(units)) {
            // Comparing printable renderings makes a failure show where the two lines differ.
            ASSERT_EQ(visible(jsonLine(u)), visible(jsonLineThroughDocument(u))) << "type " << u.type();
        }
    }
}

TEST(DerazUnit, JsonLineOfRecordsWithNothingToWrite)
{
    // Records whose JSON line must be empty, both from appendJsonLine and from the reference.
    const struct
    {
        const char *name;
        DerazUnit record;
    } cases[] = {
        {"string without a reply", unit(DerazKeyTypeString)},
        {"list without a reply", unit(DerazKeyTypeList)},
        {"set without a reply", unit(DerazKeyTypeSet)},
        {"a type of no name",
         [] {
             DerazUnit u = unit(7);
             u.updateStringValues(QByteArray("v"));
             return u;
         }()},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(jsonLine(c.record).isEmpty()) << c.name;
        EXPECT_TRUE(jsonLineThroughDocument(c.record).isEmpty()) << c.name;
    }
    // A hash or sorted set without a reply is an empty object, as in the JSON form.
    DerazUnit h = unit(DerazKeyTypeHash);
    // A hash filled with no reply still writes an empty object, unlike the list, set and string
    // cases above.
    h.updateHashValues(std::nullopt);
    EXPECT_EQ(jsonLine(h), "{\"k\":{}}\n");
    EXPECT_EQ(jsonLine(h), jsonLineThroughDocument(h));
}

TEST(DerazUnit, CommandTextOfAwkwardRecords)
{
    // 18 bytes. The expected quoting below escapes the newline, quotes, backslash, NUL and bytes
    // that are not UTF-8, but leaves valid multi-byte characters raw.
    const QByteArray odd("a b\n\"q\"\\\0\xff\xc3 \xe2\x80\xa8 \xc2\x85", 18);
    const QByteArray oddQuoted = R"("a b\n\"q\"\\\x00\xff\xc3 )"
                                 "\xe2\x80\xa8"
                                 R"( )"
                                 "\xc2\x85"
                                 R"(")";
    const struct
    {
        const char *name;
        int type;
        QByteArrayList reply;
        QByteArray text;
    } cases[] = {
        {"string", DerazKeyTypeString, {odd}, "SET " + oddQuoted + " " + oddQuoted + "\n"},
        {"empty string", DerazKeyTypeString, {""}, "SET " + oddQuoted + " \"\"\n"},
        {"hash",
         DerazKeyTypeHash,
         {"f 1", "", "\t", "v"},
         "HSET " + oddQuoted + " \"f 1\" \"\"\nHSET " + oddQuoted + " \"\\t\" v\n"},
        {"list",
         DerazKeyTypeList,
         {"x", " lead", "trail\xc2\xa0", "\xe2\x80\x83"},
         "RPUSH " + oddQuoted + " x\nRPUSH " + oddQuoted + " \" lead\"\nRPUSH " + oddQuoted +
             " \"trail\xc2\xa0\"\nRPUSH " + oddQuoted + " \"\xe2\x80\x83\"\n"},
        {"set",
         DerazKeyTypeSet,
         {"\x7f", "caf\xc3\xa9"},
         "SADD " + oddQuoted + " \"\\x7f\"\nSADD " + oddQuoted + " caf\xc3\xa9\n"},
        {"sorted set",
         DerazKeyTypeZSet,
         {"a", "1.5", "b", "inf", "c", "1700000000123", "d", "0.1"},
         "ZADD " + oddQuoted + " 1.5 a\nZADD " + oddQuoted + " inf b\nZADD " + oddQuoted +
             " 1700000000123 c\nZADD " + oddQuoted + " 0.1 d\n"},
    };
    for (const auto &c : cases) {
        DerazUnit u = unit(c.type, odd);
        if (c.type == DerazKeyTypeString)
            u.updateStringValues(c.reply.first());
        else
            u.updateValues(DerazReply::array([&] {
                QList<DerazReply> elements;
                for (const QByteArray &item : c.reply)
                    elements.append(DerazReply::string(item));
                return elements;
            }()));
        EXPECT_EQ(u.cmd(), c.text) << c.name;
        // appendCmd must add the same text after what is already there, without touching it.
        QByteArray appended("kept\n");
        u.appendCmd(appended);
        EXPECT_EQ(appended, "kept\n" + c.text) << c.name;
        // Every line reads back into the arguments it was written from.
        for (const QList<QByteArray> &command : commandsOf(u.cmd()))
            EXPECT_EQ(command.value(1), odd) << c.name;
    }
}

// Where two long texts first differ, to show instead of the texts themselves.
qsizetype firstDifference(const QByteArray &a, const QByteArray &b)
{
    // Returns -1 when the texts are equal, otherwise the first differing index; when one text is a
    // prefix of the other, it returns the shorter length.
    const qsizetype common = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (a[i] != b[i])
            return i;
    }
    return a.size() == b.size() ? -1 : common;
}

// Records whose text is far longer than any room made for it at first, appended after
// other text: every byte as the document's text (JSON lines) and as quoted argument by
// argument (command text), in no more memory than appending the same bytes takes (the
// array doubles as it grows), however long the escaped form could be.
TEST(DerazUnit, LongRecordsAreWrittenWholeInRoomOfTheirLength)
{
    // Every kind of escape of both texts: a quote, a backslash, a line end, a control
    // byte, DEL, a byte that is not UTF-8, a two-byte character, U+2028 and a blank.
    const QByteArray piece("a\"\\\n\x01\x7f\xff\xc3\xa9\xe2\x80\xa8 ");
    // piece in its command-text form: quote, backslash, newline, control byte, DEL and the stray
    // byte escaped, valid characters raw.
    const QByteArray pieceQuoted("a\\\"\\\\\\n\\x01\\x7f\\xff\xc3\xa9\xe2\x80\xa8 ");
    const QByteArray awkward = piece.repeated(100000);
    const QByteArray plain(10 << 20, 'v');
    QByteArrayList elements, fields, members;
    for (int i = 0; i < 3000; ++i) {
        // Elements carry 0 to 49 copies of piece, and the number suffix keeps each one distinct.
        const QByteArray element = piece.repeated(i % 50) + QByteArray::number(i);
        elements << element;
        fields << element << piece.repeated(i % 7);
        // Every 11th member gets a half score (0.5, 11.5, ...) so that not every score is whole.
        members << element << QByteArray::number(i % 11 == 0 ? 0.5 + i : double(i));
    }
    const struct
    {
        const char *name;
        int type;
        QByteArrayList reply;
        // The command text when it is not worth spelling out.
        QByteArray cmd;
    } cases[] = {
        {"string of 10 MB", DerazKeyTypeString, {plain}, "SET k " + plain + "\n"},
        {"string of escapes",
         DerazKeyTypeString,
         {awkward},
         "SET k \"" + pieceQuoted.repeated(100000) + "\"\n"},
        {"list of many elements", DerazKeyTypeList, elements, {}},
        {"hash of many fields", DerazKeyTypeHash, fields, {}},
        {"sorted set of many members", DerazKeyTypeZSet, members, {}},
    };
    for (const auto &c : cases) {
        QList<DerazReply> items;
        for (const QByteArray &item : c.reply)
            items.append(DerazReply::string(item));
        DerazUnit u = unit(c.type);
        u.updateValues(c.type == DerazKeyTypeString ? items.first() : DerazReply::array(items));

        const QByteArray json = jsonLine(u);
        const QByteArray document = jsonLineThroughDocument(u);
        // firstDifference keeps a failure from printing megabytes of text.
        EXPECT_EQ(firstDifference(json, document), -1) << c.name;

        QByteArray cmd("kept\n");
        u.appendCmd(cmd);
        ASSERT_TRUE(cmd.startsWith("kept\n")) << c.name;
        // Drops the five bytes of "kept\n" so only the record's commands remain.
        cmd.remove(0, 5);
        if (!c.cmd.isEmpty()) {
            EXPECT_EQ(firstDifference(cmd, c.cmd), -1) << c.name;
        }
        const QList<QList<QByteArray>> commands = commandsOf(cmd);
        qsizetype row = 0;
        for (const QList<QByteArray> &command : commands) {
            ASSERT_GE(command.size(), 3) << c.name;
            EXPECT_EQ(command.value(1), "k") << c.name;
            // The element, the field and its value, or the score and the member.
            const QByteArrayList arguments = command.mid(2);
            // The expected arguments per row: the element for lists and sets, field and value for
            // hashes, and score then member for sorted sets.
            QByteArrayList expected{c.reply.value(row)};
            if (c.type == DerazKeyTypeHash)
                expected = c.reply.mid(2 * row, 2);
            else if (c.type == DerazKeyTypeZSet)
                expected = {c.reply.value(2 * row + 1), c.reply.value(2 * row)};
            EXPECT_EQ(arguments, expected) << c.name << " row " << row;
            ++row;
        }
        // One command per element, or per pair for hashes and sorted sets.
        EXPECT_EQ(row, c.type == DerazKeyTypeHash || c.type == DerazKeyTypeZSet ? c.reply.size() / 2
                                                                                : c.reply.size())
            << c.name;

        QByteArray alone;
        u.appendJsonLine(alone);
        // Appending into an empty array must end with at most twice the written size reserved.
        // Room sized for a worst-case escaped form would break this for the long escape-heavy
        // records.
        EXPECT_LE(alone.capacity(), 2 * alone.size()) << c.name;
        alone.clear();
        // squeeze releases the capacity left by clear, so the command text's check starts from
        // zero.
        alone.squeeze();
        u.appendCmd(alone);
        EXPECT_LE(alone.capacity(), 2 * alone.size()) << c.name;
    }
}

} // namespace

namespace {

// A record filled without its Value column's text holds the same content as one filled
// with it, so the export writes the same lines.
TEST(DerazUnit, FillingWithoutTheValueColumnKeepsTheContent)
{
    const struct
    {
        int type;
        QByteArrayList reply;
    } cases[] = {
        {DerazKeyTypeString, {"v\xff"}},
        {DerazKeyTypeHash, {"f", "v", "g", ""}},
        {DerazKeyTypeList, {"x", "y", "x"}},
        {DerazKeyTypeSet, {"m", "n"}},
        {DerazKeyTypeZSet, {"a", "2.5", "b", "1"}},
    };
    for (const auto &c : cases) {
        QList<DerazReply> elements;
        for (const QByteArray &item : c.reply)
            elements.append(DerazReply::string(item));
        const DerazReply reply =
            c.type == DerazKeyTypeString ? DerazReply::string(c.reply.first()) : DerazReply::array(elements);
        DerazUnit described = unit(c.type);
        described.updateValues(reply);
        DerazUnit bare = unit(c.type);
        // Switched off before the fill, so updateValues builds no Value column text but still
        // keeps the content.
        bare.setDescribesValues(false);
        bare.updateValues(reply);
        EXPECT_FALSE(described.valuesDescription().isEmpty()) << c.type;
        EXPECT_TRUE(bare.valuesDescription().isEmpty()) << c.type;
        // Values, rows and size must match the described record, and so must both export texts
        // below.
        EXPECT_EQ(bare.values(), described.values()) << c.type;
        EXPECT_EQ(bare.rows(), described.rows()) << c.type;
        EXPECT_EQ(bare.size(), described.size()) << c.type;
        EXPECT_EQ(jsonLine(bare), jsonLine(described)) << c.type;
        EXPECT_EQ(bare.cmd(), described.cmd()) << c.type;
    }
}

} // namespace
