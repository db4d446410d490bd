// kiv-read run as a program against the simulated encoder.

#include "EncoderSim.h"
#include "support/RunProgram.h"
#include "platform/SerialDevice.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>

namespace {

const std::string ImageDir = std::string(KIV_SOURCE_DIR) + "/tools/encoder-sim/images/";

// wrapper runs kiv-read through another program (setpriv); environment adds variables.
TRun RunKivRead(const QStringList& args, const QStringList& wrapper = {}, const QStringList& environment = {})
{
    return RunProgram(QStringLiteral("kiv-read"), args, wrapper, environment);
}

QJsonObject JsonOf(const TRun& run)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(run.Out.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << run.Out.toStdString();
    return doc.object();
}

// Texts as std::string, so that a failing comparison prints them readably.
std::string Text(const QJsonObject& json, const char* key)
{
    return json.value(QLatin1String(key)).toString().toStdString();
}

std::string At(const QJsonObject& json, const char* group, const char* key)
{
    return Text(json.value(QLatin1String(group)).toObject(), key);
}

std::vector<std::string> DescriptionOf(const QJsonObject& fault)
{
    std::vector<std::string> lines;
    for (const QJsonValue& line : fault.value(QLatin1String("description")).toArray())
        lines.push_back(line.toString().toStdString());
    return lines;
}

QJsonArray FaultsOf(const QJsonObject& json)
{
    return json.value(QLatin1String("diagnostics")).toObject().value(QLatin1String("faults")).toArray();
}

bool ConsistentOf(const QJsonObject& json)
{
    return json.value(QLatin1String("diagnostics")).toObject().value(QLatin1String("consistent")).toBool(false);
}

class KivReadTest : public ::testing::Test {
protected:
    void SetUp() override { Device = QString::fromStdString(Sim.Start()); }

    TEncoderSim Sim;
    QString Device;
};

TEST_F(KivReadTest, HealthyEncoderAsTheMainWindowShowsIt)
{
    Sim.LoadImage(ImageDir + "healthy.txt");
    const TRun run = RunKivRead({"--device", Device, "--json"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
    const QJsonObject json = JsonOf(run);

    EXPECT_EQ(Text(json, "device"), Device.toStdString());
    EXPECT_EQ(Text(json, "checksum"), "chained");
    EXPECT_EQ(At(json, "identity", "partNumber"), "405123-07");
    EXPECT_EQ(At(json, "identity", "serialNumber"), "1234567");
    EXPECT_EQ(At(json, "identity", "softwareVersion"), "2.1");
    EXPECT_EQ(At(json, "identity", "hardwareVersion"), "1.2");
    EXPECT_EQ(At(json, "identity", "unitsPerRevolution"), "2048 ppr");
    EXPECT_EQ(At(json, "live", "operatingTime"), "12345 h");
    EXPECT_EQ(At(json, "live", "frequency"), "10000 Hz");
    EXPECT_EQ(At(json, "live", "temperature"), "36 °C");
    EXPECT_EQ(At(json, "diagnostics", "numberOfFaults"), "14");
    EXPECT_EQ(At(json, "diagnostics", "maxTemp"), "74 °C");
    EXPECT_EQ(At(json, "diagnostics", "minTemp"), "-15 °C");
    EXPECT_EQ(At(json, "diagnostics", "operatingTime"), "12345");
    EXPECT_TRUE(ConsistentOf(json));

    const QJsonArray faults = FaultsOf(json);
    ASSERT_EQ(faults.size(), 13);
    const QJsonObject newest = faults[0].toObject();
    EXPECT_EQ(Text(newest, "index"), "14");
    EXPECT_EQ(Text(newest, "operatingTime"), "12011");
    EXPECT_EQ(Text(newest, "status"), "80");
    EXPECT_EQ(Text(newest, "frequency"), "9500");
    EXPECT_EQ(Text(newest, "temperature"), "39");
    EXPECT_EQ(DescriptionOf(newest),
              std::vector<std::string>{"Extern nollpulssignal är ej lika med intern nollpulsignal."});
    // Fault 10 has status 31: the interruption replaces both division texts, then bit 0 follows.
    const QJsonObject fault10 = faults[4].toObject();
    EXPECT_EQ(Text(fault10, "index"), "10");
    EXPECT_EQ(DescriptionOf(fault10), (std::vector<std::string>{"Avbrott i ledenhet.", "Används ej."}));
    EXPECT_EQ(Text(faults[12].toObject(), "index"), "2");
    EXPECT_EQ(Text(faults[12].toObject(), "temperature"), "41");
}

// Erased memory reads as nothing stored; with software 2.1 the lowest temperature is taken as
// it stands, so the erased byte shows as -1. A live value of 0 is still shown, not "-".
TEST_F(KivReadTest, ErasedEncoderHasNoFaultsAndAConsistentBlock)
{
    Sim.LoadImage(ImageDir + "erased.txt");
    const TRun run = RunKivRead({"--device", Device, "--json"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
    const QJsonObject json = JsonOf(run);

    EXPECT_EQ(At(json, "identity", "partNumber"), "-1");
    EXPECT_EQ(At(json, "identity", "softwareVersion"), "2.1");
    EXPECT_EQ(At(json, "diagnostics", "numberOfFaults"), "0");
    EXPECT_EQ(At(json, "diagnostics", "operatingTime"), "0");
    EXPECT_EQ(At(json, "diagnostics", "maxTemp"), "0 °C");
    EXPECT_EQ(At(json, "diagnostics", "minTemp"), "-1 °C");
    EXPECT_EQ(At(json, "live", "frequency"), "0 Hz");
    EXPECT_EQ(At(json, "live", "operatingTime"), "0 h");
    EXPECT_TRUE(FaultsOf(json).isEmpty());
    EXPECT_TRUE(ConsistentOf(json));
}

// The consistency message goes to standard error instead of a box, once, although the block was
// read twice; the reading is still printed and the exit status tells it apart.
TEST_F(KivReadTest, InconsistentBlockIsReportedAndStillPrinted)
{
    Sim.LoadImage(ImageDir + "plain.txt");
    Sim.SetEeprom(2, 3); // no fault count puts the newest record at offset 3
    const TRun run = RunKivRead({"--device", Device, "--json"});
    ASSERT_EQ(run.ExitCode, 3) << run.Err.toStdString();
    EXPECT_EQ(run.Err.count("EEPromdata är inte giltig."), 1) << run.Err.toStdString();
    const QJsonObject json = JsonOf(run);
    EXPECT_EQ(Text(json, "checksum"), "plain");
    EXPECT_FALSE(ConsistentOf(json));
    EXPECT_EQ(FaultsOf(json).size(), 13);
}

// With KIV_TRACE every request and every answer is on the trace, byte for byte as the encoder saw
// and sent them, between the open and the close; "-" puts it on standard error beside an intact
// reading, and a trace that cannot be written only warns.
TEST_F(KivReadTest, TraceShowsEveryFrameOfTheReading)
{
    Sim.LoadImage(ImageDir + "healthy.txt");
    QTemporaryDir folder;
    const QString path = folder.filePath("trace.txt");
    const TRun run = RunKivRead({"--device", Device, "--json"}, {}, {"KIV_TRACE=" + path});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);

    const QRegularExpression shape("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} (TX|RX|--) (.*)$");
    auto bytesOf = [](const QString& text) {
        std::vector<uint8_t> bytes;
        for (const QString& hex : text.section("  |", 0, 0).split(' '))
            bytes.push_back(uint8_t(hex.toUInt(nullptr, 16)));
        return bytes;
    };
    std::vector<std::vector<uint8_t>> sent, answers;
    QStringList notes;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = shape.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        if (match.captured(1) == "TX")
            sent.push_back(bytesOf(match.captured(2)));
        else if (match.captured(1) == "RX")
            answers.push_back(bytesOf(match.captured(2)));
        else
            notes << match.captured(2);
    }
    EXPECT_EQ(notes, (QStringList{"open " + Device, "close"}));
    EXPECT_EQ(sent, Sim.RequestLog());
    // Each request has its answer on the next line: the echo, a read's data byte, and the checksum
    // chained to the request's.
    ASSERT_EQ(answers.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<uint8_t>& request = sent[i];
        const std::vector<uint8_t>& answer = answers[i];
        ASSERT_EQ(answer.size(), request.size() == 4 ? 3u : 2u);
        EXPECT_EQ(answer[0], request[1]);
        const uint8_t requestSum =
            uint8_t(request[0] + request[1] + request[2] + request[3] + (request.size() == 6 ? request[4] : 0));
        EXPECT_EQ(uint8_t(requestSum + answer[0] + (answer.size() == 3 ? answer[1] : 0)), answer.back());
    }

    const TRun toStderr = RunKivRead({"--device", Device, "--json"}, {}, {"KIV_TRACE=-"});
    ASSERT_EQ(toStderr.ExitCode, 0) << toStderr.Err.toStdString();
    EXPECT_EQ(Text(JsonOf(toStderr), "device"), Device.toStdString());
    EXPECT_EQ(toStderr.Err.count(QRegularExpression("\\d{3} TX 00 8[01] ")), int(sent.size()))
        << toStderr.Err.toStdString();

    const QString unwritable = folder.filePath("no-such-folder/trace.txt");
    const TRun warned = RunKivRead({"--device", Device, "--json"}, {}, {"KIV_TRACE=" + unwritable});
    EXPECT_EQ(warned.ExitCode, 0);
    EXPECT_EQ(warned.Err,
              "kiv-read: KIV_TRACE: cannot write " + unwritable + ": No such file or directory; no trace is written\n");
    EXPECT_EQ(Text(JsonOf(warned), "device"), Device.toStdString());
}

// --port takes the device from the folder's settings and the texts from its chosen language,
// and leaves the folder exactly as it was, although the language file lacks most texts.
TEST_F(KivReadTest, PortAndLanguageComeFromTheFolderWhichStaysUntouched)
{
    Sim.LoadImage(ImageDir + "healthy.txt");
    QTemporaryDir folder;
    const QMap<QString, QByteArray> files{
        {"kiv.ini", "[SerialCommunication]\r\nCOM2Device=" + Device.toUtf8() + "\r\n[Application]\r\nLangIndex=1\r\n"},
        {"lang.lst", "Deutsch\r\nEnglish\r\n"},
        {"English.txt", "[KIV]\r\nSection_0=No.\r\n[TStoredFault]\r\nsFaultStatus_80=Zero pulse differs.\r\n"},
    };
    for (auto it = files.begin(); it != files.end(); ++it) {
        QFile file(folder.filePath(it.key()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(it.value());
    }

    const TRun run = RunKivRead({"--port", "COM2", "--folder", folder.path()});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.contains(Device)) << run.Out.toStdString();
    EXPECT_TRUE(run.Out.contains("405123-07")) << run.Out.toStdString();
    EXPECT_TRUE(run.Out.contains(QRegularExpression("\nNo\\. +Drifttid"))) << run.Out.toStdString();
    EXPECT_TRUE(run.Out.contains("\n    Zero pulse differs.\n")) << run.Out.toStdString();

    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).join(' ').toStdString(), "English.txt kiv.ini lang.lst");
    for (auto it = files.begin(); it != files.end(); ++it) {
        QFile file(folder.filePath(it.key()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), it.value()) << it.key().toStdString();
    }
}

TEST(KivReadArguments, WrongArgumentsGiveUsageAndExitCode2)
{
    const QStringList cases[] = {
        {},
        {"--json"},
        {"--port", "COM5"},
        {"--port"},
        {"--port", "COM1", "--device", "/dev/null"},
        {"--device", "/dev/null", "--folder", "/tmp"},
        {"--port", "COM1", "--folder", "/no/such/folder"},
        {"--device", "/dev/null", "--verbose"},
        {"--device", "/dev/null", "--timeout", "0"},
        {"--device", "/dev/null", "--timeout"},
        {"--list", "--json"},
        {"--list", "--folder", "/no/such/folder"},
        {"--device", "/dev/null", "--watch", "1", "--csv", "--timeout", "5"},
        {"--device", "/dev/null", "--watch", "1"},
        {"--device", "/dev/null", "--watch", "1", "--csv", "--json"},
        {"--device", "/dev/null", "--watch", "0", "--csv"},
        {"--device", "/dev/null", "--watch", "soon", "--csv"},
        {"--device", "/dev/null", "--csv"},
        {"--device", "/dev/null", "--count", "3"},
        {"--device", "/dev/null", "--watch", "1", "--count", "0", "--csv"},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const TRun run = RunKivRead(args);
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_TRUE(run.Err.contains("usage: kiv-read")) << run.Err.toStdString();
        EXPECT_TRUE(run.Out.isEmpty());
    }
}

// The CSV lines of a watch: the header, then time, operating time, frequency, temperature and
// fault count of each reading.
void ExpectWatchLines(const QStringList& lines, qsizetype readings, qint64 intervalMs)
{
    ASSERT_EQ(lines.size(), readings + 1) << lines.join('|').toStdString();
    EXPECT_EQ(lines[0], "time,operating_time_h,frequency_hz,temperature_c,fault_count");
    QDateTime previous;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].toStdString());
        const QStringList fields = lines[i].split(',');
        ASSERT_EQ(fields.size(), 5);
        const QDateTime time = QDateTime::fromString(fields[0], Qt::ISODateWithMs);
        EXPECT_TRUE(time.isValid());
        if (previous.isValid()) {
            EXPECT_GE(previous.msecsTo(time), intervalMs * 3 / 4) << "readings keep to the interval";
        }
        previous = time;
        EXPECT_EQ(fields.mid(1), (QStringList{"12345", "10000", "36", "14"}));
    }
}

TEST_F(KivReadTest, WatchPrintsAHeaderAndOneCsvLinePerReading)
{
    Sim.LoadImage(ImageDir + "healthy.txt");
    const TRun run = RunKivRead({"--device", Device, "--watch", "0.2", "--count", "3", "--csv"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    ExpectWatchLines(run.Out.split('\n', Qt::SkipEmptyParts), 3, 200);
    EXPECT_TRUE(run.Out.endsWith('\n'));
    EXPECT_TRUE(run.Err.contains("serial number 1234567, part number 405123-07")) << run.Err.toStdString();
}

TEST_F(KivReadTest, WatchEndsCleanlyOnCtrlC)
{
    Sim.LoadImage(ImageDir + "healthy.txt");
    QProcess program;
    program.start(QStringLiteral(KIV_PROGRAM_DIR "/kiv-read"), {"--device", Device, "--watch", "0.1", "--csv"});
    ASSERT_TRUE(program.waitForStarted());
    QByteArray out;
    while (out.count('\n') < 3 && program.waitForReadyRead(10000))
        out += program.readAllStandardOutput();
    ASSERT_GE(out.count('\n'), 3) << "the header and two readings";
    ::kill(static_cast<pid_t>(program.processId()), SIGINT);
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    out += program.readAllStandardOutput();
    EXPECT_TRUE(out.endsWith('\n')) << "no line cut off";
    const QStringList lines = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
    ExpectWatchLines(lines, lines.size() - 1, 100);
}

TEST(KivReadArguments, MissingDeviceExitsWith1AndTheLinkMessage)
{
    const TRun run = RunKivRead({"--device", "/no/such/tty", "--json"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Out.isEmpty());
    // The device path given, not the internal port name, and what the system said on the next line.
    EXPECT_TRUE(run.Err.startsWith("kiv-read: /no/such/tty: Could not open communication port /no/such/tty, error code "
                                   "2.\n/no/such/tty: open: No such file or directory. Är adaptern ansluten?"))
        << run.Err.toStdString();
}

// Every way a line goes wrong ends a reading with the link's own message (a hang-up or noise is no
// time-out); only the silent encoder waits for the 2 s time-out, once.
TEST_F(KivReadTest, LineFaultsEndTheReadingWithTheLinksMessage)
{
    Sim.LoadImage(ImageDir + "healthy.txt");
    TSimInjection hangUp, silent, noise, wrongChecksum, slow;
    hangUp.HangUpAfter = 60; // the identity takes 21 requests: this is mid-block
    silent.SilentAfter = 60;
    noise.GarbageAfter = 60;
    wrongChecksum.WrongChecksumAt = 60;
    slow.SlowMs = 30;
    const struct {
        const char* Name;
        TSimInjection Injection;
        QStringList Extra;
        QStringList Expected;
        int MaxMs; // 0: the message tells a time-out apart already
    } rows[] = {
        {"hang-up mid-block",
         hangUp,
         {},
         {"communication resource error code 5", "read: Input/output error", "kopplades ur"},
         0},
        {"noise", noise, {}, {"Checksum error when reading"}, 0},
        {"one wrong checksum", wrongChecksum, {}, {"Checksum error when reading"}, 0},
        // The whole reading would take over ten seconds at this pace.
        {"slow past the deadline", slow, {"--timeout", "1"}, {"no complete reading within 1 s"}, 5000},
        {"silent encoder", silent, {}, {"Serial BiDirectional Error: Timeout error"}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // A hung-up line is gone for good: every row gets a fresh one.
        Sim.Stop();
        Sim.SetInjection(row.Injection);
        const QString device = QString::fromStdString(Sim.Start());
        QElapsedTimer clock;
        clock.start();
        const TRun run = RunKivRead(QStringList{"--device", device, "--json"} + row.Extra);
        if (row.MaxMs > 0) {
            EXPECT_LT(clock.elapsed(), row.MaxMs);
        }
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_TRUE(run.Out.isEmpty());
        for (const QString& part : row.Expected)
            EXPECT_TRUE(run.Err.contains(part)) << run.Err.toStdString();
    }
}

// A busy device names the program that holds it; here that is this test program.
TEST_F(KivReadTest, BusyDeviceNamesItsHolder)
{
    TPosixSerialDevice holder;
    ASSERT_EQ(holder.Open(Device), 0);
    const TRun run = RunKivRead({"--device", Device});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.contains("error code 16.\n" + Device
                                 + ": flock: Device or resource busy. Enheten används "
                                   "av ett annat program: "
                                 + QString::number(QCoreApplication::applicationPid())))
        << run.Err.toStdString();
}

// Permission is checked only for someone other than root.
TEST_F(KivReadTest, DeniedDeviceTellsWhichGroupToJoin)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run kiv-read as another user (setpriv)";
    ASSERT_EQ(::chmod(Device.toLocal8Bit().constData(), 0600), 0);
    const TRun run = RunKivRead({"--device", Device}, {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.contains("error code 13.\n" + Device + ": open: Permission denied. ")) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(QRegularExpression("sudo usermod -aG \\w+ \\w+\n$"))) << run.Err.toStdString();
}

// The list a script or the options dialog sees: a stable name first, with the adapter described.
TEST_F(KivReadTest, ListShowsStableNamesWithTheirDevice)
{
    QTemporaryDir byId;
    const QString stable = byId.filePath("usb-Kiv_Encoder_Simulator_0001-if00-port0");
    ASSERT_TRUE(QFile::link(Device, stable));
    const TRun run = RunKivRead({"--list"}, {}, {"KIV_SERIAL_BY_ID=" + byId.path()});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.startsWith(Device + "\t" + stable + "\tKiv Encoder Simulator 0001\n")) << run.Out.toStdString();

    // Device servers are never found by a scan: those the folder's ports name follow, once each.
    QTemporaryDir folder;
    QFile ini(folder.filePath("kiv.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[SerialCommunication]\r\nCOM1Device=" + Device.toUtf8()
              + "\r\nCOM2Device=tcp://site-a:4001\r\nCOM3Device=rfc2217://10.0.0.5:4002\r\n"
                "COM4Device=tcp://site-a:4001\r\n");
    ini.close();
    const TRun withNetwork = RunKivRead({"--list", "--folder", folder.path()}, {}, {"KIV_SERIAL_BY_ID=" + byId.path()});
    EXPECT_EQ(withNetwork.ExitCode, 0) << withNetwork.Err.toStdString();
    EXPECT_TRUE(withNetwork.Out.startsWith(run.Out)) << withNetwork.Out.toStdString();
    EXPECT_EQ(withNetwork.Out.mid(run.Out.size()),
              "tcp://site-a:4001\t-\tCOM2, COM4\nrfc2217://10.0.0.5:4002\t-\tCOM3\n");
}

// The simulator as a program: its faults are documented, and a pulled line comes back at the
// same name, where a new reading works.
TEST(KivReadReplug, SimulatorHangsUpAndComesBackAtTheSameLink)
{
    QProcess help;
    help.start(QStringLiteral(KIV_PROGRAM_DIR "/kiv-encoder-sim"), {"--help"});
    ASSERT_TRUE(help.waitForFinished(5000));
    const QString usage = QString::fromUtf8(help.readAllStandardOutput());
    for (const char* flag :
         {"--hangup-after", "--replug-after", "--silent-after", "--garbage-after", "--wrong-checksum-at", "--slow"})
        EXPECT_TRUE(usage.contains(QLatin1String(flag))) << flag;

    QTemporaryDir folder;
    const QString link = folder.filePath("encoder");
    QProcess sim;
    sim.start(QStringLiteral(KIV_PROGRAM_DIR "/kiv-encoder-sim"),
              {"--link", link, "--image", QString::fromStdString(ImageDir + "healthy.txt"), "--hangup-after", "40",
               "--replug-after", "300"});
    ASSERT_TRUE(sim.waitForReadyRead(5000));
    sim.readLine(); // the first device
    const TRun cut = RunKivRead({"--device", link});
    EXPECT_EQ(cut.ExitCode, 1);
    EXPECT_TRUE(cut.Err.contains("Input/output error")) << cut.Err.toStdString();

    QElapsedTimer clock;
    clock.start();
    while (!sim.canReadLine() || !QFileInfo::exists(link)) {
        ASSERT_LT(clock.elapsed(), 5000) << "the line did not come back";
        sim.waitForReadyRead(100);
    }
    const TRun again = RunKivRead({"--device", link, "--json"});
    EXPECT_EQ(again.ExitCode, 0) << again.Err.toStdString();
    sim.terminate();
    EXPECT_TRUE(sim.waitForFinished(5000));
}

} // namespace
