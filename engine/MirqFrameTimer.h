// Frame timing at a target rate: the frame-due flag and frames counted per second.
// It never holds a frame back; on a due frame it sleeps 1 ms.
#pragma once
#include <cstdint>

typedef uint32_t (*MirqClockFn)();
typedef void (*MirqSleepFn)(uint32_t milliseconds);

class CMirqFrameTimer {
public:
    // clock and sleep default to timeGetTime and Sleep; tests pass their own.
    explicit CMirqFrameTimer(int framesPerSecond, MirqClockFn clock = nullptr, MirqSleepFn sleep = nullptr);
    ~CMirqFrameTimer();

    void SetFrameRate(int framesPerSecond);
    int Tick();
    bool IsFrameDue() const { return m_due != 0; }
    int GetFps() const { return m_fps; }
    void CountFrame() { ++m_counter; }

    float GetPeriod() const { return m_period; }
    uint32_t GetLastDue() const { return m_lastDue; }
    uint32_t GetElapsed() const { return m_elapsed; }

private:
    CMirqFrameTimer(const CMirqFrameTimer&) = delete;
    CMirqFrameTimer& operator=(const CMirqFrameTimer&) = delete;

    uint32_t m_now;
    uint32_t m_elapsed;
    uint32_t m_lastDue;
    uint32_t m_previousTick;
    float m_period;
    uint8_t m_firstTick;
    uint8_t m_due;
    int32_t m_fps;
    int32_t m_counter;
    uint32_t m_accumulator;
    uint32_t m_lastElapsed;
    MirqClockFn m_clock;
    MirqSleepFn m_sleep;
};
