#include "kestrune/data/deraz/CommandFileImport.h"

#include "kestrune/data/deraz/DerazTransactions.h"
#include "kestrune/data/deraz/RespWriter.h"

#include <bastwick/ByteText.h>
#include <bastwick/platform/Log.h>

#include <QtCore/QBuffer>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStringConverter>

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Kestrune {

namespace {

// The commands that change or end the session, by size: a name is compared only with the
// words of its own size, in place and ignoring case, and most names (SET, HSET, RPUSH,
// ...) are passed over at their size or their first and last letters.
constexpr qsizetype kLongestSessionCommand = 12;
constexpr std::string_view kSessionCommandsBySize[kLongestSessionCommand + 1][5] = {
    {},
    {},
    {},
    {},
    {"EXEC", "QUIT", "AUTH", "SYNC"},
    {"MULTI", "WATCH", "RESET", "HELLO", "PSYNC"},
    {"SELECT", "CLIENT"},
    {"DISCARD", "UNWATCH", "MONITOR"},
    {},
    {"SUBSCRIBE"},
    {"PSUBSCRIBE", "SSUBSCRIBE"},
    {"UNSUBSCRIBE"},
    {"PUNSUBSCRIBE", "SUNSUBSCRIBE"},
};

constexpr char upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// Whether word is name (upper case) in any letter case.
bool isWord(QByteArrayView word, std::string_view name)
{
    if (size_t(word.size()) != name.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        if (upper(word[qsizetype(i)]) != name[i])
            return false;
    }
    return true;
}

// Per size, the first, second and last letters of the session commands' names (bit
// c - '@').
struct SessionCommandEnds
{
    quint32 first = 0;
    quint32 second = 0;
    quint32 last = 0;
};
std::array<SessionCommandEnds, kLongestSessionCommand + 1> sessionCommandEnds()
{
    std::array<SessionCommandEnds, kLongestSessionCommand + 1> table{};
    for (size_t size = 0; size <= size_t(kLongestSessionCommand); ++size)
        for (size_t i = 0; i < std::size(kSessionCommandsBySize[size]); ++i) {
            const std::string_view word = kSessionCommandsBySize[size][i];
            if (!word.empty()) {
                table[size].first |= 1u << (word.front() - '@');
                table[size].second |= 1u << (word[1] - '@');
                table[size].last |= 1u << (word.back() - '@');
            }
        }
    return table;
}
const std::array<SessionCommandEnds, kLongestSessionCommand + 1> kSessionCommandEnds = sessionCommandEnds();

// Whether a command of that name may change or end the session: false for nearly every
// other name (RPUSH, SADD, HSET, ...), by its size and its first, second and last letters,
// without a loop (CLIENT is one whatever words follow it).
inline bool mayBeSessionCommand(QByteArrayView name)
{
    const auto bit = [](char c) { return c >= '@' && c <= '_' ? 1u << (c - '@') : 0u; };
    if (name.size() < 2 || name.size() > kLongestSessionCommand)
        return false;
    const SessionCommandEnds &ends = kSessionCommandEnds[size_t(name.size())];
    return (ends.first & bit(upper(name.front()))) && (ends.second & bit(upper(name[1]))) &&
           (ends.last & bit(upper(name.back())));
}

// The first word of a line, up to its first blank.
inline QByteArrayView firstWord(QByteArrayView line)
{
    const void *const blank = std::memchr(line.data(), ' ', size_t(line.size()));
    return blank ? line.first(static_cast<const char *>(blank) - line.data()) : line;
}

// Whether a line (trimmed, not empty) is words between blanks whose first, the command's
// name, cannot change the session: nearly every line of a command file, which is then
// counted and written without being split.
inline bool isPlainCommandLine(QByteArrayView line)
{
    return DerazCommandLine::splitsAtEveryBlank(line) && !mayBeSessionCommand(firstWord(line));
}

} // namespace

// The text of one line of a batch or an import file, trimmed, or nothing for a line that
// is blank or a single character once trimmed.
std::optional<QByteArrayView> commandText(QByteArrayView line)
{
    // Most lines have nothing to trim: seen at their two ends, without a call.
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    const QByteArrayView trimmed =
        !line.isEmpty() && !blank(line.front()) && !blank(line.back()) ? line : line.trimmed();
    if (trimmed.size() <= 1)
        return std::nullopt;
    return trimmed;
}

// A command that changes or ends the connection's session: its selected database, its
// protocol, login, reply mode or subscriptions, its transaction, or the connection
// itself. The console and the batches share one connection whose session must stay as
// the client keeps track of it (and a batch runs inside a transaction of its own), so
// neither sends one. Answers the command's name as the user would write it ("CLIENT
// REPLY"), or nothing. Runs for every line of an import file: compared in place.
std::optional<QByteArray> sessionCommand(QByteArrayView name, QByteArrayView second)
{
    if (!mayBeSessionCommand(name))
        return std::nullopt;
    const char first = upper(name.front());
    const char last = upper(name.back());
    for (const std::string_view word : kSessionCommandsBySize[name.size()]) {
        if (word.empty())
            break;
        if (word.front() != first || word.back() != last || !isWord(name, word))
            continue;
        if (word != "CLIENT")
            return QByteArray(word.data(), qsizetype(word.size()));
        for (const std::string_view sub : {std::string_view("REPLY"), std::string_view("KILL")})
            if (isWord(second, sub))
                return "CLIENT " + QByteArray(sub.data(), qsizetype(sub.size()));
        return std::nullopt;
    }
    return std::nullopt;
}

bool logsBatchCommands()
{
    return Bastwick::logCategory(KESTRUNE_LOG_CATEGORY).isEnabled(QtDebugMsg);
}

void logBatchCommand(qsizetype index, const DerazArgv &argv)
{
    if (index >= kBatchLogAfter)
        XXXLog(QStringLiteral("cmd %1").arg(DerazCommandLine::logSummary(argv)));
}

std::function<void(const QString &)> &importBetweenPassesHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

} // namespace Kestrune

namespace {

using namespace Kestrune;

// Bytes of a line that is blank at an end (trimmed away): a blank or a control byte from
// tab to carriage return.
constexpr bool isTrimmed(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A line of a command file read whole from the reader's block, shorter than
// RespWriter::kShortLine, that needs no trimming: its text, its blanks (bit i set where
// byte i is one) and whether it holds a double quote.
struct ShortLine
{
    QByteArrayView text;
    quint64 blanks = 0;
    bool quoted = false;

    // The command's name: the line up to its first blank.
    QByteArrayView name() const { return blanks ? text.first(std::countr_zero(blanks)) : text; }
};

// Where the line ends, the blanks and the double quotes in the 64 bytes at s (bit i for
// byte i), all of which may be read.
struct LineBits
{
    quint64 ends = 0;
    quint64 blanks = 0;
    quint64 quotes = 0;
};
inline LineBits lineBits(const char *s)
{
    LineBits bits;
#if defined(__SSE2__)
    const __m128i end = _mm_set1_epi8('\n');
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i quote = _mm_set1_epi8('"');
    const auto at = [&](int i) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 16 * i));
        const auto mask = [&](__m128i c) {
            return quint64(quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, c)))) << (16 * i);
        };
        bits.ends |= mask(end);
        bits.blanks |= mask(blank);
        bits.quotes |= mask(quote);
    };
    // Most lines end in their first 32 bytes: the rest is looked at only for a longer one.
    at(0);
    at(1);
    if (bits.ends & 0xffffffffu)
        return bits;
    at(2);
    at(3);
#else
    for (int i = 0; i < 64; ++i) {
        bits.ends |= quint64(s[i] == '\n') << i;
        bits.blanks |= quint64(s[i] == ' ') << i;
        bits.quotes |= quint64(s[i] == '"') << i;
    }
#endif
    return bits;
}

// A digest of the bytes of a file as they are read: the same bytes give the same digest
// however the reads cut them, other bytes another digest but for a chance of one in 2^64.
// It folds pieces of a fixed size through Qt's hash of byte strings, keyed by a seed
// drawn for each digest, which costs a few milliseconds for a file of tens of megabytes
// (on processors with AES instructions) where a cryptographic digest would cost about
// as much again as the import's own work on the client. It tells a file changed by
// another program; it is not meant to resist one that knows the seed (the file is the
// user's own, and whoever can change it can change it before the import as well).
class ReadDigest
{
public:
    // The digest of no bytes.
    void reset()
    {
        m_value = m_seed;
        m_size = 0;
        m_piece.resize(0);
        m_piece.reserve(kPiece);
    }

    void add(QByteArrayView bytes)
    {
        m_size += bytes.size();
        if (!m_piece.isEmpty()) {
            const qsizetype take = qMin(kPiece - m_piece.size(), bytes.size());
            m_piece.append(bytes.first(take));
            bytes = bytes.sliced(take);
            if (m_piece.size() < kPiece)
                return;
            fold(m_piece);
            m_piece.resize(0);
        }
        for (; bytes.size() >= kPiece; bytes = bytes.sliced(kPiece))
            fold(bytes.first(kPiece));
        m_piece.append(bytes);
    }

    // The digest of the bytes added since the last reset.
    std::pair<size_t, qint64> value() const
    {
        return {qHashBits(m_piece.constData(), size_t(m_piece.size()), m_value), m_size};
    }

private:
    static constexpr qsizetype kPiece = 64 * 1024;

    void fold(QByteArrayView piece) { m_value = qHashBits(piece.data(), size_t(piece.size()), m_value); }

    const size_t m_seed = size_t(QRandomGenerator::system()->generate64());
    size_t m_value = m_seed;
    qint64 m_size = 0;
    QByteArray m_piece;
};

// Reads an import file one line at a time, from the start as often as asked, a block at
// a time, so that a file of millions of lines never has to sit in memory and no line is
// copied: a line is a view into the block, valid until the next one is asked for. A
// UTF-8 byte-order mark is passed over. Every byte read since the last rewind goes into a
// digest, so that two readings of the file can be told apart by their bytes.
class ImportLineReader
{
public:
    explicit ImportLineReader(QIODevice &device)
        : m_device(device)
    {
    }

    // Goes back to the first line; false with the reason when the file cannot be read.
    bool rewind(QString *error)
    {
        if (!m_device.seek(0)) {
            *error = m_device.errorString();
            return false;
        }
        m_begin = m_end = 0;
        m_atEnd = false;
        m_failure.reset();
        m_lines = 0;
        m_lineNumber = 0;
        m_digest.reset();
        if (!fill())
            return false;
        if (QByteArrayView(m_buffer.constData(), m_end).startsWith("\xEF\xBB\xBF"))
            m_begin = 3;
        return true;
    }

    // The trimmed text of the next line that holds a command, or nothing at the end of
    // the file or when reading failed.
    std::optional<QByteArrayView> nextText()
    {
        while (true) {
            const char *const data = m_buffer.constData();
            const void *const end = std::memchr(data + m_begin, '\n', size_t(m_end - m_begin));
            QByteArrayView line;
            if (end) {
                const qsizetype length = static_cast<const char *>(end) - (data + m_begin);
                line = QByteArrayView(data + m_begin, length);
                m_begin += length + 1;
            } else if (!m_atEnd) {
                if (!fill())
                    return std::nullopt;
                continue;
            } else if (m_begin < m_end) {
                line = QByteArrayView(data + m_begin, m_end - m_begin);
                m_begin = m_end;
            } else {
                return std::nullopt;
            }
            ++m_lineNumber;
            if (const std::optional<QByteArrayView> text = commandText(line)) {
                ++m_lines;
                return text;
            }
        }
    }

    // The next line, read as nextText() would read it, when it is a short line (nearly
    // every line of a command file): one whose end is in the block, shorter than
    // RespWriter::kShortLine, of two bytes or more with nothing to trim. Its ends, blanks
    // and double quotes are found together, sixteen bytes at a time. False, with nothing
    // read, for any other line, which nextText() then reads.
    bool nextShortLine(ShortLine &line)
    {
        if (m_begin >= m_end)
            return false;
        const char *const s = m_buffer.constData() + m_begin;
        LineBits bits = lineBits(s);
        // The bytes after the block's end are no part of the file.
        if (const qsizetype left = m_end - m_begin; left < RespWriter::kShortLine)
            bits.ends &= (quint64(1) << left) - 1;
        if (!bits.ends)
            return false;
        const int size = std::countr_zero(bits.ends);
        if (size < 2 || isTrimmed(s[0]) || isTrimmed(s[size - 1]))
            return false;
        const quint64 inside = (quint64(1) << size) - 1;
        line.text = QByteArrayView(s, size);
        line.blanks = bits.blanks & inside;
        line.quoted = (bits.quotes & inside) != 0;
        m_begin += size + 1;
        ++m_lineNumber;
        ++m_lines;
        return true;
    }

    // How many lines holding a command were read since the last rewind.
    qsizetype lines() const { return m_lines; }
    // The number in the file (from 1) of the line read last.
    qsizetype lineNumber() const { return m_lineNumber; }
    // The reason reading stopped early, or nothing.
    std::optional<QString> failure() const { return m_failure; }
    // The digest of the bytes read since the last rewind (the whole file once the last
    // line was asked for).
    std::pair<size_t, qint64> digest() const { return m_digest.value(); }

private:
    static constexpr qsizetype kBlock = 1 << 20;
    // Bytes after the block that may be read (never used): the 64 bytes nextShortLine
    // looks at from any byte of the block.
    static constexpr qsizetype kSlack = RespWriter::kShortLine;

    qsizetype capacity() const { return m_buffer.size() - kSlack; }

    // Keeps the unread part of the block and reads more behind it (the block grows only
    // for a line longer than itself). False, with failure(), when reading failed.
    bool fill()
    {
        if (m_begin > 0) {
            std::memmove(m_buffer.data(), m_buffer.constData() + m_begin, size_t(m_end - m_begin));
            m_end -= m_begin;
            m_begin = 0;
        }
        if (m_buffer.isEmpty() || m_end == capacity())
            m_buffer.resize(qMax(kBlock, 2 * capacity()) + kSlack, '\0');
        const qint64 read = m_device.read(m_buffer.data() + m_end, capacity() - m_end);
        if (read < 0) {
            m_failure = m_device.errorString();
            return false;
        }
        m_atEnd = read == 0;
        m_digest.add(QByteArrayView(m_buffer.constData() + m_end, read));
        m_end += read;
        return true;
    }

    QIODevice &m_device;
    QByteArray m_buffer;
    qsizetype m_begin = 0;
    qsizetype m_end = 0;
    bool m_atEnd = false;
    std::optional<QString> m_failure;
    qsizetype m_lines = 0;
    qsizetype m_lineNumber = 0;
    ReadDigest m_digest;
};

// What tells that a file changed: its size and its modification time.
struct FileStamp
{
    qint64 size = -1;
    QDateTime modified;
    bool operator==(const FileStamp &) const = default;
};

FileStamp fileStamp(const QString &path)
{
    const QFileInfo info(path);
    return {info.exists() ? info.size() : -1, info.lastModified()};
}

Bastwick::Error unreadableFileError(const QString &reason)
{
    return derazError(kDerazFailedCode, QStringLiteral("The file could not be read: %1").arg(reason));
}

// What a path names when it is not a regular file, or nothing for a regular file (or a
// link to one) and for a path that does not exist.
std::optional<QString> notRegularFile(mode_t mode)
{
    if (S_ISREG(mode))
        return std::nullopt;
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("not a file");
}

Bastwick::Error notRegularFileError(const QString &path, const QString &what)
{
    return derazError(kDerazFailedCode,
                      QStringLiteral("%1 is %2, not a regular file: only a regular file can be imported. "
                                     "Nothing was imported.")
                          .arg(QFileInfo(path).fileName(), what));
}

// Opens an import file for reading without ever waiting on it: anything but a regular
// file (a named pipe, which would wait for a writer, a device, a folder) is refused
// before it is opened, and again once it is open, in case the path was replaced
// between the two looks. The error, or nothing with file open.
std::optional<Bastwick::Error> openImportFile(const QString &path, QFile &file)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info;
    if (::stat(native.constData(), &info) != 0)
        return unreadableFileError(QString::fromLocal8Bit(std::strerror(errno)));
    if (const auto what = notRegularFile(info.st_mode))
        return notRegularFileError(path, *what);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return unreadableFileError(QString::fromLocal8Bit(std::strerror(errno)));
    if (::fstat(fd, &info) != 0 || notRegularFile(info.st_mode)) {
        const auto what = notRegularFile(info.st_mode);
        ::close(fd);
        return notRegularFileError(path, what.value_or(QStringLiteral("not a file")));
    }
    // A regular file never waits: reading it blocking is what the reader expects.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return unreadableFileError(file.errorString());
    }
    return std::nullopt;
}

// The error of a line of an import file refused before anything was sent.
Bastwick::Error importLineError(qsizetype line, const QString &reason)
{
    return derazError(kDerazFailedCode, QStringLiteral("Line %1: %2").arg(line).arg(reason));
}

// What the user is told of an import whose transaction did not wholly succeed, naming the
// line of the first command refused or failed (with the command's name when it ran
// outside the transaction) and saying whether the others were applied; a file whose first
// command the server does not know is most likely no command file at all.
QString importTroubleText(qsizetype line, QByteArrayView name, const TransactionTrouble &trouble)
{
    const QString subject = trouble.ranAtOnce > 0
                                ? QStringLiteral("Line %1 (%2)").arg(line).arg(troubleCommandName(name))
                                : QStringLiteral("Line %1").arg(line);
    const QString text = troubleText(trouble, subject, QStringLiteral("line"));
    if (trouble.command == 0 && trouble.refused &&
        trouble.reason.startsWith(QLatin1String("ERR unknown command"), Qt::CaseInsensitive))
        return QStringLiteral("The file does not look like a command file: its first line is not a "
                              "command.\n") +
               text;
    return text;
}

WriteOutcome importCancelled()
{
    return WriteOutcome::cancelled(
        QStringLiteral("The import was cancelled before its commands ran: nothing of "
                       "the file was applied."));
}

// One import of a command file: every command in one transaction, reading the file twice.
// The first pass counts the commands and refuses the file before anything is sent; the
// second writes each command straight from its line into the bytes that go out. A file
// that changes in between (other bytes, even at the same size and modification time, or
// another modification time) stops the transaction before its EXEC, so nothing of it is
// applied; so does a cancellation that comes before the EXEC is made.
class CommandFileImport
{
public:
    CommandFileImport(const QString &path, const std::atomic_bool *cancelled)
        : m_path(path)
        , m_cancelled(cancelled)
        , m_changedError(WriteOutcome::refused(
              QStringLiteral("The file changed while it was imported; nothing of it was applied.")))
    {
    }

    WriteOutcome run(HiredisClient &client, qsizetype *commands)
    {
        if (isCancelled())
            return importCancelled();
        m_counted = fileStamp(m_path);
        if (auto error = open())
            return WriteOutcome::refused(*error);
        if (auto stopped = count())
            return *stopped;
        *commands = m_count;
        if (const auto &hook = importBetweenPassesHook())
            hook(m_path);
        // With no command to send, the file is checked here; nothing goes to the server.
        if (m_count == 0)
            return fileStamp(m_path) != m_counted ? m_changedError : WriteOutcome::nothingToSend();
        return send(client);
    }

private:
    bool isCancelled() const { return m_cancelled && m_cancelled->load(std::memory_order_relaxed); }

    // Opens the file for the line reader; UTF-16 and UTF-32 text (named by its byte-order
    // mark) is converted to UTF-8 as a whole, then read like any other. UTF-8 is read as it
    // streams, its mark dropped by the reader.
    std::optional<Bastwick::Error> open()
    {
        if (auto error = openImportFile(m_path, m_file))
            return error;
        QIODevice *device = &m_file;
        const auto encoding = QStringConverter::encodingForData(m_file.peek(4));
        if (encoding && *encoding != QStringConverter::Utf8) {
            const QByteArray bytes = m_file.readAll();
            if (m_file.error() != QFileDevice::NoError)
                return unreadableFileError(m_file.errorString());
            QString name;
            std::optional<QByteArray> utf8 = Bastwick::utf8FromMarkedBytes(bytes, &name);
            if (!utf8)
                return unreadableFileError(QStringLiteral("it is not valid %1 text").arg(name));
            m_converted.setData(std::move(*utf8));
            m_converted.open(QIODevice::ReadOnly);
            device = &m_converted;
        }
        m_reader.emplace(*device);
        return std::nullopt;
    }

    // The first pass: counts the commands, refusing a line that would break the transaction;
    // how the import ends when it must stop here.
    std::optional<WriteOutcome> count()
    {
        QString reason;
        if (!m_reader->rewind(&reason))
            return WriteOutcome::refused(unreadableFileError(reason));
        m_count = 0;
        while (true) {
            // Only the name and the word after it decide a refusal: the rest of the line
            // is split when it is sent. A name that is not quoted ends at the first blank,
            // and the word after it matters only for a name that may be refused (CLIENT
            // itself is refused only with some words after it): the others are passed over
            // without splitting.
            ShortLine line;
            std::optional<QByteArrayView> text;
            if (m_reader->nextShortLine(line)) {
                if (isCancelled())
                    return importCancelled();
                if (line.text.front() != '"' && !mayBeSessionCommand(line.name())) {
                    ++m_count;
                    continue;
                }
                text = line.text;
            } else {
                text = m_reader->nextText();
                if (!text)
                    break;
                if (isCancelled())
                    return importCancelled();
                if (text->front() != '"' && !mayBeSessionCommand(firstWord(*text))) {
                    ++m_count;
                    continue;
                }
            }
            DerazCommandLine::splitInPlace(*text, m_arguments, m_scratch, 2);
            if (const auto refusal = refusedInBatch(m_arguments)) {
                XXXLogWarning(*refusal);
                return WriteOutcome::refused(importLineError(m_reader->lineNumber(), *refusal));
            }
            ++m_count;
        }
        if (const auto failure = m_reader->failure())
            return WriteOutcome::refused(unreadableFileError(*failure));
        m_countedDigest = m_reader->digest();
        return std::nullopt;
    }

    // The second pass: MULTI, every command as its line is read again, EXEC.
    WriteOutcome send(HiredisClient &client)
    {
        QString reason;
        if (!m_reader->rewind(&reason))
            return WriteOutcome::refused(unreadableFileError(reason));
        m_logging = logsBatchCommands();
        ExecReplyLog execLog(m_count);
        m_execLog = &execLog;
        const CheckedBatch batch = runCheckedBatch(
            client, m_count,
            [&](const TransactionSending &sending) {
                return client.batch(sending.planned(HiredisClient::BatchPlan::writtenInRunsBy(
                    m_count + 2,
                    [this](qsizetype index, qsizetype most, std::string &bytes) {
                        return writeCommands(index, most, bytes);
                    },
                    sending.visit)));
            },
            {.operation = QStringLiteral("execCommandArrays"),
             .describe = [this](const TransactionTrouble &trouble) { return withLineOfCommand(trouble); },
             .execLog = &execLog});
        m_execLog = nullptr;
        // The commands may have selected another database.
        client.setSelectedDatabase(std::nullopt);
        if (m_stopped)
            return *m_stopped;
        return batch.outcome;
    }

    // Writes the commands of the transaction from `index` on, at most most of them, into
    // bytes, and answers how many it wrote; 0, with the reason kept, once the import must
    // stop before its EXEC. A short plain line, nearly every line of a command file, is
    // written straight into room made ahead for many of them; any other command as
    // writeCommand() writes it.
    qsizetype writeCommands(qsizetype index, qsizetype most, std::string &bytes)
    {
        // Room for this many short lines is made at a time.
        constexpr size_t kRoomLines = 128;
        size_t used = bytes.size();
        const auto commit = [&] { bytes.resize(used); };
        for (qsizetype written = 0; written < most; ++written, ++index) {
            ShortLine line;
            if (index == 0 || index > m_count || m_logging || !m_reader->nextShortLine(line)) {
                commit();
                if (!writeCommand(index, bytes, std::nullopt))
                    return 0;
                used = bytes.size();
                continue;
            }
            // The last line (after which the file is checked again) and a line that must
            // be split or checked are written as any other command.
            if (isCancelled() || line.quoted || index == m_count || mayBeSessionCommand(line.name())) {
                commit();
                if (!writeCommand(index, bytes, line.text))
                    return 0;
                used = bytes.size();
                continue;
            }
            if (bytes.size() - used < RespWriter::kShortCommandRoom)
                bytes.resize(used + kRoomLines * RespWriter::kShortCommandRoom);
            used = size_t(RespWriter::writeShortBlankSeparated(bytes.data() + used, line.text, line.blanks) -
                          bytes.data());
        }
        commit();
        return most;
    }

    // Writes command `index` of the transaction (0 its MULTI, count + 1 its EXEC), of the
    // line read already when one is given; false, with the reason kept, once the import
    // must stop before its EXEC.
    bool writeCommand(qsizetype index, std::string &bytes, std::optional<QByteArrayView> read)
    {
        static const QByteArrayView multi[] = {"MULTI"};
        static const QByteArrayView exec[] = {"EXEC"};
        if (isCancelled())
            return stop(importCancelled());
        if (index == 0) {
            RespWriter::appendCommand(bytes, multi);
            return true;
        }
        if (index == m_count + 1) {
            // What was sent must be what was counted: the rest of the file holds no command
            // and its bytes are those of the first pass, or the transaction is discarded.
            if (m_reader->nextText() || m_reader->failure() || m_reader->digest() != m_countedDigest) {
                static const QByteArrayView discard[] = {"DISCARD"};
                RespWriter::appendCommand(bytes, discard);
                m_stopped = m_changedError;
                return true;
            }
            RespWriter::appendCommand(bytes, exec);
            return true;
        }
        const std::optional<QByteArrayView> text = read ? read : m_reader->nextText();
        if (!text)
            return stop(m_changedError);
        // A plain line goes out as its words; any other is split and checked again (the
        // file may have changed since it was counted).
        const bool plain = isPlainCommandLine(*text);
        if (!plain || m_logging)
            DerazCommandLine::splitInPlace(*text, m_arguments, m_scratch);
        if (!plain && refusedInBatch(m_arguments))
            return stop(m_changedError);
        // The log shows EXEC's reply only if no command of the file may answer a password.
        if (m_logging && !m_arguments.empty() && DerazCommandLine::replyMayHoldPassword(m_arguments.front()))
            m_execLog->hideResults();
        if (m_logging && m_reader->lines() - 1 >= kBatchLogAfter) {
            DerazArgv argv;
            for (const QByteArrayView argument : m_arguments)
                argv.append(argument.toByteArray());
            logBatchCommand(m_reader->lines() - 1, argv);
        }
        // The last command is read: the file must still be the one that was counted.
        if (index == m_count && fileStamp(m_path) != m_counted)
            return stop(m_changedError);
        if (plain)
            RespWriter::appendBlankSeparatedCommand(bytes, *text);
        else
            RespWriter::appendCommand(bytes, m_arguments);
        return true;
    }

    bool stop(const WriteOutcome &outcome)
    {
        m_stopped = outcome;
        return false;
    }

    // What the user is told of the refused or failed command, with its line, found by
    // reading the file once more (the import keeps no record per command), saying whether
    // the other commands were applied; a file changed since gives the command's place
    // instead.
    QString withLineOfCommand(const TransactionTrouble &trouble)
    {
        QString reason;
        if (fileStamp(m_path) == m_counted && m_reader->rewind(&reason)) {
            qsizetype index = -1;
            while (const std::optional<QByteArrayView> text = m_reader->nextText()) {
                if (++index != trouble.command)
                    continue;
                DerazCommandLine::splitInPlace(*text, m_arguments, m_scratch, 1);
                return importTroubleText(m_reader->lineNumber(),
                                         m_arguments.empty() ? QByteArrayView() : m_arguments.front(),
                                         trouble);
            }
        }
        return troubleText(
            trouble,
            QStringLiteral("Command %1 of the file").arg(QLocale().toString(qint64(trouble.command + 1))),
            QStringLiteral("command"));
    }

    const QString m_path;
    const std::atomic_bool *m_cancelled;
    const WriteOutcome m_changedError;
    FileStamp m_counted;
    // The digest of the file's bytes as the first pass read them.
    std::pair<size_t, qint64> m_countedDigest;
    QFile m_file;
    QBuffer m_converted;
    std::optional<ImportLineReader> m_reader;
    std::vector<QByteArrayView> m_arguments;
    std::string m_scratch;
    qsizetype m_count = 0;
    bool m_logging = false;
    // The log text of EXEC's reply while the commands are sent.
    ExecReplyLog *m_execLog = nullptr;
    std::optional<WriteOutcome> m_stopped;
};

} // namespace

namespace Kestrune {

WriteOutcome importCommandFile(HiredisClient &client, const QString &path, const std::atomic_bool *cancelled,
                               qsizetype *commands)
{
    return CommandFileImport(path, cancelled).run(client, commands);
}

} // namespace Kestrune
