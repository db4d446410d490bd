// The import's bulk module on its own: the four tables' shared column lists, and the SQLite
// inserter that binds 64 rows per statement, on a database of its own (no data module).
#include "db/uBulkInsert.h"
#include "db/uKivTables.h"
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// --- the column lists ------------------------------------------------------------------------------

struct TTableCase {
    // Name becomes each instance's gtest name suffix through the lambda below, so it is kept to
    // letters only.
    const char* Name;
    const KivTables::TTable& Table;
    // TableName is the stored table's own name, which differs from the descriptor's; for example,
    // EncoderIds maps to "ENCODER_ID" and Properties to "EncoderPropertyID".
    QString TableName;
    QStringList Columns; // the table's own order
    // Only Faults and Properties stage values in a different order from the table. Faults stages
    // FaultStatus and FaultFrequency before FaultOpTime, and Properties stages LineCounts second
    // instead of fifth.
    QStringList Staged;  // the order of a staged line's values
    // The column definitions as the stored databases were created with them, word for word.
    QString Declared;
    // Text has the same columns and NOT NULL flags as Declared, with each type written as TEXT.
    QString Text;
};

const TTableCase TableCases[] = {
    {"EncoderIds",
     KivTables::EncoderIds,
     "ENCODER_ID",
     {"SerialNr", "StockNumber", "SoftwareVersion", "HardwareVersion"},
     {"SerialNr", "StockNumber", "SoftwareVersion", "HardwareVersion"},
     "SerialNr VARCHAR(10) NOT NULL, StockNumber VARCHAR(10) NOT NULL, SoftwareVersion VARCHAR(5) NOT NULL,"
     " HardwareVersion VARCHAR(5) NOT NULL",
     "SerialNr TEXT NOT NULL, StockNumber TEXT NOT NULL, SoftwareVersion TEXT NOT NULL, HardwareVersion TEXT NOT NULL"},
    {"Faults",
     KivTables::Faults,
     "FAULTS_ID",
     {"Serialnr", "FaultIndex", "FaultOpTime", "FaultStatus", "FaultFrequency", "FaultTemp", "DateSaved"},
     {"Serialnr", "FaultIndex", "FaultStatus", "FaultFrequency", "FaultOpTime", "FaultTemp", "DateSaved"},
     "Serialnr VARCHAR(10) NOT NULL, FaultIndex VARCHAR(5) NOT NULL, FaultOpTime VARCHAR(10),"
     " FaultStatus VARCHAR(10) NOT NULL, FaultFrequency VARCHAR(10), FaultTemp VARCHAR(10),"
     " DateSaved VARCHAR(20) NOT NULL",
     "Serialnr TEXT NOT NULL, FaultIndex TEXT NOT NULL, FaultOpTime TEXT, FaultStatus TEXT NOT NULL,"
     " FaultFrequency TEXT, FaultTemp TEXT, DateSaved TEXT NOT NULL"},
    {"Properties",
     KivTables::Properties,
     "EncoderPropertyID",
     {"SerialNr", "ActualOpTime", "ActualTemp", "ActualFrequency", "LineCounts", "MaxTemp", "MinTemp", "DateTaken"},
     {"SerialNr", "LineCounts", "ActualOpTime", "ActualTemp", "ActualFrequency", "MaxTemp", "MinTemp", "DateTaken"},
     "SerialNr VARCHAR(10) NOT NULL, ActualOpTime VARCHAR(10) NOT NULL,"
     " ActualTemp VARCHAR(10) NOT NULL, ActualFrequency VARCHAR(10) NOT NULL, LineCounts VARCHAR(10) NOT NULL,"
     " MaxTemp VARCHAR(10) NOT NULL, MinTemp VARCHAR(10) NOT NULL, DateTaken VARCHAR(20) NOT NULL",
     "SerialNr TEXT NOT NULL, ActualOpTime TEXT NOT NULL, ActualTemp TEXT NOT NULL, ActualFrequency TEXT NOT NULL,"
     " LineCounts TEXT NOT NULL, MaxTemp TEXT NOT NULL, MinTemp TEXT NOT NULL, DateTaken TEXT NOT NULL"},
    {"Aliases",
     KivTables::Aliases,
     "AliasTab",
     {"Alias", "Serienr"},
     {"Alias", "Serienr"},
     "Alias VARCHAR(20) NOT NULL, Serienr VARCHAR(10) NOT NULL",
     "Alias TEXT NOT NULL, Serienr TEXT NOT NULL"},
};

// The fixture has no state of its own; each instance reads everything from its TTableCase.
class KivTablesTest : public ::testing::TestWithParam<TTableCase> {};

TEST_P(KivTablesTest, NamesBothOrdersAndTheStoredDefinitions)
{
    const TTableCase& c = GetParam();
    EXPECT_EQ(KivTables::Name(c.Table), c.TableName);
    EXPECT_EQ(KivTables::Columns(c.Table), c.Columns);
    EXPECT_EQ(KivTables::StagedColumns(c.Table), c.Staged);
    // The one descriptor gives two definition texts, chosen by TColumnTypes.
    EXPECT_EQ(KivTables::ColumnDefinitions(c.Table, KivTables::TColumnTypes::Declared), c.Declared);
    EXPECT_EQ(KivTables::ColumnDefinitions(c.Table, KivTables::TColumnTypes::Text), c.Text);
}

// Naming by Name makes a failure read as, for example,
// Tables/KivTablesTest.NamesBothOrdersAndTheStoredDefinitions/Faults instead of an index.
INSTANTIATE_TEST_SUITE_P(Tables, KivTablesTest, ::testing::ValuesIn(TableCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// --- the SQLite inserter ---------------------------------------------------------------------------

// A database file with one table T(a NOT NULL, b), on a connection of its own.
class SqliteBulkInserter : public ::testing::Test {
protected:
    // The folder is removed when the fixture is destroyed, which happens after TearDown has
    // dropped the connections.
    QTemporaryDir Dir;
    QString Path;
    // Db is the "bulk-a" connection. The tests insert through it, and Rows and the count checks
    // read through it.
    QSqlDatabase Db;

    void SetUp() override
    {
        Path = Dir.filePath(QStringLiteral("bulk.db"));
        // Empty options keep the driver's default busy handling; only LockedDatabaseIsNoBadLine
        // opens a connection that does not wait.
        Db = Open(QStringLiteral("bulk-a"), QString());
        // Column a is NOT NULL and b may be NULL, so a row with no value in a is how the tests
        // make the database refuse a row.
        ASSERT_TRUE(QSqlQuery(Db).exec(QStringLiteral("CREATE TABLE T(a VARCHAR(10) NOT NULL, b VARCHAR(10))")));
    }
    void TearDown() override
    {
        // The handle is released before removeDatabase, because Qt warns about removing a
        // connection that a QSqlDatabase still refers to.
        Db = QSqlDatabase();
        // This removes each name any test here may have opened, whether or not the current test
        // used it.
        for (const char* name : {"bulk-a", "bulk-b", "bulk-c"})
            QSqlDatabase::removeDatabase(QLatin1String(name));
    }

    // Open uses EXPECT_TRUE rather than ASSERT_TRUE because gtest's ASSERT macros only work in
    // functions returning void. A failed open still returns the connection, with the driver's
    // error in the message.
    QSqlDatabase Open(const QString& name, const QString& options)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(Path);
        db.setConnectOptions(options);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        return db;
    }

    // Ordering by rowid gives insertion order. A NULL in b reads as "<null>", so it cannot be
    // confused with an empty text.
    QList<QStringList> Rows()
    {
        QList<QStringList> rows;
        QSqlQuery q(Db);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT a, b FROM T ORDER BY rowid")));
        while (q.next())
            rows.push_back(
                {q.value(0).toString(), q.value(1).isNull() ? QStringLiteral("<null>") : q.value(1).toString()});
        return rows;
    }

    // Row i of a file: line i + 2 (the header is line 1); b is no value on every third row.
    static TStagedValues Row(int i)
    {
        // For example, Row(0) is {"0", no value} and Row(4) is {"4", "b4"}.
        return {QString::number(i), i % 3 == 0 ? TStagedValue() : TStagedValue(QStringLiteral("b%1").arg(i))};
    }
};

TEST_F(SqliteBulkInserter, InsertsEveryRowInOrderAcrossFullAndPartBatches)
{
    // This gives two full batches and a rest of five rows, so both the full-batch statement and
    // the shorter last one run.
    constexpr int count = 2 * TSqliteBulkInserter::BatchRows + 5;
    {
        // The last argument is the file name that a refused row's error reports, as
        // RefusedRowNamesItsLine checks.
        TSqliteBulkInserter inserter(Db, QStringLiteral("T"), {QStringLiteral("a"), QStringLiteral("b")},
                                     QStringLiteral("T.TXT"));
        for (int i = 0; i < count; ++i)
            inserter.Add(Row(i), i + 2);
        inserter.Add({QString(), QString()}, count + 2); // empty texts are values, not NULL
        // Flush sends the last, partly filled batch. The inserter's scope ends before Rows reads
        // the table.
        inserter.Flush();
    }
    const QList<QStringList> rows = Rows();
    // The expected rows are every Row(i) plus the row of empty texts.
    ASSERT_EQ(rows.size(), count + 1);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(rows[i], (QStringList{QString::number(i),
                                        i % 3 == 0 ? QStringLiteral("<null>") : QStringLiteral("b%1").arg(i)}));
    EXPECT_EQ(rows.back(), (QStringList{QString(), QString()}));
    QSqlQuery q(Db);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM T WHERE b IS NULL")) && q.next());
    // b is NULL for each i divisible by 3 in 0..count-1, which is (count + 2) / 3 rows. For
    // example, count 5 gives i = 0 and 3, so (5 + 2) / 3 = 2. The empty-text row adds none.
    EXPECT_EQ(q.value(0).toInt(), (count + 2) / 3);
}

// The refused line is named, whether it sits in a full batch or in the rest.
TEST_F(SqliteBulkInserter, RefusedRowNamesItsLine)
{
    struct {
        const char* Name;
        int Rows;
        int Bad;
    } cases[] = {{"in a full batch", TSqliteBulkInserter::BatchRows, 40}, {"in the rest", 10, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSqliteBulkInserter inserter(Db, QStringLiteral("T"), {QStringLiteral("a"), QStringLiteral("b")},
                                     QStringLiteral("T.TXT"));
        try {
            for (int i = 0; i < c.Rows; ++i)
                inserter.Add(i == c.Bad ? TStagedValues{TStagedValue(), QStringLiteral("x")} : Row(i), i + 2);
            inserter.Flush();
            ADD_FAILURE() << "accepted";
        } catch (const EBadLine& e) {
            EXPECT_EQ(e.Path, QStringLiteral("T.TXT"));
            // The reported line is the one passed with the refused row, not the first line of its
            // batch.
            EXPECT_EQ(e.Line, c.Bad + 2);
            // The message is the path, the line, and then SQLite's own constraint text.
            EXPECT_EQ(e.Message(), QStringLiteral("T.TXT, line %1: NOT NULL constraint failed: T.a").arg(c.Bad + 2));
        }
    }
}

// Another station's lock is the engine's state, not a bad line that could be set aside.
TEST_F(SqliteBulkInserter, LockedDatabaseIsNoBadLine)
{
    QSqlDatabase other = Open(QStringLiteral("bulk-b"), QString());
    // BEGIN IMMEDIATE takes SQLite's write lock at once and holds it until the ROLLBACK at the
    // end.
    ASSERT_TRUE(QSqlQuery(other).exec(QStringLiteral("BEGIN IMMEDIATE")));
    // A zero busy timeout makes the locked insert fail at once instead of waiting.
    QSqlDatabase impatient = Open(QStringLiteral("bulk-c"), QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    // A full batch and a short rest are both tried, so each statement path is checked.
    for (const int rows : {TSqliteBulkInserter::BatchRows, 3}) {
        TSqliteBulkInserter inserter(impatient, QStringLiteral("T"), {QStringLiteral("a"), QStringLiteral("b")},
                                     QStringLiteral("T.TXT"));
        try {
            for (int i = 0; i < rows; ++i)
                inserter.Add(Row(i), i + 2);
            inserter.Flush();
            ADD_FAILURE() << "inserted under another station's lock";
        } catch (const EBadLine& e) {
            ADD_FAILURE() << e.what();
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("locked"))) << e.what();
        }
    }
    // The rollback frees the lock before TearDown removes the connections.
    QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
}

TEST_F(SqliteBulkInserter, NeedsAnOpenSqliteConnection)
{
    // The inserter is then built on a closed connection, which its constructor refuses with
    // EDatabaseError.
    Db.close();
    EXPECT_THROW(TSqliteBulkInserter(Db, QStringLiteral("T"), {QStringLiteral("a")}, QStringLiteral("T.TXT")),
                 EDatabaseError);
    // Handle gives nullptr for the closed connection.
    EXPECT_EQ(TSqliteBulkInserter::Handle(Db), nullptr);
}

} // namespace
