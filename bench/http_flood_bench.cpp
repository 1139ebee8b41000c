// http_flood_bench: the HTTP client's memory against a server that writes an endless
// reply as fast as the socket takes it (chunked in 4 KiB and 16-byte chunks, plain until
// the connection ends, gzip-encoded), for the default maximum reply size and for 8 MiB.
// Prints, for each, how far the process's peak resident size grew from the request to
// the failure that stops the reply, the bytes the reply had brought, and the time.
// Each flood runs in a process of its own. Run by hand:
// QT_LOGGING_RULES='kestrune.*.debug=false' build/bin/http_flood_bench

#include "ProcessMemory.h"

#include <corbelan/network/HTTPClient.h>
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

// One flood against a fresh client, in this process: prints one line.
int flood(qint64 bound, int body)
{
    FloodingHTTPServer server(kBodies[body].body);
    if (!server.listening()) {
        std::fprintf(stderr, "the flooding server could not listen\n");
        return 1;
    }
    auto client = HTTPClient::initWithBaseNSURL(server.url());
    if (bound > 0)
        client->setMaximumReplySize(bound);
    const qint64 resident = KestruneBench::settledResidentBytes();
    KestruneBench::resetPeak();
    const qint64 start = KestruneBench::peakResidentBytes();
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QString outcome;
    client->executeQuery(HTTPQuery(0, QStringLiteral("flood"), {}),
                         [&](const auto &, const QVariant &, const std::optional<Bastwick::Error> &error) {
                             outcome = error ? error->description : QStringLiteral("no error");
                             loop.quit();
                         });
    loop.exec();
    const qint64 growth = KestruneBench::peakResidentBytes() - start;
    const QString boundText =
        bound > 0
            ? QStringLiteral("%1 MiB").arg(bound >> 20)
            : QStringLiteral("default (%1 MiB)").arg(Corbelan::HTTPTransport::kDefaultMaximumReplySize >> 20);
    std::printf("bound %-18s %-24s resident before %5.1f MiB, peak growth %5.1f MiB, %6.0f ms: %s\n",
                qPrintable(boundText), kBodies[body].what, mib(resident), mib(growth),
                timer.nsecsElapsed() / 1e6, qPrintable(outcome));
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // "--one <bound> <body>": one flood; otherwise every flood, each in a process of its
    // own, so no round finds the memory an earlier one freed.
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--one"))
        return flood(arguments.at(2).toLongLong(), arguments.at(3).toInt());
    for (const qint64 bound : {qint64(0), qint64(8) << 20}) { // 0: the client's default
        for (int body = 0; body < int(std::size(kBodies)); ++body) {
            QProcess one;
            one.setProcessChannelMode(QProcess::ForwardedOutputChannel);
            one.start(app.applicationFilePath(),
                      {QStringLiteral("--one"), QString::number(bound), QString::number(body)});
            if (!one.waitForFinished(-1) || one.exitCode() != 0)
                return 1;
        }
    }
    return 0;
}
