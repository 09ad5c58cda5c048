/*
 * Plays clips through OpenAL, with one AL source per voice and one AL buffer per clip, shared by
 * the voices that play it. OpenOpenAlDevice opens the default output and makes its context current
 * before the device object exists, since the AL calls act on the current context. A voice that
 * should be playing but may not sound yet is marked as held; SetAllPaused and, in the browser,
 * Advance start such voices later. Advance also frees the buffers of clips that have gone, so it
 * has to be called regularly.
 */
#include "engine/audio/OpenAlAudioDevice.h"

#include <al.h>
#include <alc.h>
#if __has_include(<alext.h>)
#include <alext.h>
#else
// The browser's OpenAL has no extension header; its output never reports a loss (the extension is absent).
#define ALC_CONNECTED 0x313
#endif

#include <unordered_map>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

namespace {
#ifdef __EMSCRIPTEN__
// Browsers keep a page silent until its first touch, click or key; emscripten's OpenAL resumes its audio
// context then.
bool PageMaySound() {
    // Gives 1 only when a current context exists and its audio context reports that it is running.
    return EM_ASM_INT({ return AL.currentCtx && AL.currentCtx.audioCtx.state == 'running' ? 1 : 0; }) != 0;
}
#endif

class OpenAlAudioDevice final : public AudioDevice {
public:
    // Takes ownership of both handles; the destructor destroys the context and closes the device.
    OpenAlAudioDevice(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
        const ALCchar* n = alcGetString(device_, ALC_ALL_DEVICES_SPECIFIER);
        // The first query gives null where the list of all devices is not supported, so the basic
        // name is asked for next.
        if (!n) n = alcGetString(device_, ALC_DEVICE_SPECIFIER);
        name_ = std::string("OpenAL Soft (") + (n ? n : "default") + ")";
        canDetectLoss_ = alcIsExtensionPresent(device_, "ALC_EXT_disconnect");
    }

    ~OpenAlAudioDevice() override {
        // Sources go first because a buffer still attached to a source cannot be deleted. Both
        // need the context, which is released before it is destroyed, and the device closes last.
        for (auto& v : voices_)
            if (v.used) alDeleteSources(1, &v.source);
        for (auto& [clip, b] : buffers_) alDeleteBuffers(1, &b.buffer);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    std::string Name() const override { return name_; }

    Voice CreateVoice() override {
        ALuint source = 0;
        alGenSources(1, &source);
        // Relative to the listener and at the default origin, a new voice plays without distance
        // attenuation until SetSpatial says otherwise.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        State s{.used = true, .source = source};
        // The voice number is the index of its slot, so a freed slot is filled again before the
        // vector grows.
        for (size_t i = 0; i < voices_.size(); ++i)
            if (!voices_[i].used) {
                voices_[i] = std::move(s);
                return static_cast<Voice>(i);
            }
        voices_.push_back(std::move(s));
        return static_cast<Voice>(voices_.size() - 1);
    }

    void DestroyVoice(Voice v) override {
        alSourceStop(voices_[v].source);
        alDeleteSources(1, &voices_[v].source);
        // Clearing the slot also drops its hold on the clip, so the buffer can be freed once
        // nobody else keeps the clip.
        voices_[v] = State{};
    }

    void SetClip(Voice v, std::shared_ptr<const AudioClip> clip) override {
        State& s = voices_[v];
        // OpenAL refuses to change the buffer of a playing or paused source, so the source is
        // stopped first.
        alSourceStop(s.source);
        s.held = false;
        // The new buffer, or none, is attached while s.clip still holds the old clip, so a clip is
        // not let go while its buffer is in use.
        alSourcei(s.source, AL_BUFFER, clip ? static_cast<ALint>(BufferFor(clip)) : 0);
        s.clip = std::move(clip);
    }

    void SetGain(Voice v, float gain) override { alSourcef(voices_[v].source, AL_GAIN, gain); }
    void SetPitch(Voice v, float pitch) override { alSourcef(voices_[v].source, AL_PITCH, pitch); }
    void SetLoop(Voice v, bool loop) override { alSourcei(voices_[v].source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE); }

    void SetSpatial(Voice v, bool spatial, const Vector3& p) override {
        ALuint s = voices_[v].source;
        alSourcei(s, AL_SOURCE_RELATIVE, spatial ? AL_FALSE : AL_TRUE);
        if (spatial)
            alSource3f(s, AL_POSITION, p.x, p.y, -p.z); // OpenAL's z points towards the viewer
        else
            alSource3f(s, AL_POSITION, 0, 0, 0);
    }

    void Play(Voice v) override {
        State& s = voices_[v];
        if (!s.clip) return;
#ifdef __EMSCRIPTEN__
        if (!PageMaySound()) {
            // Loops start once the page may sound; a one-shot is dropped, as the browser would drop it.
            ALint loop = AL_FALSE;
            // State does not store the loop flag, so it is read back from the source.
            alGetSourcei(s.source, AL_LOOPING, &loop);
            s.held = loop == AL_TRUE;
            waitingForPage_ = waitingForPage_ || s.held;
            return;
        }
#endif
        // Sources started during the global pause only get marked; SetAllPaused(false) starts
        // them.
        if (allPaused_)
            s.held = true;
        else
            alSourcePlay(s.source);
    }

    void Pause(Voice v) override {
        // Without clearing the mark, the end of the global pause would start a voice its owner had
        // paused in the meantime.
        voices_[v].held = false;
        alSourcePause(voices_[v].source);
    }

    void Stop(Voice v) override {
        voices_[v].held = false;
        alSourceStop(voices_[v].source);
    }

    bool IsPlaying(Voice v) const override {
        // A held voice counts as playing, so the global pause does not look like the end of a
        // sound to AudioSource, and DetachFromDevice records it as one to resume.
        if (voices_[v].held) return true;
        ALint state = 0;
        alGetSourcei(voices_[v].source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }

    double Time(Voice v) const override {
        ALfloat t = 0;
        alGetSourcef(voices_[v].source, AL_SEC_OFFSET, &t);
        return t;
    }

    void SetTime(Voice v, double seconds) override {
        alSourcef(voices_[v].source, AL_SEC_OFFSET, static_cast<ALfloat>(seconds));
    }

    void SetListener(const Vector3& p, const Vector3& f, const Vector3& u) override {
        // Position and both directions get the same z flip as the sources. With the listener at z
        // 3 facing +z and a source at z 5, OpenAL sees -3, -5 and a facing of -z, so the source is
        // still 2 units ahead.
        alListener3f(AL_POSITION, p.x, p.y, -p.z);
        ALfloat orientation[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
        alListenerfv(AL_ORIENTATION, orientation);
    }

    void SetMasterGain(float gain) override { alListenerf(AL_GAIN, gain); }

    void SetAllPaused(bool paused) override {
        if (paused == allPaused_) return;
        allPaused_ = paused;
        for (State& s : voices_) {
            if (!s.used) continue;
            if (paused) {
                ALint state = 0;
                alGetSourcei(s.source, AL_SOURCE_STATE, &state);
                // Only voices that are sounding are held; one paused by its owner is left alone
                // and so stays paused when the others resume.
                if (state == AL_PLAYING) {
                    alSourcePause(s.source);
                    s.held = true;
                }
            } else if (s.held) {
                s.held = false;
                alSourcePlay(s.source);
            }
        }
    }

    void Advance(double) override {
#ifdef __EMSCRIPTEN__
        // While the global pause lasts, the held loops wait for SetAllPaused(false) instead.
        if (waitingForPage_ && !allPaused_ && PageMaySound()) {
            waitingForPage_ = false;
            for (State& s : voices_)
                if (s.used && s.held) {
                    s.held = false;
                    alSourcePlay(s.source);
                }
        }
#endif
        // Buffers of clips that nobody holds any more are freed; no source can still use them.
        for (auto it = buffers_.begin(); it != buffers_.end();) {
            // Each voice shares ownership of its clip, so an expired clip is on no voice and its
            // buffer is attached to no source.
            if (it->second.clip.expired()) {
                alDeleteBuffers(1, &it->second.buffer);
                it = buffers_.erase(it);
            } else {
                ++it;
            }
        }
    }

    bool Lost() const override {
        // ALC_CONNECTED may only be queried where the disconnect extension is present.
        if (!canDetectLoss_) return false;
        ALCint connected = 1;
        alcGetIntegerv(device_, ALC_CONNECTED, 1, &connected);
        return connected == 0;
    }

private:
    struct State {
        bool used = false;
        ALuint source = 0;
        std::shared_ptr<const AudioClip> clip;
        bool held = false; // playing, but held by SetAllPaused
    };
    struct Buffer {
        // Weak, so the cache does not keep clips alive and can tell when one has gone.
        std::weak_ptr<const AudioClip> clip;
        ALuint buffer = 0;
    };

    // Returns the clip's buffer, uploading the samples on first use. The map is keyed by address,
    // so a hit counts only if the stored weak pointer still leads to this same clip; otherwise the
    // entry belongs to a freed clip and is replaced.
    ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip) {
        auto it = buffers_.find(clip.get());
        if (it != buffers_.end() && it->second.clip.lock() == clip) return it->second.buffer;
        if (it != buffers_.end()) { // a freed clip's address was reused
            alDeleteBuffers(1, &it->second.buffer);
            buffers_.erase(it);
        }
        ALuint b = 0;
        alGenBuffers(1, &b);
        const auto& samples = clip->samples();
        // OpenAL copies the samples and takes the size in bytes: 44100 stereo frames are 88200
        // samples, or 176400 bytes.
        alBufferData(b, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
                     static_cast<ALsizei>(samples.size() * sizeof(int16_t)), clip->frequency());
        buffers_.emplace(clip.get(), Buffer{clip, b});
        return b;
    }

    ALCdevice* device_;
    ALCcontext* context_;
    std::string name_;
    bool canDetectLoss_ = false;
    bool allPaused_ = false;
#ifdef __EMSCRIPTEN__
    bool waitingForPage_ = false; // loops held until the browser lets the page sound
#endif
    std::vector<State> voices_;
    std::unordered_map<const AudioClip*, Buffer> buffers_;
};
} // namespace

// Returns nullptr with the reason in error when the device or context cannot be had, after
// releasing whatever was opened. On success the returned object owns both.
std::unique_ptr<AudioDevice> OpenOpenAlDevice(std::string& error) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        error = "no OpenAL output device could be opened";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        // The error code is read from the device, so this has to come before alcCloseDevice.
        error = "the OpenAL context could not be created (error " + std::to_string(alcGetError(device)) + ")";
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    return std::make_unique<OpenAlAudioDevice>(device, context);
}

} // namespace engine
