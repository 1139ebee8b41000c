/*
 * Builds one request of the wrappers, sends it through the shared HTTP transport, and turns the
 * transport's result into stored response state and a single callback. startAsynchronous checks
 * the URL, works out a time-out in milliseconds and sends; the transport then calls finish on its
 * own thread. finish stores the status, body and any error under the mutex and picks the
 * completion or failed block by errorCodeOf. It runs that block outside the lock and afterwards
 * drops both blocks. The getters read the same state under that mutex, and cancel aborts the
 * transfer that is held while the request runs.
 */
#include <corbelan/network/RWHTTPRequest.h>

#include <corbelan/network/HTTPTransport_p.h>
#include <corbelan/network/JSONText.h>

#include <bastwick/platform/Log.h>

const QString RWHTTPRequest::kErrorDomain = QStringLiteral("com.request.model.wrapper");

std::shared_ptr<RWHTTPRequest> RWHTTPRequest::requestWithURL(const QUrl &url)
{
    // make_shared is needed because startAsynchronous calls shared_from_this, which works only on
    // a request owned by a shared_ptr.
    return std::make_shared<RWHTTPRequest>(url);
}

RWHTTPRequest::RWHTTPRequest(const QUrl &url)
    : m_url(url)
{
}

RWHTTPRequest::~RWHTTPRequest() = default;

void RWHTTPRequest::setShouldAttemptPersistentConnection(bool persistent)
{
    // Read by outgoing when the request is sent, so a change only affects a start that comes
    // later.
    m_persistent = persistent;
}

void RWHTTPRequest::setTimeOutSeconds(double seconds)
{
    m_timeoutSeconds = seconds;
}

void RWHTTPRequest::setCompletionBlock(Block block)
{
    // Locked because finish reads the blocks on the network thread.
    QMutexLocker lock(&m_mutex);
    m_completion = std::move(block);
}

void RWHTTPRequest::setFailedBlock(Block block)
{
    QMutexLocker lock(&m_mutex);
    m_failed = std::move(block);
}

void RWHTTPRequest::setSslConfiguration(const QSslConfiguration &configuration)
{
    // This changes the transport that every wrapper request shares, not this request alone.
    Corbelan::HTTPTransport::shared().setSslConfiguration(configuration);
}

void RWHTTPRequest::setMaximumReplySize(qint64 bytes)
{
    Corbelan::HTTPTransport::shared().setMaximumReplySize(bytes);
}

HTTPURLRequest RWHTTPRequest::outgoing() const
{
    HTTPURLRequest out;
    // The base request always sends GET with no body; subclasses override outgoing to send
    // anything else.
    out.method = "GET";
    out.request.setUrl(m_url);
    if (!m_persistent)
        out.request.setRawHeader("Connection", "close");
    return out;
}

void RWHTTPRequest::startAsynchronous()
{
    const QString scheme = m_url.scheme().toLower();
    if (!m_url.isValid() || m_url.isRelative() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        Corbelan::HTTPReplyResult refused;
        refused.error = QNetworkReply::ProtocolUnknownError;
        refused.errorText = QStringLiteral("Unable to create request (bad url?)");
        // The captured pointer keeps the request alive until the posted call has run.
        auto self = shared_from_this();
        // Reported from the network thread, as every other outcome is.
        Corbelan::HTTPTransport::shared().post([self, refused] { self->finish(refused); });
        return;
    }
    auto self = shared_from_this();
    // A positive time-out sets a timer of at least a millisecond; 0 or less sets none.
    const int timeoutMs = m_timeoutSeconds > 0 ? int(qBound(1.0, m_timeoutSeconds * 1000, 2147483647.0)) : 0;
    auto transfer = Corbelan::HTTPTransport::shared().send(
        outgoing(), timeoutMs, [self](const Corbelan::HTTPReplyResult &reply) { self->finish(reply); },
        m_readsJSON ? Corbelan::HTTPTransport::Reading::JSON : Corbelan::HTTPTransport::Reading::Bytes);
    QMutexLocker lock(&m_mutex);
    // The transfer is held so that cancel can abort it and responseStatusCode can read its live
    // status.
    m_transfer = transfer;
}

void RWHTTPRequest::cancel()
{
    QMutexLocker lock(&m_mutex);
    if (m_transfer)
        m_transfer->abort();
}

int RWHTTPRequest::errorCodeOf(const Corbelan::HTTPReplyResult &reply)
{
    // Our own timer's time-out takes precedence over whatever network error the abort left behind.
    if (reply.timedOut)
        return 2;
    if (reply.tooLarge)
        return kReplyTooLargeCode;
    // A reply that arrived whole is no transport error, whatever its HTTP status: its
    // body decides. Anything else failed, even after a status arrived.
    if (reply.complete)
        return 0;
    switch (reply.error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::SslHandshakeFailedError:
        return 1;
    case QNetworkReply::TimeoutError:
        return 2;
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return 3;
    case QNetworkReply::OperationCanceledError:
        return 4;
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return 5;
    case QNetworkReply::ProxyNotFoundError:
        return 6;
    case QNetworkReply::TooManyRedirectsError:
        return 9;
    default:
        // Any QNetworkReply error not listed above, a malformed reply included, gives 10.
        return 10;
    }
}

void RWHTTPRequest::finish(const Corbelan::HTTPReplyResult &reply)
{
    Block callback;
    {
        QMutexLocker lock(&m_mutex);
        m_status = reply.status;
        m_response = reply.body;
        // Cleared so the next responseJSON call parses this body and not an earlier one.
        m_responseJSON.reset();
        const int code = errorCodeOf(reply);
        if (code != 0)
            m_error = Bastwick::Error(kErrorDomain, code, reply.errorText,
                                      {{QStringLiteral("NSUnderlyingError"), int(reply.error)}});
        // The block is copied under the lock and called after the lock is released, so a callback
        // can use the getters, which take the same non-recursive mutex.
        callback = code != 0 ? m_failed : m_completion;
        // With the transfer gone, responseStatusCode falls back to the status stored here.
        m_transfer.reset();
    }
    if (callback)
        callback();
    // The blocks hold the callers' callbacks (and through them, often this request):
    // let them go once the request has ended.
    QMutexLocker lock(&m_mutex);
    m_completion = nullptr;
    m_failed = nullptr;
}

std::optional<Bastwick::Error> RWHTTPRequest::error() const
{
    QMutexLocker lock(&m_mutex);
    return m_error;
}

QString RWHTTPRequest::responseString() const
{
    QMutexLocker lock(&m_mutex);
    return QString::fromUtf8(m_response);
}

QByteArray RWHTTPRequest::responseData() const
{
    QMutexLocker lock(&m_mutex);
    return m_response;
}

QVariant RWHTTPRequest::responseJSON() const
{
    QMutexLocker lock(&m_mutex);
    if (!m_responseJSON)
        m_responseJSON = m_response.isEmpty() ? QVariant() : Corbelan::objectFromJSONData(m_response);
    return *m_responseJSON;
}

int RWHTTPRequest::responseStatusCode() const
{
    QMutexLocker lock(&m_mutex);
    // While the transfer runs, the status comes from the transfer as soon as headers have arrived;
    // after that it comes from the value finish stored.
    return m_transfer ? m_transfer->status() : m_status;
}
