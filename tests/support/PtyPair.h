/*
 * Opens a pseudo-terminal pair so real serial-port code can be tested against a device path. The
 * constructor opens and unlocks the master and records the slave's name, Send and Receive move
 * bytes through the master, and CloseMaster ends that side early or at destruction. Code under
 * test opens SlavePath itself, after construction has succeeded.
 */
#pragma once
#include <QString>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <unistd.h>
#include <vector>

// A pseudo-terminal whose slave path stands in for a serial device and whose master end the
// test drives as "the other side of the cable".
class PtyPair {
public:
    PtyPair()
    {
        // O_NOCTTY keeps the pty from becoming the test process's controlling terminal; grantpt
        // and unlockpt must both succeed before the slave can be opened.
        Master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (Master < 0 || ::grantpt(Master) != 0 || ::unlockpt(Master) != 0)
            throw std::runtime_error("no pseudo-terminal");
        char name[128] = {};
        if (::ptsname_r(Master, name, sizeof name) != 0)
            throw std::runtime_error("no pseudo-terminal name");
        Slave = QString::fromLocal8Bit(name);
    }
    // Copies are deleted because each would close the same master descriptor in its destructor.
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;
    ~PtyPair() { CloseMaster(); }

    QString SlavePath() const { return Slave; }

    void Send(const std::vector<uint8_t>& bytes)
    {
        size_t done = 0;
        // write may take only part of the buffer, so this loops until all is sent; EINTR and
        // zero-byte writes just retry.
        while (done < bytes.size()) {
            const ssize_t n = ::write(Master, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno != EINTR)
                throw std::runtime_error("write to pty master failed");
            if (n > 0)
                done += static_cast<size_t>(n);
        }
    }

    // Collects up to count bytes arriving within the time-out.
    std::vector<uint8_t> Receive(size_t count, int timeoutMs = 2000)
    {
        std::vector<uint8_t> bytes;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (bytes.size() < count) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                    .count();
            pollfd entry{Master, POLLIN, 0};
            // The remaining time is recomputed on each pass so the total wait stays within
            // timeoutMs; a poll time-out or error returns what has arrived so far, possibly
            // nothing.
            if (left <= 0 || ::poll(&entry, 1, static_cast<int>(left)) <= 0)
                break;
            uint8_t chunk[512];
            const ssize_t n = ::read(Master, chunk, std::min(sizeof chunk, count - bytes.size()));
            if (n <= 0)
                break;
            bytes.insert(bytes.end(), chunk, chunk + n);
        }
        return bytes;
    }

    void CloseMaster()
    {
        // Resetting Master to -1 makes a second call, such as the destructor's after an early
        // close, do nothing.
        if (Master >= 0)
            ::close(Master);
        Master = -1;
    }

private:
    int Master = -1;
    QString Slave;
};
