/*
 * TDataMod keeps four TDbCursor tables on one of three connections: the encoder identities, plus
 * the faults, properties and aliases that follow them by serial number. The connection is a local
 * SQLite file in the program's DB folder, a shared SQLite file in a remote folder, or a PostgreSQL
 * server named by the same remote setting. Saving a reading does not write to a database: Save
 * appends staged lines to text files in the DB folder, through a journal, while holding a lock on
 * the folder. UpdateDatabase renames the staged files under a random token and imports them in one
 * write transaction that also records each file's fingerprint. It then deletes the files,
 * reconnects and writes the alias and identity lists back out as text; alias checks search those
 * text files.
 */
#include "db/uKivDataMod.h"
#include "db/DbError.h"
#include "db/uBulkInsert.h"
#include "db/uKivTables.h"
#include "db/FmxUtils.h"
#include "db/uPgBulkInsert.h"
#include "db/uPgServer.h"
#include "db/Search.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"
#include "platform/TextFormat.h"
#include "platform/Win1252.h"
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

namespace {

// A staged file's name in the DB folder, and the header line written when that file is first
// created.
struct TTextFileInfo {
    const char* Name;
    const char* Header;
};

// Info indexes this array by the TTextFile value, and CompleteJournal turns an index back into a
// TTextFile, so the entries must stay in the enum's order.
const TTextFileInfo TextFiles[] = {
    {"ENCDER_ID.TXT", "Serialnr;PartNum;Softversion;HardwareVersion"},
    {"ENCODER_IDDB.TXT", "Serialnr;PartNum;Softversion;HardwareVersion"},
    {"FAULTS_ID.TXT", "Serialnr;FaultIndex;FaultStatus;Frequency;Optime;Temp;DateSaved"},
    {"ENCPROPID.TXT", "Serialnr;UnitsPerRev;OpTime;Temp;Frequency;MaxTemp;MinTemp;DateTaken"},
    {"ENCALIAS.TXT", "Alias;Serienr"},
    {"ENCALIAS_DB.TXT", "Alias;Serialnr"},
};

const TTextFileInfo& Info(TDataMod::TTextFile file)
{
    return TextFiles[int(file)];
}

// SQLite keeps index names in one name space per database, ignoring case, so the two serial-number
// indexes carry their table's name.
QStringList Schema()
{
    using namespace KivTables;
    QStringList statements;
    // One CREATE TABLE per table, with the column definitions taken from KivTables.
    for (const TTable& t : {EncoderIds, Properties, Faults, Aliases})
        statements << QStringLiteral("CREATE TABLE %1(%2)").arg(Name(t), ColumnDefinitions(t, TColumnTypes::Declared));
    statements << QStringLiteral("CREATE INDEX FAULTS_ID_Serialnr ON FAULTS_ID(Serialnr COLLATE NOCASE)")
               << QStringLiteral("CREATE INDEX EncoderPropertyID_SerialNr"
                                 " ON EncoderPropertyID(SerialNr COLLATE NOCASE)");
    return statements;
}

// A second station writing the shared file at the same moment makes this one wait, not fail.
const QString ConnectOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000");

// Connection names are global to the process, so each TDataMod takes a number of its own for its
// three names.
std::atomic<int> InstanceCounter{0};

QString ErrorText(const QSqlError& error)
{
    return error.text();
}

const char* const JournalName = "ENCSAVE.JNL";
const char* const ImportsTable = "KivImports";

// The values are case-folded and joined with the unit separator 0x1f; a missing value becomes
// 0x01, so it differs from an empty text. For example, "AB7" and a missing value give "ab7", 0x1f,
// 0x01.
QString FoldedKey(const TStagedValues& values)
{
    QStringList parts;
    for (const TStagedValue& v : values)
        parts << (v ? v->toCaseFolded() : QStringLiteral("\x01"));
    return parts.join(QChar(0x1f));
}

// A staged line repeats a row when its first keyColumns values equal the row's (ignoring case).
// Skips the rows the table already holds, as the query returns them, and repeats within the import.
std::function<bool(const TStagedValues&)> SkipRepeats(const QString& connection, const QString& keyQuery,
                                                      int keyColumns)
{
    // The set is shared through the pointer, so every copy of the returned function sees and
    // extends the same keys.
    auto known = std::make_shared<QSet<QString>>();
    QSqlQuery query(QSqlDatabase::database(connection, false));
    query.setForwardOnly(true);
    if (!query.exec(keyQuery))
        throw EDatabaseError(ErrorText(query.lastError()));
    while (query.next()) {
        TStagedValues row;
        // Each database row is keyed by its first keyColumns values, read as text.
        for (int i = 0; i < keyColumns; ++i)
            row.push_back(query.value(i).toString());
        known->insert(FoldedKey(row));
    }
    // The caller must pass at least keyColumns values. A key not seen before is added, so a second
    // equal line later in the same file is skipped.
    return [known, keyColumns](const TStagedValues& values) {
        const QString key = FoldedKey(TStagedValues(values.begin(), values.begin() + keyColumns));
        if (known->contains(key))
            return true;
        known->insert(key);
        return false;
    };
}

} // namespace

TDataMod::TDataMod(const QString& programDir, TDialogs& dialogs, TClock clock, const QLocale& locale, QObject* parent)
    : QObject(parent), EncoderIDTab(KivTables::Name(KivTables::EncoderIds), KivTables::Columns(KivTables::EncoderIds)),
      FaultsIDTable(KivTables::Name(KivTables::Faults), KivTables::Columns(KivTables::Faults)),
      EncoderPropIDTab(KivTables::Name(KivTables::Properties), KivTables::Columns(KivTables::Properties)),
      EncAliasTab(KivTables::Name(KivTables::Aliases), KivTables::Columns(KivTables::Aliases)), ProgramDir(programDir),
      Dialogs(dialogs), Clock(std::move(clock)), Locale(locale),
      FolderLock(programDir + QLatin1Char('/') + DatabaseFolder + QStringLiteral("/KIV.lock"))
{
    // The texts are set before anything can fail, so every message below has its wording.
    UpdateLanguage(nullptr);
    const int id = ++InstanceCounter;
    LocalConnection = QStringLiteral("KivLocal%1").arg(id);
    RemoteConnection = QStringLiteral("KivRemote%1").arg(id);
    // The local and remote SQLite connections share the busy time-out option, and the server
    // connection uses the PgServer driver; none of them is opened here.
    for (const QString& name : {LocalConnection, RemoteConnection}) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setConnectOptions(ConnectOptions);
    }
    ServerConnection = QStringLiteral("KivServer%1").arg(id);
    QSqlDatabase::addDatabase(PgServer::DriverName, ServerConnection);
    // The links are set before OpenTables, so the detail cursors load filtered rows from the
    // start; each detail names its own spelling of the serial-number column.
    FaultsIDTable.SetMasterLink(&EncoderIDTab, QStringLiteral("SerialNr"), QStringLiteral("Serialnr"));
    EncoderPropIDTab.SetMasterLink(&EncoderIDTab, QStringLiteral("SerialNr"), QStringLiteral("SerialNr"));
    EncAliasTab.SetMasterLink(&EncoderIDTab, QStringLiteral("SerialNr"), QStringLiteral("Serienr"));
    try {
        OpenTables();
    } catch (const Exception& e) {
        // A failed open is shown, not thrown, so the object is still built and a later
        // SelectDatabase or Reconnect can try again.
        Dialogs.MessageDlg(e.Message(), TMsgDlgType::Error, mbOK);
    }
}

TDataMod::~TDataMod()
{
    // Connections are closed before their names are removed.
    CloseConnection();
    QSqlDatabase::removeDatabase(LocalConnection);
    QSqlDatabase::removeDatabase(RemoteConnection);
    QSqlDatabase::removeDatabase(ServerConnection);
}

QString TDataMod::LocalDatabasePath() const
{
    return ProgramDir + QLatin1Char('/') + DatabaseFolder + QLatin1Char('/') + DatabaseFileName;
}

QString TDataMod::RemoteDatabasePath() const
{
    // For a server, the path is the location's shown text. Otherwise it is the folder from
    // RemoteDir plus the file name, or just "/" and the name when RemoteDir is not set.
    if (OnServer())
        return Location().Shown();
    return (RemoteDir ? RemoteDir() : QString()) + QLatin1Char('/') + DatabaseFileName;
}

QString TDataMod::DatabasePath() const
{
    return IsRemote ? RemoteDatabasePath() : LocalDatabasePath();
}

QString TDataMod::ConnectionString() const
{
    if (IsRemote && OnServer())
        return QStringLiteral("Driver=QPSQL;Data Source=") + DatabasePath();
    return QStringLiteral("Driver=QSQLITE;Data Source=") + DatabasePath();
}

QString TDataMod::DataSourceText() const
{
    const QString s = ConnectionString();
    const qsizetype at = s.indexOf(QLatin1String("Data Source"), 0, Qt::CaseInsensitive);
    // Keeps the text from "Data Source" on, dropping the driver part; a string without that text
    // is returned whole.
    return at < 0 ? s : s.mid(at);
}

QString TDataMod::TextFileName(TTextFile file)
{
    return QLatin1String(Info(file).Name);
}

QString TDataMod::TextFilePath(TTextFile file) const
{
    return ProgramDir + QLatin1Char('/') + DatabaseFolder + QLatin1Char('/') + TextFileName(file);
}

QString TDataMod::ConnectionName() const
{
    return IsRemote ? (OnServer() ? ServerConnection : RemoteConnection) : LocalConnection;
}

TRemoteLocation TDataMod::Location() const
{
    // The location is parsed from RemoteDir on every call, so a change of the remote setting
    // counts from the next call.
    return ParseRemoteLocation(RemoteDir ? RemoteDir() : QString());
}

bool TDataMod::OnServer() const
{
    return Location().IsServer();
}

void TDataMod::ThrowServerError(const EDatabaseError& e) const
{
    // Always throws an EServerError. An existing one keeps its server name and code; any other
    // error gets the current location and no code. Passwords are removed from the reason in the
    // message.
    const auto* server = dynamic_cast<const EServerError*>(&e);
    throw EServerError(server ? server->Server : Location().Shown(),
                       FormatTexts(sServerError, {server ? server->Server : Location().Shown(),
                                                  WithoutPasswords(server ? server->Reason : e.Message())}),
                       server ? server->Code : QString());
}

void TDataMod::OpenServer(QSqlDatabase& db)
{
    const TRemoteLocation location = Location();
    // A location that cannot be used is reported without trying to connect.
    if (!location.Usable())
        throw EServerError(location.Shown(), FormatTexts(sServerError, {location.Shown(), location.Problem}));
    PgServer::Configure(db, location);
    try {
        if (!db.open())
            throw PgServer::Error(location, db.lastError());
        PgServer::CreateSchema(db, location);
    } catch (const EDatabaseError& e) {
        // The connection is closed on failure, so the next OpenConnection starts afresh instead of
        // finding it open.
        db.close();
        ThrowServerError(e);
    }
}

int TDataMod::CopyToServer()
{
    CloseConnection();
    // IsRemote is cleared only so that OpenConnection opens, or creates, the local file. Both
    // exits restore it and close every connection, which also leaves the tables closed.
    const bool wasRemote = IsRemote;
    IsRemote = false;
    int copied = 0;
    try {
        OpenConnection();
        QSqlDatabase server = QSqlDatabase::database(ServerConnection, false);
        OpenServer(server);
        try {
            // The count returned is that of PgServer::CopyRows, and its errors are reported as
            // server errors.
            copied = PgServer::CopyRows(QSqlDatabase::database(LocalConnection, false), server, Location(), LockWaitMs);
        } catch (const EDatabaseError& e) {
            ThrowServerError(e);
        }
    } catch (...) {
        IsRemote = wasRemote;
        CloseConnection();
        throw;
    }
    IsRemote = wasRemote;
    CloseConnection();
    return copied;
}

bool TDataMod::Connected() const
{
    return QSqlDatabase::database(ConnectionName(), false).isOpen();
}

void TDataMod::OpenConnection()
{
    QSqlDatabase db = QSqlDatabase::database(ConnectionName(), false);
    if (db.isOpen())
        return;
    if (IsRemote && OnServer()) {
        OpenServer(db);
        return;
    }
    const QString path = DatabasePath();
    // A missing shared file is an error, while a missing local file is created with the schema.
    if (IsRemote && !QFileInfo(path).isFile())
        throw EDatabaseError(QStringLiteral("Could not find file '%1'.").arg(path));
    if (!IsRemote && !QFileInfo::exists(path)) {
        CreateLocalDatabase();
        return;
    }
    db.setDatabaseName(path);
    if (!db.open())
        throw EDatabaseError(ErrorText(db.lastError()));
    QSqlQuery query(db);
    if (IsRemote) {
        // The engine opens lazily: one short read finds a locked or damaged file at once, with
        // the engine's reason, instead of every cursor waiting out the busy time-out.
        query.exec(QStringLiteral("PRAGMA busy_timeout=1000"));
        const bool readable = query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && query.next();
        const QString reason = ErrorText(query.lastError());
        query.finish();
        // The connection's usual busy time-out is restored whether or not the read worked.
        query.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(BusyTimeoutMs));
        if (!readable) {
            db.close();
            throw EDatabaseError(QStringLiteral("%1: %2").arg(path, reason));
        }
    }
    // A negative SQLite cache size is in kibibytes: -32768 asks for 32 MiB of page cache.
    query.exec(QStringLiteral("PRAGMA cache_size=-32768"));
}

void TDataMod::CreateLocalDatabase()
{
    const QString path = LocalDatabasePath();
    if (!QDir().mkpath(QFileInfo(path).path()))
        throw EDatabaseError(QStringLiteral("Cannot create the folder of %1").arg(path));
    QSqlDatabase db = QSqlDatabase::database(LocalConnection, false);
    db.setDatabaseName(path);
    if (!db.open())
        throw EDatabaseError(ErrorText(db.lastError()));
    QString failure;
    // The whole schema goes in one transaction. On any failure the file is deleted, so the next
    // open creates it again instead of opening a partial database.
    if (!db.transaction()) {
        failure = ErrorText(db.lastError());
    } else {
        QSqlQuery query(db);
        for (const QString& statement : Schema()) {
            if (!query.exec(statement)) {
                failure = ErrorText(query.lastError());
                break;
            }
        }
        if (failure.isEmpty() && !db.commit())
            failure = ErrorText(db.lastError());
    }
    if (!failure.isEmpty()) {
        db.rollback();
        db.close();
        QFile::remove(path);
        throw EDatabaseError(failure);
    }
}

void TDataMod::OpenTables()
{
    // Each cursor is pointed at the connection in use before it opens.
    for (TDbCursor* c : {&FaultsIDTable, &EncoderPropIDTab, &EncoderIDTab, &EncAliasTab})
        c->SetConnectionName(ConnectionName());
    try {
        OpenConnection();
        // The faults and properties cursors open while their master is still closed and show no
        // rows until the master's Open reloads them; the alias cursor opens after the master and
        // loads directly. Any failure closes all four.
        FaultsIDTable.Open();
        EncoderPropIDTab.Open();
        EncoderIDTab.Open();
        EncAliasTab.Open();
    } catch (...) {
        CloseTables();
        throw;
    }
}

void TDataMod::CloseTables()
{
    FaultsIDTable.Close();
    EncoderPropIDTab.Close();
    EncoderIDTab.Close();
    EncAliasTab.Close();
}

void TDataMod::CloseConnection()
{
    CloseTables();
    for (const QString& name : {LocalConnection, RemoteConnection, ServerConnection}) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            db.close();
    }
}

void TDataMod::SelectDatabase(bool remote)
{
    IsRemote = remote;
    CloseConnection();
    OpenTables();
    // After a switch, the last encoder is current.
    EncoderIDTab.Last();
}

void TDataMod::Reconnect()
{
    CloseConnection();
    OpenTables();
}

void TDataMod::DeleteEncoder(const QString& serialNumber)
{
    // The dependent tables come first and the identity last, all in one write transaction; COLLATE
    // NOCASE matches the serial number ignoring case.
    static const std::pair<const char*, const char*> Deletes[] = {
        {"AliasTab", "Serienr"},
        {"FAULTS_ID", "Serialnr"},
        {"EncoderPropertyID", "SerialNr"},
        {"ENCODER_ID", "SerialNr"},
    };
    QSqlDatabase db = QSqlDatabase::database(ConnectionName(), false);
    if (!db.isOpen())
        throw EDatabaseError(QStringLiteral("The database %1 is not open").arg(DatabasePath()));
    BeginWrite(db);
    try {
        for (const auto& [table, column] : Deletes) {
            QSqlQuery query(db);
            if (!query.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ? COLLATE NOCASE")
                                   .arg(QLatin1String(table), QLatin1String(column))))
                throw EDatabaseError(ErrorText(query.lastError()));
            query.addBindValue(serialNumber);
            if (!query.exec())
                throw EDatabaseError(ErrorText(query.lastError()));
        }
        QSqlQuery commit(db);
        if (!commit.exec(QStringLiteral("COMMIT")))
            throw EDatabaseError(ErrorText(commit.lastError()));
    } catch (...) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
    // The cursors are reopened so that they show the rows as they now are.
    Reconnect();
}

bool TDataMod::LocateEncoder(const QString& serialNumber)
{
    return EncoderIDTab.Locate(QStringLiteral("SerialNr"), serialNumber);
}

bool TDataMod::LocateSnapshot(const QString& dateText)
{
    // A closed properties cursor is opened just for the search and closed again afterwards; an
    // open one is left on the matching row.
    const bool wasClosed = !EncoderPropIDTab.Active();
    if (wasClosed)
        EncoderPropIDTab.Open();
    const bool found = EncoderPropIDTab.Locate(QStringLiteral("DateTaken"), dateText);
    if (wasClosed)
        EncoderPropIDTab.Close();
    return found;
}

bool TDataMod::EncoderHasAlias(const QString& serialNumber)
{
    return EncAliasTab.Locate(QStringLiteral("Serienr"), serialNumber);
}

QList<TDataMod::TAliasRow> TDataMod::EncAliasQry()
{
    // Reads every alias row on the connection, not only the current encoder's.
    QSqlQuery query(QSqlDatabase::database(ConnectionName(), false));
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT Alias,SerieNr FROM AliasTab")))
        throw EDatabaseError(ErrorText(query.lastError()));
    QList<TAliasRow> rows;
    while (query.next())
        rows.append({query.value(0).toString(), query.value(1).toString()});
    return rows;
}

QString TDataMod::DateText() const
{
    // The clock given to the constructor decides the date when set; otherwise the system time
    // does.
    return DateTimeText(Clock ? Clock() : QDateTime::currentDateTime(), Locale);
}

QDateTime TDataMod::DateFromText(const QString& text) const
{
    return DateTimeFromText(text, Locale);
}

QString TDataMod::FolderPath() const
{
    return ProgramDir + QLatin1Char('/') + DatabaseFolder;
}

QString TDataMod::JournalPath() const
{
    return FolderPath() + QLatin1Char('/') + QLatin1String(JournalName);
}

QString TDataMod::LockFilePath() const
{
    return FolderPath() + QStringLiteral("/KIV.lock");
}

void TDataMod::UpdateLanguage(TLangIniFile* langFile)
{
    // Each text comes from the language file's KivDataMod section, falling back to the built-in
    // text when there is no file; FormatTexts fills the %s marks.
    auto text = [langFile](const char* key, const char* swedish) {
        const QString fallback = QString::fromUtf8(swedish);
        return langFile ? langFile->ReadText(QString::fromLatin1(key), fallback) : fallback;
    };
    if (langFile)
        langFile->SetSection(QStringLiteral("KivDataMod"));
    sFolderBusy = text("sFolderBusy", "En annan Kiv använder databasmappen %s. Försök igen när den är klar.");
    sServerError = text("sServerError", "Databasservern %s: %s");
    sStationWriting = text("sStationWriting", "En annan station skriver i databasen. Försök igen om en stund. (%s)");
    sAliasLineBreak = text("sAliasLineBreak", "Ett alias får inte innehålla radbrytningar.");
    sAliasCharacters = text("sAliasCharacters", "Aliaset innehåller tecken som inte kan sparas: %s");
    sAliasTooLong = text("sAliasTooLong", "Ett alias får vara högst %s tecken långt.");
    sSetAside = text("sSetAside", "%s\n\nSka raden läggas åt sidan i %s så att resten kan importeras?");
}

// Holds the DB folder's lock for one save or update; nested holds share it.
class TDataMod::TFolderGuard {
public:
    // A constructor that throws runs no destructor, so a lock that was not obtained is never
    // released.
    explicit TFolderGuard(TDataMod& mod) : Mod(mod) { Mod.LockFolder(); }
    ~TFolderGuard() { Mod.FolderLock.Release(); }
    TFolderGuard(const TFolderGuard&) = delete;
    TFolderGuard& operator=(const TFolderGuard&) = delete;

private:
    TDataMod& Mod;
};

void TDataMod::LockFolder()
{
    // The folder is made first so that the lock file inside it can be created.
    QDir().mkpath(FolderPath());
    // Waits up to LockWaitMs; on failure, the message names the folder in native form.
    if (!FolderLock.Acquire(LockWaitMs))
        throw Exception(FormatTexts(sFolderBusy, {QDir::toNativeSeparators(FolderPath())}));
}

QStringList TDataMod::LoadOrHeader(TTextFile file) const
{
    const QString path = TextFilePath(file);
    if (QFileInfo::exists(path))
        return ReadTextLines(path);
    // A missing file yields just its header line.
    return {QLatin1String(Info(file).Header)};
}

QString TDataMod::BufferText() const
{
    // Scratch joined with CRLF is the text that AliasFilesContain searches.
    return Scratch.join(QLatin1String("\r\n"));
}

namespace {

// Appends lines to a staging file as bytes, so that the file grows by exactly those lines and a
// journal can tell whether it already did.
void AppendLines(const QString& path, const QByteArray& header, const QStringList& lines)
{
    QByteArray bytes;
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw EFileError(QStringLiteral("Cannot open file %1").arg(path));
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw EFileError(QStringLiteral("Cannot read file %1").arg(path));
        file.close();
        // A last line without a line end gets one, so the new lines start on lines of their own.
        if (!bytes.isEmpty() && !bytes.endsWith('\n') && !bytes.endsWith('\r'))
            bytes += "\r\n";
    } else if (!header.isEmpty()) {
        // A missing file starts with the header when one is given; the rejected file has none.
        bytes = header + "\r\n";
    }
    bytes += TextFile::LinesToBytes(lines);
    TextFile::WriteBytes(path, bytes);
}

qint64 SizeOrMissing(const QString& path)
{
    const QFileInfo info(path);
    // -1 marks a missing file, as written in the journal.
    return info.exists() ? info.size() : -1;
}

} // namespace

bool TDataMod::IdentityStaged(const QString& serialNumber) const
{
    TStagedValues values;
    QString reason;
    // The exported identity list is checked before the staged file; lines of both are parsed as
    // four values with the serial number first.
    for (TTextFile file : {TTextFile::EncoderIdsExport, TTextFile::EncoderIds}) {
        const QString path = TextFilePath(file);
        if (!QFileInfo::exists(path))
            continue;
        for (const QString& line : ReadTextLines(path))
            if (ParseStagedLine(line, 4, values, reason) && values[0]
                && values[0]->compare(serialNumber, Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

// The journal names each file with its size before the save (-1: missing), then the lines to
// append. Completing it appends to every file that still has that size, so a save interrupted
// anywhere ends whole, exactly once.
void TDataMod::RunJournal(const QList<TJournalEntry>& entries)
{
    QStringList journal;
    for (const TJournalEntry& e : entries) {
        // Each entry becomes a head such as "[FAULTS_ID.TXT] 1234", holding the file's size now,
        // followed by the entry's lines.
        journal
            << QStringLiteral("[%1] %2").arg(QLatin1String(Info(e.File).Name)).arg(SizeOrMissing(TextFilePath(e.File)));
        journal << e.Lines;
    }
    // The whole journal is on disk before any staged file changes.
    TextFile::WriteLines(JournalPath(), journal);
    CompleteJournal();
}

void TDataMod::CompleteJournal()
{
    const QString path = JournalPath();
    if (!QFileInfo::exists(path))
        return;
    const QStringList journal = ReadTextLines(path);
    // A section runs from a head line starting with '[' up to the next such line.
    for (qsizetype i = 0; i < journal.size();) {
        const QString& head = journal[i];
        const qsizetype close = head.indexOf(QLatin1Char(']'));
        if (!head.startsWith(QLatin1Char('[')) || close < 0)
            throw EStagingError(QStringLiteral("%1, line %2: not a file name").arg(path).arg(i + 1));
        const QString name = head.mid(1, close - 1);
        const qint64 before = head.mid(close + 1).trimmed().toLongLong();
        qsizetype end = i + 1;
        while (end < journal.size() && !journal[end].startsWith(QLatin1Char('[')))
            ++end;
        const QStringList lines = journal.mid(i + 1, end - i - 1);
        for (int f = 0; f < int(std::size(TextFiles)); ++f) {
            if (name != QLatin1String(TextFiles[f].Name))
                continue;
            const QString target = TextFilePath(TTextFile(f));
            // A file whose size differs already received its lines and is skipped, so a rerun
            // never appends them twice.
            if (SizeOrMissing(target) == before)
                AppendLines(target, TextFiles[f].Header, lines);
        }
        i = end;
    }
    // The journal is removed only after every section is done; a journal already gone counts as
    // removed.
    if (!QFile::remove(path) && QFileInfo::exists(path))
        throw EFileError(QStringLiteral("Cannot delete file %1").arg(path));
    TextFile::SyncFolder(FolderPath());
}

void TDataMod::Save(const TReadingTexts& r, bool withIdentity, const std::optional<QString>& alias)
{
    TFolderGuard guard(*this);
    // A journal left by an interrupted save finishes before this one starts, so the sizes recorded
    // below are final.
    CompleteJournal();
    // One date text for every line of the save: it is all that ties a reading's rows together.
    const QString date = DateText();
    // The identity entry, when present, comes first; an empty identity entry appends nothing but
    // still creates the staged identity file with its header if it is missing.
    QList<TJournalEntry> entries;
    // The identity goes first and whenever it is not staged or exported yet, so that an
    // interrupted first save can never leave readings without their encoder.
    if (!IdentityStaged(r.SerialNumber))
        entries.append({TTextFile::EncoderIds,
                        {FormatStagedLine({r.SerialNumber, r.PartNumber, r.SoftwareVersion, r.HardwareVersion})}});
    else if (withIdentity)
        entries.append({TTextFile::EncoderIds, {}}); // the update then imports the alias with it
    if (alias)
        entries.append({TTextFile::Aliases, {FormatStagedLine({*alias, r.SerialNumber})}});
    QStringList faults;
    // With no faults, one line records fault index 0 with status OK and three missing values, so
    // the reading still has a faults row.
    if (r.Faults.isEmpty())
        faults << FormatStagedLine({r.SerialNumber, QStringLiteral("0"), QStringLiteral("OK"), std::nullopt,
                                    std::nullopt, std::nullopt, date});
    for (const TFaultTexts& f : r.Faults)
        faults << FormatStagedLine({r.SerialNumber, f.Index, f.Status, f.Freq, f.OpTime, f.Temp, date});
    entries.append({TTextFile::Faults, faults});
    entries.append(
        {TTextFile::Properties,
         {FormatStagedLine({r.SerialNumber, r.UnitsPerRev, r.OpTime, r.Temp, r.Freq, r.MaxTemp, r.MinTemp, date})}});
    // Every entry of the save goes through one journal.
    RunJournal(entries);
}

void TDataMod::SaveSnapshot(const TReadingTexts& reading, bool withIdentity)
{
    Save(reading, withIdentity, std::nullopt);
}

TSaveOutcome TDataMod::SaveReading(const TReadingTexts& reading,
                                   const std::function<std::optional<QString>()>& askAlias)
{
    {
        // The first check runs under the lock and finishes any journal; a serial number that
        // already has an alias is saved without asking.
        TFolderGuard guard(*this);
        CompleteJournal();
        if (AliasFilesContain(reading.SerialNumber)) {
            Save(reading, false, std::nullopt);
            return TSaveOutcome::Saved;
        }
    }
    // The folder stays free while the user types.
    const std::optional<QString> alias = askAlias ? askAlias() : std::nullopt;
    // A cancelled or empty answer saves nothing.
    if (!alias || alias->isEmpty())
        return TSaveOutcome::NotSaved;
    // An alias that cannot be stored throws EInputError before the lock is taken again.
    CheckAlias(*alias);
    TFolderGuard guard(*this);
    // The alias is checked again under the lock, since another station may have staged it while
    // the user was typing; Save then takes the lock once more, nested.
    if (AliasFilesContain(*alias))
        return TSaveOutcome::AliasTaken;
    Save(reading, true, *alias);
    return TSaveOutcome::Saved;
}

void TDataMod::CheckAlias(const QString& alias) const
{
    // A line break would split the staged line.
    if (alias.contains(QLatin1Char('\r')) || alias.contains(QLatin1Char('\n')))
        throw EInputError(sAliasLineBreak);
    QString refused;
    // Each character the Windows-1252 code page cannot hold is listed once in the message.
    for (QChar c : alias)
        if (!Win1252::CanEncode(QString(c)) && !refused.contains(c))
            refused += c;
    if (!refused.isEmpty())
        throw EInputError(FormatTexts(sAliasCharacters, {refused}));
    if (alias.size() > AliasLength)
        throw EInputError(FormatTexts(sAliasTooLong, {QString::number(AliasLength)}));
}

bool TDataMod::AliasFilesContain(const QString& text)
{
    // The exported list is searched first, then the staged file. Either way the staged file is
    // created with its header if missing, and Scratch keeps the lines of the last file read.
    TFolderGuard guard(*this);
    // The files double a double quote inside a value; the search looks for the text as written there.
    QString written = text;
    written.replace(QLatin1Char('"'), QLatin1String("\"\""));
    const QString staged = TextFilePath(TTextFile::Aliases);
    const QString exported = TextFilePath(TTextFile::AliasesExport);
    const QStringList header{QLatin1String(Info(TTextFile::Aliases).Header)};
    Scratch.clear();
    if (QFileInfo::exists(exported))
        Scratch = ReadTextLines(exported);
    if (ContainsWord(BufferText(), written)) {
        if (!QFileInfo::exists(staged))
            WriteTextLines(staged, header);
        return true;
    }
    Scratch.clear();
    if (!QFileInfo::exists(staged))
        WriteTextLines(staged, header);
    Scratch = ReadTextLines(staged);
    return ContainsWord(BufferText(), written);
}

void TDataMod::AddAlias(const QString& alias, const QString& serialNumber)
{
    CheckAlias(alias);
    if (IsRemote) {
        // On a remote connection, the alias row goes straight into the table through the cursor;
        // locally it is staged through the journal, like a save.
        EncAliasTab.AppendRow({{QStringLiteral("Serienr"), serialNumber}, {QStringLiteral("Alias"), alias}});
        return;
    }
    TFolderGuard guard(*this);
    CompleteJournal();
    RunJournal({{TTextFile::Aliases, {FormatStagedLine({alias, serialNumber})}}});
}

bool TDataMod::SetAlias(const QString& alias, const QString& serialNumber, bool isNew)
{
    CheckAlias(alias);
    if (isNew) {
        AddAlias(alias, serialNumber);
        return true;
    }
    // Compares with the rows the alias cursor shows, ignoring case, and a match refuses the alias;
    // otherwise the current row is overwritten, or a row is appended when there is none.
    const int column = EncAliasTab.ColumnIndex(QStringLiteral("Alias"));
    for (int r = 0; r < EncAliasTab.RecordCount(); ++r)
        if (EncAliasTab.Value(r, column).toString().compare(alias, Qt::CaseInsensitive) == 0)
            return false;
    EncAliasTab.EditCurrent({{QStringLiteral("Serienr"), serialNumber}, {QStringLiteral("Alias"), alias}});
    return true;
}

int TDataMod::ImportFile(const QString& path, const QString& table, const QStringList& columns,
                         const std::function<bool(const TStagedValues&)>& skip)
{
    if (!QFileInfo::exists(path))
        return 0;
    // Scratch holds the file, and the line numbers below count from 1, as in the file.
    Scratch = ReadTextLines(path);
    const QSqlDatabase db = QSqlDatabase::database(ConnectionName(), false);
    // A server takes the rows through its own bulk path; the shared file through SQLite's.
    std::optional<TSqliteBulkInserter> fileInserter;
    std::optional<TPgBulkInserter> serverInserter;
    if (IsRemote && OnServer())
        serverInserter.emplace(db, table, columns, path);
    else
        fileInserter.emplace(db, table, columns, path);
    int inserted = 0;
    TStagedValues values;
    QString reason;
    // A file that lost its header line still has its first line imported: a header never
    // parses as a data line.
    const bool headed = !Scratch.isEmpty() && !ParseStagedLine(Scratch[0], columns.size(), values, reason);
    for (qsizetype n = headed ? 1 : 0; n < Scratch.size(); ++n) {
        const QString& line = Scratch[n];
        if (line.isEmpty())
            continue;
        // A bad line throws EBadLine with its path and line number, which ImportBatch offers to
        // set aside.
        if (!ParseStagedLine(line, columns.size(), values, reason))
            throw EBadLine(path, n + 1, reason);
        // Skipped lines are not counted.
        if (skip && skip(values))
            continue;
        if (serverInserter)
            serverInserter->Add(values, n + 1);
        else
            fileInserter->Add(std::move(values), n + 1);
        ++inserted;
    }
    if (serverInserter)
        serverInserter->Finish();
    else
        fileInserter->Flush();
    // The count is of the lines handed to the inserter.
    return inserted;
}

void TDataMod::BeginWrite(QSqlDatabase& db)
{
    // Up to three attempts; a code that is not retryable, or a failed third attempt, ends in the
    // station-writing message with the server's reason.
    if (IsRemote && OnServer()) {
        // The stations take turns; one that waited too long, or that the server chose to end in
        // a deadlock, tries again a few times before it gives up.
        for (int attempt = 1;; ++attempt) {
            try {
                PgServer::BeginWrite(db, Location(), LockWaitMs);
                return;
            } catch (const EServerError& e) {
                if (attempt >= 3 || !PgServer::Retryable(e.Code))
                    throw EDatabaseError(FormatTexts(sStationWriting, {e.Reason}));
            }
        }
    }
    // The write lock is taken at the start, waiting as long as the connection's busy time-out;
    // a deferred transaction would fail on its first write instead.
    QSqlQuery begin(db);
    if (begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return;
    // The driver's database text is preferred as the reason, with the full error text when it is
    // empty.
    const QString reason =
        begin.lastError().databaseText().isEmpty() ? ErrorText(begin.lastError()) : begin.lastError().databaseText();
    const QString code = begin.lastError().nativeErrorCode();
    // SQLite's result codes 5 and 6 are SQLITE_BUSY and SQLITE_LOCKED: another connection holds
    // the database, so the user gets the station-writing message. Any other failure passes its
    // reason on.
    if (code == QLatin1String("5") || code == QLatin1String("6"))
        throw EDatabaseError(FormatTexts(sStationWriting, {reason}));
    throw EDatabaseError(reason);
}

QString TDataMod::ImportingPath(TTextFile file, const QString& token) const
{
    // The staged file's path followed by ImportingSuffix and the batch token.
    return TextFilePath(file) + ImportingSuffix() + token;
}

namespace {

// The four files an update renames and imports; the export lists are not among them.
const TDataMod::TTextFile StagedFiles[] = {TDataMod::TTextFile::EncoderIds, TDataMod::TTextFile::Faults,
                                           TDataMod::TTextFile::Properties, TDataMod::TTextFile::Aliases};

} // namespace

void TDataMod::ImportBatchOnce(const QString& token)
{
    struct TTableImport {
        TTextFile File;
        const KivTables::TTable& Table;
        int KeyColumns; // repeats of rows already there, by the first staged values, are skipped
        // Selects the TImportCounts field that receives this file's count.
        int TImportCounts::*Count;
    };
    // A KeyColumns of 1 skips identities whose serial number is already there, 2 skips aliases
    // whose alias and serial number are both there, and 0 inserts every line.
    const TTableImport imports[] = {
        {TTextFile::EncoderIds, KivTables::EncoderIds, 1, &TImportCounts::EncoderIds},
        {TTextFile::Faults, KivTables::Faults, 0, &TImportCounts::Faults},
        {TTextFile::Properties, KivTables::Properties, 0, &TImportCounts::Properties},
        // Aliases go in with every update: one left waiting would be deleted with the files.
        {TTextFile::Aliases, KivTables::Aliases, 2, &TImportCounts::Aliases},
    };

    QSqlDatabase db = QSqlDatabase::database(ConnectionName(), false);
    // One write transaction covers every file of the batch and its fingerprint row, so a file's
    // rows and the record of their import commit or roll back together.
    BeginWrite(db);
    TImportCounts counts;
    try {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1(Fingerprint VARCHAR(64) PRIMARY KEY,"
                                       " Imported VARCHAR(20))")
                            .arg(QLatin1String(ImportsTable))))
            throw EDatabaseError(ErrorText(query.lastError()));
        for (const TTableImport& t : imports) {
            const QString path = ImportingPath(t.File, token);
            if (!QFileInfo::exists(path))
                continue;
            // Each file of a batch is recorded by itself: an update killed while deleting the
            // files of a batch leaves some of them, and those must still count as imported. The
            // token in the name makes a file's fingerprint its own, even for equal lines.
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                throw EFileError(QStringLiteral("Cannot open file %1").arg(path));
            // The SHA-256 of the file name, a newline and the content, in 64 hex characters, which
            // fit the Fingerprint column.
            QCryptographicHash hash(QCryptographicHash::Sha256);
            hash.addData(QFileInfo(path).fileName().toUtf8() + '\n');
            hash.addData(file.readAll());
            const QString fingerprint = QString::fromLatin1(hash.result().toHex());
            query.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE Fingerprint = ?").arg(QLatin1String(ImportsTable)));
            query.addBindValue(fingerprint);
            if (!query.exec())
                throw EDatabaseError(ErrorText(query.lastError()));
            // A recorded fingerprint means an earlier update committed this file, so it is
            // skipped.
            const bool done = query.next();
            query.finish();
            if (done)
                continue;
            const QString table = KivTables::Name(t.Table);
            const QStringList columns = KivTables::StagedColumns(t.Table);
            // The key query reads the first KeyColumns staged columns of every row already in the
            // table.
            const QString keyQuery =
                QStringLiteral("SELECT %1 FROM %2").arg(columns.mid(0, t.KeyColumns).join(QLatin1Char(',')), table);
            counts.*t.Count = ImportFile(path, table, columns,
                                         t.KeyColumns ? SkipRepeats(ConnectionName(), keyQuery, t.KeyColumns)
                                                      : std::function<bool(const TStagedValues&)>());
            query.prepare(
                QStringLiteral("INSERT INTO %1(Fingerprint,Imported) VALUES(?,?)").arg(QLatin1String(ImportsTable)));
            query.addBindValue(fingerprint);
            query.addBindValue(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
            if (!query.exec())
                throw EDatabaseError(ErrorText(query.lastError()));
        }
        if (!query.exec(QStringLiteral("COMMIT")))
            throw EDatabaseError(ErrorText(query.lastError()));
    } catch (...) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
    // The counts join the totals only after the commit.
    Imported.EncoderIds += counts.EncoderIds;
    Imported.Faults += counts.Faults;
    Imported.Properties += counts.Properties;
    Imported.Aliases += counts.Aliases;
}

void TDataMod::SetAside(const QString& path, qsizetype line)
{
    QStringList lines = ReadTextLines(path);
    // Line numbers count from 1; a number outside the file leaves both files alone.
    if (line < 1 || line > lines.size())
        return;
    // There is one rejected file per day, named by the date from the clock.
    const QString rejected =
        FolderPath()
        + QStringLiteral("/rejected-%1.txt")
              .arg((Clock ? Clock() : QDateTime::currentDateTime()).toString(QStringLiteral("yyyy-MM-dd")));
    // Into the rejected file first: a crash in between may copy the line twice, never lose it.
    AppendLines(rejected, QByteArray(), {lines[line - 1]});
    lines.removeAt(line - 1);
    WriteTextLines(path, lines);
}

void TDataMod::ImportBatch(const QString& token, bool fresh, QStringList& problems)
{
    // Each accepted set-aside removes the line and reruns the whole batch; the rollback of the
    // failed try left nothing in the database.
    for (;;) {
        try {
            ImportBatchOnce(token);
            break;
        } catch (const EBadLine& e) {
            // Named as the user knows the file.
            const QString shown = QString(e.Message()).replace(ImportingSuffix() + token, QString());
            const QString rejected =
                QStringLiteral("DB/rejected-%1.txt")
                    .arg((Clock ? Clock() : QDateTime::currentDateTime()).toString(QStringLiteral("yyyy-MM-dd")));
            if (Dialogs.MessageDlg(FormatTexts(sSetAside, {shown, rejected}), TMsgDlgType::Confirmation, mbYes | mbNo)
                == TModalResult::Yes) {
                SetAside(e.Path, e.Line);
                continue;
            }
            // A fresh batch goes back to its staged names before the error is raised.
            if (fresh)
                for (TTextFile f : StagedFiles)
                    QFile::rename(ImportingPath(f, token), TextFilePath(f));
            throw EStagingError(shown);
        } catch (...) {
            // Not imported: a fresh batch goes back under the names the user knows. Unless the
            // server went away: it may have committed the batch before the answer was lost, and
            // only the batch's own name lets the next update recognise it.
            const bool server = IsRemote && OnServer();
            if (fresh && !(server && PgServer::Lost(QSqlDatabase::database(ServerConnection, false))))
                for (TTextFile f : StagedFiles)
                    QFile::rename(ImportingPath(f, token), TextFilePath(f));
            if (server) {
                // Rethrowing sorts the current exception: a database error becomes a server error,
                // and anything else goes on unchanged at the throw below.
                try {
                    throw;
                } catch (const EDatabaseError& e) {
                    ThrowServerError(e);
                }
            }
            throw;
        }
    }
    // The batch's files go only after success; a file that cannot be deleted is noted in problems
    // instead of failing the update.
    for (TTextFile f : StagedFiles) {
        QFile file(ImportingPath(f, token));
        if (file.exists() && !file.remove())
            problems << QStringLiteral("Cannot delete file %1: %2").arg(file.fileName(), file.errorString());
    }
    TextFile::SyncFolder(FolderPath());
}

void TDataMod::UpdateDatabase()
{
    // Only the remote database receives staged readings; the local one is for browsing.
    if (!IsRemote)
        return;
    // A fresh connection: the server may have restarted since the last one was opened.
    if (OnServer())
        Reconnect();
    QSqlDatabase db = QSqlDatabase::database(ConnectionName(), false);
    if (!db.isOpen())
        throw EDatabaseError(QStringLiteral("The database %1 is not open").arg(DatabasePath()));
    TFolderGuard guard(*this);
    CompleteJournal();
    // The totals are reset, so Imported reports this update only.
    Imported = {};
    QStringList problems;
    // A batch an interrupted update left behind goes first; it is skipped if it went in already.
    QSet<QString> tokens;
    const QDir folder(FolderPath());
    // A leftover file is named like FAULTS_ID.TXT followed by the suffix and a token; the set
    // keeps each token once, although up to four files carry it.
    for (const QString& name :
         folder.entryList({QStringLiteral("*") + ImportingSuffix() + QStringLiteral("*")}, QDir::Files))
        tokens.insert(name.mid(name.indexOf(ImportingSuffix()) + ImportingSuffix().size()));
    for (const QString& token : tokens)
        ImportBatch(token, false, problems);

    // A random 64-bit number in hex names this update's batch.
    const QString token = QString::number(QRandomGenerator::global()->generate64(), 16);
    bool staged = false;
    for (TTextFile f : StagedFiles) {
        if (!QFileInfo::exists(TextFilePath(f)))
            continue;
        // A failed rename stops the update before any import; files already renamed keep the
        // batch's name and are imported as a leftover batch by the next update.
        if (!QFile::rename(TextFilePath(f), ImportingPath(f, token)))
            throw EFileError(QStringLiteral("Cannot rename file %1").arg(TextFilePath(f)));
        staged = true;
    }
    if (staged) {
        // The renames are synced to disk before the import, so after a crash the files are found
        // under the batch's name.
        TextFile::SyncFolder(FolderPath());
        ImportBatch(token, true, problems);
    }
    // Staged and export files are removed; the export lists are rebuilt from the database once the
    // cursors reopen.
    DeleteTextFiles();
    Reconnect();
    ExportLists();
    // The rows are in; a file that stayed behind would be skipped by its fingerprint next time,
    // but the user has to know it is there.
    if (!problems.isEmpty())
        throw EFileError(problems.join(QLatin1Char('\n')));
}

void TDataMod::DeleteTextFiles()
{
    // Missing files are ignored.
    for (TTextFile f : {TTextFile::EncoderIds, TTextFile::EncoderIdsExport, TTextFile::Faults, TTextFile::Properties,
                        TTextFile::Aliases, TTextFile::AliasesExport})
        QFile::remove(TextFilePath(f));
}

void TDataMod::ExportAliases()
{
    // Starts from the export file, or from its header when the file is gone, and then adds every
    // alias row.
    Scratch = LoadOrHeader(TTextFile::AliasesExport);
    const TDbCursor::TBookmark mark = EncAliasTab.GetBookmark();
    // Detached, the cursor shows every alias row, not only the current encoder's. The bookmark is
    // restored while detached, and Attach then keeps that row current if the filter still shows
    // it.
    EncAliasTab.Detach();
    for (int r = 0; r < EncAliasTab.RecordCount(); ++r)
        Scratch << FormatStagedLine({EncAliasTab.Value(r, 0).toString(), EncAliasTab.Value(r, 1).toString()});
    EncAliasTab.GotoBookmark(mark);
    EncAliasTab.Attach();
    WriteTextLines(TextFilePath(TTextFile::AliasesExport), Scratch);
}

void TDataMod::ExportEncoderIds()
{
    // The encoder cursor has no master, so every identity row is listed with its first four
    // columns.
    Scratch = LoadOrHeader(TTextFile::EncoderIdsExport);
    for (int r = 0; r < EncoderIDTab.RecordCount(); ++r) {
        TStagedValues values;
        for (int c = 0; c < 4; ++c)
            values << EncoderIDTab.Value(r, c).toString();
        Scratch << FormatStagedLine(values);
    }
    WriteTextLines(TextFilePath(TTextFile::EncoderIdsExport), Scratch);
}

void TDataMod::ExportLists()
{
    ExportAliases();
    ExportEncoderIds();
}
