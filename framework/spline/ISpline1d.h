// A scalar curve over time.
#pragma once

#include <vector>

class ISpline1d {
public:
    virtual ~ISpline1d() = default;
    virtual float BeginTime() const = 0;
    virtual float EndTime() const = 0;
    virtual int IntervalCount() const = 0;
    // Samples at 0, stepT, 2·stepT, … up to EndTime; throws std::invalid_argument for stepT <= 0.
    virtual void Evaluate(std::vector<float>& output, float stepT) const = 0;
    virtual float Evaluate(float t) const = 0;
    virtual float EvaluateDerivative(float t) const = 0;
    // Logs every interval.
    virtual void Dump() const = 0;
};
