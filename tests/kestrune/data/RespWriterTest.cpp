// The protocol's bytes of commands, written without a socket.

#include <kestrune/data/deraz/RespWriter.h>

#include "support/SeededRandom.h"

#include <gtest/gtest.h>

#include <QtCore/QRandomGenerator>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Every argument vector is written as its exact bytes, whatever its arguments hold (none,
// empty ones, NUL, 0xFF, CR LF, lengths and counts of several digits), after the bytes
// already there and the same from views as from the vector.
TEST(RespWriter, AnArgumentVectorIsWrittenAsItsExactBytes)
{
    using namespace Qt::StringLiterals;
    const auto bytes = [](const char *text, size_t size) { return QByteArray(text, qsizetype(size)); };
    const QByteArray long10(10, 'x');
    const QByteArray long99(99, 'y');
    const QByteArray long100000(100000, 'z');
    struct Case
    {
        const char *name;
        DerazArgv argv;
        QByteArray expected;
    };
    const Case cases[] = {
        {"no argument", {}, "*0\r\n"_ba},
        {"one word", {"PING"}, "*1\r\n$4\r\nPING\r\n"_ba},
        {"an empty argument", {""}, "*1\r\n$0\r\n\r\n"_ba},
        {"an empty value", {"SET", "k", ""}, "*3\r\n$3\r\nSET\r\n$1\r\nk\r\n$0\r\n\r\n"_ba},
        {"NUL within", {"GET", bytes("a\0b", 3)}, bytes("*2\r\n$3\r\nGET\r\n$3\r\na\0b\r\n", 22)},
        {"0xFF and other bytes that are no UTF-8", {"\xff\xfe\x80"}, "*1\r\n$3\r\n\xff\xfe\x80\r\n"_ba},
        {"CR LF within and alone",
         {"a\r\nb", "\r\n", "\n"},
         "*3\r\n$4\r\na\r\nb\r\n$2\r\n\r\n\r\n$1\r\n\n\r\n"_ba},
        {"a length of two digits", {long10}, "*1\r\n$10\r\n"_ba + long10 + "\r\n"_ba},
        {"a length of two digits, the largest", {long99}, "*1\r\n$99\r\n"_ba + long99 + "\r\n"_ba},
        {"a long argument",
         {"SET", "k", long100000},
         "*3\r\n$3\r\nSET\r\n$1\r\nk\r\n$100000\r\n"_ba + long100000 + "\r\n"_ba},
        {"a count of two digits",
         {"HSET", "h", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
         "*12\r\n$4\r\nHSET\r\n$1\r\nh\r\n$1\r\n1\r\n$1\r\n2\r\n$1\r\n3\r\n$1\r\n4\r\n$1\r\n5\r\n$1\r\n6\r\n"
         "$1\r\n7\r\n$1\r\n8\r\n$1\r\n9\r\n$2\r\n10\r\n"_ba},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string expected = "before" + c.expected.toStdString();
        std::string fromVector = "before";
        RespWriter::appendCommand(fromVector, c.argv);
        EXPECT_EQ(fromVector, expected);
        const std::vector<QByteArrayView> views(c.argv.cbegin(), c.argv.cend());
        std::string fromViews = "before";
        RespWriter::appendCommand(fromViews, views);
        EXPECT_EQ(fromViews, expected);
    }
}

// A line written as its blank-separated words gives the same bytes as its words written as
// arguments, whatever its length (the short lines' blank search works sixteen bytes at a
// time, the long ones' word by word), its blanks (empty words among them) and the bytes
// already in the buffer.
TEST(RespWriter, ABlankSeparatedLineIsWrittenAsItsWordsAre)
{
    const auto asArguments = [](const QByteArray &line) {
        const QByteArrayList words = line.split(' ');
        const std::vector<QByteArrayView> views(words.begin(), words.end());
        std::string bytes = "before";
        RespWriter::appendCommand(bytes, views);
        return bytes;
    };
    const auto asLine = [](const QByteArray &line) {
        std::string bytes = "before";
        // The line is copied to room of its own size: a read past its end shows under the
        // address sanitizer.
        const std::unique_ptr<char[]> exact(new char[size_t(line.size())]);
        std::memcpy(exact.get(), line.constData(), size_t(line.size()));
        RespWriter::appendBlankSeparatedCommand(bytes, QByteArrayView(exact.get(), line.size()));
        return bytes;
    };
    QByteArrayList lines = {"PING",
                            "SET k v",
                            " SET k",
                            "SET k ",
                            "SET  k",
                            " ",
                            "   ",
                            "RPUSH key:0000000000211672 a",
                            "SET " + QByteArray(10, 'k') + " " + QByteArray(100, 'v'),
                            "SET k " + QByteArray(1000, 'v'),
                            QByteArray(64, ' '),
                            QByteArray(65, ' '),
                            "HSET h" + QByteArray(" f v").repeated(100)};
    for (const qsizetype size : {15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65}) {
        lines.append(QByteArray(size, 'x'));
        lines.append(" " + QByteArray(size - 2, 'x') + " ");
        lines.append(QByteArray(size - 1, 'x') + " ");
    }
    QRandomGenerator random = TestSupport::seededRandom(20261213);
    const QByteArray alphabet("ab \x00\xff", 5);
    for (int round = 0; round < 3000; ++round) {
        QByteArray line;
        const int size = 1 + int(random.bounded(140));
        for (int i = 0; i < size; ++i)
            line.append(alphabet.at(random.bounded(int(alphabet.size()))));
        lines.append(line);
    }
    for (const QByteArray &line : lines)
        ASSERT_EQ(asLine(line), asArguments(line)) << line.toHex().constData();
}

// A command made once for any key gives, for each key, the bytes of the whole command
// written as arguments.
TEST(RespWriter, ACommandMadeOnceForAnyKeyIsWrittenAsItsArgumentsAre)
{
    struct Case
    {
        QByteArrayView name;
        std::vector<QByteArrayView> after;
    };
    const Case cases[] = {{"TYPE", {}}, {"LRANGE", {"0", "-1"}}, {"ZREVRANGE", {"0", "-1", "WITHSCORES"}}};
    const QByteArrayList keys = {"",
                                 "k",
                                 QByteArray(9, 'k'),
                                 QByteArray(10, 'k'),
                                 QByteArray(100, 'k'),
                                 QByteArray("a b\r\n\0\xff", 7),
                                 QByteArray(70000, 'k')};
    for (const Case &c : cases) {
        const RespWriter::KeyCommand command(c.name, c.after);
        for (const QByteArray &key : keys) {
            std::vector<QByteArrayView> words = {c.name, key};
            words.insert(words.end(), c.after.begin(), c.after.end());
            std::string expected = "before";
            RespWriter::appendCommand(expected, words);
            std::string written = "before";
            command.append(written, key);
            EXPECT_EQ(written, expected)
                << c.name.toByteArray().constData() << " for a key of " << key.size();
        }
    }
}
