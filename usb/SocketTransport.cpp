/*
 * Connects to a DS2490 emulator over a Unix stream socket and turns each transfer into one request
 * message and one expected answer. Control requests, bulk-outs and waits expect a one-byte status
 * answer; bulk-in and interrupt-in send their maximum length and timeout and expect a data answer.
 * A failed write or read, an answer of the wrong type or a malformed answer closes the descriptor,
 * and since m_fd is then -1 every later call reports Gone.
 */
#include "usb/SocketTransport.h"

#include "line/UsbSocketMessages.h"

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace Messages = UsbSocketMessages;

namespace {
// Time the emulator's process may need beyond the transfer's own timeout.
constexpr int answerMarginMs = 1000;
} // namespace

SocketTransport::~SocketTransport()
{
    close();
}

// Can be called again: the descriptor is marked -1, so the destructor after a failure closes
// nothing twice.
void SocketTransport::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

std::unique_ptr<SocketTransport> SocketTransport::open(const QString& path, QString* error)
{
    const QByteArray name = path.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must fit in sun_path with its terminating zero, which the zeroed address already
    // supplies after the copy.
    if (name.isEmpty() || size_t(name.size()) >= sizeof address.sun_path) {
        *error = QStringLiteral("usb-socket needs the path of a Unix socket (at most %1 bytes)")
                     .arg(sizeof address.sun_path - 1);
        return nullptr;
    }
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        *error = QStringLiteral("cannot connect to %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<SocketTransport>(new SocketTransport(fd));
}

UsbTransport::Result SocketTransport::ask(char type, const QByteArray& payload, char answerType, int timeoutMs,
                                          QByteArray* answer)
{
    Messages::Message message;
    // Anything but one complete message of the expected type within the timeout and the margin
    // counts as a broken stream.
    if (m_fd < 0 || !Messages::write(m_fd, type, payload)
        || Messages::read(m_fd, timeoutMs + answerMarginMs, &message) != 1 || message.type != answerType) {
        close();
        return Result::Gone;
    }
    *answer = message.payload;
    return Result::Done;
}

UsbTransport::Result SocketTransport::statusAnswer(char type, const QByteArray& payload, int timeoutMs)
{
    QByteArray answer;
    const Result result = ask(type, payload, Messages::Status, timeoutMs, &answer);
    if (result != Result::Done)
        return result;
    // Only one status byte no greater than Messages::Timeout is accepted; any accepted value other
    // than Done and Stall becomes Timeout.
    if (answer.size() != 1 || quint8(answer[0]) > Messages::Timeout) {
        close();
        return Result::Gone;
    }
    switch (quint8(answer[0])) {
    case Messages::Done:
        return Result::Done;
    case Messages::Stall:
        return Result::Stall;
    default:
        return Result::Timeout;
    }
}

UsbTransport::Result SocketTransport::dataAnswer(char type, int maxLength, int timeoutMs, QByteArray* data)
{
    data->clear();
    QByteArray answer;
    // For example 70000 ms goes out as 65535, while the local wait for the answer still uses the
    // full 70000 plus the margin.
    const int sentTimeoutMs = qBound(0, timeoutMs, 0xFFFF); // the message has 16 bits for it
    const Result result
        = ask(type, Messages::le16(maxLength) + Messages::le16(sentTimeoutMs), Messages::Data, timeoutMs, &answer);
    if (result != Result::Done)
        return result;
    // An answer longer than asked for breaks the protocol and closes the stream.
    if (answer.size() > maxLength) {
        close();
        return Result::Gone;
    }
    *data = answer;
    // Nothing within the timeout is how a bulk or interrupt read times out.
    return answer.isEmpty() ? Result::Timeout : Result::Done;
}

UsbTransport::Result SocketTransport::control(quint8 request, quint16 value, quint16 index, int timeoutMs)
{
    return statusAnswer(Messages::Control, QByteArray(1, char(request)) + Messages::le16(value) + Messages::le16(index),
                        timeoutMs);
}

UsbTransport::Result SocketTransport::bulkOut(const QByteArray& data, int timeoutMs)
{
    return statusAnswer(Messages::BulkOut, data, timeoutMs);
}

UsbTransport::Result SocketTransport::bulkIn(int maxLength, int timeoutMs, QByteArray* data)
{
    return dataAnswer(Messages::BulkIn, maxLength, timeoutMs, data);
}

UsbTransport::Result SocketTransport::interruptIn(int maxLength, int timeoutMs, QByteArray* data)
{
    return dataAnswer(Messages::InterruptIn, maxLength, timeoutMs, data);
}

void SocketTransport::sleep(int ms)
{
    // The message has 16 bits for the time: longer waits go in parts.
    for (int left = ms; left > 0;) {
        const int part = qMin(left, 0xFFFF);
        if (statusAnswer(Messages::Wait, Messages::le16(part), part) != Result::Done)
            return;
        left -= part;
    }
}
