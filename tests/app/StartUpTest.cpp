// Kiv started as the program entry starts it, in program folders that are broken in the ways a
// user's folder can be.
#include "EncoderSim.h"
#include "app/uMain.h"
#include "core/uCommRes.h"
#include "support/FakeDialogs.h"
#include "support/RefusingFileAccess.h"
#include "support/TestFiles.h"
#include "ui/fDiagManager.h"
#include "ui/fKiv.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The encoder image the simulator loads; each row maps every COM port to the simulator's device,
// so the port Kiv settles on reaches the encoder.
const QString HealthyImage = QStringLiteral(KIV_SOURCE_DIR "/tools/encoder-sim/images/healthy.txt");
// Shown when the configured port is not usable, after which Kiv runs on COM1.
const QString PortNotSet = QStringLiteral("Serial communication port is not set. Using \"COM1\"");

// One way a user's program folder can be broken, with exactly what Kiv must show and which port it
// must end up on.
struct TBrokenFolder {
    const char* Name;
    QString ComPort;        // the line's value as the user wrote it
    QString LangIndex;      // empty: no key
    QByteArray LangList;    // lang.lst; empty: no file
    QByteArray DefLang;     // DefLang.txt; empty: no file
    QStringList Unreadable; // files the folder does not let Kiv read
    QStringList Unwritable; // files the folder does not let Kiv write
    // When true, nothing may be created or written anywhere in the folder.
    bool ReadOnlyFolder;
    QStringList Messages; // exactly the boxes shown, in order; %DIR% is the program folder
    QString Port;         // the port Kiv runs with
};

using TFiles = QHash<QString, QByteArray>;

// Every file directly in the folder, by name, with its bytes; subfolders are not entered.
TFiles FilesIn(const QString& folder)
{
    TFiles files;
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        files.insert(name, ReadAll(QDir(folder).filePath(name)));
    return files;
}

TEST(StartUpTest, BrokenProgramFoldersNeverStopKivAndLoseNothing)
{
    TEncoderSim sim;
    sim.LoadImage(HealthyImage.toStdString());
    const QString device = QString::fromStdString(sim.Start());

    // The expected boxes are in Swedish because no row selects a language whose texts Kiv can show
    // before them.
    const QString notWritable = QStringLiteral("Kiv kan inte skriva till \"%1\". Ändringar av inställningar "
                                               "och språktexter sparas bara tills Kiv avslutas.");
    const QString notReadable = QStringLiteral("Kiv kan inte läsa \"%1\" och fortsätter utan den. Ändringar av "
                                               "inställningar och språktexter sparas bara tills Kiv avslutas.");
    const QString firstTime = QStringLiteral("Ange sökvägen till fjärrdatabasen och sedan tryck på updatera knappen "
                                             "för att fullgöra inställningen.");
    // Traced rows: "com1" and "COM2 " are accepted as COM1 and COM2 without a message. "COM9", a
    // device path and an empty value fall back to COM1 with PortNotSet. An unreadable kiv.ini also
    // loses the port, so it shows PortNotSet, then the read failure, then the first-start text.
    const TBrokenFolder rows[] = {
        {"port name in lower case", "com1", "", "", "", {}, {}, false, {}, "COM1"},
        {"port name with a trailing blank", "COM2 ", "", "", "", {}, {}, false, {}, "COM2"},
        {"port that is not one of the four", "COM9", "", "", "", {}, {}, false, {PortNotSet}, "COM1"},
        {"device path as port", "/dev/ttyUSB0", "", "", "", {}, {}, false, {PortNotSet}, "COM1"},
        {"empty port", "", "", "", "", {}, {}, false, {PortNotSet}, "COM1"},
        {"read-only program folder",
         "COM3",
         "",
         "",
         "",
         {},
         {},
         true,
         {notWritable.arg(QStringLiteral("%DIR%/kiv.ini"))},
         "COM3"},
        {"unreadable settings file",
         "COM2",
         "",
         "",
         "",
         {QStringLiteral("kiv.ini")},
         {},
         false,
         {PortNotSet, notReadable.arg(QStringLiteral("%DIR%/kiv.ini")), firstTime},
         "COM1"},
        {"unwritable default language file",
         "COM1",
         "",
         "",
         "[Main]\r\nsAckResetEncoder=Radera?\r\n",
         {},
         {QStringLiteral("DefLang.txt")},
         false,
         {notWritable.arg(QStringLiteral("%DIR%/DefLang.txt"))},
         "COM1"},
        {"language name that leaves the folder",
         "COM4",
         "0",
         "../etc/evil\r\n",
         "",
         {},
         {},
         false,
         {QStringLiteral("Invalid language name \"../etc/evil\"")},
         "COM4"},
    };

    for (const TBrokenFolder& row : rows) {
        SCOPED_TRACE(row.Name);
        QTemporaryDir root;
        const QString dir = root.filePath(QStringLiteral("kiv"));
        ASSERT_TRUE(QDir().mkpath(dir));
        // The settings are written with CRLF line ends; the same device is given to COM1 through
        // COM4.
        QByteArray ini = "[SerialCommunication]\r\nComPort=" + row.ComPort.toUtf8() + "\r\n";
        for (int port = 1; port <= 4; ++port)
            ini += QStringLiteral("COM%1Device=%2\r\n").arg(port).arg(device).toUtf8();
        ini += "[Application]\r\nDBIniValue=1\r\n";
        if (!row.LangIndex.isEmpty())
            ini += "LangIndex=" + row.LangIndex.toUtf8() + "\r\n";
        WriteAll(QDir(dir).filePath(QStringLiteral("kiv.ini")), ini);
        if (!row.LangList.isEmpty())
            WriteAll(QDir(dir).filePath(QStringLiteral("lang.lst")), row.LangList);
        if (!row.DefLang.isEmpty())
            WriteAll(QDir(dir).filePath(QStringLiteral("DefLang.txt")), row.DefLang);
        // Snapshot taken before Kiv starts; the checks after the run compare against it.
        const TFiles before = FilesIn(dir);
        TRefusingFileAccess access;
        access.Unreadable = row.Unreadable;
        access.Unwritable = row.Unwritable;
        access.ReadOnlyFolder = row.ReadOnlyFolder;
        // Only in a folder with no refusal may Kiv add lines; in any other, every file must stay
        // byte for byte as written.
        const bool mayWrite = row.Unreadable.isEmpty() && row.Unwritable.isEmpty() && !row.ReadOnlyFolder;

        FakeDialogs dialogs;
        {
            // TMain lives in this scope so that everything it writes on destruction is on disk
            // before the second snapshot.
            TMain main(TProgramPaths(dir, QStringLiteral("kiv")), dialogs);
            // The refusing access is installed before Start, so every read and write Kiv makes at
            // start-up goes through it.
            main.FileAccess = &access;
            auto control = std::make_unique<TDiagManager>(dialogs);
            // The options dialog that a first start opens is closed as soon as it is up.
            QTimer closer;
            // Start blocks while a modal dialog is open. Polling every 20 ms and closing whatever
            // modal widget is active lets Start return.
            QObject::connect(&closer, &QTimer::timeout, [] {
                if (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
            });
            closer.start(20);
            main.Start(control.get());
            closer.stop();

            QStringList expected = row.Messages;
            // Paths in the boxes use the platform's separators, so %DIR% is replaced in the same
            // form.
            expected.replaceInStrings(QStringLiteral("%DIR%"), QDir::toNativeSeparators(dir));
            EXPECT_EQ(dialogs.Texts(), expected);
            EXPECT_TRUE(control->isVisible());
            EXPECT_FALSE(control->btnOnLine->text().isEmpty()) << "the language reached the windows";
            EXPECT_EQ(main.CommRes->GetComPort(), row.Port);
            EXPECT_EQ(main.MainWindow->StatusText(0), row.Port);

            // Running: the port it names reaches the encoder, where the settings say where it is.
            if (row.Unreadable.isEmpty()) {
                control->btnOnLine->click();
                EXPECT_TRUE(main.CommRes->IsOpen());
                // The version label is filled only from the encoder's answer, so it shows that the
                // link really carried data.
                EXPECT_EQ(main.MainWindow->ComponentText(QStringLiteral("lbSoftVer")), QStringLiteral("2.1"));
                // Clicked a second time before the windows are torn down.
                control->btnOnLine->click();
            }
            // Windows go before the control window, the same order as in the shipped-language
            // test's teardown.
            main.DestroyWindows();
            control.reset();
        }

        // Nothing of the user's is lost: a folder Kiv may not change stays exactly as it was; in
        // one it may change, every line the user wrote is still there.
        const TFiles after = FilesIn(dir);
        for (auto file = before.begin(); file != before.end(); ++file) {
            SCOPED_TRACE(file.key().toStdString());
            ASSERT_TRUE(after.contains(file.key()));
            if (!mayWrite) {
                EXPECT_EQ(after.value(file.key()), file.value());
                continue;
            }
            // Split on '\n' so a CRLF line keeps its '\r' and must match exactly. Lines Kiv adds
            // are allowed, but none of the user's may vanish.
            const QList<QByteArray> lines = after.value(file.key()).split('\n');
            for (const QByteArray& line : file.value().split('\n'))
                EXPECT_TRUE(lines.contains(line)) << line.toStdString();
        }
        if (!mayWrite) {
            EXPECT_EQ(after.size(), before.size()) << "no file added";
        }
        // The list's "../etc/evil" taken relative to root/kiv would give root/etc/evil.txt, which
        // must never be created.
        EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("etc/evil.txt"))));
    }
    sim.Stop();
}

} // namespace
