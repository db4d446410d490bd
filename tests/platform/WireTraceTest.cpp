#include "support/PtyPair.h"
#include "platform/SerialDevice.h"
#include "platform/WireTrace.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A trace whose lines are kept without their line end, on a clock that moves one millisecond per
// look.
struct RecordedTrace {
    std::vector<std::string> Lines;
    QTime Now{12, 3, 4, 123};
    TWireTrace Trace{[this](const QByteArray& line) {
                         EXPECT_TRUE(line.endsWith('\n'));
                         Lines.push_back(line.chopped(1).toStdString());
                     },
                     [this] {
                         const QTime now = Now;
                         Now = Now.addMSecs(1);
                         return now;
                     }};
};

} // namespace

// One exchange as the link makes it: the request in one write, the answer in three reads. Each
// direction is one line; a time-out and a failed open are lines of their own, naming the call.
TEST(WireTrace, ShowsEachDirectionOnALineAndWhatWentWrongBetween)
{
    PtyPair pty;
    RecordedTrace recorded;
    const QString path = pty.SlavePath();
    {
        TTracedSerialDevice device(std::make_unique<TPosixSerialDevice>(), recorded.Trace);
        ASSERT_EQ(device.Open(path), 0);
        ASSERT_EQ(device.SetTimeouts(2000, 2000), 0);
        const uint8_t request[] = {0x00, 0x80, 0x00, 0x61};
        ASSERT_EQ(device.Write(request, 4).Moved, 4u);
        pty.Send({0x80, 0x23, 0x84});
        uint8_t answer[3] = {};
        for (uint8_t& byte : answer)
            ASSERT_EQ(device.Read(&byte, 1).Moved, 1u);
        // A modem's words read as text beside their bytes.
        const uint8_t dial[] = {'A', 'T', '\r'};
        ASSERT_EQ(device.Write(dial, 3).Moved, 3u);
        ASSERT_EQ(device.SetTimeouts(30, 30), 0);
        pty.Send({0x90});
        uint8_t two[2] = {};
        EXPECT_EQ(device.Read(two, 2).Moved, 1u);

        TTracedSerialDevice second(std::make_unique<TPosixSerialDevice>(), recorded.Trace);
        EXPECT_EQ(second.Open(path), EBUSY);
        EXPECT_EQ(second.FailedCall().toStdString(), "flock");
        EXPECT_EQ(device.Close(), 0);
    }
    const std::string open = "open " + path.toStdString();
    EXPECT_EQ(recorded.Lines, (std::vector<std::string>{
                                  "12:03:04.123 -- " + open,
                                  "12:03:04.124 TX 00 80 00 61  |...a|",
                                  "12:03:04.125 RX 80 23 84  |.#.|",
                                  "12:03:04.126 TX 41 54 0D  |AT.|",
                                  "12:03:04.127 RX 90  |.|",
                                  "12:03:04.128 -- read time-out: 1 of 2 bytes",
                                  "12:03:04.129 -- " + open + " failed: flock: Device or resource busy (error code 16)",
                                  "12:03:04.130 -- close",
                              }));
}

TEST(WireTrace, WithoutATraceTheDeviceIsUsedAsItIs)
{
    auto device = std::make_unique<TPosixSerialDevice>();
    TSerialDevice* plain = device.get();
    EXPECT_EQ(Traced(std::move(device), nullptr).get(), plain);

    RecordedTrace recorded;
    EXPECT_NE(dynamic_cast<TTracedSerialDevice*>(Traced(std::make_unique<TPosixSerialDevice>(), &recorded.Trace).get()),
              nullptr);
}

// The variable's value: nothing, a file that gathers runs one after another, or a file that
// cannot be written, which only warns.
TEST(WireTrace, TargetsAFileThatKeepsEveryRunOrWarns)
{
    QString warning = QStringLiteral("stale");
    EXPECT_EQ(TWireTrace::ToTarget(QString(), warning), nullptr);
    EXPECT_TRUE(warning.isEmpty());

    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("no-such-folder/trace.txt"));
    EXPECT_EQ(TWireTrace::ToTarget(missing, warning), nullptr);
    EXPECT_EQ(warning.toStdString(),
              "KIV_TRACE: cannot write " + missing.toStdString() + ": No such file or directory; no trace is written");

    const QString path = folder.filePath(QStringLiteral("trace.txt"));
    for (uint8_t value : {0x01, 0xFF}) {
        auto trace = TWireTrace::ToTarget(path, warning);
        ASSERT_NE(trace, nullptr);
        EXPECT_TRUE(warning.isEmpty());
        // The gathering line is written when the trace ends.
        trace->Bytes(TWireTrace::TDirection::Rx, &value, 1);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3) << "two lines and the final line end";
    EXPECT_TRUE(lines[0].endsWith(" RX 01  |.|")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(" RX FF  |.|")) << lines[1].toStdString();
}
