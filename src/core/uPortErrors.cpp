/*
 * Builds the second line of a port error message: the device, the call that failed and the
 * system's reason, then a remedy text chosen by the call, the error code and whether the device is
 * a network address. The remedy texts live in TPortErrorTexts, which starts from the Swedish
 * defaults below and can have each one replaced through Read. ExplainPortError looks the texts up
 * by key and fills their placeholders from TSerialPortSystem: the owner group, the user name, the
 * processes holding the device and the ports present.
 */
#include "core/uPortErrors.h"
#include "platform/NetSerialDevice.h"
#include "platform/SerialPorts.h"
#include <cerrno>
#include <cstring>

namespace {

// One default text and the key it is stored and looked up under.
struct TDefaultText {
    const char* Key;
    const char* Text;
};

// %1 is the group, %2 the user; %1 in the others is a list.
const TDefaultText Defaults[] = {
    {"sPortAccessDenied",
     "Lägg till användaren i gruppen %1, som äger enheten, och logga in igen: sudo usermod -aG %1 %2"},
    {"sPortBusyBy", "Enheten används av ett annat program: %1."},
    {"sPortBusy", "Enheten används av ett annat program."},
    {"sPortMissing", "Är adaptern ansluten? Serieenheter som finns: %1."},
    {"sPortNoneFound", "Är adaptern ansluten? Ingen serieenhet hittades."},
    {"sPortNotSerial", "Sökvägen är ingen serieenhet."},
    {"sPortHungUp", "Förbindelsen bröts, adaptern kopplades ur. Anslut den igen och tryck på Online."},
    {"sPortServerGone", "Kontrollera nätverket och enhetsservern och tryck på Online."},
};

// These are the calls made on a port that is already open. Their failures only ever get the
// hang-up remedy, never the open-time advice about access, busy or missing devices.
bool IsTransfer(const QString& call)
{
    return call == QLatin1String("read") || call == QLatin1String("write") || call == QLatin1String("tcflush")
           || call.startsWith(QLatin1String("ioctl(FIONREAD")) || call == QLatin1String("recv")
           || call == QLatin1String("send");
}

} // namespace

TPortErrorTexts::TPortErrorTexts()
{
    for (const TDefaultText& entry : Defaults)
        Texts.insert(QLatin1String(entry.Key), QString::fromUtf8(entry.Text));
}

// Each key is read together with its default, so a language file that lacks a key keeps the
// Swedish text.
void TPortErrorTexts::Read(const std::function<QString(const QString&, const QString&)>& read)
{
    for (const TDefaultText& entry : Defaults)
        Texts.insert(QLatin1String(entry.Key), read(QLatin1String(entry.Key), QString::fromUtf8(entry.Text)));
}

bool IsHangUp(int error)
{
    return error == EIO || error == ENXIO || error == ENODEV || error == EPIPE;
}

QString ExplainPortError(const TPortFailure& failure, const TPortErrorTexts& texts, const TSerialPortSystem& system)
{
    // With Call empty the call part is dropped, giving "device: reason.". An empty Reason falls
    // back to strerror of Error.
    QString line = failure.Device;
    if (!failure.Call.isEmpty())
        line += QStringLiteral(": ") + failure.Call;
    line += QStringLiteral(": ")
            + (failure.Reason.isEmpty() ? QString::fromLocal8Bit(std::strerror(failure.Error)) : failure.Reason)
            + QStringLiteral(".");

    // The remedies for a local device (groups, adapters, device files) mean nothing for a
    // device server; there only a lost connection has advice.
    const bool network = TNetSerialDevice::IsNetworkAddress(failure.Device);
    QString remedy;
    if (IsTransfer(failure.Call)) {
        // A transfer failure with any other error code gets no remedy, so the line stands alone.
        if (IsHangUp(failure.Error))
            remedy = texts.Text(network ? QStringLiteral("sPortServerGone") : QStringLiteral("sPortHungUp"));
    } else if (!network) {
        switch (failure.Error) {
        case EACCES:
        case EPERM: {
            QString group = system.OwnerGroup(failure.Device);
            // A device owned by root, or whose group is unknown, points the user to dialout as the
            // group to join.
            if (group.isEmpty() || group == QLatin1String("root"))
                group = QStringLiteral("dialout");
            remedy = texts.Text(QStringLiteral("sPortAccessDenied")).arg(group, system.UserName());
            break;
        }
        case EBUSY:
        case EWOULDBLOCK: {
            const QStringList holders = system.Holders(failure.Device);
            remedy = holders.isEmpty()
                         ? texts.Text(QStringLiteral("sPortBusy"))
                         : texts.Text(QStringLiteral("sPortBusyBy")).arg(holders.join(QStringLiteral(", ")));
            break;
        }
        // ENXIO and ENODEV count as a missing device only for calls outside a transfer. During a
        // read or write, IsHangUp takes them as a lost device.
        case ENOENT:
        case ENXIO:
        case ENODEV: {
            QStringList present;
            for (const TSerialPortEntry& entry : system.Ports())
                present << entry.Preferred();
            remedy = present.isEmpty()
                         ? texts.Text(QStringLiteral("sPortNoneFound"))
                         : texts.Text(QStringLiteral("sPortMissing")).arg(present.join(QStringLiteral(", ")));
            break;
        }
        case ENOTTY:
        case EISDIR: remedy = texts.Text(QStringLiteral("sPortNotSerial")); break;
        default: break;
        }
    }
    // The remedy follows the line after one space.
    return remedy.isEmpty() ? line : line + QLatin1Char(' ') + remedy;
}
