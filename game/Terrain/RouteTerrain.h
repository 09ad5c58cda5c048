// The level's course: a road swept along a smooth curve through the RouteTerrainPoint markers below this
// object, with an arc-shaped cross-section whose angle, width, height and bumpiness follow the points, holes
// where the author marked gaps, and noise bumps. One mesh serves both the renderer and the mesh collider.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/MeshCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reference.h"
#include "engine/scene/TemplateFault.h"
#include "framework/spline/ConstSpline1d.h"
#include "framework/spline/LinearSpline3d.h"
#include "framework/spline/NaturalCubicSpline.h"
#include "framework/spline/PerlinNoise.h"
#include "framework/spline/PlateauCubicSpline.h"
#include "game/Terrain/ITerrain.h"

class RouteTerrainPoint;

class RouteTerrain final : public engine::Component, public ITerrain {
    HP_COMPONENT(RouteTerrain)
public:
    // A 16-bit index addresses this many vertices; a course that needs as many is cut short.
    static constexpr int kMaxVertexCount = 65536;
    // Most cells across the road: two rings of them must fit the vertex limit.
    static constexpr int kMaxXMeshGridCount = kMaxVertexCount / 2 - 1;
    // Fewest control points of a course, and how far apart neighbours must at least lie.
    static constexpr int kMinPointCount = 2;
    static constexpr float kMinPointSpacing = 1e-3f;
    // Limits of authored values beyond which a course is refused rather than built.
    static constexpr float kMaxCoordinate = 1e6f;
    static constexpr float kMinSectorAngle = 1;
    static constexpr float kMaxWidth = 1e4f;
    static constexpr float kMaxBumpHeight = 1e4f; // |yScale × bumpFactor|
    static constexpr int kMaxOctaves = 64;
    static constexpr int kMaxTableResolution = 1024;

    // Author-set: where the course mesh is shown and collided with.
    engine::ComponentRef<engine::MeshFilter> meshFilter;
    engine::ComponentRef<engine::MeshRenderer> meshRenderer;
    engine::ComponentRef<engine::MeshCollider> collider;
    // Author-set: the noise of the bumps.
    float persistence = 0.5f;
    int octaves = 48;
    int tableResolution = 16;
    float tableWorldSize = 512;
    // Seed of the bump noise, so a course looks and plays the same on every load. 0 derives it from the
    // control points' positions, which gives every course its own bumps without authoring one.
    int noiseSeed = 0;
    // Author-set: the mesh.
    int xMeshGridCount = 128; // cells across the road
    float yScale = 10;        // height of the noise bumps
    float uvScale = 1;

    RouteTerrain();
    void Fields(engine::FieldVisitor& v) override;

    void ManualStart(bool zFlipped) override;
    void SetMaterial(std::shared_ptr<engine::Material> material) override;
    float GetParameterizedPosition(const engine::Vector3& worldPoint) const override;
    engine::Vector3 GetStartDirection() const override;
    engine::Vector3 GetRoadCenter(float parameterizedPosition) const override;
    float GetRoadWidth(float parameterizedPosition) const override;
    float GetProgress(float parameterizedPosition) const override;
    engine::Quaternion CalcInterpolatedPose(const engine::Vector3& worldPoint,
                                            float parameterizedPosition) const override;

    // What in the authored values keeps this course from making a road, one fault per value, each message
    // naming the object and the value; empty for a sound course. Nothing is built or allocated to find out.
    std::vector<engine::TemplateFault> CheckCourse() const;
    // The faults that left the course empty at ManualStart; empty when it was built.
    const std::vector<std::string>& BuildErrors() const override { return buildErrors_; }

    // The course mesh ("RouteTerrain"), shared by the mesh renderer and the mesh collider; made by ManualStart.
    const engine::MeshPtr& mesh() const { return mesh_; }

    // The curves over the route time, valid after ManualStart.
    const NaturalCubicSpline& routeSpline() const { return routeSpline_; }
    const PlateauCubicSpline& parameterSpline() const { return parameterSpline_; }   // angle, width, ring step
    const PlateauCubicSpline& parameterSpline2() const { return parameterSpline2_; } // bump factor, up offset, 0
    const LinearSpline3d& upVectorSpline() const { return upVectorSpline_; }
    const ConstSpline1d& gapSpline() const { return gapSpline_; } // 0 in a gap, 1 on the road
    const PerlinNoise* perlinNoise() const { return perlinNoise_.get(); }

private:
    // Markers of this object and its active descendants, parents before children, in child order.
    static void CollectPoints(std::vector<RouteTerrainPoint*>& points, engine::GameObject* node);
    void MakeSplines(const std::vector<RouteTerrainPoint*>& points, bool zFlipped);
    void UpdateMesh();
    void ClearSplines();
    uint32_t NoiseSeed(const std::vector<RouteTerrainPoint*>& points) const;
    bool HasRoute() const { return !routeSpline_.intervals.empty(); }

    engine::MeshPtr mesh_;
    std::unique_ptr<PerlinNoise> perlinNoise_;
    NaturalCubicSpline routeSpline_;
    PlateauCubicSpline parameterSpline_;
    PlateauCubicSpline parameterSpline2_;
    LinearSpline3d upVectorSpline_;
    ConstSpline1d gapSpline_;
    std::vector<std::string> buildErrors_;
    // The last answer of GetParameterizedPosition, where the next search starts looking (any time would do).
    mutable float lastParameterizedPosition_ = std::numeric_limits<float>::quiet_NaN();
};
