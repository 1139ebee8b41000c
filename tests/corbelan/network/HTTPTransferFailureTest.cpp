// A transfer that fails after its status line (a body cut short or malformed, a cancel,
// the client gone) reaches every caller as a failure, never as a reply with what had
// arrived of its body.

#include <corbelan/network/HTTPClient.h>
#include <corbelan/network/HTTPRequest.h>

#include "support/LocalHTTPServer.h"
#include "support/WaitFor.h"

#include <QtCore/QMutex>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using TestSupport::LocalHTTPServer;

namespace {

// How a hostile reply ends.
enum class End {
    Server, // the server closes after the bytes below
    Cancel, // the bytes stop mid-body; the caller cancels
    Gone,   // the bytes stop mid-body; the caller's client is destroyed
};

QByteArray head(const QByteArray &framing)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n" + framing + "\r\n\r\n";
}

struct Row
{
    const char *what;
    // The reply's bytes, given what comes of its body before it goes wrong.
    std::function<QByteArray(const QByteArray &partial)> bytes;
    End end = End::Server;
    bool fails = true;
};

const Row kRows[] = {
    {"whole (the control)",
     [](const QByteArray &p) { return head("Content-Length: " + QByteArray::number(p.size())) + p; },
     End::Server, false},
    {"body cut short", [](const QByteArray &p) { return head("Content-Length: 100") + p; }},
    {"chunk cut short",
     [](const QByteArray &p) { return head("Transfer-Encoding: chunked") + "40\r\n" + p; }},
    {"invalid Content-Length", [](const QByteArray &p) { return head("Content-Length: 7x") + p; }},
    {"two different Content-Lengths",
     [](const QByteArray &p) {
         return head("Content-Length: " + QByteArray::number(p.size()) + "\r\nContent-Length: 100") + p;
     }},
    {"a header over 64 KiB",
     [](const QByteArray &p) {
         return head("X-Big: " + QByteArray(70 * 1024, 'a') +
                     "\r\nContent-Length: " + QByteArray::number(p.size())) +
                p;
     }},
    {"cancelled mid-body", [](const QByteArray &p) { return head("Content-Length: 100") + p; }, End::Cancel},
    {"client destroyed mid-body", [](const QByteArray &p) { return head("Content-Length: 100") + p; },
     End::Gone},
};

// One way of sending a request, and what it heard.
struct Caller
{
    const char *what;
    QByteArray partial; // a body the caller would take as an answer
    bool hasClient;     // sent through an HTTPClient (else a request wrapper)
};

const Caller kCallers[] = {
    {"wrapper JSON GET", R"({"result":0})", false},
    {"wrapper upload", "200", false},
    {"HTTPClient query", R"({"a":1})", true},
    {"HTTPClient upload", R"({"a":1})", true},
};

struct Heard
{
    QMutex mutex;
    std::atomic<int> calls{0};
    int successes = 0;
    QStringList failures; // wrappers: "code|message"
    qint64 errorCode = 0; // HTTPClient: the error's code
    std::function<void()> cancel;
    std::function<int()> status;

    void succeeded()
    {
        QMutexLocker lock(&mutex);
        ++successes;
        ++calls;
    }
    void failed(const QString &text, qint64 code)
    {
        QMutexLocker lock(&mutex);
        failures.append(text);
        errorCode = code;
        ++calls;
    }
};

void start(const Caller &caller, const QUrl &url, const std::shared_ptr<HTTPClient> &client, Heard &heard)
{
    if (!caller.hasClient) {
        const HTTPRequest::FailedBlock failed = [&heard](const QString &code, const QString &message) {
            heard.failed(code + u'|' + message, code.toLongLong());
        };
        const HTTPRequest::CompletionBlock completion = [&heard](const QVariant &) { heard.succeeded(); };
        std::shared_ptr<RWHTTPRequest> request;
        if (caller.partial == "200") {
            auto upload = HTTPRequest::fileUploadRequestWithURL(url.toString(), QByteArray("file bytes"),
                                                                failed, completion);
            upload->startAsynchronous();
            request = upload;
        } else {
            request = HTTPRequest::sendJSONRequestWithURL(url.toString(), failed, completion);
        }
        heard.cancel = [request] { request->cancel(); };
        heard.status = [request] { return request->responseStatusCode(); };
        return;
    }
    HTTPQuery query(0, QStringLiteral("x"), {});
    if (QByteArray(caller.what).contains("upload")) {
        query = HTTPQuery(1, QStringLiteral("up"), {});
        query.addFileData(QByteArray("file bytes"), QStringLiteral("file"), QStringLiteral("text/plain"),
                          QStringLiteral("a.txt"));
    }
    auto operation = client->executeQuery(
        query, [&heard](const auto &, const QVariant &, const std::optional<Bastwick::Error> &error) {
            if (error)
                heard.failed(error->description, error->code);
            else
                heard.succeeded();
        });
    heard.cancel = [operation] { operation->cancel(); };
    heard.status = [operation] { return operation->statusCode(); };
}

} // namespace

TEST(HTTPTransferFailure, AFailedTransferIsAFailureForEveryCaller)
{
    HTTPRequest::setTimeoutSeconds(20, 20);
    for (const Row &row : kRows) {
        for (const Caller &caller : kCallers) {
            if (row.end == End::Gone && !caller.hasClient)
                continue; // the wrappers' transport lives as long as the application
            SCOPED_TRACE(std::string(row.what) + " × " + caller.what);
            LocalHTTPServer server;
            ASSERT_TRUE(server.listen());
            LocalHTTPServer::Reply reply;
            reply.raw = row.bytes(caller.partial);
            reply.keepOpen = row.end != End::Server;
            server.setReply(reply);
            auto client = HTTPClient::initWithBaseNSURL(server.url(QStringLiteral("/api/")));
            Heard heard;
            start(caller, server.url(QStringLiteral("/api/x")), client, heard);

            if (row.end != End::Server) {
                // Once the headers are in, the body has begun.
                ASSERT_TRUE(waitFor([&] { return heard.status() == 200; }));
                if (row.end == End::Cancel)
                    heard.cancel();
                else
                    client.reset();
            }
            ASSERT_TRUE(waitFor([&] { return heard.calls.load() > 0; }));
            // Anything else the caller was going to hear has been posted by now.
            ASSERT_TRUE(TestSupport::waitForMainQueue());
            QMutexLocker lock(&heard.mutex);
            EXPECT_EQ(heard.calls.load(), 1);
            if (!row.fails) {
                EXPECT_EQ(heard.successes, 1) << heard.failures.join(u' ').toStdString();
                continue;
            }
            EXPECT_EQ(heard.successes, 0) << "told done with what had arrived";
            if (heard.failures.size() != 1) {
                ADD_FAILURE() << "no failure heard";
                continue;
            }
            if (caller.hasClient) {
                // A transport error, not the reply's status.
                EXPECT_NE(heard.errorCode, 200) << heard.failures.first().toStdString();
                if (row.end != End::Server) {
                    EXPECT_EQ(heard.errorCode, QNetworkReply::OperationCanceledError);
                }
            } else {
                EXPECT_NE(heard.errorCode, 0) << heard.failures.first().toStdString();
                if (row.end == End::Cancel) {
                    EXPECT_EQ(heard.failures.first(), QStringLiteral("4|The request was cancelled"));
                }
            }
        }
    }
    HTTPRequest::setTimeoutSeconds(15, 120);
}
