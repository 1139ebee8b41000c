#pragma once

#include <kestrune/keys/sheets/DerazKeyPanel.h>

#include <optional>

// The sheet that changes an existing key: it shows the key, as its opener read it from
// the server, in the editor of its type; every other editor starts empty, so nothing of
// an earlier key is shown or saved.
//
// OK on the key's own editor, with the key's name, sends only what the user changed
// (DerazDatabase::updateKVs): an unchanged sheet ends without writing anything, and the
// time to live is sent only when its field was edited. When the key is no longer on the
// server as the sheet read it, nothing is written and the user is told: a key that is
// still there is shown again as it is now, in the sheet left open; a key that is gone (or
// no longer of one of the five types) ends the sheet. A save applied only in part is
// told as such (what was applied, what was refused), and the sheet shows the key as the
// server holds it afterwards in the same way. A renamed key, and string rows
// naming other keys, are added beside the key as the add sheet adds them; another type's
// editor never writes to the key itself (the sheet does not change a key's type). Main
// thread.
class DerazUpdatePanel : public DerazKeyPanel
{
    Q_OBJECT

public:
    explicit DerazUpdatePanel(QWidget *parent = nullptr);

    // The unit must hold a DerazUnit.
    void beginWithUnit(QWidget *window, const QVariant &unit) override;
    // Shows the unit's editor, filled from it, with the image of its type.
    void showViewWithDataType(const DerazUnit &unit);
    // Clears the editor on show.
    void clearData() override;
    // The key being edited, as it was read.
    const std::optional<DerazUnit> &unit() const { return m_unit; }

protected:
    std::optional<QString> refusal(const QVariantList &kvs, int type) const override;
    void save(const std::shared_ptr<DerazDatabase> &database, const QVariantList &kvs, int type, qint64 ttl,
              SaveDone done) override;

private:
    // The save found the key changed on the server since it was read and wrote nothing,
    // or (partly: what was applied and what was refused) was applied in part: the sheet
    // shows current, the key as the server holds it now, and says so; with nothing left
    // to edit, the sheet ends and its window says so.
    void showKeyAsItIsNow(const std::optional<DerazUnit> &current, const std::optional<QString> &partly);

    std::optional<DerazUnit> m_unit;
};
