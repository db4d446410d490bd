/*
 * Follows an encoder's live values on a schedule until a count runs out or SIGINT or SIGTERM
 * arrives. The constructor wires the traced link, protocol and model. Run opens the line, prints
 * the identity once to err, then prints the CSV header and one flushed line per reading to out.
 * The signal handler only sets a flag, which both the sleep and the reading loop check, so Run
 * still closes the port itself.
 */
#include "KivWatch.h"
#include "platform/NetSerialDevice.h"
#include "KivReader.h"
#include "model/uTrendRing.h"
#include <QDateTime>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>

namespace {

volatile std::sig_atomic_t StopRequested = 0;

extern "C" void RequestStop(int)
{
    StopRequested = 1;
}

// Without SA_RESTART a signal cuts the wait short; the link's own waits carry on after one.
void CatchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Sleeps until the deadline on the monotonic clock; false when a stop signal came first.
bool WaitUntil(std::chrono::steady_clock::time_point deadline)
{
    // nanosleep can end early, for example when a signal interrupts it, so the remaining time is
    // recomputed from the clock on each pass.
    while (!StopRequested) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            return true;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        // For example, 1.5 s left gives {1, 500000000}.
        timespec pause{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
        nanosleep(&pause, nullptr);
    }
    return false;
}

void Print(FILE* stream, const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

// The interval is rounded to whole milliseconds: 0.05 s gives 50 ms, and 0.0506 s gives 51 ms.
TKivWatch::TKivWatch(int portIndex, const QString& device, double intervalSeconds, std::optional<long> count,
                     TWireTrace* trace)
    : PortIndex(portIndex), Device(device), IntervalMs(static_cast<long>(intervalSeconds * 1000 + 0.5)), Count(count),
      CommRes(Traced(std::make_unique<TAnySerialDevice>(), trace))
{
    Protocol.CommRes = &CommRes;
    Model.Wire(&Protocol);
    Model.ConfigureIdentityItems();
}

void TKivWatch::Run(FILE* out, FILE* err)
{
    // Reset so that a stop from an earlier Run does not end this one at once.
    StopRequested = 0;
    CatchStopSignals();
    OpenEncoderLine(CommRes, PortIndex, Device);

    Model.ReadIdentity();
    Print(err, QStringLiteral("kiv-read: %1: serial number %2, part number %3, software %4, hardware %5, %6")
                   .arg(Device)
                   .arg(Model.SerialNumberItem.Value())
                   .arg(TEncoderModel::PartNumberText(Model.PartNumberItem.Value(), Model.NewPartNumberFormat()),
                        TEncoderModel::VersionText(Model.SoftwareVersionItem.Value()),
                        TEncoderModel::VersionText(Model.HardwareVersionItem.Value()),
                        TEncoderModel::UnitsPerRevText(Model.UnitsPerRevItem.Value())));
    Print(out, TrendCsv::Header());

    // Readings keep to the interval's grid; one that ran late starts the next at once.
    auto next = std::chrono::steady_clock::now();
    for (long done = 0; !Count || done < *Count; ++done) {
        // The first reading starts at once; later ones wait for their grid point.
        if (done > 0 && !WaitUntil(next))
            break;
        // Advanced before the reading, so the schedule does not drift by the time each reading
        // takes.
        next += std::chrono::milliseconds(IntervalMs);
        TTrendSample sample;
        sample.TimeMs = QDateTime::currentMSecsSinceEpoch();
        sample.FaultCount = Model.ReadLiveValues();
        sample.OpTime = Model.LiveOpTime.Value();
        sample.Freq = Model.LiveFreq.Value();
        sample.Temp = Model.LiveTemp.Value();
        Print(out, TrendCsv::Line(sample));
        if (StopRequested)
            break;
        const auto now = std::chrono::steady_clock::now();
        // A late reading restarts the grid at now instead of bursting to catch up. With an
        // interval of 100 ms and a reading that ends 350 ms after it started, next moves from +100
        // to +350 and the following reading starts at once.
        if (next < now)
            next = now;
    }
    CommRes.Close();
}
