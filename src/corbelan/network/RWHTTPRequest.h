#pragma once

#include <corbelan/CorbelanExport.h>

#include <corbelan/network/HTTPURLRequest.h>

#include <bastwick/platform/Error.h>

#include <QtCore/QByteArray>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <QtNetwork/QSslConfiguration>

#include <functional>
#include <memory>
#include <optional>

namespace Corbelan {
struct HTTPReplyResult;
class HTTPTransfer;
} // namespace Corbelan

// One GET request of the request wrappers, sent on their shared network thread. Its
// blocks run on that thread: the completion block once a reply arrived whole (whatever
// its HTTP status), the failed block once the transfer failed, before or after a status
// arrived (a body cut short or malformed is a failure, never a reply). A transport
// failure is an error with one of the wrappers' codes: 1 connection (refused, host not
// found, closed, TLS), 2 time-out (our own timer), 3 authentication, 4 cancelled, 5 bad
// URL or scheme, 6 proxy not found, 9 too many redirects, 10 anything else (a malformed
// reply, a redirect from "https" to "http"), 13 a reply larger than the maximum reply
// size. Certificates are always checked; setSslConfiguration replaces the system's trust
// for every wrapper request. The wrappers share one cookie jar: a cookie a server sets
// goes back to it with later requests.
class CORBELAN_EXPORT RWHTTPRequest : public std::enable_shared_from_this<RWHTTPRequest>
{
public:
    using Block = std::function<void()>;

    static const QString kErrorDomain; // "com.request.model.wrapper"

    static std::shared_ptr<RWHTTPRequest> requestWithURL(const QUrl &url);
    explicit RWHTTPRequest(const QUrl &url);
    virtual ~RWHTTPRequest();

    const QUrl &url() const { return m_url; }
    void setShouldAttemptPersistentConnection(bool persistent);
    bool shouldAttemptPersistentConnection() const { return m_persistent; }
    // The longest the whole transfer may take (60 seconds unless set); 0 or less sets no
    // time-out, so only the server or cancel() ends the transfer.
    void setTimeOutSeconds(double seconds);
    double timeOutSeconds() const { return m_timeoutSeconds; }
    void setCompletionBlock(Block block);
    void setFailedBlock(Block block);

    // Sends the request; returns at once.
    void startAsynchronous();
    // Ends a running request: it fails with code 4.
    void cancel();

    // The reply is read as JSON: it is held to the JSON bound as well as to the maximum
    // reply size (a larger one fails with code 13), and responseJSON() parses it.
    void setReadsJSON(bool json) { m_readsJSON = json; }
    bool readsJSON() const { return m_readsJSON; }

    // After the request has ended:
    std::optional<Bastwick::Error> error() const;
    QString responseString() const;
    QByteArray responseData() const;
    // The reply parsed as JSON, parsed once on the first call and kept; invalid when the
    // reply is empty or not JSON.
    QVariant responseJSON() const;
    // The reply's HTTP status once its headers have arrived (while the body still comes,
    // too); 0 before.
    int responseStatusCode() const;

    // The trust of every wrapper request (tests trust their own certificate authority).
    static void setSslConfiguration(const QSslConfiguration &configuration);
    // The most bytes a reply of a wrapper request may hold (64 MiB unless set; 0 lifts
    // the bound): a reply announcing or sending more fails with code 13. For requests
    // started afterwards.
    static constexpr int kReplyTooLargeCode = 13;
    static void setMaximumReplySize(qint64 bytes);

    // The wrappers' code of a transport failure (see above).
    static int errorCodeOf(const Corbelan::HTTPReplyResult &reply);

protected:
    // The method, URL, headers and body to send.
    virtual HTTPURLRequest outgoing() const;

private:
    void finish(const Corbelan::HTTPReplyResult &reply);

    QUrl m_url;
    bool m_persistent = true;
    bool m_readsJSON = false;
    double m_timeoutSeconds = 60;
    mutable QMutex m_mutex;
    Block m_completion;
    Block m_failed;
    std::optional<Bastwick::Error> m_error;
    QByteArray m_response;
    mutable std::optional<QVariant> m_responseJSON;
    int m_status = 0;
    std::shared_ptr<Corbelan::HTTPTransfer> m_transfer;
};
