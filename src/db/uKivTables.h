#pragma once
#include <QString>
#include <QStringList>
#include <span>
#include <string_view>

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
