#include "ControlWindowFixture.h"
#include "platform/SerialPorts.h"
#include <QAbstractItemView>
#include <QCheckBox>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

class DiagOptionsTest : public ControlWindowFixture {
protected:
    int ApplyCalls = 0;
    int OptionsGoOnlineCalls = 0;

    void SetUp() override
    {
        ControlWindowFixture::SetUp();
        TDiagOptionsActions actions;
        // What the controller's sequences do to the port and the language, as far as it matters here.
        actions.GoOnline = [this] {
            ++OptionsGoOnlineCalls;
            CommRes.Open();
        };
        actions.ApplySettingsAndLanguage = [this] {
            ++ApplyCalls;
            LangController.LoadLanguages();
        };
        Options.SetActions(actions);
    }

    QString Language() const { return LangController.LangFile()->LanguageName(); }
    bool FileExists(const char* name) const { return QFile::exists(Folder.filePath(name)); }
    // Picks an entry as the user does with the mouse in the drop-down list.
    static void Pick(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
};

TEST_F(DiagOptionsTest, PickingAPortStoresItAndReopensOnlyWhenOnline)
{
    CommRes.SetPortDevice(2, Pty.SlavePath());
    LangController.SelectLanguage("DefLang");

    QTest::keyClick(Options.cbComPort, Qt::Key_Down); // COM2, offline
    EXPECT_EQ(CommRes.GetComPort(), "COM2");
    EXPECT_EQ(Settings.ReadString("SerialCommunication", "ComPort", ""), "COM2");
    EXPECT_FALSE(CommRes.IsOpen());
    EXPECT_EQ(OptionsGoOnlineCalls, 0);

    Pick(Options.cbComPort, 0);
    CommRes.Open();
    Pick(Options.cbComPort, 2); // COM3 while online: close COM1, select COM3, online again
    EXPECT_EQ(Settings.ReadString("SerialCommunication", "ComPort", ""), "COM3");
    EXPECT_EQ(Options.cbComPort->currentText(), "COM3");
    EXPECT_EQ(GoOfflineCalls, 2); // the language pass, then closing COM1
    EXPECT_EQ(OptionsGoOnlineCalls, 1);
    EXPECT_TRUE(CommRes.IsOpen());
    EXPECT_EQ(CommRes.GetComPort(), "COM3");
}

TEST_F(DiagOptionsTest, PortTipShowsTheDeviceOfEachName)
{
    LangController.SelectLanguage("DefLang");
    CommRes.SetPortDevice(1, "/dev/ttyUSB0");
    QHelpEvent tip(QEvent::ToolTip, {5, 5}, Options.cbComPort->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(Options.cbComPort, &tip);
    EXPECT_EQ(Options.cbComPort->toolTip(), "COM1: " + Pty.SlavePath()
                                                + "\nCOM2: /dev/ttyUSB0\n"
                                                  "COM3: /dev/ttyS2\nCOM4: /dev/ttyS3");
    EXPECT_EQ(Options.cbComPort->itemData(1, Qt::ToolTipRole).toString(), "COM2: /dev/ttyUSB0");
}

TEST_F(DiagOptionsTest, IntervalIsStoredWhenPickedAndAnUnknownTextGivesOneSecond)
{
    LangController.SelectLanguage("DefLang");
    QComboBox* box = Options.cbUpdateInterval;

    QTest::keyClick(box, Qt::Key_Down); // "1,0" -> "2,0"
    EXPECT_EQ(UpdateTimer.GetInterval(), 2000u);
    EXPECT_EQ(ApplIniFile.ReadTimerIntervalIndex(-1), 4);

    const struct {
        const char* Typed;
        uint32_t Ms;
        const char* Shown;
    } typed[] = {{"50", 50000, "50"}, {"abc", 1000, "1,0"}, {"1,5", 1000, "1,0"}};
    for (const auto& t : typed) {
        SCOPED_TRACE(t.Typed);
        box->lineEdit()->selectAll();
        QTest::keyClicks(box, t.Typed);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(UpdateTimer.GetInterval(), t.Ms);
        EXPECT_EQ(box->currentText(), t.Shown);
        EXPECT_EQ(ApplIniFile.ReadTimerIntervalIndex(-1), TUpdateTimer::IndexFromInterval(t.Ms));
    }
}

TEST_F(DiagOptionsTest, TypingIsInertUntilEnterWhichSelectsTheLanguageAndKeepsTheDialogOpen)
{
    LangController.SelectLanguage("DefLang");
    bool openAfterEnter = false;
    WhenModal([&] {
        Options.cbLang->lineEdit()->selectAll();
        QTest::keyClicks(Options.cbLang, "English");
        EXPECT_FALSE(FileExists("English.txt"));
        EXPECT_EQ(Language(), "DefLang");
        QTest::keyClick(Options.cbLang, Qt::Key_Return);
        openAfterEnter = Options.isVisible();
        Options.reject();
    });
    Options.RunModal();
    EXPECT_TRUE(openAfterEnter);
    EXPECT_EQ(Language(), "English");
    EXPECT_TRUE(FileExists("English.txt"));
    EXPECT_EQ(ApplyCalls, 1);
    EXPECT_EQ(Options.LangItems(), QStringList{"English"});
    EXPECT_EQ(Options.cbLang->currentText(), "English");
    EXPECT_EQ(ApplIniFile.ReadLangIndex(), 0);
}

TEST_F(DiagOptionsTest, ArrowKeysDoNotSwitchTheLanguageButAPickFromTheListDoes)
{
    QFile list(Folder.filePath("lang.lst"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("English\r\nDeutsch\r\n");
    list.close();
    ApplIniFile.WriteLangIndex(0);
    LangController.LoadLanguages();
    ASSERT_EQ(Language(), "English");

    QTest::keyClick(Options.cbLang, Qt::Key_Down);
    EXPECT_EQ(Options.cbLang->currentText(), "Deutsch");
    EXPECT_EQ(Language(), "English");
    EXPECT_EQ(ApplyCalls, 0);

    Options.cbLang->setCurrentIndex(0); // what a pick in the drop-down list does
    EXPECT_EQ(Language(), "English");
    EXPECT_EQ(ApplyCalls, 1);
    Options.cbLang->setCurrentIndex(1);
    EXPECT_EQ(Language(), "Deutsch");
    EXPECT_EQ(ApplIniFile.ReadLangIndex(), 1);
}

TEST_F(DiagOptionsTest, OkStoresTheModemSettingsAndLeavesThePlaceholderAlone)
{
    // A translated placeholder is no more a language name than the Swedish one.
    for (const char* placeholder : {"", "<choose language>"}) {
        if (*placeholder)
            TIniFile(Folder.filePath("DefLang.txt")).WriteString("DiagOptions", "cbLang", placeholder);
        LangController.SelectLanguage("DefLang");
        EXPECT_EQ(Options.cbLang->currentText(), *placeholder ? placeholder : TDiagOptions::LangPlaceholder);

        Options.cbUseModem->setChecked(true);
        Options.edTelphoneNumber->setText("0317654321");
        WhenModal([&] { QTest::mouseClick(Options.btnOk, Qt::LeftButton); });
        EXPECT_TRUE(Options.RunModal());
        EXPECT_TRUE(ApplIniFile.ReadUseModem());
        EXPECT_EQ(ApplIniFile.ReadTelephoneNumber(), "0317654321");
        EXPECT_EQ(Language(), "DefLang");
        EXPECT_EQ(ApplyCalls, 0);
        EXPECT_FALSE(FileExists("lang.lst"));
    }
}

TEST_F(DiagOptionsTest, InitialiseButtonStoresTheFolderFirstAndIsOffOnceInitialised)
{
    QString folderAtInit;
    Options.SetActions({nullptr, nullptr, [&] { folderAtInit = ApplIniFile.ReadRemoteDBDir(); }});
    LangController.SelectLanguage("DefLang");
    ASSERT_TRUE(Options.spbtnUpdateDB->isEnabled());
    Options.edDBDir->setText("/srv/kiv");
    QTest::mouseClick(Options.spbtnUpdateDB, Qt::LeftButton);
    EXPECT_EQ(folderAtInit, "/srv/kiv");

    ApplIniFile.WriteDBIniValue(1);
    LangController.SelectLanguage("DefLang");
    EXPECT_FALSE(Options.spbtnUpdateDB->isEnabled());
    EXPECT_EQ(Options.edDBDir->text(), "/srv/kiv");
}

// The devices an adapter plugging in or out leaves on the machine.
class FakePorts : public TSerialPortSystem {
public:
    QList<TSerialPortEntry> Ports() const override { return Present; }
    QString OwnerGroup(const QString&) const override { return QString(); }
    QString UserName() const override { return QString(); }
    QStringList Holders(const QString&) const override { return {}; }
    QList<TSerialPortEntry> Present;
};

// Beside the port names, the device the selected name stands for, chosen from those present or
// typed, and stored at once; the list follows adapters plugged in and out while it is shown.
TEST_F(DiagOptionsTest, DeviceListShowsThePortsDeviceAndStoresAChoiceAtOnce)
{
    LangController.SelectLanguage("DefLang");
    FakePorts ports;
    const QString adapter = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K5ZQ1-if00-port0");
    ports.Present = {{"/dev/ttyUSB0", adapter, "FTDI FT232R USB UART A10K5ZQ1"}, {"/dev/ttyS0", "", ""}};
    Options.SetPortSystem(&ports);
    Pick(Options.cbComPort, 0);
    Options.show();

    QComboBox* box = Options.cbComDevice;
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(0), adapter) << "the stable name, not the plain one";
    EXPECT_EQ(box->itemText(1), "/dev/ttyS0");
    EXPECT_EQ(box->currentText(), Pty.SlavePath()) << "COM1's device, although it is no adapter";
    EXPECT_TRUE(Options.lbComDeviceInfo->text().isEmpty());

    Pick(box, 0);
    EXPECT_EQ(CommRes.GetPortDevice(0), adapter);
    EXPECT_EQ(Settings.ReadString("SerialCommunication", "COM1Device", ""), adapter);
    EXPECT_TRUE(Options.lbComDeviceInfo->toolTip().startsWith("FTDI FT232R USB UART A10K5ZQ1"));

    // Another port name shows its own device; a typed path is taken as it stands.
    Pick(Options.cbComPort, 1);
    EXPECT_EQ(box->currentText(), CommRes.GetPortDevice(1));
    box->setFocus();
    box->lineEdit()->selectAll();
    QTest::keyClicks(box, "/dev/ttyACM0");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(CommRes.GetPortDevice(1), "/dev/ttyACM0");
    EXPECT_EQ(Settings.ReadString("SerialCommunication", "COM2Device", ""), "/dev/ttyACM0");

    // Plugged in while the dialog is open: the next scan lists it.
    ports.Present.append({"/dev/ttyACM0", "", "Arduino Uno"});
    QTest::qWait(TDiagOptions::DeviceScanMs + 300);
    ASSERT_TRUE(Options.isVisible());
    EXPECT_EQ(box->count(), 3);
    EXPECT_EQ(box->currentText(), "/dev/ttyACM0");
    EXPECT_EQ(Options.lbComDeviceInfo->text(), "Arduino Uno");

    // A device server entered for a port joins the list at once, after the devices present, and is
    // offered for every port.
    box->setFocus();
    box->lineEdit()->selectAll();
    QTest::keyClicks(box, "rfc2217://10.0.0.5:4002");
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_EQ(box->count(), 4);
    EXPECT_EQ(Options.lbComDeviceInfo->text(), "COM2");
    Pick(Options.cbComPort, 2);
    EXPECT_EQ(box->itemText(3), "rfc2217://10.0.0.5:4002");
    Pick(box, 3);
    EXPECT_EQ(CommRes.GetPortDevice(2), "rfc2217://10.0.0.5:4002");
    EXPECT_EQ(Options.lbComDeviceInfo->text(), "COM2, COM3");
    Options.hide();
}

TEST_F(DiagOptionsTest, RemoteFieldSaysWhetherItNamesAFolderOrAServer)
{
    LangController.SelectLanguage("DefLang");
    const struct {
        const char* Name;
        QString Text;
        QString Kind;
    } rows[] = {
        {"empty", "", ""},
        {"folder", "/srv/kiv", "Mapp med databasfilen"},
        {"server", "postgresql://kiv:hemlig@db.example.se:5432/kiv", "PostgreSQL-server"},
        {"short scheme", "postgres://db/kiv", "PostgreSQL-server"},
        {"bad port", "postgresql://kiv:hemlig@db:port/kiv", "Ogiltig serveradress"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        Options.edDBDir->setText(row.Text);
        const auto* kind = Options.findChild<QLabel*>("lbDBKind");
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->text(), row.Kind);
        EXPECT_FALSE(Options.edDBDir->toolTip().contains("hemlig"));
        EXPECT_FALSE(kind->toolTip().contains("hemlig"));
        EXPECT_LE(kind->geometry().right(), Options.findChild<QFrame*>("Bevel2")->geometry().right());
    }
}

} // namespace
