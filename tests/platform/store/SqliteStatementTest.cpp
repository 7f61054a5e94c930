/*
 * Tests SqliteDatabase and SqliteStatement against a table with one TEXT and one INTEGER column,
 * in a database kept in a temporary folder. SetUp prepares an insert with two numbered parameters
 * and a read that returns each column with the type SQLite stored it as. roundTrip empties the
 * table, binds, runs, resets and reads one row back, so both prepared statements are reused across
 * cases. The other tests check that bytes including NUL survive a round trip and that failures
 * come back as false, an invalid statement or a Failed step rather than as exceptions.
 */
#include "../base/TempFolder.h"

#include "platform/base/Value.h"
#include "platform/store/SqliteDatabase.h"

#include <gtest/gtest.h>

#include <fstream>

using platform::SqliteDatabase;
using platform::SqliteStatement;
using platform::Value;

namespace {

class SqliteStatementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.open(folder / "test.sqlite"));
        ASSERT_TRUE(db.execute("CREATE TABLE t (text TEXT, number INTEGER)"));
        insert = db.prepare("INSERT INTO t (text, number) VALUES (?1, ?2)");
        // typeof reports the storage class each value ended up with after the column's affinity,
        // and ordering by rowid returns rows in insertion order.
        read = db.prepare("SELECT text, typeof(text), number, typeof(number) FROM t ORDER BY rowid");
        ASSERT_TRUE(insert.isValid() && read.isValid());
    }

    // "text:type number:type" of the one row a value pair gives.
    std::string roundTrip(const Value& text, const Value& number)
    {
        EXPECT_TRUE(db.execute("DELETE FROM t"));
        insert.bindValue(1, text);
        insert.bindValue(2, number);
        EXPECT_TRUE(insert.run());
        // Resetting after each run lets the same insert be bound and run again; the read is reset
        // likewise at the end so its next step starts from the first row.
        insert.reset();
        EXPECT_EQ(read.step(), SqliteStatement::Step::Row);
        std::string out = read.columnText(0) + ":" + read.columnText(1) + " " + read.columnText(2) + ":" +
                          read.columnText(3);
        read.reset();
        return out;
    }

    TempFolder folder;
    SqliteDatabase db;
    SqliteStatement insert;
    SqliteStatement read;
};

// Read from the expectations: 12 in the TEXT column is stored as text, while the string "12" in
// the INTEGER column becomes an integer but "x" stays text; an empty Value and Value::null() both
// read back as empty text rather than null; true becomes 1; and a dictionary is stored as its JSON
// text.
TEST_F(SqliteStatementTest, ValuesGoInAsTextOrIntegerAndNeverAsNull)
{
    struct Case {
        Value text, number;
        const char* expected;
    } cases[] = {
        {Value("abc"), Value(12), "abc:text 12:integer"},
        {Value(12), Value("12"), "12:text 12:integer"},
        {Value(), Value::null(), ":text :text"},
        {Value(1.5), Value(true), "1.5:text 1:integer"},
        {Value(18446744073709551615ULL), Value(-3), "18446744073709551615:text -3:integer"},
        {Value::dict({{"a", 1}}), Value("x"), R"({"a":1}:text x:text)"},
    };
    for (const Case& c : cases) EXPECT_EQ(roundTrip(c.text, c.number), c.expected) << c.expected;
}

TEST_F(SqliteStatementTest, TextKeepsEveryByteAndTheStatementRunsAgain)
{
    // The explicit length of 7 keeps the embedded NUL and the bytes after it; built from the
    // literal alone, the string would end after "a".
    std::string withNul("a\0b'\"%\\", 7);
    for (int i = 0; i < 2; ++i) {
        insert.bindText(1, withNul);
        insert.bindInt(2, i);
        ASSERT_TRUE(insert.run());
        insert.reset();
    }
    std::vector<std::string> texts;
    while (read.step() == SqliteStatement::Step::Row) texts.push_back(read.columnText(0));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], withNul);
    EXPECT_EQ(texts[1], withNul);
}

TEST_F(SqliteStatementTest, FailuresAreReportedNotThrown)
{
    EXPECT_FALSE(db.execute("INSERT INTO missing VALUES (1)"));
    EXPECT_FALSE(db.prepare("SELECT * FROM missing").isValid());
    // The transaction flag follows explicit BEGIN and COMMIT, and a failed insert does not leave
    // it set.
    EXPECT_FALSE(db.inTransaction());
    ASSERT_TRUE(db.execute("BEGIN"));
    EXPECT_TRUE(db.inTransaction());
    ASSERT_TRUE(db.execute("COMMIT"));

    SqliteDatabase closed;
    // A database whose open failed still answers execute and prepare, with false and an invalid
    // statement.
    EXPECT_FALSE(closed.open(folder / "no-such-folder/x.sqlite"));
    EXPECT_FALSE(closed.execute("SELECT 1"));
    SqliteStatement invalid = closed.prepare("SELECT 1");
    EXPECT_FALSE(invalid.isValid());
    EXPECT_EQ(invalid.step(), SqliteStatement::Step::Failed);
    // An invalid statement reports Failed when stepped and gives empty text for any column.
    EXPECT_EQ(invalid.columnText(0), "");

    // A file of 4096 'x' bytes is not a database, so opening it fails, and so does opening the
    // folder itself.
    std::ofstream(folder / "garbage.sqlite") << std::string(4096, 'x');
    EXPECT_FALSE(closed.open(folder / "garbage.sqlite"));
    EXPECT_FALSE(closed.open(folder.path()));
}

}  // namespace
