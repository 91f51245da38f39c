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
    : bus(bus), emulator(bus, [this](char byte, int) { answers.append(byte); })
{
}

PtyServer::~PtyServer()
{
    if (master >= 0)
        ::close(master);
}

bool PtyServer::open(QString* error)
{
    termios raw{};
    cfmakeraw(&raw);
    cfsetispeed(&raw, B9600);
    cfsetospeed(&raw, B9600);
    int slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, &raw, nullptr) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Only the client holds the slave open, so its closing is seen as a hang-up.
    ::close(slave);
    path = QString::fromLocal8Bit(name);
    return true;
}

void PtyServer::run()
{
    QElapsedTimer clock;
    clock.start();
    bool poweredOff = true;
    char buffer[512];
    while (!stopping) {
        pollfd waitFor{master, POLLIN, 0};
        ::poll(&waitFor, 1, 100);
        // A virtual line clock follows the real time the client sees.
        const qint64 elapsed = clock.restart();
        if (bus->clock().isVirtual())
            bus->advance(int(elapsed));
        const ssize_t n = (waitFor.revents & POLLIN) ? ::read(master, buffer, sizeof buffer) : -1;
        if (n > 0) {
            poweredOff = false;
            serve(buffer, int(n));
        } else if (waitFor.revents & (POLLHUP | POLLERR)) {
            if (!poweredOff)
                emulator.masterReset();
            poweredOff = true;
            QThread::msleep(20);
        }
    }
}

void PtyServer::serve(const char* bytes, int size)
{
    for (int i = 0; i < size; ++i)
        emulator.receive(quint8(bytes[i]), emulator.baud());
    for (int written = 0; written < answers.size();) {
        const ssize_t n = ::write(master, answers.constData() + written, size_t(answers.size() - written));
        if (n <= 0)
            break;
        written += int(n);
    }
    answers.clear();
    for (; violationsShown < emulator.violations().size(); ++violationsShown)
        std::fprintf(stderr, "kvm-sim-serial: %s\n", qPrintable(emulator.violations().at(violationsShown)));
}
