/*
 * Inserts staged rows into one SQLite table through the raw sqlite3 handle taken from a Qt
 * connection. Add queues rows in Pending, and on the 64th Flush runs them through one multi-row
 * statement. A shorter remainder, or a batch the engine refuses for a reason other than a lock, is
 * replayed through a one-row statement to find the refused line. Both statements are prepared once
 * and reused, and are finalized in the destructor.
 */
#include "db/uBulkInsert.h"
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

// Messages read "path, line N: reason".
EBadLine::EBadLine(const QString& path, qsizetype line, const QString& reason)
    : EStagingError(QStringLiteral("%1, line %2: %3").arg(path).arg(line).arg(reason)), Path(path), Line(line)
{}

TSqliteBulkInserter::TSqliteBulkInserter(const QSqlDatabase& db, const QString& table, const QStringList& columns,
                                         const QString& path)
    : Db(Handle(db)), Table(table), Columns(columns), Path(path)
{
    if (!Db)
        throw EDatabaseError(QStringLiteral("The database %1 is not open").arg(db.databaseName()));
}

TSqliteBulkInserter::~TSqliteBulkInserter()
{
    sqlite3_finalize(Batch);
    sqlite3_finalize(Single);
}

void TSqliteBulkInserter::Flush()
{
    // The batch statement has exactly BatchRows rows of placeholders, so a shorter remainder can
    // only go row by row.
    if (Pending.size() == BatchRows) {
        if (!Execute(Prepared(Batch, BatchRows), 0, BatchRows)) {
            const QString batchError = Message();
            // A busy or locked engine is reported as a database error without replaying anything.
            if (EngineBusy())
                throw EDatabaseError(batchError);
            ReplaySingly();
            // When every row passes on its own, the batch's error is laid on the first pending
            // line.
            throw EBadLine(Path, Pending[0].Number, batchError);
        }
    } else {
        ReplaySingly();
    }
    Pending.clear();
}

sqlite3* TSqliteBulkInserter::Handle(const QSqlDatabase& db)
{
    // Only the QSQLITE driver's handle has the type name "sqlite3*"; a closed connection or
    // another driver gives null.
    const QVariant handle = db.isOpen() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

QString TSqliteBulkInserter::Message() const
{
    return QString::fromUtf8(sqlite3_errmsg(Db));
}

// A lock held by another station is the engine's state, not the fault of a staged line.
bool TSqliteBulkInserter::EngineBusy() const
{
    // Masking keeps the primary result code, so extended codes such as a busy snapshot also count
    // as busy.
    const int code = sqlite3_errcode(Db) & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

sqlite3_stmt* TSqliteBulkInserter::Prepared(sqlite3_stmt*& slot, int rows)
{
    if (slot)
        return slot;
    // With three columns and two rows, this builds "INSERT INTO T(a,b,c) VALUES(?,?,?),(?,?,?)".
    const QString row = QLatin1Char('(') + QStringLiteral("?,").repeated(Columns.size()).chopped(1) + QLatin1Char(')');
    const QString sql =
        QStringLiteral("INSERT INTO %1(%2) VALUES%3")
            .arg(Table, Columns.join(QLatin1Char(',')), (row + QLatin1Char(',')).repeated(rows).chopped(1));
    if (sqlite3_prepare16_v2(Db, sql.utf16(), -1, &slot, nullptr) != SQLITE_OK)
        throw EDatabaseError(Message());
    return slot;
}

// The bound texts stay in Pending until the statement has run, so the engine need not copy them.
bool TSqliteBulkInserter::Execute(sqlite3_stmt* statement, qsizetype first, qsizetype count)
{
    // Parameters are numbered from 1 and run on across rows, row after row in column order.
    int p = 1;
    for (qsizetype r = first; r < first + count; ++r)
        for (const TStagedValue& v : Pending[r].Values) {
            // An empty string binds a non-null pointer so that it is stored as empty text, not
            // NULL; the length is given in bytes.
            if (v)
                sqlite3_bind_text16(statement, p++, v->isEmpty() ? static_cast<const void*>(u"") : v->utf16(),
                                    int(v->size() * sizeof(char16_t)), SQLITE_STATIC);
            else
                sqlite3_bind_null(statement, p++);
        }
    // Any result other than SQLITE_DONE counts as a failure. The reset lets the statement run
    // again with new bindings.
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_reset(statement);
    return done;
}

void TSqliteBulkInserter::ReplaySingly()
{
    sqlite3_stmt* single = Prepared(Single, 1);
    for (qsizetype i = 0; i < Pending.size(); ++i)
        if (!Execute(single, i, 1)) {
            if (EngineBusy())
                throw EDatabaseError(Message());
            throw EBadLine(Path, Pending[i].Number, Message());
        }
}
