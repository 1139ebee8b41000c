/*
 * Carries one request of the client from its transfer to its callbacks. The client hands over the
 * transfer. The network thread then calls finish(), which records the status, the body and either
 * the first error that applies or the parsed JSON, under a recursive lock. complete() then posts
 * the callbacks. A failure goes straight to its queue; a success passes through the shared
 * httpQueue to its own queue, where responseObject() applies the transform block. Subclasses
 * change reading and results through readBody() and resultOf().
 */
#include <corbelan/network/HTTPRequestOperation.h>

#include <corbelan/network/HTTPTransport_p.h>
#include <corbelan/network/JSONText.h>

#include <bastwick/platform/DispatchQueue.h>
#include <bastwick/platform/Log.h>
#include <bastwick/platform/QueuedBlock.h>
#include <bastwick/platform/SerialQueue.h>
#include <bastwick/platform/Text.h>

#include <QtCore/QThreadPool>

const QString kHTTPErrorDomain = QStringLiteral("com.request.model.http");

namespace {

// A concurrent queue over the dispatch pool, known by its label. Its blocks, queued or
// run for a caller that waits, start under the queues' one contract (runQueuedBlock),
// which names the queue by its label when a block stops the program.
class ConcurrentQueue final : public Bastwick::DispatchQueue
{
public:
    // label: a text kept for the life of the process.
    explicit ConcurrentQueue(const char *label)
        : m_label(label)
    {
    }
    QString label() const override { return QString::fromLatin1(m_label); }
    // Each block starts on the dispatch pool and runs through runQueuedBlock under this queue's
    // label. The captured this needs the queue to outlive its blocks, which httpQueue() provides.
    void async(Bastwick::Block block) override
    {
        Bastwick::dispatchPool()->start(
            [this, block = std::move(block)] { Bastwick::runQueuedBlock(this, m_label, block); });
    }
    // Runs the block at once on the calling thread, under the same contract, without the pool.
    void sync(const Bastwick::Block &block) override { Bastwick::runQueuedBlock(this, m_label, block); }
    bool isCurrent() const override { return Bastwick::SerialQueue::isOnCurrentStack(this); }

private:
    const char *const m_label;
};

// Keeps only the media type: "Application/JSON; charset=utf-8" gives "application/json", and an
// empty type gives "application/octet-stream".
QByteArray mediaType(const QByteArray &contentType)
{
    const QByteArray type = contentType.split(';').first().trimmed().toLower();
    return type.isEmpty() ? QByteArrayLiteral("application/octet-stream") : type;
}

} // namespace

HTTPRequestOperation::HTTPRequestOperation(HTTPURLRequest request, HTTPQuery::TransformBlock transformBlock)
    : m_request(std::move(request))
    , m_transformBlock(std::move(transformBlock))
{
}

HTTPRequestOperation::~HTTPRequestOperation() = default;

Bastwick::DispatchQueue *HTTPRequestOperation::httpQueue()
{
    // Kept for the life of the process, as its pool is: a worker may still run one of its
    // blocks while the process exits and its statics are destroyed.
    static auto *const queue = new ConcurrentQueue("com.request.model.httpQueue");
    return queue;
}

QStringList HTTPRequestOperation::acceptableContentTypes()
{
    return {QStringLiteral("application/json"), QStringLiteral("text/json"),
            QStringLiteral("text/javascript"),  QStringLiteral("text/plain"),
            QStringLiteral("text/html"),        QStringLiteral("application/octet-stream")};
}

// complete() runs only from finish(), so blocks set after the operation has finished are never
// called.
void HTTPRequestOperation::setCompletionBlockWithSuccess(Success success, Failure failure)
{
    QMutexLocker lock(&m_lock);
    m_success = std::move(success);
    m_failure = std::move(failure);
    m_hasCompletion = true;
}

// Only the pointer is kept, so the queue must still exist when a callback is posted to it.
void HTTPRequestOperation::setSuccessCallbackQueue(Bastwick::DispatchQueue *queue)
{
    QMutexLocker lock(&m_lock);
    m_successQueue = queue;
}

void HTTPRequestOperation::setFailureCallbackQueue(Bastwick::DispatchQueue *queue)
{
    QMutexLocker lock(&m_lock);
    m_failureQueue = queue;
}

HTTPQuery::TransformBlock HTTPRequestOperation::transformBlock() const
{
    QMutexLocker lock(&m_lock);
    return m_transformBlock;
}

void HTTPRequestOperation::setTransformBlock(HTTPQuery::TransformBlock block)
{
    QMutexLocker lock(&m_lock);
    m_transformBlock = std::move(block);
}

void HTTPRequestOperation::setResponseObject(const QVariant &object)
{
    QMutexLocker lock(&m_lock);
    m_responseObject = object;
}

// Computed lazily once JSON exists, and later calls return the stored value. A transform that
// yields an invalid value leaves the slot empty, so it runs again on the next call. A valid value
// set through setResponseObject skips the transform.
QVariant HTTPRequestOperation::responseObject()
{
    QMutexLocker lock(&m_lock);
    if (!m_responseObject.isValid() && m_responseJSON.isValid())
        m_responseObject = resultOf(m_responseJSON);
    return m_responseObject;
}

// Called with the lock held. The mutex is recursive, so a transform that reads the operation's
// getters on this thread does not deadlock.
QVariant HTTPRequestOperation::resultOf(const QVariant &parsed)
{
    return m_transformBlock ? m_transformBlock(parsed) : parsed;
}

bool HTTPRequestOperation::isFinished() const
{
    QMutexLocker lock(&m_lock);
    return m_finished;
}

std::optional<Bastwick::Error> HTTPRequestOperation::error() const
{
    QMutexLocker lock(&m_lock);
    return m_error;
}

QVariant HTTPRequestOperation::responseJSON() const
{
    QMutexLocker lock(&m_lock);
    return m_responseJSON;
}

QByteArray HTTPRequestOperation::responseData() const
{
    QMutexLocker lock(&m_lock);
    return m_responseData;
}

int HTTPRequestOperation::statusCode() const
{
    QMutexLocker lock(&m_lock);
    // While the request runs, this is the live status the transfer holds, 0 until the final
    // headers arrive. After finish() it is the stored status, since the transfer is dropped there.
    return !m_finished && m_transfer ? m_transfer->status() : m_status;
}

void HTTPRequestOperation::setTransfer(std::shared_ptr<Corbelan::HTTPTransfer> transfer)
{
    QMutexLocker lock(&m_lock);
    // cancel() may come before the client hands over the transfer; aborting here still ends that
    // request.
    if (m_cancelled)
        transfer->abort();
    m_transfer = std::move(transfer);
}

void HTTPRequestOperation::cancel()
{
    QMutexLocker lock(&m_lock);
    m_cancelled = true;
    // After finish() the transfer has been dropped, so a late cancel only sets the flag.
    if (m_transfer && !m_finished)
        m_transfer->abort();
}

bool HTTPRequestOperation::readBody(const Corbelan::HTTPReplyResult &reply, QVariant *parsed,
                                    Bastwick::Error *error)
{
    if (reply.body.isEmpty())
        return true; // no JSON, and nothing wrong
    // Only a non-empty body is checked, so a 204 with no content succeeds with no JSON. The media
    // type must match the list exactly: "text/xml" fails with kHTTPErrorUnacceptableContentType.
    const QByteArray type = mediaType(reply.contentType);
    if (!acceptableContentTypes().contains(QString::fromLatin1(type))) {
        *error = Bastwick::Error(kHTTPErrorDomain, kHTTPErrorUnacceptableContentType,
                                 Bastwick::format("Expected content type %@, got %@",
                                                  acceptableContentTypes().join(QStringLiteral(", ")),
                                                  QString::fromLatin1(type)));
        return false;
    }
    *parsed = Corbelan::objectFromJSONData(reply.body);
    if (!parsed->isValid()) {
        *error = Bastwick::Error(kHTTPErrorDomain, kHTTPErrorCannotParseResponse,
                                 QStringLiteral("The reply is not JSON"));
        return false;
    }
    return true;
}

void HTTPRequestOperation::finish(const Corbelan::HTTPReplyResult &reply)
{
    {
        QMutexLocker lock(&m_lock);
        m_status = reply.status;
        m_responseData = reply.body;
        // The first cause that applies wins: the request's own error, then the size bound, the
        // time-out, a failed transfer, a status outside 2xx, and last the body. A complete 404
        // thus fails with code 404 while its body stays in responseData().
        if (m_request.error) {
            m_error = m_request.error;
        } else if (reply.tooLarge) {
            m_error = Bastwick::Error(kHTTPErrorDomain, kHTTPErrorReplyTooLarge, reply.errorText);
        } else if (reply.timedOut) {
            m_error = Bastwick::Error(kHTTPErrorDomain, QNetworkReply::TimeoutError,
                                      QStringLiteral("The request timed out"));
        } else if (!reply.complete) {
            // The transfer failed, perhaps after its status arrived: a cut or malformed
            // body, a cancel, the client gone. Whatever came before is no reply.
            m_error = Bastwick::Error(kHTTPErrorDomain, reply.error, reply.errorText);
        } else if (reply.status < 200 || reply.status > 299) {
            m_error =
                Bastwick::Error(kHTTPErrorDomain, reply.status,
                                Bastwick::format("Expected status code in (200-299), got %d", reply.status));
        } else {
            QVariant parsed;
            Bastwick::Error error;
            if (readBody(reply, &parsed, &error))
                m_responseJSON = parsed;
            else
                m_error = error;
        }
        m_finished = true;
        // Dropping the transfer makes statusCode() read m_status and keeps a later cancel() from
        // aborting anything.
        m_transfer.reset();
        if (m_error)
            XXXLog(Bastwick::format("%@ %@ failed: %@", QString::fromLatin1(m_request.method),
                                    m_request.request.url().toDisplayString(), m_error->toString()));
    }
    complete();
}

void HTTPRequestOperation::complete()
{
    QMutexLocker lock(&m_lock);
    if (!m_hasCompletion)
        return;
    // Requires the operation to be owned by a shared_ptr; the captured pointer keeps it alive
    // until the posted callbacks have run.
    auto self = shared_from_this();
    auto deliverFailure = [self] {
        QMutexLocker inner(&self->m_lock);
        if (!self->m_failure)
            return;
        Bastwick::DispatchQueue *queue = self->m_failureQueue ? self->m_failureQueue : Bastwick::mainQueue();
        // The failure block and a copy of the error are taken when the callback is posted.
        queue->async([self, failure = self->m_failure, error = *self->m_error] { failure(self, error); });
    };
    if (m_error) {
        lock.unlock();
        deliverFailure();
        return;
    }
    lock.unlock();
    // A success first passes through httpQueue, which rereads the error under the lock before
    // choosing the callback.
    httpQueue()->async([self, deliverFailure] {
        QMutexLocker inner(&self->m_lock);
        if (self->m_error) {
            inner.unlock();
            deliverFailure();
            return;
        }
        if (!self->m_success)
            return;
        Bastwick::DispatchQueue *queue = self->m_successQueue ? self->m_successQueue : Bastwick::mainQueue();
        // The result is computed on the success queue, so the transform block runs there, on the
        // main queue unless another queue is set.
        queue->async([self, success = self->m_success] { success(self, self->responseObject()); });
    });
}
