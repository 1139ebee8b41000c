/*
 * Holds the process-wide queue of export operations and the folder exports go to by default, first
 * set to the user's Documents folder. Callers add operations, pause or resume the queue, cancel
 * it, or at quit give up every export under one deadline.
 */
#include <kestrune/exchange/DerazExportManager.h>

#include <kestrune/exchange/DerazExportOperation.h>

#include <bastwick/platform/Log.h>

#include <QtCore/QStandardPaths>

DerazExportManager &DerazExportManager::sharedInstance()
{
    // Never destroyed: the queue's destructor would wait for the exports still running.
    static auto *const manager = new DerazExportManager;
    return *manager;
}

DerazExportManager::DerazExportManager()
    : m_exportFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
{
    m_queue.setName(QStringLiteral("DerazExportManager"));
}

DerazExportManager::~DerazExportManager() = default;

void DerazExportManager::AddExportOperation(const std::shared_ptr<DerazExportOperation> &operation)
{
    // A null operation is ignored rather than queued.
    if (operation)
        m_queue.addOperation(operation);
}

void DerazExportManager::cancel()
{
    m_queue.cancelAllOperations();
}

void DerazExportManager::abandonAll(std::chrono::milliseconds grace)
{
    // The list is taken before cancelling, so every export queued or running at that moment is
    // waited on. A queued one that never started returns at once, since its watch was never marked
    // at work.
    const QList<std::shared_ptr<Bastwick::Operation>> operations = m_queue.operations();
    m_queue.cancelAllOperations();
    // One deadline for all exports: with a grace of 500 ms and three stuck exports, the quit waits
    // about 500 ms in total, not 1500.
    const auto deadline = std::chrono::steady_clock::now() + grace;
    for (const auto &operation : operations)
        if (auto running = std::dynamic_pointer_cast<DerazExportOperation>(operation))
            if (!running->waitUntilDone(deadline))
                XXXLogWarning(
                    QStringLiteral(
                        "the export to %1 was still held up at quit: left to the end of the process")
                        .arg(running->filePath()));
}

void DerazExportManager::pause()
{
    m_queue.setSuspended(true);
}

void DerazExportManager::start()
{
    m_queue.setSuspended(false);
}
