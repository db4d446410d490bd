// Server import benchmark: stages many saved readings in a temporary DB folder and carries them
// into an empty database on a PostgreSQL server the way an update does (read and parse the staged
// files, connect, one transaction, the bulk inserter); for reference, loads the same rows into
// another empty database with psql's \copy.
//
// Usage: kiv-bench-pg-import PORT [readings] [encoders]   (a server on 127.0.0.1 where the role
// postgres may log in without a password, as scripts/pg-server starts one; defaults 10000 and 100)
#include "StagedReadings.h"
#include "db/DbError.h"
#include "db/uKivTables.h"
#include "db/uPgBulkInsert.h"
#include "db/uPgServer.h"
#include "db/FmxUtils.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// Times how the same generated readings reach an empty PostgreSQL database in two ways. Kiv's way
// parses the staged text files and feeds TPgBulkInserter inside one transaction. psql's way runs
// \copy on CSV files within a single transaction. Each RunOnce writes both file sets to a fresh
// folder, drops and recreates the bench_kiv and bench_psql databases with Kiv's schema, and times
// each load. It then counts rows in both databases. Every connection goes through Uri, so Port
// must be set from the command line first. main passes Runs and RunOnce to ReportBestOf.
constexpr int Runs = 5;
// A column list for SQL. The staged lines hold their values in the staged order, the CSV rows in
// the tables' own order (KivTables).
QString ColumnList(const QStringList& names)
{
    return names.join(QLatin1Char(','));
}

// Stays 0 until main reads the first argument; every connection URI embeds it.
int Port = 0;

QString Uri(const QString& database)
{
    return QStringLiteral("postgresql://postgres@127.0.0.1:%1/%2").arg(Port).arg(database);
}

// Runs statements on one database of the server; returns the first value of the last one.
QString Run(const QString& database, const QStringList& statements)
{
    const QString name = QStringLiteral("bench-admin");
    QString value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(PgServer::DriverName, name);
        PgServer::Configure(db, ParseRemoteLocation(Uri(database)));
        if (!db.open())
            throw EDatabaseError(db.lastError().text());
        QSqlQuery q(db);
        for (const QString& s : statements)
            if (!q.exec(s))
                throw EDatabaseError(s + QStringLiteral(": ") + q.lastError().text());
        if (q.next())
            value = q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

void FreshDatabase(const QString& database)
{
    // Drop and create run from the postgres database because a database cannot be dropped while
    // connected to it. FORCE ends other sessions still open on the old database. The name is
    // inserted unquoted, so it must be a plain identifier.
    Run(QStringLiteral("postgres"), {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database),
                                     QStringLiteral("CREATE DATABASE %1").arg(database)});
    const QString name = QStringLiteral("bench-schema");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(PgServer::DriverName, name);
        const TRemoteLocation location = ParseRemoteLocation(Uri(database));
        PgServer::Configure(db, location);
        if (!db.open())
            throw EDatabaseError(db.lastError().text());
        // The schema is created over a connection to the new database itself, so both bench
        // databases start with the same empty tables.
        PgServer::CreateSchema(db, location);
    }
    QSqlDatabase::removeDatabase(name);
}

void ImportFile(const QSqlDatabase& db, const QString& path, const KivTables::TTable& table)
{
    const QStringList lines = ReadTextLines(path);
    const QStringList names = KivTables::StagedColumns(table);
    TPgBulkInserter inserter(db, KivTables::Name(table), names, path);
    TStagedValues values;
    QString reason;
    for (qsizetype n = 1; n < lines.size(); ++n) {
        if (!ParseStagedLine(lines[n], names.size(), values, reason))
            throw Exception(QStringLiteral("%1, line %2: %3").arg(path).arg(n + 1).arg(reason));
        inserter.Add(values, n + 1);
    }
    inserter.Finish();
}

// Kiv's side, from the staged files on disk to the committed rows.
void ImportKiv(const QString& database, const QString& folder)
{
    // Faults are loaded before properties, and both loads share one transaction that is committed
    // only after both inserters have finished.
    const QString name = QStringLiteral("bench-kiv");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(PgServer::DriverName, name);
        PgServer::Configure(db, ParseRemoteLocation(Uri(database)));
        if (!db.open() || !db.transaction())
            throw EDatabaseError(db.lastError().text());
        ImportFile(db, folder + QStringLiteral("/FAULTS_ID.TXT"), KivTables::Faults);
        ImportFile(db, folder + QStringLiteral("/ENCPROPID.TXT"), KivTables::Properties);
        if (!db.commit())
            throw EDatabaseError(db.lastError().text());
    }
    QSqlDatabase::removeDatabase(name);
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw EFileError(QStringLiteral("Cannot write file %1").arg(path));
}

std::pair<TTimes, TTimes> RunOnce(const TStaged& staged, qint64 faults, qint64 properties)
{
    // Every run gets a new folder and recreated databases. All four files are written before the
    // timer starts, so writing them is not measured.
    QTemporaryDir folder;
    WriteTextLines(folder.filePath(QStringLiteral("FAULTS_ID.TXT")), staged.Faults);
    WriteTextLines(folder.filePath(QStringLiteral("ENCPROPID.TXT")), staged.Properties);
    WriteBytes(folder.filePath(QStringLiteral("faults.csv")), staged.FaultsCsv);
    WriteBytes(folder.filePath(QStringLiteral("props.csv")), staged.PropertiesCsv);
    FreshDatabase(QStringLiteral("bench_kiv"));
    FreshDatabase(QStringLiteral("bench_psql"));

    QElapsedTimer timer;
    TTimes kiv;
    double cpu = CpuMs(RUSAGE_SELF);
    timer.start();
    ImportKiv(QStringLiteral("bench_kiv"), folder.path());
    kiv.Wall = timer.nsecsElapsed() / 1e6;
    kiv.Cpu = CpuMs(RUSAGE_SELF) - cpu;

    QProcess psql;
    psql.setWorkingDirectory(folder.path());
    TTimes ref;
    cpu = CpuMs(RUSAGE_CHILDREN);
    timer.restart();
    // -X skips the psqlrc file. -q makes psql quiet. ON_ERROR_STOP=1 makes psql exit nonzero on
    // the first error. -1 wraps both -c commands in one transaction, like Kiv's side. The \copy
    // column lists follow the CSV rows' column order.
    psql.start(QStringLiteral("psql"),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                QStringLiteral("-1"), QStringLiteral("-d"), Uri(QStringLiteral("bench_psql")), QStringLiteral("-c"),
                QStringLiteral("\\copy FAULTS_ID(%1) from 'faults.csv' with (format csv)")
                    .arg(ColumnList(KivTables::Columns(KivTables::Faults))),
                QStringLiteral("-c"),
                QStringLiteral("\\copy EncoderPropertyID(%1) from 'props.csv' with (format csv)")
                    .arg(ColumnList(KivTables::Columns(KivTables::Properties)))});
    // 600000 ms is a ten-minute limit; a timeout or a nonzero exit throws with psql's error
    // output.
    if (!psql.waitForFinished(600000) || psql.exitCode() != 0)
        throw Exception(QStringLiteral("psql failed: %1").arg(QString::fromLocal8Bit(psql.readAllStandardError())));
    ref.Wall = timer.nsecsElapsed() / 1e6;
    ref.Cpu = CpuMs(RUSAGE_CHILDREN) - cpu;

    // The counts are taken after both timings. An empty result from Run converts to 0 and so fails
    // the comparison.
    for (const QString& db : {QStringLiteral("bench_kiv"), QStringLiteral("bench_psql")})
        if (Run(db, {QStringLiteral("SELECT count(*) FROM FAULTS_ID")}).toLongLong() != faults
            || Run(db, {QStringLiteral("SELECT count(*) FROM EncoderPropertyID")}).toLongLong() != properties)
            throw Exception(QStringLiteral("%1 does not hold every row").arg(db));
    return {kiv, ref};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Without a port there is nothing to connect to, so the program exits with 2, apart from the
    // code 1 used for failures.
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: kiv-bench-pg-import PORT [readings] [encoders]\n");
        return 2;
    }
    // A port argument that is not a number gives 0.
    Port = args[1].toInt();
    const int readings = args.size() > 2 ? args[2].toInt() : 10000;
    const int encoders = args.size() > 3 ? args[3].toInt() : 100;
    try {
        // An encoder count of 0 or less becomes 1 for generation; the printed line shows the value
        // as given.
        const TStaged staged = MakeReadings(readings, std::max(1, encoders));
        std::printf("%d readings of %d encoders: %lld fault rows, %d property rows; best of %d runs\n", readings,
                    encoders, qint64(readings) * FaultsPerReading, readings, Runs);
        ReportBestOf(Runs, "kiv server import", "psql \\copy", "pg import ratio",
                     [&] { return RunOnce(staged, qint64(readings) * FaultsPerReading, readings); });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
