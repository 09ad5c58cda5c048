// A scene with one canvas to build widgets on, and named in-memory sprites for them to show.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"

// Base for the widget tests. A derived SetUp has to call this one first, because Make hangs
// objects under the canvas created here.
class WidgetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SceneManager::CreateScene("Widgets");
        canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::RectTransform>();
        canvas->AddComponent<engine::Canvas>();
    }
    void TearDown() override { engine::SceneManager::Reset(); }

    engine::GameObject* Make(const std::string& name, engine::GameObject* parent = nullptr) {
        engine::GameObject* go = engine::GameObject::Create(name);
        // Without a parent the object goes directly under the canvas.
        go->transform()->SetParent((parent ? parent : canvas)->transform(), false);
        // Gives every object a RectTransform, which the tests read for positions and sizes.
        go->AddComponent<engine::RectTransform>();
        return go;
    }
    // The name is what tests compare to see which sprite a widget chose; the size matters only
    // where layout is checked.
    static std::shared_ptr<engine::Sprite> NamedSprite(const std::string& name, float w = 96, float h = 144) {
        auto s = std::make_shared<engine::Sprite>();
        s->name = name;
        s->rect = {0, 0, w, h};
        return s;
    }

    engine::GameObject* canvas = nullptr;
};
