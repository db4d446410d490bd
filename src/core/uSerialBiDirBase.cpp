/*
 * Runs the encoder link's framed exchanges over a TCommRes. After a purge, a request is written:
 * address byte, command, payload and, for writes, a checksum. The response is then read as an echo
 * byte, the data bytes and a checksum. Checksums are byte sums modulo 256; in the chained variant
 * the response checksum also adds the request's sum. ReadByte and WriteByte are built on these
 * steps, ReadBlock and WriteBlock repeat them address by address, and every transfer failure sets
 * ErrorCode, purges the port and throws ESerialBiDirError.
 */
#include "core/uSerialBiDirBase.h"
#include "core/uCommRes.h"
#include "core/uProgressIndicator.h"
#include "core/uUtilities.h"
#include <stdexcept>

namespace {
// The sum wraps modulo 256: 0xF0 plus 0x20 gives 0x10.
uint8_t SumOf(const uint8_t* bytes, int count)
{
    uint8_t sum = 0;
    for (int i = 0; i < count; ++i)
        sum = static_cast<uint8_t>(sum + bytes[i]);
    return sum;
}
} // namespace

QString LinkErrorText(int32_t code, int32_t portResult)
{
    switch (code) {
    case leNone: return QString();
    case leReadFailed:
    case leWriteFailed:
        // Example: leReadFailed with portResult 5 gives "Error code -1 when reading, communication
        // resource error code 5".
        return QStringLiteral("Serial BiDirectional Error: Error code %1 when %2, communication resource error code %3")
            .arg(code)
            .arg(QLatin1String(code == leReadFailed ? "reading" : "writing"))
            .arg(portResult);
    case leTimeout: return QStringLiteral("Serial BiDirectional Error: Timeout error");
    case leChecksum: return QStringLiteral("Serial BiDirectional Error: Checksum error when reading");
    default: return QStringLiteral("Serial BiDirectional Error: Error code %1").arg(code);
    }
}

QString TSerialBiDirBase::Explanation(int32_t result) const
{
    // Only a system error code has a reason and maybe a remedy, not a short transfer.
    if (result <= 0)
        return QString();
    return QLatin1Char('\n') + CommRes->Explain(result);
}

void TSerialBiDirBase::Fail(TLinkError code)
{
    ErrorCode = code;
    const int32_t result = CommRes->GetLastResult();
    // Before the purge, which may fail too and would name its own call.
    const QString why = Explanation(result);
    CommRes->Purge();
    // The purge's own result is ignored. The message always quotes the code and LastResult of the
    // transfer that failed.
    throw ESerialBiDirError(LinkErrorText(code, result) + why);
}

void TSerialBiDirBase::SendReadRequest()
{
    SendRequest(false);
}

void TSerialBiDirBase::SendWriteRequest()
{
    SendRequest(true);
}

void TSerialBiDirBase::SendRequest(bool withChecksum)
{
    // Address byte, command, payload and checksum must fit the 256-byte frame.
    if (TxPayloadLength > TxBuffer.size() - 3)
        throw std::length_error("request payload too long");
    ErrorCode = leNone;
    TxBuffer[0] = AddressByte;
    TxLength = 1;
    TxBuffer[TxLength++] = Command;
    CopyBytes(Payload.data(), TxBuffer.data() + TxLength, TxPayloadLength);
    TxLength = static_cast<uint8_t>(TxLength + TxPayloadLength);
    // The sum is kept even for a read request, which does not send it, because a chained response
    // checksum adds it. Example: address 0x01, command 0x52 and payload 0x00 0x10 sum to 0x63.
    RequestChecksum = SumOf(TxBuffer.data(), TxLength);
    if (withChecksum)
        TxBuffer[TxLength++] = RequestChecksum;

    // Purging first drops stale input, so the response read afterwards starts with this request's
    // echo.
    CommRes->Purge();
    if (!CommRes->Write(TxBuffer.data(), TxLength))
        Fail(leWriteFailed);
}

void TSerialBiDirBase::ReadBytes(uint8_t* destination, uint8_t count)
{
    ErrorCode = leNone;
    if (!CommRes->Read(destination, count))
        Fail(CommRes->GetLastResult() == TCommRes::ShortTransfer ? leTimeout : leReadFailed);
    RxLength = static_cast<uint8_t>(RxLength + count);
}

bool TSerialBiDirBase::ReceiveResponse()
{
    // Echo, data bytes and checksum must fit the 256-byte frame.
    if (RxPayloadLength > RxBuffer.size() - 2)
        throw std::length_error("response payload too long");
    ErrorCode = leNone;
    // RxLength restarts at zero, so the sum below covers exactly this response's echo and data
    // bytes.
    RxLength = 0;
    ReadBytes(&RxBuffer[0], 1);
    ReadBytes(&RxBuffer[1], RxPayloadLength);
    CopyResponseData();
    // Example: echo 0x52 and data byte 0x07 sum to 0x59. Chained with a request sum of 0x63, the
    // expected checksum becomes 0xBC.
    uint8_t expected = SumOf(RxBuffer.data(), RxLength);
    if (ChainedChecksum)
        expected = static_cast<uint8_t>(expected + RequestChecksum);
    const uint8_t at = RxLength;
    ReadBytes(&RxBuffer[at], 1);
    if (RxBuffer[at] == expected)
        return true;
    // While RetryCount is zero a mismatch only returns false, so ReadByte can try the other
    // variant. Once a retry has been made, the mismatch throws leChecksum.
    if (RetryCount > 0)
        Fail(leChecksum);
    return false;
}

void TSerialBiDirBase::CopyResponseData()
{
    CopyBytes(RxBuffer.data() + 1, Payload.data(), RxPayloadLength);
}

void TSerialBiDirBase::SetChainedChecksum(bool value)
{
    // Observers are notified only on a real change of variant.
    if (value == ChainedChecksum)
        return;
    ChainedChecksum = value;
    Notify(2);
}

uint8_t TSerialBiDirBase::ReadByte(uint16_t address)
{
    WriteWordBE(address, Payload.data());
    TxPayloadLength = 2;
    SendReadRequest();
    RxPayloadLength = 1;
    if (!ReceiveResponse()) {
        // The first mismatch since the controller's reset means the encoder uses the other
        // checksum variant: switch for good and ask once more. A second mismatch raises.
        SetChainedChecksum(!ChainedChecksum);
        ++RetryCount;
        // The failed response already put its data byte over the address's high byte.
        WriteWordBE(address, Payload.data());
        SendReadRequest();
        RxPayloadLength = 1;
        // RetryCount is now positive, so a second mismatch throws here instead of returning false.
        // ReadByte never lowers RetryCount again.
        ReceiveResponse();
    }
    return Payload[0];
}

bool TSerialBiDirBase::WriteByte(uint16_t address, uint8_t value)
{
    WriteWordBE(address, Payload.data());
    Payload[2] = value;
    TxPayloadLength = 3;
    SendWriteRequest();
    // With no data bytes, the response is just the echo and the checksum. A first mismatch returns
    // false and is not retried.
    RxPayloadLength = 0;
    return ReceiveResponse();
}

namespace {
void PrepareProgress(TProgressIndicator* bar, uint8_t count)
{
    if (!bar)
        return;
    bar->SetMin(0);
    bar->SetPosition(0);
    // Example: count 5 gives the range 0..4. StepProgress stops at the maximum, so the bar is full
    // after the fourth byte and the fifth byte adds no step.
    bar->SetMax(count - 1);
    bar->SetStep(1);
    bar->SetSegmented(true);
}

void StepProgress(TProgressIndicator* bar)
{
    if (bar && bar->GetPosition() < bar->GetMax())
        bar->StepIt();
}
} // namespace

void TSerialBiDirBase::ReadBlock(uint16_t start, uint8_t* buffer, uint8_t count)
{
    PrepareProgress(ProgressBar, count);
    for (int i = 0; i < count; ++i) {
        // The address wraps at 16 bits: start 0xFFFF with i equal to 1 reads address 0x0000.
        buffer[i] = ReadByte(static_cast<uint16_t>(start + i));
        StepProgress(ProgressBar);
    }
}

void TSerialBiDirBase::WriteBlock(uint16_t start, const uint8_t* buffer, uint8_t count)
{
    PrepareProgress(ProgressBar, count);
    for (int i = 0; i < count; ++i) {
        WriteByte(static_cast<uint16_t>(start + i), buffer[i]);
        StepProgress(ProgressBar);
    }
}
