#pragma once
// A one-pole glide of one parameter toward its target, so that slider moves reach the sound
// as smooth curves instead of steps. Owned by an effect; mixing thread only.

#include <algorithm>
#include <cmath>

namespace sonavel::engine {

class Glide {
public:
    // `seconds` is the time constant at `updatesPerSecond` calls of next(); values closer to
    // the target than `tolerance` snap onto it.
    void configure(double seconds, double updatesPerSecond, float tolerance) {
        m_coeff = static_cast<float>(1.0 - std::exp(-1.0 / std::max(1e-9, seconds * updatesPerSecond)));
        m_tolerance = tolerance;
    }
    void jump(float value) { m_current = m_target = value; }
    void setTarget(float target) { m_target = target; }

    float next() {
        const float diff = m_target - m_current;
        if (std::fabs(diff) <= m_tolerance)
            m_current = m_target;
        else
            m_current += m_coeff * diff;
        return m_current;
    }
    float value() const { return m_current; }
    float target() const { return m_target; }
    bool settled() const { return m_current == m_target; }

private:
    float m_current = 0.0f;
    float m_target = 0.0f;
    float m_coeff = 1.0f;
    float m_tolerance = 0.0f;
};

} // namespace sonavel::engine
