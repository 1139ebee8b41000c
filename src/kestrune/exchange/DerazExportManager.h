#pragma once

#include <bastwick/platform/OperationQueue.h>

#include <QtCore/QString>

#include <chrono>
#include <memory>

class DerazExportOperation;

// The process-wide queue of key exports. Several exports may run at once, each writing
// its own file. Made on first use from any thread; lives for the whole process and is
// never destroyed: an export given up at quit may still be held up in a write when the
// process ends, and nothing may wait for it then.
class DerazExportManager
{
public:
    static DerazExportManager &sharedInstance();

    Bastwick::OperationQueue &operationQueue() { return m_queue; }
    // The user's Documents folder.
    QString exportFolder() const { return m_exportFolder; }
    void setExportFolder(const QString &folder) { m_exportFolder = folder; }

    void AddExportOperation(const std::shared_ptr<DerazExportOperation> &operation);
    // Cancels every export queued or running: a queued one does not start, a running
    // one stops before its next page and leaves no file.
    void cancel();
    // At quit, on the main thread: every export queued or running is given up. Running
    // exports get until grace has passed to stop at their next page and remove what they
    // wrote, each on its own thread. One that has not by then (held up in a write to a device
    // that stopped answering, or by a server that does not reply) is left to the end of the
    // process, and its partial file with it: nothing here touches an export's file, since on
    // such a device even removing the file waits for the write.
    void abandonAll(std::chrono::milliseconds grace);
    // Queued exports wait while paused; a running export goes on.
    void pause();
    void start();

private:
    DerazExportManager();
    ~DerazExportManager();

    Bastwick::OperationQueue m_queue;
    QString m_exportFolder;
};
