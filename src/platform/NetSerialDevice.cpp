/*
 * Implements a serial device that reaches its line through a TCP connection to a device server,
 * and a wrapper that picks either this device or the local termios device by path. Open parses the
 * address, connects with a bounded non-blocking connect and, for rfc2217, negotiates Telnet
 * options until the server accepts or refuses the port option. Every received byte goes through
 * Take: raw data goes straight to Pending, while Telnet data is decoded into Pending and its
 * commands go to Answer. Read serves from Pending and calls Receive only when it runs short.
 * Writes and port commands go out through SendAll against a deadline.
 */
#include "platform/NetSerialDevice.h"
#include "platform/Deadline.h"
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using TClock = TDeadlineClock;

// A time point ms milliseconds from now; the waits below turn it back into a poll time-out with
// RemainingMs.
TClock::time_point After(uint32_t ms)
{
    return TClock::now() + std::chrono::milliseconds(ms);
}

// Acknowledge at once what arrived. A device server that leaves Nagle's algorithm on holds back
// its answer until our acknowledgement of its previous small segment comes, which the stack
// would otherwise delay for up to 40 ms on every exchange. The kernel clears the flag again
// after a while, so it is set after every receive.
void AcknowledgeAtOnce(int fd)
{
    // The result is not checked, since the flag only affects how soon replies come.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

// A peer that closes or resets the connection is the network's unplugged cable.
int HangUpOr(int error)
{
    // Example: ECONNRESET from recv becomes EIO, the same code MoveBytes gives for a hang-up on a
    // local port. Any other code, such as ETIMEDOUT, passes through unchanged.
    return error == ECONNRESET || error == EPIPE || error == ENOTCONN ? EIO : error;
}

struct TSpeed {
    speed_t Code;
    uint32_t Baud;
};
// Pairs each termios speed constant with its rate in baud, so that BaudOf can turn the line's
// speed into the number the set-baud command carries. A speed missing from the table yields 0,
// which SetLineSettings rejects with EINVAL.
constexpr TSpeed Speeds[] = {{B50, 50},         {B75, 75},         {B110, 110},       {B134, 134},
                             {B150, 150},       {B200, 200},       {B300, 300},       {B600, 600},
                             {B1200, 1200},     {B1800, 1800},     {B2400, 2400},     {B4800, 4800},
                             {B9600, 9600},     {B19200, 19200},   {B38400, 38400},   {B57600, 57600},
                             {B115200, 115200}, {B230400, 230400}, {B460800, 460800}, {B921600, 921600}};

uint32_t BaudOf(const termios& line)
{
    // Only the output speed is read; the input speed is not consulted.
    const speed_t code = ::cfgetospeed(&line);
    for (const TSpeed& s : Speeds)
        if (s.Code == code)
            return s.Baud;
    return 0;
}

uint8_t DataSizeOf(const termios& line)
{
    // Any size other than CS5 to CS7 counts as 8 data bits.
    switch (line.c_cflag & CSIZE) {
    case CS5: return 5;
    case CS6: return 6;
    case CS7: return 7;
    default: return 8;
    }
}

uint8_t ParityOf(const termios& line)
{
    if (!(line.c_cflag & PARENB))
        return Telnet::pvNone;
    // With CMSPAR the parity bit is fixed: PARODD set gives mark, and PARODD clear gives space.
    if (line.c_cflag & CMSPAR)
        return (line.c_cflag & PARODD) ? Telnet::pvMark : Telnet::pvSpace;
    return (line.c_cflag & PARODD) ? Telnet::pvOdd : Telnet::pvEven;
}

uint8_t StopSizeOf(const termios& line)
{
    if (!(line.c_cflag & CSTOPB))
        return Telnet::ssOne;
    // A UART sends one and a half stop bits for "two" at five data bits.
    return DataSizeOf(line) == 5 ? Telnet::ssOneAndHalf : Telnet::ssTwo;
}

// The encoder's line as a device server in raw mode is expected to hold it.
termios DefaultLine()
{
    // Zero-initialised and then made raw, so there is no echo, no line editing and no byte
    // translation. With no parity and no CSTOPB, GetLineSettings right after Open reports 9600
    // 8N1.
    termios line{};
    ::cfmakeraw(&line);
    line.c_cflag |= CLOCAL | CREAD;
    ::cfsetispeed(&line, B9600);
    ::cfsetospeed(&line, B9600);
    return line;
}

} // namespace

// Only a case-insensitive prefix test; a path that passes here can still fail ParseAddress in
// Open, which then returns EINVAL.
bool TNetSerialDevice::IsNetworkAddress(const QString& path)
{
    return path.startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive)
           || path.startsWith(QLatin1String("rfc2217://"), Qt::CaseInsensitive);
}

bool TNetSerialDevice::ParseAddress(const QString& path, TAddress& address)
{
    const QUrl url(path.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()
        || !(url.path().isEmpty() || url.path() == QLatin1String("/")) || url.hasQuery() || url.hasFragment())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("tcp"))
        address.Kind = TKind::Raw;
    else if (scheme == QLatin1String("rfc2217"))
        address.Kind = TKind::Rfc2217;
    else
        return false;
    // port(-1) gives -1 when the URL names no port, so a missing port fails the same range test as
    // port 0.
    const int port = url.port(-1);
    if (port < 1 || port > 65535)
        return false;
    // Kind was written before the port check, so on a false return Kind may already have changed,
    // while Host and Port have not.
    address.Host = url.host();
    address.Port = static_cast<uint16_t>(port);
    return true;
}

TNetSerialDevice::TNetSerialDevice(uint32_t connectTimeoutMs) : ConnectTimeoutMs(connectTimeoutMs) {}

TNetSerialDevice::~TNetSerialDevice()
{
    Close();
}

// Records the call, the reason and a one-line message, then hands back the error so that callers
// can return Fail(...) directly. Example: Fail(ECONNREFUSED, "connect") for host h and port 4001
// gives "connect h:4001: " followed by strerror's text.
int TNetSerialDevice::Fail(int error, const QString& call, const QString& reason)
{
    Call = call;
    Reason = reason;
    Failure = QStringLiteral("%1 %2:%3: %4")
                  .arg(call, Address.Host)
                  .arg(Address.Port)
                  .arg(reason.isEmpty() ? QString::fromLocal8Bit(std::strerror(error)) : reason);
    return error;
}

int TNetSerialDevice::Open(const QString& path)
{
    // A second Open is refused without touching the live connection.
    if (Fd >= 0)
        return EBUSY;
    // Cleared first, so that an open that works leaves no earlier failure behind.
    Failure.clear();
    Call.clear();
    Reason.clear();
    if (!ParseAddress(path, Address)) {
        // This message starts with the path rather than host:port, because no host was parsed.
        Reason = QStringLiteral("not a network address (tcp://host:port or rfc2217://host:port)");
        Failure = path + QStringLiteral(": ") + Reason;
        return EINVAL;
    }
    // All per-connection state is reset before connecting: leftover data, the decoder's partial
    // sequence, the option table and the verdict on the port option. The line goes back to its
    // default, and RemoteLineKnown is cleared so that the first SetLineSettings sends every field.
    Pending.clear();
    Decoder = Telnet::TDecoder{};
    std::memset(Enabled, 0, sizeof Enabled);
    ComPortAccepted = ComPortRefused = false;
    Line = DefaultLine();
    RemoteLineKnown = false;

    // Negotiate talks through Fd, so it runs only after Connect succeeded. On any failure the
    // device ends closed, with Failure describing why.
    int error = Connect(Address);
    if (error == 0 && Address.Kind == TKind::Rfc2217)
        error = Negotiate();
    if (error != 0) {
        ::close(Fd);
        Fd = -1;
    }
    return error;
}

int TNetSerialDevice::Connect(const TAddress& address)
{
    // AF_UNSPEC lets the name resolve to IPv4 and IPv6 addresses alike; they are tried in the
    // order getaddrinfo returns them.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray host = address.Host.toUtf8();
    const QByteArray port = QByteArray::number(address.Port);
    const int lookup = ::getaddrinfo(host.constData(), port.constData(), &hints, &found);
    // getaddrinfo's codes are not errno values, so a lookup failure becomes ENXIO, and
    // gai_strerror's text goes into Reason.
    if (lookup != 0) {
        Call = QStringLiteral("getaddrinfo");
        Reason = QString::fromLocal8Bit(::gai_strerror(lookup));
        Failure = QStringLiteral("host %1: %2").arg(address.Host, Reason);
        return ENXIO;
    }
    // One deadline covers all addresses together, so a slow first address leaves less time for the
    // rest.
    const auto deadline = After(ConnectTimeoutMs);
    int error = ETIMEDOUT;
    for (addrinfo* a = found; a; a = a->ai_next) {
        // Non-blocking, so that connect returns EINPROGRESS and poll bounds the wait. The socket
        // stays non-blocking afterwards, which is why every later recv either follows a poll or
        // uses MSG_DONTWAIT.
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            error = errno;
            continue;
        }
        int result = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
        if (result == EINPROGRESS) {
            pollfd entry{fd, POLLOUT, 0};
            int ready;
            // EINTR restarts the wait with the time that is left. Once the socket is writable the
            // attempt is over, and SO_ERROR tells whether it succeeded (0) or why it failed.
            while ((ready = ::poll(&entry, 1, RemainingMs(deadline))) < 0 && errno == EINTR) {
            }
            if (ready == 0) {
                result = ETIMEDOUT;
            } else {
                socklen_t size = sizeof result;
                if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &size) != 0)
                    result = errno;
            }
        }
        if (result == 0) {
            // The link sends a request of a few bytes and waits for the answer: never let the
            // stack hold them back.
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            AcknowledgeAtOnce(fd);
            Fd = fd;
            ::freeaddrinfo(found);
            return 0;
        }
        ::close(fd);
        // Each failure overwrites error, so the code returned is the one from the last address
        // tried.
        error = result;
        // Once the deadline is spent, the remaining addresses are skipped.
        if (RemainingMs(deadline) == 0)
            break;
    }
    ::freeaddrinfo(found);
    return Fail(error, QStringLiteral("connect"));
}

// Sends every offer in one write and marks each offered option enabled before any reply comes, so
// a server's matching DO or WILL counts as agreement and Answer does not answer it again. It then
// reads until Answer has seen DO or DONT for the port option; any line data read meanwhile lands
// in Pending.
int TNetSerialDevice::Negotiate()
{
    using namespace Telnet;
    // Binary both ways, so that carriage returns pass unchanged; no go-aheads; and the port option.
    QByteArray offer = Negotiation(Will, OptComPort) + Negotiation(Will, OptBinary) + Negotiation(Do, OptBinary)
                       + Negotiation(Will, OptSuppressGoAhead) + Negotiation(Do, OptSuppressGoAhead);
    // Row 0 holds this side's options (WILL) and row 1 the server's (DO); only this side offers
    // the port option.
    Enabled[0][OptComPort] = Enabled[0][OptBinary] = Enabled[0][OptSuppressGoAhead] = true;
    Enabled[1][OptBinary] = Enabled[1][OptSuppressGoAhead] = true;
    const auto deadline = After(ConnectTimeoutMs);
    if (const int error = SendAll(offer, deadline); error != 0)
        return Fail(error, QStringLiteral("telnet"));
    // Each Receive returns after one chunk, so the loop continues until some chunk carried the
    // verdict, all under the one connect deadline.
    while (!ComPortAccepted && !ComPortRefused) {
        bool received = false;
        if (const int error = Receive(deadline, received); error != 0)
            return Fail(error, QStringLiteral("telnet"));
        if (!received)
            return Fail(ETIMEDOUT, QStringLiteral("telnet com port option"));
    }
    // A refusal means the server speaks Telnet but will not control the line.
    if (ComPortRefused)
        return Fail(EPROTONOSUPPORT, QStringLiteral("telnet com port option"));
    return 0;
}

// DO and DONT concern what this side does (row 0), while WILL and WONT concern the server (row 1).
// Example: a DO for an option other than binary, suppress go-ahead or the port option gets WONT. A
// WILL for binary after our own DO finds the option already enabled and gets no reply.
void TNetSerialDevice::Answer(const Telnet::TCommand& command)
{
    using namespace Telnet;
    const uint8_t option = command.Option;
    const bool local = command.Verb == Do || command.Verb == Dont; // about what this side does
    const bool wanted = command.Verb == Do || command.Verb == Will;
    if (command.Verb != Do && command.Verb != Dont && command.Verb != Will && command.Verb != Wont)
        return; // the server's line-state reports and acknowledgements need nothing from us
    // Only DO or DONT settle the port option, because this side is the one that must perform it. A
    // WILL for it from the server is refused as unsupported.
    if (local && option == OptComPort) {
        ComPortAccepted = wanted;
        ComPortRefused = !wanted;
    }
    const bool supported = option == OptBinary || option == OptSuppressGoAhead || (local && option == OptComPort);
    // Each row has 256 entries, so any option byte can index it.
    bool& enabled = Enabled[local ? 0 : 1][option];
    QByteArray reply;
    // Answer only a change of state (or refuse what we do not support), so that two sides never
    // echo each other forever.
    if (wanted && supported && !enabled) {
        enabled = true;
        reply = Negotiation(local ? Will : Do, option);
    } else if (wanted && !supported) {
        reply = Negotiation(local ? Wont : Dont, option);
    } else if (!wanted && enabled) {
        enabled = false;
        reply = Negotiation(local ? Wont : Dont, option);
    }
    // A failure to send the reply is not reported here. With no write time-out set, the reply gets
    // one second.
    if (!reply.isEmpty())
        SendAll(reply, After(WriteTimeoutMs > 0 ? WriteTimeoutMs : 1000));
}

void TNetSerialDevice::Take(const uint8_t* bytes, size_t count)
{
    // A raw connection carries only line data. On rfc2217 the decoder splits the bytes into line
    // data, appended to Pending, and commands, which are answered in the order they came.
    if (Address.Kind == TKind::Raw) {
        Pending.append(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(count));
        return;
    }
    std::vector<Telnet::TCommand> commands;
    Decoder.Feed(bytes, count, Pending, commands);
    for (const Telnet::TCommand& c : commands)
        Answer(c);
}

// Returns after the first recv that yields bytes, not after any particular count. A recv of 0
// means the server closed the connection, which is reported as EIO.
int TNetSerialDevice::Receive(TClock::time_point deadline, bool& received)
{
    received = false;
    while (!received) {
        const int waitMs = RemainingMs(deadline);
        pollfd entry{Fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, waitMs);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A wait that ran out while time still showed is repeated with the new remainder; only a
        // zero-length wait that found nothing is the time-out.
        if (ready == 0) {
            if (waitMs == 0)
                return 0;
            continue;
        }
        uint8_t chunk[4096];
        const ssize_t n = ::recv(Fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            AcknowledgeAtOnce(Fd);
            Take(chunk, static_cast<size_t>(n));
            received = true;
        } else if (n == 0) {
            return EIO;
        } else if (errno != EINTR && errno != EAGAIN) {
            return HangUpOr(errno);
        }
    }
    return 0;
}

// Empties the receive queue through Take without waiting, so that commands the server already sent
// get answered and their data reaches Pending. Returns 0 once recv has nothing more, and EIO if
// the server has closed.
int TNetSerialDevice::Drain()
{
    for (;;) {
        uint8_t chunk[4096];
        const ssize_t n = ::recv(Fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            Take(chunk, static_cast<size_t>(n));
            continue;
        }
        if (n == 0)
            return EIO;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : HangUpOr(errno);
    }
}

// Alternates non-blocking sends with polls for room. MSG_NOSIGNAL turns a closed peer into EPIPE,
// and so into EIO, instead of a signal. sent receives the bytes accepted even when the call fails,
// which Write maps back to line bytes.
int TNetSerialDevice::SendAll(const QByteArray& bytes, TClock::time_point deadline, size_t* sent)
{
    size_t done = 0;
    const auto total = static_cast<size_t>(bytes.size());
    int error = 0;
    while (done < total) {
        const ssize_t n = ::send(Fd, bytes.constData() + done, total - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            error = HangUpOr(errno);
            break;
        }
        const int waitMs = RemainingMs(deadline);
        pollfd entry{Fd, POLLOUT, 0};
        const int ready = ::poll(&entry, 1, waitMs);
        if (ready < 0 && errno != EINTR) {
            error = errno;
            break;
        }
        // As in Receive, only a zero-length wait that found no room counts as the time-out.
        if (ready == 0 && waitMs == 0) {
            error = ETIMEDOUT;
            break;
        }
    }
    if (sent)
        *sent = done;
    return error;
}

int TNetSerialDevice::Close()
{
    if (Fd < 0)
        return 0;
    // Fd is reset before close, so the descriptor is never closed twice even when close reports an
    // error. The Telnet state is reset by the next Open.
    const int fd = Fd;
    Fd = -1;
    Pending.clear();
    if (::close(fd) != 0 && errno != EINTR)
        return errno;
    return 0;
}

int TNetSerialDevice::GetLineSettings(termios& settings)
{
    if (Fd < 0)
        return EBADF;
    // Returns the remembered line; nothing is asked of the server.
    settings = Line;
    return 0;
}

int TNetSerialDevice::SetLineSettings(const termios& settings)
{
    using namespace Telnet;
    if (Fd < 0)
        return EBADF;
    // On a raw server nothing is sent; only Line changes.
    if (Address.Kind == TKind::Rfc2217) {
        const uint32_t baud = BaudOf(settings);
        // A speed missing from the table is refused before anything is sent, and Line keeps its
        // old value.
        if (baud == 0)
            return EINVAL;
        // Only what changed goes to the remote line, field by field as a local port is set.
        QByteArray commands;
        // Example: after a first call with 9600 8N1, a change to 19200 8N1 sends only the baud
        // command. The first call after Open sends all four fields, because RemoteLineKnown is
        // false.
        if (!RemoteLineKnown || baud != BaudOf(Line))
            commands += ComPortCommand(cpcSetBaudRate, BaudRateValue(baud));
        if (!RemoteLineKnown || DataSizeOf(settings) != DataSizeOf(Line))
            commands += ComPortCommand(cpcSetDataSize, QByteArray(1, static_cast<char>(DataSizeOf(settings))));
        if (!RemoteLineKnown || ParityOf(settings) != ParityOf(Line))
            commands += ComPortCommand(cpcSetParity, QByteArray(1, static_cast<char>(ParityOf(settings))));
        if (!RemoteLineKnown || StopSizeOf(settings) != StopSizeOf(Line))
            commands += ComPortCommand(cpcSetStopSize, QByteArray(1, static_cast<char>(StopSizeOf(settings))));
        if (!commands.isEmpty()) {
            if (const int error = SendAll(commands, After(WriteTimeoutMs > 0 ? WriteTimeoutMs : 1000)); error != 0)
                return Fail(error, QStringLiteral("send"));
        }
        // Reached only when sending worked or there was nothing to send; a failed send returns
        // before Line changes, so the next call sends the differences again.
        RemoteLineKnown = true;
    }
    Line = settings;
    return 0;
}

int TNetSerialDevice::SetTimeouts(uint32_t readMs, uint32_t writeMs)
{
    if (Fd < 0)
        return EBADF;
    // Only stored; Read and Write turn these into a deadline per call. A write time-out of 0 gives
    // Write an immediate deadline, while protocol replies fall back to one second.
    ReadTimeoutMs = readMs;
    WriteTimeoutMs = writeMs;
    return 0;
}

// Serves Pending first and waits for more only when it runs short, against one deadline for the
// whole call. Example: count 10 with 4 bytes pending copies 4; if Receive then brings 8, it copies
// 6 more and leaves 2 for the next Read.
TSerialDevice::TTransfer TNetSerialDevice::Read(uint8_t* buffer, size_t count)
{
    TTransfer result;
    if (Fd < 0) {
        result.Error = EBADF;
        return result;
    }
    const auto deadline = After(ReadTimeoutMs);
    for (;;) {
        const size_t take = std::min(count - result.Moved, static_cast<size_t>(Pending.size()));
        std::memcpy(buffer + result.Moved, Pending.constData(), take);
        Pending.remove(0, static_cast<qsizetype>(take));
        result.Moved += take;
        if (result.Moved == count)
            return result;
        bool received = false;
        result.Error = Receive(deadline, received);
        if (result.Error != 0) {
            // A closed connection gets a reason of its own, because strerror(EIO) names no cause.
            Fail(result.Error, QStringLiteral("recv"),
                 result.Error == EIO ? QStringLiteral("connection closed by the device server") : QString());
            return result;
        }
        if (!received)
            return result; // time-out: fewer bytes, no error
    }
}

TSerialDevice::TTransfer TNetSerialDevice::Write(const uint8_t* buffer, size_t count)
{
    TTransfer result;
    if (Fd < 0) {
        result.Error = EBADF;
        return result;
    }
    if (Address.Kind == TKind::Raw) {
        result.Error = SendAll(QByteArray(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(count)),
                               After(WriteTimeoutMs), &result.Moved);
    } else {
        // Escaped one byte at a time so that the count of line bytes sent stays exact.
        size_t sent = 0;
        const QByteArray escaped = Telnet::EscapeData(buffer, count);
        result.Error = SendAll(escaped, After(WriteTimeoutMs), &sent);
        // Maps escaped bytes sent back to line bytes. Example: 41 IAC 42 escapes to 41 IAC IAC 42.
        // If 2 were sent, byte 0 reaches pos 1, but byte 1 needs pos 3, so Moved is 1: a half-sent
        // escaped IAC counts as not sent.
        for (size_t i = 0, pos = 0; i < count; ++i) {
            pos += buffer[i] == Telnet::Iac ? 2 : 1;
            if (pos > sent)
                break;
            result.Moved = i + 1;
        }
    }
    // A time-out is fewer bytes without an error, as on a local port.
    if (result.Error == ETIMEDOUT)
        result.Error = 0;
    if (result.Error != 0)
        Fail(result.Error, QStringLiteral("send"));
    return result;
}

int TNetSerialDevice::Purge()
{
    if (Fd < 0)
        return EBADF;
    // Drained before Pending is cleared, so that commands already received are still answered and
    // their data is dropped too. On rfc2217 the server is then asked to purge both directions.
    const int error = Drain();
    Pending.clear();
    if (error != 0)
        return Fail(error, QStringLiteral("recv"));
    if (Address.Kind == TKind::Rfc2217) {
        const int sent =
            SendAll(Telnet::ComPortCommand(Telnet::cpcPurgeData, QByteArray(1, static_cast<char>(Telnet::PurgeBoth))),
                    After(WriteTimeoutMs > 0 ? WriteTimeoutMs : 1000));
        if (sent != 0)
            return Fail(sent, QStringLiteral("send"));
    }
    return 0;
}

int TNetSerialDevice::ClearErrors(uint32_t& bytesWaiting)
{
    if (Fd < 0)
        return EBADF;
    // A socket has no error state to clear. Draining first makes the count cover all decoded line
    // data received so far.
    const int error = Drain();
    bytesWaiting = static_cast<uint32_t>(Pending.size());
    return error == 0 ? 0 : Fail(error, QStringLiteral("recv"));
}

// Both devices exist from construction, and Active starts on the local one, so every forwarded
// call has a target even before Open.
TAnySerialDevice::TAnySerialDevice()
    : Local(std::make_unique<TPosixSerialDevice>()), Network(std::make_unique<TNetSerialDevice>()), Active(Local.get())
{}

int TAnySerialDevice::Open(const QString& path)
{
    if (IsOpen())
        return EBUSY;
    // The device is chosen at each Open by the path's prefix. A malformed network address still
    // goes to the network device, which reports EINVAL with its own message.
    Active = TNetSerialDevice::IsNetworkAddress(path) ? static_cast<TSerialDevice*>(Network.get()) : Local.get();
    return Active->Open(path);
}

int TAnySerialDevice::Close()
{
    // Active stays on the chosen device after Close, so FailedCall and LastNetworkFailure still
    // describe it.
    return Active->Close();
}

QString TAnySerialDevice::LastNetworkFailure() const
{
    return Active == Network.get() ? Network->LastFailure() : QString();
}
