// Figures of a walking run: how far and how fast the man went, how upright he stayed, how his feet
// alternated.
#pragma once

#include <functional>

#include "tests/game/Men/ManHarness.h"

struct GaitMetrics {
    float distance = 0;         // along +z, hips
    float sideways = 0;         // along +x, hips
    float averageSpeed = 0;     // distance / time
    float uprightFraction = 0;  // share of steps with the hips within 30° of the goal posture
    float meanPostureError = 0; // degrees between the hips' up axis and the goal's
    float minHipsHeight = 1e9f;
    float meanPhaseSeparation = 0; // stride-loop walkers: |phase R − phase L| wrapped into [0, 0.5], averaged
    float longestStance = 0;       // ground-score walkers: the longest time one leg stayed the stance leg
    float meanLeanDeg = 0;         // forward pitch of the hips
    bool alive = true;
};

// Runs `seconds` of the harness with `input` and measures; `leanDeg` is the lean the input asks for.
GaitMetrics MeasureGait(ManHarness& h, float seconds, const std::function<ManInput(float)>& input, float leanDeg);
