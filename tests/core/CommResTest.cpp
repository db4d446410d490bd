/*
 * Tests of TCommRes, the serial port wrapper. They cover its COM1..COM4 name rules, the codes it
 * sends to an attached recorder, the errno it carries into messages and error codes,
 * all-or-nothing transfers and the termios bits its line setters change. One fixture opens a real
 * pty slave, so timing, busy devices and missing paths are real. The other injects a
 * FakeSerialDevice whose fields force each operating-system failure and expose the line state.
 * Notifications are drained with Take, so each check sees only the codes of the calls since the
 * last drain.
 */
#include "support/CodeRecorder.h"
#include "support/FakeSerialDevice.h"
#include "support/MessageOf.h"
#include "support/PtyPair.h"
#include "core/uCommRes.h"
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <functional>
#include <numeric>
#include <utility>

namespace {
// The link's own message; the explanation follows on the next line.
QString FirstLine(const QString& message)
{
    // Only the first line is compared, because the explanation after the line break comes from the
    // operating system.
    return message.section(QLatin1Char('\n'), 0, 0);
}

// The port on the slave of a fresh pty, selected as COM1 and watched by a recorder.
struct CommResOnPty : ::testing::Test {
    PtyPair Pty;
    CodeRecorder Seen; // outlives Res, whose destruction closes the port and notifies
    TCommRes Res;
    CommResOnPty()
    {
        Res.SetPortDevice(0, Pty.SlavePath());
        Res.SetComPort(QStringLiteral("COM1"));
        // Attached after selecting, so the codes of that selection are not recorded.
        Res.Attach(&Seen);
    }
};

// A port on a fake device, already open.
struct CommResOnFake : ::testing::Test {
    CodeRecorder Seen;
    // Declared before Res, so it is created first and can be handed to Res, which then owns it.
    FakeSerialDevice* Device = new FakeSerialDevice;
    TCommRes Res{std::unique_ptr<TSerialDevice>(Device)};
    CommResOnFake()
    {
        Res.SetComPort(QStringLiteral("COM2"));
        Res.Open();
        // Attached after Open, so the fixture's own open is not recorded.
        Res.Attach(&Seen);
    }
};
} // namespace

TEST(CommRes, SelectingPortsFollowsTheNameRules)
{
    TCommRes res;
    CodeRecorder seen;
    res.Attach(&seen);
    EXPECT_EQ(res.GetName(), "CommRes");
    EXPECT_EQ(res.GetComPort(), "");
    // An unconfigured port index n defaults to /dev/ttySn.
    EXPECT_EQ(res.GetPortDevice(3), "/dev/ttyS3");

    res.SetComPort(QStringLiteral("COM3"));
    // A new selection sends two codes, while selecting the same port again sends only the second.
    EXPECT_EQ(seen.Take(), (std::vector<int32_t>{5, 101}));
    EXPECT_EQ(res.GetName(), "COM3");
    // The index is zero-based: COM3 gives 2.
    EXPECT_EQ(res.GetPortIndex(), 2);

    res.SetComPort(QStringLiteral("COM3"));
    EXPECT_EQ(seen.Take(), (std::vector<int32_t>{101}));

    // Only "COM1" to "COM4" in exactly that spelling are accepted. A rejected name notifies
    // nothing and keeps the current selection.
    for (const char* bad : {"com1", "COM5", "COM0", "", " COM1"}) {
        EXPECT_EQ(MessageOf<ECommResError>([&] { res.SetComPort(QString::fromLatin1(bad)); }),
                  "Unknown communication port.")
            << bad;
    }
    EXPECT_TRUE(seen.Take().empty());
    EXPECT_EQ(res.GetComPort(), "COM3");

    res.SetComPort(QStringLiteral("COM4"));
    EXPECT_EQ(seen.Take(), (std::vector<int32_t>{5, 101}));
    EXPECT_EQ(res.GetPortIndex(), 3);

    TCommRes unselected;
    // With no port selected, both the index lookup and setting a device raise the unknown-port
    // error.
    EXPECT_EQ(MessageOf<ECommResError>([&] { unselected.GetPortIndex(); }), "Unknown communication port.");
    EXPECT_EQ(MessageOf<ECommResError>([&] { unselected.SetPortDevice(4, "/dev/null"); }),
              "Unknown communication port.");
}

TEST_F(CommResOnPty, OpenAndCloseNotifyOnceEach)
{
    Res.Open();
    EXPECT_TRUE(Res.IsOpen());
    // A second Open and a second Close change nothing and send nothing, so each transition
    // notifies exactly once.
    Res.Open();
    EXPECT_EQ(Seen.Take(), (std::vector<int32_t>{102}));
    Res.Close();
    EXPECT_FALSE(Res.IsOpen());
    Res.Close();
    EXPECT_EQ(Seen.Take(), (std::vector<int32_t>{102}));
    EXPECT_EQ(Res.GetErrorCode(), 0);

    // Selecting another port while open leaves the open device where it is.
    Res.Open();
    Res.SetComPort(QStringLiteral("COM2"));
    EXPECT_TRUE(Res.IsOpen());
    // The byte arrives on the device opened as COM1 even though COM2 is now selected.
    Pty.Send({0x5A});
    uint8_t byte = 0;
    EXPECT_TRUE(Res.Read(&byte, 1));
    EXPECT_EQ(byte, 0x5A);
}

TEST_F(CommResOnPty, FailedOpensCarryTheErrnoAndTheErrorCodeStaysSet)
{
    TCommRes unselected;
    // An unselected port tries to open an empty device path: errno ENOENT (2), with an empty name
    // in the message.
    EXPECT_EQ(FirstLine(MessageOf<ECommResError>([&] { unselected.Open(); })),
              "Could not open communication port , error code 2.");

    Res.SetPortDevice(1, QStringLiteral("/nonexistent/ttyKIV"));
    Res.SetComPort(QStringLiteral("COM2"));
    Seen.Take();
    EXPECT_EQ(FirstLine(MessageOf<ECommResError>([&] { Res.Open(); })),
              "Could not open communication port COM2, error code 2.");
    EXPECT_FALSE(Res.IsOpen());
    EXPECT_EQ(Res.GetErrorCode(), ENOENT);
    EXPECT_EQ(FirstLine(MessageOf<ECommResError>([&] { Res.Open(); })),
              "Could not open communication port COM2, error code 2.");
    // Only the first failure sent code 1; a repeat with the same errno sends nothing.
    EXPECT_EQ(Seen.Take(), (std::vector<int32_t>{1})); // the same code again notifies nothing

    // Another holder of the device makes it busy.
    TCommRes holder;
    holder.SetPortDevice(0, Pty.SlavePath());
    holder.SetComPort(QStringLiteral("COM1"));
    holder.Open();
    Res.SetComPort(QStringLiteral("COM1"));
    EXPECT_EQ(FirstLine(MessageOf<ECommResError>([&] { Res.Open(); })),
              "Could not open communication port COM1, error code 16.");
    holder.Close();

    Seen.Take();
    Res.Open();
    EXPECT_TRUE(Res.IsOpen());
    // A successful open does not clear the error code left by the last failure.
    EXPECT_EQ(Res.GetErrorCode(), EBUSY);
    EXPECT_EQ(Seen.Take(), (std::vector<int32_t>{102}));
}

// The one slow test of this file: a read short of its count waits out the whole time-out.
TEST_F(CommResOnPty, TransfersAreAllOrNothing)
{
    Res.Open();
    std::vector<uint8_t> bytes(256);
    // Byte values 0 to 255, one of each.
    std::iota(bytes.begin(), bytes.end(), 0);
    EXPECT_TRUE(Res.Write(bytes.data(), 256));
    EXPECT_EQ(Pty.Receive(256), bytes);
    Pty.Send(bytes);
    std::vector<uint8_t> received(256);
    EXPECT_TRUE(Res.Read(received.data(), 256));
    EXPECT_EQ(received, bytes);
    EXPECT_EQ(Res.GetLastResult(), 0);

    Pty.Send({0x11, 0x22});
    uint8_t three[3] = {};
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(Res.Read(three, 3));
    // The read waits out the whole time-out, about two seconds with a small margin, before failing
    // with -1.
    EXPECT_GE(clock.elapsed(), 1990);
    EXPECT_EQ(Res.GetLastResult(), -1);
    // The bytes that did arrive are still left in the buffer.
    EXPECT_EQ(three[0], 0x11);
    EXPECT_EQ(three[1], 0x22);

    // A purge that succeeds resets the last result to 0.
    EXPECT_TRUE(Res.Purge());
    EXPECT_EQ(Res.GetLastResult(), 0);
}

// A pty keeps 8 data bits and refuses parity, so those two are checked on the fake below.
TEST_F(CommResOnPty, LineSettersReachTheDevice)
{
    Res.Open();
    Res.SetBaudRate(9600);
    Res.SetStopBits(sbTwo);
    termios line = Res.GetLineState();
    EXPECT_EQ(cfgetospeed(&line), speed_t(B9600));
    EXPECT_EQ(cfgetispeed(&line), speed_t(B9600));
    EXPECT_NE(line.c_cflag & CSTOPB, 0u);
    // CLOCAL stays set after the setters run.
    EXPECT_NE(line.c_cflag & CLOCAL, 0u);

    Res.SetBaudRate(19200);
    Res.SetStopBits(sbOne);
    line = Res.GetLineState();
    EXPECT_EQ(cfgetospeed(&line), speed_t(B19200));
    EXPECT_EQ(line.c_cflag & CSTOPB, 0u);

    const tcflag_t before = Res.GetLineState().c_cflag;
    // Out-of-range enum values are rejected by name. A baud rate of 12345 or 9 data bits fails
    // with EINVAL (22), and the line's flags stay as they were.
    EXPECT_EQ(MessageOf<ECommResError>([&] { Res.SetParity(static_cast<TCommParity>(4)); }), "Unknown parity.");
    EXPECT_EQ(MessageOf<ECommResError>([&] { Res.SetStopBits(static_cast<TCommStopBits>(3)); }), "Unknown stop bits.");
    EXPECT_EQ(MessageOf<ECommResError>([&] { Res.SetBaudRate(12345); }),
              "Could not set communication state, error code 22.");
    EXPECT_EQ(MessageOf<ECommResError>([&] { Res.SetDataBits(9); }),
              "Could not set communication state, error code 22.");
    EXPECT_EQ(Res.GetLineState().c_cflag, before);
    EXPECT_EQ(Res.GetErrorCode(), EINVAL);
}

TEST_F(CommResOnFake, EachSetterChangesOnlyItsField)
{
    // Bits that no setter owns; every case checks that they survive.
    const tcflag_t others = CREAD | CLOCAL | HUPCL | CRTSCTS;
    const struct {
        const char* Name;
        std::function<void(TCommRes&)> Set;
        tcflag_t From;
        tcflag_t To;
    } cases[] = {
        {"even parity", [](TCommRes& r) { r.SetParity(cpEven); }, CS8 | PARENB | PARODD | CMSPAR, CS8 | PARENB},
        {"mark parity", [](TCommRes& r) { r.SetParity(cpMark); }, CS8, CS8 | PARENB | PARODD | CMSPAR},
        {"no parity", [](TCommRes& r) { r.SetParity(cpNone); }, CS8 | PARENB | PARODD | CMSPAR, CS8},
        {"odd parity", [](TCommRes& r) { r.SetParity(cpOdd); }, CS8 | PARENB | CMSPAR, CS8 | PARENB | PARODD},
        {"7 data bits", [](TCommRes& r) { r.SetDataBits(7); }, CS8 | PARENB | CSTOPB, CS7 | PARENB | CSTOPB},
        {"5 data bits", [](TCommRes& r) { r.SetDataBits(5); }, CS6, CS5},
        {"one stop bit", [](TCommRes& r) { r.SetStopBits(sbOne); }, CS8 | CSTOPB | PARENB, CS8 | PARENB},
        {"one and a half stop bits", [](TCommRes& r) { r.SetStopBits(sbOneAndHalf); }, CS5, CS5 | CSTOPB},
        {"two stop bits", [](TCommRes& r) { r.SetStopBits(sbTwo); }, CS7 | PARENB, CS7 | PARENB | CSTOPB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Device->Line = termios{};
        cfsetspeed(&Device->Line, B4800);
        Device->Line.c_cflag |= others | c.From;
        Device->Line.c_iflag = IXON;
        c.Set(Res);
        // CBAUD is masked out because the speed is checked on its own on the next line; the input
        // flags must also stay untouched.
        EXPECT_EQ(Device->Line.c_cflag & ~CBAUD, others | c.To);
        EXPECT_EQ(cfgetospeed(&Device->Line), speed_t(B4800));
        EXPECT_EQ(Device->Line.c_iflag, tcflag_t(IXON));
    }
}

TEST_F(CommResOnFake, OperatingSystemErrorsReachTheCaller)
{
    Device->ReadError = EIO;
    uint8_t buffer[2] = {};
    EXPECT_FALSE(Res.Read(buffer, 2));
    EXPECT_EQ(Res.GetLastResult(), EIO);

    // One byte written out of two is a short transfer, result -1; a write error gives its errno
    // instead.
    Device->WriteLimit = 1;
    EXPECT_FALSE(Res.Write(buffer, 2));
    EXPECT_EQ(Res.GetLastResult(), -1);
    Device->WriteError = EPIPE;
    EXPECT_FALSE(Res.Write(buffer, 2));
    EXPECT_EQ(Res.GetLastResult(), EPIPE);

    Device->PurgeError = EIO;
    EXPECT_FALSE(Res.Purge());
    EXPECT_EQ(Res.GetLastResult(), EIO);

    Device->BytesWaiting = 7;
    // ClearErrors returns the number of bytes waiting.
    EXPECT_EQ(Res.ClearErrors(), 7u);
    Device->ClearError = EBADF;
    // EBADF is 9 and the error code keeps it.
    EXPECT_EQ(MessageOf<ECommResError>([&] { Res.ClearErrors(); }), "Could not clear comm error, error code 9.");
    EXPECT_EQ(Res.GetErrorCode(), EBADF);

    Device->GetLineError = EINTR;
    EXPECT_EQ(MessageOf<ECommResError>([&] { Res.SetDataBits(8); }),
              "Could not get communication state, error code 4.");
    // A failure to read the line state is reported as the last result.
    EXPECT_EQ(Res.GetLastResult(), EINTR);
    Device->GetLineError = 0;
    Device->SetLineError = EPERM;
    EXPECT_EQ(MessageOf<ECommResError>([&] { Res.SetBaudRate(9600); }),
              "Could not set communication state, error code 1.");
    EXPECT_EQ(Res.GetErrorCode(), EPERM);
    // The raised errors before this point left exactly two notifications, both code 1.
    EXPECT_EQ(Seen.Take(), (std::vector<int32_t>{1, 1}));

    Device->CloseError = EIO;
    EXPECT_EQ(MessageOf<ECommResError>([&] { Res.Close(); }), "Could not close handle, error code 5.");
    // A failed close leaves the port open, so a later close can still succeed.
    EXPECT_TRUE(Res.IsOpen());
    Device->CloseError = 0;
    Res.Close();
    EXPECT_FALSE(Res.IsOpen());
}

TEST(CommRes, FailedTimeoutsInsideOpenCloseTheDeviceAgain)
{
    auto* device = new FakeSerialDevice;
    TCommRes res{std::unique_ptr<TSerialDevice>(device)};
    CodeRecorder seen;
    res.Attach(&seen);
    res.SetComPort(QStringLiteral("COM1"));
    seen.Take();
    device->TimeoutError = EIO;
    // The device was opened, but setting the time-outs failed with EIO (5).
    EXPECT_EQ(MessageOf<ECommResError>([&] { res.Open(); }), "Could not set communication time-out, error code 5.");
    EXPECT_EQ(res.GetLastResult(), EIO);
    EXPECT_FALSE(res.IsOpen());
    EXPECT_FALSE(device->IsOpen());
    // The fake recorded two calls, and it ends up closed and Res not open, with no code notified.
    EXPECT_EQ(device->Calls, (std::vector<char>{'O', 'C'}));
    EXPECT_TRUE(seen.Take().empty());
}

// A port that cannot be closed must not take the program down from a destructor.
TEST(CommRes, DestructionSurvivesAFailingClose)
{
    auto* device = new FakeSerialDevice;
    auto res = std::make_unique<TCommRes>(std::unique_ptr<TSerialDevice>(device));
    res->SetComPort(QStringLiteral("COM1"));
    res->Open();
    device->CloseError = EIO;
    // The destructor closes the port; a close that fails with EIO must not escape as an exception.
    EXPECT_NO_THROW(res.reset());
}
