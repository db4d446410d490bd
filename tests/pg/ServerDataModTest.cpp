// The data module with its remote database on a real PostgreSQL server: the first copy, the
// update, the viewer's cursors, alias and delete; stations updating at once; and a server that
// is wrong, away, or goes away in the middle of an update.
#include "db/DbFixture.h"
#include "pg/PgTestServer.h"
#include "db/uPgServer.h"
#include "support/RunProgram.h"
#include "support/SqlRows.h"
#include "support/TestFiles.h"
#include "platform/TextFile.h"
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Rows of a statement on a server database.
QList<QStringList> ServerRows(const QString& uri, const QString& sql)
{
    return SqlRows(
        PgServer::DriverName, [&](QSqlDatabase& db) { PgServer::Configure(db, ParseRemoteLocation(uri)); }, sql);
}

QString Count(const QString& uri, const QString& table)
{
    const auto rows = ServerRows(uri, QStringLiteral("SELECT count(*) FROM ") + table);
    return rows.isEmpty() ? QString() : rows[0][0];
}

// Staged lines written straight into a program folder's DB folder, as many saves would leave
// them: `readings` readings of 13 faults each for the encoder `serial`.
void StageReadings(const QString& programDir, const QString& serial, int readings)
{
    QDir(programDir).mkpath(QStringLiteral("DB"));
    QStringList faults{QStringLiteral("Serialnr;FaultIndex;FaultStatus;Frequency;Optime;Temp;DateSaved")};
    QStringList props{QStringLiteral("Serialnr;UnitsPerRev;OpTime;Temp;Frequency;MaxTemp;MinTemp;DateTaken")};
    const QDateTime start(QDate(2025, 1, 1), QTime(8, 0, 0));
    for (int r = 0; r < readings; ++r) {
        const QString date = start.addSecs(r).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        for (int f = 13; f >= 1; --f)
            faults << FormatStagedLine({serial, QString::number(f), QStringLiteral("0C"), QStringLiteral("500"),
                                        QString::number(r * 100 + f), QStringLiteral("20"), date});
        props << FormatStagedLine({serial, QStringLiteral("2048"), QString::number(r), QStringLiteral("23"),
                                   QStringLiteral("1500"), QStringLiteral("45"), QStringLiteral("-12"), date});
    }
    TextFile::WriteLines(programDir + QStringLiteral("/DB/FAULTS_ID.TXT"), faults);
    TextFile::WriteLines(programDir + QStringLiteral("/DB/ENCPROPID.TXT"), props);
    TextFile::WriteLines(
        programDir + QStringLiteral("/DB/ENCDER_ID.TXT"),
        {QStringLiteral("Serialnr;PartNum;Softversion;HardwareVersion"),
         FormatStagedLine({serial, QStringLiteral("405123-07"), QStringLiteral("2.1"), QStringLiteral("1.3")})});
}

void WriteSettings(const QString& programDir, const QString& remote)
{
    WriteAll(programDir + QStringLiteral("/kiv.ini"), "[Application]\r\nRemoteDBDir=" + remote.toUtf8() + "\r\n");
}

// The staged faults of a program folder, under their own or an importing name.
bool FaultsStaged(const QString& programDir)
{
    return !QDir(programDir + QStringLiteral("/DB"))
                .entryList({QStringLiteral("FAULTS_ID.TXT*")}, QDir::Files)
                .isEmpty();
}

class ServerDataModTest : public DbFixture {
protected:
    QString Uri;

    void SetUp() override
    {
        REQUIRE_PG_SERVER();
        const QString name = QStringLiteral("d_%1").arg(
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower());
        ASSERT_TRUE(TPgTestServer::FreshDatabase(name));
        Uri = TPgTestServer::Uri(name);
        DbFixture::SetUp();
        Mod->RemoteDir = [this] { return Uri; };
    }

    QList<QStringList> Server(const QString& sql) const { return ServerRows(Uri, sql); }

    void SeedLocal(const QStringList& statements)
    {
        Mod->CloseConnection();
        Exec(Mod->LocalDatabasePath(), statements);
    }
};

TEST_F(ServerDataModTest, InitialiseUpdateBrowseAliasAndDeleteOnTheServer)
{
    SeedLocal({"INSERT INTO ENCODER_ID VALUES('ab100','405000-01','1.0','1.0')",
               "INSERT INTO FAULTS_ID VALUES('AB100','1','5','0C','500','20','2025-01-01 08:00:00')",
               "INSERT INTO AliasTab VALUES('Old pump','ab100')"});
    EXPECT_EQ(Mod->CopyToServer(), 3);
    EXPECT_EQ(Mod->CopyToServer(), 0) << "a second initialisation copies nothing twice";

    Mod->SelectDatabase(true);
    EXPECT_TRUE(Mod->DataSourceText().contains(Uri));
    Window.ShowEncoder("4711001");
    Window.ShowFaults({"2", "1"});
    Mod->SaveSnapshot(Window.Reading(), true);
    Mod->UpdateDatabase();
    EXPECT_EQ(Mod->LastImport().EncoderIds, 1);
    EXPECT_EQ(Mod->LastImport().Faults, 2);
    EXPECT_EQ(Mod->LastImport().Properties, 1);
    EXPECT_FALSE(Exists(TDataMod::TTextFile::Faults));
    EXPECT_EQ(Server("SELECT SerialNr FROM ENCODER_ID ORDER BY rowid"), (QList<QStringList>{{"ab100"}, {"4711001"}}));
    EXPECT_EQ(
        Server("SELECT FaultIndex, FaultStatus, DateSaved FROM FAULTS_ID WHERE Serialnr = '4711001' ORDER BY rowid"),
        (QList<QStringList>{{"2", "FaultStatus2", "2025-03-04 10:11:12"},
                            {"1", "FaultStatus1", "2025-03-04 10:11:12"}}));

    // The viewer's cursors: the master on the server, the details following it without regard
    // to the case of the serial number.
    EXPECT_EQ(Mod->EncoderIDTab.RecordCount(), 2);
    ASSERT_TRUE(Mod->LocateEncoder("AB100"));
    EXPECT_EQ(Mod->FaultsIDTable.RecordCount(), 1);
    EXPECT_TRUE(Mod->EncoderHasAlias("ab100"));
    ASSERT_TRUE(Mod->LocateEncoder("4711001"));
    EXPECT_EQ(Mod->FaultsIDTable.RecordCount(), 2);
    EXPECT_EQ(Mod->EncoderPropIDTab.RecordCount(), 1);
    EXPECT_TRUE(Mod->LocateSnapshot("2025-03-04 10:11:12"));

    Mod->AddAlias("Pump 3", "4711001");
    EXPECT_TRUE(Mod->EncAliasQry().contains(TDataMod::TAliasRow{"Pump 3", "4711001"}));
    EXPECT_TRUE(Mod->SetAlias("Pump 4", "4711001", false));
    EXPECT_EQ(Server("SELECT Alias FROM AliasTab WHERE Serienr = '4711001'"), (QList<QStringList>{{"Pump 4"}}));

    Mod->DeleteEncoder("AB100");
    for (const char* table : {"ENCODER_ID", "FAULTS_ID", "AliasTab"})
        EXPECT_EQ(Server(QStringLiteral("SELECT count(*) FROM %1 WHERE lower(%2) = 'ab100'")
                             .arg(table, QString::fromLatin1(table) == "AliasTab" ? "Serienr" : "SerialNr")),
                  (QList<QStringList>{{"0"}}))
            << table;
    EXPECT_EQ(Mod->EncoderIDTab.RecordCount(), 1);
}

// A server that cannot be used: the message names it and the reason, never the password, and
// the staged readings stay for the next update.
TEST_F(ServerDataModTest, ServerThatCannotBeUsedIsNamedAndTheReadingsStay)
{
    Mod->SelectDatabase(false);
    Window.ShowEncoder("4711001");
    Mod->SaveSnapshot(Window.Reading(), true);
    const int port = TPgTestServer::Port();
    const struct {
        const char* Name;
        QString Uri;
        QString Reason;
    } rows[] = {
        {"wrong password", QStringLiteral("postgresql://kiv_pw:Fel-123@127.0.0.1:%1/postgres").arg(port),
         "password authentication failed"},
        {"unreachable", QStringLiteral("postgresql://kiv_pw:Fel-123@127.0.0.1:%1/postgres").arg(port + 1), "refused"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        Uri = row.Uri;
        try {
            Mod->SelectDatabase(true);
            Mod->UpdateDatabase();
            FAIL() << "no error";
        } catch (const EDatabaseError& e) {
            const QString m = e.Message();
            EXPECT_TRUE(m.contains("Databasservern postgresql://kiv_pw@127.0.0.1:")) << m;
            EXPECT_TRUE(m.contains(row.Reason)) << m;
            EXPECT_FALSE(m.contains("Fel-123")) << m;
        }
        EXPECT_TRUE(Exists(TDataMod::TTextFile::Faults));
        EXPECT_TRUE(Exists(TDataMod::TTextFile::EncoderIds));
    }
}

// Four stations updating the same server at the same moment: every row arrives exactly once.
TEST_F(ServerDataModTest, FourStationsUpdatingAtOnceImportEveryRowOnce)
{
    std::vector<std::unique_ptr<QTemporaryDir>> stations;
    for (int i = 0; i < 4; ++i) {
        stations.push_back(std::make_unique<QTemporaryDir>());
        WriteSettings(stations.back()->path(), Uri);
        StageReadings(stations.back()->path(), QStringLiteral("S%1").arg(i), 200);
    }
    // The tables exist before the stations start: the first station initialises the server.
    const TRun init = RunProgram("kiv-db", {"init", "--folder", stations[0]->path()});
    ASSERT_EQ(init.ExitCode, 0) << init.Err.toStdString();
    EXPECT_TRUE(init.Out.contains(Uri)) << init.Out.toStdString();
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const auto& s : stations) {
        runs.push_back(std::make_unique<QProcess>());
        runs.back()->start(QStringLiteral(KIV_PROGRAM_DIR "/kiv-db"), {"sync", "--folder", s->path()});
    }
    for (auto& p : runs) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    EXPECT_EQ(Count(Uri, "FAULTS_ID"), "10400");
    EXPECT_EQ(Count(Uri, "EncoderPropertyID"), "800");
    EXPECT_EQ(Count(Uri, "ENCODER_ID"), "4");
    EXPECT_EQ(Server("SELECT count(*) FROM (SELECT DISTINCT Serialnr, FaultOpTime FROM FAULTS_ID) d"),
              (QList<QStringList>{{"10400"}}));
    for (const auto& s : stations)
        EXPECT_FALSE(FaultsStaged(s->path()));
}

// The server stops while an update is carrying rows in, is started again, and the update is
// retried: each staged line arrives exactly once. This test has a server of its own to stop.
TEST(ServerRestart, ServerStoppedMidUpdateThenRestartedThenRetriedImportsEachLineOnce)
{
    QTemporaryDir dir;
    const QString state = dir.filePath("server.env");
    ASSERT_TRUE(TPgTestServer::Control("start", state));
    struct TStop {
        QString State;
        ~TStop() { TPgTestServer::Control("stop", State); }
    } stop{state};
    const int port = TPgTestServer::PortOf(state);
    ASSERT_TRUE(TPgTestServer::FreshDatabase("restart", port));
    const QString uri = TPgTestServer::Uri("restart", "postgres", port);
    const QString program = dir.filePath("station");
    QDir().mkpath(program);
    WriteSettings(program, uri);
    StageReadings(program, "R1", 8000);

    // Away before the update starts: named, nothing moved.
    ASSERT_TRUE(TPgTestServer::Control("halt", state));
    TRun run = RunProgram("kiv-db", {"sync", "--folder", program});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.contains(uri)) << run.Err.toStdString();
    EXPECT_TRUE(QFile::exists(program + "/DB/FAULTS_ID.TXT"));
    ASSERT_TRUE(TPgTestServer::Control("resume", state));

    // Away in the middle: stopped as soon as the rows are on their way.
    QProcess sync;
    sync.start(QStringLiteral(KIV_PROGRAM_DIR "/kiv-db"), {"sync", "--folder", program});
    QElapsedTimer waited;
    waited.start();
    bool copying = false;
    while (!copying && waited.elapsed() < 60000 && sync.state() != QProcess::NotRunning) {
        const auto rows = ServerRows(uri, "SELECT count(*) FROM pg_stat_activity WHERE query LIKE 'COPY%'");
        copying = !rows.isEmpty() && rows[0][0] != "0";
        if (!copying)
            QThread::msleep(20);
    }
    ASSERT_TRUE(copying) << "the update never reached its rows";
    ASSERT_TRUE(TPgTestServer::Control("halt", state));
    ASSERT_TRUE(sync.waitForFinished(60000));
    EXPECT_NE(sync.exitCode(), 0);
    const QString err = QString::fromUtf8(sync.readAllStandardError());
    EXPECT_TRUE(err.contains(uri)) << err.toStdString();
    EXPECT_TRUE(FaultsStaged(program));

    ASSERT_TRUE(TPgTestServer::Control("resume", state));
    run = RunProgram("kiv-db", {"sync", "--folder", program});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(Count(uri, "FAULTS_ID"), QString::number(8000 * 13));
    EXPECT_EQ(Count(uri, "EncoderPropertyID"), "8000");
    EXPECT_EQ(Count(uri, "ENCODER_ID"), "1");
    EXPECT_FALSE(FaultsStaged(program));
    run = RunProgram("kiv-db", {"sync", "--folder", program});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(Count(uri, "FAULTS_ID"), QString::number(8000 * 13));
}

} // namespace
