#include "kestrune/data/deraz/DerazDatabase.h"

#include "kestrune/data/deraz/CommandFileImport.h"
#include "kestrune/data/deraz/DerazConnection.h"
#include "kestrune/data/deraz/DerazDatabase_p.h"
#include "kestrune/data/deraz/DerazExport.h"
#include "kestrune/data/deraz/DerazHash.h"
#include "kestrune/data/deraz/DerazImport.h"
#include "kestrune/data/deraz/DerazKeyUpdate.h"
#include "kestrune/data/deraz/DerazKeyWrites.h"
#include "kestrune/data/deraz/DerazList.h"
#include "kestrune/data/deraz/DerazResultSet.h"
#include "kestrune/data/deraz/DerazSet.h"
#include "kestrune/data/deraz/DerazSortedSet.h"
#include "kestrune/data/deraz/DerazString.h"
#include "kestrune/data/deraz/DerazTransactions.h"
#include "kestrune/data/deraz/HiredisClient.h"
#include "kestrune/data/deraz/WriteOutcome.h"
#include "kestrune/data/records/DataResources.h"
#include "kestrune/data/records/DerazCommandLine.h"
#include "kestrune/data/records/DerazType.h"
#include "kestrune/data/records/PageBytes.h"

#include <bastwick/ByteText.h>
#include <bastwick/platform/DispatchQueue.h>
#include <bastwick/platform/Log.h>
#include <bastwick/platform/Text.h>

#include <QtCore/QMutexLocker>
#include <QtCore/QRandomGenerator>

#include <algorithm>
#include <array>
#include <span>
#include <vector>

using namespace Kestrune;

namespace {

quint32 random32()
{
    return QRandomGenerator::global()->generate();
}

QByteArray randomNumber(quint32 modulo)
{
    return QByteArray::number(random32() % modulo);
}

} // namespace

// --- Sample data --------------------------------------------------------------------------

QByteArray DerazDatabase::randomKey(const QStringList &words)
{
    return words.at(qsizetype(random32() % quint32(words.size()))).toUtf8();
}

DerazArgv DerazDatabase::randomStringCmd(const QStringList &words)
{
    const QByteArray key = randomKey(words);
    const QByteArray value = randomKey(words);
    return {QByteArrayLiteral("set"), key, value};
}

namespace {

// The command word, a random key, then ten steps that each append one random number per
// modulus, in the order given.
DerazArgv randomNumbersCmd(const QByteArray &word, const QStringList &words,
                           std::initializer_list<quint32> moduli)
{
    DerazArgv argv{word, DerazDatabase::randomKey(words)};
    for (int i = 0; i < 10; ++i)
        for (const quint32 modulo : moduli)
            argv.append(randomNumber(modulo));
    return argv;
}

} // namespace

DerazArgv DerazDatabase::randomHashCmd(const QStringList &words)
{
    return randomNumbersCmd(QByteArrayLiteral("hmset"), words, {100, 100});
}

DerazArgv DerazDatabase::randomListCmd(const QStringList &words)
{
    return randomNumbersCmd(QByteArrayLiteral("rpush"), words, {100});
}

DerazArgv DerazDatabase::randomSetCmd(const QStringList &words)
{
    return randomNumbersCmd(QByteArrayLiteral("sadd"), words, {100});
}

DerazArgv DerazDatabase::randomZSetCmd(const QStringList &words)
{
    return randomNumbersCmd(QByteArrayLiteral("zadd"), words, {20, 200});
}

DerazArgv DerazDatabase::randomCmd(const QStringList &words)
{
    switch (random32() % 5) {
    case 0:
        return randomStringCmd(words);
    case 1:
        return randomHashCmd(words);
    case 2:
        return randomListCmd(words);
    case 3:
        return randomSetCmd(words);
    default:
        return randomZSetCmd(words);
    }
}

void DerazDatabase::magicData(qint64 count, WriteCompletion completion)
{
    performWrite(
        [count](HiredisClient &client) {
            // The word list is read on the connection's queue, with the run it serves.
            const QStringList words = Kestrune::magicDataWords();
            if (words.isEmpty()) {
                const QString empty =
                    QStringLiteral("The sample-data word list is empty: nothing was written.");
                XXXLogWarning(empty);
                return WriteOutcome::refused(empty);
            }
            // Keys that clash with an existing key's type fail inside the transaction
            // unseen; only the transaction itself is judged.
            return runCheckedTransaction(client, qMax<qint64>(count, 0),
                                         [&words](qsizetype) { return randomCmd(words); },
                                         {.check = DerazReplyCheck::Plain,
                                          .operation = QStringLiteral("magicData count %1").arg(count)})
                .outcome;
        },
        std::move(completion));
}
