// What the level asks of its course: where along the road a point is, the road's centre, width and
// orientation there, and how much of the course lies behind.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class Material;
}

class ITerrain {
public:
    virtual ~ITerrain() = default;

    // Builds the course; zFlipped mirrors it front to back.
    virtual void ManualStart(bool zFlipped) = 0;
    // Why ManualStart could not build a playable course (one line per fault); empty when it could.
    virtual const std::vector<std::string>& BuildErrors() const = 0;
    virtual void SetMaterial(std::shared_ptr<engine::Material> material) = 0;
    // Route time of the road point nearest to worldPoint (roughly the distance along the road).
    virtual float GetParameterizedPosition(const engine::Vector3& worldPoint) const = 0;
    // The road's direction at its start, not normalised.
    virtual engine::Vector3 GetStartDirection() const = 0;
    virtual engine::Vector3 GetRoadCenter(float parameterizedPosition) const = 0;
    // Straight width across the road's cross-section.
    virtual float GetRoadWidth(float parameterizedPosition) const = 0;
    // 0 at the start, 1 at the end of the route.
    virtual float GetProgress(float parameterizedPosition) const = 0;
    // The road's frame near worldPoint: forward along the road, up the road's up.
    virtual engine::Quaternion CalcInterpolatedPose(const engine::Vector3& worldPoint,
                                                    float parameterizedPosition) const = 0;
};
