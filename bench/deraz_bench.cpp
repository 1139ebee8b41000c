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
// Prints one "name: value" line per figure; timed figures are medians of 5 rounds, ours
// and the reference alternating (the pages slice by slice within each round), and every
// round is printed. Every run first prints the cores it may run on and the machine's load
// averages.
//
// load: connect to last reply converted (load_ms), beside bare hiredis sending the same
// commands in this process (ref_load_ms); per round round_load_ms and round_ref_load_ms,
// then round_ratio per round and ratio_min / ratio_median / ratio_max of ours over the
// reference. Also the peak and settled resident bytes per key (over the size before
// connecting, nothing trimmed), their ratio, and the bytes per key the key lists hold.
//
// pages and export: the reading of every page of the database's key list (pages of 100
// keys; the export: of exportPageMaxCount keys, into the file --out), the key list already
// read, beside plain_reader (bench/plain_reader.c): a plain C loop over hiredis in a
// process of its own, started once per run with the key list in the same order, sending
// the data layer's commands in the same transactions, all formatted before its clock, and
// keeping nothing; for the export it sends the next page's first transaction with this
// page's second, as the export reads one page ahead. Its command line is printed as it
// starts, then the cores it runs on (plain_reader_cores). The export alternates with it
// round by round. The pages alternate slice by slice: a round reads every page once on
// each side in slices of slice_pages pages (printed once), our slice and the reference's
// same slice one after the other, the side that goes first changing from slice to slice,
// each clock running around its slice's reads only; a side's round is the sum of its
// slices. So the two sides of a round meet the same moments of a machine whose speed
// drifts over seconds. Per round: our wall seconds and the reference's (round_pages_s /
// round_ref_pages_s; round_export_s / round_bare_read_s) and each process's CPU seconds
// over its side (ours every thread of this process, the reference its own process); then
// keys_per_s and ref_keys_per_s (bare_read_keys_per_s), and round_ratio, ratio_min /
// ratio_median / ratio_max of our time over the reference's.
// Then one more round of each side, whole and untimed, with the system calls of each
// process counted by strace attached to it (SyscallCount.h): syscalls_per_page and
// ref_syscalls_per_page, each in all and per system call.
// The export also prints its file's size and its resident memory (loaded, peak, and peak
// over loaded), and exits with 1 when it fails.
//
// write: the writes alone, after the connect (keys_per_s).
//
// import: the command-file import into the emptied database (one transaction), beside,
// each round and each into the emptied database, plain_writer (bench/plain_writer.c): the
// same bytes in the same transaction written by a plain C loop in a process of its own
// (the bytes made untimed by this program with the data layer's own line splitting and
// formatting; its command line and cores printed as it starts), and redis-cli --pipe of
// the same file (no transaction), a peer's figure, its command line printed each round.
// Per round: each side's wall (round_import_s, round_writer_s, round_pipe_s), its client's
// CPU (ours: this process's less the pinging connection's, which round_ping_cpu_ms shows;
// the writer's and redis-cli's: their own processes'), user and system apart, and the
// server's CPU over each side (INFO cpu). Then round_client_cpu_over_writer per round, our
// client CPU over the writer's, and client_cpu_over_writer_min / _median / _max; keys_per_s;
// server_hold_ms: the longest a second connection's PING waited during the import, which
// the server runs as one transaction without serving anyone else; against redis-cli:
// ratio (our wall over its), client_cpu_ratio and client_and_server_cpu_ratio (each
// side's server CPU added: redis-cli --pipe leaves the splitting of the lines to the
// server), each as median with _min and _max; and the resident memory as the export's.
//
// A reference that reads another number of records (or, the writer, makes another number
// of keys) than ours, in a round or a slice, or answers unexpectedly, stops the run with 2.

#include <kestrune/data/deraz/CommandFileImport.h>
#include <kestrune/data/deraz/DerazConnection.h>
#include <kestrune/data/deraz/DerazDatabase.h>
#include <kestrune/data/deraz/HiredisClient.h>
#include <kestrune/data/deraz/RespWriter.h>
#include <kestrune/data/records/DBProfile.h>
#include <kestrune/data/records/DerazCommandLine.h>
#include <kestrune/exchange/DerazExportManager.h>
#include <kestrune/exchange/DerazExportOperation.h>

#include "ProcessMemory.h"
#include "SyscallCount.h"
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
#include <QtCore/QTemporaryFile>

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
// The pages of a slice of the pages figure: a tenth to a fifth of a second of reading on
// either side (a page takes 0.4 to 1 ms), far above the clocks' resolution, and well
// below the seconds over which a shared machine's speed drifts. Telling the reference
// its slice is outside both clocks.
constexpr qint64 kPagesSlice = 200;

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
    Cpu operator+(const Cpu &o) const { return {user + o.user, system + o.system}; }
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

// Each round's own ratio (round_NAME), then their min / median / max (NAME_min, ...).
void printRatios(const QByteArray &name, QList<double> rounds)
{
    if (rounds.isEmpty())
        return;
    for (double r : rounds)
        print(("round_" + name).constData(), r);
    std::sort(rounds.begin(), rounds.end());
    print((name + "_min").constData(), rounds.first());
    print((name + "_median").constData(), median(rounds));
    print((name + "_max").constData(), rounds.last());
}

void printRoundRatios(const QList<double> &rounds)
{
    printRatios("ratio", rounds);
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

// One round of a reference program: its wall and CPU time (user and system of its own
// process) in seconds, and the records it read or the commands it wrote.
struct ReferenceRound
{
    double wall = 0;
    double cpu = 0;
    double user = 0;
    double system = 0;
    qint64 records = 0;
};

// A plain C reference program of this bench (plain_reader, plain_writer: see
// bench/PlainProgram.h) in a process of its own beside this one, on the cores this one may
// use (it inherits them). Started once, it prepares its work untimed and says it is ready,
// with its cores; each round() then runs one timed round of it while this program waits.
// Its command line is printed as it is started, its cores once it is ready. Anything
// unexpected from it stops this program with 2.
class ReferenceProcess
{
public:
    ReferenceProcess(const Options &o, const QString &program, const QStringList &options)
        : m_name(program)
    {
        const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + program;
        const QStringList args = QStringList{QStringLiteral("--host"), o.host,
                                             QStringLiteral("--port"), QString::number(o.port),
                                             QStringLiteral("--db"),   QString::number(o.db)} +
                                 options;
        std::printf("$ %s %s\n", qPrintable(path), qPrintable(args.join(QLatin1Char(' '))));
        std::fflush(stdout);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!o.password.isEmpty())
            environment.insert(QStringLiteral("DERAZ_BENCH_PASSWORD"), o.password);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(path, args);
        if (!m_process.waitForStarted(-1))
            fail("could not be started");
        const QByteArray ready = line();
        if (!ready.startsWith("ready "))
            fail("did not say it was ready");
        m_ready = fieldsOf(ready);
        std::printf("%s_cores: %s\n", qPrintable(program), m_ready.value("cores").constData());
        std::fflush(stdout);
    }

    ~ReferenceProcess()
    {
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        m_process.waitForFinished(-1);
    }

    // A field of its ready line ("keys", "pages", "commands", ...).
    QByteArray readyField(const QByteArray &name) const { return m_ready.value(name); }
    qint64 pid() const { return m_process.processId(); }

    // Runs one timed round and answers its figures.
    ReferenceRound round() { return run("go\n"); }

    // Runs one timed round of the count parts of its work from from on (plain_reader:
    // pages) and answers its figures.
    ReferenceRound slice(qint64 from, qint64 count)
    {
        return run("go " + QByteArray::number(from) + ' ' + QByteArray::number(count) + '\n');
    }

private:
    ReferenceRound run(const QByteArray &command)
    {
        m_process.write(command);
        if (!m_process.waitForBytesWritten(-1))
            fail("could not be told to run a round");
        const QByteArray text = line();
        if (!text.startsWith("round "))
            fail("did not report its round");
        const QHash<QByteArray, QByteArray> fields = fieldsOf(text);
        ReferenceRound round;
        round.wall = fields.value("wall_s").toDouble();
        round.cpu = fields.value("cpu_s").toDouble();
        round.user = fields.value("user_s").toDouble();
        round.system = fields.value("system_s").toDouble();
        round.records = fields.value("records").toLongLong();
        return round;
    }

    // The fields name=value of a line after its first word.
    static QHash<QByteArray, QByteArray> fieldsOf(const QByteArray &text)
    {
        QHash<QByteArray, QByteArray> fields;
        for (const QByteArray &field : text.split(' ')) {
            const qsizetype equals = field.indexOf('=');
            if (equals > 0)
                fields.insert(field.left(equals), field.mid(equals + 1));
        }
        return fields;
    }

    QByteArray line()
    {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(-1))
                fail("ended");
        return m_process.readLine().trimmed();
    }

    [[noreturn]] void fail(const char *what)
    {
        std::fprintf(stderr, "%s %s (%s, exit code %d)\n", qPrintable(m_name), what,
                     qPrintable(m_process.errorString()), m_process.exitCode());
        std::exit(2);
    }

    QString m_name;
    QProcess m_process;
    QHash<QByteArray, QByteArray> m_ready;
};

// Writes the keys in the list's order for plain_reader, each as its length (four bytes,
// this machine's order) and its bytes; answers the file's path.
QString writeKeyFile(const DerazKeyList &keys, QTemporaryFile &file)
{
    if (!file.open()) {
        std::fprintf(stderr, "cannot write the key file: %s\n", qPrintable(file.errorString()));
        std::exit(2);
    }
    QByteArray chunk;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QByteArrayView key = keys.view(i);
        const quint32 length = quint32(key.size());
        chunk.append(reinterpret_cast<const char *>(&length), sizeof length);
        chunk.append(key);
        if (chunk.size() >= (1 << 20) || i + 1 == keys.size()) {
            file.write(chunk);
            chunk.clear();
        }
    }
    if (!file.flush()) {
        std::fprintf(stderr, "cannot write the key file: %s\n", qPrintable(file.errorString()));
        std::exit(2);
    }
    return file.fileName();
}

// Starts plain_reader on the keys of db in pages of pageSize, ahead or not (see
// bench/plain_reader.c); it must find as many keys and pages as the data layer.
std::unique_ptr<ReferenceProcess> startPlainReader(const Options &o, const DerazKeyList &keys,
                                                   qsizetype pageSize, bool ahead)
{
    QTemporaryFile keyFile;
    QStringList options = {QStringLiteral("--keys"), writeKeyFile(keys, keyFile),
                           QStringLiteral("--page-size"), QString::number(pageSize)};
    if (ahead)
        options << QStringLiteral("--ahead");
    auto reader = std::make_unique<ReferenceProcess>(o, QStringLiteral("plain_reader"), options);
    if (reader->readyField("keys").toLongLong() != keys.size()) {
        std::fprintf(stderr, "plain_reader read %s keys, the data layer has %lld\n",
                     reader->readyField("keys").constData(), static_cast<long long>(keys.size()));
        std::exit(2);
    }
    return reader;
}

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

// Fails when a reference read another number of records than ours.
void checkRecords(const char *reference, qint64 theirs, qint64 ours)
{
    if (theirs == ours)
        return;
    std::fprintf(stderr, "%s read %lld records, ours %lld\n", reference, static_cast<long long>(theirs),
                 static_cast<long long>(ours));
    std::exit(2);
}

int opPages(const Options &o)
{
    // Both sides start the clock with the key list read: ours on its loaded connection,
    // the reference, in its own process, with every command formatted.
    QList<std::shared_ptr<DerazDatabase>> dbs;
    const std::shared_ptr<DerazConnection> connection = openConnection(o, &dbs);
    const auto db = databaseOf(o, dbs);
    const qint64 n = db->numberOfKeys();
    const qint64 pages = (n + kPageSize - 1) / kPageSize;
    const std::unique_ptr<ReferenceProcess> plain = startPlainReader(o, db->keys(), kPageSize, false);
    // The count pages from page first on read in turn, as the key browser pages: each
    // asked for on the main thread, from its event loop, once the one before has been
    // delivered there.
    const auto readPages = [&](qint64 first, qint64 count) {
        qint64 got = 0;
        QEventLoop loop;
        std::function<void(qint64)> askFor = [&](qint64 page) {
            if (page == first + count) {
                loop.quit();
                return;
            }
            const qint64 start = page * kPageSize;
            db->fetchResultSetForRecordsAtIndexes(
                Bastwick::IndexSet::fromRange(start, qMin<qint64>(kPageSize, n - start)),
                [&, page](const QList<DerazUnit> &units) {
                    got += units.size();
                    askFor(page + 1);
                },
                [&](const Bastwick::Error &e) {
                    std::fprintf(stderr, "page failed: %s\n", qPrintable(e.description));
                    std::exit(2);
                });
        };
        askFor(first);
        if (count > 0)
            loop.exec();
        return got;
    };
    print("slice_pages", kPagesSlice);
    QList<double> ours, ref;
    qint64 records = 0;
    qint64 slices = 0;
    for (int run = 0; run < kRuns; ++run) {
        // The round in slices, ours and the reference's same slice one after the other,
        // the side that goes first changing from slice to slice: the machine's speed
        // drifts over seconds, and a slice of each side sees the same moment of it. Each
        // clock runs around the slice's reads only; the reference is told its slice
        // before its clock starts.
        double oursWall = 0, refWall = 0;
        Cpu oursCpu;
        double refCpu = 0;
        records = 0;
        for (qint64 first = 0; first < pages; first += kPagesSlice, ++slices) {
            const qint64 count = qMin<qint64>(kPagesSlice, pages - first);
            qint64 got = 0;
            const auto oursSlice = [&] {
                const Cpu before = cpuOf(RUSAGE_SELF);
                oursWall += secondsTaken([&] { got = readPages(first, count); });
                oursCpu = oursCpu + (cpuOf(RUSAGE_SELF) - before);
            };
            if (slices % 2 == 0)
                oursSlice();
            const ReferenceRound reference = plain->slice(first, count);
            if (slices % 2 != 0)
                oursSlice();
            checkRecords("plain_reader", reference.records, got);
            refWall += reference.wall;
            refCpu += reference.cpu;
            records += got;
        }
        ours.append(oursWall);
        ref.append(refWall);
        print("round_pages_s", oursWall);
        print("round_ref_pages_s", refWall);
        // CPU time of each process while its side ran (ours: every thread of it).
        print("round_pages_cpu_s", oursCpu.total() / 1e3);
        print("round_ref_pages_cpu_s", refCpu);
    }
    const double ourRate = records / median(ours);
    const double refRate = records / median(ref);
    print("keys", records);
    print("keys_per_s", ourRate);
    print("ref_keys_per_s", refRate);
    print("ratio", ourRate > 0 ? refRate / ourRate : 0.0);
    // Each round's own ratio: its slices of ours and of the reference ran side by side in
    // time, so a round's two sums share the machine's load of the same moments.
    QList<double> rounds;
    for (int run = 0; run < kRuns; ++run)
        rounds.append(ref.at(run) > 0 ? ours.at(run) / ref.at(run) : 0.0);
    printRoundRatios(rounds);
    // One more round of each side, whole and untimed, with its system calls counted.
    printSyscallsPer("syscalls_per_page",
                     countSyscalls(QCoreApplication::applicationPid(), [&] { readPages(0, pages); }), pages);
    printSyscallsPer("ref_syscalls_per_page", countSyscalls(plain->pid(), [&] { plain->round(); }), pages);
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
                db->saveKVs(records, 0, -1, [&](const WriteOutcome &outcome) {
                    if (!outcome.succeeded()) {
                        std::fprintf(stderr, "write failed: %s\n", qPrintable(outcome.reason()));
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
    const double seconds = secondsTaken([&] {
        awaitOperation("remove", [&](auto done) {
            db->removeAllQueryKey([done](const WriteOutcome &outcome) { done(outcome.error()); });
        });
    });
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

// The export of the key browser on the export queue, beside plain_reader reading the same
// pages of the same key list with the same commands in its own process, the next page's
// first transaction sent with this page's second as the export reads one page ahead (no
// records, no file), over kRuns rounds, the two alternating. Exits with 1 when the export
// fails.
int opExport(const Options &o)
{
    QList<std::shared_ptr<DerazDatabase>> dbs;
    auto connection = openConnection(o, &dbs);
    auto db = databaseOf(o, dbs);
    const qint64 n = db->numberOfKeys();
    const std::unique_ptr<ReferenceProcess> plain = startPlainReader(o, db->keys(), exportPageMaxCount, true);
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    const qint64 loaded = residentBytes();

    // One export into o.out on the export queue, as the key browser starts it.
    const auto runExport = [&](ExportOutcome &outcome) {
        auto op = std::make_shared<DerazExportOperation>(db->dbExport(), o.out);
        op->setExportType(o.type);
        op->setDelegate(&outcome);
        QEventLoop loop;
        QObject::connect(op.get(), &Bastwick::Operation::finished, &loop, &QEventLoop::quit,
                         Qt::QueuedConnection);
        DerazExportManager::sharedInstance().AddExportOperation(op);
        loop.exec();
    };
    // Whether it wrote its file; the reason on standard error when not.
    const auto exported = [&](const ExportOutcome &outcome) {
        // The delegate's message is posted before the operation finishes.
        QCoreApplication::processEvents();
        if (outcome.error) {
            std::fprintf(stderr, "export failed: %s\n", qPrintable(outcome.error->description));
            return false;
        }
        if (!outcome.told || !QFile::exists(o.out)) {
            std::fprintf(stderr, "export failed: no file at %s\n", qPrintable(o.out));
            return false;
        }
        return true;
    };

    qint64 peak = 0;
    QList<double> bareTimes, times, ratios;
    for (int round = 0; round < kRuns; ++round) {
#ifdef __GLIBC__
        malloc_trim(0);
#endif
        resetPeak();
        QFile::remove(o.out);
        ExportOutcome outcome;
        const Cpu exportBefore = cpuOf(RUSAGE_SELF);
        times.append(secondsTaken([&] { runExport(outcome); }));
        const Cpu exportCpu = cpuOf(RUSAGE_SELF) - exportBefore;
        if (!exported(outcome))
            return 1;
        peak = qMax(peak, peakResidentBytes());
        const ReferenceRound reference = plain->round();
        checkRecords("plain_reader", reference.records, n);
        bareTimes.append(reference.wall);
        ratios.append(times.last() / bareTimes.last());
        print("round_export_s", times.last());
        print("round_bare_read_s", bareTimes.last());
        // CPU time of each process while its side ran (the export: every thread of it).
        print("round_export_cpu_s", exportCpu.total() / 1e3);
        print("round_bare_read_cpu_s", reference.cpu);
    }
    print("keys", n);
    print("records_read", n);
    print("file_mb", megabytes(QFileInfo(o.out).size()));
    print("keys_per_s", n / median(times));
    print("bare_read_keys_per_s", n / median(bareTimes));
    printRoundRatios(ratios);
    // One more export and one more round of the reader, untimed, with their system calls
    // counted.
    const qint64 pages = (n + exportPageMaxCount - 1) / exportPageMaxCount;
    QFile::remove(o.out);
    ExportOutcome counted;
    printSyscallsPer("syscalls_per_page",
                     countSyscalls(QCoreApplication::applicationPid(), [&] { runExport(counted); }), pages);
    if (!exported(counted))
        return 1;
    printSyscallsPer("ref_syscalls_per_page", countSyscalls(plain->pid(), [&] { plain->round(); }), pages);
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
    QString shown = args.join(QLatin1Char(' '));
    if (!o.password.isEmpty())
        shown.replace(o.password, QStringLiteral("***"));
    std::printf("$ %s %s < %s\n", qPrintable(redisCli), qPrintable(shown), qPrintable(o.in));
    std::fflush(stdout);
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

// The bytes the import sends for the command file at in, written to out: MULTI, the
// command of each line holding one, EXEC, made by the data layer's own line trimming,
// splitting and formatting (as the import makes them). Answers the number of commands.
qint64 writeImportBytes(const QString &in, QFile &out)
{
    QFile file(in);
    uchar *mapped = file.open(QIODevice::ReadOnly) ? file.map(0, file.size()) : nullptr;
    if (!mapped && file.size() > 0) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(in));
        std::exit(2);
    }
    QByteArrayView text(reinterpret_cast<const char *>(mapped), file.size());
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    static const QByteArrayView multi[] = {"MULTI"};
    static const QByteArrayView exec[] = {"EXEC"};
    std::string bytes;
    RespWriter::appendCommand(bytes, multi);
    std::vector<QByteArrayView> arguments;
    std::string scratch;
    qint64 commands = 0;
    while (!text.isEmpty()) {
        const qsizetype end = text.indexOf('\n');
        const QByteArrayView line = end < 0 ? text : text.first(end);
        text = end < 0 ? QByteArrayView() : text.sliced(end + 1);
        const std::optional<QByteArrayView> command = Kestrune::commandText(line);
        if (!command)
            continue;
        ++commands;
        if (DerazCommandLine::splitsAtEveryBlank(*command)) {
            RespWriter::appendBlankSeparatedCommand(bytes, *command);
        } else {
            DerazCommandLine::splitInPlace(*command, arguments, scratch);
            RespWriter::appendCommand(bytes, arguments);
        }
        if (bytes.size() >= (1 << 20)) {
            out.write(bytes.data(), qint64(bytes.size()));
            bytes.clear();
        }
    }
    RespWriter::appendCommand(bytes, exec);
    out.write(bytes.data(), qint64(bytes.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "cannot write the import's bytes: %s\n", qPrintable(out.errorString()));
        std::exit(2);
    }
    return commands;
}

// The command-file import of the key browser: every line of the file, one transaction,
// into an emptied database, kRuns times. Each round then runs, each into the emptied
// database, plain_writer (bench/plain_writer.c: the same bytes in the same transaction,
// written by a plain C loop in a process of its own) and, when redis-cli is installed,
// redis-cli --pipe of the same file (no transaction), a peer's figure: ratio is ours over
// its time in the same round. Figures are the median, with _min and _max over the rounds.
// Memory is measured from the loaded state (the connection open, its key lists read).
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
    std::unique_ptr<ReferenceProcess> writer;
    qint64 commands = 0;
    {
        QTemporaryFile bytes;
        if (!bytes.open()) {
            std::fprintf(stderr, "cannot write the import's bytes: %s\n", qPrintable(bytes.errorString()));
            return 2;
        }
        commands = writeImportBytes(o.in, bytes);
        writer = std::make_unique<ReferenceProcess>(o, QStringLiteral("plain_writer"),
                                                    QStringList{QStringLiteral("--commands"),
                                                                bytes.fileName(), QStringLiteral("--count"),
                                                                QString::number(commands)});
    }
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    const qint64 loaded = residentBytes();
    qint64 peak = loaded;
    qint64 keys = 0;
    QList<double> times, ours, holds, pipes, ratios, cpuRatios, totalCpuRatios, writerCpuRatios;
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
            db->importFile(o.in, [&](const WriteOutcome &outcome) {
                error = outcome.error();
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
        // Ours: the process's user and system time less the pinging thread's (its own
        // clock, user and system together).
        print("round_import_s", seconds);
        print("round_import_cpu_ms", importCpuMs);
        print("round_import_user_ms", importCpu.user);
        print("round_import_system_ms", importCpu.system);
        print("round_ping_cpu_ms", hold.cpuMs());
        print("round_import_server_cpu_ms", importServerMs);

        // The plain writer: its own process's user and system time over its timed part.
        flushDatabase(o);
        const double writerServerBefore = serverCpuMs(o);
        const ReferenceRound written = writer->round();
        const double writerServerMs = serverCpuMs(o) - writerServerBefore;
        checkRecords("plain_writer", written.records, commands);
        if (databaseSize(o) != keys) {
            std::fprintf(stderr, "plain_writer made %lld keys, the import %lld\n",
                         static_cast<long long>(databaseSize(o)), static_cast<long long>(keys));
            return 2;
        }
        print("round_writer_s", written.wall);
        print("round_writer_cpu_ms", written.cpu * 1e3);
        print("round_writer_user_ms", written.user * 1e3);
        print("round_writer_system_ms", written.system * 1e3);
        print("round_writer_server_cpu_ms", writerServerMs);
        writerCpuRatios.append(written.cpu > 0 ? importCpuMs / (written.cpu * 1e3) : 0.0);
        if (redisCli.isEmpty())
            continue;

        // redis-cli --pipe: the child's user and system time, once waited for.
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
        print("round_pipe_s", *pipe);
        print("round_pipe_cpu_ms", pipeCpuMs);
        print("round_pipe_user_ms", pipeCpu.user);
        print("round_pipe_system_ms", pipeCpu.system);
        cpuRatios.append(pipeCpuMs > 0 ? importCpuMs / pipeCpuMs : 0.0);
        // The server's CPU time over each side (ours with the pinging connection's PINGs):
        // redis-cli --pipe sends the file's lines as they stand and the server splits
        // them, while our client splits them and sends the protocol's form, so the client
        // figures alone leave that work out on one side. The whole cost of each side is
        // client and server together.
        print("round_pipe_server_cpu_ms", pipeServerMs);
        if (importServerMs >= 0 && pipeServerMs >= 0)
            totalCpuRatios.append((importCpuMs + importServerMs) / (pipeCpuMs + pipeServerMs));
    }
    print("lines", lines);
    print("commands", commands);
    print("keys", keys);
    print("import_s", median(times));
    print("lines_per_s", lines / median(times));
    printSpread("keys_per_s", ours);
    printSpread("server_hold_ms", holds);
    printRatios("client_cpu_over_writer", writerCpuRatios);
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
