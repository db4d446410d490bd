// The whole object graph in a temporary program folder, talking to the simulated encoder.
#include "EncoderSim.h"
#include "core/uBiDirDiagProtocol.h"
#include "core/uCommRes.h"
#include "app/uMain.h"
#include "core/uUpdateTimer.h"
#include "db/fKivDB.h"
#include "db/uKivDataMod.h"
#include "model/uEncoderModel.h"
#include "model/uTrendObs.h"
#include "support/DeviceServer.h"
#include "support/FakeDialogs.h"
#include "support/TestFiles.h"
#include "ui/fDiagManager.h"
#include "settings/uApplIniFile.h"
#include "ui/fDiagOptions.h"
#include "ui/fDialScript.h"
#include "ui/fKiv.h"
#include "ui/fTrend.h"
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QToolButton>
#include <QFile>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTimer>
#include "platform/WireTrace.h"
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

// Built from KIV_SOURCE_DIR by string-literal concatenation, so the image files are read from the
// source tree wherever the test binary runs.
const QString HealthyImage = QStringLiteral(KIV_SOURCE_DIR "/tools/encoder-sim/images/healthy.txt");
const QString ErasedImage = QStringLiteral(KIV_SOURCE_DIR "/tools/encoder-sim/images/erased.txt");

// One counter for each kind of request the simulator logs; Counts fills it from the request log.
struct TRequestCounts {
    int RamReads = 0, EepromReads = 0, RamWrites = 0, EepromWrites = 0;
};

// Each test builds the real main object, controller window and dialogs over a fresh temporary
// folder and one simulator, then inspects the simulator's request log, the windows' texts and the
// fake dialogs' records.
class MainTest : public ::testing::Test {
protected:
    // The program folder: kiv.ini is written into it before start-up, and the program writes its
    // own files here; it is deleted with the fixture.
    QTemporaryDir Folder;
    TEncoderSim Sim;
    // Records the messages, queries and beeps the program raises, and hands out the answers a test
    // queues in Answers and InputAnswers, in order.
    FakeDialogs Dialogs;
    // Null unless a test creates it before StartUp; Main only receives the raw pointer, so
    // TearDown releases it after Main.
    std::unique_ptr<TDataMod> DataMod;
    // Given to the controller at start-up, so it outlives it; null: no trace, as without KIV_TRACE.
    QStringList TraceLines;
    std::unique_ptr<TWireTrace> Trace;
    // Handed to Main->StartUp as a raw pointer, so it has to be created first and destroyed while
    // Main still exists.
    std::unique_ptr<TDiagManager> Control;
    std::unique_ptr<TMain> Main;
    // Only started when StartWith is given a network mode; otherwise COM1 points straight at the
    // simulator.
    TDeviceServer Server;

    // The order matters: the windows go while Main still owns them, the control window goes before
    // Main (the program's own order), and DataMod outlives Main, which holds a pointer to it.
    void TearDown() override
    {
        // Main stays null when a test never starts up, or when an ASSERT in StartWith returned
        // before StartUp.
        if (Main)
            Main->DestroyWindows();
        Control.reset();
        Main.reset();
        DataMod.reset();
        // Stopped last, so the port stays open on the simulator's side until the program is gone.
        Sim.Stop();
    }

    // A program folder whose COM1 is the simulator running the given image, directly or through
    // a device server on the network.
    void StartWith(const QString& image, std::optional<TDeviceServer::TMode> network = std::nullopt)
    {
        Sim.LoadImage(image.toStdString());
        // Start returns the device path the program will open as COM1.
        QString device = QString::fromStdString(Sim.Start());
        if (network) {
            // A failed ASSERT returns only from this helper, so StartUp is skipped and Main stays
            // null, which TearDown allows for.
            ASSERT_TRUE(Server.Start(device, *network)) << Server.Error.toStdString();
            // From here on the ini names the server's address instead of the simulator's device,
            // so every request goes through the server.
            device = Server.Address(*network);
        }
        QFile ini(Folder.filePath(QStringLiteral("kiv.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // Sets COM1 as the chosen port, maps it to the device and writes DBIniValue=1, with CRLF
        // line endings.
        ini.write(QStringLiteral("[SerialCommunication]\r\nComPort=COM1\r\nCOM1Device=%1\r\n"
                                 "[Application]\r\nDBIniValue=1\r\n")
                      .arg(device)
                      .toUtf8());
        ini.close();
        StartUp();
    }

    void StartUp()
    {
        // The controller is built first because Main->StartUp takes it as an argument.
        Control = std::make_unique<TDiagManager>(Dialogs);
        Main = std::make_unique<TMain>(TProgramPaths(Folder.path(), QStringLiteral("kiv")), Dialogs);
        // Both pointers may be null: no database module, no wire trace.
        Main->DataMod = DataMod.get();
        Main->WireTrace = Trace.get();
        Main->StartUp(Control.get());
    }

    QString Text(const char* component) const
    {
        // Looks the component up by its name in the main window and returns its shown text, so
        // tests read what the user sees.
        return Main->MainWindow->ComponentText(QString::fromLatin1(component));
    }

    TRequestCounts Counts() const
    {
        TRequestCounts counts;
        // Every request the simulator received since the last ClearLog, one byte vector per frame.
        for (const auto& frame : Sim.RequestLog()) {
            // The second byte of each frame picks the counter; frames with any other value are not
            // counted, and at throws on a frame shorter than two bytes.
            switch (frame.at(1)) {
            case 0x80: ++counts.RamReads; break;
            case 0x81: ++counts.EepromReads; break;
            case 0x90: ++counts.RamWrites; break;
            case 0x91: ++counts.EepromWrites; break;
            }
        }
        return counts;
    }

    // Confirms the connection as soon as the dial window is up and the modem has answered.
    void ConfirmDialWhenConnected()
    {
        // The lambda reschedules itself through the member, polling every 50 ms until the dial
        // window is visible and the simulator reports a modem connection, then accepts it 300 ms
        // later.
        ConfirmDial = [this] {
            if (Main->DialScript->isVisible() && Sim.ModemConnected())
                QTimer::singleShot(300, [this] { Main->DialScript->accept(); });
            else
                QTimer::singleShot(50, ConfirmDial);
        };
        // Zero delay: the first poll runs as soon as the event loop next processes timers, for
        // example while the click is dialling.
        QTimer::singleShot(0, ConfirmDial);
    }
    // A member rather than a local, so the rescheduled copies still reach it after
    // ConfirmDialWhenConnected has returned.
    std::function<void()> ConfirmDial;

    bool ShowsLed(const QAbstractButton* button, bool lit) const
    {
        // True only when the button carries the same icon the controller hands out for that LED
        // state; comparing cache keys avoids comparing pixels.
        return button->icon().cacheKey() == Control->Led(lit).cacheKey();
    }
};

TEST_F(MainTest, FirstStartInAnEmptyFolderSelectsCom1AndFillsTheDefaultLanguage)
{
    // No kiv.ini exists in the folder, so start-up has to pick a port on its own and report it.
    StartUp();
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Text, QStringLiteral("Serial communication port is not set. Using \"COM1\""));
    EXPECT_EQ(Main->CommRes->GetComPort(), QStringLiteral("COM1"));
    // Choosing the port does not open it.
    EXPECT_FALSE(Main->CommRes->IsOpen());
    EXPECT_EQ(Main->UpdateTimer->GetInterval(), 1000u);
    EXPECT_EQ(Main->MainWindow->StatusText(0), QStringLiteral("COM1"));
    EXPECT_EQ(Main->MainWindow->StatusText(1), QStringLiteral("Status: Offline"));
    EXPECT_EQ(Main->AckResetText, QStringLiteral("Är du säker att givaren skall raderas?"));

    QFile lang(Folder.filePath(QStringLiteral("DefLang.txt")));
    ASSERT_TRUE(lang.open(QIODevice::ReadOnly));
    const QByteArray text = lang.readAll();
    // Each section and key must appear somewhere in the written default language file.
    for (const char* expected : {"[DiagManager]", "[KIV]", "[Main]", "[TStoredFault]", "[DiagOptions]",
                                 "sRecycleEncoderPower=", "lbTitleMaxTemp=", "btnOnLine="})
        EXPECT_TRUE(text.contains(expected)) << expected;
    EXPECT_TRUE(text.contains("H\xE5rdvaruversion:")) << "texts are stored in Windows-1252";
    // Only the default language file is written; no language list is created.
    EXPECT_FALSE(QFile::exists(Folder.filePath(QStringLiteral("lang.lst"))));
}

TEST_F(MainTest, OnlineButtonGoesOnlineOnceAndReadsTheWholeEncoder)
{
    StartWith(HealthyImage);
    // Clears the start-up traffic so the counts cover only the click.
    Sim.ClearLog();
    Control->btnOnLine->click();

    EXPECT_TRUE(Main->CommRes->IsOpen());
    EXPECT_TRUE(ShowsLed(Control->btnOnLine, true));
    EXPECT_EQ(Main->MainWindow->StatusText(1), QStringLiteral("Status: Online"));
    // One single update: eight identity reads (the software version twice) of 1, 1, 1, 4, 4, 4, 4
    // and 2 bytes, then the 99-byte block. A second GoOnline would double these.
    const TRequestCounts counts = Counts();
    // 2 + 1 + 16 + 2 + 99 = 120 requests, one per byte read: 21 identity bytes plus the 99-byte
    // block.
    EXPECT_EQ(counts.RamReads + counts.EepromReads, 2 + 1 + 4 * 4 + 2 + 99);
    EXPECT_EQ(counts.RamWrites + counts.EepromWrites, 0);

    EXPECT_EQ(Text("lbSoftVer"), QStringLiteral("2.1"));
    EXPECT_FALSE(Text("lbSerialNum").isEmpty());
    EXPECT_NE(Text("lbSerialNum"), QStringLiteral("-"));
    EXPECT_TRUE(Text("lbUnitsPerRev").endsWith(QStringLiteral(" ppr")));
    EXPECT_TRUE(Text("lbMaxTemp").endsWith(QStringLiteral(" °C")));
    // Thirteen list entries, the newest first, numbered from 14 down.
    EXPECT_EQ(Main->MainWindow->ListItems(QStringLiteral("lstbIndex")).size(), 13);
    EXPECT_EQ(Main->MainWindow->ListItems(QStringLiteral("lstbIndex")).first(), QStringLiteral("14"));
    EXPECT_TRUE(Dialogs.Messages.empty()) << Dialogs.Texts().join(QStringLiteral(" | ")).toStdString();
    // The single update beeps at least once.
    EXPECT_GE(Dialogs.Beeps, 1);

    // The same button toggles: a second click goes offline and closes the port.
    Control->btnOnLine->click();
    EXPECT_FALSE(Main->CommRes->IsOpen());
    EXPECT_EQ(Main->MainWindow->StatusText(1), QStringLiteral("Status: Offline"));
}

TEST_F(MainTest, UpdateCycleReadsTheBlockOnlyWhenTheFaultCountGrows)
{
    StartWith(HealthyImage);
    // Opened directly, so the ticks below read without the online sequence's identity reads.
    Main->CommRes->Open();
    Sim.ClearLog();

    Main->OnUpdateTimer();
    // First tick: the count of 14 is new, so the block follows the two count reads.
    EXPECT_EQ(Counts().EepromReads, 2 + 99) << "the count, then the block";
    EXPECT_EQ(Main->LastFaultCount, 14);

    Sim.ClearLog();
    Main->OnUpdateTimer();
    EXPECT_EQ(Counts().EepromReads, 2) << "same count: no block";

    // Raises the simulator's stored count from 14 to 15, so the next tick sees growth and reads
    // the block again.
    Sim.StoreFault(0x31);
    Sim.ClearLog();
    Main->OnUpdateTimer();
    EXPECT_EQ(Counts().EepromReads, 2 + 99);
    EXPECT_EQ(Main->LastFaultCount, 15);
    EXPECT_EQ(Main->MainWindow->ListItems(QStringLiteral("lstbIndex")).first(), QStringLiteral("15"));
}

TEST_F(MainTest, TheTrendFollowsTheUpdateCycleAndOpeningOrClosingItReadsNothing)
{
    StartWith(HealthyImage);
    // Repeating is switched on so the ticks count as a running cycle, as they do after the update
    // button.
    Main->UpdateTimer->SetInterval(TUpdateTimer::IntervalFromIndex(24)); // no real tick in between
    Main->UpdateTimer->SetRepeat(true);
    Main->OnUpdateTimer();
    // Changes the live values between ticks, so the samples differ.
    Sim.LiveStep();
    Main->OnUpdateTimer();
    // The third sample sees the count grow from 14 to 15, which the ring's newest entry records.
    Sim.StoreFault(0x08);
    Main->OnUpdateTimer();
    const TTrendRing& ring = Main->TrendObs->Ring();
    ASSERT_EQ(ring.Size(), 3u) << "samples are taken with the window closed";
    EXPECT_TRUE(ring.Newest().FaultCountGrew);
    EXPECT_EQ(ring.Newest().FaultCount, 15);

    // Cleared here so the request count at the close proves that showing and closing the trend
    // sent nothing.
    Sim.ClearLog();
    auto* button = Main->MainWindow->findChild<QPushButton*>(QStringLiteral("btnTrend"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Trend"));
    button->click();
    EXPECT_TRUE(Main->TrendFrm->isVisible());
    // The window shows every sample taken before it opened.
    EXPECT_EQ(Main->TrendFrm->Shown().size(), 3u);
    Main->TrendFrm->close();
    EXPECT_EQ(Sim.RequestCount(), 0u);
    EXPECT_TRUE(Main->UpdateTimer->IsRepeating());
    EXPECT_EQ(Main->TickFailures, 0);

    Sim.LiveStep();
    Main->OnUpdateTimer();
    EXPECT_EQ(ring.Size(), 4u);
    // Stops repeating before TearDown.
    Main->UpdateTimer->SetRepeat(false);
}

TEST_F(MainTest, ErasedFaultCountIsTakenAsNoFaults)
{
    StartWith(ErasedImage);
    Main->CommRes->Open();
    Sim.ClearLog();
    Main->OnUpdateTimer();
    // An erased count reads as FF FF; it is taken as zero, so no block follows.
    EXPECT_EQ(Counts().EepromReads, 2) << "FF FF is no stored fault, so no block read";
    EXPECT_EQ(Main->LastFaultCount, 0);
}

TEST_F(MainTest, TwoFailedCyclesAreForgivenTheThirdStopsRepeating)
{
    StartWith(HealthyImage);
    Main->UpdateTimer->SetInterval(TUpdateTimer::IntervalFromIndex(24)); // no real tick in between
    Main->UpdateTimer->SetRepeat(true);
    ASSERT_TRUE(Main->UpdateTimer->IsRepeating());
    // Set so that the drop to zero after the third failure is visible.
    Main->LastFaultCount = 14;
    Sim.SetChecksumMode(TSimChecksumMode::Wrong); // every cycle fails at once on its checksum
    // One attempt per request, so each wrong checksum fails the cycle without retries.
    Main->Protocol->RetryCount = 1;

    // The first two failures are counted and swallowed; the timer keeps repeating.
    EXPECT_NO_THROW(Main->OnUpdateTimer());
    EXPECT_NO_THROW(Main->OnUpdateTimer());
    EXPECT_EQ(Main->TickFailures, 2);
    EXPECT_TRUE(Main->UpdateTimer->IsRepeating());
    // The third consecutive failure is thrown, stops repeating and clears both the failure count
    // and the remembered fault count.
    EXPECT_THROW(Main->OnUpdateTimer(), std::exception);
    EXPECT_FALSE(Main->UpdateTimer->IsRepeating());
    EXPECT_EQ(Main->TickFailures, 0);
    EXPECT_EQ(Main->LastFaultCount, 0);

    // A good cycle in between starts the count again.
    Sim.SetChecksumMode(TSimChecksumMode::Chained);
    // A good cycle clears the count, so the failure after it is the first again and does not
    // throw.
    Main->OnUpdateTimer();
    Sim.SetChecksumMode(TSimChecksumMode::Wrong);
    EXPECT_NO_THROW(Main->OnUpdateTimer());
    Sim.SetChecksumMode(TSimChecksumMode::Chained);
    Main->OnUpdateTimer();
    EXPECT_EQ(Main->TickFailures, 0);
}

TEST_F(MainTest, ResetIsRefusedWithTheModemTicked)
{
    StartWith(HealthyImage);
    // With the modem box ticked the reset is refused before any request or port opening.
    Main->DiagOptions->cbUseModem->setChecked(true);
    Sim.ClearLog();
    Main->ResetEncoder();
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Text, Main->ResetWithModemText);
    EXPECT_EQ(Sim.RequestCount(), 0u);
    EXPECT_FALSE(Main->CommRes->IsOpen());
}

TEST_F(MainTest, ResetErasesTheBlockReadsItAgainAndCloses)
{
    StartWith(HealthyImage);
    Main->CommRes->Open();
    // No settling wait, so the reset runs at full speed.
    Main->ResetSettleMs = 0;
    Sim.ClearLog();
    // Consumed in order: Yes to the reset question, Ok to the acknowledgement.
    Dialogs.Answers = {TModalResult::Yes, TModalResult::Ok};

    Main->ResetEncoder();

    const TRequestCounts counts = Counts();
    // 111 writes, one for each address from 0 to 110, all checked below.
    EXPECT_EQ(counts.EepromWrites, 111);
    // After erasing, the 99-byte block is read back once.
    EXPECT_EQ(counts.EepromReads, 99);
    // The one RAM write is the last request of the reset.
    EXPECT_EQ(counts.RamWrites, 1);
    const auto log = Sim.RequestLog();
    EXPECT_EQ(log.back(), (std::vector<uint8_t>{0x00, 0x90, 0x00, 0x62, 0xFF, 0xF1}));
    for (uint16_t address = 0; address <= 110; ++address)
        EXPECT_EQ(Sim.Eeprom(address), 0xFF) << address;
    // Address 116 lies beyond the erased range 0 to 110 and keeps its value.
    EXPECT_NE(Sim.Eeprom(116), 0xFF) << "the identity stays";
    EXPECT_FALSE(Main->CommRes->IsOpen());
    EXPECT_EQ(Main->MainWindow->StatusText(1), QStringLiteral("Status: Offline"));
    EXPECT_TRUE(Main->MainWindow->ListItems(QStringLiteral("lstbIndex")).isEmpty());
}

TEST_F(MainTest, IdentityFollowsTheSoftwareVersion)
{
    // One case per software version: whether the part number is shown with a dash and whether the
    // lowest temperature is shown unfiltered.
    struct TCase {
        const char* Name;
        uint8_t Version;
        bool NewPartNumber;
        bool Unfiltered;
    };
    StartWith(HealthyImage);
    Main->CommRes->Open();
    for (const TCase& c : {TCase{"software 2.1", 0x21, true, true}, TCase{"software 1.5", 0x15, false, false},
                           TCase{"software 3.1", 0x31, true, false}}) {
        SCOPED_TRACE(c.Name);
        // RAM 0x61 holds the version byte the identity read picks up; 0x21 is shown as 2.1.
        Sim.SetRam(0x61, c.Version);
        Sim.SetEepromBytes(112, {0x33, 0x2B, 0x6A, 0x02}); // 40512307
        Sim.SetEeprom(5, 0x14);                            // lowest temperature +20
        Main->ReadIdentity();
        Main->ReadDiagnostics();
        // The same four stored bytes read 405123-07 for 2.1 and 3.1 but 40512307 for 1.5.
        EXPECT_EQ(Text("lbPartNum"), c.NewPartNumber ? QStringLiteral("405123-07") : QStringLiteral("40512307"));
        // Only for 2.1 does the stored +20 reach MinTemp unchanged.
        EXPECT_EQ(Main->Model->MinTemp.Value() == 20, c.Unfiltered);
        // Put back to -5 after each case, so a later case cannot pass on a 20 left by the one
        // before.
        Main->Model->MinTemp.SetValue(-5, true);
    }
}

TEST_F(MainTest, ClosingThePortWhileRepeatingPutsBothLedsOut)
{
    StartWith(HealthyImage);
    // The update button starts repeating and also lights the online LED.
    Control->btnUpdate->click();
    ASSERT_TRUE(Main->UpdateTimer->IsRepeating());
    EXPECT_TRUE(ShowsLed(Control->btnUpdate, true));
    EXPECT_TRUE(ShowsLed(Control->btnOnLine, true));

    // Going offline while repeating stops the repetition as well, and both LEDs go out.
    Control->btnOnLine->click();
    EXPECT_FALSE(Main->UpdateTimer->IsRepeating());
    EXPECT_TRUE(ShowsLed(Control->btnUpdate, false));
    EXPECT_TRUE(ShowsLed(Control->btnOnLine, false));
}

TEST_F(MainTest, ButtonPressedDuringAReadingWaitsUntilItEnds)
{
    StartWith(HealthyImage);
    Main->CommRes->Open();
    // Set inside the timer callback, so it shows the port's state at the moment of the press.
    bool closedDuringReading = false;
    bool readingDone = false;
    // Pressed while the reading lets pending events run at its end.
    QTimer::singleShot(0, [&] {
        Control->btnOnLine->click();
        closedDuringReading = !Main->CommRes->IsOpen() && !readingDone;
    });
    // RunButton holds back button clicks that arrive while its sequence runs.
    Main->RunButton([&] {
        Main->SingleUpdate();
        readingDone = true;
    });
    EXPECT_FALSE(closedDuringReading);
    // The deferred click is queued, not yet run, when RunButton returns.
    EXPECT_TRUE(Main->CommRes->IsOpen()) << "deferred, not yet run";
    // Lets the queued click run; it closes the port.
    QCoreApplication::processEvents();
    EXPECT_FALSE(Main->CommRes->IsOpen()) << "ran once the reading had ended";
}

TEST_F(MainTest, AStopClickedDuringATickRunsOnceRightAfterTheTick)
{
    StartWith(HealthyImage);
    // Only the ticks called below run, so the stop cannot fall on an unexpected tick.
    Main->UpdateTimer->SetInterval(TUpdateTimer::IntervalFromIndex(24)); // only the ticks we deliver
    Control->btnUpdate->click();
    ASSERT_TRUE(Main->UpdateTimer->IsRepeating());
    // Flushes what the start click left queued, so only the click below is pending during the
    // tick.
    QCoreApplication::processEvents();

    bool clickedInsideTick = false;
    // Pressed while the tick lets pending events run.
    QTimer::singleShot(0, [&] {
        Control->btnUpdate->click();
        // Records that the click really arrived while the tick's sequence was running.
        clickedInsideTick = Main->SequenceRunning();
    });
    Main->UpdateTimer->Tick();
    ASSERT_TRUE(clickedInsideTick);
    EXPECT_TRUE(Main->UpdateTimer->IsRepeating()) << "the stop waits for the tick";
    QCoreApplication::processEvents();
    EXPECT_FALSE(Main->UpdateTimer->IsRepeating()) << "and runs right after it";
    // A second pass finds nothing left, so the stop ran exactly once.
    QCoreApplication::processEvents();
    EXPECT_FALSE(Main->UpdateTimer->IsRepeating()) << "once";

    // The next press starts repeating on its own; nothing of the stop is replayed with it.
    Control->btnUpdate->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Main->UpdateTimer->IsRepeating());
    EXPECT_EQ(Main->Sequences.WaitingClicks(), 0u);
    Main->UpdateTimer->SetRepeat(false);
}

TEST_F(MainTest, GoingOnlineThroughTheModemReadsTheEncoderAfterOk)
{
    // Set before the simulator starts, so it answers as a modem from its first byte.
    Sim.SetModemMode(true);
    StartWith(HealthyImage);
    Main->DiagOptions->cbUseModem->setChecked(true);
    ConfirmDialWhenConnected();
    Sim.ClearLog();
    Control->btnOnLine->click();

    EXPECT_TRUE(Main->CommRes->IsOpen());
    EXPECT_EQ(Text("lbSoftVer"), QStringLiteral("2.1"));
    // The encoder is read only after the dial window was accepted; at least the 99-byte block was
    // read.
    EXPECT_EQ(Counts().EepromReads >= 99, true);
}

TEST_F(MainTest, ReselectingThePortWhileOnlineMovesToTheNewPortAndReadsIt)
{
    // A second simulator whose version byte 0x15 makes it readable as 1.5, unlike the first one's
    // 2.1.
    TEncoderSim second;
    second.LoadImage(HealthyImage.toStdString());
    second.SetRam(0x61, 0x15);
    const QString secondDevice = QString::fromStdString(second.Start());
    StartWith(HealthyImage);
    // Both the ini and the running resource learn the second device, one written to the file and
    // one set directly.
    Main->SettingsFile->WriteString(QStringLiteral("SerialCommunication"), QStringLiteral("COM2Device"), secondDevice);
    Main->CommRes->SetPortDevice(1, secondDevice);
    Control->btnOnLine->click();
    ASSERT_EQ(Text("lbSoftVer"), QStringLiteral("2.1"));

    Main->DiagOptions->cbComPort->setCurrentIndex(1);
    // Called directly, as the combo box's change would.
    Main->DiagOptions->cbComPortChange();

    EXPECT_EQ(Main->CommRes->GetComPort(), QStringLiteral("COM2"));
    EXPECT_TRUE(Main->CommRes->IsOpen());
    EXPECT_EQ(Text("lbSoftVer"), QStringLiteral("1.5"));
    EXPECT_EQ(Main->MainWindow->StatusText(0), QStringLiteral("COM2"));
    // GoOnline ran twice on the new port (the open notification and the dialog's own call): two
    // single updates of 21 identity and 99 block reads each.
    EXPECT_EQ(second.RequestCount(), 2u * (21 + 99));
    second.Stop();
}

TEST_F(MainTest, ASavedReadingReachesTheRemoteDatabaseWhenTheViewerConnects)
{
    QTemporaryDir remote;
    // Created before StartWith so that StartUp hands it to Main.
    DataMod = std::make_unique<TDataMod>(Folder.path(), Dialogs);
    StartWith(HealthyImage);
    Main->DiagOptions->edDBDir->setText(remote.path());
    Main->ApplIniFile->WriteRemoteDBDir(remote.path());
    Main->DBViewer->InitRemoteDatabase(); // the copy question is answered Yes
    ASSERT_TRUE(QFile::exists(remote.filePath(QStringLiteral("KIV.db"))));

    Control->btnUpdate->click();
    ASSERT_TRUE(Main->UpdateTimer->IsRepeating());
    const QString serial = Text("lbSerialNum");
    Dialogs.Messages.clear();
    // The answer queued for the alias query: accepted, with the text Pump 7.
    Dialogs.InputAnswers = {{true, QStringLiteral("Pump 7")}};
    Control->bitbtnDatabase->click(); // no alias yet: Yes, then the alias
    ASSERT_EQ(Dialogs.Queries.size(), 1u);
    EXPECT_EQ(Dialogs.Queries[0].Caption, QStringLiteral("Alias dialog"));
    // Stops repeating before the viewer runs its own loop.
    Main->UpdateTimer->SetRepeat(false);

    // Clicks the close button once RunModal's loop has started, so the viewer runs one connection
    // and closes.
    QTimer::singleShot(0, [&] { Main->DBViewer->findChild<QToolButton*>(QStringLiteral("tbtnClose"))->click(); });
    Main->DBViewer->RunModal();

    {
        // Its own connection name, so it does not clash with the program's database connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("remote-check"));
        db.setDatabaseName(remote.filePath(QStringLiteral("KIV.db")));
        ASSERT_TRUE(db.open());
        // Counts the rows for the serial number read from the encoder; -1 means no row came back.
        auto count = [&](const QString& sql) {
            QSqlQuery query(db);
            query.prepare(sql);
            query.addBindValue(serial);
            EXPECT_TRUE(query.exec());
            return query.next() ? query.value(0).toInt() : -1;
        };
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ENCODER_ID WHERE SerialNr = ?")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AliasTab WHERE Serienr = ?")), 1);
        // Thirteen faults, as many as the index list showed after the online read.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FAULTS_ID WHERE Serialnr = ?")), 13);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EncoderPropertyID WHERE SerialNr = ?")), 1);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("remote-check"));
}

// Pulling the adapter while repeating: the next cycle fails at once, not after a time-out, and
// the connection ends with one message (not one per cycle), both LEDs out and the port closed.
// Plugged back in at the same name, the online button works again.
TEST_F(MainTest, UnplugWhileRepeatingEndsTheConnectionOnceAndReplugWorks)
{
    StartWith(HealthyImage);
    // A symlink whose name survives the re-plug while the device behind it changes.
    const QString link = Folder.filePath(QStringLiteral("adapter"));
    ASSERT_TRUE(QFile::link(QString::fromStdString(Sim.SlavePath()), link));
    Main->CommRes->SetPortDevice(0, link);
    Main->UpdateTimer->SetInterval(TUpdateTimer::IntervalFromIndex(24)); // no real tick in between
    Control->btnUpdate->click();
    ASSERT_TRUE(Main->UpdateTimer->IsRepeating());

    TSimInjection unplug;
    unplug.HangUpAfter = 3; // in the middle of the live values
    Sim.SetInjection(unplug);
    QElapsedTimer clock;
    clock.start();
    // The cycle must throw; reaching the next line means it read through the hang-up.
    try {
        Main->OnUpdateTimer();
        ADD_FAILURE() << "the cycle went through a pulled cable";
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        EXPECT_TRUE(message.contains(QStringLiteral("communication resource error code 5"))) << e.what();
        // The message names the link the program opened, not the simulator's device.
        EXPECT_TRUE(message.contains(link + QStringLiteral(": "))) << e.what();
    }
    EXPECT_LT(clock.elapsed(), 1500) << "a hang-up is no time-out";
    EXPECT_FALSE(Main->CommRes->IsOpen());
    EXPECT_FALSE(Main->UpdateTimer->IsRepeating());
    EXPECT_TRUE(ShowsLed(Control->btnUpdate, false));
    EXPECT_TRUE(ShowsLed(Control->btnOnLine, false));
    EXPECT_EQ(Main->MainWindow->StatusText(1), QStringLiteral("Status: Offline"));
    // A hang-up is not counted among the forgiven failures.
    EXPECT_EQ(Main->TickFailures, 0);

    // Plugged in again: a new device behind the same name.
    Sim.Stop();
    Sim.SetInjection({});
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(QString::fromStdString(Sim.Start()), link));
    Sim.ClearLog();
    Control->btnOnLine->click();
    EXPECT_TRUE(Main->CommRes->IsOpen());
    EXPECT_EQ(Main->MainWindow->StatusText(1), QStringLiteral("Status: Online"));
    // More than the block alone: a full single update ran on the re-plugged device.
    EXPECT_GT(Counts().EepromReads, 99) << "a full single update";
    EXPECT_TRUE(Dialogs.Messages.empty()) << Dialogs.Texts().join('\n').toStdString();
}

// A hang-up during a button's sequence closes the port too, so the name is free for the re-plug.
TEST_F(MainTest, UnplugDuringASingleUpdateClosesThePort)
{
    StartWith(HealthyImage);
    Main->CommRes->Open();
    TSimInjection unplug;
    // The hang-up falls inside the block, after the earlier reads went through.
    unplug.HangUpAfter = 40; // inside the diagnostic block
    Sim.SetInjection(unplug);
    // The hang-up escapes RunButton, and the port is closed before the exception arrives here.
    EXPECT_THROW(Main->RunButton([this] { Main->SingleUpdate(); }), std::exception);
    EXPECT_FALSE(Main->CommRes->IsOpen());
    EXPECT_EQ(Main->MainWindow->StatusText(1), QStringLiteral("Status: Offline"));
}

// A block read that fails must not count the new faults as seen: the next cycle reads the block.
TEST_F(MainTest, FaultCountIsTakenOnlyAfterTheBlockWasRead)
{
    StartWith(HealthyImage);
    Main->CommRes->Open();
    // One attempt, so the garbage fails the block read without retries.
    Main->Protocol->RetryCount = 1; // the variant is known: a mismatch fails at once
    TSimInjection noise;
    noise.GarbageAfter = 7 + 10; // the live values, then ten bytes of the block
    Sim.SetInjection(noise);
    EXPECT_NO_THROW(Main->OnUpdateTimer());
    // The failure is counted as the first forgiven one, so nothing is thrown.
    EXPECT_EQ(Main->TickFailures, 1);
    // The block was not read, so the count of 14 is not taken and stays 0.
    EXPECT_EQ(Main->LastFaultCount, 0);

    Sim.SetInjection({});
    Sim.ClearLog();
    Main->OnUpdateTimer();
    // Both the count reads and the block, because the count still differs from the stored one.
    EXPECT_EQ(Counts().EepromReads, 2 + 99) << "the block is read on the next cycle";
    EXPECT_EQ(Main->LastFaultCount, 14);
}

TEST_F(MainTest, InstalledWhereTheUserCannotWriteItWritesOnlyIntoTheDataFolder)
{
    QTemporaryDir install;
    // A minimal install: a language list and one empty language file.
    WriteAll(install.filePath(QStringLiteral("lang.lst")), "English\r\n");
    WriteAll(install.filePath(QStringLiteral("English.txt")), "[KIV]\r\n");
    const auto listing = [](const QString& folder) {
        QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        entries.sort();
        return entries;
    };
    // A snapshot of the install folder's entries to compare after shutdown.
    const QStringList installed = listing(install.path());

    const QString data = Folder.filePath(QStringLiteral("share/kiv"));
    PrepareDataDir(install.path(), data);
    // The program folder and a separate data folder, so writes can be told apart.
    const TProgramPaths paths(install.path(), data, QStringLiteral("kiv"));
    DataMod = std::make_unique<TDataMod>(paths.Dir(), Dialogs);
    Control = std::make_unique<TDiagManager>(Dialogs);
    Main = std::make_unique<TMain>(paths, Dialogs);
    Main->DataMod = DataMod.get();
    Main->StartUp(Control.get());
    // Forces a settings write, so the test covers at least one write after start-up.
    Main->ApplIniFile->WriteRemoteDBDir(Folder.path());
    // Shut down in the program's order: the windows, the control window (it saves its
    // placement), then the rest.
    Main->DestroyWindows();
    Control.reset();
    Main->ShutDown();

    // Nothing was created, removed or renamed in the install folder.
    EXPECT_EQ(listing(install.path()), installed);
    EXPECT_EQ(ReadAll(install.filePath(QStringLiteral("English.txt"))), QByteArray("[KIV]\r\n"));
    const QStringList written = listing(data);
    // Settings, default language, language list and language file all appear in the data folder.
    for (const char* name : {"kiv.ini", "DefLang.txt", "lang.lst", "English.txt"})
        EXPECT_TRUE(written.contains(QString::fromLatin1(name))) << name;
}

// Through a device server speaking RFC 2217: the update cycle, and the reset whose erasing writes
// carry 0xFF, Telnet's command byte, in every request.
TEST_F(MainTest, AnEncoderBehindADeviceServerIsUpdatedAndReset)
{
    // The server translates between the network and the simulator's device in RFC 2217 mode.
    StartWith(HealthyImage, TDeviceServer::TMode::Rfc2217);
    Control->btnOnLine->click();
    ASSERT_TRUE(Main->CommRes->IsOpen()) << Dialogs.Texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(Main->MainWindow->ListItems(QStringLiteral("lstbIndex")).first(), QStringLiteral("14"));

    Sim.StoreFault(0x31);
    Main->OnUpdateTimer();
    EXPECT_EQ(Main->LastFaultCount, 15);
    EXPECT_EQ(Main->MainWindow->ListItems(QStringLiteral("lstbIndex")).first(), QStringLiteral("15"));

    Main->ResetSettleMs = 0;
    Dialogs.Answers = {TModalResult::Yes, TModalResult::Ok};
    Main->ResetEncoder();
    for (uint16_t address = 0; address <= 110; ++address)
        ASSERT_EQ(Sim.Eeprom(address), 0xFF) << address;
    EXPECT_FALSE(Main->CommRes->IsOpen());
    // The question and the acknowledgement, no link error.
    EXPECT_EQ(Dialogs.Messages.size(), 2u) << Dialogs.Texts().join(QStringLiteral(" | ")).toStdString();
}

// A modem at the far end of a device server: dialling runs over the network line as over a port.
// The controller's trace follows the whole connection: the modem's dialogue as text, then every
// frame of the reading.
TEST_F(MainTest, TheModemIsDialledThroughARawDeviceServer)
{
    // Created before StartWith so StartUp hands it to Main; each line has its last character
    // dropped.
    Trace = std::make_unique<TWireTrace>(
        [this](const QByteArray& line) { TraceLines << QString::fromLatin1(line.chopped(1)); });
    // Set before the simulator starts, as in the direct modem case.
    Sim.SetModemMode(true);
    StartWith(HealthyImage, TDeviceServer::TMode::Raw);
    Main->DiagOptions->cbUseModem->setChecked(true);
    ConfirmDialWhenConnected();
    Control->btnOnLine->click();

    EXPECT_TRUE(Main->CommRes->IsOpen());
    EXPECT_EQ(Text("lbSoftVer"), QStringLiteral("2.1"));

    // Going offline closes the line, which the last trace line records.
    Control->btnOnLine->click();
    const QStringList& lines = TraceLines;
    const std::string all = lines.join('\n').toStdString();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().endsWith(" -- open " + Server.Address(TDeviceServer::TMode::Raw))) << all;
    EXPECT_TRUE(lines.last().endsWith(" -- close")) << all;
    // indexOf matches whole lines.
    const qsizetype dial =
        lines.indexOf(QRegularExpression(".* TX .*\\|ATD.*\\|", QRegularExpression::CaseInsensitiveOption));
    ASSERT_GE(dial, 0) << all;
    // Searches from the dial line onward, so the answer must come after the dial.
    const qsizetype connect = lines.indexOf(QRegularExpression(".* RX .*\\|.*CONNECT 9600.*\\|"), dial);
    ASSERT_GT(connect, dial) << all;
    // After the dialogue, one request line per frame the encoder received.
    EXPECT_EQ(lines.mid(connect).filter(QRegularExpression(" TX 00 (80|81|90|91) ")).size(),
              qsizetype(Sim.RequestLog().size()))
        << all;
}

} // namespace
