/*
 * Paces frames at a target rate over replaceable clock and sleep functions. Each Tick measures the
 * time since the last due frame and raises the due flag once a period has passed. It also rolls
 * CountFrame calls up into a per-second FPS value. The first Tick only seeds the timestamps. The
 * constructor raises the system timer to 1 ms resolution, and the destructor lowers it again.
 */
#include "MirqFrameTimer.h"

#include <windows.h>
#include <mmsystem.h>

namespace {

uint32_t SystemClock()
{
    return timeGetTime();
}

void SystemSleep(uint32_t milliseconds)
{
    Sleep(milliseconds);
}

} // namespace

CMirqFrameTimer::CMirqFrameTimer(int framesPerSecond, MirqClockFn clock, MirqSleepFn sleep)
    : m_now(0), m_elapsed(0), m_lastDue(0), m_previousTick(0), m_period(16.0f), m_firstTick(1),
      m_due(0), m_fps(0), m_counter(0), m_accumulator(0), m_lastElapsed(0),
      m_clock(clock ? clock : SystemClock), m_sleep(sleep ? sleep : SystemSleep)
{
    SetFrameRate(framesPerSecond);
    timeBeginPeriod(1);
}

CMirqFrameTimer::~CMirqFrameTimer()
{
    timeEndPeriod(1);
}

void CMirqFrameTimer::SetFrameRate(int framesPerSecond)
{
    m_period = framesPerSecond > 0 ? static_cast<float>(1000.0 / framesPerSecond) : 16.0f;
}

int CMirqFrameTimer::Tick()
{
    if (m_firstTick) {
        uint32_t t = m_clock();
        m_lastDue = m_previousTick = t;
        m_now = 0;
        m_firstTick = 0;
        m_due = 1;
        m_fps = m_counter = 0;
        m_accumulator = m_lastElapsed = 0;
        return 0;
    }
    m_now = m_clock();
    m_elapsed = m_lastElapsed = m_now - m_lastDue;
    if (static_cast<float>(m_elapsed) >= m_period) {
        // At 60 fps the period is 16.67 and whole is 16. A 40 ms gap leaves 8, so the next period
        // is measured from 8 ms ago.
        uint32_t whole = static_cast<uint32_t>(m_period);
        if (whole > 0) {
            m_elapsed %= whole;  // one due frame after a stall; carry below one period
        }
        m_lastDue = m_now - m_elapsed;
        m_due = 1;
        m_sleep(1);
    } else {
        m_due = 0;
    }
    m_accumulator += m_now - m_previousTick;
    if (m_accumulator > 1000) {
        while (m_accumulator > 1000) {
            m_accumulator -= 1000;
        }
        m_fps = m_counter;
        m_counter = 0;
    }
    m_previousTick = m_now;
    return static_cast<int>(m_lastElapsed);
}
