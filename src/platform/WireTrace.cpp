/*
 * Traces serial traffic and wraps a serial device so every call reports to the trace. TWireTrace
 * gathers the bytes of one direction into a hexadecimal and printable line. It writes that line
 * through its sink when the direction changes, a note arrives, Flush is called or it is destroyed.
 * TTracedSerialDevice forwards each call to the device it owns, hands the bytes actually moved to
 * Bytes and turns failures and short transfers into notes. It holds the trace by reference, so the
 * trace must outlive it.
 */
#include "platform/WireTrace.h"
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

TWireTrace::TWireTrace(TSink sink, TClock clock) : Sink(std::move(sink)), Clock(std::move(clock)) {}

TWireTrace::~TWireTrace()
{
    // Writes the line still gathering, so the last bytes appear at a normal end.
    Flush();
}

std::unique_ptr<TWireTrace> TWireTrace::FromEnvironment(QString& warning)
{
    return ToTarget(qEnvironmentVariable("KIV_TRACE"), warning);
}

std::unique_ptr<TWireTrace> TWireTrace::ToTarget(const QString& target, QString& warning)
{
    // Cleared first so an earlier warning does not survive an unset target or a success.
    warning.clear();
    if (target.isEmpty())
        return nullptr;
    if (target == QLatin1String("-")) {
        return std::make_unique<TWireTrace>([](const QByteArray& line) {
            std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
            std::fflush(stderr);
        });
    }
    // Appended, so that the traces of Kiv and kiv-read, and of one run after another, stay together.
    std::FILE* raw = std::fopen(QFile::encodeName(target).constData(), "ae");
    if (!raw) {
        warning = QStringLiteral("KIV_TRACE: cannot write %1: %2; no trace is written")
                      .arg(target, QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
    }
    // std::function needs a copyable callable, hence a shared pointer; the file is closed with
    // fclose when the last copy of the sink goes.
    const std::shared_ptr<std::FILE> file(raw, &std::fclose);
    return std::make_unique<TWireTrace>([file](const QByteArray& line) {
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), file.get());
        std::fflush(file.get());
    });
}

QByteArray TWireTrace::Stamp() const
{
    // Read through Clock so a test can fix the time.
    return Clock().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
}

void TWireTrace::Bytes(TDirection direction, const uint8_t* bytes, size_t count)
{
    // An empty transfer neither flushes nor starts a line, so a read of nothing between two writes
    // leaves the TX line gathering.
    if (count == 0)
        return;
    // Tx {00 80} then Tx {00 61} gather into one line "… TX 00 80 00 61  |...a|"; a following Rx
    // {80} writes it and starts "… RX 80", stamped at that first byte.
    if (Gathering != direction) {
        Flush();
        Gathering = direction;
        Line = Stamp() + (direction == TDirection::Tx ? " TX" : " RX");
    }
    static const char Digits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < count; ++i) {
        const uint8_t byte = bytes[i];
        Line += ' ';
        // High nibble first: 0x61 gives "6" then "1".
        Line += Digits[byte >> 4];
        Line += Digits[byte & 0x0F];
        // Only 0x20 to 0x7E print as themselves.
        Printable += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.';
    }
}

void TWireTrace::Note(const QString& text)
{
    Flush();
    // The note is flushed behind the gathered bytes, keeping the order in which things happened.
    Sink(Stamp() + " -- " + text.toUtf8() + '\n');
}

void TWireTrace::Flush()
{
    // Without a gathering line nothing is written, so a second Flush writes nothing.
    if (!Gathering)
        return;
    Sink(Line + "  |" + Printable + "|\n");
    // A new Bytes call then starts a freshly stamped line even in the same direction.
    Gathering.reset();
    Line.clear();
    Printable.clear();
}

TTracedSerialDevice::TTracedSerialDevice(std::unique_ptr<TSerialDevice> device, TWireTrace& trace)
    : Device(std::move(device)), Trace(trace)
{}

int TTracedSerialDevice::Noted(const QString& what, int error)
{
    if (error == 0)
        return 0;
    // Asked after the failure so they describe it. A failed open of /dev/ttyUSB0 at the open call
    // with error code e gives "open /dev/ttyUSB0 failed: open: <system text for e> (error code
    // e)".
    const QString call = Device->FailedCall();
    const QString reason = Device->FailureReason();
    Trace.Note(QStringLiteral("%1 failed: %2%3 (error code %4)")
                   .arg(what, call.isEmpty() ? QString() : call + QStringLiteral(": "),
                        reason.isEmpty() ? QString::fromLocal8Bit(std::strerror(error)) : reason)
                   .arg(error));
    return error;
}

void TTracedSerialDevice::NoteTransfer(const QString& what, const TTransfer& result, size_t count)
{
    // An error takes precedence over a short count; a short count without an error is the
    // time-out, e.g. "read time-out: 0 of 1 bytes".
    if (result.Error != 0)
        Noted(what, result.Error);
    else if (result.Moved < count)
        Trace.Note(QStringLiteral("%1 time-out: %2 of %3 bytes").arg(what).arg(result.Moved).arg(count));
}

int TTracedSerialDevice::Open(const QString& path)
{
    const QString what = QStringLiteral("open %1").arg(path);
    const int error = Device->Open(path);
    // Success is noted here and failure by Noted, so each open gives exactly one note.
    if (error == 0)
        Trace.Note(what);
    return Noted(what, error);
}

int TTracedSerialDevice::Close()
{
    // Taken before Close, since afterwards the device reports closed; closing a device that was
    // not open notes nothing.
    const bool wasOpen = Device->IsOpen();
    const int error = Device->Close();
    if (wasOpen && error == 0)
        Trace.Note(QStringLiteral("close"));
    return Noted(QStringLiteral("close"), error);
}

int TTracedSerialDevice::GetLineSettings(termios& settings)
{
    return Noted(QStringLiteral("reading the line settings"), Device->GetLineSettings(settings));
}

int TTracedSerialDevice::SetLineSettings(const termios& settings)
{
    return Noted(QStringLiteral("setting the line"), Device->SetLineSettings(settings));
}

int TTracedSerialDevice::SetTimeouts(uint32_t readMs, uint32_t writeMs)
{
    return Noted(QStringLiteral("setting the time-outs"), Device->SetTimeouts(readMs, writeMs));
}

TSerialDevice::TTransfer TTracedSerialDevice::Read(uint8_t* buffer, size_t count)
{
    const TTransfer result = Device->Read(buffer, count);
    // Only the bytes actually moved are traced, and before the time-out note, so a partial read
    // shows its bytes first.
    Trace.Bytes(TWireTrace::TDirection::Rx, buffer, result.Moved);
    NoteTransfer(QStringLiteral("read"), result, count);
    return result;
}

TSerialDevice::TTransfer TTracedSerialDevice::Write(const uint8_t* buffer, size_t count)
{
    const TTransfer result = Device->Write(buffer, count);
    // As in Read: the bytes written go before any failure or time-out note.
    Trace.Bytes(TWireTrace::TDirection::Tx, buffer, result.Moved);
    NoteTransfer(QStringLiteral("write"), result, count);
    return result;
}

int TTracedSerialDevice::Purge()
{
    return Noted(QStringLiteral("purge"), Device->Purge());
}

int TTracedSerialDevice::ClearErrors(uint32_t& bytesWaiting)
{
    return Noted(QStringLiteral("clearing the errors"), Device->ClearErrors(bytesWaiting));
}

std::unique_ptr<TSerialDevice> Traced(std::unique_ptr<TSerialDevice> device, TWireTrace* trace)
{
    // Without a trace the device is handed back unwrapped.
    if (!trace)
        return device;
    return std::make_unique<TTracedSerialDevice>(std::move(device), *trace);
}
