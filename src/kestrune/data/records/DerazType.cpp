/*
 * Maps numeric key type codes to a display name, a text colour and an image name, all held in one
 * static table built on first use. A second static table of icons is built from the first on its
 * first use. Codes whose image does not load get no icon entry, so DerazTypeImage returns a null
 * QIcon for them, as for unknown codes. DerazTypeCodeFromReply turns a type reply's exact
 * lower-case word into a key type constant.
 */
#include <kestrune/data/records/DerazType.h>

#include <kestrune/data/records/DataResources.h>

#include <QtCore/QHash>

namespace {

struct TypeInfo
{
    QString name;
    QColor color;
    QString imageName;
};

const QHash<quint32, TypeInfo> &typeTable()
{
    static const QHash<quint32, TypeInfo> table = [] {
        auto rgb = [](int r, int g, int b) {
            // Turns 0–255 channel values into fractional components at full opacity, so the table
            // can list colours as byte triples.
            return QColor::fromRgbF(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
        };
        QHash<quint32, TypeInfo> t;
        // Text colours of key names on the tables' dark grey (2c3135), each at least
        // 4.5:1 against it: the string pink and the set purple are lighter than the
        // type images' (228, 0, 127) and (146, 7, 143), which do not read there.
        t.insert(0, {QStringLiteral("String"), rgb(255, 100, 170), QStringLiteral("Deraz-String")});
        t.insert(1, {QStringLiteral("Hash"), rgb(243, 152, 0), QStringLiteral("Deraz-Hash")});
        t.insert(2, {QStringLiteral("List"), rgb(0, 160, 233), QStringLiteral("Deraz-List")});
        t.insert(3, {QStringLiteral("Set"), rgb(205, 130, 235), QStringLiteral("Deraz-Set")});
        t.insert(4, {QStringLiteral("ZSet"), rgb(19, 174, 103), QStringLiteral("Deraz-ZSet")});
        return t;
    }();
    return table;
}

const QHash<quint32, QIcon> &imageTable()
{
    static const QHash<quint32, QIcon> table = [] {
        QHash<quint32, QIcon> t;
        // Calling typeTable() here builds the first table before the icon table if it does not
        // exist yet; each image is loaded once for the program's life.
        for (auto it = typeTable().cbegin(); it != typeTable().cend(); ++it) {
            const QIcon icon = Kestrune::dataImage(it->imageName);
            if (!icon.isNull())
                t.insert(it.key(), icon);
        }
        return t;
    }();
    return table;
}

} // namespace

QString DerazType(quint32 code)
{
    const auto it = typeTable().constFind(code);
    // An unknown code gives an empty QString; the colour and image-name lookups likewise give an
    // invalid QColor and an empty name.
    return it == typeTable().cend() ? QString() : it->name;
}

QColor DerazTypeColor(quint32 code)
{
    const auto it = typeTable().constFind(code);
    return it == typeTable().cend() ? QColor() : it->color;
}

QIcon DerazTypeImage(quint32 code)
{
    return imageTable().value(code);
}

QString DerazTypeImageName(quint32 code)
{
    const auto it = typeTable().constFind(code);
    return it == typeTable().cend() ? QString() : it->imageName;
}

int DerazTypeCodeFromReply(const QByteArray &typeReply)
{
    if (typeReply == "string")
        return DerazKeyTypeString;
    if (typeReply == "hash")
        return DerazKeyTypeHash;
    if (typeReply == "list")
        return DerazKeyTypeList;
    if (typeReply == "set")
        return DerazKeyTypeSet;
    if (typeReply == "zset")
        return DerazKeyTypeZSet;
    // The comparison is exact and case-sensitive, so "String", "none" or any other word gives -1.
    return -1;
}
