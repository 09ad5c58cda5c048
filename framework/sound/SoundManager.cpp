/*
 * Plays sound effects on a pool of channels and music on two channels that take turns. ManualStart
 * builds the channels and the clip cache; from then on ManualUpdate finishes loads, advances the
 * channels and lets a reserved track begin. Master, group and sound levels are summed in decibels,
 * so 0 changes nothing. Before ManualStart and after Dispose clipManager_ is null, and requests to
 * play or preload do nothing.
 */
#include "framework/sound/SoundManager.h"

#include <cmath>
#include <limits>

#include "engine/audio/AudioSource.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

namespace Pelmo {

HP_REGISTER_COMPONENT(SoundManager);

namespace {
SoundManager* g_instance = nullptr;
}

SoundManager* SoundManager::Instance() { return g_instance; }

SoundManager::~SoundManager() { Dispose(); }

void SoundManager::Fields(engine::FieldVisitor& v) {
    using engine::Field;
    Field(v, "seChannelCount", seChannelCount);
    Field(v, "masterVolume", masterVolume);
    Field(v, "bgmVolume", bgmVolume);
    Field(v, "seVolume", seVolume);
    Field(v, "assetRootPath", assetRootPath);
    Field(v, "silenceDb", silenceDb);
    Field(v, "clipCacheSize", clipCacheSize);
}

void SoundManager::OnDestroy() { Dispose(); }

// Runs from ManualStart, OnDestroy and the destructor, so it must cope with having nothing left to
// drop. Channels go first: their destructors stop the sources and return clip references while the
// source objects and the cache still exist.
void SoundManager::Dispose() {
    seChannels_.clear();
    for (auto& c : bgmChannels_) c.reset();
    for (auto& go : channelObjects_)
        if (go && !go->isDestroying()) engine::Destroy(go.get());
    channelObjects_.clear();
    clipManager_.reset();
    // A manager started later has replaced the pointer, and it must survive the end of this one.
    if (g_instance == this) g_instance = nullptr;
}

std::unique_ptr<SoundManager::Channel> SoundManager::MakeChannel(const std::string& name) {
    engine::GameObject* go = engine::GameObject::Create(name, gameObject()->scene());
    go->transform()->SetParent(transform(), false);
    channelObjects_.push_back(go);
    return std::make_unique<Channel>(go->AddComponent<engine::AudioSource>());
}

void SoundManager::ManualStart() {
    // A second start begins from nothing: all sounds stop and the cache is emptied.
    Dispose();
    for (int i = 0; i < 2; ++i) bgmChannels_[i] = MakeChannel("BgmChannel" + std::to_string(i));
    for (int i = 0; i < seChannelCount; ++i) seChannels_.push_back(MakeChannel("SeChannel" + std::to_string(i)));
    clipManager_ = std::make_unique<ClipManager>(assetRootPath, clipCacheSize);
    nextBgmChannelIndex_ = 0;
    bgmReserved_ = false;
    g_instance = this;
}

void SoundManager::ManualUpdate(float deltaTime) {
    if (!clipManager_) return;
    // Loads finish before the channels advance, so a waiting channel can start its clip in the
    // same frame.
    clipManager_->ManualUpdate();
    for (auto& c : seChannels_) c->ManualUpdate(deltaTime, masterVolume + seVolume, silenceDb);
    for (auto& c : bgmChannels_) c->ManualUpdate(deltaTime, masterVolume + bgmVolume, silenceDb);
    // After a reservation the next index points at the channel of the old track. Once that is
    // idle, the other one, paused until now, may run.
    if (bgmReserved_ && !bgmChannels_[nextBgmChannelIndex_]->Busy()) {
        bgmChannels_[1 - nextBgmChannelIndex_]->paused = false;
        bgmReserved_ = false;
    }
}

// Chooses the channel already busy with this clip if stopSame is set, then the first free one,
// then the one expected to end soonest. The result names a channel, not a sound: once the channel
// is reused, the index refers to the new sound.
int SoundManager::PlaySe(const std::string& name, float volume, bool loop, bool stopSame, float pitch, float delay,
                         bool useNativeAudio) {
    // With a floor of -80, levels of -30, -20 and -30 add up to -80 and the sound is skipped.
    if (!clipManager_ || silenceDb >= masterVolume + seVolume + volume) return NotPlayed;
    double earliest = std::numeric_limits<double>::max();
    int stolen = -1, free = -1;
    for (int i = 0; i < static_cast<int>(seChannels_.size()); ++i) {
        Channel& c = *seChannels_[i];
        if (c.Busy()) {
            if (stopSame && c.Clip() && c.Clip()->Name() == name) {
                c.Stop();
                free = i;
                break;
            }
            // A looping channel's end time equals the starting value of `earliest`, so it is never
            // stolen; if all channels loop, the result is NotPlayed.
            if (c.EstimatedEndTime() < earliest) {
                earliest = c.EstimatedEndTime();
                stolen = i;
            }
        } else if (free < 0) {
            free = i;
        }
    }
    int chosen = free >= 0 ? free : stolen;
    if (chosen < 0) return NotPlayed;
    seChannels_[chosen]->RequestPlay(clipManager_->Load(name, useNativeAudio), volume, seVolume + masterVolume, loop,
                                     pitch, delay, 0, false, silenceDb);
    return chosen;
}

void SoundManager::SetSePitch(int channelIndex, float pitch) {
    if (channelIndex >= 0 && channelIndex < static_cast<int>(seChannels_.size()))
        seChannels_[channelIndex]->SetPitch(pitch);
}

// Replaces the sound's own level; the group and master levels are added at the next update.
void SoundManager::SetSeVolume(int channelIndex, float volume) {
    if (channelIndex >= 0 && channelIndex < static_cast<int>(seChannels_.size()))
        seChannels_[channelIndex]->SetFadedVolume(volume);
}

void SoundManager::StopSe(int channelIndex, float fadeDuration) {
    if (channelIndex >= 0 && channelIndex < static_cast<int>(seChannels_.size()))
        seChannels_[channelIndex]->FadeOut(fadeDuration, silenceDb);
}

void SoundManager::StopSe(const std::string& name, float fadeDuration) {
    for (auto& c : seChannels_)
        if (c->Clip() && c->Clip()->Name() == name) c->FadeOut(fadeDuration, silenceDb);
}

void SoundManager::StopAllLoopSe() {
    for (auto& c : seChannels_)
        if (c->Busy() && c->IsLooping()) c->Stop();
}

void SoundManager::StopAllSe() {
    for (auto& c : seChannels_) c->Stop();
}

// Effects are cut at once. Music fades for half a second, or with `immediately` stops at the next
// update that moves time.
void SoundManager::StopAll(bool immediately) {
    StopBgm(immediately ? 0.0f : 0.5f);
    StopAllSe();
}

// The next index names the channel for the new track and the other one holds the current track;
// the swap at the end exchanges the roles.
void SoundManager::PlayBgm(const std::string& name, float volume, bool loop, float fadeOutDuration,
                           float fadeInDuration, float overlapDuration, bool ignoreSame) {
    if (!clipManager_) return;
    // The floor drops new tracks only: a change to no track (a stop) always goes through.
    if (!name.empty() && silenceDb >= masterVolume + bgmVolume + volume) return;
    if (ignoreSame && name == BgmName()) return;
    bool reserve = overlapDuration == OverlapDurationUntilEnd;
    // The current track plays on without a fade, and the new one is requested paused until
    // ManualUpdate finds the old channel idle.
    if (reserve) {
        bgmReserved_ = true;
        overlapDuration = 0;
        fadeOutDuration = 0;
    } else {
        bgmReserved_ = false;
        Channel& current = *bgmChannels_[1 - nextBgmChannelIndex_];
        if (current.Busy()) {
            current.FadeOut(fadeOutDuration, silenceDb);
        } else {
            // With no current track there is no fade to wait for. A negative overlap is kept as a
            // gap: -1 gives a delay of 0 - (-1) = 1 s.
            fadeOutDuration = 0;
            if (overlapDuration > 0) overlapDuration = 0;
        }
    }
    // The delay counts from now: a fade-out of 2 s with an overlap of 0.5 s starts the new track
    // after 1.5 s.
    if (!name.empty())
        bgmChannels_[nextBgmChannelIndex_]->RequestPlay(
            clipManager_->Load(name, false), volume, bgmVolume + masterVolume, loop, 1,
            fadeOutDuration - overlapDuration, fadeInDuration, reserve, silenceDb);
    // A stop swaps as well, so a track requested right after it takes over the channel that was
    // fading out.
    nextBgmChannelIndex_ = 1 - nextBgmChannelIndex_;
}

void SoundManager::ReserveBgm(const std::string& name, float volume, bool loop, float fadeInDuration, bool ignoreSame) {
    PlayBgm(name, volume, loop, 0, fadeInDuration, OverlapDurationUntilEnd, ignoreSame);
}

// ignoreSame is false so that the empty name is not dismissed as the same track when no music is
// current.
void SoundManager::StopBgm(float fadeDuration) { PlayBgm("", 0, false, fadeDuration, 0, 0, false); }

// Checks both channels, as the old track may still be fading while the new one waits.
bool SoundManager::BgmPlaying() const {
    return (bgmChannels_[0] && bgmChannels_[0]->Playing()) || (bgmChannels_[1] && bgmChannels_[1]->Playing());
}

bool SoundManager::BgmLooping() const {
    const Channel* c = clipManager_ ? CurrentBgmChannel() : nullptr;
    // Busy is needed because a stopped source keeps the loop flag of its last clip.
    return c && c->Busy() && c->IsLooping();
}

std::string SoundManager::BgmName() const {
    const Channel* c = clipManager_ ? CurrentBgmChannel() : nullptr;
    return c && c->Clip() ? c->Clip()->Name() : std::string();
}

void SoundManager::Preload(const std::vector<std::string>& names, bool useNativeAudio) {
    for (const auto& n : names) Preload(n, useNativeAudio);
}

// Takes no reference, so a preloaded clip can be evicted before its first use if the cache
// overflows.
void SoundManager::Preload(const std::string& name, bool useNativeAudio) {
    if (clipManager_) clipManager_->Load(name, useNativeAudio);
}

void SoundManager::UnloadUnused() {
    if (clipManager_) clipManager_->UnloadUnused();
}

bool SoundManager::IsClipLoading(const std::string& name) const {
    return clipManager_ && clipManager_->IsLoading(name);
}

// Failed and unknown names do not count as loading, so waiting for false does not hang on a
// missing asset.
bool SoundManager::IsAnyClipLoading(const std::vector<std::string>& names) const {
    for (const auto& n : names)
        if (IsClipLoading(n)) return true;
    return false;
}

} // namespace Pelmo
