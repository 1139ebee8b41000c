#include <kestrune/data/records/CellText.h>
#include <kestrune/data/records/DerazCommandLine.h>

#include <QtCore/QList>
#include <QtCore/QMap>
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

// What the user can have meant by one edit of a value's shown text, when the edit is
// read back.
enum class Meant {
    Refused,    // it does not read, and says so: nothing is saved
    AsTyped,    // the text as it stands
    QuotedForm, // a text that is one quoted part as a whole: the bytes it encodes
    Beside,     // a character typed before or after a shown quoted form: added to its bytes
};

const char *meantName(Meant meant)
{
    switch (meant) {
    case Meant::Refused:
        return "refused";
    case Meant::AsTyped:
        return "as typed";
    case Meant::QuotedForm:
        return "the quoted form";
    case Meant::Beside:
        return "beside the quoted form";
    }
    return "?";
}

// One character deleted from, or inserted into, a value's shown text.
struct Edit
{
    qsizetype at;
    std::optional<QChar> inserted; // nothing: the character at `at` is deleted

    QString applied(const QString &shown) const
    {
        return inserted ? QString(shown).insert(at, *inserted) : QString(shown).remove(at, 1);
    }
};

// Which of the things the user can have meant the edited shown text reads as; nothing
// when it reads as none of them. The quoted form is decoded here as command text does,
// not by the reading under test.
std::optional<Meant> meaningOf(const QByteArray &value, const Edit &edit)
{
    const QString shown = cellText(value);
    const QString edited = edit.applied(shown);
    const std::optional<QByteArray> read = bytesFromCellText(edited, shown);
    if (!read)
        return Meant::Refused;
    const QByteArray typed = edited.toUtf8();
    if (*read == typed)
        return Meant::AsTyped;
    std::string decoded;
    if (typed.startsWith('"') &&
        DerazCommandLine::readQuotedPart(typed, 0, &decoded).close == typed.size() - 1 &&
        *read == QByteArray::fromStdString(decoded))
        return Meant::QuotedForm;
    const bool quoted = shown != QString::fromUtf8(value) || !value.isValidUtf8();
    if (quoted && edit.inserted) {
        const QByteArray typedChar = QString(*edit.inserted).toUtf8();
        if ((edit.at == 0 && *read == typedChar + value) ||
            (edit.at == shown.size() && *read == value + typedChar))
            return Meant::Beside;
    }
    return std::nullopt;
}

// Values with quotes, backslashes, escapes as their own text, tabs, line breaks and
// bytes that are not text, shown and then changed by one character: deleted anywhere,
// or a quote, a backslash, a letter of an escape, a digit, a blank or another character
// typed anywhere. Every such text is refused or reads as something the user can have
// meant; never as the escapes of a shown value kept as bytes, nor as bytes moved about.
// The first table says what each of the edits a user is likeliest to make reads as.
TEST(CellText, EveryOneCharacterEditOfAShownValueIsRefusedOrReadsAsMeant)
{
    const struct
    {
        QByteArray value;
        Edit edit;
        Meant meant;
    } cases[] = {
        // "\"a\\tb\"": its opening quote deleted, or its closing one.
        {R"("a\tb")", {0, {}}, Meant::Refused},
        {R"("a\tb")", {10, {}}, Meant::Refused},
        {R"("x")", {0, {}}, Meant::Refused},
        // The backslash of its first \" deleted: the shown form ends early.
        {R"("a\tb")", {1, {}}, Meant::Refused},
        {R"("a\tb")", {5, {}}, Meant::QuotedForm}, // \\t becomes \t: a tab
        {R"("a\tb")", {11, u'!'}, Meant::Beside},
        {R"("a\tb")", {0, u'>'}, Meant::Beside},
        {"a\tb", {2, u'"'}, Meant::Refused},         // "a"\tb"
        {"line1\nline2", {8, u'"'}, Meant::Refused}, // "line1\n"line2"
        // Plain text, its last character deleted or a quote typed at its end: as typed.
        {R"({"a":"x\ny"})", {11, {}}, Meant::AsTyped},
        {R"(say "a\tb"x)", {10, {}}, Meant::AsTyped},
        {R"(say "hi)", {7, u'"'}, Meant::AsTyped},
        {R"(say "hi")", {4, {}}, Meant::AsTyped},
    };
    for (const auto &c : cases) {
        const QString edited = c.edit.applied(cellText(c.value));
        EXPECT_EQ(meaningOf(c.value, c.edit), std::optional(c.meant))
            << c.value.constData() << " edited to " << qPrintable(edited) << " reads "
            << bytesFromCellText(edited, cellText(c.value)).value_or("(refused)").toHex(' ').constData();
    }

    const QList<QByteArray> values = {
        R"("a\tb")",
        R"("x")",
        R"("\xff")",
        R"(a"b)",
        "\"",
        "\"\"",
        "\\",
        "\\\\",
        "\\\"",
        R"(\x41)",
        R"(x="\t")",
        R"({"a":"x\ny"})",
        R"(say "hi")",
        R"(say "hi)",
        R"(say "a\tb"x)",
        R"(C:\temp\"x)",
        R"("a\n"b)",
        "a\tb",
        "\t",
        "line1\nline2",
        "\n\"\\",
        bytes("\xff", 1),
        bytes("\xff\xfe", 2),
        bytes("a\xff\"b", 4),
        bytes("\"\t\"", 3),
        bytes("\0\"", 2),
        "caf\xc3\xa9 \"\\x\"",
        "",
    };
    const QString typed = QStringLiteral("\"\\xntr0f !\u00e9");
    int edits = 0;
    QMap<Meant, int> counts;
    for (const QByteArray &value : values) {
        const QString shown = cellText(value);
        ASSERT_EQ(bytesFromCellText(shown, shown), std::optional(value)) << qPrintable(shown);
        QList<Edit> all;
        for (qsizetype at = 0; at < shown.size(); ++at)
            all.append(Edit{at, std::nullopt});
        for (qsizetype at = 0; at <= shown.size(); ++at)
            for (const QChar c : typed)
                all.append(Edit{at, c});
        for (const Edit &edit : all) {
            ++edits;
            const std::optional<Meant> meant = meaningOf(value, edit);
            if (meant) {
                ++counts[*meant];
                continue;
            }
            const QString edited = edit.applied(shown);
            ADD_FAILURE() << qPrintable(shown) << " edited to " << qPrintable(edited) << " reads as "
                          << bytesFromCellText(edited, shown)->toHex(' ').constData();
        }
    }
    // Each kind of meaning is met somewhere in the sweep.
    for (const Meant meant : {Meant::Refused, Meant::AsTyped, Meant::QuotedForm, Meant::Beside})
        EXPECT_GT(counts.value(meant), 0) << meantName(meant);
    EXPECT_GT(edits, 2000);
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
        qsizetype length = -1;
        const QString shown = displayText(c.bytes, &length);
        EXPECT_EQ(length, whole.size()) << "the whole text's length, found without making it";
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
