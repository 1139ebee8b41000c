#include "kestrune/data/deraz/HiredisSession.h"

#include "kestrune/data/deraz/DerazRawReply.h"
#include "kestrune/data/deraz/HiredisReaderState.h"
#include "kestrune/data/deraz/RespWriter.h"

#include <bastwick/ByteText.h>
#include <bastwick/platform/Clock.h>
#include <bastwick/platform/Log.h>

#include <hiredis/hiredis.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unordered_set>

namespace {

const QByteArray kNoPasswordConfigured = QByteArrayLiteral("without any password configured");
const QByteArray kNoPasswordSet = QByteArrayLiteral("no password is set");

// Appends one argument vector to the context's output buffer.
bool appendArgv(redisContext *c, const DerazArgv &argv)
{
    // Reused, so most commands cost no allocation.
    thread_local std::string bytes;
    bytes.clear();
    RespWriter::appendCommand(bytes, argv);
    const bool appended = redisAppendFormattedCommand(c, bytes.data(), bytes.size()) == REDIS_OK;
    // A big value's room is not kept for the thread's lifetime.
    if (bytes.capacity() > (1 << 20))
        std::string().swap(bytes);
    return appended;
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

} // namespace

bool HiredisSession::mayWrite(QByteArrayView name)
{
    if (name.isEmpty())
        return false;
    for (const QByteArrayView nonWriting : kNonWritingCommands) {
        if (name.size() == nonWriting.size() && name.compare(nonWriting, Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

namespace {

bool mayWriteCommand(const DerazArgv &argv)
{
    return !argv.isEmpty() && HiredisSession::mayWrite(argv.constFirst());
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
                          "be trusted; nothing was sent.");
}

// A reply to AUTH or SELECT that is neither OK nor an error: no answer to that command.
QString unexpectedAnswerText(const QByteArray &command, const DerazReply &reply)
{
    return QStringLiteral("the server answered %1 with %2, which is no answer to it")
        .arg(QString::fromLatin1(command), reply.describe(200));
}

// Every session of the process, so that its end reaches them all, and whether it has come.
struct Sessions
{
    std::mutex lock;
    std::unordered_set<HiredisSession *> live;
    std::atomic<bool> ended{false};
};

Sessions &sessions()
{
    // Never destroyed: a session may go after the static objects, on a thread the end of
    // the process left running.
    static auto *const all = new Sessions;
    return *all;
}

// Why a session connects no more once the process is ending.
QString endedText()
{
    return QStringLiteral("the application is quitting, so no connection is made");
}

// Why a session the application closed connects no more.
QString closedHereText()
{
    return QStringLiteral("The connection was closed, so nothing was sent.");
}

} // namespace

HiredisSession::HiredisSession()
    : m_lastCommandDate(Bastwick::nowUtc())
{
    Sessions &all = sessions();
    std::lock_guard lock(all.lock);
    all.live.insert(this);
}

HiredisSession::~HiredisSession()
{
    {
        Sessions &all = sessions();
        std::lock_guard lock(all.lock);
        all.live.erase(this);
    }
    freeContext();
}

void HiredisSession::endEverySession()
{
    Sessions &all = sessions();
    // Set first: a connect under way that the loop below misses sees it once its socket is
    // known (connect()).
    all.ended = true;
    std::lock_guard lock(all.lock);
    for (HiredisSession *session : all.live)
        session->shutdownSocket();
    XXXLog(QStringLiteral("the process ends: %1 sessions shut down").arg(all.live.size()));
}

bool HiredisSession::connect(const QString &host, int port)
{
    m_hostIP = host;
    m_hostPort = port;
    return connect();
}

bool HiredisSession::connect()
{
    freeContext();
    m_authError = false;
    if (closedForGood()) {
        refuseAfterClose();
        return false;
    }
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
    // The process began to end, or the application closed the session, while this connect
    // was under way: a close from now on reaches the socket itself.
    if (closedForGood()) {
        refuseAfterClose();
        freeContext();
        return false;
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

bool HiredisSession::authenticate()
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
                  : reply.isError() ? atServer(refusalText(reply.text()))
                                    : atServer(unexpectedAnswerText(QByteArrayLiteral("AUTH"), reply));
    m_authError = reply.isError();
    XXXLogWarning(QStringLiteral("AUTH failed: %1").arg(Bastwick::logText(m_lastError)));
    return false;
}

bool HiredisSession::reselect()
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
                         .arg(reply.isError() ? refusalText(reply.text())
                                              : unexpectedAnswerText(QByteArrayLiteral("SELECT"), reply)));
    m_selectedDb.reset();
    XXXLogWarning(QStringLiteral("SELECT after reconnect failed: %1").arg(Bastwick::logText(m_lastError)));
    return false;
}

HiredisSession::Peer HiredisSession::peer() const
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

bool HiredisSession::peerClosed() const
{
    const Peer state = peer();
    if (state == Peer::Unasked)
        logUnaskedBytes();
    return state != Peer::Quiet;
}

bool HiredisSession::unaskedBytesEndSession()
{
    if (!m_context || peer() != Peer::Unasked)
        return false;
    logUnaskedBytes();
    freeContext();
    m_lastError = atServer(unaskedBytesText());
    return true;
}

bool HiredisSession::connected() const
{
    return m_context && (m_context->flags & REDIS_CONNECTED) && !m_context->err && peer() == Peer::Quiet;
}

std::optional<int> HiredisSession::session() const
{
    return m_context ? std::optional(m_connectCount) : std::nullopt;
}

HiredisSession::OnSession::OnSession(HiredisSession &client, std::optional<int> session)
    : m_client(client)
    , m_wasRequired(client.m_sessionRequired)
    , m_before(client.m_requiredSession)
{
    m_client.m_sessionRequired = true;
    m_client.m_requiredSession = session;
}

HiredisSession::OnSession::~OnSession()
{
    m_client.m_sessionRequired = m_wasRequired;
    m_client.m_requiredSession = m_before;
}

bool HiredisSession::isOnRequiredSession() const
{
    return m_requiredSession && session() == m_requiredSession && connected();
}

bool HiredisSession::failLostSession()
{
    QString reason;
    // After our own close the socket only reports that it ended, which would blame the
    // server (as in failureText).
    if (closedForGood())
        reason = QStringLiteral("the connection was closed");
    else if (!m_context || session() != m_requiredSession)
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

bool HiredisSession::makeUsable()
{
    if (m_sessionRequired) {
        // The batch's moment counts for the idle test as any batch's does; a session that
        // must be kept is never left for being idle, though.
        noteBatchTime();
        return isOnRequiredSession() || failLostSession();
    }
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

double HiredisSession::noteBatchTime()
{
    // Noted before every batch: UTC spares a time-zone lookup each time.
    const QDateTime now = Bastwick::nowUtc();
    const double idle = double(m_lastCommandDate.msecsTo(now)) / 1000.0;
    m_lastCommandDate = now;
    return idle;
}

void HiredisSession::close()
{
    freeContext();
}

void HiredisSession::shutdownSocket()
{
    std::lock_guard lock(m_socketLock);
    // For good, whether or not a socket is open now: a connect under way or to come sees it.
    m_shutHere = true;
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
}

bool HiredisSession::closedForGood() const
{
    if (sessions().ended)
        return true;
    std::lock_guard lock(m_socketLock);
    return m_shutHere;
}

void HiredisSession::refuseAfterClose()
{
    m_lastError = atServer(sessions().ended ? endedText() : closedHereText());
    XXXLog(Bastwick::logText(m_lastError));
}

void HiredisSession::freeContext()
{
    sessionEnding();
    if (m_context) {
        std::lock_guard lock(m_socketLock);
        redisFree(m_context);
        m_context = nullptr;
        m_socket = -1;
    }
    forgetPending();
}

void HiredisSession::setReplyTimeLimitMs(int ms)
{
    m_replyTimeLimitMs = qMax(0, ms);
    applyTimeLimit();
}

void HiredisSession::applyTimeLimit()
{
    if (!m_context)
        return;
    const int ms = m_withoutTimeLimit ? kNoTimeLimit : m_replyTimeLimitMs;
    struct timeval tv;
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    redisSetTimeout(m_context, tv);
}

QString HiredisSession::timeLimitText() const
{
    // Only what happened: what becomes of the connection is the caller's to tell (an
    // operation connects again, the key tree closes the connection and says so).
    return QStringLiteral("The server sent no reply within the time limit of %1 s.")
        .arg(double(m_replyTimeLimitMs) / 1000.0);
}

QString HiredisSession::failureText(const QString &reason, bool writeSent)
{
    // The server may be slow rather than gone, or have applied the write before the
    // connection broke: what reached it may be applied.
    m_outcomeUnknown = writeSent;
    // The socket only reports how it ended ("Server closed the connection"), which after
    // our own close (of this session, or of every one as the process ends) would blame
    // the server.
    const QString told =
        closedForGood() ? QStringLiteral("The connection was closed before the reply came.") : reason;
    if (!writeSent)
        return atServer(told);
    // hiredis's own reasons ("Server closed the connection") end without a full stop.
    return followedBy(atServer(told), outcomeUnknownText());
}

QString HiredisSession::followedBy(const QString &reason, const QString &more)
{
    return reason + (reason.endsWith(QLatin1Char('.')) ? QStringLiteral(" ") : QStringLiteral(". ")) + more;
}

QString HiredisSession::serverAddress(const QString &host, qint64 port)
{
    // An IPv6 address is bracketed, so its port stays apart from it.
    const QString shown = host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('['))
                              ? QLatin1Char('[') + host + QLatin1Char(']')
                              : host;
    return QStringLiteral("%1:%2").arg(Bastwick::logText(shown, kServerNameLength)).arg(port);
}

QString HiredisSession::atServer(const QString &reason) const
{
    return serverAddress(m_hostIP, m_hostPort) + QStringLiteral(": ") + reason;
}

QString HiredisSession::outcomeUnknownText()
{
    return QStringLiteral(
        "Changes had been sent: their outcome is unknown (the server may still apply them), "
        "so check the data.");
}

void HiredisSession::readFailed(int savedErrno)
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

QString HiredisSession::contextError() const
{
    if (!m_context)
        return QStringLiteral("not connected");
    if (m_context->errstr[0])
        return QString::fromUtf8(m_context->errstr);
    return QStringLiteral("connection error %1").arg(m_context->err);
}

DerazReply HiredisSession::notConnected() const
{
    return DerazReply::noReply(atServer(QStringLiteral("not connected")));
}

DerazReply HiredisSession::roundTrip(const DerazArgv &argv)
{
    if (!m_context)
        return notConnected();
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

bool HiredisSession::append(const DerazArgv &argv)
{
    if (!appendArgv(m_context, argv))
        return false;
    ++m_pending;
    m_pendingWrite = m_pendingWrite || mayWriteCommand(argv);
    return true;
}

bool HiredisSession::readReply(void **raw)
{
    *raw = nullptr;
    errno = 0;
    const int status = redisGetReply(m_context, raw);
    if (status != REDIS_OK || !*raw) {
        readFailed(errno);
        // The context is in error: no further reply will come, and the next command
        // (an append included) reconnects first.
        forgetPending();
        return false;
    }
    replyTaken();
    return true;
}

void HiredisSession::replyTaken()
{
    if (m_pending > 0 && --m_pending == 0)
        m_pendingWrite = false;
}

void HiredisSession::forgetPending()
{
    m_pending = 0;
    m_pendingWrite = false;
}

void HiredisSession::discardPending()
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

HiredisSession::WithoutTimeLimit::WithoutTimeLimit(HiredisSession &client)
    : m_client(client)
{
    m_client.m_withoutTimeLimit = true;
    m_client.applyTimeLimit();
}

HiredisSession::WithoutTimeLimit::~WithoutTimeLimit()
{
    m_client.m_withoutTimeLimit = false;
    m_client.applyTimeLimit();
}
