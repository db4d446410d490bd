/*
 * Tests CopyDataFile and InitRemoteDatabase. CopyDataFile must copy files of several sizes byte
 * for byte, either into a folder under the source's name or onto a named file. When it cannot open
 * its source or create its target, it must throw EFileError naming that path. InitRemoteDatabase
 * runs with settings backed by an ini file in the program folder and with recording dialogs. It
 * copies the local database into the configured remote folder, and keeps a remote file that is
 * already there, showing an information message. When the copy fails, it shows the error, resets
 * the database ini value to 0 and leaves the local database open.
 */
#include "DbFixture.h"
#include "platform/IniFile.h"
#include "settings/uApplIniFile.h"
#include <QDir>

namespace {

QByteArray Pattern(int size)
{
    // The bytes vary with position, and the i / 251 term shifts the wrapped cycle, so a copy that
    // repeats or drops a stretch does not match.
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 251);
    return bytes;
}

// A missing copy must not pass for an empty one.
QByteArray ReadOrMissing(const QString& path)
{
    return QFile::exists(path) ? ReadAll(path) : QByteArray("<missing>");
}

} // namespace

TEST(CopyDataFile, CopiesWholeFilesIntoAFolderUnderTheSourceName)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("into");
    // The sizes cover an empty file, a round size and two rounds plus a remainder of 5 bytes.
    for (int size : {0, 8192, 8192 * 2 + 5}) {
        const QString source = dir.filePath("KIV.db");
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(Pattern(size));
        f.close();
        // With a folder as the target, the copy keeps the source's name, KIV.db.
        CopyDataFile(source, dir.filePath("into"));
        EXPECT_EQ(ReadOrMissing(dir.filePath("into/KIV.db")), Pattern(size)) << size;
        CopyDataFile(source, dir.filePath("into/other.db")); // replaces an existing file
        EXPECT_EQ(ReadOrMissing(dir.filePath("into/other.db")), Pattern(size)) << size;
    }
}

TEST(CopyDataFile, NamesTheFileItCannotOpenOrCreate)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.db");
    try {
        CopyDataFile(missing, dir.filePath("x.db"));
        // Reached only when no exception was thrown.
        ADD_FAILURE();
    } catch (const EFileError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file " + missing);
    }
    QFile source(dir.filePath("s.db"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("x");
    source.close();
    QFile(dir.filePath("plain")).open(QIODevice::WriteOnly); // a file where a folder should be
    const QString blocked = dir.filePath("plain/x.db");
    try {
        // Creating x.db inside a regular file fails. It must give the create message with the full
        // target path, not the open message.
        CopyDataFile(source.fileName(), blocked);
        ADD_FAILURE();
    } catch (const EFileError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file " + blocked);
    }
}

class InitRemoteDatabaseTest : public DbFixture {
protected:
    // The ini file sits in this test's own temporary program folder, so each test starts with no
    // settings written.
    TIniFile Ini{Program.filePath("kiv.ini")};
    TApplIniFile Settings{&Ini};
    const QString CopyMsg =
        "Detta kommer att skrivar \u00f6ver den \rbefintliga fj\u00e4rrdatabasen,forts\u00e4tt \u00e4nd\u00e5?";
    const QString CopyError = "Kan inte kopiera till en \u00f6ppen databas!";
};

TEST_F(InitRemoteDatabaseTest, CopiesTheLocalDatabaseIntoTheRemoteFolder)
{
    Settings.WriteRemoteDBDir(RemoteFolder.path());
    // With an empty remote folder, no message appears, the ini value becomes 1, and the module
    // stays on the local database, which remains active.
    InitRemoteDatabase(Settings, *Mod, Dialogs, CopyMsg, CopyError);
    EXPECT_TRUE(Dialogs.Messages.empty());
    EXPECT_EQ(ReadOrMissing(RemotePath()), ReadOrMissing(Mod->LocalDatabasePath()));
    EXPECT_EQ(Settings.ReadDBIniValue(), 1);
    EXPECT_FALSE(Mod->Remote());
    EXPECT_TRUE(Mod->EncoderIDTab.Active());
    // The copy is a usable database: selecting the remote one afterwards does not throw.
    EXPECT_NO_THROW(Mod->SelectDatabase(true));
}

TEST_F(InitRemoteDatabaseTest, PresentRemoteFileIsKept)
{
    Settings.WriteRemoteDBDir(RemoteFolder.path());
    QFile existing(RemotePath());
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("theirs");
    existing.close();
    // Runs once with the Swedish copy text and once with an English one. The expected
    // already-exists message follows the language of the copy text passed in.
    for (const auto& [copyMsg, message] :
         {std::pair{CopyMsg, "Databas finns redan!"}, {QString("This will overwrite"), "Database already exists!"}}) {
        SCOPED_TRACE(message);
        Dialogs.Messages.clear();
        InitRemoteDatabase(Settings, *Mod, Dialogs, copyMsg, CopyError);
        ASSERT_EQ(Dialogs.Messages.size(), 1u);
        EXPECT_EQ(Dialogs.Messages[0].Text, message);
        EXPECT_EQ(Dialogs.Messages[0].Type, TMsgDlgType::Information);
        EXPECT_EQ(ReadOrMissing(RemotePath()), "theirs");
        EXPECT_EQ(Settings.ReadDBIniValue(), 1);
    }
}

TEST_F(InitRemoteDatabaseTest, UnwritableDestinationShowsTheCopyError)
{
    // The ini value starts at 1, so the test can see the failure set it to 0.
    Settings.WriteDBIniValue(1);
    QFile(RemoteFolder.filePath("plain")).open(QIODevice::WriteOnly);
    // The remote folder setting names a regular file, so KIV.db cannot be created under it.
    Settings.WriteRemoteDBDir(RemoteFolder.filePath("plain"));
    InitRemoteDatabase(Settings, *Mod, Dialogs, CopyMsg, CopyError);
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Text, CopyError);
    EXPECT_EQ(Dialogs.Messages[0].Type, TMsgDlgType::Error);
    EXPECT_EQ(Settings.ReadDBIniValue(), 0);
    EXPECT_TRUE(Mod->EncoderIDTab.Active()); // back on the local database
}
