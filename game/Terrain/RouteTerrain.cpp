/*
 * Builds a road mesh from the control points found below the object and answers questions about
 * places along it. ManualStart collects and checks the points, then makes the noise, the splines
 * and the mesh, in that order, because each step uses the one before. The splines share one array
 * of times, so a single parameter fetches centre, width, up direction and gap for the same place.
 * When a check fails the splines are emptied instead, the mesh comes out empty and the queries
 * return neutral values such as zero or identity.
 */
#include "game/Terrain/RouteTerrain.h"

#include <bit>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "framework/math/Random32.h"
#include "framework/math/TextFormat.h"
#include "framework/spline/SplineUtility.h"
#include "game/Terrain/CourseRuns.h"
#include "game/Terrain/RouteTerrainPoint.h"

HP_REGISTER_COMPONENT(RouteTerrain);

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr int kNearestSamples = 64;
constexpr int kDirectionSamples = 128;
// Rows of the grid per render run: the picture culls and coarsens the course by runs.
constexpr int kRowsPerRun = 8;

std::string PointName(const RouteTerrainPoint* p) { return "point \"" + p->gameObject()->name() + "\""; }
} // namespace

RouteTerrain::RouteTerrain() :
    routeSpline_(std::vector<Vector3>{}), parameterSpline_(std::vector<Vector3>{}),
    parameterSpline2_(std::vector<Vector3>{}), upVectorSpline_(std::vector<Vector3>{}),
    gapSpline_(std::vector<float>{}) {}

// CheckCourse repeats these names in its faults to point at the bad field, so a name changed here
// must change there too.
void RouteTerrain::Fields(engine::FieldVisitor& v) {
    using engine::Field;
    Component::Fields(v);
    Field(v, "meshFilter", meshFilter);
    Field(v, "meshRenderer", meshRenderer);
    Field(v, "collider", collider);
    Field(v, "persistence", persistence);
    Field(v, "octaves", octaves);
    Field(v, "tableResolution", tableResolution);
    Field(v, "tableWorldSize", tableWorldSize);
    Field(v, "noiseSeed", noiseSeed);
    Field(v, "xMeshGridCount", xMeshGridCount);
    Field(v, "yScale", yScale);
    Field(v, "uvScale", uvScale);
}

void RouteTerrain::ManualStart(bool zFlipped) {
    mesh_ = std::make_shared<engine::Mesh>("RouteTerrain");
    std::vector<RouteTerrainPoint*> points;
    CollectPoints(points, gameObject());
    // The markers are visible while the course is authored, not in play.
    for (RouteTerrainPoint* p : points)
        if (auto* renderer = p->gameObject()->GetComponent<engine::MeshRenderer>()) renderer->setEnabled(false);
    // Bad authored values leave the course empty; the level that holds it reports them once, with its
    // file, and is not played.
    buildErrors_.clear();
    for (const engine::TemplateFault& fault : CheckCourse()) buildErrors_.push_back(fault.message);
    if (buildErrors_.empty()) {
        Pelmo::Random32 random(static_cast<int>(NoiseSeed(points)));
        perlinNoise_ = std::make_unique<PerlinNoise>(persistence, octaves, tableResolution, tableWorldSize, random);
        MakeSplines(points, zFlipped);
    } else {
        ClearSplines();
    }
    // Runs for a refused course as well, so that the filter and the collider receive an empty mesh
    // rather than keep an earlier one.
    UpdateMesh();
}

// Collects the faults instead of stopping at the first, and reads only authored values, so it does
// not depend on ManualStart. Range tests are written as !(value is good) where a float may be NaN:
// NaN fails each comparison, so the negated form refuses it, while a plain "value is bad" test
// would let it through.
std::vector<engine::TemplateFault> RouteTerrain::CheckCourse() const {
    std::vector<engine::TemplateFault> errors;
    const std::string self = "RouteTerrain \"" + gameObject()->name() + "\": ";
    auto refuseAt = [&](const engine::GameObject* object, const char* component, const char* field,
                        const std::string& what) {
        errors.push_back({object, component, field, self + what});
    };
    auto refuse = [&](const std::string& what, const char* field = "") {
        refuseAt(gameObject(), kTypeName, field, what);
    };
    auto number = [](float v) { return Pelmo::TextFormat::Shortest(v); };
    if (xMeshGridCount < 1 || xMeshGridCount > kMaxXMeshGridCount)
        refuse("xMeshGridCount " + std::to_string(xMeshGridCount) + " is outside 1.." +
                   std::to_string(kMaxXMeshGridCount),
               "xMeshGridCount");
    if (octaves < 1 || octaves > kMaxOctaves)
        refuse("octaves " + std::to_string(octaves) + " is outside 1.." + std::to_string(kMaxOctaves), "octaves");
    if (tableResolution < 1 || tableResolution > kMaxTableResolution)
        refuse("tableResolution " + std::to_string(tableResolution) + " is outside 1.." +
                   std::to_string(kMaxTableResolution),
               "tableResolution");
    if (!(tableWorldSize > 0.0f) || !std::isfinite(tableWorldSize))
        refuse("tableWorldSize " + number(tableWorldSize) + " must be positive", "tableWorldSize");
    if (!std::isfinite(persistence)) refuse("persistence " + number(persistence) + " must be finite", "persistence");
    if (!std::isfinite(yScale)) refuse("yScale " + number(yScale) + " must be finite", "yScale");
    if (!std::isfinite(uvScale)) refuse("uvScale " + number(uvScale) + " must be finite", "uvScale");

    std::vector<RouteTerrainPoint*> points;
    CollectPoints(points, gameObject());
    // Too few points end the check here, but the faults already found in the terrain's own fields
    // are still returned.
    if (static_cast<int>(points.size()) < kMinPointCount) {
        refuse("has " + std::to_string(points.size()) + " control points; a course needs at least " +
               std::to_string(kMinPointCount));
        return errors;
    }
    const RouteTerrainPoint* previous = nullptr;
    for (const RouteTerrainPoint* p : points) {
        auto bad = [&](const char* field, float value, const char* rule) {
            refuseAt(p->gameObject(), RouteTerrainPoint::kTypeName, field,
                     PointName(p) + ": " + field + " " + number(value) + " " + rule);
        };
        // The angle later divides the width to give the arc's radius, so small angles make it grow
        // fast: a width of 10 has radius 3.18 at 180 degrees but 573 at 1 degree.
        if (!(p->SectorAngle() >= kMinSectorAngle && p->SectorAngle() <= 360.0f))
            bad("sectorAngle", p->SectorAngle(), ("is outside " + number(kMinSectorAngle) + "..360").c_str());
        if (!(p->Width() > 0.0f && p->Width() <= kMaxWidth))
            bad("width", p->Width(), ("is outside (0, " + number(kMaxWidth) + "]").c_str());
        // This is the distance UpdateMesh advances per ring. With zero or a negative value it
        // would never reach the end of the route and would add rings up to the vertex limit.
        if (!(p->TangentGridSize() > 0.0f) || !std::isfinite(p->TangentGridSize()))
            bad("tangentGridSize", p->TangentGridSize(), "must be positive");
        // The limit is on the product, since that is the height the mesh uses. A NaN yScale is
        // therefore reported at each point as well as on the terrain.
        if (!(std::fabs(p->BumpFactor() * yScale) <= kMaxBumpHeight))
            bad("bumpFactor", p->BumpFactor(), ("makes bumps higher than " + number(kMaxBumpHeight)).c_str());
        if (!std::isfinite(p->MeshUpOffset())) bad("meshUpOffset", p->MeshUpOffset(), "must be finite");
        const Vector3 position = p->transform()->position();
        // Only the first bad axis of a point is reported, and such a point skips the spacing test,
        // where a NaN distance would mean nothing.
        bool placed = true;
        for (int axis = 0; axis < 3; ++axis)
            if (!(std::fabs(position[axis]) <= kMaxCoordinate)) {
                bad("position", position[axis], ("is beyond " + number(kMaxCoordinate)).c_str());
                placed = false;
                break;
            }
        // Only neighbours along the route are compared, because the spline times are spaced by the
        // distance between them. Points further apart in the list may share a place.
        if (placed && previous && (position - previous->transform()->position()).magnitude() < kMinPointSpacing)
            refuseAt(p->gameObject(), "", "position",
                     PointName(p) + " lies at the same place as " + PointName(previous));
        previous = p;
    }
    return errors;
}

void RouteTerrain::SetMaterial(std::shared_ptr<engine::Material> material) {
    if (meshRenderer) meshRenderer->setSharedMaterial(std::move(material));
}

// Walks depth first, a node before its children and the children in their order, and this order is
// the order of the road. An inactive child is left out with everything below it; the starting
// node's own state is not tested.
void RouteTerrain::CollectPoints(std::vector<RouteTerrainPoint*>& points, engine::GameObject* node) {
    if (auto* point = node->GetComponent<RouteTerrainPoint>()) points.push_back(point);
    for (engine::Transform* child : node->transform()->children())
        if (child->gameObject()->activeInHierarchy()) CollectPoints(points, child->gameObject());
}

uint32_t RouteTerrain::NoiseSeed(const std::vector<RouteTerrainPoint*>& points) const {
    if (noiseSeed != 0) return static_cast<uint32_t>(noiseSeed);
    // FNV-1a over the bits of the authored positions: the same course always gets the same bumps, and the
    // mirrored run of a course shares them.
    uint32_t hash = 2166136261u;
    for (const RouteTerrainPoint* p : points) {
        const Vector3 position = p->transform()->position();
        for (int axis = 0; axis < 3; ++axis) {
            hash ^= std::bit_cast<uint32_t>(position[axis] + 0.0f); // -0 and +0 are one position
            // Multiplying after each value makes the order of points and axes count. A change to
            // this mixing gives new bumps to the courses that leave noiseSeed at 0.
            hash *= 16777619u;
        }
    }
    return hash != 0 ? hash : 1u; // a zero seed would make the generator take the clock
}

// Drops whatever an earlier ManualStart built, so a refused course cannot go on answering with the
// old route.
void RouteTerrain::ClearSplines() {
    routeSpline_.intervals.clear();
    parameterSpline_.intervals.clear();
    parameterSpline2_.intervals.clear();
    upVectorSpline_.intervals.clear();
    gapSpline_.intervals.clear();
}

// Mirrors the points if asked, packs their values into vectors and fits the splines. UpdateMesh
// and GetRoadWidth unpack by position: sector angle, width and ring spacing in one spline, bump
// factor and up offset in the other, so the order here must match theirs.
void RouteTerrain::MakeSplines(const std::vector<RouteTerrainPoint*>& points, bool zFlipped) {
    std::vector<Vector3> positions, parameters, bumps, upDirections;
    std::vector<float> gaps;
    for (const RouteTerrainPoint* p : points) {
        Vector3 position = p->transform()->position();
        Vector3 up = p->transform()->up();
        if (zFlipped) {
            position.z = -position.z;
            up.z = -up.z;
        }
        positions.push_back(position);
        upDirections.push_back(up);
        parameters.emplace_back(p->SectorAngle(), p->Width(), p->TangentGridSize());
        bumps.emplace_back(p->BumpFactor(), p->MeshUpOffset(), 0.0f);
        gaps.push_back(p->IsGap() ? 0.0f : 1.0f);
    }
    const std::vector<float> times = SplineUtility::GenerateTimeArrayByDistance(positions, 1.0f);
    routeSpline_ = NaturalCubicSpline(positions, times);
    parameterSpline_ = PlateauCubicSpline(parameters, times);
    parameterSpline2_ = PlateauCubicSpline(bumps, times);
    gapSpline_ = ConstSpline1d(gaps, times);

    // The road's frame is carried along the route: each point turns it by the route's change of direction,
    // unless the point fixes the roll with its own up.
    std::vector<Vector3> ups;
    if (!points.empty()) {
        Vector3 previous = routeSpline_.EvaluateDerivative(times[0]);
        // World up starts the frame unless the first point brings its own. LookRotation squares
        // the up direction to the route, which is why the frame's up is stored below and not the
        // authored one.
        Quaternion frame =
            Quaternion::LookRotation(previous, points[0]->UsesUpVector() ? upDirections[0] : Vector3::up());
        ups.push_back(frame * Vector3::up());
        for (size_t i = 1; i < points.size(); ++i) {
            const Vector3 forward = routeSpline_.EvaluateDerivative(times[i]);
            if (points[i]->UsesUpVector())
                frame = Quaternion::LookRotation(forward, upDirections[i]);
            else
                frame = Quaternion::FromToRotation(previous, forward) * frame;
            ups.push_back(frame * Vector3::up());
            previous = forward;
        }
    }
    upVectorSpline_ = LinearSpline3d(ups, times);
}

// Walks the route from 0 in steps of the local ring spacing and lays a ring of n + 1 vertices at
// each stop. The last ring is the last stop before the end time: with an end of 10 and a spacing
// of 3 the rings lie at 0, 3, 6 and 9.
void RouteTerrain::UpdateMesh() {
    const float endTime = routeSpline_.EndTime();
    std::vector<Vector3> vertices;
    std::vector<Vector2> uvs;
    std::vector<engine::Color32> colors;
    std::vector<int> triangles;
    std::vector<CourseRuns::Row> rows;
    int ringVertices = 0;
    if (HasRoute() && endTime > 0.0f) {
        const int n = xMeshGridCount;
        const size_t ringSize = static_cast<size_t>(n) + 1;
        ringVertices = n + 1;
        float s = 0.0f;
        float v = 0.0f;
        for (int k = 0;; ++k) {
            const Vector3 center = routeSpline_.Evaluate(s);
            const Quaternion frame =
                Quaternion::LookRotation(routeSpline_.EvaluateDerivative(s), upVectorSpline_.Evaluate(s));
            const Vector3 up = frame * Vector3::up();
            const Vector3 right = frame * Vector3::right();
            const Vector3 parameters = parameterSpline_.Evaluate(s);
            const float angle = parameters.x, width = parameters.y, step = parameters.z;
            const Vector3 bumps = parameterSpline2_.Evaluate(s);
            const float bumpHeight = yScale * bumps.x;
            // Decides only whether quads join this ring to the one before. The ring's vertices are
            // laid in a gap too, so ring k always starts at vertex k * ringSize.
            const bool onRoad = gapSpline_.Evaluate(s) > 0.0f;

            // The arc's centre lies one radius above the road's lowest point.
            const float radius = width / (angle * kDegToRad);
            const Vector3 arcCenter = center + up * (radius + bumps.y);
            for (int j = 0; j <= n; ++j) {
                const float h = static_cast<float>(j) / static_cast<float>(n) - 0.5f;
                const float theta = angle * h * kDegToRad;
                // Sampled by distance across and along the road, not by grid index, so a finer
                // grid shows the same bumps in more detail.
                const float noise = perlinNoise_->GetValue(width * h, s);
                const float r = radius - noise * bumpHeight;
                // In the middle theta is 0 and the radius cancels, leaving center + up * (bumps.y
                // + noise * bumpHeight): positive noise raises the surface towards the arc's
                // centre. At 180 degrees the lips reach theta = -90 and 90 and lie level with that
                // centre.
                vertices.push_back(arcCenter + right * (r * std::sin(theta)) - up * (r * std::cos(theta)));
                uvs.emplace_back(width * h * uvScale, v);
                // Red runs from the left lip (0) to the right lip (1): the course's material paints its floor,
                // walls and lips from it whatever the road's width.
                colors.emplace_back(static_cast<uint8_t>(std::lround(255.0f * (h + 0.5f))), 255, 255, 255);
            }
            const size_t trianglesBefore = triangles.size();
            if (k >= 1 && onRoad) {
                rows.push_back({k, static_cast<int>(trianglesBefore)});
                for (int j = 0; j < n; ++j) {
                    const int a = (k - 1) * static_cast<int>(ringSize) + j;
                    const int b = k * static_cast<int>(ringSize) + j;
                    // With n = 4, the first quad of ring 1 has a = 0 and b = 5 and gives triangles
                    // 0, 5, 1 and 5, 6, 1. AddQuads in CourseRuns repeats this winding and counts
                    // six indices per column, so both must change together.
                    triangles.insert(triangles.end(), {a, b, a + 1, b, b + 1, a + 1});
                }
            }
            s += step;
            v += step * uvScale;
            if (vertices.size() >= static_cast<size_t>(kMaxVertexCount)) {
                engine::Log::Error("65536頂点超えた! tangentGridSize小さすぎるか、コース長すぎる。t=" +
                                   Pelmo::TextFormat::Shortest(s) + " / " + Pelmo::TextFormat::Shortest(endTime));
                // The ring that reached the limit does not fit 16-bit indices; the course ends before it.
                vertices.resize(vertices.size() - ringSize);
                uvs.resize(uvs.size() - ringSize);
                colors.resize(colors.size() - ringSize);
                triangles.resize(trianglesBefore);
                // A ring in a gap recorded no row, so the last row is removed only if it belongs
                // to this ring; otherwise a good earlier row would be lost.
                if (!rows.empty() && rows.back().ring == k) rows.pop_back();
                break;
            }
            if (!(s < endTime)) break;
        }
    }

    mesh_->Clear();
    mesh_->SetVertices(std::move(vertices));
    mesh_->SetUVs(std::move(uvs));
    mesh_->SetColors(std::move(colors));
    mesh_->SetSubMeshCount(1);
    mesh_->SetTriangles(std::move(triangles), 0);
    mesh_->RecalculateNormals();
    // Tangents are built on the normals and UVs, so this comes after both.
    mesh_->RecalculateTangents();
    // The local vertices were moved into the mesh, so they are read back from it. Without a route
    // ringVertices is 0, but rows is empty too and Build returns no runs.
    mesh_->SetRuns(CourseRuns::Build(mesh_->vertices(), ringVertices, rows, kRowsPerRun), 0);
    if (meshFilter) meshFilter->setSharedMesh(mesh_);
    if (collider) collider->setSharedMesh(mesh_);
    engine::Log::Info("RouteTerrain: vertices=" + std::to_string(mesh_->vertexCount()) +
                      " Len=" + Pelmo::TextFormat::Shortest(endTime));
}

// Hands the previous answer to the search and stores the new one even though the method is const,
// so a result may depend on the call before it.
float RouteTerrain::GetParameterizedPosition(const Vector3& worldPoint) const {
    if (!HasRoute()) return 0.0f;
    float t = 0.0f;
    routeSpline_.FindNearest(t, worldPoint, kNearestSamples, lastParameterizedPosition_);
    lastParameterizedPosition_ = t;
    return t;
}

Vector3 RouteTerrain::GetStartDirection() const {
    return HasRoute() ? routeSpline_.EvaluateDerivative(0.0f) : Vector3::zero();
}

Vector3 RouteTerrain::GetRoadCenter(float parameterizedPosition) const {
    return HasRoute() ? routeSpline_.Evaluate(parameterizedPosition) : Vector3::zero();
}

float RouteTerrain::GetRoadWidth(float parameterizedPosition) const {
    if (!HasRoute()) return 0.0f;
    const Vector3 parameters = parameterSpline_.Evaluate(parameterizedPosition);
    // The chord of an arc of length W and angle A.
    const float a = parameters.x * kDegToRad;
    // A width of 10 bent over 180 degrees has radius 3.18 and is 6.37 across; at 360 degrees the
    // lips meet and the result is about 0.
    return 2.0f * (parameters.y / a) * std::sin(a / 2.0f);
}

// Not clamped: a position past the end gives more than 1. The test on the end time also covers an
// empty route.
float RouteTerrain::GetProgress(float parameterizedPosition) const {
    const float endTime = routeSpline_.EndTime();
    return endTime > 0.0f ? parameterizedPosition / endTime : 0.0f;
}

Quaternion RouteTerrain::CalcInterpolatedPose(const Vector3& worldPoint, float parameterizedPosition) const {
    if (!HasRoute()) return Quaternion::identity();
    // The direction depends on worldPoint as well as on the parameter, whereas the up direction
    // comes from the parameter alone, so the two arguments should describe the same place.
    const Vector3 forward = routeSpline_.CalcDerivativeField(worldPoint, parameterizedPosition, kDirectionSamples);
    return Quaternion::LookRotation(forward, upVectorSpline_.Evaluate(parameterizedPosition));
}
