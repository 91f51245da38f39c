#pragma once

#include "sim/Ds2480bEmulator.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

/// Serves a DS2480B emulator on the master side of a pseudo-terminal: a program that opens the
/// slave side talks to it as to a serial adapter. Closing the slave is a power-off: the
/// emulator waits for its calibration byte again, while the chips on the bus keep their state.
class PtyServer
{
public:
    explicit PtyServer(std::shared_ptr<SimBus> bus);
    ~PtyServer();
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    /// Opens the pseudo-terminal; false with the reason in `error`.
    bool open(QString* error);
    Ds2480bEmulator& emulator() { return m_emulator; }
    /// The slave's path, for example /dev/pts/3.
    QString slavePath() const { return m_path; }
    /// Serves until stop() is called (from another thread) or the process ends.
    void run();
    void stop() { m_stopping = true; }

private:
    void serve(const char* bytes, int size);

    std::shared_ptr<SimBus> m_bus;
    Ds2480bEmulator m_emulator;
    QByteArray m_answers;
    int m_master = -1;
    QString m_path;
    int m_violationsShown = 0;
    std::atomic<bool> m_stopping{false};
};
