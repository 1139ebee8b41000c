#include "kestrune/data/deraz/HiredisClient.h"

#include "kestrune/data/deraz/HiredisReaderState.h"

#include <bastwick/ByteText.h>
#include <bastwick/platform/Clock.h>
#include <bastwick/platform/Log.h>

#include <hiredis/hiredis.h>

#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const QByteArray kNoPasswordConfigured = QByteArrayLiteral("without any password configured");
const QByteArray kNoPasswordSet = QByteArrayLiteral("no password is set");

// The number of decimal digits of a count (>= 0).
size_t digits(qsizetype count)
{
    size_t n = 1;
    for (; count >= 10; count /= 10)
        ++n;
    return n;
}

// Writes a protocol header line at out: the marker, the count in decimal, CR LF; answers
// where it ends.
char *writeHeader(char *out, char marker, qsizetype count, size_t countDigits)
{
    *out = marker;
    char *const end = out + 1 + countDigits;
    for (char *p = end; p > out + 1; count /= 10)
        *--p = char('0' + count % 10);
    end[0] = '\r';
    end[1] = '\n';
    return end + 2;
}

// Appends one argument vector in the protocol's form (*<count>, then $<length> and the
// bytes per argument, each line ended by CR LF), sized first and written in one pass:
// hiredis's own formatter goes through a printf-like routine for every argument, which a
// page read pays for on each of its hundreds of commands, and an import on each line.
template <typename Arguments> void appendCommand(std::string &bytes, const Arguments &argv)
{
    const qsizetype count = qsizetype(std::size(argv));
    const size_t countDigits = digits(count);
    size_t total = 3 + countDigits;
    for (const auto &argument : argv)
        total += 3 + digits(argument.size()) + size_t(argument.size()) + 2;
    const size_t at = bytes.size();
    bytes.resize(at + total);
    char *out = writeHeader(bytes.data() + at, '*', count, countDigits);
    for (const auto &argument : argv) {
        const qsizetype size = argument.size();
        out = writeHeader(out, '$', size, digits(size));
        if (size > 0)
            std::memcpy(out, argument.data(), size_t(size));
        out += size;
        out[0] = '\r';
        out[1] = '\n';
        out += 2;
    }
}

// Appends one argument vector to the context's output buffer.
bool appendArgv(redisContext *c, const DerazArgv &argv)
{
    // Reused, so most commands cost no allocation.
    thread_local std::string bytes;
    bytes.clear();
    appendCommand(bytes, argv);
    const bool appended = redisAppendFormattedCommand(c, bytes.data(), bytes.size()) == REDIS_OK;
    // A big value's room is not kept for the thread's lifetime.
    if (bytes.capacity() > (1 << 20))
        std::string().swap(bytes);
    return appended;
}

// One argument of an argument vector, or nothing for an element of another kind.
std::optional<QByteArray> argumentBytes(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QByteArray:
        return value.toByteArray();
    case QMetaType::QString:
        return Bastwick::bytesFromText(value.toString());
    case QMetaType::Bool:
        return QByteArray(value.toBool() ? "1" : "0");
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
        return QByteArray::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return QByteArray::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return std::nullopt;
    }
}

// argumentBytes, with the reason in error when the value cannot be sent.
std::optional<QByteArray> sendableBytes(const QVariant &value, QString *error)
{
    std::optional<QByteArray> bytes = argumentBytes(value);
    if (!bytes && error)
        *error = QStringLiteral("an argument of type %1 cannot be sent")
                     .arg(QString::fromLatin1(value.typeName()));
    return bytes;
}

// Commands that change nothing the user keeps: the ones the reading operations send,
// the session's own commands and a transaction's frame, WATCH and UNWATCH included (a
// save whose replies stop after its WATCH step has written nothing). Every other
// command may write.
// Views with their sizes known at compile time: a name of another size is passed over
// without comparing its bytes (every command of a page read or an export is looked up).
constexpr QByteArrayView kNonWritingCommands[] = {
    "AUTH",    "DBSIZE", "DISCARD", "EXEC",   "EXISTS",    "GET",      "HGET",   "HGETALL", "HKEYS", "HLEN",
    "HSCAN",   "HVALS",  "INFO",    "KEYS",   "LINDEX",    "LLEN",     "LRANGE", "MGET",    "MULTI", "PING",
    "PTTL",    "SCAN",   "SCARD",   "SELECT", "SISMEMBER", "SMEMBERS", "SSCAN",  "STRLEN",  "TTL",   "TYPE",
    "UNWATCH", "WATCH",  "ZCARD",   "ZRANGE", "ZREVRANGE", "ZSCAN",    "ZSCORE",
};

// True unless the command of that name is known to change nothing on the server.
bool mayWriteName(QByteArrayView name)
{
    if (name.isEmpty())
        return false;
    for (const QByteArrayView nonWriting : kNonWritingCommands) {
        if (name.size() == nonWriting.size() && name.compare(nonWriting, Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

bool mayWrite(const DerazArgv &argv)
{
    return !argv.isEmpty() && mayWriteName(argv.constFirst());
}

// A decimal number from i on in the n bytes at b, ended by CR LF: the position after the
// CR LF, or 0.
size_t numberEndAt(const char *b, size_t n, size_t i, size_t *value)
{
    const size_t first = i;
    *value = 0;
    for (; i < n && b[i] >= '0' && b[i] <= '9'; ++i)
        *value = *value * 10 + size_t(b[i] - '0');
    if (i == first || i - first > 18 || i + 1 >= n || b[i] != '\r' || b[i + 1] != '\n')
        return 0;
    return i + 2;
}

// The name of the command written in the wire format from `start` on ("*N\r\n$L\r\nNAME\r\n"),
// or empty when the bytes there are not such a command. Read in place, once per command
// of a batch until one that may write is found.
QByteArrayView commandNameAt(const std::string &bytes, size_t start)
{
    const char *const b = bytes.data();
    const size_t n = bytes.size();
    const auto numberEnd = [&](size_t i, size_t *value) { return numberEndAt(b, n, i, value); };
    size_t count = 0;
    size_t length = 0;
    if (start >= n || b[start] != '*')
        return {};
    const size_t header = numberEnd(start + 1, &count);
    if (header == 0 || header >= n || b[header] != '$')
        return {};
    const size_t name = numberEnd(header + 1, &length);
    if (name == 0 || length > n - name)
        return {};
    return QByteArrayView(b + name, qsizetype(length));
}

// Where the command written in the wire format from `start` on ends (its bytes are whole,
// as the client wrote them), or 0 when the bytes there are not such a command.
size_t commandEndAt(const std::string &bytes, size_t start)
{
    const char *const b = bytes.data();
    const size_t n = bytes.size();
    const auto numberEnd = [&](size_t i, size_t *value) { return numberEndAt(b, n, i, value); };
    size_t count = 0;
    if (start >= n || b[start] != '*')
        return 0;
    size_t at = numberEnd(start + 1, &count);
    for (; at != 0 && count > 0; --count) {
        size_t length = 0;
        if (at >= n || b[at] != '$')
            return 0;
        at = numberEnd(at + 1, &length);
        if (at == 0 || length > n - at || n - at - length < 2)
            return 0;
        at += length + 2;
    }
    return at;
}

// The server sent bytes while no reply was due: a protocol error that ends the session.
void logUnaskedBytes()
{
    XXXLogWarning(
        QStringLiteral("protocol error: the server sent bytes nobody asked for; the session is closed "
                       "and the next command connects again"));
}

// What a round trip of the health check (AUTH, SELECT) answers when such bytes came with
// or before its reply: which reply belongs to which command is no longer known.
QString unaskedBytesText()
{
    return QStringLiteral("Protocol error: the server sent bytes nobody asked for, so its replies cannot "
                          "be trusted; the connection was closed and nothing was sent.");
}

// A reply to AUTH or SELECT that is neither OK nor an error: no answer to that command.
QString unexpectedAnswerText(const QByteArray &command, const DerazReply &reply)
{
    return QStringLiteral("the server answered %1 with %2, which is no answer to it")
        .arg(QString::fromLatin1(command), reply.describe(200));
}

std::optional<QString> resourceOfType(const QString &suffix)
{
    QDirIterator it(QStringLiteral(":/kestrune/data"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).suffix() == suffix)
            return path;
    }
    return std::nullopt;
}

} // namespace

// The bytes of commands made but not yet taken by the socket, in the wire's format: an
// array header, then each argument as a length header and its bytes.
class HiredisClient::Outgoing
{
public:
    // Writes into bytes, emptied first: the client's own, so that the room a batch grew
    // serves the next one instead of being grown again (a page read is two batches).
    explicit Outgoing(std::string &bytes)
        : m_bytes(bytes)
    {
        m_bytes.clear();
    }
    // The room is kept for the next batch, unless a big batch left more than kKeptRoom.
    ~Outgoing()
    {
        m_bytes.clear();
        if (m_bytes.capacity() > kKeptRoom)
            std::string().swap(m_bytes);
    }
    Outgoing(const Outgoing &) = delete;
    Outgoing &operator=(const Outgoing &) = delete;

    // Where the next commands are written; each is noted once written (noteCommandFrom).
    std::string &bytes() { return m_bytes; }
    size_t size() const { return m_bytes.size(); }
    // The command written from `start` on: remembers where the first one that may write
    // begins (its name is read back from the wire format only until one is found).
    void noteCommandFrom(size_t start)
    {
        if (m_firstWriteAt >= 0)
            return;
        // A batch repeats a few commands (a page read: TYPE, ttl, GET, HGETALL, ...), most
        // often the one before again: a command that begins with the bytes of one already
        // found to change nothing, up to and with its name, has that name, and is not read
        // again.
        const char *const at = m_bytes.data() + start;
        const size_t left = m_bytes.size() - start;
        const auto isReading = [&](qsizetype i) {
            const size_t size = m_readingSizes[size_t(i)];
            return size <= left && std::memcmp(at, m_reading[size_t(i)].data(), size) == 0;
        };
        if (m_lastReading < m_readingCount && isReading(m_lastReading))
            return;
        for (qsizetype i = 0; i < m_readingCount; ++i) {
            if (isReading(i)) {
                m_lastReading = i;
                return;
            }
        }
        const QByteArrayView name = commandNameAt(m_bytes, start);
        if (mayWriteName(name)) {
            m_firstWriteAt = m_sentBefore + qint64(start);
            return;
        }
        // The command's bytes up to the line end after its name.
        const size_t prefix = size_t(name.data() + name.size() - at) + 2;
        if (name.data() && prefix <= left && prefix <= kPrefixRoom && size_t(m_readingCount) < kNames) {
            std::memcpy(m_reading[size_t(m_readingCount)].data(), at, prefix);
            m_readingSizes[size_t(m_readingCount++)] = prefix;
        }
    }
    // The same for the commands written from `start` on, one after the other.
    void noteCommandsFrom(size_t start)
    {
        for (size_t at = start; m_firstWriteAt < 0 && at < m_bytes.size();) {
            noteCommandFrom(at);
            const size_t end = commandEndAt(m_bytes, at);
            // Not a command as the client writes them: counted as one that may write.
            if (end == 0) {
                if (m_firstWriteAt < 0)
                    m_firstWriteAt = m_sentBefore + qint64(at);
                return;
            }
            at = end;
        }
    }
    qsizetype unsent() const { return qsizetype(m_bytes.size() - m_sent); }
    const char *unsentData() const { return m_bytes.data() + m_sent; }
    // True once the socket has taken bytes of a command that may write: from then on the
    // server may apply it, whatever happens to the connection.
    bool writeSent() const { return m_firstWriteAt >= 0 && m_sentBefore + qint64(m_sent) > m_firstWriteAt; }
    // The socket took n more bytes. The bytes sent are dropped once they are all of the
    // buffer or at least half of it, so it never holds much more than what is unsent.
    void consume(qsizetype n)
    {
        m_sent += size_t(n);
        if (m_sent == m_bytes.size()) {
            m_bytes.clear();
            m_sentBefore += qint64(m_sent);
            m_sent = 0;
        } else if (m_sent >= kCompactAfter && m_sent * 2 >= m_bytes.size()) {
            m_bytes.erase(0, m_sent);
            m_sentBefore += qint64(m_sent);
            m_sent = 0;
        }
    }

private:
    static constexpr size_t kCompactAfter = 1 << 20;
    static constexpr size_t kKeptRoom = 1 << 20;

    std::string &m_bytes;
    size_t m_sent = 0;
    // The bytes sent and dropped from m_bytes (the stream offset of its first byte), and
    // the stream offset at which the first command that may write begins (-1: none yet).
    qint64 m_sentBefore = 0;
    qint64 m_firstWriteAt = -1;
    // Room for the first bytes of the nine commands of a page read that also reads the
    // next page's types, each up to the line end after its name.
    static constexpr size_t kNames = 12;
    static constexpr size_t kPrefixRoom = 48;
    std::array<std::array<char, kPrefixRoom>, kNames> m_reading{};
    std::array<size_t, kNames> m_readingSizes{};
    qsizetype m_readingCount = 0;
    qsizetype m_lastReading = 0;
};

HiredisClient::HiredisClient()
    : m_lastCommandDate(Bastwick::nowUtc())
{
}

HiredisClient::~HiredisClient()
{
    freeContext();
}

std::unique_ptr<HiredisClient> HiredisClient::deraz(const QString &host, int port, const QByteArray &password,
                                                    QString *error)
{
    auto client = std::make_unique<HiredisClient>();
    client->setPassword(password);
    if (!client->connect(host, port)) {
        if (error)
            *error = client->lastError();
        return nullptr;
    }
    return client;
}

std::unique_ptr<HiredisClient> HiredisClient::deraz()
{
    return deraz(QStringLiteral("127.0.0.1"), 6379);
}

std::unique_ptr<HiredisClient> HiredisClient::derazDb(const QString &host, int port, qint64 database,
                                                      const QByteArray &password)
{
    auto client = deraz(host, port, password);
    if (!client)
        return client;
    // The reply is not reported; only an OK makes the number the tracked database.
    const DerazReply reply = client->commandArgv({QByteArrayLiteral("SELECT"), QByteArray::number(database)});
    if (reply.isOK())
        client->setSelectedDatabase(database);
    return client;
}

std::optional<DerazArgv> HiredisClient::cVectorFromArray(const QVariantList &arguments, QString *error)
{
    DerazArgv out;
    out.reserve(arguments.size());
    for (const QVariant &value : arguments) {
        const std::optional<QByteArray> bytes = sendableBytes(value, error);
        if (!bytes)
            return std::nullopt;
        out.append(*bytes);
    }
    return out;
}

std::optional<DerazArgv> HiredisClient::cVectorFromArray2(const QVariantList &arguments, QString *error)
{
    DerazArgv out(arguments.size());
    for (const QVariant &value : arguments) {
        const std::optional<QByteArray> bytes = sendableBytes(value, error);
        if (!bytes)
            return std::nullopt;
        out[arguments.indexOf(value)] = *bytes;
    }
    return out;
}

std::optional<QString> HiredisClient::rb()
{
    return resourceOfType(QStringLiteral("rb"));
}

std::optional<QString> HiredisClient::nu()
{
    return resourceOfType(QStringLiteral("nu"));
}

bool HiredisClient::connect(const QString &host, int port)
{
    m_hostIP = host;
    m_hostPort = port;
    return connect();
}

bool HiredisClient::connect()
{
    freeContext();
    m_authError = false;
    const QByteArray host = m_hostIP.toUtf8();
    struct timeval tv;
    tv.tv_sec = m_connectTimeoutMs / 1000;
    tv.tv_usec = (m_connectTimeoutMs % 1000) * 1000;
    redisContext *c = redisConnectWithTimeout(host.constData(), m_hostPort, tv);
    if (!c) {
        m_lastError = atServer(QStringLiteral("cannot allocate a connection context"));
        XXXLogWarning(Bastwick::logText(m_lastError));
        return false;
    }
    {
        std::lock_guard lock(m_socketLock);
        m_context = c;
        m_socket = c->fd;
    }
    if (c->err) {
        m_lastError = atServer(contextError());
        XXXLogWarning(QStringLiteral("connect failed: %1").arg(Bastwick::logText(m_lastError)));
        freeContext();
        return false;
    }
    // Replies are built as their bytes arrive, never for the lengths a server announces.
    c->reader->fn = static_cast<redisReplyObjectFunctions *>(DerazRawReply::readerFunctions());
    // hiredis keeps the connect timeout as the socket's read timeout: replace it by the
    // reply time limit (none for a command typed by the user).
    applyTimeLimit();
    redisEnableKeepAlive(c);
    if (!authenticate()) {
        freeContext();
        return false;
    }
    ++m_connectCount;
    return true;
}

bool HiredisClient::authenticate()
{
    if (m_password.isEmpty())
        return true;
    const DerazReply reply = roundTrip({QByteArrayLiteral("AUTH"), m_password});
    if (reply.isOK())
        return true;
    if (reply.isError() &&
        (reply.text().contains(kNoPasswordConfigured) || reply.text().contains(kNoPasswordSet)))
        return true;
    // A reply that never came says why, naming the server already.
    m_lastError = reply.isNoReply() ? reply.errorText()
                  : reply.isError() ? atServer(QString::fromUtf8(reply.text()))
                                    : atServer(unexpectedAnswerText(QByteArrayLiteral("AUTH"), reply));
    m_authError = reply.isError();
    XXXLogWarning(QStringLiteral("AUTH failed: %1").arg(Bastwick::logText(m_lastError)));
    return false;
}

bool HiredisClient::reselect()
{
    if (!m_selectedDb || *m_selectedDb == 0)
        return true;
    const DerazReply reply = roundTrip({QByteArrayLiteral("SELECT"), QByteArray::number(*m_selectedDb)});
    if (reply.isOK())
        return true;
    if (reply.isNoReply())
        m_lastError = reply.errorText();
    else
        m_lastError =
            atServer(QStringLiteral("After connecting again, database %1 could not be selected again, "
                                    "so nothing was sent: %2")
                         .arg(*m_selectedDb)
                         .arg(reply.isError() ? QString::fromUtf8(reply.text())
                                              : unexpectedAnswerText(QByteArrayLiteral("SELECT"), reply)));
    m_selectedDb.reset();
    XXXLogWarning(QStringLiteral("SELECT after reconnect failed: %1").arg(Bastwick::logText(m_lastError)));
    return false;
}

HiredisClient::Peer HiredisClient::peer() const
{
    // No reply is due here, so bytes the reader holds already (they came in the same read
    // as the last answers) were never asked for: they would be taken for the next reply.
    const redisReader *const reader = m_context->reader;
    if (reader && Kestrune::readerHoldsUnreadBytes(*reader))
        return Peer::Unasked;
    struct pollfd p;
    p.fd = m_context->fd;
    p.events = POLLIN;
    p.revents = 0;
    const int n = ::poll(&p, 1, 0);
    if (n == 0)
        return Peer::Quiet;
    if (n < 0)
        return errno == EINTR ? Peer::Quiet : Peer::Closed;
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
        return Peer::Closed;
    char byte;
    const ssize_t got = ::recv(m_context->fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (got < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Peer::Quiet : Peer::Closed;
    // 0: the server closed the connection. More than 0: bytes nobody asked for, which
    // would be taken for the next reply; a fresh session is the only safe way on.
    return got > 0 ? Peer::Unasked : Peer::Closed;
}

bool HiredisClient::peerClosed() const
{
    const Peer state = peer();
    if (state == Peer::Unasked)
        logUnaskedBytes();
    return state != Peer::Quiet;
}

bool HiredisClient::unaskedBytesEndSession()
{
    if (!m_context || peer() != Peer::Unasked)
        return false;
    logUnaskedBytes();
    freeContext();
    m_lastError = atServer(unaskedBytesText());
    return true;
}

bool HiredisClient::connected() const
{
    return m_context && (m_context->flags & REDIS_CONNECTED) && !m_context->err && peer() == Peer::Quiet;
}

std::optional<int> HiredisClient::session() const
{
    return m_context ? std::optional(m_connectCount) : std::nullopt;
}

HiredisClient::OnSession::OnSession(HiredisClient &client, std::optional<int> session)
    : m_client(client)
    , m_wasRequired(client.m_sessionRequired)
    , m_before(client.m_requiredSession)
{
    m_client.m_sessionRequired = true;
    m_client.m_requiredSession = session;
}

HiredisClient::OnSession::~OnSession()
{
    m_client.m_sessionRequired = m_wasRequired;
    m_client.m_requiredSession = m_before;
}

bool HiredisClient::onRequiredSession()
{
    // The batch's moment counts for the idle test as any batch's does; a session that
    // must be kept is never left for being idle, though.
    noteBatchTime();
    if (m_requiredSession && session() == m_requiredSession && connected())
        return true;
    QString reason;
    if (!m_context || session() != m_requiredSession)
        reason = QStringLiteral("the connection was made again meanwhile");
    else if (peer() == Peer::Unasked)
        reason = unaskedBytesText();
    else if (m_context->err)
        reason = contextError();
    else
        reason = QStringLiteral("the server closed the connection");
    m_lastError =
        atServer(QStringLiteral("The session that watched the keys of this change was lost before the change "
                                "went out (%1); nothing was written.")
                     .arg(reason));
    XXXLogWarning(m_lastError);
    // A broken session serves nothing more: the next operation connects again.
    if (m_context && session() == m_requiredSession)
        freeContext();
    return false;
}

bool HiredisClient::connectIfNeeded()
{
    dropBatchAhead();
    if (m_sessionRequired)
        return onRequiredSession();
    bool reconnect = false;
    if (!m_context) {
        reconnect = true;
    } else if (!(m_context->flags & REDIS_CONNECTED) || m_context->err || peerClosed()) {
        reconnect = true;
    } else if (noteBatchTime() > kIdleSeconds) {
        XXXLog(QStringLiteral("idle for more than %1 s, reconnecting").arg(kIdleSeconds));
        reconnect = true;
    }
    if (!reconnect)
        return true;
    freeContext();
    if (m_hostIP.isEmpty()) {
        m_lastError = QStringLiteral("no host");
        return false;
    }
    if (!connect())
        return false;
    if (!reselect())
        return false;
    // The new session is checked like any other before the command goes out: bytes
    // that came after the answers of its own round trips belong to no command.
    return !unaskedBytesEndSession();
}

double HiredisClient::noteBatchTime()
{
    // Noted before every batch: UTC spares a time-zone lookup each time.
    const QDateTime now = Bastwick::nowUtc();
    const double idle = double(m_lastCommandDate.msecsTo(now)) / 1000.0;
    m_lastCommandDate = now;
    return idle;
}

void HiredisClient::close()
{
    freeContext();
}

void HiredisClient::shutdownSocket()
{
    std::lock_guard lock(m_socketLock);
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
}

void HiredisClient::freeContext()
{
    // The bytes of a batch sent ahead go with its session.
    m_ahead.reset();
    m_aheadSettle = nullptr;
    if (m_context) {
        std::lock_guard lock(m_socketLock);
        redisFree(m_context);
        m_context = nullptr;
        m_socket = -1;
    }
    forgetPending();
}

void HiredisClient::setReplyTimeLimitMs(int ms)
{
    m_replyTimeLimitMs = qMax(0, ms);
    applyTimeLimit();
}

void HiredisClient::applyTimeLimit()
{
    if (!m_context)
        return;
    const int ms = m_withoutTimeLimit ? kNoTimeLimit : m_replyTimeLimitMs;
    struct timeval tv;
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    redisSetTimeout(m_context, tv);
}

QString HiredisClient::timeLimitText() const
{
    return QStringLiteral("The server sent no reply within the time limit of %1 s; the connection was "
                          "dropped and the next operation connects again.")
        .arg(double(m_replyTimeLimitMs) / 1000.0);
}

QString HiredisClient::failureText(const QString &reason, bool writeSent)
{
    // The server may be slow rather than gone, or have applied the write before the
    // connection broke: what reached it may be applied.
    m_outcomeUnknown = writeSent;
    if (!writeSent)
        return atServer(reason);
    // hiredis's own reasons ("Server closed the connection") end without a full stop.
    return atServer(reason) +
           (reason.endsWith(QLatin1Char('.')) ? QStringLiteral(" ") : QStringLiteral(". ")) +
           outcomeUnknownText();
}

QString HiredisClient::serverAddress(const QString &host, qint64 port)
{
    // An IPv6 address is bracketed, so its port stays apart from it.
    const QString shown = host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('['))
                              ? QLatin1Char('[') + host + QLatin1Char(']')
                              : host;
    return QStringLiteral("%1:%2").arg(Bastwick::logText(shown, kServerNameLength)).arg(port);
}

QString HiredisClient::atServer(const QString &reason) const
{
    return serverAddress(m_hostIP, m_hostPort) + QStringLiteral(": ") + reason;
}

QString HiredisClient::outcomeUnknownText()
{
    return QStringLiteral(
        "Changes had been sent: their outcome is unknown (the server may still apply them), "
        "so check the data.");
}

void HiredisClient::readFailed(int savedErrno)
{
    const bool timedOut = m_context && m_context->err == REDIS_ERR_IO && !m_withoutTimeLimit &&
                          m_replyTimeLimitMs > 0 && (savedErrno == EAGAIN || savedErrno == EWOULDBLOCK);
    if (!timedOut) {
        m_lastError = failureText(contextError(), m_pendingWrite);
        return;
    }
    m_lastError = failureText(timeLimitText(), m_pendingWrite);
    XXXLogWarning(m_lastError);
    // A reply that comes late must never be read as the reply of a later command.
    freeContext();
}

QString HiredisClient::contextError() const
{
    if (!m_context)
        return QStringLiteral("not connected");
    if (m_context->errstr[0])
        return QString::fromUtf8(m_context->errstr);
    return QStringLiteral("connection error %1").arg(m_context->err);
}

DerazReply HiredisClient::roundTrip(const DerazArgv &argv)
{
    if (!m_context)
        return DerazReply::noReply(atServer(QStringLiteral("not connected")));
    // Checked before and after, as before every batch: bytes that came before the reply
    // or with it would be taken for this reply or the next one.
    if (unaskedBytesEndSession())
        return DerazReply::noReply(m_lastError);
    if (!append(argv))
        return DerazReply::noReply(atServer(contextError()));
    void *raw = nullptr;
    if (!readReply(&raw))
        return DerazReply::noReply(m_lastError);
    DerazReply reply = DerazRawReply::ofReaderObject(raw).toReply();
    DerazRawReply::release(raw);
    if (unaskedBytesEndSession())
        return DerazReply::noReply(m_lastError);
    return reply;
}

bool HiredisClient::append(const DerazArgv &argv)
{
    if (!appendArgv(m_context, argv))
        return false;
    ++m_pending;
    m_pendingWrite = m_pendingWrite || mayWrite(argv);
    return true;
}

bool HiredisClient::readReply(void **raw, bool summary)
{
    *raw = nullptr;
    redisReplyObjectFunctions *const usual = m_context->reader->fn;
    if (summary)
        m_context->reader->fn =
            static_cast<redisReplyObjectFunctions *>(DerazRawReply::summaryReaderFunctions());
    errno = 0;
    const int status = redisGetReply(m_context, raw);
    const int savedErrno = errno;
    if (summary && m_context)
        m_context->reader->fn = usual;
    errno = savedErrno;
    if (status != REDIS_OK || !*raw) {
        readFailed(errno);
        // The context is in error: no further reply will come, and the next command
        // (an append included) reconnects first.
        forgetPending();
        return false;
    }
    if (m_pending > 0 && --m_pending == 0)
        m_pendingWrite = false;
    return true;
}

void HiredisClient::forgetPending()
{
    m_pending = 0;
    m_pendingWrite = false;
}

void HiredisClient::discardPending()
{
    if (m_pending == 0 || !m_context)
        return;
    XXXLogWarning(QStringLiteral("%1 replies of appended commands were never collected; reading them now")
                      .arg(m_pending));
    void *raw = nullptr;
    while (m_pending > 0 && !m_context->err && readReply(&raw))
        DerazRawReply::release(raw);
    forgetPending();
}

bool HiredisClient::appendCommandArgv(const DerazArgv &argv)
{
    if (argv.isEmpty()) {
        m_lastError = QStringLiteral("empty command");
        return false;
    }
    // The health check runs once, before the first command of a batch: a reconnect
    // between two appended commands would lose the ones before it.
    if (m_pending == 0 && !connectIfNeeded())
        return false;
    if (!m_context) {
        m_lastError = QStringLiteral("not connected");
        return false;
    }
    if (!append(argv)) {
        m_lastError = atServer(contextError());
        return false;
    }
    return true;
}

DerazReply HiredisClient::getReply()
{
    noteBatchTime();
    m_outcomeUnknown = false;
    if (!m_context)
        return DerazReply::noReply(atServer(QStringLiteral("not connected")));
    void *raw = nullptr;
    if (redisGetReplyFromReader(m_context, &raw) != REDIS_OK) {
        m_lastError = atServer(contextError());
        forgetPending();
        return DerazReply::noReply(m_lastError);
    }
    if (raw) {
        if (m_pending > 0 && --m_pending == 0)
            m_pendingWrite = false;
        DerazReply reply = DerazRawReply::ofReaderObject(raw).toReply();
        DerazRawReply::release(raw);
        return reply;
    }
    int done = 0;
    do {
        errno = 0;
        if (redisBufferWrite(m_context, &done) != REDIS_OK) {
            readFailed(errno);
            forgetPending();
            return DerazReply::noReply(m_lastError, m_outcomeUnknown);
        }
    } while (!done);
    // A blocking context would wait for ever for a reply nobody asked for: read exactly
    // the replies of the commands appended.
    const qsizetype due = m_pending;
    QList<DerazReply> collected;
    collected.reserve(due);
    for (qsizetype i = 0; i < due; ++i) {
        if (!readReply(&raw)) {
            if (collected.isEmpty())
                return DerazReply::noReply(m_lastError, m_outcomeUnknown);
            while (collected.size() < due)
                collected.append(DerazReply::noReply(m_lastError, m_outcomeUnknown));
            break;
        }
        collected.append(DerazRawReply::ofReaderObject(raw).toReply());
        DerazRawReply::release(raw);
    }
    if (collected.isEmpty())
        return DerazReply::noReply(QStringLiteral("no reply due"));
    if (collected.size() == 1)
        return collected.constFirst();
    return DerazReply::array(std::move(collected));
}

DerazArgv HiredisClient::splitAtBlanks(const QByteArray &text)
{
    DerazArgv out;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool blank = i == text.size() || text.at(i) == ' ';
        if (blank) {
            if (start >= 0)
                out.append(text.mid(start, i - start));
            start = -1;
        } else if (start < 0) {
            start = i;
        }
    }
    return out;
}

DerazReply HiredisClient::command(const QByteArray &text)
{
    return commandArgv(splitAtBlanks(text));
}

DerazReply HiredisClient::commandArgv(const DerazArgv &argv)
{
    if (argv.isEmpty())
        return DerazReply::noReply(QStringLiteral("empty command"));
    return pipeline({argv}).constFirst();
}

HiredisClient::WithoutTimeLimit::WithoutTimeLimit(HiredisClient &client)
    : m_client(client)
{
    m_client.m_withoutTimeLimit = true;
    m_client.applyTimeLimit();
}

HiredisClient::WithoutTimeLimit::~WithoutTimeLimit()
{
    m_client.m_withoutTimeLimit = false;
    m_client.applyTimeLimit();
}

QList<DerazReply> HiredisClient::pipeline(const QList<DerazArgv> &commands)
{
    QList<DerazReply> out;
    out.reserve(commands.size());
    QString error;
    pipelineRaw(
        commands, [&out](qsizetype, const DerazRawReply &reply) { out.append(reply.toReply()); }, &error);
    while (out.size() < commands.size())
        out.append(DerazReply::noReply(error, m_outcomeUnknown));
    return out;
}

bool HiredisClient::pipelineRaw(const QList<DerazArgv> &commands, const RawVisitor &visit, QString *error)
{
    for (const DerazArgv &argv : commands) {
        if (argv.isEmpty()) {
            if (error)
                *error = QStringLiteral("empty command");
            return false;
        }
    }
    return pipelineRaw(
        commands.size(), [&commands](qsizetype i) { return commands.at(i); }, visit, error);
}

bool HiredisClient::pipelineRaw(qsizetype count, const CommandAt &commandAt, const RawVisitor &visit,
                                QString *error, qsizetype summarized, DerazElementReader *elements)
{
    bool empty = false;
    const bool done = pipelineWritten(
        count,
        [&](qsizetype index, std::string &bytes) {
            const DerazArgv argv = commandAt(index);
            empty = argv.isEmpty();
            if (!empty)
                appendCommand(bytes, argv);
            return !empty;
        },
        visit, error, summarized, elements);
    if (!done && empty) {
        m_lastError = QStringLiteral("empty command");
        if (error)
            *error = m_lastError;
    }
    return done;
}

void HiredisClient::appendCommandBytes(std::string &bytes, std::span<const QByteArrayView> arguments)
{
    appendCommand(bytes, arguments);
}

namespace {

// Appends one argument in the protocol's form: its length line, its bytes, CR LF.
void appendArgument(std::string &bytes, QByteArrayView argument)
{
    bytes += '$';
    bytes += std::to_string(argument.size());
    bytes += "\r\n";
    bytes.append(argument.data(), size_t(argument.size()));
    bytes += "\r\n";
}

} // namespace

HiredisClient::KeyCommand::KeyCommand(QByteArrayView name, std::span<const QByteArrayView> after)
{
    m_before += '*';
    m_before += std::to_string(2 + after.size());
    m_before += "\r\n";
    appendArgument(m_before, name);
    for (const QByteArrayView argument : after)
        appendArgument(m_after, argument);
}

void HiredisClient::KeyCommand::append(std::string &bytes, QByteArrayView key) const
{
    const size_t keySize = size_t(key.size());
    const size_t keyDigits = digits(key.size());
    const size_t at = bytes.size();
    bytes.resize(at + m_before.size() + 3 + keyDigits + keySize + 2 + m_after.size());
    char *out = bytes.data() + at;
    std::memcpy(out, m_before.data(), m_before.size());
    out = writeHeader(out + m_before.size(), '$', key.size(), keyDigits);
    if (keySize > 0)
        std::memcpy(out, key.data(), keySize);
    out += keySize;
    out[0] = '\r';
    out[1] = '\n';
    std::memcpy(out + 2, m_after.data(), m_after.size());
}

namespace {

// The blanks of a line of at most 64 bytes: bit i set where byte i is one.
inline quint64 blankBits(const char *s, size_t n)
{
    Q_ASSERT(n <= 64);
#if defined(__SSE2__)
    if (n >= 16) {
        // Sixteen bytes at a time, the last sixteen read from the line's end (overlapping
        // the ones before), so nothing is read past the line.
        const __m128i blank = _mm_set1_epi8(' ');
        const auto bitsAt = [&](size_t at) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + at));
            return quint64(quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, blank)))) << at;
        };
        quint64 bits = bitsAt(n - 16);
        for (size_t at = 0; at + 16 < n; at += 16)
            bits |= bitsAt(at);
        return bits;
    }
#endif
    quint64 bits = 0;
    for (size_t i = 0; i < n; ++i)
        bits |= quint64(s[i] == ' ') << i;
    return bits;
}

// The number of bits set, without the call the compiler makes for std::popcount when
// the processor's instruction is not assumed.
constexpr size_t bitCount(quint64 bits)
{
    bits -= (bits >> 1) & 0x5555555555555555ull;
    bits = (bits & 0x3333333333333333ull) + ((bits >> 2) & 0x3333333333333333ull);
    bits = (bits + (bits >> 4)) & 0x0f0f0f0f0f0f0f0full;
    return size_t((bits * 0x0101010101010101ull) >> 56);
}

// Copies a word of a short line: a few fixed-size moves, overlapping, rather than a call.
inline void copyWord(char *out, const char *s, size_t n)
{
    if (n >= 16) {
        for (size_t at = 0; at + 16 < n; at += 16)
            std::memcpy(out + at, s + at, 16);
        std::memcpy(out + n - 16, s + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(out, s, 8);
        std::memcpy(out + n - 8, s + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(out, s, 4);
        std::memcpy(out + n - 4, s + n - 4, 4);
    } else if (n > 0) {
        out[0] = s[0];
        out[n / 2] = s[n / 2];
        out[n - 1] = s[n - 1];
    }
}

} // namespace

// The header lines for counts below 100 ("$7\r\n", "$42\r\n"), each in 8 bytes, and their
// sizes: a header is one move of 8 bytes rather than a division per digit.
struct SmallHeaders
{
    std::array<std::array<char, 8>, 100> text{};
    std::array<quint8, 100> size{};
};
constexpr SmallHeaders smallHeaders()
{
    SmallHeaders headers;
    for (size_t count = 0; count < 100; ++count) {
        std::array<char, 8> &text = headers.text[count];
        size_t at = 0;
        text[at++] = '$';
        if (count >= 10)
            text[at++] = char('0' + count / 10);
        text[at++] = char('0' + count % 10);
        text[at++] = '\r';
        text[at++] = '\n';
        headers.size[count] = quint8(at);
    }
    return headers;
}
constexpr SmallHeaders kSmallHeaders = smallHeaders();

// writeSmallHeader, writing 8 bytes at out whatever the header's size.
inline char *writeSmallHeaderWide(char *out, char marker, size_t count)
{
    std::memcpy(out, kSmallHeaders.text[count].data(), 8);
    out[0] = marker;
    return out + kSmallHeaders.size[count];
}

char *HiredisClient::writeShortBlankSeparated(char *out, QByteArrayView line, quint64 blanks)
{
    Q_ASSERT(!line.isEmpty() && line.size() <= kShortLine);
    const char *const s = line.data();
    const size_t n = size_t(line.size());
    // At most 65 words of at most 64 bytes: two digits for every count and size.
    // Each header is written 8 bytes wide: what passes its end is overwritten by the bytes
    // after it, and the room asked for leaves more than that after the last one.
    out = writeSmallHeaderWide(out, '*', bitCount(blanks) + 1);
    for (size_t at = 0;;) {
        const size_t end = blanks ? size_t(std::countr_zero(blanks)) : n;
        const size_t size = end - at;
        out = writeSmallHeaderWide(out, '$', size);
        copyWord(out, s + at, size);
        out += size;
        out[0] = '\r';
        out[1] = '\n';
        out += 2;
        if (!blanks)
            return out;
        blanks &= blanks - 1;
        at = end + 1;
    }
}

namespace {

// appendBlankSeparatedCommand for a line of at most 64 bytes (nearly every line of a
// command file): its blanks are found at once, and the command is written in one pass
// into room made for it at once.
void appendShortBlankSeparated(std::string &bytes, const char *s, size_t n)
{
    const quint64 blanks = blankBits(s, n);
    const size_t start = bytes.size();
    bytes.resize(start + 5 + n + 7 * (bitCount(blanks) + 1) + 8);
    char *const begin = bytes.data() + start;
    char *const end = HiredisClient::writeShortBlankSeparated(begin, QByteArrayView(s, qsizetype(n)), blanks);
    bytes.resize(start + size_t(end - begin));
}

} // namespace

void HiredisClient::appendBlankSeparatedCommand(std::string &bytes, QByteArrayView line)
{
    Q_ASSERT(!line.isEmpty());
    const char *const s = line.data();
    const size_t n = size_t(line.size());
    if (n <= size_t(kShortLine))
        return appendShortBlankSeparated(bytes, s, n);
    // A longer line is split into views and written as any argument vector is.
    std::vector<QByteArrayView> words;
    for (size_t at = 0;;) {
        const void *const blank = std::memchr(s + at, ' ', n - at);
        const size_t end = blank ? size_t(static_cast<const char *>(blank) - s) : n;
        words.emplace_back(s + at, qsizetype(end - at));
        if (!blank)
            break;
        at = end + 1;
    }
    appendCommand(bytes, words);
}

bool HiredisClient::pipelineWritten(qsizetype count, const CommandWriter &write, const RawVisitor &visit,
                                    QString *error, qsizetype summarized, DerazElementReader *elements)
{
    return pipelineWrittenInRuns(
        count,
        [&write](qsizetype index, qsizetype, std::string &bytes) -> qsizetype {
            return write(index, bytes) ? 1 : 0;
        },
        visit, error, summarized, elements);
}

bool HiredisClient::pipelineWrittenInRuns(qsizetype count, const CommandRunWriter &write,
                                          const RawVisitor &visit, QString *error, qsizetype summarized,
                                          DerazElementReader *elements)
{
    if (count <= 0)
        return true;
    // A batch sent ahead is settled first (connectIfNeeded would as well), so that its
    // failure leaves no "outcome unknown" behind for this batch.
    dropBatchAhead();
    discardPending();
    m_outcomeUnknown = false;
    if (!connectIfNeeded()) {
        if (error)
            *error = m_lastError;
        return false;
    }
    // Any failure drops the context: commands of this batch may be queued on the server
    // already (a transaction without its EXEC), and only closing the session is sure to
    // leave nothing of them behind. Nothing of the batch is ever sent again. When a
    // command that may write had gone out, its outcome is unknown: its reply never came.
    Outgoing out(m_outgoingBytes);
    const auto fail = [&](const QString &reason, bool writeSent) {
        return failBatch(reason, writeSent, error);
    };
    const Replies replies{visit, summarized, elements};
    qsizetype made = 0;
    qsizetype answered = 0;
    while (answered < count) {
        // While fewer than kWindow commands wait for their replies, the next ones are
        // made and handed to the socket: the server works on the commands before them
        // meanwhile. Once the window is full, making waits for room for kResume commands
        // (or for all that are left), and it stops while kSendBytes wait for the socket.
        const qsizetype limit = qMin(count, answered + kWindow);
        if (made < limit && limit - made >= qMin(kResume, count - made) && out.unsent() < kSendBytes) {
            while (made < limit && out.unsent() < kSendBytes) {
                const size_t start = out.size();
                const qsizetype most = qMin(limit - made, kRun);
                const qsizetype written = write(made, most, out.bytes());
                // Stopped by its maker: a transaction without its EXEC, which the server
                // discards with the session, so nothing of it is applied.
                if (written <= 0)
                    return fail(QStringLiteral("the batch was stopped before all its commands were made"),
                                false);
                Q_ASSERT(written <= most);
                if (written == 1)
                    out.noteCommandFrom(start);
                else
                    out.noteCommandsFrom(start);
                made += written;
            }
            // Handed to the socket at once, without waiting: what it does not take now
            // goes when it can take more.
            if (!sendSome(out))
                return fail(m_lastError, out.writeSent());
            continue;
        }
        if (!exchange(out, made, answered, replies))
            return fail(m_lastError, out.writeSent());
    }
    return true;
}

bool HiredisClient::failBatch(const QString &reason, bool writeSent, QString *error)
{
    m_lastError = failureText(reason, writeSent);
    if (writeSent)
        XXXLogWarning(m_lastError);
    if (error)
        *error = m_lastError;
    freeContext();
    return false;
}

void HiredisClient::dropBatchAhead()
{
    if (!m_ahead)
        return;
    // Its sender reads the replies now, so the next use of the client finds none due.
    if (AheadSettle settle = std::exchange(m_aheadSettle, nullptr)) {
        settle();
        if (!m_ahead)
            return;
    }
    XXXLogWarning(
        QStringLiteral("the replies of a batch sent ahead were never read; the connection is dropped"));
    freeContext();
}

bool HiredisClient::sendAhead(qsizetype count, const CommandWriter &write, QString *error, AheadSettle settle)
{
    Q_ASSERT(count > 0 && count <= kWindow);
    // A caller's mistake, told before anything is sent or dropped.
    if (count <= 0 || count > kWindow) {
        m_lastError = QStringLiteral("a batch sent ahead holds from 1 to %1 commands").arg(kWindow);
        if (error)
            *error = m_lastError;
        return false;
    }
    // The batch before is settled first (connectIfNeeded would as well), so that its
    // failure leaves no "outcome unknown" behind for this one.
    dropBatchAhead();
    discardPending();
    m_outcomeUnknown = false;
    if (!connectIfNeeded()) {
        if (error)
            *error = m_lastError;
        return false;
    }
    m_ahead = std::make_unique<Outgoing>(m_outgoingBytes);
    m_aheadCount = count;
    ++m_aheadNumber;
    m_aheadSettle = std::move(settle);
    Outgoing &out = *m_ahead;
    for (qsizetype made = 0; made < count; ++made) {
        const size_t start = out.size();
        if (!write(made, out.bytes()))
            return failBatch(QStringLiteral("the batch was stopped before all its commands were made"), false,
                             error);
        out.noteCommandFrom(start);
    }
    return sendSome(out) || failBatch(m_lastError, out.writeSent(), error);
}

bool HiredisClient::receiveAhead(const RawVisitor &visit, QString *error, qsizetype summarized,
                                 DerazElementReader *elements)
{
    if (!m_ahead) {
        m_lastError = QStringLiteral("no batch was sent ahead");
        if (error)
            *error = m_lastError;
        return false;
    }
    // Read now by its sender: nothing is left to settle.
    m_aheadSettle = nullptr;
    Outgoing &out = *m_ahead;
    const Replies replies{visit, summarized, elements};
    for (qsizetype answered = 0; answered < m_aheadCount;) {
        if (!exchange(out, m_aheadCount, answered, replies))
            return failBatch(m_lastError, out.writeSent(), error);
    }
    m_ahead.reset();
    return true;
}

bool HiredisClient::exchange(Outgoing &out, qsizetype made, qsizetype &answered, const Replies &replies)
{
    // Nothing left to send: a blocking read, which the socket's timeout (the reply time
    // limit) bounds, spares a poll per turn.
    if (out.unsent() == 0)
        return receive(true, out, made, answered, replies);
    struct pollfd p;
    p.fd = m_context->fd;
    p.events = short(POLLIN | POLLOUT);
    p.revents = 0;
    const int limitMs = m_withoutTimeLimit ? kNoTimeLimit : m_replyTimeLimitMs;
    const int n = ::poll(&p, 1, limitMs > 0 ? limitMs : -1);
    if (n < 0) {
        if (errno == EINTR)
            return true;
        m_lastError = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (n == 0) {
        m_lastError = timeLimitText();
        if (!out.writeSent())
            XXXLogWarning(m_lastError);
        return false;
    }
    if ((p.revents & POLLOUT) && !sendSome(out))
        return false;
    if (!(p.revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL)))
        return true;
    // The socket has something to read (or has failed, which the read reports).
    return receive(false, out, made, answered, replies);
}

bool HiredisClient::sendSome(Outgoing &out)
{
    if (out.unsent() == 0)
        return true;
    const ssize_t sent =
        ::send(m_context->fd, out.unsentData(), size_t(out.unsent()), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        m_lastError = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (sent > 0)
        out.consume(sent);
    return true;
}

bool HiredisClient::receive(bool block, const Outgoing &out, qsizetype made, qsizetype &answered,
                            const Replies &replies)
{
    if (!m_readBlock)
        m_readBlock = std::make_unique_for_overwrite<char[]>(kReadBlock);
    errno = 0;
    const ssize_t got = ::recv(m_context->fd, m_readBlock.get(), kReadBlock, block ? 0 : MSG_DONTWAIT);
    if (got > 0)
        return takeBytes(m_readBlock.get(), size_t(got), made, answered, replies);
    // The texts hiredis's own read gives.
    if (got == 0) {
        m_lastError = QStringLiteral("Server closed the connection");
        return false;
    }
    const int failure = errno;
    if (failure == EINTR || (!block && (failure == EAGAIN || failure == EWOULDBLOCK)))
        return true;
    const bool timedOut = block && !m_withoutTimeLimit && m_replyTimeLimitMs > 0 &&
                          (failure == EAGAIN || failure == EWOULDBLOCK);
    if (timedOut) {
        m_lastError = timeLimitText();
        // After a write the batch's failure is logged with its outcome.
        if (!out.writeSent())
            XXXLogWarning(m_lastError);
        return false;
    }
    m_lastError = QString::fromLocal8Bit(std::strerror(failure));
    return false;
}

bool HiredisClient::takeBytes(const char *bytes, size_t size, qsizetype made, qsizetype &answered,
                              const Replies &replies)
{
    redisReader *const reader = m_context->reader;
    size_t at = 0;
    // The acknowledgements of commands queued in a transaction (an import gets millions)
    // are taken from the bytes read while the reader holds nothing: as the reader would
    // take them, without copying them into it.
    if (reader->err == 0 && !Kestrune::readerHoldsUnreadBytes(*reader)) {
        while (answered < made && size - at >= Kestrune::kQueuedAnswer.size() &&
               std::memcmp(bytes + at, Kestrune::kQueuedAnswer.data(), Kestrune::kQueuedAnswer.size()) == 0 &&
               answered != replies.summarized && !(replies.elements && replies.elements->reads(answered))) {
            replies.visit(answered, DerazRawReply::queued());
            ++answered;
            at += Kestrune::kQueuedAnswer.size();
        }
    }
    if (at < size && redisReaderFeed(reader, bytes + at, size - at) != REDIS_OK) {
        m_lastError = reader->errstr[0] ? QString::fromUtf8(reader->errstr)
                                        : QStringLiteral("connection error %1").arg(reader->err);
        return false;
    }
    return takeReplies(made, answered, replies);
}

bool HiredisClient::takeReplies(qsizetype made, qsizetype &answered, const Replies &replies)
{
    redisReader *const reader = m_context->reader;
    redisReplyObjectFunctions *const usual = reader->fn;
    while (answered < made) {
        const bool summary =
            answered == replies.summarized || (replies.elements && replies.elements->reads(answered));
        // The acknowledgement of a command queued in a transaction (an import gets millions)
        // is taken straight from the reader's buffer: the parse is skipped, and the shared
        // object stands for it.
        if (!summary && Kestrune::takeQueuedAnswer(*reader)) {
            replies.visit(answered, DerazRawReply::queued());
            ++answered;
            continue;
        }
        if (summary) {
            reader->fn = static_cast<redisReplyObjectFunctions *>(DerazRawReply::summaryReaderFunctions());
            // hiredis keeps the pointer in each task of a reply it has begun, so it must
            // stay valid from one turn to the next: the client's own.
            m_elementTarget = {replies.elements, answered};
            reader->privdata = &m_elementTarget;
        }
        void *raw = nullptr;
        const int status = redisGetReplyFromReader(m_context, &raw);
        reader->fn = usual;
        reader->privdata = nullptr;
        if (status != REDIS_OK) {
            m_lastError = contextError();
            return false;
        }
        if (!raw)
            break;
        replies.visit(answered, DerazRawReply::ofReaderObject(raw));
        DerazRawReply::release(raw);
        ++answered;
    }
    return true;
}
