/*
 * Bridges requests on a Unix stream socket to a UsbTransport device. run() polls the listener in
 * short slices so that a stop() from another thread is noticed, accepts one connection and hands
 * it to serve(). serve() reads messages and passes each one to answer(). answer() decodes the
 * little-endian payload fields, calls the matching device method and writes back a Status or Data
 * message; a false return ends the connection. Destruction closes the listener and removes the
 * path recorded by listen().
 */
#include "sim/UsbSocketServer.h"

#include "line/UsbSocketMessages.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace Messages = UsbSocketMessages;

namespace {

// How often a waiting server looks whether it is to stop.
constexpr int stopCheckMs = 50;
// Control and bulk-out requests carry no timeout of their own.
constexpr int deviceTimeoutMs = 1000;

// Turns a transport result into the one-byte status of a Status reply; every result other than
// Done or Stall is reported as Timeout.
char statusCode(UsbTransport::Result result)
{
    switch (result) {
    case UsbTransport::Result::Done:
        return char(Messages::Done);
    case UsbTransport::Result::Stall:
        return char(Messages::Stall);
    default:
        return char(Messages::Timeout);
    }
}

} // namespace

UsbSocketServer::~UsbSocketServer()
{
    if (m_listener >= 0) {
        ::close(m_listener);
        QFile::remove(m_socketPath);
    }
}

bool UsbSocketServer::listen(const QString& path, QString* error)
{
    const QByteArray name = path.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path plus a terminating NUL, which the zero-initialised address
    // supplies; hence the >= test.
    if (name.isEmpty() || size_t(name.size()) >= sizeof address.sun_path) {
        *error = QStringLiteral("the socket path is empty or too long");
        return false;
    }
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    // Removing whatever is at the path first lets bind succeed over a stale socket file.
    QFile::remove(path);
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A backlog of 1 matches serving one connection at a time.
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listener, 1) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    m_socketPath = path;
    return true;
}

void UsbSocketServer::stop()
{
    m_stopping = true;
}

void UsbSocketServer::run()
{
    while (!m_stopping) {
        pollfd waiting{m_listener, POLLIN, 0};
        // The poll gives up every stopCheckMs so the loop re-checks m_stopping; a timeout or poll
        // error just loops.
        if (::poll(&waiting, 1, stopCheckMs) <= 0)
            continue;
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // serve() returns when the client goes away, sends a bad request, or stop() is requested;
        // the connection is closed here in each case.
        serve(connection);
        ::close(connection);
    }
}

void UsbSocketServer::serve(int connection)
{
    while (!m_stopping) {
        Messages::Message message;
        // A negative result ends serving; 1 means a whole message to answer; any other value only
        // loops back to re-check m_stopping.
        const int got = Messages::read(connection, stopCheckMs, &message);
        if (got < 0 || (got == 1 && !answer(connection, message.type, message.payload)))
            return;
    }
}

bool UsbSocketServer::answer(int connection, char type, const QByteArray& payload)
{
    switch (type) {
    // Five bytes: one request byte, then two little-endian 16-bit fields, passed on with the fixed
    // device timeout.
    case Messages::Control:
        if (payload.size() != 5)
            return false;
        return Messages::write(
            connection, Messages::Status,
            QByteArray(1,
                       statusCode(m_device.control(quint8(payload[0]), quint16(Messages::le16At(payload, 1)),
                                                   quint16(Messages::le16At(payload, 3)), deviceTimeoutMs))));
    case Messages::BulkOut:
        return Messages::write(connection, Messages::Status,
                               QByteArray(1, statusCode(m_device.bulkOut(payload, deviceTimeoutMs))));
    case Messages::BulkIn:
    // The payload holds the maximum length and the timeout as little-endian 16-bit values; the
    // reply is cut to maxLength, so it never exceeds what the client asked for.
    case Messages::InterruptIn: {
        if (payload.size() != 4)
            return false;
        const int maxLength = Messages::le16At(payload, 0);
        const int timeoutMs = Messages::le16At(payload, 2);
        QByteArray data;
        if (type == Messages::BulkIn)
            m_device.bulkIn(maxLength, timeoutMs, &data);
        else
            m_device.interruptIn(maxLength, timeoutMs, &data);
        return Messages::write(connection, Messages::Data, data.left(maxLength));
    }
    // Sleeps the device for the given milliseconds and always answers Done.
    case Messages::Wait:
        if (payload.size() != 2)
            return false;
        m_device.sleep(Messages::le16At(payload, 0));
        return Messages::write(connection, Messages::Status, QByteArray(1, char(Messages::Done)));
    default:
        return false;
    }
}
