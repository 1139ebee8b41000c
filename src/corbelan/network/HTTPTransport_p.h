#pragma once

// Internal to Corbelan: the HTTP/1.1 exchanges of the HTTP client and the request
// wrappers, each over a connection of its own (TCP, or TLS for "https"), run on a thread
// of the transport's own. A reply is read from the socket only as fast as it is taken,
// so its size is checked as it arrives and nothing of it piles up in between.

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

// What came back.
struct HTTPReplyResult
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    bool timedOut = false; // our own timer ended the transfer
    int status = 0;        // 0 when no HTTP status arrived
    QByteArray contentType;
    QByteArray body;
    QString errorText;
    // The transport stopped the transfer: the reply announced or sent more bytes than its
    // maximum reply size (error and errorText say so; the body is dropped).
    bool tooLarge = false;
};

class HTTPExchange;

// A transfer in flight; abort() ends it with QNetworkReply::OperationCanceledError.
class HTTPTransfer : public std::enable_shared_from_this<HTTPTransfer>
{
public:
    void abort();

private:
    friend class HTTPTransport;
    friend class HTTPExchange;
    QMutex m_mutex;
    HTTPExchange *m_exchange = nullptr; // lives on the transport's thread
    bool m_aborted = false;
    QObject *m_context = nullptr;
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

    // Sends on the network thread; done runs there once the transfer ends (also after a
    // time-out of timeoutMs, when that is above 0, or an abort).
    std::shared_ptr<HTTPTransfer> send(HTTPURLRequest outgoing, int timeoutMs,
                                       std::function<void(const HTTPReplyResult &)> done);

    // Runs fn on the network thread.
    void post(std::function<void()> fn);

    // The transport of the request wrappers, shared by all of them.
    static HTTPTransport &shared();

private:
    QThread *m_thread = nullptr;
    QObject *m_context = nullptr; // lives on m_thread
    mutable QMutex m_mutex;
    QSslConfiguration m_ssl;
    bool m_hasSsl = false;
    qint64 m_maximumReplySize = kDefaultMaximumReplySize;
};

} // namespace Corbelan
