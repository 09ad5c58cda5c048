// The autopilot's trips to the shop. Once the money reaches the next character it can buy (or a shop item)
// while a level runs, it opens the shop with the settings button, taps the buy buttons its money pays for,
// taps the new character to play with it, and otherwise closes the shop with a tap on empty space. All
// through the pointer path, with a look between taps as a player takes, and never more than a while in
// the shop.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}
class Level;
class Main;
class SettingsScene18;

class ShopVisit {
public:
    // One frame of the visit; `level` is the level running (or null). True while the visit needs the
    // screen: the autopilot lifts its running finger and does nothing else.
    bool Update(float deltaTime, Level* level);

    // What a visit goes for: the first character of the table that is shown in the shop and still locked,
    // when the money pays for it; else the first shop item the money pays for. Empty when nothing is in reach.
    static std::string CalcWanted(const Main& main);

private:
    enum class Phase { Playing, Opening, Shopping };

    bool UpdatePlaying(float deltaTime, Level* level);
    bool UpdateShopping(SettingsScene18& shop);
    // A tap on the screen at `at`: down now, up on the next frame.
    void Tap(engine::Vector2 at);
    void TapObject(const engine::GameObject* go);
    void Leave(SettingsScene18& shop);

    Phase phase_ = Phase::Playing;
    bool tapping_ = false;
    engine::Vector2 tapAt_;
    float phaseSeconds_ = 0;  // since the phase began
    float sinceTap_ = 0;      // since the last tap
    float levelSeconds_ = 0;  // of the level running
    float sinceVisit_ = 1000; // since the last visit ended
    engine::Handle<Level> level_;
    engine::Handle<SettingsScene18> shop_;
    std::string wanted_;
    int selectTaps_ = 0;
};
