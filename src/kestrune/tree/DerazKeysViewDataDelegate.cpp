/*
 * Builds and maintains the outline tree of connections, databases, tables and Deraz keys, and
 * reports the user's selection to the view state. Connecting asks the registry's store for its
 * databases, then builds node maps under the connection's root node. For Deraz databases the key
 * leaf rows are made on the global queue and applied back on the main queue, and a QPointer makes
 * each callback do nothing once the delegate is gone. Per-connection attempt counters decide
 * whether a failure closes the connection and shows an alert or only reports itself. Expansion
 * state, cached by node URL from the view's signals, and the view state's current node are
 * reapplied after each rebuild.
 */
#include <kestrune/tree/DerazKeysViewDataDelegate.h>

#include <kestrune/AppNotifications.h>
#include <kestrune/Localized.h>
#include <kestrune/data/deraz/DerazConnection.h>
#include <kestrune/data/deraz/DerazDatabase.h>
#include <kestrune/data/deraz/DerazDatabaseText.h>
#include <kestrune/data/model/DBDatabase.h>
#include <kestrune/data/model/DBStore.h>
#include <kestrune/data/model/DBTable.h>
#include <kestrune/data/records/AppPreference.h>
#include <kestrune/data/records/DBProfile.h>
#include <kestrune/data/state/DataStoreBO.h>
#include <kestrune/data/state/SimpleDBImageCache.h>
#include <kestrune/data/state/SimpleDBStateManager.h>
#include <kestrune/data/state/SimpleDBViewState.h>
#include <kestrune/tree/DerazKeyLeafRows.h>
#include <kestrune/tree/KeyTreeItemDelegate.h>

#include <pavisade/sheets/AlertSheet.h>
#include <pavisade/tables/XXXNSTableColumnField.h>
#include <pavisade/trees/OutlineViewExtension.h>

#include <bastwick/ByteText.h>
#include <bastwick/URLMasking.h>
#include <bastwick/platform/DispatchQueue.h>
#include <bastwick/platform/Log.h>
#include <bastwick/platform/NotificationCenter.h>

#include <algorithm>

#include <QtCore/QPointer>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

using Kestrune::L;

namespace {

// Returns the text after the last '/', or the whole string when there is none: "a/b/c" gives "c",
// "c" gives "c", and "a/" gives an empty string.
QString lastPathComponent(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

// "<connection id>/<database name>": the URL of a database node.
QString databaseNodeURL(const DBProfile &profile, const DBDatabase &db)
{
    // Only the last path component of the database name is used, so connection ID 7 and name
    // "x/db1" give "7/db1", the same form the other database-node builders write.
    return QStringLiteral("%1/%2").arg(profile.connID()).arg(lastPathComponent(db.name()));
}

// "<connection id>/<database>/<table>": the URL of a table node.
QString tableNodeURL(qint64 connID, const QString &dbName, const QString &table)
{
    // The two-argument arg fills %2 and %3 in one pass, so a '%' sequence inside the database name
    // is not filled by the table name; 7, "db1", "users" gives "7/db1/users".
    return QStringLiteral("%1/%2/%3").arg(connID).arg(dbName, table);
}

// The local-file connection row shows the look of its own cell, not the node's values.
const QString kSQLiteStoreTitle = QStringLiteral("SQLite");

// connectionStoreRootMap stores the profile's scheme as "name", so this holds only for the store
// root of a connection whose scheme is the SQLite one.
bool isSQLiteStoreNode(const XXXTreeViewDataDelegate::Node &node)
{
    return node->value(QStringLiteral("type")).toString() == kStoreNode &&
           node->value(QStringLiteral("name")).toString() == kSQLiteURLScheme;
}

// Engines whose edition lists tables under its connections.
bool isTableEdition()
{
    // The reload-at-index connect rebuilds children only when this holds; a Deraz-only edition
    // keeps a connection's children as they are.
    return DBHelper::isSQLiteVersion() || DBHelper::isMySQLVersion() || DBHelper::isPostgreSQLVersion();
}

// A database whose key list the connection could not read (its SELECT refused) has no
// count to show: an empty list would say it holds no keys.
const QString kNotReadValue = QStringLiteral("notRead");
// Shown in place of the key count when a Deraz database node carries the kNotReadValue flag.
const QString kNotReadLabel = QStringLiteral("not read");

// A null database or one without a connection counts as read, so the flag is set only when a
// connection reports that database number unread; the null check also keeps db from being
// dereferenced.
bool keysWereRead(const std::shared_ptr<DerazDatabase> &db)
{
    const auto connection = db ? db->derazConnection() : nullptr;
    return !connection || connection->keysWereRead(db->number());
}

// A function-local static hash holds one icon per image name, so each image is turned into a
// pixmap only the first time that name is asked for.
const QIcon &namedIcon(const QString &name)
{
    static QHash<QString, QIcon> icons;
    auto it = icons.find(name);
    if (it == icons.end())
        it = icons.insert(name, QIcon(QPixmap::fromImage(SimpleDBImageCache::imageNamed(name))));
    return it.value();
}

} // namespace

// Either pointer may be null; registry() and states() then fall back to the shared instances.
DerazKeysViewDataDelegate::DerazKeysViewDataDelegate(DataStoreBO *registry, SimpleDBStateManager *states,
                                                     QObject *parent)
    : XXXTreeViewDataDelegate(parent)
    , m_registry(registry)
    , m_states(states)
{
}

DerazKeysViewDataDelegate::~DerazKeysViewDataDelegate() = default;

// Every registry use in this class goes through here, so a delegate built without a registry uses
// the shared one.
DataStoreBO &DerazKeysViewDataDelegate::registry() const
{
    return m_registry ? *m_registry : DataStoreBO::sharedInstance();
}

SimpleDBStateManager &DerazKeysViewDataDelegate::states() const
{
    return m_states ? *m_states : SimpleDBStateManager::sharedInstance();
}

// Fetched from the state manager on each call rather than kept, so it follows whatever view state
// the manager currently holds.
std::shared_ptr<SimpleDBViewState> DerazKeysViewDataDelegate::dbViewState() const
{
    return states().dbViewState();
}

// One column whose identifier "name" matches the "name" value every node map stores. It is marked
// editable, but flags() clears ItemIsEditable for every index.
XXXNSTableColumnFieldList DerazKeysViewDataDelegate::treeColumnsDef()
{
    XXXNSTableColumnField column;
    column.setTitle(QStringLiteral("DataBase"));
    column.setIdentifier(QStringLiteral("name"));
    column.setEditable(true);
    column.setHeaderAlignment(XXXNSTableColumnField::kAlignCenter);
    column.setDataAlignment(XXXNSTableColumnField::kAlignLeft);
    column.setCellType(XXXNSTableColumnField::kTextCell);
    return {column};
}

// A null tree is ignored; otherwise the column definition is applied before the delegate wires
// itself to the tree.
void DerazKeysViewDataDelegate::attachTreeView(Pavisade::OutlineView *tree)
{
    if (!tree)
        return;
    Pavisade::updateColumnsDef(tree, treeColumnsDef());
    becomeDelegateOf(tree);
}

void DerazKeysViewDataDelegate::becomeDelegateOf(Pavisade::OutlineView *tree)
{
    if (!tree)
        return;
    // Sets the owner that expansion, selection and alerts go through; while no owner is set, those
    // methods return early.
    setOwner(tree);
    // Cells are only shown, never edited here, so the row look replaces the column's
    // text-cell delegate.
    tree->setItemDelegateForColumn(0, new KeyTreeItemDelegate(tree));
    // Each expand or collapse of a non-table node records its state under the node's URL. Rebuilt
    // nodes carry the same URLs, so expandOpenNode can read the state back after a reload. Table
    // nodes are leaves and are skipped.
    connect(tree, &Pavisade::OutlineView::expanded, this, [this](const QModelIndex &index) {
        const Node node = nodeForIndex(index);
        if (!node || node->value(QStringLiteral("type")).toString() == kTableNode)
            return;
        XXXLog(QStringLiteral("nodeURL=%1").arg(Bastwick::maskedURL(node->url())));
        m_nodeExpandStateCache.insert(node->url(), true);
    });
    connect(tree, &Pavisade::OutlineView::collapsed, this, [this](const QModelIndex &index) {
        const Node node = nodeForIndex(index);
        if (!node || node->value(QStringLiteral("type")).toString() == kTableNode)
            return;
        XXXLog(QStringLiteral("outlineViewItemDidCollapse=%1").arg(Bastwick::maskedURL(node->url())));
        m_nodeExpandStateCache.insert(node->url(), false);
    });
}

// --- Connecting, refreshing, closing ------------------------------------------------------

bool DerazKeysViewDataDelegate::connectToDBStoreWithProfile(const ProfilePtr &profile, bool reload)
{
    // Returns false without starting anything for a null profile or a profile the registry has no
    // store for. True means a fetch was started, and connectFinished follows unless the delegate
    // is destroyed first.
    if (!profile)
        return false;
    const DataStoreBO::StorePtr store = registry().dbStoreWithDBProfile(profile);
    if (!store)
        return false;
    // With reload set, the store reloads before the fetch, and connectCompletion later reloads the
    // tree and restores expansion.
    if (reload)
        store->reload();
    // m_connectsInFlight counts every pending connect. m_attemptsInFlight counts them per
    // connection ID, so two connects to ID 5 leave it at 2 until both answer.
    ++m_connectsInFlight;
    const qint64 connID = profile->connID();
    ++m_attemptsInFlight[connID];
    // Checked in each of the three callbacks: the fetch answer, the worker step and the main-queue
    // step. A delegate destroyed meanwhile is never touched.
    QPointer<DerazKeysViewDataDelegate> self(this);
    store->fetchDatabasesWithCallback(
        [self, reload, profile, connID](const DBStore::DatabaseList &databases,
                                        const std::shared_ptr<DBProfile> &connected,
                                        const std::optional<Bastwick::Error> &error) {
            if (!self)
                return;
            XXXLog(QStringLiteral("databases=%1").arg(databases.size()));
            if (error) {
                // On the error path only the global count drops here; the per-ID count is ended
                // inside connectFailed.
                --self->m_connectsInFlight;
                XXXLog(QStringLiteral("connectToDBStoreWithProfile error =%1").arg(error->toString()));
                self->connectFailed(profile, connID, *error);
                return;
            }
            // Finding the blank keys reads every key name (a million of them can take the
            // main thread well past a frame), so the key rows are made on a worker; the key
            // lists are immutable shared values, safe to read there.
            QList<std::tuple<QString, QString, DerazKeyList>> lists;
            // With no connected profile the loop runs over an empty list, so no rows are made and
            // databaseNodeURL never gets a null profile. Only Deraz databases with a non-null name
            // contribute, keyed by their full name.
            for (const std::shared_ptr<DBDatabase> &db : connected ? databases : DBStore::DatabaseList())
                if (const auto deraz = std::dynamic_pointer_cast<DerazDatabase>(db);
                    deraz && !db->name().isNull())
                    lists.append({db->name(), databaseNodeURL(*connected, *db), deraz->keys()});
            // Everything is captured by value, so the worker reads its own copies of the lists and
            // the profiles.
            Bastwick::globalQueue()->async([self, reload, profile, connID, databases, connected, lists] {
                // Keyed by the database's full name, the same key derazTreeNodeWithDBProfile looks
                // rows up by.
                auto rows = std::make_shared<KeyRowsByDatabase>();
                for (const auto &[name, url, keys] : lists)
                    rows->insert(name, std::make_shared<DerazKeyLeafRows>(url, keys));
                // The counters and the tree are changed only back on the main queue, after the
                // rows exist.
                Bastwick::mainQueue()->async([self, reload, profile, connID, databases, connected, rows] {
                    if (!self)
                        return;
                    --self->m_connectsInFlight;
                    // The remaining count is not consulted on success: each successful attempt
                    // completes and rebuilds the connection.
                    self->attemptEnded(connID);
                    self->connectCompletion(profile, connected, databases, reload, *rows);
                });
            });
        });
    return true;
}

// Decrements the count for the ID and returns how many attempts are still pending; at zero the
// entry is removed, and an unknown ID gives 0. A count of 2 returns 1; a count of 1 is erased and
// returns 0.
int DerazKeysViewDataDelegate::attemptEnded(qint64 connID)
{
    const auto it = m_attemptsInFlight.find(connID);
    if (it == m_attemptsInFlight.end())
        return 0;
    if (--it.value() > 0)
        return it.value();
    m_attemptsInFlight.erase(it);
    return 0;
}

void DerazKeysViewDataDelegate::connectFailed(const ProfilePtr &profile, qint64 connID,
                                              const Bastwick::Error &error)
{
    // Another attempt at the same connection is still under way (the tree reloaded twice,
    // Connect pressed twice): the last one to answer decides, so the failure is told once.
    if (attemptEnded(connID) > 0) {
        // With two attempts at ID 5, the first failure drops the count from 2 to 1 and only
        // reports itself; the connection is left open for the other attempt.
        emit connectFinished(false, profile);
        return;
    }
    closeAfterFailure(profile, connID, error);
    emit connectFinished(false, profile);
}

void DerazKeysViewDataDelegate::connectionLost(const ProfilePtr &profile, const Bastwick::Error &error)
{
    // A connect under way at the same connection answers for it: its own failure is told,
    // and its success shows the server back.
    if (!profile || m_attemptsInFlight.contains(profile->connID()))
        return;
    // With no attempt pending, a lost connection is closed and alerted exactly as a failed connect
    // is.
    closeAfterFailure(profile, profile->connID(), error);
}

void DerazKeysViewDataDelegate::closeAfterFailure(const ProfilePtr &profile, qint64 connID,
                                                  const Bastwick::Error &error)
{
    // Read before closeConnections below, so it reflects whether the connection was still
    // registered when the failure arrived, not this method's own close.
    const QList<ProfilePtr> registered = registry().dataStoreProfiles();
    const bool closedMeanwhile =
        std::none_of(registered.cbegin(), registered.cend(),
                     [connID](const ProfilePtr &p) { return p && p->connID() == connID; });
    // A connection that could not be made is closed: no row shows it, so no reload may try
    // it again behind the user's back (each try an alert over what the user did). A shown
    // connection whose server went away loses its row with it rather than go on showing
    // databases and keys it can no longer read. The user connects again when the server
    // is back.
    const Node shown = findConnectionNodeMap(profile);
    // Clears the view state's current node if it lay on this connection, and emits
    // connectionsClosed.
    closeConnections({connID});
    if (shown)
        deleteData(shown);
    // The user closed it while it was connecting: nothing is left to tell.
    if (!closedMeanwhile) {
        // The error names the server and says why.
        QString text = error.description;
        // The alert text is the error description, followed on a new line by a localized note only
        // when a row was removed.
        if (shown)
            text += QLatin1Char('\n') + L(QStringLiteral("ConnectionClosedAfterFailure"));
        // Sheet-modal on the tree's window, or with no window when no tree is attached.
        Pavisade::showSheetModalForWindow(owner() ? owner()->window() : nullptr, L(QStringLiteral("Error")),
                                          text, Pavisade::AlertStyleWarning, L(QStringLiteral("Ok")));
    }
}

void DerazKeysViewDataDelegate::closeConnections(const QVariantList &connIDs)
{
    // The registry closes the stores first, so the view state and the connectionsClosed listeners
    // see the connections already gone.
    registry().closeDataStoreByConnIDs(connIDs);
    // The screens that showed a database of a closed connection show none now.
    const auto state = dbViewState();
    const QString current = state->currentNodeURL();
    // Only a current node on one of the closed connection IDs is cleared; a current node elsewhere
    // is kept.
    if (!current.isEmpty() && connIDs.contains(QVariant(DataStoreBO::connIDByNodeURL(current)))) {
        state->setCurrentNodeURL(QString());
        state->dataStoreDerazDBChanged(QString());
    }
    emit connectionsClosed(connIDs);
}

void DerazKeysViewDataDelegate::connectCompletion(const ProfilePtr &requested, const ProfilePtr &profile,
                                                  const QList<std::shared_ptr<DBDatabase>> &dbs, bool reload,
                                                  const KeyRowsByDatabase &keyRows)
{
    // The credentials are saved before the database list is checked, so an empty answer still
    // stores them when the preference allows it.
    AppPreference *preference = AppPreference::sharedPreference();
    if (preference && preference->allowRemberPassword()) {
        preference->setMgUserName(profile->username());
        preference->setMgPassword(profile->password());
    }
    // An empty list builds no node and reports failure for the requested profile.
    if (dbs.isEmpty()) {
        emit connectFinished(false, requested);
        return;
    }

    // Computed before connectionNodeFor adds the root, so it is true only when the connection had
    // no node yet.
    const bool added = !findConnectionNodeMap(profile);
    const Node connection = connectionNodeFor(profile);
    // A Deraz scheme gets database nodes carrying key leaf rows; any other scheme gets databases
    // with their tables, or in the SQLite edition the tables directly.
    replaceChildren(connection, profile->scheme() == kDerazURLScheme
                                    ? derazTreeNodeWithDBProfile(profile, dbs, keyRows)
                                    : otherEngineChildren(profile, dbs));

    if (reload) {
        // This order matters: reloadData resets the view, expandOpenNode expands every connection
        // and restores the cached states, and updateStateNodeURL then requires the connection row
        // to be expanded.
        reloadData();
        expandOpenNode();
        // Only a connection the user just added gets a database chosen for them; a
        // rebuild of connections shown already (a reload, a reread, what is left after a
        // close) never picks one.
        if (added)
            updateStateNodeURL(connection);
    }

    // Posted only after the tree holds the new nodes, so observers that read the tree find them.
    Bastwick::NotificationCenter::defaultCenter().post(kConnectionCompletionMsg);
    dbViewState()->dataStoreConnectCompletion();
    Bastwick::NotificationCenter::defaultCenter().post(kDBConnectServerStatusMsg);
    emit connectFinished(true, requested);
}

// Returns the connection's existing root or creates one and adds it to the tree: a database-typed
// root in the SQLite edition, a store root otherwise.
XXXTreeViewDataDelegate::Node DerazKeysViewDataDelegate::connectionNodeFor(const ProfilePtr &profile)
{
    Node connection = findConnectionNodeMap(profile);
    if (!connection) {
        connection =
            DBHelper::isSQLiteVersion() ? connectionDBRootMap(profile) : connectionStoreRootMap(profile);
        addData(connection);
    }
    return connection;
}

XXXTreeViewDataDelegate::NodeList
DerazKeysViewDataDelegate::otherEngineChildren(const ProfilePtr &profile,
                                               const QList<std::shared_ptr<DBDatabase>> &dbs) const
{
    // Non-SQLite editions get one node per database, each holding its tables.
    if (!DBHelper::isSQLiteVersion())
        return databasesTreeNodeWithDBProfile(profile, dbs);
    // The local-file edition shows the tables of its one database right under the root.
    const std::shared_ptr<DBDatabase> db = dbs.value(0);
    if (!db)
        return {};
    // Refreshed before its tables are read, so the table nodes reflect the database as it is now.
    db->refresh();
    return tableTreeNodeWithDBProfile(profile, db);
}

void DerazKeysViewDataDelegate::replaceChildren(const Node &connection, const NodeList &children)
{
    // A refreshed connection's rows are replaced in place, so the tree keeps its expansion,
    // selection and scroll position; a new connection gets its rows inserted.
    if (!connection->childNodes().isEmpty()) {
        replaceChildNodes(connection, children);
        return;
    }
    // Inserted one at a time at increasing positions, which keeps the list order.
    for (qsizetype i = 0; i < children.size(); ++i)
        insertChildNode(connection, children.at(i), i);
}

// A lighter reconnect than the bool overload: it counts no attempt, drops errors and a missing
// connected profile with no alert or signal, and emits nothing. Afterward it re-notes the listed
// visible rows.
void DerazKeysViewDataDelegate::connectToDBStoreWithProfile(const ProfilePtr &profile,
                                                            const Bastwick::IndexSet &reloadAtIndex)
{
    if (!profile)
        return;
    const DataStoreBO::StorePtr store = registry().dbStoreWithDBProfile(profile);
    if (!store)
        return;
    QPointer<DerazKeysViewDataDelegate> self(this);
    store->fetchDatabasesWithCallback([self, reloadAtIndex](const DBStore::DatabaseList &databases,
                                                            const std::shared_ptr<DBProfile> &connected,
                                                            const std::optional<Bastwick::Error> &error) {
        if (!self)
            return;
        XXXLog(QStringLiteral("databases=%1").arg(databases.size()));
        if (error || !connected)
            return;
        // An empty database list leaves the tree as it is but still re-notes the listed rows.
        if (!databases.isEmpty()) {
            const Node connection = self->connectionNodeFor(connected);
            // A Deraz connection keeps the children it has.
            if (isTableEdition())
                self->replaceChildren(connection, self->otherEngineChildren(connected, databases));
        }
        if (reloadAtIndex.isEmpty())
            return;
        // Rows are looked up after any children replacement, and each row still holding a node is
        // passed to noteNodeChanged.
        for (const qint64 row : reloadAtIndex.toList())
            if (const Node node = self->itemOfRowInVisibleTreeView(row))
                self->noteNodeChanged(node);
    });
}

// A URL with no registered profile does nothing.
void DerazKeysViewDataDelegate::refreshWithNodeURL(const QString &nodeURL)
{
    const ProfilePtr profile = registry().profileByNodeURL(nodeURL);
    if (!profile)
        return;
    const qint64 row = nodeItemIndex(nodeURL);
    // A node not shown in the visible tree gets the full reconnect with reload; a shown one gets
    // the light refresh of its own row.
    if (row < 0) {
        connectToDBStoreWithProfile(profile, true);
        // Runs right after the connect starts, so it applies to the tree as it stands before the
        // answer arrives.
        expandOpenNode();
        return;
    }
    connectToDBStoreWithProfile(profile, Bastwick::IndexSet(row));
}

void DerazKeysViewDataDelegate::refresh()
{
    // With connections 3 and 5 on screen and 5 and 8 registered, node 3 is deleted, and 5 and 8
    // are reconnected with reload; 8 gets its root in connectCompletion.
    const QList<ProfilePtr> profiles = registry().dataStoreProfiles();
    // Connections no longer registered go now; the others stay on screen until their
    // new rows replace them.
    NodeList closed;
    for (const Node &node : treeMembers()) {
        // Both kinds of connection root store "ID"; a member without it reads as 0.
        const qint64 id = node->value(QStringLiteral("ID")).toLongLong();
        const bool registered = std::any_of(profiles.cbegin(), profiles.cend(),
                                            [id](const ProfilePtr &p) { return p && p->connID() == id; });
        if (!registered)
            closed.append(node);
    }
    deleteData(closed);
    for (const ProfilePtr &profile : profiles)
        connectToDBStoreWithProfile(profile, true);
}

void DerazKeysViewDataDelegate::closeDBStoreWithProfile(const ProfilePtr &profile)
{
    // The node whose "url", read as a node URL, names the profile's connection ID. A
    // connection node's "url" is its profile's URL, which starts with no number, so a
    // connection is closed through the registry and a refresh, not here.
    if (profile) {
        for (const Node &node : treeMembers()) {
            if (DataStoreBO::connIDByNodeURL(node->value(QStringLiteral("url")).toString()) ==
                profile->connID()) {
                deleteData(node);
                break;
            }
        }
    }
    // The tree reloads even for a null profile or when no node matched.
    reloadData();
}

// --- Nodes ------------------------------------------------------------------------------------

XXXTreeViewDataDelegate::Node
DerazKeysViewDataDelegate::connectionStoreRootMap(const ProfilePtr &profile) const
{
    QVariantMap values;
    // The scheme goes in "name"; isSQLiteStoreNode and the icon choice in data() read it from
    // there.
    values.insert(QStringLiteral("name"), profile->scheme());
    values.insert(QStringLiteral("type"), kStoreNode);
    values.insert(QStringLiteral("host"), profile->host());
    values.insert(QStringLiteral("port"), profile->port());
    values.insert(QStringLiteral("url"), profile->url());
    // A path is stored only when the profile has one; for "sqlite" the value "local" replaces it.
    if (!profile->path().isNull())
        values.insert(QStringLiteral("path"), profile->scheme() == QLatin1String("sqlite")
                                                  ? QStringLiteral("local")
                                                  : profile->path());
    // "ID" lets findConnectionNodeMap and refresh match this root, since its URL starts with no
    // connection number.
    values.insert(QStringLiteral("ID"), profile->connID());
    return Pavisade::TreeNode::createWithChildren(values);
}

XXXTreeViewDataDelegate::Node DerazKeysViewDataDelegate::connectionDBRootMap(const ProfilePtr &profile) const
{
    // The root is named after the last component of the profile's URL.
    const QString name = lastPathComponent(profile->url());
    QVariantMap values;
    values.insert(QStringLiteral("name"), name);
    values.insert(QStringLiteral("type"), kDatabaseNode);
    values.insert(QStringLiteral("host"), profile->host());
    values.insert(QStringLiteral("port"), profile->port());
    // The URL takes the same "<connID>/<name>" form as database nodes, so this root also matches
    // its connection by URL.
    values.insert(QStringLiteral("url"), QStringLiteral("%1/%2").arg(profile->connID()).arg(name));
    values.insert(QStringLiteral("ID"), profile->connID());
    return Pavisade::TreeNode::createWithChildren(values);
}

XXXTreeViewDataDelegate::NodeList
DerazKeysViewDataDelegate::databasesTreeNodeWithDBProfile(const ProfilePtr &profile,
                                                          const QList<std::shared_ptr<DBDatabase>> &dbs) const
{
    NodeList nodes;
    for (const std::shared_ptr<DBDatabase> &db : dbs) {
        // Null databases and ones with a null name are skipped.
        if (!db || db->name().isNull())
            continue;
        const QString name = lastPathComponent(db->name());
        QVariantMap values;
        values.insert(QStringLiteral("name"), name);
        // "isSys" picks the system icon for the database in data().
        values.insert(QStringLiteral("isSys"), db->isSystemDB());
        values.insert(QStringLiteral("type"), kDatabaseNode);
        values.insert(QStringLiteral("url"), QStringLiteral("%1/%2").arg(profile->connID()).arg(name));
        Node node = Pavisade::TreeNode::createWithChildren(values);
        // The table nodes carry the database node's name in their URLs.
        for (const Node &table : tableNodes(profile->connID(), name, db))
            node->appendChild(table);
        nodes.append(node);
    }
    return nodes;
}

XXXTreeViewDataDelegate::NodeList
DerazKeysViewDataDelegate::tableTreeNodeWithDBProfile(const ProfilePtr &profile,
                                                      const std::shared_ptr<DBDatabase> &db) const
{
    if (!db)
        return {};
    // Passes db->name() as it stands into the table URLs.
    return tableNodes(profile->connID(), db->name(), db);
}

XXXTreeViewDataDelegate::NodeList DerazKeysViewDataDelegate::tableNodes(qint64 connID, const QString &dbName,
                                                                        const std::shared_ptr<DBDatabase> &db)
{
    NodeList nodes;
    // Null tables are skipped. The nodes are plain ones made with create rather than
    // createWithChildren, so they are leaves.
    for (const std::shared_ptr<DBTable> &table : db->tables()) {
        if (!table)
            continue;
        QVariantMap values;
        values.insert(QStringLiteral("name"), table->name());
        values.insert(QStringLiteral("isSys"), table->isSystemTable());
        // Stored as text so data() can return it directly as the row's detail.
        values.insert(QStringLiteral("count"), QString::number(table->numberOfRecords()));
        values.insert(QStringLiteral("type"), kTableNode);
        values.insert(QStringLiteral("url"), tableNodeURL(connID, dbName, table->name()));
        nodes.append(Pavisade::TreeNode::create(values));
    }
    return nodes;
}

XXXTreeViewDataDelegate::NodeList
DerazKeysViewDataDelegate::derazTreeNodeWithDBProfile(const ProfilePtr &profile,
                                                      const QList<std::shared_ptr<DBDatabase>> &dbs,
                                                      const KeyRowsByDatabase &keyRows) const
{
    NodeList nodes;
    for (const std::shared_ptr<DBDatabase> &db : dbs) {
        // Null databases and ones with a null name are skipped, matching the filter used when the
        // rows were prepared.
        if (!db || db->name().isNull())
            continue;
        const QString name = lastPathComponent(db->name());
        const QString url = databaseNodeURL(*profile, *db);
        const auto deraz = std::dynamic_pointer_cast<DerazDatabase>(db);
        // A non-Deraz database gets an empty key list, so its count reads "0" and keysWereRead
        // treats it as read.
        const DerazKeyList keys = deraz ? deraz->keys() : DerazKeyList();
        QVariantMap values;
        values.insert(QStringLiteral("name"), name);
        values.insert(QStringLiteral("type"), kDerazNode);
        values.insert(QStringLiteral("count"), QString::number(keys.size()));
        if (!keysWereRead(deraz))
            values.insert(kNotReadValue, true);
        values.insert(QStringLiteral("url"), url);
        Node node = Pavisade::TreeNode::createWithChildren(values);
        // Rows prepared on the worker are found under the full name. When they are missing, for
        // example after a connect whose answer had no connected profile, they are built here on
        // the main thread.
        std::shared_ptr<DerazKeyLeafRows> rows = keyRows.value(db->name());
        if (!rows)
            rows = std::make_shared<DerazKeyLeafRows>(url, keys);
        node->setLeafRows(rows);
        nodes.append(node);
    }
    return nodes;
}

XXXTreeViewDataDelegate::Node
DerazKeysViewDataDelegate::findConnectionNodeMap(const ProfilePtr &profile) const
{
    if (!profile)
        return {};
    // A member matches by the connection ID read from its URL or by its "ID" value; the first
    // match wins, and a null profile matches nothing.
    for (const Node &node : treeMembers()) {
        if (DataStoreBO::connIDByNodeURL(node->url()) == profile->connID() ||
            node->value(QStringLiteral("ID")).toLongLong() == profile->connID())
            return node;
    }
    return {};
}

// A null node gives an empty key.
QByteArray DerazKeysViewDataDelegate::keyOfNode(const Node &node)
{
    if (!node)
        return {};
    // A key row's key comes from its parent database's leaf rows at the row's index. Any other
    // node, or leaf rows of another kind, falls back to the key name read from the URL.
    if (node->isLeafRow()) {
        if (auto rows = std::dynamic_pointer_cast<DerazKeyLeafRows>(node->leafParent()->leafRows()))
            return rows->keyAt(node->leafIndex());
    }
    return DataStoreBO::keyNameByURL(node->url());
}

// --- Expansion and selection ---------------------------------------------------------------

void DerazKeysViewDataDelegate::expandNode(const Node &node)
{
    if (owner())
        owner()->expand(indexForNode(node));
}

void DerazKeysViewDataDelegate::expandOpenNode()
{
    if (!owner())
        return;
    // Every connection is expanded unconditionally, but only their direct children are restored
    // from the cache, where an unknown URL counts as collapsed; deeper levels are not restored.
    for (const Node &connection : treeMembers()) {
        expandNode(connection);
        for (const Node &child : connection->childNodes()) {
            if (m_nodeExpandStateCache.value(child->url(), false))
                expandNode(child);
        }
    }
    updateNodeLastSelection();
}

void DerazKeysViewDataDelegate::updateNodeLastSelection()
{
    // A selection the rebuild kept is left as it is.
    if (!owner() || !owner()->selectionModel() || owner()->selectionModel()->hasSelection())
        return;
    const QString url = dbViewState()->currentNodeURL();
    if (url.isEmpty())
        return;
    // Find the node without walking the visible rows: connection, database, key.
    const QString dbURL = DataStoreBO::dbStoreURLFromNodeURL(url);
    QModelIndex found;
    for (const Node &connection : treeMembers()) {
        for (const Node &db : connection->childNodes()) {
            if (db->url() != dbURL)
                continue;
            // A current URL naming no table selects the database node itself. Otherwise the key is
            // looked for among the leaf rows, and only when the database row is expanded.
            if (DataStoreBO::tableNameByURL(url).isNull()) {
                found = indexForNode(db);
            } else if (db->leafRows() && owner()->isExpanded(indexForNode(db))) {
                const qsizetype leaf = db->leafRows()->indexOfUrl(url);
                if (leaf >= 0)
                    found = index(int(db->childNodes().size() + leaf), 0, indexForNode(db));
            }
        }
    }
    // A row under a collapsed parent is not selected.
    if (!found.isValid() || !owner()->isExpanded(found.parent()))
        return;
    // Selecting a row again tells nobody: the view state already holds it.
    m_restoringSelection = true;
    owner()->selectionModel()->setCurrentIndex(found, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    m_restoringSelection = false;
}

// Selects the first database or Deraz child of a newly added connection. Nothing is picked unless
// there is no current node, no choice is waiting and the connection row is expanded.
void DerazKeysViewDataDelegate::updateStateNodeURL(const Node &addedConnection)
{
    const auto state = dbViewState();
    // A node current or a choice waiting is the user's: nothing is picked in its place.
    if (!addedConnection || !owner() || !owner()->selectionModel() || !state->currentNodeURL().isEmpty() ||
        state->isChoiceWaiting())
        return;
    // The connection's first database, as its row shows it (expanded just before).
    const QModelIndex connection = indexForNode(addedConnection);
    if (!owner()->isExpanded(connection))
        return;
    for (const Node &child : addedConnection->childNodes()) {
        const QString type = child->value(QStringLiteral("type")).toString();
        if (type != kDatabaseNode && type != kDerazNode)
            continue;
        // Selected as a click selects it: the selection reports the choice.
        owner()->selectionModel()->setCurrentIndex(indexForNode(child), QItemSelectionModel::ClearAndSelect |
                                                                            QItemSelectionModel::Rows);
        return;
    }
}

// Returns early while a selection is being restored, and when no tree or selection model is
// attached.
void DerazKeysViewDataDelegate::outlineViewSelectionIsChanging()
{
    if (m_restoringSelection || !owner() || !owner()->selectionModel())
        return;
    QModelIndex selected = owner()->selectionModel()->currentIndex();
    // Uses the current index when it is selected, and otherwise the first selected row, or
    // nothing.
    if (!selected.isValid() || !owner()->selectionModel()->isSelected(selected)) {
        const QModelIndexList rows = owner()->selectionModel()->selectedRows();
        selected = rows.isEmpty() ? QModelIndex() : rows.first();
    }
    const Node node = nodeForIndex(selected);
    if (!node)
        return;
    const QString url = node->url();
    const QString type = node->value(QStringLiteral("type")).toString();
    XXXLog(QStringLiteral("Node url =%1 type =%2 \n").arg(Bastwick::maskedURL(url), type));
    if (url.isEmpty())
        return;
    const std::shared_ptr<SimpleDBViewState> state = dbViewState();
    std::function<void()> announce;
    // Database and Deraz nodes announce a schema change, tables and keys a unit change; a
    // connection root announces nothing.
    if (type == kDatabaseNode || type == kDerazNode)
        announce = [state, url] { state->dataStoreSelectedSchemaChanged(url); };
    else if (type == kTableNode || type == kDerazKeyNode)
        announce = [state, url] { state->dataStoreSelectedUnitChanged(url); };
    if (!announce)
        return;
    // When a chooser is set, it receives the URL and the announcement instead of the announcement
    // running at once.
    if (chooser)
        chooser(url, announce);
    else
        announce();
}

// --- Row look-ups ------------------------------------------------------------------------------

qint64 DerazKeysViewDataDelegate::nodeItemIndex(const QString &url) const
{
    // refreshWithNodeURL treats a negative result as the node not being shown.
    return indexOfUrlInVisibleTreeView(url);
}

XXXTreeViewDataDelegate::Node DerazKeysViewDataDelegate::findFirstTableNode() const
{
    // Walks the visible rows top to bottom, expanded keys included, and returns the first table or
    // key row, or a null node.
    const qint64 rows = visibleRowCount();
    for (qint64 row = 0; row < rows; ++row) {
        const Node node = itemOfRowInVisibleTreeView(row);
        const QString type = node ? node->value(QStringLiteral("type")).toString() : QString();
        if (type == kTableNode || type == kDerazKeyNode)
            return node;
    }
    return {};
}

XXXTreeViewDataDelegate::Node DerazKeysViewDataDelegate::findFirstDatabaseNode() const
{
    // Same walk as findFirstTableNode, stopping at the first database or Deraz row.
    const qint64 rows = visibleRowCount();
    for (qint64 row = 0; row < rows; ++row) {
        const Node node = itemOfRowInVisibleTreeView(row);
        const QString type = node ? node->value(QStringLiteral("type")).toString() : QString();
        if (type == kDatabaseNode || type == kDerazNode)
            return node;
    }
    return {};
}

QString DerazKeysViewDataDelegate::firstDatabaseNodeURL() const
{
    const Node node = findFirstDatabaseNode();
    return node ? node->url() : QString();
}

XXXTreeViewDataDelegate::NodeList DerazKeysViewDataDelegate::shownDatabaseNodes() const
{
    // Database nodes are never leaf rows, so only the shown node levels are walked: an
    // expanded database's keys are passed over, however many there are.
    NodeList found;
    if (!owner())
        return found;
    // A std::function lets the lambda call itself. Every node at a shown level is type-checked,
    // but only expanded nodes are descended into.
    std::function<void(const NodeList &)> walk = [&](const NodeList &nodes) {
        for (const Node &node : nodes) {
            const QString type = node->value(QStringLiteral("type")).toString();
            if (type == kDatabaseNode || type == kDerazNode)
                found.append(node);
            if (owner()->isExpanded(indexForNode(node)))
                walk(node->childNodes());
        }
    };
    walk(treeMembers());
    return found;
}

QStringList DerazKeysViewDataDelegate::databaseNodeURLs() const
{
    QStringList urls;
    for (const Node &node : shownDatabaseNodes())
        urls.append(node->url());
    return urls;
}

// Counts only kDatabaseNode, so Deraz database nodes, though listed by shownDatabaseNodes, are
// left out: two SQL databases and three Deraz ones give 2.
qint64 DerazKeysViewDataDelegate::databaseNumbers() const
{
    qint64 count = 0;
    for (const Node &node : shownDatabaseNodes())
        if (node->value(QStringLiteral("type")).toString() == kDatabaseNode)
            ++count;
    return count;
}

// --- Cells ----------------------------------------------------------------------------------------

QVariant DerazKeysViewDataDelegate::objectValueForTableColumn(const QModelIndex &index) const
{
    const Node node = nodeForIndex(index);
    // The SQLite store root shows a fixed title instead of its scheme value.
    if (node && !node->isLeafRow() && isSQLiteStoreNode(node))
        return kSQLiteStoreTitle;
    const QVariant value = XXXTreeViewDataDelegate::objectValueForTableColumn(index);
    // A Deraz database node shows its name with the key count, as "db0(42)", or "db0(not read)"
    // when its keys were not read.
    if (node && !node->isLeafRow() && node->value(QStringLiteral("type")).toString() == kDerazNode)
        return QStringLiteral("%1(%2)").arg(value.toString(),
                                            node->value(kNotReadValue).toBool()
                                                ? kNotReadLabel
                                                : node->value(QStringLiteral("count")).toString());
    return value;
}

QVariant DerazKeysViewDataDelegate::data(const QModelIndex &index, int role) const
{
    // Only the icon and detail roles are handled here, and only for column 0; every other role
    // goes to the base class.
    if (role == Qt::DecorationRole || role == KeyTreeItemDelegate::DetailRole) {
        const Node node = nodeForIndex(index);
        if (!node || index.column() != 0)
            return {};
        const QString type = node->value(QStringLiteral("type")).toString();
        const bool isSys = node->value(QStringLiteral("isSys")).toBool();
        if (role == KeyTreeItemDelegate::DetailRole) {
            // Detail text is the server's host and port for a non-SQLite store root and the record
            // count for a table; every other node has none.
            if (type == kStoreNode && !isSQLiteStoreNode(node))
                return derazServerText(node->value(QStringLiteral("host")).toString(),
                                       node->value(QStringLiteral("port")).toLongLong());
            if (type == kTableNode)
                return node->value(QStringLiteral("count")).toString();
            return {};
        }
        // The SQLite store root is checked before the generic store case, so it gets the document
        // icon.
        if (isSQLiteStoreNode(node))
            return namedIcon(QStringLiteral("DBDocs"));
        if (type == kStoreNode) {
            const QString scheme = node->value(QStringLiteral("name")).toString();
            // The scheme picks the icon: "mysql" and "postgres" have their own, and any other
            // scheme gets the Deraz icon.
            return namedIcon(scheme == QLatin1String("mysql")      ? QStringLiteral("mysql-node")
                             : scheme == QLatin1String("postgres") ? QStringLiteral("postgresql-node")
                                                                   : QStringLiteral("deraz"));
        }
        if (type == kDatabaseNode)
            return namedIcon(isSys ? QStringLiteral("DBDatabase-Sys") : QStringLiteral("DBDatabase"));
        if (type == kTableNode)
            return namedIcon(isSys ? QStringLiteral("DBTable-Sys") : QStringLiteral("DBDocs"));
        if (type == kDerazNode)
            return namedIcon(QStringLiteral("DBDatabase"));
        if (type == kDerazKeyNode)
            return namedIcon(QStringLiteral("column-key"));
        return {};
    }
    return XXXTreeViewDataDelegate::data(index, role);
}

Qt::ItemFlags DerazKeysViewDataDelegate::flags(const QModelIndex &index) const
{
    // Cells are not edited in place: a double click opens the key instead.
    return XXXTreeViewDataDelegate::flags(index) & ~Qt::ItemIsEditable;
}
