#include "pg/PgTestServer.h"
#include "db/DbError.h"
#include "db/uPgBulkInsert.h"
#include "db/uPgServer.h"
#include "settings/uRemoteLocation.h"
#include "support/SqlRows.h"
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// A QPSQL connection to one fresh database of the test server, opened as the data module does.
class PgServerTest : public ::testing::Test {
protected:
    QString Name;
    TRemoteLocation Location;
    QSqlDatabase Db;

    void SetUp() override
    {
        REQUIRE_PG_SERVER();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Name = QStringLiteral("t_%1").arg(QString::fromLatin1(info->name()).toLower());
        ASSERT_TRUE(TPgTestServer::FreshDatabase(Name));
        Location = ParseRemoteLocation(TPgTestServer::Uri(Name));
        Db = Open(Name);
        ASSERT_TRUE(Db.isOpen()) << Db.lastError().text().toStdString();
    }

    void TearDown() override
    {
        Db = QSqlDatabase();
        for (const QString& c : Connections)
            QSqlDatabase::removeDatabase(c);
    }

    QSqlDatabase Open(const QString& connection, const TRemoteLocation& location)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(PgServer::DriverName, connection);
        Connections << connection;
        PgServer::Configure(db, location);
        db.open();
        return db;
    }
    QSqlDatabase Open(const QString& connection) { return Open(connection, Location); }

    QStringList Column(const QString& sql)
    {
        QStringList values;
        for (const QStringList& row : SqlRows(Db, sql))
            values << row.value(0);
        return values;
    }

    QStringList Connections;
};

TEST_F(PgServerTest, SchemaIsCreatedWhenMissingAndLeftAloneWhenPresent)
{
    PgServer::CreateSchema(Db, Location);
    QSqlQuery(Db).exec(QStringLiteral("INSERT INTO ENCODER_ID(SerialNr,StockNumber,SoftwareVersion,HardwareVersion)"
                                      " VALUES('A1','S','1','2')"));
    PgServer::CreateSchema(Db, Location);
    EXPECT_EQ(Column(QStringLiteral("SELECT SerialNr FROM ENCODER_ID")), QStringList{QStringLiteral("A1")});
    EXPECT_EQ(Column(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname='public' ORDER BY 1")),
              (QStringList{"aliastab", "encoder_id", "encoderpropertyid", "faults_id", "kivimports"}));
    EXPECT_EQ(Column(QStringLiteral("SELECT indexname FROM pg_indexes WHERE indexname LIKE '%serialnr' ORDER BY 1")),
              (QStringList{"encoderpropertyid_serialnr", "faults_id_serialnr"}));
    // Serial numbers compare as on the shared file, without regard to case.
    EXPECT_EQ(Column(QStringLiteral("SELECT count(*) FROM ENCODER_ID WHERE SerialNr = 'a1' COLLATE NOCASE")),
              QStringList{QStringLiteral("1")});
}

// Stations opening a new server database at the same moment must not trip over each other's
// CREATE statements.
TEST_F(PgServerTest, StationsCreatingTheSchemaAtOnceAllSucceed)
{
    std::vector<QString> failures(4);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back(QThread::create([this, i, &failures] {
            const QString connection = QStringLiteral("%1-station%2").arg(Name).arg(i);
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(PgServer::DriverName, connection);
                PgServer::Configure(db, Location);
                if (!db.open())
                    failures[i] = db.lastError().text();
                else
                    try {
                        PgServer::CreateSchema(db, Location);
                    } catch (const Exception& e) {
                        failures[i] = e.Message();
                    }
            }
            QSqlDatabase::removeDatabase(connection);
        }));
        threads.back()->start();
    }
    for (auto& t : threads)
        t->wait();
    for (const QString& f : failures)
        EXPECT_TRUE(f.isEmpty()) << f.toStdString();
    EXPECT_EQ(Column(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname='public'")),
              QStringList{QStringLiteral("5")});
}

// A server that cannot be used is named in the message with the reason, and the password never
// appears in it.
TEST_F(PgServerTest, ConnectionFaultsNameTheServerAndTheReasonButNotThePassword)
{
    struct TCase {
        const char* Name;
        QString Uri;
        QString Reason;
    };
    const int port = TPgTestServer::Port();
    // A port nobody listens on: the test server's own, plus one, is as good as any.
    const TCase cases[] = {
        {"wrong password", QStringLiteral("postgresql://kiv_pw:Hemlig-42@127.0.0.1:%1/postgres").arg(port),
         QStringLiteral("password authentication failed")},
        {"password as a parameter",
         QStringLiteral("postgres://kiv_pw@127.0.0.1:%1/postgres?password=Hemlig-42").arg(port),
         QStringLiteral("password authentication failed")},
        {"no such database", QStringLiteral("postgresql://postgres:Hemlig-42@127.0.0.1:%1/saknas").arg(port),
         QStringLiteral("does not exist")},
        {"unreachable",
         QStringLiteral("postgresql://kiv_pw:Hemlig-42@127.0.0.1:%1/postgres").arg(port == 65535 ? 1 : port + 1),
         QStringLiteral("refused")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRemoteLocation location = ParseRemoteLocation(c.Uri);
        QSqlDatabase db = Open(Name + QLatin1String("-") + QLatin1String(c.Name), location);
        ASSERT_FALSE(db.isOpen());
        const QString message = PgServer::Error(location, db.lastError()).Message();
        EXPECT_TRUE(message.contains(QStringLiteral("127.0.0.1"))) << message.toStdString();
        EXPECT_TRUE(message.contains(c.Reason)) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("Hemlig"))) << message.toStdString();
    }
    // The right password gets in.
    const TRemoteLocation right =
        ParseRemoteLocation(QStringLiteral("postgresql://kiv_pw:kiv-secret@127.0.0.1:%1/%2").arg(port).arg(Name));
    EXPECT_TRUE(Open(Name + QLatin1String("-right"), right).isOpen());
}

TEST_F(PgServerTest, BulkInserterCarriesEveryValueUnchanged)
{
    PgServer::CreateSchema(Db, Location);
    const std::vector<TStagedValues> rows = {
        {QStringLiteral("4711"), QStringLiteral("3"), QStringLiteral("0C"), QStringLiteral("500 Hz"),
         QStringLiteral("12 h"), QStringLiteral("45 \u00B0C"), QStringLiteral("2025-01-01 08:00:00")},
        // Every character COPY's text format treats specially, and no value at all.
        {QStringLiteral("tab\there"), QStringLiteral("back\\slash"), QStringLiteral("new\nline\r"), std::nullopt,
         QStringLiteral("\\N"), QStringLiteral(""), QStringLiteral("\u00C5\u00C4\u00D6 \u20AC")},
    };
    ASSERT_TRUE(Db.transaction());
    TPgBulkInserter inserter(
        Db, QStringLiteral("FAULTS_ID"),
        {"Serialnr", "FaultIndex", "FaultStatus", "FaultFrequency", "FaultOpTime", "FaultTemp", "DateSaved"},
        QStringLiteral("FAULTS_ID.TXT"));
    // More rows than one chunk holds, so that the data goes out in several pieces.
    for (int i = 0; i < 5000; ++i)
        inserter.Add(rows[i % 2], i + 2);
    EXPECT_EQ(inserter.Finish(), 5000);
    ASSERT_TRUE(Db.commit());

    QSqlQuery q(Db);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT Serialnr,FaultIndex,FaultStatus,FaultFrequency,FaultOpTime,FaultTemp,"
                                      "DateSaved FROM FAULTS_ID ORDER BY rowid LIMIT 2")));
    for (const TStagedValues& expected : rows) {
        ASSERT_TRUE(q.next());
        for (int c = 0; c < expected.size(); ++c) {
            SCOPED_TRACE(c);
            EXPECT_EQ(q.value(c).isNull(), !expected[c].has_value());
            EXPECT_EQ(q.value(c).toString(), expected[c].value_or(QString()));
        }
    }
    EXPECT_EQ(Column(QStringLiteral("SELECT count(*) FROM FAULTS_ID")), QStringList{QStringLiteral("5000")});
}

// A row the server refuses is named by its file and line, and takes the whole transaction with it.
TEST_F(PgServerTest, RefusedRowNamesItsLineAndNothingStays)
{
    PgServer::CreateSchema(Db, Location);
    ASSERT_TRUE(Db.transaction());
    TPgBulkInserter inserter(Db, QStringLiteral("AliasTab"), {"Alias", "Serienr"}, QStringLiteral("ENCALIAS.TXT"));
    for (int i = 0; i < 10; ++i)
        inserter.Add({QStringLiteral("alias%1").arg(i), QStringLiteral("S%1").arg(i)}, i + 2);
    inserter.Add({QStringLiteral("no serial"), std::nullopt}, 17);
    try {
        inserter.Finish();
        FAIL() << "a NULL serial number was accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("ENCALIAS.TXT, line 17"))) << e.Message().toStdString();
    }
    Db.rollback();
    EXPECT_EQ(Column(QStringLiteral("SELECT count(*) FROM AliasTab")), QStringList{QStringLiteral("0")});
}

// The first copy of a local database onto the server takes every row, duplicates included; a
// second copy adds nothing, and a later one only what the local database gained.
TEST_F(PgServerTest, LocalRowsAreCopiedOnceHoweverOftenTheCopyRuns)
{
    QTemporaryDir dir;
    const QString localName = Name + QStringLiteral("-local");
    QSqlDatabase local = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), localName);
    Connections << localName;
    local.setDatabaseName(dir.filePath(QStringLiteral("KIV.db")));
    ASSERT_TRUE(local.open());
    QSqlQuery q(local);
    for (const char* sql :
         {"CREATE TABLE ENCODER_ID(SerialNr, StockNumber, SoftwareVersion, HardwareVersion)",
          "CREATE TABLE EncoderPropertyID(SerialNr, ActualOpTime, ActualTemp, ActualFrequency, LineCounts, MaxTemp,"
          " MinTemp, DateTaken)",
          "CREATE TABLE FAULTS_ID(Serialnr, FaultIndex, FaultOpTime, FaultStatus, FaultFrequency, FaultTemp, "
          "DateSaved)",
          "CREATE TABLE AliasTab(Alias, Serienr)", "INSERT INTO ENCODER_ID VALUES('S1','P','1','2'),('S2','P','1','2')",
          "INSERT INTO FAULTS_ID VALUES('S1','1',NULL,'OK',NULL,NULL,'d1'),('S1','1',NULL,'OK',NULL,NULL,'d1'),"
          "('S2','2','5','0C','500','20','d2')",
          "INSERT INTO AliasTab VALUES('Pump','S1')"})
        ASSERT_TRUE(q.exec(QLatin1String(sql))) << sql << q.lastError().text().toStdString();

    EXPECT_EQ(PgServer::CopyRows(local, Db, Location, 5000), 6);
    EXPECT_EQ(PgServer::CopyRows(local, Db, Location, 5000), 0);
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO FAULTS_ID VALUES('S2','2','5','0C','500','20','d2')")));
    EXPECT_EQ(PgServer::CopyRows(local, Db, Location, 5000), 1);
    EXPECT_EQ(Column(QStringLiteral("SELECT Serialnr||'/'||coalesce(FaultOpTime,'-')||'/'||DateSaved FROM FAULTS_ID"
                                    " ORDER BY rowid")),
              (QStringList{"S1/-/d1", "S1/-/d1", "S2/5/d2", "S2/5/d2"}));
    EXPECT_EQ(Column(QStringLiteral("SELECT SerialNr FROM ENCODER_ID ORDER BY rowid")), (QStringList{"S1", "S2"}));
    EXPECT_EQ(Column(QStringLiteral("SELECT Alias FROM AliasTab")), QStringList{QStringLiteral("Pump")});
}

} // namespace
