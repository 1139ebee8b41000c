#pragma once

// Internal to Corbelan: one QNetworkAccessManager per transport, on a thread of the
// transport's own, which the HTTP client and the request wrappers send through. The
// manager keeps the cookies its servers set and sends them back with later requests.
// A reply's body is taken as it arrives, through a read buffer of 64 KiB, so its size is
// checked as it comes and a reply past the bound is stopped before it fills the memory.
// A reply cut short (a closed connection before its Content-Length or its last chunk),
// one whose Content-Length is not one number, or whose headers pass 64 KiB is a failed
// transfer. How chunk sizes read is the manager's business: Qt 6.4 takes a size it cannot
// read (garbage, a sign, more than 16 hex digits) for the last chunk: the body before it
// may then arrive as a whole reply, or the transfer wait for its time-out.

#include <corbelan/network/HTTPURLRequest.h>

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QSslConfiguration>

#include <atomic>
#include <functional>
#include <memory>

QT_BEGIN_NAMESPACE
class QThread;
class QObject;
QT_END_NAMESPACE

namespace Corbelan {

// A parameter value as text: texts as they are, other values by their description.
QString parameterText(const QVariant &value);
// "k=v&k2=v2", keys and values form-encoded, pairs in the given order.
QString formEncoded(const QList<std::pair<QString, QVariant>> &pairs);

// How a transfer ended.
struct HTTPReplyResult
{
    // True when a reply arrived whole, whatever its HTTP status (4xx and 5xx included):
    // status, content type and body are the server's answer. False when the transfer
    // failed (connection lost or refused, a malformed or cut reply, cancelled, timed
    // out, too large, a redirect refused): error and errorText say how, and whatever
    // status or bytes came before the failure are no answer (the body is empty).
    bool complete = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    bool timedOut = false; // our own timer ended the transfer
    // The reply announced or sent more bytes than its maximum reply size.
    bool tooLarge = false;
    int status = 0; // the last HTTP status that arrived; 0 when none did
    QByteArray contentType;
    QByteArray body;
    QString errorText;
};

class HTTPExchange;

// A transfer in flight; abort() ends it with QNetworkReply::OperationCanceledError.
class HTTPTransfer : public std::enable_shared_from_this<HTTPTransfer>
{
public:
    void abort();
    // The HTTP status of the reply once its headers have arrived; 0 before.
    int status() const { return m_status.load(); }

private:
    friend class HTTPTransport;
    friend class HTTPExchange;
    QMutex m_mutex;
    QNetworkReply *m_reply = nullptr; // lives on the transport's thread
    bool m_aborted = false;
    QObject *m_context = nullptr;
    std::atomic<int> m_status{0};
};

// Lives on the thread that made it; sends on its own network thread.
class HTTPTransport
{
public:
    explicit HTTPTransport(const QString &threadName);
    ~HTTPTransport();

    void setSslConfiguration(const QSslConfiguration &configuration);
    QSslConfiguration sslConfiguration() const;

    // The most bytes a reply body may hold, as announced (Content-Length) or as received:
    // a larger reply fails as soon as it passes the bound, instead of filling the memory.
    // Applies to transfers started afterwards; 0 or less lifts the bound.
    static constexpr qint64 kDefaultMaximumReplySize = qint64(64) * 1024 * 1024;
    void setMaximumReplySize(qint64 bytes);
    qint64 maximumReplySize() const;

    // How many redirects a request follows; one more fails with TooManyRedirectsError.
    static constexpr int kMostRedirects = 20;

    // Sends on the network thread; done runs there once the transfer ends (also after a
    // time-out of timeoutMs, when that is above 0, or an abort). A time-out of 0 or less
    // sets no timer: the transfer ends when the server or the caller ends it.
    std::shared_ptr<HTTPTransfer> send(HTTPURLRequest outgoing, int timeoutMs,
                                       std::function<void(const HTTPReplyResult &)> done);

    // Runs fn on the network thread.
    void post(std::function<void()> fn);

    // The transport of the request wrappers, shared by all of them.
    static HTTPTransport &shared();

private:
    QThread *m_thread = nullptr;
    QObject *m_context = nullptr; // lives on m_thread; owns the manager
    mutable QMutex m_mutex;
    QSslConfiguration m_ssl;
    bool m_hasSsl = false;
    qint64 m_maximumReplySize = kDefaultMaximumReplySize;
};

} // namespace Corbelan
