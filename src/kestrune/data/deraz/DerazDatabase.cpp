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

DerazDatabase::DerazDatabase(std::shared_ptr<DerazConnection> connection, const QString &name,
                             DerazKeyList keys)
    : DBDatabase(std::move(connection), name)
    , m_keys(std::move(keys))
{
    QString digits = name;
    digits.remove(QStringLiteral("DB"));
    m_number = digits.toLongLong();
}

DerazDatabase::~DerazDatabase() = default;

std::shared_ptr<DerazConnection> DerazDatabase::derazConnection() const
{
    return std::dynamic_pointer_cast<DerazConnection>(connection());
}

std::optional<DerazKeyList> DerazDatabase::queryKeys() const
{
    QMutexLocker lock(&m_queryLock);
    return m_queryKeys;
}

DerazArgv DerazDatabase::queryPattern() const
{
    QMutexLocker lock(&m_queryLock);
    return m_queryKeys ? m_queryPattern : DerazArgv();
}

qsizetype DerazDatabase::numberOfQueryKeys() const
{
    QMutexLocker lock(&m_queryLock);
    return m_queryKeys ? m_queryKeys->size() : 0;
}

// Made on first read and kept in the base's fields, so setDbImport/setDbExport replace them.
std::shared_ptr<DBImport> DerazDatabase::dbImport()
{
    QMutexLocker lock(&m_kitLock);
    std::shared_ptr<DBImport> kit = DBDatabase::dbImport();
    if (!kit) {
        kit = std::make_shared<DerazImport>(shared_from_this());
        setDbImport(kit);
    }
    return kit;
}

std::shared_ptr<DBExport> DerazDatabase::dbExport()
{
    QMutexLocker lock(&m_kitLock);
    std::shared_ptr<DBExport> kit = DBDatabase::dbExport();
    if (!kit) {
        kit = std::make_shared<DerazExport>(shared_from_this());
        setDbExport(kit);
    }
    return kit;
}

// --- Frame ------------------------------------------------------------------------------

void DerazDatabase::onSelected(
    std::function<void(HiredisClient *client, const std::optional<Bastwick::Error> &failed)> block,
    const std::function<void(const Bastwick::Error &noConnection)> &unqueued)
{
    auto self = std::static_pointer_cast<DerazDatabase>(shared_from_this());
    auto connection = derazConnection();
    if (!connection) {
        unqueued(noConnectionError());
        return;
    }
    connection->queue()->async([self, connection, block = std::move(block)] {
        HiredisClient *client = connection->deraz();
        if (!client) {
            block(nullptr, connectFailedError());
            return;
        }
        if (const std::optional<Bastwick::Error> failed = ensureSelected(*client, self->m_number)) {
            block(nullptr, failed);
            return;
        }
        block(client, std::nullopt);
    });
}

void DerazDatabase::perform(Work work, ErrorCompletion completion)
{
    onSelected(
        [work = std::move(work), completion](HiredisClient *client,
                                             const std::optional<Bastwick::Error> &failed) {
            postCompletion(completion, client ? work(*client) : failed);
        },
        [completion](const Bastwick::Error &error) { postCompletion(completion, error); });
}

void DerazDatabase::performWrite(WriteWork work, WriteCompletion completion)
{
    onSelected(
        [work = std::move(work), completion](HiredisClient *client,
                                             const std::optional<Bastwick::Error> &failed) {
            postWriteCompletion(completion, client ? work(*client) : WriteOutcome::refused(*failed));
        },
        [completion](const Bastwick::Error &error) {
            postWriteCompletion(completion, WriteOutcome::refused(error));
        });
}

void DerazDatabase::afterQueuedWork(const Bastwick::Error &refusal, std::function<void()> post)
{
    XXXLogWarning(Bastwick::logText(refusal.description));
    auto connection = derazConnection();
    if (!connection) {
        post();
        return;
    }
    connection->queue()->async(std::move(post));
}

void DerazDatabase::fail(const Bastwick::Error &error, ErrorCompletion completion)
{
    afterQueuedWork(error,
                    [completion = std::move(completion), error] { postCompletion(completion, error); });
}

void DerazDatabase::fail(const Bastwick::Error &error, WriteCompletion completion)
{
    afterQueuedWork(error, [completion = std::move(completion), error] {
        postWriteCompletion(completion, WriteOutcome::refused(error));
    });
}

void DerazDatabase::runOnQueueAndWait(const std::function<void()> &block)
{
    auto connection = derazConnection();
    if (!connection)
        return;
    const auto queue = connection->queue();
    if (Bastwick::SerialQueue::isOnCurrentStack(queue.get()))
        block();
    else
        queue->sync(block);
}
