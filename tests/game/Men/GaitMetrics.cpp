/*
 * Steps the harness, samples the man after each step, then turns the sums into averages and the
 * start and end positions into distance and speed. Two casts decide which gait figures apply: a
 * man of neither type keeps zero for phase separation and longest stance.
 */
#include "tests/game/Men/GaitMetrics.h"

#include <cmath>

#include "engine/scene/GameObject.h"
#include "game/Men/ManDefault.h"
#include "game/Men/ManGroundScore.h"

using engine::Quaternion;
using engine::Vector3;

GaitMetrics MeasureGait(ManHarness& h, float seconds, const std::function<ManInput(float)>& input, float leanDeg) {
    GaitMetrics g;
    ManBiped& man = *h.man;
    const auto* walker = dynamic_cast<const ManDefault*>(&man);
    const auto* scorer = dynamic_cast<const ManGroundScore*>(&man);
    const Vector3 start = man.CenterPosition();
    const float startTime = h.time;
    // Has to come out at least 1, because the averages below divide by n.
    const int n = static_cast<int>(std::lround(seconds / ManHarness::kPhysicsDt));
    int upright = 0;
    double postureSum = 0, separationSum = 0, leanSum = 0;
    for (int i = 0; i < n; ++i) {
        h.Step(input(h.time));
        const Vector3 up = man.hips->transform()->up();
        const Vector3 goalUp = Quaternion::AngleAxis(leanDeg, Vector3::right()) * Vector3::up();
        const float err = Vector3::Angle(up, goalUp);
        postureSum += err;
        // A forward axis dipping below the horizon has negative y, so the minus makes a forward
        // lean positive.
        leanSum += std::asin(engine::Mathf::Clamp(-man.hips->transform()->forward().y, -1.0f, 1.0f));
        if (err < 30) ++upright;
        if (walker) {
            float sep = std::fabs(walker->CycleR() - walker->CycleL());
            // Phases are cyclic, so a gap above half a stride is taken the other way round: 0.9
            // against 0.1 gives 0.8, then 0.2.
            if (sep > 0.5f) sep = 1 - sep;
            separationSum += sep;
        }
        if (scorer) g.longestStance = std::max(g.longestStance, scorer->TimeSinceStanceChanged());
        g.minHipsHeight = std::min(g.minHipsHeight, man.CenterPosition().y);
    }
    const Vector3 end = man.CenterPosition();
    g.distance = end.z - start.z;
    g.sideways = end.x - start.x;
    g.averageSpeed = g.distance / (h.time - startTime);
    g.uprightFraction = static_cast<float>(upright) / static_cast<float>(n);
    g.meanPostureError = static_cast<float>(postureSum / n);
    g.meanLeanDeg = static_cast<float>(leanSum / n) * engine::Mathf::Rad2Deg;
    g.meanPhaseSeparation = static_cast<float>(separationSum / n);
    g.alive = man.Alive();
    return g;
}
