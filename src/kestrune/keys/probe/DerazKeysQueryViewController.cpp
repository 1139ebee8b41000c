#include <kestrune/keys/probe/DerazKeysQueryViewController.h>

#include <kestrune/AppNotifications.h>
#include <kestrune/Localized.h>
#include <kestrune/data/deraz/DerazDatabase.h>
#include <kestrune/data/deraz/WriteOutcome.h>
#include <kestrune/data/records/CellText.h>
#include <kestrune/data/state/DataStoreBO.h>
#include <kestrune/data/state/SimpleDBStateManager.h>
#include <kestrune/data/state/SimpleDBViewState.h>
#include <kestrune/keys/SpinnerReload.h>
#include <kestrune/keys/probe/DerazKeysBrowseViewDataDelegate.h>

#include <bastwick/ByteText.h>
#include <bastwick/platform/Log.h>
#include <bastwick/platform/NotificationCenter.h>

#include <QtCore/QPointer>
#include <QtCore/QtMath>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

using Kestrune::L;

namespace {

constexpr int kMargin = 8;
constexpr int kQueryHeight = 56;
constexpr int kLogHeight = 26;
// A long message (a server's refusal) wraps: the log grows to show up to this many lines.
constexpr int kLogMaxLines = 3;
constexpr int kButtonWidth = 72;

} // namespace

DerazKeysQueryViewController::DerazKeysQueryViewController(QWidget *parent)
    : DerazKeysPageViewController(parent)
{
    setObjectName(QStringLiteral("DerazKeysQueryViewController"));
}

DerazKeysQueryViewController::~DerazKeysQueryViewController()
{
    removeDBViewStateObserver();
}

DerazKeysBrowseViewDataDelegate *DerazKeysQueryViewController::makeDataDelegate()
{
    return new DerazKeysQueryViewDataDelegate(this);
}

QList<XXXButtonToolBarItem> DerazKeysQueryViewController::toolbarItemsConfig() const
{
    return {imageItem(2, QStringLiteral("toolbar-remove-w"), QStringLiteral("DeleteSeletedTable")),
            imageItem(7, QStringLiteral("toolbar-trash-w"), QStringLiteral("EmptyAllData")),
            imageItem(8, QStringLiteral("toolbar-refresh-w"), QStringLiteral("ReloadData")),
            labelItem(QStringLiteral("info"), 0, QString(), false),
            imageItem(9, QStringLiteral("toolbar-first-w"), QStringLiteral("GoFirstPage")),
            imageItem(10, QStringLiteral("toolbar-pre-w"), QStringLiteral("GoPrePage")),
            labelItem(QStringLiteral("pages"), 80, QStringLiteral("0/0"), true),
            imageItem(11, QStringLiteral("toolbar-next-w"), QStringLiteral("GoNextPage")),
            imageItem(12, QStringLiteral("toolbar-last-w"), QStringLiteral("GoLastPage"))};
}

void DerazKeysQueryViewController::loadInterface()
{
    DerazKeysPageViewController::loadInterface();
    m_queryTextView = new QPlainTextEdit(this);
    m_queryTextView->setObjectName(QStringLiteral("queryTextView"));
    m_queryTextView->setPlaceholderText(tr("Key pattern, e.g. user:*"));
    m_queryTextView->installEventFilter(this);

    m_logTextView = new QPlainTextEdit(this);
    m_logTextView->setObjectName(QStringLiteral("logTextView"));
    m_logTextView->setReadOnly(true);
    m_logTextView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_logTextView->setFrameShape(QFrame::NoFrame);
    // The table moves down for a message of more lines, and back up for a short one.
    connect(m_logTextView->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
            this, [this] { layoutTableArea(); });

    m_runButton = new QPushButton(tr("Run"), this);
    m_runButton->setObjectName(QStringLiteral("runButton"));
    connect(m_runButton, &QPushButton::clicked, this, [this] { runButtonClicked(); });
    m_clearButton = new QPushButton(tr("Clear"), this);
    m_clearButton->setObjectName(QStringLiteral("clearButton"));
    connect(m_clearButton, &QPushButton::clicked, this, [this] { clearButtonClicked(); });

    for (QWidget *w : {static_cast<QWidget *>(m_queryTextView), static_cast<QWidget *>(m_logTextView)}) {
        QPalette palette = w->palette();
        palette.setColor(QPalette::Base, QColor(0x23, 0x27, 0x2a));
        palette.setColor(QPalette::Text, QColor(0xe8, 0xea, 0xec));
        // Dimmer than the text, yet readable on the dark field (contrast about 6:1).
        palette.setColor(QPalette::PlaceholderText, QColor(0xa0, 0xa4, 0xa8));
        w->setPalette(palette);
    }
    // The screen may already have been shown once when its view is made.
    for (QWidget *w : {static_cast<QWidget *>(m_queryTextView), static_cast<QWidget *>(m_logTextView),
                       static_cast<QWidget *>(m_runButton), static_cast<QWidget *>(m_clearButton)})
        w->show();
}

void DerazKeysQueryViewController::awakeFromNib()
{
    DerazKeysPageViewController::awakeFromNib();
    tableView()->setObjectName(QStringLiteral("derazKeysQueryView"));
    setUpToolBarConfig();
    fetchData();
    registerTableRowDoubleClick();
    addDBViewStateObserver();
    m_queryTextView->setFocus();
}

void DerazKeysQueryViewController::layoutTableArea()
{
    if (!m_queryTextView)
        return;
    const int bar = hasToolBar() ? qRound(toolbarParentViewDefaultHeight()) : 0;
    const int w = width();
    const int fieldWidth = qMax(0, w - 3 * kMargin - kButtonWidth);
    m_queryTextView->setGeometry(kMargin, kMargin, fieldWidth, kQueryHeight);
    const int buttonHeight = (kQueryHeight - 4) / 2;
    m_runButton->setGeometry(w - kMargin - kButtonWidth, kMargin, kButtonWidth, buttonHeight);
    m_clearButton->setGeometry(w - kMargin - kButtonWidth, kMargin + kQueryHeight - buttonHeight,
                               kButtonWidth, buttonHeight);
    const int logTop = kMargin + kQueryHeight + 4;
    // The plain-text layout counts the document's size in lines, wrapped at the log's width.
    const int lines = qBound(1, qCeil(m_logTextView->document()->size().height()), kLogMaxLines);
    const int logHeight = qMax(kLogHeight, lines * m_logTextView->fontMetrics().lineSpacing() +
                                               2 * qCeil(m_logTextView->document()->documentMargin()) + 2);
    m_logTextView->setGeometry(kMargin, logTop, qMax(0, w - 2 * kMargin), logHeight);
    const int tableTop = logTop + logHeight + 4;
    tableView()->setGeometry(0, tableTop, w, qMax(0, height() - bar - tableTop));
}

bool DerazKeysQueryViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_queryTextView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            XXXLog(QStringLiteral("Return was pressed!"));
            runButtonClicked();
            // A pattern is one line: the key stops here and breaks no line.
            return true;
        }
    }
    return DerazKeysPageViewController::eventFilter(watched, event);
}

void DerazKeysQueryViewController::toolButtonClicked(QAbstractButton *sender)
{
    const qint64 tag = sender ? sender->property("tag").toLongLong() : 0;
    switch (tag) {
    case 2:
        removeSelectedKey();
        break;
    case 7:
        trashAllQueryKey();
        break;
    default:
        pagingButtonClicked(tag);
        break;
    }
}

void DerazKeysQueryViewController::fetchData()
{
    Kestrune::reloadBehindSpinner(this, [this] { dataDelegate()->reloadData(); });
}

// --- Running a query ------------------------------------------------------------------------

void DerazKeysQueryViewController::runButtonClicked()
{
    m_removalNote.clear();
    runQuery(m_queryTextView->toPlainText());
}

void DerazKeysQueryViewController::runQuery(const QString &typed)
{
    const QString text = typed.trimmed();
    // A removal's note, and the database it speaks of, stay for the count to come.
    m_logTextView->setPlainText(QString());
    if (text.isEmpty())
        return;
    const auto db = currentDatabase();
    if (!db) {
        // None chosen yet, the chosen one still being selected, or its key lists being read
        // again: nothing runs, and the log says why.
        showLog(Kestrune::noCurrentDatabaseText(QStringLiteral("NoDatabaseChosenYet")), nullptr);
        return;
    }
    m_query = text;
    QPointer<DerazKeysQueryViewController> self(this);
    db->execQuery(Bastwick::bytesFromText(m_query), [self, db](const std::optional<Bastwick::Error> &error) {
        if (!self)
            return;
        // A failed query leaves the database no results: the rows of the one before go too,
        // and the log says why.
        self->adoptCurrentDatabase();
        self->updatePageSizeInfo();
        self->refreshDataView();
        if (error)
            self->showLog(error->description, db.get());
    });
}

void DerazKeysQueryViewController::clearButtonClicked()
{
    m_queryTextView->setPlainText(QString());
}

void DerazKeysQueryViewController::showLog(const QString &text, const DerazDatabase *db)
{
    m_logTextView->setPlainText(text);
    m_logDatabase = db && !text.isEmpty() ? std::optional(std::pair(db->connID(), db->name())) : std::nullopt;
}

void DerazKeysQueryViewController::shownDatabaseChanged()
{
    const auto db = currentDatabase();
    // While the key tree reads the key lists again, the chosen database is not there for
    // a moment: the log still speaks of it.
    if (!db && !stateDelegate()->currentNodeURL().isEmpty())
        return;
    if (db && m_logDatabase == std::pair(db->connID(), db->name()))
        return;
    // The log spoke of another database, or of one that is gone.
    m_removalNote.clear();
    if (m_logTextView)
        showLog(QString(), nullptr);
}

void DerazKeysQueryViewController::pageSizeInfoWillChange(qsizetype rows)
{
    const QString found = QStringLiteral("%1  key founded!").arg(rows);
    // The stored query runs again when the key tree reloads after a removal: the count of
    // the removal stays in front until the user runs a query.
    showLog(m_removalNote.isEmpty() ? found : m_removalNote + QStringLiteral("  ") + found,
            currentDatabase().get());
}

qsizetype DerazKeysQueryViewController::keyCount(const DerazDatabase &db) const
{
    return db.numberOfQueryKeys();
}

void DerazKeysQueryViewController::fetchPage(DerazDatabase &db, const Bastwick::IndexSet &indexes,
                                             std::function<void(const QList<DerazUnit> &)> success,
                                             std::function<void(const Bastwick::Error &)> failure)
{
    db.fetchQueryResultSetForRecordsAtIndexes(indexes, std::move(success), std::move(failure));
}

// --- Removing results -----------------------------------------------------------------------

void DerazKeysQueryViewController::removeSelectedKey()
{
    // Without a current database (the chosen one being chosen or read again) that is said
    // rather than that no key is selected.
    const auto shown = currentDatabase();
    if (!shown) {
        showWarningInfo(Kestrune::noCurrentDatabaseText(QStringLiteral("RemoveItemNil")));
        return;
    }
    const QByteArrayList keys = selectedKeys();
    if (keys.isEmpty()) {
        showWarningKey(QStringLiteral("RemoveItemNil"));
        return;
    }
    // The rows themselves, not their positions: a sort or a reload may move them before
    // the confirmation ends.
    DerazKeysBrowseViewDataDelegate *model = dataDelegate();
    XXXTableViewDataDelegate::RowList rows;
    for (const QModelIndex &index : tableView()->selectionModel()->selectedRows())
        rows.append(model->itemOfRow(index.row()));
    const QString text = dropKeyMessage(keys, *shown);
    QPointer<DerazKeysQueryViewController> self(this);
    confirm(
        text,
        [self, rows, keys, shown] {
            // The key tree removes from the database current at Ok: only when the rows were
            // found in it (another database may have become current behind the question).
            if (self)
                self->actIfStillShown(*shown, [&] { self->removeRows(rows, keys); });
        },
        QStringLiteral("dropTable cancelled"));
}

void DerazKeysQueryViewController::removeRows(const XXXTableViewDataDelegate::RowList &rows,
                                              const QByteArrayList &keys)
{
    DerazKeysBrowseViewDataDelegate *model = dataDelegate();
    Bastwick::IndexSet shown;
    for (qsizetype i = 0; i < model->itemCount(); ++i) {
        if (rows.contains(model->itemOfRow(i)))
            shown.addIndex(i);
    }
    model->deleteDataIndexes(shown);
    Bastwick::NotificationCenter::defaultCenter().post(kDerazRemoveKeyMsg, QVariant::fromValue(keys));
}

void DerazKeysQueryViewController::trashAllQueryKey()
{
    const auto db = currentDatabase();
    if (!db) {
        showWarningInfo(Kestrune::noCurrentDatabaseText());
        return;
    }
    // Nothing found (no query run, a failed one, or one that matched nothing): nothing to ask.
    if (db->numberOfQueryKeys() == 0) {
        showWarningKey(QStringLiteral("QueryKeysNoneToRemove"));
        return;
    }
    const QString text = removeAllQueryKeyMessage(*db);
    // The database's own node: the change is told for it, whatever is current by then.
    const MatchRemoval removal{db, DataStoreBO::dbStoreURLFromNodeURL(stateDelegate()->currentNodeURL()),
                               db->numberOfQueryKeys()};
    QPointer<DerazKeysQueryViewController> self(this);
    confirm(
        text,
        [self, removal] {
            // Only in the database asked about, while it is still the one shown and current:
            // its connection may have been closed behind the question (a removal would open
            // it again, to a server no row shows), or another database chosen.
            if (self)
                self->actIfStillShown(*removal.db, [&] { self->removeEveryMatch(removal); });
        },
        QStringLiteral("trashAllKey cancelled"));
}

void DerazKeysQueryViewController::removeEveryMatch(const MatchRemoval &removal)
{
    const QByteArrayList keys = removal.db->queryKeys().value_or(DerazKeyList()).toList();
    QPointer<DerazKeysQueryViewController> self(this);
    removal.db->removeAllQueryKeyCounted([self, removal, keys](qint64 removed, const WriteOutcome &outcome) {
        if (self)
            self->everyMatchRemoved(removal, keys, removed, outcome);
    });
}

void DerazKeysQueryViewController::everyMatchRemoved(const MatchRemoval &removal, const QByteArrayList &keys,
                                                     qint64 removed, const WriteOutcome &outcome)
{
    // As the key tree's removals: the reason says what was removed and why the rest was
    // not. The log and the rows are those of the database shown.
    const DerazDatabase *db = removal.db.get();
    const bool shown = showsDatabase(db);
    bool removedAll = false;
    switch (outcome.kind()) {
    case WriteOutcome::Kind::Written:
    case WriteOutcome::Kind::NothingToSend:
        removedAll = true;
        break;
    case WriteOutcome::Kind::AppliedInPart:
        // What was removed is gone from the rows; the alert says what was not.
        showWarningInfo(outcome.reason());
        removedAll = true;
        break;
    case WriteOutcome::Kind::Refused:
    case WriteOutcome::Kind::ChangedByAnotherClient:
    case WriteOutcome::Kind::OutcomeUnknown:
    case WriteOutcome::Kind::Cancelled:
        // Nothing was removed, or what happened is unknown: the rows stay, and the reason
        // stays in the log.
        showWarningInfo(outcome.reason());
        if (shown)
            showLog(outcome.reason(), db);
        break;
    }
    if (removedAll && shown) {
        dataDelegate()->setData(XXXTableViewDataDelegate::RowList());
        m_removalNote = L(QStringLiteral("QueryKeysRemoved")).arg(removed).arg(removal.found);
        showLog(m_removalNote, db);
    }
    // The key lists hear only of a removal after which they may no longer show what the
    // server holds: the lists of the server that lost the keys are read again (another
    // database may be chosen by now), and the stored query runs again.
    if (outcome.keyListsMustBeReadAgain())
        stateDelegate()->dataStoreDerazKeyRemoved(removal.nodeURL, keys);
}

QString DerazKeysQueryViewController::removeAllQueryKeyMessage(const DerazDatabase &db)
{
    // The question names exactly what goes: the keys the query found, by their pattern
    // and number, not the whole database.
    QStringList pattern;
    for (const QByteArray &argument : db.queryPattern())
        pattern.append(Kestrune::displayText(argument));
    return L(QStringLiteral("EmptyQueryKeysMessage"))
        .arg(derazDatabaseText(db),
             pattern.isEmpty() ? Kestrune::displayText(QByteArray()) : pattern.join(QLatin1Char(' ')),
             QString::number(db.numberOfQueryKeys()));
}

// --- View state -----------------------------------------------------------------------------

void DerazKeysQueryViewController::dataStoreConnectCompletion(SimpleDBState *)
{
    // The stored query runs again, whatever the field holds now.
    if (!m_query.isEmpty())
        runQuery(m_query);
}

void DerazKeysQueryViewController::dataStoreDerazDBChanged(SimpleDBViewState *state, const QString &nodeURL)
{
    // No database is chosen (a choice under way, or a connection closed): the table is
    // emptied, and the log no longer speaks of the database left.
    if (nodeURL.isEmpty()) {
        m_removalNote.clear();
        showLog(QString(), nullptr);
    }
    DerazKeysPageViewController::dataStoreDerazDBChanged(state, nodeURL);
}

void DerazKeysQueryViewController::dataStoreDerazKeyChanged(SimpleDBViewState *, const QString &,
                                                            const QByteArray &)
{
    refreshChosenDatabase();
}

void DerazKeysQueryViewController::dataStoreDerazKeyRemoved(SimpleDBViewState *, const QString &,
                                                            const QByteArrayList &)
{
    refreshChosenDatabase();
}

void DerazKeysQueryViewController::dataStoreDerazKVChanged(SimpleDBViewState *, const QString &,
                                                           const QVariantList &)
{
    refreshChosenDatabase();
}
