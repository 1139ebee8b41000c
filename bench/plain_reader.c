/* plain_reader: the reference of deraz_bench's pages and export, a plain C loop over
 * hiredis in a process of its own, reading the pages of a key list with the data layer's
 * commands.
 *
 *   plain_reader --host H --port P --db N --keys FILE --page-size S [--ahead]
 *
 * FILE holds the key list in the data layer's order, each key as its length (four bytes,
 * this machine's order) and its bytes; the pages are S keys each, as the data layer cuts
 * them. Untimed: it connects, selects the database, asks every key's type (TYPE, 10,000
 * at a time) and formats every page's two transactions with hiredis's formatter: MULTI,
 * TYPE and ttl of every key, EXEC; then MULTI, the value command of every key (GET,
 * HGETALL, LRANGE k 0 -1, SMEMBERS, ZREVRANGE k 0 -1 WITHSCORES for the type it had),
 * EXEC. Then it prints "ready cores=C keys=K pages=N" and, for each "go" on standard
 * input, reads every page in one timed loop: each reply read with redisGetReply, the
 * type each TYPE answered checked against the one its value command was made for (the
 * data layer chooses the command by that answer), every reply freed, nothing kept. With
 * --ahead, the first transaction of the next page goes out with the second of this one,
 * as the export reads one page ahead. "go FROM COUNT" reads the pages FROM to
 * FROM+COUNT-1 only, the same way, the clock running around their reads alone: the pages
 * figure alternates with deraz_bench slice by slice, so both sides of a slice see the
 * machine of the same moment. Each round or slice prints its wall and CPU seconds and the
 * records (keys) read; see PlainProgram.h. */
#include "PlainProgram.h"

#include <stdint.h>

static const char *const typeNames[] = {"string", "hash", "list", "set", "zset"};

struct Page
{
    struct PlainBytes first;
    struct PlainBytes second;
    size_t start; /* the page's first key */
    size_t keys;
};

struct Key
{
    const char *data;
    size_t size;
};

static void format(struct PlainBytes *out, int argc, const char **argv, const size_t *lengths)
{
    char *command = NULL;
    const int length = redisFormatCommandArgv(&command, argc, argv, lengths);
    if (length < 0)
        plainFail("formatting a command");
    plainAppend(out, command, (size_t)length);
    redisFreeCommand(command);
}

static void formatKeyCommand(struct PlainBytes *out, const char *name, struct Key key, int extraCount,
                             const char *const *extra)
{
    const char *argv[8] = {name, key.data};
    size_t lengths[8] = {strlen(name), key.size};
    for (int i = 0; i < extraCount; ++i) {
        argv[2 + i] = extra[i];
        lengths[2 + i] = strlen(extra[i]);
    }
    format(out, 2 + extraCount, argv, lengths);
}

static void formatWord(struct PlainBytes *out, const char *word)
{
    const char *argv[1] = {word};
    const size_t lengths[1] = {strlen(word)};
    format(out, 1, argv, lengths);
}

static void sendBytes(redisContext *c, const struct PlainBytes *bytes)
{
    if (redisAppendFormattedCommand(c, bytes->data, bytes->size) != REDIS_OK)
        plainFail("appending commands");
}

static redisReply *reply(redisContext *c)
{
    void *r = NULL;
    if (redisGetReply(c, &r) != REDIS_OK || !r)
        plainFail("reading a reply: %s", c->errstr);
    return r;
}

/* The keys of the file, in its order. */
static struct Key *readKeys(const char *path, size_t *count, char **storage)
{
    size_t size = 0;
    char *data = plainReadFile(path, &size);
    size_t capacity = 1024, n = 0;
    struct Key *keys = malloc(capacity * sizeof *keys);
    for (size_t at = 0; at < size;) {
        uint32_t length;
        if (size - at < sizeof length)
            plainFail("%s ends inside a key's length", path);
        memcpy(&length, data + at, sizeof length);
        at += sizeof length;
        if (size - at < length)
            plainFail("%s ends inside a key", path);
        if (n == capacity) {
            capacity *= 2;
            keys = realloc(keys, capacity * sizeof *keys);
        }
        if (!keys)
            plainFail("out of memory");
        keys[n].data = data + at;
        keys[n].size = length;
        ++n;
        at += length;
    }
    *count = n;
    *storage = data;
    return keys;
}

/* Every key's type (an index of typeNames), asked 10,000 keys at a time. */
static int *readTypes(redisContext *c, const struct Key *keys, size_t n)
{
    int *types = malloc((n ? n : 1) * sizeof *types);
    if (!types)
        plainFail("out of memory");
    for (size_t start = 0; start < n; start += 10000) {
        const size_t end = n < start + 10000 ? n : start + 10000;
        for (size_t i = start; i < end; ++i) {
            const char *argv[2] = {"TYPE", keys[i].data};
            const size_t lengths[2] = {4, keys[i].size};
            if (redisAppendCommandArgv(c, 2, argv, lengths) != REDIS_OK)
                plainFail("appending commands");
        }
        for (size_t i = start; i < end; ++i) {
            redisReply *r = reply(c);
            types[i] = -1;
            for (int t = 0; t < 5; ++t)
                if (r->type == REDIS_REPLY_STATUS && strcmp(r->str, typeNames[t]) == 0)
                    types[i] = t;
            if (types[i] < 0)
                plainFail("a key without one of the five types");
            freeReplyObject(r);
        }
    }
    return types;
}

static struct Page *formatPages(const struct Key *keys, const int *types, size_t n, size_t pageSize,
                                size_t *pageCount)
{
    static const char *const all[] = {"0", "-1", "WITHSCORES"};
    const size_t pages = (n + pageSize - 1) / pageSize;
    struct Page *out = calloc(pages ? pages : 1, sizeof *out);
    if (!out)
        plainFail("out of memory");
    for (size_t p = 0; p < pages; ++p) {
        struct Page *page = &out[p];
        page->start = p * pageSize;
        page->keys = n - page->start < pageSize ? n - page->start : pageSize;
        const size_t end = page->start + page->keys;
        formatWord(&page->first, "MULTI");
        for (size_t i = page->start; i < end; ++i)
            formatKeyCommand(&page->first, "TYPE", keys[i], 0, NULL);
        for (size_t i = page->start; i < end; ++i)
            formatKeyCommand(&page->first, "ttl", keys[i], 0, NULL);
        formatWord(&page->first, "EXEC");
        formatWord(&page->second, "MULTI");
        for (size_t i = page->start; i < end; ++i) {
            switch (types[i]) {
            case 0:
                formatKeyCommand(&page->second, "GET", keys[i], 0, NULL);
                break;
            case 1:
                formatKeyCommand(&page->second, "HGETALL", keys[i], 0, NULL);
                break;
            case 2:
                formatKeyCommand(&page->second, "LRANGE", keys[i], 2, all);
                break;
            case 3:
                formatKeyCommand(&page->second, "SMEMBERS", keys[i], 0, NULL);
                break;
            default:
                formatKeyCommand(&page->second, "ZREVRANGE", keys[i], 3, all);
                break;
            }
        }
        formatWord(&page->second, "EXEC");
    }
    *pageCount = pages;
    return out;
}

/* Reads the pageCount pages from pages on in one loop; answers the number of records
 * read. */
static long long readAll(redisContext *c, const struct Page *pages, size_t pageCount, const int *types,
                         int ahead)
{
    long long records = 0;
    if (ahead && pageCount > 0)
        sendBytes(c, &pages[0].first);
    for (size_t p = 0; p < pageCount; ++p) {
        const struct Page *page = &pages[p];
        const size_t keys = page->keys;
        if (!ahead)
            sendBytes(c, &page->first);
        /* MULTI, a QUEUED per command, then EXEC's array of the types and ttls. */
        for (size_t i = 0; i < 2 * keys + 1; ++i)
            freeReplyObject(reply(c));
        redisReply *exec = reply(c);
        if (exec->type != REDIS_REPLY_ARRAY || exec->elements != 2 * keys)
            plainFail("an unexpected reply to EXEC");
        for (size_t i = 0; i < keys; ++i) {
            const redisReply *type = exec->element[i];
            const redisReply *ttl = exec->element[keys + i];
            if (type->type != REDIS_REPLY_STATUS ||
                strcmp(type->str, typeNames[types[page->start + i]]) != 0 || ttl->type != REDIS_REPLY_INTEGER)
                plainFail("a key changed its type or an unexpected reply to TYPE or ttl");
        }
        freeReplyObject(exec);
        sendBytes(c, &page->second);
        if (ahead && p + 1 < pageCount)
            sendBytes(c, &pages[p + 1].first);
        for (size_t i = 0; i < keys + 1; ++i)
            freeReplyObject(reply(c));
        redisReply *values = reply(c);
        if (values->type != REDIS_REPLY_ARRAY || values->elements != keys)
            plainFail("an unexpected reply to EXEC");
        freeReplyObject(values);
        records += (long long)keys;
    }
    return records;
}

int main(int argc, char **argv)
{
    plainProgramName = "plain_reader";
    const char *keyFile = plainRequired(argc, argv, "keys");
    const long pageSize = atol(plainRequired(argc, argv, "page-size"));
    if (pageSize <= 0)
        plainFail("--page-size must be a positive number");
    const int ahead = plainFlag(argc, argv, "ahead");
    redisContext *c = plainConnect(argc, argv);

    size_t n = 0, pageCount = 0;
    char *storage = NULL;
    struct Key *keys = readKeys(keyFile, &n, &storage);
    int *types = readTypes(c, keys, n);
    struct Page *pages = formatPages(keys, types, n, (size_t)pageSize, &pageCount);
    /* The pages hold their own bytes: the key names are not needed any more. */
    free(keys);
    free(storage);

    char details[64];
    snprintf(details, sizeof details, "keys=%zu pages=%zu", n, pageCount);
    plainReady(details);
    long long from = 0, count = -1;
    while (plainNextSlice(&from, &count)) {
        if (count < 0)
            count = (long long)pageCount;
        if ((unsigned long long)from > pageCount || (unsigned long long)count > pageCount - (size_t)from)
            plainFail("no pages %lld to %lld: there are %zu", from, from + count - 1, pageCount);
        const struct PlainClock start = plainNow();
        const long long records = readAll(c, pages + from, (size_t)count, types, ahead);
        plainPrintRound(start, records);
    }
    for (size_t p = 0; p < pageCount; ++p) {
        free(pages[p].first.data);
        free(pages[p].second.data);
    }
    free(pages);
    free(types);
    redisFree(c);
    return 0;
}
