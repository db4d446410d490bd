// What a failed port operation tells the user, per system error code.
#include "core/uCommRes.h"
#include "core/uPortErrors.h"
#include "platform/SerialPorts.h"
#include "support/FakeSerialDevice.h"
#include <cerrno>
#include <gtest/gtest.h>

namespace {

// A machine with one adapter, a device owned by the group "dialout" and one other program on it.
class FakePortSystem : public TSerialPortSystem {
public:
    // Returns Present as it stands, so a test that clears it reaches the wording for no devices
    // found.
    QList<TSerialPortEntry> Ports() const override { return Present; }
    // The path argument is ignored; every device reports the same owner group.
    QString OwnerGroup(const QString&) const override { return Group; }
    QString UserName() const override { return QStringLiteral("anna"); }
    // Also ignores the path, so every busy error names the holders in Others.
    QStringList Holders(const QString&) const override { return Others; }

    // The expected texts list the second field of an entry when it is non-empty and the first
    // field otherwise.
    QList<TSerialPortEntry> Present{
        {"/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0", "FTDI FT232R A1"}, {"/dev/ttyS0", "", ""}};
    QString Group = QStringLiteral("dialout");
    // Listed after the busy advice; when it is empty, that sentence ends without a list.
    QStringList Others{QStringLiteral("4711 (minicom)")};
};

TEST(PortErrorsTest, EachErrorNamesTheDeviceTheCallTheReasonAndTheRemedy)
{
    // Each row gives a trace label, the errno value, the failing call, and the full expected text.
    // That text is the path, the call, the system reason, then advice that is chosen by both the
    // errno and the call.
    const struct {
        const char* Name;
        int Error;
        const char* Call;
        const char* Expected;
    } rows[] = {
        {"permission", EACCES, "open",
         "/dev/ttyX: open: Permission denied. Lägg till användaren i gruppen dialout, som äger enheten, och logga "
         "in igen: sudo usermod -aG dialout anna"},
        {"busy by lock", EBUSY, "flock",
         "/dev/ttyX: flock: Device or resource busy. Enheten används av ett annat program: 4711 (minicom)."},
        {"busy by exclusive flag", EBUSY, "open",
         "/dev/ttyX: open: Device or resource busy. Enheten används av ett annat program: 4711 (minicom)."},
        {"no such file", ENOENT, "open",
         "/dev/ttyX: open: No such file or directory. Är adaptern ansluten? Serieenheter som finns: "
         "/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0, /dev/ttyS0."},
        {"no such device or address", ENXIO, "open",
         "/dev/ttyX: open: No such device or address. Är adaptern ansluten? Serieenheter som finns: "
         "/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0, /dev/ttyS0."},
        {"no such device", ENODEV, "open",
         "/dev/ttyX: open: No such device. Är adaptern ansluten? Serieenheter som finns: "
         "/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0, /dev/ttyS0."},
        {"not a terminal", ENOTTY, "ioctl(TIOCEXCL)",
         "/dev/ttyX: ioctl(TIOCEXCL): Inappropriate ioctl for device. Sökvägen är ingen serieenhet."},
        {"a directory", EISDIR, "open", "/dev/ttyX: open: Is a directory. Sökvägen är ingen serieenhet."},
        {"hang-up on read", EIO, "read",
         "/dev/ttyX: read: Input/output error. Förbindelsen bröts, adaptern kopplades ur. Anslut den igen och tryck "
         "på Online."},
        {"gone on write", ENODEV, "write",
         "/dev/ttyX: write: No such device. Förbindelsen bröts, adaptern kopplades ur. Anslut den igen och tryck på "
         "Online."},
        {"no remedy known", EINVAL, "tcsetattr", "/dev/ttyX: tcsetattr: Invalid argument."},
    };
    // One fixed fake serves every row, so only the errno and the call vary.
    const FakePortSystem system;
    const TPortErrorTexts texts;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // The empty fourth field makes the reason come from the errno; the network rows show a
        // non-empty one replacing it.
        EXPECT_EQ(ExplainPortError({row.Error, row.Call, "/dev/ttyX", {}}, texts, system).toStdString(), row.Expected);
    }
}

TEST(PortErrorsTest, WhatTheMachineCannotTellFallsBackToPlainAdvice)
{
    FakePortSystem system;
    system.Present.clear();
    system.Others.clear();
    system.Group = QStringLiteral("root"); // joining root is no advice
    const TPortErrorTexts texts;
    // With no ports present, the device list becomes a fixed sentence saying none was found.
    EXPECT_EQ(ExplainPortError({ENOENT, "open", "/dev/ttyUSB3", {}}, texts, system).toStdString(),
              "/dev/ttyUSB3: open: No such file or directory. Är adaptern ansluten? Ingen serieenhet hittades.");
    // With no holders, the busy sentence ends after its general part.
    EXPECT_EQ(ExplainPortError({EBUSY, "flock", "/dev/ttyUSB3", {}}, texts, system).toStdString(),
              "/dev/ttyUSB3: flock: Device or resource busy. Enheten används av ett annat program.");
    // With root as the owner group, the advice still names dialout.
    EXPECT_TRUE(
        ExplainPortError({EACCES, "open", "/dev/ttyUSB3", {}}, texts, system).endsWith("usermod -aG dialout anna"));
}

// A device server is no adapter: the line names the call and the network's reason, and only a
// lost connection has advice.
TEST(PortErrorsTest, ANetworkDeviceNamesItsCallAndGetsOnlyNetworkAdvice)
{
    // Rows carry a whole TPortFailure, so a reason text can replace the system one.
    const struct {
        const char* Name;
        TPortFailure Failure;
        const char* Expected;
    } rows[] = {
        {"refused",
         {ECONNREFUSED, "connect", "tcp://10.0.0.5:4001", {}},
         "tcp://10.0.0.5:4001: connect: Connection refused."},
        {"unknown host",
         {ENXIO, "getaddrinfo", "tcp://encoder.invalid:4001", "Name or service not known"},
         "tcp://encoder.invalid:4001: getaddrinfo: Name or service not known."},
        {"busy",
         {EBUSY, "connect", "rfc2217://10.0.0.5:2217", {}},
         "rfc2217://10.0.0.5:2217: connect: Device or resource busy."},
        {"closed by the server",
         {EIO, "recv", "tcp://10.0.0.5:4001", "connection closed by the device server"},
         "tcp://10.0.0.5:4001: recv: connection closed by the device server. Kontrollera nätverket och enhetsservern "
         "och tryck på Online."},
        {"reset while sending",
         {EIO, "send", "rfc2217://10.0.0.5:2217", {}},
         "rfc2217://10.0.0.5:2217: send: Input/output error. Kontrollera nätverket och enhetsservern och tryck på "
         "Online."},
    };
    // The same fake as the serial rows, yet no row lists ports, holders or groups.
    const FakePortSystem system;
    const TPortErrorTexts texts;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // Only the lost connection on recv or send gets advice; refused, unknown host and busy end
        // at the reason.
        EXPECT_EQ(ExplainPortError(row.Failure, texts, system).toStdString(), row.Expected);
    }
}

// The link's own message stays the first line; the explanation follows, in the language read.
TEST(PortErrorsTest, OpenFailureKeepsItsFirstLineAndAddsTheExplanation)
{
    auto device = std::make_unique<FakeSerialDevice>();
    // EACCES, which is errno 13 on Linux, as the first line of the expected message shows.
    device->OpenError = EACCES;
    // The comm resource takes ownership of the fake device.
    TCommRes comm(std::move(device));
    const FakePortSystem system;
    comm.SetPortSystem(&system);
    TPortErrorTexts texts;
    // The callback gets each key with its built-in text. Returning that text keeps the default, so
    // only the access-denied text is replaced, with %1 as the group and %2 as the user.
    texts.Read([](const QString& key, const QString& text) {
        return key == QLatin1String("sPortAccessDenied") ? QStringLiteral("Join %1 as %2.") : text;
    });
    comm.SetErrorTexts(texts);
    // Device index 1 serves COM2, so the explanation names /dev/ttyUSB0.
    comm.SetPortDevice(1, QStringLiteral("/dev/ttyUSB0"));
    comm.SetComPort(QStringLiteral("COM2"));
    try {
        comm.Open();
        // Reached only if Open returns without throwing.
        FAIL() << "opened";
    } catch (const ECommResError& e) {
        // The generic line with the error code comes first, then a newline and the explanation.
        EXPECT_EQ(e.Message().toStdString(), "Could not open communication port COM2, error code 13.\n"
                                             "/dev/ttyUSB0: open: Permission denied. Join dialout as anna.");
    }
}

} // namespace
