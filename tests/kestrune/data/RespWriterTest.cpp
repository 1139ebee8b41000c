// The protocol's bytes of commands, written without a socket.

#include <kestrune/data/deraz/HiredisClient.h>

#include "support/SeededRandom.h"

#include <gtest/gtest.h>

#include <QtCore/QRandomGenerator>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// A line written as its blank-separated words gives the same bytes as its words written as
// arguments, whatever its length (the short lines' blank search works sixteen bytes at a
// time, the long ones' word by word), its blanks (empty words among them) and the bytes
// already in the buffer.
TEST(HiredisClientWriting, ABlankSeparatedLineIsWrittenAsItsWordsAre)
{
    const auto asArguments = [](const QByteArray &line) {
        const QByteArrayList words = line.split(' ');
        const std::vector<QByteArrayView> views(words.begin(), words.end());
        std::string bytes = "before";
        HiredisClient::appendCommandBytes(bytes, views);
        return bytes;
    };
    const auto asLine = [](const QByteArray &line) {
        std::string bytes = "before";
        // The line is copied to room of its own size: a read past its end shows under the
        // address sanitizer.
        const std::unique_ptr<char[]> exact(new char[size_t(line.size())]);
        std::memcpy(exact.get(), line.constData(), size_t(line.size()));
        HiredisClient::appendBlankSeparatedCommand(bytes, QByteArrayView(exact.get(), line.size()));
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
TEST(HiredisClientWriting, ACommandMadeOnceForAnyKeyIsWrittenAsItsArgumentsAre)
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
        const HiredisClient::KeyCommand command(c.name, c.after);
        for (const QByteArray &key : keys) {
            std::vector<QByteArrayView> words = {c.name, key};
            words.insert(words.end(), c.after.begin(), c.after.end());
            std::string expected = "before";
            HiredisClient::appendCommandBytes(expected, words);
            std::string written = "before";
            command.append(written, key);
            EXPECT_EQ(written, expected)
                << c.name.toByteArray().constData() << " for a key of " << key.size();
        }
    }
}
