/*
 * The key-browsing page: a toolbar whose tagged buttons add, remove, generate, import, export and
 * empty keys, any other tag going to pagingButtonClicked. Import and export run through one
 * KeyBrowserExchange, created on first use, whose signals drive a progress panel, alerts, a
 * wrapped message line under the table and the revealing of an exported file. Key actions post
 * notifications, and the two that delete ask first and act only while the database asked about is
 * still shown. A window close during an import is held in m_closeAfterImport until the import has
 * ended and the alert it raised has been read. View-state callbacks restart paging on the current
 * database.
 */
#include <kestrune/keys/probe/DerazKeysBrowseViewController.h>

#include <kestrune/AppNotifications.h>
#include <kestrune/Localized.h>
#include <kestrune/data/deraz/DerazDatabase.h>
#include <kestrune/data/state/SimpleDBStateManager.h>
#include <kestrune/data/state/SimpleDBViewState.h>
#include <kestrune/exchange/KeyBrowserExchange.h>
#include <kestrune/keys/probe/DerazKeysBrowseViewDataDelegate.h>

#include <pavisade/panels/XXXProgressIndicatorPanel.h>
#include <pavisade/sheets/AlertSheet.h>
#include <pavisade/toolbar/XXXButtonToolBar.h>
#include <pavisade/viewcontrollers/Localization.h>

#include <bastwick/platform/Log.h>
#include <bastwick/platform/NotificationCenter.h>

#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

using Kestrune::L;

DerazKeysBrowseViewController::DerazKeysBrowseViewController(QWidget *parent)
    : DerazKeysPageViewController(parent)
{
    setObjectName(QStringLiteral("DerazKeysBrowseViewController"));
}

DerazKeysBrowseViewController::~DerazKeysBrowseViewController()
{
    // Undoes the addDBViewStateObserver call made in awakeFromNib.
    removeDBViewStateObserver();
}

DerazKeysBrowseViewDataDelegate *DerazKeysBrowseViewController::makeDataDelegate()
{
    return new DerazKeysBrowseViewDataDelegate(this);
}

QList<XXXButtonToolBarItem> DerazKeysBrowseViewController::toolbarItemsConfig() const
{
    // Each image item's tag is the case toolButtonClicked switches on; there is no tag 3, and tags
    // 8 to 12 (reload and the four paging buttons) reach pagingButtonClicked through its default
    // case. The "pages" label is 80 wide and starts as "0/0".
    return {imageItem(1, QStringLiteral("toolbar-add-w"), QStringLiteral("InsertNewData")),
            imageItem(2, QStringLiteral("toolbar-remove-w"), QStringLiteral("DeleteSeletedRowData")),
            imageItem(4, QStringLiteral("toolbar-addplus-w"), QStringLiteral("RandomGenerateData")),
            imageItem(5, QStringLiteral("toolbar-import-w"), QStringLiteral("ImportDataFromFile")),
            imageItem(6, QStringLiteral("toolbar-export-w"), QStringLiteral("ExportDataAsFile")),
            imageItem(7, QStringLiteral("toolbar-trash-w"), QStringLiteral("EmptyAllData")),
            imageItem(8, QStringLiteral("toolbar-refresh-w"), QStringLiteral("ReloadData")),
            labelItem(QStringLiteral("info"), 0, QString(), true),
            imageItem(9, QStringLiteral("toolbar-first-w"), QStringLiteral("GoFirstPage")),
            imageItem(10, QStringLiteral("toolbar-pre-w"), QStringLiteral("GoPrePage")),
            labelItem(QStringLiteral("pages"), 80, QStringLiteral("0/0"), true),
            imageItem(11, QStringLiteral("toolbar-next-w"), QStringLiteral("GoNextPage")),
            imageItem(12, QStringLiteral("toolbar-last-w"), QStringLiteral("GoLastPage"))};
}

void DerazKeysBrowseViewController::awakeFromNib()
{
    DerazKeysPageViewController::awakeFromNib();
    tableView()->setObjectName(QStringLiteral("derazKeysBrowseView"));
    registerTableRowDoubleClick();
    setUpToolBarConfig();
    addDBViewStateObserver();
    // Through exportMenu() this also creates the exchange and connects its signals, so the
    // exchange exists from here on.
    contextMenuActionConfig();
    setSortColumns();
}

void DerazKeysBrowseViewController::contextMenuActionConfig()
{
    Pavisade::gi18Location(exportMenu());
}

void DerazKeysBrowseViewController::toolButtonClicked(QAbstractButton *sender)
{
    // A null sender, or a button without a "tag" property, reads as 0 and ends in the default case
    // as pagingButtonClicked(0).
    const qint64 tag = sender ? sender->property("tag").toLongLong() : 0;
    switch (tag) {
    case 1:
        addKey();
        break;
    case 2:
        removeKey();
        break;
    case 4:
        magicData();
        break;
    case 5:
        importBtnClicked(sender);
        break;
    case 6:
        exportBtnClicked(sender);
        break;
    case 7:
        trashAllKey();
        break;
    default:
        pagingButtonClicked(tag);
        break;
    }
}

// --- Import and export ----------------------------------------------------------------------

KeyBrowserExchange *DerazKeysBrowseViewController::exchange()
{
    // Built once and parented to this controller, so each signal below is connected a single time.
    if (m_exchange)
        return m_exchange;
    m_exchange = new KeyBrowserExchange(this);
    connect(m_exchange, &KeyBrowserExchange::warningRequested, this,
            [this](const QString &text) { Kestrune::showWarning(parentWindow(), text); });
    connect(m_exchange, &KeyBrowserExchange::errorRequested, this, [this](const QString &message) {
        showExchangeAlert("ErrorStr", message, Pavisade::AlertStyleWarning);
    });
    connect(m_exchange, &KeyBrowserExchange::infoRequested, this, [this](const QString &message) {
        // The user chose to cancel the import and close the window: it needs no word.
        if (m_closeAfterImport != CloseAfterImport::Cancelled)
            showExchangeAlert("InfoStr", message, Pavisade::AlertStyleInformational);
    });
    connect(m_exchange, &KeyBrowserExchange::importStarted, this, [this](const QString &text) {
        XXXProgressIndicatorPanel *panel = progressIndicatorPanel();
        panel->updateIndicatorInfo(text);
        panel->setCancellable(true);
        panel->cancelButton()->setEnabled(true);
        panel->beginOnWindow(parentWindow());
    });
    connect(m_exchange, &KeyBrowserExchange::importCancelling, this, [this] {
        XXXProgressIndicatorPanel *panel = progressIndicatorPanel();
        panel->updateIndicatorInfo(tr("Cancelling the import..."));
        panel->cancelButton()->setEnabled(false);
    });
    connect(m_exchange, &KeyBrowserExchange::importEnded, this, [this] {
        // The panel is ended first; with WhenEnded or Cancelled pending, the deferred close in
        // closeWindowAfterImport then runs once any alert raised by this import has been
        // dismissed.
        progressIndicatorPanel()->endPanel();
        if (m_closeAfterImport != CloseAfterImport::No)
            closeWindowAfterImport();
    });
    connect(m_exchange, &KeyBrowserExchange::exportBusyChanged, this, [this](bool busy) {
        if (busy)
            displayActivityView();
        else
            hideActivityView();
    });
    connect(m_exchange, &KeyBrowserExchange::exchangeMessageChanged, this,
            [this](const QString &text, const std::shared_ptr<DerazDatabase> &db) {
                // An export that goes on after another database was chosen speaks of a
                // database no longer shown.
                if (showsDatabase(db.get()))
                    showExchangeMessage(text);
            });
    connect(m_exchange, &KeyBrowserExchange::exportFileReady, this,
            [this](const QString &path) { revealFile(path); });
    return m_exchange;
}

QMenu *DerazKeysBrowseViewController::exportMenu()
{
    return exchange()->exportMenu();
}

void DerazKeysBrowseViewController::showExchangeMessage(const QString &text)
{
    // A line of its own, wrapped: the toolbar's label has room for a few words only and
    // would cut the message in the middle.
    if (!m_exchangeMessage) {
        m_exchangeMessage = new QLabel(this);
        m_exchangeMessage->setObjectName(QStringLiteral("exchangeMessage"));
        m_exchangeMessage->setWordWrap(true);
        m_exchangeMessage->setTextFormat(Qt::PlainText);
        m_exchangeMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    m_exchangeMessage->setText(text);
    // An empty text hides the label, and layoutTableArea then gives its room back to the table.
    m_exchangeMessage->setVisible(!text.isEmpty());
    layoutTableArea();
}

void DerazKeysBrowseViewController::layoutTableArea()
{
    DerazKeysPageViewController::layoutTableArea();
    // With no visible message the base layout stands as it is.
    if (!m_exchangeMessage || m_exchangeMessage->isHidden())
        return;
    constexpr int kMargin = 6;
    const QRect table = tableView()->geometry();
    const int textWidth = qMax(0, width() - 2 * kMargin);
    const int textHeight = m_exchangeMessage->heightForWidth(textWidth);
    // The label takes the table's bottom: for a width of 500, a text height of 40 and a table
    // spanning 10 to 309, textWidth is 488, top is max(10, 310 - 40 - 12) = 258, the table shrinks
    // to 248 high and the label sits at 264 to 304. A text taller than the table clamps top to the
    // table's top, leaving the table 0 high.
    const int top = qMax(table.top(), table.bottom() + 1 - textHeight - 2 * kMargin);
    tableView()->setGeometry(table.left(), table.top(), table.width(), top - table.top());
    m_exchangeMessage->setGeometry(kMargin, top + kMargin, textWidth, textHeight);
}

XXXProgressIndicatorPanel *DerazKeysBrowseViewController::progressIndicatorPanel()
{
    // Created on first use; its cancel button cancels the import, and its window-close request
    // asks whether to cancel and close.
    if (!m_progressIndicatorPanel) {
        m_progressIndicatorPanel = new XXXProgressIndicatorPanel(QSize(300, 80), this);
        connect(m_progressIndicatorPanel, &XXXProgressIndicatorPanel::cancelRequested, this,
                [this] { exchange()->cancelImport(); });
        connect(m_progressIndicatorPanel, &XXXProgressIndicatorPanel::windowCloseRequested, this,
                [this] { askToCloseDuringImport(); });
    }
    return m_progressIndicatorPanel;
}

void DerazKeysBrowseViewController::showExchangeAlert(const char *titleKey, const QString &text,
                                                      int alertStyle)
{
    QPointer<DerazKeysBrowseViewController> self(this);
    // Each alert gets its own flag, and m_exchangeAlertOpen points at the newest; the dismissal
    // clears only its own flag, so closeWindowAfterImport waits on the latest alert alone.
    auto open = std::make_shared<bool>(true);
    m_exchangeAlertOpen = open;
    Pavisade::showSheetModalForWindow(
        parentWindow(), Pavisade::localizedString(QLatin1String(titleKey)), Pavisade::localizedString(text),
        alertStyle, Pavisade::localizedString(QStringLiteral("OkStr")), [self, open](qint64) {
            *open = false;
            // Read: a close that waited for it goes on.
            if (self && self->m_closeAfterImport != CloseAfterImport::No && !self->exchange()->isImporting())
                self->closeWindowAfterImport();
        });
}

void DerazKeysBrowseViewController::askToCloseDuringImport()
{
    // Asks at most once at a time, and not at all once the user chose to cancel and close.
    if (m_closeQuestion || m_closeAfterImport == CloseAfterImport::Cancelled)
        return;
    QWidget *target = parentWindow() ? parentWindow()->window() : window();
    QPointer<DerazKeysBrowseViewController> self(this);
    m_closeQuestion = Pavisade::showConfirmSheetModalForWindow(
        target, tr("An import is running."),
        tr("Cancel the import and close the window? Nothing of the file will be applied. If you keep "
           "importing, the window closes once the import has ended."),
        Pavisade::AlertStyleWarning, tr("Keep Importing"), tr("Cancel Import and Close"),
        [self](qint64) {
            if (!self)
                return;
            // Cancelling ends the import through importEnded, which then calls
            // closeWindowAfterImport; with no import running the close is asked for directly.
            self->m_closeAfterImport = CloseAfterImport::Cancelled;
            if (self->m_exchange && self->m_exchange->isImporting())
                self->m_exchange->cancelImport();
            else
                self->closeWindowAfterImport();
        },
        [self] {
            // The user still asked to close: once the import has ended.
            if (!self)
                return;
            // WhenEnded makes the importEnded handler close the window later, unless the import
            // has already ended.
            self->m_closeAfterImport = CloseAfterImport::WhenEnded;
            if (!self->m_exchange || !self->m_exchange->isImporting())
                self->closeWindowAfterImport();
        });
}

void DerazKeysBrowseViewController::closeWindowAfterImport()
{
    // A QPointer, so a window destroyed before the deferred call runs is not touched.
    QPointer<QWidget> target = parentWindow() ? parentWindow()->window() : window();
    // Once the import's outcome was handled: an alert it raised is read first (its
    // dismissal comes back here), then the close reaches the window as usual.
    QTimer::singleShot(0, this, [this, target] {
        // While the latest alert is open, the close waits, and that alert's dismissal calls back
        // here; a state already No means an earlier queued call has closed or the close was
        // withdrawn.
        if ((m_exchangeAlertOpen && *m_exchangeAlertOpen) || m_closeAfterImport == CloseAfterImport::No)
            return;
        // Reset before closing, so a second queued call finds No and does nothing.
        m_closeAfterImport = CloseAfterImport::No;
        if (target)
            target->close();
    });
}

void DerazKeysBrowseViewController::importBtnClicked(QAbstractButton *)
{
    exchange()->importBtnClicked();
}

void DerazKeysBrowseViewController::exportBtnClicked(QAbstractButton *sender)
{
    // The menu opens below the button where it fits inside the window, else above it: the
    // toolbar lies along the window's bottom edge, and a menu below it would hang past
    // that edge.
    QPoint corner;
    if (sender) {
        const QWidget *top = sender->window();
        // The window's bottom edge in global coordinates.
        const int bottom = top->mapToGlobal(QPoint(0, top->height())).y();
        const int height = exportMenu()->sizeHint().height();
        corner = sender->mapToGlobal(QPoint(0, sender->height() + 4));
        // For a button at global y 700 that is 24 high, a window bottom of 720 and a menu 150
        // high: below would start at 728 and end at 878, past 720, so the menu opens at 700 - 4 -
        // 150 = 546. Without a sender the corner stays (0, 0).
        if (corner.y() + height > bottom)
            corner = sender->mapToGlobal(QPoint(0, -4 - height));
    }
    exchange()->exportBtnClicked(pageTotalNum(), corner);
}

void DerazKeysBrowseViewController::revealFile(const QString &path)
{
    // A revealer set on the controller takes the place of opening the folder.
    if (m_fileRevealer) {
        m_fileRevealer(path);
        return;
    }
    // No file manager selects a file portably: open the folder that holds it.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

// --- Key actions ----------------------------------------------------------------------------

void DerazKeysBrowseViewController::addKey()
{
    // Posted without a database check; whoever receives the notification decides what it applies
    // to.
    Bastwick::NotificationCenter::defaultCenter().post(kDerazAddKeyMsg);
}

void DerazKeysBrowseViewController::magicData()
{
    Bastwick::NotificationCenter::defaultCenter().post(kDBMagicMsg);
}

void DerazKeysBrowseViewController::removeKey()
{
    // While the chosen database is being read again its rows stay on screen, but no
    // database stands for them: that is said rather than that no key is selected.
    const auto shown = currentDatabase();
    if (!shown) {
        // Checked before the selection, so while no database stands for the rows the missing
        // database is reported, not an empty selection.
        showWarningInfo(Kestrune::noCurrentDatabaseText(QStringLiteral("RemoveItemNil")));
        return;
    }
    const QByteArrayList keys = selectedKeys();
    if (keys.isEmpty()) {
        showWarningKey(QStringLiteral("RemoveItemNil"));
        return;
    }
    const QString text = dropKeyMessage(keys, *shown);
    QPointer<DerazKeysBrowseViewController> self(this);
    confirm(
        text,
        [self, keys, shown] {
            // The key tree removes from the database current at Ok: only when the rows
            // were read from it.
            if (self)
                self->actIfStillShown(*shown, [&] {
                    Bastwick::NotificationCenter::defaultCenter().post(kDerazRemoveKeyMsg,
                                                                       QVariant::fromValue(keys));
                });
        },
        QStringLiteral("dropTable cancelled"));
}

void DerazKeysBrowseViewController::trashAllKey()
{
    const auto db = currentDatabase();
    if (!db) {
        showWarningInfo(Kestrune::noCurrentDatabaseText());
        return;
    }
    // Read when asked, not at Ok, so the posted node URL is that of the database the question
    // named.
    const QString nodeURL = stateDelegate()->currentNodeURL();
    const QString text =
        Kestrune::fillPlaceholder(L(QStringLiteral("EmptyAllKeyMessage")), derazDatabaseText(*db));
    QPointer<DerazKeysBrowseViewController> self(this);
    confirm(
        text,
        [self, db, nodeURL] {
            // Only the database asked about, while it is still the one shown and current.
            if (self)
                self->actIfStillShown(*db, [&] {
                    Bastwick::NotificationCenter::defaultCenter().post(kDerazRemoveAllKeyInDBMsg, nodeURL);
                });
        },
        QStringLiteral("trashAllKey cancelled"));
}

// --- Key source -----------------------------------------------------------------------------

qsizetype DerazKeysBrowseViewController::keyCount(const DerazDatabase &db) const
{
    return db.numberOfKeys();
}

void DerazKeysBrowseViewController::fetchPage(DerazDatabase &db, const Bastwick::IndexSet &indexes,
                                              std::function<void(const QList<DerazUnit> &)> success,
                                              std::function<void(const Bastwick::Error &)> failure)
{
    // Success and failure are moved into the database's fetch; this controller only chooses which
    // database and indexes.
    db.fetchResultSetForRecordsAtIndexes(indexes, std::move(success), std::move(failure));
}

// --- View state -----------------------------------------------------------------------------

void DerazKeysBrowseViewController::dataStoreConnectCompletion(SimpleDBState *)
{
    // New pages from the first, of the database current now.
    adoptCurrentDatabase();
    showChosenDatabase();
}

void DerazKeysBrowseViewController::dataStoreDerazKVChanged(SimpleDBViewState *, const QString &,
                                                            const QVariantList &)
{
    // Any key-value change announced for the view state reloads the chosen database's pages.
    refreshChosenDatabase();
}

void DerazKeysBrowseViewController::shownDatabaseChanged()
{
    // A database change clears the import or export message, which spoke of the previous database.
    showExchangeMessage(QString());
}

void DerazKeysBrowseViewController::showChosenDatabase()
{
    // The pages of the previous database say nothing about this one: start again at its
    // first page.
    if (!currentDatabase())
        return;
    // The page size info is updated before the rows are read, so refreshDataView pages from the
    // new database's count.
    updatePageSizeInfo();
    refreshDataView();
}

void DerazKeysBrowseViewController::dataProbeTabIndexChanged(SimpleDBViewState *, const QString &,
                                                             int viewIndex)
{
    // Only a switch to view index 0 reloads; other tabs leave the pages as they are.
    if (viewIndex == 0)
        refreshChosenDatabase();
}
