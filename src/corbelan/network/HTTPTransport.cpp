#include <corbelan/network/HTTPTransport_p.h>

#include <bastwick/FormEncoding.h>
#include <bastwick/platform/Text.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtNetwork/QSslCertificate>

#include <curl/curl.h>

#include <deque>
#include <map>
#include <mutex>
#include <optional>

namespace Corbelan {

namespace {

// The most bytes of header lines (interim replies included) a reply may send.
constexpr qint64 kMostHeaderBytes = 64 * 1024;

// The status codes whose Location a request follows.
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The error a libcurl result stands for, in the terms the callers know.
QNetworkReply::NetworkError errorOf(CURLcode code)
{
    switch (code) {
    case CURLE_OK:
        return QNetworkReply::NoError;
    case CURLE_COULDNT_CONNECT:
        return QNetworkReply::ConnectionRefusedError;
    case CURLE_COULDNT_RESOLVE_HOST:
        return QNetworkReply::HostNotFoundError;
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QNetworkReply::ProxyNotFoundError;
    case CURLE_OPERATION_TIMEDOUT:
        return QNetworkReply::TimeoutError;
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
        return QNetworkReply::RemoteHostClosedError;
    case CURLE_RECV_ERROR: // also a chunk size that cannot be read
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP3:
        return QNetworkReply::ProtocolFailure;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return QNetworkReply::SslHandshakeFailedError;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return QNetworkReply::ProtocolUnknownError;
    case CURLE_LOGIN_DENIED:
        return QNetworkReply::AuthenticationRequiredError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

// The Content-Length values of one reply: the number they agree on, -1 for none, -2
// when they cannot frame a body (not a number, or two different ones).
qint64 lengthOf(const QList<QByteArray> &fields)
{
    qint64 length = -1;
    for (const QByteArray &field : fields) {
        for (const QByteArray &part : field.split(',')) {
            const QByteArray digits = part.trimmed();
            bool ok = !digits.isEmpty() && digits.size() <= 18;
            for (char c : digits)
                ok = ok && c >= '0' && c <= '9';
            const qint64 value = ok ? digits.toLongLong(&ok) : -1;
            if (!ok || (length >= 0 && value != length))
                return -2;
            length = value;
        }
    }
    return length;
}

// Whether a configuration's authorities were never set, so that it still trusts the
// system's store, which Qt loads only when a handshake needs it: the default, a copy of it
// with other settings changed, or a configuration made empty. Its authorities list is
// empty meanwhile, so the list alone cannot tell it from one that trusts nothing. Setting
// the list ends the loading on demand, and only then does the copy below still compare
// equal.
bool trustsSystemStore(const QSslConfiguration &configuration)
{
    QSslConfiguration listed = configuration;
    listed.setCaCertificates(configuration.caCertificates());
    return listed != configuration;
}

// The trust a configuration gives, as PEM for libcurl; none for the system's. A
// configuration whose authorities were set to none trusts nothing: its PEM is empty.
std::optional<QByteArray> authoritiesOf(const QSslConfiguration &configuration)
{
    if (trustsSystemStore(configuration))
        return std::nullopt;
    QByteArray pem;
    for (const QSslCertificate &certificate : configuration.caCertificates())
        pem += certificate.toPem();
    return pem;
}

void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

// One transfer, from its first request to its last redirect, on the engine's thread.
// Redirects are followed here rather than by libcurl, so their rules are ours: at most
// kMostRedirects, never from "https" to anything else; 303, and 301 or 302 after a POST,
// go on as a GET without the body; HEAD stays HEAD; 307 and 308 repeat the request.
class HTTPExchange
{
public:
    using Done = std::function<void(const HTTPReplyResult &)>;

    HTTPExchange(HTTPURLRequest outgoing, int timeoutMs, qint64 maximum, bool jsonBound,
                 std::optional<QByteArray> authorities, std::shared_ptr<HTTPTransfer> transfer, Done done)
        : m_outgoing(std::move(outgoing))
        , m_maximum(maximum)
        , m_jsonBound(jsonBound)
        , m_authorities(std::move(authorities))
        , m_transfer(std::move(transfer))
        , m_done(std::move(done))
    {
        if (timeoutMs > 0)
            m_deadline = QDeadlineTimer(timeoutMs);
    }

    ~HTTPExchange() { release(); }

    const std::shared_ptr<HTTPTransfer> &transfer() const { return m_transfer; }
    CURL *easy() const { return m_easy; }

    // Makes the handle of the next request; false, with the refusal set, when libcurl
    // cannot take it or the request cannot be trusted.
    bool prepare(CURLSH *share);

    // The request's handle has ended with this result: the reply to hand over, or none
    // when a redirect is followed (prepare makes its request).
    std::optional<HTTPReplyResult> ended(CURLcode code);

    // The transfer ends without its reply (cancelled, the transport gone).
    HTTPReplyResult cancelled()
    {
        HTTPReplyResult result;
        result.error = QNetworkReply::OperationCanceledError;
        result.errorText = QStringLiteral("Operation canceled");
        return result;
    }
    // The transfer ran out of its time, in a request or between two (a redirect).
    static void markTimedOut(HTTPReplyResult &result)
    {
        result.timedOut = true;
        result.error = QNetworkReply::TimeoutError;
        result.errorText = QStringLiteral("The request timed out");
    }

    void finish(const HTTPReplyResult &result)
    {
        release();
        Done done = std::move(m_done);
        m_done = nullptr;
        if (done)
            done(result);
    }

    // Whether the time left is none at all: a transfer cannot be started then.
    bool outOfTime() const { return !m_deadline.isForever() && m_deadline.hasExpired(); }

private:
    static size_t onHeader(char *data, size_t size, size_t count, void *me)
    {
        return static_cast<HTTPExchange *>(me)->header(QByteArray::fromRawData(data, qsizetype(size * count)))
                   ? size * count
                   : 0;
    }
    static size_t onBody(char *data, size_t size, size_t count, void *me)
    {
        return static_cast<HTTPExchange *>(me)->take(data, qint64(size * count)) ? size * count : 0;
    }

    bool exceeds(qint64 size) const { return m_maximum > 0 && size > m_maximum; }
    bool refused() const { return m_tooLarge || m_refusal != QNetworkReply::NoError; }
    QString boundText() const
    {
        return m_jsonBound ? QStringLiteral("the %1 bytes a JSON reply may hold").arg(m_maximum)
                           : QStringLiteral("the %1 bytes a reply may hold").arg(m_maximum);
    }

    void refuse(QNetworkReply::NetworkError error, const QString &why)
    {
        m_refusal = error;
        m_reason = why;
        m_body = QByteArray();
    }

    void refuseTooLarge(const QString &why)
    {
        m_tooLarge = true;
        m_reason = why;
        m_body = QByteArray();
    }

    // One header line of the reply (status lines and the blank line that ends a block
    // included); false stops the transfer.
    bool header(const QByteArray &line)
    {
        m_headerBytes += line.size();
        if (m_headerBytes > kMostHeaderBytes) {
            refuse(QNetworkReply::ProtocolFailure,
                   QStringLiteral("The reply's headers are longer than %1 bytes").arg(kMostHeaderBytes));
            return false;
        }
        if (line.startsWith("HTTP/")) { // a new reply, interim or final
            m_lengths.clear();
            m_chunked = false;
            m_location.clear();
            return true;
        }
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty())
            return headersEnded();
        const qsizetype colon = trimmed.indexOf(':');
        if (colon <= 0)
            return true;
        const QByteArray name = trimmed.left(colon).trimmed().toLower();
        const QByteArray value = trimmed.mid(colon + 1).trimmed();
        if (name == "content-length")
            m_lengths.append(value);
        else if (name == "transfer-encoding" && value.toLower().contains("chunked"))
            m_chunked = true;
        else if (name == "location")
            m_location = value;
        return true;
    }

    // The headers of a reply have arrived: libcurl goes on past interim replies by
    // itself; a final one whose framing or size is wrong is refused.
    bool headersEnded()
    {
        long status = 0;
        curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
        if (status == 101) {
            refuse(QNetworkReply::ProtocolFailure,
                   QStringLiteral("The server switched protocols, which the request did not ask for"));
            return false;
        }
        if (status < 200)
            return true;
        m_transfer->m_status = int(status);
        if (m_chunked)
            return true;
        const qint64 length = lengthOf(m_lengths);
        if (length == -2) {
            refuse(QNetworkReply::ProtocolFailure,
                   QStringLiteral("The reply's Content-Length is not one number"));
            return false;
        }
        if (exceeds(length) && m_outgoing.method != "HEAD") {
            refuseTooLarge(QStringLiteral("The reply announces %1 bytes, more than %2; it was not read.")
                               .arg(length)
                               .arg(boundText()));
            return false;
        }
        return true;
    }

    // Appends what has arrived, stopping the transfer once the body goes past the bound.
    bool take(const char *data, qint64 size)
    {
        const qint64 needed = m_body.size() + size;
        if (exceeds(needed)) {
            refuseTooLarge(QStringLiteral("The reply went past %1; it was stopped there.").arg(boundText()));
            return false;
        }
        if (m_maximum > 0 && needed > m_body.capacity())
            m_body.reserve(qMin(m_maximum, qMax(needed, 2 * qint64(m_body.capacity()))));
        m_body.append(data, qsizetype(size));
        return true;
    }

    // Where the reply sends the request next; false, with the refusal set, when that is
    // not to be followed.
    bool follow(int status);

    HTTPReplyResult resultOf(CURLcode code);

    void release()
    {
        if (m_easy)
            curl_easy_cleanup(m_easy);
        m_easy = nullptr;
        if (m_headers)
            curl_slist_free_all(m_headers);
        m_headers = nullptr;
        if (m_mime)
            curl_mime_free(m_mime);
        m_mime = nullptr;
    }

    HTTPURLRequest m_outgoing;
    qint64 m_maximum = 0; // 0 or less: no bound
    bool m_jsonBound = false;
    std::optional<QByteArray> m_authorities; // none: the system's
    std::shared_ptr<HTTPTransfer> m_transfer;
    Done m_done;
    QDeadlineTimer m_deadline{QDeadlineTimer::Forever};
    int m_redirects = 0;

    // The request in flight.
    CURL *m_easy = nullptr;
    curl_slist *m_headers = nullptr;
    curl_mime *m_mime = nullptr;
    QByteArray m_url;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
    // What its reply has brought.
    qint64 m_headerBytes = 0;
    QList<QByteArray> m_lengths;
    bool m_chunked = false;
    QByteArray m_location;
    QByteArray m_body;
    bool m_tooLarge = false;
    // Set when the transport refused the reply (its framing, its headers, a redirect).
    QNetworkReply::NetworkError m_refusal = QNetworkReply::NoError;
    QString m_reason;
};

bool HTTPExchange::prepare(CURLSH *share)
{
    release();
    m_headerBytes = 0;
    m_lengths.clear();
    m_chunked = false;
    m_location.clear();
    m_body.clear();
    m_errorBuffer[0] = 0;
    m_transfer->m_status = 0;

    // No authority trusted: no server's certificate can be, so the request is refused
    // before it connects, and libcurl never turns to the system's store instead.
    if (m_authorities && m_authorities->isEmpty() &&
        m_outgoing.request.url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
        refuse(QNetworkReply::SslHandshakeFailedError,
               QStringLiteral("No certificate authority is trusted, so the server's certificate cannot be"));
        return false;
    }
    m_easy = curl_easy_init();
    if (!m_easy) {
        refuse(QNetworkReply::UnknownNetworkError, QStringLiteral("The request could not be made"));
        return false;
    }
    CURL *easy = m_easy;
    m_url = m_outgoing.request.url().toEncoded();
    curl_easy_setopt(easy, CURLOPT_URL, m_url.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_errorBuffer);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    // Proxies are what the caller sets, never what the environment says.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    // Cookies: the engine shared by the transport's transfers, kept in memory.
    curl_easy_setopt(easy, CURLOPT_SHARE, share);
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    // Bodies as the server sends them: the bound counts the bytes that come in, and a
    // small compressed body cannot unpack into gigabytes behind it.
    curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HTTPExchange::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HTTPExchange::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    if (m_authorities && !m_authorities->isEmpty()) {
        curl_blob blob{m_authorities->data(), size_t(m_authorities->size()), CURL_BLOB_NOCOPY};
        curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr); // these alone, not the system's too
    }
    if (!m_deadline.isForever())
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(qMax<qint64>(1, m_deadline.remainingTime())));

    const QNetworkRequest &request = m_outgoing.request;
    for (const QByteArray &name : request.rawHeaderList()) {
        const QByteArray value = request.rawHeader(name);
        if (!value.isEmpty())
            m_headers = curl_slist_append(m_headers, (name + ": " + value).constData());
    }
    m_headers = curl_slist_append(m_headers, "Accept-Encoding: identity");
    // The body goes at once, without waiting for a "100 Continue" first.
    m_headers = curl_slist_append(m_headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, m_headers);

    const QByteArray &method = m_outgoing.method;
    if (m_outgoing.multipart) {
        m_mime = curl_mime_init(easy);
        for (const auto &[key, value] : m_outgoing.formFields) {
            curl_mimepart *part = curl_mime_addpart(m_mime);
            curl_mime_name(part, key.toUtf8().constData());
            const QByteArray bytes = value.toUtf8();
            curl_mime_data(part, bytes.constData(), size_t(bytes.size()));
        }
        for (const HTTPFilePart &file : m_outgoing.files) {
            curl_mimepart *part = curl_mime_addpart(m_mime);
            curl_mime_name(part, file.name.toUtf8().constData());
            curl_mime_filename(part, file.fileName.toUtf8().constData());
            curl_mime_type(part, file.mimeType.toUtf8().constData());
            curl_mime_data(part, file.data.constData(), size_t(file.data.size()));
        }
        // Quotes and backslashes in names are escaped with a backslash.
        curl_easy_setopt(easy, CURLOPT_MIME_OPTIONS, long(CURLMIMEOPT_FORMESCAPE));
        curl_easy_setopt(easy, CURLOPT_MIMEPOST, m_mime);
        if (method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
    } else if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (method == "GET" && m_outgoing.body.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (method == "DELETE" && m_outgoing.body.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
    } else {
        // A body, even an empty one (its Content-Length is then 0).
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_outgoing.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, m_outgoing.body.constData());
        if (method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
    }
    return true;
}

bool HTTPExchange::follow(int status)
{
    const QUrl at = m_outgoing.request.url();
    const QUrl next = at.resolved(QUrl::fromEncoded(m_location));
    const QString scheme = next.scheme().toLower();
    if (++m_redirects > HTTPTransport::kMostRedirects) {
        refuse(QNetworkReply::TooManyRedirectsError, QStringLiteral("Too many redirects"));
        return false;
    }
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        refuse(QNetworkReply::ProtocolUnknownError, QStringLiteral("Protocol \"%1\" is unknown").arg(scheme));
        return false;
    }
    if (at.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
        scheme != QLatin1String("https")) {
        refuse(QNetworkReply::InsecureRedirectError,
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
        m_outgoing.request.setRawHeader("Content-Type", QByteArray());
    }
    m_outgoing.request.setUrl(next);
    return true;
}

std::optional<HTTPReplyResult> HTTPExchange::ended(CURLcode code)
{
    long status = 0;
    if (m_easy)
        curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
    if (code == CURLE_OK && !refused() && isRedirect(int(status)) && !m_location.isEmpty()) {
        if (follow(int(status)))
            return std::nullopt;
    }
    return resultOf(code);
}

HTTPReplyResult HTTPExchange::resultOf(CURLcode code)
{
    HTTPReplyResult result;
    long status = 0;
    const char *type = nullptr;
    if (m_easy) {
        curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
        if (curl_easy_getinfo(m_easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
            result.contentType = QByteArray(type);
    }
    result.status = int(status);
    result.tooLarge = m_tooLarge;
    if (m_tooLarge) {
        result.error = QNetworkReply::UnknownContentError;
        result.errorText = m_reason;
    } else if (m_refusal != QNetworkReply::NoError) {
        result.error = m_refusal;
        result.errorText = m_reason;
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        markTimedOut(result);
    } else if (code != CURLE_OK) {
        result.error = errorOf(code);
        result.errorText = QString::fromUtf8(m_errorBuffer[0] ? m_errorBuffer : curl_easy_strerror(code));
    } else if (status < 200) {
        // No final reply came (libcurl goes past interim ones by itself).
        result.error = QNetworkReply::ProtocolFailure;
        result.errorText = QStringLiteral("The reply ended without a final status");
    } else {
        result.complete = true;
        result.body = m_body;
    }
    return result;
}

// The loop of one transport's thread: a multi handle that drives its transfers, and the
// work posted to it from other threads, which wakes it up.
class HTTPEngine
{
public:
    HTTPEngine()
        : m_multi(curl_multi_init())
        , m_share(curl_share_init())
    {
        // Only this engine's thread uses the share: it needs no lock.
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    }

    ~HTTPEngine()
    {
        for (auto &[easy, exchange] : m_running)
            curl_multi_remove_handle(m_multi, easy);
        m_running.clear(); // the handles go before the share they use
        curl_multi_cleanup(m_multi);
        curl_share_cleanup(m_share);
    }

    // From any thread: runs fn on the engine's thread. False once the engine has stopped.
    bool post(std::function<void()> fn)
    {
        {
            QMutexLocker lock(&m_mutex);
            if (m_stopping)
                return false;
            m_queue.push_back(std::move(fn));
        }
        curl_multi_wakeup(m_multi);
        return true;
    }

    // From any thread: the loop ends, and the transfers still running end as cancelled.
    void stop()
    {
        {
            QMutexLocker lock(&m_mutex);
            m_stopping = true;
        }
        curl_multi_wakeup(m_multi);
    }

    void run()
    {
        for (;;) {
            std::deque<std::function<void()>> jobs;
            bool stopping = false;
            {
                QMutexLocker lock(&m_mutex);
                jobs.swap(m_queue);
                stopping = m_stopping;
            }
            for (auto &job : jobs)
                job();
            if (stopping)
                break;
            int running = 0;
            curl_multi_perform(m_multi, &running);
            collect();
            curl_multi_poll(m_multi, nullptr, 0, 1000, nullptr);
        }
        // The work posted before the stop has run; the transfers left end as cancelled.
        while (!m_running.empty()) {
            auto it = m_running.begin();
            std::shared_ptr<HTTPExchange> exchange = it->second;
            curl_multi_remove_handle(m_multi, it->first);
            m_running.erase(it);
            exchange->finish(exchange->cancelled());
        }
    }

    void start(const std::shared_ptr<HTTPExchange> &exchange)
    {
        if (exchange->transfer()->m_aborted) {
            exchange->finish(exchange->cancelled());
            return;
        }
        launch(exchange);
    }

    void cancel(const std::shared_ptr<HTTPTransfer> &transfer)
    {
        for (auto it = m_running.begin(); it != m_running.end(); ++it) {
            if (it->second->transfer() != transfer)
                continue;
            std::shared_ptr<HTTPExchange> exchange = it->second;
            curl_multi_remove_handle(m_multi, it->first);
            m_running.erase(it);
            exchange->finish(exchange->cancelled());
            return;
        }
    }

private:
    // Sends the exchange's next request.
    void launch(const std::shared_ptr<HTTPExchange> &exchange)
    {
        if (exchange->outOfTime()) {
            HTTPReplyResult late;
            HTTPExchange::markTimedOut(late);
            exchange->finish(late);
            return;
        }
        if (!exchange->prepare(m_share)) {
            exchange->finish(*exchange->ended(CURLE_FAILED_INIT));
            return;
        }
        m_running[exchange->easy()] = exchange;
        curl_multi_add_handle(m_multi, exchange->easy());
    }

    // The transfers that have ended: their callers hear of them, or their redirect goes.
    void collect()
    {
        int left = 0;
        while (CURLMsg *message = curl_multi_info_read(m_multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            CURL *easy = message->easy_handle;
            const CURLcode code = message->data.result;
            auto it = m_running.find(easy);
            if (it == m_running.end())
                continue;
            std::shared_ptr<HTTPExchange> exchange = it->second;
            curl_multi_remove_handle(m_multi, easy);
            m_running.erase(it);
            std::optional<HTTPReplyResult> result = exchange->ended(code);
            if (result)
                exchange->finish(*result);
            else
                launch(exchange);
        }
    }

    CURLM *m_multi;
    CURLSH *m_share;
    std::map<CURL *, std::shared_ptr<HTTPExchange>> m_running;
    QMutex m_mutex;
    std::deque<std::function<void()>> m_queue;
    bool m_stopping = false;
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
    m_aborted = true;
    if (std::shared_ptr<HTTPEngine> engine = m_engine.lock()) {
        HTTPEngine *raw = engine.get();
        raw->post([raw, self = shared_from_this()] { raw->cancel(self); });
    }
}

HTTPTransport::HTTPTransport(const QString &threadName)
{
    initialiseCurl();
    m_engine = std::make_shared<HTTPEngine>();
    m_thread = QThread::create([engine = m_engine] { engine->run(); });
    m_thread->setObjectName(threadName);
    m_thread->start();
}

HTTPTransport::~HTTPTransport()
{
    stop();
}

void HTTPTransport::stop()
{
    if (!m_thread)
        return;
    // Transfers still running end as cancelled, so their callers hear of them.
    m_engine->stop();
    if (QThread::currentThread() == m_thread) {
        // Destroyed by a callback on its own thread: the loop ends once that returns.
        QObject::connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    } else {
        m_thread->wait();
        delete m_thread;
    }
    m_thread = nullptr;
}

void HTTPTransport::setSslConfiguration(const QSslConfiguration &configuration)
{
    QMutexLocker lock(&m_mutex);
    m_ssl = configuration;
    m_hasSsl = true;
    // Made once here rather than for every request: the trust changes only with this call.
    m_authorities = authoritiesOf(configuration);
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
                                                  std::function<void(const HTTPReplyResult &)> done,
                                                  Reading reading)
{
    auto transfer = std::make_shared<HTTPTransfer>();
    transfer->m_engine = m_engine;
    qint64 maximum = maximumReplySize();
    const bool jsonBound = reading == Reading::JSON && (maximum <= 0 || maximum > kMaximumJSONReplySize);
    if (jsonBound)
        maximum = kMaximumJSONReplySize;
    std::optional<QByteArray> authorities;
    {
        QMutexLocker lock(&m_mutex);
        authorities = m_authorities;
    }
    auto exchange = std::make_shared<HTTPExchange>(std::move(outgoing), timeoutMs, maximum, jsonBound,
                                                   std::move(authorities), transfer, std::move(done));
    HTTPEngine *engine = m_engine.get();
    if (!engine->post([engine, exchange] { engine->start(exchange); }))
        exchange->finish(exchange->cancelled());
    return transfer;
}

void HTTPTransport::post(std::function<void()> fn)
{
    m_engine->post(std::move(fn));
}

HTTPTransport &HTTPTransport::shared()
{
    // Made once and kept; its thread is ended when the application object goes away.
    static HTTPTransport *transport = [] {
        auto *made = new HTTPTransport(QStringLiteral("com.request.model.wrappers"));
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QObject::destroyed, [made] { made->stop(); });
        return made;
    }();
    return *transport;
}

} // namespace Corbelan
