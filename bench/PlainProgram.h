/* What the plain C reference programs of deraz_bench share: their command line, the
 * connection, the clocks, the rounds deraz_bench asks for on standard input, and failing
 * loudly. Plain C over hiredis only, so each reference runs in a process of its own with
 * nothing in its heap but its own work.
 *
 * Every program takes --host H --port P --db N (and the options of its own), reads the
 * password, if any, from the environment variable DERAZ_BENCH_PASSWORD (so it shows on no
 * command line), prepares everything untimed, prints one line "ready cores=C ..." on
 * standard output, then runs one timed round per line "go" on standard input, printing
 * one line "round wall_s=... cpu_s=... user_s=... system_s=... records=..." for each; it
 * ends at "quit" or at the end of its input. A program that reads its work in parts (the
 * reader's pages) also takes "go FROM COUNT": a timed round of the COUNT parts from FROM
 * on only, so deraz_bench can alternate with it slice by slice; its line is the same. Any
 * unexpected reply or command stops it with a message on standard error and exit code 2. */
#pragma once

#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <hiredis/hiredis.h>

#include <limits.h>
#include <sched.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

/* The name the program's messages begin with. */
static const char *plainProgramName = "plain";

__attribute__((noreturn, format(printf, 1, 2))) static inline void plainFail(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    fprintf(stderr, "%s: ", plainProgramName);
    vfprintf(stderr, format, args);
    fputc('\n', stderr);
    va_end(args);
    exit(2);
}

/* The value of option name (--name VALUE) among the arguments, or fallback. */
static inline const char *plainOption(int argc, char **argv, const char *name, const char *fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i][0] == '-' && argv[i][1] == '-' && strcmp(argv[i] + 2, name) == 0)
            return argv[i + 1];
    return fallback;
}

/* Whether the flag --name is among the arguments. */
static inline int plainFlag(int argc, char **argv, const char *name)
{
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] == '-' && argv[i][1] == '-' && strcmp(argv[i] + 2, name) == 0)
            return 1;
    return 0;
}

static inline const char *plainRequired(int argc, char **argv, const char *name)
{
    const char *value = plainOption(argc, argv, name, NULL);
    if (!value)
        plainFail("--%s is required", name);
    return value;
}

static inline void plainExpectStatus(redisReply *reply, const char *status, const char *what)
{
    if (!reply || reply->type != REDIS_REPLY_STATUS || strcmp(reply->str, status) != 0)
        plainFail("an unexpected reply to %s: %s", what,
                  reply && reply->type == REDIS_REPLY_ERROR ? reply->str : "(not the status)");
    freeReplyObject(reply);
}

/* Connects to --host and --port, logs in and selects --db: a blocking context. */
static inline redisContext *plainConnect(int argc, char **argv)
{
    const char *host = plainOption(argc, argv, "host", "127.0.0.1");
    const int port = atoi(plainOption(argc, argv, "port", "6379"));
    redisContext *c = redisConnect(host, port);
    if (!c || c->err)
        plainFail("cannot connect to %s:%d: %s", host, port, c ? c->errstr : "no context");
    const char *password = getenv("DERAZ_BENCH_PASSWORD");
    if (password && *password)
        plainExpectStatus(redisCommand(c, "AUTH %s", password), "OK", "AUTH");
    plainExpectStatus(redisCommand(c, "SELECT %s", plainOption(argc, argv, "db", "0")), "OK", "SELECT");
    return c;
}

/* Says the program is ready: "ready cores=C DETAILS", C the cores this process may run
 * on ("5,6"). */
static inline void plainReady(const char *details)
{
#ifdef __linux__
    /* deraz_bench may count this process's system calls with strace, which is not its
     * parent. */
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
#endif
    char cores[256] = "";
    cpu_set_t set;
    CPU_ZERO(&set);
    size_t used = 0;
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        for (int i = 0; i < CPU_SETSIZE && used + 8 < sizeof cores; ++i)
            if (CPU_ISSET(i, &set))
                used += (size_t)snprintf(cores + used, sizeof cores - used, "%s%d", used ? "," : "", i);
    printf("ready cores=%s %s\n", cores, details);
    fflush(stdout);
}

/* A moment of the round: the monotonic clock and this process's user and system CPU. */
struct PlainClock
{
    double wall;
    double user;
    double system;
};

static inline struct PlainClock plainNow(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    struct PlainClock now = {(double)t.tv_sec + (double)t.tv_nsec / 1e9,
                             (double)usage.ru_utime.tv_sec + (double)usage.ru_utime.tv_usec / 1e6,
                             (double)usage.ru_stime.tv_sec + (double)usage.ru_stime.tv_usec / 1e6};
    return now;
}

/* Prints the round's line: what it took from start to now, and the records it read. */
static inline void plainPrintRound(struct PlainClock start, long long records)
{
    const struct PlainClock end = plainNow();
    const double user = end.user - start.user, system = end.system - start.system;
    printf("round wall_s=%.6f cpu_s=%.6f user_s=%.6f system_s=%.6f records=%lld\n", end.wall - start.wall,
           user + system, user, system, records);
    fflush(stdout);
}

/* A number of "go FROM COUNT": digits only, ending at *end; -1 when it is not one. */
static inline long long plainNumber(const char *text, const char **end)
{
    long long value = 0;
    const char *at = text;
    for (; *at >= '0' && *at <= '9'; ++at) {
        if (value > (LLONG_MAX - (*at - '0')) / 10)
            return -1;
        value = value * 10 + (*at - '0');
    }
    *end = at;
    return at == text ? -1 : value;
}

/* Waits for the next command on standard input: 1 for a round, 0 for "quit" or the end.
 * After "go", *from is 0 and *count -1 (all of the work); after "go FROM COUNT", the
 * two numbers. */
static inline int plainNextSlice(long long *from, long long *count)
{
    char line[64];
    if (!fgets(line, sizeof line, stdin))
        return 0;
    if (strcmp(line, "quit\n") == 0)
        return 0;
    *from = 0;
    *count = -1;
    if (strcmp(line, "go\n") == 0)
        return 1;
    if (strncmp(line, "go ", 3) == 0) {
        const char *end = NULL;
        *from = plainNumber(line + 3, &end);
        if (*from >= 0 && *end == ' ') {
            *count = plainNumber(end + 1, &end);
            if (*count >= 0 && strcmp(end, "\n") == 0)
                return 1;
        }
    }
    plainFail("unknown command on standard input: %s", line);
}

/* Waits for the next "go" on standard input: 1 for it, 0 for "quit" or the end. For the
 * programs whose round is one piece of work. */
static inline int plainNextRound(void)
{
    long long from = 0, count = -1;
    if (!plainNextSlice(&from, &count))
        return 0;
    if (count >= 0)
        plainFail("this program runs whole rounds only, not \"go %lld %lld\"", from, count);
    return 1;
}

/* A growing buffer of bytes. */
struct PlainBytes
{
    char *data;
    size_t size;
    size_t capacity;
};

static inline void plainAppend(struct PlainBytes *bytes, const char *data, size_t size)
{
    if (bytes->size + size > bytes->capacity) {
        size_t capacity = bytes->capacity ? bytes->capacity : 256;
        while (capacity < bytes->size + size)
            capacity *= 2;
        bytes->data = realloc(bytes->data, capacity);
        if (!bytes->data)
            plainFail("out of memory");
        bytes->capacity = capacity;
    }
    memcpy(bytes->data + bytes->size, data, size);
    bytes->size += size;
}

/* The whole file at path (its size in *size). */
static inline char *plainReadFile(const char *path, size_t *size)
{
    FILE *file = fopen(path, "rb");
    if (!file)
        plainFail("cannot open %s", path);
    if (fseek(file, 0, SEEK_END) != 0)
        plainFail("cannot read %s", path);
    const long length = ftell(file);
    rewind(file);
    char *data = malloc(length > 0 ? (size_t)length : 1);
    if (!data || length < 0 || fread(data, 1, (size_t)length, file) != (size_t)length)
        plainFail("cannot read %s", path);
    fclose(file);
    *size = (size_t)length;
    return data;
}
