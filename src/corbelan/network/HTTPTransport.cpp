#include <corbelan/network/HTTPTransport_p.h>

#include <bastwick/FormEncoding.h>
#include <bastwick/platform/Text.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpSocket>

namespace Corbelan {

namespace {

// How far a socket reads ahead of what the exchange has taken from it: a server that
// writes faster than the reply is read waits for the reader (TCP flow control) instead
// of filling the memory.
constexpr qint64 kReadAhead = 64 * 1024;
// The longest status line, header line or chunk-size line a reply may send.
constexpr qsizetype kLongestLine = 64 * 1024;
// The most header bytes (status line, headers, trailers) a reply may send.
constexpr qint64 kMostHeaderBytes = 1024 * 1024;
// How many redirects a request follows before it fails.
constexpr int kMostRedirects = 50;

QByteArray quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\""));
    return '"' + escaped.toUtf8() + '"';
}

// A boundary that the parts are most unlikely to hold.
QByteArray multipartBoundary()
{
    QByteArray random(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
    return "boundary_.oOo._" +
           random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The form fields, then the files, as a multipart/form-data body.
QByteArray multipartBody(const HTTPURLRequest &outgoing, const QByteArray &boundary)
{
    QByteArray body;
    for (const auto &[key, value] : outgoing.formFields)
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=" + quoted(key) + "\r\n\r\n" +
                value.toUtf8() + "\r\n";
    for (const HTTPFilePart &file : outgoing.files)
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=" + quoted(file.name) +
                "; filename=" + quoted(file.fileName) + "\r\nContent-Type: " + file.mimeType.toUtf8() +
                "\r\n\r\n" + file.data + "\r\n";
    return body + "--" + boundary + "--\r\n";
}

// The status codes whose Location the request follows.
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isHTTPScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// A reply body as it arrives, so that one larger than the bound is stopped before it
// fills the memory.
struct ReplyBody
{
    qint64 maximum = 0; // 0 or less: no bound
    QByteArray bytes;
    QString tooLarge; // why the transfer was stopped

    bool exceeds(qint64 size) const { return maximum > 0 && size > maximum; }

    // False, with the reason set, when the announced length is past the bound.
    bool announce(qint64 length)
    {
        if (!exceeds(length))
            return true;
        tooLarge = QStringLiteral("The reply announces %1 bytes, more than the %2 bytes a reply may hold; "
                                  "it was not read.")
                       .arg(length)
                       .arg(maximum);
        return false;
    }

    // Appends what has arrived; false, with the bytes dropped, once the body has gone
    // past the bound.
    bool append(QByteArrayView more)
    {
        if (exceeds(bytes.size() + more.size())) {
            tooLarge =
                QStringLiteral("The reply went past the %1 bytes a reply may hold; it was stopped there.")
                    .arg(maximum);
            bytes = QByteArray();
            return false;
        }
        const qint64 needed = bytes.size() + more.size();
        if (maximum > 0 && needed > bytes.capacity())
            bytes.reserve(qMin(maximum, qMax(needed, 2 * qint64(bytes.capacity()))));
        bytes.append(more);
        return true;
    }
};

} // namespace

// One request and its reply, on the transport's thread, over a connection of its own
// that is closed once the reply has been read. Redirects (301, 302, 303, 307, 308) are
// followed on new connections, never from "https" to "http"; 303, and 301 or 302 after
// a POST, go on as a GET without the body.
class HTTPExchange : public QObject
{
public:
    using Done = std::function<void(const HTTPReplyResult &)>;

    HTTPExchange(QObject *context, HTTPURLRequest outgoing, const QSslConfiguration &ssl, qint64 maximum,
                 const std::shared_ptr<HTTPTransfer> &transfer, Done done)
        : QObject(context)
        , m_url(outgoing.request.url())
        , m_method(outgoing.method)
        , m_ssl(ssl)
        , m_transfer(transfer)
        , m_done(std::move(done))
    {
        m_body.maximum = maximum;
        for (const QByteArray &name : outgoing.request.rawHeaderList())
            m_headers.append({name, outgoing.request.rawHeader(name)});
        if (outgoing.multipart) {
            const QByteArray boundary = multipartBoundary();
            m_payload = multipartBody(outgoing, boundary);
            setHeader("Content-Type", "multipart/form-data; boundary=\"" + boundary + '"');
        } else {
            m_payload = outgoing.body;
        }
    }

    void start() { connectToServer(); }

    // Ends the exchange with an error (once; later calls do nothing).
    void fail(QNetworkReply::NetworkError error, const QString &text)
    {
        HTTPReplyResult result;
        result.error = error;
        result.errorText = text;
        finish(result);
    }

    void timeOut()
    {
        m_timedOut = true;
        fail(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
    }

private:
    enum class Stage { Status, Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailers };

    void setHeader(const QByteArray &name, const QByteArray &value)
    {
        m_headers.removeIf(
            [&](const auto &header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
        m_headers.append({name, value});
    }

    void connectToServer()
    {
        const QString scheme = m_url.scheme().toLower();
        if (!isHTTPScheme(scheme)) {
            fail(QNetworkReply::ProtocolUnknownError,
                 QStringLiteral("Protocol \"%1\" is unknown").arg(scheme));
            return;
        }
        if (m_url.host().isEmpty()) {
            fail(QNetworkReply::HostNotFoundError, QStringLiteral("The URL names no host"));
            return;
        }
        resetReply();
        m_input.clear();
        m_at = 0;
        const bool secure = scheme == QLatin1String("https");
        const quint16 port = quint16(m_url.port(secure ? 443 : 80));
        if (secure) {
            auto *socket = new QSslSocket(this);
            QSslConfiguration configuration = m_ssl;
            configuration.setAllowedNextProtocols({QByteArray(QSslConfiguration::NextProtocolHttp1_1)});
            socket->setSslConfiguration(configuration);
            m_socket = socket;
            connect(socket, &QSslSocket::encrypted, this, [this] { sendRequest(); });
            wire();
            socket->connectToHostEncrypted(m_url.host(), port);
        } else {
            m_socket = new QTcpSocket(this);
            connect(m_socket, &QTcpSocket::connected, this, [this] { sendRequest(); });
            wire();
            m_socket->connectToHost(m_url.host(), port);
        }
    }

    void wire()
    {
        m_socket->setReadBufferSize(kReadAhead);
        connect(m_socket, &QAbstractSocket::readyRead, this, [this] { readAvailable(); });
        connect(m_socket, &QAbstractSocket::disconnected, this, [this] { closedByServer(); });
        connect(m_socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (error == QAbstractSocket::RemoteHostClosedError)
                closedByServer();
            else
                fail(networkErrorOf(error), m_socket->errorString());
        });
    }

    static QNetworkReply::NetworkError networkErrorOf(QAbstractSocket::SocketError error)
    {
        switch (error) {
        case QAbstractSocket::ConnectionRefusedError:
            return QNetworkReply::ConnectionRefusedError;
        case QAbstractSocket::RemoteHostClosedError:
            return QNetworkReply::RemoteHostClosedError;
        case QAbstractSocket::HostNotFoundError:
            return QNetworkReply::HostNotFoundError;
        case QAbstractSocket::SocketTimeoutError:
            return QNetworkReply::TimeoutError;
        case QAbstractSocket::SslHandshakeFailedError:
        case QAbstractSocket::SslInternalError:
        case QAbstractSocket::SslInvalidUserDataError:
            return QNetworkReply::SslHandshakeFailedError;
        case QAbstractSocket::ProxyAuthenticationRequiredError:
            return QNetworkReply::ProxyAuthenticationRequiredError;
        case QAbstractSocket::ProxyConnectionRefusedError:
            return QNetworkReply::ProxyConnectionRefusedError;
        case QAbstractSocket::ProxyConnectionClosedError:
            return QNetworkReply::ProxyConnectionClosedError;
        case QAbstractSocket::ProxyConnectionTimeoutError:
            return QNetworkReply::ProxyTimeoutError;
        case QAbstractSocket::ProxyNotFoundError:
            return QNetworkReply::ProxyNotFoundError;
        default:
            return QNetworkReply::UnknownNetworkError;
        }
    }

    void sendRequest()
    {
        QByteArray target = m_url.path(QUrl::FullyEncoded).toLatin1();
        if (target.isEmpty())
            target = "/";
        if (m_url.hasQuery())
            target += '?' + m_url.query(QUrl::FullyEncoded).toLatin1();
        QByteArray host = m_url.host(QUrl::FullyEncoded).toLatin1();
        if (host.contains(':'))
            host = '[' + host + ']';
        if (m_url.port() != -1)
            host += ':' + QByteArray::number(m_url.port());
        QByteArray head = m_method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
        for (const auto &[name, value] : m_headers) {
            if (name.compare("Host", Qt::CaseInsensitive) != 0 &&
                name.compare("Content-Length", Qt::CaseInsensitive) != 0)
                head += name + ": " + value + "\r\n";
        }
        if (!m_payload.isEmpty() || m_method == "POST" || m_method == "PUT")
            head += "Content-Length: " + QByteArray::number(m_payload.size()) + "\r\n";
        m_socket->write(head + "\r\n" + m_payload);
    }

    void resetReply()
    {
        m_stage = Stage::Status;
        m_line.clear();
        m_lineTaken = false;
        m_headerBytes = 0;
        m_status = 0;
        m_contentType.clear();
        m_location.clear();
        m_announced = QByteArray();
        m_chunked = false;
        m_remaining = -1;
    }

    // Makes sure unread bytes are at hand, reading the socket once those read before
    // have been parsed; false when there are none.
    bool fill()
    {
        if (m_at < m_input.size())
            return true;
        if (!m_socket || m_socket->bytesAvailable() <= 0)
            return false;
        m_input.resize(kReadAhead); // the room of the last read is used again
        const qint64 got = m_socket->read(m_input.data(), kReadAhead);
        m_input.resize(got > 0 ? got : 0);
        m_at = 0;
        return got > 0;
    }

    // Takes a line (without its CR LF) once it has arrived whole; false while it has not,
    // or when it is too long (the exchange has then failed). The line lasts until the
    // next call.
    bool readLine(QByteArrayView *line)
    {
        if (m_lineTaken) {
            m_line.clear();
            m_lineTaken = false;
        }
        const qsizetype end = m_input.indexOf('\n', m_at);
        const qsizetype stop = end < 0 ? m_input.size() : end + 1;
        const QByteArrayView part(m_input.constData() + m_at, stop - m_at);
        m_at = stop;
        if (end >= 0 && m_line.isEmpty()) {
            *line = part.chopped(1);
        } else {
            m_line += part;
            if (end < 0) {
                if (m_line.size() > kLongestLine)
                    fail(QNetworkReply::ProtocolFailure,
                         QStringLiteral("The reply sent a line longer than %1 bytes").arg(kLongestLine));
                return false;
            }
            *line = QByteArrayView(m_line).chopped(1);
            m_lineTaken = true;
        }
        if (line->endsWith('\r'))
            line->chop(1);
        if (line->size() > kLongestLine) {
            fail(QNetworkReply::ProtocolFailure,
                 QStringLiteral("The reply sent a line longer than %1 bytes").arg(kLongestLine));
            return false;
        }
        if (m_stage == Stage::Status || m_stage == Stage::Headers || m_stage == Stage::Trailers) {
            m_headerBytes += line->size() + 2;
            if (m_headerBytes > kMostHeaderBytes) {
                fail(QNetworkReply::ProtocolFailure,
                     QStringLiteral("The reply's headers are longer than %1 bytes").arg(kMostHeaderBytes));
                return false;
            }
        }
        return true;
    }

    void readAvailable()
    {
        while (!m_finished && fill())
            step();
    }

    void failMalformedChunks()
    {
        fail(QNetworkReply::ProtocolFailure, QStringLiteral("The reply's chunked body is malformed"));
    }

    // Parses the next part of the reply from the unread bytes (taking at least one).
    void step()
    {
        QByteArrayView line;
        switch (m_stage) {
        case Stage::Status: {
            if (!readLine(&line))
                return;
            const QList<QByteArray> parts = line.toByteArray().split(' ');
            bool ok = false;
            const int status = parts.value(1).toInt(&ok);
            if (!line.startsWith("HTTP/1.") || !ok || status < 100 || status > 999) {
                fail(QNetworkReply::ProtocolFailure, QStringLiteral("The server's reply is not HTTP"));
                return;
            }
            m_status = status;
            m_stage = Stage::Headers;
            return;
        }
        case Stage::Headers:
            if (!readLine(&line))
                return;
            if (line.isEmpty())
                headersRead();
            else
                header(line.toByteArray());
            return;
        case Stage::Body:
        case Stage::ChunkData:
            take(m_remaining < 0 ? m_input.size() - m_at : qMin(m_remaining, m_input.size() - m_at));
            return;
        case Stage::ChunkSize: {
            if (!readLine(&line))
                return;
            const qsizetype extension = line.indexOf(';');
            bool ok = false;
            const qint64 size = (extension < 0 ? line : line.first(extension)).trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0) {
                failMalformedChunks();
                return;
            }
            m_remaining = size;
            m_stage = size == 0 ? Stage::Trailers : Stage::ChunkData;
            return;
        }
        case Stage::ChunkEnd:
            if (!readLine(&line))
                return;
            if (line.isEmpty())
                m_stage = Stage::ChunkSize;
            else
                failMalformedChunks();
            return;
        case Stage::Trailers:
            if (readLine(&line) && line.isEmpty())
                complete();
            return;
        }
    }

    void header(const QByteArray &line)
    {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-type" && m_contentType.isEmpty())
            m_contentType = value;
        else if (name == "location")
            m_location = value;
        else if (name == "transfer-encoding")
            m_chunked = value.toLower().split(',').last().trimmed() == "chunked";
        else if (name == "content-length")
            m_announced = value;
    }

    // The headers have been read: what follows them, if anything, is the body.
    void headersRead()
    {
        if (m_status < 200 && m_status != 101) {
            // An interim reply (100 Continue): the real one follows.
            resetReply();
            return;
        }
        if (isRedirect(m_status) && !m_location.isEmpty()) {
            redirect();
            return;
        }
        if (m_method == "HEAD" || m_status < 200 || m_status == 204 || m_status == 304) {
            complete();
            return;
        }
        if (m_chunked) {
            m_stage = Stage::ChunkSize;
            return;
        }
        if (!m_announced.isNull()) {
            bool ok = false;
            const qint64 length = m_announced.toLongLong(&ok);
            if (!ok || length < 0) {
                fail(QNetworkReply::ProtocolFailure,
                     QStringLiteral("The reply's Content-Length is not a number"));
                return;
            }
            if (!m_body.announce(length)) {
                tooLarge();
                return;
            }
            if (length == 0) {
                complete();
                return;
            }
            m_remaining = length;
        }
        m_stage = Stage::Body;
    }

    // Takes count unread bytes into the body.
    void take(qint64 count)
    {
        if (!m_body.append(QByteArrayView(m_input.constData() + m_at, count))) {
            tooLarge();
            return;
        }
        m_at += count;
        if (m_remaining < 0)
            return;
        m_remaining -= count;
        if (m_remaining > 0)
            return;
        if (m_stage == Stage::ChunkData)
            m_stage = Stage::ChunkEnd;
        else
            complete();
    }

    void redirect()
    {
        const QUrl next = m_url.resolved(QUrl::fromEncoded(m_location));
        const int status = m_status;
        m_status = 0; // a redirect that is not followed fails as a transport failure
        if (++m_redirects > kMostRedirects) {
            fail(QNetworkReply::TooManyRedirectsError, QStringLiteral("Too many redirects"));
            return;
        }
        const QString scheme = next.scheme().toLower();
        if (!isHTTPScheme(scheme)) {
            fail(QNetworkReply::ProtocolUnknownError,
                 QStringLiteral("Protocol \"%1\" is unknown").arg(scheme));
            return;
        }
        if (m_url.scheme().toLower() == QLatin1String("https") && scheme == QLatin1String("http")) {
            fail(QNetworkReply::InsecureRedirectError, QStringLiteral("Insecure redirect"));
            return;
        }
        if (status == 303 || ((status == 301 || status == 302) && m_method == "POST")) {
            if (m_method != "HEAD")
                m_method = "GET";
            m_payload.clear();
            m_headers.removeIf([](const auto &header) {
                return header.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
            });
        }
        m_url = next;
        m_body.bytes.clear();
        dropSocket();
        connectToServer();
    }

    void tooLarge()
    {
        HTTPReplyResult result;
        result.tooLarge = true;
        result.error = QNetworkReply::UnknownContentError;
        result.errorText = m_body.tooLarge;
        finish(result);
    }

    // The reply has been read whole.
    void complete()
    {
        HTTPReplyResult result;
        result.body = std::move(m_body.bytes);
        finish(result);
    }

    void closedByServer()
    {
        if (m_finished || !m_socket)
            return;
        readAvailable(); // what arrived before the end
        if (m_finished)
            return;
        if (m_stage == Stage::Body && m_remaining < 0) {
            complete(); // a body without length or chunks ends with the connection
            return;
        }
        fail(QNetworkReply::RemoteHostClosedError, QStringLiteral("Connection closed"));
    }

    void dropSocket()
    {
        if (!m_socket)
            return;
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }

    void finish(HTTPReplyResult result)
    {
        if (m_finished)
            return;
        m_finished = true;
        dropSocket();
        result.timedOut = m_timedOut;
        result.status = m_status;
        result.contentType = m_contentType;
        if (!result.tooLarge && result.body.isNull())
            result.body = std::move(m_body.bytes); // what arrived before a failure
        if (m_transfer) {
            QMutexLocker lock(&m_transfer->m_mutex);
            m_transfer->m_exchange = nullptr;
        }
        deleteLater();
        m_done(result);
    }

    QUrl m_url;
    QByteArray m_method;
    QList<std::pair<QByteArray, QByteArray>> m_headers;
    QByteArray m_payload;
    QSslConfiguration m_ssl;
    std::shared_ptr<HTTPTransfer> m_transfer;
    Done m_done;
    QAbstractSocket *m_socket = nullptr;
    int m_redirects = 0;
    bool m_finished = false;
    bool m_timedOut = false;

    // The reply being read.
    Stage m_stage = Stage::Status;
    QByteArray m_input; // read from the socket; parsed up to m_at
    qsizetype m_at = 0;
    QByteArray m_line;        // the start of a line that has not arrived whole
    bool m_lineTaken = false; // m_line holds the line handed out last
    qint64 m_headerBytes = 0;
    int m_status = 0;
    QByteArray m_contentType;
    QByteArray m_location;
    QByteArray m_announced;
    bool m_chunked = false;
    qint64 m_remaining = -1; // bytes left of the body or chunk; -1: up to the end of the connection
    ReplyBody m_body;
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
            HTTPExchange *exchange = nullptr;
            {
                QMutexLocker inner(&self->m_mutex);
                exchange = self->m_exchange;
            }
            // The exchange ends at once, and its end takes the lock again.
            if (exchange)
                exchange->fail(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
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
    // Transfers still running end as cancelled, so their callers hear of them; then their
    // connections go, on their own thread.
    QObject *context = m_context;
    auto shutDown = [context] {
        const QObjectList running = context->children(); // a callback may start another
        for (QObject *child : running)
            if (auto *exchange = dynamic_cast<HTTPExchange *>(child))
                exchange->fail(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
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
    QMutexLocker lock(&m_mutex);
    m_ssl = configuration;
    m_hasSsl = true;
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
    const QSslConfiguration ssl = sslConfiguration();
    const qint64 maximum = maximumReplySize();
    QObject *context = m_context;
    QMetaObject::invokeMethod(
        context,
        [context, transfer, ssl, maximum, outgoing = std::move(outgoing), timeoutMs, done = std::move(done)] {
            auto *exchange = new HTTPExchange(context, outgoing, ssl, maximum, transfer, done);
            {
                QMutexLocker lock(&transfer->m_mutex);
                if (transfer->m_aborted) {
                    lock.unlock();
                    exchange->fail(QNetworkReply::OperationCanceledError,
                                   QStringLiteral("Operation canceled"));
                    return;
                }
                transfer->m_exchange = exchange;
            }
            if (timeoutMs > 0) {
                auto *timer = new QTimer(exchange);
                timer->setSingleShot(true);
                QObject::connect(timer, &QTimer::timeout, exchange, [exchange] { exchange->timeOut(); });
                timer->start(timeoutMs);
            }
            exchange->start();
        },
        Qt::QueuedConnection);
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
