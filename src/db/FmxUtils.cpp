/*
 * Copies a file chunk by chunk through a TReplacedFile, reads and writes line-based text files,
 * and sets up the remote database. On a server that means copying the rows; otherwise the local
 * database file is copied into the remote folder. File failures surface as EFileError.
 * InitRemoteDatabase turns the outcome into the DB ini value: 1 after a successful copy and 0
 * after a failed one.
 */
#include "db/FmxUtils.h"
#include "db/uKivDataMod.h"
#include "db/DbError.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"
#include "platform/Win1252.h"
#include "settings/uApplIniFile.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace {

constexpr qint64 CopyChunk = 8192;

} // namespace

void CopyDataFile(const QString& source, const QString& destination)
{
    QString target = QFileInfo(destination).absoluteFilePath();
    // A directory as destination receives the file under the source's own name, so copying data.db
    // into a folder creates folder/data.db.
    if (QFileInfo(target).isDir())
        target = QDir(target).filePath(QFileInfo(source).fileName());

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot open file %1").arg(source));
    // The output is held in an optional so that only its construction is wrapped in the "Cannot
    // create file" mapping.
    std::optional<TReplacedFile> out;
    try {
        out.emplace(target);
    } catch (const EWriteError&) {
        throw EFileError(QStringLiteral("Cannot create file %1").arg(target));
    }
    char buffer[CopyChunk];
    try {
        for (;;) {
            const qint64 got = in.read(buffer, CopyChunk);
            if (got < 0)
                throw EFileError(QStringLiteral("Cannot read file %1").arg(source));
            out->Write(buffer, got);
            // A read shorter than the chunk size is taken as the end of the file.
            if (got < CopyChunk)
                break;
        }
        // Commit is reached only after every chunk has been written. Any exception on the way
        // skips it.
        out->Commit();
    } catch (const EWriteError& e) {
        throw EFileError(e.Message());
    }
}

QStringList ReadTextLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot open file %1").arg(path));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EFileError(QStringLiteral("Cannot read file %1").arg(path));
    // The whole file is decoded with Win1252::Decode before it is split into lines.
    return TextFile::SplitLines(Win1252::Decode(bytes));
}

void WriteTextLines(const QString& path, const QStringList& lines)
{
    TextFile::WriteLines(path, lines);
}

void InitRemoteDatabase(TApplIniFile& settings, TDataMod& dataMod, TDialogs& dialogs, const QString& copyMsg,
                        const QString& copyErrorMsg)
{
    // The connection is closed before either kind of copy touches the database.
    dataMod.CloseConnection();
    // On a server the tables are made where missing and the local rows copied once; nothing
    // there can be "already present" in the way a file is.
    if (ParseRemoteLocation(settings.ReadRemoteDBDir()).IsServer()) {
        try {
            dataMod.CopyToServer();
            settings.WriteDBIniValue(1);
        } catch (const EDatabaseError& e) {
            dialogs.MessageDlg(e.Message(), TMsgDlgType::Error, mbOK);
            settings.WriteDBIniValue(0);
        }
        dataMod.SelectDatabase(false);
        return;
    }
    const QString source = dataMod.LocalDatabasePath();
    const QString destination = settings.ReadRemoteDBDir() + QLatin1Char('/') + TDataMod::DatabaseFileName;
    if (QFileInfo::exists(destination)) {
        // The message language follows copyMsg: text containing "Detta" picks Swedish, anything
        // else picks English.
        const bool swedish = copyMsg.contains(QLatin1String("Detta"));
        dialogs.MessageDlg(swedish ? QStringLiteral("Databas finns redan!")
                                   : QStringLiteral("Database already exists!"),
                           TMsgDlgType::Information, mbOK);
        // An existing file keeps a non-zero ini value as it is and turns 0 into 1. This branch
        // returns without calling SelectDatabase.
        if (settings.ReadDBIniValue() == 0)
            settings.WriteDBIniValue(1);
        return;
    }
    try {
        CopyDataFile(source, destination);
        settings.WriteDBIniValue(1);
    } catch (const EFileError&) {
        dialogs.MessageDlg(copyErrorMsg, TMsgDlgType::Error, mbOK);
        settings.WriteDBIniValue(0);
    }
    dataMod.SelectDatabase(false);
}
