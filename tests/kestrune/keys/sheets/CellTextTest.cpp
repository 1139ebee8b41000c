#include <kestrune/data/records/CellText.h>

#include <QtCore/QList>
#include <climits>
#include <gtest/gtest.h>

using namespace Kestrune;

namespace {

QByteArray bytes(const char *data, qsizetype size)
{
    return QByteArray(data, size);
}

} // namespace

// Whatever the bytes, what a cell shows reads back to the same bytes, and nothing is
// shown as a replacement character or as an invisible control character.
TEST(CellText, EveryValueReadsBackToItsOwnBytes)
{
    const QList<QByteArray> values = {
        "",
        "plain text",
        " padded ",
        "caf\xc3\xa9",
        bytes("\xff\xfe", 2),
        bytes("a\0b", 3),
        "tab\there",
        "line\r\n",
        "\"quoted\"",
        "\"",
        "{\"a\":1}",
        "\\x41",
        "\"a\" b",
        "x=\"\\t\"",
        "\"a\\nb\"!",
        "{\"a\":\"x\\ny\"}",
        "\"x\\ny\" and \"z\"",
        "a\"b\\n\"",
        "\\\"",
        bytes("\xed\xa0\x80", 3), // an encoded surrogate is not text
    };
    for (const QByteArray &value : values) {
        const QString shown = cellText(value);
        EXPECT_EQ(bytesFromCellText(shown), value) << qPrintable(shown);
        EXPECT_FALSE(shown.contains(QChar(0xFFFD))) << qPrintable(shown);
        for (const QChar c : shown)
            EXPECT_GE(c.unicode(), 0x20) << "control character shown in " << qPrintable(shown);
    }
}

TEST(CellText, TextShowsAsItIsAndOtherBytesInTheQuotedForm)
{
    const struct
    {
        QByteArray value;
        QString shown;
    } cases[] = {
        {"hello world", QStringLiteral("hello world")},
        {"{\"a\":1}", QStringLiteral("{\"a\":1}")},
        {"caf\xc3\xa9", QStringLiteral("caf\u00e9")},
        {bytes("\xff\x00"
               "a",
               3),
         QStringLiteral("\"\\xff\\x00a\"")},
        {"a\tb\r\n", QStringLiteral("\"a\\tb\\r\\n\"")},
        // Text that would read as a quoted token is itself shown quoted.
        {"\"abc\"", QStringLiteral("\"\\\"abc\\\"\"")},
        {"x=\"\\t\"", QStringLiteral("\"x=\\\"\\\\t\\\"\"")},
        {"{\"a\":\"x\\ny\"}", QStringLiteral("{\"a\":\"x\\ny\"}")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cellText(c.value), c.shown);
}

TEST(CellText, TypedTextInTheQuotedFormIsDecodedAndOtherTextTakenLiterally)
{
    const struct
    {
        QString typed;
        QByteArray bytes;
    } cases[] = {
        {QStringLiteral("\"\\x41\\x00\""), bytes("A\0", 2)},
        {QStringLiteral("\"\\xff\""), bytes("\xff", 1)},
        {QStringLiteral("\"a b\""), "a b"},
        // Not one whole quoted token: taken as typed.
        {QStringLiteral("\"a\" b"), "\"a\" b"},
        {QStringLiteral("\"open"), "\"open"},
        {QStringLiteral("\\xff"), "\\xff"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(bytesFromCellText(c.typed), std::optional(c.bytes)) << qPrintable(c.typed);
    // An empty cell is an empty value, never a missing one.
    EXPECT_FALSE(bytesFromCellText(QString()).value_or(QByteArray()).isNull());
}

// A quoted part typed next to plain text: the one that begins or ends the text stands
// for its bytes when it holds an escape (as every quoted form a cell shows does), so
// typing before or after a shown value adds to its bytes; any other quoted part is text.
TEST(CellText, AQuotedPartThatBeginsOrEndsTheTextStandsForItsBytes)
{
    const struct
    {
        const char *typed;
        QByteArray bytes;
    } cases[] = {
        // Typed after or before a shown quoted form.
        {R"("line1\nline2"!)", "line1\nline2!"},
        {R"("\xff\xff"Z)", bytes("\xff\xffZ", 3)},
        {R"(>"a\tb")", ">a\tb"},
        {R"("a\r\n" tail)", "a\r\n tail"},
        {R"("\"abc\""!)", "\"abc\"!"},
        {R"(x"a\"b")", "xa\"b"},
        // Both ends, and the plain text between them taken as it stands.
        {R"("a\n"-"b\t")", "a\n-b\t"},
        {R"("a\n""b\t")", "a\nb\t"},
        {R"("x\ny" is "z")", "x\ny is \"z\""},
        {R"("a\n"b)", "a\nb"},
        // No escape, not at an end, or not a whole part: text like any other.
        {R"("a" b)", "\"a\" b"},
        {R"(say "hi")", "say \"hi\""},
        {R"({"a":"x\ny"})", "{\"a\":\"x\\ny\"}"},
        {R"(<"a\tb">)", "<\"a\\tb\">"},
        {R"(""x)", "\"\"x"},
        {R"(\")", "\\\""},
        {R"(a\q"b)", "a\\q\"b"},
    };
    for (const auto &c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(bytesFromCellText(typed), std::optional(c.bytes)) << c.typed;
        // What was read shows as a text that reads back to it.
        EXPECT_EQ(bytesFromCellText(cellText(c.bytes)), std::optional(c.bytes)) << c.typed;
    }
}

// A text that begins or ends as the quoted form does but no longer reads as one (the
// shown form of a value with a character typed inside an escape, or a quote deleted)
// stands for no bytes: it is refused, saying what does not read and how bytes are
// written, and never taken as its escapes. Quotes elsewhere, parts without an escape and
// texts without a backslash are plain text, and stay so.
TEST(CellText, AQuotedFormThatNoLongerReadsIsRefusedAndPlainTextIsNot)
{
    const struct
    {
        const char *typed;
        const char *names; // what the refusal names, or nullptr: taken as typed
    } cases[] = {
        // A character typed inside an escape, or between the backslash and its letter.
        {R"("\Mxff\xff\xff")", R"("\M" at character 2 is not an escape)"},
        {R"("\xMff")", R"("\xMf" at character 2 is not an escape)"},
        {R"("\xfMf\xff")", R"("\xfM" at character 2 is not an escape)"},
        {R"("a\Mtb")", R"("\M" at character 3 is not an escape)"},
        {R"("bad\q"!)", R"("\q" at character 5 is not an escape)"},
        {R"("a\tb\)", R"("\" at character 6 is not an escape)"},
        {R"(>"a\Mtb")", R"("\M" at character 4 is not an escape)"},
        {R"(!"bad\x4")", R"("\x4"" at character 6 is not an escape)"},
        {R"(say "C:\Users")", R"("\U" at character 8 is not an escape)"},
        {R"("a\n"-"b\q")", R"("\q" at character 9 is not an escape)"},
        // A closing or opening quote deleted.
        {R"("line1\nline2)", "the double quote that begins it is never closed"},
        {R"("ab\")", "the double quote that begins it is never closed"},
        {R"(line1\nline2")", "the double quote that ends it closes nothing"},
        {R"(\xff\xfe")", "the double quote that ends it closes nothing"},
        {R"(\"a\\tb\"")", "the double quote that ends it closes nothing"},
        {R"(\"x\"")", "the double quote that ends it closes nothing"},
        // A quote typed inside a shown quoted form, closing it early.
        {R"("a\n"b")", "the double quote that ends it closes nothing"},
        {R"("a"\tb")", "the double quote that ends it closes nothing"},
        {R"(Z"x"y\n")", "the double quote that ends it closes nothing"},
        // Plain text with quotes and backslashes.
        {R"({"a":"x\ny"})", nullptr},
        {R"(say "hi")", nullptr},
        {R"("open)", nullptr},
        {R"("a" b)", nullptr},
        {R"(a\q"b)", nullptr},
        {R"(C:\temp\"x)", nullptr},
        {R"(\q")", nullptr},
        {R"(x="\t" and \q)", nullptr},
        {R"({"a":"\M"})", nullptr},
        {R"(\")", nullptr},
        {R"(a "b" c")", nullptr},
        {R"(5")", nullptr},
    };
    for (const auto &c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        QString why;
        const std::optional<QByteArray> bytes = bytesFromCellText(typed, &why);
        if (!c.names) {
            EXPECT_TRUE(bytes) << c.typed << ": " << qPrintable(why);
            continue;
        }
        EXPECT_FALSE(bytes) << c.typed << " read as " << bytes.value_or("").constData();
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.names))) << c.typed << ": " << qPrintable(why);
        for (const char *how : {R"(\xNN)", R"(\\)", R"(\")"})
            EXPECT_TRUE(why.contains(QLatin1String(how))) << c.typed << ": " << qPrintable(why);
        // Such a text held as a value shows quoted, and that reads back to it.
        const QByteArray held = typed.toUtf8();
        EXPECT_NE(cellText(held), typed);
        EXPECT_EQ(bytesFromCellText(cellText(held)), std::optional(held)) << c.typed;
    }
    // The quoted form of 10,000 bytes 0xFF with a character typed inside its first escape
    // is refused; with the character typed after that escape it reads as the user meant.
    const QString shown = cellText(QByteArray(10000, '\xff'));
    EXPECT_FALSE(bytesFromCellText(QString(shown).insert(2, u'M')));
    EXPECT_EQ(bytesFromCellText(QString(shown).insert(5, u'M')),
              std::optional(QByteArray(1, '\xff') + 'M' + QByteArray(9999, '\xff')));
}

// A time to live is a whole number of seconds that every server takes, or nothing: never
// the leading digits of a text, never a number clamped into range.
TEST(CellText, ATimeToLiveIsAWholeNumberInRangeOrNothing)
{
    const QString longest = QString::number(kLongestTtl);
    const struct
    {
        QString text;
        std::optional<qint64> ttl;
    } cases[] = {
        {"100", 100},
        {" 60 ", 60},
        {"\t+60\n", 60},
        {"-1", -1},
        {"-5", -5},
        {"0", 0},
        {"-0", 0},
        {"007", 7},
        {"", -1},
        {"   ", -1},
        {longest, kLongestTtl},
        {"-" + longest, -kLongestTtl},
        {"3OO", std::nullopt},
        {"30s", std::nullopt},
        {"abc", std::nullopt},
        {QStringLiteral("\u0666\u0660"), std::nullopt}, // 60 in Arabic-Indic digits
        {QStringLiteral("\uFF16\uFF10"), std::nullopt}, // 60 in full-width digits
        {"1e3", std::nullopt},
        {"1.5", std::nullopt},
        {"1 000", std::nullopt},
        {"- 3", std::nullopt},
        {"+", std::nullopt},
        {"--1", std::nullopt},
        {"0x10", std::nullopt},
        {QString::number(kLongestTtl + 1), std::nullopt},
        {"-" + QString::number(kLongestTtl + 1), std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {"9223372036854775", std::nullopt}, // the largest whole seconds in 64-bit milliseconds
    };
    for (const auto &c : cases)
        EXPECT_EQ(ttlFromText(c.text), c.ttl) << qPrintable(c.text);
}

// A shown text past the bound is its start and its length, whatever the bytes and
// however many: the same text as bounding the whole display form would give, made from
// the start of the bytes.
TEST(CellText, ALongShownTextIsItsStartAndItsLength)
{
    const auto repeated = [](const QByteArray &piece, qsizetype times) { return piece.repeated(times); };
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"a 10 MiB name", QByteArray(10 << 20, 'n')},
        {"10 MiB of bytes that are not text", QByteArray(10 << 20, '\xff')},
        {"2,000 such bytes", QByteArray(2000, '\xff')},
        {"long text ending in a control byte", QByteArray(100000, 'a') + '\t'},
        {"long text that reads as a quoted token", '"' + QByteArray(100000, 'q') + '"'},
        {"two-byte characters", repeated("\xc3\xa9", 30000)},
        {"a surrogate pair across the cut", "a" + repeated("\xf0\x9f\x98\x80", 6000)},
        {"just past the bound", QByteArray(kLongText + 1, 'b')},
        {"at the bound", QByteArray(kLongText, 'b')},
        {"short", "short"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString whole = cellText(c.bytes);
        const QString shown = displayText(c.bytes);
        if (whole.size() <= kLongText) {
            EXPECT_EQ(shown, whole);
            continue;
        }
        qsizetype start = kLongTextPrefix;
        if (whole.at(start - 1).isHighSurrogate())
            --start;
        EXPECT_EQ(shown,
                  whole.left(start) + QStringLiteral("\u2026 (%1 characters in all)").arg(whole.size()));
        EXPECT_LE(shown.size(), kLongTextPrefix + 40);
        EXPECT_TRUE(QStringView(shown).isValidUtf16()) << "no surrogate pair is split";
    }
    EXPECT_TRUE(displayText(QByteArray(10 << 20, 'n'))
                    .endsWith(QStringLiteral("\u2026 (10485760 characters in all)")));
    EXPECT_EQ(boundedText(QString(5000, u'x')),
              QString(kLongTextPrefix, u'x') + QStringLiteral("\u2026 (5000 characters in all)"));
}
