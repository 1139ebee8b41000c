#include <corbelan/network/HTTPTransport_p.h>

#include <bastwick/FormEncoding.h>
#include <bastwick/platform/Text.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtNetwork/QHttpMultiPart>
#include <QtNetwork/QNetworkAccessManager>

namespace Corbelan {

namespace {

// How far the manager reads a reply ahead of what the transport has taken from it: a
// server that writes faster than the reply is read waits for the reader (TCP flow
// control) instead of filling the memory.
constexpr qint64 kReadAhead = 64 * 1024;
// The most bytes of header fields (names and values) a reply may send.
constexpr qint64 kMostHeaderBytes = 64 * 1024;

// The network access manager of one transport, made on and used from its thread. It
// keeps its own cookie jar, so a cookie a server sets comes back with the next request.
QNetworkAccessManager *managerOf(QObject *context)
{
    auto *manager = context->findChild<QNetworkAccessManager *>(QString(), Qt::FindDirectChildrenOnly);
    if (!manager)
        manager = new QNetworkAccessManager(context);
    return manager;
}

QString quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\""));
    return u'"' + escaped + u'"';
}

// The form fields, then the files, as a multipart/form-data body. The request builder
// has refused names and types that would break a part's headers.
QHttpMultiPart *multipartBody(const HTTPURLRequest &outgoing)
{
    auto *body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto &[key, value] : outgoing.formFields) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=%1").arg(quoted(key)));
        part.setBody(value.toUtf8());
        body->append(part);
    }
    for (const HTTPFilePart &file : outgoing.files) {
        QHttpPart part;
        part.setHeader(
            QNetworkRequest::ContentDispositionHeader,
            QStringLiteral("form-data; name=%1; filename=%2").arg(quoted(file.name), quoted(file.fileName)));
        part.setHeader(QNetworkRequest::ContentTypeHeader, file.mimeType);
        part.setBody(file.data);
        body->append(part);
    }
    return body;
}

// The error Qt gives a reply that arrived whole with this HTTP status (400 and above);
// any other error on such a reply means the transfer itself failed.
QNetworkReply::NetworkError errorOfStatus(int status)
{
    switch (status) {
    case 400:
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        if (status > 500)
            return QNetworkReply::UnknownServerError;
        if (status >= 400)
            return QNetworkReply::UnknownContentError;
        return QNetworkReply::NoError;
    }
}

// The Content-Length the reply announces: -1 when it announces none (or is chunked),
// -2 when what it announces cannot frame a body (not a number, or two different ones).
qint64 announcedLength(const QNetworkReply *reply)
{
    if (!reply->hasRawHeader("Content-Length") ||
        reply->rawHeader("Transfer-Encoding").toLower().contains("chunked"))
        return -1;
    // Qt joins repeated fields with commas.
    qint64 length = -1;
    for (const QByteArray &part : reply->rawHeader("Content-Length").split(',')) {
        const QByteArray digits = part.trimmed();
        bool ok = !digits.isEmpty() && digits.size() <= 18;
        for (char c : digits)
            ok = ok && c >= '0' && c <= '9';
        const qint64 value = ok ? digits.toLongLong(&ok) : -1;
        if (!ok || (length >= 0 && value != length))
            return -2;
        length = value;
    }
    return length;
}

qint64 headerBytes(const QNetworkReply *reply)
{
    qint64 bytes = 0;
    for (const auto &[name, value] : reply->rawHeaderPairs())
        bytes += name.size() + value.size() + 4;
    return bytes;
}

QNetworkReply *sendOn(QNetworkAccessManager *manager, const HTTPURLRequest &outgoing)
{
    const QNetworkRequest &request = outgoing.request;
    const QByteArray &method = outgoing.method;
    if (outgoing.multipart) {
        QHttpMultiPart *body = multipartBody(outgoing);
        QNetworkReply *reply = method == "POST"  ? manager->post(request, body)
                               : method == "PUT" ? manager->put(request, body)
                                                 : manager->sendCustomRequest(request, method, body);
        body->setParent(reply);
        return reply;
    }
    // The manager's own operations, so that a redirect changes the method as HTTP says
    // (303, and 301 or 302 after a POST, go on as a GET; HEAD stays HEAD).
    if (method == "GET" && outgoing.body.isEmpty())
        return manager->get(request);
    if (method == "HEAD")
        return manager->head(request);
    if (method == "DELETE" && outgoing.body.isEmpty())
        return manager->deleteResource(request);
    if (method == "POST")
        return manager->post(request, outgoing.body);
    if (method == "PUT")
        return manager->put(request, outgoing.body);
    return manager->sendCustomRequest(request, method, outgoing.body);
}

// The status codes whose Location a request follows.
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

// One transfer on the transport's thread, from its first request to its last redirect:
// the body as it arrives, and why the transport itself ended the transfer, if it did.
// Redirects are followed here rather than by the manager (whose user-verified policy
// ends a chain after two hops on Qt 6.4), so their rules are ours: at most
// kMostRedirects, never from "https" to anything else; 303, and 301 or 302 after a
// POST, go on as a GET without the body; HEAD stays HEAD; 307 and 308 repeat the request.
class HTTPExchange : public std::enable_shared_from_this<HTTPExchange>
{
public:
    using Done = std::function<void(const HTTPReplyResult &)>;

    HTTPExchange(QObject *context, HTTPURLRequest outgoing, qint64 maximum,
                 std::shared_ptr<HTTPTransfer> transfer, Done done)
        : m_context(context)
        , m_outgoing(std::move(outgoing))
        , m_maximum(maximum)
        , m_transfer(std::move(transfer))
        , m_done(std::move(done))
    {
    }

    void start(int timeoutMs)
    {
        if (timeoutMs > 0) {
            m_timer = new QTimer(m_context);
            m_timer->setSingleShot(true);
            QObject::connect(m_timer, &QTimer::timeout, m_timer, [self = shared_from_this()] {
                if (self->ended() || !self->m_reply)
                    return;
                self->m_timedOut = true;
                self->m_body = QByteArray();
                self->m_reply->abort();
            });
            m_timer->start(timeoutMs);
        }
        send();
    }

private:
    bool exceeds(qint64 size) const { return m_maximum > 0 && size > m_maximum; }
    bool ended() const { return m_timedOut || m_tooLarge || m_refusal != QNetworkReply::NoError; }

    void send()
    {
        QNetworkReply *reply = sendOn(managerOf(m_context), m_outgoing);
        reply->setReadBufferSize(kReadAhead);
        m_reply = reply;
        {
            QMutexLocker lock(&m_transfer->m_mutex);
            m_transfer->m_reply = reply;
            if (m_transfer->m_aborted)
                QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        }
        auto self = shared_from_this();
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [self, reply] {
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            self->m_transfer->m_status = status.isValid() ? status.toInt() : 0;
            self->checkHeaders(reply);
        });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [self, reply] { self->takeFrom(reply); });
        QObject::connect(reply, &QNetworkReply::finished, m_context,
                         [self, reply] { self->finished(reply); });
    }

    void stop(QNetworkReply *reply, QNetworkReply::NetworkError error, const QString &why)
    {
        if (ended())
            return;
        m_refusal = error;
        m_reason = why;
        m_body = QByteArray();
        if (reply)
            reply->abort();
    }

    void stopTooLarge(QNetworkReply *reply, const QString &why)
    {
        if (ended())
            return;
        m_tooLarge = true;
        m_reason = why;
        m_body = QByteArray();
        reply->abort();
    }

    // Appends what has arrived, stopping the transfer once the body goes past the bound.
    void takeFrom(QNetworkReply *reply)
    {
        if (ended())
            return;
        const qint64 available = reply->bytesAvailable();
        if (available <= 0)
            return;
        const qint64 needed = m_body.size() + available;
        if (exceeds(needed)) {
            stopTooLarge(
                reply,
                QStringLiteral("The reply went past the %1 bytes a reply may hold; it was stopped there.")
                    .arg(m_maximum));
            return;
        }
        if (m_maximum > 0 && needed > m_body.capacity())
            m_body.reserve(qMin(m_maximum, qMax(needed, 2 * qint64(m_body.capacity()))));
        const qsizetype at = m_body.size();
        m_body.resize(needed);
        const qint64 got = reply->read(m_body.data() + at, available);
        m_body.resize(at + qMax<qint64>(got, 0));
    }

    // The headers of a reply have arrived: refuse one whose framing or size is wrong.
    void checkHeaders(QNetworkReply *reply)
    {
        if (ended())
            return;
        if (headerBytes(reply) > kMostHeaderBytes) {
            stop(reply, QNetworkReply::ProtocolFailure,
                 QStringLiteral("The reply's headers are longer than %1 bytes").arg(kMostHeaderBytes));
            return;
        }
        const qint64 length = announcedLength(reply);
        if (length == -2) {
            stop(reply, QNetworkReply::ProtocolFailure,
                 QStringLiteral("The reply's Content-Length is not one number"));
            return;
        }
        if (exceeds(length))
            stopTooLarge(reply, QStringLiteral("The reply announces %1 bytes, more than the %2 bytes a reply "
                                               "may hold; it was not read.")
                                    .arg(length)
                                    .arg(m_maximum));
    }

    void finished(QNetworkReply *reply)
    {
        {
            QMutexLocker lock(&m_transfer->m_mutex);
            m_transfer->m_reply = nullptr;
        }
        m_reply = nullptr;
        reply->deleteLater();
        takeFrom(reply); // what arrived with the end
        HTTPReplyResult result = resultOf(reply);
        if (result.complete && isRedirect(result.status) && reply->hasRawHeader("Location") && follow(reply))
            return;
        if (ended() && result.complete)
            result = resultOf(reply); // the redirect was refused
        if (m_timer) {
            m_timer->stop();
            m_timer->deleteLater();
            m_timer = nullptr;
        }
        m_done(result);
    }

    // Sends the request again to the reply's Location; false, with the refusal set, when
    // that is not to be followed.
    bool follow(QNetworkReply *reply)
    {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QUrl at = m_outgoing.request.url();
        const QUrl next = at.resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
        const QString scheme = next.scheme().toLower();
        if (++m_redirects > HTTPTransport::kMostRedirects) {
            stop(nullptr, QNetworkReply::TooManyRedirectsError, QStringLiteral("Too many redirects"));
            return false;
        }
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
            stop(nullptr, QNetworkReply::ProtocolUnknownError,
                 QStringLiteral("Protocol \"%1\" is unknown").arg(scheme));
            return false;
        }
        if (at.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
            scheme != QLatin1String("https")) {
            stop(nullptr, QNetworkReply::InsecureRedirectError,
                 QStringLiteral("Refused a redirect from %1 to %2, which is not encrypted")
                     .arg(at.toDisplayString(), next.toDisplayString()));
            return false;
        }
        if (status == 303 || ((status == 301 || status == 302) && m_outgoing.method == "POST")) {
            if (m_outgoing.method != "HEAD")
                m_outgoing.method = "GET";
            m_outgoing.body.clear();
            m_outgoing.multipart = false;
            m_outgoing.formFields.clear();
            m_outgoing.files.clear();
            m_outgoing.request.setHeader(QNetworkRequest::ContentTypeHeader, QVariant());
            m_outgoing.request.setRawHeader("Content-Type", QByteArray());
        }
        m_outgoing.request.setUrl(next);
        m_body.clear(); // what the redirect itself carried is no part of the answer
        m_transfer->m_status = 0;
        send();
        return true;
    }

    HTTPReplyResult resultOf(QNetworkReply *reply)
    {
        HTTPReplyResult result;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        result.status = status.isValid() ? status.toInt() : 0;
        result.contentType = reply->rawHeader("Content-Type");
        result.timedOut = m_timedOut;
        result.tooLarge = m_tooLarge;
        if (m_timedOut) {
            result.error = QNetworkReply::TimeoutError;
            result.errorText = QStringLiteral("The request timed out");
        } else if (m_tooLarge) {
            result.error = QNetworkReply::UnknownContentError;
            result.errorText = m_reason;
        } else if (m_refusal != QNetworkReply::NoError) {
            result.error = m_refusal;
            result.errorText = m_reason;
        } else {
            result.error = reply->error();
            result.errorText = reply->errorString();
            result.complete = result.error == QNetworkReply::NoError ||
                              (result.status >= 400 && result.error == errorOfStatus(result.status));
        }
        if (result.complete)
            result.body = m_body;
        return result;
    }

    QObject *m_context;
    HTTPURLRequest m_outgoing;
    qint64 m_maximum = 0; // 0 or less: no bound
    std::shared_ptr<HTTPTransfer> m_transfer;
    Done m_done;
    QTimer *m_timer = nullptr;
    QNetworkReply *m_reply = nullptr; // the reply in flight
    int m_redirects = 0;
    QByteArray m_body;
    bool m_timedOut = false;
    bool m_tooLarge = false;
    // Set when the transport refused the reply (its framing, its headers, a redirect).
    QNetworkReply::NetworkError m_refusal = QNetworkReply::NoError;
    QString m_reason;
};

QString parameterText(const QVariant &value)
{
    return value.metaType().id() == QMetaType::QString ? value.toString() : Bastwick::describe(value);
}

QString formEncoded(const QList<std::pair<QString, QVariant>> &pairs)
{
    QStringList encoded;
    for (const auto &[key, value] : pairs)
        encoded.append(Bastwick::stringByEscapingForURLQuery(key) + u'=' +
                       Bastwick::stringByEscapingForURLQuery(parameterText(value)));
    return encoded.join(u'&');
}

void HTTPTransfer::abort()
{
    QMutexLocker lock(&m_mutex);
    m_aborted = true;
    if (!m_context)
        return;
    QMetaObject::invokeMethod(
        m_context,
        [self = shared_from_this()] {
            QNetworkReply *reply = nullptr;
            {
                QMutexLocker inner(&self->m_mutex);
                reply = self->m_reply;
            }
            // abort() finishes the reply at once, and its end takes the lock again.
            if (reply)
                reply->abort();
        },
        Qt::QueuedConnection);
}

HTTPTransport::HTTPTransport(const QString &threadName)
    : m_thread(new QThread)
    , m_context(new QObject)
{
    m_thread->setObjectName(threadName);
    m_context->moveToThread(m_thread);
    m_thread->start();
}

HTTPTransport::~HTTPTransport()
{
    // Transfers still running end as cancelled, so their callers hear of them; then the
    // manager goes, on its own thread.
    QObject *context = m_context;
    auto shutDown = [context] {
        const QList<QNetworkReply *> running = context->findChildren<QNetworkReply *>();
        for (QNetworkReply *reply : running)
            reply->abort();
        delete context;
    };
    if (QThread::currentThread() == m_thread)
        shutDown();
    else
        QMetaObject::invokeMethod(context, shutDown, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

void HTTPTransport::setSslConfiguration(const QSslConfiguration &configuration)
{
    {
        QMutexLocker lock(&m_mutex);
        m_ssl = configuration;
        m_hasSsl = true;
    }
    // The manager keeps connections per host with the trust they were made with: later
    // requests must make new ones.
    QObject *context = m_context;
    post([context] { managerOf(context)->clearConnectionCache(); });
}

QSslConfiguration HTTPTransport::sslConfiguration() const
{
    QMutexLocker lock(&m_mutex);
    return m_hasSsl ? m_ssl : QSslConfiguration::defaultConfiguration();
}

void HTTPTransport::setMaximumReplySize(qint64 bytes)
{
    QMutexLocker lock(&m_mutex);
    m_maximumReplySize = bytes;
}

qint64 HTTPTransport::maximumReplySize() const
{
    QMutexLocker lock(&m_mutex);
    return m_maximumReplySize;
}

std::shared_ptr<HTTPTransfer> HTTPTransport::send(HTTPURLRequest outgoing, int timeoutMs,
                                                  std::function<void(const HTTPReplyResult &)> done)
{
    auto transfer = std::make_shared<HTTPTransfer>();
    transfer->m_context = m_context;
    QNetworkRequest &request = outgoing.request;
    request.setSslConfiguration(sslConfiguration());
    // Bodies arrive as the server sends them, so the bound counts the bytes that come in
    // (a small compressed body cannot unpack into gigabytes behind it).
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // HTTPExchange follows the redirects itself.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         int(QNetworkRequest::ManualRedirectPolicy));
    auto exchange = std::make_shared<HTTPExchange>(m_context, std::move(outgoing), maximumReplySize(),
                                                   transfer, std::move(done));
    QMetaObject::invokeMethod(
        m_context, [exchange, timeoutMs] { exchange->start(timeoutMs); }, Qt::QueuedConnection);
    return transfer;
}

void HTTPTransport::post(std::function<void()> fn)
{
    QMetaObject::invokeMethod(m_context, std::move(fn), Qt::QueuedConnection);
}

HTTPTransport &HTTPTransport::shared()
{
    // Made once and kept; its thread is ended when the application object goes away.
    static HTTPTransport *transport = [] {
        auto *made = new HTTPTransport(QStringLiteral("com.request.model.wrappers"));
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QObject::destroyed, [made] {
                made->m_thread->quit();
                made->m_thread->wait();
            });
        return made;
    }();
    return *transport;
}

} // namespace Corbelan
