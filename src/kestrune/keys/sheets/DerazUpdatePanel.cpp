/*
 * Implements the sheet that edits one existing key. beginWithUnit empties every editor, keeps the
 * unit and shows it in its type's editor, then begins the sheet through the base panel. refusal
 * and save hook into the base panel's OK steps. Records of the unit's own type go to updateKVs
 * with the unit as read and whether its time-to-live field was edited. Any other type's records
 * take the base add path, unless one of them names the unit's key. When a save meets a key changed
 * by another client, or one applied in part, and the key could be read again, the completion
 * reports the outcome as already told and showKeyAsItIsNow shows the key again or ends the sheet.
 */
#include <kestrune/keys/sheets/DerazUpdatePanel.h>

#include <kestrune/Localized.h>
#include <kestrune/data/deraz/DerazDatabase.h>
#include <kestrune/data/deraz/DerazKeyUpdate.h>
#include <kestrune/data/records/CellText.h>
#include <kestrune/data/records/DerazKV.h>
#include <kestrune/data/records/DerazType.h>
#include <kestrune/keys/sheets/DerazKeyEditorViewController.h>

#include <pavisade/sheets/AlertSheet.h>

#include <bastwick/platform/Log.h>

#include <QtCore/QPointer>

using Kestrune::L;

DerazUpdatePanel::DerazUpdatePanel(QWidget *parent)
    : DerazKeyPanel(parent)
{
    setWindowTitle(tr("Update Key"));
}

void DerazUpdatePanel::beginWithUnit(QWidget *window, const QVariant &unit)
{
    setParentWindow(window);
    clearData();
    // Every editor, not only the one on show: the sheet is reused, and another type's
    // editor must not come up holding an earlier key.
    for (DerazKeyEditorViewController *editor : controllers())
        editor->reset();
    // Cleared before the conversion. A value that holds no DerazUnit leaves the sheet without a
    // unit, so refusal lets everything through and save takes the add path.
    m_unit.reset();
    if (unit.canConvert<DerazUnit>())
        showViewWithDataType(unit.value<DerazUnit>());
    beginAsSheet(window);
}

void DerazUpdatePanel::showViewWithDataType(const DerazUnit &unit)
{
    // The type indexes the editor list. With five editors, a type of 5 or -1 is logged and not
    // kept, so m_unit stays as it was (empty when called from beginWithUnit).
    if (unit.type() < 0 || unit.type() >= controllers().size()) {
        XXXLog(QStringLiteral("no editor for key type %1").arg(unit.type()));
        return;
    }
    m_unit = unit;
    switchViewAtIndex(unit.type());
    showKeyType(unit.type());
    // Filled only after the switch, so the data goes to the editor that is now on show.
    currentViewController()->refreshViewWithData(QVariant::fromValue(unit));
}

void DerazUpdatePanel::clearData()
{
    // Guards against the case where no editor is on show.
    if (currentViewController())
        currentViewController()->clearData();
}

std::optional<QString> DerazUpdatePanel::refusal(const QVariantList &kvs, int type) const
{
    if (!m_unit || type == m_unit->type())
        return std::nullopt;
    // Another type's editor may write any key except the unit's own. For example, with unit "a" a
    // hash (type 1), string rows keyed "a" are refused, while rows keyed "b" pass and are added.
    for (const QVariant &record : kvs)
        if (keyOfRecord(record, type) == m_unit->key())
            return tr("\"%1\" is a %2 key: this sheet changes its content, not its type. Nothing was saved.")
                .arg(Kestrune::displayText(m_unit->key()), DerazType(quint32(m_unit->type())));
    return std::nullopt;
}

void DerazUpdatePanel::save(const std::shared_ptr<DerazDatabase> &database, const QVariantList &kvs, int type,
                            qint64 ttl, SaveDone done)
{
    // Another type's editor writes other keys only (refusal() saw to it): the add road.
    if (!m_unit || type != m_unit->type()) {
        DerazKeyPanel::save(database, kvs, type, ttl, std::move(done));
        return;
    }
    // The completion may run after the panel is gone: done still runs, but the key is shown again
    // only while the panel exists.
    QPointer<DerazUpdatePanel> self(this);
    database->updateKVs(
        *m_unit, kvs, ttl, currentViewController()->ttlEdited(),
        [self, done](const WriteOutcome &outcome, const std::optional<DerazDatabase::KeyNow> &now) {
            // A key another client changed, or one saved in part, is shown as it is now
            // when it could be read again; the sheet then tells what happened itself.
            std::optional<QString> partly;
            switch (outcome.kind()) {
            case WriteOutcome::Kind::AppliedInPart:
                // The reason becomes part of the warning, which then says what was applied and
                // what was refused.
                partly = outcome.reason();
                [[fallthrough]];
            case WriteOutcome::Kind::ChangedByAnotherClient:
                // Only a key that could be read again lets the sheet tell the user itself.
                // Otherwise the case falls through to done(outcome, false) and the base panel
                // warns.
                if (now) {
                    // done runs first, so the base panel has handled the outcome before the key is
                    // shown again or the sheet ends.
                    done(outcome, true);
                    if (self)
                        self->showKeyAsItIsNow(now->unit, partly);
                    return;
                }
                break;
            case WriteOutcome::Kind::Written:
            case WriteOutcome::Kind::NothingToSend:
            case WriteOutcome::Kind::Refused:
            case WriteOutcome::Kind::OutcomeUnknown:
            case WriteOutcome::Kind::Cancelled:
                break;
            }
            done(outcome, false);
        });
}

void DerazUpdatePanel::showKeyAsItIsNow(const std::optional<DerazUnit> &current,
                                        const std::optional<QString> &partly)
{
    // The name is taken before showViewWithDataType replaces m_unit, so the message names the key
    // as this sheet first read it.
    const QString name = m_unit ? Kestrune::displayText(m_unit->key()) : QString();
    if (current && DerazKeyUpdate::hasContent(*current)) {
        // Every editor is emptied, so no other type's editor keeps what the user typed against the
        // old reading.
        for (DerazKeyEditorViewController *editor : controllers())
            editor->reset();
        // This also makes the key as now read the new m_unit, so the next OK sends its changes
        // against the server's current state.
        showViewWithDataType(*current);
        showWarning(partly
                        ? tr("The key \"%1\" was saved only in part: %2 The sheet now shows the key as the "
                             "server holds it.")
                              .arg(name, *partly)
                        : tr("The key \"%1\" was changed on the server after this sheet read it. Nothing "
                             "was saved: the sheet now shows the key as the server holds it.")
                              .arg(name));
        return;
    }
    // Nothing left to edit: the sheet ends, and the message shows on its window.
    QWidget *window = parentWindow();
    // The sheet ends first (with 0). The parent window, taken just before, then carries the
    // message.
    cancel();
    Pavisade::showSheetModalForWindow(
        window, L(QStringLiteral("WarningStr")),
        partly
            ? tr("The key \"%1\" was saved only in part: %2 It is now gone or of another type, and there is "
                 "nothing to edit.")
                  .arg(name, *partly)
            : tr("The key \"%1\" was deleted, expired or changed on the server after this sheet read it, "
                 "and there is nothing to edit now. Nothing was saved.")
                  .arg(name),
        Pavisade::AlertStyleWarning, L(QStringLiteral("OkStr")));
}
