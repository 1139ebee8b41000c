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
#include <bastwick/platform/SerialQueue.h>
#include <bastwick/platform/Text.h>
#include <bastwick/platform/VectorUnit.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QSaveFile>

#include <atomic>
#include <charconv>
#include <condition_variable>
#include <mutex>
#include <thread>

const int exportPageMaxCount = 100;

namespace {

const QString kExportErrorDomain = QStringLiteral("com.fenwarp.Deraz.error");

// A server refusal because a key holds another type than the command expects: the key
// changed type between the reads of one page.
bool isTypeChange(const Bastwick::Error &error)
{
    return error.description.contains(QLatin1String("WRONGTYPE"));
}

void leaveOut(DerazExportLeftOut &leftOut, const QList<DerazOtherTypeKey> &keys)
{
    for (const DerazOtherTypeKey &key : keys)
        ++leftOut.byType[key.type];
}

Bastwick::Error cancelledError()
{
    return Bastwick::Error(kExportErrorDomain, 1, QStringLiteral("The export was cancelled."));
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

// The number of pages of a key list, and the keys of one: exportPageMaxCount keys, the last
// page taking the rest.
qint64 pageCount(const DerazKeyList &keys)
{
    return (keys.size() + exportPageMaxCount - 1) / exportPageMaxCount;
}

QByteArrayList keysOfPage(const DerazKeyList &keys, qint64 page)
{
    return keys.mid(page * exportPageMaxCount, exportPageMaxCount);
}

} // namespace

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
    QList<DerazOtherTypeKey> otherTypes;
    QList<DerazUnit> units = db.derazUnitsFromKeys(keys, &second, &otherTypes);
    if (second.description.isEmpty()) {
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
            changing = !e.description.isEmpty();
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

void DerazExportOperation::main()
{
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
    if (!file.commit()) {
        fail(fileError(file.errorString()));
        return;
    }
    if (!m_leftOut.isEmpty())
        XXXLog(Bastwick::format("export left keys out: %@", m_leftOut.text()));
    reportProgress(keys.size(), keys.size());
    finish(std::nullopt, database);
}

// Writes the pages of an export on a thread of its own, so that a write that takes long (a
// slow disk, a stalled file system) holds up neither the server's reads nor other work of
// the connection: the export's loop hands a page over and goes on reading and formatting
// the next. It holds one page being written and one waiting; the loop waits for it only
// when it hands a page over while one still waits, and memory stays bounded by those.
// After a failed write it writes nothing more, and the next hand-over tells the reason.
class DerazExportOperation::PageWriter
{
public:
    explicit PageWriter(QIODevice &out)
        : m_out(out)
        , m_thread([this] { run(); })
    {
    }
    // Writes what it holds and ends.
    ~PageWriter()
    {
        {
            std::lock_guard lock(m_mutex);
            m_ending = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    PageWriter(const PageWriter &) = delete;
    PageWriter &operator=(const PageWriter &) = delete;

    // The pages written to the end.
    qint64 written() const { return m_written.load(std::memory_order_acquire); }
    // A write failed: nothing more is written.
    bool failed() const { return m_failedSeen.load(std::memory_order_acquire); }

    // Hands text over to be written, giving back in it the room of a page written before
    // (emptied). While a page still waits, runs beforeWait, waits until the writer took
    // that page, then runs afterWait. False, with the reason, once a write failed.
    bool hand(QByteArray &text, const std::function<void()> &beforeWait,
              const std::function<void()> &afterWait, QString *reason)
    {
        std::unique_lock lock(m_mutex);
        if (m_hasWaiting && !m_failed) {
            lock.unlock();
            beforeWait();
            lock.lock();
            m_loopWaits = true;
            m_changed.wait(lock, [&] { return !m_hasWaiting || m_failed; });
            m_loopWaits = false;
            lock.unlock();
            afterWait();
            lock.lock();
        }
        if (m_failed) {
            *reason = m_reason;
            return false;
        }
        std::swap(m_waiting, text);
        text.resize(0);
        m_hasWaiting = true;
        const bool wake = m_writerWaits;
        lock.unlock();
        if (wake)
            m_changed.notify_all();
        return true;
    }

    // Waits until every page handed over was written: false, with the reason, when a write
    // failed.
    bool finish(QString *reason)
    {
        std::unique_lock lock(m_mutex);
        m_loopWaits = true;
        m_changed.wait(lock, [&] { return (!m_hasWaiting && !m_writing) || m_failed; });
        m_loopWaits = false;
        if (m_failed)
            *reason = m_reason;
        return !m_failed;
    }

private:
    void run()
    {
        QByteArray writing;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_writerWaits = true;
            m_changed.wait(lock, [&] { return m_hasWaiting || m_ending; });
            m_writerWaits = false;
            if (!m_hasWaiting || m_failed)
                return;
            std::swap(writing, m_waiting);
            m_hasWaiting = false;
            m_writing = true;
            if (m_loopWaits)
                m_changed.notify_all();
            lock.unlock();
            // The page's write starts with the wide vector registers clear, whatever the
            // work before it left in them.
            Bastwick::clearUpperVectorHalves();
            QString reason;
            const bool wrote = Bastwick::writeAllBytes(m_out, writing, &reason);
            lock.lock();
            m_writing = false;
            if (wrote) {
                m_written.fetch_add(1, std::memory_order_release);
            } else {
                m_failed = true;
                m_reason = reason;
                m_failedSeen.store(true, std::memory_order_release);
            }
            if (m_loopWaits)
                m_changed.notify_all();
            if (m_failed)
                return;
        }
    }

    QIODevice &m_out;
    std::mutex m_mutex;
    // Wakes the writer for a page or the end, and the loop for room or a failure.
    std::condition_variable m_changed;
    QByteArray m_waiting;
    bool m_hasWaiting = false;
    bool m_writing = false;
    bool m_writerWaits = false;
    bool m_loopWaits = false;
    bool m_ending = false;
    bool m_failed = false;
    QString m_reason;
    std::atomic<qint64> m_written{0};
    std::atomic<bool> m_failedSeen{false};
    std::thread m_thread;
};

// Writes the text of every key, a page at a time, in one loop on the export's thread: the
// batch of page n + 1 goes out before page n is formatted and handed to the writer (the
// export's read of its replies comes with the next turn). The loop holds the connection's
// queue as a lease, so the client serves it alone; between two pages, and while it waits
// for a stalled write, it reads the replies of the page in flight and lets other work of
// the connection run. The error that stopped it, if any (a cancellation, a failed read, a
// failed write).
std::optional<Bastwick::Error> DerazExportOperation::writePages(QIODevice &out,
                                                                const std::shared_ptr<DerazDatabase> &db,
                                                                const DerazKeyList &keys)
{
    const std::shared_ptr<DerazConnection> connection = db->derazConnection();
    if (!connection || !connection->queue())
        return Kestrune::connectFailedError();
    PageWriter writer(out);
    QString reason;
    if (std::optional<Bastwick::Error> error = readAndHandPages(writer, connection, db, keys))
        return error;
    if (!writer.finish(&reason))
        return fileError(reason);
    // Cancelled while the last pages were written: the file is not kept.
    if (isCancelled())
        return cancelledError();
    return std::nullopt;
}

std::optional<Bastwick::Error>
DerazExportOperation::readAndHandPages(PageWriter &writer, const std::shared_ptr<DerazConnection> &connection,
                                       const std::shared_ptr<DerazDatabase> &db, const DerazKeyList &keys)
{
    const qint64 count = keys.size();
    const qint64 pages = pageCount(keys);
    Bastwick::SerialQueue::Lease lease(*connection->queue());
    DerazPagesInTurn reader(connection, db->number(), pages,
                            [&keys](qint64 page) { return keysOfPage(keys, page); });
    // However the loop ends, the page in flight is let go, its replies read, while the
    // lease is held.
    struct Ending
    {
        Bastwick::SerialQueue::Lease &lease;
        DerazPagesInTurn &reader;
        ~Ending()
        {
            lease.take();
            lease.run([this] { reader.settle(); });
        }
    } ending{lease, reader};
    // Lets go of the connection for other work: the replies of the page in flight are read
    // first, so the client has nothing pending.
    const auto letGo = [&] {
        lease.run([&] { reader.receiveInFlight(); });
        lease.release();
    };
    QByteArray text;
    QElapsedTimer sinceReport;
    sinceReport.start();
    for (qint64 page = 0; page < pages; ++page) {
        if (isCancelled())
            return cancelledError();
        DerazPagesInTurn::Page read;
        lease.run([&] {
            // The batch of the page after goes out now unless it would be more than two
            // pages ahead of the one being written, other work waits for the connection, or
            // a write failed (the export has ended).
            read = reader.read(page, [&] {
                return page + 1 <= writer.written() + 2 && !lease.othersWaiting() && !writer.failed();
            });
        });
        // Whatever of the read's work left the wide vector registers in use (a hash look-up,
        // say) must not slow down the formatting.
        Bastwick::clearUpperVectorHalves();
        if (!read.error) {
            leaveOut(m_leftOut, read.otherTypes);
            appendRecordsText(text, read.units, m_exportType);
        } else {
            // Read again through the database's own reads, which take the connection in turn.
            letGo();
            Bastwick::Error error;
            const std::optional<QList<DerazUnit>> units =
                readPageAgain(*db, keysOfPage(keys, page), *read.error, &error);
            lease.take();
            if (!units)
                return error;
            appendRecordsText(text, *units, m_exportType);
        }
        QString reason;
        if (!writer.hand(
                text, letGo, [&] { lease.take(); }, &reason))
            return fileError(reason);
        // Other work of the connection goes between two pages.
        if (lease.othersWaiting()) {
            lease.run([&] { reader.receiveInFlight(); });
            lease.yield();
        }
        if (sinceReport.elapsed() >= 100) {
            reportProgress(qMin(count, writer.written() * exportPageMaxCount), count);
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
