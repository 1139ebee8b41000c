#pragma once

#include <kestrune/data/records/DerazKV.h>

#include <pavisade/tables/X3TableViewXibController.h>

#include <QtCore/QPointer>
#include <QtCore/QVariantList>

#include <memory>
#include <optional>

class DerazKVDataDelegate;
class DerazKVEditRow;
class DerazUnit;
class DerazKVTableView;
QT_BEGIN_NAMESPACE
class QLineEdit;
class QMessageBox;
class QToolButton;
QT_END_NAMESPACE

// The base of the five key editors that the add and update sheets hold, one per key
// type, and the contract the sheets use:
//   commitEdits()          stores the cells still being edited; false when a cell or the
//                          key field holds a text that does not read (told; nothing to save)
//   kvs()                  the records to save (the DerazKV family); empty: nothing to save
//   ttlRefusal()           why the time-to-live field cannot be saved, or nothing
//   ttl()                  the time to live passed with them (seconds; 0 or less: none)
//   leftOutText()          what kvs() left out, for the sheet to tell, or nothing
//   clearData()            empties the rows after a save and before a key is shown
//   refreshViewWithData()  shows a DerazUnit for editing
//
// Every editor has a table of DerazKV rows served by its data delegate, and add and
// remove buttons below it (tags 1 and 2, reaching toolButtonClicked; Insert and Delete
// on the table do the same, and Tab leaves the table for them); the one-key
// editors (hash, list, set, sorted set) also have a key field and a time-to-live field
// above it. Rows loaded from a key are always saved as they are. A new row is saved when
// it names something: in the string and hash editors, whose rows have a key, when its key
// is not blank (an empty value is a value like any other); in the others, whose rows are
// values, when its value is not blank. The rows left out are counted for the sheet to
// tell. A time to live that is not a whole number of seconds in range (ttlFromText) is
// refused, in the field and in a string row's cell, quoting what was typed. A key, field,
// value or member text that begins or ends as the quoted form does but no longer reads
// as one (bytesFromCellText) is refused where its edit ends: the cell editor stays open
// with it and a message says what does not read and how bytes are written; in the key
// field, when the sheet saves. An edit that ends because the sheet ends as Cancel (its
// Cancel button pressed, the sheet gone) is told nothing: it goes with the sheet. The editor
// works on copies: nothing it shows is written anywhere before the sheet saves. Main
// thread.
class DerazKeyEditorViewController : public X3TableViewXibController
{
    Q_OBJECT

public:
    ~DerazKeyEditorViewController() override;

    // Stores what the cells still being edited hold; false, with a message on the sheet,
    // when a cell (which stays open) or the key field holds a text that does not read.
    bool commitEdits();
    virtual QVariantList kvs() = 0;
    // The text that refuses the time-to-live field's text, quoting it, when that is not a
    // time to live; nothing otherwise (and for the editors without the field).
    std::optional<QString> ttlRefusal() const;
    // The time-to-live field's time to live (-1 when blank); meaningful once ttlRefusal()
    // has none.
    virtual qint64 ttl();
    // "2 rows with no value were left out." for the new rows that kvs() leaves out;
    // nothing when it leaves none out.
    std::optional<QString> leftOutText() const;
    // The text of a typed time to live that is refused (quoted, cut to 80 characters).
    static QString notATtlText(const QString &typed);
    // Empties the rows; the key field keeps its text, the time-to-live field becomes
    // "-1" unless the editor keeps its fields.
    virtual void clearData();
    // Empties the rows and both fields (the key field blank, the time to live "-1"), so
    // nothing of an earlier key is left.
    void reset();
    // Whether the user changed the time-to-live field since the editor was filled or
    // cleared (typed into it, or its text is not the one it was given).
    bool ttlEdited() const;
    // Whether nothing is put into the editor: the key field (of the one-key editors) is
    // blank, the time-to-live field gives the time to live it was given, and every row is
    // a new one holding nothing but blanks (no key, no value, a score of 0, the time to
    // live a new row starts with). A time to live typed alone is content a save without
    // a key would drop.
    bool holdsNothing() const;

    DerazKVDataDelegate *dataDelegate();
    // The key and time-to-live fields of the one-key editors (null for the others).
    QLineEdit *keyTextField() const { return m_keyTextField; }
    QLineEdit *ttlTextField() const { return m_ttlTextField; }
    QToolButton *addButton() const { return m_addButton; }
    QToolButton *removeButton() const { return m_removeButton; }

    QTableView *tableXibView() override;
    void tableViewDelegateConfig() override;
    void toolButtonClicked(QAbstractButton *sender) override;
    // Adds an empty row, selects it and opens its first editable cell.
    Q_INVOKABLE void addNewKVPair(QObject *sender = nullptr);
    // Removes the selected row; nothing without a selection.
    void removeKVPair();
    // Reloads the table behind the spinner, after a round through a global queue. The
    // sheets fill their editors directly and do not use it.
    void fetchData();

protected:
    // blankRecord: what a new row starts as; withKeyFields: the key and time-to-live
    // fields above the table.
    DerazKeyEditorViewController(const DerazKV &blankRecord, bool withKeyFields, QWidget *parent);

    void loadInterface() override;
    // The column opened for editing in a new row.
    virtual int newRowEditColumn() const { return 0; }
    // Whether clearData() leaves the time-to-live field as it is.
    virtual bool keepsFieldsOnClear() const { return false; }
    // Whether a row is named by its key (string, hash) rather than by its value.
    virtual bool rowsKeyed() const { return false; }
    // The text for count (at least 1) new rows left out: with no key when rowsKeyed(),
    // else with no value.
    virtual QString leftOutRowsText(qsizetype count) const;

    // The rows to save: loaded rows all, new rows when they name something (see above);
    // in row order, key and value never null.
    QList<DerazKV> acceptedRows() const;
    // The values of the accepted rows (list elements, set members).
    QByteArrayList acceptedValues() const;
    // The key field's bytes (the whole key shown, when it is too long to edit).
    QByteArray typedKey() const;
    // Key field, time-to-live field ("%ld" of the unit's ttl) from a unit. A key whose
    // text is too long to edit in place shows bounded in a read-only field that says why
    // (its tooltip), and stays whole.
    void showKeyFields(const DerazUnit &unit);
    // Replaces the rows by one loaded row per element (list) or member (set).
    void setLoadedValues(const QByteArrayList &values);

private:
    // The rows of the table, in row order.
    QList<std::shared_ptr<DerazKVEditRow>> editRows() const;
    // Whether a new row names something, and so is saved.
    bool namesSomething(const DerazKV &record) const;
    // Gives the time-to-live field its text as the one shown, not typed.
    void showTtl(const QString &text);
    // Tells why an edit was refused, unless such a message is already up or about to be;
    // once it is closed, the keyboard goes back to the refused widget (by default the
    // cell editor whose text was being stored, or the table).
    void showRefusal(const QString &text, QWidget *refused = nullptr);
    // The Cancel button of the sheet the editor is on, or null.
    QAbstractButton *sheetCancelButton() const;
    void giveKeyboardBack(QWidget *refused);

    DerazKV m_blankRecord;
    bool m_withKeyFields = false;
    DerazKVDataDelegate *m_dataDelegate = nullptr;
    DerazKVTableView *m_table = nullptr;
    QLineEdit *m_keyTextField = nullptr;
    // The key shown bounded in the key field when it is too long to edit; null otherwise.
    QByteArray m_wholeKey;
    // The key text showKeyFields gave the key field, which what is typed there is read
    // over (bytesFromCellText); empty when it was given none.
    QString m_shownKey;
    QLineEdit *m_ttlTextField = nullptr;
    // What the time-to-live field was given, and whether the user typed into it since.
    QString m_shownTtl = QStringLiteral("-1");
    bool m_ttlTyped = false;
    QToolButton *m_addButton = nullptr;
    QToolButton *m_removeButton = nullptr;
    // The message of a refused edit, and whether one is about to show.
    QPointer<QMessageBox> m_refusal;
    bool m_refusalDue = false;
};
