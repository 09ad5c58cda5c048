// What the A/B values choose, resolved once when the game scene or a level starts, so that every threshold
// the game compares a variant number against is read here and nowhere else.
#pragma once

class AbTests;

// Which sounds the level world plays and how, by the sound version.
struct SoundRules {
    // Above 16: volume falls with the distance to the listener and every character is heard; before that
    // only the player's own character is, at its base volume.
    bool positional = false;
    // Above 20: the pitch also falls with distance.
    bool pitchByDistance = false;
    // Above 20: characters are 6 dB louder, a fall screams, steps are pitched by speed and the rival walks
    // in high heels.
    bool characterVoices = false;
    // The fall's scream: -24 dB before version 34, -12 dB from then on.
    float fallScreamVolume = -24;
    // Above 33: a blade death screams too, screams are pitched by whose character it is, and hazards play
    // their own sounds.
    bool screams = false;

    static SoundRules FromVersion(int soundVersion);
};

// The scene-wide choices.
struct Variants {
    SoundRules sound;
    // Above vibration version 23: buttons and hits vibrate, and vibration alone is reason to show settings.
    bool vibration = false;
    // Above light version 30: the sun stands at 45° from the front left.
    bool tiltedLight = false;
    // Level index view version 7: the level number is shown from the second level on.
    bool levelIndexView = false;
    // Which rival holder the levels use (11 or 12; 0 for none) and from which level the rival runs with a
    // character the player could buy next.
    int rivalHolder = 0;
    int rivalChoiceFromLevel = 0;

    static bool Vibrates(int vibrationVersion) { return vibrationVersion > 23; }
    static Variants Resolve(const AbTests& tests);
};
