#include "kestrune/data/deraz/DerazConnection.h"

#include "kestrune/data/deraz/DerazDatabase.h"
#include "kestrune/data/deraz/DerazTextsAndLimits.h"
#include "kestrune/data/deraz/DerazValueReads.h"
#include "kestrune/data/records/DBProfile.h"
#include "kestrune/data/records/DerazKeyList.h"

#include <bastwick/platform/Log.h>

#include <QtCore/QMutexLocker>
#include <QtCore/QScopeGuard>

#include <vector>

namespace {

const QString kConnectionLost = QStringLiteral("the connection was lost");

// What the load keeps of a reply or of one element of an EXEC reply: its kind, its text,
// its integer, or its number of elements.
struct Shape
{
    DerazReply::Kind kind = DerazReply::Kind::NoReply;
    QByteArray text;
    qint64 integer = 0;
    qsizetype size = 0;

    static Shape of(const DerazRawReply &reply)
    {
        return {reply.kind(), reply.text().toByteArray(), reply.integer(), reply.size()};
    }
    static Shape of(const DerazReplyElement &e)
    {
        return {e.kind, e.text.toByteArray(), e.kind == DerazReply::Kind::Array ? 0 : e.integer,
                e.kind == DerazReply::Kind::Array ? qsizetype(e.integer) : 0};
    }
    bool isError() const { return kind == DerazReply::Kind::Error; }
    bool isOK() const
    {
        return (kind == DerazReply::Kind::Status || kind == DerazReply::Kind::String) && text == "OK";
    }
};

// The error of a database whose keys came back in a shape that is no key list.
QString unreadableKeys(int db, const Shape &reply)
{
    QString shape;
    switch (reply.kind) {
    case DerazReply::Kind::Array:
        shape = QStringLiteral("an array of %1 element%2")
                    .arg(reply.size)
                    .arg(reply.size == 1 ? QString() : QStringLiteral("s"));
        break;
    case DerazReply::Kind::Integer:
        shape = QStringLiteral("the integer %1").arg(reply.integer);
        break;
    case DerazReply::Kind::Nil:
        shape = QStringLiteral("nil");
        break;
    case DerazReply::Kind::NoReply:
        shape = QStringLiteral("nothing");
        break;
    default:
        shape = QStringLiteral("the text \"%1\"").arg(Bastwick::logText(reply.text, 80));
        break;
    }
    return QStringLiteral("The keys of DB%1 could not be read: the server answered %2 instead of a key list.")
        .arg(db)
        .arg(shape);
}

} // namespace

// The key lists of all databases, read in one batch: per database MULTI, SELECT i, KEYS *,
// EXEC. Each EXEC reply is read element by element: its key names go straight into the
// database's key list as they arrive, so no reply object is ever built for a key.
struct DerazConnection::KeyListLoad : DerazElementReader
{
    QList<DerazKeyList> keyLists = QList<DerazKeyList>(kDatabaseCount);
    QList<bool> selected = QList<bool>(kDatabaseCount, false);
    // Per database: whether its SELECT was refused, and why its keys could not be read (the
    // server's refusal of its KEYS, an answer that is no key list), if they could not.
    QList<bool> selectRefused = QList<bool>(kDatabaseCount, false);
    QList<std::optional<QString>> keysRefused = QList<std::optional<QString>>(kDatabaseCount);
    std::optional<QString> serverRefusal;
    // The first transaction that was not run as one: its MULTI opened nothing, or its
    // SELECT or KEYS ran at once (answered neither QUEUED nor an error), so the session's
    // database and the answers can no longer be told apart.
    std::optional<QString> notInTransaction;
    // Per database, the EXEC reply's elements as they came: SELECT's answer, KEYS's answer,
    // and that answer judged as the query judges it (keyListCheck).
    QList<Shape> selectAnswers = QList<Shape>(kDatabaseCount);
    QList<Shape> keysAnswers = QList<Shape>(kDatabaseCount);
    std::vector<Kestrune::ValueAnswerCheck> keysChecks =
        std::vector<Kestrune::ValueAnswerCheck>(kDatabaseCount, Kestrune::keyListCheck());

    // Sends the batch and takes its replies; false with the reason when the server refused
    // it (a refused password, a database whose keys cannot be read) or the connection broke.
    bool read(HiredisClient &client, Bastwick::Error *error)
    {
        QList<DerazArgv> commands;
        commands.reserve(kDatabaseCount * 4);
        for (int i = 0; i < kDatabaseCount; ++i) {
            commands.append({QByteArrayLiteral("MULTI")});
            commands.append({QByteArrayLiteral("select"), QByteArray::number(i)});
            commands.append({QByteArrayLiteral("KEYS"), QByteArrayLiteral("*")});
            commands.append({QByteArrayLiteral("EXEC")});
        }
        const HiredisClient::BatchResult read =
            client.batch(HiredisClient::BatchPlan::madeBy(
                             commands.size(), [&commands](qsizetype i) { return commands.at(i); },
                             [this](qsizetype index, const DerazRawReply &reply) { take(index, reply); })
                             .readingSummaries(-1, this));
        const QString &ioError = read.error;
        // Each failure names the server; the client's own reasons do already.
        if (const std::optional<QString> refusal = refusalOfTheLoad()) {
            XXXLogWarning(QStringLiteral("server refused the load: %1").arg(Bastwick::logText(*refusal)));
            Bastwick::setError(error,
                               derazError(kDerazFailedCode, Kestrune::connectFailedText() + QLatin1Char(' ') +
                                                                client.atServer(*refusal)));
            return false;
        }
        if (!read.done) {
            XXXLogWarning(
                QStringLiteral("connection lost while loading: %1").arg(Bastwick::logText(ioError)));
            Bastwick::setError(
                error, derazError(kDerazFailedCode,
                                  Kestrune::connectFailedText() + QLatin1Char(' ') +
                                      (ioError.isEmpty() ? client.atServer(kConnectionLost) : ioError)));
            return false;
        }
        return true;
    }

    // The EXEC replies are read element by element.
    bool reads(qsizetype reply) const override { return reply % 4 == 3; }

    void element(qsizetype reply, const DerazReplyElement &e) override
    {
        const int db = int(reply / 4);
        if (e.depth == 1) {
            if (e.index == 0) {
                selectAnswers[db] = Shape::of(e);
            } else if (e.index == 1) {
                keysAnswers[db] = Shape::of(e);
                keysChecks[size_t(db)].answer(e.kind, e.text, e.integer);
                // Room for the names announced, but no more than a server could send soon:
                // memory follows the bytes that arrive.
                if (e.kind == DerazReply::Kind::Array)
                    keyLists[db].reserve(qsizetype(qMin<qint64>(e.integer, 1 << 16)), 0);
            }
            return;
        }
        if (e.depth != 2 || e.top != 1)
            return;
        keysChecks[size_t(db)].element(e.index, e.kind, e.text, e.integer);
        if (e.kind == DerazReply::Kind::String)
            keyLists[db].append(e.text);
    }

    void take(qsizetype index, const DerazRawReply &reply)
    {
        const int db = int(index / 4);
        if (reply.isError() && !serverRefusal && reply.text().startsWith("NOAUTH"))
            serverRefusal = QString::fromUtf8(reply.text());
        switch (index % 4) {
        case 0: // MULTI
            if (!notInTransaction && !Kestrune::opensTransaction(reply))
                notInTransaction = Kestrune::multiRefusalText(reply);
            return;
        case 1: // SELECT, as queued
            selectRefused[db] = reply.isError();
            noteRanAtOnce(QStringLiteral("SELECT"), reply);
            return;
        case 2: // KEYS, as queued: a refused or unknown command is answered here
            if (reply.isError())
                keysRefused[db] = refusalText(reply.text());
            noteRanAtOnce(QStringLiteral("KEYS"), reply);
            return;
        case 3:
            takeExec(db, reply);
            return;
        default:
            return;
        }
    }

    // A command of the load answered anything but QUEUED or an error: it ran at once.
    void noteRanAtOnce(const QString &command, const DerazRawReply &reply)
    {
        if (!notInTransaction && !reply.isQueued() && !reply.isError())
            notInTransaction = Kestrune::ranOutsideText(command, reply.toReply());
    }

    void takeExec(int db, const DerazRawReply &reply)
    {
        // Whatever happens below, a list read for a database that does not count is dropped.
        DerazKeyList list = std::exchange(keyLists[db], DerazKeyList());
        // A refusal while queueing aborted the transaction: its answer says nothing new.
        if (selectRefused[db] || keysRefused[db])
            return;
        if (reply.isError()) {
            keysRefused[db] = refusalText(reply.text());
            return;
        }
        if (!reply.isArray() || reply.size() != 2) {
            keysRefused[db] = unreadableKeys(db, Shape::of(reply));
            return;
        }
        // The key list counts only when this database's SELECT answered OK, so a server
        // with fewer databases (SELECT refused when run) never shows another database's
        // keys.
        const Shape &select = selectAnswers[db];
        const Shape &keys = keysAnswers[db];
        if (select.isError())
            return;
        if (!select.isOK()) {
            keysRefused[db] = unreadableKeys(db, select);
            return;
        }
        if (keys.isError()) {
            keysRefused[db] = refusalText(keys.text);
            return;
        }
        if (keys.kind != DerazReply::Kind::Array || keysChecks[size_t(db)].isUnexpected() ||
            list.size() != keys.size) {
            keysRefused[db] = unreadableKeys(db, keys);
            return;
        }
        selected[db] = true;
        keyLists[db] = std::move(list);
    }

    // The server's refusal, or else a transaction not run as one, whatever its EXEC
    // answered, or else the refusal of the first database whose SELECT went through
    // but whose keys could not be read (refused, or answered in a shape that is no key
    // list): such a database is never shown as an empty one.
    std::optional<QString> refusalOfTheLoad() const
    {
        if (serverRefusal)
            return serverRefusal;
        if (notInTransaction)
            return notInTransaction;
        for (int i = 0; i < kDatabaseCount; ++i)
            if (!selectRefused[i] && keysRefused[i])
                return keysRefused[i];
        return std::nullopt;
    }
};

DerazConnection::DerazConnection(std::shared_ptr<DBProfile> profile)
    : DBConnection(std::move(profile))
    , m_url(this->profile() ? QUrl(this->profile()->url()) : QUrl())
    , m_queue(std::make_shared<Bastwick::SerialQueue>(QStringLiteral("com.fenwarp.deraz.queue")))
{
}

DerazConnection::~DerazConnection()
{
    // No block that uses the client can still be queued (each holds the connection), but
    // the queue may hold others: its worker drains and frees it, never this thread.
    if (m_queue) {
        Bastwick::SerialQueuePtr queue = std::move(m_queue);
        queue->async([queue] {});
    }
}

bool DerazConnection::close(Bastwick::Error *error)
{
    QMutexLocker lock(&m_lock);
    m_closed = true;
    HiredisClient *const client = m_deraz ? m_deraz.get() : m_opening;
    if (!client)
        return false;
    client->shutdownSocket();
    return true;
}

DBConnection::ResultSetPtr DerazConnection::executeSQL(const QString &sql, Bastwick::Error *error)
{
    setLastErrorMessage(QString());
    return nullptr;
}

std::shared_ptr<DerazDatabase> DerazConnection::database() const
{
    QMutexLocker lock(&m_lock);
    return m_database.lock();
}

void DerazConnection::setDatabase(const std::shared_ptr<DerazDatabase> &database)
{
    QMutexLocker lock(&m_lock);
    m_database = database;
}

DerazKeyList DerazConnection::keys() const
{
    QMutexLocker lock(&m_lock);
    return m_keys;
}

bool DerazConnection::keysWereRead(qint64 number) const
{
    QMutexLocker lock(&m_lock);
    return number >= 0 && number < m_keysRead.size() && m_keysRead.at(number);
}

DBConnection::DatabaseList DerazConnection::databases() const
{
    DatabaseList out;
    for (const auto &db : derazDatabases())
        out.append(db);
    return out;
}

DBConnection::DatabaseList DerazConnection::takeDatabases()
{
    DatabaseList out;
    for (const auto &db : m_opened)
        out.append(db);
    m_opened.clear();
    return out;
}

QList<std::shared_ptr<DerazDatabase>> DerazConnection::derazDatabases() const
{
    QMutexLocker lock(&m_lock);
    QList<std::shared_ptr<DerazDatabase>> out;
    for (const auto &weak : m_databases)
        if (auto db = weak.lock())
            out.append(db);
    return out;
}

bool DerazConnection::open(Bastwick::Error *error)
{
    auto client = std::make_unique<HiredisClient>();
    {
        // Known to close() from here on; a close that came already keeps it from
        // connecting (its session is closed for good before it connects).
        QMutexLocker lock(&m_lock);
        m_opening = client.get();
        if (m_closed)
            client->shutdownSocket();
    }
    // Forgotten before the client goes (declared after it, so run first).
    const auto forgetOpening = qScopeGuard([this] {
        QMutexLocker lock(&m_lock);
        m_opening = nullptr;
    });
    if (!connectClient(*client, error))
        return false;
    KeyListLoad load;
    if (!load.read(*client, error))
        return false;
    installDatabases(std::move(client), load);
    return true;
}

// Connects the client to the profile's server (AUTH with its password); false with the
// reason: no host, a port no server can listen on, a refused password, an unreachable
// server, a connection closed meanwhile.
bool DerazConnection::connectClient(HiredisClient &client, Bastwick::Error *error) const
{
    const auto p = profile();
    if (!p || p->host().trimmed().isEmpty()) {
        XXXLogWarning(QStringLiteral("profile without host"));
        Bastwick::setError(error,
                           derazError(kDerazFailedCode, Kestrune::connectFailedText() +
                                                            QStringLiteral(" The profile has no host.")));
        return false;
    }
    if (!DBProfile::isConnectablePort(p->port())) {
        XXXLogWarning(QStringLiteral("port %1 out of range").arg(p->port()));
        Bastwick::setError(
            error, derazError(kDerazFailedCode,
                              QStringLiteral("%1 %2: the port is not a number from %3 to %4.")
                                  .arg(Kestrune::connectFailedText(), derazServerText(p->host(), p->port()))
                                  .arg(DBProfile::kLowestPort)
                                  .arg(DBProfile::kHighestPort)));
        return false;
    }
    client.setPassword(p->password().toUtf8());
    client.setReplyTimeLimitMs(m_replyTimeLimitMs);
    if (client.connect(p->host(), int(p->port())))
        return true;
    // Every failed connect says so first, as the other failures of the load do; then the
    // server's own message for a refused password, or the system's reason (refused, timed
    // out, unknown host) for an unreachable server. Both name the server.
    Bastwick::setError(error, derazError(kDerazFailedCode, Kestrune::connectFailedText() + QLatin1Char(' ') +
                                                               client.lastError()));
    return false;
}

// The client becomes the connection's, with one database object per key list.
void DerazConnection::installDatabases(std::unique_ptr<HiredisClient> client, KeyListLoad &load)
{
    std::optional<qint64> lastSelected;
    for (int i = 0; i < kDatabaseCount; ++i)
        if (load.selected[i])
            lastSelected = i;
    client->setSelectedDatabase(lastSelected);
    {
        QMutexLocker lock(&m_lock);
        m_deraz = std::move(client);
    }

    auto self = std::static_pointer_cast<DerazConnection>(shared_from_this());
    QList<std::shared_ptr<DerazDatabase>> made;
    for (int i = 0; i < kDatabaseCount; ++i)
        made.append(std::make_shared<DerazDatabase>(self, QStringLiteral("DB%1").arg(i), load.keyLists[i]));
    {
        QMutexLocker lock(&m_lock);
        m_databases.clear();
        for (const auto &db : made)
            m_databases.push_back(db);
        m_keys = load.keyLists.constLast();
        m_keysRead = load.selected;
    }
    m_opened = made;
}
