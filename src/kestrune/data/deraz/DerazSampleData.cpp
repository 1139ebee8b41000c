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

// The word each kind of command is sent with.
constexpr QByteArrayView kStringWord = "set";
constexpr QByteArrayView kHashWord = "hmset";
constexpr QByteArrayView kListWord = "rpush";
constexpr QByteArrayView kSetWord = "sadd";
constexpr QByteArrayView kZSetWord = "zadd";

DerazArgv randomStringCmd(const QStringList &words)
{
    const QByteArray key = randomKey(words);
    const QByteArray value = randomKey(words);
    return {kStringWord.toByteArray(), key, value};
}

// The command word, a random key, then ten steps that each append one random number per
// modulus, in the order given: the four builders below that fill a hash, a list, a set
// and a sorted set with numbers.
DerazArgv randomNumbersCmd(QByteArrayView word, const QStringList &words,
                           std::initializer_list<quint32> moduli)
{
    DerazArgv argv{word.toByteArray(), randomKey(words)};
    for (int i = 0; i < 10; ++i)
        for (const quint32 modulo : moduli)
            argv.append(randomNumber(modulo));
    return argv;
}

DerazArgv randomHashCmd(const QStringList &words)
{
    return randomNumbersCmd(kHashWord, words, {100, 100});
}

DerazArgv randomListCmd(const QStringList &words)
{
    return randomNumbersCmd(kListWord, words, {100});
}

DerazArgv randomSetCmd(const QStringList &words)
{
    return randomNumbersCmd(kSetWord, words, {100});
}

DerazArgv randomZSetCmd(const QStringList &words)
{
    return randomNumbersCmd(kZSetWord, words, {20, 200});
}

// The kinds of command, each by its builder and the word that builder sends: a string
// set, or a hash, list, set or sorted set of ten random fields, elements or members. A
// kind is an index of this table; its word is known without building a command.
struct CommandKind
{
    DerazArgv (*build)(const QStringList &words);
    QByteArrayView word;
};
constexpr CommandKind kKinds[] = {
    {randomStringCmd, kStringWord}, {randomHashCmd, kHashWord}, {randomListCmd, kListWord},
    {randomSetCmd, kSetWord},       {randomZSetCmd, kZSetWord},
};

// A kind of command drawn at random.
quint8 randomKind()
{
    return quint8(random32() % std::size(kKinds));
}

// One command of that kind.
DerazArgv randomCmd(quint8 kind, const QStringList &words)
{
    return kKinds[kind].build(words);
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
    return runCheckedTransaction(client, qsizetype(kinds.size()),
                                 [&](qsizetype i) { return randomCmd(kinds[size_t(i)], words); },
                                 {.check = DerazReplyCheck::Plain,
                                  .operation = QStringLiteral("magicData count %1").arg(count),
                                  .commandName = [&](qsizetype i) { return kKinds[kinds[size_t(i)]].word; }})
        .outcome;
}
