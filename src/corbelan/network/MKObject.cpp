/*
 * Fills a QObject's properties from JSON text, JSON data or a map, and writes the properties that
 * hold something back out as a map or as JSON text. initWithJSONString encodes its text as marked
 * UTF-16 and passes it to initWithJSONData, which parses it and hands only a JSON object on to
 * initWithDictionary. initWithDictionary calls setValue once per key, and setValue writes through
 * the meta-object. objectAsDictionary reads the properties back and leaves out unset ones;
 * jsonString, prettyJsonString and description all build on it.
 */
#include <corbelan/network/MKObject.h>

#include <corbelan/network/JSONText.h>

#include <bastwick/ValueAdditions.h>
#include <bastwick/platform/KeyValue.h>
#include <bastwick/platform/Log.h>
#include <bastwick/platform/Text.h>

#include <QtCore/QDateTime>
#include <QtCore/QMetaProperty>

namespace {
// A property that holds nothing: no value, the null marker, a null object, a null text or
// bytes, an invalid date.
bool isUnset(const QVariant &value)
{
    if (Bastwick::isNilOrNull(value))
        return true;
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return value.toString().isNull();
    case QMetaType::QByteArray:
        return value.toByteArray().isNull();
    case QMetaType::QDateTime:
        return !value.toDateTime().isValid();
    case QMetaType::QDate:
        return !value.toDate().isValid();
    default:
        // A value that passes the first check and is not one of the kinds above counts as unset
        // only when it is a null QObject pointer, so a number or a boolean stays set even at zero
        // or false.
        return value.metaType().flags().testFlag(QMetaType::PointerToQObject) && !value.value<QObject *>();
    }
}
} // namespace

MKObject::MKObject(QObject *parent)
    : QObject(parent)
{
}

// The text goes to the reader as UTF-16 data (marked, in this machine's byte order), so
// a text holding a lone surrogate is refused rather than read with a stand-in character.
bool MKObject::initWithJSONString(const QString &text)
{
    QByteArray data;
    // The extra unit makes room for the byte-order mark; each UTF-16 code unit takes two bytes.
    data.reserve((text.size() + 1) * 2);
    const char16_t mark = 0xFEFF;
    // The mark is written in this machine's byte order, which tells the reader the endianness of
    // the units that follow.
    data.append(reinterpret_cast<const char *>(&mark), 2);
    // size() counts UTF-16 code units, so "ab" gives 2 mark bytes plus 4 text bytes, 6 in all.
    data.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return initWithJSONData(data);
}

bool MKObject::initWithJSONData(const QByteArray &data)
{
    QString problem;
    const QVariant parsed = Corbelan::objectFromJSONData(data, &problem);
    if (!parsed.isValid()) {
        XXXLog(problem);
        return false;
    }
    // A valid parse may also be an array or a bare scalar; every result that is not a map gets the
    // array message and is refused.
    if (parsed.metaType().id() != QMetaType::QVariantMap) {
        XXXLog(QStringLiteral(
            "Attempting to pass a JSON array to an object. Try enumerating the array instead."));
        return false;
    }
    // Keys with no matching property are logged and skipped inside setValue, so this returns true
    // even when no property was set.
    initWithDictionary(parsed.toMap());
    return true;
}

void MKObject::initWithDictionary(const QVariantMap &dictionary)
{
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
        setValue(it.value(), it.key());
}

void MKObject::setValue(const QVariant &value, const QString &key)
{
    const QMetaObject *cls = metaObject();
    // indexOfProperty also finds inherited properties; the key is looked up as UTF-8 bytes.
    const int index = cls->indexOfProperty(key.toUtf8().constData());
    if (index < 0 || key.isEmpty()) {
        XXXLog(Bastwick::format("Undefined Key: %@", key));
        return;
    }
    const QMetaProperty property = cls->property(index);
    // A null cannot be stored in an enum, floating-point or integer property, so those keep their
    // current value.
    if (Bastwick::isNilOrNull(value)) {
        const int type = property.metaType().id();
        if (property.isEnumType() || type == QMetaType::Float || type == QMetaType::Double ||
            Bastwick::isIntegerType(type)) {
            XXXLog(Bastwick::format("An attempt was made to set key: %@ to nil through KVC. Ignoring…", key));
            return;
        }
        // Other properties get a default-constructed value of their own type: a text property
        // becomes a null QString, which objectAsDictionary then leaves out.
        property.write(this, QVariant(property.metaType()));
        return;
    }
    Bastwick::setValueForKey(this, key, value);
}

QVariant MKObject::valueForKey(const QString &key) const
{
    // An unknown key is logged and gives an invalid QVariant instead of being read.
    if (metaObject()->indexOfProperty(key.toUtf8().constData()) < 0) {
        XXXLog(Bastwick::format("Undefined Key: %@", key));
        return QVariant();
    }
    return Bastwick::valueForKey(this, key);
}

QVariantMap MKObject::objectAsDictionary() const
{
    QVariantMap dictionary;
    const QMetaObject *cls = metaObject();
    // Starting at propertyOffset reads only the properties declared by the most-derived class, not
    // those of its base classes.
    for (int i = cls->propertyOffset(); i < cls->propertyCount(); ++i) {
        const QMetaProperty property = cls->property(i);
        const QVariant value = property.read(this);
        // Unset values are left out, so a JSON null written earlier does not come back as a null
        // entry.
        if (!isUnset(value))
            dictionary.insert(QString::fromLatin1(property.name()), value);
    }
    return dictionary;
}

QString MKObject::jsonString() const
{
    // The text is null when a property holds a kind JSON cannot carry, such as a date or bytes.
    return Corbelan::jsonTextFromVariant(objectAsDictionary(), false);
}

QString MKObject::prettyJsonString() const
{
    return Corbelan::jsonTextFromVariant(objectAsDictionary(), true);
}

QString MKObject::description() const
{
    return prettyJsonString();
}
