/*
 * Builds convex hulls that carry a bounding sphere, and collides them with triangle meshes using a
 * cheap sphere test ahead of Bullet's own hull-to-triangle test. Once the two create functions are
 * registered, the dispatcher asks them for an algorithm object per hull and mesh pair. On each
 * pass that object moves the hull's sphere into the mesh's frame and sets the reach, then the mesh
 * feeds its candidate triangles to the callback, which drops the far ones. The surviving triangles
 * add their contacts to the one manifold the callback holds for the pair.
 */
#include "engine/physics/detail/HullCollision.h"

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/detail/BulletMath.h"

namespace engine {

namespace {

// A convex hull that knows the sphere around its points (in its own frame, margin not included).
class HullShape final : public btConvexHullShape {
public:
    // Takes the middle of the points' box as centre and the farthest point from it as radius:
    // points (0,0,0), (4,0,0) and (0,2,0) give centre (2,1,0) and radius sqrt(5). The sphere
    // encloses every point but need not be the smallest. It is not updated by later point changes,
    // and it ignores local scaling, which processCollision applies.
    void FindBoundingSphere() {
        const btVector3* p = getUnscaledPoints();
        const int n = getNumPoints();
        btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
        for (int i = 0; i < n; ++i) {
            lo.setMin(p[i]);
            hi.setMax(p[i]);
        }
        // Without points lo and hi still hold their inverted start values, so the centre falls
        // back to the origin and the radius stays 0.
        centre_ = n > 0 ? (lo + hi) * btScalar(0.5) : btVector3(0, 0, 0);
        btScalar r2 = 0;
        for (int i = 0; i < n; ++i) r2 = std::max(r2, (p[i] - centre_).length2());
        radius_ = std::sqrt(r2);
    }
    const btVector3& centre() const { return centre_; }
    btScalar radius() const { return radius_; }

private:
    btVector3 centre_{0, 0, 0};
    btScalar radius_ = 0;
};

// The squared distance from p to the triangle abc (the closest point by the triangle's Voronoi regions).
btScalar SquaredDistanceToTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
    const btVector3 ab = b - a, ac = c - a, ap = p - a;
    const btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
    // p lies behind both edges that leave a, so a itself is closest. With a at the origin, b
    // (1,0,0), c (0,1,0) and p (-1,-1,0), d1 and d2 are both -1 and the result is 2.
    if (d1 <= 0 && d2 <= 0) return ap.length2();
    const btVector3 bp = p - b;
    const btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) return bp.length2();
    // vc, vb and va are the unscaled barycentric weights of c, b and a. One that is not positive
    // puts p's projection on or beyond the edge opposite that corner. In the same triangle p
    // (0.5,-1,0) gives vc = -1, so the closest point is halfway along ab and the result is 1.
    const btScalar vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return (ap - ab * (d1 / (d1 - d3))).length2();
    const btVector3 cp = p - c;
    const btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) return cp.length2();
    const btScalar vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return (ap - ac * (d2 / (d2 - d6))).length2();
    const btScalar va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
        return (bp - (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)))).length2();
    const btScalar sum = va + vb + vc;
    if (!(sum > 0)) return 0; // a degenerate triangle: let the full test decide
    // All weights are positive here, so the projection falls inside, and dividing by the sum
    // yields its position: p (0.25,0.25,2) has weights 0.5, 0.25 and 0.25, and a result of 4.
    return (ap - ab * (vb / sum) - ac * (vc / sum)).length2();
}

// Bullet's per-triangle hull test, entered only by triangles within reach of the hull's sphere.
class NearTriangles final : public btConvexTriangleCallback {
public:
    using btConvexTriangleCallback::btConvexTriangleCallback;
    void processTriangle(btVector3* triangle, int partId, int triangleIndex) override {
        if (SquaredDistanceToTriangle(centre, triangle[0], triangle[1], triangle[2]) > reach2) return;
        btConvexTriangleCallback::processTriangle(triangle, partId, triangleIndex);
    }
    btVector3 centre{0, 0, 0}; // the hull's sphere, in the mesh's frame
    btScalar reach2 = 0;       // squared: the sphere's radius and everything a contact may be away from it
};

// Float slack on the reach, far below any distance that matters to a contact.
constexpr btScalar kReachSlack = 1e-4f;

// One object serves one pair and lives across steps, so the manifold in its callback keeps contact
// points from step to step. swapped_ records that body0 is the mesh.
class HullMeshAlgorithm final : public btActivatingCollisionAlgorithm {
public:
    HullMeshAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                      const btCollisionObjectWrapper* body1, bool swapped) :
        btActivatingCollisionAlgorithm(ci, body0, body1),
        triangles_(ci.m_dispatcher1, body0, body1, swapped), swapped_(swapped) {}

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* result) override {
        const btCollisionObjectWrapper* hullWrap = swapped_ ? body1 : body0;
        const btCollisionObjectWrapper* meshWrap = swapped_ ? body0 : body1;
        const auto* hull = static_cast<const btConvexHullShape*>(hullWrap->getCollisionShape());
        const auto* mesh = static_cast<const btConcaveShape*>(meshWrap->getCollisionShape());
        const btScalar meshMargin = mesh->getMargin();
        result->setPersistentManifold(triangles_.m_manifoldPtr);
        // This works out the hull's box in the mesh's frame and stores the wrappers, so it has to
        // come before the box is read and before any triangle is processed.
        triangles_.setTimeStepAndCounters(meshMargin, info, hullWrap, meshWrap, result);
        triangles_.m_manifoldPtr->setBodies(hullWrap->getCollisionObject(), meshWrap->getCollisionObject());

        // The hull's sphere in the mesh's frame; a triangle farther from it than the margins and the
        // distance at which a contact point is kept cannot touch the hull.
        btVector3 centre(0, 0, 0);
        btScalar radius = BT_LARGE_FLOAT;
        if (const auto* known = dynamic_cast<const HullShape*>(hull)) {
            // The centre scales per axis, the radius by the largest magnitude, so the sphere still
            // encloses a stretched or mirrored hull: scale (1,-3,2) triples the radius.
            centre = known->centre() * hull->getLocalScaling();
            const btVector3& s = hull->getLocalScaling();
            radius = known->radius() * std::max({std::fabs(s.x()), std::fabs(s.y()), std::fabs(s.z())});
        }
        const btTransform hullInMesh = meshWrap->getWorldTransform().inverseTimes(hullWrap->getWorldTransform());
        triangles_.centre = hullInMesh(centre);
        // A radius of 0.5, two margins of 0.04 and a breaking threshold of 0.02, with no extra
        // closest-point distance, reach 0.6 plus the slack. Leaving out a term would lose contacts
        // that the full test finds.
        const btScalar reach = radius + hull->getMargin() + meshMargin +
                               triangles_.m_manifoldPtr->getContactBreakingThreshold() +
                               result->m_closestPointDistanceThreshold + kReachSlack;
        // A hull that is not a HullShape has no known sphere; the huge limit then lets its
        // triangles through to the full test.
        triangles_.reach2 = radius < BT_LARGE_FLOAT ? reach * reach : BT_LARGE_FLOAT;

        mesh->processAllTriangles(&triangles_, triangles_.getAabbMin(), triangles_.getAabbMax());
        // Runs after the new points are in, and drops old ones that have drifted beyond the
        // breaking threshold.
        result->refreshContactPoints();
        // The wrappers are only valid during this call, so the callback must not keep pointers to
        // them.
        triangles_.clearWrapperData();
    }

    // No continuous collision: the world steps discretely.
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        // A fraction of 1 means that the whole step is free of impact.
        return 1;
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (triangles_.m_manifoldPtr) manifolds.push_back(triangles_.m_manifoldPtr);
    }

private:
    NearTriangles triangles_;
    bool swapped_;
};

template <bool Swapped> struct CreateHullMesh final : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override {
        // The memory comes from the dispatcher's pool, which is why AlgorithmSize must report the
        // size of this very class.
        void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(HullMeshAlgorithm));
        return new (mem) HullMeshAlgorithm(ci, body0, body1, Swapped);
    }
};

} // namespace

// Points are added without refreshing the box each time, so it is computed once afterwards. The
// sphere comes last because optimizeConvexHull replaces the point list.
std::unique_ptr<btCollisionShape> MakeHullShape(const std::vector<Vector3>& points) {
    auto hull = std::make_unique<HullShape>();
    for (const Vector3& p : points) hull->addPoint(bt::V(p), false);
    hull->recalcLocalAabb();
    hull->optimizeConvexHull();
    hull->FindBoundingSphere();
    return hull;
}

struct HullMeshCollision::Funcs {
    CreateHullMesh<false> hullFirst;
    CreateHullMesh<true> meshFirst;
};

HullMeshCollision::HullMeshCollision() : funcs_(std::make_unique<Funcs>()) {}
// Defined here because destroying the unique_ptr needs the complete Funcs.
HullMeshCollision::~HullMeshCollision() = default;

int HullMeshCollision::AlgorithmSize() { return static_cast<int>(sizeof(HullMeshAlgorithm)); }

void HullMeshCollision::Register(btCollisionDispatcher& dispatcher) {
    // The dispatcher looks algorithms up by the ordered pair of shape types, so each order needs
    // its own entry. It stores these raw pointers without owning them.
    dispatcher.registerCollisionCreateFunc(CONVEX_HULL_SHAPE_PROXYTYPE, TRIANGLE_MESH_SHAPE_PROXYTYPE,
                                           &funcs_->hullFirst);
    dispatcher.registerCollisionCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE, CONVEX_HULL_SHAPE_PROXYTYPE,
                                           &funcs_->meshFirst);
}

} // namespace engine
