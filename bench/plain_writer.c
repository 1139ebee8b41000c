/* plain_writer: the reference of deraz_bench's import, a plain C writer in a process of its
 * own sending the bytes the import sends, in the same transaction.
 *
 *   plain_writer --host H --port P --db N --commands FILE --count C
 *
 * FILE holds the protocol's bytes of MULTI, C commands and EXEC, as deraz_bench made them
 * from the command file with the data layer's own line splitting and formatting. Untimed:
 * it loads the file, connects, selects the database, and prints
 * "ready cores=C commands=C bytes=B". For each "go" on standard input, timed: a
 * non-blocking poll loop sends as much of the bytes as the socket takes whenever it can
 * take more and, whenever the socket has something, reads up to 16 KiB (as hiredis's own
 * reads do), hands them to a hiredis reader and takes every whole reply from it. Each
 * reply is checked: OK for MULTI, QUEUED for each command, for EXEC an array of C replies
 * none of which is an error. The reader's reply functions make a marker per kind of reply
 * instead of an object, so it allocates nothing per reply: what the client must do is read
 * and check every reply, and hiredis's own objects would cost more than the rest together
 * (EXEC's array alone is millions of them: about 0.7 s of CPU for 2,200,000 commands
 * against about 0.1 s). The round prints its wall and CPU seconds (user and system of this
 * process) and the commands EXEC answered as its records; see PlainProgram.h. */
#include "PlainProgram.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

/* What the reader makes of the replies: a marker per kind, nothing allocated, nothing
 * kept; the elements of EXEC's array are checked as they arrive (an error among them is
 * counted, with the first error's text) and counted by the array's own length. */
static char okMarker, queuedMarker, otherMarker, errorMarker, arrayMarker;
static long long arrayElements;
static long long elementErrors;
static char firstError[256];

static void *createString(const redisReadTask *task, char *text, size_t length)
{
    if (task->type == REDIS_REPLY_ERROR) {
        if (!firstError[0])
            snprintf(firstError, sizeof firstError, "%.*s", (int)length, text);
        if (task->parent && !task->parent->parent)
            ++elementErrors;
        return &errorMarker;
    }
    if (task->parent || task->type != REDIS_REPLY_STATUS)
        return &otherMarker;
    if (length == 6 && memcmp(text, "QUEUED", 6) == 0)
        return &queuedMarker;
    if (length == 2 && memcmp(text, "OK", 2) == 0)
        return &okMarker;
    return &otherMarker;
}

static void *createArray(const redisReadTask *task, int elements)
{
    if (!task->parent)
        arrayElements = elements;
    return &arrayMarker;
}

static void *createInteger(const redisReadTask *task, long long value)
{
    (void)task;
    (void)value;
    return &otherMarker;
}

static void *createNil(const redisReadTask *task)
{
    (void)task;
    return &otherMarker;
}

static void freeObject(void *reply)
{
    (void)reply;
}

static redisReplyObjectFunctions markers = {createString, createArray, createInteger, createNil, freeObject};

/* What a reply that is not the one expected was, for the message. */
static const char *described(const void *reply)
{
    return reply == &errorMarker ? firstError : "another reply";
}

/* Checks reply number index of the transaction (0 MULTI, count + 1 EXEC). */
static void check(const void *reply, long long index, long long count)
{
    if (index == 0 && reply != &okMarker)
        plainFail("an unexpected reply to MULTI: %s", described(reply));
    if (index > 0 && index <= count && reply != &queuedMarker)
        plainFail("command %lld was not queued: %s", index, described(reply));
    if (index == count + 1 && (reply != &arrayMarker || arrayElements != count))
        plainFail("an unexpected reply to EXEC: %s", described(reply));
    if (index == count + 1 && elementErrors > 0)
        plainFail("%lld commands failed, the first: %s", elementErrors, firstError);
}

/* Sends the bytes and reads the count + 2 replies. */
static void writeAll(int fd, const char *bytes, size_t size, long long count)
{
    redisReader *reader = redisReaderCreateWithFunctions(&markers);
    arrayElements = -1;
    elementErrors = 0;
    firstError[0] = '\0';
    if (!reader)
        plainFail("out of memory");
    static char chunk[16 * 1024];
    size_t sent = 0;
    long long answered = 0;
    while (answered < count + 2) {
        struct pollfd p = {fd, (short)(POLLIN | (sent < size ? POLLOUT : 0)), 0};
        if (poll(&p, 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            plainFail("poll: %s", strerror(errno));
        }
        if ((p.revents & POLLOUT) && sent < size) {
            const ssize_t n = send(fd, bytes + sent, size - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                plainFail("send: %s", strerror(errno));
            if (n > 0)
                sent += (size_t)n;
        }
        if (!(p.revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL)))
            continue;
        const ssize_t n = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n == 0)
            plainFail("the server closed the connection");
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            plainFail("recv: %s", strerror(errno));
        }
        if (redisReaderFeed(reader, chunk, (size_t)n) != REDIS_OK)
            plainFail("the reader: %s", reader->errstr);
        for (;;) {
            void *reply = NULL;
            if (redisReaderGetReply(reader, &reply) != REDIS_OK)
                plainFail("a malformed reply: %s", reader->errstr);
            if (!reply)
                break;
            if (answered >= count + 2)
                plainFail("a reply more than the transaction's");
            check(reply, answered++, count);
        }
    }
    redisReaderFree(reader);
}

int main(int argc, char **argv)
{
    plainProgramName = "plain_writer";
    const char *path = plainRequired(argc, argv, "commands");
    const long long count = atoll(plainRequired(argc, argv, "count"));
    if (count < 0)
        plainFail("--count must not be negative");
    size_t size = 0;
    char *bytes = plainReadFile(path, &size);
    redisContext *c = plainConnect(argc, argv);
    const int flags = fcntl(c->fd, F_GETFL);
    if (flags < 0 || fcntl(c->fd, F_SETFL, flags | O_NONBLOCK) < 0)
        plainFail("cannot make the socket non-blocking");

    char details[64];
    snprintf(details, sizeof details, "commands=%lld bytes=%zu", count, size);
    plainReady(details);
    while (plainNextRound()) {
        const struct PlainClock start = plainNow();
        writeAll(c->fd, bytes, size, count);
        plainPrintRound(start, count);
    }
    redisFree(c);
    free(bytes);
    return 0;
}
