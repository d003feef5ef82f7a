/*
 * Moves a point along a quadratic Bezier curve over a number of frames and keeps the points it
 * passed in a ring, for a trail. AllocHistory must come before Start, since Start and StoreCurrent
 * do nothing without a ring. The owner then calls Advance each frame, then StoreCurrent to record
 * the point at the new time, and reads the trail back with GetHistoryPoint over GetTrailLength
 * entries. SetEnd can move the end point during a run, and SetFinishing makes IsFinished count
 * from m_endTime instead of the duration.
 */
#include "MirqBezier.h"

#include <new>

namespace {

MirqBezierPoint ToPoint(const float* p)
{
    MirqBezierPoint r = { p[0], p[1], p[2] };
    return r;
}

float Lerp(float a, float b, float s)
{
    return a + (b - a) * s;
}

// Two levels of Lerp give the quadratic point: start 0, control 10, end 0 at s = 0.5 gives inner
// points 5 and 5, so the result is 5.
float Quadratic(float start, float control, float end, float s)
{
    float a = Lerp(start, control, s);
    float b = Lerp(control, end, s);
    return Lerp(a, b, s);
}

} // namespace

CMirqBezier::CMirqBezier()
    : m_start(), m_control(), m_end(), m_history(nullptr), m_historySize(0), m_duration(0),
      m_time(0), m_endTime(0), m_finishing(1)
{
}

CMirqBezier::~CMirqBezier()
{
    FreeHistory();
}

CMirqBezier* CMirqBezier::AllocHistory(uint32_t count)
{
    // A failed allocation leaves no ring and size 0, so HasRing stays false and Start refuses to
    // run.
    FreeHistory();
    m_history = new (std::nothrow) MirqBezierPoint[count];
    if (m_history) {
        m_historySize = static_cast<int32_t>(count);
    }
    return this;
}

CMirqBezier* CMirqBezier::FreeHistory()
{
    delete[] m_history;
    m_history = nullptr;
    m_historySize = 0;
    // Also clears m_finishing, so IsFinished measures from m_duration again.
    m_finishing = 0;
    return this;
}

void CMirqBezier::Start(const float* start, const float* control, const float* end, int duration)
{
    // Without a ring there is nowhere to put point 0 (and no size to wrap by).
    if (!start || !control || !end || !HasRing()) {
        return;
    }
    m_start = ToPoint(start);
    m_control = ToPoint(control);
    m_end = ToPoint(end);
    m_duration = duration;
    // m_endTime starts at the duration and is the last time IsFinished uses once SetFinishing has
    // been called.
    m_endTime = duration;
    m_time = 0;
    m_finishing = 0;
    // Slot 0 holds the start, matching time 0.
    m_history[0] = m_start;
}

bool CMirqBezier::IsValid() const
{
    return m_historySize >= 1 && m_duration >= 1;
}

int CMirqBezier::Advance(int frames)
{
    // A negative step goes back, but never before time 0.
    m_time += frames;
    if (m_time < 0) {
        m_time = 0;
    }
    return m_time;
}

bool CMirqBezier::Evaluate(float* out, int t) const
{
    if (!out) {
        return false;
    }
    // At or past the duration the end point is returned exactly, so the division below is reached
    // only with t below the duration.
    if (t >= m_duration) {
        out[0] = m_end.x;
        out[1] = m_end.y;
        out[2] = m_end.z;
        return true;
    }
    float s = static_cast<float>(t) / static_cast<float>(m_duration);
    out[0] = Quadratic(m_start.x, m_control.x, m_end.x, s);
    out[1] = Quadratic(m_start.y, m_control.y, m_end.y, s);
    out[2] = Quadratic(m_start.z, m_control.z, m_end.z, s);
    return true;
}

bool CMirqBezier::StoreCurrent()
{
    if (!HasRing()) {
        return false;
    }
    float p[3];
    Evaluate(p, m_time);
    // Past the duration nothing more is written, so the ring keeps its last points. The slot is
    // time modulo size: size 8 at time 10 writes slot 2.
    if (m_time <= m_duration) {
        m_history[m_time % m_historySize] = ToPoint(p);
    }
    return true;
}

bool CMirqBezier::StoreRetargeted()
{
    return StoreCurrent();
}

void CMirqBezier::SetEnd(const float* end)
{
    if (end) {
        m_end = ToPoint(end);
    }
}

bool CMirqBezier::GetHistoryPoint(float* out, int index) const
{
    if (!out || !HasRing() || index < 0) {
        return false;
    }
    const MirqBezierPoint& p = m_history[index % m_historySize];
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
    return true;
}

int CMirqBezier::GetTrailLength() const
{
    if (m_time < m_duration) {
        return m_historySize;
    }
    // After the duration the trail shrinks by one a frame: size 8, duration 30, time 33 gives 5,
    // reaching 0 at time 38.
    return m_historySize + m_duration - m_time;
}

bool CMirqBezier::IsFinished() const
{
    int last = m_finishing ? m_endTime : m_duration;
    // Finished once the ring has drained past the last time: duration 30, size 8 is true from time
    // 39. A last time of 0 never finishes.
    return last != 0 && last + m_historySize < m_time;
}

int CMirqBezier::GetClampedTime() const
{
    return m_time < m_duration ? m_time : m_duration;
}

CMirqBezier* CMirqBezier::SetFinishing()
{
    m_finishing = 1;
    return this;
}
