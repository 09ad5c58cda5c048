// A 3-vector curve over time.
#pragma once

#include <vector>

#include "engine/core/Math.h"

class ISpline3d {
public:
    virtual ~ISpline3d() = default;
    virtual float BeginTime() const = 0;
    virtual float EndTime() const = 0;
    virtual int IntervalCount() const = 0;
    // Samples at 0, stepT, 2·stepT, … up to EndTime; throws std::invalid_argument for stepT <= 0.
    virtual void Evaluate(std::vector<engine::Vector3>& output, float stepT) const = 0;
    virtual engine::Vector3 Evaluate(float t) const = 0;
    virtual engine::Vector3 EvaluateDerivative(float t) const = 0;
    // Logs every interval.
    virtual void Dump() const = 0;
};
