#pragma once

#include <corbelan/CorbelanExport.h>
#include <corbelan/network/HTTPQuery.h>
#include <corbelan/network/HTTPRequestOperation.h>
#include <corbelan/network/RWImageRequestOperation.h>

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtNetwork/QSslConfiguration>

#include <functional>
#include <memory>

namespace Corbelan {
class HTTPTransport;
}

// A small JSON-over-HTTP client for one base URL. Every request carries the client's
// "Accept" and "User-Agent" headers; GET, HEAD and DELETE send their parameters in the
// query, the other methods form-encoded in the body, and a query with file parts sends a
// multipart body (a field name, file name or content type holding a line break is
// refused with kHTTPErrorUnsafeMultipartText, nothing sent). Requests run on the client's
// own network thread with a time-out of 60 seconds and follow up to 20 redirects (never
// from "https" to "http"); certificates are always checked against the client's SSL
// configuration (the system's unless one is set). A reply may hold setMaximumReplySize()
// bytes, and a reply read as JSON no more than 4 MiB whatever that bound is (a parsed
// tree takes many times its text). The client keeps the cookies its
// servers set and sends them back with its later requests. Callbacks run on the main
// queue. Thread-safe.
class CORBELAN_EXPORT HTTPClient : public std::enable_shared_from_this<HTTPClient>
{
public:
    using Completion =
        std::function<void(const std::shared_ptr<HTTPRequestOperation> &operation, const QVariant &result,
                           const std::optional<Bastwick::Error> &error)>;

    static const QString kDefaultAccept; // "application/json;text/plain;text/html"
    static const QString kUserAgent;

    // Null when the URL is empty or not absolute.
    static std::shared_ptr<HTTPClient> initWithBaseNSURL(const QUrl &baseURL,
                                                         const QString &accept = kDefaultAccept);
    // The text goes through Bastwick::urlWithString; null (with a log line) when it gives
    // no URL.
    static std::shared_ptr<HTTPClient> initWithBaseStringURL(const QString &baseURL,
                                                             const QString &accept = kDefaultAccept);

    explicit HTTPClient(const QUrl &baseURL, const QString &accept);
    ~HTTPClient();

    const QUrl &baseURL() const { return m_baseURL; }
    QList<std::pair<QByteArray, QByteArray>> defaultHeaders() const;

    HTTPURLRequest requestWithQuery(const HTTPQuery &query) const;
    std::shared_ptr<HTTPRequestOperation> executeQuery(const HTTPQuery &query, Completion completion);
    std::shared_ptr<RWImageRequestOperation> executeImageQuery(const HTTPQuery &query, Completion completion);

    static QString HTTPMethod(int code);
    static int HTTPMethodEnum(const QString &name);

    void setSslConfiguration(const QSslConfiguration &configuration);
    // The longest a request may take, for requests started afterwards; 0 or less sets no
    // time-out, so only the server, cancel() or the client's end ends a request.
    void setTimeoutMilliseconds(int ms);
    // The most bytes a reply may hold (64 MiB unless set; 0 lifts the bound): a reply
    // announcing or sending more fails with kHTTPErrorReplyTooLarge. For requests started
    // afterwards.
    void setMaximumReplySize(qint64 bytes);

private:
    // readsJSON: the reply is parsed as JSON, and held to the JSON bound too.
    void enqueue(const std::shared_ptr<HTTPRequestOperation> &operation, Completion completion,
                 bool readsJSON);

    QUrl m_baseURL;
    QString m_accept;
    int m_timeoutMs = 60000;
    std::unique_ptr<Corbelan::HTTPTransport> m_transport;
};
