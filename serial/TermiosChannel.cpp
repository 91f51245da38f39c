/*
 * Opens a terminal device and carries bytes over it, with every wait bounded by poll and an
 * elapsed-time timer. open sets the port to raw 8N1 at 9600 bit/s, takes both an exclusive flock
 * and TIOCEXCL, raises DTR and RTS and asks for low latency. write and read loop over non-blocking
 * calls. noteError marks the channel gone on errors that mean the device disappeared, and both
 * loops stop at once from then on.
 */
#include "serial/TermiosChannel.h"

#include <QElapsedTimer>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Only these four rates map to termios codes; any other rate gives B0, which setBaud treats as a
// refusal, so 38400 makes setBaud return false.
speed_t speedCode(int baud)
{
    switch (baud) {
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B0;
    }
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

std::unique_ptr<TermiosChannel> TermiosChannel::open(const QString& path, QString* error, bool* busy)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        *error = QStringLiteral("cannot open %1: %2").arg(path, systemError(code));
        // A port opened with exclusive use refuses every other open.
        if (busy && code == EBUSY)
            *busy = true;
        if (code == EACCES)
            *error += QStringLiteral(" (join the group that owns the port, usually dialout, and log in again)");
        return nullptr;
    }
    // The channel owns fd from here, so every early return below closes it through the destructor.
    std::unique_ptr<TermiosChannel> channel(new TermiosChannel(fd));
    termios settings{};
    if (tcgetattr(fd, &settings) != 0) {
        *error = QStringLiteral("%1 is not a serial port").arg(path);
        return nullptr;
    }
    // Another program holding the port keeps it: neither may disturb the other's traffic.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
        *error = QStringLiteral("%1 is in use by another program").arg(path);
        if (busy)
            *busy = true;
        return nullptr;
    }
    cfmakeraw(&settings);
    settings.c_cflag |= CREAD | CLOCAL;
    settings.c_cflag &= ~(CRTSCTS | CSTOPB | PARENB);
    // With VMIN and VTIME at zero, ::read never blocks; all waiting is done by poll in read().
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    cfsetispeed(&settings, B9600);
    cfsetospeed(&settings, B9600);
    if (tcsetattr(fd, TCSANOW, &settings) != 0) {
        *error = QStringLiteral("cannot set up %1: %2").arg(path, systemError(errno));
        return nullptr;
    }
    // DTR and RTS power the adapter. Pseudo-terminals have no modem lines: that error is fine.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIS, &lines);
    // FTDI chips hold received bytes up to 16 ms unless the port asks for low latency.
    serial_struct serial{};
    if (ioctl(fd, TIOCGSERIAL, &serial) == 0) {
        serial.flags |= ASYNC_LOW_LATENCY;
        ioctl(fd, TIOCSSERIAL, &serial);
    }
    return channel;
}

TermiosChannel::~TermiosChannel()
{
    ::close(m_fd);
}

void TermiosChannel::noteError(int error)
{
    if (error == EIO || error == ENXIO || error == ENODEV || error == EBADF)
        m_gone = true;
}

bool TermiosChannel::write(const QByteArray& bytes)
{
    int sent = 0;
    QElapsedTimer timer;
    timer.start();
    // A short write or EAGAIN waits on POLLOUT for up to 100 ms per pass, and the whole write
    // gives up after about one second, returning false with only part of the bytes sent.
    while (!m_gone && sent < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + sent, size_t(bytes.size() - sent));
        if (n > 0) {
            sent += int(n);
            continue;
        }
        // EINTR and EAGAIN fall through to poll and retry; any other error ends the write, and
        // noteError decides whether the device is gone.
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            noteError(errno);
            return false;
        }
        pollfd waitFor{m_fd, POLLOUT, 0};
        if (timer.elapsed() > 1000 || ::poll(&waitFor, 1, 100) < 0)
            return false;
    }
    return sent == bytes.size();
}

QByteArray TermiosChannel::read(int count, int timeoutMs)
{
    QByteArray bytes;
    QElapsedTimer timer;
    timer.start();
    while (!m_gone && bytes.size() < count) {
        // The time left is recomputed on each pass, so EINTR and partial reads never stretch the
        // total beyond timeoutMs; the result may hold fewer than count bytes.
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0)
            break;
        pollfd waitFor{m_fd, POLLIN, 0};
        const int ready = ::poll(&waitFor, 1, int(left));
        if (ready < 0 && errno != EINTR)
            break;
        // A poll timeout leaves no time on the next pass, which then breaks.
        if (ready <= 0)
            continue;
        char buffer[256];
        // The read asks for at most the bytes still wanted, capped at 256, so nothing beyond count
        // is taken from the port.
        const ssize_t n = ::read(m_fd, buffer, size_t(std::min<int>(int(sizeof buffer), count - bytes.size())));
        if (n > 0) {
            bytes.append(buffer, int(n));
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            // A hang-up: the device (or the emulator behind a pseudo-terminal) is gone.
            noteError(n == 0 ? EIO : errno);
            // End of file counts as EIO and marks the channel gone; other errors that noteError
            // ignores still end this read.
            if (!m_gone)
                break;
        }
    }
    return bytes;
}

void TermiosChannel::drain()
{
    tcdrain(m_fd);
}

void TermiosChannel::discardInput()
{
    tcflush(m_fd, TCIFLUSH);
}

bool TermiosChannel::setBaud(int baud)
{
    termios settings{};
    const speed_t code = speedCode(baud);
    if (code == B0 || tcgetattr(m_fd, &settings) != 0)
        return false;
    cfsetispeed(&settings, code);
    cfsetospeed(&settings, code);
    // TCSADRAIN waits for queued output first, so bytes already written still go out at the old
    // rate.
    return tcsetattr(m_fd, TCSADRAIN, &settings) == 0;
}

void TermiosChannel::sendBreak()
{
    tcsendbreak(m_fd, 0);
}

void TermiosChannel::powerCycle(int offMs)
{
    // Pseudo-terminals have no modem lines: nothing happens there.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(m_fd, TIOCMBIC, &lines);
    // Both lines stay low for offMs, blocking the calling thread.
    sleep(offMs);
    ioctl(m_fd, TIOCMBIS, &lines);
}

void TermiosChannel::sleep(int ms)
{
    if (ms > 0)
        QThread::msleep(ulong(ms));
}
