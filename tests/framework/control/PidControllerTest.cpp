#include "framework/control/PidController1.h"
#include "framework/control/PidController3.h"

#include <gtest/gtest.h>

using engine::Vector3;
using Pelmo::PidController1;
using Pelmo::PidController3;
using Pelmo::PidSettings;
using Pelmo::PidState;

// kp 2, ki 3, kd 5 on a sequence of (x, r, dt) steps; expected outputs worked by hand.
TEST(PidController1, OrderOfOperations) {
    PidSettings gains(2, 3, 5);
    PidController1 pid(gains);
    const struct {
        float x, r, dt, output, eSum;
    } steps[] = {
        // e = 1: kp·e only (no integral yet, no derivative on the first step); eSum = (1 + 0)·0.5·0.1
        {0, 1, 0.1f, 2.0f, 0.05f},
        // same error: kp·1 + ki·0.05, derivative 0; eSum += (1 + 1)·0.05
        {0, 1, 0.1f, 2.15f, 0.15f},
        // e = 3: 6 + 3·0.15 + 5·(3 − 1)/0.1; eSum += (3 + 1)·0.05
        {-2, 1, 0.1f, 106.45f, 0.35f},
        // dt = 0: no derivative, nothing integrated; e = 0
        {1, 1, 0.0f, 1.05f, 0.35f},
        // dt < 0: derivative still off, the trapezoid subtracts: e = 2, eSum += (2 + 0)·0.5·(−0.1)
        {0, 2, -0.1f, 5.05f, 0.25f},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "x " << s.x << " r " << s.r << " dt " << s.dt);
        EXPECT_NEAR(pid.Update(s.x, s.r, s.dt), s.output, 1e-4f);
        EXPECT_NEAR(pid.ErrorSum(), s.eSum, 1e-6f);
        EXPECT_FLOAT_EQ(pid.PrevError(), s.r - s.x);
        EXPECT_TRUE(pid.started);
    }
}

TEST(PidController1, GainsAreReadByReferenceOnEveryUpdate) {
    PidSettings shared(1, 0, 0);
    PidController1 left(shared), right(shared);
    EXPECT_FLOAT_EQ(left.Update(0, 1, 0.1f), 1);
    shared.kp = 4;
    EXPECT_FLOAT_EQ(left.Update(0, 1, 0.1f), 4);
    EXPECT_FLOAT_EQ(right.Update(0, 1, 0.1f), 4);

    PidSettings copy(shared);
    copy.kp = 9;
    EXPECT_FLOAT_EQ(shared.kp, 4);
    left.SetSettings(copy);
    EXPECT_FLOAT_EQ(left.Update(0, 1, 0.1f), 9);
    EXPECT_FLOAT_EQ(left.ErrorSum(), 0.25f); // the integral of three steps, kept across the swap
}

TEST(PidController1, RestoreKeepsStartedAndResetClearsIt) {
    PidSettings gains(0, 0, 1);
    PidController1 pid(gains);
    pid.Update(0, 1, 0.5f);
    pid.Restore(PidState<float>(4, 7));
    EXPECT_TRUE(pid.started);
    EXPECT_FLOAT_EQ(pid.State().eSum, 7);
    // Derivative from the restored prevE: (1 − 4) / 0.5.
    EXPECT_FLOAT_EQ(pid.Update(0, 1, 0.5f), -6);

    pid.Reset();
    EXPECT_FALSE(pid.started);
    EXPECT_EQ(pid.ErrorSum(), 0);
    EXPECT_EQ(pid.PrevError(), 0);
    EXPECT_FLOAT_EQ(pid.Update(0, 1, 0.5f), 0); // first update again: no derivative
}

TEST(PidController3, PerComponentWithSharedDerivativeRule) {
    PidSettings gains(1, 2, 0.5f);
    PidController3 pid(gains);
    const Vector3 first = pid.Update({0, 0, 0}, {1, -2, 0}, 0.5f);
    EXPECT_EQ(first, Vector3(1, -2, 0));
    EXPECT_EQ(pid.ErrorSum(), Vector3(0.25f, -0.5f, 0));
    // e = (1, 0, 4): kp·e + ki·(0.25, −0.5, 0) + kd·(e − prevE)/0.5 = (1, 0, 4) + (0.5, −1, 0) + (0, 2, 4)
    const Vector3 second = pid.Update({0, 2, -4}, {1, 2, 0}, 0.5f);
    EXPECT_EQ(second, Vector3(1.5f, 1, 8));
    EXPECT_EQ(pid.PrevError(), Vector3(1, 0, 4));
    pid.Reset();
    EXPECT_FALSE(pid.started);
    EXPECT_EQ(pid.State().prevE, Vector3());
}
