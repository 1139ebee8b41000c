#include "kestrune/data/deraz/DerazSampleData.h"

#include "kestrune/data/deraz/DerazTransactions.h"
#include "kestrune/data/deraz/HiredisClient.h"
#include "kestrune/data/deraz/RespWriter.h"
#include "kestrune/data/records/DataResources.h"

#include <bastwick/platform/Log.h>

#include <QtCore/QRandomGenerator>
#include <QtCore/QStringList>

#include <initializer_list>
#include <iterator>
#include <vector>

using namespace Kestrune;

namespace {

// The commands below are built over a word list, which must not be empty.

quint32 random32()
{
    return QRandomGenerator::global()->generate();
}

QByteArray randomNumber(quint32 modulo)
{
    return QByteArray::number(random32() % modulo);
}

QByteArray randomKey(const QStringList &words)
{
    return words.at(qsizetype(random32() % quint32(words.size()))).toUtf8();
}

// The five kinds of command, by the name each is sent with: a string set, or a hash,
// list, set or sorted set of ten random fields, elements or members.
constexpr QByteArrayView kCommandNames[] = {"set", "hmset", "rpush", "sadd", "zadd"};

// A kind of command drawn at random: an index of kCommandNames.
quint8 randomKind()
{
    return quint8(random32() % std::size(kCommandNames));
}

DerazArgv randomStringCmd(const QByteArray &word, const QStringList &words)
{
    const QByteArray key = randomKey(words);
    const QByteArray value = randomKey(words);
    return {word, key, value};
}

// The command word, a random key, then ten steps that each append one random number per
// modulus, in the order given: the commands that fill a hash, a list, a set and a sorted
// set with numbers.
DerazArgv randomNumbersCmd(const QByteArray &word, const QStringList &words,
                           std::initializer_list<quint32> moduli)
{
    DerazArgv argv{word, randomKey(words)};
    for (int i = 0; i < 10; ++i)
        for (const quint32 modulo : moduli)
            argv.append(randomNumber(modulo));
    return argv;
}

// One command of that kind.
DerazArgv randomCmd(quint8 kind, const QStringList &words)
{
    const QByteArray word = kCommandNames[kind].toByteArray();
    switch (kind) {
    case 0:
        return randomStringCmd(word, words);
    case 1:
        return randomNumbersCmd(word, words, {100, 100});
    case 2:
    case 3:
        return randomNumbersCmd(word, words, {100});
    default:
        return randomNumbersCmd(word, words, {20, 200});
    }
}

} // namespace

WriteOutcome DerazSampleData::write(HiredisClient &client, qint64 count)
{
    // The word list is read on the connection's queue, with the run it serves.
    const QStringList words = Kestrune::magicDataWords();
    if (words.isEmpty()) {
        const QString empty = QStringLiteral("The sample-data word list is empty: nothing was written.");
        XXXLogWarning(empty);
        return WriteOutcome::refused(empty);
    }
    // Each command's kind is drawn first, so that its result is judged by what that command
    // answers. Keys that clash with an existing key's type fail inside the transaction
    // unseen; any other result that is no answer of its command leaves the outcome unknown.
    std::vector<quint8> kinds(size_t(qMax<qint64>(count, 0)));
    for (quint8 &kind : kinds)
        kind = randomKind();
    return runCheckedTransaction(
               client, qsizetype(kinds.size()),
               [&](qsizetype i) { return randomCmd(kinds[size_t(i)], words); },
               {.check = DerazReplyCheck::Plain,
                .operation = QStringLiteral("magicData count %1").arg(count),
                .commandName = [&kinds](qsizetype i) { return kCommandNames[kinds[size_t(i)]]; }})
        .outcome;
}
