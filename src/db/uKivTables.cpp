/*
 * Turns table descriptions into Qt strings: the lists of all column names and of staged column
 * names, and a comma-separated list of column definitions.
 */
#include "db/uKivTables.h"

namespace KivTables {

namespace {

QString Text(std::string_view s)
{
    // Passes the view's size, so the text need not end in a terminator.
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

} // namespace

QString Name(const TTable& table)
{
    return Text(table.Name);
}

QStringList Columns(const TTable& table)
{
    QStringList names;
    for (const TColumn& c : table.Columns)
        names << Text(c.Name);
    return names;
}

QStringList StagedColumns(const TTable& table)
{
    QStringList names;
    for (std::string_view s : table.Staged)
        names << Text(s);
    return names;
}

QString ColumnDefinitions(const TTable& table, TColumnTypes types)
{
    QStringList definitions;
    // Each column gets TEXT, or VARCHAR of its own Length, then NOT NULL if flagged; a column A of
    // length 20 marked not null becomes "A VARCHAR(20) NOT NULL".
    for (const TColumn& c : table.Columns)
        definitions << Text(c.Name)
                           + (types == TColumnTypes::Text ? QStringLiteral(" TEXT")
                                                          : QStringLiteral(" VARCHAR(%1)").arg(c.Length))
                           + (c.NotNull ? QStringLiteral(" NOT NULL") : QString());
    // A table with no columns yields an empty string.
    return definitions.join(QStringLiteral(", "));
}

} // namespace KivTables
