/*
 * Tests how DerazCommandLine turns a console line into argument bytes and back. Table cases fix
 * what split decodes: a word can only be a whole quoted token, and any quote that fails to decode
 * is kept literally. Each case also checks that splitInPlace, given a most count, gives just the
 * first words, and that a line splitsAtEveryBlank approves matches a plain split at blanks. Quote
 * cases check the written form and that split reads it back. Seeded random rounds repeat both
 * checks over bytes that include quotes, backslashes, NUL and invalid UTF-8.
 */
#include <kestrune/data/records/DerazCommandLine.h>

#include "support/SeededRandom.h"

#include <gtest/gtest.h>

#include <QtCore/QRandomGenerator>

namespace {

using Args = QList<QByteArray>;

// One row of the split table: a line and the exact arguments split must return for it.
struct SplitCase
{
    const char *name;
    QByteArray line;
    Args expected;
};

// Lets gtest name a failing parameter by its case name instead of printing the raw bytes of the
// struct.
void PrintTo(const SplitCase &c, std::ostream *os)
{
    *os << c.name;
}

class CommandLineSplit : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(CommandLineSplit, SplitsIntoArguments)
{
    const SplitCase &c = GetParam();
    EXPECT_EQ(DerazCommandLine::split(c.line), c.expected) << c.name;
    // A split of the first words only gives the first words of the whole split.
    std::vector<QByteArrayView> views;
    std::string scratch;
    // views and scratch are reused across the three calls, so each call must replace what the last
    // one left: "SET k v" with most 2 must give SET and k, not five views. An empty line gives no
    // views for any count.
    for (const qsizetype most : {0, 1, 2}) {
        DerazCommandLine::splitInPlace(c.line, views, scratch, most);
        Args first;
        for (const QByteArrayView view : views)
            first.append(view.toByteArray());
        EXPECT_EQ(first, c.expected.first(qMin(most, c.expected.size()))) << c.name << ", first " << most;
    }
    // A line said to split at every blank has its blank-separated words as arguments.
    if (DerazCommandLine::splitsAtEveryBlank(c.line) && !c.line.isEmpty()) {
        EXPECT_EQ(c.line.split(' '), c.expected) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineSplit,
    ::testing::Values(
        SplitCase{"empty line", "", {}}, SplitCase{"plain words", "SET k v", {"SET", "k", "v"}},
        SplitCase{"two blanks give an empty argument", "set  a b", {"set", "", "a", "b"}},
        SplitCase{"trailing blank gives an empty argument", "GET k ", {"GET", "k", ""}},
        SplitCase{"json value stays literal", "SET k {\"a\":1}", {"SET", "k", "{\"a\":1}"}},
        SplitCase{"quoted value is decoded", "SET k \"abc\"", {"SET", "k", "abc"}},
        SplitCase{"quoted value keeps blanks", "SET k \"a b  c\"", {"SET", "k", "a b  c"}},
        SplitCase{"quoted empty argument", "SET \"\" v", {"SET", "", "v"}},
        SplitCase{"escapes", "SET k \"q\\\"b\\\\n\\nr\\rt\\t\"", {"SET", "k", QByteArray("q\"b\\n\nr\rt\t")}},
        SplitCase{"hex escapes incl. NUL",
                  "SET k \"\\x00\\xff\\x41\"",
                  {"SET", "k",
                   QByteArray("\0\xff"
                              "A",
                              3)}},
        SplitCase{"closing quote followed by text is literal", "SET k \"a\"b", {"SET", "k", "\"a\"b"}},
        SplitCase{"no closing quote is literal", "SET k \"a b", {"SET", "k", "\"a", "b"}},
        SplitCase{"unknown escape is literal", "SET k \"a\\qb\"", {"SET", "k", "\"a\\qb\""}},
        SplitCase{"bad hex escape is literal", "SET k \"\\xzz\"", {"SET", "k", "\"\\xzz\""}},
        SplitCase{"quote inside a word is literal", "SET k a\"b", {"SET", "k", "a\"b"}},
        SplitCase{"lone quote is literal", "\"", {"\""}},
        SplitCase{"quoted token before another", "\"a b\" c", {"a b", "c"}},
        SplitCase{"invalid utf-8 bytes pass through",
                  QByteArray("SET \xff\xfe k"),
                  {"SET", QByteArray("\xff\xfe"), "k"}}));

// One row of the quote table: an argument and the exact text quote must write for it.
struct QuoteCase
{
    const char *name;
    QByteArray argument;
    QByteArray expected;
};

void PrintTo(const QuoteCase &c, std::ostream *os)
{
    *os << c.name;
}

class CommandLineQuote : public ::testing::TestWithParam<QuoteCase>
{
};

TEST_P(CommandLineQuote, WritesArgument)
{
    const QuoteCase &c = GetParam();
    EXPECT_EQ(DerazCommandLine::quote(c.argument), c.expected) << c.name;
    // Whatever quote writes must split back into exactly one argument equal to the input.
    EXPECT_EQ(DerazCommandLine::split(DerazCommandLine::quote(c.argument)), Args{c.argument}) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineQuote,
    ::testing::Values(QuoteCase{"plain", "abc", "abc"},
                      QuoteCase{"valid utf-8 stays", "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
                      QuoteCase{"json is quoted", "{\"a\":1}", "\"{\\\"a\\\":1}\""},
                      QuoteCase{"empty", "", "\"\""}, QuoteCase{"blank", "a b", "\"a b\""},
                      QuoteCase{"backslash", "a\\b", "\"a\\\\b\""},
                      QuoteCase{"line breaks and tab", "a\nb\rc\td", "\"a\\nb\\rc\\td\""},
                      QuoteCase{"NUL and DEL", QByteArray("a\0\x7f", 3), "\"a\\x00\\x7f\""},
                      QuoteCase{"invalid utf-8", QByteArray("\xff\xc3"), "\"\\xff\\xc3\""},
                      QuoteCase{"overlong form", QByteArray("\xc0\x80"), "\"\\xc0\\x80\""},
                      QuoteCase{"encoded surrogate", QByteArray("\xed\xa0\x80"), "\"\\xed\\xa0\\x80\""},
                      // U+3000 (ideographic space) at the end would be trimmed away by a line reader.
                      QuoteCase{"trailing unicode space", "a\xe3\x80\x80", "\"a\xe3\x80\x80\""},
                      QuoteCase{"leading no-break space", "\xc2\xa0x", "\"\xc2\xa0x\""}));

// Any line said to split at every blank does, and a line with a quoted argument is never
// said to.
TEST(CommandLine, ALineSaidToSplitAtEveryBlankDoes)
{
    // A fixed seed makes every round, and any failing line, the same on each run.
    QRandomGenerator random = TestSupport::seededRandom(20261214);
    // The length 11 is given because the alphabet holds a NUL. It mixes blanks and tabs with
    // quotes, backslashes and an invalid byte.
    const QByteArray alphabet("ab \"\\\t\x00\xff{}:", 11);
    int plain = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray line;
        const int length = 1 + int(random.bounded(12));
        for (int k = 0; k < length; ++k)
            line.append(alphabet.at(random.bounded(int(alphabet.size()))));
        if (!DerazCommandLine::splitsAtEveryBlank(line))
            continue;
        ++plain;
        ASSERT_EQ(DerazCommandLine::split(line), line.split(' ')) << line.toHex().constData();
    }
    // At least 100 of the 3000 random lines must pass the filter, so that the check is not met by
    // skipping almost every line.
    EXPECT_GT(plain, 100);
    EXPECT_FALSE(DerazCommandLine::splitsAtEveryBlank("SET k \"a b\""));
}

TEST(CommandLine, JoinedLinesSplitBackForAnyBytes)
{
    QRandomGenerator random = TestSupport::seededRandom(20261215);
    // The length 17 is given for the embedded NUL. This alphabet adds line breaks, DEL and both
    // halves of a two-byte UTF-8 sequence.
    const QByteArray alphabet("ab \"\\\n\r\t\x00\x7f\x80\xc3\xa9\xff{}:", 17);
    for (int round = 0; round < 2000; ++round) {
        Args args;
        const int count = 1 + int(random.bounded(5));
        for (int i = 0; i < count; ++i) {
            QByteArray arg;
            // Lengths run from 0 to 7, so empty arguments are joined as well.
            const int length = int(random.bounded(8));
            for (int k = 0; k < length; ++k)
                arg.append(alphabet.at(random.bounded(int(alphabet.size()))));
            args.append(arg);
        }
        const QByteArray line = DerazCommandLine::joinLine(args);
        // Even an argument holding a newline must be written escaped, so a joined line stays one
        // line.
        ASSERT_FALSE(line.contains('\n'));
        ASSERT_EQ(DerazCommandLine::split(line), args) << line.toHex().constData();
    }
}

} // namespace
