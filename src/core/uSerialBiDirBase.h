#pragma once
#include "core/uSubject.h"
#include "platform/Exception.h"
#include <array>
#include <cstdint>

class TCommRes;
class TProgressIndicator;

class ESerialBiDirError : public Exception {
public:
    using Exception::Exception;
};

// The link's result of the current exchange (ErrorCode). The values are fixed: callers and
// scripts compare against them.
enum TLinkError : int32_t {
    leNone = 0,
    leReadFailed = -1,  // the port reported a system error while reading
    leTimeout = -2,     // fewer bytes than expected arrived within the time-out
    leWriteFailed = -3, // the request was not written completely
    leChecksum = -6,    // the response checksum was wrong after a retry had been made
};

// The message the link raises for a code; portResult is the port's LastResult, which the read
// and write failures quote. Empty for leNone.
QString LinkErrorText(int32_t code, int32_t portResult = 0);

// The request/response frame layer of the encoder link, with the byte and block operations on
// top of it. One object serves the whole system, so its buffers are shared and exchanges must
// never interleave. Fields are public because the controller and the callers drive an exchange
// step by step (fill Payload, send, receive) and the controller resets RetryCount directly.
class TSerialBiDirBase : public TSubject {
public:
    using TBuffer = std::array<uint8_t, 256>;

    TSerialBiDirBase() = default;

    void SetCommand(uint8_t command) { Command = command; }
    // Purges the port and sends the request. Throws ESerialBiDirError with leWriteFailed, and
    // std::length_error for a payload that does not fit the frame.
    void SendReadRequest();
    void SendWriteRequest();
    // True when the checksum matched; false only on the first mismatch while no retry was made.
    // Throws ESerialBiDirError with leReadFailed, leTimeout or leChecksum (the mismatch once
    // RetryCount > 0), and std::length_error for a payload that does not fit the frame.
    virtual bool ReceiveResponse();
    virtual void CopyResponseData();
    // Notifies 2 when the variant changes.
    virtual void SetChainedChecksum(bool value);
    virtual int32_t GetErrorCode() const { return ErrorCode; }

    // One exchange, with one more after a checksum mismatch (the other checksum variant).
    // Throw what SendReadRequest and ReceiveResponse throw; WriteByte returns false for a first
    // mismatch, which it does not retry.
    virtual uint8_t ReadByte(uint16_t address);
    virtual bool WriteByte(uint16_t address, uint8_t value);
    // Byte by byte; the first failure ends the block with ReadByte's or WriteByte's exception,
    // the bytes before it already transferred.
    virtual void ReadBlock(uint16_t start, uint8_t* buffer, uint8_t count);
    virtual void WriteBlock(uint16_t start, const uint8_t* buffer, uint8_t count);

    void SetMemMode(uint8_t mode) { MemMode = mode; }
    uint8_t GetMemMode() const { return MemMode; }
    bool GetChainedChecksum() const { return ChainedChecksum; }

    uint8_t MemMode = 0;         // 0 RAM, 1 EEPROM
    bool ChainedChecksum = true; // response checksum includes the request's checksum
    uint8_t AddressByte = 0;
    uint8_t RequestChecksum = 0;
    uint8_t TxLength = 0;
    uint8_t RxLength = 0;
    TBuffer TxBuffer{};
    TBuffer RxBuffer{};
    TBuffer Payload{};
    uint8_t TxPayloadLength = 0;
    uint8_t RxPayloadLength = 0;
    uint8_t Command = 0;
    int32_t ErrorCode = leNone;                // a TLinkError
    TCommRes* CommRes = nullptr;               // not owned
    TProgressIndicator* ProgressBar = nullptr; // not owned; may be null
    int32_t RetryCount = 0;

private:
    void SendRequest(bool withChecksum);
    // Purges the port and throws the failure of a transfer the port reported false for.
    [[noreturn]] void Fail(TLinkError code);
    // A second message line for a failed transfer, or nothing.
    QString Explanation(int32_t result) const;
    void ReadBytes(uint8_t* destination, uint8_t count);
};
