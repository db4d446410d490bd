#pragma once
#include "platform/SerialDevice.h"
#include <QByteArray>
#include <QString>
#include <QTime>
#include <functional>
#include <memory>
#include <optional>

// A time-stamped account of every byte on the line, for diagnosing a link on site:
//   12:03:04.123 TX 00 80 00 61  |...a|
//   12:03:04.131 RX 80 23 84  |.#.|
//   12:03:06.135 -- read time-out: 0 of 1 bytes
// Bytes of one direction gather on one line until the direction changes or a note comes; each
// line is written whole and flushed, so a trace on standard error stays readable and a crash
// loses at most the line still gathering.
class TWireTrace {
public:
    enum class TDirection { Tx, Rx };
    // Receives one whole line, line end included.
    using TSink = std::function<void(const QByteArray& line)>;
    using TClock = std::function<QTime()>;

    explicit TWireTrace(TSink sink, TClock clock = &QTime::currentTime);
    TWireTrace(const TWireTrace&) = delete;
    TWireTrace& operator=(const TWireTrace&) = delete;
    ~TWireTrace();

    // The trace the environment variable KIV_TRACE asks for: to standard error for "-", else
    // appended to the file it names. Null when it is unset or empty, and when the file cannot be
    // opened; then warning says why.
    static std::unique_ptr<TWireTrace> FromEnvironment(QString& warning);
    // The same for a value of KIV_TRACE.
    static std::unique_ptr<TWireTrace> ToTarget(const QString& target, QString& warning);

    void Bytes(TDirection direction, const uint8_t* bytes, size_t count);
    // A line of its own: an open, a close, a failed call, a time-out.
    void Note(const QString& text);
    // Writes the line still gathering.
    void Flush();

private:
    QByteArray Stamp() const;

    TSink Sink;
    TClock Clock;
    std::optional<TDirection> Gathering;
    QByteArray Line;      // stamp, direction and the hexadecimal bytes so far
    QByteArray Printable; // the same bytes as text, '.' for what does not print
};

// A serial device that tells a trace what passes through it: the bytes read and written, opens,
// closes, failed calls with the call and the system's reason, and short transfers.
class TTracedSerialDevice : public TSerialDevice {
public:
    TTracedSerialDevice(std::unique_ptr<TSerialDevice> device, TWireTrace& trace);

    int Open(const QString& path) override;
    int Close() override;
    bool IsOpen() const override { return Device->IsOpen(); }
    int GetLineSettings(termios& settings) override;
    int SetLineSettings(const termios& settings) override;
    int SetTimeouts(uint32_t readMs, uint32_t writeMs) override;
    TTransfer Read(uint8_t* buffer, size_t count) override;
    TTransfer Write(const uint8_t* buffer, size_t count) override;
    int Purge() override;
    int ClearErrors(uint32_t& bytesWaiting) override;
    QString FailedCall() const override { return Device->FailedCall(); }
    QString FailureReason() const override { return Device->FailureReason(); }

private:
    // Notes a failure of what was asked, with the call and reason the device gives; passes the
    // error code on.
    int Noted(const QString& what, int error);
    void NoteTransfer(const QString& what, const TTransfer& result, size_t count);

    std::unique_ptr<TSerialDevice> Device;
    TWireTrace& Trace;
};

// The device itself without a trace, so that tracing costs nothing while it is off; otherwise
// the device behind a TTracedSerialDevice writing to trace.
std::unique_ptr<TSerialDevice> Traced(std::unique_ptr<TSerialDevice> device, TWireTrace* trace);
