#include <kestrune/keys/sheets/DerazKeyEditorViewController.h>

#include <kestrune/Localized.h>
#include <kestrune/data/records/CellText.h>
#include <kestrune/data/records/DerazUnit.h>
#include <kestrune/keys/SpinnerReload.h>
#include <kestrune/keys/sheets/DerazKVDataDelegate.h>
#include <kestrune/keys/sheets/DerazKVEditRow.h>
#include <kestrune/keys/sheets/DerazKVTableView.h>

#include <pavisade/panels/XXXPanel.h>
#include <pavisade/sheets/AlertSheet.h>
#include <pavisade/tables/TableViewExtension.h>

#include <QtCore/QLocale>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using Kestrune::L;

DerazKeyEditorViewController::DerazKeyEditorViewController(const DerazKV &blankRecord, bool withKeyFields,
                                                           QWidget *parent)
    : X3TableViewXibController(parent)
    , m_blankRecord(blankRecord)
    , m_withKeyFields(withKeyFields)
{
}

DerazKeyEditorViewController::~DerazKeyEditorViewController() = default;

DerazKVDataDelegate *DerazKeyEditorViewController::dataDelegate()
{
    if (!m_dataDelegate) {
        m_dataDelegate = new DerazKVDataDelegate(m_blankRecord, this);
        connect(
            m_dataDelegate, &DerazKVDataDelegate::valueRefused, this,
            [this](const QString &identifier, const QString &text) {
                QString why;
                if (identifier == u"score")
                    showRefusal(
                        tr("The score \"%1\" is not a number; the row keeps its score.").arg(text.left(80)));
                else if (identifier == u"ttl")
                    showRefusal(tr("%1 The row keeps its time to live.").arg(notATtlText(text)));
                else if (!Kestrune::bytesFromCellText(text, &why))
                    showRefusal(tr("This cell's text does not read. %1 The cell keeps what was typed; "
                                   "nothing is saved until it reads.")
                                    .arg(why));
            });
    }
    return m_dataDelegate;
}

QTableView *DerazKeyEditorViewController::tableXibView()
{
    if (!m_table) {
        m_table = new DerazKVTableView(this);
        connect(m_table, &DerazKVTableView::insertRowRequested, this, [this] { addNewKVPair(); });
        connect(m_table, &DerazKVTableView::removeRowRequested, this, [this] { removeKVPair(); });
        m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_table->setSelectionMode(QAbstractItemView::SingleSelection);
        m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
        m_table->setWordWrap(false);
        m_table->setTextElideMode(Qt::ElideRight);
        m_table->verticalHeader()->hide();
        // One line a row, whatever the value: no measuring of contents.
        m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 8);
        m_table->horizontalHeader()->setHighlightSections(false);
        // The last column takes what the sized ones leave.
        m_table->horizontalHeader()->setStretchLastSection(true);
    }
    return m_table;
}

void DerazKeyEditorViewController::loadInterface()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    if (m_withKeyFields) {
        auto *fields = new QHBoxLayout;
        m_keyTextField = new QLineEdit(this);
        m_keyTextField->setObjectName(QStringLiteral("keyTextField"));
        // A key name of any length is taken as typed, never cut.
        Pavisade::holdWholeText(m_keyTextField);
        m_ttlTextField = new QLineEdit(QStringLiteral("-1"), this);
        m_ttlTextField->setObjectName(QStringLiteral("ttlTextField"));
        m_ttlTextField->setFixedWidth(110);
        m_ttlTextField->setToolTip(tr("Seconds to live; empty, 0 or less for no expiry"));
        connect(m_ttlTextField, &QLineEdit::textEdited, this, [this] { m_ttlTyped = true; });
        fields->addWidget(new QLabel(tr("Key"), this));
        fields->addWidget(m_keyTextField, 1);
        fields->addSpacing(8);
        fields->addWidget(new QLabel(tr("TTL"), this));
        fields->addWidget(m_ttlTextField);
        layout->addLayout(fields);
    }
    layout->addWidget(tableXibView(), 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    const auto makeButton = [this](const QString &text, const QString &tip, int tag) {
        auto *button = new QToolButton(this);
        button->setText(text);
        button->setToolTip(tip);
        button->setProperty("tag", tag);
        button->setFixedSize(26, 22);
        connect(button, &QToolButton::clicked, this, [this, button] { toolButtonClicked(button); });
        return button;
    };
    m_addButton = makeButton(QStringLiteral("+"), tr("Add a row"), 1);
    m_removeButton = makeButton(QStringLiteral("\u2212"), tr("Remove the selected row"), 2);
    buttons->addWidget(m_addButton);
    buttons->addWidget(m_removeButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

void DerazKeyEditorViewController::tableViewDelegateConfig()
{
    dataDelegate()->setOwner(tableView());
    dataDelegate()->callback = [](const XXXTableViewBasedDataDelegate::Row &) {};
}

void DerazKeyEditorViewController::toolButtonClicked(QAbstractButton *sender)
{
    if (!sender)
        return;
    switch (sender->property("tag").toLongLong()) {
    case 1:
        addNewKVPair();
        break;
    case 2:
        removeKVPair();
        break;
    default:
        break;
    }
}

void DerazKeyEditorViewController::addNewKVPair(QObject *sender)
{
    Q_UNUSED(sender);
    dataDelegate()->addNewData();
    Pavisade::setEditFoucusAtColumn(tableView(), newRowEditColumn());
}

void DerazKeyEditorViewController::removeKVPair()
{
    const int row = Pavisade::selectedRow(tableView());
    if (row < 0 || row >= dataDelegate()->itemCount())
        return;
    dataDelegate()->deleteDataAtIndex(row);
}

void DerazKeyEditorViewController::fetchData()
{
    Kestrune::reloadBehindSpinner(this, [this] { dataDelegate()->reloadData(); });
}

void DerazKeyEditorViewController::showRefusal(const QString &text, QWidget *refused)
{
    // One message at a time: a refused cell that loses the keyboard to the message is
    // refused again. The message shows once the edit has ended: one that took the
    // keyboard while the edit is being stored would end it a second time.
    if (m_refusalDue || (m_refusal && m_refusal->isVisible()))
        return;
    m_refusalDue = true;
    const QPointer<QWidget> back(refused ? refused : m_table ? m_table->editorBeingStored() : nullptr);
    QTimer::singleShot(0, this, [this, text, back] {
        m_refusalDue = false;
        // A refused cell that still has the keyboard when its sheet ends (ended by code,
        // which moves no keyboard) is refused once more, after the sheet has gone: that
        // edit goes with the sheet, untold.
        if (!isVisible())
            return;
        // A press on the sheet's Cancel takes the keyboard from the cell before its release
        // ends the sheet: a message now would take that release. The message waits for the
        // press to end, and shows only when it did not end the sheet (released off Cancel).
        if (QAbstractButton *cancel = sheetCancelButton(); cancel && cancel->isDown()) {
            connect(
                cancel, &QAbstractButton::released, this, [this, text, back] { showRefusal(text, back); },
                Qt::SingleShotConnection);
            return;
        }
        const QPointer<DerazKeyEditorViewController> self(this);
        const auto dismissed = [self, back](qint64) {
            if (self)
                self->giveKeyboardBack(back);
        };
        m_refusal = Pavisade::showSheetModalForWindow(parentWindow(), L(QStringLiteral("WarningStr")), text,
                                                      Pavisade::AlertStyleWarning, L(QStringLiteral("OkStr")),
                                                      dismissed);
    });
}

QAbstractButton *DerazKeyEditorViewController::sheetCancelButton() const
{
    const auto *sheet = qobject_cast<XXXPanel *>(parentWindow());
    return sheet ? sheet->cancelBtn() : nullptr;
}

void DerazKeyEditorViewController::giveKeyboardBack(QWidget *refused)
{
    // Closing the message leaves the keyboard to the window system, which may give it to
    // no widget at all: it goes back to the refused text, so the user can mend it at once.
    QWidget *target = refused ? refused : tableView()->indexWidget(tableView()->currentIndex());
    if (!target)
        target = tableView();
    if (!target->isVisible())
        return;
    target->window()->activateWindow();
    target->setFocus(Qt::OtherFocusReason);
}

bool DerazKeyEditorViewController::commitEdits()
{
    // A cell still being edited is stored as leaving it would store it; one whose text is
    // refused stays open and its message shows.
    if (!Pavisade::commitOpenEditors(tableView()))
        return false;
    QString why;
    if (m_keyTextField && m_wholeKey.isNull() && !Kestrune::bytesFromCellText(m_keyTextField->text(), &why)) {
        showRefusal(tr("The key does not read. %1 Nothing was saved.").arg(why), m_keyTextField);
        m_keyTextField->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

std::optional<QString> DerazKeyEditorViewController::ttlRefusal() const
{
    if (!m_ttlTextField || Kestrune::ttlFromText(m_ttlTextField->text()))
        return std::nullopt;
    return tr("%1 Nothing was saved.").arg(notATtlText(m_ttlTextField->text()));
}

qint64 DerazKeyEditorViewController::ttl()
{
    return m_ttlTextField ? Kestrune::ttlFromText(m_ttlTextField->text()).value_or(-1) : 0;
}

QString DerazKeyEditorViewController::notATtlText(const QString &typed)
{
    return tr("The time to live \"%1\" is not a whole number of seconds up to %2 (0 or less: no expiry).")
        .arg(typed.left(80), QLocale().toString(Kestrune::kLongestTtl));
}

void DerazKeyEditorViewController::clearData()
{
    dataDelegate()->clearData();
    if (m_ttlTextField && !keepsFieldsOnClear())
        showTtl(QStringLiteral("-1"));
}

void DerazKeyEditorViewController::reset()
{
    dataDelegate()->clearData();
    if (m_keyTextField)
        m_keyTextField->clear();
    m_shownKey.clear();
    if (m_ttlTextField)
        showTtl(QStringLiteral("-1"));
}

bool DerazKeyEditorViewController::ttlEdited() const
{
    return m_ttlTextField && (m_ttlTyped || m_ttlTextField->text() != m_shownTtl);
}

bool DerazKeyEditorViewController::holdsNothing() const
{
    if (m_keyTextField && (!m_wholeKey.isNull() || !m_keyTextField->text().trimmed().isEmpty()))
        return false;
    // A time to live typed is content too: saving without a key would drop it.
    if (m_ttlTextField && Kestrune::ttlFromText(m_ttlTextField->text()) != Kestrune::ttlFromText(m_shownTtl))
        return false;
    return std::ranges::none_of(editRows(), [this](const std::shared_ptr<DerazKVEditRow> &row) {
        const DerazKV &record = row->record();
        return row->isLoaded() || !Kestrune::isBlank(record.key()) || !Kestrune::isBlank(record.value()) ||
               record.score() != 0 || record.ttl() != m_blankRecord.ttl();
    });
}

QList<std::shared_ptr<DerazKVEditRow>> DerazKeyEditorViewController::editRows() const
{
    QList<std::shared_ptr<DerazKVEditRow>> rows;
    if (!m_dataDelegate)
        return rows;
    for (const auto &item : m_dataDelegate->items())
        if (auto row = std::dynamic_pointer_cast<DerazKVEditRow>(item))
            rows.append(std::move(row));
    return rows;
}

void DerazKeyEditorViewController::showTtl(const QString &text)
{
    m_ttlTextField->setText(text);
    m_shownTtl = text;
    m_ttlTyped = false;
}

bool DerazKeyEditorViewController::namesSomething(const DerazKV &record) const
{
    return !Kestrune::isBlank(rowsKeyed() ? record.key() : record.value());
}

std::optional<QString> DerazKeyEditorViewController::leftOutText() const
{
    const qsizetype count =
        std::ranges::count_if(editRows(), [this](const std::shared_ptr<DerazKVEditRow> &row) {
            return !row->isLoaded() && !namesSomething(row->record());
        });
    if (count == 0)
        return std::nullopt;
    return leftOutRowsText(count);
}

QString DerazKeyEditorViewController::leftOutRowsText(qsizetype count) const
{
    return count == 1 ? tr("1 row with no value was left out.")
                      : tr("%1 rows with no value were left out.").arg(QLocale().toString(count));
}

QList<DerazKV> DerazKeyEditorViewController::acceptedRows() const
{
    QList<DerazKV> rows;
    for (const std::shared_ptr<DerazKVEditRow> &row : editRows()) {
        DerazKV record = row->record();
        if (!row->isLoaded() && !namesSomething(record))
            continue;
        record.setKey(Kestrune::nonNullBytes(record.key()));
        record.setValue(Kestrune::nonNullBytes(record.value()));
        rows.append(record);
    }
    return rows;
}

QByteArrayList DerazKeyEditorViewController::acceptedValues() const
{
    QByteArrayList values;
    for (const DerazKV &row : acceptedRows())
        values.append(row.value());
    return values;
}

QByteArray DerazKeyEditorViewController::typedKey() const
{
    if (!m_wholeKey.isNull())
        return m_wholeKey;
    // A key field that does not read names no key (commitEdits refuses it first).
    return m_keyTextField
               ? Kestrune::bytesFromCellText(m_keyTextField->text(), m_shownKey).value_or(QByteArray())
               : QByteArray();
}

void DerazKeyEditorViewController::showKeyFields(const DerazUnit &unit)
{
    if (m_keyTextField) {
        // A key too long to edit is shown bounded, made from its start: the whole text of a
        // name of many megabytes is never made here.
        qsizetype length = 0;
        const QString shown = Kestrune::displayText(unit.key(), &length);
        const bool tooLong = length > Pavisade::kLongestInPlaceText;
        const QString text = tooLong ? shown : Kestrune::cellText(unit.key());
        m_wholeKey = tooLong ? Kestrune::nonNullBytes(unit.key()) : QByteArray();
        m_keyTextField->setReadOnly(tooLong);
        m_keyTextField->setToolTip(tooLong ? Pavisade::tooLongToEditText(length) : QString());
        m_keyTextField->setText(text);
        m_shownKey = tooLong ? QString() : text;
    }
    if (m_ttlTextField)
        showTtl(QString::number(unit.ttl()));
}

void DerazKeyEditorViewController::setLoadedValues(const QByteArrayList &values)
{
    QList<DerazKV> records;
    records.reserve(values.size());
    for (const QByteArray &value : values)
        records.append(DerazKV(QByteArray(), value));
    dataDelegate()->setRecords(records, true);
}
