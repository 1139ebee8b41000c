/*
 * Checks the SQL text that DerazTable builds and its row count. Tables are assembled from
 * SQLite-style column dictionaries, and their fields are added in list order. Parameterised
 * statements are compared as exact strings. Literal inserts and updates built from row maps are
 * checked for quoting, coercion by column type, NULL handling and choice of key. numberOfRecords
 * runs against a connection that scripts the count and records each statement it receives.
 */
#include <kestrune/data/DataClasses.h>
#include <kestrune/data/deraz/DerazTable.h>
#include <kestrune/data/model/DBConnection.h>
#include <kestrune/data/model/DBDatabase.h>
#include <kestrune/data/model/DBField.h>
#include <kestrune/data/model/DBResultSet.h>
#include <kestrune/data/records/DBProfile.h>

#include "support/LogCapture.h"
#include "support/TestSetup.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>

#include <optional>

namespace {

// Hands the data-class registration to the shared test setup hook rather than calling it inside
// each test.
static TestSupport::SetupHook registerClasses([] { Kestrune::registerDataClasses(); });

// A column as the SQLite column listing describes it.
DBFieldPtr column(const char *name, const char *type, bool key = false, int cid = 0)
{
    // The key flag becomes pk 1 or 0, and notnull is always 0. Unless a cid is given, every column
    // gets cid 0, so nothing here depends on cid.
    return std::make_shared<DBField>(DBField::fromSQLiteDictionary(
        {{"name", name}, {"type", type}, {"pk", key ? 1 : 0}, {"cid", cid}, {"notnull", 0}}));
}

std::shared_ptr<DerazTable> table(const char *name, const QList<DBFieldPtr> &columns)
{
    // The table has no database, which is why numberOfRecords on such a table returns 0.
    auto t = std::make_shared<DerazTable>(nullptr, QString::fromLatin1(name));
    // Columns are added in list order, and statements list them in that order.
    for (const DBFieldPtr &c : columns)
        t->addField(c);
    return t;
}

// people: an auto-increment integer key and columns of every kind.
std::shared_ptr<DerazTable> people()
{
    // Built statements follow this column order, not the sorted key order of a QVariantMap. With
    // the row {age, name, score}, the columns come out as 'name','score','age'.
    return table("people", {column("id", "integer", true), column("name", "text"), column("score", "real"),
                            column("photo", "blob"), column("born", "datetime"),
                            column("note", "varchar(20)"), column("age", "INT")});
}

QString orNone(const std::optional<QString> &sql)
{
    return sql ? *sql : QStringLiteral("<none>");
}

TEST(DerazTable, ParameterisedStatements)
{
    auto t = table("t", {column("a", "integer", true), column("b", "text"), column("c", "text"),
                         column("d", "integer")});
    EXPECT_EQ(t->insertSQLColsString(), QStringLiteral("'a','b','c','d'"));
    EXPECT_EQ(t->insertSQLString(),
              QStringLiteral("INSERT OR REPLACE INTO t ('a','b','c','d') values (?,?,?,?) "));
    // Non-key columns in table order, so bound values line up with their placeholders.
    EXPECT_EQ(t->updateSQLString(), QStringLiteral("UPDATE t SET  b = ? , c = ? , d = ?  where  a = ?  "));
    EXPECT_EQ(t->deleteSQLString(), QStringLiteral("DELETE  FROM t "));

    // The two keys are not adjacent. The key condition still joins them with AND in table order,
    // and the update sets only the non-key column v.
    auto two = table("u", {column("k1", "text", true), column("v", "text"), column("k2", "integer", true)});
    EXPECT_EQ(two->keySQLString(), QStringLiteral(" k1 = ?  AND  k2 = ? "));
    EXPECT_EQ(two->updateSQLString(), QStringLiteral("UPDATE u SET  v = ?  where  k1 = ?  AND  k2 = ?  "));
    // A table with no columns gives an empty string, not "()".
    EXPECT_EQ(table("e", {})->insertSQLColsString(), QString());
    // Single quotes are doubled and nothing else is changed.
    EXPECT_EQ(DerazTable::valueFormat(QStringLiteral("it's 'quoted'")), QStringLiteral("it''s ''quoted''"));
}

TEST(DerazTable, LiteralInsert)
{
    auto t = people();
    // A QVariant holding nullptr is distinct from an invalid QVariant(). The cases show both
    // becoming NULL.
    const QVariant null = QVariant::fromValue(nullptr);
    struct Case
    {
        const char *what;
        QVariantMap row;
        QString sql;
    };
    // An empty string for the auto-increment key becomes NULL. Blobs are written as hex, so bytes
    // 00 ff 27 give X'00ff27'. Text in a number column is quoted as text, while " 2.5e3 " in a
    // real column is trimmed to a bare number. true becomes 1, and a QDateTime is written as a
    // 'yyyy-MM-dd hh:mm:ss' literal.
    const Case cases[] = {
        {"every kind of value",
         {{"id", ""},
          {"name", "O'Brien"},
          {"score", 1.5},
          {"photo", QByteArray("\x00\xff'", 3)},
          {"born", "2024-01-02 03:04:05"},
          {"note", null},
          {"age", 42}},
         "insert  into  people ('id','name','score','photo','born','note','age')  values ( "
         "NULL,'O''Brien',1.5,X'00ff27','2024-01-02 03:04:05',NULL,42 ) "},
        {"an auto-increment key given",
         {{"id", 7}, {"name", "x"}},
         "insert  into  people ('id','name')  values ( 7,'x' ) "},
        {"numbers in text columns are text; text in number columns is quoted",
         {{"name", 12}, {"age", "1; DROP TABLE people"}, {"score", " 2.5e3 "}},
         "insert  into  people ('name','score','age')  values ( '12',2.5e3,'1; DROP TABLE people' ) "},
        {"null and empty values",
         {{"name", null}, {"note", ""}, {"age", QVariant()}, {"photo", ""}},
         "insert  into  people ('name','photo','note','age')  values ( NULL,'','',NULL ) "},
        {"a date value and a flag",
         {{"born", QDateTime(QDate(2025, 5, 6), QTime(7, 8, 9))}, {"age", true}},
         "insert  into  people ('born','age')  values ( '2025-05-06 07:08:09',1 ) "},
        {"keys without a column are passed over",
         {{"rowid", 3}, {"name", "n"}},
         "insert  into  people ('name')  values ( 'n' ) "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(orNone(t->buildInsertSQLWithData(c.row)), c.sql);
    }
    // A row that matches no column gives no statement at all, rather than an empty column list.
    EXPECT_EQ(orNone(t->buildInsertSQLWithData({{"unknown", 1}})), QStringLiteral("<none>"));
}

TEST(DerazTable, KeyConditionAndLiteralUpdate)
{
    auto t = people();
    auto coded =
        table("codes", {column("code", "text", true), column("label", "text"), column("n", "integer")});
    auto plain = table("plain", {column("a", "text"), column("b", "integer")});
    const QVariant null = QVariant::fromValue(nullptr);
    struct Case
    {
        const char *what;
        std::shared_ptr<DerazTable> table;
        QVariantMap row;
        QString where;
        QString update;
    };
    // The key condition always starts with " 1=1 " followed by one "and" clause per key. Tables
    // without keys fall back to a rowid condition.
    const Case cases[] = {
        {"integer key",
         t,
         {{"id", 7}, {"name", "it's"}, {"score", 2}},
         " 1=1  and id=7",
         "UPDATE people set name='it''s',score=2 WHERE  1=1  and id=7  "},
        {"text key is a quoted literal, never an identifier",
         coded,
         {{"code", "label"}, {"label", "x"}},
         " 1=1  and code='label'",
         "UPDATE codes set label='x' WHERE  1=1  and code='label'  "},
        {"quotes in a key are doubled",
         coded,
         {{"code", "a'b"}, {"n", "5"}},
         " 1=1  and code='a''b'",
         "UPDATE codes set n=5 WHERE  1=1  and code='a''b'  "},
        {"a missing key gives no statement", coded, {{"label", "x"}}, "<none>", "<none>"},
        {"a null key gives no statement", coded, {{"code", null}, {"label", "x"}}, "<none>", "<none>"},
        // The condition passes the key over, but an UPDATE with it would change every row.
        {"a missing auto-increment key is passed over, and no update is built on that",
         t,
         {{"name", "n"}},
         " 1=1 ",
         "<none>"},
        {"nothing to set", t, {{"id", 7}}, " 1=1  and id=7", "<none>"},
        {"no keys: the row identifier",
         plain,
         {{"rowid", 5}, {"a", "x"}, {"b", null}},
         " rowid = 5 ",
         "UPDATE plain set a='x',b=NULL WHERE  rowid = 5   "},
        {"no keys and no row identifier", plain, {{"a", "x"}}, "<none>", "<none>"},
    };
    // Both builders get the same row. An update is built only when the condition names a row and
    // at least one non-key column is set.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(orNone(c.table->keyWhereStringWithData(c.row)), c.where);
        EXPECT_EQ(orNone(c.table->buildUpdateSQLWithData(c.row)), c.update);
    }

    // Captures log output so the text of the two error messages can be checked.
    TestSupport::LogCapture log;
    // With no keys and no rowid, the generic error is logged. A keyed table missing its key value
    // logs the message that names the table instead.
    EXPECT_FALSE(plain->keyWhereStringWithData({}).has_value());
    EXPECT_TRUE(log.contains(QStringLiteral("keyWhereStringWithTableName Error!")));
    EXPECT_FALSE(coded->keyWhereStringWithData({}).has_value());
    EXPECT_TRUE(
        log.contains(QStringLiteral("keyWhereStringWithTableName error:key value is null,table =codes")));
}

// A connection that answers the row count with a scripted result.
class CountingConnection : public DBConnection
{
public:
    CountingConnection()
        : DBConnection(std::make_shared<DBProfile>())
    {
    }
    // While count is unset, executeSQL returns a null result set, which stands for a connection
    // that answers nothing.
    std::optional<QVariant> count;
    QStringList statements;

    ResultSetPtr executeSQL(const QString &sql, Bastwick::Error *) override
    {
        // Every statement is recorded, so the count query's exact text can be checked afterwards.
        statements.append(sql);
        if (!count)
            return nullptr;
        // Answers with a single row whose count column holds the scripted value.
        return std::make_shared<DBResultSet>(QList<DBFieldPtr>{}, QList<DBTuplePtr>{std::make_shared<DBTuple>(
                                                                      QVariantMap{{"count", *count}})});
    }
};

TEST(DerazTable, NumberOfRecords)
{
    EXPECT_EQ(people()->numberOfRecords(), 0); // no database

    auto connection = std::make_shared<CountingConnection>();
    auto database = std::make_shared<DBDatabase>(connection, QStringLiteral("main"));
    auto t = std::make_shared<DerazTable>(database, QStringLiteral("people"));
    EXPECT_EQ(t->numberOfRecords(), 0); // the connection answers nothing
    // Each scripted answer is paired with the count expected from it. 42 stays 42, -3 is clamped
    // to 0, a null value gives 0, and the text "17" converts to 17.
    const std::pair<QVariant, qint64> answers[] = {{QVariant(qint64(42)), 42},
                                                   {QVariant(-3), 0},
                                                   {QVariant::fromValue(nullptr), 0},
                                                   {QVariant("17"), 17}};
    for (const auto &[answer, expected] : answers) {
        connection->count = answer;
        EXPECT_EQ(t->numberOfRecords(), expected);
    }
    ASSERT_FALSE(connection->statements.isEmpty());
    // Only the first statement is compared. The query text does not change with the answer.
    EXPECT_EQ(connection->statements.first(), QStringLiteral("SELECT COUNT(*) as count FROM people"));
}

} // namespace
