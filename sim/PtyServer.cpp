/*
 * Bridges a pseudo-terminal to the DS2480B emulator. open() creates the pair and keeps only the
 * master side. run() polls it and hands each chunk read to serve(), which feeds the emulator and
 * writes back the answers the sink has gathered. A hang-up of the slave side counts as a power-off
 * and triggers one master reset per connection.
 */
#include "sim/PtyServer.h"

#include <QElapsedTimer>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PtyServer::PtyServer(std::shared_ptr<SimBus> bus)
    : m_bus(bus)
    , m_emulator(bus, [this](char byte, int) { m_answers.append(byte); })
{ }

PtyServer::~PtyServer()
{
    if (m_master >= 0)
        ::close(m_master);
}

bool PtyServer::open(QString* error)
{
    termios raw{};
    cfmakeraw(&raw);
    cfsetispeed(&raw, B9600);
    cfsetospeed(&raw, B9600);
    int slave = -1;
    char name[256] = {};
    if (openpty(&m_master, &slave, name, &raw, nullptr) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Only the client holds the slave open, so its closing is seen as a hang-up.
    ::close(slave);
    m_path = QString::fromLocal8Bit(name);
    return true;
}

void PtyServer::run()
{
    QElapsedTimer clock;
    clock.start();
    bool poweredOff = true;
    char buffer[512];
    while (!m_stopping) {
        pollfd waitFor{m_master, POLLIN, 0};
        ::poll(&waitFor, 1, 100);
        // A virtual line clock follows the real time the client sees.
        const qint64 elapsed = clock.restart();
        if (m_bus->clock().isVirtual())
            m_bus->advance(int(elapsed));
        // n stays -1 when nothing is readable, so an empty poll takes neither branch.
        const ssize_t n = (waitFor.revents & POLLIN) ? ::read(m_master, buffer, sizeof buffer) : -1;
        if (n > 0) {
            poweredOff = false;
            serve(buffer, int(n));
        } else if (waitFor.revents & (POLLHUP | POLLERR)) {
            if (!poweredOff)
                m_emulator.masterReset();
            poweredOff = true;
            // A short pause keeps the loop from spinning while poll keeps reporting the hang-up.
            QThread::msleep(20);
        }
    }
}

void PtyServer::serve(const char* bytes, int size)
{
    // Each chunk is passed at the rate the emulator has when the chunk arrives.
    m_emulator.receive(QByteArray(bytes, size), m_emulator.baud());
    for (int written = 0; written < m_answers.size();) {
        const ssize_t n = ::write(m_master, m_answers.constData() + written, size_t(m_answers.size() - written));
        // A failed or zero-length write drops the rest of the answers.
        if (n <= 0)
            break;
        written += int(n);
    }
    m_answers.clear();
    // m_violationsShown counts the violations already printed, so each one is printed once.
    for (; m_violationsShown < m_emulator.violations().size(); ++m_violationsShown)
        std::fprintf(stderr, "kvm-sim-serial: %s\n", qPrintable(m_emulator.violations().at(m_violationsShown)));
}
