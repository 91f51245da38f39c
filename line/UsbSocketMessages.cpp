#include "line/UsbSocketMessages.h"

#include <QElapsedTimer>

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace UsbSocketMessages {

namespace {

/// Reads exactly `size` bytes before `deadline` (-1: none). 1 read, 0 timed out, -1 gone.
int readExactly(int fd, char* data, int size, const QElapsedTimer& clock, int timeoutMs)
{
    int done = 0;
    while (done < size) {
        const int left = timeoutMs < 0 ? -1 : int(qMax<qint64>(0, timeoutMs - clock.elapsed()));
        pollfd waiting{fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, left);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            return 0;
        const ssize_t got = ::recv(fd, data + done, size_t(size - done), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return -1;
        done += int(got);
    }
    return 1;
}

} // namespace

QByteArray le16(int value)
{
    QByteArray bytes(2, 0);
    bytes[0] = char(value & 0xFF);
    bytes[1] = char((value >> 8) & 0xFF);
    return bytes;
}

int le16At(const QByteArray& bytes, int at)
{
    return quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8);
}

QByteArray encode(char type, const QByteArray& payload)
{
    return QByteArray(1, type) + le16(payload.size()) + payload;
}

bool write(int fd, char type, const QByteArray& payload)
{
    const QByteArray bytes = encode(type, payload);
    int done = 0;
    while (done < bytes.size()) {
        const ssize_t sent = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        done += int(sent);
    }
    return true;
}

int read(int fd, int timeoutMs, Message* message)
{
    QElapsedTimer clock;
    clock.start();
    char header[3];
    int got = readExactly(fd, header, 3, clock, timeoutMs);
    if (got <= 0)
        return got;
    message->type = header[0];
    message->payload.resize(quint8(header[1]) | (quint8(header[2]) << 8));
    // Once a header is in, the rest is part of the same message: a peer stopping there is gone.
    got = readExactly(fd, message->payload.data(), message->payload.size(), clock,
                      timeoutMs < 0 ? -1 : timeoutMs + 1000);
    return got == 1 ? 1 : -1;
}

} // namespace UsbSocketMessages
