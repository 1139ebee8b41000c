/*
 * Checks how JSON dictionaries become model objects: through JSONMappingConverter directly,
 * through the dictionary, array and block transformers, and through Record's own JSON reading and
 * writing. A setup hook registers the models and a FactoryModel factory before any test runs.
 * parse and as let each test go from JSON text to a map and from a QVariant back to a typed model.
 * The assertions cover which keys fill which properties, what a null or a value of the wrong kind
 * does, key paths, factories, and the exact log lines.
 */
#include "TestModels.h"

#include <corbelan/CorbelanClasses.h>
#include <corbelan/network/JSONMapping.h>
#include <corbelan/network/JSONMappingConverter.h>
#include <corbelan/network/JSONMappingReversibleValueTransformer.h>
#include <corbelan/network/JSONText.h>

#include <bastwick/platform/ClassRegistry.h>
#include <bastwick/platform/Exception.h>
#include <bastwick/platform/KeyValue.h>

#include "support/LogCapture.h"
#include "support/TestSetup.h"

#include <gtest/gtest.h>

namespace {

// Runs before the tests. The FactoryModel factory returns a null pointer unless "made" is present,
// so {"made":"x"} builds a model labelled "factory:x". KeyPathsAndFactories depends on this null:
// a dictionary holding only "label" yields no model at all.
TestSupport::SetupHook registerModels([] {
    Corbelan::registerCorbelanClasses();
    auto &registry = Bastwick::ClassRegistry::instance();
    registry.registerClass<PersonModel>();
    registry.registerClass<AddressModel>();
    registry.registerClass<FactoryModel>();
    registry.registerClass<Record>();
    JSONMappingConverter::registerFactory(&FactoryModel::staticMetaObject, [](const QVariantMap &dictionary) {
        if (!dictionary.contains(QStringLiteral("made")))
            return std::shared_ptr<QObject>();
        auto model = std::make_shared<FactoryModel>();
        model->m_label = QStringLiteral("factory:") + dictionary.value(QStringLiteral("made")).toString();
        return std::static_pointer_cast<QObject>(model);
    });
});

// Only a top-level JSON object gives entries. Any other value converts to an empty map through
// QVariant::toMap.
QVariantMap parse(const char *json)
{
    return Corbelan::objectFromJSONText(QString::fromUtf8(json)).toMap();
}

// Yields null when the variant holds no QObject pointer, or holds one of a class other than T.
template <class T> std::shared_ptr<T> as(const QVariant &value)
{
    return std::dynamic_pointer_cast<T>(value.value<std::shared_ptr<QObject>>());
}

} // namespace

TEST(JSONMappingConverter, FillsOwnPropertiesByName)
{
    // The input mixes own properties, the superclass's "inherited" and the unknown "other". Only
    // the own ones are expected to land.
    auto model = JSONMappingConverter::toClass(
        &PersonModel::staticMetaObject,
        parse(
            R"({"name":"Ann","age":41,"active":true,"score":2.5,"tags":["a"],"inherited":"no","other":1})"));
    auto person = std::dynamic_pointer_cast<PersonModel>(model);
    ASSERT_TRUE(person);
    EXPECT_EQ(person->m_name, QStringLiteral("Ann"));
    EXPECT_EQ(person->m_age, 41);
    EXPECT_TRUE(person->m_active);
    EXPECT_EQ(person->m_score, 2.5);
    EXPECT_EQ(person->m_tags, QVariantList{QStringLiteral("a")});
    EXPECT_TRUE(person->m_inherited.isEmpty()); // a superclass's property is never filled

    // A dictionary that fills no property gives a null result, not an empty model.
    EXPECT_FALSE(JSONMappingConverter::toClass(&PersonModel::staticMetaObject, parse(R"({"other":1})")));
    EXPECT_THROW(JSONMappingConverter::toClass(nullptr, QVariantMap()), Bastwick::Exception);
}

TEST(JSONMappingConverter, NullsAndValuesOfTheWrongKind)
{
    // A null keeps scalars and clears the rest; a value that does not convert is skipped.
    TestSupport::LogCapture log;
    // Every property receives a JSON null. Strings and lists are cleared, while the scalar age
    // stays as it was, which the log lines below confirm.
    auto person = std::dynamic_pointer_cast<PersonModel>(JSONMappingConverter::toClass(
        &PersonModel::staticMetaObject,
        parse(R"({"name":null,"age":null,"active":null,"score":null,"tags":null,"seen":null})")));
    ASSERT_TRUE(person); // clearing counts as filling
    EXPECT_TRUE(person->m_name.isEmpty());
    EXPECT_EQ(person->m_age, -1);
    EXPECT_TRUE(log.contains(QStringLiteral("PersonModel.age keeps its value for a JSON null")));
    EXPECT_TRUE(log.contains(QStringLiteral("PersonModel.tags cleared by a JSON null")));

    // An object cannot convert to age's integer, so that key is skipped. name still fills and the
    // model is still returned.
    auto wrong = std::dynamic_pointer_cast<PersonModel>(JSONMappingConverter::toClass(
        &PersonModel::staticMetaObject, parse(R"({"age":{"x":1},"name":"B"})")));
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->m_age, -1);
    EXPECT_EQ(wrong->m_name, QStringLiteral("B"));
}

TEST(JSONMappingConverter, KeyPathsAndFactories)
{
    // city is read through the path where.city, so the nested "Oslo" is taken over the top-level
    // "city":"top". zip is read by its own name.
    auto address = std::dynamic_pointer_cast<AddressModel>(JSONMappingConverter::toClass(
        &AddressModel::staticMetaObject, parse(R"({"where":{"city":"Oslo"},"city":"top","zip":"0150"})")));
    ASSERT_TRUE(address);
    EXPECT_EQ(address->m_city, QStringLiteral("Oslo"));
    EXPECT_EQ(address->m_zip, QStringLiteral("0150"));

    // A missing path leaves the property unset even with a same-named member.
    auto missing = std::dynamic_pointer_cast<AddressModel>(
        JSONMappingConverter::toClass(&AddressModel::staticMetaObject, parse(R"({"city":"top","zip":"1"})")));
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->m_city.isEmpty());

    EXPECT_EQ(JSONMappingConverter::factorySelector(&FactoryModel::staticMetaObject),
              QStringLiteral("factoryModelWithJSONDictionary:"));
    // When the factory runs, the label comes from the factory ("factory:x"), not from the
    // dictionary's "label" key.
    auto made = std::dynamic_pointer_cast<FactoryModel>(JSONMappingConverter::toClass(
        &FactoryModel::staticMetaObject, parse(R"({"made":"x","label":"plain"})")));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->m_label, QStringLiteral("factory:x"));
    // Without "made" the factory's null is passed on. Plain filling of "label" is not tried
    // instead.
    EXPECT_FALSE(
        JSONMappingConverter::toClass(&FactoryModel::staticMetaObject, parse(R"({"label":"plain"})")));
    TestSupport::LogCapture log;
    // Turning a model back into JSON gives an invalid value and logs why, instead of producing
    // text.
    EXPECT_FALSE(JSONMappingConverter::toJSON(QVariant::fromValue(made)).isValid());
    EXPECT_TRUE(log.contains(QStringLiteral("models are not turned back into JSON")));
}

TEST(JSONMappingTransformers, DictionaryAndArray)
{
    // Both transformers are built for PersonModel. The dictionary one maps one map to one model,
    // and the array one maps a list to a list of models.
    auto dictionary = Corbelan::JSONDictionaryTransformerWithModelClass(&PersonModel::staticMetaObject);
    auto array = Corbelan::JSONArrayTransformerWithModelClass(&PersonModel::staticMetaObject);
    EXPECT_TRUE(dictionary->allowsReverseTransformation());
    EXPECT_EQ(as<PersonModel>(dictionary->transformedValue(parse(R"({"name":"A"})")))->m_name,
              QStringLiteral("A"));
    EXPECT_FALSE(dictionary->transformedValue(QVariant()).isValid());
    EXPECT_FALSE(dictionary->reverseTransformedValue(QVariant::fromValue(QStringLiteral("x"))).isValid());

    // Elements that fill nothing and elements of the wrong kind are left out, in order.
    TestSupport::LogCapture log;
    // Four elements go in. {"name":"1"} and {"name":"3"} fill, {"x":0} fills nothing, and 7 is no
    // dictionary and is logged. That leaves two models in their input order.
    const QVariantList models = array
                                    ->transformedValue(Corbelan::objectFromJSONText(
                                        QStringLiteral(R"([{"name":"1"},{"x":0},7,{"name":"3"}])")))
                                    .toList();
    ASSERT_EQ(models.size(), 2);
    EXPECT_EQ(as<PersonModel>(models.at(0))->m_name, QStringLiteral("1"));
    EXPECT_EQ(as<PersonModel>(models.at(1))->m_name, QStringLiteral("3"));
    EXPECT_TRUE(log.contains(QStringLiteral("Expected a dictionary, got: 7")));

    // Each transformer refuses the other's container kind with an invalid value.
    EXPECT_FALSE(array->transformedValue(parse(R"({"name":"1"})")).isValid());
    EXPECT_FALSE(dictionary->transformedValue(QVariantList{}).isValid());
    // Reversing a list of models yields an empty list, while a value that is no list yields an
    // invalid one.
    EXPECT_EQ(array->reverseTransformedValue(models), QVariant(QVariantList()));
    EXPECT_FALSE(array->reverseTransformedValue(QStringLiteral("x")).isValid());
}

TEST(JSONMappingTransformers, BlockTransformers)
{
    auto oneWay =
        JSONMappingValueTransformer::transformerWithBlock([](const QVariant &v) { return v.toInt() + 1; });
    EXPECT_FALSE(oneWay->allowsReverseTransformation());
    EXPECT_EQ(oneWay->transformedValue(1), QVariant(2));
    // The one block serves both directions, so reversing 3 doubles it to 6.
    auto both = JSONMappingValueTransformer::reversibleTransformerWithBlock(
        [](const QVariant &v) { return v.toInt() * 2; });
    EXPECT_TRUE(both->allowsReverseTransformation());
    EXPECT_EQ(both->reverseTransformedValue(3), QVariant(6));
    // An empty block throws at construction. So does an empty second block for the reversible
    // transformer.
    EXPECT_THROW(JSONMappingValueTransformer::transformerWithBlock({}), Bastwick::Exception);
    EXPECT_THROW(JSONMappingReversibleValueTransformer([](const QVariant &v) { return v; }, {}),
                 Bastwick::Exception);
}

TEST(MKObject, FillsFromJSONAndWritesBack)
{
    TestSupport::LogCapture log;
    Record record;
    // "unknown" matches no property: it is logged exactly once and the other keys still fill.
    EXPECT_TRUE(record.initWithJSONString(
        QStringLiteral(R"({"title":"T","count":3,"extra":{"k":[1]},"middle":"m","unknown":1})")));
    EXPECT_EQ(record.m_title, QStringLiteral("T"));
    EXPECT_EQ(record.m_count, 3);
    EXPECT_EQ(log.count(QStringLiteral("Undefined Key: unknown")), 1);
    // Only the class's own properties are written; nil ones are left out.
    EXPECT_EQ(record.jsonString(), QStringLiteral(R"({"count":3,"extra":{"k":[1]},"title":"T"})"));

    // A null for count is refused with a log line and count keeps 3. The null title is cleared, so
    // it drops out of the written JSON.
    record.initWithDictionary(QVariantMap{{QStringLiteral("count"), Bastwick::nullValue()},
                                          {QStringLiteral("title"), Bastwick::nullValue()}});
    EXPECT_EQ(record.m_count, 3);
    EXPECT_TRUE(
        log.contains(QStringLiteral("An attempt was made to set key: count to nil through KVC. Ignoring…")));
    EXPECT_EQ(record.jsonString(), QStringLiteral(R"({"count":3,"extra":{"k":[1]}})"));
    EXPECT_EQ(record.description(), record.prettyJsonString());

    Record other;
    // A top-level array is refused with a hint to enumerate it.
    EXPECT_FALSE(other.initWithJSONString(QStringLiteral("[1,2]")));
    EXPECT_TRUE(log.contains(
        QStringLiteral("Attempting to pass a JSON array to an object. Try enumerating the array instead.")));
    // Text that is not JSON: the reader's own error is logged, never the text itself.
    EXPECT_FALSE(other.initWithJSONString(QStringLiteral(R"({"password":"hunter2",)")));
    // The parser's error position is logged, but the secret in the text is not.
    EXPECT_TRUE(log.contains(QStringLiteral(" at offset "))) << qPrintable(log.lines().join('\n'));
    EXPECT_FALSE(log.contains(QStringLiteral("hunter2")));
    // An unknown key gives an invalid value. A fresh Record reports count as a qint64 zero.
    EXPECT_FALSE(other.valueForKey(QStringLiteral("nope")).isValid());
    EXPECT_EQ(other.valueForKey(QStringLiteral("count")), QVariant(qint64(0)));

    // A kind JSON cannot carry makes the text null instead of something invented.
    other.m_when = QDateTime::currentDateTime();
    // A QDateTime property has no JSON form, so the whole text comes back null.
    EXPECT_TRUE(other.jsonString().isNull());
}

TEST(MKObject, ReadsTextAsUnicodeAndRefusesALoneSurrogate)
{
    TestSupport::LogCapture log;
    Record record;
    // The emoji lies outside the Basic Multilingual Plane, so in UTF-16 it takes a surrogate pair.
    const QString title = QString::fromUcs4(U"caf\u00e9 \U0001F600");
    ASSERT_TRUE(record.initWithJSONString(QStringLiteral(R"({"title":"%1","count":2})").arg(title)));
    EXPECT_EQ(record.m_title, title);

    // A text cut inside a surrogate pair would be read with a stand-in character if it
    // went through UTF-8; as UTF-16 data it is refused and the object keeps its values.
    QString broken = QStringLiteral(R"({"title":"x)");
    // 0xD83D is a high surrogate. The quote that follows leaves it without its low half.
    broken.append(QChar(0xD83D));
    broken.append(QStringLiteral(R"(","count":5})"));
    // The refused text leaves the title and the count of 2 from the earlier read unchanged.
    EXPECT_FALSE(record.initWithJSONString(broken));
    EXPECT_TRUE(log.contains(QStringLiteral("The data is not valid UTF-16")));
    EXPECT_EQ(record.m_title, title);
    EXPECT_EQ(record.m_count, 2);

    // Data in another encoding than UTF-8 is read too.
    Record fromData;
    const QString json = QStringLiteral(R"({"title":"\u00e9"})");
    // The bytes are the string's UTF-16 code units, two per unit, in the machine's byte order.
    // This is not UTF-8.
    EXPECT_TRUE(
        fromData.initWithJSONData(QByteArray(reinterpret_cast<const char *>(json.utf16()), json.size() * 2)));
    EXPECT_EQ(fromData.m_title, QStringLiteral("\u00e9"));
}
