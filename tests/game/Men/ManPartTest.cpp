// Body-part damage, cut ordering and its refusals, the split's mass and sides, and the culling of
// cut-off pieces behind the camera, on the limbs of the walking man.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "game/Level/Ground.h"
#include "game/Men/ManDefault.h"
#include "tests/game/Men/ManHarness.h"

using engine::Plane;
using engine::Vector3;

namespace {

// A horizontal plane through the middle of a limb.
Plane Across(ManPart& part) { return Plane(Vector3::up(), part.Body()->worldCenterOfMass()); }

class ManPartTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Random::InitState(5);
        man = &h.Spawn();
        h.followCamera = false;
        h.camera->setPosition({0, 2, -50});
        head = man->head.get();
    }
    ManHarness h;
    ManDefault* man = nullptr;
    ManPart* head = nullptr;
};

TEST_F(ManPartTest, DamageAddsSquaredSpeedChangesUntilTheThreshold) {
    head->cutDamageThreshold = 1; // the part's own default, below the template's
    const Vector3 contact = head->Body()->worldCenterOfMass() + Vector3(0, 0.1f, 0);
    EXPECT_FALSE(head->Damage({0.8f, 0, 0}, contact, Vector3::down()));
    EXPECT_TRUE(head->Damage({0, 0.7f, 0}, contact, Vector3::down())) << "0.64 + 0.49 reaches 1";
    h.Frame();
    ASSERT_EQ(head->CutParts().size(), 1u);
    // The damage was reset by the cut: a small blow no longer reaches the threshold.
    EXPECT_FALSE(head->Damage({0.8f, 0, 0}, contact, Vector3::down()));
}

TEST_F(ManPartTest, SplitKeepsTheSideAttachedToTheParentAndSharesTheMass) {
    ManPart& thigh = *man->thighL.get();
    const float mass = thigh.Body()->mass();
    const Vector3 anchor = Man::AnchorPosition(*thigh.Body());
    ASSERT_TRUE(thigh.Cut(Across(thigh), true));
    h.Frame();
    ASSERT_EQ(thigh.CutParts().size(), 1u);
    ManPart* piece = thigh.CutParts()[0].get();
    ASSERT_NE(piece, nullptr);
    EXPECT_NEAR(thigh.Body()->mass() + piece->Body()->mass(), mass, 1e-4f);
    EXPECT_GT(thigh.Body()->mass(), 0);
    EXPECT_GT(piece->Body()->mass(), 0);
    // The thigh keeps its hip joint; the lower leg below the plane went with the piece.
    EXPECT_LT(Vector3::Distance(Man::AnchorPosition(*thigh.Body()), anchor), 1e-4f);
    EXPECT_EQ(man->lowerLegL.get(), nullptr);
    EXPECT_NE(piece->gameObject()->GetComponentInChildren<ManPart>(), nullptr);
    EXPECT_EQ(piece->CutLevel(), 1);
    EXPECT_LT(thigh.CurrentSurfaceArea(), thigh.InitialSurfaceArea() + 1e-6f);
}

TEST_F(ManPartTest, TheRootKeepsTheSideWithItsCentreOfMass) {
    ManPart& hips = *man->hips.get();
    const Vector3 center = hips.Body()->worldCenterOfMass();
    // Low through the hips: the centre of mass is above the plane, the legs' joints below it.
    ASSERT_TRUE(hips.Cut(Plane(Vector3::up(), center + Vector3(0, -0.2f, 0)), true));
    h.Frame();
    ASSERT_EQ(hips.CutParts().size(), 1u);
    EXPECT_NE(man->head.get(), nullptr);
    EXPECT_EQ(man->thighL.get(), nullptr);
    EXPECT_EQ(man->thighR.get(), nullptr);
}

TEST(ManPartLimits, CutsAreRefusedByTheirLimits) {
    struct Case {
        const char* what;
        std::function<void(ManHarness&, ManPart&)> prepare;
    } cases[] = {
        {"a cut pending", [](ManHarness&, ManPart& head) { ASSERT_TRUE(head.Cut(Across(head), true)); }},
        {"no worker pool",
         [](ManHarness& h, ManPart&) {
             h.level.processor->Dispose();
             h.level.processor.reset();
         }},
        {"cut level reached", [](ManHarness&, ManPart& head) { head.maxCutLevel = 0; }},
        {"cut count reached",
         [](ManHarness& h, ManPart& head) {
             head.maxCutCount = 1;
             ASSERT_TRUE(head.Cut(Across(head), true));
             h.Frame();
         }},
    };
    for (const Case& c : cases) {
        ManHarness h;
        ManPart& head = *h.Spawn().head.get();
        c.prepare(h, head);
        EXPECT_FALSE(head.Cut(Across(head), true)) << c.what;
    }
}

TEST_F(ManPartTest, PiecesFarBehindTheCameraAreRemovedAndStillCount) {
    ASSERT_TRUE(head->Cut(Across(*head), true));
    h.Frame();
    ASSERT_EQ(head->CutParts().size(), 1u);
    ManPart* piece = head->CutParts()[0].get();
    const Vector3 at = piece->Body()->worldCenterOfMass();
    h.camera->setRotation(engine::Quaternion::identity());
    h.camera->setPosition(at + Vector3(0, 0, 3.5f));
    h.Frame();
    EXPECT_NE(head->CutParts()[0].get(), nullptr) << "3.5 behind stays";
    h.camera->setPosition(at + Vector3(0, 0, 4.5f));
    h.Frame();
    EXPECT_EQ(head->CutParts()[0].get(), nullptr) << "4.5 behind is removed";
    head->maxCutCount = 1;
    EXPECT_FALSE(head->Cut(Across(*head), true)) << "a removed piece still counts";
}

TEST(ManPartSoftGround, ImpactsOnSoftGroundNeverBreak) {
    engine::Random::InitState(3);
    ManHarness h;
    h.ground->soft = true;
    ManDefault& man = h.Spawn({0, 15, 0}, engine::Quaternion::Euler(-90, 0, 0));
    h.Run(3, [](float) { return ManInput{}; });
    EXPECT_TRUE(man.Alive());
    for (ManPart* p : man.gameObject()->GetComponentsInChildren<ManPart>()) EXPECT_TRUE(p->CutParts().empty());
}

} // namespace
