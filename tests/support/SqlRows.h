#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

// The rows of a statement on an open connection, each value as text; a null reads "<null>" so
// that it never passes for an empty text.
inline QList<QStringList> SqlRows(const QSqlDatabase& db, const QString& sql)
{
    QList<QStringList> rows;
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        rows << row;
    }
    return rows;
}

// The same through a connection of the test's own that `open` points at a database, so the check
// never shares the connection of the code under test.
inline QList<QStringList> SqlRows(const QString& driver, const std::function<void(QSqlDatabase&)>& open,
                                  const QString& sql)
{
    QList<QStringList> rows;
    const QString name = QStringLiteral("test-check");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
        open(db);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        rows = SqlRows(db, sql);
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}
