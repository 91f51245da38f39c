/*
 * Runs Deflater compressions on a worker thread so the caller can prepare the next load meanwhile.
 * start moves the state from Idle to Working, run moves it from Working to Done, and finish moves
 * it back to Idle. The destructor moves it to Quitting. One mutex guards the state, the input copy
 * and the result, and one condition variable wakes whichever side waits.
 */
#include "pdf/BackgroundDeflater.h"

namespace DynamicPdf {

BackgroundDeflater::BackgroundDeflater()
    : m_thread([this] { run(); })
{ }

BackgroundDeflater::~BackgroundDeflater()
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Waits for a running load, so the worker never uses m_input or m_deflater while they are
        // destroyed.
        m_changed.wait(lock, [this] { return m_state != State::Working; });
        m_state = State::Quitting;
    }
    m_changed.notify_all();
    m_thread.join();
}

void BackgroundDeflater::start(const char* bytes, int length)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_input.assign(bytes, bytes + length);
        m_state = State::Working;
    }
    m_changed.notify_all();
}

int BackgroundDeflater::finish()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_state != State::Working; });
    // Resetting to Idle lets the worker sleep again; without a start before, finish returns at
    // once with the last result.
    m_state = State::Idle;
    return m_result;
}

void BackgroundDeflater::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_state == State::Working || m_state == State::Quitting; });
        if (m_state == State::Quitting)
            return;
        // The mutex is released during compression so the caller can prepare the next load;
        // m_input must stay untouched meanwhile, which is why start requires the previous load to
        // be finished.
        lock.unlock();
        const int result = m_deflater.compress(m_input.data(), int(m_input.size()));
        lock.lock();
        m_result = result;
        m_state = State::Done;
        m_changed.notify_all();
    }
}

} // namespace DynamicPdf
