#pragma once

#include <kestrune/data/records/DerazKV.h>

#include <pavisade/tables/TableRow.h>

#include <optional>

// One row of a key editor's table: a key/value record and whether it was loaded from
// the server (such rows are always saved, blank or not; new rows only when filled in).
//
// Cells read and write the columns "key", "value", "score" and "ttl" as text: key and
// value in the editors' cell text (see CellText.h), the score as the shortest text that
// reads back to the same double, the time to live as its number. A key or value text is
// read as typed over the text the cell showed (bytesFromCellText); one that it refuses
// (a quoted form that no longer reads), a score that is not a number (or not a number
// at all, NaN), and a time to live that ttlFromText refuses, are refused and leave the
// row as it was.
// Main thread.
class DerazKVEditRow : public Pavisade::TableRow
{
public:
    explicit DerazKVEditRow(const DerazKV &record = DerazKV(), bool loaded = false);
    static std::shared_ptr<DerazKVEditRow> create(const DerazKV &record = DerazKV(), bool loaded = false);

    const DerazKV &record() const { return m_record; }
    bool isLoaded() const { return m_loaded; }
    // The position the row's "ID" cell shows (-1: not numbered yet).
    qsizetype position() const { return m_position; }
    void setPosition(qsizetype position) { m_position = position; }

    QVariant valueForKey(const QString &key) const override;
    // What the "key" and "value" cells show: their cell text bounded (displayText), made
    // from the start of the bytes only, so showing a key of many megabytes never makes its
    // whole text; empty bytes show as an empty cell. Nothing for the other columns.
    std::optional<QString> shownText(const QString &key) const;
    bool setValueForKey(const QString &key, const QVariant &value) override;
    Pavisade::TableRowPtr clone() const override;
    bool isEqual(const TableRow &other) const override;
    QString description() const override;

private:
    DerazKV m_record;
    bool m_loaded = false;
    qsizetype m_position = -1;
    // The cell texts of key and value, made on first read (a long value is read by
    // every paint of its cell).
    mutable std::optional<QString> m_keyText;
    mutable std::optional<QString> m_valueText;
    // What their cells show (shownText), made on first paint.
    mutable std::optional<QString> m_keyShown;
    mutable std::optional<QString> m_valueShown;
};
