/*
 * Lists the serial devices a user can pick and gathers the facts that explain a failed open. Ports
 * takes the by-id links first, resolving each to its device node and describing it from Qt's
 * enumeration or else from the link's own name. It then adds the remaining /dev/tty devices,
 * sorted by Rank and natural number order. WithConfiguredNetworkDevices appends the network
 * addresses entered for ports, which no scan finds. OwnerGroup, UserName and Holders read stat,
 * the user and group databases and /proc, so a message can name the group to join and the
 * processes holding the device.
 */
#include "platform/SerialPorts.h"
#include "platform/NetSerialDevice.h"
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QSet>
#include <algorithm>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Plain names in the order a user looks for them: USB adapters, USB modem-class adapters, the
// machine's own ports, anything else.
int Rank(const QString& device)
{
    // Only the file name counts, so ttyUSB0 ranks 0 in any folder; ttyACM0 gives 1, ttyS0 gives 2,
    // and ttyAMA0 falls through to 3.
    const QString name = QFileInfo(device).fileName();
    if (name.startsWith(QLatin1String("ttyUSB")))
        return 0;
    if (name.startsWith(QLatin1String("ttyACM")))
        return 1;
    if (name.startsWith(QLatin1String("ttyS")))
        return 2;
    return 3;
}

QString Describe(const QSerialPortInfo& info)
{
    QStringList parts;
    // Parts are trimmed before the duplicate test, so a manufacturer "FTDI" with a description
    // "FTDI " and serial "A1" gives "FTDI A1"; empty parts are skipped.
    for (const QString& part : {info.manufacturer(), info.description(), info.serialNumber()})
        if (!part.trimmed().isEmpty() && !parts.contains(part.trimmed()))
            parts << part.trimmed();
    return parts.join(QLatin1Char(' '));
}

} // namespace

QString DescriptionFromById(const QString& byIdName)
{
    QString name = byIdName;
    // The bus in front, the interface and port number behind say nothing about the adapter.
    const int bus = name.indexOf(QLatin1Char('-'));
    // For "usb-FTDI_FT232R_USB_UART_A10K5ZQ1-if00-port0" the first dash is at index 3, leaving
    // "FTDI_FT232R_USB_UART_A10K5ZQ1-if00-port0"; a first dash beyond index 4 is kept as part of
    // the name.
    if (bus > 0 && bus <= 4)
        name = name.mid(bus + 1);
    // Cutting at "-if" leaves "FTDI_FT232R_USB_UART_A10K5ZQ1", which becomes "FTDI FT232R USB UART
    // A10K5ZQ1"; a name starting with "-if" is not cut.
    const int tail = name.indexOf(QLatin1String("-if"));
    if (tail > 0)
        name = name.left(tail);
    return name.replace(QLatin1Char('_'), QLatin1Char(' ')).trimmed();
}

QList<TSerialPortEntry> WithConfiguredNetworkDevices(QList<TSerialPortEntry> present, const QStringList& portDevices)
{
    // The search for a repeated address starts after the present devices, so only entries this
    // loop added are merged. If entries 0 and 2 hold the same network address, one entry results,
    // described "COM1, COM3".
    const qsizetype local = present.size();
    for (qsizetype port = 0; port < portDevices.size(); ++port) {
        const QString& device = portDevices[port];
        if (!TNetSerialDevice::IsNetworkAddress(device))
            continue;
        const QString name = QStringLiteral("COM%1").arg(port + 1);
        auto same = std::find_if(present.begin() + local, present.end(),
                                 [&device](const TSerialPortEntry& entry) { return entry.Device == device; });
        if (same != present.end())
            same->Description += QStringLiteral(", ") + name;
        else
            present << TSerialPortEntry{device, QString(), name};
    }
    return present;
}

TPosixSerialPortSystem::TPosixSerialPortSystem(const QString& byIdDir) : ByIdDir(byIdDir)
{
    // An empty argument means the default; a caller such as a test can pass its own folder.
    if (ByIdDir.isEmpty())
        ByIdDir = qEnvironmentVariable("KIV_SERIAL_BY_ID", QStringLiteral("/dev/serial/by-id"));
}

QList<TSerialPortEntry> TPosixSerialPortSystem::Ports() const
{
    // Enumerated once and used by both passes below.
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    QCollator natural;
    // Numeric mode orders ttyUSB2 before ttyUSB10.
    natural.setNumericMode(true);

    QList<TSerialPortEntry> stable;
    QSet<QString> named;
    const QDir byId(ByIdDir);
    // Sorted by link name, so the stable entries come out in that order.
    for (const QFileInfo& link : byId.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        // Resolving the link gives the device node, the same form as systemLocation in the
        // enumeration, which the matching below relies on.
        const QString device = link.canonicalFilePath();
        if (device.isEmpty())
            continue; // a link whose adapter is gone
        TSerialPortEntry entry{device, link.absoluteFilePath(), QString()};
        // The search does not stop at a match; the last enumerated entry with this location sets
        // the description.
        for (const QSerialPortInfo& info : infos)
            if (info.systemLocation() == device)
                entry.Description = Describe(info);
        if (entry.Description.isEmpty())
            entry.Description = DescriptionFromById(link.fileName());
        stable << entry;
        // Remembered so the second pass does not list the device again under its plain name.
        named << device;
    }

    QList<TSerialPortEntry> plain;
    for (const QSerialPortInfo& info : infos) {
        const QString device = info.systemLocation();
        // Anything not under /dev/tty is left out of the plain list.
        if (named.contains(device) || !device.startsWith(QLatin1String("/dev/tty")))
            continue;
        plain << TSerialPortEntry{device, QString(), Describe(info)};
    }
    // Rank first, then natural order: ttyUSB10, ttyS0, ttyUSB2 sort to ttyUSB2, ttyUSB10, ttyS0.
    std::sort(plain.begin(), plain.end(), [&natural](const TSerialPortEntry& a, const TSerialPortEntry& b) {
        if (Rank(a.Device) != Rank(b.Device))
            return Rank(a.Device) < Rank(b.Device);
        return natural.compare(a.Device, b.Device) < 0;
    });
    return stable + plain;
}

QString TPosixSerialPortSystem::OwnerGroup(const QString& device) const
{
    struct stat info {};
    // A device that cannot be stat'ed gives an empty group.
    if (::stat(QFile::encodeName(device).constData(), &info) != 0)
        return QString();
    const group* owner = ::getgrgid(info.st_gid);
    // A group id with no entry in the group database is shown as its number.
    return owner ? QString::fromLocal8Bit(owner->gr_name) : QString::number(info.st_gid);
}

QString TPosixSerialPortSystem::UserName() const
{
    // The effective user is the one whose rights decide the open; the USER variable is used only
    // when the database has no entry.
    const passwd* user = ::getpwuid(::geteuid());
    return user ? QString::fromLocal8Bit(user->pw_name) : qEnvironmentVariable("USER");
}

QStringList TPosixSerialPortSystem::Holders(const QString& device) const
{
    // The canonical path equals what a descriptor link in /proc points to, so a by-id name and the
    // plain name both match; a missing device gives no holders.
    const QString target = QFileInfo(device).canonicalFilePath();
    QStringList holders;
    if (target.isEmpty())
        return holders;
    const QString self = QString::number(::getpid());
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Skips this process and /proc entries that are not process ids, as toInt gives 0 for
        // them.
        if (pid == self || pid.toInt() <= 0)
            continue;
        // Another user's descriptors cannot be read without privileges: those holders stay unnamed.
        const QDir fds(proc.filePath(pid + QStringLiteral("/fd")));
        for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
            if (fd.symLinkTarget() != target)
                continue;
            QFile comm(proc.filePath(pid + QStringLiteral("/comm")));
            const QString name =
                comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
            holders << QStringLiteral("%1 (%2)").arg(pid, name);
            // A process with several descriptors on the device is listed once.
            break;
        }
    }
    return holders;
}
