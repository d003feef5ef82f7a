// A point that travels a quadratic Bezier curve in a number of frames, with a ring of
// the points it passed so that its owner can draw a trail. Points are three floats
// (x, y, z), passed by address, so a D3DXVECTOR3 can be handed in directly.
#pragma once
#include <cstdint>

struct MirqBezierPoint {
    float x;
    float y;
    float z;
};

class CMirqBezier {
public:
    CMirqBezier();
    ~CMirqBezier();

    CMirqBezier* AllocHistory(uint32_t count);
    CMirqBezier* FreeHistory();
    void Start(const float* start, const float* control, const float* end, int duration);
    bool IsValid() const;
    int Advance(int frames);
    bool Evaluate(float* out, int t) const;
    bool StoreCurrent();
    bool StoreRetargeted();
    void SetEnd(const float* end);
    bool GetHistoryPoint(float* out, int index) const;
    int GetTrailLength() const;
    bool IsFinished() const;
    int GetTime() const { return m_time; }
    int GetClampedTime() const;
    int GetDuration() const { return m_duration; }
    int GetEndTime() const { return m_endTime; }
    CMirqBezier* SetFinishing();
    bool IsFinishing() const { return m_finishing != 0; }

private:
    CMirqBezier(const CMirqBezier&) = delete;
    CMirqBezier& operator=(const CMirqBezier&) = delete;

    bool HasRing() const { return m_history != nullptr && m_historySize > 0; }

    MirqBezierPoint m_start;
    MirqBezierPoint m_control;
    MirqBezierPoint m_end;
    MirqBezierPoint* m_history;
    int32_t m_historySize;
    int32_t m_duration;
    int32_t m_time;
    int32_t m_endTime;
    uint8_t m_finishing;
};
