// A transfer that does not end with a whole final reply (a body cut short or malformed, an
// interim reply taken for the answer, a reply past the bound, a cancel, the client gone)
// reaches every caller as a failure, never as a reply with what had arrived of its body.

#include <corbelan/network/HTTPClient.h>
#include <corbelan/network/HTTPRequest.h>
#include <corbelan/network/HTTPTransport_p.h>

#include "support/LocalHTTPServer.h"
#include "support/PeakMemory.h"
#include "support/WaitFor.h"

#include <QtCore/QBuffer>
#include <QtCore/QMutex>
#include <QtCore/QScopeGuard>
#include <QtCore/QThread>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>

using TestSupport::LocalHTTPServer;

namespace {

// How a hostile reply ends.
enum class End {
    Server,  // the server closes after the bytes below
    Cancel,  // the bytes stop mid-body; the caller cancels
    Gone,    // the bytes stop mid-body; the caller's client is destroyed
    Endless, // chunks, again and again, until the client stops
};

// What the caller is to hear.
enum class Expect {
    Whole,       // the reply, as a success
    Transport,   // a transport failure (no reply)
    Answer,      // the final reply's refusal (a 500 whose body each caller takes as a failure)
    TooLarge,    // the reply went past the bound, and the memory stayed near it
    NoImageHere, // the image caller fails; the others take the empty reply as success
};

QByteArray head(const QByteArray &framing, const QByteArray &status = "200 OK")
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\n" + framing + "\r\n\r\n";
}

QByteArray chunk(const QByteArray &data)
{
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

struct Row
{
    const char *what;
    // The reply's bytes, given what comes of its body before it goes wrong and the
    // body of a final reply the caller is to report as a failure.
    std::function<QByteArray(const QByteArray &partial, const QByteArray &refusal)> bytes;
    Expect expect = Expect::Transport;
    End end = End::Server;
    int repeats = 1;    // for faults that show only now and then
    bool reset = false; // the server ends with a reset instead of a close
};

// The final reply after an interim one: a 500 with the caller's refusal as its body.
QByteArray refusedAfter(const QByteArray &interim, const QByteArray &refusal)
{
    return interim +
           head("Content-Length: " + QByteArray::number(refusal.size()), "500 Internal Server Error") +
           refusal;
}

// A chunked body whose second chunk size cannot be read; what that chunk would bring is
// blank, so that only the framing can fail the reply.
QByteArray brokenChunkAfter(const QByteArray &partial, const QByteArray &broken)
{
    return head("Transfer-Encoding: chunked") + chunk(partial) + broken + "0\r\n\r\n";
}

// One way of sending a request, and what it heard.
enum class Kind { WrapperGet, WrapperPost, WrapperUpload, ClientGet, ClientPost, ClientUpload, ClientImage };

QByteArray pngBytes()
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    image.save(&buffer, "PNG");
    return png;
}

struct Caller
{
    const char *what;
    Kind kind;
    QByteArray partial;   // a body the caller would take as an answer
    QByteArray refusal;   // a body of a 500 the caller reports as a failure
    QString refusalHeard; // wrappers: the failure that refusal gives
    bool hasClient() const { return kind >= Kind::ClientGet; }
};

const QList<Caller> &callers()
{
    static const QByteArray envelope = R"({"result":1,"errorCode":"refused","msg":"refused"})";
    static const QList<Caller> all = {
        {"wrapper JSON GET", Kind::WrapperGet, R"({"result":0})", envelope,
         QStringLiteral("refused|refused")},
        {"wrapper JSON POST", Kind::WrapperPost, R"({"result":0})", envelope,
         QStringLiteral("refused|refused")},
        {"wrapper upload", Kind::WrapperUpload, "200", "2005", QStringLiteral("2005|容量满了")},
        {"HTTPClient GET", Kind::ClientGet, R"({"a":1})", R"({"a":1})", QString()},
        {"HTTPClient form POST", Kind::ClientPost, R"({"a":1})", R"({"a":1})", QString()},
        {"HTTPClient upload", Kind::ClientUpload, R"({"a":1})", R"({"a":1})", QString()},
        {"HTTPClient image", Kind::ClientImage, pngBytes(), pngBytes(), QString()},
    };
    return all;
}

struct Heard
{
    QMutex mutex;
    std::atomic<int> calls{0};
    int successes = 0;
    QStringList failures; // wrappers: "code|message"
    qint64 errorCode = 0; // HTTPClient: the error's code; wrappers: the code text as a number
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

// The callbacks hold what they report to, so a test that stops early leaves them nothing
// freed to write to.
void start(const Caller &caller, const QUrl &url, const std::shared_ptr<HTTPClient> &client,
           const std::shared_ptr<Heard> &shared)
{
    Heard &heard = *shared;
    if (!caller.hasClient()) {
        const HTTPRequest::FailedBlock failed = [shared](const QString &code, const QString &message) {
            shared->failed(code + u'|' + message, code.toLongLong());
        };
        const HTTPRequest::CompletionBlock completion = [shared](const QVariant &) { shared->succeeded(); };
        std::shared_ptr<RWHTTPRequest> request;
        if (caller.kind == Kind::WrapperUpload) {
            auto upload = HTTPRequest::fileUploadRequestWithURL(url.toString(), QByteArray("file bytes"),
                                                                failed, completion);
            upload->startAsynchronous();
            request = upload;
        } else if (caller.kind == Kind::WrapperPost) {
            request = HTTPRequest::sendJSONRequestWithURL(
                url.toString(), QVariantMap{{QStringLiteral("k"), QStringLiteral("v")}}, failed, completion);
        } else {
            request = HTTPRequest::sendJSONRequestWithURL(url.toString(), failed, completion);
        }
        heard.cancel = [request] { request->cancel(); };
        heard.status = [request] { return request->responseStatusCode(); };
        return;
    }
    HTTPQuery query(0, QStringLiteral("x"), {});
    if (caller.kind == Kind::ClientPost)
        query = HTTPQuery(1, QStringLiteral("x"), {{QStringLiteral("k"), QStringLiteral("v")}});
    if (caller.kind == Kind::ClientUpload) {
        query = HTTPQuery(1, QStringLiteral("up"), {});
        query.addFileData(QByteArray("file bytes"), QStringLiteral("file"), QStringLiteral("text/plain"),
                          QStringLiteral("a.txt"));
    }
    const HTTPClient::Completion completion = [shared](const auto &, const QVariant &,
                                                       const std::optional<Bastwick::Error> &error) {
        if (error)
            shared->failed(error->description, error->code);
        else
            shared->succeeded();
    };
    if (caller.kind == Kind::ClientImage) {
        auto operation = client->executeImageQuery(query, completion);
        heard.cancel = [operation] { operation->cancel(); };
        heard.status = [operation] { return operation->statusCode(); };
        return;
    }
    auto operation = client->executeQuery(query, completion);
    heard.cancel = [operation] { operation->cancel(); };
    heard.status = [operation] { return operation->statusCode(); };
}

// The bound the rows of endless replies run against.
constexpr qint64 kBound = 8 * 1024 * 1024;

// Runs each row for each caller and checks what the caller heard.
void runRows(const QList<Row> &rows)
{
    HTTPRequest::setTimeoutSeconds(20, 20);
    const auto restore = qScopeGuard([] {
        HTTPRequest::setTimeoutSeconds(15, 120);
        RWHTTPRequest::setMaximumReplySize(Corbelan::HTTPTransport::kDefaultMaximumReplySize);
    });
    for (const Row &row : rows) {
        for (const Caller &caller : callers()) {
            if (row.end == End::Gone && !caller.hasClient())
                continue; // the wrappers' transport lives as long as the application
            for (int round = 0; round < row.repeats; ++round) {
                SCOPED_TRACE(std::string(row.what) + " × " + caller.what + ", round " +
                             std::to_string(round));
                // An endless reply comes as fast as the socket takes it, from a thread of
                // its own.
                LocalHTTPServer server;
                std::optional<TestSupport::FloodingHTTPServer> flood;
                QUrl base;
                if (row.end == End::Endless) {
                    flood.emplace(TestSupport::FloodingHTTPServer::Body::ChunkedLarge);
                    ASSERT_TRUE(flood->listening());
                    base = flood->url();
                } else {
                    ASSERT_TRUE(server.listen());
                    LocalHTTPServer::Reply reply;
                    reply.raw = row.bytes(caller.partial, caller.refusal);
                    reply.keepOpen = row.end != End::Server;
                    reply.reset = row.reset;
                    server.setReply(reply);
                    base = server.url(QStringLiteral("/"));
                }
                auto client = HTTPClient::initWithBaseNSURL(base.resolved(QUrl(QStringLiteral("/api/"))));
                RWHTTPRequest::setMaximumReplySize(
                    row.end == End::Endless ? kBound : Corbelan::HTTPTransport::kDefaultMaximumReplySize);
                if (row.end == End::Endless)
                    client->setMaximumReplySize(kBound);
                TestSupport::PeakMemory peak;
                const auto shared = std::make_shared<Heard>();
                Heard &heard = *shared;
                start(caller, base.resolved(QUrl(QStringLiteral("/api/x"))), client, shared);

                if (row.end == End::Cancel || row.end == End::Gone) {
                    // Once the headers are in, the body has begun.
                    ASSERT_TRUE(waitFor([&] { return heard.status() == 200; }));
                    if (row.end == End::Cancel)
                        heard.cancel();
                    else
                        client.reset();
                }
                bool ranAway = false;
                ASSERT_TRUE(waitFor([&] {
                    ranAway = ranAway || peak.growth() > TestSupport::kRunawayGrowth;
                    return heard.calls.load() > 0 || ranAway;
                }));
                if (ranAway) {
                    heard.cancel();
                    ADD_FAILURE() << "the memory grew past " << TestSupport::kRunawayGrowth
                                  << " bytes with nothing heard";
                    ASSERT_TRUE(waitFor([&] { return heard.calls.load() > 0; }));
                }
                // Anything else the caller was going to hear has been posted by now.
                ASSERT_TRUE(TestSupport::waitForMainQueue());
                QMutexLocker lock(&heard.mutex);
                EXPECT_EQ(heard.calls.load(), 1);
                const bool succeeds = row.expect == Expect::Whole ||
                                      (row.expect == Expect::NoImageHere && caller.kind != Kind::ClientImage);
                if (succeeds) {
                    EXPECT_EQ(heard.successes, 1) << heard.failures.join(u' ').toStdString();
                    continue;
                }
                EXPECT_EQ(heard.successes, 0) << "told done with what had arrived";
                if (heard.failures.size() != 1) {
                    ADD_FAILURE() << "no failure heard";
                    continue;
                }
                const std::string said = heard.failures.first().toStdString();
                switch (row.expect) {
                case Expect::Answer:
                    if (caller.hasClient()) {
                        EXPECT_EQ(heard.errorCode, 500) << said;
                    } else {
                        EXPECT_EQ(heard.failures.first(), caller.refusalHeard);
                    }
                    break;
                case Expect::TooLarge:
                    EXPECT_EQ(heard.errorCode, caller.hasClient() ? kHTTPErrorReplyTooLarge : 13) << said;
                    EXPECT_LE(peak.growth(), TestSupport::allowedGrowth(kBound))
                        << "peak growth " << peak.growth() << " bytes";
                    break;
                case Expect::NoImageHere:
                    EXPECT_EQ(heard.errorCode, kHTTPErrorCannotParseResponse) << said;
                    break;
                default:
                    if (caller.hasClient()) {
                        // A transport error: not the reply's status, nor what its body
                        // would have made of it.
                        for (qint64 answer : {100, 101, 102, 103, 200, 500})
                            EXPECT_NE(heard.errorCode, answer) << said;
                        EXPECT_NE(heard.errorCode, kHTTPErrorCannotParseResponse) << said;
                        EXPECT_NE(heard.errorCode, kHTTPErrorUnacceptableContentType) << said;
                        if (row.end != End::Server) {
                            EXPECT_EQ(heard.errorCode, QNetworkReply::OperationCanceledError);
                        }
                    } else {
                        // Only a transport failure has a number for its code.
                        EXPECT_NE(heard.errorCode, 0) << said;
                        if (row.end == End::Cancel) {
                            EXPECT_EQ(heard.failures.first(), QStringLiteral("4|The request was cancelled"));
                        }
                    }
                }
            }
        }
    }
}

} // namespace

TEST(HTTPTransferFailure, AFailedTransferIsAFailureForEveryCaller)
{
    runRows({
        {"whole (the control)",
         [](const QByteArray &p, const QByteArray &) {
             return head("Content-Length: " + QByteArray::number(p.size())) + p;
         },
         Expect::Whole},
        {"invalid Content-Length",
         [](const QByteArray &p, const QByteArray &) { return head("Content-Length: 7x") + p; }},
        {"two different Content-Lengths",
         [](const QByteArray &p, const QByteArray &) {
             return head("Content-Length: " + QByteArray::number(p.size()) +
                         "\r\nContent-Length: " + QByteArray::number(p.size() + 100)) +
                    p;
         }},
        {"a header over 64 KiB",
         [](const QByteArray &p, const QByteArray &) {
             return head("X-Big: " + QByteArray(70 * 1024, 'a') +
                         "\r\nContent-Length: " + QByteArray::number(p.size())) +
                    p;
         }},
        {"cancelled mid-body",
         [](const QByteArray &p, const QByteArray &) {
             return head("Content-Length: " + QByteArray::number(p.size() + 100)) + p;
         },
         Expect::Transport, End::Cancel},
        {"client destroyed mid-body",
         [](const QByteArray &p, const QByteArray &) {
             return head("Content-Length: " + QByteArray::number(p.size() + 100)) + p;
         },
         Expect::Transport, End::Gone},
    });
}

// A body cut short was told whole now and then: each way of cutting runs again and again,
// ended by a close and by a reset, and with a body longer than what a reader takes at a
// time.
QList<Row> cutRows(const char *what, const std::function<QByteArray(const QByteArray &)> &cut)
{
    const auto bytes = [cut](const QByteArray &p, const QByteArray &) { return cut(p); };
    const auto longer = [cut](const QByteArray &p, const QByteArray &) {
        return cut(p + QByteArray(256 * 1024, ' '));
    };
    return {
        {what, bytes, Expect::Transport, End::Server, 20},
        {what, bytes, Expect::Transport, End::Server, 5, true},
        {what, longer, Expect::Transport, End::Server, 5},
    };
}

TEST(HTTPTransferFailure, ABodyCutShortOfItsContentLengthFails)
{
    runRows(cutRows("Content-Length body cut short", [](const QByteArray &p) {
        return head("Content-Length: " + QByteArray::number(p.size() + 1)) + p;
    }));
}

TEST(HTTPTransferFailure, AChunkCutShortFails)
{
    runRows(cutRows("chunk cut short", [](const QByteArray &p) {
        return head("Transfer-Encoding: chunked") + QByteArray::number(p.size() + 1, 16) + "\r\n" + p;
    }));
}

TEST(HTTPTransferFailure, AChunkedBodyWithoutItsLastChunkFails)
{
    runRows(cutRows("chunked without its last chunk",
                    [](const QByteArray &p) { return head("Transfer-Encoding: chunked") + chunk(p); }));
}

// An interim reply (1xx) is no answer: the caller hears the final one. A 101 nobody asked
// for ends the exchange without one.
TEST(HTTPTransferFailure, InterimRepliesAreNoAnswer)
{
    runRows({
        {"103 before the answer",
         [](const QByteArray &, const QByteArray &refusal) {
             return refusedAfter("HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload\r\n\r\n",
                                 refusal);
         },
         Expect::Answer},
        {"102 before the answer",
         [](const QByteArray &, const QByteArray &refusal) {
             return refusedAfter("HTTP/1.1 102 Processing\r\n\r\n", refusal);
         },
         Expect::Answer},
        {"101 not asked for",
         [](const QByteArray &p, const QByteArray &) {
             return "HTTP/1.1 101 Switching Protocols\r\n\r\n" + p;
         }},
    });
}

TEST(HTTPTransferFailure, ABrokenChunkSizeFails)
{
    runRows({
        {"a signed chunk size",
         [](const QByteArray &p, const QByteArray &) { return brokenChunkAfter(p, "-5\r\n     \r\n"); }},
        {"a chunk size of garbage",
         [](const QByteArray &p, const QByteArray &) { return brokenChunkAfter(p, "zz\r\n     \r\n"); }},
        {"a chunk size of 17 hex digits",
         [](const QByteArray &p, const QByteArray &) {
             return brokenChunkAfter(p, "00000000000000005\r\n     \r\n");
         }},
        {"a chunk without its CRLF",
         [](const QByteArray &p, const QByteArray &) { return brokenChunkAfter(p, "5\r\n     "); }},
    });
}

// libcurl reads a chunk size followed by text without a ";" as the size and an extension,
// so "0x10" is a last chunk: with the end of the reply after it, the body ends there and
// the reply is whole; with the sixteen bytes of data after it, the transfer fails.
TEST(HTTPTransferFailure, AChunkSizeOf0x10IsALastChunk)
{
    runRows({
        {"0x10 followed by its data",
         [](const QByteArray &p, const QByteArray &) {
             return brokenChunkAfter(p, "0x10\r\n" + QByteArray(16, ' ') + "\r\n");
         }},
        {"0x10 then the end of the reply",
         [](const QByteArray &p, const QByteArray &) {
             return head("Transfer-Encoding: chunked") + chunk(p) + "0x10\r\n\r\n";
         },
         Expect::Whole},
    });
}

// Every method's reply is counted as it arrives: an endless one stops at the bound, with
// the process's memory near it.
TEST(HTTPTransferFailure, AnEndlessReplyStopsAtTheBoundForEveryMethod)
{
    runRows({{"endless chunked", {}, Expect::TooLarge, End::Endless}});
}

TEST(HTTPTransferFailure, AnImageRequestWithNoImageFails)
{
    runRows({
        {"an empty 200", [](const QByteArray &, const QByteArray &) { return head("Content-Length: 0"); },
         Expect::NoImageHere},
        {"a 204",
         [](const QByteArray &, const QByteArray &) { return head("Content-Length: 0", "204 No Content"); },
         Expect::NoImageHere},
    });
}

// A request follows 20 redirects and fails on the 21st, the client's and the wrappers'.
TEST(HTTPTransferFailure, TwentyRedirectsAreFollowedAndNoMore)
{
    LocalHTTPServer server;
    ASSERT_TRUE(server.listen());
    server.setHandler([](const LocalHTTPServer::Request &request) -> LocalHTTPServer::Reply {
        const int left = request.target.split('/').last().toInt(); // ".../hop/<left>"
        if (left > 0)
            return {302, "", "", {{"Location", "/api/hop/" + QByteArray::number(left - 1)}}, false};
        return {200, "application/json", R"({"result":0})", {}, false};
    });
    auto client = HTTPClient::initWithBaseNSURL(server.url(QStringLiteral("/api/")));
    for (const int hops : {20, 21}) {
        SCOPED_TRACE(hops);
        const int before = server.requestCount();
        const auto shared = std::make_shared<Heard>();
        Heard &heard = *shared;
        client->executeQuery(
            HTTPQuery(0, QStringLiteral("hop/%1").arg(hops), {}),
            [shared](const auto &, const QVariant &, const std::optional<Bastwick::Error> &error) {
                if (error)
                    shared->failed(error->description, error->code);
                else
                    shared->succeeded();
            });
        const auto sharedWrapper = std::make_shared<Heard>();
        Heard &wrapper = *sharedWrapper;
        start(callers().at(0), server.url(QStringLiteral("/api/hop/%1").arg(hops)), client, sharedWrapper);
        ASSERT_TRUE(waitFor([&] { return heard.calls.load() > 0 && wrapper.calls.load() > 0; }));
        QMutexLocker lock(&heard.mutex);
        QMutexLocker wrapperLock(&wrapper.mutex);
        if (hops == 20) {
            EXPECT_EQ(heard.successes, 1) << heard.failures.join(u' ').toStdString();
            EXPECT_EQ(wrapper.successes, 1) << wrapper.failures.join(u' ').toStdString();
            EXPECT_EQ(server.requestCount() - before, 2 * 21);
        } else {
            EXPECT_EQ(heard.errorCode, QNetworkReply::TooManyRedirectsError);
            EXPECT_EQ(wrapper.failures, QStringList{QStringLiteral(
                                            "9|The request failed because it redirected too many times")});
            EXPECT_EQ(server.requestCount() - before, 2 * 21) << "the first request and 20 redirects";
        }
    }
}
