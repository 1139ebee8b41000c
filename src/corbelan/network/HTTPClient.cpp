/*
 * Turns HTTPQuery objects into requests relative to one base URL and sends them through the
 * client's own transport. executeQuery and executeImageQuery build the request with
 * requestWithQuery, wrap it in an operation and pass it to enqueue. enqueue adapts the caller's
 * single completion into the operation's success and failure blocks. It finishes an invalid
 * request at once, and otherwise sends the request with the client's timeout, so the transport's
 * reply finishes the operation. Settings such as the timeout, TLS configuration and maximum reply
 * size apply to requests sent after they change.
 */
#include <corbelan/network/HTTPClient.h>

#include <corbelan/network/HTTPMethod.h>
#include <corbelan/network/HTTPTransport_p.h>

#include <bastwick/FormEncoding.h>
#include <bastwick/platform/Log.h>
#include <bastwick/platform/Text.h>

#include <QtCore/QStringList>
#include <QtCore/QUrlQuery>

namespace {

// Why a multipart body cannot carry these texts in its part headers, where a CR or LF
// would end a header early and let the rest read as headers or body of its own; a null
// text when it can.
QString lineBreakInPartHeaders(const HTTPURLRequest &request)
{
    // A CR or an LF anywhere in the text counts, not only at its end.
    const auto breaks = [](const QString &text) { return text.contains(u'\r') || text.contains(u'\n'); };
    const auto refusal = [](const char *what, const QString &text) {
        QString shown = Bastwick::logText(text);
        // The breaks are shown escaped so the refusal stays on one line and shows where the break
        // sits.
        shown.replace(u'\r', QLatin1String("\\r")).replace(u'\n', QLatin1String("\\n"));
        return Bastwick::format("The multipart body's %s \"%@\" holds a line break; nothing was sent", what,
                                shown);
    };
    // Checks the form field names first, then each file's field name, file name and content type;
    // the first text that breaks is the one named in the refusal.
    for (const auto &field : request.formFields)
        if (breaks(field.first))
            return refusal("field name", field.first);
    for (const HTTPFilePart &file : request.files) {
        if (breaks(file.name))
            return refusal("field name", file.name);
        if (breaks(file.fileName))
            return refusal("file name", file.fileName);
        if (breaks(file.mimeType))
            return refusal("content type", file.mimeType);
    }
    // A null text means no break was found; requestWithQuery tests isNull, not isEmpty.
    return QString();
}

} // namespace

const QString HTTPClient::kDefaultAccept = QStringLiteral("application/json;text/plain;text/html");
const QString HTTPClient::kUserAgent =
    QStringLiteral("Mozilla/5.0 (Macintosh; Intel Mac OS X 10_9_4) AppleWebKit/537.36 (KHTML, like Gecko) "
                   "Chrome/37.0.2062.120 Safari/537.36");

HTTPClient::HTTPClient(const QUrl &baseURL, const QString &accept)
    : m_baseURL(baseURL)
    , m_accept(accept)
    , m_transport(std::make_unique<Corbelan::HTTPTransport>(QStringLiteral("HTTPClient")))
{
}

HTTPClient::~HTTPClient() = default;

std::shared_ptr<HTTPClient> HTTPClient::initWithBaseNSURL(const QUrl &baseURL, const QString &accept)
{
    // Only an absolute base is kept, since requestWithQuery resolves every query path against it.
    if (baseURL.isEmpty() || !baseURL.isValid() || baseURL.isRelative())
        return nullptr;
    return std::make_shared<HTTPClient>(baseURL, accept);
}

std::shared_ptr<HTTPClient> HTTPClient::initWithBaseStringURL(const QString &baseURL, const QString &accept)
{
    const QUrl url = Bastwick::urlWithString(baseURL);
    // An empty result is refused here; the validity and absoluteness checks are left to
    // initWithBaseNSURL.
    if (url.isEmpty()) {
        XXXLog(QStringLiteral("initWithBaseStringURL url is nil!"));
        return nullptr;
    }
    return initWithBaseNSURL(url, accept);
}

QList<std::pair<QByteArray, QByteArray>> HTTPClient::defaultHeaders() const
{
    // Set as raw headers on every request that requestWithQuery builds.
    return {{"Accept", m_accept.toUtf8()}, {"User-Agent", kUserAgent.toUtf8()}};
}

QString HTTPClient::HTTPMethod(int code)
{
    return ::HTTPMethod(code);
}

int HTTPClient::HTTPMethodEnum(const QString &name)
{
    return ::HTTPMethodEnum(name);
}

void HTTPClient::setSslConfiguration(const QSslConfiguration &configuration)
{
    m_transport->setSslConfiguration(configuration);
}

void HTTPClient::setMaximumReplySize(qint64 bytes)
{
    m_transport->setMaximumReplySize(bytes);
}

void HTTPClient::setTimeoutMilliseconds(int ms)
{
    // Read by enqueue at each send, so operations already sent keep the timeout they had.
    m_timeoutMs = ms;
}

HTTPURLRequest HTTPClient::requestWithQuery(const HTTPQuery &query) const
{
    HTTPURLRequest built;
    const QString method = ::HTTPMethod(query.method());
    // An unknown code returns a request that carries only the error: no URL, headers or body.
    if (method.isNull()) {
        built.error = Bastwick::Error(kHTTPErrorDomain, kHTTPErrorUnknownMethod,
                                      Bastwick::format("No HTTP method has the code %d", query.method()));
        return built;
    }
    built.method = method.toLatin1();
    QUrl url = m_baseURL.resolved(QUrl(query.path(), QUrl::TolerantMode));
    for (const auto &[name, value] : defaultHeaders())
        built.request.setRawHeader(name, value);

    // Multipart parts take precedence: the parameters then travel as form fields in the multipart
    // body, never in the URL.
    if (!query.multiparts().isEmpty()) {
        built.multipart = true;
        for (auto it = query.parameters().cbegin(); it != query.parameters().cend(); ++it)
            built.formFields.append({it.key(), Corbelan::parameterText(it.value())});
        // Each part's keys are data, name, mimetype and filename; a missing key gives an empty
        // value.
        for (const QVariantMap &part : query.multiparts())
            built.files.append({part.value(QStringLiteral("data")).toByteArray(),
                                part.value(QStringLiteral("name")).toString(),
                                part.value(QStringLiteral("mimetype")).toString(),
                                part.value(QStringLiteral("filename")).toString()});
        // Refused while building, so the unsafe request never reaches the transport.
        if (const QString unsafe = lineBreakInPartHeaders(built); !unsafe.isNull()) {
            built.error = Bastwick::Error(kHTTPErrorDomain, kHTTPErrorUnsafeMultipartText, unsafe);
            return built;
        }
    } else if (!query.parameters().isEmpty()) {
        QList<std::pair<QString, QVariant>> pairs;
        for (auto it = query.parameters().cbegin(); it != query.parameters().cend(); ++it)
            pairs.append({it.key(), it.value()});
        const QString encoded = Corbelan::formEncoded(pairs);
        if (method == QLatin1String("GET") || method == QLatin1String("HEAD") ||
            method == QLatin1String("DELETE")) {
            const QString existing = url.query(QUrl::FullyEncoded);
            // Appended to any query already in the path, e.g. path "x?a=1" with parameter b=2
            // gives "a=1&b=2".
            url.setQuery(existing.isEmpty() ? encoded : existing + u'&' + encoded, QUrl::StrictMode);
        } else {
            built.request.setRawHeader("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
            built.body = encoded.toLatin1();
        }
    }
    // Set last so the URL includes the parameters appended above.
    built.request.setUrl(url);
    return built;
}

void HTTPClient::enqueue(const std::shared_ptr<HTTPRequestOperation> &operation, Completion completion,
                         bool readsJSON)
{
    // Without a completion, no completion blocks are set here. Success passes the result with no
    // error; failure passes an empty QVariant with the error.
    if (completion) {
        operation->setCompletionBlockWithSuccess(
            [completion](const std::shared_ptr<HTTPRequestOperation> &op, const QVariant &result) {
                completion(op, result, std::nullopt);
            },
            [completion](const std::shared_ptr<HTTPRequestOperation> &op, const Bastwick::Error &error) {
                completion(op, QVariant(), error);
            });
    }
    if (!operation->request().isValid()) {
        // Never sent: the operation fails at once with the request's error.
        Corbelan::HTTPReplyResult refused;
        operation->finish(refused);
        return;
    }
    // The callback holds the operation, keeping it alive until the reply finishes it; readsJSON
    // chooses how the transport reads the reply.
    operation->setTransfer(m_transport->send(
        operation->request(), m_timeoutMs,
        [operation](const Corbelan::HTTPReplyResult &reply) { operation->finish(reply); },
        readsJSON ? Corbelan::HTTPTransport::Reading::JSON : Corbelan::HTTPTransport::Reading::Bytes));
}

std::shared_ptr<HTTPRequestOperation> HTTPClient::executeQuery(const HTTPQuery &query, Completion completion)
{
    // The query's transform block goes with the operation.
    auto operation = std::make_shared<HTTPRequestOperation>(requestWithQuery(query), query.transformBlock());
    enqueue(operation, std::move(completion), true);
    return operation;
}

std::shared_ptr<RWImageRequestOperation> HTTPClient::executeImageQuery(const HTTPQuery &query,
                                                                       Completion completion)
{
    auto operation = std::make_shared<RWImageRequestOperation>(requestWithQuery(query));
    // Images are read as raw bytes, not JSON.
    enqueue(operation, std::move(completion), false);
    return operation;
}
