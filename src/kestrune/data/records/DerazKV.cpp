/*
 * Turns the key and value bytes of DerazKV rows into text and back through the Bastwick text
 * helpers, which is what the Qt properties read and write. It also wraps the pairs of hash and
 * sorted-set records and the values of list records into forms a property can return. Finally, it
 * reads the key or the elements out of a record held in a QVariant, using the given type or the
 * variant's stored meta type to choose the record class.
 */
#include <kestrune/data/records/DerazKV.h>
#include <kestrune/data/records/DerazType.h>

#include <bastwick/ByteText.h>
#include <bastwick/platform/Text.h>

QString DerazKV::keyText() const
{
    return Bastwick::textFromBytes(m_key);
}

void DerazKV::setKeyText(const QString &text)
{
    m_key = Bastwick::bytesFromText(text);
}

QString DerazKV::valueText() const
{
    return Bastwick::textFromBytes(m_value);
}

void DerazKV::setValueText(const QString &text)
{
    m_value = Bastwick::bytesFromText(text);
}

QString DerazKV::description() const
{
    return Bastwick::format("key(%@) value(%@) ttl %ld", keyText(), valueText(), m_ttl);
}

bool DerazKV::operator==(const DerazKV &other) const
{
    // Score is compared too, so two rows with the same key, value and ttl but different scores are
    // unequal.
    return m_key == other.m_key && m_score == other.m_score && m_value == other.m_value &&
           m_ttl == other.m_ttl;
}

static QVariantList pairsToVariant(const QList<DerazKV> &pairs)
{
    QVariantList out;
    out.reserve(pairs.size());
    for (const DerazKV &kv : pairs)
        out.append(QVariant::fromValue(kv));
    return out;
}

QVariantList DerazHashKV::pairsVariant() const
{
    return pairsToVariant(m_pairs);
}

QVariantList DerazZSetKV::pairsVariant() const
{
    return pairsToVariant(m_pairs);
}

QStringList DerazListKV::valuesText() const
{
    QStringList out;
    out.reserve(m_values.size());
    for (const QByteArray &v : m_values)
        out.append(Bastwick::textFromBytes(v));
    return out;
}

QByteArray keyOfRecord(const QVariant &record, int type)
{
    switch (type) {
    case DerazKeyTypeString:
        return record.value<DerazKV>().key();
    case DerazKeyTypeHash:
        return record.value<DerazHashKV>().key();
    case DerazKeyTypeList:
    case DerazKeyTypeSet:
        // Lists and sets share one type case, so the variant's own meta type decides which class
        // to read; a DerazSetKV is never read as its DerazListKV base.
        return record.metaType() == QMetaType::fromType<DerazSetKV>() ? record.value<DerazSetKV>().key()
                                                                      : record.value<DerazListKV>().key();
    case DerazKeyTypeZSet:
        return record.value<DerazZSetKV>().key();
    default:
        // An unknown type gives an empty key rather than failing.
        return {};
    }
}

QByteArrayList elementsOfRecord(const QVariant &record)
{
    if (record.metaType() == QMetaType::fromType<DerazSetKV>())
        return record.value<DerazSetKV>().values();
    // Any variant not holding a DerazSetKV is read as a DerazListKV.
    return record.value<DerazListKV>().values();
}
