#pragma once
#include "db/DbError.h"
#include "db/uStagingFormat.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <span>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;
class QSqlDatabase;

// The four tables of the snapshot database, with their columns, for every place that names them:
// the local database's and the server's CREATE TABLE, the viewer's cursors, the copy to a server,
// the import of staged files and the benchmarks.
//
// Two orders are needed, and each is written out: the table's own (how the tables were created and
// how the cursors and copies read them) and the staged one (the order of the values in a line of
// the table's staging file, which saved files on disk keep). Identifiers compare without regard
// to case in both engines, so the spelling here changes nothing in a stored database. The
// staging files' header lines are a file format of their own and are not derived from this.
namespace KivTables {

struct TColumn {
    std::string_view Name;
    int Length; // the local database declares VARCHAR(Length)
    bool NotNull;
};

struct TTable {
    std::string_view Name;
    std::span<const TColumn> Columns;         // the table's own order
    std::span<const std::string_view> Staged; // the order of a staged line's values
};

inline constexpr TColumn EncoderIdColumns[] = {
    {"SerialNr", 10, true}, {"StockNumber", 10, true}, {"SoftwareVersion", 5, true}, {"HardwareVersion", 5, true}};
inline constexpr std::string_view EncoderIdStaged[] = {"SerialNr", "StockNumber", "SoftwareVersion", "HardwareVersion"};

inline constexpr TColumn FaultColumns[] = {
    {"Serialnr", 10, true},        {"FaultIndex", 5, true},  {"FaultOpTime", 10, false}, {"FaultStatus", 10, true},
    {"FaultFrequency", 10, false}, {"FaultTemp", 10, false}, {"DateSaved", 20, true}};
inline constexpr std::string_view FaultStaged[] = {"Serialnr",    "FaultIndex", "FaultStatus", "FaultFrequency",
                                                   "FaultOpTime", "FaultTemp",  "DateSaved"};

inline constexpr TColumn PropertyColumns[] = {
    {"SerialNr", 10, true},   {"ActualOpTime", 10, true}, {"ActualTemp", 10, true}, {"ActualFrequency", 10, true},
    {"LineCounts", 10, true}, {"MaxTemp", 10, true},      {"MinTemp", 10, true},    {"DateTaken", 20, true}};
inline constexpr std::string_view PropertyStaged[] = {"SerialNr",        "LineCounts", "ActualOpTime", "ActualTemp",
                                                      "ActualFrequency", "MaxTemp",    "MinTemp",      "DateTaken"};

inline constexpr TColumn AliasColumns[] = {{"Alias", 20, true}, {"Serienr", 10, true}};
inline constexpr std::string_view AliasStaged[] = {"Alias", "Serienr"};

inline constexpr TTable EncoderIds{"ENCODER_ID", EncoderIdColumns, EncoderIdStaged};
inline constexpr TTable Faults{"FAULTS_ID", FaultColumns, FaultStaged};
inline constexpr TTable Properties{"EncoderPropertyID", PropertyColumns, PropertyStaged};
inline constexpr TTable Aliases{"AliasTab", AliasColumns, AliasStaged};

// True when the staged order names each column of the table exactly once.
constexpr bool StagedIsPermutation(const TTable& table)
{
    if (table.Staged.size() != table.Columns.size())
        return false;
    for (const TColumn& c : table.Columns) {
        int seen = 0;
        for (std::string_view s : table.Staged)
            seen += s == c.Name ? 1 : 0;
        if (seen != 1)
            return false;
    }
    return true;
}
static_assert(StagedIsPermutation(EncoderIds) && StagedIsPermutation(Faults) && StagedIsPermutation(Properties)
              && StagedIsPermutation(Aliases));

QString Name(const TTable& table);
// The column names in the table's own order, and in the staged order.
QStringList Columns(const TTable& table);
QStringList StagedColumns(const TTable& table);
// The definitions inside a CREATE TABLE's parentheses, in the table's own order:
// "SerialNr VARCHAR(10) NOT NULL, ..." as the local database declares them, or with every value
// TEXT as the server's tables have them.
enum class TColumnTypes { Declared, Text };
QString ColumnDefinitions(const TTable& table, TColumnTypes types);

} // namespace KivTables

// A staged line that cannot go into the database: malformed, or refused by the engine. It names
// the file and the line (counted from 1) so that the line can be set aside.
class EBadLine : public EStagingError {
public:
    EBadLine(const QString& path, qsizetype line, const QString& reason);
    QString Path;
    qsizetype Line;
};

// Inserts parsed lines into one table of an SQLite database, many rows per statement, straight
// through the engine's own interface on the connection's handle: an update carries tens of
// thousands of rows, and the cost of binding through the generic SQL layer would outweigh the
// inserts themselves. Values are still bound as parameters. A rejected batch is replayed row by
// row to name the refused line (EBadLine); a database another station holds locked raises
// EDatabaseError instead, as does anything else the engine refuses outside a row.
class TSqliteBulkInserter {
public:
    static constexpr int BatchRows = 64;

    // Raises EDatabaseError when the connection is not an open SQLite one. Path names the staged
    // file in the messages.
    TSqliteBulkInserter(const QSqlDatabase& db, const QString& table, const QStringList& columns, const QString& path);
    ~TSqliteBulkInserter();
    TSqliteBulkInserter(const TSqliteBulkInserter&) = delete;
    TSqliteBulkInserter& operator=(const TSqliteBulkInserter&) = delete;

    // One row, its values in the order of the columns; lineNumber is its line in the staged file.
    void Add(TStagedValues&& values, qsizetype lineNumber)
    {
        Pending.push_back({std::move(values), lineNumber});
        if (Pending.size() == BatchRows)
            Flush();
    }
    // Inserts the rows still pending.
    void Flush();

    // The engine's handle under a QSQLITE connection, or null.
    static sqlite3* Handle(const QSqlDatabase& db);

private:
    struct TLine {
        TStagedValues Values;
        qsizetype Number;
    };

    QString Message() const;
    bool EngineBusy() const;
    sqlite3_stmt* Prepared(sqlite3_stmt*& slot, int rows);
    bool Execute(sqlite3_stmt* statement, qsizetype first, qsizetype count);
    void ReplaySingly();

    sqlite3* Db;
    QString Table;
    QStringList Columns;
    QString Path;
    sqlite3_stmt* Batch = nullptr;
    sqlite3_stmt* Single = nullptr;
    QList<TLine> Pending;
};
