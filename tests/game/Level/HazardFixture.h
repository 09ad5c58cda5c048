// Hazards built in a test scene the way their templates build them: an obstacle ball on its own, a turret
// with or without its aiming joints, and a level whose sound goes to a silent sound manager.
#pragma once

#include <optional>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "framework/sound/SoundManager.h"
#include "game/Level/DynamicObstacle.h"
#include "game/Level/DynamicObstacleGenerator.h"
#include "tests/game/Level/LevelFixture.h"

class HazardFixture : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        engine::Audio::Open(engine::Audio::Output::Null);
        sound = engine::GameObject::Create("SoundManager", scene)->AddComponent<Pelmo::SoundManager>();
        sound->assetRootPath = "Sounds";
        sound->ManualStart();
    }

    // A free ball of radius 0.5 and mass 4, generated and started as a placed obstacle.
    DynamicObstacle* MakeBall(const engine::Vector3& at, Level* level = nullptr) {
        engine::GameObject* go = engine::GameObject::Create("Ball", scene);
        go->transform()->setPosition(at);
        auto* o = go->AddComponent<DynamicObstacle>();
        o->body = go->AddComponent<engine::Rigidbody>();
        o->body->setMass(4);
        o->meshFilter = go->AddComponent<engine::MeshFilter>();
        o->meshRenderer = go->AddComponent<engine::MeshRenderer>();
        o->collider = go->AddComponent<engine::MeshCollider>();
        o->collider->setConvex(true);
        o->radius = 0.5f;
        o->division = 3;
        o->meshRenderer->setSharedMaterials({std::make_shared<engine::Material>()});
        o->cutFaceMaterial = std::make_shared<engine::Material>();
        o->ManualStart(nullptr, level, {}, {});
        return o;
    }

    Level* StartWithSound(const std::string& name, int soundVersion) {
        Level* level = Load(name);
        level->ManualStart(sound, "TestMan", std::nullopt, 6, 7, nullptr, "", 0, soundVersion, &vibrator, 24);
        return level;
    }
    // Names and base volumes of the sounds playing now.
    std::vector<std::pair<std::string, float>> Playing() const {
        std::vector<std::pair<std::string, float>> out;
        for (const auto& channel : sound->SeChannels())
            if (channel->Busy() && channel->Clip()) out.emplace_back(channel->Clip()->Name(), channel->BaseVolume());
        return out;
    }

    Pelmo::SoundManager* sound = nullptr;
};
