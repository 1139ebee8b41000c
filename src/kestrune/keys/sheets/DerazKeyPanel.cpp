#include <kestrune/keys/sheets/DerazKeyPanel.h>

#include <kestrune/Localized.h>
#include <kestrune/data/deraz/DerazDatabase.h>
#include <kestrune/data/deraz/DerazDatabaseIdentity.h>
#include <kestrune/data/deraz/DerazDatabaseText.h>
#include <kestrune/data/deraz/WriteOutcome.h>
#include <kestrune/data/model/DBConnection.h>
#include <kestrune/data/model/DBStore.h>
#include <kestrune/data/records/DBProfile.h>
#include <kestrune/data/records/DerazKV.h>
#include <kestrune/data/records/DerazType.h>
#include <kestrune/data/state/DataStoreBO.h>
#include <kestrune/data/state/SimpleDBStateDelegate.h>
#include <kestrune/data/state/SimpleDBStateManager.h>
#include <kestrune/data/state/SimpleDBViewState.h>
#include <kestrune/keys/sheets/DerazAddHashViewController.h>
#include <kestrune/keys/sheets/DerazAddListXibViewController.h>
#include <kestrune/keys/sheets/DerazAddSetViewController.h>
#include <kestrune/keys/sheets/DerazAddStringViewController.h>
#include <kestrune/keys/sheets/DerazAddZSetViewController.h>

#include <pavisade/forms/XXXSpinningProgressIndicator.h>
#include <pavisade/sheets/AlertSheet.h>

#include <bastwick/platform/DispatchQueue.h>
#include <bastwick/platform/Log.h>

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using Kestrune::L;

namespace {

constexpr int kTypeCount = 5;

// Hears the view state's announcements that come when a connection's databases may have
// been read (a connection completed, the database changed), for a sheet that waits for
// them.
class RereadWatch : public QObject, public SimpleDBStateDelegate
{
public:
    RereadWatch(std::function<void()> heard, QObject *parent)
        : QObject(parent)
        , m_heard(std::move(heard))
    {
    }
    void dataStoreConnectCompletion(SimpleDBState *) override { m_heard(); }
    void dataStoreDerazDBChanged(SimpleDBViewState *, const QString &) override { m_heard(); }

private:
    std::function<void()> m_heard;
};

} // namespace

namespace {

// Whether a one-key record holds any row.
bool hasRows(const QVariant &record, int type)
{
    switch (type) {
    case DerazKeyTypeHash:
        return !record.value<DerazHashKV>().pairs().isEmpty();
    case DerazKeyTypeList:
        return !record.value<DerazListKV>().values().isEmpty();
    case DerazKeyTypeSet:
        return !record.value<DerazSetKV>().values().isEmpty();
    case DerazKeyTypeZSet:
        return !record.value<DerazZSetKV>().pairs().isEmpty();
    default:
        return true;
    }
}

} // namespace

DerazKeyPanel::DerazKeyPanel(QWidget *parent)
    : XXXPanel(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(0);
    m_segments = new QButtonGroup(this);
    m_segments->setExclusive(true);
    for (int type = 0; type < kTypeCount; ++type) {
        auto *segment = new QToolButton(this);
        segment->setText(DerazType(quint32(type)));
        segment->setCheckable(true);
        segment->setMinimumWidth(64);
        m_segments->addButton(segment, type);
        top->addWidget(segment);
    }
    connect(m_segments, &QButtonGroup::idClicked, this, &DerazKeyPanel::keyTypeChangeBtnClicked);
    top->addStretch(1);
    m_keyTypeImageView = new QLabel(this);
    m_keyTypeImageView->setFixedSize(28, 28);
    top->addWidget(m_keyTypeImageView);
    layout->addLayout(top);

    m_mainView = new QWidget(this);
    m_mainView->setMinimumSize(560, 320);
    auto *host = new QVBoxLayout(m_mainView);
    host->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_mainView, 1);
    m_screens = Kestrune::ScreenSwitch(m_mainView);

    // What OK saves into, on a line of its own: a long host name wraps rather than widening
    // the sheet.
    m_databaseLabel = new QLabel(this);
    m_databaseLabel->setObjectName(QStringLiteral("databaseLabel"));
    m_databaseLabel->setWordWrap(true);
    layout->addWidget(m_databaseLabel);

    auto *bottom = new QHBoxLayout;
    m_loadingIndicator = new XXXSpinningProgressIndicator(this);
    m_loadingIndicator->setFixedSize(20, 20);
    bottom->addWidget(m_loadingIndicator);
    bottom->addStretch(1);
    m_cancelButton = new QPushButton(L(QStringLiteral("Cancel")), this);
    m_cancelButton->setAutoDefault(false);
    m_okButton = new QPushButton(L(QStringLiteral("Ok")), this);
    m_okButton->setDefault(true);
    bottom->addWidget(m_cancelButton);
    bottom->addWidget(m_okButton);
    layout->addLayout(bottom);
    setOkBtn(m_okButton);
    setCancelBtn(m_cancelButton);
    connect(m_okButton, &QPushButton::clicked, this, &DerazKeyPanel::ok);
    connect(m_cancelButton, &QPushButton::clicked, this, &DerazKeyPanel::cancel);
    // An ended sheet holds no database: the next one takes its own when it begins.
    connect(this, &XSheet::sheetEnded, this, [this] {
        m_database.reset();
        stopAwaiting();
    });

    hideActivityView();
    viewControllersConfig();
    switchViewAtIndex(0);
    showKeyType(0);
}

DerazKeyPanel::~DerazKeyPanel() = default;

void DerazKeyPanel::viewControllersConfig()
{
    m_controllers = {new DerazAddStringViewController(m_mainView), new DerazAddHashViewController(m_mainView),
                     new DerazAddListXibViewController(m_mainView), new DerazAddSetViewController(m_mainView),
                     new DerazAddZSetViewController(m_mainView)};
    for (DerazKeyEditorViewController *editor : m_controllers) {
        // Messages of an editor (a refused score) open on this sheet.
        editor->setParentWindow(this);
        editor->hide();
    }
}

DerazKeyEditorViewController *DerazKeyPanel::currentViewController() const
{
    return static_cast<DerazKeyEditorViewController *>(m_screens.current());
}

void DerazKeyPanel::switchViewAtIndex(qint64 index)
{
    m_screens.show(m_controllers, index);
}

void DerazKeyPanel::keyTypeChangeBtnClicked(int segment)
{
    switchViewAtIndex(segment);
}

void DerazKeyPanel::showKeyType(int type)
{
    m_keyTypeImageView->setPixmap(DerazTypeImage(quint32(type)).pixmap(28, 28));
    if (QAbstractButton *segment = m_segments->button(type))
        segment->setChecked(true);
}

SimpleDBStateManager *DerazKeyPanel::stateManager() const
{
    return m_stateManager ? m_stateManager : &SimpleDBStateManager::sharedInstance();
}

DataStoreBO &DerazKeyPanel::registry() const
{
    return m_registry ? *m_registry : DataStoreBO::sharedInstance();
}

std::shared_ptr<SimpleDBViewState> DerazKeyPanel::stateDelegate() const
{
    return stateManager()->dbViewState();
}

void DerazKeyPanel::displayActivityView()
{
    m_loadingIndicator->show();
    m_loadingIndicator->startAnimation();
}

void DerazKeyPanel::hideActivityView()
{
    m_loadingIndicator->stopAnimation();
    m_loadingIndicator->hide();
}

void DerazKeyPanel::setSaving(bool saving)
{
    m_saving = saving;
    m_okButton->setEnabled(!saving);
}

std::optional<QString> DerazKeyPanel::refusal(const QVariantList &kvs, int type) const
{
    Q_UNUSED(kvs);
    Q_UNUSED(type);
    return std::nullopt;
}

void DerazKeyPanel::save(const std::shared_ptr<DerazDatabase> &database, const QVariantList &kvs, int type,
                         qint64 ttl, SaveDone done)
{
    database->saveKVs(kvs, type, ttl, [done](const WriteOutcome &outcome) { done(outcome, false); });
}

void DerazKeyPanel::ok()
{
    if (m_saving || !currentViewController())
        return;
    if (!currentViewController()->commitEdits())
        return;
    const QVariantList kvs = currentViewController()->kvs();
    const int type = int(lastViewIndex());
    if (const std::optional<QString> refused = recordsRefusal(kvs, type)) {
        showWarning(*refused);
        return;
    }
    const std::optional<QString> nodeURL = destinationNodeURLOrWarn();
    if (!nodeURL)
        return;
    send(kvs, type, *nodeURL);
}

std::optional<QString> DerazKeyPanel::recordsRefusal(const QVariantList &kvs, int type) const
{
    // Only the string editor hands no record: no row of it has a key.
    if (kvs.isEmpty())
        return tr("No row has a key; nothing was saved.");
    if (type != DerazKeyTypeString) {
        if (keyOfRecord(kvs.first(), type).isEmpty())
            return tr("The key has no name; nothing was saved.");
        if (!hasRows(kvs.first(), type))
            return tr("A %1 key needs at least one filled-in row; nothing was saved.")
                .arg(DerazType(quint32(type)));
    }
    if (std::optional<QString> refused = refusal(kvs, type))
        return refused;
    return currentViewController()->ttlRefusal();
}

std::optional<QString> DerazKeyPanel::destinationNodeURLOrWarn()
{
    // The database the sheet began on, never the one current now: the user may have chosen
    // another meanwhile, or its connection may have closed behind the sheet.
    takeAwaitedDatabase();
    if (!m_database) {
        showWarning(noDatabaseText());
        return std::nullopt;
    }
    // A write on a closed connection would open it again, to a server the user has left.
    const std::optional<QString> nodeURL = registry().dbNodeURLServing(*m_database);
    if (!nodeURL)
        showWarning(closedText(derazDatabaseText(*m_database)));
    return nodeURL;
}

QString DerazKeyPanel::noDatabaseText() const
{
    if (m_awaitedNodeURL.isEmpty())
        return L(QStringLiteral("DataBaseSelectedNil"));
    switch (awaitedDatabaseState()) {
    case AwaitedDatabase::BeingReadAgain:
        return tr("Nothing was saved: %1 is still being read again. Press Ok again once this sheet says it "
                  "saves into it.")
            .arg(m_awaitedText);
    case AwaitedDatabase::ConnectionClosed:
        return closedText(m_awaitedText);
    case AwaitedDatabase::Gone:
        break;
    }
    return tr("This sheet saves into %1, and its server no longer has that database. Nothing was saved.")
        .arg(m_awaitedText);
}

QString DerazKeyPanel::closedText(const QString &database)
{
    return tr("This sheet saves into %1, and that connection has been closed since the sheet opened. Nothing "
              "was saved.")
        .arg(database);
}

void DerazKeyPanel::send(const QVariantList &kvs, int type, const QString &nodeURL)
{
    const qint64 ttl = currentViewController()->ttl();
    const std::optional<QString> leftOut = currentViewController()->leftOutText();
    displayActivityView();
    setSaving(true);
    QPointer<DerazKeyPanel> self(this);
    save(m_database, kvs, type, ttl, [self, kvs, leftOut, nodeURL](const WriteOutcome &outcome, bool told) {
        if (self)
            self->saveFinished(outcome, told, nodeURL, kvs, leftOut);
    });
}

void DerazKeyPanel::saveFinished(const WriteOutcome &outcome, bool told, const QString &nodeURL,
                                 const QVariantList &kvs, const std::optional<QString> &leftOut)
{
    hideActivityView();
    setSaving(false);
    // Whenever the server may differ from what the key lists show (the save wrote, may
    // have written, or was refused because another client had changed the key), the
    // records are announced with the database they were saved into, so that its lists
    // are read again.
    if (outcome.keyListsMustBeReadAgain())
        stateDelegate()->dataStoreDerazKVChanged(nodeURL, kvs);
    switch (outcome.kind()) {
    case WriteOutcome::Kind::Written:
        XXXPanel::ok();
        if (leftOut)
            Kestrune::showWarning(parentWindow(), tr("%1 The other rows were saved.").arg(*leftOut));
        if (currentViewController())
            currentViewController()->clearData();
        return;
    case WriteOutcome::Kind::NothingToSend:
        XXXPanel::ok();
        if (leftOut)
            Kestrune::showWarning(parentWindow(),
                                  tr("%1 Nothing else had changed: nothing was written.").arg(*leftOut));
        return;
    case WriteOutcome::Kind::AppliedInPart:
    case WriteOutcome::Kind::OutcomeUnknown:
    case WriteOutcome::Kind::Refused:
    case WriteOutcome::Kind::ChangedByAnotherClient:
    case WriteOutcome::Kind::Cancelled:
        break;
    }
    if (!told)
        showWarning(L(outcome.reason()));
}

void DerazKeyPanel::cancel()
{
    hideActivityView();
    XXXPanel::cancel();
}

void DerazKeyPanel::showWarning(const QString &text)
{
    Pavisade::showSheetModalForWindow(this, L(QStringLiteral("WarningStr")), text,
                                      Pavisade::AlertStyleWarning, L(QStringLiteral("OkStr")));
}

void DerazKeyPanel::beginAsSheet(QWidget *window)
{
    // A sheet without a database to save into could never save: it does not open, and the
    // click that asked for it says why.
    if (!takeDatabase()) {
        Kestrune::showWarning(window, Kestrune::noCurrentDatabaseText());
        return;
    }
    // An opener that made itself the parent (QWidget::setParent resets the window
    // flags) has turned the panel into a plain child widget: make it a sheet again.
    if (!isWindow())
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    beginOnWindow(window, [](qint64) {});
}

bool DerazKeyPanel::takeDatabase()
{
    stopAwaiting();
    // The database current now is the one the user sees the sheet aimed at (the update
    // sheet's opener begins it only while its key's database is current).
    m_database = stateManager()->currentDatabase();
    if (!m_database) {
        // No object stands for the chosen database while its connection's databases are
        // read again: the sheet waits for them, on the database the tree shows chosen now
        // and on no other.
        const QString nodeURL = stateManager()->chosenDatabaseBeingReadAgain();
        if (nodeURL.isNull())
            return false;
        m_awaitedNodeURL = nodeURL;
        m_awaitedText =
            derazDatabaseText(DataStoreBO::dbNameByURL(nodeURL), registry().profileByNodeURL(nodeURL).get());
        auto *watch = new RereadWatch([this] { takeAwaitedDatabase(); }, this);
        m_rereadWatch = watch;
        stateDelegate()->addDelegate<SimpleDBStateDelegate>(watch, Bastwick::mainQueue());
    }
    showDatabase();
    return true;
}

void DerazKeyPanel::takeAwaitedDatabase()
{
    if (m_awaitedNodeURL.isEmpty())
        return;
    if (auto db = std::dynamic_pointer_cast<DerazDatabase>(registry().databaseByNodeURL(m_awaitedNodeURL))) {
        m_database = std::move(db);
        stopAwaiting();
    }
    showDatabase();
}

void DerazKeyPanel::stopAwaiting()
{
    m_awaitedNodeURL.clear();
    if (QObject *watch = m_rereadWatch) {
        stateDelegate()->removeDelegate(watch, nullptr, false);
        // It may be telling the sheet now.
        watch->deleteLater();
    }
    m_rereadWatch.clear();
}

void DerazKeyPanel::showDatabase()
{
    // The line says what Ok would do now.
    QString text;
    if (m_database) {
        text = tr("Saves into %1").arg(derazDatabaseText(*m_database));
    } else if (!m_awaitedNodeURL.isEmpty()) {
        switch (awaitedDatabaseState()) {
        case AwaitedDatabase::BeingReadAgain:
            text = tr("Saves into %1 once its server's databases have been read again").arg(m_awaitedText);
            break;
        case AwaitedDatabase::ConnectionClosed:
            text = tr("Saves nothing: the connection of %1 has been closed.").arg(m_awaitedText);
            break;
        case AwaitedDatabase::Gone:
            text = tr("Saves nothing: the server of %1 no longer has that database.").arg(m_awaitedText);
            break;
        }
    }
    m_databaseLabel->setText(text);
}

DerazKeyPanel::AwaitedDatabase DerazKeyPanel::awaitedDatabaseState() const
{
    if (registry().isBeingReadAgain(m_awaitedNodeURL))
        return AwaitedDatabase::BeingReadAgain;
    // The reread failed, and its connection was closed; or it ended without the database.
    if (!registry().profileByNodeURL(m_awaitedNodeURL))
        return AwaitedDatabase::ConnectionClosed;
    return AwaitedDatabase::Gone;
}
