#pragma once
#include "db/DbError.h"
#include "db/uStagingFormat.h"
#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3;
struct sqlite3_stmt;
class QSqlDatabase;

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
