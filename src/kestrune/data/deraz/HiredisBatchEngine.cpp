#include "kestrune/data/deraz/HiredisBatchEngine.h"

#include "kestrune/data/deraz/HiredisReaderState.h"

#include <bastwick/platform/Log.h>

#include <hiredis/hiredis.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/socket.h>

namespace {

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

// Where the last of count commands written in the wire format from `start` on begins;
// `start` when the bytes there are not such commands.
size_t lastCommandAt(const std::string &bytes, size_t start, qsizetype count)
{
    size_t at = start;
    for (qsizetype i = 1; i < count; ++i) {
        const size_t end = commandEndAt(bytes, at);
        if (end == 0)
            return start;
        at = end;
    }
    return at;
}

// What a transaction cut before its EXEC went out adds to the reason.
QString notAppliedText()
{
    return QStringLiteral("The transaction's EXEC was never sent, so nothing of it was applied.");
}

// The reason of a batch stopped by its maker: a transaction without its EXEC, which the
// server discards with the session, so nothing of it is applied.
QString stoppedText()
{
    return QStringLiteral("the batch was stopped before all its commands were made");
}

} // namespace

// The bytes of commands made but not yet taken by the socket, in the wire's format: an
// array header, then each argument as a length header and its bytes.
class HiredisBatchEngine::Outgoing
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
        if (mayWrite(name)) {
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
    // The command written from `start` on may write, whatever its name: once the socket
    // takes its bytes, the server may apply it (the EXEC of a transaction).
    void noteWriteFrom(size_t start)
    {
        if (m_firstWriteAt < 0)
            m_firstWriteAt = m_sentBefore + qint64(start);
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

HiredisBatchEngine::BatchPlan::BatchPlan(Maker maker, qsizetype count, RawVisitor visit)
    : m_maker(maker)
    , m_count(count)
    , m_visit(std::move(visit))
{
}

HiredisBatchEngine::BatchPlan HiredisBatchEngine::BatchPlan::of(QList<DerazArgv> commands, RawVisitor visit)
{
    BatchPlan plan(Maker::List, commands.size(), std::move(visit));
    plan.m_commands = std::move(commands);
    return plan;
}

HiredisBatchEngine::BatchPlan HiredisBatchEngine::BatchPlan::madeBy(qsizetype count, CommandAt commandAt,
                                                                    RawVisitor visit)
{
    BatchPlan plan(Maker::EachArgv, count, std::move(visit));
    plan.m_commandAt = std::move(commandAt);
    return plan;
}

HiredisBatchEngine::BatchPlan HiredisBatchEngine::BatchPlan::writtenBy(qsizetype count, CommandWriter write,
                                                                       RawVisitor visit)
{
    BatchPlan plan(Maker::EachWritten, count, std::move(visit));
    plan.m_write = std::move(write);
    return plan;
}

HiredisBatchEngine::BatchPlan
HiredisBatchEngine::BatchPlan::writtenInRunsBy(qsizetype count, CommandRunWriter write, RawVisitor visit)
{
    BatchPlan plan(Maker::Runs, count, std::move(visit));
    plan.m_writeRuns = std::move(write);
    return plan;
}

HiredisBatchEngine::BatchPlan &HiredisBatchEngine::BatchPlan::readingSummaries(qsizetype summarized,
                                                                               DerazElementReader *elements)
{
    m_summarized = summarized;
    m_elements = elements;
    return *this;
}

HiredisBatchEngine::BatchPlan &HiredisBatchEngine::BatchPlan::asTransaction(std::function<bool()> sendRest)
{
    m_transaction = true;
    m_sendRest = std::move(sendRest);
    return *this;
}

HiredisBatchEngine::BatchPlan &HiredisBatchEngine::BatchPlan::asTransactionAfterMulti()
{
    m_transaction = true;
    m_sendRest = nullptr;
    return *this;
}

qsizetype HiredisBatchEngine::BatchPlan::make(qsizetype index, qsizetype most, std::string &bytes) const
{
    switch (m_maker) {
    case Maker::List:
        RespWriter::appendCommand(bytes, m_commands.at(index));
        return 1;
    case Maker::EachArgv: {
        const DerazArgv argv = m_commandAt(index);
        if (argv.isEmpty())
            return 0;
        RespWriter::appendCommand(bytes, argv);
        return 1;
    }
    case Maker::EachWritten:
        return m_write(index, bytes) ? 1 : 0;
    case Maker::Runs:
        return m_writeRuns(index, most, bytes);
    }
    Q_UNREACHABLE();
    return 0;
}

HiredisBatchEngine::HiredisBatchEngine() = default;

HiredisBatchEngine::~HiredisBatchEngine() = default;

QString HiredisBatchEngine::emptyCommandText()
{
    return QStringLiteral("empty command");
}

void HiredisBatchEngine::sessionEnding()
{
    // The bytes of a batch sent ahead go with its session.
    m_ahead.reset();
}

bool HiredisBatchEngine::connectIfNeeded()
{
    dropBatchAhead();
    return makeUsable();
}

bool HiredisBatchEngine::beginBatch()
{
    // A batch sent ahead and never read is dropped first (the health check would as well),
    // so that its failure leaves no "outcome unknown" behind for this batch.
    dropBatchAhead();
    discardPending();
    clearOutcomeUnknown();
    return makeUsable();
}

HiredisBatchEngine::BatchResult HiredisBatchEngine::batch(const BatchPlan &plan)
{
    // A list with an empty command in it fails before anything is sent.
    if (plan.m_maker == BatchPlan::Maker::List) {
        for (const DerazArgv &argv : plan.m_commands) {
            if (argv.isEmpty())
                return {false, emptyCommandText(), false};
        }
    }
    const qsizetype count = plan.m_count;
    if (count <= 0)
        return {};
    if (!beginBatch())
        return {false, m_lastError, false};
    // Any failure drops the context: commands of this batch may be queued on the server
    // already (a transaction without its EXEC), and only closing the session is sure to
    // leave nothing of them behind. Nothing of the batch is ever sent again. When a
    // command that may write had gone out, its outcome is unknown: its reply never came.
    Outgoing out(m_outgoingBytes);
    const Replies replies{plan.m_visit, plan.m_summarized, plan.m_elements};
    const bool transaction = plan.m_transaction;
    // A transaction's MULTI goes out alone, the rest once its reply allows them.
    bool holding = bool(plan.m_sendRest);
    qsizetype made = 0;
    qsizetype answered = 0;
    while (answered < count) {
        if (holding && answered > 0) {
            if (!plan.m_sendRest())
                return {.done = true, .error = {}, .outcomeUnknown = false, .heldBack = true};
            holding = false;
        }
        // While fewer than kWindow commands wait for their replies, the next ones are
        // made and handed to the socket: the server works on the commands before them
        // meanwhile. Once the window is full, making waits for room for kResume commands
        // (or for all that are left), and it stops while kSendBytes wait for the socket.
        const qsizetype limit = holding ? 1 : qMin(count, answered + kWindow);
        const qsizetype room = holding ? 1 : qMin(kResume, count - made);
        if (made < limit && limit - made >= room && out.unsent() < kSendBytes) {
            while (made < limit && out.unsent() < kSendBytes) {
                const size_t start = out.size();
                const qsizetype most = qMin(limit - made, kRun);
                const qsizetype written = plan.make(made, most, out.bytes());
                if (written <= 0)
                    return stopBatch(plan);
                Q_ASSERT(written <= most);
                made += written;
                if (transaction) {
                    // Only the last command, EXEC, makes the transaction's writes run.
                    if (made == count)
                        out.noteWriteFrom(lastCommandAt(out.bytes(), start, written));
                } else if (written == 1) {
                    out.noteCommandFrom(start);
                } else {
                    out.noteCommandsFrom(start);
                }
            }
            // Handed to the socket at once, without waiting: what it does not take now
            // goes when it can take more.
            if (!sendSome(out))
                return failBatch(m_lastError, out.writeSent(), transaction);
            continue;
        }
        if (!exchange(out, made, answered, replies))
            return failBatch(m_lastError, out.writeSent(), transaction);
    }
    return {};
}

HiredisBatchEngine::BatchResult HiredisBatchEngine::stopBatch(const BatchPlan &plan)
{
    // commandAt stops a batch only by making an argument vector without a word, which is
    // told as what it is, as one in a list is; a writer stops it for reasons of its own.
    if (plan.m_maker == BatchPlan::Maker::EachArgv)
        return endBatch(emptyCommandText(), false);
    return failBatch(stoppedText(), false);
}

HiredisBatchEngine::BatchResult HiredisBatchEngine::failBatch(const QString &reason, bool writeSent,
                                                              bool transaction)
{
    const QString error = failureText(reason, writeSent);
    return endBatch(transaction && !writeSent ? followedBy(error, notAppliedText()) : error, writeSent);
}

HiredisBatchEngine::BatchResult HiredisBatchEngine::endBatch(const QString &error, bool writeSent)
{
    m_lastError = error;
    if (writeSent)
        XXXLogWarning(m_lastError);
    freeContext();
    return {false, m_lastError, writeSent};
}

void HiredisBatchEngine::dropBatchAhead()
{
    if (!m_ahead)
        return;
    XXXLogWarning(
        QStringLiteral("the replies of a batch sent ahead were never read; the connection is dropped"));
    freeContext();
}

HiredisBatchEngine::BatchResult HiredisBatchEngine::sendAhead(qsizetype count, const CommandWriter &write)
{
    Q_ASSERT(count > 0 && count <= kWindow);
    // A caller's mistake, told before anything is sent or dropped.
    if (count <= 0 || count > kWindow) {
        m_lastError = QStringLiteral("a batch sent ahead holds from 1 to %1 commands").arg(kWindow);
        return {false, m_lastError, false};
    }
    if (!beginBatch())
        return {false, m_lastError, false};
    m_ahead = std::make_unique<Outgoing>(m_outgoingBytes);
    m_aheadCount = count;
    ++m_aheadNumber;
    Outgoing &out = *m_ahead;
    for (qsizetype made = 0; made < count; ++made) {
        const size_t start = out.size();
        if (!write(made, out.bytes()))
            return failBatch(stoppedText(), false);
        out.noteCommandFrom(start);
    }
    if (!sendSome(out))
        return failBatch(m_lastError, out.writeSent());
    return {};
}

HiredisBatchEngine::BatchResult
HiredisBatchEngine::receiveAhead(const RawVisitor &visit, qsizetype summarized, DerazElementReader *elements)
{
    if (!m_ahead) {
        m_lastError = QStringLiteral("no batch was sent ahead");
        return {false, m_lastError, false};
    }
    Outgoing &out = *m_ahead;
    const Replies replies{visit, summarized, elements};
    for (qsizetype answered = 0; answered < m_aheadCount;) {
        if (!exchange(out, m_aheadCount, answered, replies))
            return failBatch(m_lastError, out.writeSent());
    }
    m_ahead.reset();
    return {};
}

bool HiredisBatchEngine::exchange(Outgoing &out, qsizetype made, qsizetype &answered, const Replies &replies)
{
    // Nothing left to send: a blocking read, which the socket's timeout (the reply time
    // limit) bounds, spares a poll per turn.
    if (out.unsent() == 0)
        return receive(true, out, made, answered, replies);
    struct pollfd p;
    p.fd = m_context->fd;
    p.events = short(POLLIN | POLLOUT);
    p.revents = 0;
    const int limitMs = activeTimeLimitMs();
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

bool HiredisBatchEngine::sendSome(Outgoing &out)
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

bool HiredisBatchEngine::receive(bool block, const Outgoing &out, qsizetype made, qsizetype &answered,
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
    const bool timedOut = block && activeTimeLimitMs() > 0 && (failure == EAGAIN || failure == EWOULDBLOCK);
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

bool HiredisBatchEngine::takeBytes(const char *bytes, size_t size, qsizetype made, qsizetype &answered,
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

bool HiredisBatchEngine::takeReplies(qsizetype made, qsizetype &answered, const Replies &replies)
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
