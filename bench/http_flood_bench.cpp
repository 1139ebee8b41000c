// http_flood_bench: the HTTP library's memory, for every way of sending a request (the
// client's GET, form POST, multipart upload and image query; the wrappers' JSON GET, JSON
// form POST and upload).
// - Floods: a server writes an endless reply as fast as the socket takes it (chunked in
//   4 KiB and 16-byte chunks, plain until the connection ends, gzip-encoded), for the
//   default maximum reply size and for 8 MiB. Each line gives how far the process's peak
//   resident size grew from the request to the failure that stops the reply, against the
//   limit of 2 × the bound + 100 MB.
// - JSON inside the bound: replies of the shapes that take the most memory once parsed,
//   just under the bound of a reply read as JSON, read by the two JSON readers; each line
//   gives the peak growth from the request to the parsed result in the caller's hands
//   (the in-process server's copy of the reply, twice its size, included).
// Each run is a process of its own. Run by hand:
// QT_LOGGING_RULES='kestrune.*.debug=false' build/bin/http_flood_bench

#include "ProcessMemory.h"

#include <corbelan/network/HTTPClient.h>
#include <corbelan/network/HTTPRequest.h>
#include <corbelan/network/HTTPTransport_p.h>

#include "support/LocalHTTPServer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QProcess>

#include <cstdio>

using KestruneBench::mib;
using TestSupport::FloodingHTTPServer;

namespace {

const struct
{
    const char *what;
    FloodingHTTPServer::Body body;
} kBodies[] = {
    {"chunked, 4 KiB chunks", FloodingHTTPServer::Body::ChunkedLarge},
    {"chunked, 16-byte chunks", FloodingHTTPServer::Body::ChunkedTiny},
    {"plain, no length", FloodingHTTPServer::Body::Plain},
    {"gzip, chunked", FloodingHTTPServer::Body::Gzip},
};

enum class Caller {
    ClientGet,
    ClientPost,
    ClientMultipart,
    ClientImage,
    WrapperGet,
    WrapperPost,
    WrapperUpload
};

const struct
{
    const char *what;
    Caller caller;
} kCallers[] = {
    {"client GET", Caller::ClientGet},
    {"client form POST", Caller::ClientPost},
    {"client multipart", Caller::ClientMultipart},
    {"client image", Caller::ClientImage},
    {"wrapper JSON GET", Caller::WrapperGet},
    {"wrapper JSON POST", Caller::WrapperPost},
    {"wrapper upload", Caller::WrapperUpload},
};

// JSON texts of about `size` bytes: one element repeated in an array, or one member per
// key in an object.
const struct
{
    const char *what;
    const char *element; // empty: an object of numbered keys
} kShapes[] = {
    {"array of 0", "0"},       {"array of {}", "{}"},        {"array of []", "[]"},
    {"array of \"\"", "\"\""}, {"object {\"n\":0,...}", ""},
};

QByteArray jsonOfShape(int shape, qint64 size)
{
    QByteArray text;
    text.reserve(size + 64);
    const QByteArray element = kShapes[shape].element;
    if (!element.isEmpty()) {
        text = "[" + element;
        while (text.size() + element.size() + 2 <= size)
            text += ',' + element;
        return text + ']';
    }
    text = "{\"0\":0";
    for (qint64 n = 1;; ++n) {
        const QByteArray member = ",\"" + QByteArray::number(n) + "\":0";
        if (text.size() + member.size() + 1 > size)
            break;
        text += member;
    }
    return text + '}';
}

// Sends one request the caller's way; done gets the outcome, on the main thread.
struct Sender
{
    std::shared_ptr<HTTPClient> client;
    std::shared_ptr<RWHTTPRequest> request;
    QVariant kept; // the result, held while the peak is read

    void send(Caller caller, const QUrl &url, qint64 bound, const std::function<void(const QString &)> &done)
    {
        const auto report = [done](const QString &outcome) {
            QMetaObject::invokeMethod(
                qApp, [done, outcome] { done(outcome); }, Qt::QueuedConnection);
        };
        if (caller == Caller::WrapperGet || caller == Caller::WrapperPost ||
            caller == Caller::WrapperUpload) {
            if (bound > 0)
                RWHTTPRequest::setMaximumReplySize(bound);
            const HTTPRequest::FailedBlock failed = [report](const QString &code, const QString &message) {
                report(code + u' ' + message);
            };
            const HTTPRequest::CompletionBlock completion = [this, report](const QVariant &reply) {
                kept = reply;
                report(QStringLiteral("no error"));
            };
            const QVariantMap form{{QStringLiteral("k"), QStringLiteral("v")}};
            if (caller == Caller::WrapperGet) {
                request = HTTPRequest::sendJSONRequestWithURL(url.toString(), failed, completion);
            } else if (caller == Caller::WrapperPost) {
                request = HTTPRequest::sendJSONRequestWithURL(url.toString(), form, failed, completion);
            } else {
                auto upload = HTTPRequest::fileUploadRequestWithURL(url.toString(), QByteArray(4096, 'u'),
                                                                    failed, completion);
                upload->startAsynchronous();
                request = upload;
            }
            return;
        }
        client = HTTPClient::initWithBaseNSURL(url);
        if (bound > 0)
            client->setMaximumReplySize(bound);
        const HTTPClient::Completion completion = [this,
                                                   report](const auto &, const QVariant &result,
                                                           const std::optional<Bastwick::Error> &error) {
            kept = result;
            report(error ? error->description : QStringLiteral("no error"));
        };
        switch (caller) {
        case Caller::ClientGet:
            client->executeQuery(HTTPQuery(0, QStringLiteral("flood"), {}), completion);
            break;
        case Caller::ClientPost:
            client->executeQuery(
                HTTPQuery(1, QStringLiteral("flood"), {{QStringLiteral("k"), QStringLiteral("v")}}),
                completion);
            break;
        case Caller::ClientMultipart: {
            HTTPQuery query(1, QStringLiteral("flood"), {{QStringLiteral("k"), QStringLiteral("v")}});
            query.addFileData(QByteArray(4096, 'f'), QStringLiteral("file"), QStringLiteral("text/plain"),
                              QStringLiteral("f.txt"));
            client->executeQuery(query, completion);
            break;
        }
        case Caller::ClientImage:
            client->executeImageQuery(HTTPQuery(0, QStringLiteral("flood"), {}), completion);
            break;
        default:
            break;
        }
    }
};

// Runs one request to its end and prints its line.
int measure(Caller caller, const QUrl &url, qint64 bound, const QString &label, qint64 limit)
{
    HTTPRequest::setTimeoutSeconds(600, 600); // the flood, not a time-out, ends the transfer
    const qint64 resident = KestruneBench::settledResidentBytes();
    KestruneBench::resetPeak();
    const qint64 start = KestruneBench::peakResidentBytes();
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QString outcome;
    Sender sender;
    sender.send(caller, url, bound, [&](const QString &said) {
        outcome = said;
        loop.quit();
    });
    loop.exec();
    const qint64 growth = KestruneBench::peakResidentBytes() - start;
    QString verdict;
    if (limit > 0)
        verdict = growth <= limit ? QStringLiteral(" within %1 MiB").arg(limit >> 20)
                                  : QStringLiteral(" OVER %1 MiB").arg(limit >> 20);
    std::printf("%-44s resident before %5.1f MiB, peak growth %6.1f MiB%s, %6.0f ms: %s\n", qPrintable(label),
                mib(resident), mib(growth), qPrintable(verdict), timer.nsecsElapsed() / 1e6,
                qPrintable(outcome.left(90)));
    std::fflush(stdout);
    return 0;
}

int flood(qint64 bound, int body, int caller)
{
    FloodingHTTPServer server(kBodies[body].body);
    if (!server.listening()) {
        std::fprintf(stderr, "the flooding server could not listen\n");
        return 1;
    }
    const qint64 applied = bound > 0 ? bound : Corbelan::HTTPTransport::kDefaultMaximumReplySize;
    const qint64 limit = 2 * applied + 100 * 1000 * 1000;
    const QString label =
        QStringLiteral("%1 MiB, %2, %3")
            .arg(applied >> 20)
            .arg(QString::fromLatin1(kCallers[caller].what), QString::fromLatin1(kBodies[body].what));
    return measure(kCallers[caller].caller, server.url(), bound, label, limit);
}

int parse(int shape, int caller)
{
    TestSupport::LocalHTTPServer server;
    if (!server.listen()) {
        std::fprintf(stderr, "the server could not listen\n");
        return 1;
    }
    {
        const QByteArray json = jsonOfShape(shape, Corbelan::HTTPTransport::kMaximumJSONReplySize - 1024);
        server.setReply({200, "application/json", json, {}, false});
    }
    const QString label =
        QStringLiteral("JSON %1, %2")
            .arg(QString::fromLatin1(kShapes[shape].what), QString::fromLatin1(kCallers[caller].what));
    return measure(kCallers[caller].caller, server.url(QStringLiteral("/json")), 0, label, 0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // "--flood <bound> <body> <caller>" and "--json <shape> <caller>": one run; otherwise
    // every run, each in a process of its own, so no run finds the memory an earlier one
    // freed.
    const QStringList arguments = app.arguments();
    if (arguments.size() == 5 && arguments.at(1) == QLatin1String("--flood"))
        return flood(arguments.at(2).toLongLong(), arguments.at(3).toInt(), arguments.at(4).toInt());
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--json"))
        return parse(arguments.at(2).toInt(), arguments.at(3).toInt());
    const auto run = [&](const QStringList &one) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        process.start(app.applicationFilePath(), one);
        return process.waitForFinished(-1) && process.exitCode() == 0;
    };
    std::printf("Floods (limit: 2 x the bound + 100 MB)\n");
    std::fflush(stdout);
    for (const qint64 bound : {qint64(0), qint64(8) << 20}) // 0: the default bound
        for (int caller = 0; caller < int(std::size(kCallers)); ++caller)
            for (int body = 0; body < int(std::size(kBodies)); ++body)
                if (!run({QStringLiteral("--flood"), QString::number(bound), QString::number(body),
                          QString::number(caller)}))
                    return 1;
    std::printf("\nJSON replies just under the %lld MiB bound of a reply read as JSON\n",
                Corbelan::HTTPTransport::kMaximumJSONReplySize >> 20);
    std::fflush(stdout);
    for (int shape = 0; shape < int(std::size(kShapes)); ++shape)
        for (const Caller caller : {Caller::ClientGet, Caller::WrapperGet})
            if (!run({QStringLiteral("--json"), QString::number(shape), QString::number(int(caller))}))
                return 1;
    return 0;
}
