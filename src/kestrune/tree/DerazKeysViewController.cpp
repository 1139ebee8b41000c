#include <kestrune/tree/DerazKeysViewController.h>

#include <kestrune/AppNotifications.h>
#include <kestrune/KeyActions.h>
#include <kestrune/Localized.h>
#include <kestrune/data/deraz/DerazDatabase.h>
#include <kestrune/data/deraz/DerazKeyUpdate.h>
#include <kestrune/data/deraz/WriteOutcome.h>
#include <kestrune/data/records/AppPreference.h>
#include <kestrune/data/records/CellText.h>
#include <kestrune/data/records/DBProfile.h>
#include <kestrune/data/records/DBProfileDAO.h>
#include <kestrune/data/records/DerazUnit.h>
#include <kestrune/data/state/DataStoreBO.h>
#include <kestrune/data/state/SimpleDBStateManager.h>
#include <kestrune/data/state/SimpleDBViewState.h>
#include <kestrune/keys/sheets/DerazAddKeyPanel.h>
#include <kestrune/keys/sheets/DerazUpdatePanel.h>
#include <kestrune/tree/DarkListLook.h>
#include <kestrune/tree/DerazConnnectionWindowController.h>
#include <kestrune/tree/DerazKeysViewDataDelegate.h>
#include <kestrune/tree/ToolbarItems.h>

#include <pavisade/sheets/AlertSheet.h>
#include <pavisade/sheets/SheetHost.h>
#include <pavisade/trees/OutlineViewExtension.h>

#include <bastwick/ByteText.h>
#include <bastwick/URLMasking.h>
#include <bastwick/platform/DispatchQueue.h>
#include <bastwick/platform/Log.h>
#include <bastwick/platform/NotificationCenter.h>

#include <QtGui/QPainter>
#include <QtGui/QPolygonF>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHeaderView>

#include <utility>

using Kestrune::L;

namespace {

// How long a key read or a database's selection may take before the tree shows its
// spinner.
constexpr int kSpinnerDelayMs = 300;

QByteArray keyBytes(const QVariant &name)
{
    return name.metaType() == QMetaType::fromType<QByteArray>() ? name.toByteArray()
                                                                : Bastwick::bytesFromText(name.toString());
}

// Key names as posted: a list (of byte arrays or texts), one name, or nothing.
QByteArrayList keyNames(const QVariant &names)
{
    const QMetaType type = names.metaType();
    if (!names.isValid())
        return {};
    if (type == QMetaType::fromType<QByteArrayList>())
        return names.value<QByteArrayList>();
    if (type == QMetaType::fromType<QStringList>() || type == QMetaType::fromType<QVariantList>()) {
        QByteArrayList keys;
        for (const QVariant &name : names.toList())
            keys.append(keyBytes(name));
        return keys;
    }
    return {keyBytes(names)};
}

} // namespace

void DerazKeysView::drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const
{
    if (!model() || !model()->hasChildren(index))
        return;
    // A small triangle in the last indentation step: right when closed, down when open.
    const int step = indentation();
    const QRectF cell(rect.right() - step + 1, rect.top(), step, rect.height());
    const QPointF c = cell.center();
    const qreal r = 3.5;
    QPolygonF arrow;
    if (isExpanded(index))
        arrow << QPointF(c.x() - r, c.y() - r / 2) << QPointF(c.x() + r, c.y() - r / 2)
              << QPointF(c.x(), c.y() + r / 2 + 1);
    else
        arrow << QPointF(c.x() - r / 2, c.y() - r) << QPointF(c.x() - r / 2, c.y() + r)
              << QPointF(c.x() + r / 2 + 1, c.y());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette().color(QPalette::WindowText));
    painter->drawPolygon(arrow);
    painter->restore();
}

DerazKeysViewController::DerazKeysViewController(QWidget *parent)
    : X3TreeViewXibController(parent)
{
}

DerazKeysViewController::~DerazKeysViewController()
{
    if (m_joinedViewState)
        dbViewState()->removeDelegate(this);
}

std::shared_ptr<SimpleDBViewState> DerazKeysViewController::dbViewState() const
{
    return SimpleDBStateManager::sharedInstance().dbViewState();
}

DerazConnnectionWindowController *DerazKeysViewController::derazConnnectionWindowController()
{
    if (!m_connectionWindow) {
        m_connectionWindow = new DerazConnnectionWindowController(this);
        m_connectionWindow->setOwnerWindow(parentWindow());
        m_connectionWindow->setDbTreeViewDataDelegate(m_dataDelegate);
    }
    return m_connectionWindow;
}

// The interface: the tree (its own scrolling view) with the fixed parts of its set-up.
void DerazKeysViewController::loadInterface()
{
    m_tree = new DerazKeysView(this);
    m_tree->setObjectName(QStringLiteral("derazKeysView"));
    m_tree->setUniformRowHeights(true);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->header()->hide();
    m_tree->setIconSize(QSize(16, 16));
    // The one column always spans the pane: no sideways scrolling.
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tree->header()->setStretchLastSection(true);

    // A one-pixel line between the tree and the toolbar strip.
    m_hLineNox = new QFrame(this);
    m_hLineNox->setObjectName(QStringLiteral("hLineNox"));
    m_hLineNox->setFrameShape(QFrame::HLine);
    m_hLineNox->setFrameShadow(QFrame::Plain);
    m_hLineNox->setLineWidth(1);
    QPalette line = m_hLineNox->palette();
    line.setColor(QPalette::WindowText, QColor(0x3a, 0x40, 0x46));
    m_hLineNox->setPalette(line);
}

QAbstractScrollArea *DerazKeysViewController::derazKeysViewScrollView() const
{
    return m_tree;
}

Pavisade::OutlineView *DerazKeysViewController::treeXibView()
{
    return m_tree;
}

QAbstractScrollArea *DerazKeysViewController::treeViewXibScrollView()
{
    return derazKeysViewScrollView();
}

void DerazKeysViewController::treeViewStyleConfig()
{
    treeView()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The tree and the screen behind it share the dark background.
    Kestrune::applyDarkListLook(treeView(), this);
}

XXXNSTableColumnFieldList DerazKeysViewController::treeColumnsDef() const
{
    return DerazKeysViewDataDelegate::treeColumnsDef();
}

void DerazKeysViewController::treeViewDelegateConfig()
{
    if (!m_dataDelegate) {
        m_dataDelegate = new DerazKeysViewDataDelegate(nullptr, nullptr, this);
        // A connect that ends, whatever its outcome, ends the wait once no other is under way.
        connect(m_dataDelegate, &DerazKeysViewDataDelegate::connectFinished, this,
                [this] { endLoadWaitIfDone(); });
        connect(m_dataDelegate, &DerazKeysViewDataDelegate::connectionsClosed, this,
                [this](const QVariantList &connIDs) { forgetConnections(connIDs); });
        m_dataDelegate->chooser = [this](const QString &url, const std::function<void()> &announce) {
            chooseNode(url, announce);
        };
    }
    m_dataDelegate->becomeDelegateOf(treeView());
    m_dataDelegate->callback = [](const XXXTreeViewDataDelegate::Node &,
                                  const XXXTreeViewDataDelegate::Node &) {};
    treeView()->header()->setSectionResizeMode(0, QHeaderView::Stretch);
}

// The tree screen's awakening first (look, column, model, column width), then the
// screen's own: the view state, the notifications, the double click, the toolbar, and
// the automatic connection.
void DerazKeysViewController::awakeFromNib()
{
    X3TreeViewXibController::awakeFromNib();
    dbViewState()->addDelegate<SimpleDBStateDelegate>(this, Bastwick::mainQueue());
    // Joining runs on the state's queue; wait for it, so the selection of a database
    // right after the first connection already reaches the screen.
    dbViewState()->deactivate();
    m_joinedViewState = true;
    registerNotifications();
    connect(treeView(), &Pavisade::OutlineView::doubleClicked, this,
            [this](const QModelIndex &index) { doubleClickRow(index); });
    Kestrune::addKeyActions(
        treeView(),
        [this] {
            const QModelIndex current = treeView()->currentIndex();
            if (treeView()->selectionModel()->isSelected(current))
                doubleClickRow(current);
        },
        [this] { removeKey(); });
    setUpToolBarConfig();
    layoutToolBar();
    hideActivityView();
    layoutTree();
    autoLogin();
}

void DerazKeysViewController::registerNotifications()
{
    auto &center = Bastwick::NotificationCenter::defaultCenter();
    center.addObserver(this, kDerazAddKeyMsg, [this](const auto &) { addNewKey(); });
    center.addObserver(this, kDerazUpdateKeyMsg, [this](const auto &n) { updateKey(n.object); });
    center.addObserver(this, kConnectionDBMsg, [this](const auto &) { showConnectionWindow(); });
    center.addObserver(this, kCloseConnectionMsg, [this](const auto &) { closeConnection(); });
    center.addObserver(this, kDerazRemoveKeyMsg, [this](const auto &n) { removeKeyWithName(n.object); });
    center.addObserver(this, kDerazRemoveAllKeyInDBMsg,
                       [this](const auto &n) { removeAllKeyWithNodeURL(n.object); });
    center.addObserver(this, kDBMagicMsg, [this](const auto &) { magicData(); });
    center.addObserver(this, kDBProfileRequestConnectMsg, [this](const auto &n) {
        if (const auto profile = n.object.template value<std::shared_ptr<DBProfile>>())
            connectProfile(profile);
    });
    // An import reads its own server's keys again, as a save or a removal does.
    center.addObserver(this, kDBImportDataNotify, [this](const auto &n) {
        const auto db = n.object.template value<std::shared_ptr<DerazDatabase>>();
        refreshConnectionOf(db ? QString::number(db->connID()) : QString());
    });
}

// The interface keeps the tree over the screen; the tree screen then shares the column
// width and places the toolbar.
void DerazKeysViewController::resizeEvent(QResizeEvent *event)
{
    layoutTree();
    X3TreeViewXibController::resizeEvent(event);
}

void DerazKeysViewController::layoutTree()
{
    if (!m_tree)
        return;
    const int bar = hasToolBar() ? int(toolbarParentViewDefaultHeight()) : 0;
    const int line = bar > 0 ? 1 : 0;
    m_tree->setGeometry(0, 0, width(), qMax(0, height() - bar - line));
    m_hLineNox->setGeometry(0, qMax(0, height() - bar - line), width(), line);
    m_hLineNox->setVisible(line > 0);
}

Pavisade::TreeNodeList DerazKeysViewController::selectedNodes()
{
    return Pavisade::itemsAtIndexSet(treeView(), Pavisade::selectedRowIndexes(treeView()));
}

QList<XXXButtonToolBarItem> DerazKeysViewController::toolbarItemsConfig() const
{
    return Kestrune::addRemoveReloadItems(QStringLiteral("CreateNewTable"),
                                          QStringLiteral("DeleteSeletedTable"), QStringLiteral("info"));
}

void DerazKeysViewController::toolButtonClicked(QAbstractButton *sender)
{
    Kestrune::runAddRemoveReloadAction(
        sender, [this] { addNewKey(); }, [this] { removeKey(); }, [this] { refresh(); });
}

// --- Operations --------------------------------------------------------------------------------

void DerazKeysViewController::refresh()
{
    loadShowingWait([this] { m_dataDelegate->refresh(); });
}

void DerazKeysViewController::loadShowingWait(const std::function<void()> &load)
{
    beginWait(LoadWait);
    load();
    // Nothing was set going (no connection, or none that could be tried): nothing to wait for.
    endLoadWaitIfDone();
}

void DerazKeysViewController::endLoadWaitIfDone()
{
    if (m_dataDelegate->connectsInFlight() == 0)
        endWait(LoadWait);
}

void DerazKeysViewController::beginWait(Wait wait)
{
    const bool shown = m_waits != 0;
    m_waits |= wait;
    if (!shown)
        displayActivityView();
}

void DerazKeysViewController::endWait(Wait wait)
{
    if (!(m_waits & wait))
        return;
    m_waits &= ~unsigned(wait);
    if (m_waits == 0)
        hideActivityView();
}

void DerazKeysViewController::connectProfile(const std::shared_ptr<DBProfile> &profile)
{
    m_dataDelegate->connectToDBStoreWithProfile(profile);
}

void DerazKeysViewController::showConnectionWindow()
{
    derazConnnectionWindowController()->showWindow();
}

void DerazKeysViewController::autoLogin()
{
    // Without a local database there are no saved profiles to read.
    const auto dao = DBProfileDAO::create();
    const QList<std::shared_ptr<DBProfile>> profiles =
        dao ? dao->findAllProfiles() : QList<std::shared_ptr<DBProfile>>();
    int connected = 0;
    // A marked profile that cannot connect is said so instead of being tried. At start the
    // main window is not on screen yet: the alert waits for it.
    const auto refuse = [this](const QString &text) {
        Pavisade::whenWindowShown(parentWindow(), this,
                                  [this, text] { Kestrune::showWarning(parentWindow(), text); });
    };
    for (const std::shared_ptr<DBProfile> &profile : profiles) {
        if (!profile->autoLogin())
            continue;
        if (profile->host().trimmed().isEmpty()) {
            refuse(L(QStringLiteral("ProfileHostNil")).arg(profile->name()));
            continue;
        }
        profile->urlFormat();
        bool started = false;
        loadShowingWait([&] { started = m_dataDelegate->connectToDBStoreWithProfile(profile, true); });
        if (!started) {
            // Only Deraz profiles have a store to connect.
            refuse(L(QStringLiteral("ProfileSchemeNotConnectable")).arg(profile->name(), profile->scheme()));
            continue;
        }
        ++connected;
    }
    // The quick-connect window opens only when no marked profile is connecting: beside one
    // that is, it would close again as soon as that connection is made.
    if (connected == 0)
        showConnectionWindow();
}

void DerazKeysViewController::closeConnection()
{
    const Pavisade::TreeNodeList nodes = selectedNodes();
    if (nodes.isEmpty()) {
        warn(QStringLiteral("ConnnectNodeSelectedNil"));
        return;
    }
    // A selected database or key stands for the connection it belongs to; each
    // connection is named once.
    QVariantList ids;
    QStringList descriptions;
    for (const auto &selected : nodes) {
        if (!selected)
            continue;
        const Pavisade::TreeNodePtr node =
            selected->value(QStringLiteral("type")).toString() == kStoreNode
                ? selected
                : m_dataDelegate->findConnectionNodeMap(
                      DataStoreBO::sharedInstance().profileByNodeURL(selected->url()));
        if (!node)
            continue;
        const qint64 id = node->value(QStringLiteral("ID")).toLongLong();
        if (ids.contains(QVariant(id)))
            continue;
        ids.append(id);
        descriptions.append(QStringLiteral(" %1 at %2")
                                .arg(node->value(QStringLiteral("name")).toString(),
                                     derazServerText(node->value(QStringLiteral("host")).toString(),
                                                     node->value(QStringLiteral("port")).toLongLong())));
    }
    if (ids.isEmpty())
        return;
    const QString text = L(ids.size() == 1 ? QStringLiteral("CloseOneConnectionMessage")
                                           : QStringLiteral("CloseConnectionMessage"))
                             .arg(descriptions.join(QLatin1Char(',')));
    QPointer<DerazKeysViewController> self(this);
    Kestrune::confirmWarning(
        parentWindow(), text,
        [self, ids](qint64) {
            if (!self)
                return;
            self->m_dataDelegate->closeConnections(ids);
            self->refresh();
        },
        [] { XXXLog(QStringLiteral("dropTable cancelled")); });
}

void DerazKeysViewController::doubleClickRow(const QModelIndex &index)
{
    const auto node = m_dataDelegate->nodeForIndex(index);
    if (!node || node->value(QStringLiteral("type")).toString() != kDerazKeyNode)
        return;
    // The key is read from its own database: once a choice of that database waiting for
    // its server is told (the read waits behind its selection), the sheet opens. A key row
    // takes its database from the row above it rather than from its own URL, which holds
    // the whole name (megabytes for some keys).
    const QString dbURL =
        node->isLeafRow() ? node->leafParent()->url() : DataStoreBO::dbStoreURLFromNodeURL(node->url());
    readKeyForSheet(
        std::dynamic_pointer_cast<DerazDatabase>(DataStoreBO::sharedInstance().databaseByNodeURL(dbURL)),
        DerazKeysViewDataDelegate::keyOfNode(node));
}

void DerazKeysViewController::readKeyForSheet(const std::shared_ptr<DerazDatabase> &db, const QByteArray &key)
{
    if (!db)
        return;
    // One sheet at a time: clicks while the key is being read or its sheet is open do
    // nothing (the sheet is modal; a second one would stack on it).
    if (m_keyReadPending || isSheetOpen())
        return;
    m_keyReadPending = true;
    const quint64 read = ++m_keyReadCount;
    QPointer<DerazKeysViewController> self(this);
    const QString name = Kestrune::displayText(key);
    // A read held back behind a long operation shows that it is under way.
    Bastwick::after(kSpinnerDelayMs, [self, read] {
        if (self && self->m_keyReadPending && self->m_keyReadCount == read)
            self->beginWait(KeyReadWait);
    });
    db->fetchKeyInfo(
        key,
        [self, db, name](const std::optional<DerazUnit> &unit) {
            if (!self)
                return;
            self->endKeyRead();
            // Its database is not the current one (the user chose another while the key
            // was read): the sheet would open over another database's keys.
            if (!SimpleDBStateManager::sharedInstance().isCurrentDatabase(db.get()))
                return;
            if (!unit) {
                self->showWarningInfo(tr("The key \"%1\" no longer exists.").arg(name));
                return;
            }
            // Its type changed between the read of its type and that of its values: there
            // is nothing whole to edit (and nothing empty may be written back).
            if (!DerazKeyUpdate::hasContent(*unit)) {
                self->showWarningInfo(
                    tr("The key \"%1\" changed on the server while it was being read; open it again.")
                        .arg(name));
                return;
            }
            self->m_readForSheet = *unit;
            Bastwick::NotificationCenter::defaultCenter().post(kDerazUpdateKeyMsg,
                                                               QVariant::fromValue(*unit));
            self->m_readForSheet.reset();
        },
        [self](const Bastwick::Error &error) {
            if (!self)
                return;
            self->endKeyRead();
            self->showWarningInfo(error.description);
        });
}

void DerazKeysViewController::endKeyRead()
{
    m_keyReadPending = false;
    endWait(KeyReadWait);
}

bool DerazKeysViewController::isSheetOpen() const
{
    return (m_derazAddKeyPanel && m_derazAddKeyPanel->isVisible()) ||
           (m_derazUpdatePanel && m_derazUpdatePanel->isVisible());
}

void DerazKeysViewController::adoptSheet(DerazKeyPanel *sheet)
{
    // The sheet stays a window of its own: its parent is set keeping its window flags.
    sheet->setParent(this, sheet->windowFlags());
}

DerazAddKeyPanel *DerazKeysViewController::derazAddKeyPanel()
{
    if (!m_derazAddKeyPanel) {
        m_derazAddKeyPanel = new DerazAddKeyPanel;
        adoptSheet(m_derazAddKeyPanel);
    }
    return m_derazAddKeyPanel;
}

DerazUpdatePanel *DerazKeysViewController::derazUpdatePanel()
{
    if (!m_derazUpdatePanel) {
        m_derazUpdatePanel = new DerazUpdatePanel;
        adoptSheet(m_derazUpdatePanel);
    }
    return m_derazUpdatePanel;
}

void DerazKeysViewController::addNewKey()
{
    // While the row chosen waits for its server the sheet does not open: it says why, as
    // every button without a current database does.
    derazAddKeyPanel()->beginWithUnit(parentWindow(), QVariant());
}

void DerazKeysViewController::updateKey(const QVariant &unit)
{
    // Several requests for one sheet (a double click in the tree and one in the browser)
    // open it once.
    if (isSheetOpen() || !unit.canConvert<DerazUnit>())
        return;
    const QByteArray key = unit.value<DerazUnit>().key();
    // The key this controller has just read opens as read. Any other unit (a row of the
    // browser's or the query's page, read with its page) is read again first: the sheet
    // shows, and its save compares with, the key as the server holds it now.
    if (m_readForSheet && m_readForSheet->key() == key) {
        derazUpdatePanel()->beginWithUnit(parentWindow(), QVariant::fromValue(*m_readForSheet));
        return;
    }
    readKeyForSheet(SimpleDBStateManager::sharedInstance().currentDatabase(), key);
}

void DerazKeysViewController::dbChangedNofifyIfNeeded(const QString &nodeURL)
{
    chooseNode(nodeURL, {});
}

void DerazKeysViewController::chooseNode(const QString &nodeURL, const std::function<void()> &announce)
{
    // Without an announcement this is one the tree made, heard back from the view state,
    // which delivers it later (posted). A choice waiting now was made after it: the user's
    // latest, which the older one must not undo.
    if (!announce && m_beingSelected)
        return;
    const auto db =
        std::dynamic_pointer_cast<DerazDatabase>(DataStoreBO::sharedInstance().databaseByNodeURL(nodeURL));
    if (!db || sameDerazDatabase(db.get(), m_database.get())) {
        stayInFollowedDatabase(db, nodeURL, announce);
        return;
    }
    // The latest choice is told once its database is selected; a later one in the same
    // database takes the place of the one before it.
    m_announce = announce;
    if (announce)
        offerNothingWhileChoiceWaits(nodeURL);
    if (sameDerazDatabase(db.get(), m_beingSelected.get())) {
        // Its selection is under way already (the screens' reads select on their own
        // connection, should a reload have made a new one meanwhile).
        m_beingSelected = db;
        return;
    }
    selectChosenDatabase(db, nodeURL);
}

void DerazKeysViewController::stayInFollowedDatabase(const std::shared_ptr<DerazDatabase> &db,
                                                     const QString &nodeURL,
                                                     const std::function<void()> &announce)
{
    // Back in the database followed now (or on no database): a choice still waiting for
    // its server is dropped, or its answer would move the screens away from here. The
    // database is the latest object for it (a reload makes new ones).
    if (db)
        m_database = db;
    endChoiceWait();
    m_announce = {};
    if (!announce)
        return;
    announce();
    // Told without a selection sent: the screens that follow only told choices (the
    // console) hear of it all the same, also of a database no object stands for yet (its
    // connection's key lists being read again).
    dbViewState()->dataStoreDerazDBChanged(nodeURL);
}

void DerazKeysViewController::offerNothingWhileChoiceWaits(const QString &nodeURL)
{
    // From the user's choice on, nothing of the database left is offered: no database is
    // current until the choice is told, and the screens drop what they show. The view
    // state keeps the latest choice's node, which the buttons name meanwhile.
    const auto state = dbViewState();
    const bool waitingAlready = state->isChoiceWaiting();
    state->beginChoiceWait(nodeURL);
    if (!waitingAlready)
        state->dataStoreDerazDBChanged(QString());
}

void DerazKeysViewController::selectChosenDatabase(const std::shared_ptr<DerazDatabase> &db,
                                                   const QString &nodeURL)
{
    m_beingSelected = db;
    const quint64 choice = ++m_choiceCount;
    // The screens hear of the choice once its database is selected on the server: their
    // reads of it then find it selected, and none is sent to a server that did not
    // answer.
    QPointer<DerazKeysViewController> self(this);
    const auto waiting = [self, choice] {
        return self && self->m_beingSelected && self->m_choiceCount == choice;
    };
    // A choice held back behind a long operation shows that it waits.
    Bastwick::after(kSpinnerDelayMs, [self, waiting] {
        if (waiting())
            self->beginWait(ChoiceWait);
    });
    db->chooseSelf([self, waiting, nodeURL](const std::optional<Bastwick::Error> &error, bool answered) {
        // Another database chosen meanwhile is the one followed now.
        if (waiting())
            self->chosenDatabaseSelected(nodeURL, error, answered);
    });
}

void DerazKeysViewController::chosenDatabaseSelected(const QString &nodeURL,
                                                     const std::optional<Bastwick::Error> &error,
                                                     bool answered)
{
    const auto chosen = m_beingSelected;
    endChoiceWait();
    const std::function<void()> announce = std::exchange(m_announce, {});
    // A server that did not answer is told once, here, and its connection closed as a
    // failed reload closes it: left open, every later reload would try it again and tell
    // it again over whatever the user did on another server. A refusal leaves the
    // connection usable: the screens' reads select again and tell it.
    if (error && !answered) {
        choiceFailed(nodeURL, *error);
        return;
    }
    m_database = chosen;
    if (announce)
        announce();
    dbViewState()->dataStoreDerazDBChanged(nodeURL);
}

void DerazKeysViewController::endChoiceWait()
{
    m_beingSelected.reset();
    endWait(ChoiceWait);
}

void DerazKeysViewController::choiceFailed(const QString &nodeURL, const Bastwick::Error &error)
{
    dropChoice();
    m_dataDelegate->connectionLost(DataStoreBO::sharedInstance().profileByNodeURL(nodeURL), error);
}

void DerazKeysViewController::dropChoice()
{
    // The user's choice is not told: the tree selects nothing and the view state holds no
    // node, so neither the database left nor the one chosen is offered until the user
    // chooses again (the tree's rebuilds pick no node meanwhile).
    const auto state = dbViewState();
    if (state->isChoiceWaiting()) {
        state->giveUpChoice();
        treeView()->selectionModel()->clearSelection();
    }
}

void DerazKeysViewController::forgetConnections(const QVariantList &connIDs)
{
    const auto closed = [&connIDs](const std::shared_ptr<DerazDatabase> &db) {
        return db && connIDs.contains(QVariant(db->connID()));
    };
    // Nothing of a closed connection is followed or chosen any more. A choice of one of
    // its databases is dropped at once, told to nobody: the work queued behind it would
    // open the connection again to answer it, and the choice would make a database of a
    // connection no row shows the current one (its spinner turning till then).
    if (closed(m_database))
        m_database.reset();
    if (closed(m_beingSelected)) {
        endChoiceWait();
        m_announce = {};
        dropChoice();
    }
}

// --- View state ---------------------------------------------------------------------------------

void DerazKeysViewController::dataStoreConnectCompletion(SimpleDBState *)
{
    endLoadWaitIfDone();
}

void DerazKeysViewController::dataStoreSelectedUnitChanged(SimpleDBViewState *, const QString &nodeURL)
{
    XXXLog(QStringLiteral("dataStoreSelectedUnitChanged nodeURL %1").arg(Bastwick::maskedURL(nodeURL)));
    dbChangedNofifyIfNeeded(nodeURL);
}

void DerazKeysViewController::dataStoreSelectedSchemaChanged(SimpleDBState *, const QString &nodeURL)
{
    XXXLog(QStringLiteral("dataStoreSelectedSchemaChanged nodeURL %1").arg(Bastwick::maskedURL(nodeURL)));
    dbChangedNofifyIfNeeded(nodeURL);
}

void DerazKeysViewController::dataStoreDerazKeyChanged(SimpleDBViewState *, const QString &nodeURL,
                                                       const QByteArray &)
{
    refreshConnectionOf(nodeURL);
}

void DerazKeysViewController::dataStoreDerazKeyRemoved(SimpleDBViewState *, const QString &nodeURL,
                                                       const QByteArrayList &)
{
    refreshConnectionOf(nodeURL);
}

void DerazKeysViewController::dataStoreDerazKVChanged(SimpleDBViewState *, const QString &nodeURL,
                                                      const QVariantList &)
{
    refreshConnectionOf(nodeURL);
}

void DerazKeysViewController::refreshConnectionOf(const QString &nodeURL)
{
    // A change on one server reads that server's keys again, and no other's: a server
    // that went away meanwhile is told when the user reloads or chooses it, never over
    // the outcome of a change made on another one. A change of a connection closed
    // meanwhile (or of none) reads nothing: nothing of it is left to show.
    const std::shared_ptr<DBProfile> profile = DataStoreBO::sharedInstance().profileByNodeURL(nodeURL);
    if (!profile)
        return;
    loadShowingWait([&] { m_dataDelegate->connectToDBStoreWithProfile(profile, true); });
}

// --- Key removal and sample data ------------------------------------------------------------

void DerazKeysViewController::warn(const QString &key)
{
    Kestrune::showWarning(parentWindow(), L(key));
}

void DerazKeysViewController::warnUnlessDone(const WriteOutcome &outcome)
{
    switch (outcome.kind()) {
    case WriteOutcome::Kind::Written:
    case WriteOutcome::Kind::NothingToSend:
        break;
    case WriteOutcome::Kind::Refused:
    case WriteOutcome::Kind::ChangedByAnotherClient:
    case WriteOutcome::Kind::AppliedInPart:
    case WriteOutcome::Kind::OutcomeUnknown:
    case WriteOutcome::Kind::Cancelled:
        showWarningInfo(outcome.reason());
        break;
    }
}

void DerazKeysViewController::reportKeysRemoved(const WriteOutcome &outcome, const QString &nodeURL,
                                                const QByteArrayList &keys)
{
    // The reason says what was removed and why the rest was not; the key lists hear of
    // the removal only when they may no longer show what the server holds.
    warnUnlessDone(outcome);
    if (outcome.keyListsMustBeReadAgain())
        dbViewState()->dataStoreDerazKeyRemoved(nodeURL, keys);
}

void DerazKeysViewController::removeKey()
{
    if (selectedNodes().isEmpty() || dbViewState()->currentNodeURL().isEmpty()) {
        warn(QStringLiteral("KeySelectedNil"));
        return;
    }
    const SelectedKeys selected = selectedKeysByDatabase();
    if (selected.names.isEmpty())
        return;
    // The rows of a connection being read again stay on screen, but no database stands
    // for them until the reread ends: the question could not say where the keys go from,
    // so none is asked.
    QStringList databases;
    for (const SelectedKeys::InDatabase &in : selected.databases) {
        if (!in.db) {
            showWarningInfo(Kestrune::noDatabaseTextAt(in.nodeURL));
            return;
        }
        databases.append(derazDatabaseText(*in.db));
    }
    // The question names every database the keys go from, each with its server.
    const QString text = Kestrune::dropKeyMessage(selected.names, databases.join(QStringLiteral(", ")));
    QPointer<DerazKeysViewController> self(this);
    Kestrune::confirmWarning(
        parentWindow(), text,
        [self, selected](qint64 button) {
            XXXLog(QStringLiteral("button pressed %1").arg(button));
            if (self)
                self->removeConfirmedKeys(selected);
        },
        [] { XXXLog(QStringLiteral("dropTable cancelled")); });
}

DerazKeysViewController::SelectedKeys DerazKeysViewController::selectedKeysByDatabase()
{
    // Keys may be selected in several databases: each goes to the database it was
    // selected in, which its node URL names.
    SelectedKeys selected;
    QHash<QString, qsizetype> indexOf;
    for (const auto &node : selectedNodes()) {
        if (!node || node->value(QStringLiteral("type")).toString() != kDerazKeyNode)
            continue;
        const QString dbURL = DataStoreBO::dbStoreURLFromNodeURL(node->url());
        if (!indexOf.contains(dbURL)) {
            indexOf.insert(dbURL, selected.databases.size());
            selected.databases.append({dbURL,
                                       std::dynamic_pointer_cast<DerazDatabase>(
                                           DataStoreBO::sharedInstance().databaseByNodeURL(dbURL)),
                                       {}});
        }
        selected.databases[indexOf.value(dbURL)].keys.append(DerazKeysViewDataDelegate::keyOfNode(node));
        selected.names.append(node->value(QStringLiteral("name")).toString());
    }
    return selected;
}

void DerazKeysViewController::removeConfirmedKeys(const SelectedKeys &selected)
{
    const DataStoreBO &registry = DataStoreBO::sharedInstance();
    for (const SelectedKeys::InDatabase &in : selected.databases) {
        if (!registry.dbStoreServing(*in.db)) {
            // The connection was closed while the question was open: the warning says so.
            showWarningInfo(SimpleDBStateManager::closedConnectionText(*in.db));
            continue;
        }
        // The latest object for the database (a reread makes new ones), or, while its
        // connection is being read again, the one asked about.
        auto db = std::dynamic_pointer_cast<DerazDatabase>(registry.databaseByNodeURL(in.nodeURL));
        if (!db)
            db = in.db;
        db->removeKeys(in.keys, removalCompletion(in.nodeURL, in.keys));
    }
}

std::function<void(const WriteOutcome &outcome)>
DerazKeysViewController::removalCompletion(const QString &nodeURL, const QByteArrayList &keys)
{
    QPointer<DerazKeysViewController> self(this);
    return [self, nodeURL, keys](const WriteOutcome &outcome) {
        if (self)
            self->reportKeysRemoved(outcome, nodeURL, keys);
    };
}

void DerazKeysViewController::removeKeyWithName(const QVariant &names)
{
    const QByteArrayList keys = keyNames(names);
    if (const auto db = currentDatabaseOrWarn())
        db->removeKeys(keys, removalCompletion(dbViewState()->currentNodeURL(), keys));
}

void DerazKeysViewController::removeAllKeyWithNodeURL(const QVariant &nodeURL)
{
    // The user confirmed emptying the database the node URL names: no other is emptied in
    // its place, whatever became current since the question was asked.
    const QString confirmed = DataStoreBO::dbStoreURLFromNodeURL(nodeURL.toString());
    const auto named =
        std::dynamic_pointer_cast<DerazDatabase>(DataStoreBO::sharedInstance().databaseByNodeURL(confirmed));
    if (!named) {
        showWarningInfo(Kestrune::noDatabaseTextAt(confirmed));
        return;
    }
    if (!SimpleDBStateManager::sharedInstance().isCurrentDatabase(named.get())) {
        showWarningInfo(SimpleDBStateManager::sharedInstance().droppedActionText(*named));
        return;
    }
    named->removeAllKey(removalCompletion(confirmed, {}));
}

std::shared_ptr<DerazDatabase> DerazKeysViewController::currentDatabaseOrWarn()
{
    const auto db = SimpleDBStateManager::sharedInstance().currentDatabase();
    if (!db)
        showWarningInfo(Kestrune::noCurrentDatabaseText());
    return db;
}

void DerazKeysViewController::magicData()
{
    const auto db = currentDatabaseOrWarn();
    if (!db)
        return;
    if (!treeView()->selectionModel()->hasSelection()) {
        warn(QStringLiteral("DataBaseSelectedNil"));
        return;
    }
    const QString text = L(QStringLiteral("MagicTestDataMessage"))
                             .arg(AppPreference::sharedPreference()->magicNumbers())
                             .arg(derazDatabaseText(*db));
    QPointer<DerazKeysViewController> self(this);
    const QString nodeURL = dbViewState()->currentNodeURL();
    Kestrune::confirmWarning(
        parentWindow(), text,
        [self, db, nodeURL](qint64 button) {
            XXXLog(QStringLiteral("button pressed %1").arg(button));
            if (!self)
                return;
            // Only into the database asked about, while it is still the current one: its
            // connection may have been closed behind the question (a write would open it
            // again, to a server no row shows), and another database chosen.
            if (!SimpleDBStateManager::sharedInstance().isCurrentDatabase(db.get())) {
                self->showWarningInfo(SimpleDBStateManager::sharedInstance().droppedActionText(*db));
                return;
            }
            // Read again: the preferences window may have changed it meanwhile.
            const qint64 count = AppPreference::sharedPreference()->magicNumbers();
            db->magicData(count, [self, nodeURL](const WriteOutcome &outcome) {
                if (!self)
                    return;
                self->warnUnlessDone(outcome);
                // Keys that may have been written are read again.
                if (outcome.keyListsMustBeReadAgain())
                    self->dbViewState()->dataStoreDerazKeyChanged(nodeURL, QByteArray());
            });
        },
        [] { XXXLog(QStringLiteral("magic cancelled")); });
}
