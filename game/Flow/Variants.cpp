/*
 * Turns A/B version numbers into the switches and values the game reads.
 */
#include "game/Flow/Variants.h"

#include "game/Flow/AbTests.h"

SoundRules SoundRules::FromVersion(int v) {
    SoundRules r;
    r.positional = v > 16;
    r.pitchByDistance = v > 20;
    r.characterVoices = v > 20;
    r.fallScreamVolume = v < 34 ? -24.0f : -12.0f;
    r.screams = v > 33;
    return r;
}

Variants Variants::Resolve(const AbTests& t) {
    Variants v;
    v.sound = SoundRules::FromVersion(t.SoundVersion);
    v.vibration = Vibrates(t.VibrationVersion);
    v.tiltedLight = t.LightVersion > 30;
    v.levelIndexView = t.LevelIndexViewVersion == 7;
    // Versions 12 and up all share holder 12, and 11 is the one version using holder 11. Below
    // that both fields keep 0, meaning no rival.
    if (t.EnemyVersion >= 12) {
        v.rivalHolder = 12;
        v.rivalChoiceFromLevel = 1;
    } else if (t.EnemyVersion == 11) {
        v.rivalHolder = 11;
        v.rivalChoiceFromLevel = 4;
    }
    return v;
}
