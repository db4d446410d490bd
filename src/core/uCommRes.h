#pragma once
#include "core/uPortErrors.h"
#include "core/uResource.h"
#include "platform/Exception.h"
#include "platform/SerialDevice.h"
#include "platform/SerialPorts.h"
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <termios.h>

class ECommResError : public Exception {
public:
    using Exception::Exception;
};

enum TCommParity : uint8_t { cpEven, cpMark, cpNone, cpOdd };
enum TCommStopBits : uint8_t { sbOne, sbOneAndHalf, sbTwo };

// The one serial port. The user picks "COM1".."COM4"; each maps to a device path that the owner
// sets (any device, symlink or pseudo-terminal). Opening, closing and configuring raise
// ECommResError; reading, writing and purging return false and leave LastResult.
class TCommRes : public TResource {
public:
    static constexpr int PortCount = 4;
    // LastResult of a read or write that moved fewer bytes than asked without a system error:
    // for a read, the time-out. Every other failure leaves the system's error code (errno).
    static constexpr int32_t ShortTransfer = -1;

    // Without a device, a local termios device or a device server, by the port's path.
    explicit TCommRes(std::unique_ptr<TSerialDevice> device = nullptr);
    ~TCommRes() override;

    // Opens the selected port and sets the 2000 ms time-outs. Throws ECommResError: "Could not
    // open communication port ..." with the explanation on a second line, or SetTimeouts' error.
    void Open() override;
    // Throws ECommResError "Could not close handle, ...".
    void Close() override;
    bool IsOpen() const { return Opened; }

    // Takes only the exact names "COM1".."COM4"; throws ECommResError "Unknown communication port."
    // for any other.
    void SetComPort(const QString& text);
    // The port name a text stands for, case and surrounding blanks aside; empty for any other text.
    static QString PortNameOf(const QString& text);
    QString GetComPort() const { return ComPort; }
    // Throws ECommResError "Unknown communication port." while no port is selected.
    int GetPortIndex();

    // Device path behind "COM<index+1>"; defaults to /dev/ttyS<index>. Throws ECommResError
    // "Unknown communication port." for an index outside 0..3.
    void SetPortDevice(int index, const QString& path);
    QString GetPortDevice(int index) const;

    // Each changes one field of the line. Throws ECommResError: "Could not get communication
    // state, ..." or "Could not set communication state, ..." (also for a value the line does not
    // take), "Unknown parity.", "Unknown stop bits.".
    void SetBaudRate(uint32_t baudRate);
    void SetDataBits(uint8_t dataBits);
    void SetParity(TCommParity parity);
    void SetStopBits(TCommStopBits stopBits);
    // Throws ECommResError "Could not set communication time-out, ...".
    void SetTimeouts(uint32_t ms);
    // Throws ECommResError "Could not get communication state, ...".
    termios GetLineState();

    // Never throw: false leaves LastResult, ShortTransfer or the system's error code.
    bool Read(uint8_t* buffer, uint32_t count);
    bool Write(const uint8_t* buffer, uint32_t count);
    bool Purge();
    // Throws ECommResError "Could not clear comm error, ...".
    uint32_t ClearErrors();
    int32_t GetLastResult() const { return LastResult; }

    // The device behind the selected port, as configured.
    QString CurrentDevice() const;
    // The second line of an error message for this system error code on the current device: the
    // call that failed, the system's reason and the remedy.
    QString Explain(int error) const;
    // True once a read or write found the device gone; an open clears it. The port stays open
    // until its owner closes it, so that closing runs where the owner expects it.
    bool HungUp() const { return LostDevice; }

    void SetErrorTexts(const TPortErrorTexts& texts) { ErrorTexts = texts; }
    // Not owned; without one the machine's own devices, groups and processes are consulted.
    void SetPortSystem(const TSerialPortSystem* system) { PortSystem = system; }

private:
    void SetLineState(const termios& state);
    bool Transfer(TSerialDevice::TTransfer result, uint32_t count);

    QString ComPort;
    // The device behind the port; open only while Opened is true.
    std::unique_ptr<TSerialDevice> Handle;
    bool Opened = false;
    int32_t LastResult = 0;
    std::array<QString, PortCount> PortDevices;
    bool LostDevice = false;
    TPortErrorTexts ErrorTexts;
    const TSerialPortSystem* PortSystem = nullptr;
};
