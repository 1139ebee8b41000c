/*
 * Builds, starts and judges the application's form and JSON requests over RWHTTPRequest and
 * RWFormDataRequest. requestWithURL makes a request from a URL text and optional post data. The
 * send functions wire their blocks through wireJSONRequest and start the request;
 * fileUploadRequestWithURL wires its own blocks and leaves starting to the caller.
 * responseFailedWithRequest is the one check of a finished request: it reports transport errors
 * and failing result envelopes through the failed block and returns a verdict that
 * completeJSONRequest acts on. Time-outs come from two process-wide atomics, read as each request
 * is made.
 */
#include <corbelan/network/HTTPRequest.h>

#include <corbelan/network/JSONText.h>

#include <bastwick/FormEncoding.h>
#include <bastwick/StringAdditions.h>
#include <bastwick/platform/DispatchQueue.h>
#include <bastwick/platform/Log.h>
#include <bastwick/platform/Text.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

#include <atomic>

namespace {

// Read as each request is made, so setTimeoutSeconds changes only requests made afterwards; atomic
// because any thread may set or read them.
std::atomic<double> g_jsonTimeout{15};
std::atomic<double> g_uploadTimeout{120};

// Looked up in the "HTTPRequest" translation context; Qt hands back the text itself when no
// translation is loaded.
QString localized(const char *text)
{
    return QCoreApplication::translate("HTTPRequest", text);
}

// Whether a reply says nothing: its text, read as UTF-8, is empty or white space only
// (tabs and spaces of every width, a no-break space among them; a line break is content).
// The JSON requests and the upload judge by this one rule.
bool isBlankReply(const QByteArray &data)
{
    return Bastwick::isEmptyOrWhitespace(QString::fromUtf8(data));
}

// The reply check's verdict acted on by the JSON requests' completion block.
void completeJSONRequest(const RWHTTPRequest &request, const HTTPRequest::FailedBlock &failed,
                         const HTTPRequest::CompletionBlock &completion, const std::function<void()> &resend)
{
    // The verdict is 0 for success, 1 when failed has already been told, 2 for a timed-out
    // session, and 3 for a reply that is neither blank nor JSON.
    switch (HTTPRequest::responseFailedWithRequest(request, failed)) {
    case 3:
        if (failed)
            failed(QStringLiteral("network.data.json.exception"), localized("Please Try later"));
        break;
    case 2:
        // The resend is posted to the global queue and makes a new request only if
        // timeoutAutoLogin() says so; failed is not called for this verdict.
        Bastwick::globalQueue()->async([resend] {
            if (HTTPRequest::timeoutAutoLogin())
                resend();
        });
        break;
    case 1:
        break;
    default:
        // Parsed by the check already: the same tree, not a second parse.
        if (completion)
            completion(request.responseJSON());
    }
}

template <class Request>
void wireJSONRequest(const std::shared_ptr<Request> &request, const HTTPRequest::FailedBlock &failed,
                     const HTTPRequest::CompletionBlock &completion, const std::function<void()> &resend)
{
    // Weak: a strong pointer captured in the request's own blocks would keep the request alive
    // through itself. Once it is gone, neither block runs.
    std::weak_ptr<Request> weak = request;
    request->setReadsJSON(true);
    request->setTimeOutSeconds(HTTPRequest::jsonTimeoutSeconds());
    request->setCompletionBlock([weak, failed, completion, resend] {
        if (auto self = weak.lock())
            completeJSONRequest(*self, failed, completion, resend);
    });
    // A transport failure goes through the same check, which reports its code and text through
    // failed; the verdict is not acted on here.
    request->setFailedBlock([weak, failed] {
        if (auto self = weak.lock())
            HTTPRequest::responseFailedWithRequest(*self, failed);
    });
}

} // namespace

double HTTPRequest::jsonTimeoutSeconds()
{
    return g_jsonTimeout;
}

double HTTPRequest::uploadTimeoutSeconds()
{
    return g_uploadTimeout;
}

void HTTPRequest::setTimeoutSeconds(double json, double upload)
{
    g_jsonTimeout = json;
    g_uploadTimeout = upload;
}

bool HTTPRequest::timeoutAutoLogin()
{
    return false;
}

// Codes 1 to 11 index the table from one, so 2 gives "The request timed out". The reply-too-large
// code has its own text, and every other code, 0 and negatives included, gives "Unknown
// exception".
QString HTTPRequest::transportErrorText(qint64 code)
{
    static const char *const texts[] = {
        "A connection failure occurred",
        "The request timed out",
        "Authentication needed",
        "The request was cancelled",
        "Unable to create request (bad url?)",
        "Unable to obtain information on proxy servers needed for request",
        "Failed to get authentication object from response headers",
        "Failed to move file",
        "The request failed because it redirected too many times",
        "Unknown exception",
        "Compression data failed",
    };
    if (code >= 1 && code <= 11)
        return localized(texts[code - 1]);
    if (code == RWHTTPRequest::kReplyTooLargeCode)
        return localized("The reply is larger than a request may read");
    return localized("Unknown exception");
}

// Keys only, with the values masked, for the log: {"name": "a", "pwd": "b"} gives
// "name=***&pwd=***", in the map's key order.
QString HTTPRequest::debugContentFromPostData(const QVariantMap &postData)
{
    if (postData.isEmpty())
        return QString();
    QStringList pairs;
    for (auto it = postData.cbegin(); it != postData.cend(); ++it)
        pairs.append(it.key() + QStringLiteral("=***"));
    return pairs.join(u'&');
}

std::shared_ptr<RWFormDataRequest> HTTPRequest::requestWithURL(const QString &url, const QVariant &postData)
{
    auto request = RWFormDataRequest::requestWithURL(Bastwick::urlWithString(url));
    request->setShouldUseRFC2616RedirectBehaviour(true);
    request->setShouldAttemptPersistentConnection(true);
    // A map becomes form fields and a byte array becomes the raw body. Post data of any other
    // type, or none, leaves the request without a body.
    const int kind = postData.metaType().id();
    if (kind == QMetaType::QVariantMap) {
        const QVariantMap values = postData.toMap();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            request->setPostValue(it.value(), it.key());
        XXXLog(Bastwick::format("The request url : %@?%@", url, debugContentFromPostData(values)));
    } else if (kind == QMetaType::QByteArray) {
        request->setPostBody(postData.toByteArray());
        request->setShouldStreamPostDataFromDisk(true);
        XXXLog(Bastwick::format("----The request url : %@", url));
    }
    return request;
}

std::shared_ptr<RWHTTPRequest> HTTPRequest::requestWithURL(const QString &url)
{
    XXXLog(Bastwick::format("The request url : %@", url));
    auto request = RWHTTPRequest::requestWithURL(Bastwick::urlWithString(url));
    request->setShouldAttemptPersistentConnection(false);
    return request;
}

std::shared_ptr<RWFormDataRequest> HTTPRequest::sendJSONRequestWithURL(const QString &url,
                                                                       const QVariant &postData,
                                                                       FailedBlock failed,
                                                                       CompletionBlock completion)
{
    auto request = requestWithURL(url, postData);
    // The resend repeats the whole call with the same arguments, so a retry is a new request
    // carrying the same blocks.
    wireJSONRequest(request, failed, completion, [url, postData, failed, completion] {
        sendJSONRequestWithURL(url, postData, failed, completion);
    });
    request->startAsynchronous();
    return request;
}

std::shared_ptr<RWHTTPRequest> HTTPRequest::sendJSONRequestWithURL(const QString &url, FailedBlock failed,
                                                                   CompletionBlock completion)
{
    auto request = requestWithURL(url);
    wireJSONRequest(request, failed, completion,
                    [url, failed, completion] { sendJSONRequestWithURL(url, failed, completion); });
    request->startAsynchronous();
    return request;
}

std::shared_ptr<RWFormDataRequest> HTTPRequest::fileUploadRequestWithURL(const QString &url,
                                                                         const QVariant &postData,
                                                                         FailedBlock failed,
                                                                         CompletionBlock completion)
{
    auto request = requestWithURL(url, postData);
    // Uploads take the upload time-out and are not read as JSON; the caller starts the request.
    request->setTimeOutSeconds(uploadTimeoutSeconds());
    request->setPostFormat(0);
    std::weak_ptr<RWFormDataRequest> weak = request;
    request->setCompletionBlock([weak, failed, completion] {
        auto self = weak.lock();
        if (!self)
            return;
        const QByteArray data = self->responseData();
        const QString text = QString::fromUtf8(data);
        XXXLog(Bastwick::format("The server response is : \n%@", Bastwick::logText(text)));
        // An upload reply is plain text, not an envelope. A blank reply or exactly "200" succeeds
        // and hands the text on. "2005" fails with that code, and anything else fails with at most
        // the first 200 characters of the reply.
        if (isBlankReply(data) || text == QLatin1String("200")) {
            if (completion)
                completion(text);
        } else if (text == QLatin1String("2005")) {
            if (failed)
                failed(QStringLiteral("2005"), QStringLiteral("容量满了"));
        } else if (failed) {
            failed(QStringLiteral("network.upload.unexpected"), text.left(200));
        }
    });
    request->setFailedBlock([weak, failed] {
        if (auto self = weak.lock())
            responseFailedWithRequest(*self, failed);
    });
    return request;
}

int HTTPRequest::responseFailedWithRequest(const RWHTTPRequest &request, const FailedBlock &failed)
{
    // A transport error is checked first: its code and transportErrorText go to failed, and the
    // body is never looked at.
    if (const std::optional<Bastwick::Error> error = request.error(); error && error->code != 0) {
        XXXLog(Bastwick::format("----The request failed, the error reason is ----\n%@.", error->toString()));
        if (failed)
            failed(QString::number(error->code), transportErrorText(error->code));
        return 1;
    }
    const QByteArray data = request.responseData();
    XXXLog(Bastwick::format("The server response is : \n%@", Bastwick::logText(data)));
    if (isBlankReply(data))
        return 0;
    const QVariant reply = request.responseJSON();
    // A body that is not JSON gives verdict 3 without calling failed; completeJSONRequest reports
    // it.
    if (!reply.isValid())
        return 3;
    if (reply.metaType().id() != QMetaType::QVariantMap)
        return 0; // no envelope to read: the reply is handed on as it is
    const QVariantMap envelope = reply.toMap();
    const QString errorCode = Bastwick::describe(envelope.value(QStringLiteral("errorCode")));
    QString message = Bastwick::describe(envelope.value(QStringLiteral("msg")));
    // A missing or non-numeric "result" reads as 0, so {"msg": "x"} counts as success.
    const qint64 result = envelope.value(QStringLiteral("result")).toLongLong();
    if (result == 0)
        return 0;
    // A timed-out session is reported only by its verdict, and failed is left uncalled so that the
    // resend path can act.
    if (result == 2 && errorCode == QLatin1String("cloudsync.2.userLogInOutOfTime")) {
        XXXLog(QStringLiteral("会话已超时，请重新登录!"));
        return 2;
    }
    if (result == 3) {
        XXXLog(QStringLiteral("抱歉，系统内部错误，请稍后再试"));
        message = localized("Please Try later");
    }
    // Any other nonzero result reports its envelope: {"result": 1, "errorCode": "e1", "msg": "m"}
    // calls failed("e1", "m") and returns 1. Result 3 sends the localized retry text in place of
    // msg.
    if (failed)
        failed(errorCode, message);
    return 1;
}
