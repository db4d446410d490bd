/*
 * Simulates an encoder on a pseudo-terminal. Start opens a pty, sets its slave raw at 9600 baud
 * and runs Serve on a thread that polls the master and a wake pipe. Incoming bytes are framed into
 * 4-byte reads or 6-byte writes and answered from a RAM and an EEPROM image, with a checksum in
 * the set mode. A fault script and injections can disturb the answers, and baud, turnaround and
 * slowness can pace them. A modem front end can come first, and live mode drifts values and may
 * store faults in the EEPROM ring. Mutex guards the simulated state and is let go before answers
 * are written, and LifeMutex keeps Start, Stop and SetLive's wake write apart.
 */
#include "EncoderSim.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {

using TClock = std::chrono::steady_clock;

// Bytes of one request that arrive further apart than this belong to different frames: a client
// that gave up in the middle of a request must not shift every later frame.
constexpr auto FrameGap = std::chrono::milliseconds(500);

// A request is 00, command, address high, address low. A write adds the value and a checksum.
constexpr std::uint8_t CmdReadRam = 0x80;
constexpr std::uint8_t CmdReadEeprom = 0x81;
constexpr std::uint8_t CmdWriteRam = 0x90;
constexpr std::uint8_t CmdWriteEeprom = 0x91;

// Addresses the encoder's firmware keeps its live values and diagnostic block at.
constexpr std::uint16_t RamLiveTemp = 0x63;
constexpr std::uint16_t RamLiveFreq = 0x64;
constexpr std::uint16_t RamLiveOpTime = 0x65; // 3 bytes, least significant first
constexpr std::uint16_t EeOpTimeStatus = 1;
constexpr std::uint16_t EeNewestOffset = 2;
constexpr std::uint16_t EeFaultCount = 3; // 2 bytes, most significant first
constexpr std::uint16_t EeMinTemp = 5;
constexpr std::uint16_t EeMaxTemp = 6;
constexpr std::uint16_t EeFaultStatus = 7;
constexpr std::uint16_t EeRing = 16;
// 13 records of 6 bytes from offset 16 end at 16 + 78 = 94, before the operating time at 96.
constexpr unsigned RingSlots = 13;
constexpr unsigned RecordSize = 6;
constexpr std::uint16_t EeOpTime = 96;     // 3 bytes, most significant first
constexpr unsigned MaxFaultCount = 0xFFFE; // 0xFFFF reads as "none stored"

bool IsCommand(std::uint8_t Byte)
{
    return Byte == CmdReadRam || Byte == CmdReadEeprom || Byte == CmdWriteRam || Byte == CmdWriteEeprom;
}

bool IsWrite(std::uint8_t Command)
{
    return Command == CmdWriteRam || Command == CmdWriteEeprom;
}

// Sum modulo 256 of the first Count bytes. For example, 00 80 00 63 gives 0xE3.
std::uint8_t Sum(const std::vector<std::uint8_t>& Bytes, std::size_t Count)
{
    unsigned S = 0;
    for (std::size_t i = 0; i < Count; ++i)
        S += Bytes[i];
    return static_cast<std::uint8_t>(S);
}

// Ten bit times per byte, in nanoseconds: 9600 baud gives 1,041,666 ns, about 1.04 ms. Baud must
// not be 0, and every caller checks that first.
std::chrono::nanoseconds ByteTime(unsigned Baud)
{
    return std::chrono::nanoseconds(10'000'000'000LL / Baud);
}

// Reads errno, so it must run before any other call that may change errno.
std::string SysError(const std::string& What)
{
    return What + ": " + std::strerror(errno);
}

unsigned Get24Msb(const std::vector<std::uint8_t>& M, std::size_t At)
{
    return (unsigned(M[At]) << 16) | (unsigned(M[At + 1]) << 8) | M[At + 2];
}

void Put24Msb(std::vector<std::uint8_t>& M, std::size_t At, unsigned V)
{
    M[At] = std::uint8_t(V >> 16);
    M[At + 1] = std::uint8_t(V >> 8);
    M[At + 2] = std::uint8_t(V);
}

} // namespace

// RAM starts at zeros and EEPROM at 0xFF, the erased state that StoreFaultLocked recognises.
TEncoderSim::TEncoderSim() : RamImage(MemorySize, 0x00), EepromImage(MemorySize, 0xFF) {}

TEncoderSim::~TEncoderSim()
{
    Stop();
}

// --- pty and serving thread --------------------------------------------------------------------

std::string TEncoderSim::Start()
{
    std::lock_guard Life(LifeMutex);
    // Calling Start again while running opens nothing new and returns the same slave path.
    if (Running)
        return SlavePath();

    // The message is built before CloseAll, because closing descriptors may change errno. Fail
    // always throws, so no step after a failed one runs.
    auto Fail = [this](const std::string& What) {
        const std::string Message = SysError(What);
        CloseAll();
        throw std::runtime_error(Message);
    };

    MasterFd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (MasterFd < 0)
        Fail("posix_openpt");
    if (grantpt(MasterFd) != 0 || unlockpt(MasterFd) != 0)
        Fail("grantpt/unlockpt");
    char Name[256];
    if (ptsname_r(MasterFd, Name, sizeof Name) != 0)
        Fail("ptsname_r");
    // Our own slave descriptor keeps the pty from hanging up while no client has it open, and
    // sets the line to raw once for every client: a fresh slave echoes and edits lines.
    SlaveKeepFd = ::open(Name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (SlaveKeepFd < 0)
        Fail(std::string("open ") + Name);
    termios Tio{};
    if (tcgetattr(SlaveKeepFd, &Tio) != 0)
        Fail("tcgetattr");
    cfmakeraw(&Tio);
    cfsetispeed(&Tio, B9600);
    cfsetospeed(&Tio, B9600);
    if (tcsetattr(SlaveKeepFd, TCSANOW, &Tio) != 0)
        Fail("tcsetattr");
    // The master is non-blocking, so a read or write never stalls the serving thread.
    // WriteToMaster handles EAGAIN.
    if (fcntl(MasterFd, F_SETFL, fcntl(MasterFd, F_GETFL) | O_NONBLOCK) != 0)
        Fail("fcntl");
    // The wake pipe is non-blocking too, so Serve's loop that drains it ends once the pipe is
    // empty.
    if (pipe2(WakeFd, O_CLOEXEC | O_NONBLOCK) != 0)
        Fail("pipe2");

    {
        std::lock_guard Lock(Mutex);
        Slave = Name;
        Stopping = false;
        Down = false;
        Pending.clear();
        // Every earlier frame, stop request and hang-up state is dropped, so a restarted simulator
        // starts clean.
        NextLiveStep = TClock::now() + LiveInterval;
    }
    Running = true;
    Worker = std::thread([this] { Serve(); });
    return Name;
}

void TEncoderSim::Stop()
{
    std::lock_guard Life(LifeMutex);
    if (!Running)
        return;
    {
        std::lock_guard Lock(Mutex);
        // Stopping is set under Mutex and Changed is notified, so a SleepUntil in Send wakes at
        // once. The pipe byte wakes a poll that has no time-out.
        Stopping = true;
    }
    Changed.notify_all();
    const char Byte = 1;
    [[maybe_unused]] const auto Ignored = ::write(WakeFd[1], &Byte, 1);
    // The thread is joined before CloseAll, so its descriptors are not closed while it still uses
    // them.
    Worker.join();
    Running = false;
    CloseAll();
}

void TEncoderSim::CloseAll()
{
    // Each descriptor is reset to -1, so closing twice, or after HangUpRequested, closes nothing
    // again.
    for (int* Fd : {&MasterFd, &SlaveKeepFd, &WakeFd[0], &WakeFd[1]}) {
        if (*Fd >= 0)
            ::close(*Fd);
        *Fd = -1;
    }
}

bool TEncoderSim::IsRunning() const
{
    return Running;
}

std::string TEncoderSim::SlavePath() const
{
    std::lock_guard Lock(Mutex);
    return Slave;
}

void TEncoderSim::Serve()
{
    std::uint8_t Buffer[512];
    for (;;) {
        // A time-out of -1 waits without limit. In live mode it is the time left until the next
        // step, or 0 when that step is due.
        int Timeout = -1;
        {
            std::lock_guard Lock(Mutex);
            if (Stopping)
                return;
            if (Live) {
                const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(NextLiveStep - TClock::now());
                Timeout = static_cast<int>(std::max<long long>(0, Left.count()));
            }
        }
        pollfd Fds[2] = {{MasterFd, POLLIN, 0}, {WakeFd[0], POLLIN, 0}};
        const int Ready = ::poll(Fds, 2, Timeout);
        // Poll errors other than an interrupt are followed by a 50 ms pause, so a repeating error
        // cannot spin.
        if (Ready < 0 && errno != EINTR)
            SleepUntil(TClock::now() + std::chrono::milliseconds(50));

        if (Fds[1].revents & POLLIN)
            while (::read(WakeFd[0], Buffer, sizeof Buffer) > 0) {
            }

        if (Fds[0].revents & POLLIN) {
            const ssize_t N = ::read(MasterFd, Buffer, sizeof Buffer);
            if (N > 0) {
                // Answers are worked out under Mutex but sent after it is let go, because Send
                // sleeps through SleepUntil, which takes Mutex itself.
                std::vector<TAnswer> Answers;
                {
                    std::lock_guard Lock(Mutex);
                    Answers = HandleChunkLocked(Buffer, static_cast<std::size_t>(N), TClock::now());
                }
                for (const TAnswer& Answer : Answers)
                    Send(Answer);
                // After a hang-up the thread ends, but Running stays set, so Stop still joins it
                // and closes the wake pipe.
                if (HangUpRequested())
                    return;
            }
        } else if (Fds[0].revents & (POLLHUP | POLLERR)) {
            // Cannot happen while our own slave descriptor is open; never spin if it does.
            SleepUntil(TClock::now() + std::chrono::milliseconds(50));
        }

        std::lock_guard Lock(Mutex);
        if (Live && TClock::now() >= NextLiveStep) {
            LiveStepLocked();
            // About one step in LiveFaultEvery stores a random status from the list, and 0 turns
            // this off.
            if (LiveFaultEvery > 0 && Random() % LiveFaultEvery == 0) {
                static constexpr std::uint8_t Statuses[] = {0x80, 0x40, 0x30, 0x20, 0x10, 0x08,
                                                            0x04, 0xC0, 0x88, 0x31, 0x0C};
                StoreFaultLocked(Statuses[Random() % std::size(Statuses)]);
            }
            // If the thread was late, the next step is counted from now, so missed steps are not
            // run in a burst.
            NextLiveStep = std::max(NextLiveStep + LiveInterval, TClock::now());
        }
    }
}

// Reports whether the last request asked for a hang-up and, if so, clears that flag and closes
// both pty ends.
bool TEncoderSim::HangUpRequested()
{
    {
        std::lock_guard Lock(Mutex);
        if (!HangUpNow)
            return false;
        HangUpNow = false;
    }
    // Both our ends go, so the client's slave sees the hang-up as an unplugged adapter does.
    for (int* Fd : {&MasterFd, &SlaveKeepFd}) {
        if (*Fd >= 0)
            ::close(*Fd);
        *Fd = -1;
    }
    Down = true;
    return true;
}

// Returns false when Stopping is set before the deadline, which Send uses to give up on a paced
// answer.
bool TEncoderSim::SleepUntil(TClock::time_point Deadline)
{
    std::unique_lock Lock(Mutex);
    return !Changed.wait_until(Lock, Deadline, [this] { return Stopping; });
}

// Writes everything, retrying partial writes and interrupts. On EAGAIN or a zero-byte write it
// waits up to 100 ms for room, and returns false when there is none or on any other error.
bool TEncoderSim::WriteToMaster(const std::uint8_t* Data, std::size_t Length)
{
    while (Length > 0) {
        const ssize_t N = ::write(MasterFd, Data, Length);
        if (N > 0) {
            Data += N;
            Length -= static_cast<std::size_t>(N);
            continue;
        }
        if (N < 0 && errno == EINTR)
            continue;
        if (N < 0 && errno != EAGAIN)
            return false;
        // The line is full because nobody reads the slave: wait a little, then drop the rest,
        // as a line with no listener loses what is sent on it.
        pollfd Fd{MasterFd, POLLOUT, 0};
        if (::poll(&Fd, 1, 100) <= 0)
            return false;
    }
    return true;
}

void TEncoderSim::Send(const TAnswer& Answer)
{
    if (Answer.Bytes.empty())
        return;
    // Unpaced answers, the modem's text, go out at once.
    if (!Answer.Paced) {
        WriteToMaster(Answer.Bytes.data(), Answer.Bytes.size());
        return;
    }
    unsigned BaudNow, TurnaroundNow, SlowNow;
    {
        std::lock_guard Lock(Mutex);
        BaudNow = Baud;
        TurnaroundNow = TurnaroundMs;
        SlowNow = Injection.SlowMs;
    }
    // Timing starts at the later of now and NotBefore, plus the turnaround. For example, at 9600
    // baud with a 5 ms turnaround, a 3-byte answer's bytes go out about 6.04, 7.08 and 8.13 ms
    // after that point.
    auto At = std::max(TClock::now(), Answer.NotBefore) + std::chrono::milliseconds(TurnaroundNow);
    if (BaudNow == 0 && SlowNow == 0) {
        // With no pacing a single write follows the turnaround, and a zero turnaround does not
        // sleep at all.
        if (TurnaroundNow > 0 && !SleepUntil(At))
            return;
        WriteToMaster(Answer.Bytes.data(), Answer.Bytes.size());
        return;
    }
    // Each byte waits one byte time and SlowMs more, so slowness adds to the baud timing and does
    // not replace it.
    for (const std::uint8_t Byte : Answer.Bytes) {
        if (BaudNow > 0)
            At += ByteTime(BaudNow);
        At += std::chrono::milliseconds(SlowNow);
        if (!SleepUntil(At))
            return;
        WriteToMaster(&Byte, 1);
    }
}

// --- request handling ----------------------------------------------------------------------------

std::vector<TEncoderSim::TAnswer> TEncoderSim::HandleChunkLocked(const std::uint8_t* Data, std::size_t Length,
                                                                 TClock::time_point Arrival)
{
    std::vector<TAnswer> Answers;
    for (std::size_t i = 0; i < Length; ++i) {
        // The mode is checked byte by byte, so bytes after a dial command in the same chunk
        // already go to the encoder framing.
        if (ModemMode && !Connected)
            HandleModemByteLocked(Data[i], Answers);
        else
            HandleEncoderByteLocked(Data[i], Arrival, Answers);
    }
    return Answers;
}

void TEncoderSim::HandleModemByteLocked(std::uint8_t Byte, std::vector<TAnswer>& Answers)
{
    // Text joins the last unpaced answer, or starts a new one, so a whole modem reply goes out in
    // a single write and never gets mixed into a paced answer.
    auto Reply = [&Answers](const std::string& Text) {
        if (Answers.empty() || Answers.back().Paced)
            Answers.emplace_back();
        Answers.back().Bytes.insert(Answers.back().Bytes.end(), Text.begin(), Text.end());
    };
    // Every byte is echoed, CR and LF included, before it is looked at.
    Reply(std::string(1, static_cast<char>(Byte))); // command echo
    if (Byte == '\n')
        return;
    if (Byte != '\r') {
        // The line stops growing at 256 characters. Further bytes are still echoed but are not
        // kept.
        if (ModemLine.size() < 256)
            ModemLine += static_cast<char>(Byte);
        return;
    }
    // Spaces are dropped and letters are lower-cased, so "AT D 5" becomes "atd5".
    std::string Line;
    for (const char C : ModemLine)
        if (C != ' ')
            Line += static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    ModemLine.clear();
    if (Line.empty())
        return;
    if (Line.rfind("atd", 0) == 0) {
        Reply("CONNECT 9600\r\n");
        // From here on the line carries the encoder link; the line feed that follows the dial
        // command is not a request start (0x00) and is skipped by the frame resync.
        Connected = true;
        return;
    }
    // Any other line that is not empty, including unknown commands, is answered OK.
    Reply("OK\r\n");
}

void TEncoderSim::HandleEncoderByteLocked(std::uint8_t Byte, TClock::time_point Arrival, std::vector<TAnswer>& Answers)
{
    // A frame left unfinished for longer than FrameGap is thrown away before this byte is looked
    // at.
    if (!Pending.empty() && Arrival - LastByteAt > FrameGap)
        Pending.clear();
    LastByteAt = Arrival;

    // A request starts with the address byte 0x00 and a known command; anything else is
    // skipped byte by byte until that pair shows up.
    if (Pending.empty()) {
        if (Byte == 0x00) {
            Pending.push_back(Byte);
            PendingSince = Arrival;
        }
        return;
    }
    // A second 0x00 is taken as a new start, so its time becomes the frame's start. Any other byte
    // that is not a command drops the frame.
    if (Pending.size() == 1) {
        if (IsCommand(Byte))
            Pending.push_back(Byte);
        else if (Byte == 0x00)
            PendingSince = Arrival;
        else
            Pending.clear();
        return;
    }
    Pending.push_back(Byte);
    // 6 bytes for a write and 4 for a read, counted from the 0x00.
    if (Pending.size() < (IsWrite(Pending[1]) ? 6u : 4u))
        return;

    std::vector<std::uint8_t> Request;
    // The swap leaves Pending empty, ready for the next frame.
    Request.swap(Pending);
    TAnswer Answer;
    Answer.Paced = true;
    // With a baud rate, the answer may start once the whole request could have arrived: 4 bytes at
    // 9600 is about 4.17 ms after its first byte. Without one, it may start when the last byte
    // arrives.
    Answer.NotBefore = Baud > 0 ? PendingSince + ByteTime(Baud) * static_cast<long>(Request.size()) : Arrival;
    if (AnswerRequestLocked(Request, Answer))
        Answers.push_back(std::move(Answer));
}

bool TEncoderSim::AnswerRequestLocked(const std::vector<std::uint8_t>& Request, TAnswer& Answer)
{
    // Every complete request is counted and logged, even one that gets no answer. The log keeps at
    // most LogLimit requests and drops the oldest first.
    ++TotalRequests;
    ++LoggedRequests;
    Log.push_back(Request);
    if (Log.size() > LogLimit)
        Log.pop_front();
    Changed.notify_all();

    // Both counts start at 1 for the first request after SetFaultScript or SetInjection, because
    // TotalRequests is raised first.
    const auto Scripted = Script.find(TotalRequests - ScriptBase);
    bool HasFault = Scripted != Script.end();
    TSimFault Fault = HasFault ? Scripted->second : TSimFault::Silent;
    const std::size_t Injected = TotalRequests - InjectionBase;
    // A hang-up is only flagged here. Serve still sends this request's answer and then drops the
    // line.
    if (Injection.HangUpAfter > 0 && Injected == Injection.HangUpAfter)
        HangUpNow = true;
    if (Injection.WrongChecksumAt > 0 && Injected == Injection.WrongChecksumAt) {
        HasFault = true;
        Fault = TSimFault::WrongChecksum;
    }
    // Each injection counter is off at 0. SilentAfter overrides the script and WrongChecksumAt for
    // every later request.
    if (Injection.SilentAfter > 0 && Injected > Injection.SilentAfter) {
        HasFault = true;
        Fault = TSimFault::Silent;
    }
    const bool Garbage = Injection.GarbageAfter > 0 && Injected > Injection.GarbageAfter;

    const std::uint8_t Command = Request[1];
    const std::uint16_t Address = static_cast<std::uint16_t>((Request[2] << 8) | Request[3]);
    const bool Write = IsWrite(Command);
    // For a write, the sum covers the bytes before its checksum: 00 90 00 10 05 gives 0xA5, which
    // must equal Request[5].
    const std::uint8_t RequestSum = Sum(Request, Write ? 5 : 4);
    auto& Memory = (Command == CmdReadRam || Command == CmdWriteRam) ? RamImage : EepromImage;

    // A write whose own checksum is wrong was garbled on the way: the encoder neither applies
    // it nor answers, and the client runs into its time-out.
    if (Write && Request[5] != RequestSum)
        return false;
    // The write is stored before the silent check, so a silent fault still changes memory and only
    // leaves out the answer.
    if (Write)
        Memory[Address] = Request[4];

    if (HasFault && Fault == TSimFault::Silent)
        return false;

    std::vector<std::uint8_t>& Out = Answer.Bytes;
    Out.push_back(Command);
    // A read answers with the command and the value, and a write with the command alone. A
    // checksum follows in both cases.
    if (!Write)
        Out.push_back(Memory[Address]);
    // Garbage forces a wrong checksum, which overrides DropChecksum. A silent fault has already
    // returned by here.
    if (Garbage) {
        // Noise of the answer's length whose last byte is no checksum of either kind.
        for (std::uint8_t& Byte : Out)
            Byte = static_cast<std::uint8_t>(Random());
        HasFault = true;
        Fault = TSimFault::WrongChecksum;
    }
    if (HasFault && Fault == TSimFault::DropChecksum)
        return true;

    // For example, reading RAM 0x63 that holds 0x14 gives 80 14, so Plain = 0x94. The request sum
    // is 0xE3, so Chained = 0x177 & 0xFF = 0x77.
    const std::uint8_t Plain = Sum(Out, Out.size());
    const std::uint8_t Chained = static_cast<std::uint8_t>(Plain + RequestSum);
    std::uint8_t Wrong = static_cast<std::uint8_t>(Plain + 1);
    // Plain + 1 equals Chained only when the request sum is 1. Plain + 2 then differs from both.
    if (Wrong == Chained)
        Wrong = static_cast<std::uint8_t>(Plain + 2);

    TSimChecksumMode Mode = Checksum;
    if (HasFault && Fault == TSimFault::WrongChecksum)
        Mode = TSimChecksumMode::Wrong;
    Out.push_back(Mode == TSimChecksumMode::Chained ? Chained : Mode == TSimChecksumMode::Plain ? Plain : Wrong);
    return true;
}

// --- settings --------------------------------------------------------------------------------------

void TEncoderSim::SetChecksumMode(TSimChecksumMode Mode)
{
    std::lock_guard Lock(Mutex);
    Checksum = Mode;
}

TSimChecksumMode TEncoderSim::ChecksumMode() const
{
    std::lock_guard Lock(Mutex);
    return Checksum;
}

// A baud of 0 means no byte timing. Only the turnaround and SlowMs are left.
void TEncoderSim::SetPacing(unsigned NewBaud, unsigned NewTurnaroundMs)
{
    std::lock_guard Lock(Mutex);
    Baud = NewBaud;
    TurnaroundMs = NewTurnaroundMs;
}

void TEncoderSim::SetModemMode(bool On)
{
    std::lock_guard Lock(Mutex);
    ModemMode = On;
    // Switching modes hangs up the modem and drops any half-typed line and half-received frame.
    Connected = false;
    ModemLine.clear();
    Pending.clear();
}

bool TEncoderSim::ModemConnected() const
{
    std::lock_guard Lock(Mutex);
    return Connected;
}

// --- memory -----------------------------------------------------------------------------------------

std::uint8_t TEncoderSim::Ram(std::uint16_t Address) const
{
    std::lock_guard Lock(Mutex);
    return RamImage[Address];
}

std::uint8_t TEncoderSim::Eeprom(std::uint16_t Address) const
{
    std::lock_guard Lock(Mutex);
    return EepromImage[Address];
}

void TEncoderSim::SetRam(std::uint16_t Address, std::uint8_t Value)
{
    std::lock_guard Lock(Mutex);
    RamImage[Address] = Value;
}

void TEncoderSim::SetEeprom(std::uint16_t Address, std::uint8_t Value)
{
    std::lock_guard Lock(Mutex);
    EepromImage[Address] = Value;
}

// Addresses wrap modulo MemorySize, so a range past the end continues from 0.
std::vector<std::uint8_t> TEncoderSim::RamBytes(std::uint16_t Address, std::size_t Count) const
{
    std::lock_guard Lock(Mutex);
    std::vector<std::uint8_t> Bytes(Count);
    for (std::size_t i = 0; i < Count; ++i)
        Bytes[i] = RamImage[(Address + i) % MemorySize];
    return Bytes;
}

std::vector<std::uint8_t> TEncoderSim::EepromBytes(std::uint16_t Address, std::size_t Count) const
{
    std::lock_guard Lock(Mutex);
    std::vector<std::uint8_t> Bytes(Count);
    for (std::size_t i = 0; i < Count; ++i)
        Bytes[i] = EepromImage[(Address + i) % MemorySize];
    return Bytes;
}

void TEncoderSim::SetRamBytes(std::uint16_t Address, const std::vector<std::uint8_t>& Bytes)
{
    std::lock_guard Lock(Mutex);
    for (std::size_t i = 0; i < Bytes.size(); ++i)
        RamImage[(Address + i) % MemorySize] = Bytes[i];
}

void TEncoderSim::SetEepromBytes(std::uint16_t Address, const std::vector<std::uint8_t>& Bytes)
{
    std::lock_guard Lock(Mutex);
    for (std::size_t i = 0; i < Bytes.size(); ++i)
        EepromImage[(Address + i) % MemorySize] = Bytes[i];
}

// Returns both memories to their state at construction. The checksum mode stays as it is.
void TEncoderSim::ClearMemory()
{
    std::lock_guard Lock(Mutex);
    std::fill(RamImage.begin(), RamImage.end(), 0x00);
    std::fill(EepromImage.begin(), EepromImage.end(), 0xFF);
}

// --- images -------------------------------------------------------------------------------------------

void TEncoderSim::LoadImage(const std::string& FileName)
{
    try {
        SetImage(ReadSimImage(FileName));
    } catch (const ESimImageError& E) {
        SetImage(E.Partial());
        throw;
    }
}

void TEncoderSim::LoadImageText(const std::string& Text, const std::string& SourceName)
{
    try {
        SetImage(ParseSimImage(Text, SourceName));
    } catch (const ESimImageError& E) {
        SetImage(E.Partial());
        throw;
    }
}

void TEncoderSim::SetImage(const TSimImage& Image)
{
    // The size check comes before the lock, so a wrong image leaves the memories unchanged. The
    // image also sets the checksum mode.
    if (Image.Ram.size() != MemorySize || Image.Eeprom.size() != MemorySize)
        throw std::invalid_argument("an encoder image needs 64 KiB of RAM and of EEPROM");
    std::lock_guard Lock(Mutex);
    RamImage = Image.Ram;
    EepromImage = Image.Eeprom;
    Checksum = Image.Checksum;
}

// --- fault script and log ---------------------------------------------------------------------------

void TEncoderSim::SetFaultScript(const std::map<std::size_t, TSimFault>& NewScript)
{
    std::lock_guard Lock(Mutex);
    Script = NewScript;
    // Script keys count from the requests after this call, not from the start.
    ScriptBase = TotalRequests;
}

void TEncoderSim::SetInjection(const TSimInjection& NewInjection)
{
    std::lock_guard Lock(Mutex);
    Injection = NewInjection;
    InjectionBase = TotalRequests;
    // A hang-up that was flagged under the old injection is dropped.
    HangUpNow = false;
}

bool TEncoderSim::LineDown() const
{
    return Down;
}

void TEncoderSim::ClearFaultScript()
{
    // The numbering base is kept, so a later SetFaultScript still counts from its own call.
    std::lock_guard Lock(Mutex);
    Script.clear();
}

std::vector<std::vector<std::uint8_t>> TEncoderSim::RequestLog() const
{
    std::lock_guard Lock(Mutex);
    return {Log.begin(), Log.end()};
}

std::size_t TEncoderSim::RequestCount() const
{
    std::lock_guard Lock(Mutex);
    // Counts every request since ClearLog, while RequestLog keeps only the last LogLimit.
    return LoggedRequests;
}

void TEncoderSim::ClearLog()
{
    std::lock_guard Lock(Mutex);
    Log.clear();
    LoggedRequests = 0;
}

bool TEncoderSim::WaitForRequests(std::size_t Count, std::chrono::milliseconds Timeout) const
{
    std::unique_lock Lock(Mutex);
    // Wakes on each logged request through Changed and returns false if Count is not reached in
    // time.
    return Changed.wait_for(Lock, Timeout, [&] { return LoggedRequests >= Count; });
}

// --- live mode ----------------------------------------------------------------------------------------

void TEncoderSim::SetLive(bool On, std::chrono::milliseconds Interval, unsigned FaultEvery)
{
    {
        std::lock_guard Lock(Mutex);
        Live = On;
        // The interval is at least 1 ms, and the first step comes one interval after this call.
        LiveInterval = std::max(Interval, std::chrono::milliseconds(1));
        LiveFaultEvery = FaultEvery;
        NextLiveStep = TClock::now() + LiveInterval;
    }
    // The serving thread computes its poll time-out from the live schedule: let it see the new one.
    std::lock_guard Life(LifeMutex);
    if (Running) {
        const char Byte = 1;
        [[maybe_unused]] const auto Ignored = ::write(WakeFd[1], &Byte, 1);
    }
}

void TEncoderSim::SetRandomSeed(std::uint32_t Seed)
{
    std::lock_guard Lock(Mutex);
    Random.seed(Seed);
}

void TEncoderSim::LiveStep()
{
    std::lock_guard Lock(Mutex);
    LiveStepLocked();
}

void TEncoderSim::StoreFault(std::uint8_t Status)
{
    std::lock_guard Lock(Mutex);
    StoreFaultLocked(Status);
}

// Temperature is a signed byte that moves by -1, 0 or +1 and stays within -30..100. Frequency
// moves the same way within 0..255. Live hours are 24 bits, least significant first, and stop at
// 0xFFFFFE.
void TEncoderSim::LiveStepLocked()
{
    auto Drift = [this](int Value, int Low, int High) {
        const int Step = static_cast<int>(Random() % 3) - 1;
        return std::clamp(Value + Step, Low, High);
    };
    const int Temp = static_cast<std::int8_t>(RamImage[RamLiveTemp]);
    RamImage[RamLiveTemp] = static_cast<std::uint8_t>(static_cast<std::int8_t>(Drift(Temp, -30, 100)));
    RamImage[RamLiveFreq] = static_cast<std::uint8_t>(Drift(RamImage[RamLiveFreq], 0, 255));

    // One step is an hour of operation, so a demo shows the hours move.
    unsigned Hours = RamImage[RamLiveOpTime] | (RamImage[RamLiveOpTime + 1] << 8) | (RamImage[RamLiveOpTime + 2] << 16);
    if (Hours < 0xFFFFFE)
        ++Hours;
    RamImage[RamLiveOpTime] = std::uint8_t(Hours);
    RamImage[RamLiveOpTime + 1] = std::uint8_t(Hours >> 8);
    RamImage[RamLiveOpTime + 2] = std::uint8_t(Hours >> 16);
}

void TEncoderSim::StoreFaultLocked(std::uint8_t Status)
{
    auto& E = EepromImage;
    // The count is 2 bytes, most significant first. 0xFFFF is an erased counter and counts as 0.
    unsigned Count = (unsigned(E[EeFaultCount]) << 8) | E[EeFaultCount + 1];
    if (Count == 0xFFFF)
        Count = 0;
    if (Count >= MaxFaultCount) // the counter cannot go further; the encoder stops recording
        return;

    // The fault's time is never earlier than what the block already holds, whatever image was
    // loaded, so the ring keeps falling from newest to oldest.
    unsigned Hours = RamImage[RamLiveOpTime] | (RamImage[RamLiveOpTime + 1] << 8) | (RamImage[RamLiveOpTime + 2] << 16);
    const unsigned Stored = Get24Msb(E, EeOpTime);
    // The stored operating time only counts when its status byte is 0 and it is not erased.
    if (E[EeOpTimeStatus] == 0x00 && Stored != 0xFFFFFF)
        Hours = std::max(Hours, Stored);
    // The offset check keeps the read inside the ring: the last slot starts at 12 × 6 = 72.
    if (Count > 0 && E[EeFaultStatus] == 0x00 && E[EeNewestOffset] <= (RingSlots - 1) * RecordSize)
        Hours = std::max(Hours, Get24Msb(E, EeRing + E[EeNewestOffset]));
    // The chosen hours are also written back to the live RAM, so later live steps go on from them.
    Hours = std::clamp(Hours, 1u, 0xFFFFFEu);
    RamImage[RamLiveOpTime] = std::uint8_t(Hours);
    RamImage[RamLiveOpTime + 1] = std::uint8_t(Hours >> 8);
    RamImage[RamLiveOpTime + 2] = std::uint8_t(Hours >> 16);

    const auto Temp = static_cast<std::int8_t>(RamImage[RamLiveTemp]);
    // Slots are used in turn, and the 14th fault (Count 13) overwrites slot 0.
    const unsigned Slot = Count % RingSlots;
    const std::size_t Record = EeRing + Slot * RecordSize;
    // A record holds 3 bytes of hours (most significant first), then status, frequency and
    // temperature.
    Put24Msb(E, Record, Hours);
    E[Record + 3] = Status;
    E[Record + 4] = RamImage[RamLiveFreq];
    E[Record + 5] = static_cast<std::uint8_t>(Temp);

    ++Count;
    E[EeFaultCount] = std::uint8_t(Count >> 8);
    E[EeFaultCount + 1] = std::uint8_t(Count);
    E[EeNewestOffset] = static_cast<std::uint8_t>(Slot * RecordSize);
    E[EeFaultStatus] = 0x00;

    // An erased block has no extremes yet (both bytes 0xFF); the first record sets them.
    const bool NoExtremes = E[EeMinTemp] == 0xFF && E[EeMaxTemp] == 0xFF && E[EeOpTimeStatus] == 0xFF;
    const auto Min = static_cast<std::int8_t>(E[EeMinTemp]);
    const auto Max = static_cast<std::int8_t>(E[EeMaxTemp]);
    E[EeMinTemp] = static_cast<std::uint8_t>(NoExtremes ? Temp : std::min(Min, Temp));
    E[EeMaxTemp] = static_cast<std::uint8_t>(NoExtremes ? Temp : std::max(Max, Temp));

    // The block's operating time becomes the fault's hours, marked valid.
    E[EeOpTimeStatus] = 0x00;
    Put24Msb(E, EeOpTime, Hours);
}
