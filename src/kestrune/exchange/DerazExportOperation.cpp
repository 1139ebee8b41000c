#include <kestrune/exchange/DerazExportOperation.h>

#include <kestrune/data/deraz/DerazConnection.h>
#include <kestrune/data/deraz/DerazDatabase.h>
#include <kestrune/data/deraz/DerazPagesInTurn.h>
#include <kestrune/data/deraz/DerazTextsAndLimits.h>
#include <kestrune/data/model/DBExport.h>
#include <kestrune/data/records/ByteWriter.h>
#include <kestrune/data/records/DerazCommandLine.h>
#include <kestrune/data/records/DerazUnit.h>

#include <bastwick/FileManagerAdditions.h>
#include <bastwick/platform/DispatchQueue.h>
#include <bastwick/platform/Log.h>
#include <bastwick/platform/Text.h>
#include <bastwick/platform/VectorUnit.h>
#include <bastwick/platform/Watchdog.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QSaveFile>
#include <QtCore/QScopeGuard>

#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

const int exportPageMaxCount = 100;

namespace {

const QString kExportErrorDomain = QStringLiteral("com.fenwarp.Deraz.error");

Bastwick::Error cancelledError()
{
    return Bastwick::Error(kExportErrorDomain, 1, QStringLiteral("The export was cancelled."));
}

// A server refusal because a key holds another type than the command expects: the key
// changed type between the reads of one page.
bool isTypeChange(const Bastwick::Error &error)
{
    return error.description.contains(QLatin1String("WRONGTYPE"));
}

void leaveOut(DerazExportLeftOut &leftOut, const QList<DerazDatabase::OtherTypeKey> &keys)
{
    for (const DerazDatabase::OtherTypeKey &key : keys)
        ++leftOut.byType[key.type];
}

// "1 key" or "2,017 keys".
QString keyCount(qint64 count)
{
    return count == 1 ? DerazExportOperation::tr("1 key")
                      : DerazExportOperation::tr("%1 keys").arg(QLocale().toString(count));
}

// The lines one record gives in the file of an export type (appendRecordText).
void appendRecord(ByteWriter &out, const DerazUnit &unit, int exportType)
{
    switch (exportType) {
    case DBExportTypeJSON:
        unit.appendJsonLine(out);
        break;
    case DBExportTypeDerazCommand: {
        const qsizetype before = out.size();
        unit.appendCmd(out);
        // A key that expires gets its remaining time to live after the lines that rebuild
        // it, so an import keeps it expiring. The read gives whole seconds and can give 0
        // for a key about to go; EXPIRE 0 would delete the key at once, so 1 is the least.
        if (out.size() > before && unit.ttl() >= 0) {
            char seconds[24];
            const auto end =
                std::to_chars(seconds, seconds + sizeof seconds, qMax<qint64>(1, unit.ttl())).ptr;
            DerazCommandLine::appendLine(out, {"EXPIRE", unit.key(), QByteArrayView(seconds, end - seconds)});
        }
        break;
    }
    default:
        break;
    }
}

// A type's name as the server gave it, for a message: at most 64 characters.
QString typeNameText(const QByteArray &name)
{
    if (name.isEmpty())
        return DerazExportOperation::tr("an unknown type");
    QString text = QString::fromUtf8(name);
    if (text.size() > 64)
        text = text.left(63) + QChar(0x2026);
    return DerazExportOperation::tr("type %1").arg(text);
}

// The pages of an export, read on the export's own thread, which formats and writes them in
// one loop. The export holds the connection's queue as a lease from its first page to its
// last, so nothing else uses the client while the batch of the next page is in flight: that
// batch goes out before this page is formatted and written (DerazPagesInTurn), the server
// reads it meanwhile, and a page costs one round trip. Other work of the connection goes
// between two pages: the loop reads the replies in flight first, lets that work run, then
// goes on, so the client has nothing pending when another uses it and calls nobody back.
//
// A write that takes long (a slow disk, a stalled file system) hands the reads over: a
// watchdog armed around each write wakes once the write has taken kStallMs, and on its
// thread the pages go on being read and formatted, no more than two ahead of the one being
// written (so memory stays bounded by a few pages whatever the size of the database),
// other work of the connection going between them; then it lets go of the connection until
// the write ends. Writes that keep up wake no other thread. After a failed read no more
// start until the export has taken the failure, and none once the export has ended.
class ExportPages
{
public:
    ExportPages(std::shared_ptr<DerazDatabase> db, const DerazKeyList &keys, int exportType)
        : m_state(std::make_shared<State>(std::move(db), keys, exportType))
        , m_hold(m_state->connection)
    {
        if (!m_state->queue)
            return;
        m_state->lease.emplace(*m_state->queue);
        m_watchdog.emplace([state = m_state] { readWhileStalled(*state); });
    }
    // The export ended: no read starts any more, and the page in flight is let go on the
    // connection's queue, its replies read there, before any other work.
    ~ExportPages()
    {
        State &state = *m_state;
        state.ended = true;
        m_hold.unlock();
        // Waits for a reader of a stalled write that is still at work.
        m_watchdog.reset();
        if (!state.lease || !state.lease->held())
            return;
        if (state.reader.inFlight())
            state.lease->handOver([state = m_state] { state->reader.settle(); });
        else
            state.lease->release();
    }
    ExportPages(const ExportPages &) = delete;
    ExportPages &operator=(const ExportPages &) = delete;

    // The number of pages of a key list, and the keys of one: exportPageMaxCount keys, the
    // last page taking the rest.
    static qint64 pageCount(const DerazKeyList &keys)
    {
        return (keys.size() + exportPageMaxCount - 1) / exportPageMaxCount;
    }
    static QByteArrayList keysOfPage(const DerazKeyList &keys, qint64 page)
    {
        return keys.mid(page * exportPageMaxCount, exportPageMaxCount);
    }

    // The next page, read now unless it was read while a write stalled: its text put in text
    // (a page read here is formatted into text's own room, kept from the page before) and
    // the keys it passed over for their type; false and the error when the read failed.
    bool take(QByteArray &text, QList<DerazDatabase::OtherTypeKey> *otherTypes, Bastwick::Error *error)
    {
        State &state = *m_state;
        letWaitingWorkGo(state);
        Page page;
        if (!state.ready.empty()) {
            page = std::move(state.ready.front());
            state.ready.pop_front();
            state.written = page.number;
        } else {
            page.number = nextPage(state);
            page.text = std::move(text);
            page.text.resize(0);
            state.written = page.number;
            readAndFormat(state, page);
        }
        text = std::move(page.text);
        if (page.error) {
            *error = *page.error;
            return false;
        }
        *otherTypes = std::move(page.otherTypes);
        return true;
    }

    // Writes a page's text to out, the connection handed to the watchdog's reader while the
    // write takes long; false and the system's reason when it failed.
    bool write(QIODevice &out, const QByteArray &text, QString *reason)
    {
        State &state = *m_state;
        // Whatever formatting the page left in the wide vector registers would slow down
        // the write, and every step after it on this thread.
        Bastwick::clearUpperVectorHalves();
        state.writing = true;
        m_hold.unlock();
        if (m_watchdog)
            m_watchdog->arm(std::chrono::milliseconds(kStallMs));
        const bool wrote = Bastwick::writeAllBytes(out, text, reason);
        if (m_watchdog)
            m_watchdog->disarm();
        // A failed write ends the export: a reader of the stall starts no more reads.
        if (!wrote)
            state.ended = true;
        state.writing = false;
        m_hold.lock();
        if (state.lease)
            state.lease->take();
        return wrote;
    }

    // Lets go of the connection for reads of the export's own (a page read again key by key,
    // through sync calls on the connection's queue, which would wait for the export's own
    // lease), and holds it again after: held, it lets the reader of a stalled write read
    // ahead while that page is written, as for any other page.
    void letGo()
    {
        State &state = *m_state;
        if (!state.lease)
            return;
        state.lease->run([&] { state.reader.settle(); });
        state.lease->release();
    }
    void holdAgain()
    {
        if (m_state->lease)
            m_state->lease->take();
    }

private:
    static constexpr int kStallMs = 10;

    struct Page
    {
        qint64 number = 0;
        QByteArray text;
        QList<DerazDatabase::OtherTypeKey> otherTypes;
        std::optional<Bastwick::Error> error;
    };
    // Shared with the watchdog's reader and with the last block handed to the connection's
    // queue, which may end after the export.
    struct State
    {
        State(std::shared_ptr<DerazDatabase> db, const DerazKeyList &keys, int exportType)
            : queue(db->derazConnection() ? db->derazConnection()->queue() : nullptr)
            , pages(pageCount(keys))
            , exportType(exportType)
            , reader(db->derazConnection(), db->number(), pages,
                     [keys](qint64 page) { return keysOfPage(keys, page); })
        {
        }
        const Bastwick::SerialQueuePtr queue;
        const qint64 pages;
        const int exportType;
        // Whoever reads holds connection: the export's loop, but while it writes, when the
        // watchdog's reader may. The rest is used only while holding it.
        std::mutex connection;
        std::optional<Bastwick::SerialQueue::Lease> lease;
        DerazPagesInTurn reader;
        // The page the export took last (-1: none yet), and the pages after it read while a
        // write stalled, in their order.
        qint64 written = -1;
        std::deque<Page> ready;
        // The export ended, or its write failed: no read starts any more.
        std::atomic<bool> ended{false};
        // The export's loop is writing a page.
        std::atomic<bool> writing{false};
    };

    // The next page to read: the one after those taken and those read ahead.
    static qint64 nextPage(const State &state) { return state.written + 1 + qint64(state.ready.size()); }

    // Whether page may be read: no more than two pages ahead of the one being written,
    // none after a failure the export has not taken, none once it has ended.
    static bool mayRead(const State &state, qint64 page)
    {
        return !state.ended && page < state.pages && page <= state.written + 2 &&
               (state.ready.empty() || !state.ready.back().error);
    }

    // Work waiting for the connection goes first, the replies in flight read before it.
    static void letWaitingWorkGo(State &state)
    {
        if (!state.lease || !state.lease->othersWaiting())
            return;
        state.lease->run([&] { state.reader.receiveInFlight(); });
        state.lease->yield();
    }

    // Reads page.number, then formats it. The batch of the page after goes out before the
    // read returns when that page may be read too and no other work waits.
    static void readAndFormat(State &state, Page &page)
    {
        if (!state.lease) {
            page.error = Kestrune::connectFailedError();
            return;
        }
        DerazPagesInTurn::Page read;
        state.lease->run([&] {
            read = state.reader.read(page.number, [&] {
                return mayRead(state, page.number + 1) && !state.lease->othersWaiting();
            });
        });
        page.otherTypes = std::move(read.otherTypes);
        page.error = std::move(read.error);
        if (!page.error)
            DerazExportOperation::appendRecordsText(page.text, read.units, state.exportType);
    }

    // On the watchdog's thread, once a write has taken kStallMs: reads and formats the pages
    // that may be read while the write lasts, letting other work of the connection go
    // first between two pages, then lets go of the connection until the write ends.
    static void readWhileStalled(State &state)
    {
        if (!state.writing)
            return;
        std::lock_guard<std::mutex> hold(state.connection);
        // A write that stalls again after this reader let go of the connection finds
        // nothing more to read until the write ends.
        while (state.writing && state.lease->held() && mayRead(state, nextPage(state))) {
            letWaitingWorkGo(state);
            if (!state.writing || !mayRead(state, nextPage(state)))
                break;
            Page page;
            page.number = nextPage(state);
            readAndFormat(state, page);
            state.ready.push_back(std::move(page));
        }
        if (!state.writing || state.ended || !state.lease->held())
            return;
        state.lease->run([&] { state.reader.receiveInFlight(); });
        state.lease->release();
    }

    std::shared_ptr<State> m_state;
    std::unique_lock<std::mutex> m_hold;
    std::optional<Bastwick::Watchdog> m_watchdog;
};

} // namespace

// What a quit needs of the export's own thread: whether it is at work on the export, and a
// wait for it to be done. The thread enters before it starts (not once the export was
// cancelled) and leaves once it is done with the file, which it removes itself when the file
// was not put in place; the quitting thread only waits, for a while at most, and never
// touches the file: on a device that stopped answering, even removing it would wait for the
// write the export is held up in.
class DerazExportOperation::QuitWatch
{
public:
    // Whether the export may start: false once it was cancelled. Checked under the same lock
    // as the wait, so a quit that cancelled the export either finds it at work and waits for
    // it, or keeps it from starting.
    bool enter(const Bastwick::Operation &operation)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_atWork = !operation.isCancelled();
        return m_atWork;
    }
    void leave()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_atWork = false;
        }
        m_left.notify_all();
    }
    bool waitUntilLeft(std::chrono::steady_clock::time_point deadline)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_left.wait_until(lock, deadline, [this] { return !m_atWork; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_left;
    bool m_atWork = false;
};

QString DerazExportLeftOut::text() const
{
    QStringList parts;
    if (!byType.isEmpty()) {
        // The most common type first.
        QList<std::pair<QByteArray, qint64>> types;
        for (auto it = byType.cbegin(); it != byType.cend(); ++it)
            types.append({it.key(), it.value()});
        std::stable_sort(types.begin(), types.end(),
                         [](const auto &a, const auto &b) { return a.second > b.second; });
        QStringList kinds;
        for (const auto &[type, count] : types)
            kinds.append(DerazExportOperation::tr("%1 of %2").arg(keyCount(count), typeNameText(type)));
        const QString last = kinds.takeLast();
        const QString all =
            kinds.isEmpty()
                ? last
                : DerazExportOperation::tr("%1 and %2").arg(kinds.join(QLatin1String(", ")), last);
        parts.append(DerazExportOperation::tr("%1 cannot be exported").arg(all));
    }
    if (typeChanging > 0)
        parts.append(
            typeChanging == 1
                ? DerazExportOperation::tr("1 key kept changing its type while it was read and was left out")
                : DerazExportOperation::tr(
                      "%1 kept changing their type while they were read and were left out")
                      .arg(keyCount(typeChanging)));
    return parts.join(QLatin1String("; "));
}

DerazExportOperationDelegate::~DerazExportOperationDelegate() = default;

void DerazExportOperationDelegate::operationDidFinishWithError(DerazExportOperation *,
                                                               const std::optional<Bastwick::Error> &,
                                                               const std::shared_ptr<DBDatabase> &)
{
}

void DerazExportOperationDelegate::operationProgress(DerazExportOperation *, qint64, qint64) {}

void DerazExportOperationDelegate::operation(DerazExportOperation *, const std::shared_ptr<DBDatabase> &,
                                             const QStringList &)
{
}

void DerazExportOperationDelegate::operationDidFinishWithWithError(DerazExportOperation *,
                                                                   const std::optional<Bastwick::Error> &,
                                                                   const std::shared_ptr<DBDatabase> &,
                                                                   const QStringList &)
{
}

DerazExportOperation::DerazExportOperation(std::shared_ptr<DBExport> exportor, const QString &filePath)
    : m_exportor(std::move(exportor))
    , m_filePath(filePath)
    , m_quitWatch(std::make_unique<QuitWatch>())
{
}

DerazExportOperation::DerazExportOperation(std::shared_ptr<DBExport> exportor, const QByteArrayList &keys,
                                           const QString &filePath)
    : DerazExportOperation(std::move(exportor), filePath)
{
    m_keys = keys;
}

DerazExportOperation::DerazExportOperation(std::shared_ptr<DBExport> exportor, const QString &query,
                                           const QString &filePath)
    : DerazExportOperation(std::move(exportor), filePath)
{
    m_query = query;
}

DerazExportOperation::~DerazExportOperation() = default;

QByteArray DerazExportOperation::recordText(const DerazUnit &unit, int exportType)
{
    QByteArray text;
    appendRecordText(text, unit, exportType);
    return text;
}

void DerazExportOperation::appendRecordText(QByteArray &out, const DerazUnit &unit, int exportType)
{
    ByteWriter writer(out);
    appendRecord(writer, unit, exportType);
}

void DerazExportOperation::appendRecordsText(QByteArray &out, const QList<DerazUnit> &units, int exportType)
{
    // One writer for them all: the text grows in a few steps, not twice a record.
    ByteWriter writer(out);
    for (const DerazUnit &unit : units)
        appendRecord(writer, unit, exportType);
}

std::optional<QList<DerazUnit>> DerazExportOperation::readPageAgain(DerazDatabase &db,
                                                                    const QByteArrayList &keys,
                                                                    const Bastwick::Error &first,
                                                                    Bastwick::Error *error)
{
    if (!isTypeChange(first)) {
        Bastwick::setError(error, first);
        return std::nullopt;
    }
    XXXLog(Bastwick::format("page of %ld keys read again: %@", qint64(keys.size()), first.description));
    Bastwick::Error second;
    QList<DerazDatabase::OtherTypeKey> otherTypes;
    QList<DerazUnit> units = db.derazUnitsFromKeys(keys, &second, &otherTypes);
    if (second.domain.isEmpty()) {
        leaveOut(m_leftOut, otherTypes);
        return units;
    }
    if (!isTypeChange(second)) {
        Bastwick::setError(error, second);
        return std::nullopt;
    }
    // Key by key, so one key that keeps changing does not hold the others back.
    units.clear();
    for (const QByteArray &key : keys) {
        std::optional<DerazUnit> unit;
        std::optional<QByteArray> otherType;
        bool changing = true;
        for (int attempt = 0; attempt < 2 && changing; ++attempt) {
            Bastwick::Error e;
            unit = db.derazUnitFromKey(key, &e, &otherType);
            changing = !e.domain.isEmpty();
            if (changing && !isTypeChange(e)) {
                Bastwick::setError(error, e);
                return std::nullopt;
            }
        }
        if (changing) {
            ++m_leftOut.typeChanging;
            XXXLog(Bastwick::format("key left out, its type kept changing: %@", Bastwick::logText(key)));
        } else if (unit) {
            units.append(*unit);
        } else if (otherType) {
            ++m_leftOut.byType[*otherType];
        }
    }
    return units;
}

bool DerazExportOperation::waitUntilDone(std::chrono::steady_clock::time_point deadline)
{
    return m_quitWatch->waitUntilLeft(deadline);
}

void DerazExportOperation::main()
{
    if (!m_quitWatch->enter(*this))
        return;
    // Declared first, so it runs last: after the save file, gone with the scope, has removed
    // what it wrote when it was not put in place.
    const auto done = qScopeGuard([this] { m_quitWatch->leave(); });
    const std::shared_ptr<DBDatabase> database = m_exportor ? m_exportor->database() : nullptr;
    const auto db = std::dynamic_pointer_cast<DerazDatabase>(database);
    const DerazKeyList keys = db ? db->keys() : DerazKeyList();
    if (keys.size() <= 0) {
        XXXLog(QStringLiteral("count nil error!"));
        return;
    }

    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath()))
        XXXLog(Bastwick::format("createPathIfNeded %@ failed", info.absolutePath()));
    QSaveFile file(m_filePath);
    // Every way an export can fail ends here: no file is left behind and the delegate
    // gets the error.
    const auto fail = [&](const Bastwick::Error &error) {
        file.cancelWriting();
        XXXLog(Bastwick::format("export failed! error %@ ", error.toString()));
        finish(error, database);
    };
    // Unbuffered, so that each write reaches the file system at once and a full disk
    // shows in the write that meets it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        fail(fileError(file.errorString()));
        return;
    }
    std::unique_ptr<QIODevice> wrapped = m_outputWrapper ? m_outputWrapper(file) : nullptr;
    if (auto error = writePages(wrapped ? *wrapped : static_cast<QIODevice &>(file), db, keys)) {
        fail(*error);
        return;
    }
    // Cancelled, or given up at quit, after the last page: the file is not put in place.
    if (isCancelled()) {
        fail(cancelledError());
        return;
    }
    if (!file.commit()) {
        fail(fileError(file.errorString()));
        return;
    }
    if (!m_leftOut.isEmpty())
        XXXLog(Bastwick::format("export left keys out: %@", m_leftOut.text()));
    reportProgress(keys.size(), keys.size());
    finish(std::nullopt, database);
}

// Writes the text of every key, a page at a time, each page read as the one before is
// written (ExportPages); the error that stopped it, if any (a cancellation, a failed read, a
// failed write).
std::optional<Bastwick::Error> DerazExportOperation::writePages(QIODevice &out,
                                                                const std::shared_ptr<DerazDatabase> &db,
                                                                const DerazKeyList &keys)
{
    const qint64 count = keys.size();
    const qint64 pages = ExportPages::pageCount(keys);
    ExportPages loop(db, keys, m_exportType);
    QByteArray chunk;
    QElapsedTimer sinceReport;
    sinceReport.start();
    for (qint64 page = 0; page < pages; ++page) {
        // The export runs as one block: whatever of a page's work left the wide vector
        // registers in use (a hash look-up, say) must not slow down the next.
        Bastwick::clearUpperVectorHalves();
        if (isCancelled())
            return cancelledError();
        Bastwick::Error error;
        QList<DerazDatabase::OtherTypeKey> otherTypes;
        if (loop.take(chunk, &otherTypes, &error)) {
            leaveOut(m_leftOut, otherTypes);
        } else {
            loop.letGo();
            const std::optional<QList<DerazUnit>> units =
                readPageAgain(*db, ExportPages::keysOfPage(keys, page), error, &error);
            if (!units)
                return error;
            loop.holdAgain();
            chunk.resize(0);
            appendRecordsText(chunk, *units, m_exportType);
        }
        QString reason;
        if (!loop.write(out, chunk, &reason))
            return fileError(reason);
        const qint64 done = qMin(count, (page + 1) * exportPageMaxCount);
        if (sinceReport.elapsed() >= 100) {
            reportProgress(done, count);
            sinceReport.restart();
        }
    }
    return std::nullopt;
}

// A failure of the export file, naming it and the system's reason.
Bastwick::Error DerazExportOperation::fileError(const QString &reason) const
{
    const Bastwick::Error error(kExportErrorDomain, 1,
                                QStringLiteral("Could not write \u201c%1\u201d: %2")
                                    .arg(QDir::toNativeSeparators(m_filePath), reason));
    XXXLog(Bastwick::format("exportTextFileAtPath error=%@", error.toString()));
    return error;
}

void DerazExportOperation::reportProgress(qint64 written, qint64 total)
{
    QPointer<QObject> delegate = m_delegate;
    // The operation stays alive for the posted block when the queue owns it.
    auto self = weak_from_this().lock();
    DerazExportOperation *operation = this;
    Bastwick::mainQueue()->async([self, operation, delegate, written, total] {
        if (auto *d = dynamic_cast<DerazExportOperationDelegate *>(delegate.data()))
            d->operationProgress(operation, written, total);
    });
}

void DerazExportOperation::finish(const std::optional<Bastwick::Error> &error,
                                  const std::shared_ptr<DBDatabase> &database)
{
    QPointer<QObject> delegate = m_delegate;
    // The posted block keeps the operation (when shared) and the database for the delegate.
    auto self = weak_from_this().lock();
    DerazExportOperation *operation = this;
    Bastwick::mainQueue()->async([self, operation, delegate, error, database] {
        if (auto *d = dynamic_cast<DerazExportOperationDelegate *>(delegate.data()))
            d->operationDidFinishWithError(operation, error, database);
    });
}
