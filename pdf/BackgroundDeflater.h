#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "pdf/Deflater.h"

namespace DynamicPdf {

/// Compresses one load at a time on a thread of its own, so that the next load of drawing
/// operators is made while the previous one is compressed: compression is most of a report's
/// work, and the machines have two cores.
class BackgroundDeflater
{
public:
    BackgroundDeflater();
    ~BackgroundDeflater();
    BackgroundDeflater(const BackgroundDeflater&) = delete;
    BackgroundDeflater& operator=(const BackgroundDeflater&) = delete;

    /// Starts compressing a copy of `length` bytes. The load started before must have been
    /// finished.
    void start(const char* bytes, int length);
    /// Waits for the load started last and returns its compressed length, -1 when the
    /// compression failed; the bytes stay at `data()` until the next start.
    int finish();
    const unsigned char* data() const { return m_deflater.data(); }

private:
    enum class State { Idle, Working, Done, Quitting };

    void run();

    Deflater m_deflater;
    std::vector<char> m_input;
    int m_result = -1;
    State m_state = State::Idle;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Last: the thread starts once every member it uses exists.
    std::thread m_thread;
};

} // namespace DynamicPdf
