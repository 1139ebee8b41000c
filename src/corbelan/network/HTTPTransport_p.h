#pragma once

// Internal to Corbelan: the HTTP transport of the client and of the request wrappers, on
// libcurl. Each transport has a thread of its own, on which one multi handle drives all
// of its transfers; libcurl's cookie engine, shared by the transport's transfers, keeps
// the cookies its servers set and sends them back with later requests. libcurl reads the
// framing strictly (a body cut short of its Content-Length or of its last chunk, or a
// chunk size it cannot read, fails the transfer) and skips interim (1xx) replies; the
// transport adds its own checks: a Content-Length that is not one number, headers past
// 64 KiB and a 101 the request did not ask for fail too. A body is counted as its bytes
// arrive, and the transfer is stopped once it goes past the bound.

#include <corbelan/network/HTTPURLRequest.h>

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QSslConfiguration>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

QT_BEGIN_NAMESPACE
class QThread;
QT_END_NAMESPACE

namespace Corbelan {

// A parameter value as text: texts as they are, other values by their description.
QString parameterText(const QVariant &value);
// "k=v&k2=v2", keys and values form-encoded, pairs in the given order.
QString formEncoded(const QList<std::pair<QString, QVariant>> &pairs);

// How a transfer ended.
struct HTTPReplyResult
{
    // True when a final reply arrived whole, whatever its HTTP status (4xx and 5xx
    // included): status, content type and body are the server's answer. False when the
    // transfer failed (connection lost or refused, a malformed or cut reply, cancelled,
    // timed out, too large, a redirect refused): error and errorText say how, and whatever
    // status or bytes came before the failure are no answer (the body is empty).
    bool complete = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    bool timedOut = false; // the transfer's time-out ended it
    // The reply announced or sent more bytes than its bound.
    bool tooLarge = false;
    int status = 0; // the last HTTP status that arrived; 0 when none did
    QByteArray contentType;
    QByteArray body;
    QString errorText;
};

class HTTPEngine;

// A transfer in flight; abort() ends it with QNetworkReply::OperationCanceledError.
class HTTPTransfer : public std::enable_shared_from_this<HTTPTransfer>
{
public:
    void abort();
    // The HTTP status of the final reply once its headers have arrived; 0 before.
    int status() const { return m_status.load(); }

private:
    friend class HTTPTransport;
    friend class HTTPEngine;
    friend class HTTPExchange;
    std::weak_ptr<HTTPEngine> m_engine;
    std::atomic<bool> m_aborted{false};
    std::atomic<int> m_status{0};
};

// Lives on the thread that made it; sends on its own network thread.
class HTTPTransport
{
public:
    explicit HTTPTransport(const QString &threadName);
    ~HTTPTransport();

    // The certificate authorities set on the configuration become the only ones trusted
    // (none at all once they are set to an empty list: every "https" request is refused);
    // a configuration whose authorities were never set, the default or a copy of it with
    // other settings changed, trusts the system's.
    void setSslConfiguration(const QSslConfiguration &configuration);
    QSslConfiguration sslConfiguration() const;

    // The most bytes a reply body may hold, as announced (Content-Length) or as received:
    // a larger reply fails as soon as it passes the bound, instead of filling the memory.
    // Applies to transfers started afterwards; 0 or less lifts the bound.
    static constexpr qint64 kDefaultMaximumReplySize = qint64(64) * 1024 * 1024;
    void setMaximumReplySize(qint64 bytes);
    qint64 maximumReplySize() const;

    // The most bytes of a reply that is read as JSON, whatever the maximum reply size: a
    // JSON tree takes many times its text once parsed (up to about 30 times for a long
    // array of small values), so this bound is what keeps a parsed reply's memory in
    // bounds.
    static constexpr qint64 kMaximumJSONReplySize = qint64(4) * 1024 * 1024;

    // How many redirects a request follows; one more fails with TooManyRedirectsError.
    static constexpr int kMostRedirects = 20;

    // Sends on the network thread; done runs there once the transfer ends (also after a
    // time-out of timeoutMs, when that is above 0, or an abort). A time-out of 0 or less
    // sets none: the transfer ends when the server or the caller ends it. A reply read as
    // JSON is held to kMaximumJSONReplySize too.
    enum class Reading { Bytes, JSON };
    std::shared_ptr<HTTPTransfer> send(HTTPURLRequest outgoing, int timeoutMs,
                                       std::function<void(const HTTPReplyResult &)> done,
                                       Reading reading = Reading::Bytes);

    // Runs fn on the network thread. Once the transport has stopped (the shared one stops
    // as the application object goes), fn is dropped unrun.
    void post(std::function<void()> fn);

    // The transport of the request wrappers, shared by all of them.
    static HTTPTransport &shared();

private:
    void stop();

    std::shared_ptr<HTTPEngine> m_engine;
    QThread *m_thread = nullptr;
    mutable QMutex m_mutex;
    QSslConfiguration m_ssl;
    bool m_hasSsl = false;
    // m_ssl's trust as PEM for libcurl: none for the system's, empty for no authority at all.
    std::optional<QByteArray> m_authorities;
    qint64 m_maximumReplySize = kDefaultMaximumReplySize;
};

} // namespace Corbelan
