/*
 * Serves scripted HTTP replies for tests in two ways and makes TLS material for them.
 * LocalHTTPServer runs on Qt's event loop: listen or listenTls creates the server, and accept
 * hooks each connection to readFrom. readFrom parses buffered requests, logs them under the mutex
 * and writes the handler's Reply, handing raw and endless replies to sendRaw and sendEndlessly.
 * FloodingHTTPServer uses blocking sockets on its own thread: the constructor binds and prepares a
 * head and a repeated block, and serve answers one connection with them until stop or a failed
 * send. TestCertificates runs openssl in a temporary folder and keeps the PEM text its two
 * configuration methods turn into TLS settings.
 */
#include "support/LocalHTTPServer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslServer>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TestSupport {

namespace {
// Any status not listed gets the generic phrase, e.g. 301 is written as "HTTP/1.1 301 Status".
const char *reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}
} // namespace

LocalHTTPServer::LocalHTTPServer()
{
    // Until setHandler or setReply replaces it, each request is answered 200 with the JSON body
    // "{}".
    setReply(Reply{200, "application/json", "{}", {}, false});
}

LocalHTTPServer::~LocalHTTPServer() = default;

bool LocalHTTPServer::listen()
{
    // Replacing m_server destroys any server from an earlier call, closing its port.
    m_server = std::make_unique<QTcpServer>();
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        // One signal may stand for several queued connections, so all of them are taken here.
        while (QTcpSocket *socket = m_server->nextPendingConnection())
            accept(socket);
    });
    return m_server->listen(QHostAddress::LocalHost, 0);
}

bool LocalHTTPServer::listenTls(const QSslConfiguration &serverConfiguration)
{
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(serverConfiguration);
    m_tls = true;
    // The raw pointer stays valid after the owning pointer moves into m_server, so the lambda can
    // use it.
    QSslServer *raw = server.get();
    connect(raw, &QTcpServer::pendingConnectionAvailable, this, [this, raw] {
        while (QTcpSocket *socket = raw->nextPendingConnection())
            accept(socket);
    });
    m_server = std::move(server);
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 LocalHTTPServer::port() const
{
    // 0 until a listen call has created a server.
    return m_server ? m_server->serverPort() : 0;
}

QUrl LocalHTTPServer::url(const QString &pathAndQuery) const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                    .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(port())
                    .arg(pathAndQuery));
}

void LocalHTTPServer::setHandler(Handler handler)
{
    m_handler = std::move(handler);
}

void LocalHTTPServer::setReply(const Reply &reply)
{
    // The reply is captured by value, so later changes to the caller's Reply have no effect.
    m_handler = [reply](const Request &) { return reply; };
}

QList<LocalHTTPServer::Request> LocalHTTPServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

int LocalHTTPServer::requestCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_requests.size());
}

quint16 LocalHTTPServer::closedPort()
{
    // Port 0 makes the system choose; once released, nothing stops another process from taking the
    // port again.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void LocalHTTPServer::accept(QTcpSocket *socket)
{
    // Parenting deletes sockets still open when the server goes; a disconnected socket deletes
    // itself later. Bytes that arrived before the readyRead connection raise no new signal, hence
    // the immediate read.
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    if (socket->bytesAvailable() > 0)
        readFrom(socket);
}

void LocalHTTPServer::readFrom(QTcpSocket *socket)
{
    // Bytes not yet forming a whole request are kept on the socket's "buffer" property between
    // calls, so one request may span several reads and one read may hold several requests,
    // answered in order.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            break;
        // Splitting on '\n' leaves a '\r' on each line; trimmed() strips it from the request line,
        // names and values.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        Request request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines.at(i).indexOf(':');
            // colon > 0 skips lines with no colon or an empty name.
            if (colon > 0)
                request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                       lines.at(i).mid(colon + 1).trimmed());
        }
        // A missing or unparsable Content-Length reads as 0, so the request counts as bodiless.
        // Example: headerEnd 40 and length 10 complete at 54 buffered bytes, the body being bytes
        // 44 to 53.
        const qsizetype length = request.header("content-length").toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            break;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        {
            // Logged before the handler runs, so hanging and raw replies still show in requests()
            // and requestCount().
            QMutexLocker lock(&m_mutex);
            m_requests.append(request);
        }
        const Reply reply = m_handler(request);
        // Nothing is written, but later requests on the same connection are still parsed and
        // answered.
        if (reply.hang)
            continue;
        if (!reply.raw.isNull()) {
            sendRaw(socket, reply);
            // Parsing stops here; any further buffered bytes are saved but not answered in this
            // call.
            break;
        }
        QByteArray out =
            "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
        if (!reply.contentType.isEmpty())
            out += "Content-Type: " + reply.contentType + "\r\n";
        for (const auto &[name, value] : reply.headers)
            out += name + ": " + value + "\r\n";
        if (reply.endless) {
            socket->write(out + "Transfer-Encoding: chunked\r\n\r\n");
            // The body framed as one chunk with a hex size: a 26-byte body becomes "1a\r\n", the
            // body and "\r\n", written again and again.
            sendEndlessly(socket, QByteArray::number(reply.body.size(), 16) + "\r\n" + reply.body + "\r\n");
            break;
        }
        // HEAD gets Content-Length 0 and no body unless announcedLength is set; an announced
        // length above the body's size leaves the client waiting for the rest.
        const qint64 announced = reply.announcedLength >= 0
                                     ? reply.announcedLength
                                     : (request.method == "HEAD" ? 0 : reply.body.size());
        out += "Content-Length: " + QByteArray::number(announced) + "\r\n\r\n";
        if (request.method != "HEAD")
            out += reply.body;
        socket->write(out);
    }
    // The unparsed remainder waits here for the next readyRead.
    socket->setProperty("buffer", buffer);
}

void LocalHTTPServer::sendRaw(QTcpSocket *socket, const Reply &reply)
{
    socket->write(reply.raw);
    // keepOpen leaves the connection as it is after the raw bytes.
    if (reply.keepOpen)
        return;
    if (!reply.reset) {
        socket->disconnectFromHost(); // once what was written has gone
        return;
    }
    // Once every byte has gone to the system, a reset: no linger, so the close sends RST.
    const auto reset = [socket] {
        if (socket->bytesToWrite() > 0)
            return;
        const linger abrupt{1, 0};
        ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
        socket->abort();
    };
    // The check runs now and after each write; while Qt still holds unwritten bytes it returns, so
    // the reset follows the last raw byte.
    connect(socket, &QTcpSocket::bytesWritten, socket, reset);
    socket->flush();
    reset();
}

void LocalHTTPServer::sendEndlessly(QTcpSocket *socket, const QByteArray &chunk)
{
    // A few chunks stay queued at any time: written again as the socket drains them.
    const auto topUp = [socket, chunk] {
        // Example: a 22-byte chunk is written until at least 88 bytes wait; once the client
        // closes, the state leaves ConnectedState and writing stops.
        while (socket->state() == QAbstractSocket::ConnectedState &&
               socket->bytesToWrite() < 4 * chunk.size())
            socket->write(chunk);
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, topUp);
    topUp();
}

namespace {

// What the flooding server writes at a time.
constexpr int kBlock = 256 * 1024;

bool sendAll(int connection, const QByteArray &bytes)
{
    // send may write only part, so it loops; MSG_NOSIGNAL makes a closed peer an error return, not
    // SIGPIPE. Any error or zero-byte send gives false.
    for (qsizetype sent = 0; sent < bytes.size();) {
        const ssize_t wrote =
            ::send(connection, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (wrote <= 0)
            return false;
        sent += wrote;
    }
    return true;
}

// A gzip member whose one deflate block (fixed codes, never final) is a zero byte and
// then copies of 258 bytes at distance 1, without end: the first part, then a part
// that can be repeated for ever (8 copies, 13 bytes, 2064 zeros).
std::pair<QByteArray, QByteArray> endlessZeros()
{
    QByteArray bytes("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    quint32 bits = 0;
    int count = 0;
    // Bits are packed into bits/count and a byte is appended when eight are filled; a partial byte
    // is never flushed.
    const auto put = [&](quint32 value, int width, bool huffman) {
        for (int i = 0; i < width; ++i) {
            // Huffman codes go most significant bit first, other fields least first.
            const quint32 bit = huffman ? (value >> (width - 1 - i)) & 1 : (value >> i) & 1;
            bits |= bit << count;
            if (++count == 8) {
                bytes.append(char(bits));
                bits = 0;
                count = 0;
            }
        }
    };
    const auto copy = [&] {
        put(0xC5, 8, true); // length 258 (code 285)
        put(0, 5, true);    // distance 1
    };
    put(0, 1, false);   // not the final block
    put(1, 2, false);   // fixed Huffman codes
    put(0x30, 8, true); // the literal byte 0
    copy();             // 3 + 8 + 13 bits: whole bytes from here
    const QByteArray start = bytes;
    bytes.clear();
    // 13 bits per copy is odd, so 8 copies (104 bits) is the fewest that end on a byte boundary,
    // letting periods be concatenated as plain bytes.
    for (int i = 0; i < 8; ++i)
        copy();
    return {start, bytes};
}

} // namespace

FloodingHTTPServer::FloodingHTTPServer(Body body)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // On any failure m_port stays 0, so listening() is false and no thread starts; the destructor
    // still closes m_listener.
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
        ::listen(m_listener, 4) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    QByteArray first, repeated;
    switch (body) {
    case Body::ChunkedLarge:
    case Body::ChunkedTiny: {
        // Example: ChunkedTiny gives a 22-byte chunk repeated 262144/22 = 11915 times;
        // ChunkedLarge a 4104-byte chunk repeated 63 times.
        const int size = body == Body::ChunkedLarge ? 4096 : 16;
        const QByteArray chunk = QByteArray::number(size, 16) + "\r\n" + QByteArray(size, '[') + "\r\n";
        head += "Transfer-Encoding: chunked\r\n\r\n";
        repeated = chunk.repeated(int(kBlock / chunk.size()));
        break;
    }
    case Body::Plain:
        head += "Connection: close\r\n\r\n";
        repeated = QByteArray(kBlock, '[');
        break;
    case Body::Gzip: {
        head += "Content-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n";
        const auto [start, period] = endlessZeros();
        // The gzip start goes out once as its own chunk right after the head; each repeated block
        // is one chunk of 262144/13 = 20164 periods, 262132 bytes.
        first = QByteArray::number(start.size(), 16) + "\r\n" + start + "\r\n";
        const QByteArray many = period.repeated(int(kBlock / period.size()));
        repeated = QByteArray::number(many.size(), 16) + "\r\n" + many + "\r\n";
        break;
    }
    }
    // The lambda takes its own copies of head and repeated.
    m_thread = std::thread([this, head = head + first, repeated] { serve(head, repeated); });
}

FloodingHTTPServer::~FloodingHTTPServer()
{
    // stop first makes a blocked accept or send return, so the join can finish before the listener
    // the thread uses is closed.
    stop();
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_listener);
}

QUrl FloodingHTTPServer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port));
}

void FloodingHTTPServer::stop()
{
    m_stopped = true;
    ::shutdown(m_listener, SHUT_RDWR);
    const int connection = m_connection.load();
    // Shutting the live connection makes a blocked send in serve fail.
    if (connection >= 0)
        ::shutdown(connection, SHUT_RDWR);
}

void FloodingHTTPServer::serve(const QByteArray &head, const QByteArray &repeated)
{
    // Only one connection is ever accepted; later clients wait in the backlog unanswered.
    const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0)
        return;
    m_connection = connection;
    // Covers stop running between accept4 and the store above, when it could not see this
    // connection.
    if (m_stopped)
        ::shutdown(connection, SHUT_RDWR);
    QByteArray request;
    char buffer[4096];
    // The request is read up to its blank line and otherwise ignored; if the client closes first,
    // sending still starts and fails.
    while (!request.contains("\r\n\r\n")) {
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        request.append(buffer, got);
    }
    if (sendAll(connection, head))
        while (!m_stopped && sendAll(connection, repeated)) {
        }
    // Cleared before the close so stop() cannot shut down a descriptor number reused meanwhile.
    m_connection = -1;
    ::close(connection);
}

TestCertificates::TestCertificates()
{
    QTemporaryDir dir;
    // Runs one openssl command in the folder; a start failure, a 30-second time-out or a nonzero
    // exit sets m_error from the first argument and stderr. The && chain below stops at the first
    // failure.
    auto run = [&](const QStringList &arguments) {
        QProcess openssl;
        openssl.setWorkingDirectory(dir.path());
        openssl.start(QStringLiteral("openssl"), arguments);
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
            m_error = QStringLiteral("openssl %1 failed: %2")
                          .arg(arguments.value(0), QString::fromLocal8Bit(openssl.readAllStandardError()));
            return false;
        }
        return true;
    };
    QFile ext(dir.filePath(QStringLiteral("ext.cnf")));
    if (!ext.open(QIODevice::WriteOnly))
        return;
    ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
    ext.close();
    const bool made = run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out",
                           "ca.pem", "-days", "2", "-subj", "/CN=Kestrune Test CA"}) &&
                      run({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out",
                           "server.csr", "-subj", "/CN=127.0.0.1"}) &&
                      run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                           "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "ext.cnf"});
    if (!made)
        return;
    auto read = [&](const char *name) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    m_caPem = read("ca.pem");
    m_certPem = read("server.pem");
    m_keyPem = read("server.key");
    // The folder and its files are removed when the constructor returns, so only these in-memory
    // copies remain; if ext.cnf cannot be written, m_error stays empty.
    m_valid = !m_caPem.isEmpty() && !m_certPem.isEmpty() && !m_keyPem.isEmpty();
}

QSslConfiguration TestCertificates::serverConfiguration() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(m_certPem));
    configuration.setPrivateKey(QSslKey(m_keyPem, QSsl::Rsa));
    // The server asks no certificate of its clients.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

QSslConfiguration TestCertificates::clientConfiguration() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Replaces the default authorities, so only certificates from this test authority verify.
    configuration.setCaCertificates(QSslCertificate::fromData(m_caPem));
    return configuration;
}

} // namespace TestSupport
