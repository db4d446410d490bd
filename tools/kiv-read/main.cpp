// kiv-read: reads an encoder once and prints what Kiv's main window would show.

#include "KivReader.h"
#include "KivWatch.h"
#include "db/uKivDataMod.h"
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include "core/uCommRes.h"
#include "platform/SerialPorts.h"
#include "platform/WireTrace.h"
#include "settings/uCommResIniFile.h"
#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QStringList>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

namespace {

const char* const Usage =
    "usage: kiv-read (--port COMn [--folder DIR] | --device PATH)\n"
    "                [--json [--timeout SECONDS] | --watch SECONDS [--count N] --csv]\n"
    "       kiv-read --list [--folder DIR]\n"
    "  --port COMn     read through port COM1..COM4, whose device the settings file kiv.ini of the\n"
    "                  program folder names (keys COM1Device..COM4Device, default /dev/ttyS0..3)\n"
    "  --folder DIR    the program folder whose settings and language apply (default: Kiv's: the\n"
    "                  folder kiv-read is in, or ~/.local/share/kiv when that is not writable);\n"
    "                  nothing in it is ever changed\n"
    "  --device PATH   read through this serial device\n"
    "  --json          print one JSON object instead of a listing\n"
    "  --timeout SECONDS  give up when the whole reading has not ended within SECONDS\n"
    "  --watch SECONDS read the identity once, then the live values every SECONDS (0.05 to 86400)\n"
    "                  until Ctrl-C, one CSV line per reading under a header (--csv)\n"
    "  --count N       stop after N readings\n"
    "  --save          then save the reading into the program folder's database files, as the\n"
    "                  control window's save button does (--folder with --device too)\n"
    "  --alias A       the alias of an encoder saved for the first time\n"

    "  --list          print the serial devices present, one a line: device, stable name under\n"
    "                  /dev/serial/by-id (or -), description; separated by tabs; then the network\n"
    "                  devices kiv.ini names for COM1..COM4, described by those port names\n"
    "exit status: 0 read, 1 failed, 2 bad arguments, 3 read but the diagnostic block is\n"
    "inconsistent (the reading is still printed)\n"
    "environment: KIV_TRACE=FILE appends a time-stamped trace of every byte on the line to FILE;\n"
    "  KIV_TRACE=- writes it to standard error\n";

// Filled by Parse. An empty optional means the option was not given, which several of Parse's
// cross-checks test.
struct TArguments {
    std::optional<int> PortIndex; // 0..3 for COM1..COM4
    std::optional<QString> Folder;
    std::optional<QString> Device;
    bool Json = false;
    bool List = false;
    int TimeoutSeconds = 0; // 0: none
    std::optional<double> WatchSeconds;
    std::optional<long> Count;
    bool Csv = false;
    bool Save = false;
    std::optional<QString> Alias;
};

// The reason when the arguments are not a valid command line.
QString Parse(const QStringList& args, TArguments& out)
{
    // Index 0 is the program name.
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Consumes the next argument as this option's value and moves i past it; gives nullopt
        // when the option is the last argument.
        auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        if (arg == QLatin1String("--json")) {
            out.Json = true;
        } else if (arg == QLatin1String("--list")) {
            out.List = true;
        } else if (arg == QLatin1String("--timeout")) {
            const auto seconds = value();
            bool ok = false;
            out.TimeoutSeconds = seconds ? seconds->toInt(&ok) : 0;
            // A missing value, a non-number such as "ten", and 0 all give this message.
            if (!ok || out.TimeoutSeconds <= 0)
                return QStringLiteral("--timeout needs a whole number of seconds above 0");
        } else if (arg == QLatin1String("--csv")) {
            out.Csv = true;
        } else if (arg == QLatin1String("--watch")) {
            bool ok = false;
            const double seconds = value().value_or(QString()).toDouble(&ok);
            if (!ok || seconds < 0.05 || seconds > 86400)
                return QStringLiteral("--watch needs an interval from 0.05 to 86400 seconds");
            out.WatchSeconds = seconds;
        } else if (arg == QLatin1String("--count")) {
            bool ok = false;
            const long count = value().value_or(QString()).toLong(&ok);
            if (!ok || count < 1)
                return QStringLiteral("--count needs a number of readings from 1 on");
            out.Count = count;
        } else if (arg == QLatin1String("--port")) {
            const auto port = value();
            // A second --port is refused, as is a --port with no name.
            if (!port || out.PortIndex)
                return QStringLiteral("--port needs one port name");
            // The match is exact and case-sensitive: "com1" is refused, and COM1 gives index 0.
            const int index = QStringList{"COM1", "COM2", "COM3", "COM4"}.indexOf(*port);
            if (index < 0)
                return QStringLiteral("unknown port \"%1\"; the ports are COM1 to COM4").arg(*port);
            out.PortIndex = index;
        } else if (arg == QLatin1String("--folder")) {
            out.Folder = value();
            if (!out.Folder || out.Folder->isEmpty())
                return QStringLiteral("--folder needs a folder");
        } else if (arg == QLatin1String("--device")) {
            out.Device = value();
            if (!out.Device || out.Device->isEmpty())
                return QStringLiteral("--device needs a path");
        } else if (arg == QLatin1String("--save")) {
            out.Save = true;
        } else if (arg == QLatin1String("--alias")) {
            out.Alias = value();
            if (!out.Alias || out.Alias->isEmpty())
                return QStringLiteral("--alias needs an alias");
        } else {
            return QStringLiteral("unknown argument \"%1\"").arg(arg);
        }
    }
    // Checked after the loop, so the order of the options does not matter.
    if (out.Folder && !QDir(*out.Folder).exists())
        return QStringLiteral("no folder \"%1\"").arg(*out.Folder);
    // Any option other than --folder next to --list is an error; a valid --list returns an empty
    // reason.
    if (out.List)
        return out.PortIndex || out.Device || out.Json || out.TimeoutSeconds || out.WatchSeconds || out.Save
                       || out.Alias || out.Csv || out.Count
                   ? QStringLiteral("--list goes alone or with --folder")
                   : QString();
    if (out.WatchSeconds && (!out.Csv || out.Json))
        return QStringLiteral("--watch needs --csv, and no --json");
    if (!out.WatchSeconds && (out.Csv || out.Count))
        return QStringLiteral("--csv and --count go with --watch");
    if (out.WatchSeconds && out.TimeoutSeconds)
        return QStringLiteral("--timeout goes with a single reading, not with --watch");
    // Exactly one source for the device: both or neither is refused.
    if (out.PortIndex.has_value() == out.Device.has_value())
        return QStringLiteral("give either --port or --device");
    if (out.Folder && !out.PortIndex && !out.Save)
        return QStringLiteral("--folder goes with --port or --save");
    if (out.Save && out.WatchSeconds)
        return QStringLiteral("--save goes without --watch");
    if (out.Alias && !out.Save)
        return QStringLiteral("--alias goes with --save");
    return QString();
}

// Writes the bytes as they are, with no newline and no flush; callers supply the newlines.
void Print(FILE* stream, const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

void Print(FILE* stream, const QString& text)
{
    Print(stream, text.toUtf8());
}

// Prints the devices as the options dialog lists them: those present, then the network devices
// the program folder's settings name for its ports.
int ListPorts(const QString& folder)
{
    TIniFile settings(QDir(folder).filePath(SettingsFileName(QStringLiteral("kiv"))));
    const TCommResIniFile ports(&settings);
    QStringList portDevices;
    // ReadComDevice takes the 1-based port number, matching the settings keys COM1Device and up.
    for (int port = 1; port <= TCommRes::PortCount; ++port)
        portDevices << ports.ReadComDevice(port);
    // Present ports come first, then the configured network devices. An entry without a stable
    // by-id name prints "-", so every line keeps three tab-separated fields.
    for (const TSerialPortEntry& entry : WithConfiguredNetworkDevices(TPosixSerialPortSystem().Ports(), portDevices))
        Print(stdout,
              QStringLiteral("%1\t%2\t%3\n")
                  .arg(entry.Device, entry.ById.isEmpty() ? QStringLiteral("-") : entry.ById, entry.Description));
    return 0;
}

// Ends the program when the reading has not ended by the deadline: a slow or stuck line can take
// 2 s per byte, far longer than a script may wait. Blocking reads cannot be interrupted, so the
// watchdog ends the whole process; the system closes the port and drops its lock.
class TWatchdog {
public:
    // A timeout of zero starts no thread, and the destructor then finds nothing to join.
    explicit TWatchdog(int seconds)
    {
        if (seconds <= 0)
            return;
        Thread = std::thread([this, seconds] {
            std::unique_lock lock(Mutex);
            // The predicate guards against spurious wake-ups. It returns true when the destructor
            // set Finished before the deadline, which ends the thread quietly.
            if (Done.wait_for(lock, std::chrono::seconds(seconds), [this] { return Finished; }))
                return;
            Print(stderr, QStringLiteral("kiv-read: no complete reading within %1 s\n").arg(seconds));
            // Flushed by hand because _Exit need not flush stdio buffers. It runs no destructors
            // or exit handlers, and it ends the process even while the main thread is blocked in a
            // read.
            std::fflush(stderr);
            std::_Exit(1);
        });
    }
    ~TWatchdog()
    {
        {
            // Finished is set under the mutex, so the waiting thread's predicate cannot miss it
            // between its check and its wait.
            std::lock_guard lock(Mutex);
            Finished = true;
        }
        Done.notify_all();
        if (Thread.joinable())
            Thread.join();
    }

private:
    std::mutex Mutex;
    std::condition_variable Done;
    bool Finished = false;
    std::thread Thread;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TArguments args;
    const QString problem = Parse(QCoreApplication::arguments(), args);
    if (!problem.isEmpty()) {
        Print(stderr, QStringLiteral("kiv-read: %1\n").arg(problem));
        Print(stderr, QString::fromLatin1(Usage));
        // Status 2 for bad arguments, after the reason and the usage text.
        return 2;
    }
    // Resolved before --list, so listing and reading use the same folder: the one given, or Kiv's
    // default derived from the executable's folder.
    const QString folder = args.Folder.value_or(DefaultToolFolder(QCoreApplication::applicationDirPath()));
    if (args.List)
        return ListPorts(folder);

    int portIndex = 0;
    QString device;
    if (args.PortIndex) {
        portIndex = *args.PortIndex;
        TIniFile settings(QDir(folder).filePath(SettingsFileName(QStringLiteral("kiv"))));
        // The settings key is 1-based: --port COM2 gives portIndex 1 and reads the device for port
        // 2.
        device = TCommResIniFile(&settings).ReadComDevice(portIndex + 1);
    } else {
        device = *args.Device;
    }

    // The internal port name means nothing to someone who gave a device path.
    auto named = [&](const QString& message) {
        // With --device the port index stays 0, so in an error such as "communication port COM1,
        // ..." the COM1 part is replaced by the given path, for example "communication port
        // /dev/ttyUSB0, ...".
        if (!args.Device)
            return message;
        return QString(message).replace(QStringLiteral("communication port COM%1,").arg(portIndex + 1),
                                        QStringLiteral("communication port %1,").arg(device));
    };
    // Made before the reader, so that it outlives the port and its last line is written before an
    // error message.
    QString traceWarning;
    const std::unique_ptr<TWireTrace> trace = TWireTrace::FromEnvironment(traceWarning);
    if (!traceWarning.isEmpty())
        Print(stderr, QStringLiteral("kiv-read: %1\n").arg(traceWarning));
    // Made before the try, so its deadline covers opening, reading, printing and saving; it ends
    // with main's scope, after every return. Parse allows no timeout with --watch, so no thread
    // starts there.
    TWatchdog watchdog(args.TimeoutSeconds);
    try {
        if (args.WatchSeconds) {
            // A watch ends with status 0 whether it stopped by count or by signal; link errors
            // still reach the handlers below.
            TKivWatch watch(portIndex, device, *args.WatchSeconds, args.Count, trace.get());
            watch.Run(stdout, stderr);
            return 0;
        }
        TKivReader reader(folder, portIndex, device, trace.get());
        reader.Read();
        // Printed before the save and the consistency check, so a reading that ends with status 3
        // is still shown.
        if (args.Json)
            Print(stdout, QJsonDocument(reader.ToJson()).toJson(QJsonDocument::Indented));
        else
            Print(stdout, reader.ToText());
        if (args.Save) {
            // The save button's own sequence in the data module; the alias stands in for the
            // question a new encoder raises.
            TStderrDialogs dialogs("kiv-read");
            TDataMod dataMod(folder, dialogs);
            // Stands in for the alias question: it yields the --alias value, or nothing when none
            // was given.
            const auto askAlias = [&args] { return args.Alias; };
            // Both refusals below exit with 2, the bad-arguments status, since a different command
            // line is what they call for.
            switch (dataMod.SaveReading(reader.ReadingTexts(), askAlias)) {
            case TSaveOutcome::Saved: break;
            case TSaveOutcome::NotSaved:
                Print(stderr, QStringLiteral(
                                  "kiv-read: the encoder has no alias yet; give one with --alias. Nothing saved.\n"));
                return 2;
            case TSaveOutcome::AliasTaken:
                Print(stderr,
                      QStringLiteral("kiv-read: alias \"%1\" already exists. Nothing saved.\n").arg(*args.Alias));
                return 2;
            }
        }
        // Checked last, so an inconsistent block is still printed and saved before status 3 is
        // returned.
        if (!reader.Consistent())
            return 3;
    } catch (const ECommResError& e) {
        // Only link errors get the port-to-device rewrite done by named.
        Print(stderr, QStringLiteral("kiv-read: %1: %2\n").arg(device, named(e.Message())));
        return 1;
    } catch (const EInputError& e) {
        // Treated like bad arguments: status 2.
        Print(stderr, QStringLiteral("kiv-read: %1 Nothing saved.\n").arg(e.Message()));
        return 2;
    } catch (const ESerialBiDirError& e) {
        Print(stderr, QStringLiteral("kiv-read: %1: %2\n").arg(device, e.Message()));
        return 1;
    } catch (const std::exception& e) {
        // A language or settings file that cannot be read as Kiv would read it.
        Print(stderr, QStringLiteral("kiv-read: %1\n").arg(QString::fromUtf8(e.what())));
        return 1;
    }
    // Reached after a consistent reading, which has also been saved when --save was given.
    return 0;
}
