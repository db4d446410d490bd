/*
 * Tests the settings accessors that share one ini file: the serial port name, the device behind
 * each port number, and the application keys. All accessors go through one TIniFile, so a value
 * written by one is read by another. The file's bytes show key order and CRLF line ends.
 */
#include "support/TestFiles.h"
#include "support/FakeDialogs.h"
#include "core/uCommRes.h"
#include "platform/IniFile.h"
#include "settings/uApplIniFile.h"
#include "settings/uCommResIniFile.h"
#include "settings/uDynamicDiagVarIniFile.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SettingsTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString Path = Dir.filePath(QStringLiteral("kiv.ini"));
    TIniFile Ini{Path};
    FakeDialogs Dialogs;
    TApplIniFile Appl{&Ini};
    TCommResIniFile CommIni{&Ini, &Dialogs};

    void Put(const QByteArray& bytes) { WriteAll(Path, bytes); }
    QByteArray Bytes() const { return ReadAll(Path); }
};

} // namespace

TEST_F(SettingsTest, FirstStartReportsMissingPortOnceAndWritesTheDefault)
{
    // A missing ComPort shows one information message naming the default and writes that default.
    // The next read, given another default, returns the stored COM1 without a message.
    EXPECT_EQ(CommIni.ReadComPort("COM1"), "COM1");
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Text, "Serial communication port is not set. Using \"COM1\"");
    EXPECT_EQ(Dialogs.Messages[0].Type, TMsgDlgType::Information);
    EXPECT_EQ(Dialogs.Messages[0].Buttons, TMsgDlgButtons(mbOK));
    EXPECT_EQ(Bytes(), QByteArray("[SerialCommunication]\r\nComPort=COM1\r\n"));

    EXPECT_EQ(CommIni.ReadComPort("COM3"), "COM1");
    EXPECT_EQ(Dialogs.Messages.size(), 1u);
}

TEST_F(SettingsTest, PresentPortIsReturnedAsItIsEvenEmpty)
{
    // A present value is returned as stored, even empty or NoValuex, and no message is shown.
    for (const char* value : {"", "COM7", "NoValuex"}) {
        Ini.WriteString("SerialCommunication", "ComPort", value);
        EXPECT_EQ(CommIni.ReadComPort("COM1"), value);
    }
    EXPECT_TRUE(Dialogs.Messages.empty());
}

TEST_F(SettingsTest, PortDevicesDefaultToTtySAndReachThePort)
{
    Put("[SerialCommunication]\r\ncom2device=/dev/ttyUSB0\r\n");
    // Ports are numbered from 1 and default to /dev/ttyS with the number minus one, so port 4
    // gives /dev/ttyS3; com2device overrides port 2.
    EXPECT_EQ(CommIni.ReadComDevice(1), "/dev/ttyS0");
    EXPECT_EQ(CommIni.ReadComDevice(2), "/dev/ttyUSB0");
    EXPECT_EQ(CommIni.ReadComDevice(4), "/dev/ttyS3");

    TCommRes port;
    // ApplyComDevices copies the devices into TCommRes, whose ports are indexed from 0.
    CommIni.ApplyComDevices(port);
    EXPECT_EQ(port.GetPortDevice(0), "/dev/ttyS0");
    EXPECT_EQ(port.GetPortDevice(1), "/dev/ttyUSB0");
    EXPECT_EQ(port.GetPortDevice(3), "/dev/ttyS3");
}

TEST_F(SettingsTest, ApplicationKeysAndDefaults)
{
    TDynDiagVarIniFile dyn(&Ini); // the second accessor sees the same keys
    EXPECT_EQ(Appl.ReadTimerIntervalIndex(3), 3);
    EXPECT_EQ(Appl.ReadLangIndex(), -1);
    EXPECT_EQ(Appl.ReadTelephoneNumber(), "");
    EXPECT_FALSE(Appl.ReadUseModem());
    EXPECT_EQ(Appl.ReadRemoteDBDir(), "");
    EXPECT_EQ(dyn.ReadDBIniValue(), 0);
    // Reading defaults writes nothing, so the file does not exist yet.
    EXPECT_FALSE(QFile::exists(Path));

    Appl.WriteTimerIntervalIndex(20);
    Appl.WriteLangIndex(1);
    Appl.WriteTelephoneNumber("08-123 45");
    Appl.WriteUseModem(true);
    Appl.WriteRemoteDBDir("/mnt/share/kiv");
    dyn.WriteDBIniValue(1);
    // Keys stay in the order first written, all under Application, including DBIniValue from the
    // second accessor; true is stored as 1.
    EXPECT_EQ(Bytes(), QByteArray("[Application]\r\nTimerIntervalIndex=20\r\nLangIndex=1\r\n"
                                  "TelephoneNumber=08-123 45\r\nUseModem=1\r\nRemoteDBDir=/mnt/share/kiv\r\n"
                                  "DBIniValue=1\r\n"));
    EXPECT_EQ(dyn.ReadTimerIntervalIndex(3), 20);
    EXPECT_EQ(Appl.ReadTelephoneNumber(), "08-123 45");
    EXPECT_TRUE(Appl.ReadUseModem());
}
