// Speed and memory of the Deraz data layer against a server given on the command line,
// each figure beside the same commands sent by bare hiredis.
//
//   deraz_bench --host H --port P [--password W] --op fill  --db N --count C [--mix]
//   deraz_bench --host H --port P [--password W] --op load
//   deraz_bench --host H --port P [--password W] --op flush --db N
//   deraz_bench --host H --port P [--password W] --op pages --db N
//   deraz_bench --host H --port P [--password W] --op write --db N --count C
//   deraz_bench --host H --port P [--password W] --op remove --db N
//   deraz_bench --host H --port P [--password W] --op export --db N --type 8|14 --out FILE
//   deraz_bench --host H --port P [--password W] --op import --db N --in FILE
//
// Prints one "name: value" line per figure; timed figures are medians of 5 runs, ours
// and the reference alternating. The load times connect to last reply converted, beside
// bare hiredis sending the same commands; the pages and the export time the reading of
// every page with the key list already read, beside the plain loop (PlainPages: the data
// layer's commands formatted once before the clock, sent and read by a C loop over
// hiredis that keeps nothing); the write figure times the writes alone, after the connect.
// The import also prints server_hold_ms: the longest a second connection's PING waited
// during the import, which runs as one transaction the server executes without serving
// anyone else; and, with redis-cli installed, ratio: its time over redis-cli --pipe's for
// the same file, with the spread of each figure over the runs (_min, _max).
// The import also prints client_cpu_ratio: the CPU time of this program's import (the
// process's, less the pinging connection's) over that of the redis-cli --pipe process;
// and client_and_server_cpu_ratio: the same with the server's CPU time over each side
// added to it (redis-cli --pipe leaves the splitting of the lines to the server).
// The pages, load and export figures print every round and the min / median / max of
// the rounds' ratios; the export exits with 1 when it fails. The load also prints its
// peak and settled resident bytes per key (over the size before connecting, nothing
// trimmed) and the bytes per key its key lists hold. The import prints, per round, the
// user and system CPU time of each side and the pinging thread's. Every run first prints
// the cores it may run on and the machine's load averages.

#include <kestrune/data/deraz/DerazConnection.h>
#include <kestrune/data/deraz/DerazDatabase.h>
#include <kestrune/data/deraz/HiredisClient.h>
#include <kestrune/data/records/DBProfile.h>
#include <kestrune/exchange/DerazExportManager.h>
#include <kestrune/exchange/DerazExportOperation.h>

#include "ProcessMemory.h"
#include "ThreadClock.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QStandardPaths>

#include <hiredis/hiredis.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>

#include <sched.h>
#include <sys/resource.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

using namespace KestruneBench;

constexpr int kRuns = 5;
constexpr int kPageSize = 100;

struct Options
{
    QString host = QStringLiteral("127.0.0.1");
    int port = 6379;
    QString password;
    QString op;
    int db = 0;
    qint64 count = 0;
    bool mix = false;
    int type = 8;
    QString out;
    QString in;
};

void print(const char *name, double value)
{
    std::printf("%s: %.2f\n", name, value);
    std::fflush(stdout);
}

void print(const char *name, qint64 value)
{
    std::printf("%s: %lld\n", name, static_cast<long long>(value));
    std::fflush(stdout);
}

// How long body takes, in milliseconds.
double millisecondsTaken(const std::function<void()> &body)
{
    QElapsedTimer t;
    t.start();
    body();
    return double(t.nsecsElapsed()) / 1e6;
}

double secondsTaken(const std::function<void()> &body)
{
    return millisecondsTaken(body) / 1e3;
}

// User and system CPU time of this process (RUSAGE_SELF) or of its children that have
// ended and been waited for (RUSAGE_CHILDREN), in milliseconds.
struct Cpu
{
    double user = 0;
    double system = 0;
    double total() const { return user + system; }
    Cpu operator-(const Cpu &o) const { return {user - o.user, system - o.system}; }
};
Cpu cpuOf(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return {ms(usage.ru_utime), ms(usage.ru_stime)};
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// Each round's own ratio, then their min / median / max.
void printRoundRatios(QList<double> rounds)
{
    for (double r : rounds)
        print("round_ratio", r);
    std::sort(rounds.begin(), rounds.end());
    print("ratio_min", rounds.first());
    print("ratio_median", median(rounds));
    print("ratio_max", rounds.last());
}

std::shared_ptr<DBProfile> profile(const Options &o)
{
    auto p = std::make_shared<DBProfile>();
    p->setScheme(kDerazURLScheme);
    p->setHost(o.host);
    p->setPort(o.port);
    p->setPassword(o.password);
    p->urlFormat();
    return p;
}

// Connects and loads the sixteen databases the way the application does.
std::shared_ptr<DerazConnection> openConnection(const Options &o, QList<std::shared_ptr<DerazDatabase>> *dbs)
{
    auto connection = std::make_shared<DerazConnection>(profile(o));
    Bastwick::Error error;
    if (!connection->open(&error)) {
        std::fprintf(stderr, "connect failed: %s\n", qPrintable(error.description));
        std::exit(2);
    }
    for (const auto &db : connection->takeDatabases())
        dbs->append(std::dynamic_pointer_cast<DerazDatabase>(db));
    return connection;
}

redisContext *bareConnect(const Options &o)
{
    redisContext *c = redisConnect(o.host.toUtf8().constData(), o.port);
    if (!c || c->err) {
        std::fprintf(stderr, "bare connect failed\n");
        std::exit(2);
    }
    if (!o.password.isEmpty()) {
        const QByteArray pw = o.password.toUtf8();
        const char *argv[] = {"AUTH", pw.constData()};
        const size_t lens[] = {4, size_t(pw.size())};
        freeReplyObject(redisCommandArgv(c, 2, argv, lens));
    }
    return c;
}

void bareAppend(redisContext *c, const DerazArgv &argv)
{
    std::vector<const char *> a;
    std::vector<size_t> l;
    for (const QByteArray &x : argv) {
        a.push_back(x.constData());
        l.push_back(size_t(x.size()));
    }
    redisAppendCommandArgv(c, int(a.size()), a.data(), l.data());
}

// Reads n replies; answers them (the caller frees them).
std::vector<redisReply *> bareRead(redisContext *c, qsizetype n)
{
    std::vector<redisReply *> out;
    out.reserve(size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        void *r = nullptr;
        if (redisGetReply(c, &r) != REDIS_OK) {
            std::fprintf(stderr, "bare read failed\n");
            std::exit(2);
        }
        out.push_back(static_cast<redisReply *>(r));
    }
    return out;
}

void freeAll(std::vector<redisReply *> &replies)
{
    for (redisReply *r : replies)
        freeReplyObject(r);
    replies.clear();
}

// The reference of the pages and the export: a plain C loop over hiredis sending the data
// layer's commands, formatted once by hiredis's formatter before any clock starts. Per
// page, the bytes of two transactions: MULTI, TYPE and ttl of every key, EXEC; then MULTI,
// the value command of every key (GET, HGETALL, LRANGE k 0 -1, SMEMBERS, ZREVRANGE k 0 -1
// WITHSCORES for the type the key had when the reference was made), EXEC. The loop reads
// each reply with redisGetReply, checks the type each TYPE answered against the one its
// value command was made for (the data layer chooses the command by that answer), and
// frees every reply: it keeps nothing.
class PlainPages
{
public:
    // Formats the pages of keys, asking the server for their types first (untimed).
    PlainPages(redisContext *c, const DerazKeyList &keys, qsizetype pageSize)
    {
        static const char *const names[] = {"string", "hash", "list", "set", "zset"};
        const qsizetype n = keys.size();
        std::vector<int> types(size_t(n), -1);
        for (qsizetype start = 0; start < n; start += 10000) {
            const qsizetype end = qMin(n, start + 10000);
            for (qsizetype i = start; i < end; ++i)
                append(c, {"TYPE", keys.view(i)});
            for (qsizetype i = start; i < end; ++i) {
                void *r = nullptr;
                if (redisGetReply(c, &r) != REDIS_OK)
                    fail("reading the types");
                const auto *reply = static_cast<redisReply *>(r);
                for (int t = 0; t < 5; ++t)
                    if (reply->type == REDIS_REPLY_STATUS && std::strcmp(reply->str, names[t]) == 0)
                        types[size_t(i)] = t;
                freeReplyObject(r);
            }
        }
        for (qsizetype start = 0; start < n; start += pageSize) {
            Page page;
            const qsizetype end = qMin(n, start + pageSize);
            format(page.first, {"MULTI"});
            for (qsizetype i = start; i < end; ++i)
                format(page.first, {"TYPE", keys.view(i)});
            for (qsizetype i = start; i < end; ++i)
                format(page.first, {"ttl", keys.view(i)});
            format(page.first, {"EXEC"});
            format(page.second, {"MULTI"});
            for (qsizetype i = start; i < end; ++i) {
                const QByteArrayView k = keys.view(i);
                const int type = types[size_t(i)];
                switch (type) {
                case 0:
                    format(page.second, {"GET", k});
                    break;
                case 1:
                    format(page.second, {"HGETALL", k});
                    break;
                case 2:
                    format(page.second, {"LRANGE", k, "0", "-1"});
                    break;
                case 3:
                    format(page.second, {"SMEMBERS", k});
                    break;
                case 4:
                    format(page.second, {"ZREVRANGE", k, "0", "-1", "WITHSCORES"});
                    break;
                default:
                    fail("a key without one of the five types");
                }
                page.typeNames.push_back(names[type]);
            }
            format(page.second, {"EXEC"});
            m_pages.push_back(std::move(page));
        }
    }

    // Reads every page in one loop and answers the number of records read. With ahead,
    // the first transaction of the next page goes out with the second of this one, so the
    // server has the next page's work while the client reads this page's values.
    qint64 readAll(redisContext *c, bool ahead) const
    {
        qint64 records = 0;
        const size_t pages = m_pages.size();
        if (ahead && pages > 0)
            send(c, m_pages[0].first);
        for (size_t p = 0; p < pages; ++p) {
            const Page &page = m_pages[p];
            const size_t keys = page.typeNames.size();
            if (!ahead)
                send(c, page.first);
            // MULTI, a QUEUED per command, then EXEC's array of the types and ttls.
            for (size_t i = 0; i < 2 * keys + 1; ++i)
                freeReplyObject(reply(c));
            auto *exec = static_cast<redisReply *>(reply(c));
            if (exec->type != REDIS_REPLY_ARRAY || exec->elements != 2 * keys)
                fail("an unexpected reply to EXEC");
            for (size_t i = 0; i < keys; ++i) {
                const redisReply *type = exec->element[i];
                const redisReply *ttl = exec->element[keys + i];
                if (type->type != REDIS_REPLY_STATUS || std::strcmp(type->str, page.typeNames[i]) != 0 ||
                    ttl->type != REDIS_REPLY_INTEGER)
                    fail("a key changed its type or an unexpected reply to TYPE or ttl");
            }
            freeReplyObject(exec);
            send(c, page.second);
            if (ahead && p + 1 < pages)
                send(c, m_pages[p + 1].first);
            for (size_t i = 0; i < keys + 1; ++i)
                freeReplyObject(reply(c));
            auto *values = static_cast<redisReply *>(reply(c));
            if (values->type != REDIS_REPLY_ARRAY || values->elements != keys)
                fail("an unexpected reply to EXEC");
            freeReplyObject(values);
            records += qint64(keys);
        }
        return records;
    }

    qsizetype pageCount() const { return qsizetype(m_pages.size()); }

private:
    struct Page
    {
        std::string first;
        std::string second;
        std::vector<const char *> typeNames; // per key, the type its value command is for
    };

    [[noreturn]] static void fail(const char *what)
    {
        std::fprintf(stderr, "bare read failed: %s\n", what);
        std::exit(2);
    }

    static void format(std::string &out, std::initializer_list<QByteArrayView> argv)
    {
        std::vector<const char *> a;
        std::vector<size_t> l;
        for (const QByteArrayView x : argv) {
            a.push_back(x.data());
            l.push_back(size_t(x.size()));
        }
        char *command = nullptr;
        const int length = redisFormatCommandArgv(&command, int(a.size()), a.data(), l.data());
        if (length < 0)
            fail("formatting a command");
        out.append(command, size_t(length));
        redisFreeCommand(command);
    }

    static void append(redisContext *c, std::initializer_list<QByteArrayView> argv)
    {
        std::string command;
        format(command, argv);
        send(c, command);
    }

    static void send(redisContext *c, const std::string &bytes)
    {
        if (redisAppendFormattedCommand(c, bytes.data(), bytes.size()) != REDIS_OK)
            fail("appending commands");
    }

    static void *reply(redisContext *c)
    {
        void *r = nullptr;
        if (redisGetReply(c, &r) != REDIS_OK || !r)
            fail("reading a reply");
        return r;
    }

    std::vector<Page> m_pages;
};

QByteArray keyName(qint64 i)
{
    // 20 bytes: "key:" and 16 digits.
    return QByteArrayLiteral("key:") + QByteArray::number(i).rightJustified(16, '0');
}

int opFill(const Options &o)
{
    HiredisClient client;
    client.setPassword(o.password.toUtf8());
    if (!client.connect(o.host, o.port)) {
        std::fprintf(stderr, "connect failed: %s\n", qPrintable(client.lastError()));
        return 2;
    }
    client.commandArgv({"SELECT", QByteArray::number(o.db)});
    client.setSelectedDatabase(o.db);
    QElapsedTimer timer;
    timer.start();
    const qint64 batch = 100000;
    for (qint64 start = 0; start < o.count; start += batch) {
        QList<DerazArgv> commands;
        for (qint64 i = start; i < qMin(o.count, start + batch); ++i) {
            const QByteArray key = keyName(i);
            switch (o.mix ? i % 5 : 0) {
            case 0:
                commands.append({"SET", key, "value"});
                break;
            case 1:
                commands.append({"HSET", key, "f1", "a", "f2", "b"});
                break;
            case 2:
                commands.append({"RPUSH", key, "a", "b", "c"});
                break;
            case 3:
                commands.append({"SADD", key, "a", "b", "c"});
                break;
            case 4:
                commands.append({"ZADD", key, "1", "a", "2.5", "b"});
                break;
            }
        }
        for (const DerazReply &r : client.pipeline(commands))
            if (r.isNoReply() || r.isError()) {
                std::fprintf(stderr, "fill failed: %s\n", qPrintable(r.describe()));
                return 2;
            }
    }
    print("keys", o.count);
    print("fill_ms", double(timer.nsecsElapsed()) / 1e6);
    return 0;
}

int opLoad(const Options &o)
{
    // Memory first, on a fresh heap, per key: the peak resident size while loading and
    // the resident size once loaded (nothing trimmed), each over the size before
    // connecting, and the bytes the key lists themselves hold.
    qint64 keys = 0;
    double peakPerKey = 0, settledPerKey = 0, listsPerKey = 0;
    {
        const qint64 before = residentBytes();
        if (!resetPeak())
            std::fprintf(stderr,
                         "the peak resident size cannot be reset; the load's peak is the process's\n");
        QList<std::shared_ptr<DerazDatabase>> dbs;
        auto connection = openConnection(o, &dbs);
        const qint64 peak = peakResidentBytes();
        const qint64 after = residentBytes();
        qint64 listBytes = 0;
        for (const auto &db : dbs) {
            keys += db->numberOfKeys();
            listBytes += db->keys().memoryUsage();
        }
        if (keys > 0) {
            peakPerKey = double(peak - before) / double(keys);
            settledPerKey = double(after - before) / double(keys);
            listsPerKey = double(listBytes) / double(keys);
        }
    }

    QList<double> ours, ref;
    for (int run = 0; run < kRuns; ++run) {
        {
            // What is opened is closed after the clock stops, as for the reference.
            QList<std::shared_ptr<DerazDatabase>> dbs;
            std::shared_ptr<DerazConnection> connection;
            ours.append(millisecondsTaken([&] { connection = openConnection(o, &dbs); }));
        }
        redisContext *c = nullptr;
        std::vector<redisReply *> replies;
        ref.append(millisecondsTaken([&] {
            c = bareConnect(o);
            for (int i = 0; i < 16; ++i) {
                bareAppend(c, {"MULTI"});
                bareAppend(c, {"select", QByteArray::number(i)});
                bareAppend(c, {"KEYS", "*"});
                bareAppend(c, {"EXEC"});
            }
            replies = bareRead(c, 64);
        }));
        freeAll(replies);
        redisFree(c);
    }
    const double loadMs = median(ours), refMs = median(ref);
    print("load_ms", loadMs);
    print("keys", keys);
    print("load_peak_bytes_per_key", peakPerKey);
    print("load_settled_bytes_per_key", settledPerKey);
    print("key_list_bytes_per_key", listsPerKey);
    print("peak_over_settled", settledPerKey > 0 ? peakPerKey / settledPerKey : 0.0);
    print("ref_load_ms", refMs);
    print("ratio", refMs > 0 ? loadMs / refMs : 0.0);
    QList<double> rounds;
    for (int run = 0; run < kRuns; ++run) {
        print("round_load_ms", ours.at(run));
        print("round_ref_load_ms", ref.at(run));
        rounds.append(ref.at(run) > 0 ? ours.at(run) / ref.at(run) : 0.0);
    }
    printRoundRatios(rounds);
    return 0;
}

// The database --db of the loaded connection; the program stops when there is none.
std::shared_ptr<DerazDatabase> databaseOf(const Options &o, const QList<std::shared_ptr<DerazDatabase>> &dbs)
{
    auto db = dbs.value(o.db);
    if (!db) {
        std::fprintf(stderr, "no database %d\n", o.db);
        std::exit(2);
    }
    return db;
}

int opPages(const Options &o)
{
    // Both sides start the clock with the key list read: ours on its loaded connection,
    // the reference with every command formatted.
    QList<std::shared_ptr<DerazDatabase>> dbs;
    const std::shared_ptr<DerazConnection> connection = openConnection(o, &dbs);
    const auto db = databaseOf(o, dbs);
    const qint64 n = db->numberOfKeys();
    redisContext *bare = bareConnect(o);
    freeReplyObject(redisCommand(bare, "SELECT %d", o.db));
    const PlainPages plain(bare, db->keys(), kPageSize);
    QList<double> ours, ref;
    qint64 records = 0;
    qint64 refRecords = 0;
    for (int run = 0; run < kRuns; ++run) {
        const Cpu oursBefore = cpuOf(RUSAGE_SELF);
        ours.append(secondsTaken([&] {
            qint64 got = 0;
            for (qint64 start = 0; start < n; start += kPageSize) {
                QEventLoop loop;
                db->fetchResultSetForRecordsAtIndexes(
                    Bastwick::IndexSet::fromRange(start, qMin<qint64>(kPageSize, n - start)),
                    [&](const QList<DerazUnit> &units) {
                        got += units.size();
                        loop.quit();
                    },
                    [&](const Bastwick::Error &e) {
                        std::fprintf(stderr, "page failed: %s\n", qPrintable(e.description));
                        std::exit(2);
                    });
                loop.exec();
            }
            records = got;
        }));
        const Cpu refBefore = cpuOf(RUSAGE_SELF);
        ref.append(secondsTaken([&] { refRecords = plain.readAll(bare, false); }));
        const Cpu refCpu = cpuOf(RUSAGE_SELF) - refBefore;
        print("round_pages_s", ours.last());
        print("round_ref_pages_s", ref.last());
        // CPU time of this process while each side ran (ours: every thread of it).
        print("round_pages_cpu_s", (refBefore - oursBefore).total() / 1e3);
        print("round_ref_pages_cpu_s", refCpu.total() / 1e3);
    }
    redisFree(bare);
    if (refRecords != records) {
        std::fprintf(stderr, "the reference read %lld records, ours %lld\n",
                     static_cast<long long>(refRecords), static_cast<long long>(records));
        return 2;
    }
    const double ourRate = records / median(ours);
    const double refRate = records / median(ref);
    print("keys", records);
    print("keys_per_s", ourRate);
    print("ref_keys_per_s", refRate);
    print("ratio", ourRate > 0 ? refRate / ourRate : 0.0);
    // Each round's own ratio: ours and the reference ran one after the other, so a round
    // shares the machine's load of its moment.
    QList<double> rounds;
    for (int run = 0; run < kRuns; ++run)
        rounds.append(ref.at(run) > 0 ? ours.at(run) / ref.at(run) : 0.0);
    printRoundRatios(rounds);
    return 0;
}

int opWrite(const Options &o)
{
    QList<double> ours;
    for (int run = 0; run < kRuns; ++run) {
        // The clock starts once the connection has read every key of the server: the
        // figure is the writes', whatever the server holds.
        QList<std::shared_ptr<DerazDatabase>> dbs;
        const std::shared_ptr<DerazConnection> connection = openConnection(o, &dbs);
        const auto db = databaseOf(o, dbs);
        ours.append(secondsTaken([&] {
            for (qint64 start = 0; start < o.count; start += 1000) {
                QVariantList records;
                for (qint64 i = start; i < qMin<qint64>(o.count, start + 1000); ++i)
                    records.append(QVariant::fromValue(
                        DerazKV("w:" + QByteArray::number(i).rightJustified(18, '0'), "value", -1)));
                QEventLoop loop;
                db->saveKVs(records, 0, -1, [&](const std::optional<Bastwick::Error> &e) {
                    if (e) {
                        std::fprintf(stderr, "write failed: %s\n", qPrintable(e->description));
                        std::exit(2);
                    }
                    loop.quit();
                });
                loop.exec();
            }
        }));
    }
    print("keys", o.count);
    print("keys_per_s", o.count / median(ours));
    return 0;
}

double megabytes(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

// Waits for a database operation that completes with an error or nothing.
void awaitOperation(const char *what, const std::function<void(DerazDatabase::ErrorCompletion)> &start)
{
    QEventLoop loop;
    start([&](const std::optional<Bastwick::Error> &e) {
        if (e) {
            std::fprintf(stderr, "%s failed: %s\n", what, qPrintable(e->description));
            std::exit(2);
        }
        loop.quit();
    });
    loop.exec();
}

int opRemove(const Options &o)
{
    // Once, as a user would: connect, query every key of the database, then remove
    // what the query found. The peak is measured from the loaded state on.
    QList<std::shared_ptr<DerazDatabase>> dbs;
    auto connection = openConnection(o, &dbs);
    auto db = dbs.value(o.db);
    awaitOperation("query", [&](auto done) { db->execQuery("*", done); });
    const qint64 keys = db->numberOfQueryKeys();
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    const qint64 loaded = residentBytes();
    if (!resetPeak())
        std::fprintf(stderr, "the peak resident size cannot be reset; peak_rss_mb includes the load\n");
    const double seconds =
        secondsTaken([&] { awaitOperation("remove", [&](auto done) { db->removeAllQueryKey(done); }); });
    const qint64 peak = peakResidentBytes();
    print("keys", keys);
    print("keys_per_s", seconds > 0 ? double(keys) / seconds : 0.0);
    print("peak_rss_mb", megabytes(peak));
    print("loaded_rss_mb", megabytes(loaded));
    return 0;
}

// Told how an export ended.
class ExportOutcome : public QObject, public DerazExportOperationDelegate
{
public:
    void operationDidFinishWithError(DerazExportOperation *, const std::optional<Bastwick::Error> &e,
                                     const std::shared_ptr<DBDatabase> &) override
    {
        error = e;
        told = true;
    }
    bool told = false;
    std::optional<Bastwick::Error> error;
};

// The export of the key browser on the export queue, beside the plain loop reading the same
// pages of the same key list with the same commands, the next page's first transaction
// sent with this page's second as the export reads one page ahead (no records, no file),
// over kRuns rounds, the two alternating. Exits with 1 when the export fails.
int opExport(const Options &o)
{
    QList<std::shared_ptr<DerazDatabase>> dbs;
    auto connection = openConnection(o, &dbs);
    auto db = databaseOf(o, dbs);
    const DerazKeyList &keys = db->keys();
    const qint64 n = db->numberOfKeys();
    redisContext *bare = bareConnect(o);
    freeReplyObject(redisCommand(bare, "SELECT %d", o.db));
    const PlainPages plain(bare, keys, exportPageMaxCount);
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    const qint64 loaded = residentBytes();

    qint64 read = 0;
    qint64 peak = 0;
    QList<double> bareTimes, exported, ratios;
    for (int round = 0; round < kRuns; ++round) {
        const Cpu bareBefore = cpuOf(RUSAGE_SELF);
        bareTimes.append(secondsTaken([&] { read = plain.readAll(bare, true); }));
        const Cpu bareCpu = cpuOf(RUSAGE_SELF) - bareBefore;
#ifdef __GLIBC__
        malloc_trim(0);
#endif
        resetPeak();
        QFile::remove(o.out);
        ExportOutcome outcome;
        const Cpu exportBefore = cpuOf(RUSAGE_SELF);
        exported.append(secondsTaken([&] {
            auto op = std::make_shared<DerazExportOperation>(db->dbExport(), o.out);
            op->setExportType(o.type);
            op->setDelegate(&outcome);
            QEventLoop loop;
            QObject::connect(op.get(), &Bastwick::Operation::finished, &loop, &QEventLoop::quit,
                             Qt::QueuedConnection);
            DerazExportManager::sharedInstance().AddExportOperation(op);
            loop.exec();
        }));
        // The delegate's message is posted before the operation finishes.
        QCoreApplication::processEvents();
        if (outcome.error) {
            std::fprintf(stderr, "export failed: %s\n", qPrintable(outcome.error->description));
            return 1;
        }
        if (!outcome.told || !QFile::exists(o.out)) {
            std::fprintf(stderr, "export failed: no file at %s\n", qPrintable(o.out));
            return 1;
        }
        peak = qMax(peak, peakResidentBytes());
        ratios.append(exported.last() / bareTimes.last());
        const Cpu exportCpu = cpuOf(RUSAGE_SELF) - exportBefore;
        print("round_export_s", exported.last());
        print("round_bare_read_s", bareTimes.last());
        // CPU time of this process while each side ran (the export: every thread of it).
        print("round_export_cpu_s", exportCpu.total() / 1e3);
        print("round_bare_read_cpu_s", bareCpu.total() / 1e3);
    }
    redisFree(bare);
    print("keys", n);
    print("records_read", read);
    print("file_mb", megabytes(QFileInfo(o.out).size()));
    print("keys_per_s", n / median(exported));
    print("bare_read_keys_per_s", n / median(bareTimes));
    printRoundRatios(ratios);
    print("loaded_rss_mb", megabytes(loaded));
    print("peak_rss_mb", megabytes(peak));
    print("peak_over_loaded_mb", megabytes(peak - loaded));
    return 0;
}

// A second connection that sends PING after PING while it lives, keeping the longest
// wait for a reply: how long the server served nobody else.
class ServerHold
{
public:
    explicit ServerHold(const Options &o)
        : m_context(bareConnect(o))
        , m_thread([this] { run(); })
    {
    }
    ~ServerHold() { stop(); }

    // The CPU time the pings took on this program's side, once stopped.
    double cpuMs() const { return m_cpuMs; }

    // Stops the pings; answers the longest wait in milliseconds.
    double stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_context) {
            redisFree(m_context);
            m_context = nullptr;
        }
        return m_longestMs;
    }

private:
    void run()
    {
        const double cpuAtStart = threadCpuMs();
        const auto keepCpu = qScopeGuard([&] { m_cpuMs = threadCpuMs() - cpuAtStart; });
        while (!m_stop) {
            redisReply *reply = nullptr;
            const double ms = millisecondsTaken(
                [&] { reply = static_cast<redisReply *>(redisCommand(m_context, "PING")); });
            if (!reply) {
                std::fprintf(stderr, "the second connection failed: %s\n", m_context->errstr);
                return;
            }
            freeReplyObject(reply);
            m_longestMs = std::max(m_longestMs, ms);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    redisContext *m_context = nullptr;
    std::atomic<bool> m_stop{false};
    double m_longestMs = 0;
    double m_cpuMs = 0;
    std::thread m_thread;
};

// The database's number of keys, asked over a connection of its own.
qint64 databaseSize(const Options &o)
{
    redisContext *c = bareConnect(o);
    freeReplyObject(redisCommand(c, "SELECT %d", o.db));
    auto *size = static_cast<redisReply *>(redisCommand(c, "DBSIZE"));
    const qint64 keys = size && size->type == REDIS_REPLY_INTEGER ? size->integer : -1;
    freeReplyObject(size);
    redisFree(c);
    return keys;
}

// The CPU time the server has spent since it started, user and system together, in
// milliseconds (INFO cpu), asked over a connection of its own; -1 when it cannot be read.
double serverCpuMs(const Options &o)
{
    redisContext *c = bareConnect(o);
    auto *info = static_cast<redisReply *>(redisCommand(c, "INFO cpu"));
    double ms = -1;
    if (info && info->type == REDIS_REPLY_STRING) {
        ms = 0;
        for (const QByteArray &line : QByteArray(info->str, qsizetype(info->len)).split('\n')) {
            if (line.startsWith("used_cpu_user:") || line.startsWith("used_cpu_sys:"))
                ms += line.mid(line.indexOf(':') + 1).trimmed().toDouble() * 1e3;
        }
    }
    freeReplyObject(info);
    redisFree(c);
    return ms;
}

void flushDatabase(const Options &o)
{
    redisContext *c = bareConnect(o);
    freeReplyObject(redisCommand(c, "SELECT %d", o.db));
    freeReplyObject(redisCommand(c, "FLUSHDB"));
    redisFree(c);
}

// The same lines sent by redis-cli --pipe (no transaction), in seconds; nothing when it
// failed or reported errors.
std::optional<double> pipeSeconds(const Options &o, const QString &redisCli)
{
    QStringList args = {QStringLiteral("-h"), o.host,
                        QStringLiteral("-p"), QString::number(o.port),
                        QStringLiteral("-n"), QString::number(o.db)};
    if (!o.password.isEmpty())
        args << QStringLiteral("-a") << o.password << QStringLiteral("--no-auth-warning");
    args << QStringLiteral("--pipe");
    QProcess cli;
    cli.setStandardInputFile(o.in);
    cli.setProcessChannelMode(QProcess::MergedChannels);
    const double seconds = secondsTaken([&] {
        cli.start(redisCli, args);
        cli.waitForFinished(-1);
    });
    const QByteArray output = cli.readAll();
    if (cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0 || !output.contains("errors: 0,")) {
        std::fprintf(stderr, "redis-cli --pipe failed: %s\n", output.constData());
        return std::nullopt;
    }
    return seconds;
}

void printSpread(const char *name, QList<double> values)
{
    std::sort(values.begin(), values.end());
    print(name, median(values));
    print((QByteArray(name) + "_min").constData(), values.constFirst());
    print((QByteArray(name) + "_max").constData(), values.constLast());
}

// The command-file import of the key browser: every line of the file, one transaction,
// into an emptied database, kRuns times. When redis-cli is installed, each run alternates
// with redis-cli --pipe of the same file (no transaction) into the emptied database, and
// ratio is ours over its time in the same round. Figures are the median, with _min and
// _max over the rounds. Memory is measured from the loaded state (the connection open,
// its key lists read).
int opImport(const Options &o)
{
    QList<std::shared_ptr<DerazDatabase>> dbs;
    auto connection = openConnection(o, &dbs);
    auto db = databaseOf(o, dbs);
    QFile file(o.in);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(o.in));
        return 2;
    }
    qint64 lines = 0;
    while (!file.atEnd())
        lines += file.read(1 << 20).count('\n');
    file.close();
    const QString redisCli = QStandardPaths::findExecutable(QStringLiteral("redis-cli"));
    if (redisCli.isEmpty())
        std::fprintf(stderr, "redis-cli is not installed: no ratio\n");
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    const qint64 loaded = residentBytes();
    qint64 peak = loaded;
    qint64 keys = 0;
    QList<double> times, ours, holds, pipes, ratios, cpuRatios, totalCpuRatios;
    for (int run = 0; run < kRuns; ++run) {
        flushDatabase(o);
        resetPeak();
        std::optional<Bastwick::Error> error;
        // The import's CPU time: this process's over the import, less the pinging thread's.
        const double serverBefore = serverCpuMs(o);
        const Cpu cpuBefore = cpuOf(RUSAGE_SELF);
        ServerHold hold(o);
        const double seconds = secondsTaken([&] {
            QEventLoop loop;
            db->importFile(o.in, [&](const std::optional<Bastwick::Error> &e) {
                error = e;
                loop.quit();
            });
            loop.exec();
        });
        holds.append(hold.stop());
        const Cpu importCpu = cpuOf(RUSAGE_SELF) - cpuBefore;
        const double importServerMs = serverCpuMs(o) - serverBefore;
        const double importCpuMs = importCpu.total() - hold.cpuMs();
        peak = qMax(peak, peakResidentBytes());
        if (error) {
            std::fprintf(stderr, "import failed: %s\n", qPrintable(error->description));
            return 2;
        }
        keys = databaseSize(o);
        times.append(seconds);
        ours.append(keys / seconds);
        if (redisCli.isEmpty())
            continue;
        flushDatabase(o);
        const double pipeServerBefore = serverCpuMs(o);
        const Cpu childCpuBefore = cpuOf(RUSAGE_CHILDREN);
        const std::optional<double> pipe = pipeSeconds(o, redisCli);
        const Cpu pipeCpu = cpuOf(RUSAGE_CHILDREN) - childCpuBefore;
        const double pipeServerMs = serverCpuMs(o) - pipeServerBefore;
        const double pipeCpuMs = pipeCpu.total();
        if (!pipe)
            return 2;
        if (databaseSize(o) != keys) {
            std::fprintf(stderr, "redis-cli --pipe made %lld keys, the import %lld\n",
                         static_cast<long long>(databaseSize(o)), static_cast<long long>(keys));
            return 2;
        }
        pipes.append(keys / *pipe);
        ratios.append(seconds / *pipe);
        // Ours: the process's user and system time less the pinging thread's (its own
        // clock, user and system together); redis-cli's: the child's, once waited for.
        print("round_import_cpu_ms", importCpuMs);
        print("round_import_user_ms", importCpu.user);
        print("round_import_system_ms", importCpu.system);
        print("round_ping_cpu_ms", hold.cpuMs());
        print("round_pipe_cpu_ms", pipeCpuMs);
        print("round_pipe_user_ms", pipeCpu.user);
        print("round_pipe_system_ms", pipeCpu.system);
        cpuRatios.append(pipeCpuMs > 0 ? importCpuMs / pipeCpuMs : 0.0);
        // The server's CPU time over each side (ours with the pinging connection's PINGs):
        // redis-cli --pipe sends the file's lines as they stand and the server splits
        // them, while our client splits them and sends the protocol's form, so the client
        // figures alone leave that work out on one side. The whole cost of each side is
        // client and server together.
        print("round_import_server_cpu_ms", importServerMs);
        print("round_pipe_server_cpu_ms", pipeServerMs);
        if (importServerMs >= 0 && pipeServerMs >= 0)
            totalCpuRatios.append((importCpuMs + importServerMs) / (pipeCpuMs + pipeServerMs));
    }
    print("lines", lines);
    print("keys", keys);
    print("import_s", median(times));
    print("lines_per_s", lines / median(times));
    printSpread("keys_per_s", ours);
    printSpread("server_hold_ms", holds);
    if (!ratios.isEmpty()) {
        printSpread("pipe_keys_per_s", pipes);
        printSpread("ratio", ratios);
        printSpread("client_cpu_ratio", cpuRatios);
        if (!totalCpuRatios.isEmpty())
            printSpread("client_and_server_cpu_ratio", totalCpuRatios);
    }
    print("loaded_rss_mb", megabytes(loaded));
    print("peak_rss_mb", megabytes(peak));
    print("peak_over_loaded_mb", megabytes(peak - loaded));
    return 0;
}

// The cores this program may run on and the machine's load averages, so every figure
// says where it was taken.
void printMachine()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    QByteArray cores;
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        for (int i = 0; i < CPU_SETSIZE; ++i)
            if (CPU_ISSET(i, &set))
                cores += (cores.isEmpty() ? "" : ",") + QByteArray::number(i);
    }
    QFile load(QStringLiteral("/proc/loadavg"));
    const QByteArray average = load.open(QIODevice::ReadOnly) ? load.readAll().trimmed() : QByteArray("?");
    std::printf("cores: %s\nload_average: %s\n", cores.constData(), average.constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"host", "server host", "host", "127.0.0.1"},
                       {"port", "server port", "port", "6379"},
                       {"password", "password", "password"},
                       {"op", "fill, load, flush, pages, write, remove, export or import", "op"},
                       {"type", "export type: 8 JSON lines, 14 command text", "type", "8"},
                       {"out", "export file", "out"},
                       {"in", "import file", "in"},
                       {"db", "database number", "db", "0"},
                       {"count", "number of keys", "count", "0"},
                       {"mix", "fill with all five types in turn"}});
    parser.addHelpOption();
    parser.process(app);
    Options o;
    o.host = parser.value("host");
    o.port = parser.value("port").toInt();
    o.password = parser.value("password");
    o.op = parser.value("op");
    o.db = parser.value("db").toInt();
    o.count = parser.value("count").toLongLong();
    o.mix = parser.isSet("mix");
    o.type = parser.value("type").toInt();
    o.out = parser.value("out");
    o.in = parser.value("in");
    printMachine();
    if (o.op == QLatin1String("fill"))
        return opFill(o);
    if (o.op == QLatin1String("load"))
        return opLoad(o);
    if (o.op == QLatin1String("flush")) {
        flushDatabase(o);
        return 0;
    }
    if (o.op == QLatin1String("pages"))
        return opPages(o);
    if (o.op == QLatin1String("write"))
        return opWrite(o);
    if (o.op == QLatin1String("remove"))
        return opRemove(o);
    if (o.op == QLatin1String("export") && !o.out.isEmpty())
        return opExport(o);
    if (o.op == QLatin1String("import") && !o.in.isEmpty())
        return opImport(o);
    std::fprintf(stderr, "unknown --op or missing --out/--in; use fill, load, flush, pages, write, remove, "
                         "export or import\n");
    return 1;
}
