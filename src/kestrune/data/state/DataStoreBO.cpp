/*
 * Keeps the registry of connections. Each profile URL maps to a connection identifier, the
 * caller's profile object and a copy taken at registration, while stores, connection nodes and
 * page controllers are cached by identifier or node URL. Node URLs read
 * "<connID>/<database>/<rest>", so most look-ups parse the identifier from the URL and go through
 * the store cache. Closing removes the entry, the address-keyed registrations and the cached store
 * together. The shared maps are guarded by m_lock, which nested calls (cacheDBProfile inside
 * dbStoreWithDBProfile, generateConnectionID inside cacheDBProfile) take again on the same thread.
 */
#include <kestrune/data/state/DataStoreBO.h>

#include <kestrune/data/deraz/DerazContainer.h>
#include <kestrune/data/model/DBConnection.h>
#include <kestrune/data/model/DBDatabase.h>
#include <kestrune/data/model/DBStore.h>
#include <kestrune/data/model/DBTable.h>
#include <kestrune/data/records/AppPreference.h>
#include <kestrune/data/records/DBProfile.h>

#include <corbelan/services/XXXTablePageControll.h>

#include <bastwick/ByteText.h>
#include <bastwick/platform/Log.h>

#include <QtCore/QMutexLocker>

#include <algorithm>

namespace {

const QLatin1Char kSeparator('/');

// The node URL cut into at most three parts: connection, database, and the rest.
QStringList nodeParts(const QString &nodeURL)
{
    QStringList parts;
    if (nodeURL.isNull())
        return parts;
    const qsizetype first = nodeURL.indexOf(kSeparator);
    if (first < 0) {
        parts.append(nodeURL);
        return parts;
    }
    parts.append(nodeURL.left(first));
    // Only the first two separators split. "12/db0/a/b" gives "12", "db0" and "a/b"; "12" alone
    // gives one part, and a null URL gives none.
    const qsizetype second = nodeURL.indexOf(kSeparator, first + 1);
    if (second < 0) {
        parts.append(nodeURL.mid(first + 1));
    } else {
        parts.append(nodeURL.mid(first + 1, second - first - 1));
        parts.append(nodeURL.mid(second + 1));
    }
    // A part between separators is an empty text, never a null one.
    for (QString &part : parts) {
        if (part.isNull())
            part = QStringLiteral("");
    }
    return parts;
}

} // namespace

DataStoreBO &DataStoreBO::sharedInstance()
{
    static DataStoreBO instance;
    return instance;
}

DataStoreBO::DataStoreBO(AppPreference *preference)
    : m_preference(preference)
{
}

DataStoreBO::~DataStoreBO() = default;

// --- Node URLs -----------------------------------------------------------------------

qint64 DataStoreBO::connIDByNodeURL(const QString &nodeURL)
{
    const QStringList parts = nodeParts(nodeURL);
    if (parts.isEmpty())
        return 0;
    const QString &first = parts.first();
    // The identifier is the run of leading digits of the first part. "12x/db" gives 12, while
    // "x12", an empty part or a null URL give 0, because toLongLong fails on empty text.
    qsizetype digits = 0;
    while (digits < first.size() && first.at(digits) >= QLatin1Char('0') &&
           first.at(digits) <= QLatin1Char('9'))
        ++digits;
    bool ok = false;
    const qint64 id = first.left(digits).toLongLong(&ok);
    return ok ? id : 0;
}

QString DataStoreBO::dbNameByURL(const QString &nodeURL)
{
    const QStringList parts = nodeParts(nodeURL);
    // A null text means the URL has no database part. "12/" gives an empty, non-null name, which
    // isBeingReadAgain and databaseByNodeURL treat as present.
    return parts.size() >= 2 ? parts.at(1) : QString();
}

QString DataStoreBO::tableNameByURL(const QString &nodeURL)
{
    const QStringList parts = nodeParts(nodeURL);
    return parts.size() >= 3 ? parts.at(2) : QString();
}

QByteArray DataStoreBO::keyNameByURL(const QString &nodeURL)
{
    return Bastwick::bytesFromText(tableNameByURL(nodeURL));
}

QString DataStoreBO::dbStoreURLFromNodeURL(const QString &nodeURL)
{
    const QStringList parts = nodeParts(nodeURL);
    if (parts.size() < 2)
        return QString();
    // Drops everything after the database, so "12/db0/key" becomes "12/db0".
    return parts.at(0) + kSeparator + parts.at(1);
}

QString DataStoreBO::dbNodeURLWithStore(const DBStore &store, const QString &dbName)
{
    // A store without a profile yields identifier 0 as the first part.
    const qint64 id = store.profile() ? store.profile()->connID() : 0;
    return QString::number(id) + kSeparator + dbName;
}

QString DataStoreBO::keyNodeURL(const QString &dbNodeURL, const QByteArray &key)
{
    return dbNodeURL + kSeparator + Bastwick::textFromBytes(key);
}

// --- Registration --------------------------------------------------------------------

qint64 DataStoreBO::generateConnectionID()
{
    // Increments under the lock, so concurrent callers never receive the same identifier;
    // cacheDBProfile and sqliteProfile call it with the lock already held.
    QMutexLocker locker(&m_lock);
    return ++m_connectionID;
}

DataStoreBO::ProfilePtr DataStoreBO::findProfileByURLString(const QString &url) const
{
    // An empty URL is never looked up, matching cacheDBProfile, which refuses to register one.
    if (url.isEmpty())
        return nullptr;
    QMutexLocker locker(&m_lock);
    const auto found = m_entries.constFind(url);
    return found == m_entries.cend() ? nullptr : entryProfile(url, *found);
}

// For instance, an object registered under A and then edited to name B no longer matches A, so
// look-ups under A return the snapshot.
DataStoreBO::ProfilePtr DataStoreBO::entryProfile(const QString &url, const Entry &entry)
{
    // The first object stands for the connection while it still names it; once its
    // fields name another server (one form reused for the next connection), the copy
    // taken at registration does.
    return entry.profile && entry.profile->url() == url ? entry.profile : entry.snapshot;
}

QHash<QString, DataStoreBO::Entry>::const_iterator DataStoreBO::entryOfConnection(qint64 id) const
{
    // A handful of connections at most: looked for rather than indexed a second time.
    return std::find_if(m_entries.cbegin(), m_entries.cend(),
                        [id](const Entry &entry) { return entry.connID == id; });
}

void DataStoreBO::cacheDBProfile(const ProfilePtr &profile)
{
    if (!profile)
        return;
    // The profile URL is the registration key: a profile without one is not registered.
    if (profile->url().isEmpty()) {
        XXXLogWarning(QStringLiteral("a profile without a URL cannot be registered"));
        return;
    }
    QMutexLocker locker(&m_lock);
    const QString url = profile->url();
    // A URL already registered keeps its identifier, entry and snapshot; only the caller's object
    // is linked to that identifier. A new URL gets the next identifier, a snapshot and the last
    // place in m_profileOrder.
    if (const auto found = m_entries.constFind(url); found != m_entries.cend()) {
        profile->setConnID(found->connID);
        remember(profile);
        return;
    }
    const qint64 id = generateConnectionID();
    profile->setConnID(id);
    // The connection keeps a copy of the profile as it was registered: the caller's
    // object may be edited and registered again for another server, and this
    // connection must still be found and closed as itself.
    ProfilePtr snapshot = profile->copy();
    m_entries.insert(url, Entry{profile, snapshot, id});
    m_profileOrder.append(url);
    remember(profile);
}

void DataStoreBO::remember(const ProfilePtr &profile)
{
    // Registrations are keyed by object address and hold weak references. Expired ones are purged
    // on each call, and a new registration of the same object replaces its old one, so an object
    // maps to its latest URL and identifier.
    m_registrations.removeIf([](const auto &entry) { return entry.value().profile.expired(); });
    m_registrations.insert(profile.get(), Registration{profile, profile->url(), profile->connID()});
}

std::optional<DataStoreBO::Registration> DataStoreBO::registrationOf(const ProfilePtr &profile) const
{
    // Reads the registrations without locking; its caller, closeDataStoreByProfile, holds m_lock.
    if (!profile)
        return std::nullopt;
    const auto found = m_registrations.constFind(profile.get());
    // The key is an address: an entry of a profile object that is gone does not count.
    if (found == m_registrations.cend() || found->profile.lock() != profile)
        return std::nullopt;
    return *found;
}

DataStoreBO::StorePtr DataStoreBO::dbStoreWithDBProfile(const ProfilePtr &profile)
{
    // SQLite profiles never get a store here; a profile without a URL is refused by cacheDBProfile
    // and ends at the failed entry look-up.
    if (!profile || profile->scheme() == kSQLiteURLScheme)
        return nullptr;
    QMutexLocker locker(&m_lock);
    cacheDBProfile(profile);
    const auto entry = m_entries.constFind(profile->url());
    if (entry == m_entries.cend())
        return nullptr;
    const qint64 id = entry->connID;
    // A store already cached for the connection is returned whatever the scheme, so one handed in
    // through cacheDBStore is reused; only a Deraz profile gets a new store made.
    if (StorePtr store = m_storeCache.value(id))
        return store;
    if (profile->scheme() != kDerazURLScheme)
        return nullptr;
    DerazContainer &container = DerazContainer::sharedInstance();
    if (!container.canConnectToDBProfile(*profile))
        return nullptr;
    // Made with the registration's copy: the store reconnects to the server it was made
    // for, whatever the caller's object names later.
    StorePtr store = container.storeWithDBProfile(entry->snapshot);
    // A failed creation is not cached, so the next call tries again.
    if (store)
        m_storeCache.insert(id, store);
    return store;
}

void DataStoreBO::cacheDBStore(const ProfilePtr &profile, const StorePtr &store)
{
    if (!profile || !store)
        return;
    QMutexLocker locker(&m_lock);
    cacheDBProfile(profile);
    // Registers the profile first, then replaces any store cached for its connection.
    if (const auto entry = m_entries.constFind(profile->url()); entry != m_entries.cend())
        m_storeCache.insert(entry->connID, store);
}

QList<DataStoreBO::ProfilePtr> DataStoreBO::dataStoreProfiles() const
{
    QMutexLocker locker(&m_lock);
    QList<ProfilePtr> profiles;
    // m_profileOrder and m_entries hold the same URLs, because cacheDBProfile adds to both and
    // closeEntry removes from both.
    for (const QString &url : m_profileOrder)
        profiles.append(entryProfile(url, m_entries.value(url)));
    return profiles;
}

DataStoreBO::ProfilePtr DataStoreBO::sqliteProfile()
{
    QMutexLocker locker(&m_lock);
    // Made once and never entered in m_entries, so dataStoreProfiles does not list it and
    // dbStoreWithDBProfile makes no store for it; its identifier comes from the same counter as
    // the connections.
    if (!m_sqliteProfile) {
        auto profile = std::make_shared<DBProfile>();
        profile->setHost(QStringLiteral(""));
        profile->setUsername(QStringLiteral(""));
        profile->setPassword(QStringLiteral(""));
        profile->setPort(0);
        profile->setScheme(kSQLiteURLScheme);
        profile->setUrl(QStringLiteral("sqlite-node"));
        profile->setConnID(generateConnectionID());
        m_sqliteProfile = profile;
    }
    return m_sqliteProfile;
}

// --- Look-ups ------------------------------------------------------------------------

DataStoreBO::StorePtr DataStoreBO::dbStoreByNodeURL(const QString &nodeURL) const
{
    // A URL without a readable identifier looks up identifier 0.
    const qint64 id = connIDByNodeURL(nodeURL);
    QMutexLocker locker(&m_lock);
    return m_storeCache.value(id);
}

bool DataStoreBO::isBeingReadAgain(const QString &nodeURL) const
{
    // True only when the URL names a database and its connection's store exists but reports itself
    // not loaded.
    if (dbNameByURL(nodeURL).isNull())
        return false;
    const StorePtr store = dbStoreByNodeURL(nodeURL);
    return store && !store->isLoaded();
}

DataStoreBO::StorePtr DataStoreBO::dbStoreServing(const DBDatabase &database) const
{
    // The identifier alone serves as the node URL. The store counts only when its profile is the
    // same as the database connection's, so a database whose connection now has another store gets
    // none.
    const StorePtr store = dbStoreByNodeURL(QString::number(database.connID()));
    if (!store || !database.connection() || store->profile() != database.connection()->profile())
        return nullptr;
    return store;
}

std::optional<QString> DataStoreBO::dbNodeURLServing(const DBDatabase &database) const
{
    const StorePtr store = dbStoreServing(database);
    if (!store)
        return std::nullopt;
    return dbNodeURLWithStore(*store, database.name());
}

DataStoreBO::ProfilePtr DataStoreBO::profileByNodeURL(const QString &nodeURL) const
{
    const qint64 id = connIDByNodeURL(nodeURL);
    QMutexLocker locker(&m_lock);
    const StorePtr store = m_storeCache.value(id);
    if (!store)
        return nullptr;
    const auto entry = entryOfConnection(id);
    // Prefers the registry's profile for the identifier, as chosen by entryProfile, and falls back
    // to the store's own profile when no entry carries that identifier.
    return entry == m_entries.cend() ? store->profile() : entryProfile(entry.key(), *entry);
}

QString DataStoreBO::dbSchemaByNodeURL(const QString &nodeURL) const
{
    const ProfilePtr profile = profileByNodeURL(nodeURL);
    return profile ? profile->scheme() : QString();
}

std::shared_ptr<DBDatabase> DataStoreBO::databaseByNodeURL(const QString &nodeURL) const
{
    if (nodeURL.isNull())
        return nullptr;
    const QString name = dbNameByURL(nodeURL);
    // A URL with only a connection part has no database and returns null.
    if (name.isNull())
        return nullptr;
    const StorePtr store = dbStoreByNodeURL(nodeURL);
    return store ? store->databaseWithName(name) : nullptr;
}

std::shared_ptr<DBTable> DataStoreBO::tableByNodeURL(const QString &nodeURL, bool refresh) const
{
    const auto database = databaseByNodeURL(nodeURL);
    if (!database)
        return nullptr;
    const QString name = tableNameByURL(nodeURL);
    // The table name is the whole rest after the database, separators included; refresh picks
    // queryTableWithName instead of tableWithName.
    return refresh ? database->queryTableWithName(name) : database->tableWithName(name);
}

void DataStoreBO::cacheConnectionNode(const QString &nodeURL, const QVariant &node)
{
    if (nodeURL.isEmpty() || !node.isValid())
        return;
    QMutexLocker locker(&m_lock);
    // The node is kept twice: under its full node URL, and under the connection's identifier,
    // where a later node of the same connection replaces the earlier one.
    m_connectionNodeMap.insert(nodeURL, node);
    m_connectionCache.insert(connIDByNodeURL(nodeURL), QVariantMap{{QStringLiteral("connectionNode"), node}});
}

QVariant DataStoreBO::findConnectionNodeByURLString(const QString &nodeURL) const
{
    if (nodeURL.isEmpty())
        return {};
    QMutexLocker locker(&m_lock);
    return m_connectionNodeMap.value(nodeURL);
}

QVariant DataStoreBO::connectionNodeByID(qint64 connID) const
{
    QMutexLocker locker(&m_lock);
    // An unknown identifier gives an invalid QVariant.
    return m_connectionCache.value(connID).value(QStringLiteral("connectionNode"));
}

QVariant DataStoreBO::connectionNodeByNodeURL(const QString &nodeURL) const
{
    return connectionNodeByID(connIDByNodeURL(nodeURL));
}

QList<qint64> DataStoreBO::reConnect()
{
    QList<StorePtr> stores;
    QList<qint64> ids;
    {
        QMutexLocker locker(&m_lock);
        // Each connection is reloaded once, however many node URLs it has, and only when a store
        // is cached for it. For example, nodes "3/a", "3/b" and "1/x" reload stores 3 and 1 and
        // return [1, 3].
        for (auto it = m_connectionNodeMap.cbegin(); it != m_connectionNodeMap.cend(); ++it) {
            const qint64 id = connIDByNodeURL(it.key());
            const StorePtr store = m_storeCache.value(id);
            if (!store || ids.contains(id))
                continue;
            ids.append(id);
            stores.append(store);
        }
    }
    // Outside the registry's lock: the stores take their own.
    for (const StorePtr &store : stores)
        store->reload();
    // Sorted because the hash is walked in no fixed order.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// --- Page controllers ----------------------------------------------------------------

int DataStoreBO::pageSize() const
{
    // The preference given at construction, or else the shared one, is read on every call.
    AppPreference *preference = m_preference ? m_preference : AppPreference::sharedPreference();
    return preference->pageSize();
}

DataStoreBO::PageControllPtr DataStoreBO::tablePageControllWithURL(const QString &nodeURL)
{
    // The row count may run a statement: taken before the registry's lock.
    const auto table = tableByNodeURL(nodeURL);
    const qint64 records = table ? table->numberOfRecords() : 0;
    const int size = pageSize();
    QMutexLocker locker(&m_lock);
    // One controller per node URL is kept and refreshed on every call with the current page size
    // and row count, so holders of the shared controller see the update.
    PageControllPtr controller = m_tablePageControllCache.value(nodeURL);
    if (!controller) {
        controller = std::make_shared<XXXTablePageControll>();
        m_tablePageControllCache.insert(nodeURL, controller);
    }
    controller->updatePageSize(size, records);
    controller->computeNumberOfPages();
    return controller;
}

DataStoreBO::PageControllPtr DataStoreBO::queryPageControllWithURL(const QString &nodeURL, const QString &sql)
{
    // Unlike table controllers, a query controller is made anew on each call and not cached;
    // without a database the count is 0.
    auto controller = std::make_shared<XXXTablePageControll>();
    const auto database = databaseByNodeURL(nodeURL);
    controller->updatePageSize(pageSize(), database ? database->numberOfQueryRecords(sql) : 0);
    controller->computeNumberOfPages();
    return controller;
}

DataStoreBO::PageControllPtr DataStoreBO::queryCollectionPageControllWithURL(const QString &nodeURL,
                                                                             const QString &sql,
                                                                             const QString &collection)
{
    Q_UNUSED(nodeURL);
    Q_UNUSED(sql);
    Q_UNUSED(collection);
    return std::make_shared<XXXTablePageControll>();
}

// --- Closing -------------------------------------------------------------------------

void DataStoreBO::closeDataStoreByProfile(const ProfilePtr &profile)
{
    if (!profile)
        return;
    QMutexLocker locker(&m_lock);
    // A profile object closes the connection it was last registered for, even when its
    // URL and identifier fields were edited since; a connection's own copy closes that
    // connection; any other object closes the entry under its URL.
    if (const std::optional<Registration> own = registrationOf(profile)) {
        closeEntry(own->url, own->connID);
        return;
    }
    // Snapshots are compared by pointer: only the very copy made at registration matches.
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (it->snapshot == profile) {
            closeEntry(it.key(), it->connID);
            return;
        }
    }
    const QString url = profile->url();
    // A profile with a null URL and no registration closes nothing.
    if (url.isNull())
        return;
    const auto entry = m_entries.constFind(url);
    // With no entry under the URL, the profile's own identifier is closed, which still drops its
    // registrations and any cached store.
    closeEntry(url, entry != m_entries.cend() ? entry->connID : profile->connID());
}

// url is taken by value because callers pass the key of the entry about to be erased, which is no
// longer valid after erase. This runs under the caller's m_lock.
void DataStoreBO::closeEntry(QString url, qint64 id)
{
    // The entry under the URL goes only when it is still the connection being closed.
    if (const auto entry = m_entries.constFind(url); entry != m_entries.cend() && entry->connID == id) {
        // A stale identifier, such as a profile's own connID when its URL now belongs to another
        // connection, leaves the current entry in place but still drops that identifier's
        // registrations and store.
        m_entries.erase(entry);
        m_profileOrder.removeAll(url);
    }
    m_registrations.removeIf([id](const auto &registration) { return registration.value().connID == id; });
    // Closing ends at once whatever still waits on the server, on every connection the
    // store made (a blocked console line, an export begun before a reread, a reread still
    // connecting), and keeps the store from connecting again.
    if (const StorePtr store = m_storeCache.take(id))
        store->close();
}

void DataStoreBO::closeDataStoreByProfiles(const QList<ProfilePtr> &profiles)
{
    for (const ProfilePtr &profile : profiles)
        closeDataStoreByProfile(profile);
}

void DataStoreBO::closeDataStoreByConnIDs(const QVariantList &connIDs)
{
    // Each identifier closes its own connection, whichever profile object made it.
    QMutexLocker locker(&m_lock);
    for (const QVariant &value : connIDs) {
        // Identifiers without a cached store are skipped, so their entries and registrations stay;
        // a value that is not a number reads as 0.
        const qint64 id = value.toLongLong();
        if (!m_storeCache.contains(id))
            continue;
        const auto entry = entryOfConnection(id);
        // With no entry for the identifier the URL is empty, which matches no entry because
        // cacheDBProfile refuses empty URLs.
        closeEntry(entry == m_entries.cend() ? QString() : entry.key(), id);
    }
}

void DataStoreBO::closeDataStore(const QString &nodeURL)
{
    QMutexLocker locker(&m_lock);
    // Only forgets the connection node for this URL and its identifier; the entry, registrations
    // and store stay open.
    m_connectionCache.remove(connIDByNodeURL(nodeURL));
    m_connectionNodeMap.remove(nodeURL);
}
