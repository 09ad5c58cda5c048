// Sound effects on a fixed pool of channels and music on two channels, by clip name, with every level in
// decibels (0 = full scale) above a silence floor. Clips come from a small cache that loads them
// asynchronously. The service hub starts it and advances it every frame with the unscaled frame time.
#pragma once

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "framework/sound/SoundChannel.h"
#include "framework/sound/SoundClip.h"
#include "framework/sound/SoundClipManager.h"

namespace engine {
class GameObject;
}

namespace Pelmo {

class SoundManager final : public engine::Component {
    HP_COMPONENT(SoundManager)
public:
    using Channel = SoundChannel;
    using Clip = SoundClip;
    using ClipManager = SoundClipManager;

    // PlaySe's result when nothing was started.
    static constexpr int NotPlayed = -2147483647;
    // The overlap that starts a new track when the current one ends.
    static constexpr float OverlapDurationUntilEnd = -std::numeric_limits<float>::infinity();

    // Configuration (scene values).
    int seChannelCount = 4;
    float masterVolume = 0;
    float bgmVolume = 0;
    float seVolume = 0;
    std::string assetRootPath; // resource folder of the clips
    float silenceDb = -80;
    int clipCacheSize = 32;

    ~SoundManager() override;
    void Fields(engine::FieldVisitor& v) override;
    void OnDestroy() override;

    // The started manager, or nullptr.
    static SoundManager* Instance();

    void ManualStart();
    void ManualUpdate(float deltaTime);

    // Returns the channel index used, or NotPlayed.
    int PlaySe(const std::string& name, float volume = 0, bool loop = false, bool stopSame = true, float pitch = 1,
               float delay = 0, bool useNativeAudio = false);
    void SetSePitch(int channelIndex, float pitch);
    void SetSeVolume(int channelIndex, float volume);
    void StopSe(int channelIndex, float fadeDuration = 0);
    void StopSe(const std::string& name, float fadeDuration = 0);
    void StopAllLoopSe();
    void StopAllSe();
    // Music fades out (at once when `immediately`, else over half a second); effects stop at once.
    void StopAll(bool immediately);

    void PlayBgm(const std::string& name, float volume = 0, bool loop = true, float fadeOutDuration = 0,
                 float fadeInDuration = 0, float overlapDuration = 0, bool ignoreSame = true);
    void ReserveBgm(const std::string& name, float volume = 0, bool loop = true, float fadeInDuration = 0,
                    bool ignoreSame = true);
    void StopBgm(float fadeDuration = 0);
    bool BgmPlaying() const;
    bool BgmLooping() const;
    // The current track's name, empty when there is none.
    std::string BgmName() const;

    void Preload(const std::vector<std::string>& names, bool useNativeAudio = false);
    void Preload(const std::string& name, bool useNativeAudio = false);
    void UnloadUnused();
    bool IsClipLoading(const std::string& name) const;
    bool IsAnyClipLoading(const std::vector<std::string>& names) const;

    float MasterVolume() const { return masterVolume; }
    void SetMasterVolume(float volume) { masterVolume = volume; }
    float SilenceThresholdDb() const { return silenceDb; }

    const std::vector<std::unique_ptr<Channel>>& SeChannels() const { return seChannels_; }
    const Channel* BgmChannel(int index) const { return bgmChannels_[index].get(); }
    ClipManager* GetClipManager() const { return clipManager_.get(); }

private:
    std::unique_ptr<Channel> MakeChannel(const std::string& name);
    const Channel* CurrentBgmChannel() const { return bgmChannels_[1 - nextBgmChannelIndex_].get(); }
    void Dispose();

    std::vector<std::unique_ptr<Channel>> seChannels_;
    std::unique_ptr<Channel> bgmChannels_[2];
    std::vector<engine::Handle<engine::GameObject>> channelObjects_;
    int nextBgmChannelIndex_ = 0;
    std::unique_ptr<ClipManager> clipManager_;
    bool bgmReserved_ = false;
};

} // namespace Pelmo
