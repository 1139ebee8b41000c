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

// --- Removal ------------------------------------------------------------------------------

void DerazDatabase::removeKeyList(const DerazKeyList &keys, RemovalCompletion completion)
{
    auto removed = std::make_shared<qint64>(0);
    performWrite(
        [keys, removed](HiredisClient &client) {
            const CheckedBatch batch =
                runCheckedTransaction(client, keys.size(),
                                      [&keys](qsizetype i) {
                                          return DerazArgv{QByteArrayLiteral("DEL"), keys.at(i)};
                                      },
                                      {.operation = QStringLiteral("removeKeys")});
            *removed = batch.integerSum;
            return batch.outcome;
        },
        [removed, completion](const WriteOutcome &outcome) {
            if (completion)
                completion(*removed, outcome);
        });
}

void DerazDatabase::removeKeys(const QByteArrayList &keys, WriteCompletion completion)
{
    removeKeyList(DerazKeyList::fromList(keys), [completion](qint64, const WriteOutcome &outcome) {
        if (completion)
            completion(outcome);
    });
}

void DerazDatabase::removeAllKey(WriteCompletion completion)
{
    performWrite(
        [](HiredisClient &client) {
            const DerazReply reply = client.commandArgv({QByteArrayLiteral("flushdb")});
            XXXLog(QStringLiteral("removeAllKey status %1 ").arg(logReply(reply)));
            return WriteOutcome::ofReply(reply);
        },
        std::move(completion));
}

void DerazDatabase::removeAllQueryKey(WriteCompletion completion)
{
    removeAllQueryKeyCounted([completion](qint64, const WriteOutcome &outcome) {
        if (completion)
            completion(outcome);
    });
}

void DerazDatabase::removeAllQueryKeyCounted(RemovalCompletion completion)
{
    const std::optional<DerazKeyList> found = queryKeys();
    if (!found || found->isEmpty()) {
        if (completion)
            completion(0, WriteOutcome::nothingToSend());
        return;
    }
    auto self = std::static_pointer_cast<DerazDatabase>(shared_from_this());
    removeKeyList(*found, [self, completion](qint64 removed, const WriteOutcome &outcome) {
        // A removal that changed nothing (refused, no connection) leaves the result as it
        // was: its keys are all still there.
        if (outcome.mayHaveChanged()) {
            QMutexLocker lock(&self->m_queryLock);
            self->m_queryKeys.reset();
            self->m_queryPattern.clear();
        }
        if (completion)
            completion(removed, outcome);
    });
}

void DerazDatabase::removeKey(const QByteArray &key, WriteCompletion completion)
{
    performWrite(
        [key](HiredisClient &client) {
            const DerazReply reply = client.commandArgv({QByteArrayLiteral("DEL"), key});
            XXXLog(QStringLiteral("removeKey status %1 ").arg(logReply(reply)));
            // A number other than 1 (no such key) is refused with that number; a refusal
            // by the server (an error reply, a read-only replica) and no reply are told
            // as the reply rule tells them.
            if (reply.isInteger())
                return reply.integer() == 1 ? WriteOutcome::written()
                                            : WriteOutcome::refused(QString::number(reply.integer()));
            if (reply.isNoReply() || reply.isError())
                return WriteOutcome::ofReply(reply);
            return WriteOutcome::written();
        },
        std::move(completion));
}
