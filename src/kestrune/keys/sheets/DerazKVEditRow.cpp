/*
 * Holds one editor row's DerazKV and converts it to and from the text of the key, value, score and
 * ttl columns. Key and value each have two caches: the full cell text from valueForKey and the
 * bounded text from shownText. setValueForKey drops both caches when it changes those bytes. clone
 * and isEqual work on the record and the loaded flag only.
 */
#include <kestrune/keys/sheets/DerazKVEditRow.h>

#include <kestrune/data/records/CellText.h>
#include <kestrune/data/records/DerazUnit.h>

#include <cmath>

DerazKVEditRow::DerazKVEditRow(const DerazKV &record, bool loaded)
    : m_record(record)
    , m_loaded(loaded)
{
}

std::shared_ptr<DerazKVEditRow> DerazKVEditRow::create(const DerazKV &record, bool loaded)
{
    return std::make_shared<DerazKVEditRow>(record, loaded);
}

QVariant DerazKVEditRow::valueForKey(const QString &key) const
{
    if (key == u"key") {
        // Made once and kept until setValueForKey changes the key.
        if (!m_keyText)
            m_keyText = Kestrune::cellText(m_record.key());
        return *m_keyText;
    }
    if (key == u"value") {
        if (!m_valueText)
            m_valueText = Kestrune::cellText(m_record.value());
        return *m_valueText;
    }
    if (key == u"score")
        return QString::fromLatin1(DerazUnit::scoreText(m_record.score()));
    if (key == u"ttl")
        return QString::number(m_record.ttl());
    return {};
}

std::optional<QString> DerazKVEditRow::shownText(const QString &key) const
{
    if (key != u"key" && key != u"value")
        return std::nullopt;
    const bool isKey = key == u"key";
    // A reference to this column's cache, so the text made below is stored there for later paints.
    std::optional<QString> &shown = isKey ? m_keyShown : m_valueShown;
    if (!shown) {
        const QByteArray &bytes = isKey ? m_record.key() : m_record.value();
        // The bounded cell text; an empty key or value shows as an empty cell.
        shown = bytes.isEmpty() ? QString() : Kestrune::displayText(bytes);
    }
    return shown;
}

bool DerazKVEditRow::setValueForKey(const QString &key, const QVariant &value)
{
    // An invalid variant is refused rather than stored as empty text.
    if (!value.isValid())
        return false;
    const QString text = value.toString();
    if (key == u"key" || key == u"value") {
        // Read as typed over what the cell showed: a plain value edited stays plain text.
        const std::optional<QByteArray> bytes =
            Kestrune::bytesFromCellText(text, valueForKey(key).toString());
        if (!bytes)
            return false;
        if (key == u"key") {
            m_record.setKey(*bytes);
            m_keyText.reset();
            m_keyShown.reset();
        } else {
            m_record.setValue(*bytes);
            m_valueText.reset();
            m_valueShown.reset();
        }
        return true;
    }
    if (key == u"score") {
        bool ok = false;
        const double score = DerazUnit::scoreFromText(text.toLatin1(), &ok);
        // Blank text is refused even when scoreFromText accepts it, so clearing a score cell does
        // not quietly set the score to 0.
        if (!ok || std::isnan(score) || text.trimmed().isEmpty())
            return false;
        m_record.setScore(score);
        return true;
    }
    if (key == u"ttl") {
        const std::optional<qint64> ttl = Kestrune::ttlFromText(text);
        if (!ttl)
            return false;
        m_record.setTtl(*ttl);
        return true;
    }
    return false;
}

Pavisade::TableRowPtr DerazKVEditRow::clone() const
{
    // The copy starts unnumbered (-1) with empty caches, since only the record and the loaded flag
    // are passed on.
    return create(m_record, m_loaded);
}

bool DerazKVEditRow::isEqual(const TableRow &other) const
{
    const auto *row = dynamic_cast<const DerazKVEditRow *>(&other);
    // Position is not compared, so a renumbered row still equals its earlier copy.
    return row && row->m_record == m_record && row->m_loaded == m_loaded;
}

QString DerazKVEditRow::description() const
{
    return m_record.description();
}
