/*
 * Tests the data model's fields, tables, databases, connections and store with googletest, most
 * cases as tables of inputs and expected results. Small helpers build fields and list names.
 * Several DBConnection subclasses take the engine's place: one records statements and answers max
 * and count reads with one row, one runs statements on an in-memory SQLite database, one serves
 * namespace reads, and one scripts the open that the store runs on its queue. The tests check SQL
 * text, list and name-map bookkeeping, ownership through shared and weak pointers, error domains,
 * and ordering between the store's queue and the main thread. Log lines are caught with
 * LogCapture, and answers posted for later are awaited with waitFor.
 */
#include <kestrune/data/deraz/DerazExport.h>
#include <kestrune/data/deraz/DerazImport.h>
#include <kestrune/data/model/DBConnection.h>
#include <kestrune/data/model/DBDatabase.h>
#include <kestrune/data/model/DBField.h>
#include <kestrune/data/model/DBResultSet.h>
#include <kestrune/data/model/DBStore.h>
#include <kestrune/data/model/DBTable.h>
#include <kestrune/data/records/DBProfile.h>
#include <kestrune/data/records/DataResources.h>
#include <kestrune/data/records/DerazReply.h>

#include <bastwick/IndexSet.h>

#include "support/LogCapture.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

#include <sqlite3.h>

#include <functional>
#include <optional>

namespace {

// Builds a shared column with only name, key flag and type set, a non-key TEXT column by default.
// Type-family flags such as isTEXT or isSimpleType keep DBField's defaults, so tests that need
// them set them by hand.
DBFieldPtr field(const QString &name, bool key = false, const QString &type = QStringLiteral("TEXT"))
{
    auto f = std::make_shared<DBField>();
    f->setName(name);
    f->setIsKey(key);
    f->setType(type);
    return f;
}

// Collects the column names in list order, so assertions check order as well as membership.
QStringList names(const DBTable::FieldList &fields)
{
    QStringList out;
    for (const DBFieldPtr &f : fields)
        out.append(f->name());
    return out;
}

// Tables track columns by name: duplicates and null entries are refused with a log line, keys are
// a sub-list of the fields, and removal, update and copy keep fields and keys in step.
TEST(DBTable, ColumnBookkeepingByName)
{
    DBTable t(nullptr, QStringLiteral("users"));
    t.addField(field("id", true, "INTEGER"));
    t.addField(field("name"));
    t.addField(field("mail"));
    t.addField(field("name", false, "INTEGER")); // same name: ignored
    EXPECT_EQ(names(t.fields()), (QStringList{"id", "name", "mail"}));
    EXPECT_EQ(names(t.keys()), (QStringList{"id"}));
    {
        // The capture only sees log lines written inside this block, so each count below belongs
        // to the one call before it.
        TestSupport::LogCapture log;
        // The field is already the only key. The key list stays at one entry and the key-duplicate
        // line is logged once.
        t.addKey(t.fieldWithName("id"));
        EXPECT_EQ(t.keys().size(), 1);
        EXPECT_EQ(log.count(QStringLiteral("key Fields =DBField id type(0)")), 1);
        // Both entries are refused: "mail" already exists and the null pointer takes the
        // nil-object path. The field count stays at three.
        t.addFields({field("mail"), nullptr});
        EXPECT_EQ(log.count(QStringLiteral("Fields =DBField mail type(0)")), 1);
        EXPECT_EQ(log.count(QStringLiteral("addSafeObject Nil Object!")), 1);
        EXPECT_EQ(t.fields().size(), 3);
    }

    // Each column name is in single quotes, comma separated, in field order: id, name, mail.
    EXPECT_EQ(t.insertSQLColsString(), QStringLiteral("'id','name','mail'"));
    EXPECT_EQ(names(t.fieldsExcludeKeys()), (QStringList{"name", "mail"}));

    // Updating by an existing name takes the old column out and puts the new one at the end, so
    // the order goes from id, name, mail to id, mail, name.
    t.updateField(field("name"));
    EXPECT_EQ(names(t.fields()), (QStringList{"id", "mail", "name"}));

    // Index 7 is past the three columns and nothing happens for it. Index 0 removes "id", and
    // because that was the key the key list becomes empty too.
    t.removeFields(Bastwick::IndexSet{0, 7});
    EXPECT_EQ(names(t.fields()), (QStringList{"mail", "name"}));
    EXPECT_TRUE(t.keys().isEmpty());
    EXPECT_EQ(names(t.fieldsExcludeKeys()), (QStringList{"mail", "name"}));

    // The copy constructor takes the columns but not the table name.
    const DBTable copy(t);
    EXPECT_TRUE(copy.name().isEmpty());
    EXPECT_EQ(names(copy.fields()), names(t.fields()));
    EXPECT_TRUE(t.copy()->name().isEmpty());
    // The lists compare equal pointer by pointer, so a column changed through the copy is changed
    // in the original as well.
    EXPECT_EQ(t.copy()->fields(), t.fields()); // the same column objects
    // A table with no columns gives empty text, not a pair of empty quotes.
    EXPECT_TRUE(DBTable().insertSQLColsString().isEmpty());
}

// Columns are built from listing rows of three dialects, and column definitions are written back
// for each dialect.
TEST(DBField, FromListingRows)
{
    // "int(10) unsigned zerofill" becomes the upper-cased base type INT, the length "10" from the
    // parentheses, and the two modifier flags. Null "YES" sets isNull and clears isNotNull.
    const DBField mysql = DBField::fromMySQLDictionary(
        {{"Field", "n"}, {"Type", "int(10) unsigned zerofill"}, {"Null", "YES"}});
    EXPECT_EQ(mysql.type(), QStringLiteral("INT"));
    EXPECT_EQ(mysql.length(), QStringLiteral("10"));
    EXPECT_TRUE(mysql.unSigned());
    EXPECT_TRUE(mysql.zerofill());
    EXPECT_TRUE(mysql.isNull());
    EXPECT_FALSE(mysql.isNotNull());

    // The comma inside the parentheses stays in the length, giving "10,2". Key "PRI" marks the key
    // and Null "NO" gives isNotNull. The collation's leading part gives the encoding "utf8".
    const DBField decimal = DBField::fromMySQLDictionary({{"Field", "d"},
                                                          {"Type", "decimal(10,2)"},
                                                          {"Null", "NO"},
                                                          {"Key", "PRI"},
                                                          {"Collation", "utf8_general_ci"}});
    EXPECT_EQ(decimal.type(), QStringLiteral("DECIMAL"));
    EXPECT_EQ(decimal.length(), QStringLiteral("10,2"));
    EXPECT_TRUE(decimal.isKey());
    EXPECT_TRUE(decimal.isNotNull());
    EXPECT_EQ(decimal.encoding(), QStringLiteral("utf8"));

    // The character set is the collation's part before the first "_".
    struct CollationCase
    {
        const char *collation, *encoding;
    };
    // Edge cases of the split: "binary" has no underscore and is used whole, and "_bin" starts
    // with one, which leaves an empty encoding.
    for (const CollationCase &c :
         {CollationCase{"utf8mb4_unicode_ci", "utf8mb4"}, CollationCase{"latin1_swedish_ci", "latin1"},
          CollationCase{"binary", "binary"}, CollationCase{"_bin", ""}}) {
        const DBField f =
            DBField::fromMySQLDictionary({{"Field", "c"}, {"Type", "text"}, {"Collation", c.collation}});
        EXPECT_EQ(f.collation(), QString::fromLatin1(c.collation));
        EXPECT_EQ(f.encoding(), QString::fromLatin1(c.encoding)) << c.collation;
    }
    // The first row had no Collation entry.
    EXPECT_TRUE(mysql.encoding().isEmpty()) << "no collation, no character set";

    // SQLite rows use lower-case keys. A pk of 1 on an integer column gives a key that also
    // auto-increments. The same pk on a text column gives a key only.
    const DBField sqliteKey =
        DBField::fromSQLiteDictionary({{"name", "id"}, {"type", "integer"}, {"pk", 1}, {"cid", 0}});
    EXPECT_TRUE(sqliteKey.isKey());
    EXPECT_TRUE(sqliteKey.isAutoIncrement());
    const DBField sqliteText = DBField::fromSQLiteDictionary({{"name", "t"}, {"type", "text"}, {"pk", 1}});
    EXPECT_TRUE(sqliteText.isKey());
    EXPECT_FALSE(sqliteText.isAutoIncrement());
    // The SQLite column text is the double-quoted name, the upper-cased type and a trailing space.
    // A key column gets no PRIMARY KEY clause here.
    EXPECT_EQ(sqliteText.sqliteColumnSQLString(), QStringLiteral("\"t\" TEXT "));

    // "int4" maps to INT. With lengthvar at -1 the length "4" comes from the len entry.
    const DBField pg =
        DBField::fromPostgreDictionary({{"Field", "p"}, {"Type", "int4"}, {"lengthvar", -1}, {"len", 4}});
    EXPECT_EQ(pg.type(), QStringLiteral("INT"));
    EXPECT_EQ(pg.length(), QStringLiteral("4"));

    // The flags the SQL and XML writers read follow the column's type family.
    struct FlagCase
    {
        const char *type;
        bool text, varchar, datetime, blob, simple;
    };
    // varchar(255) is not TEXT. int and decimal are the only simple types of the six, and datetime
    // and blob are not simple.
    for (const FlagCase &c : {FlagCase{"text", true, false, false, false, false},
                              FlagCase{"varchar(255)", false, true, false, false, false},
                              FlagCase{"datetime", false, false, true, false, false},
                              FlagCase{"blob", false, false, false, true, false},
                              FlagCase{"int(11)", false, false, false, false, true},
                              FlagCase{"decimal(10,2)", false, false, false, false, true}}) {
        const DBField f = DBField::fromMySQLDictionary({{"Field", "c"}, {"Type", c.type}});
        EXPECT_EQ(f.isTEXT(), c.text) << c.type;
        EXPECT_EQ(f.isVARCHAR(), c.varchar) << c.type;
        EXPECT_EQ(f.isDATETIME(), c.datetime) << c.type;
        EXPECT_EQ(f.isBLOB(), c.blob) << c.type;
        EXPECT_EQ(f.isSimpleType(), c.simple) << c.type;
    }

    // This column is built by setters rather than parsed: isTEXT is set by hand and no length is
    // given.
    DBField text;
    text.setName(QStringLiteral("body"));
    text.setType(QStringLiteral("TEXT"));
    text.setIsTEXT(true);
    text.setIsNull(true);
    // With an empty length the MySQL writer puts "(10)" for a TEXT column and stores "10" in the
    // field. The next check shows the call changed the column it was asked to describe.
    EXPECT_EQ(text.mysqlColumnSQLString(), QStringLiteral("`body` TEXT (10)  DEFAULT NULL "));
    EXPECT_EQ(text.length(), QStringLiteral("10"));

    // Column definitions of the three dialects: nullability and default.
    struct ColumnCase
    {
        const char *name;
        QString type, length, defaultVal;
        bool isNull;
        QString sqlite, mysql, postgre;
    };
    // Nullable with default: all three dialects write DEFAULT 0. Not null with default: only
    // SQLite keeps DEFAULT 'x', and only MySQL writes the length, as "(20)". Nullable without
    // default: SQLite writes nothing after the type, while MySQL and PostgreSQL write DEFAULT
    // NULL. The double spaces are part of the expected text.
    for (const ColumnCase &c : {
             ColumnCase{"nullable with default", "INT", "", "0", true, "\"c\" INT  DEFAULT 0 ",
                        "`c` INT  DEFAULT 0 ", "\"c\" INT  DEFAULT 0 "},
             ColumnCase{"not null with default", "VARCHAR", "20", "'x'", false,
                        "\"c\" VARCHAR NOT NULL DEFAULT 'x' ", "`c` VARCHAR (20) NOT NULL",
                        "\"c\" VARCHAR NOT NULL"},
             ColumnCase{"nullable without default", "INT", "", "", true, "\"c\" INT ",
                        "`c` INT  DEFAULT NULL ", "\"c\" INT  DEFAULT NULL "},
         }) {
        DBField f;
        f.setName(QStringLiteral("c"));
        f.setType(c.type);
        f.setLength(c.length);
        f.setDefaultVal(c.defaultVal);
        f.setIsNull(c.isNull);
        EXPECT_EQ(f.sqliteColumnSQLString(), c.sqlite) << c.name;
        EXPECT_EQ(f.mysqlColumnSQLString(), c.mysql) << c.name;
        EXPECT_EQ(f.postgreColumnSQLString(), c.postgre) << c.name;
    }
}

// A database holds its tables and a table refers back to it: dropping the database frees
// both, and a table kept alone reports no database any more.
TEST(DBDatabase, TablesDoNotKeepTheirDatabaseAlive)
{
    auto db = std::make_shared<DBDatabase>(nullptr, QStringLiteral("DB3"));
    auto users = std::make_shared<DBTable>(db, QStringLiteral("users"));
    db->setTables({users, std::make_shared<DBTable>(db, QStringLiteral("orders"))});
    // A weak pointer, so that only the database's own list keeps "orders" alive.
    const std::weak_ptr<DBTable> orders = db->tableWithName(QStringLiteral("orders"));
    ASSERT_FALSE(orders.expired());
    EXPECT_EQ(users->database(), db);
    const std::weak_ptr<DBDatabase> watched = db;
    // The test still holds "users", yet the database goes. The table's link back to it does not
    // own it.
    db.reset();
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(orders.expired());
    // The surviving table's back reference now yields nullptr instead of a freed object.
    EXPECT_EQ(users->database(), nullptr);
}

// Covers duplicate and null tables on insert, lookups by name and index, and the static SQL
// rewriting helpers. It also shows how a database with no connection behaves.
TEST(DBDatabase, TableListAndStatementTexts)
{
    auto db = std::make_shared<DBDatabase>(nullptr, QStringLiteral("DB3"));
    auto users = std::make_shared<DBTable>(db, QStringLiteral("USERS"));
    {
        TestSupport::LogCapture log;
        // "USERS" goes in first. Lower-case "users" is refused as already present, so the
        // duplicate check ignores case. The null pointer logs the nil-object line.
        db->addTables({users, std::make_shared<DBTable>(db, QStringLiteral("users")), nullptr});
        EXPECT_EQ(log.count(QStringLiteral("tables =users Exsist!")), 1);
        EXPECT_EQ(log.count(QStringLiteral("addSafeObject Nil Object!")), 1);
    }
    ASSERT_EQ(db->tables().size(), 1);
    // Looking up "users" finds the table named "USERS": lookup by name ignores case too.
    EXPECT_EQ(db->tableWithName(QStringLiteral("users")), users);
    db->removeTable(QStringLiteral("users")); // exact comparison: nothing removed
    EXPECT_EQ(db->tables().size(), 1);
    // Index lookups are bounds-checked. With one table, -1 and 1 both give nullptr.
    EXPECT_EQ(db->tableWithIndex(-1), nullptr);
    EXPECT_EQ(db->tableWithIndex(1), nullptr);
    EXPECT_EQ(db->tableWithIndex(0), users);
    EXPECT_TRUE(db->tablesWithNames({QStringLiteral("USERS")}).isEmpty()); // never put in the name map

    // Without an index set the statement comes back unchanged.
    EXPECT_EQ(DBDatabase::pagedSQL(QStringLiteral("SELECT * FROM t"), nullptr),
              QStringLiteral("SELECT * FROM t"));
    // fromRange(20, 10) covers rows 20 to 29. This gives LIMIT 10 OFFSET 20 with a trailing space.
    const Bastwick::IndexSet page = Bastwick::IndexSet::fromRange(20, 10);
    EXPECT_EQ(DBDatabase::pagedSQL(QStringLiteral("SELECT * FROM t"), &page),
              QStringLiteral("SELECT * FROM t LIMIT 10 OFFSET 20 "));
    // The limit is the number of indexes (2) and the offset the first (5). The gap is ignored, so
    // rows 5 and 6 are read, not 5 and 9.
    const Bastwick::IndexSet gaps{5, 9};
    EXPECT_EQ(DBDatabase::pagedSQL(QStringLiteral("SELECT * FROM t"), &gaps),
              QStringLiteral("SELECT * FROM t LIMIT 2 OFFSET 5 "));
    // An empty set gives no statement at all, unlike a null pointer, which passes the text
    // through.
    const Bastwick::IndexSet none;
    EXPECT_FALSE(DBDatabase::pagedSQL(QStringLiteral("x"), &none).has_value());
    struct CountCase
    {
        const char *sql;
        std::optional<QString> expected;
    };
    // The count statement keeps everything after the first stand-alone "from" word. "from_date"
    // and "fromage" start with the letters but are not the word. Text with no such word, like
    // "SHOW TABLES" or "frommer", gives no value.
    for (const CountCase &c : {
             CountCase{"select * from users where a=1",
                       QStringLiteral("SELECT COUNT(*) as count FROM  users where a=1")},
             // a column whose name starts with the word is not where the table list starts
             CountCase{"select from_date, b from t", QStringLiteral("SELECT COUNT(*) as count FROM  t")},
             CountCase{"select a fromage from t", QStringLiteral("SELECT COUNT(*) as count FROM  t")},
             CountCase{"SHOW TABLES", std::nullopt},
             CountCase{"select frommer", std::nullopt},
         }) {
        EXPECT_EQ(DBDatabase::countSQL(QString::fromLatin1(c.sql)), c.expected) << c.sql;
    }
    // A table's namespace is the database name and the table name joined by a dot.
    EXPECT_EQ(db->namespaceForTable(QStringLiteral("t")), QStringLiteral("DB3.t"));

    // Without a connection nothing runs and nothing fails loudly.
    EXPECT_EQ(db->numberOfQueryRecords(QStringLiteral("select * from t")), 0);
    // executeSQL reports success even though nothing ran.
    EXPECT_TRUE(db->executeSQL(QStringLiteral("select 1"), nullptr));
    EXPECT_FALSE(db->importSQL(QStringLiteral("select 1"), nullptr)); // no importer

    // With no connection, refresh leaves the table list empty.
    db->refresh();
    EXPECT_TRUE(db->tables().isEmpty());
}

// A plain DBConnection runs no SQL. Every statement helper still returns its usual success value,
// and dropTable still takes the table out of the list.
TEST(DBDatabase, SqlHalfIsInertOnAConnectionWithoutSql)
{
    auto profile = std::make_shared<DBProfile>();
    profile->setID(41);
    profile->setConnID(5);
    auto db = std::make_shared<DBDatabase>(std::make_shared<DBConnection>(profile), QStringLiteral("DB0"));
    // connID comes from the profile's connID (5), not from the profile's ID (41).
    EXPECT_EQ(db->connID(), 5); // the registry's identifier, not the row key
    EXPECT_EQ(profile->ID(), 41);

    auto table = std::make_shared<DBTable>(db, QStringLiteral("t"));
    table->addField(field("id", true, "INTEGER"));
    table->addField(field("word"));
    db->addTable(table);
    EXPECT_TRUE(db->executeSQL(QStringLiteral("select 1"), nullptr));
    EXPECT_EQ(db->executeSQLResult(QStringLiteral("select 1"), nullptr), nullptr);
    EXPECT_EQ(db->numberOfQueryRecords(QStringLiteral("select * from t")), 0);
    // Three generated rows report success with nothing run. A count of 0 reports failure.
    EXPECT_TRUE(db->magicData(*table, 3, nullptr));
    EXPECT_FALSE(db->magicData(*table, 0, nullptr));
    EXPECT_TRUE(db->emptyTable(*table));
    EXPECT_TRUE(db->dropTable(QStringLiteral("t")));
    EXPECT_TRUE(db->tables().isEmpty());
}

// A connection of an SQL engine stand-in: records every statement and answers the
// aggregate reads with one row.
class RecordingConnection : public DBConnection
{
public:
    // Each instance gets its own fresh, empty profile.
    RecordingConnection()
        : DBConnection(std::make_shared<DBProfile>())
    {
    }
    // Every statement is recorded before it is matched. Prefixes are compared case-sensitively:
    // lower-case "select max(" and upper-case "SELECT COUNT(*)" are the exact forms the tests
    // expect the database to send. Any other statement gets nullptr.
    ResultSetPtr executeSQL(const QString &sql, Bastwick::Error *error) override
    {
        statements.append(sql);
        if (sql.startsWith(QLatin1String("select max(")))
            return row(QStringLiteral("max"), maxKey);
        if (sql.startsWith(QLatin1String("SELECT COUNT(*)")))
            return row(QStringLiteral("count"), count);
        return nullptr;
    }
    // A result set with no column descriptions and one tuple that maps the column to the value. It
    // is static so NamespaceConnection can reuse it for its answer.
    static ResultSetPtr row(const QString &column, const QVariant &value)
    {
        return std::make_shared<DBResultSet>(
            QList<DBFieldPtr>{}, QList<DBTuplePtr>{std::make_shared<DBTuple>(QVariantMap{{column, value}})});
    }
    // Statements in the order received. maxKey and count stay empty QVariants until a test sets
    // them.
    QStringList statements;
    QVariant maxKey;
    QVariant count;
};

// Generated rows: one max query first, then one insert per row, with keys counting up from the
// answered maximum. The count path is also checked through the same recording connection.
TEST(DBDatabase, GeneratedRowsContinueAfterTheLargestKey)
{
    auto connection = std::make_shared<RecordingConnection>();
    connection->maxKey = 41;
    auto db = std::make_shared<DBDatabase>(connection, QStringLiteral("main"));
    DBTable table(db, QStringLiteral("t"));
    auto key = field("id", true, "INTEGER");
    // The key and the plain INTEGER column are both expected bare in the insert. "word" is marked
    // TEXT and is expected in double quotes.
    key->setIsSimpleType(true);
    table.addField(key);
    auto word = field("word");
    word->setIsTEXT(true);
    table.addField(word);
    table.addField(field("n", false, "INTEGER"));

    // One max query plus three inserts makes four statements.
    ASSERT_TRUE(db->magicData(table, 3, nullptr));
    ASSERT_EQ(connection->statements.size(), 4);
    // The expected max query ends in two spaces.
    EXPECT_EQ(connection->statements[0], QStringLiteral("select max(id) as max from t  "));
    // Each insert lists the columns in single quotes and then the values. With 41 answered as the
    // maximum, the keys are 42, 43 and 44, the word comes from the shared word list, and n stays
    // below 2000.
    const QRegularExpression insert(
        QStringLiteral("^insert  into  t \\('id','word','n'\\)  values \\( (\\d+),\"(\\w+)\",(\\d+) \\) $"));
    for (int i = 0; i < 3; ++i) {
        const auto match = insert.match(connection->statements[i + 1]);
        ASSERT_TRUE(match.hasMatch()) << connection->statements[i + 1].toStdString();
        EXPECT_EQ(match.captured(1).toInt(), 42 + i);
        EXPECT_TRUE(Kestrune::magicDataWords().contains(match.captured(2)))
            << match.captured(2).toStdString();
        EXPECT_LT(match.captured(3).toInt(), 2000);
    }

    connection->count = 17;
    EXPECT_EQ(db->numberOfQueryRecords(QStringLiteral("select * from users where a=1")), 17);
    EXPECT_EQ(connection->statements.last(),
              QStringLiteral("SELECT COUNT(*) as count FROM  users where a=1"));
    // A negative count from the engine is reported as 0.
    connection->count = -3;
    EXPECT_EQ(db->numberOfQueryRecords(QStringLiteral("select * from users")), 0);
    // "SHOW TABLES" has no "from", so no count statement exists and nothing is sent.
    const qsizetype before = connection->statements.size();
    EXPECT_EQ(db->numberOfQueryRecords(QStringLiteral("SHOW TABLES")), 0);
    EXPECT_EQ(connection->statements.size(), before); // nothing sent without "from"
}

// Table statements put identifiers in double quotes and double any quote inside a name. They give
// empty text when a name, a target or every column is missing.
TEST(DBTable, StatementTextsQuoteIdentifiers)
{
    DBTable plain(nullptr, QStringLiteral("t"));
    auto id = field("id", true, "INTEGER");
    // NOT NULL appears only on columns that have isNotNull set.
    id->setIsNotNull(true);
    plain.addField(id);
    plain.addField(field("word"));
    auto code = field("code", false, "VARCHAR");
    code->setLength(QStringLiteral("20"));
    plain.addField(code);

    // Table and column names hold a double quote. The untyped column has a null type, and the key
    // is chosen after the fields exist.
    DBTable odd(nullptr, QStringLiteral("we\"ird"));
    odd.addField(field("na\"me"));
    odd.addField(field("untyped", false, QString()));
    odd.addKey(odd.fieldWithName("na\"me"));

    // noName has a column but no name, and noColumns has a name but no column. Neither can give a
    // CREATE statement.
    DBTable noName;
    noName.addField(field("a"));
    const DBTable noColumns(nullptr, QStringLiteral("t"));

    struct Case
    {
        const char *what;
        QString text;
        QString expected;
    };
    // CREATE lists "name TYPE" per column, with the length right after the type and no space, then
    // a PRIMARY KEY clause for the keys. In the second rename, the doubled quote keeps the
    // semicolon and dashes inside one quoted identifier, so the statement stays a single rename.
    for (const Case &c : {
             Case{"create", plain.createTableSQLString(),
                  "CREATE TABLE \"t\" (\"id\" INTEGER NOT NULL, \"word\" TEXT, \"code\" VARCHAR(20), "
                  "PRIMARY KEY (\"id\"))"},
             Case{"create with quotes", odd.createTableSQLString(),
                  "CREATE TABLE \"we\"\"ird\" (\"na\"\"me\" TEXT, \"untyped\", PRIMARY KEY (\"na\"\"me\"))"},
             Case{"rename", plain.renameTableSQL(QStringLiteral("u")), "ALTER TABLE \"t\" RENAME TO \"u\""},
             Case{"rename with quotes", odd.renameTableSQL(QStringLiteral("x\"; DROP TABLE t; --")),
                  "ALTER TABLE \"we\"\"ird\" RENAME TO \"x\"\"; DROP TABLE t; --\""},
             Case{"duplicate", plain.duplicateTableSQL(QStringLiteral("t copy")),
                  "CREATE TABLE \"t copy\" AS SELECT * FROM \"t\""},
             Case{"duplicate with quotes", odd.duplicateTableSQL(QStringLiteral("\"")),
                  "CREATE TABLE \"\"\"\" AS SELECT * FROM \"we\"\"ird\""},
             // Nothing sound to run: no text at all.
             Case{"create without a name", noName.createTableSQLString(), QString()},
             Case{"create without columns", noColumns.createTableSQLString(), QString()},
             Case{"rename to nothing", plain.renameTableSQL(QString()), QString()},
             Case{"rename without a name", noName.renameTableSQL(QStringLiteral("u")), QString()},
             Case{"duplicate to nothing", plain.duplicateTableSQL(QString()), QString()},
         }) {
        EXPECT_EQ(c.text, c.expected) << c.what;
    }
    auto db = std::make_shared<DBDatabase>(nullptr, QStringLiteral("main"));
    // The database's base createTableSQL gives exactly the table's own CREATE text.
    EXPECT_EQ(db->createTableSQL(plain), plain.createTableSQLString());
    EXPECT_TRUE(plain.createTableSQL().isEmpty()); // the export writers' schema text stays the engine's
}

// An in-memory SQLite database behind the connection interface: runs every statement
// and reports SQLite's error.
class SqliteConnection : public DBConnection
{
public:
    // ":memory:" opens a new private database on each call, so every instance starts with no
    // tables.
    SqliteConnection()
        : DBConnection(std::make_shared<DBProfile>())
    {
        sqlite3_open(":memory:", &m_db);
    }
    // Closing the handle discards everything the tests created.
    ~SqliteConnection() override { sqlite3_close(m_db); }

    // sqlite3_exec runs with no row callback, so no result set is ever returned. On a failure,
    // SQLite's code and message go into error under the domain "sqlite". The message is freed in
    // both cases.
    ResultSetPtr executeSQL(const QString &sql, Bastwick::Error *error) override
    {
        statements.append(sql);
        char *message = nullptr;
        // The UTF-8 copy lives until the end of this full expression, which covers the whole
        // sqlite3_exec call.
        const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
        if (rc != SQLITE_OK)
            Bastwick::setError(error,
                               Bastwick::Error(QStringLiteral("sqlite"), rc, QString::fromUtf8(message)));
        sqlite3_free(message);
        return nullptr;
    }

    // One text column of a query with at most one bound text parameter.
    QStringList column(const char *sql, const QString &parameter = QString())
    {
        // Reads column 0 of every row. A query that fails to prepare gives one marker entry
        // instead of an empty list, so a comparison with it fails and shows why.
        QStringList out;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            return {QStringLiteral("<bad query>")};
        // The bytes must outlive every step, because SQLITE_STATIC tells SQLite not to copy them.
        // They stay alive until the return.
        const QByteArray bound = parameter.toUtf8();
        if (!parameter.isNull())
            sqlite3_bind_text(stmt, 1, bound.constData(), int(bound.size()), SQLITE_STATIC);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            out.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
        sqlite3_finalize(stmt);
        return out;
    }
    // Table names come back sorted by name, which is why each step's engineTables list is sorted.
    QStringList tables() { return column("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"); }
    QStringList columns(const QString &table)
    {
        return column("SELECT name FROM pragma_table_info(?)", table);
    }

    QStringList statements;

private:
    sqlite3 *m_db = nullptr;
};

// An engine's database: loads a table the engine reports into the list when asked.
class EngineDatabase : public DBDatabase
{
public:
    // Keeps the connection a second time under its concrete type, so it can read the engine's
    // catalogue directly.
    explicit EngineDatabase(std::shared_ptr<SqliteConnection> connection)
        : DBDatabase(connection, QStringLiteral("main"))
        , m_engine(std::move(connection))
    {
    }
    // Returns nullptr if the engine has no such table. Otherwise it builds a TEXT-only table from
    // the engine's column names (their types are not read) and records it in both the list and the
    // name map. The table is created with no database link.
    TablePtr queryTableWithName(const QString &name) override
    {
        if (!m_engine->tables().contains(name))
            return nullptr;
        auto table = std::make_shared<DBTable>(nullptr, name);
        for (const QString &column : m_engine->columns(name))
            table->addField(field(column));
        addTable(table);
        setTableInNameMap(name, table);
        return table;
    }

private:
    std::shared_ptr<SqliteConnection> m_engine;
};

// Table names in list order, as opposed to the sorted engine listing.
QStringList tableNamesOf(const DBDatabase &db)
{
    QStringList out;
    for (const auto &t : db.tables())
        out.append(t->name());
    return out;
}

// Create, duplicate and rename run against real SQLite with names that need quoting. Each step
// checks the engine's tables, the database's list and name map, and the log. The steps share one
// engine and database, so each starts from the state the previous one left.
TEST(DBDatabase, CreateRenameAndDuplicateRunOnAnSqlEngine)
{
    auto engine = std::make_shared<SqliteConnection>();
    auto db = std::make_shared<EngineDatabase>(engine);
    // The first name holds a double quote. The copy holds a single quote, which the logged text
    // shows is left undoubled inside double quotes. The rename target holds two double quotes.
    const QString weird = QStringLiteral("we\"ird");
    const QString copy = QStringLiteral("co'py");
    const QString renamed = QStringLiteral("new \"one\"");

    DBTable source(nullptr, weird);
    source.addField(field("id", true, "INTEGER"));
    source.addField(field("na\"me"));

    enum class Op { Create, Rename, Duplicate };
    struct Step
    {
        const char *what;
        Op op;
        QString from; // a listed table, or the new table for Create
        QString to;
        bool ok;
        QStringList engineTables; // sorted
        QStringList listed;       // in list order
        // A prefix of the log line the operation writes, which includes its SQL.
        const char *logged;
    };
    const QStringList columns{QStringLiteral("id"), QStringLiteral("na\"me")};
    for (const Step &s : {
             // The second create fails because SQLite already has the table. After the duplicate
             // the list is the original then the copy. After the rename the old entry is gone and
             // the new name comes last. The last two steps aim at names already taken and change
             // neither the engine nor the list.
             Step{"create", Op::Create, weird, {}, true, {weird}, {weird}, "createTable sql =CREATE TABLE"},
             Step{"create twice",
                  Op::Create,
                  weird,
                  {},
                  false,
                  {weird},
                  {weird},
                  "createTable sql =CREATE TABLE"},
             Step{"duplicate",
                  Op::Duplicate,
                  weird,
                  copy,
                  true,
                  {copy, weird},
                  {weird, copy},
                  "duplicateTable sql =CREATE TABLE \"co'py\" AS SELECT"},
             Step{"rename",
                  Op::Rename,
                  weird,
                  renamed,
                  true,
                  {copy, renamed},
                  {copy, renamed},
                  "renameTable sql =ALTER TABLE \"we\"\"ird\" RENAME TO"},
             Step{"rename onto a taken name",
                  Op::Rename,
                  copy,
                  renamed,
                  false,
                  {copy, renamed},
                  {copy, renamed},
                  "renameTable sql =ALTER TABLE \"co'py\""},
             Step{"duplicate onto a taken name",
                  Op::Duplicate,
                  renamed,
                  copy,
                  false,
                  {copy, renamed},
                  {copy, renamed},
                  "duplicateTable sql =CREATE TABLE \"co'py\""},
         }) {
        TestSupport::LogCapture log;
        Bastwick::Error error;
        bool ok = false;
        if (s.op == Op::Create) {
            // The source table belongs to no database. Only its name and columns are used.
            ok = db->createTable(source, &error);
        } else {
            // The table handed over is the listed one, which a rename drops from the list.
            const auto listed = db->tableWithName(s.from);
            ASSERT_NE(listed, nullptr) << s.what;
            ok = s.op == Op::Rename ? db->renameTable(*listed, s.to, &error)
                                    : db->duplicateTable(*listed, s.to, &error);
        }
        EXPECT_EQ(ok, s.ok) << s.what;
        // An error description is present exactly when the step failed.
        EXPECT_EQ(error.description.isEmpty(), s.ok) << s.what << ": " << error.toString().toStdString();
        EXPECT_EQ(engine->tables(), s.engineTables) << s.what;
        EXPECT_EQ(tableNamesOf(*db), s.listed) << s.what;
        // The name map holds as many entries as the list, so nothing is left over from a renamed
        // table.
        EXPECT_EQ(QStringList(db->tablesNameMap().keys()).size(), s.listed.size()) << s.what;
        for (const QString &name : s.listed) {
            // Every listed table has both columns in the engine, so the duplicate copied them and
            // the rename kept them.
            EXPECT_EQ(engine->columns(name), columns) << s.what << ": " << name.toStdString();
            // The name map and the lookup resolve to the same table object.
            EXPECT_EQ(db->tablesNameMap().value(name), db->tableWithName(name)) << s.what;
        }
        // On a mismatch, every captured log line is printed.
        EXPECT_TRUE(log.contains(QString::fromUtf8(s.logged))) << s.what << "\n"
                                                               << log.lines().join('\n').toStdString();
        // " error=" is logged on failed steps only.
        EXPECT_EQ(log.contains(QStringLiteral(" error=")), !s.ok) << s.what;
    }
}

// RecordingConnection returns nullptr and sets no error for these statements, so each statement
// that is sent succeeds. Failures here come from the database's own checks, made before anything
// is sent.
TEST(DBDatabase, TableStatementsOnAConnectionThatRunsNoSql)
{
    // Registers the table in both the list and the name map, the state the operations expect to
    // start from.
    auto makeTable = [](const std::shared_ptr<DBDatabase> &db, const QString &name) {
        auto t = std::make_shared<DBTable>(db, name);
        t->addField(field("id", true, "INTEGER"));
        db->addTable(t);
        db->setTableInNameMap(name, t);
        return t;
    };
    using Run = std::function<bool(DBDatabase &, const DBTable &, Bastwick::Error *)>;
    struct Case
    {
        const char *what;
        Run run;
        bool ok;
        QString sent; // the one statement sent, or nothing
        QStringList listed;
    };
    const QStringList both{QStringLiteral("a"), QStringLiteral("b")};
    // Creating "a" while it is listed sends CREATE and leaves the list as a, b, without a second
    // "a". The rename drops "a" and lists nothing new, leaving only "b". Empty targets and a table
    // with no columns fail with no statement sent.
    for (const Case &c : {
             Case{"create",
                  [](DBDatabase &db, const DBTable &t, Bastwick::Error *e) { return db.createTable(t, e); },
                  true, "CREATE TABLE \"a\" (\"id\" INTEGER, PRIMARY KEY (\"id\"))", both},
             Case{"rename",
                  [](DBDatabase &db, const DBTable &t, Bastwick::Error *e) {
                      return db.renameTable(t, QStringLiteral("c"), e);
                  },
                  true,
                  "ALTER TABLE \"a\" RENAME TO \"c\"",
                  {QStringLiteral("b")}},
             Case{"duplicate",
                  [](DBDatabase &db, const DBTable &t, Bastwick::Error *e) {
                      return db.duplicateTable(t, QStringLiteral("c"), e);
                  },
                  true, "CREATE TABLE \"c\" AS SELECT * FROM \"a\"", both},
             Case{"rename to nothing",
                  [](DBDatabase &db, const DBTable &t, Bastwick::Error *e) {
                      return db.renameTable(t, QString(), e);
                  },
                  false, QString(), both},
             Case{"duplicate to nothing",
                  [](DBDatabase &db, const DBTable &t, Bastwick::Error *e) {
                      return db.duplicateTable(t, QString(), e);
                  },
                  false, QString(), both},
             Case{"create without columns",
                  [](DBDatabase &db, const DBTable &, Bastwick::Error *e) {
                      return db.createTable(DBTable(nullptr, QStringLiteral("a")), e);
                  },
                  false, QString(), both},
         }) {
        auto connection = std::make_shared<RecordingConnection>();
        auto db = std::make_shared<DBDatabase>(connection, QStringLiteral("DB0"));
        const auto a = makeTable(db, QStringLiteral("a"));
        makeTable(db, QStringLiteral("b"));

        // Pre-filled, so that a success can be seen to clear it and a failure to replace its
        // domain.
        Bastwick::Error error{QStringLiteral("stale"), 9, QStringLiteral("left from before")};
        EXPECT_EQ(c.run(*db, *a, &error), c.ok) << c.what;
        // Exactly one statement is expected when a text is given, and none otherwise.
        EXPECT_EQ(connection->statements, c.sent.isNull() ? QStringList() : QStringList{c.sent}) << c.what;
        EXPECT_EQ(tableNamesOf(*db), c.listed) << c.what;
        // The keys are sorted before the comparison, because c.listed is written in sorted order.
        QStringList mapped = db->tablesNameMap().keys();
        mapped.sort();
        EXPECT_EQ(mapped, c.listed) << c.what; // list and name map agree
        if (c.ok) {
            EXPECT_TRUE(error.description.isEmpty()) << c.what; // nothing reported: no error handed back
        } else {
            EXPECT_EQ(error.domain, DBDatabaseErrorDomain) << c.what;
            EXPECT_FALSE(error.description.isEmpty()) << c.what;
        }
        // Without an error value the outcome is the same.
        auto again =
            std::make_shared<DBDatabase>(std::make_shared<RecordingConnection>(), QStringLiteral("DB0"));
        const auto a2 = makeTable(again, QStringLiteral("a"));
        makeTable(again, QStringLiteral("b"));
        // Passing no error pointer changes neither the result nor the list.
        EXPECT_EQ(c.run(*again, *a2, nullptr), c.ok) << c.what;
        EXPECT_EQ(tableNamesOf(*again), c.listed) << c.what;
        // Tables hold their database strongly: let the lists go so both are freed.
        db->refresh();
        again->refresh();
    }
}

// A connection that serves reads by namespace, recording what reached it.
class NamespaceConnection : public DBConnection
{
public:
    // A fresh profile for each instance, as with the other connections.
    NamespaceConnection()
        : DBConnection(std::make_shared<DBProfile>())
    {
    }
    // One entry per forwarded read. The indexes are copied into an optional, so a null pointer and
    // an empty set stay different.
    struct Read
    {
        QString nameSpace;
        QString query; // null for the forms without one
        std::optional<Bastwick::IndexSet> indexes;
    };
    // Both asynchronous forms call success before they return and never call failure. A forwarded
    // read therefore has its answer as soon as the call comes back.
    void fetchResultSetForNamespace(const QString &nameSpace, const Bastwick::IndexSet *indexes,
                                    ResultSetSuccess success, Failure) override
    {
        record(nameSpace, QString(), indexes);
        success(result);
    }
    void fetchResultSetForNamespace(const QString &nameSpace, const QString &query,
                                    const Bastwick::IndexSet *indexes, ResultSetSuccess success,
                                    Failure) override
    {
        record(nameSpace, query, indexes);
        success(result);
    }
    // Both synchronous forms hand back the same shared result and leave the error alone.
    ResultSetPtr fetchResultSetForNamespace(const QString &nameSpace, const Bastwick::IndexSet *indexes,
                                            Bastwick::Error *) override
    {
        record(nameSpace, QString(), indexes);
        return result;
    }
    ResultSetPtr fetchResultSetForNamespace(const QString &nameSpace, const QString &query,
                                            const Bastwick::IndexSet *indexes, Bastwick::Error *) override
    {
        record(nameSpace, query, indexes);
        return result;
    }
    void record(const QString &nameSpace, const QString &query, const Bastwick::IndexSet *indexes)
    {
        reads.append({nameSpace, query, indexes ? std::optional(*indexes) : std::nullopt});
    }
    // One shared row for every read, so tests can compare pointers to show the result passed
    // through untouched.
    ResultSetPtr result = RecordingConnection::row(QStringLiteral("k"), 1);
    QList<Read> reads;
};

// The database checks the table name and query, builds the namespace "DB3.t", and forwards to the
// connection. Rejected reads never reach the connection, and their errors name the missing part.
TEST(DBDatabase, TableReadsForwardToTheConnectionByNamespace)
{
    auto connection = std::make_shared<NamespaceConnection>();
    auto db = std::make_shared<DBDatabase>(connection, QStringLiteral("DB3"));
    const Bastwick::IndexSet page = Bastwick::IndexSet::fromRange(20, 10);
    using Read = NamespaceConnection::Read;
    // The connection got exactly the one read expected.
    const auto expectOneRead = [&](const char *what, const Read &expected) {
        // A failed ASSERT inside a lambda only leaves the lambda. A wrong count skips the field
        // checks, but the test goes on.
        ASSERT_EQ(connection->reads.size(), 1) << what;
        const Read &got = connection->reads.constFirst();
        EXPECT_EQ(got.nameSpace, expected.nameSpace) << what;
        EXPECT_EQ(got.query, expected.query) << what;
        EXPECT_EQ(got.indexes, expected.indexes) << what;
    };

    struct SyncCase
    {
        const char *what;
        std::function<DBDatabase::ResultSetPtr(Bastwick::Error *)> run;
        std::optional<Read> forwarded; // none: not forwarded, an error names the missing part
        const char *missing;
    };
    // A null table name and an empty one are both rejected as "table". A null query given to the
    // query form is rejected as "query". A null page is forwarded as no indexes.
    const SyncCase syncCases[] = {
        {"table and page", [&](auto e) { return db->fetchResultSetForTable("t", &page, e); },
         Read{"DB3.t", QString(), page}, nullptr},
        {"table, every row", [&](auto e) { return db->fetchResultSetForTable("t", nullptr, e); },
         Read{"DB3.t", QString(), std::nullopt}, nullptr},
        {"table, query and page", [&](auto e) { return db->fetchResultSetForTable("t", "a=1", &page, e); },
         Read{"DB3.t", "a=1", page}, nullptr},
        {"no table", [&](auto e) { return db->fetchResultSetForTable(QString(), &page, e); }, std::nullopt,
         "table"},
        {"query without a table", [&](auto e) { return db->fetchResultSetForTable("", "a=1", &page, e); },
         std::nullopt, "table"},
        {"table without a query",
         [&](auto e) { return db->fetchResultSetForTable("t", QString(), &page, e); }, std::nullopt, "query"},
    };
    for (const SyncCase &c : syncCases) {
        connection->reads.clear();
        Bastwick::Error error;
        const auto result = c.run(&error);
        if (c.forwarded) {
            EXPECT_EQ(result, connection->result) << c.what;
            expectOneRead(c.what, *c.forwarded);
            EXPECT_TRUE(error.description.isEmpty()) << c.what;
        } else {
            EXPECT_EQ(result, nullptr) << c.what;
            EXPECT_TRUE(connection->reads.isEmpty()) << c.what;
            EXPECT_EQ(error.domain, DBDatabaseErrorDomain) << c.what;
            EXPECT_TRUE(error.description.contains(QLatin1String(c.missing))) << c.what;
            // Without an error pointer, a rejected read still returns nullptr.
            EXPECT_EQ(c.run(nullptr), nullptr) << c.what;
        }
    }

    struct AsyncCase
    {
        const char *what;
        std::function<void(DBDatabase::ResultSetSuccess, DBDatabase::Failure)> run;
        std::optional<Read> forwarded;
        const char *missing;
    };
    const AsyncCase asyncCases[] = {
        {"table and page", [&](auto ok, auto fail) { db->fetchResultSetForTable("t", &page, ok, fail); },
         Read{"DB3.t", QString(), page}, nullptr},
        {"table, query, every row",
         [&](auto ok, auto fail) { db->fetchResultSetForTable("t", "a=1", nullptr, ok, fail); },
         Read{"DB3.t", "a=1", std::nullopt}, nullptr},
        {"no table", [&](auto ok, auto fail) { db->fetchResultSetForTable(QString(), nullptr, ok, fail); },
         std::nullopt, "table"},
        {"table without a query",
         [&](auto ok, auto fail) { db->fetchResultSetForTable("t", QString(), &page, ok, fail); },
         std::nullopt, "query"},
    };
    for (const AsyncCase &c : asyncCases) {
        connection->reads.clear();
        DBDatabase::ResultSetPtr answered;
        std::optional<Bastwick::Error> failed;
        // The callbacks store the answer or the error for the checks below.
        c.run([&](DBDatabase::ResultSetPtr r) { answered = r; },
              [&](const Bastwick::Error &e) { failed = e; });
        if (c.forwarded) {
            EXPECT_EQ(answered, connection->result) << c.what;
            expectOneRead(c.what, *c.forwarded);
            EXPECT_FALSE(failed) << c.what;
        } else {
            // The failure is posted, not called during the request, so the check is made first and
            // waitFor then lets it run.
            EXPECT_FALSE(failed.has_value()) << c.what << ": completes later, on the main queue";
            ASSERT_TRUE(waitFor([&] { return failed.has_value(); })) << c.what;
            EXPECT_EQ(answered, nullptr) << c.what;
            EXPECT_TRUE(connection->reads.isEmpty()) << c.what;
            EXPECT_EQ(failed->domain, DBDatabaseErrorDomain) << c.what;
            EXPECT_TRUE(failed->description.contains(QLatin1String(c.missing))) << c.what;
        }
    }

    // A database without a connection has nowhere to forward to.
    auto alone = std::make_shared<DBDatabase>(nullptr, QStringLiteral("DB0"));
    Bastwick::Error error;
    // With no connection, the synchronous read fails with an error that mentions "connection". The
    // asynchronous one below calls failure later, even though success is null.
    EXPECT_EQ(alone->fetchResultSetForTable("t", &page, &error), nullptr);
    EXPECT_TRUE(error.description.contains(QLatin1String("connection")));
    std::optional<Bastwick::Error> failed;
    alone->fetchResultSetForTable("t", "a=1", &page, nullptr, [&](const Bastwick::Error &e) { failed = e; });
    ASSERT_TRUE(waitFor([&] { return failed.has_value(); }));
    EXPECT_TRUE(failed->description.contains(QLatin1String("connection")));
}

TEST(DBConnection, NamespaceReadsReportThatTheConnectionDoesNotOfferThem)
{
    // RecordingConnection, like every engine here, keeps the base's namespace reads.
    auto db = std::make_shared<DBDatabase>(std::make_shared<RecordingConnection>(), QStringLiteral("DB3"));
    const Bastwick::IndexSet page = Bastwick::IndexSet::fromRange(0, 10);

    // The database's checks pass and the read is forwarded. It is the base connection's namespace
    // read that answers nullptr with an error in DerazErrorDomain, not DBDatabaseErrorDomain.
    const std::function<DBDatabase::ResultSetPtr(Bastwick::Error *)> syncReads[] = {
        [&](auto e) { return db->fetchResultSetForTable("t", &page, e); },
        [&](auto e) { return db->fetchResultSetForTable("t", "a=1", nullptr, e); },
    };
    for (const auto &read : syncReads) {
        Bastwick::Error error;
        EXPECT_EQ(read(&error), nullptr);
        EXPECT_EQ(error.domain, DerazErrorDomain);
        // The message names the namespace it was asked for.
        EXPECT_TRUE(error.description.contains(QLatin1String("DB3.t"))) << qPrintable(error.description);
        EXPECT_TRUE(error.description.contains(QLatin1String("not offered")))
            << qPrintable(error.description);
        EXPECT_EQ(read(nullptr), nullptr);
    }

    const std::function<void(DBDatabase::ResultSetSuccess, DBDatabase::Failure)> asyncReads[] = {
        [&](auto ok, auto fail) { db->fetchResultSetForTable("t", &page, ok, fail); },
        [&](auto ok, auto fail) { db->fetchResultSetForTable("t", "a=1", &page, ok, fail); },
    };
    // Each asynchronous read posts its failure for later and never calls success.
    for (const auto &read : asyncReads) {
        bool succeeded = false;
        std::optional<Bastwick::Error> failed;
        read([&](DBDatabase::ResultSetPtr) { succeeded = true; },
             [&](const Bastwick::Error &e) { failed = e; });
        EXPECT_FALSE(failed.has_value()) << "completes later, on the main queue";
        ASSERT_TRUE(waitFor([&] { return failed.has_value(); }));
        EXPECT_FALSE(succeeded);
        EXPECT_EQ(failed->domain, DerazErrorDomain);
        EXPECT_TRUE(failed->description.contains(QLatin1String("DB3.t")));
    }
    db->fetchResultSetForTable("t", &page, nullptr, nullptr); // no callbacks: nothing to call
}

// A connection whose open runs the test's step (on the store's queue, where the store
// opens it) and then hands the store one database.
class ScriptedConnection : public DBConnection
{
public:
    using Open = std::function<bool(Bastwick::Error *)>;
    // The open step is stored as given and run each time open is called.
    ScriptedConnection(std::shared_ptr<DBProfile> profile, Open open)
        : DBConnection(std::move(profile))
        , m_open(std::move(open))
    {
    }
    // The step may close the store or fail. Its result is what open reports.
    bool open(Bastwick::Error *error) override { return m_open(error); }
    // Each call makes a new database named "main" linked to this connection. shared_from_this
    // needs the connection to already be owned by a shared_ptr, which newConnection ensures.
    DatabaseList takeDatabases() override
    {
        return {std::make_shared<DBDatabase>(shared_from_this(), QStringLiteral("main"))};
    }

private:
    Open m_open;
};

class ScriptedStore : public DBStore
{
public:
    using DBStore::DBStore;
    // Each connection takes a copy of opening as it is when the connection is made, so tests set
    // it before fetching.
    std::shared_ptr<DBConnection> newConnection(std::shared_ptr<DBProfile> profile) const override
    {
        return std::make_shared<ScriptedConnection>(std::move(profile), opening);
    }
    ScriptedConnection::Open opening;
};

// What a fetch is told, and what its store keeps, by what came between the open on the
// store's queue and the answer on the main thread. A close, whenever it came before the
// answer ran, is what the fetch is told (never a success without databases), and the
// store keeps nothing, even of an open that succeeded after the close; a reload leaves
// the answer the databases its open made.
TEST(DBStore, AFetchIsToldACloseThatCameBeforeItsAnswer)
{
    const QString closed = QStringLiteral("The connection was closed.");
    enum class Between { Nothing, Reload, Close };
    // Each road sets whether a close comes before the fetch or inside the open, whether the open
    // fails, and what happens between the queue finishing and the answer running. It also gives
    // the error text the fetch is told and whether the store keeps a database. On the reload road
    // the answer still carries one database, but the store keeps none.
    const struct
    {
        const char *road;
        bool closedBeforeTheFetch;
        bool closedWhileOpening;
        bool openFails;
        Between beforeTheAnswer;
        QString told; // the error's text; empty for a success
        bool kept;
    } roads[] = {
        {"nothing between", false, false, false, Between::Nothing, {}, true},
        {"an open that fails", false, false, true, Between::Nothing, QStringLiteral("cut short"), false},
        {"a reload before the answer", false, false, false, Between::Reload, {}, false},
        {"a close before the answer", false, false, false, Between::Close, closed, false},
        {"a close while opening, the open succeeding", false, true, false, Between::Nothing, closed, false},
        {"a close while opening, the open failing", false, true, true, Between::Nothing, closed, false},
        {"a close before the fetch", true, false, false, Between::Nothing, closed, false},
    };
    for (const auto &r : roads) {
        SCOPED_TRACE(r.road);
        const auto store = std::make_shared<ScriptedStore>(std::make_shared<DBProfile>());
        // A raw pointer, so the open step stored in the store does not own the store it belongs
        // to.
        DBStore *const closing = store.get();
        // Runs on the store's queue. A close here comes while the open is still in progress.
        store->opening = [&r, closing](Bastwick::Error *error) {
            if (r.closedWhileOpening)
                closing->close();
            if (!r.openFails)
                return true;
            Bastwick::setError(error,
                               Bastwick::Error(QStringLiteral("test"), 1, QStringLiteral("cut short")));
            return false;
        };
        if (r.closedBeforeTheFetch)
            store->close();
        std::optional<std::pair<qsizetype, QString>> answer;
        // Records how many databases were answered and the error text, which is empty when there
        // is no error.
        store->fetchDatabasesWithCallback([&](const auto &databases, const auto &, const auto &error) {
            answer = {databases.size(), error ? error->description : QString()};
        });
        // The open is over and its answer posted; the main thread has not run it yet.
        store->queue()->sync([] {});
        // The answer is posted but has not run, so the reload or close below comes between the
        // open and the answer.
        ASSERT_FALSE(answer.has_value());
        if (r.beforeTheAnswer == Between::Reload)
            store->reload();
        else if (r.beforeTheAnswer == Between::Close)
            store->close();
        // Waits until the posted answer has run.
        ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));
        EXPECT_EQ(answer->second.toStdString(), r.told.toStdString());
        // A success answers the single database takeDatabases makes. Every road with an error
        // answers none.
        EXPECT_EQ(answer->first, r.told.isEmpty() ? 1 : 0) << "databases answered";
        // Only the road with nothing in between leaves the store loaded.
        EXPECT_EQ(store->isLoaded(), r.kept);
        EXPECT_EQ(store->databases().size(), r.kept ? 1 : 0);
    }
}

// The shared word list has at least 100 non-empty entries. The splitter breaks on spaces, commas,
// newlines and hyphens and drops empty pieces: the sample gives alpha, beta, gamma, delta.
TEST(DataResources, WordListLoads)
{
    const QStringList words = Kestrune::magicDataWords();
    EXPECT_GE(words.size(), 100);
    for (const QString &w : words)
        EXPECT_FALSE(w.isEmpty());
    EXPECT_EQ(Kestrune::wordsFromText(QStringLiteral("  alpha, beta\n\ngamma-delta ")),
              (QStringList{"alpha", "beta", "gamma", "delta"}));
}

TEST(DBHelper, SqlTextTests)
{
    // The word after "from" is the table name, whatever the case of "from".
    EXPECT_EQ(DBHelper::tableNameFromSQL(QStringLiteral("select * From users")), QStringLiteral("users"));
    EXPECT_EQ(DBHelper::tableNameFromSQL(QStringLiteral("SELECT a FROM users WHERE b")),
              QStringLiteral("users"));
    // With no "from" the result is a null string, not just an empty one.
    EXPECT_TRUE(DBHelper::tableNameFromSQL(QStringLiteral("show tables")).isNull());
    // Leading spaces or a newline and mixed case still count for the statement tests.
    EXPECT_TRUE(DBHelper::isSelectSQL(QStringLiteral("  SELECT 1")));
    EXPECT_TRUE(DBHelper::isCreateTableSQL(QStringLiteral("\nCreate table t(a)")));
    EXPECT_FALSE(DBHelper::isSelectSQL(QStringLiteral("insert")));
    EXPECT_EQ(DBHelper::mysqlDataTypes().size(), 18);
}

// The import and export kits reach their database without owning it. Dropping the test's pointer
// frees it even though the database holds the kits.
TEST(DerazKits, KeepTheirDatabaseWithoutOwningIt)
{
    auto db = std::make_shared<DBDatabase>(nullptr, QStringLiteral("DB0"));
    auto importer = std::make_shared<DerazImport>(db);
    auto exporter = std::make_shared<DerazExport>(db);
    db->setDbImport(importer);
    db->setDbExport(exporter);
    EXPECT_EQ(importer->database(), db);
    EXPECT_EQ(exporter->database(), db);
    std::weak_ptr<DBDatabase> weak = db;
    db.reset();
    EXPECT_TRUE(weak.expired()); // no cycle through the kits
    // After the database is freed, the importer reports nullptr.
    EXPECT_EQ(importer->database(), nullptr);
}

} // namespace
