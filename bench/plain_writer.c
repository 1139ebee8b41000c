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
 * take more and, whenever the socket has something, reads up to 64 KiB, hands them to a
 * hiredis reader and takes every whole reply from it; each reply is checked (OK for
 * MULTI, QUEUED for each command, for EXEC an array of C replies none of which is an
 * error) and freed. The round prints its wall and CPU seconds (user and system of this
 * process) and the commands EXEC answered as its records; see PlainProgram.h. */
#include "PlainProgram.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

/* Checks reply number index of the transaction (0 MULTI, count + 1 EXEC) and frees it. */
static void check(redisReply *reply, long long index, long long count)
{
    if (index == 0) {
        plainExpectStatus(reply, "OK", "MULTI");
        return;
    }
    if (index <= count) {
        if (reply->type != REDIS_REPLY_STATUS || reply->len != 6 || memcmp(reply->str, "QUEUED", 6) != 0)
            plainFail("command %lld was not queued: %s", index,
                      reply->type == REDIS_REPLY_ERROR ? reply->str : "(not the status)");
        freeReplyObject(reply);
        return;
    }
    if (reply->type != REDIS_REPLY_ARRAY || (long long)reply->elements != count)
        plainFail("an unexpected reply to EXEC");
    for (size_t i = 0; i < reply->elements; ++i)
        if (reply->element[i]->type == REDIS_REPLY_ERROR)
            plainFail("command %zu failed: %s", i + 1, reply->element[i]->str);
    freeReplyObject(reply);
}

/* Sends the bytes and reads the count + 2 replies. */
static void writeAll(int fd, const char *bytes, size_t size, long long count)
{
    redisReader *reader = redisReaderCreate();
    if (!reader)
        plainFail("out of memory");
    static char chunk[64 * 1024];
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
