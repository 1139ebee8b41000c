/*
 * Tests an HTTP client against local test servers that record each request and answer with a set
 * reply or a handler. It covers method names and codes, how a query's parameters, headers and
 * multipart bodies go out, how JSON replies are parsed and mapped through key paths to model
 * objects, and how failures, time-outs, size bounds, redirects, cookies and TLS trust reach the
 * caller. The fixture starts a server and a client based at its "/api/" path. Each test passes an
 * HTTPQuery and an Outcome's completion to the client, then spins the event loop with waitFor
 * until the completion has run. Tests that change the request wrappers' static settings restore
 * them with scope guards.
 */
#include "TestModels.h"

#include <corbelan/CorbelanClasses.h>
#include <corbelan/network/HTTPClient.h>
#include <corbelan/network/HTTPMethod.h>
#include <corbelan/network/HTTPParser.h>
#include <corbelan/network/HTTPRequest.h>
#include <corbelan/network/HTTPRestServer.h>
#include <corbelan/network/HTTPTransport_p.h>

#include <bastwick/platform/ClassRegistry.h>
#include <bastwick/platform/DispatchQueue.h>
#include <bastwick/platform/Exception.h>

#include "support/LocalHTTPServer.h"
#include "support/PeakMemory.h"
#include "support/TestSetup.h"
#include "support/WaitFor.h"

#include <QtCore/QBuffer>
#include <QtCore/QMutex>
#include <QtCore/QScopeGuard>
#include <QtCore/QThread>
#include <QtGui/QImage>
#include <QtNetwork/QTcpServer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using TestSupport::LocalHTTPServer;

namespace {

// Registers Corbelan's classes and PersonModel with the class registry, which the tests that turn
// JSON into PersonModel objects rely on.
TestSupport::SetupHook registerModels([] {
    Corbelan::registerCorbelanClasses();
    Bastwick::ClassRegistry::instance().registerClass<PersonModel>();
});

// One completion's outcome.
struct Outcome
{
    // Set last by the completion, so once a waitFor sees it true, result and error are already
    // stored.
    bool done = false;
    // Compares against qApp's thread, so tests can check that completions are delivered there.
    bool onMainThread = false;
    QVariant result;
    std::optional<Bastwick::Error> error;

    // The lambda keeps a pointer to this Outcome, so the Outcome must stay in place until done is
    // true; run only copies it out after waiting.
    HTTPClient::Completion completion()
    {
        // The first argument, the operation, is taken by auto and ignored.
        return [this](const auto &, const QVariant &r, const std::optional<Bastwick::Error> &e) {
            onMainThread = QThread::currentThread() == qApp->thread();
            result = r;
            error = e;
            done = true;
        };
    }
};

// Each test gets a fresh listening server and a client whose relative query paths resolve under
// "/api/". For example, a query path "items" reaches the server as "/api/items".
class HTTPClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        client = HTTPClient::initWithBaseNSURL(server.url(QStringLiteral("/api/")));
        ASSERT_TRUE(client);
    }

    // Sends the query and blocks, spinning the event loop, until the completion has run; a wait
    // that runs out is recorded as a test failure.
    Outcome run(const HTTPQuery &query)
    {
        Outcome outcome;
        client->executeQuery(query, outcome.completion());
        EXPECT_TRUE(waitFor([&] { return outcome.done; }));
        return outcome;
    }

    // Declared before client, so members are destroyed in reverse order: the client goes first,
    // while the server still exists.
    LocalHTTPServer server;
    std::shared_ptr<HTTPClient> client;
};

} // namespace

// Codes 0 to 7 map both ways to the eight verb names, in the order of the names array.
TEST(HTTPMethods, CodesAndNames)
{
    const char *names[] = {"GET", "POST", "PUT", "DELETE", "HEAD", "OPTIONS", "TRACE", "CONNECT"};
    for (int code = 0; code < 8; ++code) {
        EXPECT_EQ(HTTPMethod(code), QString::fromLatin1(names[code]));
        EXPECT_EQ(HTTPMethodEnum(QString::fromLatin1(names[code])), code);
    }
    // Codes outside 0 to 7 have no name and give a null string.
    EXPECT_TRUE(HTTPMethod(8).isNull());
    EXPECT_TRUE(HTTPMethod(-1).isNull());
    // Names are matched case-sensitively, and an unknown name also yields 0. So "get" and "PATCH"
    // both give the same code as "GET".
    EXPECT_EQ(HTTPMethodEnum(QStringLiteral("get")), 0);
    EXPECT_EQ(HTTPMethodEnum(QStringLiteral("PATCH")), 0);
    // HTTPClient exposes the same mapping as a static member; code 3 is DELETE there too.
    EXPECT_EQ(HTTPClient::HTTPMethod(3), QStringLiteral("DELETE"));
}

// An empty string, a string that is not a URL, and an empty QUrl each give a null client rather
// than one with an unusable base.
TEST(HTTPClientSetup, BaseURLs)
{
    EXPECT_FALSE(HTTPClient::initWithBaseStringURL(QStringLiteral("")));
    EXPECT_FALSE(
        HTTPClient::initWithBaseStringURL(QStringLiteral("not a url"), QStringLiteral("text/plain")));
    EXPECT_FALSE(HTTPClient::initWithBaseNSURL(QUrl()));
    auto client = HTTPClient::initWithBaseStringURL(QStringLiteral("http://example.invalid/v1/"));
    ASSERT_TRUE(client);
    // The default headers form an ordered list: Accept first, User-Agent second.
    const auto headers = client->defaultHeaders();
    EXPECT_EQ(headers.at(0),
              (std::pair<QByteArray, QByteArray>("Accept", "application/json;text/plain;text/html")));
    EXPECT_EQ(headers.at(1).first, QByteArray("User-Agent"));
    EXPECT_TRUE(headers.at(1).second.startsWith("Mozilla/5.0 (Macintosh; Intel Mac OS X 10_9_4)"));
}

// Each case pairs a method code with the verb, target and body the server must see.
TEST_F(HTTPClientTest, MethodsParametersAndHeaders)
{
    struct Case
    {
        int method;
        const char *verb;
        const char *target;
        const char *body;
    };
    // GET, HEAD and DELETE carry the parameters in the query string; POST, PUT and OPTIONS send
    // them as a form body. The map sorts its keys, so "a" comes before "q" even though "q" is
    // listed first. The value "x y&z" is encoded as "x+y%26z": the space becomes '+' and '&'
    // becomes %26.
    const Case cases[] = {
        {0, "GET", "/api/items?a=1&q=x+y%26z", ""},    {4, "HEAD", "/api/items?a=1&q=x+y%26z", ""},
        {3, "DELETE", "/api/items?a=1&q=x+y%26z", ""}, {1, "POST", "/api/items", "a=1&q=x+y%26z"},
        {2, "PUT", "/api/items", "a=1&q=x+y%26z"},     {5, "OPTIONS", "/api/items", "a=1&q=x+y%26z"},
    };
    const QVariantMap parameters{{QStringLiteral("q"), QStringLiteral("x y&z")}, {QStringLiteral("a"), 1}};
    for (const Case &c : cases) {
        // Taking the count first checks that each query makes exactly one request.
        const int before = server.requestCount();
        run(HTTPQuery::queryWithMethod(c.method, QStringLiteral("items"), parameters));
        ASSERT_EQ(server.requestCount(), before + 1) << c.verb;
        const LocalHTTPServer::Request request = server.requests().last();
        EXPECT_EQ(request.method, QByteArray(c.verb));
        EXPECT_EQ(request.target, QByteArray(c.target)) << c.verb;
        EXPECT_EQ(request.body, QByteArray(c.body)) << c.verb;
        EXPECT_EQ(request.header("accept"), QByteArray("application/json;text/plain;text/html"));
        EXPECT_TRUE(request.header("user-agent").contains("Chrome/37.0.2062.120"));
        // Bodies come as the server sends them: the bound counts what arrives.
        EXPECT_EQ(request.header("accept-encoding"), QByteArray("identity"));
        // Only the cases with a body are expected to send a form content type.
        if (*c.body) {
            EXPECT_TRUE(request.header("content-type").startsWith("application/x-www-form-urlencoded"));
        }
    }
}

TEST_F(HTTPClientTest, MultipartBodyCarriesFieldsAndFiles)
{
    // Method 1 is POST; with a file attached, the body is multipart rather than form-encoded.
    HTTPQuery query = HTTPQuery::queryWithMethod(1, QStringLiteral("upload"),
                                                 QVariantMap{{QStringLiteral("k"), QStringLiteral("v")}});
    // The length argument keeps the two leading bytes, a NUL among them; a plain C-string
    // constructor would stop at the first NUL.
    query.addFileData(QByteArray("\x00\x01bytes", 7), QStringLiteral("file"),
                      QStringLiteral("application/x-test"), QStringLiteral("a.bin"));
    // An empty field name is rejected when the file is added, by a throw, before anything is sent.
    EXPECT_THROW(query.addFileData(QByteArray("x"), QString(), QStringLiteral("t"), QStringLiteral("f")),
                 Bastwick::Exception);
    run(query);
    const LocalHTTPServer::Request request = server.requests().last();
    const QByteArray type = request.header("content-type");
    ASSERT_TRUE(type.startsWith("multipart/form-data; boundary=")) << type.constData();
    // The boundary is whatever follows the first '='. If the server sees it quoted, the
    // surrounding quotes are stripped before it is used to build the expected body.
    QByteArray boundary = type.mid(type.indexOf('=') + 1);
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    // Plain fields come before file parts. Each part opens with "--" plus the boundary, a file
    // part adds its filename and Content-Type, and the body closes with "--" plus the boundary
    // plus "--". The whole body must match byte for byte.
    const QByteArray expected =
        "--" + boundary + "\r\nContent-Disposition: form-data; name=\"k\"\r\n\r\nv\r\n" + "--" + boundary +
        "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.bin\"\r\n"
        "Content-Type: application/x-test\r\n\r\n" +
        QByteArray("\x00\x01bytes", 7) + "\r\n--" + boundary + "--\r\n";
    EXPECT_EQ(request.body, expected);
}

TEST_F(HTTPClientTest, ResultsAndKeyPaths)
{
    // A Reply is built from a status, a content type, a body, extra headers and a flag that the
    // time-out and cancel tests set to true.
    server.setReply(
        {200, "application/json", R"({"data":{"people":[{"name":"a"},{"name":"b"}]},"n":[1]})", {}, false});
    // No model class: the parsed JSON itself.
    Outcome plain = run(HTTPQuery::queryWithMethod(0, QStringLiteral("x"), QVariantMap()));
    // Completions run on the main thread even though the reply is read asynchronously.
    EXPECT_TRUE(plain.onMainThread);
    EXPECT_FALSE(plain.error);
    // JSON integers come back as qlonglong, so the expected list is built with a qlonglong.
    EXPECT_EQ(plain.result.toMap().value(QStringLiteral("n")), QVariant(QVariantList{qlonglong(1)}));

    // With a model class and key path, "data.people" walks nested objects. Each element of the
    // array found there becomes a PersonModel held in a shared_ptr<QObject>.
    Outcome people =
        run(HTTPQuery::queryWithMethod(0, QStringLiteral("x"), QVariantMap(), &PersonModel::staticMetaObject,
                                       QStringLiteral("data.people")));
    const QVariantList list = people.result.toList();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(qobject_cast<PersonModel *>(list.at(1).value<std::shared_ptr<QObject>>().get())->m_name,
              QStringLiteral("b"));

    // A key path that meets a non-object, or a reply that is neither object nor array:
    // success with no result.
    Outcome broken = run(HTTPQuery::queryWithMethod(
        0, QStringLiteral("x"), QVariantMap(), &PersonModel::staticMetaObject, QStringLiteral("n.deeper")));
    EXPECT_FALSE(broken.error);
    EXPECT_FALSE(broken.result.isValid());

    // A reply that is itself an array ignores the key path.
    server.setReply({200, "text/plain; charset=UTF-8", R"([{"name":"z"}])", {}, false});
    Outcome array =
        run(HTTPQuery::queryWithMethod(0, QStringLiteral("x"), QVariantMap(), &PersonModel::staticMetaObject,
                                       QStringLiteral("data.people")));
    ASSERT_EQ(array.result.toList().size(), 1);

    // A 204 with no type and no body succeeds with an invalid result.
    server.setReply({204, "", "", {}, false});
    Outcome empty = run(HTTPQuery::queryWithMethod(0, QStringLiteral("x"), QVariantMap()));
    EXPECT_FALSE(empty.error);
    EXPECT_FALSE(empty.result.isValid());
}

TEST_F(HTTPClientTest, FailuresReachTheCaller)
{
    struct Case
    {
        LocalHTTPServer::Reply reply;
        qint64 code;
    };
    // HTTP error statuses keep their status as the error code. Content type and parse failures get
    // the client's own constants. All share the domain checked below.
    const Case cases[] = {
        {{500, "application/json", R"({"a":1})", {}, false}, 500},
        {{404, "text/html", "missing", {}, false}, 404},
        {{200, "image/png", "{}", {}, false}, kHTTPErrorUnacceptableContentType},
        {{200, "", "{}", {}, false}, 0}, // no type counts as application/octet-stream: accepted
        {{200, "APPLICATION/JSON; charset=utf-8", "{}", {}, false}, 0},
        {{200, "application/json", "{not json", {}, false}, kHTTPErrorCannotParseResponse},
    };
    for (const Case &c : cases) {
        server.setReply(c.reply);
        Outcome outcome = run(HTTPQuery::queryWithMethod(0, QStringLiteral("x"), QVariantMap()));
        EXPECT_TRUE(outcome.onMainThread);
        // A code of 0 marks a case expected to succeed.
        if (c.code == 0) {
            EXPECT_FALSE(outcome.error) << c.reply.contentType.constData();
            continue;
        }
        ASSERT_TRUE(outcome.error) << c.code;
        EXPECT_EQ(outcome.error->domain, QStringLiteral("com.request.model.http"));
        EXPECT_EQ(outcome.error->code, c.code);
        EXPECT_FALSE(outcome.result.isValid());
    }

    // A method code without a name is refused without sending anything.
    const int before = server.requestCount();
    // Code 9 has no name (HTTPMethod(8) is already null), so the query fails with
    // kHTTPErrorUnknownMethod and the request count stays the same.
    Outcome unknown = run(HTTPQuery::queryWithMethod(9, QStringLiteral("x"), QVariantMap()));
    ASSERT_TRUE(unknown.error);
    EXPECT_EQ(unknown.error->code, kHTTPErrorUnknownMethod);
    EXPECT_EQ(server.requestCount(), before);
}

TEST_F(HTTPClientTest, RefusedPortAndTimeOut)
{
    // closedPort gives a port to connect to that is expected to refuse; the error code is
    // QNetworkReply's own.
    auto refused = HTTPClient::initWithBaseStringURL(
        QStringLiteral("http://127.0.0.1:%1/").arg(LocalHTTPServer::closedPort()));
    Outcome outcome;
    refused->executeQuery(HTTPQuery::queryWithMethod(0, QStringLiteral("x"), QVariantMap()),
                          outcome.completion());
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, QNetworkReply::ConnectionRefusedError);

    // The reply's last flag is set, so no answer comes within the 300 ms the client now allows,
    // and the request ends with TimeoutError.
    server.setReply({200, "application/json", "{}", {}, true});
    client->setTimeoutMilliseconds(300);
    Outcome late = run(HTTPQuery::queryWithMethod(0, QStringLiteral("x"), QVariantMap()));
    ASSERT_TRUE(late.error);
    EXPECT_EQ(late.error->code, QNetworkReply::TimeoutError);
}

// A reply is read as it arrives and stopped once it announces or brings more than the
// client's maximum reply size, so an endless or huge body cannot fill the memory.
TEST_F(HTTPClientTest, AReplyLargerThanTheBoundFailsWithoutBeingKept)
{
    // A 64 KiB bound, 65536 bytes, as the expected messages state.
    constexpr qint64 kBound = 64 * 1024;
    client->setMaximumReplySize(kBound);
    // A JSON text of exactly the bound's size.
    const QByteArray fits = "{\"a\":\"" + QByteArray(kBound - 8, 'x') + "\"}";
    ASSERT_EQ(fits.size(), kBound);

    struct Case
    {
        const char *what;
        LocalHTTPServer::Reply reply;
        QString said; // empty: the reply is read
    };
    LocalHTTPServer::Reply announced{200, "application/json", "{}", {}, false};
    // 1 shifted left by 40 is 1099511627776, the figure in the expected message. Only "{}"
    // follows, so the refusal must come from the announced length alone.
    announced.announcedLength = qint64(1) << 40; // a terabyte, of which two bytes come
    // A body of '[' that repeats endlessly is never complete JSON, so only the bound can end this
    // reply.
    LocalHTTPServer::Reply endless{200, "application/json", QByteArray(4096, '['), {}, false};
    endless.endless = true;
    // One trailing space makes 65537 bytes. The reply announces that length, so it is refused
    // before reading, as the message shows.
    LocalHTTPServer::Reply oneByteMore{200, "application/json", fits + ' ', {}, false};
    const Case cases[] = {
        {"announced", announced,
         QStringLiteral(
             "The reply announces 1099511627776 bytes, more than the 65536 bytes a reply may hold; it "
             "was not read.")},
        {"endless and chunked", endless,
         QStringLiteral("The reply went past the 65536 bytes a reply may hold; it was stopped there.")},
        {"one byte more", oneByteMore,
         QStringLiteral(
             "The reply announces 65537 bytes, more than the 65536 bytes a reply may hold; it was not "
             "read.")},
        {"exactly the bound", {200, "application/json", fits, {}, false}, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        server.setReply(c.reply);
        Outcome outcome;
        const auto operation = client->executeQuery(
            HTTPQuery::queryWithMethod(0, QStringLiteral("x"), QVariantMap()), outcome.completion());
        ASSERT_TRUE(waitFor([&] { return outcome.done; }));
        if (c.said.isEmpty()) {
            // gtest evaluates the streamed message only when the check fails, so error is
            // dereferenced only when it holds a value.
            EXPECT_FALSE(outcome.error) << qPrintable(outcome.error->description);
            // The string value is the 65528 'x' bytes, so the reply at exactly the bound was read
            // whole.
            EXPECT_EQ(outcome.result.toMap().value(QStringLiteral("a")).toString().size(), kBound - 8);
            continue;
        }
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain, QStringLiteral("com.request.model.http"));
        EXPECT_EQ(outcome.error->code, kHTTPErrorReplyTooLarge);
        EXPECT_EQ(outcome.error->description.toStdString(), c.said.toStdString());
        EXPECT_FALSE(outcome.result.isValid());
        // After a refusal the operation keeps no response bytes, whether it stopped before reading
        // or part way through.
        EXPECT_TRUE(operation->responseData().isEmpty()) << "nothing of the reply is kept";
    }

    // Without a bound set, a client takes up to 64 MiB; a reply it reads as JSON, up to
    // 4 MiB, whatever the bound (a parsed tree takes many times its text).
    auto fresh = HTTPClient::initWithBaseNSURL(server.url(QStringLiteral("/api/")));
    // The fresh client has no bound set. An image query meets the general 67108864-byte default; a
    // JSON query meets the 4194304-byte JSON bound first.
    const struct
    {
        qint64 announced;
        bool image;
        const char *said;
    } defaults[] = {
        {qint64(64) * 1024 * 1024 + 1, true, "more than the 67108864 bytes a reply may hold"},
        {qint64(4) * 1024 * 1024 + 1, false, "more than the 4194304 bytes a JSON reply may hold"},
    };
    for (const auto &d : defaults) {
        // Reuses the two-byte reply, changing only the length it announces, one byte past each
        // default.
        announced.announcedLength = d.announced;
        server.setReply(announced);
        Outcome overDefault;
        const HTTPQuery query = HTTPQuery::queryWithMethod(0, QStringLiteral("x"), QVariantMap());
        if (d.image)
            fresh->executeImageQuery(query, overDefault.completion());
        else
            fresh->executeQuery(query, overDefault.completion());
        ASSERT_TRUE(waitFor([&] { return overDefault.done; }));
        ASSERT_TRUE(overDefault.error);
        EXPECT_EQ(overDefault.error->code, kHTTPErrorReplyTooLarge);
        EXPECT_TRUE(overDefault.error->description.contains(QLatin1String(d.said)))
            << qPrintable(overDefault.error->description);
    }
    // The JSON bound holds even with the client's bound lifted.
    fresh->setMaximumReplySize(0);
    server.setReply(announced);
    Outcome unbounded;
    fresh->executeQuery(HTTPQuery::queryWithMethod(0, QStringLiteral("x"), QVariantMap()),
                        unbounded.completion());
    ASSERT_TRUE(waitFor([&] { return unbounded.done; }));
    ASSERT_TRUE(unbounded.error);
    EXPECT_EQ(unbounded.error->code, kHTTPErrorReplyTooLarge);
}

// Replies written as fast as the socket takes them, endless, chunked (large and tiny
// chunks), plain and compressed: each stops with kHTTPErrorReplyTooLarge once it passes
// the bound, and the process's peak memory grows by a small multiple of the bound, not
// by what the server could push while the client read.
TEST(HTTPClientMemory, AFloodingReplyStopsAtTheBoundWithTheMemoryNearIt)
{
    // An 8 MiB bound. allowedGrowth gives the peak growth accepted for it, and kRunawayGrowth the
    // growth at which the server is stopped.
    constexpr qint64 kBound = 8 * 1024 * 1024;
    constexpr qint64 kAllowed = TestSupport::allowedGrowth(kBound);
    constexpr qint64 kRunaway = TestSupport::kRunawayGrowth;
    const struct
    {
        const char *what;
        TestSupport::FloodingHTTPServer::Body body;
    } cases[] = {
        {"chunked, 4 KiB chunks", TestSupport::FloodingHTTPServer::Body::ChunkedLarge},
        {"chunked, 16-byte chunks", TestSupport::FloodingHTTPServer::Body::ChunkedTiny},
        {"plain, no length", TestSupport::FloodingHTTPServer::Body::Plain},
        {"gzip, chunked", TestSupport::FloodingHTTPServer::Body::Gzip},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::FloodingHTTPServer server(c.body);
        ASSERT_TRUE(server.listening());
        auto client = HTTPClient::initWithBaseNSURL(server.url());
        ASSERT_TRUE(client);
        client->setMaximumReplySize(kBound);

        // Created just before the query, so its growth counts from here.
        TestSupport::PeakMemory peak;
        Outcome outcome;
        client->executeQuery(HTTPQuery::queryWithMethod(0, QStringLiteral("flood"), QVariantMap()),
                             outcome.completion());
        // If memory passes the runaway mark, stopping the server lets the request end and the test
        // report the failure, instead of memory growing further.
        bool ranAway = false;
        ASSERT_TRUE(waitFor([&] {
            if (!ranAway && peak.growth() > kRunaway) {
                ranAway = true;
                server.stop();
            }
            return outcome.done;
        }));
        EXPECT_FALSE(ranAway) << "the client's memory grew past " << kRunaway << " bytes";
        EXPECT_LE(peak.growth(), kAllowed) << "peak growth " << peak.growth() << " bytes";
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, kHTTPErrorReplyTooLarge) << qPrintable(outcome.error->description);
    }
}

// A redirect is followed to its Location: 303, and 301 or 302 after a POST, go on as a
// GET without the body; 307 and 308 repeat the request as it was; a loop ends in
// TooManyRedirectsError once the client's count of redirects has been followed.
TEST_F(HTTPClientTest, RedirectsAreFollowed)
{
    // Routes by path. "/api/loop..." always answers 302 to itself. "/api/<status>" with a status
    // of 300 or more redirects to "/api/<status>/there". Any other path gets 200 with JSON that
    // echoes the target.
    server.setHandler([](const LocalHTTPServer::Request &request) -> LocalHTTPServer::Reply {
        // The query string is dropped before splitting. For example, "/api/302?a=1" gives "",
        // "api", "302", which is three parts.
        const QList<QByteArray> parts =
            request.target.split('?').value(0).split('/'); // "", "api", status, ...
        if (request.target.startsWith("/api/loop"))
            return {302, "", "", {{"Location", "/api/loop"}}, false};
        // "/api/302/there" splits into four parts, so the redirect target gets the 200 echo
        // instead of redirecting again.
        if (parts.size() == 3 && parts.at(2).toInt() >= 300)
            return {parts.at(2).toInt(),
                    "text/html",
                    "moved",
                    {{"Location", "/api/" + parts.at(2) + "/there"}},
                    false};
        return {200, "application/json", R"({"at":")" + request.target + R"("})", {}, false};
    });
    struct Case
    {
        int method;
        const char *status;
        const char *method2; // the method of the second request
        const char *body2;   // and its body
    };
    // After a POST, 301 and 302 go on as GET without the body, and so does 303 after a PUT. 307
    // and 308 keep the method and the "a=1" body. A HEAD after a 303 stays HEAD.
    const Case cases[] = {
        {0, "302", "GET", ""},     {1, "301", "GET", ""},    {1, "302", "GET", ""},  {2, "303", "GET", ""},
        {1, "307", "POST", "a=1"}, {2, "308", "PUT", "a=1"}, {4, "303", "HEAD", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        const int before = server.requestCount();
        Outcome outcome = run(
            HTTPQuery::queryWithMethod(c.method, QString::fromLatin1(c.status), {{QStringLiteral("a"), 1}}));
        EXPECT_FALSE(outcome.error) << qPrintable(outcome.error->description);
        // Exactly two requests, the original and the one to the Location, so a redirect is
        // followed once.
        ASSERT_EQ(server.requestCount(), before + 2);
        const LocalHTTPServer::Request second = server.requests().last();
        EXPECT_EQ(second.method, QByteArray(c.method2));
        EXPECT_EQ(second.target.split('?').value(0), "/api/" + QByteArray(c.status) + "/there");
        EXPECT_EQ(second.body, QByteArray(c.body2));
        // A HEAD reply has no body, so there is no echoed target to compare.
        if (c.method != 4) {
            EXPECT_EQ(outcome.result.toMap().value(QStringLiteral("at")).toByteArray(), second.target);
        }
    }

    const int beforeLoop = server.requestCount();
    Outcome loop = run(HTTPQuery::queryWithMethod(0, QStringLiteral("loop"), QVariantMap()));
    ASSERT_TRUE(loop.error);
    EXPECT_EQ(loop.error->code, QNetworkReply::TooManyRedirectsError) << loop.error->toString().toStdString();
    EXPECT_FALSE(loop.result.isValid());
    // The first request and the redirects followed, not one more.
    EXPECT_EQ(server.requestCount() - beforeLoop, Corbelan::HTTPTransport::kMostRedirects + 1);
}

// The client keeps the cookies its servers set, as a browser would, and sends them back;
// another client has cookies of its own.
TEST_F(HTTPClientTest, ACookieTheServerSetsComesBack)
{
    // Sets the cookie only on a request that came without one, so a later request shows whether
    // the client sent it back.
    server.setHandler([](const LocalHTTPServer::Request &request) -> LocalHTTPServer::Reply {
        if (request.header("cookie").isEmpty())
            return {
                200, "application/json", "{}", {{"Set-Cookie", "session=abc123; Path=/api/cookie"}}, false};
        return {200, "application/json", "{}", {}, false};
    });
    run(HTTPQuery(0, QStringLiteral("cookie/login"), {}));
    EXPECT_TRUE(server.requests().last().header("cookie").isEmpty());
    run(HTTPQuery(0, QStringLiteral("cookie/next"), {}));
    EXPECT_EQ(server.requests().last().header("cookie"), QByteArray("session=abc123"));
    // Not sent outside the cookie's path.
    run(HTTPQuery(0, QStringLiteral("elsewhere"), {}));
    EXPECT_TRUE(server.requests().last().header("cookie").isEmpty());

    // A separate client has its own cookies, so nothing set for the first client reaches this
    // request.
    auto other = HTTPClient::initWithBaseNSURL(server.url(QStringLiteral("/api/")));
    Outcome outcome;
    other->executeQuery(HTTPQuery(0, QStringLiteral("cookie/next"), {}), outcome.completion());
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    EXPECT_TRUE(server.requests().last().header("cookie").isEmpty());
}

// A CR or LF in a field name, file name or content type would end a part's header line
// and let the rest be read as headers of its own: such a query is refused unsent.
TEST_F(HTTPClientTest, LineBreaksInMultipartHeadersAreRefused)
{
    struct Case
    {
        const char *what;
        QString parameter, name, type, fileName;
    };
    const QString ok = QStringLiteral("ok");
    // The second case breaks the file part's name and is expected to be reported as a field name
    // too. Each case's label must appear in the error description.
    const Case cases[] = {
        {"field name", QStringLiteral("k\r\nX-Evil: 1"), ok, QStringLiteral("text/plain"), ok},
        {"field name", ok, QStringLiteral("file\n"), QStringLiteral("text/plain"), ok},
        {"content type", ok, ok, QStringLiteral("text/plain\r\nContent-Type: text/html"), ok},
        {"file name", ok, ok, QStringLiteral("text/plain"), QStringLiteral("a.txt\"\r\n\r\nforged")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HTTPQuery query = HTTPQuery::queryWithMethod(1, QStringLiteral("upload"),
                                                     QVariantMap{{c.parameter, QStringLiteral("v")}});
        query.addFileData(QByteArray("bytes"), c.name, c.type, c.fileName);
        const int before = server.requestCount();
        Outcome outcome = run(query);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, kHTTPErrorUnsafeMultipartText);
        EXPECT_TRUE(outcome.error->description.contains(QLatin1String(c.what)))
            << qPrintable(outcome.error->description);
        // The refusal comes before anything is sent, so the server sees no request.
        EXPECT_EQ(server.requestCount(), before) << "nothing sent";
    }
    // Quotes and backslashes are escaped, not refused.
    HTTPQuery quoted = HTTPQuery::queryWithMethod(1, QStringLiteral("upload"), QVariantMap());
    quoted.addFileData(QByteArray("bytes"), QStringLiteral("f"), QStringLiteral("text/plain"),
                       QStringLiteral("a\"b\\c.txt"));
    Outcome sent = run(quoted);
    EXPECT_FALSE(sent.error);
    // Inside the quoted filename, '"' becomes \" and '\' becomes \\, so a"b\c.txt is sent as
    // a\"b\\c.txt.
    EXPECT_TRUE(server.requests().last().body.contains("filename=\"a\\\"b\\\\c.txt\"\r\n"));
}

TEST_F(HTTPClientTest, ARequestOutlivingItsClientIsReportedCancelled)
{
    server.setReply({200, "application/json", "{}", {}, true});
    Outcome outcome;
    client->executeQuery(HTTPQuery(0, QStringLiteral("x"), {}), outcome.completion());
    // Waiting until the server has the request ensures the client is dropped while the reply is
    // still pending.
    ASSERT_TRUE(waitFor([&] { return server.requestCount() == 1; }));
    // Destroying the client still runs the pending completion, with OperationCanceledError.
    client.reset();
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, QNetworkReply::OperationCanceledError);
}

TEST_F(HTTPClientTest, TransformRunsOnceUnderConcurrentCalls)
{
    std::atomic<int> runs{0};
    // The transform sleeps 20 ms to keep concurrent callers overlapping. It returns the number of
    // keys, which is 2 for this reply.
    HTTPQuery query(0, QStringLiteral("x"), QVariantMap(), [&runs](const QVariant &json) {
        ++runs;
        QThread::msleep(20);
        return QVariant(json.toMap().size());
    });
    server.setReply({200, "application/json", R"({"a":1,"b":2})", {}, false});
    bool done = false;
    auto operation =
        client->executeQuery(query, [&](const auto &, const QVariant &, const auto &) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    // Clearing the stored result makes the next responseObject call compute it again from the
    // response.
    operation->setResponseObject(QVariant()); // forget the result the callback computed
    runs = 0;
    std::vector<std::thread> threads;
    std::vector<QVariant> seen(8);
    // Eight threads ask at once. The transform must run only once, and every thread must see its
    // value, 2.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] { seen[size_t(i)] = operation->responseObject(); });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(runs.load(), 1);
    for (const QVariant &value : seen)
        EXPECT_EQ(value, QVariant(2));
}

TEST_F(HTTPClientTest, CallbacksGoToTheGivenQueues)
{
    server.setReply({200, "application/json", "{}", {}, false});
    // The operation is built from the client's request but never sent; finish below hands it a
    // made-up reply directly.
    auto operation = std::make_shared<HTTPRequestOperation>(
        client->requestWithQuery(HTTPQuery(0, QStringLiteral("x"), {})), HTTPQuery::TransformBlock());
    std::atomic<bool> onGlobal{false}, done{false};
    // With the global queue as the success queue, the callback runs off qApp's thread, which
    // onGlobal records.
    operation->setSuccessCallbackQueue(Bastwick::globalQueue());
    operation->setCompletionBlockWithSuccess(
        [&](const auto &, const QVariant &) {
            onGlobal = QThread::currentThread() != qApp->thread();
            done = true;
        },
        {});
    // A complete 200 JSON reply, built by hand, stands in for what the transport would produce.
    Corbelan::HTTPReplyResult reply;
    reply.complete = true;
    reply.status = 200;
    reply.contentType = "application/json";
    reply.body = "{}";
    operation->finish(reply);
    ASSERT_TRUE(waitFor([&] { return done.load(); }));
    EXPECT_TRUE(onGlobal.load());
}

TEST_F(HTTPClientTest, ImagesAndTextTransforms)
{
    // Encodes a 3 by 2 image as PNG in memory for the server to return.
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    image.save(&buffer, "PNG");
    server.setReply({200, "image/png", png, {}, false});
    Outcome got;
    client->executeImageQuery(HTTPQuery(0, QStringLiteral("i.png"), {}), got.completion());
    ASSERT_TRUE(waitFor([&] { return got.done; }));
    ASSERT_FALSE(got.error);
    EXPECT_EQ(got.result.value<QImage>().size(), QSize(3, 2));

    // Bytes labelled image/png that do not decode as an image end in an error.
    server.setReply({200, "image/png", "not an image", {}, false});
    Outcome bad;
    client->executeImageQuery(HTTPQuery(0, QStringLiteral("i.png"), {}), bad.completion());
    ASSERT_TRUE(waitFor([&] { return bad.done; }));
    EXPECT_TRUE(bad.error);

    // The parser can be used on its own: JSON text gives models, and text that is not JSON gives
    // an invalid QVariant.
    const auto parser = HTTPParser::transformBlockWithModelClass(&PersonModel::staticMetaObject);
    EXPECT_EQ(parser(QStringLiteral(R"([{"name":"a"},{"name":"b"}])")).toList().size(), 2);
    EXPECT_FALSE(parser(QStringLiteral("no json")).isValid());
}

TEST(HTTPClientTLS, CertificatesAreAlwaysChecked)
{
    TestSupport::TestCertificates certificates;
    // openssl, which makes them, is one of the packages scripts/setup installs.
    ASSERT_TRUE(certificates.valid()) << certificates.error().toStdString();
    LocalHTTPServer server;
    ASSERT_TRUE(server.listenTls(certificates.serverConfiguration()));

    // Without trust in the test authority the handshake fails.
    auto untrusting = HTTPClient::initWithBaseNSURL(server.url(QStringLiteral("/")));
    Outcome refused;
    untrusting->executeQuery(HTTPQuery(0, QStringLiteral("x"), {}), refused.completion());
    ASSERT_TRUE(waitFor([&] { return refused.done; }));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code, QNetworkReply::SslHandshakeFailedError);

    auto trusting = HTTPClient::initWithBaseNSURL(server.url(QStringLiteral("/")));
    // A client given the test authority completes the handshake and the request.
    trusting->setSslConfiguration(certificates.clientConfiguration());
    Outcome ok;
    trusting->executeQuery(HTTPQuery(0, QStringLiteral("x"), {}), ok.completion());
    ASSERT_TRUE(waitFor([&] { return ok.done; }));
    EXPECT_FALSE(ok.error) << ok.error->toString().toStdString();
}

// A redirect from "https" to "http" would send the request, and read the answer, in the
// clear: it is refused, by the client and by the request wrappers, and the plain server
// never hears of it. A redirect that stays on "https" is followed.
TEST(HTTPClientTLS, ARedirectFromHttpsToHttpIsRefused)
{
    TestSupport::TestCertificates certificates;
    // openssl, which makes them, is one of the packages scripts/setup installs.
    ASSERT_TRUE(certificates.valid()) << certificates.error().toStdString();
    LocalHTTPServer plain;
    ASSERT_TRUE(plain.listen());
    LocalHTTPServer secure;
    ASSERT_TRUE(secure.listenTls(certificates.serverConfiguration()));
    // The "/down" path on the secure server redirects to this plain URL, and "/up" redirects to
    // the secure "/safe" URL.
    const QByteArray plainURL = plain.url(QStringLiteral("/there")).toEncoded();
    const QByteArray secureURL = secure.url(QStringLiteral("/safe")).toEncoded();
    secure.setHandler([&](const LocalHTTPServer::Request &request) -> LocalHTTPServer::Reply {
        if (request.target.startsWith("/down"))
            return {302, "text/html", "moved", {{"Location", plainURL}}, false};
        if (request.target.startsWith("/up"))
            return {302, "text/html", "moved", {{"Location", secureURL}}, false};
        return {200, "application/json", R"({"result":0,"safe":true})", {}, false};
    });

    auto client = HTTPClient::initWithBaseNSURL(secure.url(QStringLiteral("/")));
    client->setSslConfiguration(certificates.clientConfiguration());
    Outcome refused;
    client->executeQuery(HTTPQuery(0, QStringLiteral("down"), {}), refused.completion());
    ASSERT_TRUE(waitFor([&] { return refused.done; }));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code, QNetworkReply::InsecureRedirectError)
        << refused.error->toString().toStdString();
    // The refusal comes before any request reaches the plain server.
    EXPECT_EQ(plain.requestCount(), 0);

    Outcome followed;
    client->executeQuery(HTTPQuery(0, QStringLiteral("up"), {}), followed.completion());
    ASSERT_TRUE(waitFor([&] { return followed.done; }));
    EXPECT_FALSE(followed.error) << followed.error->toString().toStdString();
    EXPECT_EQ(followed.result.toMap().value(QStringLiteral("safe")), QVariant(true));

    // The wrappers take a static SSL configuration. The scope guard puts back the default even if
    // an assertion ends the test early.
    RWHTTPRequest::setSslConfiguration(certificates.clientConfiguration());
    const auto restore =
        qScopeGuard([] { RWHTTPRequest::setSslConfiguration(QSslConfiguration::defaultConfiguration()); });
    std::atomic<int> calls{0};
    QMutex mutex;
    QStringList failures;
    // The failure callback gets a code and a message, joined here with '|'. Either callback adds
    // to calls, so the wait ends on the first result.
    HTTPRequest::sendJSONRequestWithURL(
        secure.url(QStringLiteral("/down")).toString(),
        [&](const QString &code, const QString &message) {
            QMutexLocker lock(&mutex);
            failures.append(code + u'|' + message);
            ++calls;
        },
        [&](const QVariant &) { ++calls; });
    ASSERT_TRUE(waitFor([&] { return calls.load() > 0; }));
    QMutexLocker lock(&mutex);
    // failures is read under the same mutex the callback takes. Exactly one failure is expected,
    // with this code and message.
    EXPECT_EQ(failures, QStringList{QStringLiteral("10|Unknown exception")});
    EXPECT_EQ(plain.requestCount(), 0);
}

// A configuration without certificate authorities trusts none, rather than the system's:
// an "https" request is refused before it connects, by the client, at a redirect from
// "http" and by the request wrappers; "http" goes on as before.
TEST(HTTPClientTLS, AConfigurationWithoutAuthoritiesTrustsNothing)
{
    TestSupport::TestCertificates certificates;
    // openssl, which makes them, is one of the packages scripts/setup installs.
    ASSERT_TRUE(certificates.valid()) << certificates.error().toStdString();
    // The test's client configuration with its authority list set explicitly to empty.
    QSslConfiguration none = certificates.clientConfiguration();
    none.setCaCertificates({});
    // Differs from the default, so this test covers a list emptied on purpose; the next test
    // covers lists never set.
    ASSERT_NE(none, QSslConfiguration::defaultConfiguration());

    LocalHTTPServer secure;
    ASSERT_TRUE(secure.listenTls(certificates.serverConfiguration()));
    // Would take the connection of a request that tried the handshake, and never answer it.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // An "https" URL pointing at the plain TCP listener, so a connection shows up as a pending
    // connection there.
    const QString silentURL = QStringLiteral("https://127.0.0.1:%1/").arg(silent.serverPort());
    LocalHTTPServer plain;
    ASSERT_TRUE(plain.listen());
    const QByteArray secureURL = secure.url(QStringLiteral("/x")).toEncoded();
    plain.setHandler([&](const LocalHTTPServer::Request &request) -> LocalHTTPServer::Reply {
        if (request.target.startsWith("/up"))
            return {302, "text/html", "moved", {{"Location", secureURL}}, false};
        return {200, "application/json", R"({"result":0})", {}, false};
    });

    auto client = HTTPClient::initWithBaseNSURL(plain.url(QStringLiteral("/")));
    client->setSslConfiguration(none);
    // A bound for a request that would wait on the silent server; a refusal comes at once.
    client->setTimeoutMilliseconds(10000);
    const auto fetch = [&](const QString &url) {
        Outcome outcome;
        client->executeQuery(HTTPQuery(0, url, {}), outcome.completion());
        // Waits up to 20 seconds, longer than the client's 10-second time-out, so a request that
        // did connect still ends within the wait.
        EXPECT_TRUE(waitFor([&] { return outcome.done; }, 20000)) << url.toStdString();
        return outcome;
    };
    // A direct "https" request, one to the silent listener, and an "http" request that redirects
    // to "https" are each refused with SslHandshakeFailedError.
    for (const QString &url : {secure.url(QStringLiteral("/x")).toString(), silentURL,
                               plain.url(QStringLiteral("/up")).toString()}) {
        const Outcome refused = fetch(url);
        ASSERT_TRUE(refused.error) << url.toStdString();
        EXPECT_EQ(refused.error->code, QNetworkReply::SslHandshakeFailedError)
            << url.toStdString() << ' ' << refused.error->toString().toStdString();
    }
    EXPECT_EQ(secure.requestCount(), 0);
    // waitForNewConnection(0) returns at once; false means no connection ever reached the silent
    // listener.
    EXPECT_FALSE(silent.waitForNewConnection(0)) << "the handshake was tried";
    // Plain "http" is unaffected by the empty authority list.
    const Outcome clear = fetch(plain.url(QStringLiteral("/x")).toString());
    EXPECT_FALSE(clear.error) << clear.error->toString().toStdString();

    RWHTTPRequest::setSslConfiguration(none);
    // The scope guard below restores both the configuration and the time-outs, to 15 and 120.
    HTTPRequest::setTimeoutSeconds(10, 120);
    const auto restore = qScopeGuard([] {
        RWHTTPRequest::setSslConfiguration(QSslConfiguration::defaultConfiguration());
        HTTPRequest::setTimeoutSeconds(15, 120);
    });
    std::atomic<int> calls{0};
    QMutex mutex;
    QStringList failures;
    HTTPRequest::sendJSONRequestWithURL(
        silentURL,
        [&](const QString &code, const QString &message) {
            QMutexLocker lock(&mutex);
            failures.append(code + u'|' + message);
            ++calls;
        },
        [&](const QVariant &) { ++calls; });
    ASSERT_TRUE(waitFor([&] { return calls.load() > 0; }, 20000));
    QMutexLocker lock(&mutex);
    // The wrappers report the refusal as a connection failure with code 1, and again the silent
    // listener sees no connection.
    EXPECT_EQ(failures, QStringList{QStringLiteral("1|A connection failure occurred")});
    EXPECT_FALSE(silent.waitForNewConnection(0)) << "the wrappers tried the handshake";
}

// A configuration whose authorities were never set still trusts the system's store, as
// Qt reads it, though its list of authorities is empty: the default with another setting
// changed, or an empty configuration. Its "https" requests try the handshake, by the
// client and by the request wrappers, and a server the system's store does not vouch for
// is still refused.
TEST(HTTPClientTLS, AConfigurationThatNeverSetItsAuthoritiesTrustsTheSystem)
{
    TestSupport::TestCertificates certificates;
    // openssl, which makes them, is one of the packages scripts/setup installs.
    ASSERT_TRUE(certificates.valid()) << certificates.error().toStdString();
    LocalHTTPServer secure;
    ASSERT_TRUE(secure.listenTls(certificates.serverConfiguration()));
    // Takes the connection of a request that tries the handshake; closing it ends the request.
    // A request refused before it connects ends without one, and is told at once.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const QString silentURL = QStringLiteral("https://127.0.0.1:%1/").arg(silent.serverPort());
    // Waits until either the silent listener has a connection or the request has ended. If there
    // was a connection, it is aborted, which ends the request. Returns whether a connection was
    // made, which tells a handshake attempt from a refusal before connecting.
    const auto handshakeTried = [&](const std::function<bool()> &ended) {
        const auto connected = [&] {
            return silent.hasPendingConnections() || silent.waitForNewConnection(0);
        };
        waitFor([&] { return connected() || ended(); });
        const bool tried = connected();
        if (tried)
            silent.nextPendingConnection()->abort();
        EXPECT_TRUE(waitFor(ended));
        return tried;
    };

    // Changing only the protocol or the verify depth leaves the authority list unset, as does an
    // empty configuration; the loop asserts that each list is empty.
    QSslConfiguration otherProtocol = QSslConfiguration::defaultConfiguration();
    otherProtocol.setProtocol(QSsl::TlsV1_3OrLater);
    QSslConfiguration otherDepth = QSslConfiguration::defaultConfiguration();
    otherDepth.setPeerVerifyDepth(3);
    const struct
    {
        const char *name;
        QSslConfiguration configuration;
    } cases[] = {
        {"the default with another protocol", otherProtocol},
        {"the default with another verify depth", otherDepth},
        {"an empty configuration", QSslConfiguration()},
    };
    const auto restore =
        qScopeGuard([] { RWHTTPRequest::setSslConfiguration(QSslConfiguration::defaultConfiguration()); });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.configuration.caCertificates().isEmpty());
        auto client = HTTPClient::initWithBaseNSURL(secure.url(QStringLiteral("/")));
        client->setSslConfiguration(c.configuration);
        Outcome untrusted;
        client->executeQuery(HTTPQuery(0, QStringLiteral("x"), {}), untrusted.completion());
        ASSERT_TRUE(waitFor([&] { return untrusted.done; }));
        ASSERT_TRUE(untrusted.error);
        EXPECT_EQ(untrusted.error->code, QNetworkReply::SslHandshakeFailedError);
        // The handshake fails because the system store does not vouch for the test authority, not
        // because the configuration is refused for lacking authorities.
        EXPECT_FALSE(untrusted.error->toString().contains(QLatin1String("No certificate authority")))
            << untrusted.error->toString().toStdString();

        Outcome tried;
        client->executeQuery(HTTPQuery(0, silentURL, {}), tried.completion());
        EXPECT_TRUE(handshakeTried([&] { return tried.done; })) << "the client refused before connecting";

        // The wrappers get the same configuration; the scope guard above restores the default when
        // the test ends.
        RWHTTPRequest::setSslConfiguration(c.configuration);
        std::atomic<int> calls{0};
        HTTPRequest::sendJSONRequestWithURL(
            silentURL, [&](const QString &, const QString &) { ++calls; },
            [&](const QVariant &) { ++calls; });
        EXPECT_TRUE(handshakeTried([&] { return calls.load() > 0; }))
            << "the wrappers refused before connecting";
    }
    // The secure server never completes a request: each handshake against it fails.
    EXPECT_EQ(secure.requestCount(), 0);
}

TEST(HTTPRestServer, CompletesAtOnceWithNotSupported)
{
    int calls = 0;
    std::optional<Bastwick::Error> error;
    auto completion = [&](const QVariant &, const std::optional<Bastwick::Error> &e) {
        ++calls;
        error = e;
    };
    // Each of the three calls completes with an error and no request. Waiting for all three calls
    // covers them all, but only the last error is inspected.
    HTTPRestServer::GET(QStringLiteral("/x"), QVariant(), completion);
    HTTPRestServer::POST(QStringLiteral("/x"), QVariant(), completion);
    HTTPRestServer::performRequest(QVariant(), completion);
    ASSERT_TRUE(waitFor([&] { return calls == 3; }));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description, QStringLiteral("not supported"));
}
